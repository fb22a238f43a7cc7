// Standard MIDI file reader (format 0, 1 and 2, and RIFF RMID). Every length is
// checked against the data; a file that claims more than it holds is refused.
#include "w9x/machine.h"
#include "w9x/sound.h"
#include "win/mmsystem.h"

#include <algorithm>

namespace w9x {
namespace {

constexpr size_t kMaxEvents = 20'000'000;  // far beyond any real song, bounds memory
constexpr uint64_t kMaxTick = uint64_t(1) << 40;

// Assembles the value from big-endian bytes by shifting, so host byte order and alignment do not
// matter. There is no bounds check: the caller must have proved that four bytes are readable.
uint32_t Be32(const uint8_t *p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t Be16(const uint8_t *p) { return uint16_t(p[0] << 8 | p[1]); }

// Bounded cursor over one track's bytes. It keeps at <= n, so n - at cannot wrap, and each failure
// throws with the track index in the text.
struct Reader {
  const uint8_t *p;
  size_t n;
  size_t at = 0;
  size_t track;
  [[noreturn]] void Fail(const std::string &why) const {
    throw Error("MIDI: track " + std::to_string(track) + ": " + why);
  }
  uint8_t Byte() {
    if (at >= n) Fail("event runs past the end of the track");
    return p[at++];
  }
  // Seven bits per byte, high group first; a set top bit means another byte follows. 0x81 0x48
  // gives (1 << 7) | 0x48 = 200. The four-byte cap keeps the result within 28 bits.
  uint32_t Vlq() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b = Byte();
      v = (v << 7) | (b & 0x7F);
      if (!(b & 0x80)) return v;
    }
    Fail("variable-length number longer than four bytes");
  }
  void Skip(uint32_t len) {
    // Compared with the remaining bytes rather than as at + len > n, so a huge len cannot overflow
    // the sum.
    if (len > n - at) Fail("data length runs past the end of the track");
    at += len;
  }
};

// Appends one track's events to song with absolute ticks: each delta time is added to a running
// sum that starts at tickBase. Events come out in track order, so ParseMidi must sort them
// afterwards.
void ReadTrack(const uint8_t *p, size_t n, size_t index, MidiSong &song, uint64_t tickBase) {
  Reader r{p, n, 0, index};
  uint64_t tick = tickBase;
  uint8_t running = 0;
  while (r.at < n) {
    tick += r.Vlq();
    if (tick > kMaxTick) r.Fail("time beyond any song length");
    uint8_t b = r.Byte();
    if (b == 0xFF) {
      uint8_t type = r.Byte();
      uint32_t len = r.Vlq();
      size_t start = r.at;
      r.Skip(len);
      if (type == 0x51) {
        if (len != 3) r.Fail("tempo event of wrong length");
        // Skip has already shown that the payload lies inside the track, so with len equal to 3
        // these direct reads are in bounds. Bytes 07 A1 20 give 500000 microseconds per quarter
        // note.
        uint32_t t = uint32_t(p[start]) << 16 | uint32_t(p[start + 1]) << 8 | p[start + 2];
        if (t == 0) r.Fail("tempo of zero");
        song.tempos.emplace_back(tick, t);
      }
      running = 0;
      // Meta events count towards the length too, so silence before the end-of-track event is
      // kept.
      song.lastTick = std::max(song.lastTick, tick);
      if (type == 0x2F) break;  // end of track
      continue;
    }
    if (b == 0xF0 || b == 0xF7) {
      r.Skip(r.Vlq());
      running = 0;
      song.lastTick = std::max(song.lastTick, tick);
      continue;
    }
    uint8_t status;
    uint8_t d1;
    if (b & 0x80) {
      if (b >= 0xF0) r.Fail("system message inside a track");
      status = b;
      d1 = r.Byte();
    } else {
      // Zero means no status is in force; a stored status has its top bit set, so the two cannot
      // be confused.
      if (!running) r.Fail("data byte without a running status");
      status = running;
      d1 = b;
    }
    running = status;
    uint8_t d2 = 0;
    uint8_t kind = status & 0xF0;
    // Program change and channel pressure carry one data byte. Reading a second would swallow the
    // next delta time, so d2 stays 0.
    if (kind != 0xC0 && kind != 0xD0) d2 = r.Byte();
    if ((d1 | d2) & 0x80) r.Fail("data byte out of range");
    if (song.events.size() >= kMaxEvents) r.Fail("too many events");
    song.events.push_back({tick, status, d1, d2});
    song.lastTick = std::max(song.lastTick, tick);
  }
}

}  // namespace

