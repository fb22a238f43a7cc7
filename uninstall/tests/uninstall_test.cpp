// The uninstaller on temporary machines: wininit.ini, what goes and what stays, the countdown,
// and the whole road with running programs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "testing/machine_processes.h"
#include "w9x/process.h"
#include "w9x/testing.h"
#include "common/Layout.h"
#include "uninstall/Unit5.h"
#include "vcl/Forms.h"
#include "vcl/Registry.h"
#include "vcl/System.h"
#include "vcl/Testing.h"
#include "w9x/setup.h"
#include "testing/setup_machine.h"
#include "win/windows.h"

namespace {

namespace fs = std::filesystem;
using w9x::TestMachine;

const char kInstall[] = "C:\\Program Files\\Kestrove\\Vendrasil";
const char kUninstaller[] = "C:\\Program Files\\Kestrove\\Vendrasil\\Uninstall.exe";
// A part that does not fit eight plus three characters is cut to six and numbered: Vendrasil, with
// nine, becomes VENDRA~1. Kestrove has exactly eight and is merely put in capitals.
const char kShortUninstaller[] = "C:\\PROGRA~1\\KESTROVE\\VENDRA~1\\UNINST~1.EXE";
const char kFinal[] = "Kestrove Vendrasil is removed, pleas restart your computer";

// Gives each test a fresh machine and a newly created form. Application, Form5, the random source
// and the module file name are global, so they are set or cleared around each test to keep one
// from affecting the next.
class UninstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VclTest::ResetApplication();
    // With manual timers a tick comes when a test calls Fire, so the countdown does not depend on
    // the clock.
    VclTest::SetManualTimers(true);
    VclTest::ClearAsked();
    machine_ = std::make_unique<TestMachine>(MachineOptions());
    // The click handler asks for its own path to find the folder of its sibling programs and the
    // entry for wininit.ini. Without this it would see the test binary's path.
    w9x::testing::SetModuleFileName(kUninstaller);
    Application->CreateForm(Form5);
  }
  void TearDown() override {
    // The application goes first and the machine last, so the form and its registry object do not
    // outlive the machine they work on.
    VclTest::ResetApplication();
    Form5 = nullptr;
    // The countdown test installs a source that refers to its own local variables, so it must not
    // be called once that test has returned.
    SetRandomSource(nullptr);
    w9x::testing::SetModuleFileName("");
    VclTest::ClearAsked();
    machine_.reset();
  }
  // Asked for in SetUp rather than in a constructor, where a derived fixture's override would not
  // yet take effect.
  virtual TestMachine::Options MachineOptions() { return {}; }

  fs::path Host(const std::string &win) const { return machine_->Host(win); }
  bool Exists(const std::string &win) const { return fs::exists(Host(win)); }
  std::string Read(const std::string &win) const {
    std::ifstream in(Host(win), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Write(const std::string &win, const std::string &text) const { machine_->WriteFile(win, text); }

  // The two marks separate a deleted key from a deleted value and both from empty data. The
  // start-up entry, for example, must read as no value, since its key remains. Opening with false
  // keeps the check from creating the key it looks for.
  static std::string RegString(HKEY root, const std::string &key, const std::string &value) {
    TRegistry reg;
    reg.SetRootKey(root);
    if (!reg.OpenKey(key, false)) return "<no key>";
    if (!reg.ValueExists(value)) return "<no value>";
    return reg.ReadString(value);
  }
  static void SetRegString(HKEY root, const std::string &key, const std::string &value, const std::string &data) {
    TRegistry reg;
    reg.SetRootKey(root);
    reg.OpenKey(key, true);
    reg.WriteString(value, data);
  }
  static bool KeyExists(HKEY root, const std::string &key) {
    TRegistry reg;
    reg.SetRootKey(root);
    return reg.KeyExists(key);
  }

  // Clicks the button instead of calling the handler, so that an exception ends in the
  // application's error box, as it does for a user.
  void Uninstall() { VclTest::UserClick(Form5->Button1); }

  // Ticks until the countdown ends (a draw of 9 each time), at most 20 ticks.
  void RunCountdown() {
    SetRandomSource([](int) { return 9; });
    // Eleven draws of 9 take 100 down to 1, which still counts as running; the twelfth reaches 0
    // and stops the timer. The limit of 20 keeps a countdown that does not end from hanging the
    // test.
    for (int i = 0; i < 20 && Form5->Timer1->Enabled(); ++i) Form5->Timer1->Fire();
  }

  std::unique_ptr<TestMachine> machine_;
};

TEST_F(UninstallTest, WindowMakeUp) {
  EXPECT_EQ(Form5->Caption(), "Uninstall");
  EXPECT_EQ(Form5->ClientWidth(), 377);
  EXPECT_EQ(Form5->ClientHeight(), 89);
  EXPECT_EQ(Form5->BorderStyle(), bsDialog);
  EXPECT_EQ(Form5->Position(), poScreenCenter);
  EXPECT_EQ(Form5->Button1->Caption(), "&Uninstall");
  EXPECT_EQ(Form5->Button2->Caption(), "&Exit");
  EXPECT_FALSE(Form5->ListBox1->Visible());
  EXPECT_FALSE(Form5->Panel1->Visible());
  EXPECT_FALSE(Form5->Gauge1->Visible());
  EXPECT_EQ(Form5->Gauge1->Progress(), 100);
  EXPECT_EQ(Form5->Gauge1->ForeColor(), clNavy);
  EXPECT_FALSE(Form5->Timer1->Enabled());
  EXPECT_EQ(Form5->Timer1->Interval(), 50u);
  EXPECT_FALSE(Form5->Timer2->Enabled());
  // This is the picture's own size. The image is stretched, so 407 by 78 is fitted to the window's
  // 377 by 89.
  EXPECT_EQ(Form5->Image1->Picture()->Width(), 407);
  EXPECT_EQ(Form5->Image1->Picture()->Height(), 78);
  // Shows that the constructor fired OnCreate, since FormCreate is what makes the registry object.
  EXPECT_NE(Form5->Reg, nullptr);
  EXPECT_EQ(Application->MainForm(), Form5);
}

// Pins the short name by itself, so that a failure here explains failures in the wininit.ini tests
// that build on it.
TEST_F(UninstallTest, ShortPathOfTheUninstaller) {
  char buffer[1025] = {};
  GetShortPathNameA(kUninstaller, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, kShortUninstaller);
}

// A null before means the file does not exist, which takes a different path from an empty one. In
// after, each @ stands for the uninstaller's short path.
struct WininitCase {
  const char *name;
  const char *before;  // nullptr: no file
  const char *after;
};

// gtest finds this function by the argument's type and prints the case name; otherwise it would
// dump the struct's bytes.
void PrintTo(const WininitCase &c, std::ostream *os) { *os << c.name; }

class WininitTest : public UninstallTest, public ::testing::WithParamInterface<WininitCase> {};

TEST_P(WininitTest, EntryForTheUninstaller) {
  const std::string path = "C:\\WINDOWS\\wininit.ini";
  // Clears away a file the machine may already have, so that the missing case really starts
  // without one. Removing a file that is not there is no error.
  fs::remove(Host(path));
  if (GetParam().before) Write(path, GetParam().before);
  Uninstall();
  std::string expected = GetParam().after;
  // Each search starts again from the front, which ends because the inserted path contains no @
  // itself.
  for (size_t at = expected.find('@'); at != std::string::npos; at = expected.find('@'))
    expected.replace(at, 1, kShortUninstaller);
  EXPECT_EQ(Read(path), expected);
}

// The spelling shows which branch ran: NUL for a new file or an entry below an existing header,
// nul for a section added at the end. An empty file therefore gives nul, a missing one NUL. The
// lower-case case also starts with bare LF line ends and expects CR LF throughout.
INSTANTIATE_TEST_SUITE_P(
    Cases, WininitTest,
    ::testing::Values(
        WininitCase{"Missing", nullptr, "[Rename]\r\nNUL=@\r\n"},
        WininitCase{"Empty", "", "[Rename]\r\nnul=@\r\n"},
        WininitCase{"LowerCaseHeader", "[rename]\nC:\\A.TMP=C:\\B.TMP\n",
                    "[rename]\r\nNUL=@\r\nC:\\A.TMP=C:\\B.TMP\r\n"},
        WininitCase{"MixedCaseHeaderKeepsOtherLines", "; note\r\n[ReNaMe]\r\nNUL=C:\\OLD.EXE\r\n[other]\r\nx=1\r\n",
                    "; note\r\n[ReNaMe]\r\nNUL=@\r\nNUL=C:\\OLD.EXE\r\n[other]\r\nx=1\r\n"},
        WininitCase{"BlankBeforeHeaderDoesNotCount", " [Rename]\r\n", " [Rename]\r\n[Rename]\r\nnul=@\r\n"},
        WininitCase{"OnlyTheFirstOfTwoHeaders", "[Rename]\r\n[Rename]\r\n", "[Rename]\r\nNUL=@\r\n[Rename]\r\n"},
        WininitCase{"OtherSectionOnly", "[Other]\r\na=b\r\n", "[Other]\r\na=b\r\n[Rename]\r\nnul=@\r\n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(UninstallTest, WindowsFolderAtADriveRootGetsNoDoubledSeparator) {
  // With three characters the folder gets no further separator, so the file is C:\wininit.ini. A
  // longer folder such as C:\WINDOWS takes the other way.
  SetRegString(HKEY_LOCAL_MACHINE, common::layout::kSystemRootKey, "systemroot", "C:\\");
  fs::remove(Host("C:\\wininit.ini"));
  Uninstall();
  EXPECT_EQ(Read("C:\\wininit.ini"), std::string("[Rename]\r\nNUL=") + kShortUninstaller + "\r\n");
}

TEST_F(UninstallTest, RemovesTheInstallationAndKeepsWhatStays) {
  namespace L = common::layout;
  const std::string dir = std::string(kInstall) + "\\";
  Write("C:\\WINDOWS\\system\\KVZCPL.cpl", "applet");
  Write("C:\\WINDOWS\\KVZWall.bmp", "wall");
  Write("C:\\WINDOWS\\KVZIE5.bmp", "ie5");
  Write("C:\\Logo.sys", "logo");
  Write(dir + "Run.exe", "run");
  SetRegString(HKEY_LOCAL_MACHINE, L::tessivar::kStartupEntryKey, L::kStartupEntryValue, dir + "\\run.exe /P");
  // Creates a key with the same name as the value that holds the installation path. The checks
  // below require the key to go and the value to stay.
  SetRegString(HKEY_LOCAL_MACHINE, std::string(L::uninstall::kMakerKey) + "\\Kestrove Vendrasil", "x", "y");
  // Another program's value under the shared maker's key must survive, so the uninstaller may not
  // remove that key as a whole.
  SetRegString(HKEY_LOCAL_MACHINE, L::uninstall::kMakerKey, "Other Program", "C:\\OTHER\\other.exe");
  // The extra level makes the Add/Remove entry a key with a subkey, so deleting it has to take the
  // whole branch.
  SetRegString(HKEY_LOCAL_MACHINE, std::string(L::kUninstallKey) + "\\KestroveVendrasil\\Deeper", "a", "b");
  SetRegString(HKEY_CURRENT_USER, L::kDesktopKey, L::kWallpaperValue, "C:\\WINDOWS\\KVZWall.bmp");
  const std::string programs = RegString(HKEY_CURRENT_USER, L::kShellFoldersKey, "Programs");
  const std::string group = programs + "\\Kestrove\\Vendrasil";
  // These checks come before the click because a file that was absent from the start would satisfy
  // the later checks without having been deleted.
  ASSERT_TRUE(Exists(group + "\\Tessivar.lnk"));
  ASSERT_TRUE(Exists(group + "\\Uninstall.lnk"));
  ASSERT_TRUE(Exists(dir + "Tessivar.exe"));
  ASSERT_TRUE(Exists(dir + "mpegdll.dll"));

  Uninstall();

  EXPECT_TRUE(VclTest::AskedBoxes().empty());
  EXPECT_EQ(Form5->ListBox1->Items()->Strings(0), dir);
  EXPECT_EQ(Form5->SystemRoot, "C:\\WINDOWS");
  EXPECT_TRUE(Form5->Panel1->Visible());
  EXPECT_TRUE(Form5->Gauge1->Visible());
  EXPECT_TRUE(Form5->Timer1->Enabled());
  for (const char *gone : {"C:\\WINDOWS\\system\\KVZCPL.cpl", "C:\\WINDOWS\\KVZWall.bmp"})
    EXPECT_FALSE(Exists(gone)) << gone;
  for (const char *gone : {"Tessivar.exe", "mpegdll.dll", "Run.exe"}) EXPECT_FALSE(Exists(dir + gone)) << gone;
  EXPECT_FALSE(Exists(group));
  // One level of the group is removed; the folder above it stays even though it may now be empty.
  EXPECT_TRUE(Exists(programs + "\\Kestrove"));
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, L::uninstall::kStartupEntryKey, L::kStartupEntryValue), "<no value>");
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, std::string(L::kUninstallKey) + "\\KestroveVendrasil"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, std::string(L::uninstall::kMakerKey) + "\\Kestrove Vendrasil"));

  // What stays.
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, L::tessivar::kMakerKey, "Kestrove Vendrasil"), dir + "Tessivar.exe");
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, L::tessivar::kMakerKey, "Other Program"), "C:\\OTHER\\other.exe");
  EXPECT_EQ(RegString(HKEY_CURRENT_USER, L::kDesktopKey, L::kWallpaperValue), "C:\\WINDOWS\\KVZWall.bmp");
  for (const char *kept : {"C:\\WINDOWS\\KVZIE5.bmp", "C:\\Logo.sys"}) EXPECT_TRUE(Exists(kept)) << kept;
  // Settings files are not on the uninstaller's list. Its own program is still there because the
  // deletion waits for the next start.
  for (const char *kept : {"config.ini", "Listfiles.ini", "Uninstall.exe"}) EXPECT_TRUE(Exists(dir + kept)) << kept;
}

