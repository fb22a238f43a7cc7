// What the sound panel's idle handler costs: the whole process's CPU time (GUI thread, decoder
// and sound output threads) over wall time, while the real message loop runs with the main
// window shown, once while an MP3 plays and once after it has ended.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "frontend/PLR.h"
#include "frontend/Unit1.h"
#include "vcl/Forms.h"
#include "window_bench_main.h"
#include "vcl/Testing.h"
#include "w9x/setup.h"
#include "testing/setup_machine.h"
#include "win/windows.h"

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto secs = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return secs(u.ru_utime) + secs(u.ru_stime);
}

// The installed program's windows with the decoder library of the installation loaded, the
// start sound category shown.
class Session {
public:
  Session() {
    VclTest::ResetApplication();
    VclTest::SetManualTimers(true);
    machine_ = std::make_unique<w9x::TestMachine>();
    mp3_ = std::string(w9x::setup::kInstallDir) + "\\SINE.MP3";
    std::ifstream in(std::string(W9X_SOURCE_DIR) + "/platform/mpegdll/tests/data/sine1s.mp3", std::ios::binary);
    machine_->WriteFile(mp3_, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    // The library is found in the current folder, as a start from the installation folder finds it.
    SetCurrentDirectoryA(w9x::setup::kInstallDir);
    CreateTessivarForms();
    VclTest::ActivateForm(Form1);
    Main->Show();
    Main->Speedbutton5->Click();
  }
  ~Session() {
    VclTest::ResetApplication();
    machine_.reset();
  }
  const std::string &Mp3() const { return mp3_; }
  bool DecoderLoaded() const { return Main->MPEGPlayer1->LibHandle != nullptr; }

  // Runs the message loop for a while; the CPU share of one core it took.
  static double LoopShare(std::chrono::milliseconds span, long &turns) {
    const double cpu0 = CpuSeconds();
    const auto t0 = Clock::now();
    while (Clock::now() - t0 < span) {
      Application->HandleMessage();
      ++turns;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    return (CpuSeconds() - cpu0) / wall;
  }

private:
  std::unique_ptr<w9x::TestMachine> machine_;
  std::string mp3_;
};

// Each iteration runs the loop for 900 ms (after `before`, and `after` untimed); the counters give
// the mean CPU share and how often the loop turned.
void MeasureLoop(benchmark::State &state, const std::function<void()> &before = {},
                 const std::function<void()> &after = {}) {
  constexpr auto span = std::chrono::milliseconds(900);
  double shares = 0;
  long turns = 0;
  int runs = 0;
  for (auto _ : state) {
    if (before)
      before();
    shares += Session::LoopShare(span, turns);
    ++runs;
    if (after) {
      state.PauseTiming();
      after();
      state.ResumeTiming();
    }
  }
  state.counters["cpu_percent_of_one_core"] = shares / runs * 100.0;
  state.counters["loop_turns_per_second"] = double(turns) / (runs * std::chrono::duration<double>(span).count());
}

// An MP3 plays (each iteration starts the one-second file again) and the LED and bars follow it.
void BM_SoundPanelWhileMp3Plays(benchmark::State &state) {
  Session session;
  if (!session.DecoderLoaded()) {
    state.SkipWithError("the decoder library did not load");
    return;
  }
  MeasureLoop(state, [&] { Main->Play(session.Mp3()); }, [] { Main->Stop1Click(nullptr); });
  state.counters["led_at_last_pass"] = std::stod("0" + Main->SoundPosition1->Caption());
}
BENCHMARK(BM_SoundPanelWhileMp3Plays)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// Nothing plays: the MP3 has ended, and the handler asks the decoder and the meters on every pass.
void BM_SoundPanelIdleNothingPlaying(benchmark::State &state) {
  Session session;
  if (!session.DecoderLoaded()) {
    state.SkipWithError("the decoder library did not load");
    return;
  }
  Main->Play(session.Mp3());
  long warm = 0;
  Session::LoopShare(std::chrono::milliseconds(1300), warm);
  MeasureLoop(state);
  state.counters["at_end"] = Main->MPEGPlayer1->GetCurrentPos() == Main->MPEGPlayer1->StreamLength;
}
BENCHMARK(BM_SoundPanelIdleNothingPlaying)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same loop with an idle handler that does nothing but ask to run again: what the message
// loop's own pace costs, for comparison.
void BM_MessageLoopWithAnEmptyIdleHandler(benchmark::State &state) {
  Session session;
  Application->OnIdle = [](TObject *, bool &Done) { Done = false; };
  MeasureLoop(state);
}
BENCHMARK(BM_MessageLoopWithAnEmptyIdleHandler)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv) { return RunWindowBenchmarks(argc, argv); }
