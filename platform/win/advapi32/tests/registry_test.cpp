/*
 * Exercises the registry API from both sides: through its calls, and through the REGEDIT4 text
 * file that holds each root key. Tests either write by API and inspect the text, or put a new file
 * in place and expect the next call to see it. The fixture's small helpers create keys, set
 * strings and read them back as text, errors included, so that most checks become one comparison.
 * Later tests feed in damaged files, a write that cannot fit on disk and a second process, where
 * the file must come through without losing data.
 */
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <random>

#include "w9x/registry.h"
#include "testing/file_size_limit.h"
#include "testing/machine_test.h"
#include "win/windows.h"

namespace fs = std::filesystem;
using w9x::test::MachineFilesTest;

namespace {

class RegistryTest : public MachineFilesTest {
 protected:
  // The two roots live in separate files, so damage to one can be tested against the other.
  fs::path Hklm() const { return root_ / "registry" / "HKEY_LOCAL_MACHINE.reg"; }
  fs::path Hkcu() const { return root_ / "registry" / "HKEY_CURRENT_USER.reg"; }
  // Another program writing the hive: a new file put in place.
  void Replace(const fs::path &file, const std::string &text) {
    // The text goes to a sibling file that is then renamed over the hive, so a reader sees the old
    // content or the new, not a half-written mix. The stream is a temporary, closed at the end of
    // its statement; the data is therefore flushed before the rename.
    fs::path tmp = file;
    tmp += ".other";
    std::ofstream(tmp, std::ios::binary) << text;
    fs::rename(tmp, file);
  }
  // Opens the key if it exists already, and creates missing parents on the way. A failure is
  // recorded without stopping the test. The caller closes the handle.
  HKEY Create(HKEY root, const char *path) {
    HKEY k = nullptr;
    EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
    return k;
  }
  // Turns an error into text such as "<error 2>", so a test can compare a missing value and a
  // present one in the same way. A value larger than the 512-byte buffer also comes back as error
  // text.
  std::string String(HKEY k, const char *name) {
    char buf[512];
    DWORD size = sizeof buf, type = 0;
    LONG r = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE *>(buf), &size);
    if (r != ERROR_SUCCESS) return "<error " + std::to_string(r) + ">";
    // The stored size counts the terminating zero, which is dropped here: "2" is stored as 2 bytes
    // and returned as 1 character. A size of 0 gives an empty string instead of wrapping below
    // zero.
    return std::string(buf, size ? size - 1 : 0);
  }
  LONG SetString(HKEY k, const char *name, const std::string &v) {
    return RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(v.c_str()),
                          static_cast<DWORD>(v.size() + 1));
  }
};

// Pins the exact bytes of the file: CRLF line ends, a section for the parent key though it has no
// values, values in the order they were set, and doubled backslashes. The path may start with a
// backslash, and the key names keep the case they were created with.
TEST_F(RegistryTest, WritesReachTheFileInRegedit4Form) {
  HKEY k = Create(HKEY_LOCAL_MACHINE, "\\software\\Kestrove");
  ASSERT_EQ(SetString(k, "Kestrove Vendrasil", "C:\\Program Files\\Kestrove\\Vendrasil\\Tessivar.exe"), ERROR_SUCCESS);
  // The empty name is the key's default value, which the file writes as @ without quotes.
  ASSERT_EQ(SetString(k, "", "default \"quoted\""), ERROR_SUCCESS);
  // The file shows the number itself, 1234abcd, and not its bytes in memory order, which on a
  // little-endian machine would read cd,ab,34,12.
  DWORD n = 0x1234abcd;
  ASSERT_EQ(RegSetValueExA(k, "Count", 0, REG_DWORD, reinterpret_cast<BYTE *>(&n), 4), ERROR_SUCCESS);
  const BYTE bin[] = {0, 1, 0xfe, 0xff};
  ASSERT_EQ(RegSetValueExA(k, "Bin", 0, REG_BINARY, bin, sizeof bin), ERROR_SUCCESS);
  RegCloseKey(k);
  EXPECT_EQ(Slurp(Hklm()),
            "REGEDIT4\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\software]\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\software\\Kestrove]\r\n"
            "\"Kestrove Vendrasil\"=\"C:\\\\Program Files\\\\Kestrove\\\\Vendrasil\\\\Tessivar.exe\"\r\n"
            "@=\"default \\\"quoted\\\"\"\r\n"
            "\"Count\"=dword:1234abcd\r\n"
            "\"Bin\"=hex:00,01,fe,ff\r\n\r\n");
}

