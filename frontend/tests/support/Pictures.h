// Small picture files made in the test: BMPs written byte by byte, a JPEG and a GIF by their libraries.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace pictures {

struct Rgb {
  uint8_t r, g, b;
};

// An 8-bit BMP: a colour table of colorsUsed entries (0: 256), rows bottom-up.
std::vector<uint8_t> Bmp8(int width, int height, const std::vector<Rgb> &palette,
                          const std::function<uint8_t(int x, int y)> &index, uint32_t colorsUsed = 256,
                          uint32_t colorsImportant = 0);
// A 24-bit BMP; y counts from the top.
std::vector<uint8_t> Bmp24(int width, int height, const std::function<Rgb(int x, int y)> &pixel);
std::vector<uint8_t> Jpeg(int width, int height, const std::function<Rgb(int x, int y)> &pixel, int quality = 95);
// A one-frame GIF with a palette of up to 256 colours.
std::vector<uint8_t> Gif(int width, int height, const std::vector<Rgb> &palette,
                         const std::function<uint8_t(int x, int y)> &index);

// Four quadrants of distinct colours: top-left red, top-right green, bottom-left blue, bottom-right white.
Rgb Quadrant(int x, int y, int width, int height);

uint32_t U32(const std::vector<uint8_t> &b, size_t at);
uint16_t U16(const std::vector<uint8_t> &b, size_t at);

}  // namespace pictures
