// Profile answers as Windows 9x gives them where a careful caller can tell: line ends,
// padding, integer wrap-around, list truncation and error codes.
#include <fstream>
#include <sys/stat.h>

#include <cstring>
#include <functional>

#include "testing/machine_test.h"
#include "win/windows.h"

namespace fs = std::filesystem;
using w9x::test::MachineFilesTest;

namespace {

// The Windows name of the host file that Ini() returns; the two must stay in step, since tests
// write through one and read through the other.
constexpr const char *kIni = "C:\\KV\\c.ini";

class ProfileConformanceTest : public MachineFilesTest {
 protected:
  void SetUp() override {
    MachineFilesTest::SetUp();
    fs::create_directories(c_ / "KV");
  }
  fs::path Ini() const { return c_ / "KV" / "c.ini"; }
  // Binary mode matters: the tests are about exact line ends and zero bytes.
  void Write(const std::string &text) { std::ofstream(Ini(), std::ios::binary | std::ios::trunc) << text; }
  std::string Get(const char *section, const char *key) {
    char buf[256];
    DWORD n = GetPrivateProfileStringA(section, key, "<none>", buf, sizeof buf, kIni);
    return std::string(buf, n);
  }
  // Splits a list of zero-ended strings. For "x=1\0y=2\0" n is 8 and the steps start at 0 and 4;
  // the extra zero that ends the list isn't counted in n, so it adds no empty entry.
  static std::vector<std::string> List(const char *buf, DWORD n) {
    std::vector<std::string> out;
    for (DWORD i = 0; i < n; i += static_cast<DWORD>(std::strlen(buf + i)) + 1) out.emplace_back(buf + i);
    return out;
  }
  std::vector<std::string> Section(const char *name) {
    char buf[1024];
    return List(buf, GetPrivateProfileSectionA(name, buf, sizeof buf, kIni));
  }
};

TEST_F(ProfileConformanceTest, LoneCarriageReturnsEndLines) {
  Write("[A]\rx=1\ry=2\r[B]\rz=3\r");
  EXPECT_EQ(Get("A", "y"), "2");
  EXPECT_EQ(Get("B", "z"), "3");
  ASSERT_TRUE(WritePrivateProfileStringA("A", "w", "4", kIni));
  // One write turns each line end in the file into CR LF, and the new key goes to the end of [A],
  // before [B].
  EXPECT_EQ(Slurp(Ini()), "[A]\r\nx=1\r\ny=2\r\nw=4\r\n[B]\r\nz=3\r\n") << "one [A], made CR LF";
  Write("[A]\r\nx=1\r[B]\nz=3");  // mixed
  EXPECT_EQ(Get("A", "x"), "1");
  EXPECT_EQ(Get("B", "z"), "3");
}

TEST_F(ProfileConformanceTest, ZeroBytesAtTheEndAreNoEntry) {
  for (size_t zeros : {1, 3}) {
    // The zeros follow a complete line, so a reader that took them for text would list an extra
    // entry.
    Write(std::string("[A]\r\nx=1\r\n") + std::string(zeros, '\0'));
    EXPECT_EQ(Section("A"), std::vector<std::string>{"x=1"}) << zeros;
    char buf[64];
    // A null key asks for the names of the section's keys.
    EXPECT_EQ(List(buf, GetPrivateProfileStringA("A", nullptr, "", buf, sizeof buf, kIni)),
              std::vector<std::string>{"x"});
    ASSERT_TRUE(WritePrivateProfileStringA("A", "y", "2", kIni));
    // The write drops the zeros, so y directly follows x and nothing is left behind it.
    EXPECT_EQ(Slurp(Ini()), "[A]\r\nx=1\r\ny=2\r\n");
  }
}

struct IntCase {
  const char *text;
  UINT value;
};

void PrintTo(const IntCase &c, std::ostream *os) {
  *os << "{" << ::testing::PrintToString(std::string_view(c.text)) << ", " << c.value << "}";
}

// The base fixture brings no parameter, so WithParamInterface is added beside it. The other
// parameterized fixtures here are built the same way.
class ProfileIntTest : public ProfileConformanceTest, public ::testing::WithParamInterface<IntCase> {};

// Digits past 32 bits wrap around modulo 2^32; nothing clamps.
TEST_P(ProfileIntTest, WrapsModulo2To32) {
  Write(std::string("[N]\r\nv=") + GetParam().text + "\r\n");
  // The default of 7 is not the result of any row, so falling back to it would show.
  EXPECT_EQ(GetPrivateProfileIntA("N", "v", 7, kIni), GetParam().value) << GetParam().text;
}

// 99999999999 is 23 * 4294967296 + 1215752191, so the remainder is what comes back. A minus sign
// applies modulo 2^32 as well: -4294967297 gives the same 4294967295 as -1. Reading "+12x" stops
// at the x.
INSTANTIATE_TEST_SUITE_P(Values, ProfileIntTest,
                         ::testing::Values(IntCase{"4294967295", 4294967295u}, IntCase{"4294967296", 0u},
                                           IntCase{"4294967297", 1u}, IntCase{"99999999999", 1215752191u},
                                           IntCase{"-1", 4294967295u}, IntCase{"-4294967297", 4294967295u},
                                           IntCase{"2147483648", 2147483648u}, IntCase{"+12x", 12u}));

struct NamesCase {
  DWORD size, result;
  std::string content;  // the buffer's first `size` bytes
};

void PrintTo(const NamesCase &c, std::ostream *os) { *os << "{buffer " << c.size << ", returns " << c.result << "}"; }

class SectionNamesTest : public ProfileConformanceTest, public ::testing::WithParamInterface<NamesCase> {};

// 27 characters of names and zeros, 28 with the final zero: a buffer of exactly 28 is too small.
TEST_P(SectionNamesTest, TruncatesAnExactFit) {
  Write("[section1]\r\n[section2]\r\n[section3]\r\n");
  char buf[64];
  // The filler shows which bytes the call wrote: in the row of 29, the last byte must still be
  // '#'.
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(GetPrivateProfileSectionNamesA(buf, GetParam().size, kIni), GetParam().result);
  EXPECT_EQ(std::string(buf, GetParam().size), GetParam().content);
  // The byte just past the stated size must be untouched.
  EXPECT_EQ(buf[GetParam().size], '#');
}

// A list that is cut returns the size minus 2, leaving room for two zeros. With 28 the names are
// all there, yet the result is 26 and not 27; with 27 the last name loses its digit and the result
// is 25.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SectionNamesTest,
    ::testing::Values(NamesCase{29, 27, std::string("section1\0section2\0section3\0\0#", 29)},
                      NamesCase{28, 26, std::string("section1\0section2\0section3\0\0", 28)},
                      NamesCase{27, 25, std::string("section1\0section2\0section\0\0", 27)}));

