/*
 * Builds whole picture files in memory from callbacks that give the colour or palette index of
 * each point, and reads little-endian numbers back out of such bytes. The callbacks get y counted
 * from the top in every builder. The two BMP builders share one header writer, which has to run on
 * an empty vector before the colour table and the padded rows are appended. The JPEG and GIF
 * builders hand rows to their library from the top down and return the bytes it produced.
 */
#include "support/Pictures.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <gif_lib.h>
#include <jpeglib.h>

namespace pictures {

namespace {

// Low byte first, whatever the host's byte order: 0x1234 is stored as 34 12.
void Put16(std::vector<uint8_t> &b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t> &b, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Writes the 14-byte file header and the 40-byte info header. The caller must then append exactly
// tableEntries four-byte colours and imageSize bytes of rows, or the sizes written here are wrong.
// With 256 entries the pixels start at 14 + 40 + 1024 = 1078.
void Headers(std::vector<uint8_t> &b, int width, int height, int bits, uint32_t tableEntries, uint32_t imageSize,
             uint32_t colorsUsed, uint32_t colorsImportant) {
  uint32_t offset = 14 + 40 + tableEntries * 4;
  b.push_back('B');
  b.push_back('M');
  Put32(b, offset + imageSize);
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40);
  Put32(b, static_cast<uint32_t>(width));
  // A positive height tells readers that the bottom row comes first, which is why the builders
  // walk y downwards.
  Put32(b, static_cast<uint32_t>(height));
  Put16(b, 1);
  Put16(b, static_cast<uint16_t>(bits));
  Put32(b, 0);
  Put32(b, imageSize);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, colorsUsed);
  Put32(b, colorsImportant);
}

}  // namespace

std::vector<uint8_t> Bmp8(int width, int height, const std::vector<Rgb> &palette,
                          const std::function<uint8_t(int, int)> &index, uint32_t colorsUsed,
                          uint32_t colorsImportant) {
  // BMP rows end on a four-byte boundary: width 5 gives (5 + 3) & ~3 = 8, so three padding bytes
  // follow each row.
  int stride = (width + 3) & ~3;
  std::vector<uint8_t> b;
  // The header keeps the 0 as given, while the table gets the full 256 entries that 0 stands for
  // at 8 bits.
  const int entries = colorsUsed ? static_cast<int>(colorsUsed) : 256;
  Headers(b, width, height, 8, static_cast<uint32_t>(entries), static_cast<uint32_t>(stride * height), colorsUsed,
          colorsImportant);
  for (int i = 0; i < entries; ++i) {
    // A palette shorter than the table is filled up with black, and a longer one is cut at the
    // table's end.
    Rgb c = i < static_cast<int>(palette.size()) ? palette[i] : Rgb{0, 0, 0};
    b.insert(b.end(), {c.b, c.g, c.r, 0});
  }
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x)
      b.push_back(index(x, y));
    for (int x = width; x < stride; ++x)
      b.push_back(0);
  }
  return b;
}

std::vector<uint8_t> Bmp24(int width, int height, const std::function<Rgb(int, int)> &pixel) {
  // The padding counts bytes, not points: width 3 needs 9 bytes and is stored as 12.
  int stride = (width * 3 + 3) & ~3;
  std::vector<uint8_t> b;
  Headers(b, width, height, 24, 0, static_cast<uint32_t>(stride * height), 0, 0);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      Rgb c = pixel(x, y);
      b.insert(b.end(), {c.b, c.g, c.r});
    }
    for (int x = width * 3; x < stride; ++x)
      b.push_back(0);
  }
  return b;
}

std::vector<uint8_t> Jpeg(int width, int height, const std::function<Rgb(int, int)> &pixel, int quality) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  // The error manager has to be in place before the compressor is created, since creation can
  // already report errors. The standard one ends the process on a fatal error.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char *out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set first. They also reset the
  // quality tables, so the quality comes after.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  // The library advances next_scanline with each row written, which is what ends this loop.
  while (cinfo.next_scanline < cinfo.image_height) {
    int y = static_cast<int>(cinfo.next_scanline);
    for (int x = 0; x < width; ++x) {
      Rgb c = pixel(x, y);
      row[x * 3] = c.r;
      row[x * 3 + 1] = c.g;
      row[x * 3 + 2] = c.b;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The buffer and its size are final only after the compressor has finished. The library
  // allocated it with malloc and leaves it to the caller, hence the copy and the free.
  std::vector<uint8_t> bytes(out, out + size);
  free(out);
  return bytes;
}

namespace {
int GifWrite(GifFileType *gif, const GifByteType *data, int length) {
  auto *out = static_cast<std::vector<uint8_t> *>(gif->UserData);
  out->insert(out->end(), data, data + length);
  // giflib takes a count other than the requested length as a failed write.
  return length;
}
}  // namespace

std::vector<uint8_t> Gif(int width, int height, const std::vector<Rgb> &palette,
                         const std::function<uint8_t(int, int)> &index) {
  std::vector<uint8_t> bytes;
  int error = 0;
  GifFileType *gif = EGifOpen(&bytes, GifWrite, &error);
  if (!gif)
    throw std::runtime_error("EGifOpen failed");
  // The colour map is always 256 entries, a power of two as giflib demands; unused ones stay
  // black.
  std::vector<GifColorType> colors(256);
  for (size_t i = 0; i < palette.size() && i < 256; ++i)
    colors[i] = GifColorType{palette[i].r, palette[i].g, palette[i].b};
  ColorMapObject *map = GifMakeMapObject(256, colors.data());
  EGifPutScreenDesc(gif, width, height, 8, 0, map);
  EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
  std::vector<GifPixelType> line(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      line[x] = index(x, y);
    EGifPutLine(gif, line.data(), width);
  }
  // The screen descriptor took its own copy of the map, so this one is still ours to free.
  GifFreeMapObject(map);
  // Closing writes the trailer into bytes, so it must come before the return.
  EGifCloseFile(gif, &error);
  return bytes;
}

Rgb Quadrant(int x, int y, int width, int height) {
  // With an odd size the right and lower halves are the larger ones: at width 5, x 0 and 1 are
  // left, 2 to 4 right.
  bool rightHalf = x >= width / 2, lowerHalf = y >= height / 2;
  if (!rightHalf && !lowerHalf)
    return {255, 0, 0};
  if (rightHalf && !lowerHalf)
    return {0, 255, 0};
  if (!rightHalf)
    return {0, 0, 255};
  return {255, 255, 255};
}

// Reading past the end throws std::out_of_range instead of returning garbage.
uint32_t U32(const std::vector<uint8_t> &b, size_t at) {
  return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 |
         uint32_t(b.at(at + 3)) << 24;
}
uint16_t U16(const std::vector<uint8_t> &b, size_t at) { return uint16_t(b.at(at) | b.at(at + 1) << 8); }

}  // namespace pictures