// Input and expected output are kept apart because a REG_SZ written without its zero comes back
// with one added.
struct TypedCase {
  DWORD type;
  std::vector<BYTE> data;  // what is written
  std::vector<BYTE> read;  // what comes back
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the same namespace as TypedCase. A type that is not in the chain prints as REG_NONE.
void PrintTo(const TypedCase &c, std::ostream *os) {
  const char *type = c.type == REG_SZ          ? "REG_SZ"
                     : c.type == REG_EXPAND_SZ ? "REG_EXPAND_SZ"
                     : c.type == REG_MULTI_SZ  ? "REG_MULTI_SZ"
                     : c.type == REG_DWORD     ? "REG_DWORD"
                     : c.type == REG_BINARY    ? "REG_BINARY"
                                               : "REG_NONE";
  *os << "{" << type << ", ";
  // Long data says no more by its bytes than by its length.
  if (c.data.size() > 16)
    *os << c.data.size() << " bytes";
  else
    *os << ::testing::PrintToString(std::string(c.data.begin(), c.data.end()));
  *os << "}";
}

class RegistryTypeTest : public RegistryTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(RegistryTypeTest, RoundTripThroughTheFile) {
  const auto &c = GetParam();
  HKEY k = Create(HKEY_CURRENT_USER, "Software\\Test");
  ASSERT_EQ(RegSetValueExA(k, "v", 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())), ERROR_SUCCESS);
  RegCloseKey(k);
  // Read back by a fresh parse of the file, as another program would.
  std::string text = Slurp(Hkcu());
  // The extra line end makes the content differ from what the API wrote, and the rename makes it
  // another file, so the values below have to come from the text and not from memory.
  Replace(Hkcu(), text + "\r\n");
  // Key and value are looked up in another case than they were written in, so each parameter also
  // checks that the parsed names ignore case.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\test", 0, KEY_READ, &k), ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  ASSERT_EQ(RegQueryValueExA(k, "V", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, c.type);
  // The call with a null buffer gave the size. For the empty REG_BINARY case this vector has no
  // bytes, and the second query must still succeed with size 0.
  std::vector<BYTE> buf(size);
  ASSERT_EQ(RegQueryValueExA(k, "V", nullptr, &type, buf.data(), &size), ERROR_SUCCESS);
  EXPECT_EQ(buf, c.read) << text;
  RegCloseKey(k);
}

// A plain literal converts to a string that ends at its first zero, so cases with zeros inside
// pass an explicit length: "emb\0edded\0" needs 10 to keep both of its zeros.
std::vector<BYTE> Bytes(const std::string &s) { return {s.begin(), s.end()}; }

// The cases cover what the text form could lose: quotes, backslashes, line ends and zeros inside
// strings, and data whose length does not suit its type. "no zero" goes in as 7 bytes and returns
// as 8, while the two-byte REG_DWORD must come back as two bytes, not padded to four.
INSTANTIATE_TEST_SUITE_P(
    Types, RegistryTypeTest,
    ::testing::Values(TypedCase{REG_SZ, Bytes(std::string("a\\b\"c\0", 7)), Bytes(std::string("a\\b\"c\0", 7))},
                      TypedCase{REG_SZ, Bytes("no zero"), Bytes(std::string("no zero\0", 8))},
                      TypedCase{REG_SZ, Bytes(std::string("two\r\nlines\0", 11)), Bytes(std::string("two\r\nlines\0", 11))},
                      TypedCase{REG_SZ, Bytes(std::string("emb\0edded\0", 10)), Bytes(std::string("emb\0edded\0", 10))},
                      TypedCase{REG_EXPAND_SZ, Bytes(std::string("%windir%\\x\0", 11)), Bytes(std::string("%windir%\\x\0", 11))},
                      TypedCase{REG_MULTI_SZ, Bytes(std::string("a\0bc\0\0", 6)), Bytes(std::string("a\0bc\0\0", 6))},
                      TypedCase{REG_DWORD, {1, 2, 3, 4}, {1, 2, 3, 4}},
                      TypedCase{REG_DWORD, {1, 2}, {1, 2}},
                      TypedCase{REG_BINARY, {}, {}},
                      TypedCase{REG_BINARY, std::vector<BYTE>(300, 0xab), std::vector<BYTE>(300, 0xab)},
                      TypedCase{REG_NONE, {9}, {9}}));

