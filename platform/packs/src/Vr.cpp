/*
 * Paints three LED-style controls in the Low and High colours of a palette: a panel with a dot
 * grid, a bar of blocks and a slider. Setters store a value and invalidate; the Paint methods then
 * work out the geometry afresh from the current size, and do nothing when the canvas has no
 * painter. The bar and the slider keep their position between min and max. In the slider, mouse
 * input and setters alike go through MoveTo, which is where OnChange is raised.
 */
#include "Paint_p.h"
#include "packs/Vr.h"

#include <QImage>
#include <QWidget>

using namespace packs::detail;
using namespace vcl::qt;

// ---------------------------------------------------------------- TVrBlotter

TVrBlotter::TVrBlotter(TComponent *AOwner) : TCustomControl(AOwner) {
  SetColor(clBlack);
  SetBounds(Left(), Top(), 126, 85);
  // It paints every pixel itself, so nothing beneath it is painted first.
  OnWidgetMade(this, [](QWidget *w) {
    w->setAutoFillBackground(false);
    w->setAttribute(Qt::WA_OpaquePaintEvent);
  });
}

void TVrBlotter::SetPalette(const TVrPalette &p) {
  palette_ = p;
  Invalidate();
}

void TVrBlotter::SetBorderWidth(int w) {
  borderWidth_ = std::max(0, w);
  Invalidate();
}

void TVrBlotter::Paint() {
  QPainter *pp = PainterOf(Canvas());
  if (!pp) return;
  QPainter &p = *pp;
  QRect r(0, 0, Width(), Height());
  // Has to cover the whole control: with WA_OpaquePaintEvent set, Qt clears nothing beforehand.
  p.fillRect(r, Q(Color()));
  // A faint dot grid, as the glass of an LED display shows: one tiled fill, so that a repaint
  // of a small part (an LED label on the panel) costs only that part.
  QColor dots = Q(palette_.Low);
  dots.setAlpha(90);
  QImage tile(3, 3, QImage::Format_ARGB32_Premultiplied);
  tile.fill(Qt::transparent);
  tile.setPixelColor(0, 0, dots);
  const int from = borderWidth_ + 2;
  // Built from two corner points, both inclusive. At width 126 and border 2 it spans x = 4 to 123,
  // with dots at 4, 7, 10 and so on.
  const QRect grid(QPoint(from, from), QPoint(r.width() - borderWidth_ - 1, r.height() - borderWidth_ - 1));
  // Not valid when the control is too small to leave room inside the border.
  if (grid.isValid()) {
    const QPointF origin = p.brushOrigin();
    // Ties the tiles to the corner of the grid; the old origin is put back because the painter
    // belongs to the canvas.
    p.setBrushOrigin(from, from);
    p.fillRect(grid, QBrush(tile));
    p.setBrushOrigin(origin);
  }
  QColor low = Q(palette_.Low), high = Q(palette_.High);
  QRect f = r;
  for (int i = 0; i < borderWidth_; ++i) {
    // The innermost line takes the High colour, those outside it the Low one. A border of 1 is
    // therefore a single High line.
    p.setPen(i == borderWidth_ - 1 ? high.darker(160) : low.lighter(130));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle, hence the
    // -1.
    p.drawRect(f.adjusted(0, 0, -1, -1));
    f.adjust(1, 1, -1, -1);
  }
}

// ---------------------------------------------------------------- TVrProgressBar

TVrProgressBar::TVrProgressBar(TComponent *AOwner) : TGraphicControl(AOwner) {
  SetColor(clBlack);
  SetBounds(Left(), Top(), 10, 75);
}

// The limit just set wins and pushes the other along: with 0..100, SetMin(150) gives 150..150 and
// moves the position to 150.
void TVrProgressBar::SetMin(int v) { SetRange(v, std::max(v, max_)); }
void TVrProgressBar::SetMax(int v) { SetRange(std::min(min_, v), v); }

void TVrProgressBar::SetRange(int min, int max) {
  min_ = min;
  max_ = std::max(min, max);
  // Needs min_ <= max_, which the line above ensures; std::clamp is undefined otherwise.
  position_ = std::clamp(position_, min_, max_);
  Invalidate();
}

void TVrProgressBar::SetPosition(int v) {
  v = std::clamp(v, min_, max_);
  if (v == position_) return;
  position_ = v;
  Invalidate();
}

void TVrProgressBar::SetOrientation(TVrOrientation o) {
  orientation_ = o;
  Invalidate();
}

void TVrProgressBar::SetPalette(const TVrPalette &p) {
  palette_ = p;
  Invalidate();
}

int TVrProgressBar::BlockCount() const {
  int length = (orientation_ == voVertical ? Height() : Width()) - 2;
  // The last block has no gap after it, so one spacing is added before dividing. Blocks of 3 with
  // gaps of 1 in a height of 75 give (73 + 1) / 4 = 18. The result is at least 1, even in a tiny
  // control.
  return std::max(1, (length + spacing_) / (blockSize_ + spacing_));
}

int TVrProgressBar::LitBlocks() const {
  if (max_ <= min_) return 0;
  long long n = BlockCount();
  // Rounds down, so the last block lights only at max_. With 18 blocks and 0..100, position 50
  // lights 9 and 99 lights 17. The 64-bit arithmetic keeps wide ranges from overflowing.
  return static_cast<int>((static_cast<long long>(position_) - min_) * n / (static_cast<long long>(max_) - min_));
}

