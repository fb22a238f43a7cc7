#include <random>

#include "w9x/files.h"
#include "w9x/machine.h"
#include "w9x/registry.h"
#include "testing/machine_test.h"
#include "win/windows.h"

namespace fs = std::filesystem;
using w9x::test::MachineFilesTest;

namespace {

class PathsTest : public MachineFilesTest {
 protected:
  void SetUp() override {
    MachineFilesTest::SetUp();
    Put("Program Files/Kestrove/Vendrasil/Uninstall.exe", "u");
    Put("Program Files/Kestrove/Vendrasil/Tessivar.exe", "t");
    Put("WINDOWS/system.ini", "[boot]\r\n");
    fs::create_directories(c_ / "WINDOWS" / "SYSTEM");
  }
  std::string Short(const std::string &p) {
    char buf[MAX_PATH];
    DWORD n = GetShortPathNameA(p.c_str(), buf, sizeof buf);
    return n ? std::string(buf, n) : "<error " + std::to_string(GetLastError()) + ">";
  }
};

struct SpellingCase {
  const char *winPath;
  const char *hostRel;  // under drive C:
};

void PrintTo(const SpellingCase &c, std::ostream *os) {
  *os << "{" << ::testing::PrintToString(std::string_view(c.winPath)) << ", "
      << ::testing::PrintToString(std::string_view(c.hostRel)) << "}";
}

class PathSpellingTest : public PathsTest, public ::testing::WithParamInterface<SpellingCase> {};

TEST_P(PathSpellingTest, ResolvesToTheHostFile) {
  auto h = w9x::ToHost(GetParam().winPath, true);
  ASSERT_TRUE(h.has_value()) << GetParam().winPath << " error " << GetLastError();
  EXPECT_EQ(*h, c_ / GetParam().hostRel);
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, PathSpellingTest,
    ::testing::Values(SpellingCase{"C:\\Program Files\\Kestrove\\Vendrasil\\Uninstall.exe",
                                   "Program Files/Kestrove/Vendrasil/Uninstall.exe"},
                      SpellingCase{"c:/program files/KESTROVE/vendrasil/uninstall.EXE",
                                   "Program Files/Kestrove/Vendrasil/Uninstall.exe"},
                      SpellingCase{"C:\\\\Program Files\\\\Kestrove\\.\\Vendrasil\\..\\Vendrasil\\\\Tessivar.exe",
                                   "Program Files/Kestrove/Vendrasil/Tessivar.exe"},
                      SpellingCase{"C:\\PROGRA~1\\KESTROVE\\VENDRA~1\\UNINST~1.EXE",
                                   "Program Files/Kestrove/Vendrasil/Uninstall.exe"},
                      SpellingCase{"c:\\progra~1\\kestrove\\vendra~1\\TESSIVAR.EXE",
                                   "Program Files/Kestrove/Vendrasil/Tessivar.exe"},
                      SpellingCase{"\\windows\\SYSTEM.INI", "WINDOWS/system.ini"},
                      SpellingCase{"C:\\WINDOWS\\system.ini.", "WINDOWS/system.ini"},
                      SpellingCase{"C:\\WINDOWS\\SYSTEM\\...\\WINDOWS", "WINDOWS"},
                      SpellingCase{"C:\\..\\..\\WINDOWS\\system.ini", "WINDOWS/system.ini"}));

TEST_F(PathsTest, MissingLastNameKeepsItsSpelling) {
  auto h = w9x::ToHost("c:\\windows\\New File.TXT");
  ASSERT_TRUE(h);
  EXPECT_EQ(*h, c_ / "WINDOWS" / "New File.TXT");
  EXPECT_FALSE(w9x::ToHost("c:\\windows\\New File.TXT", true));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(w9x::ToHost("c:\\nowhere\\file.txt", true));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

struct RefusedCase {
  const char *winPath;
  DWORD error;
};

void PrintTo(const RefusedCase &c, std::ostream *os) {
  *os << "{" << ::testing::PrintToString(std::string_view(c.winPath)) << ", error " << c.error << "}";
}

class PathRefusedTest : public PathsTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(PathRefusedTest, NeverReachesOutside) {
  // Links inside the drive: one out of the machine, one that stays inside.
  fs::create_symlink("/etc", c_ / "etc-link");
  fs::create_symlink(dir_, c_ / "up-link");
  SetLastError(0);
  EXPECT_FALSE(w9x::ToHost(GetParam().winPath).has_value()) << GetParam().winPath;
  EXPECT_EQ(GetLastError(), GetParam().error) << GetParam().winPath;
}

INSTANTIATE_TEST_SUITE_P(Refused, PathRefusedTest,
                         ::testing::Values(RefusedCase{"C:\\etc-link\\passwd", ERROR_ACCESS_DENIED},
                                           RefusedCase{"C:\\up-link\\machine\\machine.ini", ERROR_ACCESS_DENIED},
                                           RefusedCase{"Q:\\file.txt", ERROR_PATH_NOT_FOUND},
                                           RefusedCase{"\\\\server\\share\\file.txt", ERROR_BAD_PATHNAME},
                                           RefusedCase{"C:\\WINDOWS\\a|b", ERROR_INVALID_NAME},
                                           RefusedCase{"C:\\WINDOWS\\*.ini", ERROR_INVALID_NAME},
                                           RefusedCase{"", ERROR_PATH_NOT_FOUND}));

TEST_F(PathsTest, DriveWhoseFolderIsGone) {
  w9x::Machine::Current().SetDrive('D', dir_ / "gone");
  for (const char *p : {"D:\\", "D:\\file.txt", "D:\\dir\\file.txt"}) {
    SetLastError(0);
    EXPECT_FALSE(w9x::ToHost(p).has_value()) << p;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND)) << p;
  }
  EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", "D:\\x.ini"));
  EXPECT_FALSE(fs::exists(dir_ / "gone"));
}

