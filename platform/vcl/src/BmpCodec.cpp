// The Windows BMP reader and writer of TBitmap.
#include <algorithm>
#include <cstring>
#include <limits>

#include "vcl/detail/Dib.h"

namespace vcl::detail {

namespace {

// Turns BMP files into in-memory pictures and back, and supplies the default colour tables and the
// nearest-colour search. Reading checks the header's size, depth and compression first, then loads
// the colour table, then expands the pixels into indices or 0xXXRRGGBB values with the top row
// first. Run-length data takes a separate path from plain rows. Writing goes the other way but
// emits plain rows only, so a compressed picture comes back uncompressed. Invalid input ends in a
// BmpError, and file bytes are reached through a bounds-checked reader.
constexpr const char *kInvalid = "Bitmap image is not valid";

[[noreturn]] void Invalid() { throw BmpError(kInvalid); }

// Bounds-checked little-endian reading.
class Reader {
public:
  // Borrows the buffer without copying it, so the data must outlive the reader.
  Reader(const uint8_t *data, size_t size) : data_(data), size_(size) {}
  size_t Size() const { return size_; }
  // Compares n with the space left instead of testing at + n, which could wrap around for huge
  // values and pass.
  bool Has(size_t at, size_t n) const { return at <= size_ && n <= size_ - at; }
  uint8_t U8(size_t at) const {
    if (!Has(at, 1)) Invalid();
    return data_[at];
  }
  uint16_t U16(size_t at) const {
    if (!Has(at, 2)) Invalid();
    // Assembling the value byte by byte works at odd offsets and on either host byte order.
    return uint16_t(data_[at] | (data_[at + 1] << 8));
  }
  uint32_t U32(size_t at) const {
    if (!Has(at, 4)) Invalid();
    return uint32_t(data_[at]) | (uint32_t(data_[at + 1]) << 8) | (uint32_t(data_[at + 2]) << 16) |
           (uint32_t(data_[at + 3]) << 24);
  }
  // Reinterprets the 32 bits as two's complement: 0xFFFFFFFF gives -1, which is how a top-down
  // height arrives.
  int32_t I32(size_t at) const { return int32_t(U32(at)); }
  // One check covers the whole block of n bytes, so the caller may index inside it without further
  // tests.
  const uint8_t *Ptr(size_t at, size_t n) const {
    if (!Has(at, n)) Invalid();
    return data_ + at;
  }

private:
  const uint8_t *data_;
  size_t size_;
};

struct Mask {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  Mask() = default;
  explicit Mask(uint32_t m) : mask(m) {
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    uint32_t v = m >> shift;
    while (v & 1) {
      ++bits;
      v >>= 1;
    }
  }
  uint32_t Get(uint32_t px) const {
    if (!bits) return 0;
    uint32_t v = (px & mask) >> shift;
    v &= (bits >= 32) ? 0xFFFFFFFFu : ((1u << bits) - 1);
    if (bits >= 8) return v >> (bits - 8);
    // Spread the value over 8 bits (5 bits: v << 3 | v >> 2).
    uint32_t out = 0;
    int filled = 0;
    while (filled < 8) {
      int shiftBy = 8 - filled - bits;
      out |= shiftBy >= 0 ? (v << shiftBy) : (v >> -shiftBy);
      filled += bits;
    }
    return out & 0xFF;
  }
};

// Bytes per row, rounded up to a multiple of 4. Five pixels of 24 bits are 120 bits: (120 + 31) /
// 32 = 4 words, so 16 bytes.
size_t Stride(int width, int bits) { return ((size_t(width) * size_t(bits) + 31) / 32) * 4; }

// Expands run-length data in [at, end) into dib.indices, which the caller must already have sized
// and zeroed: pixels skipped by a delta or an early line end keep index 0. A first byte above 0 is
// a repeat count; 0 introduces an escape or a literal run.
void DecodeRle(const Reader &r, size_t at, size_t end, Dib &dib, bool four) {
  int x = 0, y = dib.height - 1;  // RLE data is bottom-up
  auto put = [&](uint8_t v) {
    // Pixels beyond the right edge or above the top row are dropped, but x still advances, so an
    // overlong run does not wrap into the next row.
    if (x < dib.width && y >= 0) dib.indices[size_t(y) * dib.width + x] = v;
    ++x;
  };
  for (;;) {
    if (at + 2 > end) {
      if (y < 0) return;  // every row is complete; only the end mark is missing
      Invalid();          // ran out before the picture was complete
    }
    uint8_t n = r.U8(at), v = r.U8(at + 1);
    at += 2;
    if (n > 0) {
      // In 4-bit data the two nibbles alternate, high one first: n = 5 with v = 0x12 gives 1, 2,
      // 1, 2, 1.
      for (int i = 0; i < n; ++i) put(four ? uint8_t((i & 1) ? (v & 0xF) : (v >> 4)) : v);
      continue;
    }
    if (v == 0) {  // end of line
      x = 0;
      --y;
      continue;
    }
    if (v == 1) return;  // end of bitmap
    if (v == 2) {        // delta
      if (at + 2 > end) Invalid();
      // Moves right and up the picture; y falls because rows are filled from the bottom.
      x += r.U8(at);
      y -= r.U8(at + 1);
      at += 2;
      continue;
    }
    // Absolute run of v pixels, padded to a 16-bit boundary.
    size_t bytes = four ? (size_t(v) + 1) / 2 : v;
    if (at + bytes > end) Invalid();
    for (int i = 0; i < v; ++i) {
      uint8_t b = r.U8(at + (four ? size_t(i) / 2 : size_t(i)));
      put(four ? uint8_t((i & 1) ? (b & 0xF) : (b >> 4)) : b);
    }
    // Skips the pad byte too. Five 4-bit pixels take 3 bytes and 1 of padding, so at moves by 4.
    at += bytes + (bytes & 1);
    if (y < 0) return;
  }
}

void Put16(std::vector<uint8_t> &out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t> &out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

// Does not check x and y: the caller must keep them inside the picture. The reserved top byte is
// masked off.
uint32_t Dib::ColorAt(int x, int y) const {
  size_t i = size_t(y) * size_t(width) + size_t(x);
  if (Indexed()) {
    uint8_t k = indices[i];
    return k < palette.size() ? (palette[k] & 0xFFFFFF) : 0;
  }
  return pixels[i] & 0xFFFFFF;
}

void Dib::Colors(uint32_t *out, size_t stride, uint32_t orMask) const {
  uint32_t lut[256];
  if (Indexed())
    for (size_t k = 0; k < 256; ++k) lut[k] = (k < palette.size() ? (palette[k] & 0xFFFFFF) : 0) | orMask;
  for (int y = 0; y < height; ++y, out += stride) {
    size_t at = size_t(y) * size_t(width);
    if (Indexed()) {
      const uint8_t *in = &indices[at];
      for (int x = 0; x < width; ++x) out[x] = lut[in[x]];
    } else {
      const uint32_t *in = &pixels[at];
      for (int x = 0; x < width; ++x) out[x] = (in[x] & 0xFFFFFF) | orMask;
    }
  }
}

// Negative sizes become 0. An existing palette survives if it fits the new depth, so a custom
// table is kept across a resize; otherwise the default one replaces it. Resolution and reserved
// header fields are left as they were.
void Dib::Reset(int w, int h, int bits) {
  width = std::max(0, w);
  height = std::max(0, h);
  bitCount = bits;
  rgb565 = false;
  keepSizeImage = false;
  topDown = false;
  if (Indexed()) {
    if (palette.empty() || palette.size() > (size_t(1) << bits)) palette = DefaultPalette(bits);
    indices.assign(PixelCount(), 0);
    pixels.clear();
  } else {
    palette.clear();
    indices.clear();
    pixels.assign(PixelCount(), 0);
  }
}

// Depths other than 1 and 4 get the 256-entry table.
std::vector<uint32_t> DefaultPalette(int bits) {
  if (bits == 1) return {0x000000, 0xFFFFFF};
  if (bits == 4)
    return {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
            0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  // Windows' static colours at both ends, a 6 x 6 x 6 colour cube and greys between.
  std::vector<uint32_t> t(256, 0);
  static constexpr uint32_t kLow[10] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                        0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0};
  static constexpr uint32_t kHigh[10] = {0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                         0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  for (int i = 0; i < 10; ++i) {
    t[i] = kLow[i];
    t[246 + i] = kHigh[i];
  }
  // The cube fills 10 to 225, with a colour at 10 + 36r + 6g + b. The greys take the 20 slots from
  // 226 to 245, running from 8 to 160 in steps of 8.
  int k = 10;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) t[k++] = (uint32_t(r * 51) << 16) | (uint32_t(g * 51) << 8) | uint32_t(b * 51);
  for (int i = 0; k < 246; ++i, ++k) {
    uint32_t v = uint32_t(8 + i * 8);
    t[k] = (v << 16) | (v << 8) | v;
  }
  return t;
}

// Compares squared RGB distances and ignores the reserved byte. On a tie the lowest index wins; an
// empty table gives 0.
int NearestIndex(const std::vector<uint32_t> &table, uint32_t rgb) {
  int best = 0;
  long bestD = std::numeric_limits<long>::max();
  int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  for (size_t i = 0; i < table.size(); ++i) {
    int tr = (table[i] >> 16) & 0xFF, tg = (table[i] >> 8) & 0xFF, tb = table[i] & 0xFF;
    long d = long(tr - r) * (tr - r) + long(tg - g) * (tg - g) + long(tb - b) * (tb - b);
    if (d < bestD) {
      bestD = d;
      best = int(i);
      if (d == 0) break;
    }
  }
  return best;
}

namespace {

// biCompression.
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;
// The info header follows the 14-byte file header.
constexpr size_t kInfoAt = 14;

// What the headers say about the colour table and the pixels.
struct Header {
  uint32_t offBits = 0;    // where the file header says the pixels start
  size_t afterHeader = 0;  // where the colour table starts (after masks that follow the header)
  bool core = false;       // a 12-byte core header: 16-bit sizes, 3-byte table entries
  int32_t width = 0;
  int32_t height = 0;  // negative: top row first
  int bits = 0;
  uint32_t compression = kRgb;
  uint32_t clrUsed = 0;
  uint32_t sizeImage = 0;
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha of bit fields

  bool TopDown() const { return height < 0; }
  int Rows() const { return TopDown() ? -height : height; }
  bool Rle() const { return compression == kRle8 || compression == kRle4; }
};

void ReadCoreHeader(const Reader &r, Header &h) {
  h.core = true;
  h.width = r.U16(kInfoAt + 4);
  h.height = int16_t(r.U16(kInfoAt + 6));
  if (r.U16(kInfoAt + 8) != 1) Invalid();  // planes
  h.bits = r.U16(kInfoAt + 10);
  h.afterHeader = kInfoAt + 12;
}

// The 40-byte info header or a longer one (V4, V5), whose bit-field masks lie inside it
// from 52 bytes on, else in the 12 bytes after it.
void ReadInfoHeader(const Reader &r, uint32_t hsize, Header &h, Dib &dib) {
  if (!r.Has(kInfoAt, hsize)) Invalid();
  h.width = r.I32(kInfoAt + 4);
  h.height = r.I32(kInfoAt + 8);
  if (r.U16(kInfoAt + 12) != 1) Invalid();  // planes
  h.bits = r.U16(kInfoAt + 14);
  h.compression = r.U32(kInfoAt + 16);
  h.sizeImage = r.U32(kInfoAt + 20);
  dib.xPelsPerMeter = r.I32(kInfoAt + 24);
  dib.yPelsPerMeter = r.I32(kInfoAt + 28);
  h.clrUsed = r.U32(kInfoAt + 32);
  dib.clrImportant = r.U32(kInfoAt + 36);
  h.afterHeader = kInfoAt + hsize;
  if (h.compression != kBitFields) return;
  if (hsize >= 52) {
    for (int i = 0; i < 3; ++i) h.masks[i] = r.U32(kInfoAt + 40 + 4 * i);
    if (hsize >= 56) h.masks[3] = r.U32(kInfoAt + 52);
  } else {
    for (int i = 0; i < 3; ++i) h.masks[i] = r.U32(h.afterHeader + 4 * i);
    h.afterHeader += 12;
  }
}

// A size, depth and compression this reader builds a picture from.
void CheckFormat(const Header &h) {
  if (h.width <= 0 || h.height == 0 || h.height == std::numeric_limits<int32_t>::min()) Invalid();
  if (size_t(h.width) * size_t(h.Rows()) > kMaxDibPixels) Invalid();
  switch (h.bits) {
    case 1:
    case 4:
    case 8:
      if (h.compression != kRgb && !(h.compression == kRle8 && h.bits == 8) &&
          !(h.compression == kRle4 && h.bits == 4))
        Invalid();
      break;
    case 16:
    case 32:
      if (h.compression != kRgb && h.compression != kBitFields) Invalid();
      break;
    case 24:
      if (h.compression != kRgb) Invalid();
      break;
    default:
      Invalid();
  }
  if (h.core && h.bits == 16) Invalid();
  if (h.Rle() && h.TopDown()) Invalid();
}

// The file header and the bitmap header; the header fields the picture keeps go into dib.
Header ReadHeaders(const Reader &r, Dib &dib) {
  if (r.Size() < kInfoAt + 12 || r.U8(0) != 'B' || r.U8(1) != 'M') Invalid();
  dib.reserved1 = r.U16(6);
  dib.reserved2 = r.U16(8);
  Header h;
  h.offBits = r.U32(10);
  uint32_t hsize = r.U32(kInfoAt);
  if (hsize == 12) {
    ReadCoreHeader(r, h);
  } else if (hsize >= 40 && hsize <= 124) {
    ReadInfoHeader(r, hsize, h, dib);
  } else {
    Invalid();
  }
  CheckFormat(h);
  dib.width = h.width;
  dib.height = h.Rows();
  dib.bitCount = h.bits;
  dib.topDown = h.TopDown();
  return h;
}

// The colour table of a palette bitmap into dib; returns where the pixels start.
size_t ReadColorTable(const Reader &r, const Header &h, Dib &dib) {
  size_t entrySize = h.core ? 3 : 4;
  size_t colors = 0, tableEntries = 0;
  if (h.bits <= 8) {
    tableEntries = h.clrUsed ? h.clrUsed : (size_t(1) << h.bits);  // a core header has no count
    // A table longer than any index can reach: its first 256 entries are the colours.
    colors = std::min<size_t>(tableEntries, 256);
  }
  if (!r.Has(h.afterHeader, colors * entrySize)) Invalid();
  dib.palette.resize(colors);
  for (size_t i = 0; i < colors; ++i) {
    size_t at = h.afterHeader + i * entrySize;
    uint32_t b = r.U8(at), g = r.U8(at + 1), rr = r.U8(at + 2), x = h.core ? 0 : r.U8(at + 3);
    dib.palette[i] = (x << 24) | (rr << 16) | (g << 8) | b;
  }
  if (h.offBits >= h.afterHeader && h.offBits < r.Size()) return h.offBits;
  return h.afterHeader + tableEntries * entrySize;
}

// Run-length pixels from pixelsAt to the end of the image (biSizeImage, where it fits).
void ReadRlePixels(const Reader &r, const Header &h, size_t pixelsAt, Dib &dib) {
  size_t end = r.Size();
  if (h.sizeImage && r.Has(pixelsAt, h.sizeImage)) end = pixelsAt + h.sizeImage;
  // Runs can describe far more pixels than bytes; a picture much larger than its data
  // would hold is taken as a lying header rather than given gigabytes.
  size_t avail = end > pixelsAt ? end - pixelsAt : 0;
  if (dib.PixelCount() > std::max<size_t>(size_t(1) << 16, avail * 1024)) Invalid();
  dib.indices.assign(dib.PixelCount(), 0);
  DecodeRle(r, pixelsAt, end, dib, h.compression == kRle4);
}

// How 16- and 32-bit pixels hold their colours: bit fields, 5-5-5 for plain 16 bits, or
// none for plain 32 bits (B, G, R, X bytes).
struct Channels {
  Mask red, green, blue;
  uint32_t Color(uint32_t v) const { return (red.Get(v) << 16) | (green.Get(v) << 8) | blue.Get(v); }
};

Channels ChannelsOf(const Header &h) {
  if (h.compression == kBitFields) return {Mask(h.masks[0]), Mask(h.masks[1]), Mask(h.masks[2])};
  if (h.bits == 16) return {Mask(0x7C00), Mask(0x03E0), Mask(0x001F)};
  return {};
}

// One stored row of uncompressed pixels into indexes (palette bitmaps) or colours.
void DecodeRow(const uint8_t *line, const Header &h, const Channels &c, uint8_t *outIdx, uint32_t *outPx) {
  if (h.bits == 8) {  // one index per byte, as stored
    std::memcpy(outIdx, line, size_t(h.width));
    return;
  }
  if (h.bits == 24) {
    // Blue, green, red read as one little-endian word; the last pixel of the row alone, as its
    // word would reach past the row.
    int x = 0;
    for (; x + 1 < h.width; ++x, line += 3) {
      uint32_t v;
      std::memcpy(&v, line, 4);
      outPx[x] = v & 0xFFFFFF;
    }
    if (x < h.width) outPx[x] = (uint32_t(line[2]) << 16) | (uint32_t(line[1]) << 8) | line[0];
    return;
  }
  for (int x = 0; x < h.width; ++x) {
    switch (h.bits) {
      case 1: outIdx[x] = (line[x >> 3] >> (7 - (x & 7))) & 1; break;
      case 4: outIdx[x] = (line[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF; break;
      case 8: outIdx[x] = line[x]; break;
      case 16: outPx[x] = c.Color(uint32_t(line[2 * x]) | (uint32_t(line[2 * x + 1]) << 8)); break;
      case 24:
        outPx[x] = (uint32_t(line[3 * x + 2]) << 16) | (uint32_t(line[3 * x + 1]) << 8) | line[3 * x];
        break;
      case 32: {
        const uint8_t *p = line + 4 * x;
        uint32_t v = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        outPx[x] = h.compression == kBitFields ? c.Color(v) : v;
        break;
      }
    }
  }
}

// Uncompressed rows from pixelsAt, each padded to 4 bytes.
void ReadRows(const Reader &r, const Header &h, size_t pixelsAt, Dib &dib) {
  const int rows = h.Rows();
  size_t stride = Stride(h.width, h.bits);
  if (!r.Has(pixelsAt, stride * size_t(rows))) Invalid();  // before anything is allocated
  if (h.bits <= 8) {
    dib.indices.assign(dib.PixelCount(), 0);
  } else {
    dib.pixels.assign(dib.PixelCount(), 0);
  }
  dib.sizeImageRead = h.sizeImage;
  // 32-bit bit fields are written back as plain 32-bit pixels.
  dib.keepSizeImage = !(h.bits == 32 && h.compression == kBitFields);
  if (h.bits == 16 && h.compression == kBitFields)
    dib.rgb565 = h.masks[0] == 0xF800 && h.masks[1] == 0x07E0 && h.masks[2] == 0x001F;
  const Channels channels = ChannelsOf(h);
  for (int row = 0; row < rows; ++row) {
    int y = h.TopDown() ? row : rows - 1 - row;
    const uint8_t *line = r.Ptr(pixelsAt + size_t(row) * stride, stride);
    uint8_t *outIdx = h.bits <= 8 ? &dib.indices[size_t(y) * h.width] : nullptr;
    uint32_t *outPx = h.bits > 8 ? &dib.pixels[size_t(y) * h.width] : nullptr;
    DecodeRow(line, h, channels, outIdx, outPx);
  }
}

}  // namespace

Dib ReadBmp(const uint8_t *data, size_t size) {
  Reader r(data, size);
  Dib dib;
  const Header h = ReadHeaders(r, dib);
  const size_t pixelsAt = ReadColorTable(r, h, dib);
  if (h.Rle()) {
    ReadRlePixels(r, h, pixelsAt, dib);
  } else {
    ReadRows(r, h, pixelsAt, dib);
  }
  return dib;
}

// Emits the file in a fixed order: file header, 40-byte info header, optional masks, colour table,
// rows. The indices or pixels must hold width x height entries, as the loops do not check.
std::vector<uint8_t> WriteBmp(const Dib &dib) {
  int bits = dib.bitCount;
  if (!(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32))
    throw BmpError("Invalid pixel format");
  std::vector<uint32_t> table;
  if (bits <= 8) {
    table = dib.palette;
    if (table.empty()) table = DefaultPalette(bits);
    // ReadBmp accepts up to 256 entries at any palette depth; those beyond what the depth can
    // address are cut here.
    if (table.size() > (size_t(1) << bits)) table.resize(size_t(1) << bits);
  }
  bool fields = bits == 16 && dib.rgb565;
  size_t stride = Stride(dib.width, bits);
  size_t image = stride * size_t(dib.height);
  // The 2048 bytes leave room for headers, masks and a full table (at most 1090 bytes), so the
  // file size fits its 32-bit field.
  if (image > 0xFFFFFFFFu - 2048) throw BmpError("Bitmap image is not valid");
  uint32_t offBits = uint32_t(14 + 40 + (fields ? 12 : 0) + table.size() * 4);
  std::vector<uint8_t> out;
  out.reserve(offBits + image);
  out.push_back('B');
  out.push_back('M');
  Put32(out, uint32_t(offBits + image));
  Put16(out, dib.reserved1);
  Put16(out, dib.reserved2);
  Put32(out, offBits);
  Put32(out, 40);
  Put32(out, uint32_t(dib.width));
  Put32(out, uint32_t(dib.topDown ? -dib.height : dib.height));
  Put16(out, 1);
  Put16(out, uint16_t(bits));
  Put32(out, fields ? 3u : 0u);
  // A size read as 0 stays 0, and a matching one is repeated. One that no longer fits the layout
  // is replaced by the real size.
  Put32(out, dib.keepSizeImage && (dib.sizeImageRead == 0 || dib.sizeImageRead == image) ? dib.sizeImageRead
                                                                                        : uint32_t(image));
  Put32(out, uint32_t(dib.xPelsPerMeter));
  Put32(out, uint32_t(dib.yPelsPerMeter));
  // The count is explicit, so a table shorter than the depth allows reads back at the same length.
  Put32(out, uint32_t(table.size()));
  Put32(out, dib.clrImportant);
  // Placed right after the 40-byte header, where ReadBmp looks for them when the header is shorter
  // than 52 bytes.
  if (fields) {
    Put32(out, 0xF800);
    Put32(out, 0x07E0);
    Put32(out, 0x001F);
  }
  for (uint32_t c : table) Put32(out, c);
  size_t start = out.size();
  // The zero fill is needed: the 1-bit and 4-bit cases OR pixels into the bytes, and row padding
  // is never written.
  out.resize(start + image, 0);
  for (int row = 0; row < dib.height; ++row) {
    int y = dib.topDown ? row : dib.height - 1 - row;
    uint8_t *line = out.data() + start + size_t(row) * stride;
    const size_t base = size_t(y) * size_t(dib.width);
    for (int x = 0; x < dib.width; ++x) {
      switch (bits) {
        case 1: line[x >> 3] |= uint8_t((dib.indices[base + x] & 1) << (7 - (x & 7))); break;
        case 4: line[x >> 1] |= uint8_t((dib.indices[base + x] & 0xF) << ((x & 1) ? 0 : 4)); break;
        case 8: line[x] = dib.indices[base + x]; break;
        case 16: {
          uint32_t c = dib.pixels[base + x];
          uint32_t rr = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
          // Dropping the low bits undoes the spreading done by Mask::Get: 5-bit 16 was read as
          // 0x84, and 0x84 >> 3 is 16 again.
          uint16_t v = fields ? uint16_t(((rr >> 3) << 11) | ((g >> 2) << 5) | (b >> 3))
                              : uint16_t(((rr >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
          line[2 * x] = uint8_t(v);
          line[2 * x + 1] = uint8_t(v >> 8);
          break;
        }
        case 24: {
          uint32_t c = dib.pixels[base + x];
          line[3 * x] = uint8_t(c);
          line[3 * x + 1] = uint8_t(c >> 8);
          line[3 * x + 2] = uint8_t(c >> 16);
          break;
        }
        case 32: {
          uint32_t c = dib.pixels[base + x];
          std::memcpy(line + 4 * x, &c, 4);  // little-endian B, G, R, X
          break;
        }
      }
    }
  }
  return out;
}

}  // namespace vcl::detail