TEST_F(UninstallTest, StartMenuFolderWithOtherFilesStays) {
  const std::string programs =
      RegString(HKEY_CURRENT_USER, common::layout::kShellFoldersKey, "Programs");
  const std::string group = programs + "\\Kestrove\\Vendrasil";
  // One foreign file makes the folder non-empty, so RemoveDirectoryA refuses it while the two
  // shortcuts are still deleted.
  Write(group + "\\Readme.txt", "mine");
  Uninstall();
  EXPECT_FALSE(Exists(group + "\\Tessivar.lnk"));
  EXPECT_FALSE(Exists(group + "\\Uninstall.lnk"));
  EXPECT_TRUE(Exists(group + "\\Readme.txt"));
}

TEST_F(UninstallTest, UninstallerInAnotherFolderDeletesFromTheRegisteredOne) {
  // Separates the program's own folder from the registered one. Files are deleted from the
  // registered folder, while the wininit.ini entry names the copy that is running, here in
  // C:\TEMP.
  w9x::testing::SetModuleFileName("C:\\TEMP\\Uninstall.exe");
  Write("C:\\TEMP\\Uninstall.exe", "copy");
  Write("C:\\TEMP\\Tessivar.exe", "elsewhere");
  Uninstall();
  EXPECT_FALSE(Exists(std::string(kInstall) + "\\Tessivar.exe"));
  EXPECT_TRUE(Exists("C:\\TEMP\\Tessivar.exe"));
  EXPECT_NE(Read("C:\\WINDOWS\\wininit.ini").find("NUL=C:\\TEMP\\UNINST~1.EXE\r\n"), std::string::npos);
}

