// The media control interface: a wave-audio device (RIFF WAVE through libsndfile) and a
// sequencer (MIDI through FluidSynth), both playing into the machine's wave output.
#include "w9x/files.h"
#include "w9x/sound.h"
#include "win/fileapi.h"
#include "w9x/machine.h"
#include "win/mmsystem.h"
#include "win/winuser.h"

#include <fluidsynth.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <type_traits>

#include "w9x/library.h"

// Carries out MCI commands on devices that hold a whole decoded wave file or a parsed MIDI song.
// mciSendCommandA finds the Device by id and hands Command a Call. A play opens a WaveOut stream
// and starts a worker thread that fills it, until the stream's finish callback or StopPlay ends
// it. Each device's mutex guards its play state, g_mu guards the device table, and sequencer plays
// share one synthesizer that passes to the newest play. Notifications go through PostMessageA,
// declared weak here so that they are left out when it is not linked in.
extern BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) __attribute__((weak));

namespace w9x {

std::optional<std::filesystem::path> SoundFontPath() {
  std::error_code ec;
  // The variable has the last word: with "none" or a path that is no regular file, the system
  // folders are not tried. The error_code keeps the file tests from throwing.
  if (const char *env = std::getenv("W9X_SOUNDFONT")) {
    if (std::string_view(env) == "none") return std::nullopt;
    if (std::filesystem::is_regular_file(env, ec)) return std::filesystem::path(env);
    return std::nullopt;
  }
  for (const char *p : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                        "/usr/share/sounds/sf2/FluidR3_GM.sf2"})
    if (std::filesystem::is_regular_file(p, ec)) return std::filesystem::path(p);
  return std::nullopt;
}

namespace {

constexpr size_t kMaxMediaFile = size_t(1) << 30;  // a file larger than this is not read
constexpr int kRate = WaveOut::kRate;

// Set at open and not changed afterwards. It decides how the file is decoded, what a position
// counts and which worker plays.
enum class Kind { Wave, Sequencer };

// ---- decoded media ----

struct MemoryFile {
  // Borrowed, so the vector must stay unchanged until the sound file is closed.
  const std::vector<uint8_t> *data;
  sf_count_t at = 0;
};

sf_count_t VLength(void *u) { return sf_count_t(static_cast<MemoryFile *>(u)->data->size()); }
sf_count_t VSeek(sf_count_t off, int whence, void *u) {
  auto *m = static_cast<MemoryFile *>(u);
  // The base is the start, the current place or the end. In a file of 100 bytes, -10 from the end
  // goes to 90.
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->at : sf_count_t(m->data->size());
  sf_count_t to = base + off;
  // Going exactly to the end is allowed. Outside the data the call fails and the place stays as it
  // was.
  if (to < 0 || to > sf_count_t(m->data->size())) return -1;
  m->at = to;
  return m->at;
}
sf_count_t VRead(void *ptr, sf_count_t count, void *u) {
  auto *m = static_cast<MemoryFile *>(u);
  sf_count_t left = sf_count_t(m->data->size()) - m->at;
  // Limits the read to what is left: 50 bytes asked at 90 of 100 give 10, and at the end 0, which
  // tells the library that the data is over.
  sf_count_t n = std::clamp<sf_count_t>(count, 0, std::max<sf_count_t>(left, 0));
  std::memcpy(ptr, m->data->data() + m->at, size_t(n));
  m->at += n;
  return n;
}
// Fills the write slot of the library's callback table. The file is opened for reading.
sf_count_t VWrite(const void *, sf_count_t, void *) { return 0; }
sf_count_t VTell(void *u) { return static_cast<MemoryFile *>(u)->at; }

struct Media {
  Kind kind;
  // The file as read. It is emptied once decoding or parsing has succeeded.
  std::vector<uint8_t> bytes;
  // Wave: decoded to 16-bit, at most two channels.
  std::vector<int16_t> pcm;
  // The defaults matter for a device without a file: Length and UnitsPerSecond divide by or return
  // these values, so zero would break them.
  int rate = kRate;
  int channels = 2;
  uint32_t blockAlign = 4;  // bytes per frame in the file, for the bytes time format
  // Sequencer.
  MidiSong song;
  uint64_t lengthMs = 0;
};

// The sound file library, opened at the first wave file decoded.
struct SndfileApi {
  decltype(&::sf_open_virtual) sf_open_virtual = nullptr;
  decltype(&::sf_readf_short) sf_readf_short = nullptr;
  decltype(&::sf_close) sf_close = nullptr;
};

const SndfileApi *Sndfile() {
  // The static holds the outcome of the one attempt, a failure included, so a missing library is
  // not searched for again.
  static const SndfileApi *api =
      OpenLibrary<SndfileApi>({"libsndfile.so.1", "libsndfile.so"}, [](SndfileApi &a, LibrarySymbols &load) {
        load(a.sf_open_virtual, "sf_open_virtual");
        load(a.sf_readf_short, "sf_readf_short");
        load(a.sf_close, "sf_close");
      });
  return api;
}

// Decodes a RIFF WAVE file; MCIERR_INVALID_FILE when it is anything else.
MCIERROR DecodeWave(Media &m) {
  // The container is examined before the library sees it, because libsndfile opens many other
  // formats that this device should refuse.
  RiffFile riff;
  try {
    riff = ParseRiff(m.bytes.data(), m.bytes.size());
  } catch (const Error &) {
    return MCIERR_INVALID_FILE;
  }
  bool fmt = false, data = false;
  uint32_t blockAlign = 0;
  for (auto &c : riff.chunks) {
    // The block size is a little-endian 16-bit value at offset 12 of the format chunk: bytes 04 00
    // give 4. The size test makes sure the chunk reaches that far, and the first format chunk
    // counts.
    if (c.id == "fmt " && !fmt && c.size >= 16) blockAlign = m.bytes[c.offset + 12] | (m.bytes[c.offset + 13] << 8);
    fmt |= c.id == "fmt ";
    data |= c.id == "data";
  }
  if (riff.form != "WAVE" || !fmt || !data) return MCIERR_INVALID_FILE;
  const SndfileApi *sf = Sndfile();
  if (!sf) return MCIERR_CANNOT_LOAD_DRIVER;
  MemoryFile mf{&m.bytes};
  SF_VIRTUAL_IO io{VLength, VSeek, VRead, VWrite, VTell};
  SF_INFO info{};
  SNDFILE *f = sf->sf_open_virtual(&io, SFM_READ, &info, &mf);
  if (!f) return MCIERR_INVALID_FILE;
  // Limits what the rest has to cope with. A zero rate or channel count would later be a divisor,
  // and the channel count sets the buffer size.
  if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV || info.channels < 1 || info.channels > 16 ||
      info.samplerate < 1000 || info.samplerate > 192000) {
    sf->sf_close(f);
    return MCIERR_INVALID_FILE;
  }
  m.rate = info.samplerate;
  m.channels = std::min(info.channels, 2);
  // A file that states 0 gets 16-bit frames assumed, 2 bytes for each of its channels, so ToUnits
  // does not divide by zero.
  m.blockAlign = blockAlign ? blockAlign : uint32_t(info.channels) * 2;
  std::vector<int16_t> buf(4096 * size_t(info.channels));
  for (;;) {
    sf_count_t got = sf->sf_readf_short(f, buf.data(), 4096);
    if (got <= 0) break;
    // Samples are interleaved by the file's channel count, and just the first two channels are
    // kept. With 6 channels, frame 2 starts at sample 12, so samples 12 and 13 go into the result.
    for (sf_count_t i = 0; i < got; ++i)
      for (int c = 0; c < m.channels; ++c) m.pcm.push_back(buf[size_t(i) * info.channels + c]);
  }
  sf->sf_close(f);
  // The library reads from these bytes, so they can go only after the close. clear alone would
  // keep the memory, hence shrink_to_fit.
  m.bytes.clear();
  m.bytes.shrink_to_fit();
  return 0;
}

