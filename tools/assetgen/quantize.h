#pragma once
#include <QImage>
#include <QRgb>
#include <cstdint>
#include <vector>

namespace assetgen {

struct Indexed {
    int width = 0, height = 0;
    std::vector<QRgb> palette;   // always 256 entries; unused ones are black
    std::vector<uint8_t> pixels; // top-down, width * height
};

// Reduces a true-colour picture to at most `colours` palette entries (median cut,
// refined by a few k-means rounds) and maps it with Floyd-Steinberg dithering.
// `exact` colours are kept as they are (a transparent key colour, pure black ...)
// and pixels of exactly that colour are never dithered.
Indexed Quantize(const QImage &image, int colours = 256, const std::vector<QRgb> &exact = {}, bool dither = true);

QImage ToImage(const Indexed &indexed);

} // namespace assetgen
