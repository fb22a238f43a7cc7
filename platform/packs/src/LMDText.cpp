/*
 * Draws a seven-segment display, text that scrolls upward, and a label that can open an address
 * when clicked. The display and the label size themselves from their caption, so a new caption
 * passes through Fit, which resizes if automatic sizing is on and then repaints. The scroller
 * stores no pixel offset: its timer advances position_, and Paint works out the top of the text
 * from that, the control's height and the number of lines.
 */
#include <QWidget>

#include "Paint_p.h"
#include "packs/LMD.h"
#include "vcl/ExtCtrls.h"
#include "win/shellapi.h"
#include "win/winuser.h"

using namespace packs::detail;
using namespace vcl::qt;

// ---------------------------------------------------------------- TLMDLEDLabel

TLMDLEDLabel::TLMDLEDLabel(TComponent *AOwner) : TGraphicControl(AOwner) {
  SetColor(clBlack);
  Fit();
}

// The value 0x06 for '1' has bits 1 and 2 set, which are b and c. Case is ignored; B and D use the
// lower-case shapes, since as capitals they would look like 8 and 0. An unknown character lights
// nothing but still takes up a full cell.
uint8_t TLMDLEDLabel::Segments(char c) {
  // Bits: 0 a (top), 1 b (upper right), 2 c (lower right), 3 d (bottom), 4 e (lower left),
  // 5 f (upper left), 6 g (middle).
  switch (std::toupper(static_cast<unsigned char>(c))) {
    case '0': case 'O': return 0x3F;
    case '1': return 0x06;
    case '2': return 0x5B;
    case '3': return 0x4F;
    case '4': return 0x66;
    case '5': case 'S': return 0x6D;
    case '6': return 0x7D;
    case '7': return 0x07;
    case '8': return 0x7F;
    case '9': return 0x6F;
    case 'A': return 0x77;
    case 'B': return 0x7C;
    case 'C': return 0x39;
    case 'D': return 0x5E;
    case 'E': return 0x79;
    case 'F': return 0x71;
    case 'H': return 0x76;
    case 'L': return 0x38;
    case 'P': return 0x73;
    case 'U': return 0x3E;
    case '-': return 0x40;
    case '_': return 0x08;
    default: return 0;
  }
}

// A third of the shorter segment side, so segments of 10 by 12 are 3 thick; it never falls below
// 1.
int TLMDLEDLabel::Thickness() const { return std::max(1, std::min(segW_, segH_) / 3); }

int TLMDLEDLabel::CharWidth(char c) const {
  // Colon and point take a narrow cell: at thickness 3 they need 6 pixels, where a digit with 10
  // pixel segments needs 16.
  if (c == ':' || c == '.') return Thickness() * 2;
  return segW_ + 2 * Thickness();
}

int TLMDLEDLabel::TextWidth() const {
  String text = Caption();
  int w = 0;
  // Spacing goes between characters only, not after the last. With those sizes and a spacing of 2,
  // "12:30" is 64 + 6 + 8 = 78, and the 4 added below makes a margin of 2 on each side, where
  // Paint starts.
  for (size_t i = 0; i < text.size(); ++i) w += CharWidth(text[i]) + (i + 1 < text.size() ? spacing_ : 0);
  return w + 4;
}

// Two vertical segments and three horizontal ones, plus the margin: 24 + 9 + 4 = 37 for segments
// 12 high and 3 thick.
int TLMDLEDLabel::TextHeight() const { return 2 * segH_ + 3 * Thickness() + 4; }

void TLMDLEDLabel::Fit() {
  if (autoSize_) SetBounds(Left(), Top(), TextWidth(), TextHeight());
  Invalidate();
}

void TLMDLEDLabel::TextChanged() { Fit(); }

void TLMDLEDLabel::SetSegmentSize(int width, int height) {
  segW_ = std::max(2, width);
  segH_ = std::max(2, height);
  Fit();
}

void TLMDLEDLabel::SetSpacing(int s) {
  spacing_ = std::max(0, s);
  Fit();
}

void TLMDLEDLabel::SetActiveColor(TColor c) {
  on_ = c;
  Invalidate();
}

void TLMDLEDLabel::SetInactiveColor(TColor c) {
  off_ = c;
  Invalidate();
}

void TLMDLEDLabel::SetAutoSize(bool a) {
  autoSize_ = a;
  Fit();
}

