/*
 * Paints a shaped button with a skin, bevel, glyph and caption, and turns mouse presses and an Alt
 * shortcut into clicks. The flags held_ and inside_ follow the mouse during a press, while
 * pressed_ is the lasting state of a button in a group; Paint asks Down() which look to draw. A
 * mouse click in a group goes through SetPressed first, which releases the sibling buttons, and
 * then reaches Click, so click handlers see the new state. The shortcut needs a widget as its
 * parent, so it is set up when the widget is made and adjusted when the caption changes.
 */
#include <QPainterPath>
#include <QShortcut>
#include <QWidget>

#include "Paint_p.h"
#include "packs/LMD.h"
#include "vcl/Menus.h"

using namespace packs::detail;
using namespace vcl::qt;

class TLMD3DShapeLabelButton::Shortcut : public QShortcut {
 public:
  using QShortcut::QShortcut;
};

TLMD3DShapeLabelButton::TLMD3DShapeLabelButton(TComponent *AOwner)
    : TGraphicControl(AOwner), face_(std::make_unique<TBitmap>()), glyph_(std::make_unique<TBitmap>()) {
  SetBounds(Left(), Top(), 75, 25);
  OnWidgetMade(this, [this](QWidget *w) {
    w->setMouseTracking(true);
    // A caption set before the widget existed could not create its shortcut, so the step is
    // repeated here. The qualified name calls this class's own version, without virtual dispatch.
    TLMD3DShapeLabelButton::TextChanged();  // the caption's shortcut
  });
}

TLMD3DShapeLabelButton::~TLMD3DShapeLabelButton() = default;

// Null or an empty bitmap removes the skin. The pointer itself stays valid, which lets Paint test
// Empty() without a null check.
void TLMD3DShapeLabelButton::SetFaceBitmap(TBitmap *b) {
  if (b && !b->Empty())
    face_->Assign(b);
  else
    face_ = std::make_unique<TBitmap>();
  Invalidate();
}

void TLMD3DShapeLabelButton::SetFaceStyle(TLMDBitmapStyle s) {
  faceStyle_ = s;
  Invalidate();
}

void TLMD3DShapeLabelButton::SetGlyph(TBitmap *b) {
  if (b && !b->Empty())
    glyph_->Assign(b);
  else
    glyph_ = std::make_unique<TBitmap>();
  Invalidate();
}

void TLMD3DShapeLabelButton::SetShapeColor(TColor c) {
  shapeColor_ = c;
  Invalidate();
}

void TLMD3DShapeLabelButton::SetShape(TLMDButtonShape s) {
  shape_ = s;
  Invalidate();
}

void TLMD3DShapeLabelButton::SetBevelLightColor(TColor c) {
  light_ = c;
  Invalidate();
}

void TLMD3DShapeLabelButton::SetBevelShadowColor(TColor c) {
  shadow_ = c;
  Invalidate();
}

void TLMD3DShapeLabelButton::SetBevelWidth(int w) {
  bevelWidth_ = std::max(0, w);
  Invalidate();
}

void TLMD3DShapeLabelButton::FontChanged() {
  TGraphicControl::FontChanged();
  Invalidate();
}

// A group is the set of these buttons on one parent that share a non-zero index; index 0 means
// ungrouped. The siblings are raised and repainted directly, with no click raised on them.
void TLMD3DShapeLabelButton::ReleaseGroup() {
  TWinControl *parent = Parent();
  if (!parent || groupIndex_ == 0) return;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    auto *other = dynamic_cast<TLMD3DShapeLabelButton *>(parent->Controls(i));
    if (other && other != this && other->groupIndex_ == groupIndex_ && other->pressed_) {
      other->pressed_ = false;
      other->Invalidate();
    }
  }
}

void TLMD3DShapeLabelButton::SetPressed(bool p) {
  // Done before the early return, so pressing a button that is already down still raises the
  // others in its group.
  if (p) ReleaseGroup();
  if (pressed_ == p) return;
  pressed_ = p;
  Invalidate();
}

void TLMD3DShapeLabelButton::SetGroupIndex(int g) {
  groupIndex_ = g;
  // A button that joins a group while down becomes the one that stays down.
  if (pressed_) ReleaseGroup();
}

char TLMD3DShapeLabelButton::Accelerator() const { return GetHotkey(Caption()); }

