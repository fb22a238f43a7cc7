/*
 * Checks the Win32 file, folder, attribute and drive functions on a host folder, c_, that serves
 * as drive C:. Tests lay files there under an exact host spelling, reach them by Windows paths
 * that often differ in letter case, and then compare both the answer and last error a program sees
 * and what lies on the host. The last error is read right after the failing call, because a later
 * call may replace it. Searches mostly go through Find, which turns hits and failures alike into a
 * list of names that tables of cases can compare.
 */
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "w9x/files.h"
#include "w9x/machine.h"
#include "w9x/testing.h"
#include "testing/machine_test.h"
#include "win/windows.h"

namespace fs = std::filesystem;
using w9x::test::MachineFilesTest;

namespace {

// Fixture for the tests that need a drive. It adds a search helper and undoes the attribute store
// switch.
class FilesTest : public MachineFilesTest {
 protected:
  void TearDown() override {
    // AttributeTest may have switched the store on. The switch isn't part of the fixture object,
    // so without this it would carry over into later tests of the same process.
    w9x::testing::ForceAttributeStore(false);
    MachineFilesTest::TearDown();
  }
  // Names FindFirstFileA/FindNextFileA give for a pattern, in order.
  std::vector<std::string> Find(const std::string &pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA d;
    HANDLE h = FindFirstFileA(pattern.c_str(), &d);
    // A search that can't start becomes a single entry such as "<error 2>", so a test can expect a
    // failure the same way as a list of names. There's no handle to close here.
    if (h == INVALID_HANDLE_VALUE) return {"<error " + std::to_string(GetLastError()) + ">"};
    do names.push_back(d.cFileName);
    while (FindNextFileA(h, &d));
    // Shows that the loop ended because the names ran out and not through some other failure. It
    // has to come before FindClose, which might set a code of its own.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    return names;
  }
};

struct WildCase {
  const char *pattern, *name;
  bool match;
};

// Found by GoogleTest through the argument's namespace. The string_view makes it print the quoted
// text alone; a const char * would be printed with its address, which can change from run to run.
void PrintTo(const WildCase &c, std::ostream *os) {
  *os << "{" << ::testing::PrintToString(std::string_view(c.pattern)) << ", "
      << ::testing::PrintToString(std::string_view(c.name)) << (c.match ? ", match}" : ", no match}");
}

// Matches strings only, so it needs no drive and doesn't derive from FilesTest.
class WildcardTest : public ::testing::TestWithParam<WildCase> {};

TEST_P(WildcardTest, MatchesAsWindows) {
  EXPECT_EQ(w9x::WildcardMatch(GetParam().pattern, GetParam().name), GetParam().match)
      << GetParam().pattern << " vs " << GetParam().name;
}

// The cases where Windows differs from a plain glob: "*.*" and "readme.*" also match names without
// a dot, and "*." matches just those without an extension. A "?" between letters must take one
// character, so "a?c" rejects "ac". Letter case doesn't count.
INSTANTIATE_TEST_SUITE_P(Cases, WildcardTest,
                         ::testing::Values(WildCase{"*.*", "noext", true}, WildCase{"*.*", "a.b.c", true},
                                           WildCase{"*.*", ".", true}, WildCase{"*", "anything", true},
                                           WildCase{"*.bmp", "SUNSET.BMP", true}, WildCase{"*.BMP", "sunset.bmp", true},
                                           WildCase{"*.bmp", "sunset.bmpx", false}, WildCase{"*.bmp", "bmp", false},
                                           WildCase{"?.txt", "a.txt", true}, WildCase{"?.txt", "ab.txt", false},
                                           WildCase{"a?c", "abc", true}, WildCase{"a?c", "ac", false},
                                           WildCase{"*.", "noext", true}, WildCase{"*.", "has.ext", false},
                                           WildCase{"readme.*", "README", true}, WildCase{"readme.*", "readme.txt", true},
                                           WildCase{"*a*b*", "xxaYYbzz", true}, WildCase{"*a*b*", "xxbYYazz", false},
                                           WildCase{"Logo.sys", "LOGO.SYS", true}, WildCase{"*.sc?", "k.scr", true}));

TEST_F(FilesTest, FindListsAFolderWithDotsInSubfolders) {
  Put("DIR/a.txt", "12345");
  Put("DIR/B.TXT");
  Put("DIR/noext");
  fs::create_directories(c_ / "DIR" / "sub");
  auto all = Find("C:\\dir\\*.*");
  // Stops the test here if entries are missing, because the lines below index all[0] and all[1]
  // and step two past begin().
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[0], ".");
  EXPECT_EQ(all[1], "..");
  std::vector<std::string> rest(all.begin() + 2, all.end());
  // A host folder lists its entries in no fixed order, so everything after the two dots is sorted.
  // The sort is by byte value, which puts "B.TXT" before "a.txt".
  std::sort(rest.begin(), rest.end());
  EXPECT_EQ(rest, (std::vector<std::string>{"B.TXT", "a.txt", "noext", "sub"}));

