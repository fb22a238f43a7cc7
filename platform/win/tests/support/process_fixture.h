// A temporary machine for the process, module and window tests of the layer (the layer's own
// tests cannot use the setup library above it), with the test program at hand.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "w9x/machine.h"
#include "w9x/process.h"
#include "w9x/registry.h"
#include "w9x/testing.h"
#include "win/shellapi.h"
#include "win/windows.h"

namespace proctest {

namespace fs = std::filesystem;

inline fs::path BuildDir() {
  const char *b = std::getenv("W9X_BUILD_DIR");
  return b && *b ? fs::path(b) : fs::path(W9X_BUILD_DIR);
}
inline fs::path TestProgram() { return BuildDir() / "bin" / "w9x_testprog"; }
inline fs::path TestLibrary() { return BuildDir() / "bin" / "w9x_testlib.so"; }

// Bounded wait on a condition that a real process must bring about.
inline bool WaitUntil(const std::function<bool()> &condition, int timeoutMs = 10000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

inline std::string ReadText(const fs::path &file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(TestProgram())) << "build the target w9x_testprog first: " << TestProgram();
    std::string tmpl = (fs::temp_directory_path() / "w9x-proc-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    w9x::Machine::Create(root_);
    ::setenv("W9X_MACHINE", root_.c_str(), 1);
    w9x::Machine::SetCurrent(root_);
    fs::create_directories(root_ / "drives/c/WINDOWS/SYSTEM");
    ASSERT_TRUE(w9x::RegWriteString(HKEY_LOCAL_MACHINE, "software\\microsoft\\windows\\currentversion",
                                    "systemroot", "C:\\WINDOWS"));
    outside_ = root_ / "outside";
    fs::create_directories(outside_);
    w9x::testing::SetModuleFileName("");
  }

  void TearDown() override {
    for (const auto &p : w9x::MachineProcesses()) ::kill(static_cast<pid_t>(p.pid), SIGKILL);
    w9x::testing::SetModuleFileName("");
    w9x::testing::SetDesktopOpener(nullptr);
    SetCurrentDirectoryA("C:\\");
    std::error_code ec;
    fs::remove_all(root_, ec);
    ::unsetenv("W9X_MACHINE");
  }

  // Host path of C:\... inside the machine.
  fs::path C(const std::string &rel) const { return root_ / "drives" / "c" / rel; }

  // Copies the test program to a Windows path (given as a host path under drive C:).
  void Install(const std::string &relUnderC) const {
    fs::path target = C(relUnderC);
    fs::create_directories(target.parent_path());
    fs::copy_file(TestProgram(), target, fs::copy_options::overwrite_existing);
  }

  // A host file (marker, report) outside the machine's drives.
  fs::path Outside(const std::string &name) const { return outside_ / name; }

  bool Listed(DWORD pid) const {
    for (const auto &p : w9x::MachineProcesses())
      if (p.pid == pid) return true;
    return false;
  }

  static std::string ReportValue(const std::string &report, const std::string &key) {
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line))
      if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return "<missing " + key + ">";
  }

  fs::path root_;
  fs::path outside_;
};

}  // namespace proctest
