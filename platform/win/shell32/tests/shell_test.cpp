// Explorer and ShellExecuteA: folders and addresses to the desktop's opener, programs as WinExec.
#include <fstream>
#include <sys/stat.h>

#include "w9x/testing.h"
#include "support/process_fixture.h"

namespace {

using proctest::ProcessTest;
using w9x::test::WaitUntil;

// Checks that folders, addresses and programs take the right way out of WinExec and ShellExecuteA.
// SetUp installs a shell script as the desktop's opener, which records its arguments in a log
// file, one to a line. Opened waits for that log, because the script runs as a separate process,
// and returns its text. The tests compare this text with the expected host path or address, or
// check the returned code where nothing should open.
class ShellTest : public ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so the failure has to be
    // checked here before its folders are used.
    if (HasFatalFailure()) return;
    // A stand-in opener that writes each argument on a line.
    opener_ = Outside("opener");
    log_ = Outside("opened");
    // The script writes to a .tmp file and then renames it, so that once the log exists it is
    // complete and Opened cannot read half of it.
    std::ofstream(opener_) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << log_.string()
                           << ".tmp\"\nmv \"" << log_.string() << ".tmp\" \"" << log_.string() << "\"\n";
    std::filesystem::permissions(opener_, std::filesystem::perms(0755));
    w9x::testing::SetDesktopOpener(opener_.c_str());
  }
  std::string Opened() {
    if (!WaitUntil([&] { return std::filesystem::exists(log_); })) return "<nothing opened>";
    return w9x::test::ReadHostFile(log_);
  }
  std::filesystem::path opener_, log_;
};

TEST_F(ShellTest, ExplorerOpensTheHostFolder) {
  std::filesystem::create_directories(C("My Pictures/Summer"));
  // The folder text is passed unquoted and may hold blanks.
  EXPECT_GT(WinExec("explorer C:\\my pictures\\summer", SW_SHOWNORMAL), 31u);
  EXPECT_EQ(Opened(), C("My Pictures/Summer").string() + "\n");
}

TEST_F(ShellTest, ExplorerWithoutSuchFolderOpensNothing) {
  EXPECT_EQ(WinExec("explorer C:\\Nowhere", SW_SHOWNORMAL), static_cast<UINT>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(WinExec("explorer C:\\..\\..\\..", SW_SHOWNORMAL) > 31, true);  // that is C:\ itself
  std::string opened = Opened();
  ASSERT_FALSE(opened.empty());
  // The last character is the newline the script adds. The comparison is by file identity, so a
  // different spelling of the same folder still passes.
  EXPECT_TRUE(std::filesystem::equivalent(opened.substr(0, opened.size() - 1), C(""))) << opened;
}

TEST_F(ShellTest, ExplorerWithoutAnOpenerFails) {
  std::filesystem::create_directories(C("Docs"));
  // A path that does not exist still counts as an override, so DesktopOpener returns it instead of
  // searching for xdg-open on the host.
  w9x::testing::SetDesktopOpener(Outside("no-such-opener").c_str());
  EXPECT_LE(WinExec("explorer C:\\Docs", SW_SHOWNORMAL), 31u);
}

TEST_F(ShellTest, AddressesGoOutAsOneArgument) {
  // The blank, the & and the $(id) would be split or expanded if a shell saw them; one unchanged
  // line in the log shows that none did.
  HINSTANCE r = ShellExecuteA(nullptr, "open", "http://example.org/a b?x=1&y=$(id)", nullptr, nullptr, SW_SHOWNORMAL);
  EXPECT_GT(reinterpret_cast<uintptr_t>(r), 32u);
  EXPECT_EQ(Opened(), "http://example.org/a b?x=1&y=$(id)\n");
}

TEST_F(ShellTest, AddressesWithControlCharactersAreRefused) {
  HINSTANCE r = ShellExecuteA(nullptr, "open", "https://example.org/\nsecond", nullptr, nullptr, SW_SHOWNORMAL);
  EXPECT_LE(reinterpret_cast<uintptr_t>(r), 32u);
  // No wait is needed, since the newline is refused before an opener is started.
  EXPECT_FALSE(std::filesystem::exists(log_));
}

TEST_F(ShellTest, ProgramsStartWithTheirParameters) {
  Install("WINDOWS/Tool.exe");
  auto report = Outside("report");
  std::string params = "/x --report " + report.string() + " --exit 0";
  HINSTANCE r = ShellExecuteA(nullptr, nullptr, "C:\\WINDOWS\\Tool.exe", params.c_str(), nullptr, SW_SHOWNORMAL);
  EXPECT_GT(reinterpret_cast<uintptr_t>(r), 32u);
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(report); }));
  EXPECT_EQ(ReportValue(w9x::test::ReadHostFile(report), "arg1"), "/x");
  EXPECT_EQ(reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, "open", "C:\\WINDOWS\\None.exe", nullptr, nullptr, 1)),
            static_cast<uintptr_t>(SE_ERR_FNF));
  // Tool.exe is installed, so the refusal here comes from the verb and not from a missing file.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, "print", "C:\\WINDOWS\\Tool.exe", nullptr, nullptr, 1)),
            static_cast<uintptr_t>(SE_ERR_NOASSOC));
}

TEST_F(ShellTest, FoldersOpenThroughTheOpener) {
  std::filesystem::create_directories(C("WINDOWS/Start Menu"));
  // The request is in capitals, but the opener must get the folder's name as the host spells it.
  HINSTANCE r = ShellExecuteA(nullptr, "open", "C:\\WINDOWS\\START MENU", nullptr, nullptr, SW_SHOWNORMAL);
  EXPECT_GT(reinterpret_cast<uintptr_t>(r), 32u);
  EXPECT_EQ(Opened(), C("WINDOWS/Start Menu").string() + "\n");
}

}  // namespace