// At three characters a byte ("5a,"), 100 bytes need about 300 characters and cannot fit on one
// line. A broken line ends in a comma and a backslash, and the next one starts with two spaces.
TEST_F(RegistryTest, LongBinaryIsContinuedOverLines) {
  HKEY k = Create(HKEY_CURRENT_USER, "Long");
  std::vector<BYTE> data(100, 0x5a);
  ASSERT_EQ(RegSetValueExA(k, "Data", 0, REG_BINARY, data.data(), 100), ERROR_SUCCESS);
  RegCloseKey(k);
  std::string text = Slurp(Hkcu());
  EXPECT_NE(text.find(",\\\r\n  5a"), std::string::npos) << text;
  // Measures each line without its CRLF, so the limit of 80 includes the trailing backslash but
  // not the line end.
  for (size_t pos = 0, nl; (nl = text.find("\r\n", pos)) != std::string::npos; pos = nl + 2)
    EXPECT_LE(nl - pos, 80u);
}

TEST_F(RegistryTest, LongBinaryWithHexInItsNameReadsBack) {
  // The name holds "=hex" and a quote: only the data decides that a line goes on.
  const char *names[] = {"a=hex", "q\"=hex:", "=hex(3):"};
  std::vector<BYTE> data(100, 0x5a);
  HKEY k = Create(HKEY_CURRENT_USER, "Long");
  // Each value is long enough to be continued, so a reader that looked for "=hex" inside the
  // quoted name would join or split lines in the wrong place.
  for (const char *n : names) ASSERT_EQ(RegSetValueExA(k, n, 0, REG_BINARY, data.data(), 100), ERROR_SUCCESS);
  RegCloseKey(k);
  Replace(Hkcu(), Slurp(Hkcu()));  // a fresh parse, as another program would
  EXPECT_EQ(w9x::RegHiveProblem(HKEY_CURRENT_USER), std::nullopt);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Long", 0, KEY_READ, &k), ERROR_SUCCESS);
  for (const char *n : names) {
    // The buffer is larger than the 100 bytes stored, so cutting it to the returned size also
    // proves that the size is exact.
    std::vector<BYTE> buf(200);
    DWORD type = 0, size = DWORD(buf.size());
    ASSERT_EQ(RegQueryValueExA(k, n, nullptr, &type, buf.data(), &size), ERROR_SUCCESS) << n;
    buf.resize(size);
    EXPECT_EQ(type, DWORD(REG_BINARY)) << n;
    EXPECT_EQ(buf, data) << n;
  }
  RegCloseKey(k);
}

