// Probes for rendered pictures: what a control must have drawn at a known place.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <cstdlib>
#include <ostream>
#include <string>

namespace pixels {

inline std::string Describe(const QColor &c) {
  return "(" + std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue()) + ")";
}

inline bool Near(const QColor &a, const QColor &b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// The pixel at (x, y) is `want`, each channel within `tolerance`.
inline ::testing::AssertionResult PixelIs(const QImage &image, int x, int y, const QColor &want, int tolerance = 0) {
  if (!image.valid(x, y))
    return ::testing::AssertionFailure() << "(" << x << "," << y << ") lies outside the " << image.width() << " x "
                                         << image.height() << " picture";
  const QColor got = image.pixelColor(x, y);
  if (Near(got, want, tolerance)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << Describe(got) << ", not "
                                       << Describe(want);
}

// How many pixels inside `box` are `color` (within `tolerance`).
inline int CountOf(const QImage &image, const QRect &box, const QColor &color, int tolerance = 0) {
  int n = 0;
  const QRect in = box.intersected(image.rect());
  for (int y = in.top(); y <= in.bottom(); ++y)
    for (int x = in.left(); x <= in.right(); ++x) n += Near(image.pixelColor(x, y), color, tolerance);
  return n;
}

// The colour a bitmap tiled from the origin shows at (x, y).
inline QColor TileAt(const QImage &tile, int x, int y) { return tile.pixelColor(x % tile.width(), y % tile.height()); }

// The colour a bitmap stretched over a width x height area shows at (x, y) of it, as a painter
// without smoothing samples it (the nearest source pixel).
inline QColor StretchAt(const QImage &image, int x, int y, int width, int height) {
  return image.pixelColor(int((x + 0.5) * image.width() / width), int((y + 0.5) * image.height() / height));
}

// `c` seen through black of opacity `alpha` (0 to 255), as a dark overlay leaves it.
inline QColor UnderBlack(const QColor &c, int alpha) {
  auto f = [alpha](int v) { return v * (255 - alpha) / 255; };
  return QColor(f(c.red()), f(c.green()), f(c.blue()));
}

}  // namespace pixels

// Failure messages show a colour as (r,g,b), not as the bytes of the object.
inline void PrintTo(const QColor &c, std::ostream *os) { *os << pixels::Describe(c); }
