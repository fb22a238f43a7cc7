// The toolkit side of the Graphics unit: colours and fonts for the toolkit, pictures as
// images, and a canvas's surface and painter.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <utility>

#include "vcl/Graphics.h"

namespace vcl::qt {

// What TGraphic::ToImage gives: a QImage under a name the public headers can carry without
// the toolkit. It adds nothing, so it converts to and from QImage freely.
class Image : public QImage {
 public:
  Image() = default;
  Image(QImage image) : QImage(std::move(image)) {}
};

// The colour for the toolkit (system colours resolved, alpha opaque; clNone transparent).
QColor ToQColor(TColor color);
TColor FromQColor(const QColor &color);
// The toolkit's font: Windows face names map to the Liberation faces.
QFont ToQFont(const TFont &font);

// The canvas paints on device from now on: a control's widget during its paint event, or
// an image (until Detach).
void Attach(TCanvas *canvas, QPaintDevice *device);
// The canvas paints through a painter that is already active (not owned; until Detach).
void AttachPainter(TCanvas *canvas, QPainter *painter);
// The canvas's active painter (begun on first use); nullptr when it has no surface (or for
// no canvas).
QPainter *PainterOf(TCanvas *canvas);

}  // namespace vcl::qt
