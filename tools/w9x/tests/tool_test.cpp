// The w9x program itself: setup, run and boot from the command line.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "testing/process.h"
#include "testing/setup_machine.h"
#include "win/windows.h"

namespace {

namespace fs = std::filesystem;
using w9x::TestMachine;

// The build folder and the machine live under one temporary folder per test. SetUp names the
// machine folder but does not create it, so a test can tell from its existence whether setup wrote
// anything.
class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so a missing tool gives one clear
    // message instead of a string of failed runs.
    ASSERT_TRUE(fs::exists(TestMachine::ToolProgram())) << "build the target w9x first";
    dir_ = folder_.Path();
    // A build folder whose programs are stand-ins, so that setup has everything it installs.
    build_ = dir_ / "build";
    fs::create_directories(build_ / "bin");
    fs::create_directories(build_ / "platform" / "mpegdll");
    fs::create_directories(build_ / "platform" / "win");
    // One test program is copied under four names. Setup can then find each program by name, and a
    // test can take one away, as the removal of Uninstall below does.
    for (const char *p : {"bin/Tessivar", "bin/Uninstall", "bin/Drift", "bin/w9x_testprog"})
      fs::copy_file(TestMachine::TestProgram(), build_ / p);
    fs::copy_file(TestMachine::BuildDir() / "bin" / "w9x_testlib.so", build_ / "platform/mpegdll/mpegdll.dll");
    fs::copy_file(TestMachine::BuildDir() / "platform/win/libw9xwin.so", build_ / "platform/win/libw9xwin.so");
    machine_ = dir_ / "machine";
  }
  w9x::test::Result Tool(const std::vector<std::string> &args) {
    w9x::test::Environment env;
    env.set = {"W9X_BUILD_DIR=" + build_.string(), "HOME=" + dir_.string()};
    return w9x::test::Run(TestMachine::ToolProgram(), args, env);
  }
  fs::path C(const std::string &rel) const { return machine_ / "drives" / "c" / rel; }

  w9x::test::TempFolder folder_{"w9x-tool"};
  fs::path dir_, build_, machine_;
};

TEST_F(ToolTest, SetupMakesAndInstallsThenKeepsOnASecondRun) {
  // The colour count is given on this run alone. The second run omits it, and Colors=8 in
  // machine.ini at the end shows that a repeated setup keeps the earlier choice.
  auto r = Tool({"setup", "--colors", "8", "--machine", machine_.string()});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("installed C:\\Program Files\\Kestrove\\Vendrasil\\Tessivar.exe"), std::string::npos)
      << r.output;
  EXPECT_TRUE(fs::exists(C("Program Files/Kestrove/Vendrasil/Uninstall.exe")));
  EXPECT_TRUE(fs::exists(C("WINDOWS/SYSTEM/Drift.scr")));
  EXPECT_TRUE(fs::exists(C("WINDOWS/SYSTEM/libw9xwin.so")));
  EXPECT_NE(r.output.find("mapped drive Z:"), std::string::npos);
  {
    // Shortens the list file so that the second setup meets one that differs from what it
    // installed. The unnamed stream is closed at the end of the statement, so the text is on disk
    // before the tool starts.
    std::ofstream(C("Program Files/Kestrove/Vendrasil/Listfiles.ini"), std::ios::trunc) << "[Themes]\r\n";
  }
  r = Tool({"setup", "--machine", machine_.string()});
  ASSERT_EQ(r.status, 0) << r.output;
  // A second run treats the two kinds of file differently: programs are replaced and reported as
  // updated, settings files are left and reported as kept.
  EXPECT_NE(r.output.find("updated C:\\Program Files\\Kestrove\\Vendrasil\\Tessivar.exe"), std::string::npos);
  EXPECT_NE(r.output.find("kept C:\\Program Files\\Kestrove\\Vendrasil\\Listfiles.ini"), std::string::npos);
  std::ifstream in(machine_ / "machine.ini");
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_NE(s.str().find("Colors=8"), std::string::npos);
}

TEST_F(ToolTest, SetupWithoutAProgramChangesNothing) {
  fs::remove(build_ / "bin" / "Uninstall");
  auto r = Tool({"setup", "--machine", machine_.string()});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.output.find("Uninstall.exe"), std::string::npos) << r.output;
  // The missing program has to be noticed before the first write, so that a failed setup leaves no
  // half-made machine folder behind.
  EXPECT_FALSE(fs::exists(machine_));
}

TEST_F(ToolTest, BadArgumentsAreRefused) {
  // In order: no command, an unknown command, a colour count that is not accepted, an option
  // without its value, run without a program, and boot with a surplus argument. Just a failing
  // status and some output are required, so the wording may change freely.
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {}, {"dance"}, {"setup", "--colors", "12"}, {"setup", "--colors"}, {"run"}, {"boot", "extra"}}) {
    auto r = Tool(args);
    EXPECT_NE(r.status, 0);
    EXPECT_FALSE(r.output.empty());
  }
}

