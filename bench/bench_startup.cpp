// Start-up of a program, process start to its first window shown and painted, side by side
// with a bare Qt window: what a program does at start before anything is seen. The time is
// the wall clock's (the child's work is not this process's CPU time).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "w9x/machine.h"
#include "testing/setup_machine.h"

extern char **environ;

namespace {

const std::string kBench = W9X_BUILD_DIR "/bench/";

// Starts a program and waits for it; false when it could not run or failed.
bool RunOnce(const std::string &path) {
  pid_t pid = 0;
  char *argv[] = {const_cast<char *>(path.c_str()), nullptr};
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The program ends at its measured point without closing its windows; their entries in the
// machine's window table are taken away between runs, so that every run starts as after a
// program that closed its windows.
void ForgetWindows(const std::filesystem::path &machine) {
  std::error_code ec;
  for (const auto &e : std::filesystem::directory_iterator(machine / "run" / "windows", ec))
    if (e.path().filename().string()[0] != '.') std::filesystem::remove(e.path(), ec);
}

void Measure(benchmark::State &state, const std::string &program, const std::filesystem::path &machine = {}) {
  for (auto _ : state) {
    if (!RunOnce(program)) {
      state.SkipWithError(("cannot run " + program).c_str());
      break;
    }
    if (!machine.empty()) {
      state.PauseTiming();
      ForgetWindows(machine);
      state.ResumeTiming();
    }
  }
}

w9x::TestMachine &Machine() {
  static w9x::TestMachine m;  // the program's forms read its machine
  return m;
}

void BM_StartUpBareQtWindow(benchmark::State &state) { Measure(state, kBench + "startup_bare_window"); }
BENCHMARK(BM_StartUpBareQtWindow)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_StartUpTessivarToShownSplash(benchmark::State &state) {
  Measure(state, kBench + "startup_tessivar_splash", Machine().Root());
}
BENCHMARK(BM_StartUpTessivarToShownSplash)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// Both programs in turn, run after run, so that a change in the machine's speed meanwhile
// weighs on both alike: the ratio is the figure.
void BM_StartUpSideBySide(benchmark::State &state) {
  const std::string bare = kBench + "startup_bare_window", tessivar = kBench + "startup_tessivar_splash";
  const std::filesystem::path machine = Machine().Root();
  double bareMs = 0, tessivarMs = 0;
  for (auto _ : state) {
    for (const auto &[program, total] : {std::pair{&bare, &bareMs}, std::pair{&tessivar, &tessivarMs}}) {
      auto start = std::chrono::steady_clock::now();
      if (!RunOnce(*program)) {
        state.SkipWithError(("cannot run " + *program).c_str());
        return;
      }
      *total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.PauseTiming();
    ForgetWindows(machine);
    state.ResumeTiming();
  }
  const double runs = double(state.iterations());
  state.counters["bare_ms"] = bareMs / runs;
  state.counters["tessivar_ms"] = tessivarMs / runs;
  state.counters["ratio"] = bareMs > 0 ? tessivarMs / bareMs : 0;
}
BENCHMARK(BM_StartUpSideBySide)->Unit(benchmark::kMillisecond)->MinTime(4.0)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
