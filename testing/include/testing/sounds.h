// Small sound files made in the tests: PCM WAVE files and standard MIDI files.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace w9x::test {

// Builds sound files as byte strings in memory, with little-endian helpers for RIFF fields and
// big-endian ones for MIDI. MidiTrack gathers events in call order, MakeMidi puts the header
// before the finished tracks, and WrapRmid puts such a file inside a RIFF container.
inline void Le16(std::string &s, uint32_t v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
inline void Le32(std::string &s, uint32_t v) {
  Le16(s, v & 0xFFFF);
  Le16(s, v >> 16);
}
inline void Be16(std::string &s, uint32_t v) {
  s += char((v >> 8) & 0xFF);
  s += char(v & 0xFF);
}
inline void Be32(std::string &s, uint32_t v) {
  Be16(s, v >> 16);
  Be16(s, v & 0xFFFF);
}

// 16-bit PCM WAVE; amplitude 0..32767; a square wave when square is set.
inline std::string MakeWave(int rate, int channels, int millis, int amplitude = 16000, bool square = false) {
  // Widened before multiplying so that long sounds don't overflow int; a partial last frame is
  // dropped.
  size_t frames = size_t(rate) * size_t(millis) / 1000;
  std::string data;
  for (size_t i = 0; i < frames; ++i) {
    double ph = 2 * M_PI * 440.0 * double(i) / rate;
    int v = square ? (std::sin(ph) >= 0 ? amplitude : -amplitude) : int(amplitude * std::sin(ph));
    for (int c = 0; c < channels; ++c) Le16(data, uint16_t(int16_t(v)));
  }
  std::string s = "RIFF";
  // Counts everything after this field: "WAVE", the 24-byte format chunk, the data header and the
  // samples.
  Le32(s, uint32_t(4 + 8 + 16 + 8 + data.size()));
  s += "WAVEfmt ";
  Le32(s, 16);
  Le16(s, 1);
  Le16(s, uint32_t(channels));
  Le32(s, uint32_t(rate));
  Le32(s, uint32_t(rate * channels * 2));
  Le16(s, uint32_t(channels * 2));
  Le16(s, 16);
  s += "data";
  Le32(s, uint32_t(data.size()));
  return s + data;
}

// Seven bits a byte, highest group first, the top bit set on all but the last: 960 becomes 87 40
// hex. Five bytes hold any 32-bit value.
inline void Vlq(std::string &s, uint32_t v) {
  char b[5];
  int n = 0;
  b[n++] = char(v & 0x7F);
  while (v >>= 7) b[n++] = char((v & 0x7F) | 0x80);
  while (n) s += b[--n];
}

// One track; events are (delta ticks, bytes). An end-of-track event is appended.
struct MidiTrack {
  std::string body;
  MidiTrack &Ev(uint32_t delta, std::string bytes) {
    Vlq(body, delta);
    body += bytes;
    return *this;
  }
  MidiTrack &Tempo(uint32_t delta, uint32_t microsPerQuarter) {
    // The tempo takes three bytes, so it must stay below 2^24; 500000 gives 07 A1 20 hex.
    return Ev(delta, std::string("\xFF\x51\x03", 3) + char(microsPerQuarter >> 16) + char((microsPerQuarter >> 8) & 0xFF) +
                         char(microsPerQuarter & 0xFF));
  }
  std::string Chunk() const {
    // Works on a copy, so the track can still grow after this call.
    std::string b = body;
    b += std::string("\x00\xFF\x2F\x00", 4);
    std::string s = "MTrk";
    Be32(s, uint32_t(b.size()));
    return s + b;
  }
};

// A claimedTracks of zero or more goes into the header even when it differs from the chunks
// written.
inline std::string MakeMidi(int format, int division, const std::vector<MidiTrack> &tracks, int claimedTracks = -1) {
  std::string s = "MThd";
  Be32(s, 6);
  Be16(s, uint32_t(format));
  Be16(s, uint32_t(claimedTracks < 0 ? int(tracks.size()) : claimedTracks));
  Be16(s, uint32_t(division));
  for (auto &t : tracks) s += t.Chunk();
  return s;
}

// A one-second song at 120 beats a minute, 480 ticks a quarter: a note held for two beats.
inline std::string OneSecondSong() {
  MidiTrack t;
  // 960 ticks at 480 a quarter are two quarters of 500000 microseconds.
  t.Tempo(0, 500000).Ev(0, std::string("\xC0\x00", 2)).Ev(0, "\x90\x3C\x64").Ev(960, std::string("\x80\x3C\x00", 3));
  return MakeMidi(0, 480, {t});
}

inline std::string WrapRmid(const std::string &smf) {
  std::string s = "RIFF";
  // The pad byte after odd-sized data counts here but not in the data chunk's own size.
  Le32(s, uint32_t(4 + 8 + smf.size() + (smf.size() & 1)));
  s += "RMIDdata";
  Le32(s, uint32_t(smf.size()));
  s += smf;
  if (smf.size() & 1) s += '\0';
  return s;
}

}  // namespace w9x::test