// Whatever a path is made of, it resolves inside the drive or not at all.
TEST_F(PathsTest, NoSpellingLeavesTheDrives) {
  fs::create_symlink("/etc", c_ / "etc-link");
  fs::create_symlink(dir_, c_ / "WINDOWS" / "up-link");
  fs::create_symlink("../../..", c_ / "WINDOWS" / "rel-link");
  const char *parts[] = {"..", ".", "...", "....", "WINDOWS", "windows", "PROGRA~1", "Program Files", "etc-link",
                         "up-link", "rel-link", "SYSTEM", "", " ", "x.", "machine", "drives", "c", "~1"};
  const char *starts[] = {"C:\\", "c:", "\\", "", "C:/", "/"};
  std::mt19937 rng(7);
  const fs::path inside = fs::canonical(c_);
  for (int round = 0; round < 2000; ++round) {
    std::string p = starts[rng() % std::size(starts)];
    for (int n = 1 + static_cast<int>(rng() % 6); n > 0; --n) {
      p += parts[rng() % std::size(parts)];
      if (n > 1) p += (rng() % 2) ? "\\" : "/";
    }
    auto h = w9x::ToHost(p);
    if (!h) continue;
    // The deepest existing folder on the way, links resolved, is inside the drive.
    fs::path existing = *h;
    while (!fs::exists(existing) && existing.has_parent_path() && existing != existing.parent_path())
      existing = existing.parent_path();
    std::string real = fs::canonical(existing).string();
    EXPECT_EQ(real.compare(0, inside.string().size(), inside.string()), 0) << p << " -> " << *h;
  }
}

TEST_F(PathsTest, ParentOfTheRootStaysAtTheRoot) {
  auto h = w9x::ToHost("C:\\..\\..\\..\\etc\\passwd");
  ASSERT_TRUE(h);
  EXPECT_EQ(*h, c_ / "etc" / "passwd");
  EXPECT_FALSE(fs::exists(*h));
}

TEST_F(PathsTest, LinkThatStaysInsideIsFollowed) {
  fs::create_symlink(c_ / "WINDOWS", c_ / "win-link");
  auto h = w9x::ToHost("C:\\WIN-LINK\\System.ini", true);
  ASSERT_TRUE(h);
  EXPECT_EQ(Slurp(*h), "[boot]\r\n");
}

