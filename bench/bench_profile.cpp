// Profile file figures: saving a category list as the save routine does (erase the
// section, then one write per entry) into a file that holds eight other such
// sections, reading its key names back, and reading one value.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/temp_machine.h"
#include "win/windows.h"

namespace fs = std::filesystem;

namespace {

constexpr int kEntries = 10000;
constexpr const char *kFile = "C:\\KV\\Listfiles.ini";
const char *kOther[] = {"Startup", "Wait", "Shutdown", "screensaver", "IE5Skins", "Startsound", "Exitsound", "Themes"};

// A 60-character list entry.
std::string Entry(const std::string &section, int i) {
  // The name is cut to eight characters, so the text is at most 43 long and fits the buffer. For
  // "Wait" it is 39 long; 17 X characters fill it to 56 and ".BMP" completes the 60.
  char buf[64];
  std::snprintf(buf, sizeof buf, "C:\\PICTURES\\%s\\COLLECTION\\ITEM-%06d", section.substr(0, 8).c_str(), i);
  std::string s = buf;
  s.resize(60, 'X');
  s.replace(56, 4, ".BMP");
  return s;
}

// Builds a whole section as text, a header and kEntries lines ending in CR LF, which lets the file
// be prepared without going through the profile calls.
std::string Section(const std::string &name, const char *word) {
  std::string s = "[" + name + "]\r\n";
  for (int i = 0; i < kEntries; ++i) s += Entry(name, i) + "=" + word + "\r\n";
  return s;
}

struct Fixture {
  w9x::test::TempMachine machine;
  fs::path host = machine.C() / "KV" / "Listfiles.ini";
  std::string initial, final_;
  std::vector<std::string> entries;

  Fixture() {
    fs::create_directories(host.parent_path());
    // The list's old contents come first; the save moves the section to the end.
    std::string others;
    for (const char *o : kOther) others += Section(o, "Logo");
    initial = Section("wallpaper", "wallpaper") + others;
    for (int i = 0; i < kEntries; ++i) entries.push_back(Entry("wallpaper", i + 1));
    final_ = others + "[wallpaper]\r\n";
    for (const auto &e : entries) final_ += e + "=wallpaper\r\n";
  }
  void Reset() { std::ofstream(host, std::ios::binary | std::ios::trunc) << initial; }
};

Fixture &Shared() {
  static Fixture f;
  return f;
}

void BM_SaveCategoryList(benchmark::State &state) {
  Fixture &f = Shared();
  std::vector<char> buf(2 << 20);
  double eraseMs = 0, loopMs = 0, readMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.Reset();
    char warm[8];
    GetPrivateProfileStringA("wallpaper", "x", "", warm, sizeof warm, kFile);  // the program had it open
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    if (!WritePrivateProfileStringA("wallpaper", nullptr, nullptr, kFile)) state.SkipWithError("erase failed");
    auto t1 = std::chrono::steady_clock::now();
    eraseMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    for (const auto &e : f.entries)
      if (!WritePrivateProfileStringA("wallpaper", e.c_str(), "wallpaper", kFile)) {
        state.SkipWithError("write failed");
        break;
      }
    auto t2 = std::chrono::steady_clock::now();
    loopMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    DWORD n = GetPrivateProfileStringA("wallpaper", nullptr, "", buf.data(), static_cast<DWORD>(buf.size()), kFile);
    benchmark::DoNotOptimize(n);
    readMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t2).count();
  }
  state.counters["erase"] = eraseMs / state.iterations();
  state.counters["loop"] = loopMs / state.iterations();
  state.counters["read"] = readMs / state.iterations();
  std::ifstream in(f.host, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), {});
  if (got != f.final_) state.SkipWithError("the saved file is not the expected one");
  state.counters["file_MB"] = static_cast<double>(got.size()) / 1e6;
}
BENCHMARK(BM_SaveCategoryList)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same final file written once: temporary file, fsync, rename.
void BM_WriteFinalFileOnce(benchmark::State &state) {
  Fixture &f = Shared();
  // The temporary file lies beside the target, because rename can replace a file in one step only
  // within one file system.
  fs::path tmp = f.host;
  tmp += ".tmp";
  for (auto _ : state) {
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A short write counts as a failure too, since the return value is compared with the full
    // size.
    if (::write(fd, f.final_.data(), f.final_.size()) != static_cast<ssize_t>(f.final_.size()))
      state.SkipWithError("write failed");
    ::fsync(fd);
    ::close(fd);
    ::rename(tmp.c_str(), f.host.c_str());
  }
}
BENCHMARK(BM_WriteFinalFileOnce)->Unit(benchmark::kMillisecond)->Iterations(20);

