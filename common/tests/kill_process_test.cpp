// KillProcessByExe against real processes of a temporary machine.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "w9x/machine.h"
#include "w9x/process.h"
#include "common/KillProcessByExe.h"
#include "common/Layout.h"
#include "testing/machine_processes.h"
#include "testing/process.h"
#include "testing/setup_machine.h"
#include "win/windows.h"

namespace {

namespace fs = std::filesystem;
using w9x::TestMachine;

class KillProcessTest : public ::testing::Test {
 protected:
  KillProcessTest() : machine_(Options()) {}
  // Static, because the constructor calls it before machine_ exists.
  static TestMachine::Options Options() {
    TestMachine::Options o;
    o.install = false;
    return o;
  }

  void SetUp() override {
    ASSERT_TRUE(fs::exists(TestMachine::TestProgram())) << "build w9x_testprog first";
    fs::create_directories(machine_.Root() / "drives" / "d");
    // The folder is made first, then mapped, so that paths such as D:\SAVERS\kvzscr.scr have a
    // host location.
    w9x::Machine::Current().SetDrive('D', machine_.Root() / "drives" / "d");
  }

  // Starts the test program installed at winPath; returns its pid once it runs.
  DWORD Start(const std::string &winPath) {
    // A second start at the same path reuses the installed file, which lets one test run several
    // processes of one program.
    if (!fs::exists(machine_.Host(winPath))) machine_.InstallProgram(TestMachine::TestProgram(), winPath);
    DWORD pid = machine_.StartReady("\"" + winPath + "\"");
    EXPECT_NE(pid, 0u) << winPath;
    return pid;
  }

  static bool Alive(DWORD pid) { return w9x::test::Listed(pid); }
  static bool GoneSoon(DWORD pid) { return w9x::test::Ends(pid); }

