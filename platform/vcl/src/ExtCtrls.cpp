/*
 * Draws and runs a set of controls: panel, bevel, image, paint box, shape, notebook and timer.
 * Property setters store their value and then repaint, or first realign or lay out again where the
 * geometry depends on it; Paint later reads the stored fields. The image and the shape also listen
 * to the OnChange of the picture, pen and brush they own, so changing those objects directly has
 * the same effect. The notebook keeps its pages in a vector beside the active index, and its
 * string list is a thin view that forwards to the notebook. The timer wraps a Qt timer that is
 * created on first need.
 */
#include "vcl/ExtCtrls.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cctype>

#include "Controls_p.h"
#include "vcl/Testing.h"

using namespace Vcl::detail;
using namespace vcl::qt;

namespace {

// The class library's 3-D frame: top-left in one colour, bottom-right in the other,
// width lines deep; r shrinks by the frame.
void Frame3D(QPainter &p, QRect &r, TColor topLeft, TColor bottomRight, int width) {
  // A QRect's right edge is left + width - 1, so the lines stay inside r. For a 10 by 10 rectangle
  // at 0,0 and width 2, lines fall on 0 and 9, then on 1 and 8, leaving 6 by 6 at 2,2. The size
  // test ends the loop early when the frame is deeper than the rectangle.
  for (int i = 0; i < width && r.width() > 0 && r.height() > 0; ++i) {
    p.setPen(ToQColor(topLeft));
    p.drawLine(r.left(), r.bottom(), r.left(), r.top());
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    // Drawn second, so the bottom-left and top-right corner pixels take this colour.
    p.setPen(ToQColor(bottomRight));
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    p.drawLine(r.right(), r.bottom(), r.left(), r.bottom());
    r.adjust(1, 1, -1, -1);
  }
}

// Any cut other than bvLowered comes out as raised, so callers test for bvNone before asking.
void BevelColors(TBevelCut cut, TColor &top, TColor &bottom) {
  top = cut == bvLowered ? clBtnShadow : clBtnHighlight;
  bottom = cut == bvLowered ? clBtnHighlight : clBtnShadow;
}

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// casts keep characters above 127 from reaching tolower as negative values, which it does not
// accept.
bool SameNoCase(const String &a, const String &b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// ---------------------------------------------------------------- panel

TCustomPanel::TCustomPanel(TComponent *AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 185, 41); }

// For properties that move the client area: AlignRect depends on them, so aligned children must be
// placed again before the repaint. Alignment only moves the caption, so its setter just
// invalidates.
void TCustomPanel::Changed() {
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut b) { bevelInner_ = b; Changed(); }
void TCustomPanel::SetBevelOuter(TBevelCut b) { bevelOuter_ = b; Changed(); }
void TCustomPanel::SetBevelWidth(int w) { bevelWidth_ = std::max(1, w); Changed(); }
void TCustomPanel::SetBorderWidth(int w) { borderWidth_ = std::max(0, w); Changed(); }
void TCustomPanel::SetBorderStyle(TBorderStyle b) { borderStyle_ = b; Changed(); }
void TCustomPanel::SetAlignment(TAlignment a) { alignment_ = a; Invalidate(); }

// Must add up the same layers that Paint draws, or children would cover the frame. With border
// width 2, two bevels of width 1 and no border line, the inset is 4, and a 185 by 41 panel gives
// 4, 4, 181, 37. The max keeps right and bottom from falling below left and top on a tiny panel.
TRect TCustomPanel::AlignRect() const {
  int inset = borderWidth_ + (borderStyle_ == bsSingle ? 1 : 0);
  if (bevelOuter_ != bvNone) inset += bevelWidth_;
  if (bevelInner_ != bvNone) inset += bevelWidth_;
  return Rect(inset, inset, std::max(inset, Width() - inset), std::max(inset, Height() - inset));
}

// Works from the outside in: border line, outer bevel, border width, inner bevel. Each step
// shrinks r, so the order fixes the layout, and the caption gets what is left.
void TCustomPanel::Paint() {
  QPainter *p = PainterOf(TCustomControl::Canvas());
  if (!p) return;
  QRect r(0, 0, Width(), Height());
  p->fillRect(r, ToQColor(Color()));
  if (borderStyle_ == bsSingle) Frame3D(*p, r, clWindowFrame, clWindowFrame, 1);
  TColor top, bottom;
  if (bevelOuter_ != bvNone) {
    BevelColors(bevelOuter_, top, bottom);
    Frame3D(*p, r, top, bottom, bevelWidth_);
  }
  r.adjust(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
  if (bevelInner_ != bvNone) {
    BevelColors(bevelInner_, top, bottom);
    Frame3D(*p, r, top, bottom, bevelWidth_);
  }
  if (!Caption().empty()) {
    p->setFont(ToQFont(*Font()));
    p->setPen(ToQColor(Enabled() ? Font()->Color() : clGrayText));
    int h = alignment_ == taCenter ? Qt::AlignHCenter : alignment_ == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
    p->drawText(r, h | Qt::AlignVCenter | Qt::TextSingleLine, ToQ(Caption()));
  }
}

// ---------------------------------------------------------------- bevel

TBevel::TBevel(TComponent *AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 50, 50); }

void TBevel::SetShape(TBevelShape s) { shape_ = s; Invalidate(); }
void TBevel::SetStyle(TBevelStyle s) { style_ = s; Invalidate(); }

void TBevel::Paint() {
  QPainter *p = PainterOf(TGraphicControl::Canvas());
  if (!p) return;
  TColor c1 = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
  TColor c2 = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
  int w = Width(), h = Height();
  // Takes its coordinates as they are. The line shapes pass w or h as the end point, one pixel
  // past the control's last column or row.
  auto line = [&](TColor c, int x1, int y1, int x2, int y2) {
    p->setPen(ToQColor(c));
    p->drawLine(x1, y1, x2, y2);
  };
  switch (shape_) {
    case bsBox: {
      QRect r(0, 0, w, h);
      Frame3D(*p, r, c1, c2, 1);
      break;
    }
    case bsFrame: {
      // Two one-colour rectangles, offset by one pixel, make an etched groove. At width 50 the
      // outer one spans columns 0 to 48 and the inner one 1 to 49; the inner is drawn last and
      // wins where they cross.
      QRect outer(0, 0, w - 1, h - 1), inner(1, 1, w - 1, h - 1);
      Frame3D(*p, outer, c1, c1, 1);
      Frame3D(*p, inner, c2, c2, 1);
      break;
    }
    case bsTopLine: line(c1, 0, 0, w, 0); line(c2, 0, 1, w, 1); break;
    // Uses the last two rows: at height 50, rows 48 and 49.
    case bsBottomLine: line(c1, 0, h - 2, w, h - 2); line(c2, 0, h - 1, w, h - 1); break;
    case bsLeftLine: line(c1, 0, 0, 0, h); line(c2, 1, 0, 1, h); break;
    case bsRightLine: line(c1, w - 2, 0, w - 2, h); line(c2, w - 1, 0, w - 1, h); break;
    case bsSpacer: break;
  }
}

// ---------------------------------------------------------------- image

TImage::TImage(TComponent *AOwner) : TGraphicControl(AOwner), picture_(std::make_unique<TPicture>()) {
  // Assigning or editing the picture ends up in PictureChanged through this hook, which is why
  // SetPicture does not repaint by itself.
  picture_->OnChange = [this](TObject *) { PictureChanged(); };
  SetBounds(0, 0, 105, 105);
}

TImage::~TImage() = default;

void TImage::SetPicture(TPicture *p) { picture_->Assign(p); }
void TImage::SetStretch(bool s) { stretch_ = s; Invalidate(); }
void TImage::SetCenter(bool c) { center_ = c; Invalidate(); }
void TImage::SetProportional(bool p) { proportional_ = p; Invalidate(); }

// Goes through PictureChanged so that switching it on fits the control to a picture already
// loaded. Switching it off keeps the current size.
void TImage::SetAutoSize(bool a) {
  autoSize_ = a;
  PictureChanged();
}

void TImage::SetTransparent(bool t) {
  transparent_ = t;
  if (TGraphic *g = picture_->Graphic()) g->SetTransparent(t);
  Invalidate();
}

void TImage::PictureChanged() {
  TGraphic *g = picture_->Graphic();
  // The picture may hold a new graphic that has not had the control's setting yet. It is set only
  // where it is missing, so a repeated change notice finds nothing to do.
  if (g && transparent_ && !g->Transparent()) g->SetTransparent(true);
  // A graphic without a size leaves the bounds alone, so the control does not collapse to nothing.
  if (autoSize_ && g && g->Width() > 0 && g->Height() > 0) SetBounds(Left(), Top(), g->Width(), g->Height());
  Invalidate();
}

TCanvas *TImage::Canvas() {
  TGraphic *g = picture_->Graphic();
  if (!g) {
    // An empty image gets a bitmap of its own size to draw on.
    TBitmap b;
    // The bitmap takes the control's size at this moment; this code does not resize it when the
    // control is resized later. The graphic is then fetched again from the picture, because b ends
    // with this block.
    b.SetSize(Width(), Height());
    picture_->SetBitmap(&b);
    g = picture_->Graphic();
  }
  auto *bmp = dynamic_cast<TBitmap *>(g);
  if (!bmp) throw EInvalidOperation("Can only modify an image if it contains a bitmap");
  // Drawing changes the bitmap, the bitmap tells the picture, the picture repaints us.
  return bmp->Canvas();
}

// Without stretching the graphic keeps its own size. Proportional alone only shrinks a graphic
// larger than the control; with stretch it also enlarges. Example: a 200 by 100 graphic in a 105
// by 105 control has ratio 2, and 105 / 2 = 52.5 fits the height, so it becomes 105 by 52.
// Centred, dy is (105 - 52) / 2 = 26.
TRect TImage::DestRect() const {
  TGraphic *g = picture_->Graphic();
  int w = g ? g->Width() : 0, h = g ? g->Height() : 0;
  int cw = Width(), ch = Height();
  if (stretch_ || (proportional_ && (w > cw || h > ch))) {
    if (proportional_ && w > 0 && h > 0) {
      double xy = static_cast<double>(w) / h;
      // Tests whether the full control width gives a height that fits; if not, the height is the
      // limit and the width follows from it.
      if (cw / xy <= ch) {
        w = cw;
        h = static_cast<int>(cw / xy);
      } else {
        h = ch;
        w = static_cast<int>(ch * xy);
      }
    } else {
      w = cw;
      h = ch;
    }
  }
  TRect r = Rect(0, 0, w, h);
  // The offsets go negative when an unstretched graphic is larger than the control, so its middle
  // part shows.
  if (center_) {
    int dx = (cw - w) / 2, dy = (ch - h) / 2;
    r = Rect(dx, dy, dx + w, dy + h);
  }
  return r;
}

void TImage::Paint() {
  TCanvas *c = TGraphicControl::Canvas();
  TGraphic *g = picture_->Graphic();
  if (!g || g->Empty()) return;
  c->StretchDraw(DestRect(), g);
}

// ---------------------------------------------------------------- paint box, shape

TPaintBox::TPaintBox(TComponent *AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 105, 105); }

