// Without a display the programs say so in one line and end with a plain failure status,
// instead of the window system library's abort.
#include <gtest/gtest.h>

#include <sstream>

#include "testing/process.h"
#include "testing/setup_machine.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct NoDisplayCase {
  const char *name;
  const char *program;  // Windows path on the machine
  const char *display;  // nullptr: DISPLAY not set
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure output
// instead of its raw bytes.
void PrintTo(const NoDisplayCase &c, std::ostream *os) { *os << c.name; }

class NoDisplayTest : public ::testing::TestWithParam<NoDisplayCase> {};

// Blank lines are dropped, so the line count checked later covers only lines with text.
std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

// A display number nobody serves (no socket of that number).
std::string UnservedDisplay() {
  for (int n = 1999; n > 1000; --n)
    if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) return ":" + std::to_string(n);
  return ":1999";
}

TEST_P(NoDisplayTest, OneLineAndAStatusBelow128) {
  const NoDisplayCase &c = GetParam();
  w9x::TestMachine machine;
  w9x::test::Environment env;
  // All three are cleared first, so nothing from the surrounding session decides the case;
  // QT_QPA_PLATFORM in particular could select a Qt platform that needs no display at all.
  env.unset = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"};
  // Three cases: nullptr leaves DISPLAY unset, "" gives "DISPLAY=" (set but empty), and "unserved"
  // becomes a number such as ":1999".
  if (c.display) env.set.push_back("DISPLAY=" + (std::string(c.display) == "unserved" ? UnservedDisplay() : c.display));
  env.set.push_back("W9X_AUDIO=silent");
  auto r = w9x::test::Run(w9x::TestMachine::ToolProgram(), {"run", "--machine", machine.Root().string(), c.program},
                                 env, 60s);
  ASSERT_NE(r.status, -1) << "still running without a display:\n" << r.output;
  EXPECT_GT(r.status, 0) << r.output;
  // By the 128 + signal convention an abort (SIGABRT, 6) shows as 134, so a status from 1 to 127
  // means an ordinary exit with a failure.
  EXPECT_LT(r.status, 128) << r.output;
  std::vector<std::string> said;
  for (const auto &line : Lines(r.output))
    if (line.rfind("w9x run:", 0) != 0) said.push_back(line);  // the tool's own report of the end
  // Fatal, because the checks below index said[0].
  ASSERT_EQ(said.size(), 1u) << r.output;
  EXPECT_NE(said[0].find("no display found"), std::string::npos) << said[0];
  EXPECT_NE(said[0].find("DISPLAY"), std::string::npos) << said[0];
  EXPECT_NE(said[0].find("xvfb-run"), std::string::npos) << said[0];
  EXPECT_EQ(r.output.find("platform plugin"), std::string::npos) << r.output;
}

// The last argument names each case; GoogleTest accepts only unique names made of letters, digits
// and underscores there.
INSTANTIATE_TEST_SUITE_P(
    Programs, NoDisplayTest,
    ::testing::Values(NoDisplayCase{"TessivarWithoutDisplay", "C:\\Program Files\\Kestrove\\Vendrasil\\Tessivar.exe", nullptr},
                      NoDisplayCase{"TessivarEmptyDisplay", "C:\\Program Files\\Kestrove\\Vendrasil\\Tessivar.exe", ""},
                      NoDisplayCase{"TessivarUnservedDisplay", "C:\\Program Files\\Kestrove\\Vendrasil\\Tessivar.exe",
                                    "unserved"},
                      NoDisplayCase{"UninstallWithoutDisplay", "C:\\Program Files\\Kestrove\\Vendrasil\\Uninstall.exe",
                                    nullptr}),
    [](const ::testing::TestParamInfo<NoDisplayCase> &info) { return std::string(info.param.name); });

}  // namespace
