#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstring>
#include <functional>
#include <map>
#include <random>

#include "w9x/ini.h"
#include "w9x/machine.h"
#include "testing/file_size_limit.h"
#include "testing/machine_test.h"
#include "win/windows.h"

namespace fs = std::filesystem;
using w9x::test::MachineFilesTest;

namespace {

class ProfileTest : public MachineFilesTest {
 protected:
  void SetUp() override {
    MachineFilesTest::SetUp();
    // Profile names without a folder are resolved here, so it has to exist beside the folder of
    // the test file.
    fs::create_directories(c_ / "WINDOWS");
    fs::create_directories(c_ / "KV");
  }
  // Ini() and kIni name the same file, once as the host sees it and once as a Windows program
  // does.
  fs::path Ini() const { return c_ / "KV" / "test.ini"; }
  static constexpr const char *kIni = "C:\\KV\\test.ini";
  // Binary, so line ends reach the disk as given. Opening truncates the existing file in place and
  // leaves it the same file, unlike ReplaceOnDisk.
  void Write(const std::string &text) { std::ofstream(Ini(), std::ios::binary) << text; }
  // Another program replacing the file.
  void ReplaceOnDisk(const std::string &text) {
    fs::path tmp = Ini();
    tmp += ".other";
    std::ofstream(tmp, std::ios::binary) << text;
    // The rename puts a different file under the old name, so a handle still open on the previous
    // one no longer leads to the file that the name means.
    fs::rename(tmp, Ini());
  }
  std::string Get(const char *section, const char *key, const char *def = "", const char *file = kIni) {
    char buf[2048];
    // n leaves out the closing zero, so the string is built from exactly the copied characters.
    DWORD n = GetPrivateProfileStringA(section, key, def, buf, sizeof buf, file);
    return std::string(buf, n);
  }
  // A NUL-separated list as a vector.
  static std::vector<std::string> List(const char *buf, DWORD n) {
    std::vector<std::string> out;
    // Each step skips one string and its zero: for "abc\0de\0" n is 7 and the strings start at 0
    // and 4. An n of 0 gives an empty vector.
    for (DWORD i = 0; i < n; i += static_cast<DWORD>(std::strlen(buf + i)) + 1) out.emplace_back(buf + i);
    return out;
  }
  std::vector<std::string> Keys(const char *section) {
    // Static because of its size. Each call overwrites it, which does no harm, as List copies the
    // strings out before returning.
    static char buf[65536];
    return List(buf, GetPrivateProfileStringA(section, nullptr, "", buf, sizeof buf, kIni));
  }
  // The nulls carry meaning: a null value erases the key, and a null key erases the whole section.
  bool Set(const char *section, const char *key, const char *value) {
    return WritePrivateProfileStringA(section, key, value, kIni);
  }
};

// Holds one instance of each reading rule: blanks around names and values, matched and unmatched
// quotes, an empty value, a line without "=", a commented key, a repeated key and a repeated
// section. The tests that use it depend on its exact order and spelling.
const char *kSample =
    "; leading comment\r\n"
    "[Colors]\r\n"
    "Background = -16777201 \r\n"
    "buttons=\"  quoted  \"\r\n"
    "single='x'\r\n"
    "half=\"open\r\n"
    "empty=\r\n"
    "a line without equals\r\n"
    ";commented=1\r\n"
    "Dup=first\r\n"
    "dup=second\r\n"
    "  [ General ]  \r\n"
    "Showpreview=false\r\n"
    "url=http://x/?a=b\r\n"
    "[colors]\r\n"
    "Later=ignored\r\n";

struct ReadCase {
  const char *section, *key, *expected;
};

void PrintTo(const ReadCase &c, std::ostream *os) {
  *os << "{" << ::testing::PrintToString(std::string_view(c.section)) << ", "
      << ::testing::PrintToString(std::string_view(c.key)) << ", "
      << ::testing::PrintToString(std::string_view(c.expected)) << "}";
}

class ProfileReadTest : public ProfileTest, public ::testing::WithParamInterface<ReadCase> {};

// "<default>" occurs nowhere in the sample, so a key that isn't found can't be mistaken for one
// with an empty value.
TEST_P(ProfileReadTest, ReadsAsWindows) {
  Write(kSample);
  EXPECT_EQ(Get(GetParam().section, GetParam().key, "<default>"), GetParam().expected)
      << "[" << GetParam().section << "] " << GetParam().key;
}

// Names match without regard to case or outer blanks. One matching pair of quotes is removed and
// the blanks inside it are kept, while a single opening quote stays in the value. Of two equal
// keys the first wins, and so does the first of two equal sections: Later stands under the second
// [colors] and isn't found. The value starts after the first "=", so the url keeps its own.
INSTANTIATE_TEST_SUITE_P(Rules, ProfileReadTest,
                         ::testing::Values(ReadCase{"Colors", "Background", "-16777201"},
                                           ReadCase{"COLORS", "BACKGROUND", "-16777201"},
                                           ReadCase{"  colors ", " background ", "-16777201"},
                                           ReadCase{"Colors", "buttons", "  quoted  "},
                                           ReadCase{"Colors", "single", "x"},
                                           ReadCase{"Colors", "half", "\"open"},
                                           ReadCase{"Colors", "empty", ""},
                                           ReadCase{"Colors", "a line without equals", "<default>"},
                                           ReadCase{"Colors", ";commented", "<default>"},
                                           ReadCase{"Colors", "DUP", "first"},
                                           ReadCase{"Colors", "Later", "<default>"},
                                           ReadCase{"General", "Showpreview", "false"},
                                           ReadCase{"General", "url", "http://x/?a=b"},
                                           ReadCase{"Missing", "x", "<default>"},
                                           ReadCase{"Colors", "missing", "<default>"}));

TEST_F(ProfileTest, ListsKeysAndSections) {
  Write(kSample);
  // The list leaves out comments and the line without "=", and gives Dup once, spelled as at its
  // first place.
  EXPECT_EQ(Keys("colors"), (std::vector<std::string>{"Background", "buttons", "single", "half", "empty", "Dup"}));
  EXPECT_EQ(Keys("nothing"), std::vector<std::string>{});
  char buf[256];
  DWORD n = GetPrivateProfileSectionNamesA(buf, sizeof buf, kIni);
  EXPECT_EQ(List(buf, n), (std::vector<std::string>{"Colors", "General"}));
  // A null section lists the section names, whatever the key is.
  n = GetPrivateProfileStringA(nullptr, nullptr, nullptr, buf, sizeof buf, kIni);
  // Seven bytes for "Colors" with its zero and eight for "General" with its zero.
  EXPECT_EQ(n, 15u);  // "Colors\0General\0" and the final zero not counted
  // Sixteen bytes are compared, so the second zero that ends the list is checked too.
  EXPECT_EQ(std::memcmp(buf, "Colors\0General\0\0", 16), 0);
  // This call returns whole "key=value" lines and not just the keys.
  n = GetPrivateProfileSectionA("General", buf, sizeof buf, kIni);
  EXPECT_EQ(List(buf, n), (std::vector<std::string>{"Showpreview=false", "url=http://x/?a=b"}));
}

struct TruncCase {
  const char *key;  // nullptr: the key list
  DWORD size;
  DWORD result;
  std::string content;  // the buffer's first `result + 1` (value) or `size` (list) bytes
};

void PrintTo(const TruncCase &c, std::ostream *os) {
  *os << "{" << (c.key ? ::testing::PrintToString(std::string_view(c.key)) : "key list") << ", buffer " << c.size
      << ", returns " << c.result << "}";
}

class TruncationTest : public ProfileTest, public ::testing::WithParamInterface<TruncCase> {};

TEST_P(TruncationTest, CutsExactlyAsWindows) {
  Write("[S]\r\nabc=value\r\nde=x\r\n");
  const auto &c = GetParam();
  char buf[80];
  // The filler makes untouched bytes visible to the checks below.
  std::memset(buf, '#', sizeof buf);
  DWORD n = GetPrivateProfileStringA("S", c.key, "", buf, c.size, kIni);
  EXPECT_EQ(n, c.result);
  // For a value, the text and its closing zero are compared. With a size of 0 nothing may be
  // written, so nothing is compared. For a list the whole buffer counts, because the two zeros at
  // its end matter.
  size_t shown = c.key ? (c.size ? n + 1 : 0) : c.size;
  EXPECT_EQ(std::string(buf, shown), c.content);
  // buf is larger than the largest size in the table, so this index stays inside it; for a size of
  // 0 it checks the very first byte.
  EXPECT_EQ(buf[c.size], '#') << "nothing written past the buffer";
}

// A cut value returns the size minus 1: "value" in 5 bytes gives "valu" and 4. A cut list returns
// the size minus 2, as it ends in two zeros: 7 bytes give "abc", "d" and 5. The full list needs 4
// + 3 + 1 = 8 bytes, and a buffer of exactly 8 counts as large enough, with 7 returned.
INSTANTIATE_TEST_SUITE_P(
    Sizes, TruncationTest,
    ::testing::Values(TruncCase{"abc", 64, 5, std::string("value\0", 6)},
                      TruncCase{"abc", 6, 5, std::string("value\0", 6)},
                      TruncCase{"abc", 5, 4, std::string("valu\0", 5)},
                      TruncCase{"abc", 1, 0, std::string("\0", 1)},
                      TruncCase{"abc", 0, 0, ""},
                      TruncCase{nullptr, 8, 7, std::string("abc\0de\0\0", 8)},
                      TruncCase{nullptr, 7, 5, std::string("abc\0d\0\0", 7)},
                      TruncCase{nullptr, 5, 3, std::string("abc\0\0", 5)},
                      TruncCase{nullptr, 4, 2, std::string("ab\0\0", 4)},
                      TruncCase{nullptr, 2, 0, std::string("\0\0", 2)}));

TEST_F(ProfileTest, DefaultIsTrimmedAndTruncated) {
  // No file exists here, so these calls return the default; its trailing blanks are removed before
  // it is copied.
  EXPECT_EQ(Get("S", "k", "fallback  "), "fallback");
  char buf[4];
  // Four bytes leave room for three characters and the closing zero.
  EXPECT_EQ(GetPrivateProfileStringA("S", "k", "fallback", buf, sizeof buf, kIni), 3u);
  EXPECT_STREQ(buf, "fal");
  // A null default acts as an empty string.
  EXPECT_EQ(Get("S", "k", nullptr), "");
}

TEST_F(ProfileTest, MissingFileReadsEmptyAndIsNotCreated) {
  EXPECT_EQ(Get("S", "k", "d"), "d");
  EXPECT_EQ(Keys("S"), std::vector<std::string>{});
  // Erasing from a file that doesn't exist has nothing to do, so it must neither fail nor leave an
  // empty file behind.
  EXPECT_TRUE(Set("S", nullptr, nullptr)) << "erasing nothing succeeds";
  EXPECT_TRUE(Set("S", "k", nullptr));
  EXPECT_FALSE(fs::exists(Ini()));
}

TEST_F(ProfileTest, WriteRules) {
  // LF line ends on purpose: the first write also converts the lines it doesn't otherwise touch.
  Write("; head\n[Colors]\nBackground=1\nnot a key\n\n\n[Other]\nx=1\n");
  EXPECT_TRUE(Set("colors", "BACKGROUND", "2"));          // existing: keeps place and case
  EXPECT_TRUE(Set("COLORS", "buttons", "3"));            // new: end of section, before blank lines
  EXPECT_TRUE(Set("TrayIcon", "Enabled", "true"));       // new section: end of file
  EXPECT_TRUE(Set("Trayicon", "Name", "4"));              // same section
  EXPECT_EQ(Slurp(Ini()),
            "; head\r\n[Colors]\r\nBackground=2\r\nnot a key\r\nbuttons=3\r\n\r\n\r\n[Other]\r\nx=1\r\n"
            "[TrayIcon]\r\nEnabled=true\r\nName=4\r\n");
  EXPECT_TRUE(Set("other", "X", nullptr));
  // Erasing a section takes everything from its header up to the next one, so "not a key" and the
  // blank lines go with it. The comment above the header stays.
  EXPECT_TRUE(Set("colors", nullptr, nullptr));
  // [Other] keeps its header although its last key was erased; only a null key removes the header.
  EXPECT_EQ(Slurp(Ini()), "; head\r\n[Other]\r\n[TrayIcon]\r\nEnabled=true\r\nName=4\r\n");
  EXPECT_EQ(Get("trayicon", "enabled"), "true");
}

TEST_F(ProfileTest, SavingAListAsTheSaveRoutineDoes) {
  Write("[wallpaper]\r\nC:\\OLD.BMP=wallpaper\r\n[Themes]\r\nC:\\T.THEME=PlusThemes\r\n");
  // Erasing first means that the section is created anew at the end of the file, which is why
  // [Themes] comes first in the text expected below.
  ASSERT_TRUE(Set("wallpaper", nullptr, nullptr));
  // A name holding "=" is a new line each time, but lists as its part before the "=",
  // once, as the file reads back.
  for (const char *entry :
       {"C:\\PICS\\SUNSET.BMP", "c:\\pics\\sunset.bmp", "C:\\A=B.BMP", "C:\\A=C.BMP", "C:\\PICS\\SUNSET.BMP"})
    ASSERT_TRUE(Set("wallpaper", entry, "wallpaper"));
  // The second spelling of SUNSET.BMP and its last repeat update the line already there, so it is
  // listed once and keeps the first spelling.
  EXPECT_EQ(Keys("wallpaper"), (std::vector<std::string>{"C:\\PICS\\SUNSET.BMP", "C:\\A"}));
  // The line "C:\A=B.BMP=wallpaper" reads back split at its first "=", and of the two lines for
  // C:\A the earlier one answers.
  EXPECT_EQ(Get("wallpaper", "c:\\a"), "B.BMP=wallpaper");
  EXPECT_EQ(Slurp(Ini()),
            "[Themes]\r\nC:\\T.THEME=PlusThemes\r\n[wallpaper]\r\nC:\\PICS\\SUNSET.BMP=wallpaper\r\n"
            "C:\\A=B.BMP=wallpaper\r\nC:\\A=C.BMP=wallpaper\r\n");
  ASSERT_TRUE(Set("wallpaper", nullptr, nullptr));  // an empty list leaves no section
  EXPECT_EQ(Slurp(Ini()), "[Themes]\r\nC:\\T.THEME=PlusThemes\r\n");
}

TEST_F(ProfileTest, AppendsSeeAnotherWriterInBetween) {
  // The file doesn't exist yet, so this write creates both the file and the section.
  ASSERT_TRUE(Set("S", "a", "1"));
  ASSERT_TRUE(Set("S", "b", "2"));  // an append
  EXPECT_EQ(Slurp(Ini()), "[S]\r\na=1\r\nb=2\r\n");
  // Another program rewrites the file between two of our writes.
  ReplaceOnDisk("[S]\r\na=1\r\nb=2\r\nc=theirs\r\n[T]\r\nt=1\r\n");
  // A read straight after the replacement must give the new text, not what was known from the
  // earlier writes.
  EXPECT_EQ(Get("s", "c"), "theirs");
  // [S] is no longer the last section, so the new key has to go in front of [T].
  ASSERT_TRUE(Set("S", "d", "4"));
  ASSERT_TRUE(Set("T", "u", "5"));  // an append to the last section
  EXPECT_EQ(Slurp(Ini()), "[S]\r\na=1\r\nb=2\r\nc=theirs\r\nd=4\r\n[T]\r\nt=1\r\nu=5\r\n");
  // Another program appends in place: same file, new size.
  { std::ofstream(Ini(), std::ios::binary | std::ios::app) << "v=6\r\n"; }
  // An append that trusted the size known from the last write would overwrite v=6 or miss it.
  ASSERT_TRUE(Set("T", "w", "7"));
  EXPECT_EQ(Slurp(Ini()), "[S]\r\na=1\r\nb=2\r\nc=theirs\r\nd=4\r\n[T]\r\nt=1\r\nu=5\r\nv=6\r\nw=7\r\n");
  EXPECT_EQ(Keys("T"), (std::vector<std::string>{"t", "u", "v", "w"}));
}

// Runs f in a child process (a second machine program with its own caches).
template <class F>
int InChild(F f) {
  // The child starts with a copy of the parent's memory and open files, so it also inherits
  // whatever the parent already knows about the ini file.
  pid_t pid = ::fork();
  // ::_exit skips the exit handlers and buffered output copied from the parent, which would
  // otherwise run or appear twice.
  if (pid == 0) ::_exit(f() ? 0 : 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal gives -1, which can't be mistaken for either result of f.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ProfileTest, TwoProcessesKeepEachOthersWrites) {
  ASSERT_TRUE(Set("S", "parent1", "1"));
  char buf[64];
  // Only the reading matters here, not the text: the parent has looked at the file before the
  // child changes it.
  GetPrivateProfileStringA("S", "parent1", "", buf, sizeof buf, kIni);
  ASSERT_EQ(InChild([&] { return Set("S", "child1", "2") && Set("T", "child2", "3"); }), 0);
  // The child has added [T], so parent2 must land after child1 and before that header; working
  // from the file as read before the fork would lose the child's lines.
  ASSERT_TRUE(Set("S", "parent2", "4"));  // an insertion in the middle: a rewrite
  ASSERT_TRUE(Set("T", "parent3", "5"));  // an append after the child's lines
  ASSERT_EQ(InChild([&] { return Set("S", "parent1", "changed by child"); }), 0);
  // The parent wrote last before the child did, and must still read the child's value.
  EXPECT_EQ(Get("S", "parent1"), "changed by child");
  EXPECT_EQ(Slurp(Ini()), "[S]\r\nparent1=changed by child\r\nchild1=2\r\nparent2=4\r\n[T]\r\nchild2=3\r\nparent3=5\r\n");
}

// A file written again and again is kept open between writes; whatever happens to it, its
// name, its folder or its drive in between, the next write goes where a fresh look sends it.
struct BetweenWrites {
  // Also used as the name of the test, so it may hold only letters, digits and underscores.
  const char *what;
  // Changes C:\KV\test.ini (holding "[S]\r\na=1\r\n") from outside the machine's programs;
  // gets the machine's root and a folder outside the machine.
  std::function<void(const fs::path &root, const fs::path &outside)> change;
  const char *written;   // the file (below the root) that the write of S/b=2 changes; null: refused
  const char *expected;  // its text then
};

void PrintTo(const BetweenWrites &c, std::ostream *os) { *os << c.what; }

class BetweenWritesTest : public ProfileTest, public ::testing::WithParamInterface<BetweenWrites> {};

TEST_P(BetweenWritesTest, TheNextWriteLooksAgain) {
  // It lies below dir_, so the file comparison further down also covers what a link leads to.
  const fs::path outside = dir_ / "outside";
  fs::create_directories(outside);
  // The first write creates the file and the second appends to it; only after both does the change
  // strike a file already in use.
  ASSERT_TRUE(Set("S", "a", "1"));
  ASSERT_TRUE(Set("S", "y", "0"));  // an append through the open file
  ASSERT_EQ(Slurp(Ini()), "[S]\r\na=1\r\ny=0\r\n");
  GetParam().change(root_, outside);
  // Stays empty when the write must be refused. No file has an empty path, so none is then left
  // out of the comparison.
  const fs::path written = GetParam().written ? root_ / GetParam().written : fs::path();
  // Reads every regular file below dir_ except the one that is meant to change. Comparing whole
  // maps finds changed contents as well as files that appeared or vanished.
  auto others = [&] {
    std::map<fs::path, std::string> files;
    for (const auto &e : fs::recursive_directory_iterator(dir_))
      if (e.is_regular_file() && e.path() != written) files[e.path()] = Slurp(e.path());
    return files;
  };
  // Taken after the change and before the write, so a difference later on can only come from the
  // write.
  const auto before = others();
  // Clears codes left by earlier calls, so the one checked below comes from this write.
  SetLastError(0);
  const bool ok = Set("S", "b", "2");
  if (GetParam().written) {
    ASSERT_TRUE(ok) << GetLastError();
    EXPECT_EQ(Slurp(written), GetParam().expected);
  } else {
    EXPECT_FALSE(ok);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }
  EXPECT_EQ(others(), before) << "the write reached another file";
}

// The host folder behind C:\KV as long as drive C has its first mapping.
fs::path Kv(const fs::path &root) { return root / "drives" / "c" / "KV"; }
void Text(const fs::path &p, const std::string &s) { std::ofstream(p, std::ios::binary) << s; }

INSTANTIATE_TEST_SUITE_P(
    Changes, BetweenWritesTest,
    ::testing::Values(
        BetweenWrites{"RenamedAwayAndANewOneInItsPlace",
                      [](const fs::path &r, const fs::path &) {
                        // The old file lives on as test.bak; a write through a handle kept open
                        // would end up there.
                        fs::rename(Kv(r) / "test.ini", Kv(r) / "test.bak");
                        Text(Kv(r) / "test.ini", "[S]\r\nnew=1\r\n");
                      },
                      "drives/c/KV/test.ini", "[S]\r\nnew=1\r\nb=2\r\n"},
        BetweenWrites{"Deleted", [](const fs::path &r, const fs::path &) { fs::remove(Kv(r) / "test.ini"); },
                      "drives/c/KV/test.ini", "[S]\r\nb=2\r\n"},
        BetweenWrites{"ReplacedByOneNamedInOtherLetters",
                      [](const fs::path &r, const fs::path &) {
                        fs::remove(Kv(r) / "test.ini");
                        // The write still names test.ini, but it must find this file by ignoring
                        // case and not create a second one beside it.
                        Text(Kv(r) / "TEST.INI", "[S]\r\nnew=1\r\n");
                      },
                      "drives/c/KV/TEST.INI", "[S]\r\nnew=1\r\nb=2\r\n"},
        BetweenWrites{"MadeReadOnly",
                      [](const fs::path &r, const fs::path &) { ::chmod((Kv(r) / "test.ini").c_str(), 0444); },
                      nullptr, nullptr},
        BetweenWrites{"MovedOutAndALinkInItsPlace",
                      [](const fs::path &r, const fs::path &out) {
                        fs::rename(Kv(r) / "test.ini", out / "test.ini");
                        // The name works again, but it leads out of the machine's drives, so the
                        // write must be refused and the moved file left alone.
                        fs::create_symlink(out / "test.ini", Kv(r) / "test.ini");
                      },
                      nullptr, nullptr},
        BetweenWrites{"ItsFolderMovedOutAndALinkInItsPlace",
                      [](const fs::path &r, const fs::path &out) {
                        fs::rename(Kv(r), out / "KV");
                        // Here the link stands one level higher: test.ini itself is an ordinary
                        // file, yet its folder leads outside, and the write is refused just the
                        // same.
                        fs::create_symlink(out / "KV", Kv(r));
                      },
                      nullptr, nullptr},
        BetweenWrites{"ItsFolderReplacedByAnother",
                      [](const fs::path &r, const fs::path &) {
                        // fs::path has no operator+, so the suffix is added to the string form.
                        fs::rename(Kv(r), Kv(r).string() + ".old");
                        fs::create_directories(Kv(r));
                        Text(Kv(r) / "test.ini", "[S]\r\nnew=1\r\n");
                      },
                      "drives/c/KV/test.ini", "[S]\r\nnew=1\r\nb=2\r\n"},
        BetweenWrites{"DriveCMappedElsewhere",
                      [](const fs::path &r, const fs::path &) {
                        fs::create_directories(r / "other" / "KV");
                        Text(r / "other" / "KV" / "test.ini", "[S]\r\nnew=1\r\n");
                        // Nothing changes at the old place, and the old file still exists; only
                        // the meaning of C: is new, so the write must follow the mapping.
                        w9x::Machine::Current().SetDrive('C', r / "other");
                      },
                      "other/KV/test.ini", "[S]\r\nnew=1\r\nb=2\r\n"}),
    [](const auto &info) { return std::string(info.param.what); });

// Arbitrary text: a write changes its own line only and every other line survives.
TEST_F(ProfileTest, ArbitraryFilesKeepEveryOtherLine) {
  // A fixed seed, used without a standard distribution, gives the same texts on each run, so a
  // failing round can be repeated.
  std::mt19937 rng(1234);
  // Made up of the characters that have a meaning in the format, a few letters that can spell
  // [abc] in mixed case, and two bytes outside printable ASCII.
  const std::string alphabet = "[]=;'\" \t\r\nabcAB\\/\x01\xff";
  for (int round = 0; round < 300; ++round) {
    std::string text;
    for (int i = 0, n = static_cast<int>(rng() % 120); i < n; ++i) text += alphabet[rng() % alphabet.size()];
    Write(text);
    // The alphabet has no k, e or y, so the key can't be in the text already and the write must
    // add a line in each round.
    const bool ok = Set("abc", "KEY", "v");
    ASSERT_TRUE(ok) << "round " << round;
    EXPECT_EQ(Get("ABC", "key"), "v") << "round " << round;
    // Every original line is still there, in order (line ends aside).
    std::string after = Slurp(Ini());
    // Each search starts where the last match ended, so lines that changed places would fail as
    // well as lines that were lost.
    size_t pos = 0;
    std::string line;
    // Runs one step past the text, so that a last line without a line end is checked too.
    for (size_t i = 0; i <= text.size(); ++i) {
      // Lines end with CR LF, LF or a lone CR.
      if (i == text.size() || text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
        // For CR LF the loop treats the CR as text and closes the line at the LF, so the CR has to
        // be taken off here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The file was rewritten with CR LF, so each line is looked for with that ending,
        // whichever one it had before.
        size_t at = after.find(line + "\r\n", pos);
        if (line.find("KEY") == std::string::npos && line.find("key") == std::string::npos) {
          ASSERT_NE(at, std::string::npos) << "round " << round << " lost line \"" << line << "\"";
          pos = at + line.size();
        }
        line.clear();
      } else {
        line += text[i];
      }
    }
  }
}

TEST_F(ProfileTest, LineEndsAreMadeCrLf) {
  Write("[S]\na=1\nb=2");  // LF only, no final line end
  // b=2 has no line end, so one must be added first; otherwise the new key would run into its
  // value.
  ASSERT_TRUE(Set("S", "c", "3"));
  EXPECT_EQ(Slurp(Ini()), "[S]\r\na=1\r\nb=2\r\nc=3\r\n");
  Write("[S]\r\na=1");  // CR LF, no final line end
  // The same with a file already in CR LF form, where only the last line end is missing.
  ASSERT_TRUE(Set("S", "b", "2"));
  EXPECT_EQ(Slurp(Ini()), "[S]\r\na=1\r\nb=2\r\n");
}

TEST_F(ProfileTest, FailedWriteLeavesTheFileAsItWas) {
  Write("[S]\r\na=1\r\n");
  ::chmod(Ini().c_str(), 0444);
  EXPECT_FALSE(Set("S", "b", "2"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Erasing changes the file too, so a read-only file refuses it just like a new value.
  EXPECT_FALSE(Set("S", nullptr, nullptr));
  EXPECT_EQ(Slurp(Ini()), "[S]\r\na=1\r\n");
  // Reading is still possible and shows the old keys, so the refused changes have not reached
  // later reads either.
  EXPECT_EQ(Keys("S"), std::vector<std::string>{"a"});
  ::chmod(Ini().c_str(), 0644);
  EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", "C:\\NODIR\\x.ini"));
  // A write creates a missing file but not a missing folder.
  EXPECT_FALSE(fs::exists(c_ / "NODIR"));
  EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", "Q:\\x.ini"));
}

TEST_F(ProfileTest, FullDiskLosesNothing) {
  ASSERT_TRUE(Set("S", "a", "1"));
  const std::string before = Slurp(Ini());
  {
    // The file has 10 bytes, so the limit of 13 lets an append begin but not finish. What was
    // written of it must be taken back, or a torn line would stay at the end. The limit lasts to
    // the end of the block.
    w9x::test::FileSizeLimit full(before.size() + 3);
    EXPECT_FALSE(Set("S", "b", "a value longer than the room left")) << "append";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    // Replacing a value rewrites the text, and the longer result doesn't fit either, so the old
    // contents must survive.
    EXPECT_FALSE(Set("S", "a", "changed, a longer value")) << "rewrite";
  }
  EXPECT_EQ(Slurp(Ini()), before);
  EXPECT_EQ(Keys("S"), std::vector<std::string>{"a"});
  EXPECT_EQ(Get("S", "a"), "1");
  // With the limit gone, the same key can be added; the failed tries must have left nothing that
  // disturbs this write.
  ASSERT_TRUE(Set("S", "b", "2"));
  EXPECT_EQ(Slurp(Ini()), "[S]\r\na=1\r\nb=2\r\n");
}

TEST_F(ProfileTest, LineBreaksCannotInjectLines) {
  Write("[S]\r\na=1\r\n");
  // Written as it is, the value would add a section of its own to the file, so the call is refused
  // and not cut short.
  EXPECT_FALSE(Set("S", "b", "2\r\n[Evil]\r\nx=1"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Section and key names are checked as well, and a lone LF or CR is enough, since either one
  // ends a line when the file is read.
  EXPECT_FALSE(Set("S\n", "b", "2"));
  EXPECT_FALSE(Set("S", "b\rc", "2"));
  EXPECT_EQ(Slurp(Ini()), "[S]\r\na=1\r\n");
}

TEST_F(ProfileTest, BareFileNameMeansTheWindowsFolder) {
  ASSERT_TRUE(WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", "C:\\WINDOWS\\KVZscr.scr", "system.ini"));
  EXPECT_EQ(Slurp(c_ / "WINDOWS" / "system.ini"), "[boot]\r\nSCRNSAVE.EXE=C:\\WINDOWS\\KVZscr.scr\r\n");
  // The calls without a file name work on win.ini in the same folder.
  ASSERT_TRUE(WriteProfileStringA("Desktop", "Wallpaper", "x.bmp"));
  EXPECT_EQ(Slurp(c_ / "WINDOWS" / "win.ini"), "[Desktop]\r\nWallpaper=x.bmp\r\n");
  char buf[32];
  EXPECT_EQ(GetProfileStringA("desktop", "wallpaper", "", buf, sizeof buf), 5u);
  EXPECT_EQ(GetProfileIntA("desktop", "missing", 7), 7u);
}

TEST_F(ProfileTest, Integers) {
  Write("[N]\r\na=42\r\nb=-5\r\nc=12abc\r\nd=abc\r\ne=\r\n");
  EXPECT_EQ(GetPrivateProfileIntA("N", "a", 0, kIni), 42u);
  EXPECT_EQ(static_cast<INT>(GetPrivateProfileIntA("N", "b", 0, kIni)), -5);
  EXPECT_EQ(GetPrivateProfileIntA("N", "c", 0, kIni), 12u);
  // The default stands in only for a missing key: a value without leading digits, or an empty one,
  // gives 0 and not 9.
  EXPECT_EQ(GetPrivateProfileIntA("N", "d", 9, kIni), 0u);
  EXPECT_EQ(GetPrivateProfileIntA("N", "e", 9, kIni), 0u);
  EXPECT_EQ(GetPrivateProfileIntA("N", "missing", 9, kIni), 9u);
}

TEST_F(ProfileTest, WriteWholeSection) {
  Write("[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
  // The list ends in two zeros: one is written in the literal, the other is the literal's own
  // terminator. The old lines of [A] are replaced, while its header keeps its place and its case.
  ASSERT_TRUE(WritePrivateProfileSectionA("a", "p=1\0q=2\0", kIni));
  // A section that doesn't exist yet is added at the end.
  ASSERT_TRUE(WritePrivateProfileSectionA("C", "r=3\0", kIni));
  EXPECT_EQ(Slurp(Ini()), "[A]\r\np=1\r\nq=2\r\n[B]\r\ny=2\r\n[C]\r\nr=3\r\n");
}

TEST_F(ProfileTest, HostFileAccess) {
  fs::path host = dir_ / "host.ini";
  // These functions take host paths directly, with no drive letters involved, but follow the same
  // rules for matching names.
  w9x::ini::Write(host, "Sec", "Key", "Value");
  w9x::ini::Write(host, "Sec", "Other", "2");
  EXPECT_EQ(w9x::ini::Read(host, "SEC", "key").value_or(""), "Value");
  EXPECT_EQ(w9x::ini::Keys(host, "sec"), (std::vector<std::string>{"Key", "Other"}));
  EXPECT_EQ(w9x::ini::Sections(host), std::vector<std::string>{"Sec"});
  // An empty optional erases the key, as a null value does in the Windows calls.
  w9x::ini::Write(host, "Sec", "Key", std::nullopt);
  EXPECT_FALSE(w9x::ini::Read(host, "Sec", "Key"));
  // Failures are thrown here, where the Windows calls return FALSE and set an error code. A
  // missing folder and an empty section name both count as failures.
  EXPECT_THROW(w9x::ini::Write(dir_ / "no" / "such.ini", "S", "k", "v"), w9x::Error);
  EXPECT_THROW(w9x::ini::Write(host, "", "k", "v"), w9x::Error);
}

}  // namespace
