// mpegdll.dll: an MP3 player library with 19 C entry points. It decodes with libmpg123 on
// a thread of its own into the machine's wave output (device 0 or 1) or into a RIFF WAVE
// file (device 2). Positions and lengths count 10 microseconds (position div 100 = ms).
// Every entry point catches everything: the caller never sees a crash or an exception,
// only the code that LastError returns.
#include "w9x/files.h"
#include "w9x/sound.h"
#include "win/fileapi.h"
#include "w9x/machine.h"
#include "win/mmsystem.h"

#include <mpg123.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

// These numbers leave the library as they are, through LastError and the return values of most
// entry points, so a caller compares them as plain integers. Renumbering one changes the
// interface.
enum Code : int32_t { kOk = 0, kDecoder = 1, kMode = 2, kInput = 3, kNonSeekable = 4, kOutput = 5 };
enum PlayerMode : int32_t { kClosed = 0, kStopped = 1, kPlaying = 2, kPaused = 3, kEnded = 4 };

using OpenCb = void (*)(void *user, bool *nonseekable, void **context);
using CloseCb = void (*)(void *user, void *context);
using RestartCb = void (*)(void *user, void *context, bool *res);
using ReadCb = void (*)(void *user, void *context, void *buffer, int32_t toRead, int32_t *read, bool *res);
using SeekCb = void (*)(void *user, void *context, int32_t numbytes, int32_t moveMethod, int32_t *res);
using SizeCb = void (*)(void *user, void *context, int32_t *res);

// A name must end inside this many bytes. 511 characters are accepted at most, since a scan that
// reaches 512 has found no terminator.
constexpr size_t kNameBuffer = 512;  // what the component hands over for a stream name
constexpr size_t kOutNameBuffer = 260;
// Samples and units convert through this: at 22050 Hz, position 50000 is 50000 * 22050 / 100000 =
// sample 11025, half a second in.
constexpr int64_t kUnitsPerSecond = 100000;

// What the output thread's end-of-play callback may touch: it outlives the play.
struct EndSignal {
  // Held while active is tested and the caller's flag is written, so StopPlay cannot retire the
  // play between the two steps.
  std::mutex mu;
  // Cleared by StopPlay. After that a late end-of-play callback no longer writes through ended,
  // and the caller may let its bool go.
  bool active = true;
  bool *ended = nullptr;
  // Atomic because the entry points read it without taking mu.
  std::atomic<bool> finished{false};
};

// The state of the one player. Entry points reach it under mu, but the decoding thread must never
// take mu, because StopPlay joins that thread with mu held. The thread therefore reads plain
// fields that were set before it started, and values that change during a play are atomic.
struct Library {
  // Recursive, so a stream callback that runs on the calling thread, inside Open for example, can
  // enter the library again without blocking on itself.
  std::recursive_mutex mu;
  std::atomic<int32_t> lastError{kOk};
  bool initialized = false;
  bool libInit = false;

  // The open stream.
  mpg123_handle *mh = nullptr;
  // Also decides whether the caller is owed a close callback, which is why stream mode sets it
  // before the decoder has accepted the data.
  bool open = false;
  bool streamMode = false;
  bool nonseekable = false;
  void *user = nullptr;
  void *context = nullptr;
  OpenCb onOpen = nullptr;
  CloseCb onClose = nullptr;
  RestartCb onRestart = nullptr;
  ReadCb onRead = nullptr;
  SeekCb onSeek = nullptr;
  SizeCb onSize = nullptr;
  std::string hostPath;
  long rate = 44100;
  int channels = 2;
  int64_t lengthSamples = 0;             // 0 while a non-seekable stream's length is unknown
  std::atomic<int64_t> decodedTotal{0};  // samples decoded to the end, for an unknown length
  int32_t bitrate = 0, layer = 0;

  // Output choice.
  int32_t priority = 0;
  int32_t device = 0;
  std::string outFile;

