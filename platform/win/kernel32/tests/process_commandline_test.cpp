// Reading command lines the way Windows and its C run-time do.
#include <gtest/gtest.h>

#include "w9x/process.h"
#include "win/process.h"

namespace {

using Args = std::vector<std::string>;

// An empty args list means no argument at all, while {""} means one argument that is empty; the
// table holds both.
struct SplitCase {
  const char *text;
  Args args;
};

void PrintTo(const SplitCase &c, std::ostream *os) { *os << ::testing::PrintToString(std::string_view(c.text)); }

class SplitArgumentsTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitArgumentsTest, SplitsAsTheCRuntime) { EXPECT_EQ(w9x::SplitArguments(GetParam().text), GetParam().args); }

// The row a\\\"b has three backslashes, 2n+1 with n = 1: one backslash stays and the quote becomes
// plain text.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitArgumentsTest,
    ::testing::Values(SplitCase{"", {}}, SplitCase{"   \t ", {}}, SplitCase{"/p123", {"/p123"}},
                      SplitCase{"a  b\tc", {"a", "b", "c"}},
                      SplitCase{"\"C:\\My Pictures\\x.bmp\" /s", {"C:\\My Pictures\\x.bmp", "/s"}},
                      SplitCase{"a\"b c\"d", {"ab cd"}},
                      // backslashes are plain unless a quote follows
                      SplitCase{"C:\\WINDOWS\\ C:\\x\\\\y", {"C:\\WINDOWS\\", "C:\\x\\\\y"}},
                      SplitCase{"a\\\\\"b c\"", {"a\\b c"}},      // 2n + quote: n, and quoting
                      SplitCase{"a\\\"b", {"a\"b"}},              // 2n+1 + quote: n and a quote
                      SplitCase{"a\\\\\\\"b", {"a\\\"b"}},
                      SplitCase{"\"a\"\"b\" c", {"a\"b", "c"}},   // "" inside quotes
                      SplitCase{"\"\"", {""}},                    // an empty quoted argument
                      SplitCase{"\"open end", {"open end"}}));

// No quoted form is fixed here: whatever QuoteArgument writes must come back from SplitArguments
// as the same single argument.
TEST(QuoteArgumentTest, RoundTripsThroughTheSplit) {
  for (std::string arg : {"plain", "", "two words", "C:\\Program Files\\", "say \"hi\"", "a\\\\\"b", "tab\there",
                          "trailing\\\\", "\\\"", "/p 42"}) {
    // With prog in front, an empty arg must still appear as the second piece; written without
    // quotes it would vanish and the size would be 1.
    std::string line = "prog " + w9x::QuoteArgument(arg);
    Args got = w9x::SplitArguments(line);
    ASSERT_EQ(got.size(), 2u) << line;
    EXPECT_EQ(got[1], arg) << line;
  }
}

// readings pairs a program name with the argument text left over, in the order the candidates must
// come.
struct CandidateCase {
  const char *line;
  std::vector<std::pair<std::string, std::string>> readings;
};

void PrintTo(const CandidateCase &c, std::ostream *os) { *os << ::testing::PrintToString(std::string_view(c.line)); }

class CandidatesTest : public ::testing::TestWithParam<CandidateCase> {};

TEST_P(CandidatesTest, ReadsShortestProgramFirst) {
  auto got = w9x::CommandLineCandidates(GetParam().line);
  // Fatal, because the loop below indexes readings by the size of got.
  ASSERT_EQ(got.size(), GetParam().readings.size()) << GetParam().line;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].program, GetParam().readings[i].first) << GetParam().line << " #" << i;
    EXPECT_EQ(got[i].arguments, GetParam().readings[i].second) << GetParam().line << " #" << i;
  }
}

// Without quotes, each run of blanks inside the line may end the program name, so two runs give
// three readings. In "x.scr  /p  7 " the closing blank adds no reading: it stays in the leftover
// arguments but is cut from the longest program name. An opening quote leaves one reading, even
// when it never closes.
INSTANTIATE_TEST_SUITE_P(
    Table, CandidatesTest,
    ::testing::Values(
        CandidateCase{"", {}}, CandidateCase{"   ", {}}, CandidateCase{"notepad", {{"notepad", ""}}},
        CandidateCase{"  KVZscr.scr /p1234", {{"KVZscr.scr", "/p1234"}, {"KVZscr.scr /p1234", ""}}},
        CandidateCase{"C:\\Program Files\\K\\run.exe /P",
                      {{"C:\\Program", "Files\\K\\run.exe /P"},
                       {"C:\\Program Files\\K\\run.exe", "/P"},
                       {"C:\\Program Files\\K\\run.exe /P", ""}}},
        CandidateCase{"\"C:\\Program Files\\K\\run.exe\" /P", {{"C:\\Program Files\\K\\run.exe", "/P"}}},
        CandidateCase{"\"C:\\a b\\x.scr\"", {{"C:\\a b\\x.scr", ""}}},
        CandidateCase{"x.scr  /p  7 ", {{"x.scr", "/p  7 "}, {"x.scr  /p", "7 "}, {"x.scr  /p  7", ""}}},
        CandidateCase{"\"unclosed name", {{"unclosed name", ""}}}));

}  // namespace
