// A temporary machine made by setup's code, with the system installed unless told otherwise.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "testing/temp_machine.h"

namespace w9x {

class TestMachine : public test::TempMachine {
 public:
  struct Options {
    bool install = true;  // install the system (stand-ins for programs not built)
    int colors = 24;
    // Extra or replacing programs of the installation folder, e.g. {"Run.exe", TestProgram()}.
    std::map<std::string, std::filesystem::path> programs;
  };

  TestMachine();
  explicit TestMachine(const Options &options);
};

}  // namespace w9x
