// The Windows BMP reader and writer of TBitmap.
#include <algorithm>
#include <cstring>
#include <limits>

#include "vcl/detail/Dib.h"

namespace vcl::detail {

namespace {

constexpr const char *kInvalid = "Bitmap image is not valid";

[[noreturn]] void Invalid() { throw BmpError(kInvalid); }

// Bounds-checked little-endian reading.
class Reader {
public:
  Reader(const uint8_t *data, size_t size) : data_(data), size_(size) {}
  size_t Size() const { return size_; }
  bool Has(size_t at, size_t n) const { return at <= size_ && n <= size_ - at; }
  uint8_t U8(size_t at) const {
    if (!Has(at, 1)) Invalid();
    return data_[at];
  }
  uint16_t U16(size_t at) const {
    if (!Has(at, 2)) Invalid();
    return uint16_t(data_[at] | (data_[at + 1] << 8));
  }
  uint32_t U32(size_t at) const {
    if (!Has(at, 4)) Invalid();
    return uint32_t(data_[at]) | (uint32_t(data_[at + 1]) << 8) | (uint32_t(data_[at + 2]) << 16) |
           (uint32_t(data_[at + 3]) << 24);
  }
  int32_t I32(size_t at) const { return int32_t(U32(at)); }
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
  explicit Mask(uint32_t m = 0) : mask(m) {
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

size_t Stride(int width, int bits) { return ((size_t(width) * size_t(bits) + 31) / 32) * 4; }

void DecodeRle(const Reader &r, size_t at, size_t end, Dib &dib, bool four) {
  int x = 0, y = dib.height - 1;  // RLE data is bottom-up
  auto put = [&](uint8_t v) {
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

uint32_t Dib::ColorAt(int x, int y) const {
  size_t i = size_t(y) * size_t(width) + size_t(x);
  if (Indexed()) {
    uint8_t k = indices[i];
    return k < palette.size() ? (palette[k] & 0xFFFFFF) : 0;
  }
  return pixels[i] & 0xFFFFFF;
}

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

Dib ReadBmp(const uint8_t *data, size_t size) {
  Reader r(data, size);
  if (size < 14 + 12 || r.U8(0) != 'B' || r.U8(1) != 'M') Invalid();
  Dib dib;
  dib.reserved1 = r.U16(6);
  dib.reserved2 = r.U16(8);
  uint32_t offBits = r.U32(10);
  const size_t h0 = 14;
  uint32_t hsize = r.U32(h0);
  int32_t width = 0, height = 0;
  int bits = 0;
  uint32_t compression = 0, clrUsed = 0, sizeImage = 0;
  uint32_t masks[4] = {0, 0, 0, 0};
  size_t afterHeader = 0;
  bool core = false;
  if (hsize == 12) {
    core = true;
    width = r.U16(h0 + 4);
    height = int16_t(r.U16(h0 + 6));
    if (r.U16(h0 + 8) != 1) Invalid();
    bits = r.U16(h0 + 10);
    afterHeader = h0 + 12;
  } else if (hsize >= 40 && hsize <= 124) {
    if (!r.Has(h0, hsize)) Invalid();
    width = r.I32(h0 + 4);
    height = r.I32(h0 + 8);
    if (r.U16(h0 + 12) != 1) Invalid();
    bits = r.U16(h0 + 14);
    compression = r.U32(h0 + 16);
    sizeImage = r.U32(h0 + 20);
    dib.xPelsPerMeter = r.I32(h0 + 24);
    dib.yPelsPerMeter = r.I32(h0 + 28);
    clrUsed = r.U32(h0 + 32);
    dib.clrImportant = r.U32(h0 + 36);
    afterHeader = h0 + hsize;
    if (compression == 3 /*BI_BITFIELDS*/) {
      if (hsize >= 52) {
        masks[0] = r.U32(h0 + 40);
        masks[1] = r.U32(h0 + 44);
        masks[2] = r.U32(h0 + 48);
        if (hsize >= 56) masks[3] = r.U32(h0 + 52);
      } else {
        masks[0] = r.U32(afterHeader);
        masks[1] = r.U32(afterHeader + 4);
        masks[2] = r.U32(afterHeader + 8);
        afterHeader += 12;
      }
    }
  } else {
    Invalid();
  }
  if (width <= 0 || height == 0 || height == std::numeric_limits<int32_t>::min()) Invalid();
  bool topDown = height < 0;
  int absH = topDown ? -height : height;
  if (size_t(width) * size_t(absH) > kMaxDibPixels) Invalid();
  bool rle8 = compression == 1, rle4 = compression == 2;
  switch (bits) {
    case 1:
    case 4:
    case 8:
      if (compression != 0 && !(rle8 && bits == 8) && !(rle4 && bits == 4)) Invalid();
      break;
    case 16:
    case 32:
      if (compression != 0 && compression != 3) Invalid();
      break;
    case 24:
      if (compression != 0) Invalid();
      break;
    default:
      Invalid();
  }
  if (core && bits == 16) Invalid();
  if ((rle8 || rle4) && topDown) Invalid();

  dib.width = width;
  dib.height = absH;
  dib.bitCount = bits;
  dib.topDown = topDown;

  // Colour table.
  size_t entrySize = core ? 3 : 4;
  size_t colors = 0, tableEntries = 0;
  if (bits <= 8) {
    tableEntries = clrUsed ? clrUsed : (size_t(1) << bits);
    if (core) tableEntries = size_t(1) << bits;
    // A table longer than any index can reach: its first 256 entries are the colours.
    colors = std::min<size_t>(tableEntries, 256);
  }
  size_t tableAt = afterHeader;
  if (!r.Has(tableAt, colors * entrySize)) Invalid();
  dib.palette.resize(colors);
  for (size_t i = 0; i < colors; ++i) {
    size_t at = tableAt + i * entrySize;
    uint32_t b = r.U8(at), g = r.U8(at + 1), rr = r.U8(at + 2), x = core ? 0 : r.U8(at + 3);
    dib.palette[i] = (x << 24) | (rr << 16) | (g << 8) | b;
  }
  size_t pixelsAt = tableAt + tableEntries * entrySize;
  if (offBits >= afterHeader && offBits < size) pixelsAt = offBits;

  if (rle8 || rle4) {
    size_t end = size;
    if (sizeImage && r.Has(pixelsAt, sizeImage)) end = pixelsAt + sizeImage;
    // Runs can describe far more pixels than bytes; a picture much larger than its data
    // would hold is taken as a lying header rather than given gigabytes.
    size_t avail = end > pixelsAt ? end - pixelsAt : 0;
    if (dib.PixelCount() > std::max<size_t>(size_t(1) << 16, avail * 1024)) Invalid();
    dib.indices.assign(dib.PixelCount(), 0);
    DecodeRle(r, pixelsAt, end, dib, rle4);
    return dib;
  }

  size_t stride = Stride(width, bits);
  if (!r.Has(pixelsAt, stride * size_t(absH))) Invalid();  // before anything is allocated
  if (bits <= 8) {
    dib.indices.assign(dib.PixelCount(), 0);
  } else {
    dib.pixels.assign(dib.PixelCount(), 0);
  }
  dib.sizeImageRead = sizeImage;
  dib.keepSizeImage = true;
  Mask mr, mg, mb;
  if (bits == 16) {
    if (compression == 3) {
      mr = Mask(masks[0]);
      mg = Mask(masks[1]);
      mb = Mask(masks[2]);
      dib.rgb565 = masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F;
    } else {
      mr = Mask(0x7C00);
      mg = Mask(0x03E0);
      mb = Mask(0x001F);
    }
  } else if (bits == 32 && compression == 3) {
    mr = Mask(masks[0]);
    mg = Mask(masks[1]);
    mb = Mask(masks[2]);
  }
  for (int row = 0; row < absH; ++row) {
    int y = topDown ? row : absH - 1 - row;
    const uint8_t *line = r.Ptr(pixelsAt + size_t(row) * stride, stride);
    uint8_t *outIdx = bits <= 8 ? &dib.indices[size_t(y) * width] : nullptr;
    uint32_t *outPx = bits > 8 ? &dib.pixels[size_t(y) * width] : nullptr;
    for (int x = 0; x < width; ++x) {
      switch (bits) {
        case 1: outIdx[x] = (line[x >> 3] >> (7 - (x & 7))) & 1; break;
        case 4: outIdx[x] = (line[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF; break;
        case 8: outIdx[x] = line[x]; break;
        case 16: {
          uint32_t v = uint32_t(line[2 * x]) | (uint32_t(line[2 * x + 1]) << 8);
          outPx[x] = (mr.Get(v) << 16) | (mg.Get(v) << 8) | mb.Get(v);
          break;
        }
        case 24:
          outPx[x] = (uint32_t(line[3 * x + 2]) << 16) | (uint32_t(line[3 * x + 1]) << 8) | line[3 * x];
          break;
        case 32: {
          const uint8_t *p = line + 4 * x;
          if (compression == 3) {
            uint32_t v = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
            outPx[x] = (mr.Get(v) << 16) | (mg.Get(v) << 8) | mb.Get(v);
          } else {
            outPx[x] = (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
          }
          break;
        }
      }
    }
  }
  if (bits == 32 && compression == 3) dib.keepSizeImage = false;
  return dib;
}

std::vector<uint8_t> WriteBmp(const Dib &dib) {
  int bits = dib.bitCount;
  if (!(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32))
    throw BmpError("Invalid pixel format");
  std::vector<uint32_t> table;
  if (bits <= 8) {
    table = dib.palette;
    if (table.empty()) table = DefaultPalette(bits);
    if (table.size() > (size_t(1) << bits)) table.resize(size_t(1) << bits);
  }
  bool fields = bits == 16 && dib.rgb565;
  size_t stride = Stride(dib.width, bits);
  size_t image = stride * size_t(dib.height);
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
  Put32(out, dib.keepSizeImage && (dib.sizeImageRead == 0 || dib.sizeImageRead == image) ? dib.sizeImageRead
                                                                                        : uint32_t(image));
  Put32(out, uint32_t(dib.xPelsPerMeter));
  Put32(out, uint32_t(dib.yPelsPerMeter));
  Put32(out, uint32_t(table.size()));
  Put32(out, dib.clrImportant);
  if (fields) {
    Put32(out, 0xF800);
    Put32(out, 0x07E0);
    Put32(out, 0x001F);
  }
  for (uint32_t c : table) Put32(out, c);
  size_t start = out.size();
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
