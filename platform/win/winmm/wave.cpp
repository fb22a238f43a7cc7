// The machine's wave output: one mixed output per process, on ALSA's default PCM or a
// silent sink, and the waveOut* functions on top of it.
#include "w9x/machine.h"
#include "w9x/sound.h"
#include "w9x/testing.h"
#include "win/mmsystem.h"
#include "win/winuser.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "w9x/library.h"

// Weak, so that the wave code also links without the window functions. The address is then null,
// and Notify tests it before calling.
extern BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) __attribute__((weak));

namespace w9x {
namespace detail {
// The software mixer's source lines are active while a stream of theirs is open.
void WaveLineActivity(WaveOut::Line line, bool active);
}  // namespace detail

namespace {

constexpr int kRate = WaveOut::kRate;
// Counted in frames; the stereo buffers hold twice as many samples.
constexpr size_t kChunk = kRate / 100;        // 10 ms per mixing pass
// Counted at the output's rate, after resampling, so it is half a second of sound whatever the
// stream's own rate.
constexpr size_t kQueueFrames = kRate / 2;    // half a second queued per stream
// The longest the test clock waits for a slow producer in one pass; after that the pass plays
// whatever is queued.
constexpr auto kProducerWait = std::chrono::seconds(5);

// Decide leaves Undecided once. Alsa can still fall back to Silent when the card fails, and
// UseAudioTestClock can take over from the other modes.
enum class Mode { Undecided, Alsa, Silent, TestClock };
// Only Open looks at this, before it takes the output's lock, so streams that are already open
// play on.
std::atomic<bool> g_unavailable{false};

class StreamImpl;

// Mixing state shared by all streams; everything below is guarded by mu.
struct Output {
  std::mutex mu;
  std::condition_variable space;  // producers wait for room
  std::condition_variable data;   // the test clock and the real-time thread wait for data
  Mode mode = Mode::Undecided;
  // Borrowed pointers: Open adds a stream and its destructor removes it, both under mu.
  std::vector<StreamImpl *> streams;
  bool workerRunning = false;
  bool stopWorker = false;
  snd_pcm_t *pcm = nullptr;
  uint64_t testMillis = 0;
  uint64_t testFrames = 0;  // frames the test clock has played
  // Volume and mute, 0..0xFFFF.
  uint16_t masterL = 0xFFFF, masterR = 0xFFFF;
  bool masterMute = false;
  // Index 0 is the wave line and index 1 the synth line, here and in the arrays below.
  uint16_t lineL[2] = {0xFFFF, 0xFFFF}, lineR[2] = {0xFFFF, 0xFFFF};
  bool lineMute[2] = {false, false};
  // Atomic because CurrentPeaks reads the peaks without taking mu.
  std::atomic<int> peakL{0}, peakR{0};
  std::atomic<int> linePeakL[2] = {0, 0}, linePeakR[2] = {0, 0};

  void Decide();          // under mu
  void StartWorker();     // under mu
  void WorkerLoop();
  // Mixes frames into out (stereo) and collects finished callbacks. Under mu.
  void Mix(int16_t *out, size_t frames, std::vector<std::function<void()>> &done);
  bool AnyActive() const;
};

Output &Out() {
  static Output *o = new Output;  // lives to process end; its thread may still run at exit
  return *o;
}

// A producer thread calls Write, which resamples into a ring buffer; the mixing thread empties it
// through TakeInto and asks CheckFinished whether the end was reached. The public methods take the
// output's lock themselves. The unlocked ones further down expect the caller to hold it, and the
// mutex is not recursive, so the two kinds must not call each other.
class StreamImpl final : public WaveOut::Stream {
 public:
  StreamImpl(int rate, int channels, WaveOut::Line line)
      : rate_(rate), channels_(channels), line_(line), step_(double(rate) / kRate) {
    // Two samples per frame, since mono input is stored as stereo.
    queue_.resize(kQueueFrames * 2);
  }
  ~StreamImpl() override {
    Output &o = Out();
    bool last = true;
    {
      std::lock_guard lock(o.mu);
      // Done under the lock, so the mixer is never in the middle of using a stream that is going
      // away.
      o.streams.erase(std::remove(o.streams.begin(), o.streams.end(), this), o.streams.end());
      reset_ = true;
      for (auto *s : o.streams) last &= s->line_ != line_;
      o.space.notify_all();
      o.data.notify_all();
    }
    // Called after the lock is released, since a WaveOut function called from there would take the
    // same lock again.
    if (last) detail::WaveLineActivity(line_, false);
  }