// The box draws nothing itself; the picture comes from the handler, and without one there is none.
void TPaintBox::Paint() {
  Vcl::Guard([&] {
    if (OnPaint) OnPaint(this);
  });
}

TShape::TShape(TComponent *AOwner)
    : TGraphicControl(AOwner), pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()) {
  // Pen and brush belong to the shape, so these callbacks, which hold this, do not outlive it.
  pen_->OnChange = [this](TObject *) { Invalidate(); };
  brush_->OnChange = [this](TObject *) { Invalidate(); };
  SetBounds(0, 0, 65, 65);
}

void TShape::SetShape(TShapeType s) { shape_ = s; Invalidate(); }

void TShape::Paint() {
  TCanvas *c = TGraphicControl::Canvas();
  c->SetPen(pen_.get());
  c->SetBrush(brush_.get());
  int pw = pen_->Width();
  // Moves the outline in by half the pen so a thick line stays within the control. With a pen of 4
  // on a 65 by 65 shape, x and y are 2 and the size is 62.
  int x = pw / 2, y = pw / 2, w = Width() - pw + 1, h = Height() - pw + 1;
  if (w < 0 || h < 0) return;
  // These shapes use the shorter side and are centred along the longer one: a 100 by 60 area gives
  // a 60 by 60 square moved 20 to the right.
  if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
    int s = std::min(w, h);
    x += (w - s) / 2;
    y += (h - s) / 2;
    w = h = s;
  }
  switch (shape_) {
    case stRectangle:
    case stSquare: c->Rectangle(x, y, x + w, y + h); break;
    case stRoundRect:
    case stRoundSquare: c->RoundRect(x, y, x + w, y + h, std::min(w, h) / 4, std::min(w, h) / 4); break;
    case stEllipse:
    case stCircle: c->Ellipse(x, y, x + w, y + h); break;
  }
}

