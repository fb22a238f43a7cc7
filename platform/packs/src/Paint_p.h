// Drawing helpers shared by the pack controls.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>

#include "vcl/Graphics.h"
#include "vcl/qt/Controls.h"
#include "vcl/qt/Graphics.h"

namespace packs::detail {

QColor Q(TColor c);
// The bitmap as an image with its transparent colour (the bottom-left pixel) cleared.
QImage TransparentImage(TBitmap *b);
// Covers r with the image: stretched, tiled from r's corner or centred.
void DrawCovering(QPainter &p, const QRect &r, const QImage &img, int style);
// A bevel of `width` lines: light on the top and left, dark on the bottom and right.
void Bevel(QPainter &p, QRect r, const QColor &light, const QColor &dark, int width);
// The font for a caption that must fit in width pixels: the font itself when it fits, else
// the narrow substitute of its family, else that one smaller (not below 8 pixels), so that
// no designed caption is cut.
QFont FittingFont(const QFont &font, const QString &text, int width);

}  // namespace packs::detail
