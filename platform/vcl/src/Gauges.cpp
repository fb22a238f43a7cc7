/*
 * Draws a progress gauge as text, bar, pie or needle on the canvas of a graphic control. The
 * setters keep the progress between minimum and maximum and ask for a repaint, and Paint works out
 * the filled share from these values each time.
 */
#include "vcl/Gauges.h"

#include <QPainter>
#include <QRegion>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "Controls_p.h"

using namespace Vcl::detail;
using namespace vcl::qt;

TGauge::TGauge(TComponent *AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 100, 100); }

void TGauge::SetKind(TGaugeKind k) { kind_ = k; Invalidate(); }

void TGauge::SetMinValue(int v) {
  minValue_ = v;
  // The new limit pushes the other one along, so the minimum never exceeds the maximum, which
  // std::clamp in SetProgress requires. The progress is then fitted to the new range.
  if (maxValue_ < v) maxValue_ = v;
  SetProgress(progress_);
  Invalidate();
}

void TGauge::SetMaxValue(int v) {
  maxValue_ = v;
  if (minValue_ > v) minValue_ = v;
  SetProgress(progress_);
  Invalidate();
}

void TGauge::SetProgress(int v) {
  v = std::clamp(v, minValue_, maxValue_);
  if (v == progress_) return;
  progress_ = v;
  Invalidate();
}

int TGauge::PercentDone() const {
  if (maxValue_ == minValue_) return 0;
  // Multiplied in 64 bits, because a distance above about 21 million times 100 would overflow an
  // int. The result is cut, not rounded: 2 of 3 gives 66.
  return static_cast<int>((static_cast<int64_t>(progress_ - minValue_) * 100) / (maxValue_ - minValue_));
}

void TGauge::SetForeColor(TColor c) { foreColor_ = c; Invalidate(); }
void TGauge::SetBackColor(TColor c) { backColor_ = c; Invalidate(); }
void TGauge::SetShowText(bool s) { showText_ = s; Invalidate(); }
void TGauge::SetBorderStyle(TBorderStyle b) { borderStyle_ = b; Invalidate(); }

void TGauge::Paint() {
  QPainter *p = PainterOf(Canvas());
  if (!p) return;
  QRect r(0, 0, Width(), Height());
  if (borderStyle_ == bsSingle) {
    p->setPen(ToQColor(clBlack));
    p->drawRect(r.adjusted(0, 0, -1, -1));
    r.adjust(1, 1, -1, -1);
  }
  // An empty range counts as nothing done, which also avoids dividing by zero.
  double frac = maxValue_ == minValue_ ? 0.0 : static_cast<double>(progress_ - minValue_) / (maxValue_ - minValue_);
  QColor fore = ToQColor(foreColor_), back = ToQColor(backColor_);
  QRect filled;  // the part of a bar in the fore colour
  switch (kind_) {
    case gkText: p->fillRect(r, back); break;
    case gkHorizontalBar: {
      p->fillRect(r, back);
      QRect bar = r;
      bar.setWidth(static_cast<int>(std::lround(r.width() * frac)));
      p->fillRect(bar, fore);
      filled = bar;
      break;
    }
    case gkVerticalBar: {
      p->fillRect(r, back);
      int h = static_cast<int>(std::lround(r.height() * frac));
      // QRect's bottom is the last row inside, hence the + 1; the bar grows upwards from there.
      filled = QRect(r.left(), r.bottom() + 1 - h, r.width(), h);
      p->fillRect(filled, fore);
      break;
    }
    case gkPie:
    case gkNeedle: {
      p->fillRect(r, ToQColor(Color()));
      p->setRenderHint(QPainter::Antialiasing);
      p->setBrush(back);
      p->setPen(ToQColor(clBlack));
      if (kind_ == gkPie) {
        p->drawEllipse(r.adjusted(0, 0, -1, -1));
        p->setBrush(fore);
        // Qt counts in sixteenths of a degree, anticlockwise from three o'clock. The pie starts at
        // twelve and a negative span runs clockwise: a quarter done is -1440.
        p->drawPie(r.adjusted(0, 0, -1, -1), 90 * 16, -static_cast<int>(frac * 360 * 16));
      } else {
        // Twice as high as the gauge, so the upper half of the ellipse fills it.
        QRect half(r.left(), r.top(), r.width() - 1, 2 * r.height() - 1);
        p->drawPie(half, 0, 180 * 16);
        QPointF c(r.left() + r.width() / 2.0, r.bottom());
        // Runs from pi (left) at 0 through straight up at one half to 0 (right) when full.
        double a = M_PI * (1.0 - frac);
        p->setPen(QPen(fore, 2));
        p->drawLine(c, QPointF(c.x() + std::cos(a) * r.width() / 2.0, c.y() - std::sin(a) * r.height()));
      }
      break;
    }
  }
  if (showText_) {
    p->setFont(ToQFont(*Font()));
    QString text = QString::number(PercentDone()) + "%";
    // Readable over both parts of a bar: in the back colour where the bar is filled, in the
    // fore colour elsewhere (inverting the pixels smears the smoothed letters).
    p->save();
    // For text, pie and needle nothing is marked as filled, so this is the whole area and the text
    // is drawn once.
    QRegion rest = QRegion(r).subtracted(QRegion(filled));
    p->setClipRegion(rest);
    p->setPen(kind_ == gkPie || kind_ == gkNeedle ? ToQColor(Font()->Color()) : fore);
    p->drawText(r, Qt::AlignCenter, text);
    if (!filled.isEmpty()) {
      p->setClipRect(filled);
      p->setPen(back);
      p->drawText(r, Qt::AlignCenter, text);
    }
    p->restore();
  }
}