  // Takes count frames at the stream's own rate and blocks while the queue is full. Returns false
  // if a reset cuts it short, in which case part of the data may already have been accepted.
  bool Write(const int16_t *frames, size_t count) override {
    Output &o = Out();
    std::unique_lock lock(o.mu);
    size_t i = 0;
    while (i < count) {
      if (reset_) return false;
      if (used_ + 2 > kQueueFrames) {
        // The test clock may be asleep waiting for this very data, so it is woken before this
        // thread sleeps; otherwise each would wait for the other.
        o.data.notify_all();
        o.space.wait(lock, [&] { return reset_ || used_ + 2 <= kQueueFrames; });
        continue;
      }
      // Linear interpolation from the stream's rate to the output's.
      int32_t l = frames[i * channels_];
      int32_t r = channels_ > 1 ? frames[i * channels_ + 1] : l;
      // The first frame is blended with itself, so playback starts at its value instead of sliding
      // up from zero.
      if (!havePrev_) {
        prevL_ = l;
        prevR_ = r;
        havePrev_ = true;
      }
      // frac_ is the place between the previous source frame and this one. Going from 22050 to
      // 44100 Hz step_ is 0.5, so each source frame yields two output frames, at 0 and 0.5. With a
      // step of 2 every other source frame yields none.
      while (frac_ < 1.0 && used_ < kQueueFrames) {
        Push(int16_t(prevL_ + (l - prevL_) * frac_), int16_t(prevR_ + (r - prevR_) * frac_));
        frac_ += step_;
      }
      // If the queue filled up first, frac_ is still below 1, and the same source frame is resumed
      // after the wait without losing or repeating output.
      if (frac_ >= 1.0) {
        frac_ -= 1.0;
        prevL_ = l;
        prevR_ = r;
        ++written_;
        ++i;
      }
    }
    o.data.notify_all();
    return true;
  }
  // Only marks the end. What is queued still plays, and the stream finishes when a mixing pass
  // finds it empty.
  void EndOfData() override {
    Output &o = Out();
    std::lock_guard lock(o.mu);
    ended_ = true;
    o.data.notify_all();
  }
  void Pause(bool paused) override {
    Output &o = Out();
    std::lock_guard lock(o.mu);
    paused_ = paused;
    o.data.notify_all();
  }
  // Throws away queued sound without stopping the stream: a blocked writer gets room and carries
  // on, and the counters are kept.
  void DropQueued() override {
    Output &o = Out();
    std::lock_guard lock(o.mu);
    used_ = 0;
    head_ = 0;
    o.space.notify_all();
  }
  // Tells the test clock whether more data is on its way. An idle stream left as feeding would
  // hold up every pass for the full kProducerWait.
  void SetFeeding(bool feeding) override {
    Output &o = Out();
    std::lock_guard lock(o.mu);
    feeding_ = feeding;
    o.data.notify_all();
  }
  // Empties the queue and makes Write return false, now and until Rearm. The played position is
  // kept.
  void Reset() override {
    Output &o = Out();
    std::lock_guard lock(o.mu);
    reset_ = true;
    used_ = 0;
    head_ = 0;
    o.space.notify_all();
    o.data.notify_all();
  }
  // Makes a reset stream usable from position 0, with its volume and callback unchanged. A writer
  // must have left Write first: one still waiting there could miss the reset and go on with old
  // data.
  void Rearm() override {
    Output &o = Out();
    std::lock_guard lock(o.mu);
    reset_ = false;
    ended_ = false;
    finished_ = false;
    notified_ = false;
    paused_ = false;
    used_ = head_ = 0;
    played_ = 0;
    written_ = 0;
    frac_ = 0;
    havePrev_ = false;
  }
  uint64_t PlayedFrames() const override {
    Output &o = Out();
    std::lock_guard lock(o.mu);
    // Converting from output frames rounds down and could stop just short of the end, so a
    // finished stream reports the source count itself.
    if (finished_) return written_;
    // Output frames back to source frames: 2205 frames at 44100 Hz are 400 at 8000 Hz. The cap
    // keeps rounding from reporting more than was written.
    uint64_t f = uint64_t(double(played_) * step_);
    return std::min(f, written_);
  }
  bool Finished() const override {
    Output &o = Out();
    std::lock_guard lock(o.mu);
    return finished_;
  }
  bool Paused() const override {
    Output &o = Out();
    std::lock_guard lock(o.mu);
    return paused_;
  }
  int Rate() const override { return rate_; }
  int Channels() const override { return channels_; }
  void SetVolume(uint16_t left, uint16_t right) override {
    Output &o = Out();
    std::lock_guard lock(o.mu);
    volL_ = left;
    volR_ = right;
  }
  std::pair<uint16_t, uint16_t> Volume() const override {
    Output &o = Out();
    std::lock_guard lock(o.mu);
    return {volL_, volR_};
  }
  void OnFinished(std::function<void()> callback) override {
    Output &o = Out();
    std::lock_guard lock(o.mu);
    onFinished_ = std::move(callback);
  }

