// mpegdll.dll loaded as a program loads it: by name, its entry points looked up one by one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/syscall.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "testing/temp_machine.h"
#include "w9x/machine.h"
#include "w9x/sound.h"
#include "w9x/testing.h"
#include "win/windows.h"

namespace {

namespace fs = std::filesystem;

// Filled as if it were an array of pointers, so the members must stand in exactly the order of
// kNames. A new entry point goes into both at the same place.
struct Api {
  bool (*init)();
  void (*deinit)();
  int32_t (*Open)(const char *, int32_t, void *, void *, void *, void *, void *, void *, void *);
  int32_t (*Pause)(int32_t);
  int32_t (*Restart)();
  int32_t (*Stop)();
  int32_t (*SetPriority)(int32_t);
  int32_t (*SetOutputDevice)(int32_t, const char *);
  int32_t (*Play)(int32_t, int32_t, bool *);
  int32_t (*Close)();
  int32_t (*GetFrequency)();
  int32_t (*GetBitrate)();
  int32_t (*GetLayer)();
  int32_t (*GetPlayerMode)();
  int32_t (*GetCurrentPos)();
  int32_t (*GetLength)();
  int32_t (*ResetPlayerMode)();
  int32_t (*Seek)(int32_t);
  int32_t (*LastError)();
};

// Position i here fills the i-th pointer of Api. A swapped pair would still load and then call the
// wrong function.
const char *const kNames[] = {"init",     "deinit",        "Open",     "Pause",         "Restart",
                              "Stop",     "SetPriority",   "SetOutputDevice", "Play",  "Close",
                              "GetFrequency", "GetBitrate", "GetLayer", "GetPlayerMode", "GetCurrentPos",
                              "GetLength", "ResetPlayerMode", "Seek",   "LastError"};

std::string Slurp(const fs::path &p) { return w9x::test::ReadHostFile(p); }

// The library is loaded and initialized once for the whole suite, so its state carries over from
// test to test. Each test must leave it closed and usable for the next.
class MpegDll : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    machine_ = std::make_unique<w9x::test::TempMachine>();
    c_ = machine_->C();
    fs::create_directories(c_ / "PROG");
    fs::copy_file(MPEGDLL_FILE, c_ / "PROG" / "mpegdll.dll");
    fs::copy_file(fs::path(MPEGDLL_TEST_DATA) / "sine1s.mp3", c_ / "sine.mp3");
    // From here on the audio time moves when a test calls AdvanceAudioClock, so positions can be
    // checked without real waiting.
    w9x::testing::UseAudioTestClock();
    module_ = LoadLibraryA("C:\\PROG\\mpegdll.dll");
    ASSERT_NE(module_, nullptr);
    auto **slot = reinterpret_cast<FARPROC *>(&api_);
    for (size_t i = 0; i < std::size(kNames); ++i) {
      slot[i] = GetProcAddress(module_, kNames[i]);
      // A missing export stops the set-up and names itself, before any test calls through a null
      // pointer.
      ASSERT_NE(slot[i], nullptr) << kNames[i];
    }
    ASSERT_TRUE(api_.init());
  }
  static void TearDownTestSuite() {
    machine_.reset();
  }
  void TearDown() override {
    // Close runs first because it joins the decoding thread, which may still use the test's feed
    // or flag. Device 0 then undoes a file output the test chose, and ignores the name.
    api_.Close();
    api_.SetOutputDevice(0, "");
  }
  void Put(const std::string &name, const std::string &data) { std::ofstream(c_ / name, std::ios::binary) << data; }
  // The PCM-file output runs as fast as it can: wait for its thread, not for time.
  static void WaitForEnd(const bool &ended) {
    // The count bounds the wait, so a play that never ends fails the caller's check instead of
    // hanging. The atomic load is needed because the decoding thread writes the flag.
    for (int i = 0; i < 20'000'000 && !__atomic_load_n(&ended, __ATOMIC_ACQUIRE); ++i) std::this_thread::yield();
  }

  static inline std::unique_ptr<w9x::test::TempMachine> machine_;
  static inline fs::path c_;
  static inline HMODULE module_ = nullptr;
  static inline Api api_{};
};