  // The play.
  std::thread worker;
  std::atomic<bool> stop{false};
  // Kernel id of the decoding thread, 0 while none runs. ApplyPriority uses it to address that
  // thread alone.
  std::atomic<pid_t> workerTid{0};
  std::unique_ptr<w9x::WaveOut::Stream> stream;
  std::shared_ptr<EndSignal> end;
  std::atomic<int64_t> fileSamples{0};  // samples written to the PCM file
  // Kept after Play returns, because Restart and Seek begin a new play that reports its end
  // through the same flag. May be null.
  bool *endedFlag = nullptr;
  int64_t startSample = 0, endSample = 0;
  int64_t heldSample = 0;  // position while not playing
  bool playing = false;
  bool paused = false;
  // The range as Play received it, in units rather than samples. Restart and Seek reuse it, and an
  // endPos of 0 means up to the end of the data.
  int32_t startPos = 0, endPos = 0;
};

Library &Lib() {
  static Library *lib = new Library;  // threads may still run while the process exits
  return *lib;
}

// Converts samples per channel to units, and 11025 samples at 22050 Hz give 50000. The result is
// capped at INT32_MAX, just under six hours, instead of wrapping negative.
int32_t Units(int64_t samples, long rate) {
  if (rate <= 0) return 0;
  return int32_t(std::clamp<int64_t>(samples * kUnitsPerSecond / rate, 0, INT32_MAX));
}

// ---- stream-mode reader ----

mpg123_ssize_t ReadThunk(void *h, void *buf, size_t n) {
  // The handle is the Library that was given to mpg123_open_handle. During a play this runs on the
  // decoding thread, so the caller's read callback does too.
  auto *l = static_cast<Library *>(h);
  if (!l->onRead) return -1;
  int32_t want = int32_t(std::min<size_t>(n, INT32_MAX));
  int32_t got = 0;
  bool res = false;
  l->onRead(l->user, l->context, buf, want, &got, &res);
  if (!res) return -1;
  // A count outside the request is cut to it, so the decoder is never told of more bytes than its
  // buffer could take. Zero tells it that the data has ended.
  return std::clamp<int32_t>(got, 0, want);
}

// Passes whence on unchanged as the move method: 0 from the start, 1 from the current place, 2
// from the end. Offsets that do not fit the callback's 32 bits fail instead of being cut short.
off_t SeekThunk(void *h, off_t offset, int whence) {
  auto *l = static_cast<Library *>(h);
  if (l->nonseekable || !l->onSeek || offset > INT32_MAX || offset < INT32_MIN) return -1;
  int32_t res = -1;
  l->onSeek(l->user, l->context, int32_t(offset), int32_t(whence), &res);
  return res < 0 ? off_t(-1) : off_t(res);
}

int ApplyPriority(int32_t p) {
  pid_t tid = Lib().workerTid;
  // With no decoding thread there is nothing to change yet. Decode applies the stored priority
  // itself when it starts.
  if (!tid) return 0;
  // A higher priority means a lower nice value: 15 falls through to -10, 0 stays 0, and -15 or
  // less gives 19. On Linux the call affects just the thread with this id.
  int nice = p <= -15 ? 19 : p <= -2 ? 10 : p == -1 ? 5 : p == 0 ? 0 : p == 1 ? -2 : p == 2 ? -5 : -10;
  // Raising needs privileges the process may lack; it plays at the normal level then.
  setpriority(PRIO_PROCESS, id_t(tid), nice);
  return 0;
}

// ---- WAV output ----

void Put32(unsigned char *p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (v >> (8 * i)) & 0xFF;
}
void Put16(unsigned char *p, uint32_t v) {
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
}
void WavHeader(unsigned char h[44], long rate, int channels, uint32_t dataBytes) {
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes, so the 44-byte header contributes 36.
  Put32(h + 4, 36 + dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);
  Put16(h + 22, uint32_t(channels));
  Put32(h + 24, uint32_t(rate));
  // Bytes per second and bytes per frame both assume 16-bit samples: 22050 Hz mono gives 44100 and
  // 2.
  Put32(h + 28, uint32_t(rate * channels * 2));
  Put16(h + 32, uint32_t(channels * 2));
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, dataBytes);
}

// ---- the decoding thread ----

