// wininit.ini at the machine's start.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "w9x/machine.h"
#include "w9x/registry.h"
#include "w9x/setup.h"
#include "testing/setup_machine.h"
#include "win/windows.h"

namespace {

namespace fs = std::filesystem;
using w9x::TestMachine;

// Boot works on the Windows folder and its files, so these tests skip the installation and supply
// the few files they need.
TestMachine::Options Bare() {
  TestMachine::Options o;
  o.install = false;
  return o;
}

// Binary mode keeps CR LF as it is, which the exact comparisons need. A missing file reads as an
// empty string.
std::string Read(const fs::path &file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// GoogleTest builds a new fixture object for each test, so each one starts with a fresh machine
// and no wininit.ini.
class BootTest : public ::testing::Test {
 protected:
  BootTest() : m_(Bare()) {}
  void Ini(const std::string &text) { m_.WriteFile("C:\\WINDOWS\\wininit.ini", text); }
  bool Exists(const char *win) { return fs::exists(m_.Host(win)); }
  TestMachine m_;
};

// Covers the two kinds of line: NUL= deletes the file on the right, and target=source moves the
// source over the target.
TEST_F(BootTest, DeletesAndMovesInOrderWithShortNamesThenKeepsABackup) {
  m_.WriteFile("C:\\Program Files\\Kestrove\\Vendrasil\\Uninstall.exe", "old uninstaller");
  m_.WriteFile("C:\\WINDOWS\\new.dll", "new");
  m_.WriteFile("C:\\WINDOWS\\SYSTEM\\lib.dll", "old");
  char shortPath[1025];
  // The file must exist before this call, because a short name is looked up on the disk. The
  // result is the length, and 0 means failure.
  ASSERT_GT(GetShortPathNameA("C:\\Program Files\\Kestrove\\Vendrasil\\Uninstall.exe", shortPath, sizeof shortPath), 0u);
  Ini("[Rename]\r\nNUL=" + std::string(shortPath) + "\r\nC:\\WINDOWS\\SYSTEM\\lib.dll=C:\\WINDOWS\\new.dll\r\n");
  w9x::setup::Log log;
  EXPECT_TRUE(w9x::setup::Boot(m_.Root(), &log));
  EXPECT_FALSE(Exists("C:\\Program Files\\Kestrove\\Vendrasil\\Uninstall.exe"));
  // Deleting the file leaves its folder, even though it is now empty.
  EXPECT_TRUE(Exists("C:\\Program Files\\Kestrove\\Vendrasil"));
  // The old library was replaced by the content of new.dll, so a move overwrites an existing
  // target.
  EXPECT_EQ(Read(m_.Host("C:\\WINDOWS\\SYSTEM\\lib.dll")), "new");
  EXPECT_FALSE(Exists("C:\\WINDOWS\\new.dll"));
  EXPECT_FALSE(Exists("C:\\WINDOWS\\wininit.ini"));
  EXPECT_TRUE(Exists("C:\\WINDOWS\\wininit.bak"));
  // One line for setting wininit.ini aside, one for the deletion and one for the move. The first
  // shows that the file is renamed before its lines are carried out.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_NE(log[0].find("renamed C:\\WINDOWS\\wininit.ini to C:\\WINDOWS\\wininit.bak"), std::string::npos) << log[0];
  EXPECT_EQ(log[1], "deleted " + std::string(shortPath));
}

TEST_F(BootTest, OnlyTheRenameSectionCountsWhateverItsCase) {
  m_.WriteFile("C:\\a.txt", "a");
  m_.WriteFile("C:\\b.txt", "b");
  m_.WriteFile("C:\\c.txt", "c");
  // The same kind of line stands in three sections, so the surviving files show which section was
  // read. The comment, the blank line and the lower-case "nul" must not disturb it.
  Ini("[Other]\r\nNUL=C:\\a.txt\r\n; comment\r\n[rEnAmE]\r\n\r\nnul=C:\\b.txt\r\n[Next]\r\nNUL=C:\\c.txt\r\n");
  EXPECT_TRUE(w9x::setup::Boot(m_.Root()));
  EXPECT_TRUE(Exists("C:\\a.txt"));
  EXPECT_FALSE(Exists("C:\\b.txt"));
  EXPECT_TRUE(Exists("C:\\c.txt"));
}

TEST_F(BootTest, ALineThatFailsIsReportedAndTheRestGoesOn) {
  m_.WriteFile("C:\\b.txt", "b");
  // The failing line comes first, so the deletion of b.txt proves that the work continued after
  // it.
  Ini("[Rename]\r\nNUL=C:\\missing.txt\r\nNUL=C:\\b.txt\r\n");
  w9x::setup::Log log;
  EXPECT_FALSE(w9x::setup::Boot(m_.Root(), &log));
  EXPECT_FALSE(Exists("C:\\b.txt"));
  EXPECT_FALSE(Exists("C:\\WINDOWS\\wininit.ini"));
  // The rename to wininit.bak, the failed deletion and the successful one. The file is used up
  // although Boot returned false.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_NE(log[1].find("could not delete C:\\missing.txt"), std::string::npos) << log[1];
}

TEST_F(BootTest, ADamagedFileDoesNothing) {
  m_.WriteFile("C:\\b.txt", "b");
  // In turn: a line without an equals sign, an empty name and a section heading that is not
  // closed. The first text has a valid deletion before the bad line, so b.txt survives only if the
  // whole file is checked before anything is done.
  for (std::string text : {"[Rename]\r\nNUL=C:\\b.txt\r\nno equals sign\r\n", "[Rename]\r\nNUL=\r\n",
                           "[Rename\r\nNUL=C:\\b.txt\r\n"}) {
    Ini(text);
    EXPECT_THROW(w9x::setup::Boot(m_.Root()), w9x::Error) << text;
    EXPECT_TRUE(Exists("C:\\b.txt")) << text;
    // A damaged file stays in place unchanged, and is not turned into a backup.
    EXPECT_EQ(Read(m_.Host("C:\\WINDOWS\\wininit.ini")), text);
  }
}

TEST_F(BootTest, NeverReachesOutsideTheDrives) {
  fs::path outside = m_.Root() / "outside.txt";
  std::ofstream(outside) << "keep";
  // Tries two ways out: climbing above the drive with "..", and giving the host path directly.
  // Both lines count as failed, so Boot returns false instead of throwing.
  Ini("[Rename]\r\nNUL=C:\\..\\..\\outside.txt\r\nNUL=" + outside.string() + "\r\n");
  EXPECT_FALSE(w9x::setup::Boot(m_.Root()));
  EXPECT_EQ(Read(outside), "keep");
}

// When the file cannot become wininit.bak, nothing is done: a later start would repeat every move.
TEST_F(BootTest, AFileThatCannotBeTakenDoesNothing) {
  m_.WriteFile("C:\\a.txt", "first");
  m_.WriteFile("C:\\b.txt", "second");
  // A folder with something in it stands where the backup should go, so a file cannot be renamed
  // to that name.
  fs::create_directories(m_.Host("C:\\WINDOWS") / "wininit.bak" / "inside");
  const std::string text = "[Rename]\r\nC:\\a.txt=C:\\b.txt\r\n";
  Ini(text);
  try {
    w9x::setup::Boot(m_.Root());
    FAIL() << "no error";
  } catch (const w9x::Error &e) {
    EXPECT_NE(std::string(e.what()).find("nothing was done"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Read(m_.Host("C:\\a.txt")), "first");
  EXPECT_EQ(Read(m_.Host("C:\\b.txt")), "second");
  EXPECT_EQ(Read(m_.Host("C:\\WINDOWS\\wininit.ini")), text);
}

TEST_F(BootTest, EachFileRunsOnce) {
  m_.WriteFile("C:\\b.txt", "moved");
  Ini("[Rename]\r\nC:\\a.txt=C:\\b.txt\r\n");
  EXPECT_TRUE(w9x::setup::Boot(m_.Root()));
  // Puts a file back under the old source name. If the first wininit.ini were carried out again,
  // it would be moved over a.txt and both checks below would fail.
  m_.WriteFile("C:\\b.txt", "new file");
  w9x::setup::Log log;
  EXPECT_TRUE(w9x::setup::Boot(m_.Root(), &log));
  EXPECT_EQ(Read(m_.Host("C:\\a.txt")), "moved");
  EXPECT_EQ(Read(m_.Host("C:\\b.txt")), "new file");
}

// A zero byte would cut the name short and delete another file.
TEST_F(BootTest, AZeroByteInANameIsRefused) {
  m_.WriteFile("C:\\b.txt", "b");
  const char raw[] = "[Rename]\r\nNUL=C:\\b.txt\0.old\r\n";
  // The length is given because construction from the pointer alone would stop at the zero byte
  // inside the text. The -1 drops the terminator that the compiler adds.
  const std::string text(raw, sizeof raw - 1);
  Ini(text);
  try {
    w9x::setup::Boot(m_.Root());
    FAIL() << "no error";
  } catch (const w9x::Error &e) {
    EXPECT_NE(std::string(e.what()).find("wininit.ini:2"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(Exists("C:\\b.txt"));
  EXPECT_EQ(Read(m_.Host("C:\\WINDOWS\\wininit.ini")), text);
}

// The Windows folder comes from a hive: a hive cut in the middle stops the boot, naming it.
TEST_F(BootTest, ADamagedHiveIsRefused) {
  // Writes the value in a known spelling, so that the hive file contains the text at which it is
  // cut below.
  ASSERT_TRUE(w9x::RegWriteString(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", "SystemRoot",
                                  "C:\\WINDOWS"));
  m_.WriteFile("C:\\b.txt", "b");
  Ini("[Rename]\r\nNUL=C:\\b.txt\r\n");
  fs::path hive = m_.Root() / "registry" / "HKEY_LOCAL_MACHINE.reg";
  std::string full = Read(hive);
  // Backslashes are doubled in the hive text, so the search is for C:\\WIN as it stands in the
  // file. The cut falls just after the opening quote and leaves the value unfinished.
  std::ofstream(hive, std::ios::binary | std::ios::trunc) << full.substr(0, full.find("C:\\\\WIN"));
  try {
    w9x::setup::Boot(m_.Root());
    FAIL() << "no error";
  } catch (const w9x::Error &e) {
    EXPECT_NE(std::string(e.what()).find(hive.string() + ":"), std::string::npos) << e.what();
  }
  // Neither the deletion nor the rename to a backup has happened, so the boot can be repeated once
  // the hive is readable.
  EXPECT_TRUE(Exists("C:\\b.txt"));
  EXPECT_TRUE(Exists("C:\\WINDOWS\\wininit.ini"));
}

TEST_F(BootTest, NoFileIsNothingToDo) {
  w9x::setup::Log log;
  // A missing wininit.ini is the normal case and counts as success, with a single line in the log.
  EXPECT_TRUE(w9x::setup::Boot(m_.Root(), &log));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("nothing to do"), std::string::npos);
}

}  // namespace