// ---------------------------------------------------------------- timer

class TTimer::Clock : public QTimer {};

TTimer::TTimer(TComponent *AOwner) : TComponent(AOwner) {}

TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  UpdateTimer();
}

// A new value restarts the wait from zero; setting the same value again leaves a running wait
// undisturbed.
void TTimer::SetInterval(unsigned ms) {
  if (ms == interval_) return;
  interval_ = ms;
  UpdateTimer();
}

bool TTimer::Running() const { return enabled_ && interval_ > 0 && OnTimer; }

// Stops first, so every change starts from a halted clock and a disabled timer or a zero interval
// simply stays halted. OnTimer is not tested here but in Fire, so a handler assigned later takes
// effect without a restart.
void TTimer::UpdateTimer() {
  if (timer_) timer_->stop();
  if (!enabled_ || interval_ == 0 || VclTest::ManualTimers()) return;
  Vcl::ConnectDisplay();
  if (!timer_) {
    timer_ = std::make_unique<Clock>();
    // The clock is also the context object of the connection, so the lambda is dropped along with
    // it.
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] {
      // Asked again at each tick, since manual mode may have been switched on after the clock was
      // started.
      if (!VclTest::ManualTimers()) Fire();
    });
  }
  timer_->start(static_cast<int>(interval_));
}

