// RIFF and MIDI readers: good files parse, lying and truncated ones are refused.
#include <gtest/gtest.h>

#include "w9x/sound.h"
#include "testing/sounds.h"
#include "w9x/machine.h"
#include "win/mmsystem.h"

using namespace w9x;
using namespace w9x::test;

namespace {
// The pointer is borrowed from the string, so the string has to outlive the parse; that is why the
// tests keep each file in a named variable.
const uint8_t *U(const std::string &s) { return reinterpret_cast<const uint8_t *>(s.data()); }
}  // namespace

TEST(WinmmRiff, WalksTheChunksOfAWaveFile) {
  std::string w = MakeWave(8000, 1, 10);
  RiffFile f = ParseRiff(U(w), w.size());
  EXPECT_EQ(f.form, "WAVE");
  ASSERT_EQ(f.chunks.size(), 2u);
  EXPECT_EQ(f.chunks[0].id, "fmt ");
  EXPECT_EQ(f.chunks[0].size, 16u);
  EXPECT_EQ(f.chunks[1].id, "data");
  // 10 ms at 8000 Hz is 80 mono frames, which at two bytes each make 160 bytes.
  EXPECT_EQ(f.chunks[1].size, 160u);
}

TEST(WinmmRiff, RefusesLyingAndTruncatedFiles) {
  std::string good = MakeWave(8000, 1, 10);
  std::string formTooLong = good;
  formTooLong[4] = char(0xFF);  // form size beyond the file
  std::string chunkTooLong = good;
  // Byte 16 is the low byte of the first chunk's size, after the 12-byte form header and the
  // 4-byte id. 0xF0 claims at least 240 bytes, while the whole form has only 196.
  chunkTooLong[16] = char(0xF0);  // fmt chunk size beyond the form
  std::string halfHeader = good.substr(0, 12) + "fmt";
  // The file is 15 bytes, so the form size becomes 7. It agrees with the file, which leaves the
  // three-byte chunk header as the only reason to refuse.
  halfHeader[4] = char(halfHeader.size() - 8);
  const std::vector<std::pair<const char *, std::string>> cases = {
      {"empty", ""},
      {"short", "RIFF"},
      {"not riff", std::string(64, 'x')},
      {"form size past end", formTooLong},
      {"chunk past end", chunkTooLong},
      {"truncated chunk header", halfHeader},
      {"truncated file", good.substr(0, good.size() - 10)},
  };
  for (auto &[name, data] : cases) {
    SCOPED_TRACE(name);
    EXPECT_THROW(ParseRiff(U(data), data.size()), Error);
  }
  // No buffer at all must end in the same Error as an empty file.
  EXPECT_THROW(ParseRiff(nullptr, 0), Error);
}

TEST(WinmmMidi, TempoMapGivesTheLength) {
  // Two beats at 120 bpm (1 s), then the tempo halves: two more beats take 2 s.
  MidiTrack t;
  // The times are deltas, so the last event lands on tick 1920. The note-off ends in a zero byte,
  // which a plain C string would drop, hence the explicit length of 3.
  t.Tempo(0, 500000).Ev(0, "\x90\x3C\x64").Tempo(960, 1000000).Ev(960, std::string("\x80\x3C\x00", 3));
  std::string smf = MakeMidi(0, 480, {t});
  MidiSong s = ParseMidi(U(smf), smf.size());
  EXPECT_EQ(s.format, 0);
  EXPECT_EQ(s.tracks, 1);
  EXPECT_EQ(s.division, 480);
  // Tempo changes shape the time map but are not listed as events, so only the note-on and
  // note-off count.
  ASSERT_EQ(s.events.size(), 2u);
  EXPECT_EQ(s.events[1].tick, 1920u);
  EXPECT_EQ(s.MicrosAt(960), 1000000u);
  // The first 960 ticks are 2 beats of 500000 us and the next 960 are 2 beats of 1000000 us:
  // 1000000 + 2000000.
  EXPECT_EQ(s.MicrosAt(1920), 3000000u);
  EXPECT_EQ(s.lengthMicros, 3000000u);
}

TEST(WinmmMidi, MergesTracksRunningStatusAndRmid) {
  MidiTrack a, b;
  // The tempo stands in a track without notes, so the length below is right only if one tempo map
  // serves all tracks.
  a.Tempo(0, 250000);
  // Running status: the second note-on has no status byte.
  b.Ev(0, "\x91\x40\x50").Ev(10, "\x41\x50").Ev(480, std::string("\x81\x40\x00", 3));
  std::string smf = MakeMidi(1, 96, {a, b});
  MidiSong s = ParseMidi(U(smf), smf.size());
  ASSERT_EQ(s.events.size(), 3u);
  EXPECT_EQ(s.events[1].data1, 0x41);
  EXPECT_EQ(s.events[1].status, 0x91);
  // The last event is at tick 10 + 480 = 490; the integer division gives 1276041 us.
  EXPECT_EQ(s.lengthMicros, uint64_t(490) * 250000 / 96);
  std::string rmid = WrapRmid(smf);
  EXPECT_EQ(ParseMidi(U(rmid), rmid.size()).lengthMicros, s.lengthMicros);
}

