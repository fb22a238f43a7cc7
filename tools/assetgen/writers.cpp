/*
 * Turns pictures in memory into BMP and ICO file bytes and writes byte buffers to disk. The byte
 * layout comes from the pictures builders; the code here fills their headers, palettes and pixel
 * rows. Indexed pictures share one palette and row path for bitmaps and icons, while true-colour
 * ones are read from the QImage directly. Nothing is kept between calls, so the order of calls is
 * free.
 */
#include "writers.h"

#include "pictures/builders.h"

#include <fstream>
#include <stdexcept>

namespace assetgen {
namespace {

// The pictures say 72 dpi.
pictures::BmpSpec Header(int width, int height, int bits, uint32_t imageSize, uint32_t used)
{
    pictures::BmpSpec s;
    s.width = width;
    s.height = height;
    s.bits = bits;
    s.sizeImage = imageSize;
    s.xPels = s.yPels = 2835;
    s.clrUsed = used;
    return s;
}

// Masking drops the alpha byte, so opaque red 0xFFFF0000 becomes 0x00FF0000. The table has 256
// entries whatever the input length, matching the clrUsed of 256 that the callers declare.
std::vector<uint32_t> Palette(const std::vector<QRgb> &pal)
{
    std::vector<uint32_t> table(256, 0);
    for (size_t i = 0; i < pal.size() && i < 256; ++i)
        table[i] = pal[i] & 0xFFFFFF;
    return table;
}

pictures::Bytes Rows8(const Indexed &p)
{
    return pictures::Rows8(p.width, p.height, [&](int x, int y) { return p.pixels[size_t(y) * p.width + x]; });
}

} // namespace

std::vector<uint8_t> Bmp8(const Indexed &p)
{
    // The image size starts as 0 because it is known only once the rows are built.
    pictures::BmpSpec s = Header(p.width, p.height, 8, 0, 256);
    s.palette = Palette(p.palette);
    s.pixels = Rows8(p);
    s.sizeImage = uint32_t(s.pixels.size());
    return pictures::MakeBmp(s);
}

std::vector<uint8_t> Bmp24(const QImage &source)
{
    // RGB32 gives one 32-bit QRgb per pixel, which the scan line cast below relies on.
    QImage img = source.convertToFormat(QImage::Format_RGB32);
    pictures::BmpSpec s = Header(img.width(), img.height(), 24, 0, 0);
    s.pixels = pictures::Rows24(img.width(), img.height(), [&](int x, int y) {
        QRgb c = reinterpret_cast<const QRgb *>(img.constScanLine(y))[x];
        return pictures::Rgb{uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c))};
    });
    s.sizeImage = uint32_t(s.pixels.size());
    return pictures::MakeBmp(s);
}

std::vector<uint8_t> Ico(const std::vector<IconImage> &images)
{
    std::vector<pictures::IconImage> entries;
    for (auto &im : images) {
        const Indexed &p = im.colours;
        pictures::Bytes rows = Rows8(p);
        // One mask bit per pixel, rounded up to whole 32-bit words: a width of 48 gives 79 / 32 =
        // 2 words, so 8 bytes.
        uint32_t maskStride = uint32_t(((p.width + 31) / 32) * 4);
        pictures::Bytes b;
        // An icon's header counts the colour rows and the mask rows together, hence the doubled
        // height.
        pictures::PutInfoHeader(b, Header(p.width, p.height * 2, 8, uint32_t(rows.size()) + maskStride * uint32_t(p.height), 256));
        for (uint32_t c : Palette(p.palette))
            pictures::Put32(b, c);
        b.insert(b.end(), rows.begin(), rows.end());
        // The mask is stored bottom row first, while the transparent flags run top-down. The
        // leftmost pixel takes the highest bit of its byte.
        for (int y = p.height - 1; y >= 0; --y) {
            std::vector<uint8_t> row(maskStride, 0);
            for (int x = 0; x < p.width; ++x)
                if (im.transparent[size_t(y) * p.width + x])
                    row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            b.insert(b.end(), row.begin(), row.end());
        }
        entries.push_back({p.width, p.height, 8, std::move(b)});
    }
    return pictures::MakeIco(entries);
}

void WriteFile(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    if (!f)
        throw std::runtime_error("cannot write " + path);
}

} // namespace assetgen
