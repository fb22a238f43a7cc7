/*
 * Draws a popup menu with a gradient side bar, a two-part up and down button, and a box that shows
 * a program's icon, painting through the QPainter behind a VCL canvas. Menu items are measured and
 * drawn one at a time, so DrawItem works out where its item lies from the heights MeasureItem
 * gives and paints just that slice of bar, caption and background. The button remembers the held
 * half between mouse down and mouse up, and Paint reads it from there. The icon box loads its icon
 * when the file name is set; painting later only scales it.
 */
#include <QPainterPath>

#include "Paint_p.h"
#include "packs/JOV.h"
#include "packs/LMD.h"
#include "packs/ProgramIcon.h"
#include "vcl/SysUtils.h"

using namespace packs::detail;
using namespace vcl::qt;

// ---------------------------------------------------------------- TJOVPopupMenu

TJOVPopupMenu::TJOVPopupMenu(TComponent *AOwner)
    : TPopupMenu(AOwner),
      barFont_(std::make_unique<TFont>()),
      menuFont_(std::make_unique<TFont>()),
      selectedFont_(std::make_unique<TFont>()),
      dividerFont_(std::make_unique<TFont>()),
      background_(std::make_unique<TBitmap>()) {
  SetOwnerDraw(true);
  barFont_->SetName("Arial");
  barFont_->SetSize(10);
  barFont_->SetColor(clWhite);
  barFont_->SetStyle(TFontStyles{fsBold});
  menuFont_->SetColor(clMenuText);
  selectedFont_->SetColor(clHighlightText);
  dividerFont_->SetColor(clBtnShadow);
}

TJOVPopupMenu::~TJOVPopupMenu() = default;

// A null or empty bitmap swaps in a fresh empty one, so background_ is never null and DrawItem
// only has to ask Empty().
void TJOVPopupMenu::SetBackground(TBitmap *b) {
  if (b && !b->Empty())
    background_->Assign(b);
  else
    background_ = std::make_unique<TBitmap>();
}

// Scales the three channels of the bar colour separately, red being the lowest byte. Halfway
// through the steps a red of 200 has become 100.
std::array<TColor, TJOVPopupMenu::GradientSteps> TJOVPopupMenu::BarGradient() const {
  std::array<TColor, GradientSteps> steps{};
  TColor rgb = packs::PaintRGB(barColor_);
  int r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  for (int i = 0; i < GradientSteps; ++i) {
    // Counting from one makes the last step k / GradientSteps = 1, the exact bar colour; counting
    // from zero would stop short of it.
    int k = i + 1;
    steps[i] = static_cast<TColor>((r * k / GradientSteps) | ((g * k / GradientSteps) << 8) |
                                   ((b * k / GradientSteps) << 16));
  }
  return steps;
}

int TJOVPopupMenu::GradientStepAt(int y, int height) {
  // A menu of one row or none has no span, and the division below would be by zero.
  if (height <= 1) return GradientSteps - 1;
  // First row the darkest step, last row the bar colour itself, however high the menu.
  y = std::clamp(y, 0, height - 1);
  // Half the span is added before dividing so the result rounds to the nearest step. With 5 steps
  // and a height of 9, row 4 gives (4 * 4 + 4) / 8 = 2, the middle step, and row 8 gives 36 / 8 =
  // 4, the last. The 64-bit type keeps the product from overflowing.
  long long span = height - 1;
  return static_cast<int>((static_cast<long long>(y) * (GradientSteps - 1) + span / 2) / span);
}

void TJOVPopupMenu::MeasureItem(TMenuItem *Item, TCanvas *Canvas, int &Width, int &Height) {
  int bar = showBar_ ? barWidth_ : 0;
  if (Item->IsLine()) {
    Width = bar + 16;
    Height = 8;
    return;
  }
  QFontMetrics fm(ToQFont(*menuFont_));
  QFontMetrics fs(ToQFont(*selectedFont_));
  QString text = QString::fromStdString(packs::DisplayCaption(Item->Caption()));
  // The text is measured in both fonts and the wider one counts, so an item still fits its caption
  // when selection changes the font. The 10 matches the left margin DrawItem leaves before the
  // text.
  Width = bar + 10 + std::max(fm.horizontalAdvance(text), fs.horizontalAdvance(text)) + 24;
  // Fonts 15 and 17 pixels high give 17 + 6 = 23; tiny fonts still give at least 18.
  Height = std::max({fm.height(), fs.height(), 12}) + 6;
}

