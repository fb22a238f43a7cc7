// What the picture classes share: reading and writing their data, copying a held bitmap,
// and painting their image onto a canvas.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "vcl/Graphics.h"

class QImage;

namespace vcl::detail {

// The rest of stream, or nothing (the stream untouched) when its length is outside
// [least, most].
std::optional<std::vector<uint8_t>> ReadRest(TStream *stream, int64_t least, int64_t most);
void WriteAll(TStream *stream, const std::vector<uint8_t> &data);

// A copy of a picture's decoded bitmap (nullptr for none).
std::unique_ptr<TBitmap> CopyBitmap(TBitmap *bitmap);

// Paints image scaled into r; nothing when the canvas has no surface.
void DrawImage(TCanvas *canvas, const TRect &r, const QImage &image);

}  // namespace vcl::detail