void Decode(Library *l, std::FILE *out, std::shared_ptr<EndSignal> end) {
  // The id must be published first, because ApplyPriority does nothing while it is 0.
  l->workerTid = pid_t(syscall(SYS_gettid));
  ApplyPriority(l->priority);
  std::vector<unsigned char> buf(1 << 15);
  int64_t at = l->startSample;
  uint64_t bytesOut = 0;
  const size_t frameBytes = size_t(l->channels) * 2;
  // The stop flag is looked at between reads, so a read callback that blocks also delays whoever
  // is waiting in StopPlay.
  while (!l->stop && at < l->endSample) {
    size_t done = 0;
    int r = mpg123_read(l->mh, buf.data(), buf.size(), &done);
    size_t frames = done / frameBytes;
    // The last buffer is cut at the end position: with 100 frames left to endSample, a read of
    // 8192 frames hands on 100.
    frames = size_t(std::min<int64_t>(int64_t(frames), l->endSample - at));
    if (frames) {
      if (out) {
        if (std::fwrite(buf.data(), frameBytes, frames, out) != frames) break;
        bytesOut += frames * frameBytes;
        l->fileSamples = at + int64_t(frames) - l->startSample;
      } else if (!l->stream->Write(reinterpret_cast<int16_t *>(buf.data()), frames)) {
        break;
      }
      at += int64_t(frames);
    }
    // Tested after the frames are written, since the read that reports the end can still carry
    // data.
    if (r == MPG123_DONE) break;
    if (r != MPG123_OK && r != MPG123_NEW_FORMAT && r != MPG123_NEED_MORE) break;  // damaged data ends the play
    if (r == MPG123_NEED_MORE && done == 0) break;
  }
  // Cleared before the thread exits, so a later SetPriority does not reach for an id the system
  // may have given to another thread.
  l->workerTid = 0;
  const bool stopped = l->stop;
  if (out) {
    // However the play ends (stop, seek, close or the end of the data), the file is left
    // complete: everything decoded so far, and a header that says how much.
    unsigned char h[44];
    // The cap leaves room for the 36 that WavHeader adds, so the RIFF size cannot wrap round.
    WavHeader(h, l->rate, l->channels, uint32_t(std::min<uint64_t>(bytesOut, UINT32_MAX - 36)));
    std::fflush(out);
    std::fseek(out, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, out);
    std::fclose(out);
  }
  // A play that was told to stop is not an ended one: neither finished nor the caller's flag is
  // set.
  if (stopped) return;
  // at counts from the start of the stream, not of the play, so it can stand in for the length in
  // EffectiveLength.
  if (l->lengthSamples == 0) l->decodedTotal = at;
  if (out) {
    std::lock_guard lock(end->mu);
    // The file is already closed here, so a caller that sees its flag turn true can read the
    // complete file.
    end->finished = true;
    if (end->active && end->ended) *end->ended = true;
    return;
  }
  // Only announces that no more data will come. The play counts as finished when the callback set
  // in StartPlay runs.
  l->stream->EndOfData();
}

// Ends a play in a fixed order: raise stop, reset the output, join the thread, silence the end
// signal, and only then free the stream, which the thread uses until it is joined. Does no harm
// when nothing plays.
void StopPlay(Library &l) {
  if (!l.worker.joinable() && !l.stream) {
    l.playing = l.paused = false;
    return;
  }
  l.stop = true;
  if (l.stream) l.stream->Reset();
  if (l.worker.joinable()) l.worker.join();
  if (l.end) {
    std::lock_guard lock(l.end->mu);
    l.end->active = false;
  }
  l.end.reset();
  l.stream.reset();
  l.playing = l.paused = false;
}

int64_t EffectiveLength(const Library &l) { return l.lengthSamples > 0 ? l.lengthSamples : l.decodedTotal.load(); }

// While a play runs, the position is its start plus what has been played or written: start 22050
// and 11025 frames played give 33075. A finished play reports its end position or the whole
// length, even if damaged data cut it short.
int64_t CurrentSample(Library &l) {
  if (!l.playing) return l.heldSample;
  if (l.end && l.end->finished) return l.endPos > 0 ? l.endSample : EffectiveLength(l);
  if (l.device == 2) return std::min(l.startSample + l.fileSamples.load(), l.endSample);
  if (!l.stream) return l.heldSample;
  return std::min(l.startSample + int64_t(l.stream->PlayedFrames()), l.endSample);
}