TEST(WinmmMidi, SmpteDivisionCountsRealTime) {
  MidiTrack t;
  t.Ev(0, "\x90\x3C\x64").Ev(2500, std::string("\x80\x3C\x00", 3));
  std::string smf = MakeMidi(0, 0xE728, {t});  // 25 frames of 40 ticks: 1000 ticks a second
  // 2500 ticks at 1000 a second are 2.5 s; no tempo enters the sum.
  EXPECT_EQ(ParseMidi(U(smf), smf.size()).lengthMicros, 2500000u);
}

TEST(WinmmMidi, RefusesLyingFiles) {
  std::string good = OneSecondSong();
  std::string absurdTracks = MakeMidi(1, 480, {MidiTrack{}}, 65535);
  std::string trackPastEnd = good;
  // The header chunk takes 14 bytes and the track id 4 more, so this is the top byte of the
  // big-endian track length.
  trackPastEnd[14 + 4] = char(0x7F);  // MTrk length far beyond the file
  std::string headerPastEnd = good;
  headerPastEnd[4] = char(0x7F);
  std::string zeroDivision = MakeMidi(0, 0, {MidiTrack{}});
  std::string badFormat = MakeMidi(7, 96, {MidiTrack{}});
  MidiTrack noStatus;
  noStatus.Ev(0, "\x3C\x64");
  MidiTrack longVlq;
  // Four bytes with the continuation bit and a fifth without it exceed the format's four-byte
  // limit. A proper note-on follows, so the number itself is what must be refused.
  longVlq.body = std::string("\xFF\xFF\xFF\xFF\x7F\x90\x3C\x64", 8);
  MidiTrack cutEvent;
  cutEvent.body = std::string("\x00\x90\x3C", 3);
  // The file is put together by hand so that its track length is exactly 3 and the track really
  // ends after the first of the note's two data bytes.
  std::string cut = "MThd";
  Be32(cut, 6);
  Be16(cut, 0);
  Be16(cut, 1);
  Be16(cut, 96);
  cut += "MTrk";
  Be32(cut, 3);
  cut += cutEvent.body;
  MidiTrack hugeMeta;
  // The length bytes 8F FF FF 7F decode to 33554431, in a track that has only 7 bytes.
  hugeMeta.body = std::string("\x00\xFF\x01\x8F\xFF\xFF\x7F", 7);
  std::string hugeMetaFile = "MThd";
  Be32(hugeMetaFile, 6);
  Be16(hugeMetaFile, 0);
  Be16(hugeMetaFile, 1);
  Be16(hugeMetaFile, 96);
  hugeMetaFile += "MTrk";
  Be32(hugeMetaFile, uint32_t(hugeMeta.body.size()));
  hugeMetaFile += hugeMeta.body;
  MidiTrack zeroTempo;
  zeroTempo.Tempo(0, 0);
  std::string notRmid = WrapRmid(good);
  // Bytes 8 to 11 hold the form type; the RIFF sizes stay correct.
  notRmid.replace(8, 4, "RMIX");
  const std::vector<std::pair<const char *, std::string>> cases = {
      {"empty", ""},
      {"text", "this is not a song at all"},
      {"absurd track count", absurdTracks},
      {"track past end", trackPastEnd},
      {"header past end", headerPastEnd},
      {"zero division", zeroDivision},
      {"unknown format", badFormat},
      {"no tracks", MakeMidi(0, 96, {}, 0)},
      {"data without status", MakeMidi(0, 96, {noStatus})},
      {"five-byte number", MakeMidi(0, 96, {longVlq})},
      {"event cut by the track end", cut},
      {"meta longer than the track", hugeMetaFile},
      {"zero tempo", MakeMidi(0, 96, {zeroTempo})},
      {"riff of another form", notRmid},
      {"truncated", good.substr(0, good.size() - 5)},
  };
  for (auto &[name, data] : cases) {
    SCOPED_TRACE(name);
    EXPECT_THROW(ParseMidi(U(data), data.size()), Error);
  }
}

TEST(WinmmPtr32, KeepsHostPointersInFourBytes) {
  MIXERCONTROLDETAILS d{};
  int32_t values[4];
  d.paDetails = values;
  EXPECT_EQ(static_cast<void *>(d.paDetails), static_cast<void *>(values));
  d.paDetails = nullptr;
  EXPECT_EQ(static_cast<void *>(d.paDetails), nullptr);
  // A record cleared to zero must read back as a null pointer, because callers clear these records
  // before filling them in.
  MIXERCONTROLDETAILS zero{};
  EXPECT_EQ(static_cast<void *>(zero.paDetails), nullptr);
}
