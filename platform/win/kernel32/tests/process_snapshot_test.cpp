// The snapshot lists exactly this machine's live processes; termination ends only them.
#include <fstream>

#include <cstddef>

#include "w9x/machine.h"
#include "support/process_fixture.h"

extern char **environ;

namespace {

using proctest::ProcessTest;
using w9x::test::WaitUntil;

// Walks the whole list and returns pid and path pairs in the order the snapshot gives them.
std::vector<std::pair<DWORD, std::string>> Snapshot() {
  std::vector<std::pair<DWORD, std::string>> out;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  EXPECT_NE(snap, INVALID_HANDLE_VALUE);
  PROCESSENTRY32 e{};
  // The size must be set before the first call, which refuses a record of another size.
  e.dwSize = sizeof e;
  for (BOOL more = Process32First(snap, &e); more; more = Process32Next(snap, &e))
    out.emplace_back(e.th32ProcessID, e.szExeFile);
  // Tells a list that ran out from a walk that failed, also when it is empty. It is read before
  // CloseHandle, which may set an error of its own.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  CloseHandle(snap);
  return out;
}

class SnapshotTest : public ProcessTest {
 protected:
  // Returns the pid that the program wrote to its ready file, since WinExec's result is only a
  // success value. Without an --exit option the program keeps running, so it can be listed or
  // terminated afterwards.
  DWORD Start(const std::string &cmd) {
    auto ready = Outside("ready-" + std::to_string(++n_));
    std::string line = cmd + " --ready " + ready.string();
    EXPECT_GT(WinExec(line.c_str(), SW_SHOWNORMAL), 31u) << cmd;
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(ready); })) << cmd;
    return static_cast<DWORD>(std::stoul(w9x::test::ReadHostFile(ready)));
  }
  int n_ = 0;
};

// Nine fields of 4 bytes and a name of 260 make 296. A heap id of 8 bytes would be aligned to
// offset 16 and push the later fields along with it.
TEST(ProcessEntryTest, KeepsThe32BitLayout) {
  EXPECT_EQ(sizeof(PROCESSENTRY32), 296u);
  EXPECT_EQ(offsetof(PROCESSENTRY32, th32DefaultHeapID), 12u);
  EXPECT_EQ(offsetof(PROCESSENTRY32, th32ParentProcessID), 24u);
  EXPECT_EQ(offsetof(PROCESSENTRY32, dwFlags), 32u);
}

TEST_F(SnapshotTest, ListsMachineProcessesWithTheirWindowsPaths) {
  Install("WINDOWS/KVZscr.scr");
  Install("Program Files/Kestrove/Vendrasil/Tessivar.exe");
  // Typed in lower case, but listed below with the letters used on disk.
  DWORD a = Start("C:\\WINDOWS\\kvzscr.scr");
  DWORD b = Start("\"C:\\Program Files\\Kestrove\\Vendrasil\\Tessivar.exe\"");
  auto snap = Snapshot();
  ASSERT_EQ(snap.size(), 2u);
  EXPECT_EQ(snap[0], std::make_pair(a, std::string("C:\\WINDOWS\\KVZscr.scr")));
  EXPECT_EQ(snap[1], std::make_pair(b, std::string("C:\\Program Files\\Kestrove\\Vendrasil\\Tessivar.exe")));
}

TEST_F(SnapshotTest, RecordSizeIsChecked) {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32 e{};
  // Shorter than the 296 bytes of the real record.
  e.dwSize = 100;
  EXPECT_FALSE(Process32First(snap, &e));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_LENGTH));
  EXPECT_FALSE(Process32First(nullptr, &e));
  CloseHandle(snap);
}