// Replaces whatever is playing with a new play from the given sample. The old play is stopped
// before anything can fail, so an error return leaves the player stopped.
int32_t StartPlay(Library &l, int64_t fromSample) {
  StopPlay(l);
  // A stream of unknown length plays until its data ends.
  const int64_t limit = l.lengthSamples > 0 ? l.lengthSamples : INT64_MAX / 2;
  l.startSample = std::clamp<int64_t>(fromSample, 0, limit);
  // The end never lies before the start. If Seek goes past the end position, both become the same
  // sample and the play ends without decoding anything.
  l.endSample = l.endPos > 0 ? std::clamp<int64_t>(int64_t(l.endPos) * l.rate / kUnitsPerSecond, l.startSample, limit)
                             : limit;
  l.decodedTotal = 0;
  // A failed seek is tolerated when the play begins at sample 0, which lets an input that cannot
  // seek play from its beginning.
  if (mpg123_seek(l.mh, off_t(l.startSample), SEEK_SET) < 0) {
    if (l.startSample != 0) return kNonSeekable;
  }
  std::FILE *out = nullptr;
  if (l.device == 2) {
    auto host = w9x::ToHost(l.outFile);
    if (!host) return kOutput;
    out = std::fopen(host->c_str(), "wb");
    if (!out) return kOutput;
    unsigned char h[44];
    // Holds the place with a data size of 0. Decode writes the real sizes over it when the play
    // ends.
    WavHeader(h, l.rate, l.channels, 0);
    if (std::fwrite(h, 1, sizeof h, out) != sizeof h) {
      std::fclose(out);
      return kOutput;
    }
  } else {
    try {
      l.stream = w9x::WaveOut::Open(int(l.rate), l.channels, w9x::WaveOut::Line::Wave);
    } catch (const std::exception &) {
      return kOutput;
    }
  }
  l.end = std::make_shared<EndSignal>();
  l.end->ended = l.endedFlag;
  // Cleared before the thread and the finish callback exist, so this write cannot wipe out an end
  // they report.
  if (l.endedFlag) *l.endedFlag = false;
  if (l.stream) {
    // The weak pointer keeps the callback from holding the signal alive. Once StopPlay has dropped
    // it, lock() yields null and the callback does nothing.
    std::weak_ptr<EndSignal> weak = l.end;
    l.stream->OnFinished([weak] {
      auto e = weak.lock();
      if (!e) return;
      std::lock_guard lock(e->mu);
      e->finished = true;
      if (e->active && e->ended) *e->ended = true;
    });
  }
  l.fileSamples = 0;
  l.stop = false;
  l.playing = true;
  l.paused = false;
  // Started last, because Decode reads the range, the stream and the decoder without a lock. From
  // here on Decode owns the file and closes it.
  l.worker = std::thread(Decode, &l, out, l.end);
  return kOk;
}

// The play goes first because its thread uses the decoder, and the decoder goes before the close
// callback, so no read reaches the caller's context after it was closed. A second call finds open
// false and does not call back again.
void CloseStream(Library &l) {
  StopPlay(l);
  if (l.mh) {
    mpg123_close(l.mh);
    mpg123_delete(l.mh);
    l.mh = nullptr;
  }
  if (l.open && l.streamMode && l.onClose) l.onClose(l.user, l.context);
  l.open = false;
  l.streamMode = false;
  l.context = nullptr;
  l.heldSample = 0;
  l.lengthSamples = 0;
  l.decodedTotal = 0;
  l.bitrate = l.layer = 0;
}