// Gives the media to the caller only when everything succeeded. On an error out is left untouched.
MCIERROR LoadMedia(Kind kind, const std::string &winPath, std::unique_ptr<Media> &out) {
  auto host = ToHost(winPath, true);
  std::error_code ec;
  if (!host || !std::filesystem::is_regular_file(*host, ec)) return MCIERR_FILE_NOT_FOUND;
  auto size = std::filesystem::file_size(*host, ec);
  if (ec) return MCIERR_FILE_READ;
  // Tested before the buffer is sized, so a huge file costs no memory.
  if (size > kMaxMediaFile) return MCIERR_OUT_OF_MEMORY;
  auto m = std::make_unique<Media>();
  m->kind = kind;
  m->bytes.resize(size_t(size));
  std::ifstream in(*host, std::ios::binary);
  if (!in || !in.read(reinterpret_cast<char *>(m->bytes.data()), std::streamsize(size))) return MCIERR_FILE_READ;
  if (kind == Kind::Wave) {
    if (MCIERROR e = DecodeWave(*m)) return e;
    // Samples are first divided into frames: 66150 samples in stereo at 44100 Hz are 33075 frames,
    // or 750 ms. Fractions of a millisecond are cut off, which ToUnits allows for.
    m->lengthMs = uint64_t(m->pcm.size() / size_t(m->channels)) * 1000 / uint64_t(m->rate);
  } else {
    try {
      m->song = ParseMidi(m->bytes.data(), m->bytes.size());
    } catch (const Error &) {
      return MCIERR_INVALID_FILE;
    }
    m->bytes.clear();
    // Cut to whole milliseconds. ProduceMidi goes back to the microseconds when it plays to the
    // end.
    m->lengthMs = m->song.lengthMicros / 1000;
  }
  out = std::move(m);
  return 0;
}

// ---- the synthesizer library, loaded at the first sequencer play ----
// It pulls in dozens of libraries (sound servers, glib, ...) that a program which never
// plays MIDI should not pay for at start.

struct FluidApi {
  decltype(&::delete_fluid_synth) delete_fluid_synth = nullptr;
  decltype(&::fluid_set_log_function) fluid_set_log_function = nullptr;
  decltype(&::fluid_settings_setint) fluid_settings_setint = nullptr;
  decltype(&::fluid_settings_setnum) fluid_settings_setnum = nullptr;
  decltype(&::fluid_synth_all_notes_off) fluid_synth_all_notes_off = nullptr;
  decltype(&::fluid_synth_cc) fluid_synth_cc = nullptr;
  decltype(&::fluid_synth_channel_pressure) fluid_synth_channel_pressure = nullptr;
  decltype(&::fluid_synth_key_pressure) fluid_synth_key_pressure = nullptr;
  decltype(&::fluid_synth_noteoff) fluid_synth_noteoff = nullptr;
  decltype(&::fluid_synth_noteon) fluid_synth_noteon = nullptr;
  decltype(&::fluid_synth_pitch_bend) fluid_synth_pitch_bend = nullptr;
  decltype(&::fluid_synth_program_change) fluid_synth_program_change = nullptr;
  decltype(&::fluid_synth_sfload) fluid_synth_sfload = nullptr;
  decltype(&::fluid_synth_system_reset) fluid_synth_system_reset = nullptr;
  decltype(&::fluid_synth_write_s16) fluid_synth_write_s16 = nullptr;
  decltype(&::new_fluid_settings) new_fluid_settings = nullptr;
  decltype(&::new_fluid_synth) new_fluid_synth = nullptr;
};

const FluidApi *LoadFluid() {
  // Like the sound file library, tried once, with the result kept for the life of the process.
  static const FluidApi *api = OpenLibrary<FluidApi>(
      {"libfluidsynth.so.3", "libfluidsynth.so.2", "libfluidsynth.so"}, [](FluidApi &a, LibrarySymbols &load) {
        load(a.delete_fluid_synth, "delete_fluid_synth");
        load(a.fluid_set_log_function, "fluid_set_log_function");
        load(a.fluid_settings_setint, "fluid_settings_setint");
        load(a.fluid_settings_setnum, "fluid_settings_setnum");
        load(a.fluid_synth_all_notes_off, "fluid_synth_all_notes_off");
        load(a.fluid_synth_cc, "fluid_synth_cc");
        load(a.fluid_synth_channel_pressure, "fluid_synth_channel_pressure");
        load(a.fluid_synth_key_pressure, "fluid_synth_key_pressure");
        load(a.fluid_synth_noteoff, "fluid_synth_noteoff");
        load(a.fluid_synth_noteon, "fluid_synth_noteon");
        load(a.fluid_synth_pitch_bend, "fluid_synth_pitch_bend");
        load(a.fluid_synth_program_change, "fluid_synth_program_change");
        load(a.fluid_synth_sfload, "fluid_synth_sfload");
        load(a.fluid_synth_system_reset, "fluid_synth_system_reset");
        load(a.fluid_synth_write_s16, "fluid_synth_write_s16");
        load(a.new_fluid_settings, "new_fluid_settings");
        load(a.new_fluid_synth, "new_fluid_synth");
      });
  return api;
}

// Only called once LoadFluid() has succeeded.
const FluidApi &Fluid() { return *LoadFluid(); }

// ---- the synthesizer, shared by sequencer plays (one at a time, as one MIDI port) ----

struct Synth {
  // Guards the synthesizer itself. A worker holds it while rendering and applying events, and lets
  // go while it writes to its stream.
  std::mutex mu;
  fluid_settings_t *settings = nullptr;
  fluid_synth_t *synth = nullptr;
  // Remembers that Get has run, so a failure is final and is not repeated at every play.
  bool tried = false;
  // Atomic because a worker compares it with its own serial between blocks without taking ownerMu.
  // Serials start at 1, so 0 belongs to no play.
  std::atomic<uint64_t> owner{0};  // the play that may use it now
  std::mutex ownerMu;
  WaveOut::Stream *ownerStream = nullptr;  // that play's stream, under ownerMu

