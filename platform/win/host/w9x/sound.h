// The machine's sound: the one wave output of the process, and the readers behind the
// MCI devices (RIFF, MIDI), for the layer's own code, tools and checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace w9x {

// The machine's one wave output, shared by everything in the process. Sound is
// mixed at 44100 Hz, 16-bit stereo. On first use it opens ALSA's default PCM
// (non-blocking, so a missing sound card never hangs) or, when that fails or
// W9X_AUDIO=silent is set, a silent sink that consumes sound in real time.
class WaveOut {
 public:
  enum class Line { Wave, Synth };  // the mixer source a stream counts towards
  static constexpr int kRate = 44100;

  // One client stream: interleaved 16-bit PCM at its own rate and channel count
  // (1 or 2), converted to the output's format as it is written.
  class Stream {
   public:
    virtual ~Stream() = default;
    // Queues frames; blocks while the queue is full. Returns false once the stream
    // was reset or closed (the caller stops producing).
    virtual bool Write(const int16_t *frames, size_t count) = 0;
    // No more data follows; Finished() becomes true when the last frame has played.
    virtual void EndOfData() = 0;
    virtual void Pause(bool paused) = 0;
    // Whether the producer is filling the stream now (true at Open). The test clock
    // waits for a feeding stream to deliver; one that is not feeding runs dry.
    virtual void SetFeeding(bool feeding) = 0;
    // Drops what is queued but not yet played; the stream goes on (an end cut short).
    virtual void DropQueued() = 0;
    // Drops what is queued and makes Write return false until Rearm().
    virtual void Reset() = 0;
    virtual void Rearm() = 0;
    // Frames of this stream (at its own rate) that have been played.
    virtual uint64_t PlayedFrames() const = 0;
    virtual bool Finished() const = 0;
    virtual bool Paused() const = 0;
    virtual int Rate() const = 0;
    virtual int Channels() const = 0;
    // Per-stream volume, 0 to 0xFFFF per channel.
    virtual void SetVolume(uint16_t left, uint16_t right) = 0;
    virtual std::pair<uint16_t, uint16_t> Volume() const = 0;
    // Called on the output's thread when the stream has finished (once).
    virtual void OnFinished(std::function<void()> callback) = 0;
  };

  // Throws w9x::Error for an unsupported format (rate 1000..192000, 1 or 2 channels).
  static std::unique_ptr<Stream> Open(int rate, int channels, Line line = Line::Wave);
  // True when sound goes to the sound card, false for the silent sink. Makes the choice.
  static bool UsesSoundCard();
  // Current peak per channel of what the output plays now (0 to 32767), after volume.
  struct Peaks {
    int left = 0;
    int right = 0;
  };
  static Peaks CurrentPeaks();
  static Peaks CurrentPeaks(Line line);
  // Volume and mute of the whole output and of one source line (0 to 0xFFFF).
  static void SetMasterVolume(uint16_t left, uint16_t right, bool mute);
  static void SetLineVolume(Line line, uint16_t left, uint16_t right, bool mute);
};

// Readers behind the MCI devices, offered for checks and tools. They never read past
// the data and throw w9x::Error with the reason on bad input.
struct RiffChunk {
  std::string id;    // four characters
  size_t offset;     // of the chunk's data within the file
  size_t size;       // bytes of data
};
struct RiffFile {
  std::string form;  // "WAVE", "RMID", ...
  std::vector<RiffChunk> chunks;  // top-level chunks inside the RIFF form
};
RiffFile ParseRiff(const uint8_t *data, size_t size);

struct MidiEvent {
  uint64_t tick;
  uint8_t status;  // 0x80..0xEF
  uint8_t data1;
  uint8_t data2;
};
struct MidiSong {
  int format = 0;
  int tracks = 0;
  int division = 96;              // ticks per quarter note; 0 with SMPTE timing
  double smpteTicksPerSecond = 0;  // SMPTE timing: frames per second x ticks per frame
  std::vector<MidiEvent> events;  // channel messages of all tracks, merged in time order
  std::vector<std::pair<uint64_t, uint32_t>> tempos;  // tick, microseconds per quarter
  uint64_t lastTick = 0;          // tick of the last event of any track (end of track included)
  uint64_t lengthMicros = 0;      // time of lastTick by the tempo map
  // Time in microseconds of a tick, by the tempo map.
  uint64_t MicrosAt(uint64_t tick) const;
};
// A standard MIDI file, or a RIFF RMID file holding one.
MidiSong ParseMidi(const uint8_t *data, size_t size);

// The General MIDI SoundFont the sequencer uses; nullopt when none is installed.
// W9X_SOUNDFONT names another file (or "none").
std::optional<std::filesystem::path> SoundFontPath();

}  // namespace w9x