// Any previous stream is closed first, even if this open then fails. Several error paths return
// with the decoder still allocated and rely on Open to call CloseStream.
int32_t OpenStream(Library &l, const char *name, int32_t mode, OpenCb o, CloseCb c, RestartCb r, ReadCb rd, SeekCb s,
                   SizeCb sz, void *user) {
  CloseStream(l);
  if (!l.initialized) return kMode;
  int err = MPG123_OK;
  l.mh = mpg123_new(nullptr, &err);
  if (!l.mh) return kDecoder;
  mpg123_param(l.mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  mpg123_param(l.mh, MPG123_RESYNC_LIMIT, 16384, 0);
  // All formats are cleared and just 16-bit output is allowed again, since Decode and WavHeader
  // count two bytes per sample.
  mpg123_format_none(l.mh);
  for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
    mpg123_format(l.mh, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mode == 1) {
    if (!rd) return kInput;
    l.streamMode = true;
    l.user = user;
    l.onOpen = o;
    l.onClose = c;
    l.onRestart = r;
    l.onRead = rd;
    l.onSeek = s;
    l.onSize = sz;
    bool nonseek = false;
    l.context = nullptr;
    if (o) o(user, &nonseek, &l.context);
    // A stream without a seek callback is treated as non-seekable, whatever the open callback
    // reported.
    l.nonseekable = nonseek || !s;
    l.open = true;  // from here on the close callback belongs to this stream
    mpg123_replace_reader_handle(l.mh, ReadThunk, SeekThunk, nullptr);
    if (mpg123_open_handle(l.mh, &l) != MPG123_OK) return kInput;
  } else if (mode == 0) {
    if (!name) return kInput;
    size_t len = strnlen(name, kNameBuffer);
    if (len == 0 || len == kNameBuffer) return kInput;
    auto host = w9x::ToHost(std::string_view(name, len), true);
    std::error_code ec;
    // The error_code form reports a failing file system as false instead of throwing, and folders
    // are refused here too.
    if (!host || !std::filesystem::is_regular_file(*host, ec)) return kInput;
    l.hostPath = host->string();
    l.nonseekable = false;
    if (mpg123_open(l.mh, l.hostPath.c_str()) != MPG123_OK) return kInput;
    l.open = true;
  } else {
    return kInput;
  }
  int enc = 0;
  if (mpg123_getformat(l.mh, &l.rate, &l.channels, &enc) != MPG123_OK || l.channels < 1 || l.channels > 2) {
    CloseStream(l);
    return kInput;
  }
  // Exact length by a scan of the frames when the input can seek; else the estimate.
  if (!l.nonseekable) mpg123_scan(l.mh);
  off_t len = mpg123_length(l.mh);
  // Estimates a length from the byte size and the first frame's bit rate, in whole seconds: 8000
  // bytes at 32 kbit/s are 64000 / 32000 = 2 seconds, or 44100 samples at 22050 Hz.
  if (len <= 0 && l.nonseekable && l.onSize) {
    int32_t size = -1;
    l.onSize(l.user, l.context, &size);
    mpg123_frameinfo fi{};
    if (size > 0 && mpg123_info(l.mh, &fi) == MPG123_OK && fi.bitrate > 0)
      len = off_t(int64_t(size) * 8 / (fi.bitrate * 1000) * l.rate);
  }
  // A seekable input must have a length, and Seek relies on that when it caps the position. A
  // non-seekable one may go on with 0, meaning unknown.
  if (len <= 0 && !l.nonseekable) {
    CloseStream(l);
    return kInput;
  }
  l.lengthSamples = std::max<int64_t>(int64_t(len), 0);
  l.heldSample = 0;
  mpg123_frameinfo fi{};
  if (mpg123_info(l.mh, &fi) == MPG123_OK) {
    l.bitrate = fi.bitrate;
    l.layer = fi.layer;
  }
  return kOk;
}

// Runs an entry point's body under the library lock. An exception becomes kDecoder in lastError,
// and the fallback is converted to the body's own return type, so 0 turns into false for init.
template <class F>
auto Guard(int32_t fallback, F f) -> decltype(f()) {
  Library &l = Lib();
  std::lock_guard lock(l.mu);
  try {
    return f();
  } catch (...) {
    l.lastError = kDecoder;
    return decltype(f())(fallback);
  }
}

}  // namespace

#ifndef MPEGDLL_EXPORT
#define MPEGDLL_EXPORT
#endif