  // A new play takes the synthesizer: the one it had ends at once, its queued sound unheard.
  void Claim(uint64_t serial, WaveOut::Stream *s) {
    // Does not take mu, so a new play need not wait for the old worker. That worker notices the
    // changed owner at its next block and stops.
    std::lock_guard lock(ownerMu);
    if (ownerStream && ownerStream != s) {
      ownerStream->DropQueued();
      ownerStream->EndOfData();
    }
    ownerStream = s;
    owner = serial;
  }
  void Release(WaveOut::Stream *s) {
    // Compares first, as a newer play may have claimed the synthesizer already. A worker releases
    // before it is joined and its stream destroyed, so Claim does not reach a stream that is gone.
    std::lock_guard lock(ownerMu);
    if (ownerStream == s) ownerStream = nullptr;
  }

  // Call with mu held. Null means there is no sound font or no library, and the caller then
  // renders silence.
  fluid_synth_t *Get() {
    if (tried) return synth;
    tried = true;
    auto sf = SoundFontPath();
    if (!sf || !LoadFluid()) return nullptr;
    // A null function at each level keeps the library from writing messages to the program's
    // output.
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) Fluid().fluid_set_log_function(level, nullptr, nullptr);
    settings = Fluid().new_fluid_settings();
    // Has to equal the rate of the stream the sequencer opens, or pitch and speed would be off.
    Fluid().fluid_settings_setnum(settings, "synth.sample-rate", kRate);
    Fluid().fluid_settings_setnum(settings, "synth.gain", 0.6);
    // Turns off the library's own locking, so calls on the synthesizer depend on mu being held.
    Fluid().fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    synth = Fluid().new_fluid_synth(settings);
    // A synthesizer without its sound font is deleted, so that a non-null result means one that
    // has instruments.
    if (synth && Fluid().fluid_synth_sfload(synth, sf->c_str(), 1) == FLUID_FAILED) {
      Fluid().delete_fluid_synth(synth);
      synth = nullptr;
    }
    return synth;
  }
};

Synth &TheSynth() {
  // Allocated and not freed, so a worker still running while the program exits does not meet a
  // destroyed mutex.
  static Synth *s = new Synth;
  return *s;
}

void Apply(fluid_synth_t *s, const MidiEvent &e, bool notes) {
  // The low half of the status is the channel and the high half the kind: 0x93 is a note-on for
  // channel 3. Kinds without a case, such as system messages, are ignored.
  int ch = e.status & 0x0F;
  switch (e.status & 0xF0) {
    case 0x80:
      if (notes) Fluid().fluid_synth_noteoff(s, ch, e.data1);
      break;
    case 0x90:
      if (notes) {
        // In MIDI a note-on with velocity 0 means note-off.
        if (e.data2)
          Fluid().fluid_synth_noteon(s, ch, e.data1, e.data2);
        else
          Fluid().fluid_synth_noteoff(s, ch, e.data1);
      }
      break;
    case 0xA0:
      if (notes) Fluid().fluid_synth_key_pressure(s, ch, e.data1, e.data2);
      break;
    case 0xB0:
      Fluid().fluid_synth_cc(s, ch, e.data1, e.data2);
      break;
    case 0xC0:
      Fluid().fluid_synth_program_change(s, ch, e.data1);
      break;
    case 0xD0:
      Fluid().fluid_synth_channel_pressure(s, ch, e.data1);
      break;
    case 0xE0:
      // Two 7-bit halves, low one first: 0 and 64 give 8192, the centre position.
      Fluid().fluid_synth_pitch_bend(s, ch, e.data1 | (e.data2 << 7));
      break;
  }
}

// ---- devices ----

std::atomic<uint64_t> g_playSerial{0};

// Positions inside a device are in units: frames of the file for wave audio, milliseconds
// for the sequencer. Commands give and take them in the device's time format.
struct Device {
  MCIDEVICEID id = 0;
  Kind kind = Kind::Wave;
  std::string alias;
  std::string element;  // as opened; empty when nothing is loaded
  std::unique_ptr<Media> media;  // never null: an empty one when nothing is loaded
  std::mutex mu;
  // Play state, under mu.
  std::unique_ptr<WaveOut::Stream> stream;
  std::thread worker;
  // Atomic because the worker reads it without the mutex, and StopPlay joins the worker with the
  // mutex released.
  std::atomic<bool> stopWorker{false};
  uint64_t from = 0;  // where the current play started
  uint64_t to = 0;    // where it ends
  uint64_t pos = 0;   // position while not playing
  // Stays true after a play has run to its end, until StopPlay clears up. While it is true the
  // stream exists.
  bool playing = false;
  bool paused = false;
  // Set by the stream's finish callback. Together with playing it means the play is over but not
  // yet cleared away.
  bool finished = false;
  DWORD timeFormat = MCI_FORMAT_MILLISECONDS;
  HWND notifyWnd = nullptr;  // of the notification still pending
  // Wakes commands given with MCI_WAIT, both when a play finishes and when it is stopped.
  std::condition_variable done;

  ~Device() {
    stopWorker = true;
    if (stream) stream->Reset();
    // Destroying a thread that is still joinable ends the program. The join also comes before the
    // members go away that the worker reads through raw pointers.
    if (worker.joinable()) worker.join();
  }

  uint64_t UnitsPerSecond() const { return kind == Kind::Wave ? uint64_t(media->rate) : 1000; }
  uint64_t Length() const {
    return kind == Kind::Wave ? media->pcm.size() / size_t(media->channels) : media->lengthMs;
  }
  bool Wave() const { return kind == Kind::Wave; }

  // A value in the time format as units; past the end gives more than Length().
  uint64_t ToUnits(uint64_t v) const {
    // The sequencer accepts milliseconds alone, so its values are units already.
    if (!Wave()) return v;
    switch (timeFormat) {
      case MCI_FORMAT_BYTES:
        // Partial frames are cut off: with 4 bytes per frame, byte 10 lies in frame 2. Beyond the
        // last byte the answer is Length() + 1, which the range checks refuse.
        return v > Length() * media->blockAlign ? Length() + 1 : v / media->blockAlign;
      case MCI_FORMAT_SAMPLES:
        return v;
      default:
        // The exact length maps to the last frame, because lengthMs was rounded down. With 44101
        // frames at 44100 Hz the length reads 1000 ms, and playing to 1000 must include the final
        // frame.
        if (v >= media->lengthMs) return v == media->lengthMs ? Length() : Length() + 1;
        // Rounded up, so that the millisecond reads back as given.
        return (v * uint64_t(media->rate) + 999) / 1000;
    }
  }
  DWORD FromUnits(uint64_t u) const {
    if (!Wave()) return DWORD(u);
    switch (timeFormat) {
      case MCI_FORMAT_BYTES:
        return DWORD(u * media->blockAlign);
      case MCI_FORMAT_SAMPLES:
        return DWORD(u);
      default:
        // Rounds down, the counterpart of rounding up in ToUnits. At 44100 Hz, 1 ms becomes 45
        // frames, and 45 reads back as 1, where 44 would read as 0.
        return DWORD(u * 1000 / uint64_t(media->rate));
    }
  }

