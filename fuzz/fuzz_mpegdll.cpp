// The MP3 decoder library on untrusted data, in both of its input modes: a file of a scratch
// machine, and the caller's stream callbacks (seekable or not). Each input is opened, measured,
// played into the PCM-file output to its end, sought and closed; the WAVE file it leaves must
// describe exactly the data it holds.
//
// The first byte chooses the mode and where to seek; the rest is the MP3 data.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "testing/temp_machine.h"
#include "w9x/testing.h"
#include "win/mmsystem.h"

extern "C" {
bool init();
void deinit();
int32_t Open(const char *name, int32_t streamMode, void *openCb, void *closeCb, void *restartCb, void *readCb,
             void *seekCb, void *sizeCb, void *user);
int32_t Stop();
int32_t SetOutputDevice(int32_t device, const char *fileName);
int32_t Play(int32_t startPos, int32_t endPos, bool *ended);
int32_t Close();
int32_t GetLength();
int32_t GetCurrentPos();
int32_t Seek(int32_t pos);
int32_t LastError();
}

namespace {

[[noreturn]] __attribute__((format(printf, 1, 2))) void Fail(const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::abort();
}

struct Scratch {
  w9x::test::TempMachine machine;
  Scratch() : root(machine.Root()) {
    w9x::testing::UseAudioTestClock();
    input = root / "drives" / "c" / "in.mp3";
    output = root / "drives" / "c" / "out.wav";
    if (!init()) Fail("init failed with code %d", int(LastError()));
  }
  ~Scratch() {
    deinit();
  }
  std::filesystem::path root, input, output;
};

struct Feed {
  const uint8_t *data = nullptr;
  size_t size = 0, at = 0;
  bool nonseekable = false;
};

void OnOpen(void *user, bool *nonseekable, void **context) {
  *nonseekable = static_cast<Feed *>(user)->nonseekable;
  *context = user;
}
void OnClose(void *, void *) {}
void OnRestart(void *user, void *, bool *res) {
  static_cast<Feed *>(user)->at = 0;
  *res = true;
}
void OnRead(void *user, void *, void *buf, int32_t n, int32_t *got, bool *res) {
  auto *f = static_cast<Feed *>(user);
  size_t k = n > 0 ? std::min(size_t(n), f->size - f->at) : 0;
  if (k) std::memcpy(buf, f->data + f->at, k);
  f->at += k;
  *got = int32_t(k);
  *res = true;
}
void OnSeek(void *user, void *, int32_t num, int32_t method, int32_t *res) {
  auto *f = static_cast<Feed *>(user);
  int64_t base = method == 0 ? 0 : method == 1 ? int64_t(f->at) : int64_t(f->size);
  int64_t to = base + num;
  if (to < 0 || to > int64_t(f->size)) {
    *res = -1;
    return;
  }
  f->at = size_t(to);
  *res = int32_t(to);
}
void OnSize(void *user, void *, int32_t *res) { *res = int32_t(static_cast<Feed *>(user)->size); }

uint32_t Le32(const std::vector<uint8_t> &b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// A WAVE file the output left behind: its sizes must agree with the file.
void CheckWave(const std::filesystem::path &p) {
  std::error_code ec;
  if (!std::filesystem::exists(p, ec)) return;
  std::ifstream in(p, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.empty()) return;
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    Fail("the output is no WAVE file (%zu bytes)", b.size());
  if (Le32(b, 4) != b.size() - 8) Fail("RIFF size %u in a file of %zu bytes", Le32(b, 4), b.size());
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const uint32_t n = Le32(b, at + 4);
    if (std::memcmp(b.data() + at, "data", 4) == 0) {
      // The data chunk runs to the end of the file.
      if (n != b.size() - at - 8) Fail("data size %u with %zu bytes after it", n, b.size() - at - 8);
      return;
    }
    at += 8 + size_t(n) + (n & 1);
  }
  Fail("no data chunk");
}

void WaitForEnd(const bool &ended) {
  for (long i = 0; i < 50'000'000 && !__atomic_load_n(&ended, __ATOMIC_ACQUIRE); ++i) std::this_thread::yield();
}

}  // namespace

// The driver starts from a one-second sine and its first frames.
std::vector<std::vector<uint8_t>> FuzzerSeeds() {
  std::ifstream in(W9X_FUZZ_SINE, std::ios::binary);
  std::vector<uint8_t> mp3((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::vector<uint8_t>> seeds;
  for (uint8_t mode : {0, 1, 2}) {
    std::vector<uint8_t> s{mode};
    s.insert(s.end(), mp3.begin(), mp3.end());
    seeds.push_back(s);
  }
  std::vector<uint8_t> head{0x10};
  head.insert(head.end(), mp3.begin(), mp3.begin() + long(std::min<size_t>(mp3.size(), 600)));
  seeds.push_back(head);
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static Scratch scratch;
  if (size < 1) return 0;
  const uint8_t control = data[0];
  const int mode = control % 3;  // 0 file, 1 seekable stream, 2 non-seekable stream
  Feed feed{data + 1, size - 1, 0, mode == 2};
  if (mode == 0) {
    std::ofstream out(scratch.input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data + 1), std::streamsize(size - 1));
    out.close();
    Open("C:\\in.mp3", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  } else {
    Open(nullptr, 1, reinterpret_cast<void *>(&OnOpen), reinterpret_cast<void *>(&OnClose),
         reinterpret_cast<void *>(&OnRestart), reinterpret_cast<void *>(&OnRead), reinterpret_cast<void *>(&OnSeek),
         reinterpret_cast<void *>(&OnSize), &feed);
  }
  const int32_t length = GetLength();
  SetOutputDevice(2, "C:\\out.wav");
  bool ended = false;
  if (Play(0, 0, &ended) == 0) {
    if (control & 0x10) {
      // Seek somewhere while it plays, then stop half-way through the rest.
      Seek(length > 0 ? int32_t(int64_t(length) * ((control >> 5) & 7) / 8) : 0);
      Stop();
    } else {
      WaitForEnd(ended);
    }
    GetCurrentPos();
  }
  Close();
  SetOutputDevice(0, "");
  CheckWave(scratch.output);
  std::error_code ec;
  std::filesystem::remove(scratch.output, ec);
  return 0;
}