  TestMachine machine_;
};

// One row of the table: a program to run, the text passed to KillProcessByExe, and whether that
// text must end it.
struct MatchCase {
  const char *running;  // Windows path of the running program
  const char *argument;
  bool ends;
};

void PrintTo(const MatchCase &c, std::ostream *os) {
  *os << "{" << ::testing::PrintToString(std::string_view(c.running)) << ", "
      << ::testing::PrintToString(std::string_view(c.argument)) << (c.ends ? ", ends}" : ", stays}");
}

class KillProcessMatchTest : public KillProcessTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(KillProcessMatchTest, EndsExactlyTheMatchingProcess) {
  const auto &c = GetParam();
  // Start returns once the program is ready, so it is already running when the snapshot is taken.
  DWORD pid = Start(c.running);
  common::KillProcessByExe(c.argument);
  if (c.ends) {
    EXPECT_TRUE(GoneSoon(pid)) << c.running << " <- " << c.argument;
  } else {
    // The call returns after its termination requests; nothing was asked of this process.
    EXPECT_TRUE(Alive(pid)) << c.running << " <- " << c.argument;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, KillProcessMatchTest,
    ::testing::Values(
        // whole path, in any letter case
        MatchCase{"C:\\WINDOWS\\KVZscr.scr", "C:\\WINDOWS\\KVZscr.scr", true},
        MatchCase{"C:\\WINDOWS\\KVZSCR.SCR", "c:\\windows\\kvzscr.scr", true},
        // the file-name part, whatever the folder
        MatchCase{"C:\\WINDOWS\\KVZscr.scr", "KVZscr.scr", true},
        MatchCase{"D:\\SAVERS\\kvzscr.scr", "KVZscr.scr", true},
        MatchCase{"C:\\Program Files\\Kestrove\\Vendrasil\\Run.exe", "RUN.EXE", true},
        // no prefix match, no trimming, no normalisation
        MatchCase{"C:\\WINDOWS\\KVZscr.scr", "KVZscr", false},
        MatchCase{"C:\\WINDOWS\\KVZscr.scr", "KVZscr.sc", false},
        MatchCase{"C:\\WINDOWS\\KVZscr.scr", " KVZscr.scr", false},
        MatchCase{"C:\\WINDOWS\\KVZscr.scr", "C:\\WINDOWS", false},
        MatchCase{"C:\\WINDOWS\\KVZscr.scr", "C:\\WINDOWS\\\\KVZscr.scr", false},
        MatchCase{"C:\\WINDOWS\\KVZscr.scr", "C:/WINDOWS/KVZscr.scr", false},
        MatchCase{"C:\\WINDOWS\\KVZscr.scr", "C:\\WINDOWS\\SYSTEM\\KVZscr.scr", false},  // another folder
        MatchCase{"C:\\WINDOWS\\KVZscr.scr", "", false},
        // only a to z are upper-cased: an accented capital and its small letter differ
        MatchCase{"C:\\WINDOWS\\\xC9" "cran.scr", "\xE9" "cran.scr", false},
        MatchCase{"C:\\WINDOWS\\\xC9" "cran.scr", "\xC9" "CRAN.SCR", true}),
    [](const auto &info) { return "Case" + std::to_string(info.index) + (info.param.ends ? "Ends" : "Stays"); });

// Two processes share one file and a third differs in drive and letter case; all three reduce to
// KVZSCR.SCR. Other.scr shows that sharing a folder and extension is not enough.
TEST_F(KillProcessTest, EndsEveryCopyAndOnlyThose) {
  DWORD a = Start("C:\\WINDOWS\\KVZscr.scr");
  DWORD b = Start("C:\\WINDOWS\\KVZscr.scr");
  DWORD c = Start("D:\\SAVERS\\KVZSCR.SCR");
  DWORD other = Start("C:\\WINDOWS\\Other.scr");
  common::KillProcessByExe("kvzscr.scr");
  EXPECT_TRUE(GoneSoon(a));
  EXPECT_TRUE(GoneSoon(b));
  EXPECT_TRUE(GoneSoon(c));
  EXPECT_TRUE(Alive(other));
}

TEST_F(KillProcessTest, AFullPathMissesProcessesReportedByBareName) {
  // A machine program that names itself by its bare file name only.
  machine_.InstallProgram(TestMachine::TestProgram(), "C:\\WINDOWS\\KVZscr.scr");
  fs::path ready = machine_.Root() / "bare-ready";
  w9x::test::Environment env;
  env.inherit = false;
  env.set = {"W9X_MACHINE=" + machine_.Root().string(), "W9X_PROGRAM=KVZscr.scr"};
  w9x::test::Process bare(machine_.Host("C:\\WINDOWS\\KVZscr.scr"), {"--ready", ready.string()}, env);
  const pid_t pid = bare.Pid();
  ASSERT_TRUE(TestMachine::WaitUntil([&] { return fs::exists(ready); }));
  common::KillProcessByExe("C:\\WINDOWS\\KVZscr.scr");
  EXPECT_TRUE(Alive(static_cast<DWORD>(pid)));
  common::KillProcessByExe("KVZscr.scr");
  auto status = bare.Wait(std::chrono::seconds(10));
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 128 + SIGKILL);
}

TEST_F(KillProcessTest, NeverEndsAProcessOutsideTheMachine) {
  // A program of the same name, started by the host outside any machine.
  fs::path outside = machine_.Root() / "outside";
  fs::create_directories(outside);
  // A plain host program (the test program would end at once without a machine to run in).
  fs::copy_file("/bin/sleep", outside / "KVZscr.scr");
  w9x::test::Process host(outside / "KVZscr.scr", {"60"});
  DWORD inside = Start("C:\\WINDOWS\\KVZscr.scr");
  common::KillProcessByExe("KVZscr.scr");
  EXPECT_TRUE(GoneSoon(inside));
  EXPECT_TRUE(host.Running());
}

TEST_F(KillProcessTest, TheCallerIsNotExcluded) {
  // The statement runs in a child process, so ending the caller leaves the test runner alive. Exit
  // code 0 comes from the termination; a missed match would reach _Exit and give 5.
  EXPECT_EXIT(
      {
        ::setenv("W9X_PROGRAM", "C:\\Program Files\\Kestrove\\Vendrasil\\Uninstall.exe", 1);
        common::KillProcessByExe("c:\\program files\\kestrove\\vendrasil\\uninstall.exe");
        std::_Exit(5);  // not reached: the call ended this process with exit code 0
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(KillProcessTest, NoMatchEndsNothing) {
  DWORD other = Start("C:\\WINDOWS\\Other.scr");
  common::KillProcessByExe("Tessivar.exe");
  common::KillProcessByExe("");
  EXPECT_TRUE(Alive(other));
}

// Pins spellings that look like slips, such as SturtupDate, because stored settings are found
// under these exact names. The indexes follow TCategory order: 0 is the startup logo, 6 and 7 are
// the sounds, 8 is themes.
TEST(LayoutTest, NamesAsEachProgramSpellsThem) {
  using namespace common::layout;
  EXPECT_STREQ(tessivar::kMakerKey, "\\software\\Kestrove");
  EXPECT_STREQ(uninstall::kMakerKey, "\\software\\kestrove");
  EXPECT_STREQ(tessivar::kStartupEntryKey, "\\software\\microsoft\\windows\\currentversion\\runServices");
  EXPECT_STREQ(uninstall::kStartupEntryKey, "\\software\\microsoft\\windows\\currentversion\\RunServices");
  EXPECT_STREQ(kCategories[7].listSectionWritten, "Exitsound");
  EXPECT_STREQ(kCategories[7].listSectionRead, "exitsound");
  EXPECT_STREQ(kCategories[0].dateKey, "SturtupDate");
  EXPECT_EQ(kCategories[6].kindKeyWritten, nullptr);
  EXPECT_EQ(kCategories[8].countKey, nullptr);
  for (const auto &c : kCategories) {
    EXPECT_NE(c.listSectionWritten, nullptr);
    EXPECT_NE(c.randomizeKey, nullptr);
    // A category has no kind key exactly when it offers no schedule kinds, as with the two sounds;
    // setting one without the other fails here.
    EXPECT_EQ(c.kindKeyWritten == nullptr, c.kinds == Offered::None);
  }
}

}  // namespace
