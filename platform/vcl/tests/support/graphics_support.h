// Helpers of the picture tests: a temporary machine, little-endian byte builders and
// hand-made BMP files (built here byte by byte, not by the writer under test).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testing/machine_test.h"
#include "w9x/machine.h"
#include "vcl/Classes.h"
#include "vcl/Graphics.h"

namespace vclgfx::test {

using Bytes = std::vector<uint8_t>;

class GraphicsMachine : public w9x::test::MachineFilesTest {
 protected:
  // Sets the machine's display depth (8, 16 or 24 bits per pixel).
  void SetDisplayBits(int bits) {
    auto m = w9x::Machine(root_);
    auto d = m.Display();
    d.colors = bits;
    m.SetDisplay(d);
  }
  // Writes a host file under drive C: and gives its Windows path.
  std::string Put(const std::string &name, const Bytes &data) {
    MachineFilesTest::Put(name, std::string_view(reinterpret_cast<const char *>(data.data()), data.size()));
    return "C:\\" + name;
  }
  Bytes Slurp(const std::string &name) const {
    std::string s = MachineFilesTest::Slurp(name);
    return Bytes(s.begin(), s.end());
  }
};

inline void Put16(Bytes &b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void Put32(Bytes &b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
inline uint32_t Get16(const Bytes &b, size_t at) { return uint32_t(b.at(at)) | (uint32_t(b.at(at + 1)) << 8); }
inline uint32_t Get32(const Bytes &b, size_t at) { return Get16(b, at) | (Get16(b, at + 2) << 16); }

struct BmpSpec {
  int width = 4;
  int height = 3;  // negative: top-down
  int bits = 8;
  uint32_t compression = 0;
  std::vector<uint32_t> palette;  // 0xXXRRGGBB as stored
  uint32_t clrUsed = 0;
  uint32_t clrImportant = 0;
  uint32_t sizeImage = 0;
  int32_t xPels = 0, yPels = 0;
  Bytes pixels;  // exactly as stored after the table
};

// A BMP file with a 40-byte info header.
inline Bytes MakeBmp(const BmpSpec &s) {
  Bytes b;
  uint32_t off = 14 + 40 + uint32_t(s.palette.size()) * 4;
  b.push_back('B');
  b.push_back('M');
  Put32(b, off + uint32_t(s.pixels.size()));
  Put32(b, 0);
  Put32(b, off);
  Put32(b, 40);
  Put32(b, uint32_t(s.width));
  Put32(b, uint32_t(s.height));
  Put16(b, 1);
  Put16(b, uint32_t(s.bits));
  Put32(b, s.compression);
  Put32(b, s.sizeImage);
  Put32(b, uint32_t(s.xPels));
  Put32(b, uint32_t(s.yPels));
  Put32(b, s.clrUsed);
  Put32(b, s.clrImportant);
  for (uint32_t c : s.palette) Put32(b, c);
  b.insert(b.end(), s.pixels.begin(), s.pixels.end());
  return b;
}

inline TColor Rgb(int r, int g, int b) { return static_cast<TColor>(RGB(BYTE(r), BYTE(g), BYTE(b))); }

}  // namespace vclgfx::test