TEST_F(ToolTest, RunAndBootNeedAMachine) {
  for (const char *cmd : {"run", "boot"}) {
    auto r = Tool({cmd, "--machine", (dir_ / "none").string(), "C:\\x.exe"});
    // The call above passes a program path, which boot refuses as a surplus argument. For boot the
    // result is therefore replaced by that of a call without it; otherwise the test would see the
    // argument error and not the missing machine.
    if (std::string(cmd) == "boot") r = Tool({cmd, "--machine", (dir_ / "none").string()});
    EXPECT_EQ(r.status, 1) << cmd;
    EXPECT_NE(r.output.find("no machine"), std::string::npos) << r.output;
  }
}

TEST_F(ToolTest, RunStartsAMachineProgramAndReturnsItsExitCode) {
  ASSERT_EQ(Tool({"setup", "--machine", machine_.string()}).status, 0);
  fs::path report = dir_ / "report";
  // What follows the program path belongs to the program. The report option and its path are
  // arguments 1 and 2, the exit option and 7 are 3 and 4, so the text with the blank must arrive
  // unsplit as arg5.
  auto r = Tool({"run", "--machine", machine_.string(), "C:\\Program Files\\Kestrove\\Vendrasil\\Tessivar.exe",
                 "--report", report.string(), "--exit", "7", "two words"});
  EXPECT_EQ(r.status, 7) << r.output;
  std::ifstream in(report);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_NE(s.str().find("program=C:\\Program Files\\Kestrove\\Vendrasil\\Tessivar.exe"), std::string::npos);
  EXPECT_NE(s.str().find("arg5=two words"), std::string::npos) << s.str();
  r = Tool({"run", "--machine", machine_.string(), "C:\\WINDOWS\\nothing.exe"});
  // 127 is the status shells use for a command that cannot be found, which keeps it apart from the
  // 1 expected for a missing machine.
  EXPECT_EQ(r.status, 127);
  EXPECT_NE(r.output.find("cannot start C:\\WINDOWS\\nothing.exe"), std::string::npos) << r.output;
}

TEST_F(ToolTest, BootCarriesOutWininit) {
  ASSERT_EQ(Tool({"setup", "--machine", machine_.string()}).status, 0);
  {
    // In the Rename section an entry reads target=source, and the target NUL means delete. The
    // source is the short name, so boot must resolve UNINST~1.EXE to Uninstall.exe on the host's
    // disk.
    std::ofstream(C("WINDOWS/wininit.ini"), std::ios::binary)
        << "[Rename]\r\nNUL=C:\\PROGRA~1\\KESTROVE\\VENDRA~1\\UNINST~1.EXE\r\n";
  }
  auto r = Tool({"boot", "--machine", machine_.string()});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("deleted C:\\PROGRA~1\\KESTROVE\\VENDRA~1\\UNINST~1.EXE"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(C("Program Files/Kestrove/Vendrasil/Uninstall.exe")));
  EXPECT_TRUE(fs::exists(C("Program Files/Kestrove/Vendrasil/Tessivar.exe")));
  EXPECT_TRUE(fs::exists(C("WINDOWS/wininit.bak")));
  {
    std::ofstream(C("WINDOWS/wininit.ini"), std::ios::binary) << "[Rename]\r\ngarbage\r\n";
  }
  r = Tool({"boot", "--machine", machine_.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("wininit.ini:2"), std::string::npos) << r.output;
  EXPECT_TRUE(fs::exists(C("WINDOWS/wininit.ini")));
}

// A hive cut in the middle: neither run nor boot goes on, and both name the file and line.
TEST_F(ToolTest, RunAndBootRefuseADamagedHive) {
  ASSERT_EQ(Tool({"setup", "--machine", machine_.string()}).status, 0);
  fs::path hive = machine_ / "registry" / "HKEY_LOCAL_MACHINE.reg";
  std::string full;
  {
    std::ifstream in(hive, std::ios::binary);
    full.assign(std::istreambuf_iterator<char>(in), {});
  }
  size_t cut = full.find("\"systemroot\"=\"");
  ASSERT_NE(cut, std::string::npos) << full;
  // The search text is 14 characters long, from the opening quote of the name to the opening quote
  // of the data. Keeping 16 leaves two characters of data and no closing quote, so the file ends
  // inside a string.
  std::ofstream(hive, std::ios::binary | std::ios::trunc) << full.substr(0, cut + 16);
  // A pending deletion serves as a tell-tale: if boot went on despite the damaged hive, win.ini
  // would be gone and wininit.ini renamed.
  std::ofstream(C("WINDOWS/wininit.ini"), std::ios::binary) << "[Rename]\r\nNUL=C:\\WINDOWS\\win.ini\r\n";
  fs::path report = dir_ / "report";
  for (std::vector<std::string> args : {std::vector<std::string>{"run", "--machine", machine_.string(),
                                                                  "C:\\Program Files\\Kestrove\\Vendrasil\\Tessivar.exe",
                                                                  "--report", report.string()},
                                         std::vector<std::string>{"boot", "--machine", machine_.string()}}) {
    auto r = Tool(args);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(hive.string() + ":"), std::string::npos) << r.output;
  }
  // The started program would write this report, so its absence shows that run stopped before
  // starting it.
  EXPECT_FALSE(fs::exists(report));
  EXPECT_TRUE(fs::exists(C("WINDOWS/win.ini")));
  EXPECT_TRUE(fs::exists(C("WINDOWS/wininit.ini")));
}

}  // namespace
