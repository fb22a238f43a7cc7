// Path look-up figures: deleting every file of a 20,000-file folder by names in the
// file's own letter case, and by names in another case (each a case-miss look-up).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/temp_machine.h"
#include "win/windows.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 20000;

// One instance, held by Shared(), serves both benchmarks. The machine must stay declared before
// folder, whose initializer calls machine.C().
struct Fixture {
  w9x::test::TempMachine machine;
  fs::path folder = machine.C() / "Pictures";
  static std::string Name(int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "Photo%05d.jpg", i);
    return buf;
  }
  void Fill() {
    fs::create_directories(folder);
    // Each temporary stream closes its file at the end of the statement, so none is still open
    // when the deletes begin.
    for (int i = 0; i < kFiles; ++i) std::ofstream(folder / Name(i)) << "x";
  }
};

Fixture &Shared() {
  static Fixture f;
  return f;
}

void DeleteAll(benchmark::State &state, bool otherCase) {
  Fixture &f = Shared();
  std::vector<std::string> paths;
  for (int i = 0; i < kFiles; ++i) {
    std::string name = Fixture::Name(i);
    // Only the file name changes case, as Photo00042.jpg to PHOTO00042.JPG; the folder part keeps
    // the spelling it was created with.
    if (otherCase)
      for (char &c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    paths.push_back("C:\\Pictures\\" + name);
  }
  for (auto _ : state) {
    // The timed loop empties the folder, so every iteration needs it filled again; the pause keeps
    // those 20,000 creations out of the figure.
    state.PauseTiming();
    f.Fill();
    state.ResumeTiming();
    for (const auto &p : paths)
      if (!DeleteFileA(p.c_str())) {
        state.SkipWithError(("cannot delete " + p).c_str());
        break;
      }
  }
  state.counters["files"] = kFiles;
}

void BM_DeleteFolderExactCase(benchmark::State &state) { DeleteAll(state, false); }
void BM_DeleteFolderOtherCase(benchmark::State &state) { DeleteAll(state, true); }
BENCHMARK(BM_DeleteFolderExactCase)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeleteFolderOtherCase)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
