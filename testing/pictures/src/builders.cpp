/*
 * Builds whole picture files in memory from small specs and per-pixel callbacks. Bmp8 and Bmp24
 * have Rows8 and Rows24 turn a callback into stored rows, then pass a BmpSpec to MakeBmp, which
 * writes its fields as given through Put16 and Put32. MakeIco wraps image bytes that are already
 * made, while Jpeg and MakeGif drive libjpeg and giflib into a memory buffer. Callbacks see y from
 * the top, whatever row order the format stores. The functions share no state between calls.
 */
#include "pictures/builders.h"

#include <cstdio>  // before jpeglib.h, which uses FILE
#include <cstdlib>
#include <ostream>
#include <stdexcept>

#include <gif_lib.h>
#include <jpeglib.h>

namespace pictures {

// Bits above the low 16 are dropped: 0x12345 is stored as 45 23.
void Put16(Bytes &b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes &b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
// at() makes a read past the end throw std::out_of_range, which ReadBmpHeader relies on for short
// files. Bytes 34 12 give 0x1234.
uint16_t U16(const Bytes &b, size_t at) { return uint16_t(b.at(at) | b.at(at + 1) << 8); }
uint32_t U32(const Bytes &b, size_t at) { return uint32_t(U16(b, at)) | uint32_t(U16(b, at + 2)) << 16; }

void PutInfoHeader(Bytes &b, const BmpSpec &s) {
  Put32(b, 40);
  Put32(b, uint32_t(s.width));
  // The cast keeps the two's complement bits, so a top-down height of -3 is stored as 0xFFFFFFFD
  // and ReadBmpHeader gets -3 back.
  Put32(b, uint32_t(s.height));
  Put16(b, 1);
  Put16(b, uint32_t(s.bits));
  Put32(b, s.compression);
  Put32(b, s.sizeImage);
  Put32(b, uint32_t(s.xPels));
  Put32(b, uint32_t(s.yPels));
  Put32(b, s.clrUsed);
  Put32(b, s.clrImportant);
}

Bytes MakeBmp(const BmpSpec &s) {
  Bytes b;
  // The pixels start after both headers and four bytes per palette entry: 256 entries give 54 +
  // 1024 = 1078. The count comes from the palette itself, not from clrUsed, so a test can make the
  // two differ.
  uint32_t off = 14 + 40 + uint32_t(s.palette.size()) * 4;
  b.push_back('B');
  b.push_back('M');
  // The file size follows the real pixel bytes; sizeImage goes into the info header untouched.
  Put32(b, off + uint32_t(s.pixels.size()));
  Put32(b, 0);
  Put32(b, off);
  PutInfoHeader(b, s);
  // Little-endian order turns 0x00RRGGBB into the bytes blue, green, red, 0, as a BMP colour table
  // wants them.
  for (uint32_t c : s.palette) Put32(b, c);
  b.insert(b.end(), s.pixels.begin(), s.pixels.end());
  return b;
}

BmpHeader ReadBmpHeader(const Bytes &f) {
  // The fields in their stored order (a braced list is read left to right).
  size_t at = 2;
  // Each reader moves the shared position first and reads behind it: the first u32 sets it from 2
  // to 6 and reads bytes 2 to 5. The start at 2 skips the signature, and the fourteen fields end
  // at byte 54.
  auto u16 = [&] { return at += 2, U16(f, at - 2); };
  auto u32 = [&] { return at += 4, U32(f, at - 4); };
  auto i32 = [&] { return int32_t(u32()); };
  return BmpHeader{u32(), u32(), u32(), u32(), i32(), i32(), u16(), u16(), u32(), u32(), i32(), i32(), u32(), u32()};
}

std::ostream &operator<<(std::ostream &out, const BmpHeader &h) {
  return out << "{fileSize " << h.fileSize << ", reserved " << h.reserved << ", offBits " << h.offBits
             << ", infoSize " << h.infoSize << ", width " << h.width << ", height " << h.height << ", planes "
             << h.planes << ", bits " << h.bits << ", compression " << h.compression << ", sizeImage "
             << h.sizeImage << ", xPels " << h.xPels << ", yPels " << h.yPels << ", clrUsed " << h.clrUsed
             << ", clrImportant " << h.clrImportant << "}";
}

Bytes Rows8(int width, int height, const std::function<uint8_t(int, int)> &index) {
  // Rounds the row up to a multiple of four: width 5 gives 8, width 4 stays 4.
  const int stride = (width + 3) & ~3;
  Bytes b;
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) b.push_back(index(x, y));
    b.resize(b.size() + size_t(stride - width), 0);
  }
  return b;
}