  // Under the output's lock.
  bool Active() const { return !paused_ && !finished_ && !reset_; }
  // True if a pass of this size should wait for the producer. Paused, reset, finished, ended and
  // unfed streams never count, because no data may be coming for them.
  bool Starved(size_t frames) const { return Active() && !ended_ && feeding_ && used_ < frames; }
  // Adds up to frames frames into acc (scaled by 0..65535 volumes); returns frames taken.
  size_t TakeInto(int32_t *acc, size_t frames, int &pl, int &pr, uint16_t lineL, uint16_t lineR, bool lineMute) {
    // A short queue gives fewer frames; the rest of acc is left alone, which is silence for this
    // stream.
    size_t n = std::min(frames, used_);
    // Two 16-bit volumes multiply to about 4.3 billion, and the sample comes on top, so this needs
    // 64 bits. Dividing by 65535 twice makes full volume exact: 20000 stays 20000.
    int64_t gl = lineMute ? 0 : int64_t(volL_) * lineL;
    int64_t gr = lineMute ? 0 : int64_t(volR_) * lineR;
    for (size_t k = 0; k < n; ++k) {
      size_t at = (head_ + k) % kQueueFrames;
      int32_t l = int32_t(queue_[at * 2] * gl / (int64_t(65535) * 65535));
      int32_t r = int32_t(queue_[at * 2 + 1] * gr / (int64_t(65535) * 65535));
      acc[k * 2] += l;
      acc[k * 2 + 1] += r;
      // Measured for each stream by itself, so a line's peak is that of its loudest stream, not of
      // the sum, and the master volume has no part in it.
      pl = std::max(pl, std::abs(l));
      pr = std::max(pr, std::abs(r));
    }
    head_ = (head_ + n) % kQueueFrames;
    used_ -= n;
    played_ += n;
    return n;
  }
  // Under the lock: the stream has run dry after its end; hand back its callback once.
  std::function<void()> CheckFinished() {
    // Pausing is not tested, so a paused stream whose queue is already empty still finishes.
    if (ended_ && used_ == 0 && !finished_ && !reset_) {
      finished_ = true;
      // The caller runs the callback after releasing the lock, so it is handed back instead of
      // called here.
      if (!notified_) {
        notified_ = true;
        return onFinished_;
      }
    }
    return nullptr;
  }
  WaveOut::Line LineOf() const { return line_; }

 private:
  // The caller makes sure there is room; on a full ring this would overwrite the oldest frame.
  void Push(int16_t l, int16_t r) {
    size_t at = (head_ + used_) % kQueueFrames;
    queue_[at * 2] = l;
    queue_[at * 2 + 1] = r;
    ++used_;
  }