// call gets the host folder behind C:\KV, so that a case can prepare its files there before it
// makes the Windows call.
struct ErrorCase {
  const char *what;
  std::function<BOOL(const fs::path &kv)> call;
  BOOL result;
  DWORD error;
};

void PrintTo(const ErrorCase &c, std::ostream *os) { *os << c.what; }

class ProfileErrorTest : public ProfileConformanceTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ProfileErrorTest, SetsWindowsCodes) {
  // A value that no case expects, so a call that sets no error code fails the check below.
  SetLastError(0xdeadbeef);
  EXPECT_EQ(GetParam().call(c_ / "KV"), GetParam().result) << GetParam().what;
  EXPECT_EQ(GetLastError(), GetParam().error) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ProfileErrorTest,
    ::testing::Values(
        ErrorCase{"read of a missing file",
                  [](const fs::path &) {
                    char b[8];
                    // The default is empty, so the count of copied characters is 0 and only the
                    // error code tells of the missing file.
                    return static_cast<BOOL>(GetPrivateProfileStringA("S", "k", "", b, sizeof b, "C:\\KV\\none.ini"));
                  },
                  0, ERROR_FILE_NOT_FOUND},
        ErrorCase{"section list of a missing file",
                  [](const fs::path &) {
                    char b[8];
                    return static_cast<BOOL>(GetPrivateProfileSectionNamesA(b, sizeof b, "C:\\KV\\none.ini"));
                  },
                  0, ERROR_FILE_NOT_FOUND},
        ErrorCase{"write without a section",
                  [](const fs::path &) { return WritePrivateProfileStringA(nullptr, "k", "v", kIni); }, FALSE,
                  ERROR_FILE_NOT_FOUND},
        ErrorCase{"write without a file name",
                  [](const fs::path &) { return WritePrivateProfileStringA("S", "k", "v", nullptr); }, FALSE,
                  ERROR_FILE_NOT_FOUND},
        ErrorCase{"write to an empty file name",
                  [](const fs::path &) { return WritePrivateProfileStringA("S", "k", "v", ""); }, FALSE,
                  ERROR_ACCESS_DENIED},
        ErrorCase{"write to a folder",
                  [](const fs::path &kv) {
                    // A folder takes the name that the write wants for its file.
                    fs::create_directories(kv / "folder.ini");
                    return WritePrivateProfileStringA("S", "k", "v", "C:\\KV\\folder.ini");
                  },
                  FALSE, ERROR_ACCESS_DENIED},
        ErrorCase{"write to a read-only file",
                  [](const fs::path &kv) {
                    // The file has to be created before its write permission is taken away.
                    std::ofstream(kv / "ro.ini") << "[S]\r\n";
                    ::chmod((kv / "ro.ini").c_str(), 0444);
                    return WritePrivateProfileStringA("S", "k", "v", "C:\\KV\\ro.ini");
                  },
                  FALSE, ERROR_ACCESS_DENIED}),
    [](const auto &info) {
      // gtest allows only letters, digits and underscores in these names, so "write to a read-only
      // file" becomes write_to_a_read_only_file.
      std::string n;
      // std::isalnum is undefined for negative values, which a plain char can have; hence the
      // cast.
      for (const char *p = info.param.what; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return n;
    });

}  // namespace