  uint64_t Position() {
    // Call with mu held. While a play is active the place is worked out from the stream, and pos
    // counts only after it has been stopped.
    if (!stream || !playing) return pos;
    if (finished || stream->Finished()) return to;
    // Frames heard are scaled to units by the stream's rate. For a sequencer at 44100 Hz, 22050
    // frames played from 2000 ms give 2500.
    uint64_t played = stream->PlayedFrames() * UnitsPerSecond() / uint64_t(stream->Rate());
    return std::min(from + played, to);
  }
  // A paused play still counts as running. The order of the tests matters, since the stream is
  // null when nothing is playing.
  bool Running() { return playing && !finished && !stream->Finished(); }
};

// Guards the table, not the devices in it. It is not held together with a device's mutex, so the
// two cannot lock each other out.
std::mutex g_mu;
// Shared pointers keep a device alive for a command still working on it while another thread
// closes it.
std::map<MCIDEVICEID, std::shared_ptr<Device>> g_devices;

void Post(HWND wnd, WPARAM code, MCIDEVICEID id) {
  // A weak function that was not linked has a null address, so it is tested before the call.
  if (wnd && PostMessageA) PostMessageA(wnd, MM_MCINOTIFY, code, LPARAM(id));
}

// A command with MCI_NOTIFY that is carried out takes the place of the notification
// still pending. Called with d.mu held.
void Supersede(Device &d, DWORD_PTR flags) {
  // Without MCI_NOTIFY the pending notification stays and is posted when its play ends.
  if (!(flags & MCI_NOTIFY)) return;
  if (d.notifyWnd) Post(d.notifyWnd, MCI_NOTIFY_SUPERSEDED, d.id);
  d.notifyWnd = nullptr;
}

void ProduceWave(Device *d, WaveOut::Stream *s, uint64_t from, uint64_t to) {
  // Read without the mutex: the media does not change once the device is open.
  const Media &m = *d->media;
  size_t total = m.pcm.size() / size_t(m.channels);
  // Both limits are cut to the frames that exist, so the pointer below stays inside the samples.
  size_t a = size_t(std::min<uint64_t>(from, total));
  size_t b = size_t(std::min<uint64_t>(to, total));
  const size_t block = 2048;
  // Goes in blocks of 2048 frames, so a stop is noticed between blocks. The last block is shorter
  // when the range does not divide evenly.
  for (size_t i = a; i < b && !d->stopWorker; i += block) {
    size_t n = std::min(block, b - i);
    // A refused write means the stream takes no more, so the worker leaves without marking the
    // end.
    if (!s->Write(m.pcm.data() + i * size_t(m.channels), n)) return;
  }
  if (!d->stopWorker) s->EndOfData();
}
void ProduceMidi(Device *d, WaveOut::Stream *s, uint64_t from, uint64_t to, uint64_t serial) {
  const MidiSong &song = d->media->song;
  Synth &sy = TheSynth();  // claimed by the command that started this play
  // Gives up the claim on every way out. It is declared before the lock below, so mu is released
  // first and the claim afterwards.
  struct Leave {
    Synth &sy;
    WaveOut::Stream *s;
    ~Leave() { sy.Release(s); }
  } leave{sy, s};
  std::unique_lock synthLock(sy.mu);
  if (sy.owner != serial) {  // a newer play came in meanwhile
    s->EndOfData();
    return;
  }
  // May be null. The song then plays as silence with its timing intact, so positions and
  // notifications still work.
  fluid_synth_t *fs = sy.Get();
  // Clears notes and controllers left by the previous play.
  if (fs) Fluid().fluid_synth_system_reset(fs);
  std::vector<int16_t> buf(1024 * 2);
  uint64_t frame = from * kRate / 1000;
  // A play to the end uses the microseconds, so the last fraction is not lost. At 44100 Hz a song
  // of 1500700 microseconds ends at frame 66180, while its 1500 ms would give 66150.
  const uint64_t endFrame = to >= d->media->lengthMs ? song.lengthMicros * kRate / 1000000 : to * kRate / 1000;
  bool preempted = false;
  // Renders up to the target frame. Returns false when the play is stopped, taken over or its
  // stream refuses data. mu is held on entry and again on return, since the caller goes on to use
  // the synthesizer.
  auto renderTo = [&](uint64_t target) {
    while (frame < target) {
      if (d->stopWorker) return false;
      if (sy.owner != serial) {
        preempted = true;
        return false;
      }
      size_t n = size_t(std::min<uint64_t>(1024, target - frame));
      // Left samples go to even places and right samples to odd ones, which is the interleaved
      // stereo the stream was opened for.
      if (fs)
        Fluid().fluid_synth_write_s16(fs, int(n), buf.data(), 0, 2, buf.data(), 1, 2);
      else
        std::fill(buf.begin(), buf.begin() + long(n * 2), 0);
      // Let other plays take the synth between blocks, as a new MIDI port user would.
      synthLock.unlock();
      bool ok = s->Write(buf.data(), n);
      synthLock.lock();
      if (!ok) return false;
      frame += n;
    }
    return true;
  };
  // Event times by one walk along the tempo map.
  size_t tempoAt = 0;
  uint64_t segTick = 0;
  // Keeps fractions of a microsecond, so rounding does not add up over many tempo changes.
  long double segMicros = 0;
  // The MIDI default until the first tempo event: 500000 microseconds per quarter note, or 120
  // beats a minute.
  uint32_t tempo = 500000;
  // Ticks must come in rising order, because the walk does not go back. With division 480 and a
  // change to 250000 at tick 960, tick 1440 is 1000000 plus 250000, so 1250000 microseconds.
  auto microsOf = [&](uint64_t tick) -> uint64_t {
    // Songs timed in SMPTE frames have a fixed tick length, and tempo plays no part.
    if (song.smpteTicksPerSecond > 0) return uint64_t(double(tick) * 1e6 / song.smpteTicksPerSecond);
    while (tempoAt < song.tempos.size() && song.tempos[tempoAt].first < tick) {
      segMicros += (long double)(song.tempos[tempoAt].first - segTick) * tempo / song.division;
      segTick = song.tempos[tempoAt].first;
      tempo = song.tempos[tempoAt].second;
      ++tempoAt;
    }
    return uint64_t(segMicros + (long double)(tick - segTick) * tempo / song.division);
  };
  for (const MidiEvent &e : song.events) {
    uint64_t at = microsOf(e.tick) * kRate / 1000000;
    // An event exactly at the start point is not skipped, so a note on that frame sounds.
    if (at < frame) {
      // Before the start point: keep the controllers and programs, skip the notes.
      if (fs) Apply(fs, e, false);
      continue;
    }
    if (at > endFrame) break;
    // The sound up to the event is rendered first, then the event is applied. This order puts each
    // note on its frame.
    if (!renderTo(at)) break;
    if (fs) Apply(fs, e, true);
  }
  // A stopped play does not mark the end of data: StopPlay resets the stream itself and waits for
  // this thread.
  if (d->stopWorker) return;
  // Another sequencer play took the synthesizer: this one ends here.
  if (!preempted && !renderTo(endFrame) && !preempted) return;
  // Channel -1 means every channel. After a takeover the synthesizer belongs to the other play, so
  // its notes must not be cut.
  if (fs && !preempted) Fluid().fluid_synth_all_notes_off(fs, -1);
  // Taken over: the rest of this song is not heard.
  if (preempted) s->DropQueued();
  s->EndOfData();
}

