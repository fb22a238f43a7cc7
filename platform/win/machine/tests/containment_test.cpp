// The machine keeps its walls: no drive reaches the machine's own files, no drive is
// "/", and links (live or broken) never lead a write outside the drives.
#include <algorithm>
#include <functional>

#include "w9x/files.h"
#include "w9x/ini.h"
#include "w9x/machine.h"
#include "testing/machine_test.h"
#include "win/windows.h"
#include "win/profile.h"

namespace fs = std::filesystem;

namespace {

// The default layout: the machine lies in the home folder, and Z: is the home.
class HomeDriveTest : public w9x::test::MachineFilesTest {
 protected:
  std::unique_ptr<w9x::test::TempMachine> MakeMachine() override {
    return std::make_unique<w9x::test::TempMachine>(w9x::test::TempMachine::Maker(),
                                                    fs::path("home") / ".local" / "share" / "w9x");
  }
  void SetUp() override {
    MachineFilesTest::SetUp();
    home_ = dir_ / "home";
    w9x::Machine::Current().SetDrive('Z', home_);
    fs::create_directories(c_ / "WINDOWS");
    std::ofstream(c_ / "WINDOWS" / "win.ini") << "[windows]\r\n";
    settings_ = Slurp(root_ / "machine.ini");
  }
  fs::path home_;
  std::string settings_;
};

// Every way to the machine's own files through Z: is refused, in any letter case.
TEST_F(HomeDriveTest, TheMachinesOwnFilesAreOutOfReach) {
  fs::create_directories(root_ / "names");
  std::ofstream(root_ / "attrib.store") << "";
  for (const char *p : {"Z:\\.local\\share\\w9x\\machine.ini", "z:\\.LOCAL\\SHARE\\W9X\\MACHINE.INI",
                        "Z:\\.local\\share\\w9x", "Z:\\.local\\share\\w9x\\registry\\HKEY_LOCAL_MACHINE.reg",
                        "Z:\\.local\\share\\w9x\\run", "Z:\\.local\\share\\w9x\\names",
                        "Z:\\.local\\share\\w9x\\attrib.store", "Z:\\.local\\share\\w9x\\new.ini",
                        "Z:\\.local\\share\\w9x\\registry\\new.reg"}) {
    SetLastError(0);
    EXPECT_FALSE(w9x::ToHost(p).has_value()) << p;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << p;
  }
  // The drives themselves stay reachable that way.
  auto c = w9x::ToHost("Z:\\.local\\share\\w9x\\drives\\c\\WINDOWS\\win.ini", true);
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, root_ / "drives" / "c" / "WINDOWS" / "win.ini");
}