  const int rate_;
  const int channels_;
  const WaveOut::Line line_;
  const double step_;  // source frames per output frame
  std::vector<int16_t> queue_;
  // head_ is the oldest queued frame and used_ the number queued, so the next free place is head_
  // + used_, wrapped round.
  size_t head_ = 0, used_ = 0;
  uint64_t played_ = 0;   // output frames taken
  uint64_t written_ = 0;  // source frames accepted
  double frac_ = 0;
  bool havePrev_ = false;
  int32_t prevL_ = 0, prevR_ = 0;
  // feeding_ starts as true: a stream is taken to have a producer until SetFeeding says otherwise.
  bool ended_ = false, finished_ = false, paused_ = false, reset_ = false, notified_ = false, feeding_ = true;
  uint16_t volL_ = 0xFFFF, volR_ = 0xFFFF;
  std::function<void()> onFinished_;
};

// An active stream with an empty queue counts too, so the worker goes on mixing silence for it
// instead of sleeping.
bool Output::AnyActive() const {
  for (auto *s : streams)
    if (s->Active()) return true;
  return false;
}

void Output::Mix(int16_t *out, size_t frames, std::vector<std::function<void()>> &done) {
  // Streams are summed in 32 bits, so that several loud ones do not wrap before the clamp below.
  std::vector<int32_t> acc(frames * 2, 0);
  int linePL[2] = {0, 0}, linePR[2] = {0, 0};
  for (auto *s : streams) {
    int li = s->LineOf() == WaveOut::Line::Wave ? 0 : 1;
    if (s->Active()) s->TakeInto(acc.data(), frames, linePL[li], linePR[li], lineL[li], lineR[li], lineMute[li]);
    // Asked after the frames were taken, so a stream finishes in the same pass that uses up its
    // last frame.
    if (auto cb = s->CheckFinished()) done.push_back(std::move(cb));
  }
  int pl = 0, pr = 0;
  int64_t gl = masterMute ? 0 : masterL, gr = masterMute ? 0 : masterR;
  for (size_t k = 0; k < frames; ++k) {
    // Two streams at 30000 add up to 60000: at full master volume that clamps to 32767, at half
    // volume it passes as about 30000.
    int32_t l = int32_t(std::clamp<int64_t>(acc[k * 2] * gl / 65535, -32768, 32767));
    int32_t r = int32_t(std::clamp<int64_t>(acc[k * 2 + 1] * gr / 65535, -32768, 32767));
    out[k * 2] = int16_t(l);
    out[k * 2 + 1] = int16_t(r);
    pl = std::max(pl, std::abs(l));
    pr = std::max(pr, std::abs(r));
  }
  // The magnitude of -32768 is 32768, one more than a 16-bit peak can hold.
  auto clip = [](int v) { return std::min(v, 32767); };
  peakL = clip(pl);
  peakR = clip(pr);
  for (int i = 0; i < 2; ++i) {
    linePeakL[i] = clip(linePL[i]);
    linePeakR[i] = clip(linePR[i]);
  }
  // Frames were taken from the queues, so blocked producers can look for room again.
  space.notify_all();
}

void QuietAlsa(const char *, int, const char *, int, const char *, ...) {}

// The sound card library, opened when the output is first used.
struct AlsaApi {
  // The types come from ALSA's own header, so a pointer cannot drift from the function it stands
  // for.
  decltype(&::snd_lib_error_set_handler) snd_lib_error_set_handler = nullptr;
  decltype(&::snd_pcm_open) snd_pcm_open = nullptr;
  decltype(&::snd_pcm_set_params) snd_pcm_set_params = nullptr;
  decltype(&::snd_pcm_nonblock) snd_pcm_nonblock = nullptr;
  decltype(&::snd_pcm_writei) snd_pcm_writei = nullptr;
  decltype(&::snd_pcm_recover) snd_pcm_recover = nullptr;
  decltype(&::snd_pcm_close) snd_pcm_close = nullptr;
};

const AlsaApi *Alsa() {
  // Loading is tried once per process and the result kept, including a null when there is no
  // library.
  static const AlsaApi *api =
      OpenLibrary<AlsaApi>({"libasound.so.2", "libasound.so"}, [](AlsaApi &a, LibrarySymbols &load) {
        load(a.snd_lib_error_set_handler, "snd_lib_error_set_handler");
        load(a.snd_pcm_open, "snd_pcm_open");
        load(a.snd_pcm_set_params, "snd_pcm_set_params");
        load(a.snd_pcm_nonblock, "snd_pcm_nonblock");
        load(a.snd_pcm_writei, "snd_pcm_writei");
        load(a.snd_pcm_recover, "snd_pcm_recover");
        load(a.snd_pcm_close, "snd_pcm_close");
      });
  return api;
}

// Chooses the mode at the first use and leaves it alone afterwards. Everything that goes wrong on
// the way to the card ends in Silent, so opening a stream does not fail for lack of one.
void Output::Decide() {
  if (mode != Mode::Undecided) return;
  const char *env = std::getenv("W9X_AUDIO");
  if (env && std::string_view(env) == "silent") {
    mode = Mode::Silent;
    return;
  }
  const AlsaApi *alsa = Alsa();
  if (!alsa) {
    mode = Mode::Silent;
    return;
  }
  // A machine without a sound card is normal here: ALSA's complaints stay quiet.
  alsa->snd_lib_error_set_handler(QuietAlsa);
  snd_pcm_t *p = nullptr;
  // Non-blocking open: a busy or missing card fails at once instead of hanging.
  if (alsa->snd_pcm_open(&p, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) == 0) {
    // Stereo 16-bit with ALSA's resampling allowed and a latency of 100000 us. Blocking mode is
    // then switched back on, because the blocking write is what paces the worker.
    if (alsa->snd_pcm_set_params(p, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 2, kRate, 1, 100000) == 0 &&
        alsa->snd_pcm_nonblock(p, 0) == 0) {
      pcm = p;
      mode = Mode::Alsa;
      return;
    }
    // The card was opened but refused the settings, so it is given back before falling through to
    // silence.
    alsa->snd_pcm_close(p);
  }
  mode = Mode::Silent;
}

void Output::StartWorker() {
  // One worker serves all streams. With the test clock there is none, because AdvanceAudioClock
  // does the mixing.
  if (workerRunning || mode == Mode::TestClock) return;
  stopWorker = false;
  workerRunning = true;
  std::thread([this] { WorkerLoop(); }).detach();  // the output lives to the end of the process
}

void Output::WorkerLoop() {
  std::vector<int16_t> buf(kChunk * 2);
  using Clock = std::chrono::steady_clock;
  std::unique_lock lock(mu);
  Clock::time_point base{};
  uint64_t framesSinceBase = 0;
  bool running = false;
  while (!stopWorker && mode != Mode::TestClock) {
    if (!AnyActive()) {
      peakL = peakR = 0;
      for (int i = 0; i < 2; ++i) linePeakL[i] = linePeakR[i] = 0;
      // Makes the silent clock start afresh with the next sound; an old base would let the worker
      // rush through passes to catch up.
      running = false;
      // Streams that ended without playing anything still need their finish.
      std::vector<std::function<void()>> done;
      for (auto *s : streams)
        if (auto cb = s->CheckFinished()) done.push_back(std::move(cb));
      if (!done.empty()) {
        // Callbacks run without the lock, since they may call stream methods that take it.
        lock.unlock();
        for (auto &cb : done) cb();
        lock.lock();
        // A callback may have started something new, so the streams are looked at again before
        // sleeping.
        continue;
      }
      // Needs no condition of its own: the loop tests everything again after any wake-up.
      data.wait(lock);
      continue;
    }
    if (!running) {
      base = Clock::now();
      framesSinceBase = 0;
      running = true;
    }
    std::vector<std::function<void()>> done;
    Mix(buf.data(), kChunk, done);
    // Mode and device are read while the lock is held, because both may change once it is
    // released.
    snd_pcm_t *p = mode == Mode::Alsa ? pcm : nullptr;
    lock.unlock();
    for (auto &cb : done) cb();
    if (p) {
      // Blocks until ALSA has taken the chunk, with the lock released so that producers can refill
      // meanwhile.
      snd_pcm_sframes_t w = Alsa()->snd_pcm_writei(p, buf.data(), kChunk);
      // Recovery handles an underrun or a suspended card. The chunk is not sent again, so a
      // recovered error costs at most this 10 ms.
      if (w < 0 && Alsa()->snd_pcm_recover(p, int(w), 1) < 0) {
        // The card went away: go on silently in real time.
        lock.lock();
        mode = Mode::Silent;
        lock.unlock();
      }
    } else {
      framesSinceBase += kChunk;
      // Worked out from the total since base, not from the last wake-up, so late wake-ups do not
      // add up: at 44100 Hz the hundredth pass is due after exactly one second.
      auto due = base + std::chrono::microseconds(framesSinceBase * 1000000 / kRate);
      std::this_thread::sleep_until(due);
    }
    lock.lock();
  }
  // Still under the lock, so StartWorker sees either a live worker or none.
  workerRunning = false;
}

}  // namespace

// Throws on an unsupported format or when the device was made unavailable. The caller owns the
// stream, and destroying it takes it out of the mix.
std::unique_ptr<WaveOut::Stream> WaveOut::Open(int rate, int channels, Line line) {
  if (rate < 1000 || rate > 192000 || (channels != 1 && channels != 2))
    throw Error("wave output: unsupported format " + std::to_string(rate) + " Hz, " + std::to_string(channels) +
                " channels");
  if (g_unavailable) throw Error("wave output: no wave device");
  auto s = std::make_unique<StreamImpl>(rate, channels, line);
  Output &o = Out();
  bool first = true;
  {
    std::lock_guard lock(o.mu);
    o.Decide();
    // Checked before this stream is added, so it tells whether the line was idle until now.
    for (auto *other : o.streams) first &= other->LineOf() != line;
    o.streams.push_back(s.get());
    o.StartWorker();
    o.data.notify_all();
  }
  // As in the destructor, the mixer hears of it after the lock is released.
  if (first) detail::WaveLineActivity(line, true);
  return s;
}

bool WaveOut::UsesSoundCard() {
  Output &o = Out();
  std::lock_guard lock(o.mu);
  // Asking already settles the mode, so this call may open the sound card.
  o.Decide();
  return o.mode == Mode::Alsa;
}

WaveOut::Peaks WaveOut::CurrentPeaks() {
  Output &o = Out();
  // Two separate reads, so left and right may come from neighbouring passes.
  return {o.peakL.load(), o.peakR.load()};
}

WaveOut::Peaks WaveOut::CurrentPeaks(Line line) {
  Output &o = Out();
  int i = line == Line::Wave ? 0 : 1;
  return {o.linePeakL[i].load(), o.linePeakR[i].load()};
}

// Takes effect with the next mixing pass, also for sound that is already queued.
void WaveOut::SetMasterVolume(uint16_t left, uint16_t right, bool mute) {
  Output &o = Out();
  std::lock_guard lock(o.mu);
  o.masterL = left;
  o.masterR = right;
  o.masterMute = mute;
}

void WaveOut::SetLineVolume(Line line, uint16_t left, uint16_t right, bool mute) {
  Output &o = Out();
  std::lock_guard lock(o.mu);
  int i = line == Line::Wave ? 0 : 1;
  o.lineL[i] = left;
  o.lineR[i] = right;
  o.lineMute[i] = mute;
}

namespace testing {

void UseAudioTestClock() {
  Output &o = Out();
  std::lock_guard lock(o.mu);
  if (o.mode == Mode::TestClock) return;
  if (o.mode == Mode::Alsa) {
    // With streams open the worker may be inside a write to the card, which therefore cannot be
    // closed under it.
    if (!o.streams.empty()) throw Error("wave output: the sound card is already in use");
    Alsa()->snd_pcm_close(o.pcm);
    o.pcm = nullptr;
  }
  o.mode = Mode::TestClock;  // a running worker sees this and leaves
  o.data.notify_all();
}

// Does the worker's job on the calling thread: it plays passes of up to 10 ms until the requested
// time is reached, and runs finished callbacks here too.
void AdvanceAudioClock(uint32_t milliseconds) {
  Output &o = Out();
  std::unique_lock lock(o.mu);
  if (o.mode != Mode::TestClock) throw Error("wave output: the test clock is not in use");
  o.testMillis += milliseconds;
  // Taken from the total time, so fractions are not lost between calls: at 44100 Hz, ten steps of
  // 1 ms give 441 frames, not ten times 44.
  uint64_t target = o.testMillis * kRate / 1000;
  std::vector<int16_t> buf(kChunk * 2);
  while (o.testFrames < target) {
    // The last pass may be shorter, so the clock stops exactly on the target.
    size_t n = size_t(std::min<uint64_t>(kChunk, target - o.testFrames));
    // Producers are still filling: let them deliver this pass before it plays.
    o.data.wait_for(lock, kProducerWait, [&] {
      for (auto *s : o.streams)
        if (s->Starved(n)) return false;
      return true;
    });
    std::vector<std::function<void()>> done;
    o.Mix(buf.data(), n, done);
    o.testFrames += n;
    if (!done.empty()) {
      // Released for the same reason as in WorkerLoop; the streams may have changed by the time it
      // is taken again.
      lock.unlock();
      for (auto &cb : done) cb();
      lock.lock();
    }
  }
  // Nothing is playing any more, so the meters drop to zero instead of keeping the last pass's
  // level.
  if (!o.AnyActive()) {
    o.peakL = o.peakR = 0;
    for (int i = 0; i < 2; ++i) o.linePeakL[i] = o.linePeakR[i] = 0;
  }
}

void SetWaveOutUnavailable(bool unavailable) { g_unavailable = unavailable; }

uint64_t AudioClockMillis() {
  Output &o = Out();
  std::lock_guard lock(o.mu);
  return o.testMillis;
}

}  // namespace testing
}  // namespace w9x