Bytes Rows24(int width, int height, const std::function<Rgb(int, int)> &pixel) {
  // Three bytes a pixel, then rounded up: width 3 needs 9 bytes and gets 12, so three zero bytes
  // pad each row.
  const int stride = (width * 3 + 3) & ~3;
  Bytes b;
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      Rgb c = pixel(x, y);
      b.insert(b.end(), {c.b, c.g, c.r});
    }
    b.resize(b.size() + size_t(stride - width * 3), 0);
  }
  return b;
}

Bytes Bmp8(int width, int height, const std::vector<Rgb> &palette, const std::function<uint8_t(int, int)> &index,
           uint32_t colorsUsed, uint32_t colorsImportant) {
  BmpSpec s;
  s.width = width;
  s.height = height;
  s.bits = 8;
  // A colorsUsed of 0 writes a full table of 256 entries, while the header field keeps the 0.
  const size_t entries = colorsUsed ? colorsUsed : 256;
  for (size_t i = 0; i < entries; ++i) {
    // A palette shorter than the table is filled up with black; one that is longer is cut at the
    // table's size.
    Rgb c = i < palette.size() ? palette[i] : Rgb{0, 0, 0};
    s.palette.push_back(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
  }
  s.clrUsed = colorsUsed;
  s.clrImportant = colorsImportant;
  s.pixels = Rows8(width, height, index);
  s.sizeImage = uint32_t(s.pixels.size());
  return MakeBmp(s);
}

// Without a colour table the pixels start at byte 54: a 3 by 2 picture has two rows of 12 bytes
// and makes a file of 78.
Bytes Bmp24(int width, int height, const std::function<Rgb(int, int)> &pixel) {
  BmpSpec s;
  s.width = width;
  s.height = height;
  s.bits = 24;
  s.pixels = Rows24(width, height, pixel);
  s.sizeImage = uint32_t(s.pixels.size());
  return MakeBmp(s);
}

Bytes MakeIco(const std::vector<IconImage> &images) {
  Bytes b;
  Put16(b, 0);
  Put16(b, 1);
  Put16(b, uint32_t(images.size()));
  // Image data begins after the 6-byte header and 16 bytes per directory entry. With two images
  // the first lies at 38; if it has 100 bytes, the second lies at 138. Both loops must walk the
  // images in the same order for these offsets to hold.
  uint32_t offset = 6 + 16 * uint32_t(images.size());
  for (const IconImage &im : images) {
    b.push_back(uint8_t(im.width >= 256 ? 0 : im.width));
    b.push_back(uint8_t(im.height >= 256 ? 0 : im.height));
    b.push_back(0);
    b.push_back(0);
    Put16(b, 1);
    Put16(b, uint32_t(im.bits));
    Put32(b, uint32_t(im.data.size()));
    Put32(b, offset);
    offset += uint32_t(im.data.size());
  }
  for (const IconImage &im : images) b.insert(b.end(), im.data.begin(), im.data.end());
  return b;
}

Bytes Jpeg(int width, int height, const std::function<Rgb(int, int)> &pixel, int quality) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  // The error handler must be in place before jpeg_create_compress, which may already report
  // through it. The standard one ends the program on a fatal error, so the calls below return no
  // failure to check.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char *out = nullptr;
  unsigned long size = 0;
  // With a null buffer and size 0 libjpeg allocates and grows the memory itself, and the caller
  // has to free it.
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  Bytes row(size_t(width) * 3);
  // jpeg_write_scanlines advances next_scanline, which both ends the loop and gives y.
  while (cinfo.next_scanline < cinfo.image_height) {
    int y = int(cinfo.next_scanline);
    for (int x = 0; x < width; ++x) {
      Rgb c = pixel(x, y);
      row[size_t(x) * 3] = c.r;
      row[size_t(x) * 3 + 1] = c.g;
      row[size_t(x) * 3 + 2] = c.b;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  // The buffer's final address and size are set only here, so the copy must come after it.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes bytes(out, out + size);
  std::free(out);
  return bytes;
}

namespace {

// giflib's output hook: UserData is the Bytes that MakeGif gave to EGifOpen. Returning the full
// length tells giflib that the write succeeded.
int GifWrite(GifFileType *gif, const GifByteType *data, int length) {
  auto *out = static_cast<Bytes *>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

void PutFrame(GifFileType *gif, const GifFrame &f) {
  // The control extension applies to the image that follows it, so it has to go out before the
  // image descriptor.
  if (f.transparent >= 0) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.TransparentColor = f.transparent;
    GifByteType ext[4];
    size_t len = EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(len), ext);
  }
  EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, nullptr);
  // All rows are gathered first because interlacing sends them out of order; the callback is still
  // asked from top to bottom.
  std::vector<std::vector<GifPixelType>> rows(size_t(f.height), std::vector<GifPixelType>(size_t(f.width)));
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) rows[size_t(y)][size_t(x)] = f.index(x, y);
  // An interlaced frame's rows go out in its four passes.
  static constexpr int kOffset[] = {0, 4, 2, 1}, kJump[] = {8, 8, 4, 2};
  if (f.interlace) {
    // A frame of 8 rows goes out as 0, then 4, then 2 and 6, then 1, 3, 5 and 7.
    for (int pass = 0; pass < 4; ++pass)
      for (int y = kOffset[pass]; y < f.height; y += kJump[pass]) EGifPutLine(gif, rows[size_t(y)].data(), f.width);
  } else {
    for (auto &row : rows) EGifPutLine(gif, row.data(), f.width);
  }
}

}  // namespace

