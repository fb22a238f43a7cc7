// mpegdll.dll figures: decoding a 5-minute 128 kbit/s MP3 into a PCM file against
// Debian's `mpg123 -w` on the same file, and the CPU share of one core while the
// library plays into the silent sink in real time.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "testing/temp_machine.h"
#include "w9x/sound.h"
#include "win/windows.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Filled by name from the loaded library. The casts check nothing, so each signature here has to
// agree with the exported function.
struct Api {
  bool (*init)();
  int32_t (*Open)(const char *, int32_t, void *, void *, void *, void *, void *, void *, void *);
  int32_t (*SetOutputDevice)(int32_t, const char *);
  int32_t (*Play)(int32_t, int32_t, bool *);
  int32_t (*Close)();
  int32_t (*GetCurrentPos)();
  int32_t (*GetLength)();
  int32_t (*LastError)();
};

bool Run(const std::vector<std::string> &args) {
  std::vector<char *> argv;
  for (auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  // Set by posix_spawnp only on success, hence the early return before waitpid uses it.
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  // A tool that was killed by a signal counts as failed, just like one with a nonzero exit code.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The lookup is a shell builtin, so it goes through sh. The name is pasted into the command line
// and must be a plain word.
bool Have(const char *tool) { return Run({"sh", "-c", std::string("command -v ") + tool + " >/dev/null"}); }

// A scratch machine with the library and a 5-minute MP3 on drive C:, made once.
struct Fixture {
  // The reason why the fixture could not be set up; the benchmarks report it when they skip.
  std::string skip;
  std::unique_ptr<w9x::test::TempMachine> machine;
  fs::path c, mp3;
  Api api{};
  // Turns true only if init succeeds as the last step. Every earlier failure returns with it still
  // false, and the pointers in api may then be null, so benchmarks test it first.
  bool ready = false;

  Fixture() {
    if (!Have("lame") || !Have("mpg123")) {
      skip = "lame or mpg123 is not installed (scripts/deps.sh installs both)";
      return;
    }
    fs::path dll = fs::path(W9X_BUILD_DIR) / "platform" / "mpegdll" / "mpegdll.dll";
    if (!fs::exists(dll)) {
      skip = "build the mpegdll target first";
      return;
    }
    machine = std::make_unique<w9x::test::TempMachine>();
    c = machine->C();
    fs::copy_file(dll, c / "mpegdll.dll");
    // Five minutes of a chord with a slow sweep and some noise, so the encoder has work.
    fs::path wav = machine->Dir() / "in.wav";
    {
      const int rate = 44100, seconds = 300;
      // Lives in its own block so that the file is flushed and closed before lame reads it.
      std::ofstream out(wav, std::ios::binary);
      // Writes the lowest n bytes of v, least significant first, as WAVE files require.
      auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) out.put(char((v >> (8 * i)) & 0xFF));
      };
      // Two channels of 16 bits make 4 bytes a frame: 44100 x 300 x 4 = 52,920,000 bytes.
      uint32_t bytes = uint32_t(rate) * seconds * 4;
      out << "RIFF";
      // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining header plus the
      // samples.
      put(36 + bytes, 4);
      out << "WAVEfmt ";
      // The format chunk in order: its length of 16, PCM, two channels, frames per second, bytes
      // per second (176,400), bytes per frame and bits per sample.
      put(16, 4), put(1, 2), put(2, 2), put(rate, 4), put(rate * 4, 4), put(4, 2), put(16, 2);
      out << "data";
      put(bytes, 4);
      uint32_t noise = 1;
      for (int i = 0; i < rate * seconds; ++i) {
        double t = double(i) / rate;
        noise = noise * 1664525u + 1013904223u;
        // The parts add up to at most 0.3 + 0.2 + 0.025 = 0.525, and times 0.8 that is 0.42 of
        // full scale, so no sample clips. The right channel is inverted and a little quieter.
        double s = 0.3 * std::sin(2 * M_PI * (220 + 110 * std::sin(t / 7)) * t) + 0.2 * std::sin(2 * M_PI * 330 * t) +
                   0.05 * (double(noise >> 8) / double(1 << 24) - 0.5);
        put(uint16_t(int16_t(s * 32767 * 0.8)), 2);
        put(uint16_t(int16_t(-s * 32767 * 0.7)), 2);
      }
    }
    mp3 = c / "five.mp3";
    if (!Run({"lame", "--quiet", "-b", "128", wav.string(), mp3.string()})) {
      skip = "lame failed";
      return;
    }
    fs::remove(wav);
    // The module is not freed again, so the pointers taken from it stay valid for all benchmarks.
    HMODULE m = LoadLibraryA("C:\\mpegdll.dll");
    if (!m) {
      skip = "mpegdll.dll did not load";
      return;
    }
    api.init = reinterpret_cast<bool (*)()>(GetProcAddress(m, "init"));
    api.Open = reinterpret_cast<decltype(api.Open)>(GetProcAddress(m, "Open"));
    api.SetOutputDevice = reinterpret_cast<decltype(api.SetOutputDevice)>(GetProcAddress(m, "SetOutputDevice"));
    api.Play = reinterpret_cast<decltype(api.Play)>(GetProcAddress(m, "Play"));
    api.Close = reinterpret_cast<decltype(api.Close)>(GetProcAddress(m, "Close"));
    api.GetCurrentPos = reinterpret_cast<decltype(api.GetCurrentPos)>(GetProcAddress(m, "GetCurrentPos"));
    api.GetLength = reinterpret_cast<decltype(api.GetLength)>(GetProcAddress(m, "GetLength"));
    api.LastError = reinterpret_cast<decltype(api.LastError)>(GetProcAddress(m, "LastError"));
    ready = api.init();
    if (!ready) skip = "init failed";
  }

  // Seconds the library takes to decode the whole file into a WAVE file.
  double LibraryToFile() {
    // The clock runs from Open to the end of Close, so opening and finishing the output file count
    // as well, as they do for mpg123.
    auto t0 = Clock::now();
    api.Open("C:\\five.mp3", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    api.SetOutputDevice(2, "C:\\lib.wav");
    // Play is given the address of this flag, and the loop below polls it with an atomic load so
    // that a change made by another thread is seen. It has to stay in scope until playback is
    // over.
    bool ended = false;
    api.Play(0, 0, &ended);
    while (!__atomic_load_n(&ended, __ATOMIC_ACQUIRE)) std::this_thread::sleep_for(std::chrono::microseconds(200));
    api.Close();
    return std::chrono::duration<double>(Clock::now() - t0).count();
  }
  double Mpg123ToFile() {
    auto t0 = Clock::now();
    // The time includes starting the process, which the library's figure has no counterpart for.
    Run({"mpg123", "-q", "-w", (c / "cli.wav").string(), mp3.string()});
    return std::chrono::duration<double>(Clock::now() - t0).count();
  }
};

// Made on the first call, so the encoding happens once, and only if a benchmark that needs it is
// selected.
Fixture &F() {
  static Fixture f;
  return f;
}

void BM_DecodeToPcmFile_Library(benchmark::State &state) {
  if (!F().ready) return state.SkipWithError(F().skip.c_str());
  // The fixture does its own timing, and UseManualTime makes the benchmark report that figure
  // instead of its own clock.
  for (auto _ : state) state.SetIterationTime(F().LibraryToFile());
}
BENCHMARK(BM_DecodeToPcmFile_Library)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DecodeToPcmFile_Mpg123Cli(benchmark::State &state) {
  if (!F().ready) return state.SkipWithError(F().skip.c_str());
  for (auto _ : state) state.SetIterationTime(F().Mpg123ToFile());
}
BENCHMARK(BM_DecodeToPcmFile_Mpg123Cli)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Both, alternating, and their ratio (goal: at most 1.2).
void BM_DecodeToPcmFile_Ratio(benchmark::State &state) {
  if (!F().ready) return state.SkipWithError(F().skip.c_str());
  double lib = 0, cli = 0;
  for (auto _ : state) {
    // Taking turns spreads a slow change in the machine's load over both sides instead of
    // favouring one.
    lib += F().LibraryToFile();
    cli += F().Mpg123ToFile();
  }
  state.counters["library_s"] = lib / double(state.iterations());
  state.counters["mpg123_s"] = cli / double(state.iterations());
  // The quotient of the two sums: 6 s against 5 s gives 1.2. The benchmark's own time column
  // covers both decoders together, so the counters are what to read.
  state.counters["ratio"] = lib / cli;
}
BENCHMARK(BM_DecodeToPcmFile_Ratio)->Unit(benchmark::kMillisecond)->Iterations(5);

// Plays into the silent sink in real time for a few seconds; CPU time of the whole
// process (decoder and output threads) over wall time (goal: under 3 %).
void BM_PlaybackCpuShare(benchmark::State &state) {
  if (!F().ready) return state.SkipWithError(F().skip.c_str());
  if (w9x::WaveOut::UsesSoundCard()) return state.SkipWithError("a sound card is in use; set W9X_AUDIO=silent");
  double share = 0;
  for (auto _ : state) {
    F().api.Open("C:\\five.mp3", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    F().api.SetOutputDevice(0, "");
    bool ended = false;
    F().api.Play(0, 0, &ended);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // past the start-up fill of the queue
    rusage r0{}, r1{};
    // RUSAGE_SELF adds up all threads of the process. This thread sleeps between the two readings,
    // so nearly all the time counted is the library's.
    getrusage(RUSAGE_SELF, &r0);
    auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    getrusage(RUSAGE_SELF, &r1);
    double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    // User plus system time in seconds; 0.1 s of it over 5 s of wall time would be a share of 2 %.
    auto cpu = [](const rusage &r) {
      return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
    };
    share = (cpu(r1) - cpu(r0)) / wall * 100;
    state.counters["played_ms"] = F().api.GetCurrentPos() / 100;
    // Closes before the flag passed to Play goes out of scope.
    F().api.Close();
  }
  state.counters["cpu_share_pct"] = share;
}
BENCHMARK(BM_PlaybackCpuShare)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char **argv) {
  // The CPU figure wants the real-time silent sink, whatever the machine's sound card.
  setenv("W9X_AUDIO", "silent", 0);
  // Comes after the variable is set, so that it is in the environment before any benchmark loads
  // the library or asks about the sound card.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
