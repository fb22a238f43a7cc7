/*
 * Builds bitmap and icon files as byte vectors in memory and writes such vectors to disk.
 * Everything is appended, so the order of the calls is the file layout: header, then palette if
 * there is one, then rows. The 8-bit bitmap and the icon share the header, palette and row
 * helpers, and the sizes and offsets are computed beforehand from the same padding rules the
 * helpers follow.
 */
#include "writers.h"

#include <fstream>
#include <stdexcept>

namespace assetgen {
namespace {

// Low byte first, as the formats need: 0x1234 becomes 34 12. Bits above the lower 16 are dropped.
void Put16(std::vector<uint8_t> &b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t> &b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// BITMAPINFOHEADER; `height` already doubled for icon images.
void InfoHeader(std::vector<uint8_t> &b, int width, int height, int bits, uint32_t imageSize, uint32_t used)
{
    Put32(b, 40);
    Put32(b, uint32_t(width));
    // A positive height means that rows are stored bottom-up, which is why the row loops run from
    // the last line to the first.
    Put32(b, uint32_t(height));
    Put16(b, 1);
    Put16(b, uint32_t(bits));
    Put32(b, 0); // BI_RGB
    Put32(b, imageSize);
    Put32(b, 2835); // 72 dpi
    Put32(b, 2835);
    Put32(b, used);
    Put32(b, 0);
}

// Writes 1024 bytes whatever the palette's size, filling up with black, because the offsets and
// the colour count in the header assume 256 entries.
void Palette(std::vector<uint8_t> &b, const std::vector<QRgb> &pal)
{
    for (int i = 0; i < 256; ++i) {
        QRgb c = i < int(pal.size()) ? pal[size_t(i)] : 0;
        b.push_back(uint8_t(qBlue(c)));
        b.push_back(uint8_t(qGreen(c)));
        b.push_back(uint8_t(qRed(c)));
        b.push_back(0);
    }
}

void Rows8(std::vector<uint8_t> &b, const Indexed &p)
{
    // Rows are padded to a multiple of 4 bytes: width 5 gives a stride of 8 and three zero bytes.
    int stride = (p.width + 3) & ~3;
    for (int y = p.height - 1; y >= 0; --y) {
        for (int x = 0; x < p.width; ++x)
            b.push_back(p.pixels[size_t(y) * p.width + x]);
        for (int x = p.width; x < stride; ++x)
            b.push_back(0);
    }
}

} // namespace

std::vector<uint8_t> Bmp8(const Indexed &p)
{
    uint32_t stride = uint32_t(p.width + 3) & ~3u;
    uint32_t image = stride * uint32_t(p.height);
    // The pixels start at byte 1078, after the file header, the info header and the palette.
    uint32_t offset = 14 + 40 + 256 * 4;
    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, offset + image);
    Put32(b, 0);
    Put32(b, offset);
    InfoHeader(b, p.width, p.height, 8, image, 256);
    Palette(b, p.palette);
    Rows8(b, p);
    return b;
}

std::vector<uint8_t> Bmp24(const QImage &source)
{
    QImage img = source.convertToFormat(QImage::Format_RGB32);
    // Three bytes per pixel before padding: width 5 needs 15 bytes and takes 16.
    uint32_t stride = (uint32_t(img.width()) * 3 + 3) & ~3u;
    uint32_t image = stride * uint32_t(img.height());
    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, 54 + image);
    Put32(b, 0);
    Put32(b, 54);
    InfoHeader(b, img.width(), img.height(), 24, image, 0);
    for (int y = img.height() - 1; y >= 0; --y) {
        auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            b.push_back(uint8_t(qBlue(line[x])));
            b.push_back(uint8_t(qGreen(line[x])));
            b.push_back(uint8_t(qRed(line[x])));
        }
        for (uint32_t x = uint32_t(img.width()) * 3; x < stride; ++x)
            b.push_back(0);
    }
    return b;
}

std::vector<uint8_t> Ico(const std::vector<IconImage> &images)
{
    // The images are built first because the directory, which comes before them in the file, needs
    // their sizes.
    std::vector<std::vector<uint8_t>> blobs;
    for (auto &im : images) {
        const Indexed &p = im.colours;
        uint32_t xorSize = uint32_t((p.width + 3) & ~3) * uint32_t(p.height);
        // The mask has one bit per pixel, padded to 32 bits: width 48 gives 8 bytes per row.
        uint32_t maskStride = uint32_t(((p.width + 31) / 32) * 4);
        std::vector<uint8_t> b;
        // The doubled height counts the colour rows and the mask rows below them.
        InfoHeader(b, p.width, p.height * 2, 8, xorSize + maskStride * uint32_t(p.height), 256);
        Palette(b, p.palette);
        Rows8(b, p);
        for (int y = p.height - 1; y >= 0; --y) {
            std::vector<uint8_t> row(maskStride, 0);
            for (int x = 0; x < p.width; ++x)
                if (im.transparent[size_t(y) * p.width + x])
                    row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            b.insert(b.end(), row.begin(), row.end());
        }
        blobs.push_back(std::move(b));
    }
    std::vector<uint8_t> out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, uint32_t(images.size()));
    // With two images the first one starts at byte 38, and each later offset adds the size before
    // it.
    uint32_t offset = 6 + 16 * uint32_t(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const Indexed &p = images[i].colours;
        // A width or height of 256 becomes 0 in one byte, which is how the icon format stores it.
        out.push_back(uint8_t(p.width));
        out.push_back(uint8_t(p.height));
        out.push_back(0); // 256 colours
        out.push_back(0);
        Put16(out, 1);
        Put16(out, 8);
        Put32(out, uint32_t(blobs[i].size()));
        Put32(out, offset);
        offset += uint32_t(blobs[i].size());
    }
    for (auto &b : blobs)
        out.insert(out.end(), b.begin(), b.end());
    return out;
}

// Replaces an existing file. A failed open leaves the stream in a failed state, so the one check
// after the write covers both.
void WriteFile(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    if (!f)
        throw std::runtime_error("cannot write " + path);
}

} // namespace assetgen