TEST_F(UninstallTest, EmptyRegistryDataDeletesNothingOutsideTheInstallation) {
  namespace L = common::layout;
  // With all three folders empty, a plain join would give paths such as \system\KVZCPL.cpl, which
  // start at the current drive's root. The files written below sit exactly there.
  SetRegString(HKEY_LOCAL_MACHINE, L::kSystemRootKey, "systemroot", "");
  SetRegString(HKEY_LOCAL_MACHINE, L::uninstall::kMakerKey, L::kInstallPathValue, "");
  SetRegString(HKEY_CURRENT_USER, L::kShellFoldersKey, "Programs", "");
  // Files of those names at the root of the current drive are not the installation's.
  for (const char *f : {"C:\\Tessivar.exe", "C:\\Run.exe", "C:\\Mpegdll.dll", "C:\\KVZwall.bmp",
                        "C:\\system\\KVZCPL.cpl", "C:\\Kestrove\\Vendrasil\\Tessivar.lnk"})
    Write(f, "not ours");
  Uninstall();
  for (const char *f : {"C:\\Tessivar.exe", "C:\\Run.exe", "C:\\Mpegdll.dll", "C:\\KVZwall.bmp",
                        "C:\\system\\KVZCPL.cpl", "C:\\Kestrove\\Vendrasil\\Tessivar.lnk"})
    EXPECT_TRUE(Exists(f)) << f;
  RunCountdown();
  ASSERT_EQ(VclTest::AskedBoxes().size(), 1u);
  const std::string text = VclTest::AskedBoxes()[0].Text;
  // Searching backwards from position 0 can match at the start alone, so this asks whether the
  // text begins with the fixed message.
  EXPECT_EQ(text.rfind(kFinal, 0), 0u);
  EXPECT_NE(text.find("Left in place"), std::string::npos);
  EXPECT_NE(text.find("Start-menu"), std::string::npos);
}