TEST_F(MpegDll, ExportsExactlyTheNineteenNames) {
  // Names are looked up with their exact case, so a different spelling must not be found.
  EXPECT_EQ(GetProcAddress(module_, "Init"), nullptr);
  EXPECT_EQ(GetProcAddress(module_, "PLAY"), nullptr);
  EXPECT_EQ(api_.LastError(), 0);
}

TEST_F(MpegDll, PlaysAFileIntoTheWaveOutputUntilItsLength) {
  // The file was copied as sine.mp3, so this also checks that names are found whatever their case.
  api_.Open("C:\\SINE.MP3", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(api_.LastError(), 0);
  int32_t len = api_.GetLength();
  EXPECT_NEAR(len, 100000, 10000);  // one second in 10 microsecond units, and the encoder's padding
  EXPECT_EQ(api_.GetFrequency(), 22050);
  EXPECT_EQ(api_.GetLayer(), 3);
  EXPECT_EQ(api_.GetBitrate(), 32);
  api_.SetPriority(15);
  EXPECT_EQ(api_.LastError(), 0);
  api_.SetOutputDevice(0, "c:\\");
  EXPECT_EQ(api_.LastError(), 0);
  // Starts as true, so the check after Play proves that Play itself clears the flag.
  bool ended = true;
  ASSERT_EQ(api_.Play(0, 0, &ended), 0);
  EXPECT_FALSE(ended);
  w9x::testing::AdvanceAudioClock(500);
  // The position counts 10 microseconds: 500 ms is 50000, and dividing by 100 brings it back to
  // milliseconds.
  EXPECT_NEAR(api_.GetCurrentPos() / 100, 500, 2);
  EXPECT_GT(w9x::WaveOut::CurrentPeaks(w9x::WaveOut::Line::Wave).left, 5000);
  EXPECT_FALSE(ended);
  // 1100 ms in all, enough to pass the end of the one-second sound and its padding.
  w9x::testing::AdvanceAudioClock(600);
  EXPECT_TRUE(ended);
  // Exact, not near: a finished play reports the length itself and not a count of played frames.
  EXPECT_EQ(api_.GetCurrentPos(), len);
  EXPECT_EQ(api_.GetPlayerMode(), 4);
  api_.Close();
  EXPECT_EQ(api_.LastError(), 0);
}

TEST_F(MpegDll, StopHoldsRestartBeginsAgainPauseHolds) {
  api_.Open("C:\\sine.mp3", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  bool ended = false;
  ASSERT_EQ(api_.Play(0, 0, &ended), 0);
  w9x::testing::AdvanceAudioClock(300);
  api_.Stop();
  EXPECT_EQ(api_.LastError(), 0);
  int32_t held = api_.GetCurrentPos();
  EXPECT_NEAR(held / 100, 300, 2);
  // The clock runs on while the player is stopped, and the held position must not follow it.
  w9x::testing::AdvanceAudioClock(200);
  EXPECT_EQ(api_.GetCurrentPos(), held);
  api_.Restart();
  ASSERT_EQ(api_.LastError(), 0);
  // Restart goes back to the start given to Play, so 100 ms later the position is 100 and not 400.
  w9x::testing::AdvanceAudioClock(100);
  EXPECT_NEAR(api_.GetCurrentPos() / 100, 100, 2);
  api_.Pause(0);
  EXPECT_EQ(api_.LastError(), 0);
  EXPECT_EQ(api_.GetPlayerMode(), 3);
  // Time passes during the pause without moving the position, so the next 100 ms after resuming
  // lead to 200.
  w9x::testing::AdvanceAudioClock(200);
  EXPECT_NEAR(api_.GetCurrentPos() / 100, 100, 2);
  api_.Pause(0x101);  // only the low byte counts: 1 resumes
  w9x::testing::AdvanceAudioClock(100);
  EXPECT_NEAR(api_.GetCurrentPos() / 100, 200, 2);
  // 80000 units are 800 ms, and the 50 ms that follow make 850. That is still short of the end, so
  // the flag stays false.
  api_.Seek(80000);
  w9x::testing::AdvanceAudioClock(50);
  EXPECT_NEAR(api_.GetCurrentPos() / 100, 850, 2);
  EXPECT_FALSE(ended);
}

TEST_F(MpegDll, BadInputIsAnInputStreamError) {
  std::string mp3 = Slurp(c_ / "sine.mp3");
  Put("empty.mp3", "");
  Put("text.mp3", std::string(3000, 'A') + "not an mpeg stream");
  std::string noise;
  // A fixed formula gives the same bytes on each run. The remainder is at most 250, so the byte
  // 0xFF that begins an MPEG frame header never occurs.
  for (int i = 0; i < 5000; ++i) noise += char((i * 7919 + 13) % 251);
  Put("noise.mp3", noise);
  Put("id3only.mp3", "ID3\x03\x00\x00\x00\x00\x00\x10" + std::string(16, '\0'));
  const char *errors[] = {"C:\\missing.mp3", "C:\\empty.mp3", "C:\\text.mp3", "C:\\id3only.mp3", "Q:\\x.mp3",
                          "C:\\..\\..\\..\\etc\\passwd", ""};
  for (const char *name : errors) {
    SCOPED_TRACE(name);
    api_.Open(name, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(api_.LastError(), 3);
    bool ended = false;
    // A failed open must leave nothing behind to play, so Play is refused and the code changes
    // from 3 to 2.
    EXPECT_NE(api_.Play(0, 0, &ended), 0);
    EXPECT_EQ(api_.LastError(), 2);
  }
  api_.Open(nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(api_.LastError(), 3);
  // A name filling the whole 512-byte buffer without its end is refused, not overread.
  std::string full(512, 'a');
  api_.Open(full.data(), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(api_.LastError(), 3);
  // Damaged streams: whatever opens plays to an end; nothing crashes.
  Put("cut.mp3", mp3.substr(0, mp3.size() / 3));
  std::string holes = mp3;
  // Overwrites every 97th byte from 100 on with 0xFF, which scatters false frame starts through
  // otherwise good data.
  for (size_t i = 100; i < holes.size(); i += 97) holes[i] = char(0xFF);
  Put("holes.mp3", holes);
  for (const char *name : {"C:\\noise.mp3", "C:\\cut.mp3", "C:\\holes.mp3"}) {
    SCOPED_TRACE(name);
    api_.Open(name, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Either outcome is accepted for damaged data: refused as an input error, or opened and then
    // played to an end.
    if (api_.LastError() != 0) {
      EXPECT_EQ(api_.LastError(), 3);
      continue;
    }
    bool ended = false;
    ASSERT_EQ(api_.Play(0, 0, &ended), 0);
    // The length in milliseconds plus half a second, so the clock passes the end whatever length
    // the damaged file reports.
    w9x::testing::AdvanceAudioClock(uint32_t(api_.GetLength() / 100 + 500));
    EXPECT_TRUE(ended);
    // Holds even if the damage stopped the decoder early, because a finished play reports the full
    // length.
    EXPECT_EQ(api_.GetCurrentPos(), api_.GetLength());
    api_.Close();
  }
}

TEST_F(MpegDll, CallsOutOfTurnAreIncorrectMode) {
  api_.Close();
  api_.Pause(0);
  EXPECT_EQ(api_.LastError(), 2);
  api_.Restart();
  EXPECT_EQ(api_.LastError(), 2);
  api_.Stop();
  EXPECT_EQ(api_.LastError(), 2);
  bool ended = false;
  EXPECT_NE(api_.Play(0, 0, &ended), 0);
  EXPECT_EQ(api_.LastError(), 2);
  EXPECT_EQ(api_.GetCurrentPos(), 0);
  EXPECT_EQ(api_.GetLength(), 0);
  // File output needs a name, and a refused call leaves the earlier device selected.
  api_.SetOutputDevice(2, "");
  EXPECT_EQ(api_.LastError(), 5);
  api_.SetOutputDevice(7, "C:\\x.wav");
  EXPECT_EQ(api_.LastError(), 5);
  api_.Open("C:\\sine.mp3", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  api_.Pause(0);  // open but not playing
  EXPECT_EQ(api_.LastError(), 2);
}

TEST_F(MpegDll, PcmFileOutputWritesAWaveFile) {
  api_.Open("C:\\sine.mp3", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  int32_t len = api_.GetLength();
  api_.SetOutputDevice(2, "C:\\OUT.WAV");
  ASSERT_EQ(api_.LastError(), 0);
  bool ended = false;
  ASSERT_EQ(api_.Play(0, 0, &ended), 0);
  // The flag is set after the file has been closed, so once it is true the file can be read back
  // whole.
  WaitForEnd(ended);
  ASSERT_TRUE(ended);
  EXPECT_EQ(api_.GetCurrentPos(), len);
  api_.Close();
  std::string wav = Slurp(c_ / "OUT.WAV");
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  uint32_t dataBytes;
  std::memcpy(&dataBytes, wav.data() + 40, 4);
  EXPECT_EQ(dataBytes, wav.size() - 44);
  // The sound is mono with two bytes per sample, so half the byte count is the sample count. A
  // length of 100000 units corresponds to 22050 samples.
  EXPECT_NEAR(double(dataBytes / 2), double(len) * 22050 / 100000, 2);
  // An output file that cannot be made is an output failure.
  api_.Open("C:\\sine.mp3", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  // Choosing the device does not touch the file. The missing folder shows when Play tries to
  // create it.
  api_.SetOutputDevice(2, "C:\\NO\\SUCH\\FOLDER\\OUT.WAV");
  EXPECT_NE(api_.Play(0, 0, &ended), 0);
  EXPECT_EQ(api_.LastError(), 5);
}

// Stream mode: the caller's six callbacks deliver the data.
struct Feed {
  // The counters record how often each callback ran, and the seen pointers what the library passed
  // back, so a test can check both after the fact.
  std::string data;
  size_t at = 0;
  bool nonseekable = false;
  int opens = 0, closes = 0, restarts = 0, reads = 0, seeks = 0, sizes = 0;
  void *seenUser = nullptr;
  void *seenContext = nullptr;
};
// Only its address matters: it is the context handed out by OnOpen and expected back in later
// callbacks.
int g_context;

void OnOpen(void *user, bool *nonseekable, void **context) {
  auto *f = static_cast<Feed *>(user);
  ++f->opens;
  *nonseekable = f->nonseekable;
  *context = &g_context;
}
void OnClose(void *user, void *context) {
  auto *f = static_cast<Feed *>(user);
  ++f->closes;
  f->seenContext = context;
}
void OnRestart(void *user, void *, bool *res) {
  auto *f = static_cast<Feed *>(user);
  ++f->restarts;
  f->at = 0;
  *res = true;
}
void OnRead(void *user, void *context, void *buf, int32_t n, int32_t *got, bool *res) {
  auto *f = static_cast<Feed *>(user);
  ++f->reads;
  f->seenUser = user;
  f->seenContext = context;
  // At the end of the data k is 0 while the result stays true. That is how a feed reports the end,
  // as opposed to a failed read.
  size_t k = std::min(size_t(n), f->data.size() - f->at);
  std::memcpy(buf, f->data.data() + f->at, k);
  f->at += k;
  *got = int32_t(k);
  *res = true;
}
void OnSeek(void *user, void *, int32_t num, int32_t method, int32_t *res) {
  auto *f = static_cast<Feed *>(user);
  ++f->seeks;
  // Method 0 counts from the start, 1 from the current place and 2 from the end: with 4000 bytes,
  // method 2 and -128 lead to 3872.
  int64_t base = method == 0 ? 0 : method == 1 ? int64_t(f->at) : int64_t(f->data.size());
  int64_t to = base + num;
  // The place just behind the last byte is allowed, so a seek to the very end succeeds.
  if (to < 0 || to > int64_t(f->data.size())) {
    *res = -1;
    return;
  }
  f->at = size_t(to);
  *res = int32_t(to);
}
void OnSize(void *user, void *, int32_t *res) {
  auto *f = static_cast<Feed *>(user);
  ++f->sizes;
  *res = int32_t(f->data.size());
}

TEST_F(MpegDll, StreamModeReadsThroughTheCallbacks) {
  Feed feed;
  feed.data = Slurp(c_ / "sine.mp3");
  // The same data opened as a file gives the length that the stream must match.
  api_.Open("C:\\sine.mp3", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  int32_t fileLength = api_.GetLength();
  api_.Close();
  api_.Open(nullptr, 1, reinterpret_cast<void *>(&OnOpen), reinterpret_cast<void *>(&OnClose),
            reinterpret_cast<void *>(&OnRestart), reinterpret_cast<void *>(&OnRead), reinterpret_cast<void *>(&OnSeek),
            reinterpret_cast<void *>(&OnSize), &feed);
  ASSERT_EQ(api_.LastError(), 0);
  EXPECT_EQ(feed.opens, 1);
  EXPECT_GT(feed.reads, 0);
  EXPECT_EQ(feed.seenUser, &feed);
  EXPECT_EQ(feed.seenContext, &g_context);
  EXPECT_EQ(api_.GetLength(), fileLength);
  bool ended = false;
  ASSERT_EQ(api_.Play(0, 0, &ended), 0);
  w9x::testing::AdvanceAudioClock(1200);
  EXPECT_TRUE(ended);
  EXPECT_EQ(api_.GetCurrentPos(), fileLength);
  api_.Close();
  // Closing calls back exactly once, and with the context that the open callback supplied.
  EXPECT_EQ(feed.closes, 1);
  EXPECT_EQ(feed.seenContext, &g_context);
}

TEST_F(MpegDll, NonSeekableStreamRestartsThroughItsCallback) {
  Feed feed;
  feed.data = Slurp(c_ / "sine.mp3");
  feed.nonseekable = true;
  api_.Open(nullptr, 1, reinterpret_cast<void *>(&OnOpen), reinterpret_cast<void *>(&OnClose),
            reinterpret_cast<void *>(&OnRestart), reinterpret_cast<void *>(&OnRead), reinterpret_cast<void *>(&OnSeek),
            reinterpret_cast<void *>(&OnSize), &feed);
  ASSERT_EQ(api_.LastError(), 0);
  // The feed does have a seek callback, but having declared itself non-seekable it must never be
  // asked to seek.
  EXPECT_EQ(feed.seeks, 0);
  EXPECT_GT(api_.GetLength(), 0);  // estimated from the size and the bit rate
  api_.Seek(100);
  EXPECT_EQ(api_.LastError(), 4);
  bool ended = false;
  ASSERT_EQ(api_.Play(0, 0, &ended), 0);
  w9x::testing::AdvanceAudioClock(1500);
  EXPECT_TRUE(ended);
  EXPECT_EQ(api_.GetCurrentPos(), api_.GetLength());
  api_.Restart();
  EXPECT_EQ(api_.LastError(), 0);
  EXPECT_EQ(feed.restarts, 1);
  // The first play left the flag true, so false here shows that Restart cleared it for the new
  // play.
  EXPECT_FALSE(ended);
  w9x::testing::AdvanceAudioClock(1500);
  EXPECT_TRUE(ended);
  EXPECT_EQ(feed.seeks, 0);
  // The library holds the feed until the stream is closed.
  api_.Close();
  EXPECT_EQ(feed.closes, 1);
}

// A feed that holds the decoder at a point of the data until the test lets it go on.
struct HeldFeed {
  std::string data;
  size_t at = 0;
  size_t holdAt = 0;
  std::atomic<bool> armed{false}, released{false}, holding{false};
};
void HeldOpen(void *, bool *nonseekable, void **context) {
  *nonseekable = false;
  *context = nullptr;
}
void HeldClose(void *, void *) {}
void HeldRestart(void *user, void *, bool *res) {
  static_cast<HeldFeed *>(user)->at = 0;
  *res = true;
}
void HeldRead(void *user, void *, void *buf, int32_t n, int32_t *got, bool *res) {
  auto *f = static_cast<HeldFeed *>(user);
  // Holds the first read that begins at or behind holdAt. The data before it has already been
  // delivered, so the decoder is caught partway through.
  if (f->armed && f->at >= f->holdAt) {
    f->holding = true;
    while (!f->released) std::this_thread::yield();
  }
  size_t k = std::min(size_t(n), f->data.size() - f->at);
  std::memcpy(buf, f->data.data() + f->at, k);
  f->at += k;
  *got = int32_t(k);
  *res = true;
}
void HeldSeek(void *user, void *, int32_t num, int32_t method, int32_t *res) {
  auto *f = static_cast<HeldFeed *>(user);
  int64_t base = method == 0 ? 0 : method == 1 ? int64_t(f->at) : int64_t(f->data.size());
  int64_t to = base + num;
  *res = to < 0 || to > int64_t(f->data.size()) ? -1 : int32_t(f->at = size_t(to));
}
void HeldSize(void *user, void *, int32_t *res) { *res = int32_t(static_cast<HeldFeed *>(user)->data.size()); }

size_t OpenDescriptors() {
  size_t n = 0;
  // The directory being listed has a descriptor of its own, which is counted on each call and so
  // cancels out when two counts are compared.
  for (auto &e : fs::directory_iterator("/proc/self/fd")) n += !e.path().empty();
  return n;
}

// Waits until a thread is asleep (here: joining the decoder it has told to stop).
void WaitUntilAsleep(pid_t tid) {
  std::string stat = "/proc/self/task/" + std::to_string(tid) + "/stat";
  for (;;) {
    std::string s = Slurp(stat);
    // The state letter stands two places after the closing bracket of the thread's name. The
    // search runs from the back because the name may itself contain a bracket.
    auto close = s.rfind(')');
    if (close != std::string::npos && close + 2 < s.size() && (s[close + 2] == 'S' || s[close + 2] == 'D')) return;
    std::this_thread::yield();
  }
}

// Ends a play in three ways while the decoder is held in the middle of the data, then checks that
// the file's header agrees with its size and that no descriptor stays open.
TEST_F(MpegDll, EveryEndOfAPlayLeavesACompleteWaveFile) {
  struct Case {
    const char *name;
    int32_t (*end)();
  };
  const Case cases[] = {
      {"stop", [] { return api_.Stop(); }},
      {"seek", [] { return api_.Seek(0); }},
      {"close", [] { return api_.Close(); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    // Removes the previous case's file, so a complete one found later must come from this case.
    fs::remove(c_ / "PCM.WAV", ec);
    HeldFeed feed;
    feed.data = Slurp(c_ / "sine.mp3");
    api_.Open(nullptr, 1, reinterpret_cast<void *>(&HeldOpen), reinterpret_cast<void *>(&HeldClose),
              reinterpret_cast<void *>(&HeldRestart), reinterpret_cast<void *>(&HeldRead),
              reinterpret_cast<void *>(&HeldSeek), reinterpret_cast<void *>(&HeldSize), &feed);
    ASSERT_EQ(api_.LastError(), 0);
    api_.SetOutputDevice(2, "C:\\PCM.WAV");
    // Counted with the stream open but no play yet, so the output file is the descriptor that must
    // be gone again at the end.
    size_t descriptors = OpenDescriptors();
    feed.holdAt = feed.data.size() / 3;
    feed.armed = true;
    bool ended = false;
    ASSERT_EQ(api_.Play(0, 0, &ended), 0);
    while (!feed.holding) std::this_thread::yield();
    // The play is ended while the decoder is in the middle of the data.
    std::atomic<pid_t> tid{0};
    // Needs its own thread, because the call waits for the decoder and the decoder waits for the
    // test to release it.
    std::thread ender([&] {
      tid = pid_t(syscall(SYS_gettid));
      c.end();
    });
    while (!tid) std::this_thread::yield();
    // Once the caller sleeps in the join, the stop flag is already set. Releasing the feed earlier
    // could let the play run to its normal end and test something else.
    WaitUntilAsleep(tid);
    feed.released = true;
    ender.join();
    // Seek starts a second play over the same file, so the file is complete only when that play
    // has ended. The feed stays released and does not hold it again.
    if (std::string(c.name) == "seek") {
      WaitForEnd(ended);  // the play goes on from the start and ends
      ASSERT_TRUE(ended);
    }
    std::string wav = Slurp(c_ / "PCM.WAV");
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    uint32_t riffBytes, dataBytes;
    std::memcpy(&riffBytes, wav.data() + 4, 4);
    std::memcpy(&dataBytes, wav.data() + 40, 4);
    // The RIFF size leaves out the 8 bytes before it and the data size leaves out the 44-byte
    // header, so both must agree with the file's real size.
    EXPECT_EQ(riffBytes, wav.size() - 8);
    EXPECT_EQ(dataBytes, wav.size() - 44);
    api_.Close();
    EXPECT_EQ(OpenDescriptors(), descriptors);
  }
}

TEST_F(MpegDll, InitFailsWhenNoOutputOpens) {
  w9x::testing::SetWaveOutUnavailable(true);
  EXPECT_FALSE(api_.init());
  EXPECT_EQ(api_.LastError(), 5);
  w9x::testing::SetWaveOutUnavailable(false);
  // Has to succeed for the sake of other tests too: the suite shares one library, and after a
  // failed init each Open would be refused.
  EXPECT_TRUE(api_.init());
  EXPECT_EQ(api_.LastError(), 0);
}

}  // namespace