// Stops a play in progress; the position stays where it was. Called with d->mu held.
void StopPlay(Device &d, std::unique_lock<std::mutex> &lock, bool notifyAborted) {
  if (!d.playing) return;
  // Read while the stream still knows how much was played, so before the reset.
  d.pos = d.Position();
  // Raised before the reset, so the worker does not go on to another block afterwards.
  d.stopWorker = true;
  if (d.stream) d.stream->Reset();
  std::thread t = std::move(d.worker);
  // The finish callback takes this same mutex, so holding it during the join could leave both
  // sides waiting. The thread was moved out first, so nobody else can join it.
  lock.unlock();
  if (t.joinable()) t.join();
  lock.lock();
  // The worker writes through a raw pointer to the stream, so the stream may go only after the
  // join.
  d.stream.reset();
  d.playing = false;
  d.paused = false;
  // A play that ran to its end has already posted success and cleared the window, so no second
  // notification follows.
  if (notifyAborted && d.notifyWnd) Post(d.notifyWnd, MCI_NOTIFY_ABORTED, d.id);
  d.notifyWnd = nullptr;
  d.done.notify_all();
}

// from and to in units. A refused range leaves a running play alone.
MCIERROR StartPlay(const std::shared_ptr<Device> &dp, uint64_t from, uint64_t to, DWORD_PTR flags, HWND notify) {
  Device &d = *dp;
  std::unique_lock lock(d.mu);
  uint64_t len = d.Length();
  // ToUnits reports values past the end as Length() + 1, and they are refused here. Equal limits
  // are allowed and give an empty play.
  if (from > len || to > len || from > to) return MCIERR_OUTOFRANGE;
  int rate = d.Wave() ? d.media->rate : kRate;
  int channels = d.Wave() ? d.media->channels : 2;
  std::unique_ptr<WaveOut::Stream> stream;
  try {
    // Opened before the old play is stopped, so a failure here leaves that one running too.
    stream = WaveOut::Open(rate, channels, d.Wave() ? WaveOut::Line::Wave : WaveOut::Line::Synth);
  } catch (const std::exception &) {
    return MCIERR_WAVE_OUTPUTSUNSUITABLE;
  }
  if (d.playing) {
    HWND old = d.notifyWnd;
    // Taken out before StopPlay, which would otherwise decide on the code. The old window hears
    // superseded when the new play notifies, and aborted when it does not.
    d.notifyWnd = nullptr;
    StopPlay(d, lock, false);
    if (old) Post(old, (flags & MCI_NOTIFY) ? MCI_NOTIFY_SUPERSEDED : MCI_NOTIFY_ABORTED, d.id);
  }
  Supersede(d, flags);
  d.stream = std::move(stream);
  d.from = from;
  d.to = to;
  d.playing = true;
  d.paused = false;
  d.finished = false;
  d.notifyWnd = notify;
  // StopPlay has set this, so it must be cleared before the new worker starts, or that one would
  // quit at once.
  d.stopWorker = false;
  // The stream belongs to the device and keeps the callback. A shared pointer in it would form a
  // cycle, and the device would not be freed.
  std::weak_ptr<Device> weak = dp;
  d.stream->OnFinished([weak] {
    auto dev = weak.lock();
    if (!dev) return;
    std::lock_guard l(dev->mu);
    if (!dev->playing) return;
    // playing is left true on purpose of later queries: Position then reports the end of the
    // range, while Running says no.
    dev->finished = true;
    if (dev->notifyWnd) Post(dev->notifyWnd, MCI_NOTIFY_SUCCESSFUL, dev->id);
    dev->notifyWnd = nullptr;
    dev->done.notify_all();
  });
  WaveOut::Stream *s = d.stream.get();
  // Raw pointers are enough, because StopPlay and the destructor both join the worker before the
  // stream or device goes away.
  Device *raw = &d;
  if (d.Wave()) {
    d.worker = std::thread(ProduceWave, raw, s, from, to);
  } else {
    uint64_t serial = ++g_playSerial;
    // Taken here rather than by the worker: the play that had the synthesizer ends before
    // this command returns, however late the worker starts.
    TheSynth().Claim(serial, s);
    // Starting a thread can throw. The claim is then withdrawn, as no worker exists to release it.
    try {
      d.worker = std::thread(ProduceMidi, raw, s, from, to, serial);
    } catch (...) {
      TheSynth().Release(s);
      throw;
    }
  }
  return 0;
}