TEST_F(HomeDriveTest, NoWriteWidensTheDrives) {
  EXPECT_FALSE(WritePrivateProfileStringA("Drives", "Y", "/", "Z:\\.local\\share\\w9x\\machine.ini"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(CopyFileA("C:\\WINDOWS\\win.ini", "Z:\\.local\\share\\w9x\\machine.ini", FALSE));
  EXPECT_FALSE(MoveFileA("C:\\WINDOWS\\win.ini", "Z:\\.local\\share\\w9x\\machine.ini"));
  EXPECT_FALSE(DeleteFileA("Z:\\.local\\share\\w9x\\machine.ini"));
  EXPECT_FALSE(CreateDirectoryA("Z:\\.local\\share\\w9x\\registry2", nullptr));
  EXPECT_EQ(Slurp(root_ / "machine.ini"), settings_);
  EXPECT_TRUE(fs::exists(root_ / "drives" / "c" / "WINDOWS" / "win.ini"));
  EXPECT_FALSE(w9x::ToHost("Y:\\etc\\passwd").has_value());
}

// Renaming a folder that holds the machine or a drive would let a new one take its place.
TEST_F(HomeDriveTest, FoldersThatHoldTheMachineStay) {
  for (const char *p : {"Z:\\.local", "Z:\\.local\\share", "Z:\\.local\\share\\w9x", "Z:\\.local\\share\\w9x\\drives",
                        "Z:\\.local\\share\\w9x\\drives\\c"}) {
    EXPECT_FALSE(MoveFileA(p, "Z:\\moved")) << p;
    EXPECT_FALSE(RemoveDirectoryA(p)) << p;
  }
  fs::create_directories(home_ / "empty");
  EXPECT_FALSE(MoveFileExA("Z:\\empty", "Z:\\.local\\share\\w9x\\drives\\c", MOVEFILE_REPLACE_EXISTING));
  EXPECT_TRUE(fs::is_directory(root_ / "drives" / "c" / "WINDOWS"));
  EXPECT_FALSE(fs::exists(home_ / "moved"));
  EXPECT_EQ(Slurp(root_ / "machine.ini"), settings_);
  // An ordinary folder of the home still moves.
  EXPECT_TRUE(MoveFileA("Z:\\empty", "Z:\\moved"));
}

TEST_F(HomeDriveTest, ListingsLeaveTheMachineOut) {
  WIN32_FIND_DATAA d;
  std::vector<std::string> names;
  HANDLE h = FindFirstFileA("Z:\\.local\\share\\*", &d);
  if (h != INVALID_HANDLE_VALUE) {
    do names.push_back(d.cFileName);
    while (FindNextFileA(h, &d));
    FindClose(h);
  }
  EXPECT_EQ(std::count(names.begin(), names.end(), "w9x"), 0);
  EXPECT_EQ(FindFirstFileA("Z:\\.local\\share\\w9x\\*", &d), INVALID_HANDLE_VALUE);
  EXPECT_EQ(FindFirstFileA("Z:\\.local\\share\\w9x\\registry\\*", &d), INVALID_HANDLE_VALUE);
}

struct DriveCase {
  const char *what;
  std::function<fs::path(const fs::path &dir, const fs::path &root)> folder;
};

void PrintTo(const DriveCase &c, std::ostream *os) { *os << c.what; }

class RefusedDriveTest : public HomeDriveTest, public ::testing::WithParamInterface<DriveCase> {};

// Neither setting a drive nor a machine.ini edited by hand gives such a drive.
TEST_P(RefusedDriveTest, IsNoDrive) {
  fs::path folder = GetParam().folder(dir_, root_);
  EXPECT_THROW(w9x::Machine::Current().SetDrive('Y', folder), w9x::Error) << GetParam().what;
  w9x::ini::Write(root_ / "machine.ini", "Drives", "Y", folder.string());
  EXPECT_FALSE(w9x::Machine::Current().Drive('Y').has_value()) << GetParam().what;
  EXPECT_FALSE(w9x::ToHost("Y:\\").has_value()) << GetParam().what;
  EXPECT_EQ(GetLogicalDrives() & (1u << ('Y' - 'A')), 0u) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Folders, RefusedDriveTest,
    ::testing::Values(DriveCase{"root", [](const fs::path &, const fs::path &) { return fs::path("/"); }},
                      DriveCase{"root, spelled long", [](const fs::path &d, const fs::path &) { return d / ".." / ".."; }},
                      DriveCase{"link to root",
                                [](const fs::path &d, const fs::path &) {
                                  fs::create_symlink("/", d / "root-link");
                                  return d / "root-link";
                                }},
                      DriveCase{"the machine's folder", [](const fs::path &, const fs::path &r) { return r; }},
                      DriveCase{"its hives", [](const fs::path &, const fs::path &r) { return r / "registry"; }},
                      DriveCase{"its tables", [](const fs::path &, const fs::path &r) { return r / "run"; }}));

class LinkTest : public w9x::test::MachineFilesTest {
 protected:
  void SetUp() override {
    MachineFilesTest::SetUp();
    outside_ = dir_ / "outside";
    fs::create_directories(outside_);
  }
  fs::path outside_;
};

struct WriteCase {
  const char *what;
  std::function<bool(const char *winPath)> write;
};

void PrintTo(const WriteCase &c, std::ostream *os) { *os << c.what; }

class BrokenLinkTest : public LinkTest, public ::testing::WithParamInterface<WriteCase> {};

// A link whose target does not exist yet is checked like any other: creating the
// file would create the target.
TEST_P(BrokenLinkTest, CreatesNothingOutside) {
  Put("src.txt", "s");
  fs::create_symlink(outside_ / "new.txt", c_ / "file-link");
  fs::create_symlink(outside_ / "no-folder", c_ / "folder-link");
  fs::create_symlink("file-link", c_ / "chain-link");  // through a second link
  for (const char *p : {"C:\\file-link", "C:\\FILE-LINK", "C:\\chain-link", "C:\\folder-link\\x.txt"}) {
    SetLastError(0);
    EXPECT_FALSE(GetParam().write(p)) << GetParam().what << " " << p;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << GetParam().what << " " << p;
  }
  EXPECT_TRUE(fs::is_empty(outside_)) << GetParam().what;
  EXPECT_FALSE(fs::exists(outside_ / "no-folder"));
}

INSTANTIATE_TEST_SUITE_P(
    Writers, BrokenLinkTest,
    ::testing::Values(WriteCase{"OpenFile",
                                [](const char *p) {
                                  std::FILE *f = w9x::OpenFile(p, "wb");
                                  if (f) std::fclose(f);
                                  return f != nullptr;
                                }},
                      WriteCase{"OpenOutput",
                                [](const char *p) {
                                  std::ofstream out;
                                  return w9x::OpenOutput(p, out, std::ios::binary);
                                }},
                      WriteCase{"ToHost", [](const char *p) { return w9x::ToHost(p).has_value(); }},
                      WriteCase{"WritePrivateProfileStringA",
                                [](const char *p) { return WritePrivateProfileStringA("S", "k", "v", p) != FALSE; }},
                      WriteCase{"CopyFileA", [](const char *p) { return CopyFileA("C:\\src.txt", p, FALSE) != FALSE; }},
                      WriteCase{"MoveFileA", [](const char *p) { return MoveFileA("C:\\src.txt", p) != FALSE; }},
                      WriteCase{"CreateDirectoryA",
                                [](const char *p) { return CreateDirectoryA(p, nullptr) != FALSE; }}));

TEST_F(LinkTest, BrokenLinkInsideTheDriveCreatesItsTarget) {
  fs::create_symlink("WINDOWS/later.ini", c_ / "later-link.ini");
  fs::create_directories(c_ / "WINDOWS");
  ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "v", "C:\\later-link.ini"));
  EXPECT_TRUE(fs::is_symlink(c_ / "later-link.ini"));
  EXPECT_EQ(Slurp(c_ / "WINDOWS" / "later.ini"), "[S]\r\nk=v\r\n");
}