// One shortcut object is created at most, on the first caption with an accelerator, and is then
// given new keys or switched off. Without a widget or an accelerator none is created.
void TLMD3DShapeLabelButton::TextChanged() {
  char key = Accelerator();
  if (QWidget *w = MadeWidgetOf(this); key && w) {
    if (!shortcut_) {
      shortcut_ = new Shortcut(w);
      // Window context lets the key work while another control in the same window has the focus.
      shortcut_->setContext(Qt::WindowShortcut);
      QObject::connect(shortcut_, &QShortcut::activated, [this] {
        // Tested when the key is struck, because the button can be disabled or hidden without its
        // caption changing.
        if (Enabled() && Showing()) Click();
      });
    }
    // Qt's letter keys have the codes of the capital letters, so a key of 'S' becomes Alt+S.
    shortcut_->setKey(QKeySequence(Qt::AltModifier | static_cast<Qt::Key>(key)));
    shortcut_->setEnabled(true);
  } else if (shortcut_) {
    shortcut_->setEnabled(false);
  }
  Invalidate();
}

void TLMD3DShapeLabelButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && Enabled()) {
    held_ = true;
    inside_ = true;
    Invalidate();
  }
  TGraphicControl::MouseDown(Button, Shift, X, Y);
}

void TLMD3DShapeLabelButton::MouseMove(TShiftState Shift, int X, int Y) {
  if (held_) {
    // For a button of 75 by 25 the inside is X 0 to 74 and Y 0 to 24. A repaint is asked for only
    // when the pointer crosses the edge, not on each move.
    bool in = X >= 0 && Y >= 0 && X < Width() && Y < Height();
    if (in != inside_) {
      inside_ = in;
      Invalidate();
    }
  }
  TGraphicControl::MouseMove(Shift, X, Y);
}

// Releasing outside the button cancels the click. The outcome is kept in a local because held_ is
// cleared first and the inherited handler runs before the group state changes and Click is called.
void TLMD3DShapeLabelButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  bool clicked = false;
  if (Button == mbLeft && held_) {
    held_ = false;
    clicked = Enabled() && X >= 0 && Y >= 0 && X < Width() && Y < Height();
    Invalidate();
  }
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (!clicked) return;
  if (groupIndex_ != 0) {
    // A second click raises a pressed button only where the group may have none down; otherwise it
    // stays pressed.
    if (pressed_ && allowAllUp_)
      SetPressed(false);
    else
      SetPressed(true);
  }
  Click();
}