// Adds up the heights of the visible items before this one under the same parent. After items of
// 23 and 8 pixels, the third starts at 31. An item that is not found gets the full height of the
// list.
int TJOVPopupMenu::ItemTop(TMenuItem *Item) {
  TMenuItem *root = Item->Parent() ? Item->Parent() : Items();
  TCanvas measure;
  int top = 0;
  for (int i = 0; i < root->Count(); ++i) {
    TMenuItem *other = root->Items(i);
    // Compared before visibility is looked at, so a hidden item also gets a position: the place
    // where it would appear.
    if (other == Item) return top;
    if (!other->Visible()) continue;
    int w = 0, h = 0;
    MeasureItem(other, &measure, w, h);
    top += h;
  }
  return top;
}

void TJOVPopupMenu::DrawItem(TMenuItem *Item, TCanvas *Canvas, const TRect &Rect, bool Selected) {
  QPainter *pp = PainterOf(Canvas);
  if (!pp) return;
  QPainter &p = *pp;
  p.save();
  QRect r(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
  int bar = showBar_ ? std::min(barWidth_, r.width()) : 0;
  // Where the item sits in the whole menu, whether Rect is given in the menu's or in the
  // item's own coordinates: the bar and the background run on across the items.
  int menuTop = ItemTop(Item);
  // Turns a row of Rect into a row of the menu. For an item 46 rows down, Rect.Top is either 46
  // (shift 0) or 0 (shift 46); the first row comes out as 46 both ways.
  int shift = menuTop - r.top();
  // Never less than this item's bottom edge, so its rows stay inside the range the gradient is
  // spread over.
  int menuHeight = std::max(MenuHeight(), menuTop + r.height());

  if (bar > 0) {
    // This item's slice of the bar: the rows of the gradient it covers.
    auto steps = BarGradient();
    for (int y = r.top(); y <= r.bottom(); ++y)
      p.fillRect(QRect(r.left(), y, bar, 1), Q(steps[GradientStepAt(y + shift, menuHeight)]));
    if (!barCaption_.empty()) {
      p.save();
      // The whole caption is drawn again for each item, and the clip keeps only the part that
      // crosses this slice; the parts join up because the origin is the same point of the menu
      // each time.
      p.setClipRect(QRect(r.left(), r.top(), bar, r.height()));
      // After the turn, x runs up the menu and y runs across the bar. In a menu 200 high, an item
      // at 46 drawn in its own coordinates puts the origin at 200 - 46 = 154.
      p.translate(r.left(), menuHeight - shift);
      p.rotate(-90);
      p.setFont(ToQFont(*barFont_));
      p.setPen(Q(barFont_->Color()));
      // Upward from the bottom of the whole menu, centred across the bar.
      p.drawText(QRect(4, 0, menuHeight - 8, bar), Qt::AlignLeft | Qt::AlignVCenter,
                 QString::fromStdString(barCaption_));
      p.restore();
    }
  }

  QRect body(r.left() + bar, r.top(), r.width() - bar, r.height());
  if (!background_->Empty()) {
    QPixmap tile = QPixmap::fromImage(background_->ToImage());
    // Starts the tile at the row the items above have reached: with a tile 32 high, an item at 46
    // begins at tile row 14. The lower limit of 1 avoids a modulo by zero.
    p.drawTiledPixmap(body, tile, QPoint(0, menuTop % std::max(1, tile.height())));
  } else {
    p.fillRect(body, Q(menuColor_));
  }

  if (Item->IsLine()) {
    QColor line = Q(dividerFont_->Color());
    int y = body.top() + body.height() / 2;
    // A dark line directly above a light one reads as an engraved groove.
    p.fillRect(QRect(body.left() + 4, y - 1, body.width() - 8, 1), line.darker(140));
    p.fillRect(QRect(body.left() + 4, y, body.width() - 8, 1), line.lighter(140));
  } else {
    TFont *font = Selected ? selectedFont_.get() : menuFont_.get();
    if (Selected) {
      QColor sel = Q(selectedColor_);
      p.fillRect(body.adjusted(1, 1, -1, -1), sel);
    }
    p.setFont(ToQFont(*font));
    QColor pen = Q(font->Color());
    // Being disabled outranks selection: the grey replaces the selected font's colour too.
    if (!Item->Enabled()) pen = QColor(128, 128, 128);
    p.setPen(pen);
    p.drawText(body.adjusted(10, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
               QString::fromStdString(Item->Caption()));
  }
  p.restore();
}

// ---------------------------------------------------------------- TJOVSpinButton

TJOVSpinButton::TJOVSpinButton(TComponent *AOwner) : TGraphicControl(AOwner) {
  SetBounds(Left(), Top(), 15, 25);
}

void TJOVSpinButton::TopClick() {
  Vcl::Guard([&] {
    if (OnTopClick) OnTopClick(this);
  });
}

void TJOVSpinButton::BottomClick() {
  Vcl::Guard([&] {
    if (OnBottomClick) OnBottomClick(this);
  });
}

// The event fires on the press, not on the release. At a height of 25 the rows 0 to 11 belong to
// the top half and 12 onwards to the bottom, the same split that Paint draws.
void TJOVSpinButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled()) return;
  held_ = Y < Height() / 2 ? 1 : 2;
  Invalidate();
  if (held_ == 1)
    TopClick();
  else
    BottomClick();
}

void TJOVSpinButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Zero matches neither part in Paint, so both halves are drawn raised again.
  held_ = 0;
  Invalidate();
  TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TJOVSpinButton::Paint() {
  QPainter *pp = PainterOf(Canvas());
  if (!pp) return;
  QPainter &p = *pp;
  p.setRenderHint(QPainter::Antialiasing, true);
  int half = Height() / 2;
  for (int part = 1; part <= 2; ++part) {
    // The lower part takes the remainder, so an odd height leaves no uncovered row: 25 splits into
    // 12 and 13.
    QRect r = part == 1 ? QRect(0, 0, Width(), half) : QRect(0, half, Width(), Height() - half);
    p.fillRect(r, Q(clBtnFace));
    bool down = held_ == part;
    Bevel(p, r, down ? Q(clBtnShadow) : QColor(255, 255, 255), down ? QColor(255, 255, 255) : Q(clBtnShadow), 1);
    QPointF c = QRectF(r).center() + QPointF(down ? 1 : 0, down ? 1 : 0);
    // Half the arrow's width, taken from the shorter side: a part of 15 by 12 gives 12 * 0.28 =
    // 3.36.
    double w = std::min(r.width(), r.height()) * 0.28;
    QPainterPath arrow;
    if (part == 1) {
      arrow.moveTo(c.x() - w, c.y() + w / 2);
      arrow.lineTo(c.x() + w, c.y() + w / 2);
      arrow.lineTo(c.x(), c.y() - w / 2);
    } else {
      arrow.moveTo(c.x() - w, c.y() - w / 2);
      arrow.lineTo(c.x() + w, c.y() - w / 2);
      arrow.lineTo(c.x(), c.y() + w / 2);
    }
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Enabled() ? QColor(0, 0, 0) : QColor(128, 128, 128));
    p.drawPath(arrow);
  }
}

// ---------------------------------------------------------------- TJOVIconCombo

TJOVIconCombo::TJOVIconCombo(TComponent *AOwner) : TCustomControl(AOwner) { SetBounds(Left(), Top(), 145, 22); }

TJOVIconCombo::~TJOVIconCombo() = default;

// The old icon is dropped before the new one is looked up, so a program without a readable icon
// leaves the list empty instead of showing the previous picture.
void TJOVIconCombo::SetFileName(const String &windowsPath) {
  fileName_ = windowsPath;
  icons_.clear();
  itemIndex_ = 0;
  if (auto ico = packs::FirstIconOfProgram(windowsPath)) {
    auto icon = std::make_unique<TIcon>();
    try {
      TMemoryStream stream;
      stream.WriteBuffer(ico->data(), static_cast<int32_t>(ico->size()));
      // Writing leaves the position at the end of the stream; without the rewind the icon would
      // find nothing to read.
      stream.SetPosition(0);
      icon->LoadFromStream(&stream);
      if (!icon->Empty()) icons_.push_back(std::move(icon));
    } catch (const Exception &) {
      // An icon the picture classes cannot read counts as none.
    }
  }
  Invalidate();
}

// The icon stays owned by the list, so the pointer is good only until the next SetFileName.
TIcon *TJOVIconCombo::Icons(int index) const {
  if (index < 0 || index >= IconCount()) throw EListError(Format("List index out of bounds (%d)", {index}));
  return icons_[static_cast<size_t>(index)].get();
}

void TJOVIconCombo::SetItemIndex(int i) {
  // With no icons the upper limit would be -1, below the lower one, which std::clamp does not
  // allow; the inner max keeps it at 0.
  itemIndex_ = std::clamp(i, 0, std::max(0, IconCount() - 1));
  Invalidate();
}

void TJOVIconCombo::Paint() {
  QPainter *pp = PainterOf(Canvas());
  if (!pp) return;
  QPainter &p = *pp;
  QRect r(0, 0, Width(), Height());
  p.fillRect(r, Q(clWindow));
  Bevel(p, r, Q(clBtnShadow), QColor(255, 255, 255), 1);
  // The list is indexed unchecked here, and itemIndex_ is 0 even when there are no icons, so this
  // relies on ItemIndex() being negative for an empty list.
  if (ItemIndex() >= 0) {
    QImage img = icons_[static_cast<size_t>(ItemIndex())]->ToImage();
    // A height of 22 gives an 18 pixel square with 2 pixels above and below; taller boxes stop at
    // 32.
    int s = std::min(r.height() - 4, 32);
    p.drawImage(QRect(3, (r.height() - s) / 2, s, s), img);
  }
}
