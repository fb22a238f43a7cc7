/*
 * Paints a panel filled by brush or bitmap, a backdrop that fills its owner, and a progress bar.
 * Setters store a value and ask for a repaint; what is shown is decided in Paint from the current
 * fields, so properties can be set in any order. Both fills swap an unwanted bitmap for an empty
 * one, never for null, and show a plain colour when a bitmap is called for but empty. The progress
 * bar keeps its limits and value as given and clamps only when it works out how much to light.
 */
#include <QWidget>

#include "Paint_p.h"
#include "packs/LMD.h"

using namespace packs::detail;
using namespace vcl::qt;

namespace {

Qt::BrushStyle QtBrush(TBrushStyle s) {
  switch (s) {
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;
    case bsBDiagonal: return Qt::BDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    case bsClear: return Qt::NoBrush;
    // Solid is the answer for bsSolid and for styles not listed above.
    default: return Qt::SolidPattern;
  }
}

}  // namespace

// ---------------------------------------------------------------- TLMDPanelFill

TLMDPanelFill::TLMDPanelFill(TComponent *AOwner) : TCustomControl(AOwner), fill_(std::make_unique<TBitmap>()) {
  SetBounds(Left(), Top(), 185, 41);
  // The panel paints its own fill; with a clear brush the parent must show through.
  OnWidgetMade(this, [](QWidget *w) { w->setAutoFillBackground(false); });
}

TLMDPanelFill::~TLMDPanelFill() = default;

void TLMDPanelFill::SetFillBitmap(TBitmap *b) {
  if (b && !b->Empty())
    fill_->Assign(b);
  else
    fill_ = std::make_unique<TBitmap>();
  Invalidate();
}

void TLMDPanelFill::SetBitmapStyle(TLMDBitmapStyle s) {
  bitmapStyle_ = s;
  Invalidate();
}

void TLMDPanelFill::SetFillStyle(TLMDFillStyle s) {
  fillStyle_ = s;
  Invalidate();
}

void TLMDPanelFill::SetBrushStyle(TBrushStyle s) {
  brushStyle_ = s;
  Invalidate();
}

void TLMDPanelFill::SetBevelOuter(TBevelCut b) {
  bevelOuter_ = b;
  Invalidate();
}

void TLMDPanelFill::SetBevelWidth(int w) {
  bevelWidth_ = std::max(0, w);
  Invalidate();
}

void TLMDPanelFill::SetAlignment(TAlignment a) {
  alignment_ = a;
  Invalidate();
}

void TLMDPanelFill::Paint() {
  QPainter *pp = PainterOf(Canvas());
  if (!pp) return;
  QPainter &p = *pp;
  p.save();
  QRect r(0, 0, Width(), Height());
  // There are three outcomes: the bitmap, a colour or pattern, or nothing at all when the brush is
  // clear.
  if (fillStyle_ == lfsBitmap && !fill_->Empty()) {
    DrawCovering(p, r, fill_->ToImage(), bitmapStyle_);
  } else if (fillStyle_ == lfsBitmap || brushStyle_ != bsClear) {
    // A bitmap fill without a bitmap shows the colour, as a solid brush would.
    Qt::BrushStyle style = fillStyle_ == lfsBitmap ? Qt::SolidPattern : QtBrush(brushStyle_);
    // A pattern brush paints only its lines and leaves the gaps untouched, so the face colour has
    // to go down first.
    if (style != Qt::SolidPattern) p.fillRect(r, Q(clBtnFace));
    p.fillRect(r, QBrush(Q(Color()), style));
  }
  // Both edges are translucent, so the fill shows through the bevel.
  if (bevelOuter_ == bvRaised) Bevel(p, r, QColor(255, 255, 255, 170), QColor(0, 0, 0, 170), bevelWidth_);
  if (bevelOuter_ == bvLowered) Bevel(p, r, QColor(0, 0, 0, 170), QColor(255, 255, 255, 170), bevelWidth_);
  String text = Caption();
  if (!text.empty()) {
    p.setFont(ToQFont(*Font()));
    p.setPen(Q(Font()->Color()));
    int flags = Qt::AlignVCenter | Qt::TextShowMnemonic;
    flags |= alignment_ == taLeftJustify ? Qt::AlignLeft : alignment_ == taRightJustify ? Qt::AlignRight : Qt::AlignHCenter;
    // The caption keeps clear of the bevel's width even when no bevel is drawn, so switching the
    // bevel on or off does not move the text.
    int inset = bevelWidth_ + 2;
    p.drawText(r.adjusted(inset, 0, -inset, 0), flags, QString::fromStdString(text));
  }
  p.restore();
}

// ---------------------------------------------------------------- TLMDFormFill

