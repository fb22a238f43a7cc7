// A temporary machine for the process, module and window tests of the layer, with a Windows
// folder and the test program at hand.
#pragma once

#include <signal.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "testing/machine_processes.h"
#include "testing/machine_test.h"
#include "testing/process.h"
#include "w9x/process.h"
#include "w9x/registry.h"
#include "w9x/testing.h"
#include "win/shellapi.h"
#include "win/windows.h"

namespace proctest {

namespace fs = std::filesystem;

class ProcessTest : public w9x::test::MachineTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(w9x::test::TestProgram()))
        << "build the target w9x_testprog first: " << w9x::test::TestProgram();
    MachineTest::SetUp();
    fs::create_directories(C("WINDOWS/SYSTEM"));
    ASSERT_TRUE(w9x::RegWriteString(HKEY_LOCAL_MACHINE, "software\\microsoft\\windows\\currentversion",
                                    "systemroot", "C:\\WINDOWS"));
    outside_ = dir_ / "outside";
    fs::create_directories(outside_);
    w9x::testing::SetModuleFileName("");
  }

  void TearDown() override {
    w9x::testing::SetModuleFileName("");
    w9x::testing::SetDesktopOpener(nullptr);
    SetCurrentDirectoryA("C:\\");
    MachineTest::TearDown();
  }

  // Copies the test program to a Windows path (given as a host path under drive C:).
  void Install(const std::string &relUnderC) const {
    fs::path target = C(relUnderC);
    fs::create_directories(target.parent_path());
    fs::copy_file(w9x::test::TestProgram(), target, fs::copy_options::overwrite_existing);
  }

  // The environment of a program the host starts itself: nothing but the machine's name.
  w9x::test::Environment OnlyTheMachine() const {
    w9x::test::Environment env;
    env.inherit = false;
    env.set = {"W9X_MACHINE=" + root_.string()};
    return env;
  }

  // A host file (marker, report) outside the machine's drives.
  fs::path Outside(const std::string &name) const { return outside_ / name; }

  static bool Listed(DWORD pid) { return w9x::test::Listed(pid); }

  static std::string ReportValue(const std::string &report, const std::string &key) {
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line))
      if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return "<missing " + key + ">";
  }

  fs::path outside_;
};

}  // namespace proctest
