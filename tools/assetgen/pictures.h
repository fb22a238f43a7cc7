#pragma once
#include <QImage>

namespace assetgen {

QImage Wood(int width, int height, unsigned seed);
QImage GoldWeave(int size);
QImage Splash(int width, int height);
QImage Logo(int width, int height, QRgb key);
QImage LedGlyph(int kind, int size); // 0 previous, 1 play, 2 stop, 3 next
QImage TrayDesign(int kind, int size, QRgb key); // 1..5
QImage MainIcon(int size);      // ARGB
QImage UninstallIcon(int size); // ARGB

} // namespace assetgen