std::string Lower(std::string s) {
  for (auto &c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

MCIERROR OpenDevice(DWORD_PTR flags, MCI_OPEN_PARMSA *p) {
  if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
  bool hasElement = (flags & MCI_OPEN_ELEMENT) && p->lpstrElementName && *p->lpstrElementName;
  // A type without a file is enough: the device opens empty, with length 0.
  if (!hasElement && !(flags & (MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID))) return MCIERR_FILENAME_REQUIRED;
  std::string element = hasElement ? p->lpstrElementName : "";
  Kind kind;
  if (flags & MCI_OPEN_TYPE_ID) {
    // With this flag the pointer field holds a number instead of an address, so it must not be
    // read as text. It is tested first and wins over a type name.
    auto t = reinterpret_cast<uintptr_t>(p->lpstrDeviceType) & 0xFFFF;
    if (t == MCI_DEVTYPE_WAVEFORM_AUDIO)
      kind = Kind::Wave;
    else if (t == MCI_DEVTYPE_SEQUENCER)
      kind = Kind::Sequencer;
    else
      return MCIERR_INVALID_DEVICE_NAME;
  } else if (flags & MCI_OPEN_TYPE) {
    if (!p->lpstrDeviceType) return MCIERR_NULL_PARAMETER_BLOCK;
    std::string t = Lower(p->lpstrDeviceType);
    if (t == "waveaudio")
      kind = Kind::Wave;
    else if (t == "sequencer")
      kind = Kind::Sequencer;
    else
      return MCIERR_INVALID_DEVICE_NAME;
  } else {
    // Looks for the last dot or separator together, so a dot in a folder name is not taken for an
    // extension. "C:\my.dir\song" has none, while "C:\a.b\Tune.MID" gives ".mid".
    auto dot = element.find_last_of(".\\/:");
    std::string ext = dot == std::string::npos || element[dot] != '.' ? "" : Lower(element.substr(dot));
    if (ext == ".wav")
      kind = Kind::Wave;
    else if (ext == ".mid" || ext == ".rmi")
      kind = Kind::Sequencer;
    else
      return MCIERR_EXTENSION_NOT_FOUND;
  }
  std::string alias = (flags & MCI_OPEN_ALIAS) && p->lpstrAlias ? Lower(p->lpstrAlias) : "";
  // Checked before the file is read, so a duplicate is refused without the cost of decoding. Both
  // sides are in lower case.
  if (!alias.empty()) {
    std::lock_guard lock(g_mu);
    for (auto &[id, d] : g_devices)
      if (d->alias == alias) return MCIERR_DUPLICATE_ALIAS;
  }
  std::unique_ptr<Media> media;
  if (hasElement) {
    if (MCIERROR e = LoadMedia(kind, element, media)) return e;
  } else {
    // Keeps the rule that media is not null, so the other commands need no test for it.
    media = std::make_unique<Media>();
    media->kind = kind;
  }
  auto d = std::make_shared<Device>();
  d->kind = kind;
  d->alias = alias;
  d->element = element;
  d->media = std::move(media);
  std::lock_guard lock(g_mu);
  // The lowest id that is free, as the device table hands them out.
  MCIDEVICEID id = 1;
  // The map is ordered by id, so the first gap ends the walk: with 1, 2 and 4 in use the new
  // device gets 3.
  for (auto it = g_devices.begin(); it != g_devices.end() && it->first == id; ++it) ++id;
  d->id = id;
  g_devices[d->id] = d;
  p->wDeviceID = d->id;
  return 0;
}

std::shared_ptr<Device> Find(MCIDEVICEID id) {
  std::lock_guard lock(g_mu);
  auto it = g_devices.find(id);
  return it == g_devices.end() ? nullptr : it->second;
}

HWND NotifyWindow(DWORD_PTR flags, DWORD_PTR param) {
  // The callback window is read through the generic block, as the parameter blocks of MCI commands
  // begin with that field.
  if (!(flags & MCI_NOTIFY) || !param) return nullptr;
  return reinterpret_cast<HWND>(reinterpret_cast<MCI_GENERIC_PARMS *>(param)->dwCallback);
}

// One command to one open device: its flags, its parameter block, and the window its
// notification goes to.
struct Call {
  std::shared_ptr<Device> device;
  DWORD_PTR flags;
  DWORD_PTR param;
  // Null unless MCI_NOTIFY was given with a parameter block. Post then does nothing, so commands
  // need no test of their own.
  HWND notify;

  template <class P>
  P *Params() const {
    return reinterpret_cast<P *>(param);
  }
  // The command is carried out: its notification says so.
  MCIERROR Done() const {
    Post(notify, MCI_NOTIFY_SUCCESSFUL, device->id);
    return 0;
  }
};

// A command that answers at once: a success takes the place of the notification still
// pending, and its own follows.
MCIERROR Answered(const Call &c, MCIERROR e) {
  // A failed command leaves the pending notification alone and posts none itself.
  if (e) return e;
  {
    std::lock_guard lock(c.device->mu);
    Supersede(*c.device, c.flags);
  }
  return c.Done();
}

MCIERROR Close(const Call &c) {
  Device &d = *c.device;
  {
    std::unique_lock lock(d.mu);
    // The order decides the code: with MCI_NOTIFY the pending window hears superseded and StopPlay
    // finds none left, without it StopPlay posts aborted.
    Supersede(d, c.flags);
    StopPlay(d, lock, true);
  }
  {
    // Taken after the device's mutex is released. The call still holds the device, so its id can
    // be used below.
    std::lock_guard lock(g_mu);
    g_devices.erase(d.id);
  }
  return c.Done();
}

MCIERROR Play(const Call &c) {
  Device &d = *c.device;
  auto *p = c.Params<MCI_PLAY_PARMS>();
  const bool range = c.flags & (MCI_FROM | MCI_TO);
  if (range && !p) return MCIERR_NULL_PARAMETER_BLOCK;
  uint64_t from, to = d.Length();
  {
    std::unique_lock lock(d.mu);
    // Paused: play goes on from where it stopped.
    if (d.playing && d.paused && !range) {
      d.paused = false;
      d.stream->Pause(false);
      // Without MCI_NOTIFY a resumed wave play keeps the notification it was started with.
      if (c.flags & MCI_NOTIFY) {
        Supersede(d, c.flags);
        d.notifyWnd = c.notify;
      }
      return 0;
    }
    // Without MCI_FROM play starts at the current place. After a play to the end that is the end
    // itself, so a caller must seek or give a start to hear it again.
    from = d.Position();
    if (c.flags & MCI_FROM) from = d.ToUnits(p->dwFrom);
    if (c.flags & MCI_TO) to = d.ToUnits(p->dwTo);
  }
  // Success here means the play has started. Its notification is posted by the finish callback,
  // which is why Done is not called.
  if (MCIERROR e = StartPlay(c.device, from, to, c.flags, c.notify)) return e;
  if (c.flags & MCI_WAIT) {
    std::unique_lock lock(d.mu);
    // Also ends when another thread stops the play, so the wait does not depend on the sound
    // reaching its end.
    d.done.wait(lock, [&] { return !d.playing || d.finished; });
  }
  return 0;
}

MCIERROR Stop(const Call &c) {
  Device &d = *c.device;
  {
    std::unique_lock lock(d.mu);
    // Comes before StopPlay for the same reason as in Close.
    Supersede(d, c.flags);
    StopPlay(d, lock, true);
  }
  return c.Done();
}

MCIERROR Pause(const Call &c) {
  Device &d = *c.device;
  {
    std::unique_lock lock(d.mu);
    if (d.Running()) {
      Supersede(d, c.flags);
      d.paused = true;
      d.stream->Pause(true);
      // A sequencer's pause ends the play's notification; wave audio keeps it for the resume.
      if (!d.Wave() && d.notifyWnd) {
        Post(d.notifyWnd, MCI_NOTIFY_ABORTED, d.id);
        d.notifyWnd = nullptr;
      }
    } else if (d.Wave()) {
      return MCIERR_NONAPPLICABLE_FUNCTION;  // nothing playing to pause
    } else {
      // A stopped sequencer accepts a pause as a success with no effect, where wave audio reports
      // an error.
      Supersede(d, c.flags);
    }
  }
  return c.Done();
}

MCIERROR Resume(const Call &c) {
  Device &d = *c.device;
  {
    std::unique_lock lock(d.mu);
    if (d.Running()) {
      d.paused = false;
      d.stream->Pause(false);
    } else if (d.Wave()) {
      return MCIERR_NONAPPLICABLE_FUNCTION;  // stopped: only a play starts again
    }
    // Reached by a resumed play and by a stopped sequencer, for which a resume succeeds without
    // starting anything.
    Supersede(d, c.flags);
  }
  return c.Done();
}

MCIERROR Seek(const Call &c) {
  Device &d = *c.device;
  const DWORD_PTR flags = c.flags;
  // Turns each flag into 0 or 1 and adds them up, so that exactly one target can be required.
  int targets = !!(flags & MCI_SEEK_TO_START) + !!(flags & MCI_SEEK_TO_END) + !!(flags & MCI_TO);
  if (targets == 0) return MCIERR_MISSING_PARAMETER;
  if (targets > 1) return MCIERR_FLAGS_NOT_COMPATIBLE;
  uint64_t to;
  if (flags & MCI_SEEK_TO_START) {
    to = 0;
  } else if (flags & MCI_SEEK_TO_END) {
    to = d.Length();
  } else {
    auto *p = c.Params<MCI_SEEK_PARMS>();
    if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
    std::lock_guard lock(d.mu);
    to = d.ToUnits(p->dwTo);
  }
  // Catches the Length() + 1 that ToUnits gives for a value past the end. It is tested before the
  // play is stopped, so a refused seek disturbs nothing.
  if (to > d.Length()) return MCIERR_OUTOFRANGE;
  {
    std::unique_lock lock(d.mu);
    Supersede(d, flags);
    StopPlay(d, lock, true);
    // Written after StopPlay, which stores the place where the play stopped in the same field.
    d.pos = to;
  }
  return c.Done();
}

MCIERROR Set(const Call &c) {
  Device &d = *c.device;
  // Other settings are accepted and have no effect.
  if (!(c.flags & MCI_SET_TIME_FORMAT)) return 0;
  auto *p = c.Params<MCI_SET_PARMS>();
  if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
  DWORD f = p->dwTimeFormat;
  bool known = f == MCI_FORMAT_MILLISECONDS || (d.Wave() && (f == MCI_FORMAT_BYTES || f == MCI_FORMAT_SAMPLES));
  if (!known) return MCIERR_BAD_TIME_FORMAT;
  std::lock_guard lock(d.mu);
  // Positions are kept in units, so a new format needs no conversion of a play in progress.
  d.timeFormat = f;
  return 0;
}

MCIERROR Status(const Call &c) {
  Device &d = *c.device;
  auto *p = c.Params<MCI_STATUS_PARMS>();
  if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
  if (!(c.flags & MCI_STATUS_ITEM)) return MCIERR_MISSING_PARAMETER;
  std::lock_guard lock(d.mu);
  switch (p->dwItem) {
    case MCI_STATUS_LENGTH:
      // Answers are converted to the time format in force at the moment of the call.
      p->dwReturn = d.FromUnits(d.Length());
      return 0;
    case MCI_STATUS_POSITION:
      p->dwReturn = (c.flags & MCI_STATUS_START) ? 0 : d.FromUnits(d.Position());
      return 0;
    case MCI_STATUS_MODE:
      // Running is tested first, because paused can still be set on a play that has finished.
      p->dwReturn = !d.Running() ? MCI_MODE_STOP : d.paused ? MCI_MODE_PAUSE : MCI_MODE_PLAY;
      return 0;
    case MCI_STATUS_READY:
    case MCI_STATUS_MEDIA_PRESENT:
      p->dwReturn = TRUE;
      return 0;
    case MCI_STATUS_NUMBER_OF_TRACKS:
    case MCI_STATUS_CURRENT_TRACK:
      // A file counts as a single track.
      p->dwReturn = 1;
      return 0;
    case MCI_STATUS_TIME_FORMAT:
      p->dwReturn = d.timeFormat;
      return 0;
  }
  return MCIERR_UNSUPPORTED_FUNCTION;
}

MCIERROR GetDevCaps(const Call &c) {
  const Device &d = *c.device;
  auto *p = c.Params<MCI_GETDEVCAPS_PARMS>();
  if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
  if (!(c.flags & MCI_GETDEVCAPS_ITEM)) return MCIERR_MISSING_PARAMETER;
  switch (p->dwItem) {
    case MCI_GETDEVCAPS_DEVICE_TYPE:
      p->dwReturn = d.Wave() ? MCI_DEVTYPE_WAVEFORM_AUDIO : MCI_DEVTYPE_SEQUENCER;
      return 0;
    case MCI_GETDEVCAPS_HAS_AUDIO:
    case MCI_GETDEVCAPS_USES_FILES:
    case MCI_GETDEVCAPS_COMPOUND_DEVICE:
    case MCI_GETDEVCAPS_CAN_PLAY:
      p->dwReturn = TRUE;
      return 0;
    // Nothing here records or saves; a caller that asks is not sent down that road.
    case MCI_GETDEVCAPS_CAN_RECORD:
    case MCI_GETDEVCAPS_CAN_SAVE:
    case MCI_GETDEVCAPS_HAS_VIDEO:
    case MCI_GETDEVCAPS_CAN_EJECT:
      p->dwReturn = FALSE;
      return 0;
    case MCI_WAVE_GETDEVCAPS_INPUTS:
    case MCI_WAVE_GETDEVCAPS_OUTPUTS:
      // The sequencer leaves the switch here and ends with the unsupported error below. Wave
      // inputs are given as 0, as nothing records.
      if (!d.Wave()) break;
      p->dwReturn = p->dwItem == MCI_WAVE_GETDEVCAPS_OUTPUTS ? waveOutGetNumDevs() : 0;
      return 0;
  }
  return MCIERR_UNSUPPORTED_FUNCTION;
}

MCIERROR Info(const Call &c) {
  const Device &d = *c.device;
  auto *p = c.Params<MCI_INFO_PARMSA>();
  if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
  std::string text;
  if (c.flags & MCI_INFO_PRODUCT) {
    text = d.Wave() ? "Wave Audio" : "MIDI Sequencer";
  } else if (c.flags & MCI_INFO_FILE) {
    if (d.element.empty()) return MCIERR_NONAPPLICABLE_FUNCTION;
    text = d.element;
  } else {
    return MCIERR_MISSING_PARAMETER;
  }
  // A buffer without room for even the terminator is refused before the size has 1 subtracted,
  // which would wrap around at 0.
  if (!p->lpstrReturn || p->dwRetSize == 0) return MCIERR_PARAM_OVERFLOW;
  size_t n = std::min<size_t>(text.size(), p->dwRetSize - 1);
  std::memcpy(p->lpstrReturn, text.data(), n);
  p->lpstrReturn[n] = 0;
  // The shortened text is still delivered: "Wave Audio" with room for 5 gives "Wave" and the
  // overflow error.
  return n < text.size() ? MCIERR_PARAM_OVERFLOW : 0;
}

MCIERROR Command(const std::shared_ptr<Device> &d, UINT msg, DWORD_PTR flags, DWORD_PTR param) {
  const Call c{d, flags, param, NotifyWindow(flags, param)};
  switch (msg) {
    case MCI_CLOSE: return Close(c);
    case MCI_PLAY: return Play(c);
    case MCI_STOP: return Stop(c);
    case MCI_PAUSE: return Pause(c);
    case MCI_RESUME: return Resume(c);
    case MCI_SEEK: return Seek(c);
    // These four answer at once, so Answered handles their notifications. The commands above do it
    // themselves, because they must fit it in with stopping or starting a play.
    case MCI_SET: return Answered(c, Set(c));
    case MCI_STATUS: return Answered(c, Status(c));
    case MCI_GETDEVCAPS: return Answered(c, GetDevCaps(c));
    case MCI_INFO: return Answered(c, Info(c));
    default: return MCIERR_UNRECOGNIZED_COMMAND;
  }
}

// MCI_CLOSE and MCI_STOP to every open device, without notifications.
MCIERROR ToAllDevices(UINT msg, DWORD_PTR flags, DWORD_PTR param) {
  if (msg != MCI_CLOSE && msg != MCI_STOP) return MCIERR_CANNOT_USE_ALL;
  std::vector<std::shared_ptr<Device>> all;
  {
    std::lock_guard lock(g_mu);
    // The list is copied under the lock and used after it, since Close takes g_mu and erases from
    // the table.
    for (auto &[id, d] : g_devices) all.push_back(d);
  }
  // The result of a single device is not passed on, so one that fails does not keep the others
  // from being handled.
  for (auto &d : all) Command(d, msg, flags & ~DWORD_PTR(MCI_NOTIFY), param);
  return 0;
}

}  // namespace
}  // namespace w9x