TEST_F(UninstallTest, CountdownFallsToTheFinalMessageAndEnds) {
  Uninstall();
  // 0 leaves 100 and 7 gives 93; ten draws of 9 then lead to 3, and the next one ends the
  // countdown.
  std::vector<int> draws = {0, 7, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  size_t next = 0;
  SetRandomSource([&](int range) {
    // Checks the range asked for as well: draws of 0 to 9 are what the countdown's length rests
    // on.
    EXPECT_EQ(range, 10);
    return draws[next++ % draws.size()];
  });
  Form5->Timer1->Fire();
  EXPECT_EQ(Form5->Gauge1->Progress(), 100);  // a draw of 0 leaves it
  Form5->Timer1->Fire();
  EXPECT_EQ(Form5->Gauge1->Progress(), 93);
  int ticks = 2;
  while (Form5->Timer1->Enabled() && ticks < 40) {
    // Checked before each tick, so the message can appear with the last one and not earlier.
    EXPECT_TRUE(VclTest::AskedBoxes().empty());
    Form5->Timer1->Fire();
    ++ticks;
    EXPECT_GE(Form5->Gauge1->Progress(), 0);
  }
  // The last step takes 9 from 3, so a reading of 0 shows that the gauge stops at its minimum.
  EXPECT_EQ(Form5->Gauge1->Progress(), 0);
  ASSERT_EQ(VclTest::AskedBoxes().size(), 1u);
  EXPECT_EQ(VclTest::AskedBoxes()[0].Text, kFinal);
  EXPECT_TRUE(Application->Terminated());
}

TEST_F(UninstallTest, ExitAndCloseEndAtOnce) {
  VclTest::UserClick(Form5->Button2);
  EXPECT_TRUE(Application->Terminated());
  // No box means that Exit skips the countdown and the final message, which belong to an
  // uninstall.
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
}

TEST_F(UninstallTest, CloseBoxEndsTheProgram) {
  Form5->Close();
  EXPECT_TRUE(Application->Terminated());
}

TEST_F(UninstallTest, NonTextRegistryValueReachesTheErrorBoxAndTheCountdownStillRuns) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "software\\microsoft\\windows\\currentversion", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  DWORD one = 1;
  // Written with the plain API because TRegistry's WriteString stores text. Reading this number
  // with ReadString raises the error the test is after.
  RegSetValueExA(key, "systemroot", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&one), sizeof one);
  RegCloseKey(key);
  const std::string dir = std::string(kInstall) + "\\";

  Uninstall();

  ASSERT_EQ(VclTest::AskedBoxes().size(), 1u);
  // The text ends in a quote, which sorts before the full stop: none is appended.
  EXPECT_EQ(VclTest::AskedBoxes()[0].Text, "Invalid data type for 'systemroot'");
  EXPECT_EQ(VclTest::AskedBoxes()[0].Caption, Application->Title());
  // The failing read stands before the line that shows the gauge, so it is still hidden. The
  // wininit.ini entry was made earlier and is present.
  EXPECT_FALSE(Form5->Gauge1->Visible());
  EXPECT_TRUE(Exists(dir + "Tessivar.exe"));  // the steps after the error did not run
  EXPECT_NE(Read("C:\\WINDOWS\\wininit.ini").find("NUL="), std::string::npos);
  // The timer was started before the failing read, so the countdown still runs and adds the final
  // message as a second box.
  RunCountdown();
  ASSERT_EQ(VclTest::AskedBoxes().size(), 2u);
  EXPECT_EQ(VclTest::AskedBoxes()[1].Text, kFinal);
}