// What the checks of one write per entry cost on this machine, with no work around them:
// the system calls the writes make, as a bare loop on the same files (the drive map's file
// looked at, the folder locked, the way to it and the file's name looked at, the entry
// appended, the file's new state read, the folder unlocked).
void BM_SystemCallsOfTheWritesAlone(benchmark::State &state) {
  Fixture &f = Shared();
  const fs::path folder = f.host.parent_path();
  const fs::path scratch = folder / "calls.ini";
  const std::string line = f.entries[0] + "=wallpaper\r\n";
  const int machineIni = ::open((f.machine.Root() / "machine.ini").c_str(), O_RDONLY | O_CLOEXEC);
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (auto _ : state) {
    state.PauseTiming();
    const int file = ::openat(dir, "calls.ini", O_RDWR | O_APPEND | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    state.ResumeTiming();
    struct stat st {};
    for (int i = 0; i < kEntries; ++i) {
      ::fstat(machineIni, &st);
      ::flock(dir, LOCK_EX);
      ::lstat(folder.c_str(), &st);
      ::fstatat(dir, "calls.ini", &st, AT_SYMLINK_NOFOLLOW);
      if (::write(file, line.data(), line.size()) != static_cast<ssize_t>(line.size())) state.SkipWithError("write");
      ::fstat(file, &st);
      ::flock(dir, LOCK_UN);
    }
    state.PauseTiming();
    ::close(file);
    state.ResumeTiming();
  }
  ::close(dir);
  ::close(machineIni);
  fs::remove(scratch);
}
BENCHMARK(BM_SystemCallsOfTheWritesAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadOneValue(benchmark::State &state) {
  Fixture &f = Shared();
  // Written afresh, so the benchmark does not depend on what the earlier ones left behind.
  std::ofstream(f.host, std::ios::binary | std::ios::trunc) << f.final_;
  // Takes the key from the middle of the list, entry 5,001 of 10,000.
  const std::string key = f.entries[kEntries / 2];
  char buf[1024];
  for (auto _ : state) {
    DWORD n = GetPrivateProfileStringA("wallpaper", key.c_str(), "", buf, sizeof buf, kFile);
    benchmark::DoNotOptimize(n);
  }
  // Checks the value from the last pass only, so the comparison stays out of the timing.
  if (std::string(buf) != "wallpaper") state.SkipWithError("wrong value");
}
BENCHMARK(BM_ReadOneValue)->Unit(benchmark::kMicrosecond);

// One value right after another program replaced the file: a full re-read.
void BM_ReadOneValueAfterOtherWriter(benchmark::State &state) {
  Fixture &f = Shared();
  const std::string key = f.entries[kEntries / 2];
  char buf[1024];
  fs::path tmp = f.host;
  tmp += ".other";
  for (auto _ : state) {
    state.PauseTiming();
    // The replacement is written in full under another name and then moved over the file, so the
    // timed call meets a complete new file. Its contents are the same, and both steps run while
    // timing is paused.
    std::ofstream(tmp, std::ios::binary | std::ios::trunc) << f.final_;
    fs::rename(tmp, f.host);
    state.ResumeTiming();
    DWORD n = GetPrivateProfileStringA("wallpaper", key.c_str(), "", buf, sizeof buf, kFile);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_ReadOneValueAfterOtherWriter)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