extern "C" {

MPEGDLL_EXPORT bool init() {
  return Guard(0, [] {
    Library &l = Lib();
    l.lastError = kOk;
    if (!l.libInit) {
      if (mpg123_init() != MPG123_OK) {
        l.lastError = kDecoder;
        return false;
      }
      l.libInit = true;
    }
    // An output must open now, or nothing could ever play.
    try {
      auto probe = w9x::WaveOut::Open(44100, 2, w9x::WaveOut::Line::Wave);
      probe->SetFeeding(false);
    } catch (const std::exception &) {
      l.lastError = kOutput;
      // Makes every later Open fail with kMode until an init succeeds.
      l.initialized = false;
      return false;
    }
    l.initialized = true;
    return true;
  });
}

MPEGDLL_EXPORT void deinit() {
  Guard(0, [] {
    Library &l = Lib();
    CloseStream(l);
    // libInit stays set, so the next init skips mpg123_init and only tries the output again.
    l.initialized = false;
    l.lastError = kOk;
    return 0;
  });
}

MPEGDLL_EXPORT int32_t Open(const char *name, int32_t streamMode, void *openCb, void *closeCb, void *restartCb, void *readCb,
             void *seekCb, void *sizeCb, void *user) {
  return Guard(kDecoder, [&] {
    Library &l = Lib();
    l.lastError = OpenStream(l, name, streamMode, reinterpret_cast<OpenCb>(openCb), reinterpret_cast<CloseCb>(closeCb),
                             reinterpret_cast<RestartCb>(restartCb), reinterpret_cast<ReadCb>(readCb),
                             reinterpret_cast<SeekCb>(seekCb), reinterpret_cast<SizeCb>(sizeCb), user);
    // The single place that cleans up after a failed open. CloseStream leaves lastError alone, so
    // the code survives it.
    if (l.lastError != kOk) CloseStream(l);
    return l.lastError.load();
  });
}

MPEGDLL_EXPORT int32_t Pause(int32_t value) {
  return Guard(kDecoder, [&] {
    Library &l = Lib();
    // Zero in the low byte pauses and anything else there resumes: 0x101 resumes, while 0x100
    // pauses.
    bool pause = (value & 0xFF) == 0;
    if (!l.open || !l.playing || (l.end && l.end->finished)) return l.lastError = kMode;
    if (l.stream) l.stream->Pause(pause);
    l.paused = pause;
    return l.lastError = kOk;
  });
}

MPEGDLL_EXPORT int32_t Restart() {
  return Guard(kDecoder, [&] {
    Library &l = Lib();
    if (!l.open) return l.lastError = kMode;
    // The thread must be gone before the restart callback rewinds the data it was reading.
    StopPlay(l);
    if (l.streamMode && l.nonseekable) {
      // The data cannot be sought: the caller starts it again, and the decoder with it.
      bool res = false;
      if (l.onRestart) l.onRestart(l.user, l.context, &res);
      if (!res) return l.lastError = kNonSeekable;
      mpg123_close(l.mh);
      if (mpg123_open_handle(l.mh, &l) != MPG123_OK) return l.lastError = kInput;
    }
    int64_t from = int64_t(l.startPos) * l.rate / kUnitsPerSecond;
    return l.lastError = StartPlay(l, from);
  });
}

MPEGDLL_EXPORT int32_t Stop() {
  return Guard(kDecoder, [&] {
    Library &l = Lib();
    if (!l.open) return l.lastError = kMode;
    // Must be read before StopPlay, which drops the stream and clears playing, the two things the
    // position is computed from.
    l.heldSample = CurrentSample(l);
    StopPlay(l);
    return l.lastError = kOk;
  });
}

MPEGDLL_EXPORT int32_t SetPriority(int32_t priority) {
  return Guard(kDecoder, [&] {
    Library &l = Lib();
    l.priority = priority;
    ApplyPriority(priority);
    return l.lastError = kOk;
  });
}

// Takes effect when the next play starts. A refused device or name leaves the earlier choice in
// place.
MPEGDLL_EXPORT int32_t SetOutputDevice(int32_t device, const char *fileName) {
  return Guard(kDecoder, [&] {
    Library &l = Lib();
    if (device == 0 || device == 1) {
      l.device = device;
      return l.lastError = kOk;
    }
    if (device != 2) return l.lastError = kOutput;
    size_t len = fileName ? strnlen(fileName, kOutNameBuffer) : 0;
    if (len == 0 || len == kOutNameBuffer) return l.lastError = kOutput;
    l.device = 2;
    l.outFile.assign(fileName, len);
    return l.lastError = kOk;
  });
}

MPEGDLL_EXPORT int32_t Play(int32_t startPos, int32_t endPos, bool *ended) {
  return Guard(kDecoder, [&] {
    Library &l = Lib();
    if (!l.open) {
      l.lastError = kMode;
      return int32_t(1);
    }
    // An endPos of 0 is valid and means no end position, so it is exempt from the order check.
    if (startPos < 0 || endPos < 0 || (endPos > 0 && endPos < startPos)) {
      l.lastError = kMode;
      return int32_t(1);
    }
    // Stored before StartPlay, which takes the end position and the flag from the Library and not
    // as arguments.
    l.startPos = startPos;
    l.endPos = endPos;
    l.endedFlag = ended;
    l.lastError = StartPlay(l, int64_t(startPos) * l.rate / kUnitsPerSecond);
    return l.lastError == kOk ? int32_t(0) : int32_t(1);
  });
}

MPEGDLL_EXPORT int32_t Close() {
  return Guard(kDecoder, [&] {
    Library &l = Lib();
    CloseStream(l);
    return l.lastError = kOk;
  });
}

MPEGDLL_EXPORT int32_t GetFrequency() {
  return Guard(0, [&] {
    Library &l = Lib();
    l.lastError = l.open ? kOk : kMode;
    return l.open ? int32_t(l.rate) : 0;
  });
}

// Bit rate (kbit/s) and layer of the stream's first frame.
MPEGDLL_EXPORT int32_t GetBitrate() {
  return Guard(0, [&] {
    Library &l = Lib();
    l.lastError = l.open ? kOk : kMode;
    return l.open ? l.bitrate : 0;
  });
}

MPEGDLL_EXPORT int32_t GetLayer() {
  return Guard(0, [&] {
    Library &l = Lib();
    l.lastError = l.open ? kOk : kMode;
    return l.open ? l.layer : 0;
  });
}

MPEGDLL_EXPORT int32_t GetPlayerMode() {
  return Guard(0, [&] {
    Library &l = Lib();
    l.lastError = kOk;
    if (!l.open) return int32_t(kClosed);
    if (!l.playing) return int32_t(kStopped);
    // Tested before paused, so a finished play reports ended whatever the pause flag says.
    if (l.end && l.end->finished) return int32_t(kEnded);
    return int32_t(l.paused ? kPaused : kPlaying);
  });
}

MPEGDLL_EXPORT int32_t GetCurrentPos() {
  return Guard(0, [&] {
    Library &l = Lib();
    l.lastError = kOk;
    if (!l.open) return int32_t(0);
    // Once the play has ended the position is the length, exactly.
    return Units(CurrentSample(l), l.rate);
  });
}

MPEGDLL_EXPORT int32_t GetLength() {
  return Guard(0, [&] {
    Library &l = Lib();
    l.lastError = kOk;
    return l.open ? Units(EffectiveLength(l), l.rate) : int32_t(0);
  });
}

// Turns an ended play into a stopped one that keeps its final position. In any other mode it
// changes nothing and still succeeds.
MPEGDLL_EXPORT int32_t ResetPlayerMode() {
  return Guard(kDecoder, [&] {
    Library &l = Lib();
    if (l.open && l.playing && l.end && l.end->finished) {
      l.heldSample = CurrentSample(l);
      StopPlay(l);
    }
    return l.lastError = kOk;
  });
}

MPEGDLL_EXPORT int32_t Seek(int32_t pos) {
  return Guard(kDecoder, [&] {
    Library &l = Lib();
    if (!l.open) return l.lastError = kMode;
    if (l.nonseekable) return l.lastError = kNonSeekable;
    if (pos < 0) return l.lastError = kMode;
    int64_t sample = std::min<int64_t>(int64_t(pos) * l.rate / kUnitsPerSecond, l.lengthSamples);
    // An ended play still counts as playing, so seeking after the end starts the sound again. With
    // file output, the new play writes the file afresh.
    if (l.playing) {
      bool wasPaused = l.paused;
      l.lastError = StartPlay(l, sample);
      if (l.lastError == kOk && wasPaused) {
        l.stream ? l.stream->Pause(true) : void();
        l.paused = true;
      }
      return l.lastError.load();
    }
    if (mpg123_seek(l.mh, off_t(sample), SEEK_SET) < 0) return l.lastError = kInput;
    l.heldSample = sample;
    return l.lastError = kOk;
  });
}

// Lock-free, so a stream callback may ask while another entry point waits for the decoder.
MPEGDLL_EXPORT int32_t LastError() { return Lib().lastError.load(); }

}  // extern "C"