  auto txt = Find("c:/DIR/*.TXT");
  std::sort(txt.begin(), txt.end());
  EXPECT_EQ(txt, (std::vector<std::string>{"B.TXT", "a.txt"}));

  auto root = Find("C:\\*.*");
  // A drive's root has no parent, so it lists no "." entry.
  EXPECT_EQ(std::count(root.begin(), root.end(), "."), 0);
  // A search without wildcards gives the name as it is spelled on the host, not as it was asked
  // for.
  EXPECT_EQ(Find("C:\\DIR\\A.TXT"), (std::vector<std::string>{"a.txt"}));
  // Error 2 means the folder exists but nothing in it matches; error 3, below, means the folder
  // itself is missing.
  EXPECT_EQ(Find("C:\\DIR\\*.bmp"), (std::vector<std::string>{"<error 2>"}));
  EXPECT_EQ(Find("C:\\NODIR\\*.*"), (std::vector<std::string>{"<error 3>"}));
}

TEST_F(FilesTest, FindFillsTheRecord) {
  Put("DIR/Long File Name.text", std::string(70000, 'x'));
  fs::create_directories(c_ / "DIR" / "Folder");
  WIN32_FIND_DATAA d;
  HANDLE h = FindFirstFileA("C:\\DIR\\long*", &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(d.cFileName, "Long File Name.text");
  // The short alias drops the spaces, keeps six letters, adds "~1" and cuts the extension to
  // three: "Long File Name.text" becomes "LONGFI~1.TEX".
  EXPECT_STREQ(d.cAlternateFileName, "LONGFI~1.TEX");
  EXPECT_EQ(d.nFileSizeLow, 70000u);
  EXPECT_EQ(d.nFileSizeHigh, 0u);
  EXPECT_EQ(d.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_GT(d.ftLastWriteTime.dwHighDateTime, 0x01C00000u);  // after 1990
  FindClose(h);
  h = FindFirstFileA("C:\\DIR\\LONGFI~1.TEX", &d);  // by alias too
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FindClose(h);
  h = FindFirstFileA("C:\\DIR\\folder", &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(d.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  // "Folder" already fits the 8.3 form, so its alias is just the name in upper case, with no "~1".
  EXPECT_STREQ(d.cAlternateFileName, "FOLDER");
  FindClose(h);
  // The handle was closed a line earlier, so a second close must be refused as invalid.
  EXPECT_FALSE(FindClose(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// A link is judged by where it leads: "out" points to /etc, outside the drive, and is left out of
// the listing, while "alias.txt" points to a file inside and is listed.
TEST_F(FilesTest, FindSkipsLinksLeadingOut) {
  Put("DIR/in.txt");
  fs::create_symlink("/etc", c_ / "DIR" / "out");
  fs::create_symlink(c_ / "DIR" / "in.txt", c_ / "DIR" / "alias.txt");
  auto names = Find("C:\\DIR\\*");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "alias.txt", "in.txt"}));
}

TEST_F(FilesTest, CopyFile) {
  Put("a.txt", "first");
  // With TRUE as the last argument the copy refuses to overwrite. It works here since b.txt
  // doesn't exist yet, and fails below once it does.
  EXPECT_TRUE(CopyFileA("C:\\A.TXT", "C:\\b.txt", TRUE));
  EXPECT_EQ(Slurp(c_ / "b.txt"), "first");
  Put("a.txt", "second");
  EXPECT_FALSE(CopyFileA("C:\\a.txt", "C:\\B.TXT", TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(Slurp(c_ / "b.txt"), "first");
  EXPECT_TRUE(CopyFileA("C:\\a.txt", "C:\\B.TXT", FALSE));
  EXPECT_EQ(Slurp(c_ / "b.txt"), "second");
  // Overwriting through "B.TXT" must write into b.txt and not create a second file beside it,
  // which a case-sensitive host would allow.
  EXPECT_FALSE(fs::exists(c_ / "B.TXT")) << "the existing name is kept";

  EXPECT_FALSE(CopyFileA("C:\\missing.txt", "C:\\c.txt", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A missing source gives ERROR_FILE_NOT_FOUND, while a missing destination folder gives
  // ERROR_PATH_NOT_FOUND.
  EXPECT_FALSE(CopyFileA("C:\\a.txt", "C:\\nodir\\c.txt", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  ASSERT_TRUE(SetFileAttributesA("C:\\b.txt", FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(CopyFileA("C:\\a.txt", "C:\\b.txt", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Copying a file onto itself has to fail before the destination is opened for writing, or the
  // content would be lost. The next line checks that it's still there.
  EXPECT_FALSE(CopyFileA("C:\\a.txt", "C:\\a.txt", FALSE));
  EXPECT_EQ(Slurp(c_ / "a.txt"), "second");
}

TEST_F(FilesTest, DeleteFileRespectsReadOnly) {
  Put("ro.txt", "x");
  ASSERT_TRUE(SetFileAttributesA("C:\\ro.txt", FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(DeleteFileA("C:\\RO.TXT"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(fs::exists(c_ / "ro.txt"));
  // Setting NORMAL clears the read-only bit, after which the same delete goes through.
  ASSERT_TRUE(SetFileAttributesA("C:\\ro.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFileA("C:\\RO.TXT"));
  EXPECT_FALSE(fs::exists(c_ / "ro.txt"));
  EXPECT_FALSE(DeleteFileA("C:\\RO.TXT"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  fs::create_directories(c_ / "dir");
  // DeleteFileA takes files only; a folder is refused with ERROR_ACCESS_DENIED, not reported as
  // missing.
  EXPECT_FALSE(DeleteFileA("C:\\dir"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(FilesTest, MoveFile) {
  Put("a.txt", "a");
  Put("b.txt", "b");
  // A plain move doesn't replace. "B.txt" finds the existing b.txt despite its letter case.
  EXPECT_FALSE(MoveFileA("C:\\a.txt", "C:\\B.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(MoveFileA("C:\\a.txt", "C:\\dir-less.txt"));
  EXPECT_EQ(Slurp(c_ / "dir-less.txt"), "a");
  // The target resolves to the source file itself, so this must count as a rename and not fail
  // with ERROR_ALREADY_EXISTS.
  EXPECT_TRUE(MoveFileA("C:\\dir-less.txt", "C:\\DIR-LESS.TXT"));  // a new letter case
  EXPECT_TRUE(fs::exists(c_ / "DIR-LESS.TXT"));
  EXPECT_FALSE(fs::exists(c_ / "dir-less.txt"));
  EXPECT_TRUE(MoveFileExA("C:\\DIR-LESS.TXT", "C:\\b.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(Slurp(c_ / "b.txt"), "a");
  fs::create_directories(c_ / "folder" / "inner");
  // A folder can't be moved to a place below itself. The refused call must leave it whole, as the
  // next move, which takes "inner" along, shows.
  EXPECT_FALSE(MoveFileA("C:\\folder", "C:\\folder\\inner\\x"));
  EXPECT_TRUE(MoveFileA("C:\\folder", "C:\\renamed"));
  EXPECT_TRUE(fs::is_directory(c_ / "renamed" / "inner"));
}

TEST_F(FilesTest, Folders) {
  EXPECT_TRUE(CreateDirectoryA("C:\\New Folder", nullptr));
  EXPECT_FALSE(CreateDirectoryA("c:\\new folder", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // One level is created per call: "C:\a" is missing, so "b" can't be made in it.
  EXPECT_FALSE(CreateDirectoryA("C:\\a\\b", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  Put("New Folder/file.txt");
  EXPECT_FALSE(RemoveDirectoryA("C:\\NEW FOLDER"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  EXPECT_TRUE(DeleteFileA("C:\\NEW FOLDER\\FILE.TXT"));
  EXPECT_TRUE(RemoveDirectoryA("C:\\NEW FOLDER"));
  EXPECT_FALSE(fs::exists(c_ / "New Folder"));
  // The root of a drive can't be removed, and its host folder must survive the attempt.
  EXPECT_FALSE(RemoveDirectoryA("C:\\"));
  EXPECT_TRUE(fs::exists(c_));
}

// Runs its test once for each way of keeping attributes; the parameter is true when the attribute
// store is forced. FilesTest::TearDown switches it off again.
class AttributeTest : public FilesTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    w9x::testing::ForceAttributeStore(GetParam());
  }
};

// Follows the attribute bits of one file through set, move, copy, delete and re-creation, with the
// same answers expected from both kinds of storage.
TEST_P(AttributeTest, BitsSurviveOnTheHost) {
  Put("f.txt", "x");
  fs::create_directories(c_ / "dir");
  EXPECT_EQ(GetFileAttributesA("C:\\f.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(GetFileAttributesA("C:\\dir"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  const DWORD bits = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  ASSERT_TRUE(SetFileAttributesA("C:\\F.TXT", bits));
  EXPECT_EQ(GetFileAttributesA("c:\\f.txt"), bits);
  struct stat st {};
  ::stat((c_ / "f.txt").c_str(), &st);
  // 0222 is the write permission of owner, group and others. With all three cleared, a mode of
  // 0644 would read 0444.
  EXPECT_EQ(st.st_mode & 0222, 0u) << "read-only is the write permission";
  // The store's file must exist when the store is forced and must not when it isn't, which proves
  // that the run really used the storage it is named for.
  EXPECT_EQ(fs::exists(root_ / "attrib.store"), GetParam());

  // A set replaces all the bits, so READONLY and SYSTEM go away here and HIDDEN alone is left to
  // travel with the move.
  ASSERT_TRUE(SetFileAttributesA("C:\\F.TXT", FILE_ATTRIBUTE_HIDDEN));
  EXPECT_TRUE(MoveFileA("C:\\f.txt", "C:\\dir\\g.txt"));
  EXPECT_EQ(GetFileAttributesA("C:\\dir\\g.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  EXPECT_TRUE(CopyFileA("C:\\dir\\g.txt", "C:\\h.txt", TRUE));
  // A copy takes over HIDDEN and gains ARCHIVE, while the move above added nothing.
  EXPECT_EQ(GetFileAttributesA("C:\\h.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));

  ASSERT_TRUE(SetFileAttributesA("C:\\dir", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
  // READONLY on a folder isn't reported back and doesn't stop new entries from being made in it,
  // as the next line shows.
  EXPECT_EQ(GetFileAttributesA("C:\\dir"),
            static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_TRUE(CreateDirectoryA("C:\\dir\\still-writable", nullptr));

  ASSERT_TRUE(SetFileAttributesA("C:\\h.txt", FILE_ATTRIBUTE_NORMAL));
  // NORMAL is the answer when no other bit is set. It differs from a fresh file, which has
  // ARCHIVE.
  EXPECT_EQ(GetFileAttributesA("C:\\h.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
  // A file deleted and made again starts fresh.
  EXPECT_TRUE(DeleteFileA("C:\\dir\\g.txt"));
  Put("dir/g.txt", "new");
  EXPECT_EQ(GetFileAttributesA("C:\\dir\\g.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));

  EXPECT_EQ(GetFileAttributesA("C:\\missing"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(SetFileAttributesA("C:\\missing\\x", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

INSTANTIATE_TEST_SUITE_P(Storage, AttributeTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Store" : "ExtendedAttribute"; });

TEST_F(FilesTest, DrivesForAPicker) {
  // Bit 0 stands for A:, so C: is bit 2 and the mask is 4. Z:, added below, is bit 25.
  EXPECT_EQ(GetLogicalDrives(), 1u << 2);
  fs::create_directories(dir_ / "home");
  w9x::Machine::Current().SetDrive('Z', dir_ / "home");
  // D: is assigned to a host folder that doesn't exist. Such a drive is missing from the mask and
  // has the type DRIVE_NO_ROOT_DIR, the same as the unassigned Q:.
  w9x::Machine::Current().SetDrive('D', dir_ / "not-there");
  EXPECT_EQ(GetLogicalDrives(), (1u << 2) | (1u << 25));
  EXPECT_EQ(GetDriveTypeA("C:\\"), static_cast<UINT>(DRIVE_FIXED));
  EXPECT_EQ(GetDriveTypeA("z:"), static_cast<UINT>(DRIVE_FIXED));
  EXPECT_EQ(GetDriveTypeA("D:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
  EXPECT_EQ(GetDriveTypeA("Q:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
  EXPECT_EQ(GetDriveTypeA(nullptr), static_cast<UINT>(DRIVE_FIXED));
}

TEST_F(FilesTest, HostHelpers) {
  Put("WINDOWS/data.bin", "abc");
  EXPECT_TRUE(w9x::FileExists("c:\\windows\\DATA.BIN"));
  EXPECT_TRUE(w9x::DirectoryExists("c:\\windows"));
  EXPECT_FALSE(w9x::DirectoryExists("c:\\windows\\data.bin"));
  EXPECT_FALSE(w9x::FileExists("c:\\windows\\none"));
  std::ifstream in;
  ASSERT_TRUE(w9x::OpenInput("C:\\WINDOWS\\DATA.BIN", in));
  std::string s;
  in >> s;
  EXPECT_EQ(s, "abc");
  std::ofstream out;
  ASSERT_TRUE(w9x::OpenOutput("C:\\WINDOWS\\new.txt", out));
  out << "written";
  // Closing flushes the text to the host, where Slurp reads it back, and frees the stream for the
  // second OpenOutput below.
  out.close();
  EXPECT_EQ(Slurp(c_ / "WINDOWS" / "new.txt"), "written");
  std::FILE *f = w9x::OpenFile("C:\\WINDOWS\\NEW.TXT", "rb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  ASSERT_TRUE(SetFileAttributesA("C:\\WINDOWS\\new.txt", FILE_ATTRIBUTE_READONLY));
  // The read-only attribute must also stop writers that come through the host helpers, not just
  // CopyFileA and DeleteFileA.
  EXPECT_EQ(w9x::OpenFile("C:\\WINDOWS\\NEW.TXT", "wb"), nullptr);
  EXPECT_FALSE(w9x::OpenOutput("C:\\WINDOWS\\new.txt", out));
  EXPECT_EQ(w9x::OpenFile("C:\\WINDOWS\\none.txt", "rb"), nullptr);
}

TEST(LastError, IsPerThread) {
  SetLastError(42);
  // Starts at 1 so that the 0 expected below can only come from the new thread, whose last error
  // begins at zero. The 7 set there must not replace this thread's 42.
  DWORD other = 1;
  std::thread t([&] { other = GetLastError(); SetLastError(7); });
  t.join();
  EXPECT_EQ(other, 0u);
  EXPECT_EQ(GetLastError(), 42u);
}

}  // namespace

namespace {

TEST_F(FilesTest, APatternEndingInADotFindsNamesWithoutExtension) {
  Put("P/noext");
  Put("P/ab");
  Put("P/has.ext");
  Put("P/two.dots.txt");
  // One pattern and the names it should find, sorted.
  struct Case {
    const char *pattern;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"C:\\P\\*.", {"ab", "noext"}},
      {"C:\\P\\??.", {"ab"}},
      {"C:\\P\\*.*", {".", "..", "ab", "has.ext", "noext", "two.dots.txt"}},
      {"C:\\P\\noext.", {"noext"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pattern);
    auto names = Find(c.pattern);
    if (std::string(c.pattern).find("*.*") == std::string::npos)  // the folder's own "." and ".." aside
      names.erase(std::remove_if(names.begin(), names.end(), [](const std::string &n) { return n == "." || n == ".."; }),
                  names.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.names);
  }
}

// The folder decides between the errors: 3 if it's missing, 2 if it exists but nothing matches.
// Device names follow the same rule, so "nul" is found in an existing folder but gives error 3 in
// a missing one.
TEST_F(FilesTest, FindFirstFileAnswersAsWindows98) {
  Put("DIR/a.txt");
  struct Case {
    const char *pattern;
    std::vector<std::string> result;
  };
  const Case cases[] = {
      {"C:\\DIR\\", {"<error 2>"}},             // a folder with a trailing separator
      {"C:\\MISSING\\", {"<error 3>"}},         // a missing one
      {"C:\\MISSING\\*.*", {"<error 3>"}},
      {"C:\\DIR\\nothing*", {"<error 2>"}},
      {"C:\\nul", {"nul"}},                     // devices are found in any folder
      {"C:\\DIR\\LPT1", {"LPT1"}},
      {"C:\\MISSING\\nul", {"<error 3>"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(Find(c.pattern), c.result);
  }
  WIN32_FIND_DATAA d;
  HANDLE h = FindFirstFileA("C:\\NUL", &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(d.dwFileAttributes, DWORD(FILE_ATTRIBUTE_DEVICE));
  EXPECT_EQ(d.nFileSizeLow, 0u);
  // Closing a search leaves the last error alone.
  SetLastError(1234);
  EXPECT_TRUE(FindClose(h));
  EXPECT_EQ(GetLastError(), 1234u);
}

TEST_F(FilesTest, TheCurrentFolderCannotBeRemoved) {
  fs::create_directories(c_ / "WORK" / "INNER");
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\WORK\\INNER"));
  // The same folder by its full path, as "." and in lower case with a trailing separator, so the
  // check can't rest on comparing the text as passed.
  for (const char *path : {"C:\\WORK\\INNER", ".", "c:\\work\\inner\\"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(RemoveDirectoryA(path));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(fs::is_directory(c_ / "WORK" / "INNER"));
  }
  char buf[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryA(sizeof buf, buf), 0u);
  EXPECT_STREQ(buf, "C:\\WORK\\INNER");
  // Once the current folder is elsewhere, the same removal succeeds.
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
  EXPECT_TRUE(RemoveDirectoryA("C:\\WORK\\INNER"));
}

// A replacing move takes the spelling of the destination argument, unlike CopyFileA, which keeps
// the spelling of the file it overwrites.
TEST_F(FilesTest, AReplacingMoveGivesTheNameAsPassed) {
  struct Case {
    const char *from, *to;
    DWORD flags;
    const char *existing;  // the file replaced, as it lies
    const char *result;    // the name the moved file has
  };
  const Case cases[] = {
      {"C:\\M\\new.txt", "C:\\M\\target.TXT", MOVEFILE_REPLACE_EXISTING, "TARGET.txt", "target.TXT"},
      {"C:\\M\\new.txt", "C:\\M\\Target.txt", MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED, "target.txt",
       "Target.txt"},
      {"C:\\M\\new.txt", "C:\\M\\same.txt", MOVEFILE_REPLACE_EXISTING, "same.txt", "same.txt"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.to);
    // Each case starts from an empty folder, or the file moved by the previous one would show up
    // in the listing.
    fs::remove_all(c_ / "M");
    Put("M/new.txt", "new");
    Put(std::string("M/") + c.existing, "old");
    ASSERT_TRUE(MoveFileExA(c.from, c.to, c.flags)) << GetLastError();
    std::vector<std::string> names;
    for (auto &e : fs::directory_iterator(c_ / "M")) names.push_back(e.path().filename().string());
    // Comparing the whole listing also proves that the source is gone and that the replaced file
    // isn't left beside the new one under its old spelling.
    EXPECT_EQ(names, std::vector<std::string>{c.result});
    EXPECT_EQ(Slurp(c_ / "M" / c.result), "new");
  }
}

TEST_F(FilesTest, LastErrorsOfEmptyAndNullNames) {
  Put("x.txt");
  char buf[MAX_PATH];
  // call returns true on success, which lets functions with different result types share one
  // table.
  struct Case {
    const char *what;
    std::function<bool()> call;
    DWORD error;
  };
  const Case cases[] = {
      {"full path of an empty name", [&] { return GetFullPathNameA("", sizeof buf, buf, nullptr) != 0; },
       ERROR_PATH_NOT_FOUND},
      {"copy from null", [&] { return CopyFileA(nullptr, "C:\\y.txt", FALSE) != FALSE; }, ERROR_PATH_NOT_FOUND},
      {"copy to null", [&] { return CopyFileA("C:\\x.txt", nullptr, FALSE) != FALSE; }, ERROR_PATH_NOT_FOUND},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the code left by the previous case, so the one checked below was set by this call.
    SetLastError(0);
    EXPECT_FALSE(c.call());
    EXPECT_EQ(GetLastError(), c.error);
  }
}

}  // namespace
