// What the picture classes share: reading and writing their data, copying a held bitmap,
// and painting their image onto a canvas; and what a canvas paints on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "vcl/Graphics.h"
#include "vcl/qt/Graphics.h"

namespace vcl::detail {

// A canvas's surface: the device it paints on and the painter on it.
struct CanvasSurface {
  QPaintDevice *device = nullptr;
  std::unique_ptr<QPainter> painter;  // begun by the canvas on first use
  QPainter *external = nullptr;       // an active painter handed over (not owned)
  // A bitmap's canvas reads the bitmap's image, brought up to date first.
  std::function<QImage *()> readImage;
  // A bitmap's canvas reads one pixel from the bitmap itself while it has no image yet
  // (0x00RRGGBB; nothing outside the picture).
  std::function<std::optional<uint32_t>(int x, int y)> readPixel;

  // The image behind the canvas, for reading pixels; nullptr when it has none.
  QImage *Image() const {
    if (readImage) return readImage();
    if (device && device->devType() == QInternal::Image) return static_cast<QImage *>(device);
    return nullptr;
  }

  static CanvasSurface &Of(const TCanvas *canvas) { return *canvas->surface_; }
  // The painter, begun on the device when there is none yet (after the canvas's Changing).
  static QPainter *Painter(TCanvas *canvas);
};

// The rest of stream, or nothing (the stream untouched) when its length is outside
// [least, most].
std::optional<std::vector<uint8_t>> ReadRest(TStream *stream, int64_t least, int64_t most);
void WriteAll(TStream *stream, const std::vector<uint8_t> &data);

// A copy of a picture's decoded bitmap (nullptr for none).
std::unique_ptr<TBitmap> CopyBitmap(TBitmap *bitmap);

// The height of a line of the font's text, its leading included, from the font's measures
// alone: no font is looked up or loaded.
int CellHeight(const TFont &font);

// Paints image scaled into r; nothing when the canvas has no surface.
void DrawImage(TCanvas *canvas, const TRect &r, const QImage &image);

}  // namespace vcl::detail
