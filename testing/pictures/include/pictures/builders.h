// Picture files made byte by byte (BMP, ICO) or by their libraries (JPEG, GIF), for tests,
// benchmarks and setup's samples. Built here, not by the readers and writers under test.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <vector>

namespace pictures {

using Bytes = std::vector<uint8_t>;

struct Rgb {
  uint8_t r, g, b;
};

// Little-endian numbers.
void Put16(Bytes &b, uint32_t v);
void Put32(Bytes &b, uint32_t v);
uint16_t U16(const Bytes &b, size_t at);
uint32_t U32(const Bytes &b, size_t at);

// BMP: a 14-byte file header, a 40-byte info header, the colour table, the pixels as given.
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
Bytes MakeBmp(const BmpSpec &s);
// The 40-byte info header alone (an icon image starts with it).
void PutInfoHeader(Bytes &b, const BmpSpec &s);

// The fields of a BMP file's 14-byte file header and 40-byte info header, as stored; compared
// as a whole and printed field by field.
struct BmpHeader {
  uint32_t fileSize = 0, reserved = 0, offBits = 0, infoSize = 0;
  int32_t width = 0, height = 0;
  uint16_t planes = 0, bits = 0;
  uint32_t compression = 0, sizeImage = 0;
  int32_t xPels = 0, yPels = 0;
  uint32_t clrUsed = 0, clrImportant = 0;
  bool operator==(const BmpHeader &) const = default;
};
// Throws std::out_of_range when the file is shorter than the two headers.
BmpHeader ReadBmpHeader(const Bytes &file);
std::ostream &operator<<(std::ostream &out, const BmpHeader &h);

// Stored rows, bottom-up and padded to four bytes; y counts from the top.
Bytes Rows8(int width, int height, const std::function<uint8_t(int x, int y)> &index);
Bytes Rows24(int width, int height, const std::function<Rgb(int x, int y)> &pixel);

// An 8-bit BMP: a colour table of colorsUsed entries (0: 256); y counts from the top.
Bytes Bmp8(int width, int height, const std::vector<Rgb> &palette, const std::function<uint8_t(int x, int y)> &index,
           uint32_t colorsUsed = 256, uint32_t colorsImportant = 0);
// A 24-bit BMP; y counts from the top.
Bytes Bmp24(int width, int height, const std::function<Rgb(int x, int y)> &pixel);

// An icon file: the directory, then each image's bytes (an info header with twice the height,
// colours, AND mask; or a PNG).
struct IconImage {
  int width = 0, height = 0;  // 256 and more are stored as 0
  int bits = 8;
  Bytes data;
};
Bytes MakeIco(const std::vector<IconImage> &images);

// A baseline JPEG; y counts from the top.
Bytes Jpeg(int width, int height, const std::function<Rgb(int x, int y)> &pixel, int quality = 95);

// GIF: a screen with a global colour table, then frames.
struct GifFrame {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlace = false;
  int transparent = -1;  // >= 0: a graphics control extension names this index transparent
  std::function<uint8_t(int x, int y)> index;
};
struct GifSpec {
  int width = 0, height = 0;
  int colorResolution = 8;
  int background = 0;
  std::vector<Rgb> palette;  // 2, 4, 8 ... 256 entries
  bool gif89 = false;        // "GIF89a" even without extensions
  std::vector<GifFrame> frames;
};
Bytes MakeGif(const GifSpec &s);
// A one-frame GIF with a 256-entry table (palette, then black).
Bytes Gif(int width, int height, const std::vector<Rgb> &palette, const std::function<uint8_t(int x, int y)> &index);

// A photo-sized test card: red rises to the right, green downwards, blue in fine diagonal steps.
Rgb Ramp(int x, int y, int width, int height);
// Four quadrants of distinct colours: top-left red, top-right green, bottom-left blue, bottom-right white.
Rgb Quadrant(int x, int y, int width, int height);

}  // namespace pictures