using namespace w9x;

MCIERROR mciSendCommandA(MCIDEVICEID IDDevice, UINT uMsg, DWORD_PTR fdwCommand, DWORD_PTR dwParam) {
  try {
    // Opening comes first, as there is no device to look up yet. OpenDevice refuses a null block,
    // so p can be used once it has succeeded.
    if (uMsg == MCI_OPEN) {
      auto *p = reinterpret_cast<MCI_OPEN_PARMSA *>(dwParam);
      MCIERROR e = OpenDevice(fdwCommand, p);
      if (!e) Post(NotifyWindow(fdwCommand, dwParam), MCI_NOTIFY_SUCCESSFUL, p->wDeviceID);
      return e;
    }
    if (IDDevice == MCI_ALL_DEVICE_ID) return ToAllDevices(uMsg, fdwCommand, dwParam);
    auto d = Find(IDDevice);
    if (!d) return MCIERR_INVALID_DEVICE_ID;
    return Command(d, uMsg, fdwCommand, dwParam);
  } catch (const std::bad_alloc &) {
    return MCIERR_OUT_OF_MEMORY;
  } catch (const std::exception &) {
    return MCIERR_INTERNAL;
  }
}

BOOL mciGetErrorStringA(MCIERROR mcierr, LPSTR pszText, UINT cchText) {
  static const std::map<MCIERROR, const char *> texts = {
      {0, "The specified command was carried out."},
      {MCIERR_INVALID_DEVICE_ID, "Invalid MCI device ID. Use the ID returned when opening the MCI device."},
      {MCIERR_UNRECOGNIZED_KEYWORD, "The driver cannot recognize the specified command parameter."},
      {MCIERR_UNRECOGNIZED_COMMAND, "The driver cannot recognize the specified command."},
      {MCIERR_HARDWARE,
       "There is a problem with your media device. Make sure it is working correctly or contact the device "
       "manufacturer."},
      {MCIERR_INVALID_DEVICE_NAME, "The specified device is not open or is not recognized by MCI."},
      {MCIERR_OUT_OF_MEMORY,
       "Your system does not have enough memory for this task. Quit one or more applications to increase "
       "available memory, and then try again."},
      {MCIERR_DEVICE_OPEN, "The device name is already being used as an alias by this application. Use a unique alias."},
      {MCIERR_CANNOT_LOAD_DRIVER, "There is an undetectable problem in loading the specified device driver."},
      {MCIERR_PARAM_OVERFLOW, "The output string was too large to fit in the return buffer. Increase the size of the buffer."},
      {MCIERR_MISSING_PARAMETER, "The specified command requires a parameter. Please supply one."},
      {MCIERR_UNSUPPORTED_FUNCTION, "The MCI device you are using does not support the specified command."},
      {MCIERR_FILE_NOT_FOUND, "Cannot find the specified file. Make sure the path and filename are correct."},
      {MCIERR_DEVICE_NOT_READY, "The device driver is not ready."},
      {MCIERR_INTERNAL, "An error occurred in initializing MCI. Try restarting Windows."},
      {MCIERR_DRIVER, "There is a problem with the device driver. Check with the device manufacturer about obtaining a new driver."},
      {MCIERR_CANNOT_USE_ALL, "The device name \"all\" is not allowed for this command."},
      {MCIERR_EXTENSION_NOT_FOUND, "Cannot determine the device type from the given filename extension."},
      {MCIERR_OUTOFRANGE, "The specified parameter is out of range for the specified command."},
      {MCIERR_FLAGS_NOT_COMPATIBLE, "The specified parameters cannot be used together."},
      {MCIERR_DUPLICATE_ALIAS, "The specified alias is already being used in this application. Use a unique alias."},
      {MCIERR_BAD_TIME_FORMAT, "The specified value for the time format is invalid. Refer to the MCI documentation for valid formats."},
      {MCIERR_INVALID_FILE,
       "The specified file cannot be played on the specified MCI device. The file may be corrupt, or not in the "
       "correct format."},
      {MCIERR_NULL_PARAMETER_BLOCK, "A null parameter block was passed to MCI."},
      {MCIERR_NONAPPLICABLE_FUNCTION,
       "The specified MCI command sequence cannot be performed in the given order. Correct the command sequence; "
       "then, try again."},
      {MCIERR_FILENAME_REQUIRED, "A valid filename must be specified."},
      {MCIERR_DEVICE_NOT_INSTALLED,
       "The specified device is not installed on the system. Use the Drivers option in Control Panel to install "
       "the device."},
      {MCIERR_WAVE_OUTPUTSINUSE,
       "All wave devices that can play files in the current format are in use. Wait until a wave device is free, "
       "and then try again."},
      {MCIERR_WAVE_OUTPUTSUNSUITABLE, "There is no wave device that can play files in the current format. Use the Drivers option to install the wave device."},
      {MCIERR_SEQ_NOMIDIPRESENT, "There are no MIDI devices installed on the system. Use the Drivers option in Control Panel to install a MIDI driver."},
      {MCIERR_FILE_READ,
       "A problem occurred in reading the specified file. Make sure the file is still present, or check your disk "
       "or network connection."},
  };
  // Also protects the subtraction below, which would wrap around for a size of 0.
  if (!pszText || cchText == 0) return FALSE;
  auto it = texts.find(mcierr);
  // An unknown code still fills the buffer with a text, but the function returns FALSE for it.
  const char *t = it == texts.end() ? "Unknown MCI error." : it->second;
  size_t n = std::min<size_t>(std::strlen(t), cchText - 1);
  std::memcpy(pszText, t, n);
  pszText[n] = 0;
  return it != texts.end();
}
