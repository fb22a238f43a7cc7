# One static library per folder: every .cpp under src/, headers under include/.
# LIBS are seen by every user of the library; PRIVATE_LIBS only by its own sources.
function(w9x_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;PRIVATE_LIBS;DEFS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(_src)
    add_library(${name} STATIC ${_src})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    target_compile_definitions(${name} PUBLIC ${ARG_DEFS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
    target_compile_definitions(${name} INTERFACE ${ARG_DEFS})
  endif()
endfunction()

# One test program per folder: every .cpp under tests/ (helpers under tests/support/ too).
# QT: the program's main creates an offscreen QApplication.
function(w9x_tests name)
  cmake_parse_arguments(ARG "QT" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT _src OR W9X_LIBFUZZER)
    return()
  endif()
  add_executable(${name}_tests ${_src})
  target_include_directories(${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  if(ARG_QT)
    target_link_libraries(${name}_tests PRIVATE ${ARG_LIBS} testmain_qt)
  else()
    target_link_libraries(${name}_tests PRIVATE ${ARG_LIBS} testmain)
  endif()
  # Test machines run the test program and install the built programs.
  add_dependencies(${name}_tests w9x_testprog)
  gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;W9X_BUILD_DIR=${CMAKE_BINARY_DIR}" TIMEOUT 300)
endfunction()

# A library a target opens at run time (dlopen at its first use): its headers and compile flags
# only, so nothing is linked against it whatever the linker's defaults.
function(w9x_headers_of target)
  foreach(lib ${ARGN})
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:${lib},INTERFACE_COMPILE_OPTIONS>)
  endforeach()
endfunction()
