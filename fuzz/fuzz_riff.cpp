// RIFF input: the chunk walker, the MIDI reader's RMID path, and the wave-audio device's
// open (libsndfile behind it) on a file of a scratch machine.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "testing/temp_machine.h"
#include "w9x/machine.h"
#include "w9x/sound.h"
#include "w9x/testing.h"
#include "win/mmsystem.h"

namespace {
const uint8_t kWave[] = {
    0x52, 0x49, 0x46, 0x46, 0x64, 0x00, 0x00, 0x00, 0x57, 0x41, 0x56, 0x45, 0x66, 0x6d, 0x74, 0x20,
    0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x40, 0x1f, 0x00, 0x00, 0x00, 0x7d, 0x00, 0x00,
    0x04, 0x00, 0x10, 0x00, 0x64, 0x61, 0x74, 0x61, 0x40, 0x00, 0x00, 0x00, 0x00, 0x04, 0x08, 0x0c,
    0x10, 0x14, 0x18, 0x1c, 0x20, 0x24, 0x28, 0x2c, 0x30, 0x34, 0x38, 0x3c, 0x40, 0x44, 0x48, 0x4c,
    0x50, 0x54, 0x58, 0x5c, 0x60, 0x64, 0x68, 0x6c, 0x70, 0x74, 0x78, 0x7c, 0x80, 0x84, 0x88, 0x8c,
    0x90, 0x94, 0x98, 0x9c, 0xa0, 0xa4, 0xa8, 0xac, 0xb0, 0xb4, 0xb8, 0xbc, 0xc0, 0xc4, 0xc8, 0xcc,
    0xd0, 0xd4, 0xd8, 0xdc, 0xe0, 0xe4, 0xe8, 0xec, 0xf0, 0xf4, 0xf8, 0xfc,
};


struct Scratch {
  w9x::test::TempMachine machine;
  Scratch() : root(machine.Root()) {
    w9x::testing::UseAudioTestClock();
    file = root / "drives" / "c" / "f.wav";
  }
  std::filesystem::path root, file;
};

void Check(const uint8_t *data, size_t size, bool throughDevice) {
  static Scratch scratch;
  try {
    w9x::RiffFile f = w9x::ParseRiff(data, size);
    for (auto &c : f.chunks)
      if (c.offset + c.size > size) std::abort();  // a chunk outside the data is a reader bug
  } catch (const w9x::Error &) {
  }
  try {
    w9x::ParseMidi(data, size);
  } catch (const w9x::Error &) {
  }
  if (!throughDevice) return;
  {
    std::ofstream out(scratch.file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), std::streamsize(size));
  }
  MCI_OPEN_PARMSA p{};
  p.lpstrDeviceType = "waveaudio";
  p.lpstrElementName = "C:\\f.wav";
  if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, DWORD_PTR(&p)) == 0) {
    MCI_STATUS_PARMS s{};
    s.dwItem = MCI_STATUS_LENGTH;
    mciSendCommandA(p.wDeviceID, MCI_STATUS, MCI_STATUS_ITEM, DWORD_PTR(&s));
    mciSendCommandA(p.wDeviceID, MCI_CLOSE, 0, 0);
  }
}
}  // namespace

// The driver starts from these: a PCM WAVE file and the same song as RMID.
std::vector<std::vector<uint8_t>> FuzzerSeeds() {
  std::vector<uint8_t> wave(kWave, kWave + sizeof kWave);
  std::vector<uint8_t> rmid = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D', 'd', 'a', 't', 'a', 14, 0, 0, 0,
                               'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96};
  std::vector<uint8_t> track = {'M', 'T', 'r', 'k', 0, 0, 0, 8, 0, 0x90, 0x3C, 0x64, 0x60, 0xFF, 0x2F, 0x00};
  rmid.insert(rmid.end(), track.begin(), track.end());
  rmid[16] = uint8_t(14 + track.size());
  rmid[4] = uint8_t(rmid.size() - 8);
  return {wave, rmid};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The device open goes through a file: only one input in sixteen takes that road.
  static unsigned count = 0;
  bool device = count++ % 16 == 0;
  Check(data, size, device);
  return 0;
}