// ---- waveOut* ----

namespace {

using WaveCallback = void (*)(HWAVEOUT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR);

// An open device; its address is the HWAVEOUT. A header goes from queue to the writer thread,
// which copies its sound into the stream, then to pending until the stream has played that far,
// and then back to the program as done. mu guards the lists, the counters and the flags of queued
// headers.
struct WaveHandle {
  std::unique_ptr<w9x::WaveOut::Stream> stream;
  WAVEFORMATEX format{};
  DWORD callbackType = CALLBACK_NULL;
  DWORD_PTR callback = 0;
  DWORD_PTR instance = 0;
  std::mutex mu;
  std::condition_variable cv;
  std::deque<WAVEHDR *> queue;  // headers waiting for the writer thread
  std::vector<std::pair<WAVEHDR *, uint64_t>> pending;  // written; done once this frame has played
  // Also counts the header the writer is holding, which is in neither list, so the sizes of the
  // lists could not replace it.
  size_t outstanding = 0;  // headers written and not yet done
  // Source frames handed to the stream since the open or the last reset; each header's end
  // position is taken from it.
  uint64_t framesQueued = 0;
  uint64_t bytesWritten = 0;
  bool closing = false;
  std::thread writer;
};

// Guards only the list of handles; each handle has its own mu.
std::mutex g_handlesMu;
std::vector<WaveHandle *> g_handles;

// Looks the address up without following it, so a closed or made-up handle gives null.
WaveHandle *Find(HWAVEOUT h) {
  std::lock_guard lock(g_handlesMu);
  auto *w = reinterpret_cast<WaveHandle *>(h);
  return std::find(g_handles.begin(), g_handles.end(), w) != g_handles.end() ? w : nullptr;
}

// Call this without holding w->mu: a function callback may call straight back into waveOutWrite,
// which takes it.
void Notify(WaveHandle *w, UINT msg, WAVEHDR *hdr) {
  if (w->callbackType == CALLBACK_WINDOW && w->callback && PostMessageA)
    PostMessageA(reinterpret_cast<HWND>(w->callback), msg, reinterpret_cast<WPARAM>(w), reinterpret_cast<LPARAM>(hdr));
  else if (w->callbackType == CALLBACK_FUNCTION && w->callback)
    reinterpret_cast<WaveCallback>(w->callback)(reinterpret_cast<HWAVEOUT>(w), msg, w->instance,
                                                reinterpret_cast<DWORD_PTR>(hdr), 0);
}

// Buffers whose frames have played are done. Called with w->mu held.
void ReapDone(WaveHandle *w, std::unique_lock<std::mutex> &lock) {
  auto &pending = w->pending;
  uint64_t played = w->stream->PlayedFrames();
  // End positions only grow along the list, so the first header that has not been played ends the
  // search.
  while (!pending.empty() && pending.front().second <= played) {
    WAVEHDR *h = pending.front().first;
    pending.erase(pending.begin());
    --w->outstanding;
    // The header is off the list and marked done before the program hears of it, so the callback
    // may queue or free it at once. It is not touched after that.
    h->dwFlags = (h->dwFlags & ~DWORD(WHDR_INQUEUE)) | WHDR_DONE;
    lock.unlock();
    Notify(w, MM_WOM_DONE, h);
    lock.lock();
  }
}

// Feeds queued buffers into the stream; a buffer is done once the output has played it.
void WriterLoop(WaveHandle *w) {
  const size_t bytesPerFrame = w->format.nBlockAlign;
  std::unique_lock lock(w->mu);
  auto &pending = w->pending;
  for (;;) {
    // The timeout makes the loop come round every 10 ms even without new buffers, which is how
    // played ones get noticed.
    w->cv.wait_for(lock, std::chrono::milliseconds(10), [&] { return w->closing || !w->queue.empty(); });
    // Headers still held are left where they are; waveOutReset collects them after the join.
    if (w->closing) break;
    ReapDone(w, lock);
    if (w->queue.empty()) continue;
    WAVEHDR *h = w->queue.front();
    w->queue.pop_front();
    // 1600 bytes of 16-bit mono are 800 frames; an incomplete frame at the end is dropped.
    size_t frames = h->dwBufferLength / bytesPerFrame;
    // Write can block for as long as the queue is full, and the waveOut functions need mu
    // meanwhile.
    lock.unlock();
    // 8-bit data is unsigned; widen it to 16 bits.
    if (w->format.wBitsPerSample == 8) {
      std::vector<int16_t> wide(frames * w->format.nChannels);
      // 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
      for (size_t i = 0; i < wide.size(); ++i) wide[i] = int16_t((uint8_t(h->lpData[i]) - 128) << 8);
      w->stream->Write(wide.data(), frames);
    } else {
      // Copied first, since the program's byte pointer need not be aligned for 16-bit samples.
      std::vector<int16_t> samples(frames * w->format.nChannels);
      std::memcpy(samples.data(), h->lpData, samples.size() * 2);
      w->stream->Write(samples.data(), frames);
    }
    lock.lock();
    w->framesQueued += frames;
    // Also done when a reset cut the write short, so that waveOutReset finds the header and
    // returns it.
    pending.emplace_back(h, w->framesQueued);
    // Under the same lock as the SetFeeding(true) in waveOutWrite, so it cannot undo the mark of a
    // buffer that has just arrived.
    if (w->queue.empty()) w->stream->SetFeeding(false);
  }
}

}  // namespace