TEST_F(RegistryTest, NamesIgnoreCaseKeepTheirCaseAndOrder) {
  HKEY k = Create(HKEY_LOCAL_MACHINE, "Software\\Order");
  for (const char *v : {"Zeta", "alpha", "Mid"}) SetString(k, v, v);
  // Matches the existing "alpha": the data changes, but the value keeps its first spelling and its
  // place between Zeta and Mid. The same holds for opening "SECOND" below.
  SetString(k, "ALPHA", "changed");
  for (const char *s : {"Second", "first"}) {
    HKEY sub = Create(k, s);
    RegCloseKey(sub);
  }
  HKEY again = Create(k, "SECOND");
  RegCloseKey(again);
  char name[64];
  std::vector<std::string> values, keys;
  for (DWORD i = 0;; ++i) {
    // The count is both input and output: the call replaces the buffer size with the length of the
    // name. It has to be set again on each pass, or the next longer name would not fit.
    DWORD cch = sizeof name;
    if (RegEnumValueA(k, i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    values.push_back(name);
  }
  for (DWORD i = 0;; ++i) {
    DWORD cch = sizeof name;
    if (RegEnumKeyExA(k, i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    keys.push_back(name);
  }
  EXPECT_EQ(values, (std::vector<std::string>{"Zeta", "alpha", "Mid"}));
  EXPECT_EQ(keys, (std::vector<std::string>{"Second", "first"}));
  EXPECT_EQ(String(k, "Alpha"), "changed");
  DWORD subKeys = 0, maxSub = 0, vals = 0, maxName = 0, maxData = 0;
  // Name lengths leave out the terminating zero and data lengths include it: "Second" gives 6,
  // "alpha" gives 5, and "changed" with its zero gives 8.
  ASSERT_EQ(RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr, &vals, &maxName, &maxData,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 2u);
  EXPECT_EQ(maxSub, 6u);
  EXPECT_EQ(vals, 3u);
  EXPECT_EQ(maxName, 5u);
  EXPECT_EQ(maxData, 8u);
  // "Zeta" needs 5 characters with its zero, so 3 are too few. The check after it uses index 2,
  // one past the two subkeys, which is how a caller learns that the list has ended.
  DWORD cch = 3;
  EXPECT_EQ(RegEnumValueA(k, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  cch = sizeof name;
  EXPECT_EQ(RegEnumKeyExA(k, 2, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  RegCloseKey(k);
}

// Walks through the size protocol of a query. With no buffer it reports the needed size, with a
// short buffer it fails but still reports it, and a buffer without a size is refused. The path has
// 22 characters, so 23 bytes with the zero.
TEST_F(RegistryTest, QueryBufferRules) {
  HKEY k = Create(HKEY_CURRENT_USER, "Control Panel\\Desktop");
  SetString(k, "Wallpaper", "C:\\WINDOWS\\KVZWall.bmp");
  DWORD size = 0, type = 0;
  EXPECT_EQ(RegQueryValueExA(k, "wallpaper", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 23u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  BYTE small[4];
  size = sizeof small;
  EXPECT_EQ(RegQueryValueExA(k, "wallpaper", nullptr, &type, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 23u);
  EXPECT_EQ(RegQueryValueExA(k, "wallpaper", nullptr, &type, small, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExA(k, "missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  // A null name asks for the default value, which this key does not have.
  EXPECT_EQ(RegQueryValueExA(k, nullptr, nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValueA(k, "WALLPAPER"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(k, "WALLPAPER"), ERROR_FILE_NOT_FOUND);
  // An empty value read into a buffer: nothing copied, size 0.
  ASSERT_EQ(RegSetValueExA(k, "Empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
  size = sizeof small;
  EXPECT_EQ(RegQueryValueExA(k, "Empty", nullptr, &type, small, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 0u);
  RegCloseKey(k);
  // A second close must be noticed and refused, not treated as success.
  EXPECT_EQ(RegCloseKey(k), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, OpenAndCreate) {
  HKEY k;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Missing", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
  DWORD disp = 0;
  // One call creates both A and B. The disposition tells a new key from one that was there, and
  // the repeat in lower case must find the same key.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\A\\B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, &disp),
            ERROR_SUCCESS);
  EXPECT_EQ(disp, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  RegCloseKey(k);
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "software\\a\\b", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, &disp),
            ERROR_SUCCESS);
  EXPECT_EQ(disp, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  RegCloseKey(k);
  // HKEY_USERS is refused as a handle, whereas HKEY_CLASSES_ROOT is accepted but has no key behind
  // it until something is created there.
  EXPECT_EQ(RegOpenKeyExA(HKEY_USERS, "x", 0, KEY_READ, &k), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
  // HKEY_CLASSES_ROOT is a view of Software\Classes in the local machine hive, so a key made
  // through one path must open through the other.
  HKEY cls = Create(HKEY_CLASSES_ROOT, ".bmp");
  RegCloseKey(cls);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.BMP", 0, KEY_READ, &k), ERROR_SUCCESS);
  RegCloseKey(k);
}

TEST_F(RegistryTest, DeleteKeyTakesEverythingUnderIt) {
  HKEY k = Create(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KestroveVendrasil\\Deep");
  SetString(k, "x", "y");
  HKEY parent = Create(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
  EXPECT_EQ(RegDeleteKeyA(parent, "kestrovevendrasil"), ERROR_SUCCESS);
  // The handle to the deepest key outlives the deletion two levels above it. Using it gives
  // ERROR_KEY_DELETED, distinct from a missing value, and it still has to be closed.
  EXPECT_EQ(String(k, "x"), "<error " + std::to_string(ERROR_KEY_DELETED) + ">");
  EXPECT_EQ(RegDeleteKeyA(parent, "kestrovevendrasil"), ERROR_FILE_NOT_FOUND);
  // An empty name would mean the parent itself, so it is refused instead of deleting the key the
  // handle stands for.
  EXPECT_EQ(RegDeleteKeyA(parent, ""), ERROR_BADKEY);
  EXPECT_EQ(Slurp(Hklm()).find("KestroveVendrasil"), std::string::npos);
  RegCloseKey(k);
  RegCloseKey(parent);
}

// The handle is opened before the file is replaced and used after it, so open handles must follow
// their key into the newly read content.
TEST_F(RegistryTest, ReReadsWhenAnotherProgramWrote) {
  HKEY k = Create(HKEY_LOCAL_MACHINE, "Software\\Kestrove");
  SetString(k, "Mine", "1");
  Replace(Hklm(),
          "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Kestrove]\r\n\"Mine\"=\"1\"\r\n\"Theirs\"=\"2\"\r\n");
  EXPECT_EQ(String(k, "Theirs"), "2");
  SetString(k, "Third", "3");  // a change on top keeps theirs
  std::string text = Slurp(Hklm());
  EXPECT_NE(text.find("\"Theirs\"=\"2\""), std::string::npos);
  EXPECT_NE(text.find("\"Third\"=\"3\""), std::string::npos);
  RegCloseKey(k);
}

TEST_F(RegistryTest, TwoProcessesKeepEachOthersValues) {
  HKEY k = Create(HKEY_CURRENT_USER, "Software\\Shared");
  SetString(k, "parent", "1");
  pid_t pid = ::fork();
  // The child has its own copy of the parent's memory and handle. _exit stops it at once, so it
  // does not go on through the rest of the tests or run exit handlers, and its exit code carries
  // the result that an EXPECT in the child could not pass back.
  if (pid == 0) ::_exit(SetString(k, "child", "2") == ERROR_SUCCESS ? 0 : 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The parent's memory still dates from before the child wrote. Writing it out unchanged would
  // drop "child", so the newer file has to be read before this value is added.
  SetString(k, "parent2", "3");
  EXPECT_EQ(String(k, "child"), "2");
  std::string text = Slurp(Hkcu());
  for (const char *line : {"\"parent\"=\"1\"", "\"child\"=\"2\"", "\"parent2\"=\"3\""})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in " << text;
  RegCloseKey(k);
}

// The reader must accept more than the writer produces: bare LF line ends, comments, spaces around
// the equals sign, deeper indentation on a continued line and upper-case hex digits. The number
// 0000000A is read as 10.
TEST_F(RegistryTest, ReadsHandWrittenFiles) {
  Replace(Hkcu(),
          "REGEDIT4\n\n; a comment\n[HKEY_CURRENT_USER\\Software\\Hand]\n@=\"def\"\n\"A\" = \"spaced\"\n"
          "\"Hex\"=hex:01,02,\\\n   03\n\"Num\"=dword:0000000A\n");
  HKEY k;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Hand", 0, KEY_READ, &k), ERROR_SUCCESS);
  EXPECT_EQ(String(k, ""), "def");
  EXPECT_EQ(String(k, "a"), "spaced");
  BYTE buf[8];
  DWORD size = sizeof buf, type;
  ASSERT_EQ(RegQueryValueExA(k, "hex", nullptr, &type, buf, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(buf[2], 3);
  DWORD n = 0;
  size = 4;
  ASSERT_EQ(RegQueryValueExA(k, "num", nullptr, &type, reinterpret_cast<BYTE *>(&n), &size), ERROR_SUCCESS);
  EXPECT_EQ(n, 10u);
  RegCloseKey(k);
}

// The line is the one the report must name, counted from 1 with blank lines included.
struct DamageCase {
  const char *text;
  int line;
};

void PrintTo(const DamageCase &c, std::ostream *os) {
  *os << "{" << ::testing::PrintToString(std::string_view(c.text)) << ", line " << c.line << "}";
}

class DamagedHiveTest : public RegistryTest, public ::testing::WithParamInterface<DamageCase> {};

// A damaged hive fails on open and on create alike, and the create matters most, because a
// successful one would write the file anew and lose the user's text. The report has to contain
// path, line and colon, as in "HKEY_LOCAL_MACHINE.reg:3:".
TEST_P(DamagedHiveTest, IsReportedAndNeverRewritten) {
  Replace(Hklm(), GetParam().text);
  HKEY k;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &k), ERROR_BADDB);
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_BADDB);
  auto problem = w9x::RegHiveProblem(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->find(Hklm().string() + ":" + std::to_string(GetParam().line) + ":"), std::string::npos)
      << *problem;
  EXPECT_EQ(Slurp(Hklm()), GetParam().text);
  // The damage stays within its own hive: the other root has no problem to report, and calls
  // outside the registry go on working.
  EXPECT_FALSE(w9x::RegHiveProblem(HKEY_CURRENT_USER));
  char buf[MAX_PATH];
  GetWindowsDirectoryA(buf, sizeof buf);
  EXPECT_STREQ(buf, "C:\\WINDOWS");
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedHiveTest,
    ::testing::Values(DamageCase{"REGEDIT5\r\n", 1}, DamageCase{"", 1},
                      DamageCase{"REGEDIT4\r\n\r\n\"early\"=\"value\"\r\n", 3},
                      DamageCase{"REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n\"a\"=\"unterminated\r\n", 4},
                      DamageCase{"REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n", 3},
                      DamageCase{"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\S]\r\n\"a\"=dword:xyz\r\n", 3},
                      DamageCase{"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\S]\r\n\"a\"=hex:1,2,zz\r\n", 3},
                      DamageCase{"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\S]\r\n\"a\"=\"bad \\n escape\"\r\n", 3},
                      DamageCase{"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\S\r\n", 2},
                      DamageCase{"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\S]\r\njunk\r\n", 3}));

// Damaged variants of a good hive: each is either refused with a line number and
// left alone, or read and then written back in a form that reads the same.
TEST_F(RegistryTest, ArbitraryDamageIsRefusedOrRoundTrips) {
  // Holds one of each form the reader knows, including escapes, a continued line and a typed hex
  // value, so that random edits can hit any of them.
  const std::string good =
      "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\A]\r\n\"s\"=\"x\\\\y\\\"z\"\r\n@=\"d\"\r\n"
      "\"n\"=dword:00000010\r\n\"b\"=hex:01,02,\\\r\n  03\r\n\"e\"=hex(2):41,00\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\A\\B]\r\n\r\n";
  const std::string noise = "[]\\\"=@:,-;\r\n hexdword(0a";
  // The seed is fixed and the numbers are taken with a plain remainder, so a failing round number
  // gives the same text on each run.
  std::mt19937 rng(99);
  for (int round = 0; round < 300; ++round) {
    std::string text = good;
    for (int edits = 1 + static_cast<int>(rng() % 4); edits > 0; --edits) {
      // The position may equal the length, which is valid for an insertion at the end but not for
      // an erase; hence the second test in the condition below.
      size_t at = rng() % (text.size() + 1);
      if (rng() % 2 && at < text.size())
        text.erase(at, 1 + rng() % 3);
      else
        text.insert(at, 1, noise[rng() % noise.size()]);
    }
    Replace(Hklm(), text);
    HKEY k;
    // Creating a key makes the call both read the damaged text and write the result, so one call
    // leads to either outcome.
    LONG r = RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Probe", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
    if (r == ERROR_BADDB) {
      auto problem = w9x::RegHiveProblem(HKEY_LOCAL_MACHINE);
      ASSERT_TRUE(problem) << "round " << round;
      EXPECT_NE(problem->find(".reg:"), std::string::npos) << *problem;
      EXPECT_EQ(Slurp(Hklm()), text) << "round " << round;
      continue;
    }
    ASSERT_EQ(r, ERROR_SUCCESS) << "round " << round;
    RegCloseKey(k);
    // What was written reads back as the same text when written again.
    std::string written = Slurp(Hklm());
    Replace(Hklm(), written);
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Probe", 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS)
        << "round " << round << "\n" << written;
    // Adding and removing a value forces the hive to be written again with nothing changed in the
    // end. Any difference from the earlier text would mean that the writer's output is not read
    // back as it was meant.
    ASSERT_EQ(SetString(k, "tmp", "1"), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValueA(k, "tmp"), ERROR_SUCCESS);
    RegCloseKey(k);
    EXPECT_EQ(Slurp(Hklm()), written) << "round " << round;
  }
}

// The error must not stick: once a good file is in place, the next call reads it without a
// restart.
TEST_F(RegistryTest, MendedHiveWorksAgain) {
  Replace(Hklm(), "garbage\r\n");
  HKEY k;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "", 0, KEY_READ, &k), ERROR_BADDB);
  Replace(Hklm(), "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n");
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software", 0, KEY_READ, &k), ERROR_SUCCESS);
  RegCloseKey(k);
}

TEST_F(RegistryTest, FailedWriteReportsAndKeepsTheFile) {
  HKEY k = Create(HKEY_LOCAL_MACHINE, "Software\\Keep");
  SetString(k, "a", "1");
  std::string before = Slurp(Hklm());
  {
    // The new line "b"="2" with its CRLF takes 9 bytes, so 4 spare bytes are too few and the write
    // has to fail partway. The block limits this to a single call, since the same write must
    // succeed afterwards.
    w9x::test::FileSizeLimit full(before.size() + 4);
    EXPECT_EQ(SetString(k, "b", "2"), ERROR_CANTWRITE);
  }
  EXPECT_EQ(Slurp(Hklm()), before);
  // Error 2 is ERROR_FILE_NOT_FOUND: the value that could not be saved must not remain visible in
  // memory either.
  EXPECT_EQ(String(k, "b"), "<error 2>") << "memory follows the file";
  EXPECT_EQ(SetString(k, "b", "2"), ERROR_SUCCESS);
  EXPECT_EQ(String(k, "b"), "2");
  RegCloseKey(k);
}

TEST_F(RegistryTest, HostHelpers) {
  // Reading a missing key gives an empty result, while writing creates the key. A value that is
  // there but has a numeric type also reads as empty, as checked further down.
  EXPECT_FALSE(w9x::RegReadString(HKEY_CURRENT_USER, "Software\\X", "v"));
  EXPECT_TRUE(w9x::RegWriteString(HKEY_CURRENT_USER, "Software\\X", "v", "text"));
  EXPECT_EQ(w9x::RegReadString(HKEY_CURRENT_USER, "software\\x", "V").value_or(""), "text");
  HKEY k = Create(HKEY_CURRENT_USER, "Software\\X");
  DWORD n = 5;
  RegSetValueExA(k, "num", 0, REG_DWORD, reinterpret_cast<BYTE *>(&n), 4);
  RegCloseKey(k);
  EXPECT_FALSE(w9x::RegReadString(HKEY_CURRENT_USER, "Software\\X", "num")) << "not a string";
  EXPECT_EQ(RegSetValueExA(k, "bad\nname", 0, REG_DWORD, reinterpret_cast<BYTE *>(&n), 4), ERROR_INVALID_PARAMETER);
}

}  // namespace
