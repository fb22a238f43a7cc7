// One pass of the level meter over every meter of ten mixers with four lines each.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "w9x/testing.h"
#include "media/Stuff.h"
#include "vcl/Forms.h"
#include "testing/setup_machine.h"
#include "win/sysinfo.h"

namespace {

std::string TenMixers() {
  // The leading line break puts the section header on its own line even if the file it is appended
  // to does not end with one.
  std::string ini = "\n[Mixer]\nSoftware=no\nDevices=10\n";
  for (int i = 0; i < 10; ++i) {
    const std::string n = "[Mixer." + std::to_string(i);
    ini += n + "]\nName=Card " + std::to_string(i) + "\nDestinations=1\n";
    ini += n + ".D0]\nName=Out\nChannels=2\nSources=3\nControls=1\n";
    ini += n + ".D0.C0]\nType=peakmeter\nName=Out Meter\nValues=12000,-9000\n";
    // Each mixer has one destination and three sources with one meter apiece, so ten mixers make
    // the 40 meters that BM_PollMeters expects.
    for (int s = 0; s < 3; ++s) {
      const std::string src = n + ".D0.S" + std::to_string(s);
      ini += src + "]\nName=Source " + std::to_string(s) + "\nChannels=2\nControls=1\n";
      ini += src + ".C0]\nType=peakmeter\nName=Meter\nValues=3000,-4000\n";
    }
  }
  return ini;
}

void BM_PollMeters(benchmark::State &state) {
  // The final 0 keeps a value the user has already set. It must come before the display is
  // connected.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Vcl::ConnectDisplay();
  Vcl::InitApplication();
  w9x::TestMachine::Options o;
  o.install = false;
  w9x::TestMachine machine(o);
  const auto file = machine.Root() / "machine.ini";
  std::ofstream(file, std::ios::app) << TenMixers();
  // Moves the file's time on by a second, so the appended text shows as a change even where
  // timestamps are coarse.
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(1));
  // From here the clock stands still except for the steps taken in the loop.
  w9x::testing::SetTickCount(1000);

  TStuff stuff(nullptr);
  stuff.SetActive(true);
  stuff.playsound(nullptr);
  if (stuff.MeterTable->Items()->Count() != 40) state.SkipWithError("expected 40 meters");
  for (auto _ : state) {
    w9x::testing::AdvanceTickCount(10);  // every pass reads every meter
    stuff.PollMeters();
  }
  state.counters["meters"] = stuff.MeterTable->Items()->Count();
  w9x::testing::UseRealClock();
}
BENCHMARK(BM_PollMeters)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
