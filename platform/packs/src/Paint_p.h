// Drawing helpers shared by the pack controls.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>

#include "vcl/Graphics.h"

namespace packs::detail {

QColor Q(TColor c);
// The bitmap as an image with its transparent colour (the bottom-left pixel) cleared.
QImage TransparentImage(TBitmap *b);
// Covers r with the image: stretched, tiled from r's corner or centred.
void DrawCovering(QPainter &p, const QRect &r, const QImage &img, int style);
// A bevel of `width` lines: light on the top and left, dark on the bottom and right.
void Bevel(QPainter &p, QRect r, const QColor &light, const QColor &dark, int width);
// The painter of a control's canvas during Paint (nullptr outside a paint).
QPainter *PainterOf(TCanvas *canvas);

}  // namespace packs::detail