void TVrProgressBar::Paint() {
  QPainter *pp = PainterOf(Canvas());
  if (!pp) return;
  QPainter &p = *pp;
  p.fillRect(QRect(0, 0, Width(), Height()), Q(Color()));
  int n = BlockCount(), lit = LitBlocks();
  QColor on = Q(palette_.High), off = Q(palette_.Low);
  for (int i = 0; i < n; ++i) {
    QRect b;
    // Vertical bars fill from the bottom up, horizontal ones from the left.
    if (orientation_ == voVertical)
      b = QRect(1, Height() - 1 - (i + 1) * blockSize_ - i * spacing_, Width() - 2, blockSize_);
    else
      b = QRect(1 + i * (blockSize_ + spacing_), 1, blockSize_, Height() - 2);
    p.fillRect(b, i < lit ? on : off);
  }
}

// ---------------------------------------------------------------- TVrTracker

TVrTracker::TVrTracker(TComponent *AOwner) : TGraphicControl(AOwner) {
  SetColor(clBlack);
  SetBounds(Left(), Top(), 150, 16);
  // Moves without a button reach OnMouseMove too.
  OnWidgetMade(this, [](QWidget *w) { w->setMouseTracking(true); });
}

void TVrTracker::SetMin(int v) {
  min_ = v;
  // The other limit follows first, since MoveTo clamps between both. MoveTo may raise OnChange
  // here.
  if (max_ < min_) max_ = min_;
  MoveTo(position_);
  // Needed even if the position stayed the same, because the thumb's place depends on the range.
  Invalidate();
}

void TVrTracker::SetMax(int v) {
  max_ = v;
  if (min_ > max_) min_ = max_;
  MoveTo(position_);
  Invalidate();
}

void TVrTracker::SetPosition(int v) { MoveTo(v); }

void TVrTracker::MoveTo(int v) {
  v = std::clamp(v, min_, max_);
  // No change means no event, so a handler that sets the same position again does not recurse.
  if (v == position_) return;
  // Stored before OnChange runs, so the handler reads the new value.
  position_ = v;
  Invalidate();
  Vcl::Guard([&] {
    if (OnChange) OnChange(this);
  });
}

void TVrTracker::SetOrientation(TVrOrientation o) {
  orientation_ = o;
  Invalidate();
}

void TVrTracker::SetPalette(const TVrPalette &p) {
  palette_ = p;
  Invalidate();
}

// Maps a point to a position, with the thumb's middle under the pointer. Vertical trackers count
// from the bottom.
int TVrTracker::PositionAt(int X, int Y) const {
  bool vertical = orientation_ == voVertical;
  int length = (vertical ? Height() : Width()) - ThumbSize;
  if (length <= 0 || max_ <= min_) return min_;
  int along = (vertical ? (Height() - 1 - Y) : X) - ThumbSize / 2;
  along = std::clamp(along, 0, length);
  long long range = static_cast<long long>(max_) - min_;
  // Adding length / 2 rounds to the nearest position. With a travel of 100 pixels and 0..10, 44
  // along gives 490 / 100 = 4 and 47 gives 520 / 100 = 5.
  return static_cast<int>(min_ + (range * along + length / 2) / length);
}

void TVrTracker::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && Enabled()) {
    dragging_ = true;
    MoveTo(PositionAt(X, Y));
  }
  TGraphicControl::MouseDown(Button, Shift, X, Y);
}

void TVrTracker::MouseMove(TShiftState Shift, int X, int Y) {
  // Tests the flag because moves without a button arrive here too.
  if (dragging_) MoveTo(PositionAt(X, Y));
  TGraphicControl::MouseMove(Shift, X, Y);
}

void TVrTracker::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Enabled() is not asked, so a tracker disabled in mid-drag still ends the drag.
  if (Button == mbLeft && dragging_) {
    dragging_ = false;
    MoveTo(PositionAt(X, Y));
  }
  TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TVrTracker::Paint() {
  QPainter *pp = PainterOf(Canvas());
  if (!pp) return;
  QPainter &p = *pp;
  QRect r(0, 0, Width(), Height());
  p.fillRect(r, Q(Color()));
  bool vertical = orientation_ == voVertical;
  int length = (vertical ? Height() : Width()) - ThumbSize;
  int at = max_ > min_ ? static_cast<int>((static_cast<long long>(position_) - min_) * std::max(0, length) /
                                          (static_cast<long long>(max_) - min_))
                       : 0;
  QColor on = Q(palette_.High), off = Q(palette_.Low);
  // LED groove: lit up to the thumb, unlit beyond it.
  for (int i = 0; i + 2 <= std::max(0, length); i += 3) {
    QRect b = vertical ? QRect(r.width() / 2 - 2, r.height() - ThumbSize / 2 - i - 2, 4, 2)
                       : QRect(ThumbSize / 2 + i, r.height() / 2 - 2, 2, 4);
    p.fillRect(b, i < at ? on : off);
  }
  QRect thumb = vertical ? QRect(1, r.height() - ThumbSize - at, r.width() - 2, ThumbSize)
                         : QRect(at, 1, ThumbSize, r.height() - 2);
  // Drawn after the groove so that the thumb covers it.
  p.fillRect(thumb, off.lighter(180));
  Bevel(p, thumb, on, off, 1);
}