TEST_F(UninstallTest, SecondClickAddsAnotherEntryAndKeepsLineZero) {
  Uninstall();
  Uninstall();
  EXPECT_EQ(Form5->ListBox1->Items()->Count(), 2);
  const std::string wininit = Read("C:\\WINDOWS\\wininit.ini");
  const std::string entry = std::string("NUL=") + kShortUninstaller + "\r\n";
  // The second entry is inserted directly below the header that the first click wrote, so one
  // section holds both and no second header appears.
  EXPECT_EQ(wininit, "[Rename]\r\n" + entry + entry);
}

// The whole road: running programs of the installation, a Control Panel window of another
// program, the uninstall, then Windows' next start.
class UninstallEndToEnd : public UninstallTest {
 protected:
  // Installs the test program under the names the uninstaller looks for, so that there are real
  // processes to end.
  TestMachine::Options MachineOptions() override {
    TestMachine::Options o;
    o.programs = {{"Tessivar.exe", TestMachine::TestProgram()}, {"Run.exe", TestMachine::TestProgram()}};
    return o;
  }
  DWORD Start(const std::string &winPath, const std::string &extra = {}) {
    // The path is quoted because it contains blanks; extra brings its own leading blank.
    const DWORD pid = machine_->StartReady("\"" + winPath + "\"" + extra);
    EXPECT_NE(pid, 0u) << winPath;
    return pid;
  }
  static bool Alive(DWORD pid) {
    return w9x::test::Listed(pid);
  }
};

