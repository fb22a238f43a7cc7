// Start-up of a program, process start to its first window shown and painted, side by side
// with a bare Qt window: what a program does at start before anything is seen. The time is
// the wall clock's (the child's work is not this process's CPU time).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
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

void Measure(benchmark::State &state, const std::string &program) {
  for (auto _ : state) {
    if (!RunOnce(program)) {
      state.SkipWithError(("cannot run " + program).c_str());
      break;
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
  Machine();
  Measure(state, kBench + "startup_tessivar_splash");
}
BENCHMARK(BM_StartUpTessivarToShownSplash)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
