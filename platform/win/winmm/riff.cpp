// RIFF container walker: checks every chunk against the data before anyone reads it.
#include "w9x/machine.h"
#include "w9x/sound.h"
#include "win/mmsystem.h"

namespace w9x {
namespace {
// Turns a RIFF file held in memory into its form name and a flat list of chunk ids, offsets and
// sizes, throwing Error at the first length that does not fit the data.
uint32_t Le32(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
}  // namespace

RiffFile ParseRiff(const uint8_t *data, size_t size) {
  if (!data || size < 12) throw Error("RIFF: file too short");
  if (std::string_view(reinterpret_cast<const char *>(data), 4) != "RIFF") throw Error("RIFF: no RIFF header");
  uint64_t declared = Le32(data + 4);
  if (declared < 4) throw Error("RIFF: form size too small");
  // The sum is done in 64 bits, so a declared size of 0xFFFFFFFF cannot wrap round and pass.
  if (declared + 8 > size) throw Error("RIFF: form size runs past the end of the file");
  RiffFile file;
  file.form.assign(reinterpret_cast<const char *>(data + 8), 4);
  const size_t end = size_t(declared) + 8;
  size_t at = 12;
  while (at < end) {
    if (end - at < 8) throw Error("RIFF: truncated chunk header at offset " + std::to_string(at));
    RiffChunk c;
    c.id.assign(reinterpret_cast<const char *>(data + at), 4);
    uint64_t len = Le32(data + at + 4);
    c.offset = at + 8;
    if (len > end - c.offset) throw Error("RIFF: chunk '" + c.id + "' runs past the end of the form");
    c.size = size_t(len);
    file.chunks.push_back(c);
    // A 3-byte chunk at offset 20 puts the next header at 24. Without a final pad byte, at becomes
    // end + 1 and the loop ends.
    at = c.offset + c.size + (c.size & 1);  // chunks are padded to even sizes
  }
  return file;
}

}  // namespace w9x