TEST_F(UninstallEndToEnd, ProgramsEndFilesGoAndTheNextStartDeletesTheUninstaller) {
  ASSERT_TRUE(fs::exists(TestMachine::TestProgram())) << "build w9x_testprog first";
  const std::string dir = std::string(kInstall) + "\\";
  const DWORD tessivar = Start(dir + "Tessivar.exe");
  const DWORD run = Start(dir + "Run.exe");
  // This program lies outside the installation, so nothing ends it by its path. Its window title
  // is what the uninstaller searches for, and the marker file shows that it received the quit
  // message.
  machine_->InstallProgram(TestMachine::TestProgram(), "C:\\WINDOWS\\control.exe");
  const fs::path quit = machine_->Root() / "control-got-quit";
  const DWORD control = Start("C:\\WINDOWS\\control.exe", " --window \"Control Panel\" --quit-marker " + quit.string());
  // The window must exist before the click, because the uninstaller looks for it once and passes
  // on if it finds none.
  ASSERT_NE(FindWindowA(nullptr, "Control Panel"), nullptr);

  Uninstall();
  EXPECT_TRUE(VclTest::AskedBoxes().empty());

  // Waits instead of checking at once, since processes end in their own time; a posted message,
  // too, returns before the other program has handled it.
  EXPECT_TRUE(TestMachine::WaitUntil([&] { return !Alive(tessivar) && !Alive(run); }));
  EXPECT_TRUE(TestMachine::WaitUntil([&] { return fs::exists(quit); }));
  EXPECT_TRUE(TestMachine::WaitUntil([&] { return !Alive(control); }));
  EXPECT_FALSE(Exists(dir + "Tessivar.exe"));
  EXPECT_FALSE(Exists(dir + "Run.exe"));
  // Still present here, so its absence after Boot is due to the wininit.ini entry.
  EXPECT_TRUE(Exists(dir + "Uninstall.exe"));

  w9x::setup::Log log;
  // Plays the next start of Windows: the entry written under the short name must lead to the
  // long-named file, and the finished wininit.ini becomes wininit.bak so that it is not carried
  // out again.
  EXPECT_TRUE(w9x::setup::Boot(machine_->Root(), &log));
  EXPECT_FALSE(Exists(dir + "Uninstall.exe"));
  EXPECT_TRUE(Exists("C:\\WINDOWS\\wininit.bak"));
  EXPECT_FALSE(Exists("C:\\WINDOWS\\wininit.ini"));
  EXPECT_TRUE(Exists(dir + "config.ini"));
}

}  // namespace