TEST_F(SnapshotTest, EndedProcessesLeaveTheList) {
  Install("WINDOWS/Short.exe");
  char line[] = "C:\\WINDOWS\\Short.exe --exit 0";
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  ASSERT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
  // The process handle is still open here, so holding a handle must not keep an ended program in
  // the list.
  EXPECT_TRUE(Snapshot().empty());
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

TEST_F(SnapshotTest, AReusedPidIsNotTheRecordedProcess) {
  // A table entry whose start time does not match the live process of that pid is stale.
  auto dir = w9x::Machine::Current().RunDir() / "processes";
  std::filesystem::create_directories(dir);
  // The pid is the test's own and therefore alive, so only the recorded start time of 1 can give
  // the entry away.
  std::ofstream(dir / std::to_string(::getpid())) << "1\nC:\\WINDOWS\\Old.exe\n";
  EXPECT_TRUE(Snapshot().empty());
  // Taking the snapshot also deletes the stale entry's file.
  EXPECT_FALSE(std::filesystem::exists(dir / std::to_string(::getpid())));
}

TEST_F(SnapshotTest, TerminateEndsAMachineProcess) {
  Install("WINDOWS/KVZscr.scr");
  DWORD pid = Start("C:\\WINDOWS\\KVZscr.scr");
  HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, pid);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(TerminateProcess(h, 0));
  EXPECT_TRUE(CloseHandle(h));
  // The program may take a moment to go, so the list is polled instead of being checked once.
  EXPECT_TRUE(WaitUntil([&] { return !Listed(pid); }));
  EXPECT_TRUE(Snapshot().empty());
  // Gone: a second open fails.
  EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, pid), nullptr);
}

TEST_F(SnapshotTest, NeverTouchesAProcessOutsideTheMachine) {
  // A program started directly by the host, not by the machine (a plain host program: the test
  // program would end at once without a machine to run in).
  w9x::test::Process host("sleep", {"60"});
  const pid_t pid = host.Pid();
  EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The test itself and the host's first process are alive too, but neither belongs to the
  // machine.
  EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(::getpid())), nullptr);
  EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, 1), nullptr);
  // The refused opens must have left the host program running.
  EXPECT_TRUE(host.Running());
}

TEST_F(SnapshotTest, OpenWithoutTerminateAccessCannotTerminate) {
  Install("WINDOWS/KVZscr.scr");
  DWORD pid = Start("C:\\WINDOWS\\KVZscr.scr");
  HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
  ASSERT_NE(h, nullptr);
  // The rights asked for at the open stay with the handle: a query handle can't end the program,
  // and the pid stays listed.
  EXPECT_FALSE(TerminateProcess(h, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(Listed(pid));
  CloseHandle(h);
}

TEST_F(SnapshotTest, AMachineProgramStartedElsewhereRegistersItself) {
  // Started by the host with W9X_PROGRAM, as `w9x run` or a desktop launcher would.
  Install("WINDOWS/Self.exe");
  auto ready = Outside("self-ready");
  w9x::test::Process self(C("WINDOWS/Self.exe"), {"--ready", ready.string()}, OnlyTheMachine(), "Self.exe");
  const pid_t pid = self.Pid();
  // The ready file shows that the program is up, so its entry can be expected from here on.
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(ready); }));
  auto snap = Snapshot();
  ASSERT_EQ(snap.size(), 1u);
  EXPECT_EQ(snap[0], std::make_pair(static_cast<DWORD>(pid), std::string("C:\\WINDOWS\\Self.exe")));
  self.Kill();
}

// EXPECT_EXIT runs the block in a child process, so the changed environment doesn't reach the
// other tests. The child passes its result out as the exit code, and std::_Exit skips the cleanup
// handlers that belong to the test program.
TEST_F(SnapshotTest, TheCurrentProgramIsListedWhenItIsAMachineProgram) {
  // In a child of the test: it takes a machine program's name and sees itself.
  EXPECT_EXIT(
      {
        ::setenv("W9X_PROGRAM", "C:\\WINDOWS\\Me.exe", 1);
        auto snap = Snapshot();
        bool seen = snap.size() == 1 && snap[0].first == static_cast<DWORD>(::getpid()) &&
                    snap[0].second == "C:\\WINDOWS\\Me.exe";
        std::_Exit(seen ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