// The answer is fixed; a device that cannot be opened shows up in waveOutOpen as
// MMSYSERR_NODRIVER.
UINT waveOutGetNumDevs() { return 1; }

MMRESULT waveOutGetDevCapsA(UINT_PTR uDeviceID, LPWAVEOUTCAPSA pwoc, UINT cbwoc) {
  // The mapper's id is -1 and may arrive widened to pointer size or as a plain 32-bit value, so
  // both are accepted.
  if (uDeviceID != 0 && uDeviceID != UINT_PTR(WAVE_MAPPER) && uDeviceID != UINT_PTR(UINT(WAVE_MAPPER)))
    return MMSYSERR_BADDEVICEID;
  if (!pwoc || cbwoc < sizeof(WAVEOUTCAPSA)) return MMSYSERR_INVALPARAM;
  std::memset(pwoc, 0, sizeof *pwoc);
  // The record was cleared first and the last byte is left out, so the name stays terminated.
  std::strncpy(pwoc->szPname, "Machine Wave Output", sizeof pwoc->szPname - 1);
  pwoc->dwFormats = 0xFFF;
  pwoc->wChannels = 2;
  pwoc->dwSupport = WAVECAPS_VOLUME | WAVECAPS_LRVOLUME;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutOpen(LPHWAVEOUT phwo, UINT uDeviceID, LPCWAVEFORMATEX pwfx, DWORD_PTR dwCallback, DWORD_PTR dwInstance,
                     DWORD fdwOpen) {
  if (uDeviceID != 0 && uDeviceID != WAVE_MAPPER) return MMSYSERR_BADDEVICEID;
  if (!pwfx) return MMSYSERR_INVALPARAM;
  // The block size must match the format, 4 for 16-bit stereo. This also rules out zero, by which
  // WriterLoop would divide.
  if (pwfx->wFormatTag != WAVE_FORMAT_PCM || (pwfx->nChannels != 1 && pwfx->nChannels != 2) ||
      (pwfx->wBitsPerSample != 8 && pwfx->wBitsPerSample != 16) || pwfx->nSamplesPerSec < 1000 ||
      pwfx->nSamplesPerSec > 192000 || pwfx->nBlockAlign != pwfx->nChannels * pwfx->wBitsPerSample / 8)
    return WAVERR_BADFORMAT;
  // Comes before the test of phwo, because a query needs no place for a handle.
  if (fdwOpen & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;
  if (!phwo) return MMSYSERR_INVALPARAM;
  auto w = std::make_unique<WaveHandle>();
  w->format = *pwfx;
  w->callbackType = fdwOpen & CALLBACK_TYPEMASK;
  w->callback = dwCallback;
  w->instance = dwInstance;
  try {
    w->stream = w9x::WaveOut::Open(int(pwfx->nSamplesPerSec), pwfx->nChannels);
  } catch (const std::exception &) {
    return MMSYSERR_NODRIVER;
  }
  // No buffer has been written yet, so the test clock must not wait for this stream.
  w->stream->SetFeeding(false);
  // From here on the record belongs to the handle list and is deleted in waveOutClose.
  WaveHandle *raw = w.release();
  raw->writer = std::thread(WriterLoop, raw);
  {
    std::lock_guard lock(g_handlesMu);
    g_handles.push_back(raw);
  }
  *phwo = reinterpret_cast<HWAVEOUT>(raw);
  // Sent after the handle is listed and stored, so a callback can already use it.
  Notify(raw, MM_WOM_OPEN, nullptr);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh) {
  if (!Find(hwo)) return MMSYSERR_INVALHANDLE;
  if (!pwh || cbwh < sizeof(WAVEHDR) || !pwh->lpData) return MMSYSERR_INVALPARAM;
  // Tested before the prepared flag, because a queued header carries both and would otherwise pass
  // as merely prepared.
  if (pwh->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  if (pwh->dwFlags & WHDR_PREPARED) return MMSYSERR_NOERROR;
  // An assignment, not an OR: leftover flags from an earlier use are cleared.
  pwh->dwFlags = WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh) {
  if (!Find(hwo)) return MMSYSERR_INVALHANDLE;
  if (!pwh || cbwh < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  if (pwh->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  // The done flag is kept, and a header that was not prepared passes without an error.
  pwh->dwFlags &= ~DWORD(WHDR_PREPARED);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh) {
  WaveHandle *w = Find(hwo);
  if (!w) return MMSYSERR_INVALHANDLE;
  if (!pwh || cbwh < sizeof(WAVEHDR) || !pwh->lpData) return MMSYSERR_INVALPARAM;
  if (!(pwh->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
  // The in-queue test and the change below are one step under mu, so two threads cannot both queue
  // the same header.
  std::lock_guard lock(w->mu);
  // Still queued from an earlier write: queuing it again would play it twice.
  if (pwh->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  pwh->dwFlags = (pwh->dwFlags & ~DWORD(WHDR_DONE)) | WHDR_INQUEUE;
  w->bytesWritten += pwh->dwBufferLength;
  ++w->outstanding;
  w->queue.push_back(pwh);
  // Set before this call returns, so a test that moves the clock next waits for the writer thread.
  w->stream->SetFeeding(true);
  w->cv.notify_all();
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutPause(HWAVEOUT hwo) {
  WaveHandle *w = Find(hwo);
  if (!w) return MMSYSERR_INVALHANDLE;
  // The writer may go on filling the stream's queue, but nothing plays, so no further buffers
  // become done.
  w->stream->Pause(true);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutRestart(HWAVEOUT hwo) {
  WaveHandle *w = Find(hwo);
  if (!w) return MMSYSERR_INVALHANDLE;
  w->stream->Pause(false);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT hwo) {
  WaveHandle *w = Find(hwo);
  if (!w) return MMSYSERR_INVALHANDLE;
  // Stop the writer, return every buffer as done, and start over at position 0.
  {
    std::lock_guard lock(w->mu);
    w->closing = true;
    w->cv.notify_all();
  }
  // Must follow closing and precede the join: the writer may be blocked inside Write, and only
  // this lets it out to see the flag.
  w->stream->Reset();
  if (w->writer.joinable()) w->writer.join();
  std::vector<WAVEHDR *> back;
  {
    std::lock_guard lock(w->mu);
    // Pending headers were written before the queued ones, so the program gets them back in the
    // order it wrote them.
    for (auto &p : w->pending) back.push_back(p.first);
    back.insert(back.end(), w->queue.begin(), w->queue.end());
    w->queue.clear();
    w->pending.clear();
    w->outstanding = 0;
    w->framesQueued = 0;
    w->closing = false;
    w->bytesWritten = 0;
  }
  // Only after the join, when no writer can still be inside Write with old data.
  w->stream->Rearm();
  // mu is not held here, so callbacks may write new buffers; these stay in the queue until the new
  // writer starts.
  for (WAVEHDR *h : back) {
    h->dwFlags = (h->dwFlags & ~DWORD(WHDR_INQUEUE)) | WHDR_DONE;
    Notify(w, MM_WOM_DONE, h);
  }
  w->writer = std::thread(WriterLoop, w);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT hwo) {
  WaveHandle *w = Find(hwo);
  if (!w) return MMSYSERR_INVALHANDLE;
  {
    std::unique_lock lock(w->mu);
    // The writer looks only every 10 ms, so a buffer that has just ended is collected here instead
    // of making the close fail.
    ReapDone(w, lock);
    if (w->outstanding) return WAVERR_STILLPLAYING;
    w->closing = true;
    w->cv.notify_all();
  }
  w->stream->Reset();
  if (w->writer.joinable()) w->writer.join();
  {
    std::lock_guard lock(g_handlesMu);
    // Taken off the list before the delete, so later calls with this handle get
    // MMSYSERR_INVALHANDLE.
    g_handles.erase(std::remove(g_handles.begin(), g_handles.end(), w), g_handles.end());
  }
  // Sent last, while the record still exists, because Notify reads the callback from it.
  Notify(w, MM_WOM_CLOSE, nullptr);
  delete w;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetPosition(HWAVEOUT hwo, LPMMTIME pmmt, UINT cbmmt) {
  WaveHandle *w = Find(hwo);
  if (!w) return MMSYSERR_INVALHANDLE;
  if (!pmmt || cbmmt < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
  uint64_t frames = w->stream->PlayedFrames();
  switch (pmmt->wType) {
    case TIME_SAMPLES:
      pmmt->u.sample = DWORD(frames);
      break;
    case TIME_MS:
      // Multiplied in 64 bits before dividing: 400 frames at 8000 Hz give 50 ms.
      pmmt->u.ms = DWORD(frames * 1000 / w->format.nSamplesPerSec);
      break;
    default:
      // Other time formats are answered in bytes, and wType is changed so that the caller can
      // tell.
      pmmt->wType = TIME_BYTES;
      pmmt->u.cb = DWORD(frames * w->format.nBlockAlign);
      break;
  }
  return MMSYSERR_NOERROR;
}

// The wave line of the machine's software mixer (winmm_mixer.cpp).
namespace w9x::detail {
// Reads the volume into the two values, or sets it from them when set is true.
void SoftwareMixerWaveVolume(uint16_t *left, uint16_t *right, bool set);
}

MMRESULT waveOutGetVolume(HWAVEOUT hwo, LPDWORD pdwVolume) {
  // A null handle is accepted, because the volume belongs to the wave line and is shared by all
  // open handles.
  if (hwo && !Find(hwo)) return MMSYSERR_INVALHANDLE;
  if (!pdwVolume) return MMSYSERR_INVALPARAM;
  uint16_t l = 0, r = 0;
  w9x::detail::SoftwareMixerWaveVolume(&l, &r, false);
  *pdwVolume = DWORD(l) | (DWORD(r) << 16);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutSetVolume(HWAVEOUT hwo, DWORD dwVolume) {
  if (hwo && !Find(hwo)) return MMSYSERR_INVALHANDLE;
  // 0x40002000 splits into 0x2000 for the left and 0x4000 for the right.
  uint16_t l = uint16_t(dwVolume & 0xFFFF), r = uint16_t(dwVolume >> 16);
  w9x::detail::SoftwareMixerWaveVolume(&l, &r, true);
  return MMSYSERR_NOERROR;
}
