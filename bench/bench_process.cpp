// Process and window services of the machine: snapshot walk, window lookup, message round trip,
// and starting a machine program.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "w9x/machine.h"
#include "w9x/process.h"
#include "w9x/windows.h"
#include "testing/setup_machine.h"
#include "win/windows.h"

namespace {

namespace fs = std::filesystem;

w9x::TestMachine::Options Bare() {
  w9x::TestMachine::Options o;
  o.install = false;
  return o;
}

// One machine for the run; at exit it ends its processes and goes away.
w9x::TestMachine &Machine() {
  static w9x::TestMachine m(Bare());
  return m;
}

// Brings the number of started savers up to n. The count is static and only grows, so a run with 8
// after one with 1 starts seven more, and a repeat with the same n starts none.
void StartSavers(int n) {
  static int started = 0;
  auto &m = Machine();
  if (started == 0) m.InstallProgram(w9x::TestMachine::TestProgram(), "C:\\WINDOWS\\KVZscr.scr");
  for (; started < n; ++started) WinExec("C:\\WINDOWS\\KVZscr.scr /p1", SW_SHOWNORMAL);
  // WinExec does not wait for the program to finish starting, so the walk is held back until at
  // least n processes are listed.
  w9x::TestMachine::WaitUntil([&] { return static_cast<int>(w9x::MachineProcesses().size()) >= n; });
}

void BM_SnapshotWalk(benchmark::State &state) {
  StartSavers(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 e{};
    // Process32First fails unless dwSize holds the structure's size.
    e.dwSize = sizeof e;
    int count = 0;
    for (BOOL more = Process32First(snap, &e); more; more = Process32Next(snap, &e)) ++count;
    CloseHandle(snap);
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_SnapshotWalk)->Arg(1)->Arg(8);

void BM_FindWindowAmong(benchmark::State &state) {
  Machine();
  static std::vector<HWND> windows;
  // Windows stay registered between runs, so only the shortfall is added. With 50, the title
  // sought is Window 49, the last one registered.
  while (windows.size() < static_cast<size_t>(state.range(0)))
    windows.push_back(w9x::RegisterTopLevelWindow("TForm", "Window " + std::to_string(windows.size())));
  std::string last = "Window " + std::to_string(state.range(0) - 1);
  for (auto _ : state) benchmark::DoNotOptimize(FindWindowA(nullptr, last.c_str()));
}
BENCHMARK(BM_FindWindowAmong)->Arg(1)->Arg(50);

void BM_PostAndPeek(benchmark::State &state) {
  Machine();
  static HWND h = w9x::RegisterTopLevelWindow("TForm", "Round trip");
  MSG m;
  for (auto _ : state) {
    // Each turn posts one message and takes one out, so the queue does not grow with the iteration
    // count.
    PostMessageA(h, WM_USER, 1, 2);
    benchmark::DoNotOptimize(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  }
}
BENCHMARK(BM_PostAndPeek);

void BM_StartAndWait(benchmark::State &state) {
  auto &m = Machine();
  m.InstallProgram(w9x::TestMachine::TestProgram(), "C:\\WINDOWS\\Quick.exe");
  for (auto _ : state) {
    // CreateProcessA may write to its command line, so each turn hands it a fresh writable array.
    char line[] = "C:\\WINDOWS\\Quick.exe --exit 0";
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi)) {
      state.SkipWithError("cannot start");
      break;
    }
    // Waiting for the exit puts the program's whole run in the figure; closing both handles keeps
    // them from piling up over the iterations.
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
}
BENCHMARK(BM_StartAndWait)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
