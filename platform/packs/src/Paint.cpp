/*
 * Turns VCL captions, colours and bitmaps into what Qt can paint. Q sends each colour through
 * PaintRGB first, and TransparentImage gives back a null image for a missing or empty bitmap,
 * which DrawCovering skips. Bevel and the tiling branch save and restore the painter, so their
 * pen, hint and clip do not leak out.
 */
#include "Paint_p.h"

#include <QFontMetrics>

#include "packs/LMD.h"

namespace packs {

TColor PaintRGB(TColor c) {
  if (static_cast<uint32_t>(c) == 0xFFFFFFFFu) return clBlack;
  return ColorToRGB(c);
}

// "&&" becomes one "&" and a last lone "&" stays. The index counts in the output, not in the
// caption: "A&&B&C" gives "A&BC" and 3. The first accelerator wins; -1 means none.
String DisplayCaption(const String &caption, int *accelIndex) {
  String out;
  int accel = -1;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) {
      ++i;
      if (caption[i] != '&' && accel < 0) accel = static_cast<int>(out.size());
    }
    out += caption[i];
  }
  if (accelIndex) *accelIndex = accel;
  return out;
}

}  // namespace packs

namespace packs::detail {

QColor Q(TColor c) {
  TColor rgb = PaintRGB(c);
  // TColor keeps red in its low byte: 0x40A0D0 gives red 0xD0, green 0xA0, blue 0x40.
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

QImage TransparentImage(TBitmap *b) {
  if (!b || b->Empty()) return {};
  QImage img = b->ToImage().convertToFormat(QImage::Format_ARGB32);
  if (img.isNull()) return img;
  // Alpha is masked off here and in the loop, so pixels match on colour alone.
  QRgb key = img.pixel(0, img.height() - 1) & 0xFFFFFF;
  for (int y = 0; y < img.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
  }
  return img;
}

void DrawCovering(QPainter &p, const QRect &r, const QImage &img, int style) {
  if (img.isNull() || r.isEmpty()) return;
  switch (style) {
    case lbsStretch:
      p.drawImage(r, img);
      break;
    case lbsCenter:
      p.drawImage(r.left() + (r.width() - img.width()) / 2, r.top() + (r.height() - img.height()) / 2, img);
      break;
    default:
      p.save();
      // The last tiles may reach past r; the clip cuts them off.
      p.setClipRect(r, Qt::IntersectClip);
      for (int y = r.top(); y < r.bottom() + 1; y += img.height())
        for (int x = r.left(); x < r.right() + 1; x += img.width()) p.drawImage(x, y, img);
      p.restore();
      break;
  }
}

void Bevel(QPainter &p, QRect r, const QColor &light, const QColor &dark, int width) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  for (int i = 0; i < width && r.width() > 1 && r.height() > 1; ++i) {
    p.setPen(light);
    p.drawLine(r.left(), r.top(), r.right() - 1, r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
    p.setPen(dark);
    // Dark lines come last and run full length, so they own the top-right and bottom-left corners.
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    r.adjust(1, 1, -1, -1);
  }
  p.restore();
}

}  // namespace packs::detail

namespace packs::detail {

QFont FittingFont(const QFont &font, const QString &text, int width) {
  if (text.isEmpty() || width <= 0 || QFontMetrics(font).horizontalAdvance(text) <= width) return font;
  QFont narrow = font;
  // The sans serif faces stand in for MS Sans Serif and Arial; their narrow cut keeps the
  // height and style.
  if (font.family().startsWith("Liberation Sans")) narrow.setFamily("Liberation Sans Narrow");
  else narrow.setStretch(QFont::Condensed);
  while (QFontMetrics(narrow).horizontalAdvance(text) > width && narrow.pixelSize() > 8)
    narrow.setPixelSize(narrow.pixelSize() - 1);
  return narrow;
}

}  // namespace packs::detail
