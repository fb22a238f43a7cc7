// Figures of the preview area, the viewer and the animation window: a 4000 x 3000 JPEG previewed and
// handed to the viewer (time and peak memory), and the cost of one palette step of the animation
// window on an 8-bit display (its share of a core at one step per 100 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "w9x/display.h"
#include "w9x/machine.h"
#include "frontend/PLR.h"
#include "pictures/builders.h"
#include "frontend/Unit1.h"
#include "frontend/Unit5.h"
#include "frontend/Unit6.h"
#include "vcl/Forms.h"
#include "window_bench_main.h"
#include "vcl/Testing.h"
#include "testing/setup_machine.h"
#include "win/windows.h"

namespace {

std::string Photo(int width, int height) {
  auto bytes = pictures::Jpeg(width, height, [&](int x, int y) { return pictures::Ramp(x, y, width, height); }, 90);
  return std::string(bytes.begin(), bytes.end());
}

// The process's peak resident memory so far, in MiB.
double PeakMiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

class Session {
public:
  explicit Session(int colors) {
    VclTest::ResetApplication();
    VclTest::SetManualTimers(true);
    w9x::TestMachine::Options options;
    options.colors = colors;
    machine_ = std::make_unique<w9x::TestMachine>(options);
    CreateTessivarForms();
    Form1->Show();
    VclTest::ActivateForm(Form1);
  }
  ~Session() {
    VclTest::ResetApplication();
    machine_.reset();
  }
  w9x::TestMachine &Machine() { return *machine_; }

private:
  std::unique_ptr<w9x::TestMachine> machine_;
};

void BM_ViewJpeg4000x3000ThenViewer(benchmark::State &state) {
  Session session(24);
  session.Machine().WriteFile("C:\\PHOTO.JPG", Photo(4000, 3000));
  double before = PeakMiB();
  for (auto _ : state) {
    Main->View("C:\\PHOTO.JPG");
    Main->Image1Click(Main->Image1);
    QApplication::processEvents();
    state.PauseTiming();
    Form6->Close();
    Main->Image1->Picture()->SetGraphic(nullptr);
    state.ResumeTiming();
  }
  state.counters["width"] = Form6->Image3->Width();
  state.counters["peak_mib"] = PeakMiB();
  state.counters["peak_before_mib"] = before;
}
BENCHMARK(BM_ViewJpeg4000x3000ThenViewer)->Unit(benchmark::kMillisecond);

// One palette step and the repaint it causes, full screen on an 8-bit display.
void BM_AnimationStep8Bit(benchmark::State &state) {
  Session session(8);
  std::string logo(1078 + 128000, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) logo[at + i] = char(v >> (8 * i));
  };
  logo[0] = 'B';
  logo[1] = 'M';
  put32(10, 1078);
  put32(14, 40);
  put32(18, 320);
  put32(22, 400);
  logo[26] = 1;
  logo[28] = 8;
  put32(46, 256);
  put32(50, 64);
  for (int i = 0; i < 256; ++i) {
    logo[54 + i * 4] = char(i);
    logo[54 + i * 4 + 1] = char(255 - i);
    logo[54 + i * 4 + 2] = char(i * 3);
  }
  for (int i = 0; i < 128000; ++i) logo[1078 + i] = char((i % 320 + i / 320) % 256);
  session.Machine().WriteFile("C:\\ANIM.SYS", logo);
  Form5->LoadLogo("C:\\ANIM.SYS");
  w9x::gdi::SetDisplaySizeOverride(1024, 768);  // the screen of the figure
  Form5->Show();
  QApplication::processEvents();
  // The offscreen platform maximizes to a screen of its own size: the window is put at the figure's.
  Form5->SetWindowState(wsNormal);
  Form5->SetBounds(0, 0, 1024, 768);
  QApplication::processEvents();
  for (auto _ : state) {
    Form5->Timer1->Fire();
    QApplication::processEvents();
  }
  state.counters["width"] = Form5->Width();
  state.counters["height"] = Form5->Height();
  Form5->Close();
  w9x::gdi::SetDisplaySizeOverride(0, 0);
}
BENCHMARK(BM_AnimationStep8Bit)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) { return RunWindowBenchmarks(argc, argv); }