void TLMDLEDLabel::Paint() {
  QPainter *pp = PainterOf(Canvas());
  if (!pp) return;
  QPainter &p = *pp;
  p.fillRect(QRect(0, 0, Width(), Height()), Q(Color()));
  int t = Thickness();
  QColor on = Q(on_), off = Q(off_);
  String text = Caption();
  // Centres the digits vertically, which matters when the height was set by hand and not by Fit.
  int x = 2, top = (Height() - (2 * segH_ + 3 * t)) / 2;
  for (char c : text) {
    if (c == ':' || c == '.') {
      p.setPen(Qt::NoPen);
      p.setBrush(on);
      // The colon's dots sit halfway down the upper and the lower vertical segments.
      if (c == ':') p.drawRect(x + t / 2, top + t + segH_ / 2, t, t);
      if (c == ':') p.drawRect(x + t / 2, top + 2 * t + segH_ + segH_ / 2, t, t);
      if (c == '.') p.drawRect(x + t / 2, top + 2 * segH_ + 2 * t, t, t);
      x += CharWidth(c) + spacing_;
      continue;
    }
    uint8_t lit = Segments(c);
    // Horizontal segments a, g, d and vertical f, b, e, c, each with bevelled ends.
    const QRect seg[7] = {
        QRect(x + t, top, segW_, t),                          // a
        QRect(x + t + segW_, top + t, t, segH_),              // b
        QRect(x + t + segW_, top + 2 * t + segH_, t, segH_),  // c
        QRect(x + t, top + 2 * t + 2 * segH_, segW_, t),      // d
        QRect(x, top + 2 * t + segH_, t, segH_),              // e
        QRect(x, top + t, t, segH_),                          // f
        QRect(x + t, top + t + segH_, segW_, t),              // g
    };
    // Bit i of the mask belongs to seg[i], so the order of the rectangles must match the bits in
    // Segments. Unlit segments are drawn too, in the inactive colour.
    for (int i = 0; i < 7; ++i) p.fillRect(seg[i], (lit >> i) & 1 ? on : off);
    x += CharWidth(c) + spacing_;
  }
}

// ---------------------------------------------------------------- TLMDScrollText

TLMDScrollText::TLMDScrollText(TComponent *AOwner)
    : TGraphicControl(AOwner), lines_(std::make_unique<TStringList>()) {
  SetBounds(Left(), Top(), 200, 100);
  SetColor(clBlack);
  Font()->SetColor(clWhite);
  // Lines edited in place, without SetLines, also lead to a repaint.
  lines_->OnChange = [this](TObject *) { Invalidate(); };
  // The timer is owned by this component, which frees it on destruction.
  timer_ = new TTimer(this);
  timer_->SetEnabled(false);
  timer_->SetInterval(static_cast<unsigned>(interval_));
  timer_->OnTimer = [this](TObject *) { Tick(); };
}

TLMDScrollText::~TLMDScrollText() = default;

void TLMDScrollText::SetLines(TStrings *s) {
  if (s) lines_->Assign(s);
}

void TLMDScrollText::SetInterval(int ms) {
  interval_ = std::max(1, ms);
  timer_->SetInterval(static_cast<unsigned>(interval_));
}

void TLMDScrollText::SetSteps(int n) {
  steps_ = std::max(1, n);
  // Fewer steps can leave the position past the end; it must stay below steps_.
  if (position_ >= steps_) position_ = 0;
  Invalidate();
}

// Stopping only halts the timer. The position is kept, so scrolling resumes where it left off.
void TLMDScrollText::SetActive(bool a) {
  if (a == active_) return;
  active_ = a;
  timer_->SetEnabled(a);
}

void TLMDScrollText::SetAlignment(TAlignment a) {
  alignment_ = a;
  Invalidate();
}

void TLMDScrollText::SetPosition(int p) {
  // The remainder of a negative number is negative in C++, so the step count is added and the
  // remainder taken again: with 100 steps, -1 becomes 99 and 100 becomes 0. Since steps_ is at
  // least 1 once set, Tick can simply add one and wrap.
  position_ = ((p % steps_) + steps_) % steps_;
  Invalidate();
}

void TLMDScrollText::Tick() { SetPosition(position_ + 1); }

int TLMDScrollText::LineHeight() { return QFontMetrics(ToQFont(*Font())).height(); }