// Returns true only if a handler was called. It repeats the checks itself because it can be called
// without the clock.
bool TTimer::Fire() {
  if (!enabled_ || interval_ == 0 || !OnTimer) return false;
  Vcl::Guard([&] { OnTimer(this); });
  return true;
}

// ---------------------------------------------------------------- notebook

class TNotebookStrings : public TStrings {
 public:
  // Only stores the pointer: the notebook creates this object while its own constructor is still
  // at work.
  explicit TNotebookStrings(TNotebook *nb) : nb_(nb) {}
  void Insert(int index, const String &s) override { nb_->InsertPage(index, s); }
  void Delete(int index) override { nb_->DeletePage(index); }
  // Removes from the end, so the pages still waiting keep their indexes.
  void Clear() override {
    while (nb_->PageCount() > 0) nb_->DeletePage(nb_->PageCount() - 1);
  }

 protected:
  String Get(int index) const override { return Page(index)->Caption(); }
  int GetCount() const override { return nb_->PageCount(); }
  TObject *GetObject(int index) const override { return Page(index); }
  void Put(int index, const String &s) override { Page(index)->SetCaption(s); }

 private:
  TPage *Page(int index) const {
    if (index < 0 || index >= nb_->PageCount()) throw EListError(vcl::texts::SListIndexError, {index});
    return nb_->Page(index);
  }
  TNotebook *nb_;
};

TPage::TPage(TComponent *AOwner) : TCustomControl(AOwner) { SetParentColor(true); }