TLMDFormFill::TLMDFormFill(TComponent *AOwner) : TGraphicControl(AOwner), fill_(std::make_unique<TBitmap>()) {
  // An owner that can hold controls also becomes the parent. The parent comes first because
  // alignment and stacking order are relative to it; sent to the back, the fill lies behind its
  // siblings.
  if (auto *form = dynamic_cast<TWinControl *>(AOwner)) {
    SetParent(form);
    SetAlign(alClient);
    SendToBack();
  }
  // The fill covers the whole client area, so without this it would take the mouse events meant
  // for the parent.
  OnWidgetMade(this, [](QWidget *w) { w->setAttribute(Qt::WA_TransparentForMouseEvents); });
}

TLMDFormFill::~TLMDFormFill() = default;

void TLMDFormFill::SetFillBitmap(TBitmap *b) {
  if (b && !b->Empty())
    fill_->Assign(b);
  else
    fill_ = std::make_unique<TBitmap>();
  Invalidate();
}

void TLMDFormFill::SetBitmapStyle(TLMDBitmapStyle s) {
  bitmapStyle_ = s;
  Invalidate();
}

void TLMDFormFill::Paint() {
  QPainter *p = PainterOf(Canvas());
  if (!p) return;
  QRect r(0, 0, Width(), Height());
  if (fill_->Empty())
    p->fillRect(r, Q(Parent() ? Parent()->Color() : Color()));
  else
    DrawCovering(*p, r, fill_->ToImage(), bitmapStyle_);
}

// ---------------------------------------------------------------- TLMDProgress

TLMDProgress::TLMDProgress(TComponent *AOwner) : TGraphicControl(AOwner) {
  SetBounds(Left(), Top(), 150, 16);
  SetColor(clBlack);
}

void TLMDProgress::SetMinValue(int v) {
  min_ = v;
  Invalidate();
}

void TLMDProgress::SetMaxValue(int v) {
  max_ = v;
  Invalidate();
}

void TLMDProgress::SetUserValue(int v) {
  // Progress is often reported many times with the same number; an unchanged value costs no
  // repaint.
  if (v == value_) return;
  value_ = v;
  Invalidate();
}

// Rounds down, so 100 is reached only at the maximum: with limits 0 and 200, a value of 50 gives
// 25 and 199 gives 99.
int TLMDProgress::Percent() const {
  // An empty or reversed range would divide by zero or hand std::clamp its limits in the wrong
  // order, so it counts as no progress.
  if (max_ <= min_) return 0;
  long long v = std::clamp(value_, min_, max_);
  // Widened to 64 bits because both the difference of two ints and the product with 100 can exceed
  // an int.
  return static_cast<int>((v - min_) * 100 / (static_cast<long long>(max_) - min_));
}

void TLMDProgress::SetStyle(TLMDProgressStyle s) {
  style_ = s;
  Invalidate();
}

void TLMDProgress::SetBarCount(int n) {
  // At least one bar, since Paint divides by the count.
  barCount_ = std::max(1, n);
  Invalidate();
}

void TLMDProgress::SetBarColor(TColor c) {
  barColor_ = c;
  Invalidate();
}

int TLMDProgress::LitBars() const {
  if (max_ <= min_) return 0;
  long long v = std::clamp(value_, min_, max_);
  // A bar lights only once its whole share is reached: of 20 bars over 0 to 100, a value of 49
  // lights 49 * 20 / 100 = 9.
  return static_cast<int>((v - min_) * barCount_ / (static_cast<long long>(max_) - min_));
}

void TLMDProgress::Paint() {
  QPainter *pp = PainterOf(Canvas());
  if (!pp) return;
  QPainter &p = *pp;
  QRect r(0, 0, Width(), Height());
  p.fillRect(r, Q(Color()));
  Bevel(p, r, QColor(0, 0, 0, 150), QColor(255, 255, 255, 150), 1);
  QRect in = r.adjusted(2, 2, -2, -2);
  // Nothing is left inside the frame on a very small control, and the sizes below would be zero or
  // negative.
  if (in.isEmpty()) return;
  QColor bar = Q(barColor_);
  if (style_ == lpsBar) {
    // The continuous bar moves in whole percents: 33 percent of 146 pixels is 48.
    int w = Percent() * in.width() / 100;
    p.fillRect(QRect(in.left(), in.top(), w, in.height()), bar);
    return;
  }
  // Small bars with one-pixel gaps; lit bars get a lighter top edge.
  int gap = 1;
  // The width stays fractional so that rounding does not add up along the row. Ten bars in 146
  // pixels are 13.7 wide; the first covers 0 to 13 and the second 14 to 28, so the widths differ
  // by a pixel but the last bar still ends at the edge.
  double each = (in.width() - gap * (barCount_ - 1)) / double(barCount_);
  int lit = LitBars();
  for (int i = 0; i < lit; ++i) {
    int x0 = in.left() + int(i * (each + gap));
    int x1 = in.left() + int(i * (each + gap) + each);
    // With more bars than pixels the width would round to zero; a bar is always at least one pixel
    // wide.
    QRect b(x0, in.top(), std::max(1, x1 - x0), in.height());
    p.fillRect(b, bar);
    p.fillRect(QRect(b.left(), b.top(), b.width(), 1), bar.lighter(150));
  }
}
