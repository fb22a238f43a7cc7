// Starting machine programs: the search order, arguments, formats, errors, exit codes.
#include <fstream>
#include <signal.h>
#include <sys/stat.h>

#include "w9x/process.h"
#include "w9x/testing.h"
#include "support/process_fixture.h"

namespace {

using proctest::ProcessTest;
using w9x::test::ReadHostFile;
using w9x::test::WaitUntil;

// The installed programs report on themselves: the tests read back from a host file what the
// started program saw as its path, arguments and current folder.
class WinExecTest : public ProcessTest {
 protected:
  // Starts cmd (with a report file appended) and returns the report, or "" when none came.
  std::string RunReporting(const std::string &cmd, UINT *result = nullptr) {
    // The counter gives each run in a test its own file, so a report from an earlier run can't end
    // the wait below.
    auto report = Outside("report-" + std::to_string(++count_));
    // The options go after the caller's own arguments, so arg1, arg2 and so on keep the numbers
    // they have in cmd.
    std::string line = cmd + " --report " + report.string() + " --exit 0";
    UINT r = WinExec(line.c_str(), SW_SHOWNORMAL);
    if (result) *result = r;
    // WinExec reports success by a value above 31; anything lower is an error code, and no report
    // will follow.
    if (r <= 31) return "";
    // WinExec does not wait for the program to finish, so the report is polled for. A start that
    // succeeds but yields nothing gives "<no report>", which differs from the "" of a refused
    // start.
    if (!WaitUntil([&] { return std::filesystem::exists(report); })) return "<no report>";
    return ReadHostFile(report);
  }
  int count_ = 0;
};

TEST_F(WinExecTest, AProgramStartsInItsStartersCurrentFolder) {
  Install("WINDOWS/KVZscr.scr");
  ASSERT_TRUE(CreateDirectoryA("C:\\SAVERS", nullptr));
  // The program is named by its full path, so this folder can't affect the search, only what the
  // child inherits.
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\SAVERS"));
  std::string report = RunReporting("C:\\WINDOWS\\KVZscr.scr");
  EXPECT_EQ(ReportValue(report, "cwd"), "C:\\SAVERS");
}

TEST_F(WinExecTest, StartsAProgramByFullPathWithItsArguments) {
  Install("WINDOWS/KVZscr.scr");
  UINT r = 0;
  std::string report = RunReporting("C:\\WINDOWS\\KVZscr.scr /p1234 \"two words\"", &r);
  EXPECT_GT(r, 31u);
  EXPECT_EQ(ReportValue(report, "program"), "C:\\WINDOWS\\KVZscr.scr");
  EXPECT_EQ(ReportValue(report, "arg1"), "/p1234");
  EXPECT_EQ(ReportValue(report, "arg2"), "two words");
}

TEST_F(WinExecTest, FindsAnyLetterCaseAndTheDoubledSeparator) {
  Install("Program Files/Kestrove/Vendrasil/Run.exe");
  // The path is typed in lower case with a doubled separator, yet the reported path has the
  // letters used on disk and single separators.
  std::string report = RunReporting("c:\\program files\\kestrove\\vendrasil\\\\run.exe /P");
  EXPECT_EQ(ReportValue(report, "program"), "C:\\Program Files\\Kestrove\\Vendrasil\\Run.exe");
  EXPECT_EQ(ReportValue(report, "arg1"), "/P");
}

TEST_F(WinExecTest, AddsExeToANameWithoutExtension) {
  Install("WINDOWS/Tool.exe");
  std::string report = RunReporting("C:\\WINDOWS\\Tool");
  EXPECT_EQ(ReportValue(report, "program"), "C:\\WINDOWS\\Tool.exe");
}

TEST_F(WinExecTest, SearchesProgramFolderThenCurrentThenSystemThenWindows) {
  // The same bare name in all four folders; each removal uncovers the next one.
  std::vector<std::pair<std::string, std::string>> places = {
      {"Apps/Me/Saver.scr", "C:\\Apps\\Me\\Saver.scr"},
      {"Work/Saver.scr", "C:\\Work\\Saver.scr"},
      {"WINDOWS/SYSTEM/Saver.scr", "C:\\WINDOWS\\SYSTEM\\Saver.scr"},
      {"WINDOWS/Saver.scr", "C:\\WINDOWS\\Saver.scr"},
  };
  for (const auto &p : places) Install(p.first);
  // The search's first folder is taken from this path, so it is C:\Apps\Me; no Caller.exe is
  // installed there.
  w9x::testing::SetModuleFileName("C:\\Apps\\Me\\Caller.exe");
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\Work"));
  // places is in the expected search order: the first pass must find the Apps copy, which is then
  // removed so that the next pass falls through to Work, and so on.
  for (const auto &p : places) {
    std::string report = RunReporting("Saver.scr");
    EXPECT_EQ(ReportValue(report, "program"), p.second);
    std::filesystem::remove(C(p.first));
  }
  UINT r = 0;
  RunReporting("Saver.scr", &r);
  // With the last copy gone the return value is the error code itself.
  EXPECT_EQ(r, static_cast<UINT>(ERROR_FILE_NOT_FOUND));
}

TEST_F(WinExecTest, TriesUnquotedBlanksFromTheShortestProgramOn) {
  // "C:\Program.exe" exists too and wins over "C:\Program Files\...": Windows' classic trap.
  Install("Program Files/K/run.exe");
  // The first reading is C:\Program, which finds nothing yet, so the search goes on to the longer
  // name ending in run.exe.
  std::string report = RunReporting("C:\\Program Files\\K\\run.exe /P");
  EXPECT_EQ(ReportValue(report, "program"), "C:\\Program Files\\K\\run.exe");
  Install("Program.exe");
  report = RunReporting("C:\\Program Files\\K\\run.exe /P");
  EXPECT_EQ(ReportValue(report, "program"), "C:\\Program.exe");
  // The program now ends at the first blank, so the rest of the old path turns into the first
  // argument.
  EXPECT_EQ(ReportValue(report, "arg1"), "Files\\K\\run.exe");
  // Quoted, the whole name is the program.
  report = RunReporting("\"C:\\Program Files\\K\\run.exe\" /P");
  EXPECT_EQ(ReportValue(report, "program"), "C:\\Program Files\\K\\run.exe");
}

TEST_F(WinExecTest, ErrorCodesAndNothingStarted) {
  std::filesystem::create_directories(C("Docs"));
  { std::ofstream(C("Docs/readme.exe")) << "MZ not a host program"; }
  // The file may be executed, so ERROR_BAD_FORMAT must come from its contents and not from its
  // permissions.
  std::filesystem::permissions(C("Docs/readme.exe"), std::filesystem::perms(0755));
  { std::ofstream(C("Docs/plain.exe")) << "#!/bin/sh\nexit 0\n"; }  // a script, but not executable
  // A missing file in a folder that exists and a missing folder or drive give different codes, and
  // the rows keep the two apart.
  struct Case {
    const char *cmd;
    UINT result;
  } cases[] = {
      {"C:\\Docs\\missing.exe", ERROR_FILE_NOT_FOUND},
      {"C:\\NoSuchFolder\\x.exe", ERROR_PATH_NOT_FOUND},
      {"C:\\Docs\\readme.exe", ERROR_BAD_FORMAT},
      {"C:\\Docs\\plain.exe", ERROR_BAD_FORMAT},
      {"C:\\Docs", ERROR_FILE_NOT_FOUND},  // a folder is no program
      {"", ERROR_FILE_NOT_FOUND},
      {"Z:\\x.exe", ERROR_PATH_NOT_FOUND},  // no such drive
      {"C:\\..\\..\\..\\bin\\true", ERROR_PATH_NOT_FOUND},  // never leaves the drives
  };
  for (const auto &c : cases) {
    EXPECT_EQ(WinExec(c.cmd, SW_SHOWNORMAL), c.result) << c.cmd;
  }
  // A null line gets the same code as an empty one.
  EXPECT_EQ(WinExec(nullptr, SW_SHOWNORMAL), static_cast<UINT>(ERROR_FILE_NOT_FOUND));
  // A refused start must not leave an entry in the machine's process list.
  EXPECT_TRUE(w9x::MachineProcesses().empty());
}

TEST_F(WinExecTest, NeverGoesThroughAShell) {
  Install("WINDOWS/KVZscr.scr");
  auto marker = Outside("shell-ran");
  // A shell would end the command at the semicolon, run touch and replace $(id) by its output.
  // Passed directly, the pieces arrive as plain arguments and the marker is never made.
  std::string report = RunReporting("C:\\WINDOWS\\KVZscr.scr ;touch " + marker.string() + " $(id) `id` |x");
  EXPECT_EQ(ReportValue(report, "arg1"), ";touch");
  EXPECT_EQ(ReportValue(report, "arg3"), "$(id)");
  EXPECT_EQ(ReportValue(report, "arg4"), "`id`");
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(WinExecTest, ChildCarriesItsMachineAndCommandLine) {
  Install("WINDOWS/KVZscr.scr");
  std::string report = RunReporting("C:\\WINDOWS\\KVZscr.scr /s");
  // Only a part is looked for, since the line also carries the options that RunReporting appends.
  EXPECT_NE(ReportValue(report, "cmdline").find("C:\\WINDOWS\\KVZscr.scr /s"), std::string::npos);
}

TEST_F(WinExecTest, CreateProcessWaitsAndGivesTheExitCode) {
  Install("WINDOWS/Seven.exe");
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessA takes a writable command line, hence an array and not a pointer to a literal.
  char line[] = "C:\\WINDOWS\\Seven.exe --exit 7";
  ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_GT(pi.dwProcessId, 0u);
  // The limit of ten seconds turns a hang into a failed check.
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 7u);
  // The caller owns both handles and closes each one; closing the thread's leaves the process
  // handle usable.
  EXPECT_TRUE(CloseHandle(pi.hThread));
  EXPECT_TRUE(CloseHandle(pi.hProcess));
  // The handle was closed just above, so a second close must be refused rather than succeed
  // quietly.
  EXPECT_FALSE(CloseHandle(pi.hProcess));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(WinExecTest, CreateProcessReportsFailure) {
  char line[] = "C:\\WINDOWS\\Nothing.exe";
  PROCESS_INFORMATION pi{};
  EXPECT_FALSE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(WinExecTest, ARunningChildStillActiveThenTerminatedWithItsCode) {
  Install("WINDOWS/Long.exe");
  char line[] = "C:\\WINDOWS\\Long.exe";
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  // Asking for the code of a running program succeeds and gives STILL_ACTIVE (259), so success
  // alone doesn't mean that the program has ended.
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  // A timeout of zero only polls.
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(TerminateProcess(pi.hProcess, 42));
  // Termination need not be complete when TerminateProcess returns, so the code is read after the
  // wait.
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 42u);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

}  // namespace

namespace {

TEST_F(WinExecTest, CreateProcessWithAnApplicationNameDoesNotSearch) {
  Install("WINDOWS/Named.exe");
  Install("Work/Named.exe");
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\Work"));
  auto report = Outside("named-report");
  std::string line = "Named.exe --report " + report.string() + " --exit 0";
  PROCESS_INFORMATION pi{};
  // A bare application name is the current folder's file, whatever the search order says.
  ASSERT_TRUE(CreateProcessA("Named.exe", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  // Waiting for the exit also makes sure that the report has been written before it is read.
  ASSERT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(ReportValue(ReadHostFile(report), "program"), "C:\\Work\\Named.exe");
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // No ".exe" is added to an application name.
  EXPECT_FALSE(CreateProcessA("C:\\WINDOWS\\Named", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              nullptr, &pi));
  // The line still starts with Named.exe, which exists in the current folder, so a failure here
  // shows that the line isn't used in place of a missing application name.
  EXPECT_FALSE(CreateProcessA("Other.exe", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
}

}  // namespace

namespace {

// With SIGCHLD ignored the system reaps the child itself: its code is lost, and that is said.
TEST_F(WinExecTest, ALostExitCodeIsAFailureNotZero) {
  Install("WINDOWS/Seven.exe");
  // old keeps the previous handling of SIGCHLD, which must be put back before the test can return.
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGCHLD, &ignore, &old);
  char line[] = "C:\\WINDOWS\\Seven.exe --exit 7";
  PROCESS_INFORMATION pi{};
  // Results are only collected until the signal is restored: a fatal check in between would return
  // early and leave SIGCHLD ignored for later tests.
  bool started = CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi);
  DWORD wait = started ? WaitForSingleObject(pi.hProcess, 10000) : WAIT_FAILED;
  // A value the program can't have returned, so the failure message shows whether the call wrote a
  // code.
  DWORD code = 12345;
  BOOL known = started ? GetExitCodeProcess(pi.hProcess, &code) : TRUE;
  ::sigaction(SIGCHLD, &old, nullptr);
  ASSERT_TRUE(started);
  EXPECT_EQ(wait, WAIT_OBJECT_0);
  EXPECT_FALSE(known) << "code " << code;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

}  // namespace