void TPage::Paint() {
  if (QPainter *p = PainterOf(TCustomControl::Canvas())) p->fillRect(0, 0, Width(), Height(), ToQColor(Color()));
}

TNotebook::TNotebook(TComponent *AOwner) : TCustomControl(AOwner), strings_(std::make_unique<TNotebookStrings>(this)) {
  SetBounds(0, 0, 150, 150);
  InsertPage(0, "Default");
  SetPageIndex(0);
}

TNotebook::~TNotebook() = default;

TStrings *TNotebook::Pages() const { return strings_.get(); }

TPage *TNotebook::Page(int index) const {
  if (index < 0 || index >= PageCount()) throw EListError(vcl::texts::SListIndexError, {index});
  return pages_[static_cast<size_t>(index)];
}

TPage *TNotebook::PageByName(const String &name) const {
  for (TPage *p : pages_)
    if (SameNoCase(p->Caption(), name)) return p;
  return nullptr;
}

// An index equal to PageCount appends. The page is hidden until LayoutPages decides whether it is
// the active one.
TPage *TNotebook::InsertPage(int index, const String &name) {
  if (index < 0 || index > PageCount()) throw EStringListError(vcl::texts::SInsertLineError);
  // The notebook's owner owns the pages, so they go with the window.
  auto *page = new TPage(Owner() ? Owner() : this);
  page->SetCaption(name);
  page->SetVisible(false);
  page->SetParent(this);
  pages_.insert(pages_.begin() + index, page);
  // Keeps the same page in front when one is inserted at or before it: with page 1 active,
  // inserting at 0 makes it page 2. The first page of an empty notebook shifts nothing.
  if (pageIndex_ >= index && pageIndex_ >= 0 && PageCount() > 1) ++pageIndex_;
  LayoutPages();
  PagesChanged();
  return page;
}

void TNotebook::DeletePage(int index) {
  // Throws on a bad index before anything is changed. The page then leaves the vector before it is
  // deleted, so no later loop meets a dead pointer.
  TPage *page = Page(index);
  pages_.erase(pages_.begin() + index);
  delete page;
  // Deleting the active page brings up the one after it, or the new last one if it was at the end.
  // Deleting the only page gives -1. With page 1 of three active, deleting page 0 makes the index
  // 0, still the same page. OnPageChanged is not called from here.
  if (pageIndex_ >= PageCount()) pageIndex_ = PageCount() - 1;
  else if (pageIndex_ > index) --pageIndex_;
  LayoutPages();
  PagesChanged();
}

// An index out of range is ignored without an error. Choosing the active page again only lays out
// the pages and calls no handler; on a real change the pages are in place before OnPageChanged
// runs.
void TNotebook::SetPageIndex(int i) {
  if (i < 0 || i >= PageCount()) return;
  if (i == pageIndex_) {
    LayoutPages();
    return;
  }
  pageIndex_ = i;
  LayoutPages();
  PagesChanged();
  Vcl::Guard([&] {
    if (OnPageChanged) OnPageChanged(this);
  });
}

String TNotebook::ActivePage() const { return pageIndex_ >= 0 ? Page(pageIndex_)->Caption() : String(); }

// Ignores letter case and takes the first match; an unknown name leaves the active page as it is.
void TNotebook::SetActivePage(const String &name) {
  for (int i = 0; i < PageCount(); ++i)
    if (SameNoCase(Page(i)->Caption(), name)) {
      SetPageIndex(i);
      return;
    }
}

TRect TNotebook::AlignRect() const { return PageRect(); }

void TNotebook::BoundsChanged() {
  TCustomControl::BoundsChanged();
  LayoutPages();
}

// Hidden pages get the new size too, so they are ready when chosen. With an index of -1 no page is
// visible.
void TNotebook::LayoutPages() {
  TRect r = PageRect();
  for (int i = 0; i < PageCount(); ++i) {
    TPage *p = pages_[static_cast<size_t>(i)];
    p->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    p->SetVisible(i == pageIndex_);
  }
}