void TLMD3DShapeLabelButton::Paint() {
  QPainter *pp = PainterOf(Canvas());
  if (!pp) return;
  QPainter &p = *pp;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QRect r(0, 0, Width(), Height());
  if (r.isEmpty()) {
    p.restore();
    return;
  }
  bool down = Down();

  QPainterPath outline;
  QRectF rf = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
  // Without the 3D look the shape is ignored and the button is a plain rectangle.
  switch (ThreeD() ? shape_ : lshRectangle) {
    case lshEllipse: outline.addEllipse(rf); break;
    case lshRoundRect: {
      // Limited to a quarter of each side so small buttons keep some straight edge: 75 by 25 gives
      // 25 / 4 = 6.25 rather than 8.
      double radius = std::min({8.0, r.width() / 4.0, r.height() / 4.0});
      outline.addRoundedRect(rf, radius, radius);
      break;
    }
    default: outline.addRect(rf); break;
  }

  // Face.
  p.save();
  // Skin and shading are rectangles; the clip is what cuts them to the button's shape.
  p.setClipPath(outline);
  p.fillRect(r, Q(shapeColor_));
  if (!face_->Empty()) DrawCovering(p, r, face_->ToImage(), faceStyle_);
  if (down) {
    // Clearly sunk: a darker face with a shadow along its upper and left inner edges.
    p.fillRect(r, QColor(0, 0, 0, ThreeD() ? 110 : 60));
    int in = std::max(0, bevelWidth_), band = 3;
    p.fillRect(QRect(r.left() + in, r.top() + in, r.width() - 2 * in, band), QColor(0, 0, 0, 90));
    // Starts below the upper band, because two translucent layers over each other would darken the
    // corner twice.
    p.fillRect(QRect(r.left() + in, r.top() + in + band, band, r.height() - 2 * in - band), QColor(0, 0, 0, 90));
  }
  p.restore();

  // Bevel: raised when up, sunk when down.
  QColor light = Q(light_), dark = Q(shadow_);
  if (down) std::swap(light, dark);
  if (ThreeD() && bevelWidth_ > 0) {
    for (int i = 0; i < bevelWidth_; ++i) {
      double inset = i + 0.5;
      QRectF b = QRectF(r).adjusted(inset, inset, -inset, -inset);
      QPainterPath path;
      if (shape_ == lshEllipse)
        path.addEllipse(b);
      else if (shape_ == lshRoundRect) {
        // Each ring lies one pixel further in, so its radius shrinks by one as well (6.25, 5.25,
        // ...) and the corners stay concentric; it stops at 0.
        double radius = std::max(0.0, std::min({8.0, r.width() / 4.0, r.height() / 4.0}) - i);
        path.addRoundedRect(b, radius, radius);
      } else
        path.addRect(b);
      // Light over the upper-left half, dark over the lower-right half.
      QLinearGradient g(b.topLeft(), b.bottomRight());
      g.setColorAt(0.0, light);
      // The two stops just either side of the middle make the change from light to dark nearly a
      // hard edge instead of a fade.
      g.setColorAt(0.49, light);
      g.setColorAt(0.51, dark);
      g.setColorAt(1.0, dark);
      p.setPen(QPen(QBrush(g), 1));
      p.setBrush(Qt::NoBrush);
      p.drawPath(path);
    }
  } else if (down) {
    // Flat: only a pressed button shows a (sunk) frame.
    Bevel(p, r, light, dark, 2);
  }

  // Glyph and caption, moved by a pixel while down.
  int shift = down ? 1 : 0;
  String text = Caption();
  QImage glyph = TransparentImage(glyph_.get());
  QString qtext = QString::fromStdString(text);
  QString shown = QString::fromStdString(packs::DisplayCaption(text));
  // Keeps 8 pixels of margin plus the glyph and its gap: a width of 75 with a 16 pixel glyph
  // leaves 75 - 8 - 20 = 47 for the caption, and the font is chosen for that room.
  int room = r.width() - 8 - (glyph.isNull() ? 0 : glyph.width() + 4);
  QFont font = FittingFont(ToQFont(*Font()), shown, room);
  p.setFont(font);
  QFontMetrics fm(font);
  int textW = text.empty() ? 0 : fm.horizontalAdvance(shown);
  int gap = (!glyph.isNull() && textW > 0) ? 4 : 0;
  int contentW = (glyph.isNull() ? 0 : glyph.width()) + gap + textW;
  // Glyph, gap and caption are centred as one block: 16 + 4 + 30 = 50 in a width of 75 starts at
  // 12.
  int x = (r.width() - contentW) / 2 + shift;
  if (!glyph.isNull()) {
    int gy = (r.height() - glyph.height()) / 2 + shift;
    if (!Enabled()) {
      QImage grey = glyph.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_ARGB32);
      // The greyscale format has no alpha, so fully transparent pixels come back opaque and have
      // to be cleared again from the original glyph.
      for (int yy = 0; yy < grey.height(); ++yy)
        for (int xx = 0; xx < grey.width(); ++xx)
          if (qAlpha(glyph.pixel(xx, yy)) == 0) grey.setPixel(xx, yy, 0);
      glyph = grey;
    }
    p.drawImage(x, gy, glyph);
    x += glyph.width() + gap;
  }
  if (textW > 0) {
    QRect tr(x, shift, textW + 2, r.height());
    int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
    if (!Enabled()) {
      p.setPen(QColor(255, 255, 255, 160));
      // A pale copy one pixel down and right, under the grey text, gives the etched look of a
      // disabled caption.
      p.drawText(tr.translated(1, 1), flags, qtext);
      p.setPen(QColor(128, 128, 128));
    } else {
      // A raised caption: a soft halo in the opposite brightness keeps it readable on a
      // busy skin.
      QColor text = Q(Font()->Color());
      QColor halo = text.lightness() < 128 ? QColor(255, 244, 200, 110) : QColor(0, 0, 0, 140);
      p.setPen(halo);
      p.drawText(tr.translated(1, 1), flags, qtext);
      p.setPen(text);
    }
    p.drawText(tr, flags, qtext);
  }
  p.restore();
}

TLMDShapeLabelButton::TLMDShapeLabelButton(TComponent *AOwner) : TLMD3DShapeLabelButton(AOwner) {
  // The base constructor has already run with its own size of 75 by 25, so these calls have the
  // last word.
  SetShape(lshRectangle);
  SetBounds(Left(), Top(), 29, 29);
}
