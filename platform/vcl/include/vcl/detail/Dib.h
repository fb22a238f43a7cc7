// Device-independent bitmaps in memory, and the Windows BMP reader and writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace vcl::detail {

// A file that is not a valid bitmap (the class library raises EInvalidGraphic for it).
class BmpError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct Dib {
  int width = 0;
  int height = 0;
  // 1, 4, 8 (palette), 16, 24, 32.
  int bitCount = 24;
  bool rgb565 = false;  // 16 bits: 5-6-5 instead of 5-5-5
  // Colour table as stored: 0xXXRRGGBB with the reserved byte on top, exactly as read.
  std::vector<uint32_t> palette;
  // Palette bitmaps: one index per pixel, top row first.
  std::vector<uint8_t> indices;
  // Other depths: 0xXXRRGGBB per pixel, top row first (X is the fourth byte of 32-bit data).
  std::vector<uint32_t> pixels;

  // Header fields kept from a read file for writing it back.
  bool topDown = false;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  uint32_t clrImportant = 0;
  uint16_t reserved1 = 0;
  uint16_t reserved2 = 0;
  // biSizeImage as read for uncompressed data, written back when the layout is unchanged.
  uint32_t sizeImageRead = 0;
  bool keepSizeImage = false;

  bool Indexed() const { return bitCount <= 8; }
  size_t PixelCount() const { return size_t(width) * size_t(height); }
  // Colour 0x00RRGGBB of pixel (x, y); an index outside the table gives black.
  uint32_t ColorAt(int x, int y) const;
  // The colours of every pixel as ColorAt gives them, each or-ed with orMask: row y into
  // out + y * stride (stride in pixels).
  void Colors(uint32_t *out, size_t stride, uint32_t orMask = 0) const;
  // Empty picture of the given size and depth; palette bitmaps get a default table.
  void Reset(int w, int h, int bits);
};

// Largest picture the reader builds (pixels); bigger headers are refused as invalid.
inline constexpr size_t kMaxDibPixels = size_t(1) << 28;

// Reads a BMP file (file header, then a core, info, V4 or V5 header). Raises BmpError for
// anything that is not a complete, valid bitmap; never reads outside [data, data + size).
Dib ReadBmp(const uint8_t *data, size_t size);
// Writes a BMP file with a 40-byte info header, bottom-up unless the picture was read top-down.
std::vector<uint8_t> WriteBmp(const Dib &dib);

// Default colour tables (0x00RRGGBB): 2, 16 and 256 (6 x 6 x 6 cube, greys, static colours).
std::vector<uint32_t> DefaultPalette(int bits);
// Index of the colour of table nearest to rgb.
int NearestIndex(const std::vector<uint32_t> &table, uint32_t rgb);

}  // namespace vcl::detail
