# The system's own folders include only the C++ standard library, the Windows headers (win/),
# the class library (vcl/), the component packs (packs/), the assets and their own headers:
# never the toolkit, the host helpers (w9x/) or the host's system headers. The public headers
# they include name no toolkit type either (below).
# Run as: cmake -DROOT=<source dir> -P CheckLayers.cmake
set(std_headers algorithm any array atomic bit bitset cassert cctype cerrno cfloat charconv chrono
  cinttypes climits clocale cmath compare complex concepts condition_variable cstdarg cstddef cstdint
  cstdio cstdlib cstring ctime cwchar cwctype deque exception filesystem format forward_list fstream
  functional future initializer_list iomanip ios iosfwd iostream istream iterator limits list locale
  map memory mutex new numbers numeric optional ostream queue random ranges ratio regex set
  shared_mutex source_location span sstream stack stdexcept stop_token streambuf string string_view
  system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set utility
  valarray variant vector version)
set(bad "")
foreach(folder frontend media uninstall common)
  file(GLOB_RECURSE files ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h)
  foreach(f ${files})
    file(RELATIVE_PATH rel ${ROOT} ${f})
    # Tests and the test doubles may reach the platform's seams.
    if(rel MATCHES "/tests/" OR rel MATCHES "^media/fakempeg/")
      continue()
    endif()
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${lines})
      if(line MATCHES "<([^>]+)>")
        list(FIND std_headers "${CMAKE_MATCH_1}" at)
        if(at EQUAL -1)
          string(APPEND bad "  ${rel}: <${CMAKE_MATCH_1}>\n")
        endif()
      elseif(line MATCHES "\"([^\"]+)\"")
        set(name "${CMAKE_MATCH_1}")
        if(name MATCHES "^(win|vcl|packs|assets)/")
          if(name MATCHES "^vcl/(detail|qt)/")
            string(APPEND bad "  ${rel}: \"${name}\" (the class library's own)\n")
          endif()
          continue()
        endif()
        get_filename_component(dir ${f} DIRECTORY)
        set(found OFF)
        foreach(root ${dir} ${ROOT}/frontend/include ${ROOT}/media/include ${ROOT}/common/include
                     ${ROOT}/uninstall/include)
          if(EXISTS ${root}/${name})
            set(found ON)
          endif()
        endforeach()
        if(NOT found)
          string(APPEND bad "  ${rel}: \"${name}\"\n")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

# The public headers of the class library and the packs, which the programs include, name no
# toolkit type: no Q class, no Qt:: name, no toolkit header and no header of the toolkit side
# (vcl/qt/, which only the class library, the packs, the tests and the benchmarks see).
# Comments and string literals do not count.
file(GLOB_RECURSE headers ${ROOT}/platform/vcl/include/*.h ${ROOT}/platform/packs/include/*.h)
foreach(f ${headers})
  file(RELATIVE_PATH rel ${ROOT} ${f})
  file(READ ${f} text)
  string(REGEX REPLACE "/\\*[^*]*\\*+([^/*][^*]*\\*+)*/" " " text "${text}")
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  string(REGEX MATCHALL "#[ \t]*include[ \t]*[<\"][^>\"\n]*" includes "${text}")
  string(REGEX REPLACE "\"([^\"\\\\\n]|\\\\.)*\"" "\"\"" text "${text}")
  string(REGEX REPLACE "'([^'\\\\\n]|\\\\.)*'" "''" text "${text}")
  string(REGEX MATCHALL "(^|[^A-Za-z0-9_])(Q[A-Z][A-Za-z0-9_]*|Qt::)" names "${text}")
  set(found "")
  foreach(name ${names})
    string(REGEX REPLACE "^[^Q]+" "" name "${name}")
    if(name)
      list(APPEND found ${name})
    endif()
  endforeach()
  foreach(line ${includes})
    if(line MATCHES "[<\"]((Q|vcl/qt/)[^>\"]*)")
      list(APPEND found "<${CMAKE_MATCH_1}>")
    endif()
  endforeach()
  if(found)
    list(REMOVE_DUPLICATES found)
    list(JOIN found " " found)
    string(APPEND bad "  ${rel} names the toolkit: ${found}\n")
  endif()
endforeach()

if(bad)
  message(FATAL_ERROR "outside the programs' layers:\n${bad}")
endif()
message(STATUS "the programs include only the standard library, win/, vcl/, packs/, assets/ and their own headers, "
               "and the public headers they include name no toolkit type")