// A profile write through a link writes the file it points to; the link stays a link.
TEST_F(LinkTest, ProfileWritesReachTheLinkTarget) {
  Put("WINDOWS/real.ini", "[S]\r\nold=1\r\n[T]\r\nx=1\r\n");
  fs::create_symlink("WINDOWS/real.ini", c_ / "link.ini");
  ASSERT_TRUE(WritePrivateProfileStringA("S", "new", "2", "C:\\link.ini"));       // a rewrite
  ASSERT_TRUE(WritePrivateProfileStringA("T", "y", "3", "C:\\link.ini"));         // an append
  ASSERT_TRUE(WritePrivateProfileSectionA("U", "a=1\0b=2\0", "C:\\link.ini"));  // a whole section
  EXPECT_TRUE(fs::is_symlink(c_ / "link.ini"));
  EXPECT_EQ(Slurp(c_ / "WINDOWS" / "real.ini"), "[S]\r\nold=1\r\nnew=2\r\n[T]\r\nx=1\r\ny=3\r\n[U]\r\na=1\r\nb=2\r\n");
  char buf[16];
  GetPrivateProfileStringA("T", "y", "", buf, sizeof buf, "C:\\link.ini");
  EXPECT_STREQ(buf, "3");
}

}  // namespace

namespace {

// A path resolved once is resolved again when a folder on the way became a link.
TEST_F(LinkTest, AKnownPathIsCheckedAgainWhenItsFolderTurnsIntoALink) {
  Put("a/f.txt", "inside");
  std::ofstream(outside_ / "f.txt") << "outside";
  ASSERT_EQ(w9x::ToHost("C:\\a\\f.txt", true), c_ / "a" / "f.txt");
  fs::rename(c_ / "a", c_ / "b");
  fs::create_symlink(outside_, c_ / "a");
  SetLastError(0);
  EXPECT_FALSE(w9x::ToHost("C:\\a\\f.txt", true).has_value());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  char buf[16];
  GetPrivateProfileStringA("S", "k", "", buf, sizeof buf, "C:\\a\\f.txt");
  EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", "C:\\a\\f.txt"));
  EXPECT_EQ(Slurp(outside_ / "f.txt"), "outside");
}

}  // namespace
