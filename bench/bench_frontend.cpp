// Figures of the main program: the boot-logo conversion, the start-up up to the shown splash
// and the save of a long list.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "w9x/machine.h"
#include "frontend/PLR.h"
#include "pictures/builders.h"
#include "frontend/Unit1.h"
#include "vcl/Forms.h"
#include "window_bench_main.h"
#include "vcl/Testing.h"
#include "testing/setup_machine.h"
#include "w9x/setup.h"
#include "win/windows.h"

namespace {

std::vector<uint8_t> MakeJpeg(int width, int height) {
  return pictures::Jpeg(width, height, [&](int x, int y) { return pictures::Ramp(x, y, width, height); }, 90);
}

// Stored row y (bottom-up) holds blue x, green y and red x ^ y.
std::vector<uint8_t> MakeBmp24(int width, int height) {
  return pictures::Bmp24(width, height, [&](int x, int top) {
    const int y = height - 1 - top;
    return pictures::Rgb{uint8_t(x ^ y), uint8_t(y), uint8_t(x)};
  });
}

// Gives a benchmark a fresh application and its own test machine. The order matters at both ends:
// the application is reset before the machine is made, and reset again while the machine still
// exists.
class Session {
public:
  Session() {
    VclTest::ResetApplication();
    VclTest::SetManualTimers(true);
    machine_ = std::make_unique<w9x::TestMachine>();
  }
  ~Session() {
    VclTest::ResetApplication();
    machine_.reset();
  }
  w9x::TestMachine &Machine() { return *machine_; }

private:
  std::unique_ptr<w9x::TestMachine> machine_;
};

// The source file and the forms are made once before the loop, so only the conversion is timed.
// Passes use the same source and target paths.
void Setlogo(benchmark::State &state, const std::string &name, const std::vector<uint8_t> &bytes) {
  Session session;
  session.Machine().WriteFile("C:\\" + name, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
  CreateTessivarForms();
  for (auto _ : state)
    Main->setlogo("C:\\" + name, "c:\\Logo.sys");
}

void BM_SetlogoFromJpeg4000x3000(benchmark::State &state) {
  // Static because the benchmark library may call this function several times while it settles on
  // an iteration count; the picture is encoded only once.
  static const std::vector<uint8_t> jpeg = MakeJpeg(4000, 3000);
  Setlogo(state, "BIG.JPG", jpeg);
}
BENCHMARK(BM_SetlogoFromJpeg4000x3000)->Unit(benchmark::kMillisecond);

void BM_SetlogoFromBmp24_320x400(benchmark::State &state) {
  static const std::vector<uint8_t> bmp = MakeBmp24(320, 400);
  Setlogo(state, "PHOTO.BMP", bmp);
}
BENCHMARK(BM_SetlogoFromBmp24_320x400)->Unit(benchmark::kMillisecond);

// A Listfiles.ini of nine lists of the given number of entries each.
std::string NineLists(int entries) {
  const char *sections[] = {"Startup", "Wait", "Shutdown", "wallpaper", "screensaver",
                            "IE5Skins", "Startsound", "exitsound", "Themes"};
  std::string lists;
  for (const char *section : sections) {
    lists += std::string("[") + section + "]\r\n";
    for (int i = 0; i < entries; ++i) {
      char line[96];
      std::snprintf(line, sizeof line, "C:\\ITEMS\\%s\\ITEM%06d.BMP=x\r\n", section, i);
      lists += line;
    }
  }
  return lists;
}

// From the creation of the windows to the splash shown with its start-up sequence done,
// nine lists of 1,000 entries each in Listfiles.ini.
void BM_StartUpToShownSplash(benchmark::State &state) {
  Session session;
  session.Machine().WriteFile(std::string(w9x::setup::kInstallDir) + "\\Listfiles.ini", NineLists(1000));
  int loaded = 0;
  for (auto _ : state) {
    CreateTessivarForms();
    Form1->Show();
    VclTest::ActivateForm(Form1);
    loaded = Main->KVZlists9->Items()->Count();
    state.PauseTiming();
    VclTest::ResetApplication();
    VclTest::SetManualTimers(true);
    state.ResumeTiming();
  }
  state.counters["entries_per_list"] = loaded;
}
BENCHMARK(BM_StartUpToShownSplash)->Unit(benchmark::kMillisecond);

// Resident and peak memory of this process, MiB.
double StatusMiB(const char *field) {
  FILE *f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kib = 0;
  size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, n) == 0) kib = std::atof(line + n + 1);
  std::fclose(f);
  return kib / 1024;
}

// Start-up with nine lists of 100,000 entries each (a Listfiles.ini of some 30 MB).
void BM_StartUpNineListsOf100000(benchmark::State &state) {
  Session session;
  std::string lists = NineLists(100000);
  session.Machine().WriteFile(std::string(w9x::setup::kInstallDir) + "\\Listfiles.ini", lists);
  state.counters["file_MiB"] = double(lists.size()) / (1024 * 1024);
  lists = std::string();
  int loaded = 0;
  double rss = 0;
  for (auto _ : state) {
    CreateTessivarForms();
    Form1->Show();
    VclTest::ActivateForm(Form1);
    loaded = Main->KVZlists9->Items()->Count();
    state.PauseTiming();
    rss = StatusMiB("VmRSS:");
    VclTest::ResetApplication();
    VclTest::SetManualTimers(true);
    state.ResumeTiming();
  }
  state.counters["entries_per_list"] = loaded;
  state.counters["rss_after_startup_MiB"] = rss;
  state.counters["peak_rss_MiB"] = StatusMiB("VmHWM:");
}
BENCHMARK(BM_StartUpNineListsOf100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The program's own save of a category list of 10,000 entries (the themes, checked when the
// files are looked at, here not) into a Listfiles.ini holding eight other such lists: one
// rewrite of the file, after the list's entries have been gathered.
void BM_SaveAListOf10000FromTheProgram(benchmark::State &state) {
  Session session;
  session.Machine().WriteFile(std::string(w9x::setup::kInstallDir) + "\\Listfiles.ini", NineLists(10000));
  CreateTessivarForms();
  Form1->Show();
  VclTest::ActivateForm(Form1);
  Main->Autocheck->SetChecked(false);
  Main->SpeedButton10->Click();
  for (auto _ : state) Main->save->Click();
  state.counters["entries"] = Main->MainList->Items()->Count();
  VclTest::ResetApplication();
}
BENCHMARK(BM_SaveAListOf10000FromTheProgram)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char **argv) { return RunWindowBenchmarks(argc, argv); }