TEST_F(PathsTest, CurrentFolderAndRelativeNames) {
  char buf[MAX_PATH];
  ASSERT_EQ(GetCurrentDirectoryA(sizeof buf, buf), 3u);
  EXPECT_STREQ(buf, "C:\\");
  ASSERT_TRUE(SetCurrentDirectoryA("c:\\windows\\system\\.."));
  ASSERT_EQ(GetCurrentDirectoryA(sizeof buf, buf), 10u);
  EXPECT_STREQ(buf, "C:\\WINDOWS");
  EXPECT_EQ(GetCurrentDirectoryA(5, buf), 11u);  // size needed, with the zero
  EXPECT_EQ(w9x::ToHost("system.ini", true).value_or(""), c_ / "WINDOWS" / "system.ini");
  EXPECT_EQ(w9x::ToHost("..\\Program Files", true).value_or(""), c_ / "Program Files");
  EXPECT_EQ(w9x::ToHost("C:system.ini", true).value_or(""), c_ / "WINDOWS" / "system.ini");

  EXPECT_FALSE(SetCurrentDirectoryA("C:\\nowhere"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(SetCurrentDirectoryA("C:\\WINDOWS\\system.ini"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  GetCurrentDirectoryA(sizeof buf, buf);
  EXPECT_STREQ(buf, "C:\\WINDOWS");
}

TEST_F(PathsTest, FullPathName) {
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\WINDOWS"));
  char buf[MAX_PATH];
  LPSTR part = nullptr;
  DWORD n = GetFullPathNameA("sub\\..\\New.txt", sizeof buf, buf, &part);
  EXPECT_EQ(std::string(buf, n), "C:\\WINDOWS\\New.txt");
  ASSERT_NE(part, nullptr);
  EXPECT_STREQ(part, "New.txt");
  n = GetFullPathNameA("d:/x//y/", sizeof buf, buf, &part);
  EXPECT_EQ(std::string(buf, n), "D:\\x\\y\\");
  EXPECT_EQ(part, nullptr);
  EXPECT_EQ(GetFullPathNameA("C:\\a", 2, buf, nullptr), 5u);
}

TEST_F(PathsTest, ShortNamesOfTheInstallation) {
  EXPECT_EQ(Short("C:\\Program Files\\Kestrove\\Vendrasil\\Uninstall.exe"), "C:\\PROGRA~1\\KESTROVE\\VENDRA~1\\UNINST~1.EXE");
  EXPECT_EQ(Short("c:\\windows\\system.ini"), "C:\\WINDOWS\\SYSTEM.INI");
  EXPECT_EQ(Short("C:\\Program Files\\Kestrove\\Vendrasil\\Nothing.exe"), "<error 2>");
  char small[8];
  EXPECT_EQ(GetShortPathNameA("C:\\WINDOWS\\system.ini", small, sizeof small), 22u);
}

struct AliasCase {
  std::vector<std::string> names;  // siblings in one folder
  std::vector<std::string> aliases;
};

void PrintTo(const AliasCase &c, std::ostream *os) { *os << ::testing::PrintToString(c.names); }

class AliasTest : public MachineFilesTest, public ::testing::WithParamInterface<AliasCase> {};

TEST_P(AliasTest, StableAliasesThatResolveBack) {
  const auto &c = GetParam();
  for (const auto &n : c.names) Put("F/" + n, n);
  for (size_t i = 0; i < c.names.size(); ++i) {
    char buf[MAX_PATH];
    std::string longPath = "C:\\F\\" + c.names[i];
    DWORD n = GetShortPathNameA(longPath.c_str(), buf, sizeof buf);
    ASSERT_GT(n, 0u) << c.names[i];
    EXPECT_EQ(std::string(buf), "C:\\F\\" + c.aliases[i]) << c.names[i];
    auto back = w9x::ToHost(buf, true);
    ASSERT_TRUE(back) << buf;
    EXPECT_EQ(Slurp(*back), c.names[i]);
    char longBuf[MAX_PATH];
    ASSERT_GT(GetLongPathNameA(buf, longBuf, sizeof longBuf), 0u);
    EXPECT_EQ(std::string(longBuf), longPath);
    // Asking again gives the same alias.
    char again[MAX_PATH];
    GetShortPathNameA(longPath.c_str(), again, sizeof again);
    EXPECT_STREQ(again, buf);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Aliases, AliasTest,
    ::testing::Values(
        AliasCase{{"Program Files", "Program Data"}, {"PROGRA~2", "PROGRA~1"}},
        AliasCase{{"readme.txt", "README2.TXT", "Long Name.html"}, {"README.TXT", "README2.TXT", "LONGNA~1.HTM"}},
        AliasCase{{"a.b.c", "+plus", "My File"}, {"AB~1.C", "_PLUS~1", "MYFILE~1"}},
        AliasCase{{"Uninstall.exe", "Uninstaller.exe", "UNINST~1.EXE"}, {"UNINST~2.EXE", "UNINST~3.EXE", "UNINST~1.EXE"}},
        AliasCase{{"abcdefghij1", "abcdefghij2", "abcdefghij3", "abcdefghij4", "abcdefghij5", "abcdefghij6",
                   "abcdefghij7", "abcdefghij8", "abcdefghij9", "abcdefghij10"},
                  {"ABCDEF~1", "ABCDEF~3", "ABCDEF~4", "ABCDEF~5", "ABCDEF~6", "ABCDEF~7", "ABCDEF~8", "ABCDEF~9",
                   "ABCDE~10", "ABCDEF~2"}}));

TEST_F(PathsTest, HostToWindows) {
  EXPECT_EQ(w9x::ToWindows(c_ / "WINDOWS" / "system.ini"), "C:\\WINDOWS\\system.ini");
  EXPECT_EQ(w9x::ToWindows(c_), "C:\\");
  EXPECT_EQ(w9x::ToWindows(dir_ / "outside.txt"), "");
  fs::create_directories(c_ / "inner");
  w9x::Machine::Current().SetDrive('E', c_ / "inner");
  EXPECT_EQ(w9x::ToWindows(c_ / "inner" / "f.txt"), "E:\\f.txt");  // the deeper drive wins
}

TEST_F(PathsTest, WindowsFolderFromTheRegistry) {
  char buf[MAX_PATH];
  EXPECT_EQ(GetWindowsDirectoryA(buf, sizeof buf), 10u);
  EXPECT_STREQ(buf, "C:\\WINDOWS");
  EXPECT_EQ(GetSystemDirectoryA(buf, sizeof buf), 17u);
  EXPECT_STREQ(buf, "C:\\WINDOWS\\SYSTEM");
  ASSERT_TRUE(w9x::RegWriteString(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", "SystemRoot",
                                  "D:\\WIN98\\"));
  EXPECT_EQ(GetWindowsDirectoryA(buf, sizeof buf), 8u);
  EXPECT_STREQ(buf, "D:\\WIN98");
  EXPECT_EQ(GetWindowsDirectoryA(buf, 3), 9u);
}

}  // namespace

namespace {

TEST_F(PathsTest, RelativeNamesAnswerInTheirRelativeForm) {
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\Program Files"));
  struct Case {
    const char *name;
    const char *shortForm, *longForm;
  };
  const Case cases[] = {
      {"Kestrove\\Vendrasil\\Uninstall.exe", "KESTROVE\\VENDRA~1\\UNINST~1.EXE", "Kestrove\\Vendrasil\\Uninstall.exe"},
      {"kestrove\\vendra~1\\uninst~1.exe", "KESTROVE\\VENDRA~1\\UNINST~1.EXE", "Kestrove\\Vendrasil\\Uninstall.exe"},
      {".\\Kestrove", ".\\KESTROVE", ".\\Kestrove"},
      {"..\\WINDOWS\\system.ini", "..\\WINDOWS\\SYSTEM.INI", "..\\WINDOWS\\system.ini"},
      {"Kestrove\\", "KESTROVE\\", "Kestrove\\"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Short(c.name), c.shortForm);
    char buf[MAX_PATH];
    DWORD n = GetLongPathNameA(c.name, buf, sizeof buf);
    EXPECT_EQ(n ? std::string(buf, n) : "<error " + std::to_string(GetLastError()) + ">", c.longForm);
  }
  EXPECT_EQ(Short("Kestrove\\Nothing.exe"), "<error 2>");
  EXPECT_EQ(Short("Nowhere\\Nothing.exe"), "<error 3>");
  // Full names keep their full form.
  EXPECT_EQ(Short("C:\\Program Files\\Kestrove"), "C:\\PROGRA~1\\KESTROVE");
}

}  // namespace
