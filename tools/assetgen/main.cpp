// Draws the program pictures and writes them as the BMP and ICO files under assets/.
// Usage: assetgen OUTPUT_DIR [PREVIEW_DIR]   (PREVIEW_DIR gets PNG copies to look at)
#include "pictures.h"
#include "quantize.h"
#include "writers.h"

#include <QGuiApplication>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

using namespace assetgen;

namespace {

// Set once in main before the first save; an empty preview turns off the PNG copies.
std::string out, preview;

// The PNG copy is made from the indexed result instead of img, so it shows what the palette and
// dithering did to the picture.
void Save8(const std::string &name, const QImage &img, const std::vector<QRgb> &exact = {}, bool dither = true)
{
    Indexed ix = Quantize(img, 256, exact, dither);
    WriteFile(out + "/" + name + ".bmp", Bmp8(ix));
    if (!preview.empty())
        ToImage(ix).save(QString::fromStdString(preview + "/" + name + ".png"));
}

// Skips Quantize, so the logo's key colour is not exposed to palette rounding.
void Save24(const std::string &name, const QImage &img)
{
    WriteFile(out + "/" + name + ".bmp", Bmp24(img));
    if (!preview.empty())
        img.save(QString::fromStdString(preview + "/" + name + ".png"));
}

IconImage IconFrom(const QImage &argb)
{
    IconImage im;
    // Flatten semi-transparent edges onto mid grey so they read on any desktop.
    QImage flat(argb.size(), QImage::Format_RGB32);
    im.transparent.resize(size_t(argb.width()) * argb.height());
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            QRgb c = argb.pixel(x, y);
            int a = qAlpha(c);
            // The mask holds only yes or no per pixel, so alpha is cut at 96: 95 becomes a hole,
            // 96 is kept and blended.
            im.transparent[size_t(y) * argb.width() + x] = a < 96;
            // Example: v 200 at alpha 128 gives (200 * 128 + 150 * 127) / 255 = 175; alpha 255
            // returns v unchanged.
            auto blend = [a](int v) { return (v * a + 150 * (255 - a)) / 255; };
            // Holes are black because an icon's colours are XORed onto the desktop where the mask
            // is set, and only zero leaves the desktop as it is.
            flat.setPixel(x, y, a < 96 ? qRgb(0, 0, 0) : qRgb(blend(qRed(c)), blend(qGreen(c)), blend(qBlue(c))));
        }
    im.colours = Quantize(flat, 256, {qRgb(0, 0, 0)}, false);
    return im;
}

void SaveIco(const std::string &name, QImage (*draw)(int))
{
    // Each size is drawn afresh, so the 16 pixel icon gets its own line widths instead of shrunken
    // ones.
    std::vector<IconImage> images{IconFrom(draw(32)), IconFrom(draw(16))};
    WriteFile(out + "/" + name + ".ico", Ico(images));
    if (!preview.empty())
        draw(32).save(QString::fromStdString(preview + "/" + name + ".png"));
}

// All small pictures enlarged four times on one sheet, to judge them side by side.
void WriteSheet()
{
    // Must match names saved by main, since the pictures are read back from the preview PNGs.
    const char *names[] = {"skin_button", "led_previous", "led_play", "led_stop", "led_next", "tray1", "tray2",
                           "tray3", "tray4", "tray5", "tessivar", "uninstall"};
    // 2576 pixels wide, more than the roughly 1520 the twelve pictures take; the copy below cuts
    // the sheet at the final x.
    QImage sheet(12 * 4 * 36 / 1 / 3 + 2000, 320, QImage::Format_RGB32);
    sheet.fill(qRgb(90, 90, 110));
    QPainter p(&sheet);
    int x = 8;
    for (const char *n : names) {
        QImage img(QString::fromStdString(preview + "/" + n + ".png"));
        QImage big = img.scaled(img.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        p.drawImage(x, 8, big);
        x += big.width() + 8;
    }
    p.end();
    sheet.copy(0, 0, x, 310).save(QString::fromStdString(preview + "/sheet.png"));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: assetgen OUTPUT_DIR [PREVIEW_DIR]\n");
        return 2;
    }
    // Must come before QGuiApplication, which picks its platform plugin on construction; the 0
    // keeps a value already set by the user.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    out = argv[1];
    if (argc > 2)
        preview = argv[2];
    try {
        Save8("splash", Splash(554, 313));
        Save24("logo", Logo(293, 216, qRgb(32, 18, 9)));
        Save8("skin_background", Wood(632, 230, 1999));
        Save8("skin_button", GoldWeave(73));
        // The index is the kind LedGlyph expects, so the order must stay.
        const char *leds[] = {"led_previous", "led_play", "led_stop", "led_next"};
        for (int i = 0; i < 4; ++i)
            Save8(leds[i], LedGlyph(i, 18), {qRgb(0, 0, 0)}, false);
        for (int i = 1; i <= 5; ++i)
            Save8("tray" + std::to_string(i), TrayDesign(i, 29, qRgb(192, 192, 192)), {qRgb(192, 192, 192)}, false);
        Save8("uninstall_background", Wood(407, 78, 3101));
        SaveIco("tessivar", MainIcon);
        SaveIco("uninstall", UninstallIcon);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }
    if (!preview.empty()) {
        WriteSheet();
        // The splash as the program shows it: the logo laid over it, its key colour clear.
        QImage splash(QString::fromStdString(preview + "/splash.png"));
        QImage logo = QImage(QString::fromStdString(preview + "/logo.png")).convertToFormat(QImage::Format_ARGB32);
        // Logo fills the picture with the key and draws nothing in this corner. Only exact matches
        // are cleared, so antialiased edges keep their blend with the key.
        QRgb key = logo.pixel(0, logo.height() - 1);
        for (int y = 0; y < logo.height(); ++y)
            for (int x = 0; x < logo.width(); ++x)
                if (logo.pixel(x, y) == key)
                    logo.setPixel(x, y, 0);
        QPainter p(&splash);
        p.drawImage(141, 13, logo);
        p.end();
        splash.save(QString::fromStdString(preview + "/splash_with_logo.png"));
    }
    std::printf("pictures written to %s\n", out.c_str());
    return 0;
}
