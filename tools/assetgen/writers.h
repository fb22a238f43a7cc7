#pragma once
#include "quantize.h"

#include <QImage>
#include <string>
#include <vector>

namespace assetgen {

std::vector<uint8_t> Bmp8(const Indexed &picture);
std::vector<uint8_t> Bmp24(const QImage &picture);

// One icon image: 8 bits per pixel with its palette and an AND mask from alpha.
struct IconImage {
    Indexed colours;
    std::vector<bool> transparent; // width * height, top-down
};
std::vector<uint8_t> Ico(const std::vector<IconImage> &images);

void WriteFile(const std::string &path, const std::vector<uint8_t> &bytes);

} // namespace assetgen