Bytes MakeGif(const GifSpec &s) {
  Bytes bytes;
  int error = 0;
  GifFileType *gif = EGifOpen(&bytes, GifWrite, &error);
  if (!gif) throw std::runtime_error("EGifOpen failed");
  std::vector<GifColorType> colors;
  for (const Rgb &c : s.palette) colors.push_back(GifColorType{c.r, c.g, c.b});
  // giflib returns null for an entry count that is not a power of two.
  ColorMapObject *map = GifMakeMapObject(int(colors.size()), colors.data());
  if (!map) {
    EGifCloseFile(gif, &error);
    throw std::runtime_error("a GIF colour table holds 2, 4, 8 ... 256 entries");
  }
  // Must precede EGifPutScreenDesc, which writes the version string.
  if (s.gif89) EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, s.width, s.height, s.colorResolution, s.background, map);
  for (const GifFrame &f : s.frames) PutFrame(gif, f);
  // Closing writes the trailer through GifWrite, so bytes is complete only after this. The map is
  // freed separately because giflib keeps its own copy.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return bytes;
}

Bytes Gif(int width, int height, const std::vector<Rgb> &palette, const std::function<uint8_t(int, int)> &index) {
  GifSpec s;
  s.width = width;
  s.height = height;
  s.palette = palette;
  // With 256 entries any index the callback returns names a colour; entries past 256 are cut.
  s.palette.resize(256, Rgb{0, 0, 0});
  GifFrame f;
  f.width = width;
  f.height = height;
  f.index = index;
  s.frames.push_back(f);
  return MakeGif(s);
}

// Width and height must not be 0. Integer division keeps red below 255: at width 256 the last
// column gives 255 * 255 / 256 = 254. Blue wraps round after 255.
Rgb Ramp(int x, int y, int width, int height) {
  return {uint8_t(x * 255 / width), uint8_t(y * 255 / height), uint8_t((x / 7 + y / 5) & 0xFF)};
}

Rgb Quadrant(int x, int y, int width, int height) {
  // In an odd size the middle column and row belong to the right and lower halves: width 5 splits
  // into 2 and 3.
  bool rightHalf = x >= width / 2, lowerHalf = y >= height / 2;
  if (!rightHalf && !lowerHalf) return {255, 0, 0};
  if (rightHalf && !lowerHalf) return {0, 255, 0};
  if (!rightHalf) return {0, 0, 255};
  return {255, 255, 255};
}

}  // namespace pictures