// One cycle carries the text from just below the control to just above it. With a height of 100
// and 80 pixels of text the travel is 180: position 0 of 100 puts the top at 100, position 50 at
// 10, and position 99 at -78, almost gone.
int TLMDScrollText::TextTop() {
  int total = lines_->Count() * LineHeight();
  long long travel = static_cast<long long>(Height()) + total;
  return Height() - static_cast<int>(travel * position_ / steps_);
}

void TLMDScrollText::Paint() {
  QPainter *pp = PainterOf(Canvas());
  if (!pp) return;
  QPainter &p = *pp;
  QRect r(0, 0, Width(), Height());
  p.fillRect(r, Q(Color()));
  p.setFont(ToQFont(*Font()));
  p.setPen(Q(Font()->Color()));
  int lh = LineHeight(), y = TextTop();
  int flags = Qt::AlignVCenter | (alignment_ == taLeftJustify    ? Qt::AlignLeft
                                  : alignment_ == taRightJustify ? Qt::AlignRight
                                                                 : Qt::AlignHCenter);
  for (int i = 0; i < lines_->Count(); ++i, y += lh) {
    // Lines wholly above or below the control are skipped; y still advances in the loop header.
    if (y + lh < 0 || y > r.height()) continue;
    p.drawText(QRect(4, y, r.width() - 8, lh), flags, QString::fromStdString(lines_->Strings(i)));
  }
}

// ---------------------------------------------------------------- TLMDSimpleLabel

TLMDSimpleLabel::TLMDSimpleLabel(TComponent *AOwner) : TGraphicControl(AOwner) { Fit(); }

void TLMDSimpleLabel::SetUseAsJump(bool u) {
  useAsJump_ = u;
  SetCursor(u ? crHandPoint : crDefault);
}

void TLMDSimpleLabel::SetAutoSize(bool a) {
  Settled();  // the size measured for the caption so far stays
  autoSize_ = a;
  Fit();
}

void TLMDSimpleLabel::SetAlignment(TAlignment a) {
  alignment_ = a;
  Invalidate();
}

void TLMDSimpleLabel::TextChanged() { Fit(); }

void TLMDSimpleLabel::FontChanged() {
  TGraphicControl::FontChanged();
  Fit();
}

void TLMDSimpleLabel::Fit() {
  // Measuring needs the font: measured when the size is first asked for or first drawn.
  if (autoSize_ && !MeasureLater()) Settle();
  Invalidate();
}

void TLMDSimpleLabel::Settle() {
  if (autoSize_) {
    QFontMetrics fm(ToQFont(*Font()));
    String shown = packs::DisplayCaption(Caption());
    // The top left corner stays put, so a longer caption grows to the right.
    SetBounds(Left(), Top(), fm.horizontalAdvance(QString::fromStdString(shown)) + 2, fm.height());
  }
}

void TLMDSimpleLabel::Click() {
  // The inherited click runs first, so a handler can still change the address or turn the jump off
  // before it is read.
  TGraphicControl::Click();
  if (useAsJump_) Jump();
}

// Returns true only if the address was accepted and the shell reported success; a rejected address
// never reaches the shell.
bool TLMDSimpleLabel::Jump() {
  String lower = url_;
  for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  bool web = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0 || lower.rfind("mailto:", 0) == 0;
  // Nothing but an address: no spaces or control characters that an opener could split on.
  for (char c : url_)
    if (static_cast<unsigned char>(c) <= ' ') web = false;
  if (!web) return false;
  HINSTANCE r = ShellExecuteA(nullptr, "open", url_.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  // ShellExecute returns a number dressed as a handle; values above 32 mean success.
  return reinterpret_cast<intptr_t>(r) > 32;
}

void TLMDSimpleLabel::Paint() {
  QPainter *pp = PainterOf(Canvas());
  if (!pp) return;
  QPainter &p = *pp;
  p.setFont(ToQFont(*Font()));
  p.setPen(Q(Font()->Color()));
  int flags = Qt::AlignVCenter | Qt::TextShowMnemonic |
              (alignment_ == taLeftJustify ? Qt::AlignLeft : alignment_ == taRightJustify ? Qt::AlignRight : Qt::AlignHCenter);
  // The caption goes in with its ampersands, which the mnemonic flag turns into underlines.
  p.drawText(QRect(0, 0, Width(), Height()), flags, QString::fromStdString(Caption()));
}