// Sums the time tempo segment by segment up to tick. With division 480 and no tempo events, tick
// 960 gives 960 * 500000 / 480 = 1000000. The SMPTE case must return first, because division is 0
// there.
uint64_t MidiSong::MicrosAt(uint64_t tick) const {
  if (smpteTicksPerSecond > 0) return uint64_t(double(tick) * 1e6 / smpteTicksPerSecond);
  // Tempo changes are sorted by tick; 120 beats a minute until the first.
  long double micros = 0;
  uint64_t lastTick = 0;
  uint32_t tempo = 500000;
  for (auto &[t, v] : tempos) {
    // A change at or after tick cannot affect the time before it.
    if (t >= tick) break;
    micros += (long double)(t - lastTick) * tempo / division;
    lastTick = t;
    tempo = v;
  }
  micros += (long double)(tick - lastTick) * tempo / division;
  return uint64_t(micros);
}

MidiSong ParseMidi(const uint8_t *data, size_t size) {
  if (!data || size < 4) throw Error("MIDI: file too short");
  if (std::string_view(reinterpret_cast<const char *>(data), 4) == "RIFF") {
    RiffFile riff = ParseRiff(data, size);
    if (riff.form != "RMID") throw Error("MIDI: RIFF file is not of form RMID");
    // The chunk's contents are parsed as a file of their own, with offsets counted from the start
    // of that chunk.
    for (auto &c : riff.chunks)
      if (c.id == "data") return ParseMidi(data + c.offset, c.size);
    throw Error("MIDI: RMID file without a data chunk");
  }
  if (size < 14 || std::string_view(reinterpret_cast<const char *>(data), 4) != "MThd")
    throw Error("MIDI: no MThd header");
  uint32_t hlen = Be32(data + 4);
  if (hlen < 6 || hlen > size - 8) throw Error("MIDI: header length runs past the end of the file");
  MidiSong song;
  song.format = Be16(data + 8);
  song.tracks = Be16(data + 10);
  uint16_t div = Be16(data + 12);
  if (song.format > 2) throw Error("MIDI: unknown format " + std::to_string(song.format));
  if (song.tracks == 0) throw Error("MIDI: no tracks");
  if (div & 0x8000) {
    // The high byte is the negated frame rate: 0xE728 gives 25 frames of 40 ticks, or 1000 ticks
    // per second.
    int fps = -int8_t(div >> 8);
    int tpf = div & 0xFF;
    if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || tpf == 0) throw Error("MIDI: bad SMPTE division");
    song.smpteTicksPerSecond = (fps == 29 ? 29.97 : fps) * tpf;
    song.division = 0;
  } else {
    if (div == 0) throw Error("MIDI: division of zero");
    song.division = div;
  }
  // The header's track count is a claim: every track must be there, whole.
  size_t at = 8 + hlen;
  int found = 0;
  while (found < song.tracks) {
    if (size - at < 8) {
      throw Error("MIDI: header announces " + std::to_string(song.tracks) + " tracks, the file holds " +
                  std::to_string(found));
    }
    uint32_t len = Be32(data + at + 4);
    if (len > size - at - 8) throw Error("MIDI: chunk length runs past the end of the file");
    if (std::string_view(reinterpret_cast<const char *>(data + at), 4) == "MTrk") {
      // Format 2 tracks are independent songs: they play one after the other.
      uint64_t base = song.format == 2 ? song.lastTick : 0;
      ReadTrack(data + at + 8, len, size_t(found), song, base);
      ++found;
    }
    // Chunks other than MTrk are stepped over without raising found. The length check above keeps
    // at <= size, which the subtraction at the loop's top relies on.
    at += 8 + size_t(len);
  }
  // Stability matters: events on the same tick keep their order within a track, and earlier tracks
  // come first.
  std::stable_sort(song.events.begin(), song.events.end(),
                   [](const MidiEvent &a, const MidiEvent &b) { return a.tick < b.tick; });
  std::stable_sort(song.tempos.begin(), song.tempos.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  // Must follow the tempo sort, since MicrosAt stops at the first change that is not before the
  // tick.
  song.lengthMicros = song.MicrosAt(song.lastTick);
  return song;
}

}  // namespace w9x
