// A temporary machine for tests: created (and installed) in a fresh folder, made current and
// named in W9X_MACHINE; at the end its processes are ended and the folder removed.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "w9x/setup.h"
#include "win/windef.h"

namespace w9x {

class TestMachine {
 public:
  struct Options {
    bool install = true;  // install the system (stand-ins for programs not built)
    int colors = 24;
    // Extra or replacing programs of the installation folder, e.g. {"Run.exe", TestProgram()}.
    std::map<std::string, std::filesystem::path> programs;
  };

  TestMachine();
  explicit TestMachine(const Options &options);
  ~TestMachine();
  TestMachine(const TestMachine &) = delete;
  TestMachine &operator=(const TestMachine &) = delete;

  const std::filesystem::path &Root() const { return root_; }
  // Host path of a Windows path of this machine (need not exist).
  std::filesystem::path Host(std::string_view winPath) const;
  // Copies a host program to winPath (folders made as needed), the layer's library beside it.
  void InstallProgram(const std::filesystem::path &hostFile, std::string_view winPath) const;
  // Writes a host file at winPath.
  void WriteFile(std::string_view winPath, std::string_view data) const;

  // The build's programs for tests.
  static std::filesystem::path BuildDir();
  static std::filesystem::path TestProgram();  // w9x_testprog
  static std::filesystem::path ToolProgram();  // w9x

  // Starts the test program by commandLine (WinExec) with "--ready FILE" added and waits
  // (bounded) until it runs; its process id, or 0 when it did not start.
  DWORD StartReady(const std::string &commandLine) const;

  // Waits (bounded, 10 s by default) until condition holds; false when it never did.
  static bool WaitUntil(const std::function<bool()> &condition, int timeoutMs = 10000);

 private:
  std::filesystem::path root_;
  std::string oldMachineEnv_;
  bool hadMachineEnv_ = false;
};

}  // namespace w9x
