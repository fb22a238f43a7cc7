// Colours, pens, brushes, fonts and the canvas on QPainter.
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "w9x/display.h"
#include "vcl/Graphics.h"

#include "Graphics_p.h"

namespace {

// Turns VCL colours, pens, brushes and fonts into their Qt counterparts and draws with them
// through a QPainter. The attribute objects announce their changes through OnChange, and the
// canvas reads them afresh at each drawing call. Those calls get their painter from PainterOf,
// which begins one on the attached device at first need and keeps it until EndPainting; without a
// painter nothing is drawn. The canvas methods that paint directly then call Changed, so that a
// listener hears of the new picture.
QString ToQText(const String &s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Rounds to the nearest integer, halves away from zero: (10, 96, 72) is 13.33 and gives 13. The
// product is formed as a double, so it cannot overflow an int; a zero divisor gives -1.
int MulDiv(int a, int b, int c) { return c == 0 ? -1 : int(std::lround(double(a) * b / c)); }

}  // namespace

using vcl::detail::CanvasSurface;
using vcl::qt::PainterOf;
using vcl::qt::ToQColor;
using vcl::qt::ToQFont;

// ---------------------------------------------------------------- colours

TColor ColorToRGB(TColor color) {
  // A negative value names a system colour by its low byte: 0x80000005, negative as 32 bits, asks
  // for system colour 5.
  if (color < 0) return static_cast<TColor>(GetSysColor(color & 0xFF));
  return color;
}

QColor vcl::qt::ToQColor(TColor color) {
  // Fully transparent, so that painting with it in the painter's default mode leaves the surface
  // as it was.
  if (color == clNone) return QColor(0, 0, 0, 0);
  if (color == clDefault) color = clWindow;
  TColor c = ColorToRGB(color);
  // Red sits in the lowest byte: 0x00FF8000 becomes red 0, green 128, blue 255.
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The inverse of ToQColor for plain RGB values; alpha is dropped, since the result has no place
// for it.
TColor vcl::qt::FromQColor(const QColor &color) {
  return static_cast<TColor>(RGB(BYTE(color.red()), BYTE(color.green()), BYTE(color.blue())));
}

// ---------------------------------------------------------------- pens, brushes, fonts

void TGraphicsObject::Changed() {
  // The setters store the new value before calling this, so a handler that reads the object sees
  // its new state.
  if (OnChange) OnChange(this);
}

void TPen::SetColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  Changed();
}
void TPen::SetWidth(int w) {
  if (w == width_) return;
  // Negative widths are kept as 0, which ApplyPen draws one pixel wide, just as it does 1.
  width_ = std::max(0, w);
  Changed();
}
void TPen::SetStyle(TPenStyle s) {
  if (s == style_) return;
  style_ = s;
  Changed();
}
void TPen::SetMode(TPenMode m) {
  if (m == mode_) return;
  mode_ = m;
  Changed();
}
// Copies the fields directly instead of through the setters, so that listeners hear of one change
// and never see a half-copied pen. A source of another type, or null, goes to the base class.
void TPen::Assign(TPersistent *source) {
  if (auto *p = dynamic_cast<TPen *>(source)) {
    color_ = p->color_;
    width_ = p->width_;
    style_ = p->style_;
    mode_ = p->mode_;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

TBrush::~TBrush() = default;
void TBrush::SetColor(TColor c) {
  // On a clear brush even the present colour is a change, because the brush still has to turn
  // solid.
  if (c == color_ && style_ != bsClear) return;
  color_ = c;
  if (style_ == bsClear) style_ = bsSolid;  // a colour makes a clear brush solid again
  Changed();
}
void TBrush::SetStyle(TBrushStyle s) {
  if (s == style_) return;
  style_ = s;
  Changed();
}
// The brush holds a bitmap object of its own and assigns b to it, so the caller keeps ownership of
// b. Null drops the held bitmap and brings back the style and colour.
void TBrush::SetBitmap(TBitmap *b) {
  if (!b) {
    bitmap_.reset();
  } else {
    if (!bitmap_) bitmap_ = std::make_unique<TBitmap>();
    bitmap_->Assign(b);
  }
  Changed();
}
void TBrush::Assign(TPersistent *source) {
  if (auto *b = dynamic_cast<TBrush *>(source)) {
    // Assigning a brush to itself changes nothing and is not announced.
    if (b == this) return;
    color_ = b->color_;
    style_ = b->style_;
    if (b->bitmap_) {
      if (!bitmap_) bitmap_ = std::make_unique<TBitmap>();
      bitmap_->Assign(b->bitmap_.get());
    } else {
      bitmap_.reset();
    }
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

TFont::TFont() = default;
void TFont::SetName(const String &n) {
  // An empty name is ignored, so the font keeps the last name it had.
  if (n == name_ || n.empty()) return;
  name_ = n;
  Changed();
}
void TFont::SetColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  Changed();
}
// Points and heights have opposite signs. At 96 pixels per inch, size 10 is stored as height -13
// (13.33 rounded), and reading it back gives 9.75, rounded to 10. A positive height, which
// measures the cell, reads as a negative size.
int TFont::Size() const { return -MulDiv(height_, 72, PixelsPerInch()); }
// Goes through SetHeight, which skips the notice when the rounded height stays the same.
void TFont::SetSize(int points) { SetHeight(-MulDiv(points, PixelsPerInch(), 72)); }
void TFont::SetHeight(int h) {
  if (h == height_) return;
  height_ = h;
  Changed();
}
void TFont::SetStyle(TFontStyles s) {
  if (s == style_) return;
  style_ = s;
  Changed();
}
void TFont::SetPitch(TFontPitch p) {
  if (p == pitch_) return;
  pitch_ = p;
  Changed();
}
// Like TPen::Assign, sets all the fields first and then announces a single change.
void TFont::Assign(TPersistent *source) {
  if (auto *f = dynamic_cast<TFont *>(source)) {
    name_ = f->name_;
    color_ = f->color_;
    height_ = f->height_;
    style_ = f->style_;
    charset_ = f->charset_;
    pitch_ = f->pitch_;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

// Compares the whole name without regard to case: "Tahoma" gives "Liberation Sans". A name in none
// of the lists comes back as it was given, with its case kept, and is left for Qt to match.
String TFont::HostFamily(const String &windowsName) {
  String n = LowerCase(windowsName);
  static const char *const kSans[] = {"ms sans serif", "arial", "ms shell dlg", "ms shell dlg 2", "tahoma",
                                      "verdana", "system", "small fonts", "helvetica", "arial narrow"};
  static const char *const kMono[] = {"courier new", "courier", "fixedsys", "terminal", "lucida console"};
  static const char *const kSerif[] = {"times new roman", "times", "ms serif", "georgia"};
  for (const char *s : kSans)
    if (n == s) return "Liberation Sans";
  for (const char *s : kMono)
    if (n == s) return "Liberation Mono";
  for (const char *s : kSerif)
    if (n == s) return "Liberation Serif";
  return windowsName;
}

namespace {

// Negative heights give the character height, positive ones the cell height with its leading.
int PixelSize(const TFont &font) {
  int height = font.Height();
  // Height -13 gives 13 pixels, height 16 gives 14 (13.6 rounded). The floor of 1 covers height 0,
  // as Qt takes only pixel sizes above zero.
  return std::max(1, height < 0 ? -height : int(std::lround(height * 0.85)));
}

}  // namespace

int vcl::detail::CellHeight(const TFont &font) {
  // The host families are metric-compatible stand-ins: their ascent and descent per em are
  // those of the fonts they replace, so the cell is known without loading a font.
  struct Metrics {
    const char *family;
    double ascent, descent;
  };
  static constexpr Metrics kFamilies[] = {{"Liberation Sans", 1854.0 / 2048, 434.0 / 2048},
                                          {"Liberation Serif", 1825.0 / 2048, 443.0 / 2048},
                                          {"Liberation Mono", 1705.0 / 2048, 615.0 / 2048}};
  // A family outside the table is measured as Liberation Sans.
  Metrics m = kFamilies[0];
  const String family = TFont::HostFamily(font.Name());
  for (const Metrics &f : kFamilies)
    if (family == f.family) m = f;
  const int px = PixelSize(font);
  // Ascent and descent are rounded separately before they are added: Liberation Sans at 13 pixels
  // has 11.77 and 2.75, so 12 + 3 = 15.
  return int(std::lround(m.ascent * px)) + int(std::lround(m.descent * px));
}

QFont vcl::qt::ToQFont(const TFont &font) {
  QFont f(ToQText(TFont::HostFamily(font.Name())));
  // The size is set in pixels, so the text does not scale with the resolution of the device it is
  // drawn on.
  f.setPixelSize(PixelSize(font));
  TFontStyles style = font.Style();
  f.setBold(style.Contains(fsBold));
  f.setItalic(style.Contains(fsItalic));
  f.setUnderline(style.Contains(fsUnderline));
  f.setStrikeOut(style.Contains(fsStrikeOut));
  // Only fpFixed is passed on; with other pitches the family decides.
  if (font.Pitch() == fpFixed) f.setFixedPitch(true);
  f.setStyleStrategy(QFont::PreferDefault);
  return f;
}

// ---------------------------------------------------------------- canvas

TCanvas::TCanvas()
    : pen_(std::make_unique<TPen>()),
      brush_(std::make_unique<TBrush>()),
      font_(std::make_unique<TFont>()),
      surface_(std::make_unique<CanvasSurface>()) {}

TCanvas::~TCanvas() {
  EndPainting();
  // Only a DC made by Handle is deleted here; one given through SetHandle belongs to its giver.
  if (ownDc_ && dc_) DeleteDC(dc_);
}

void vcl::qt::Attach(TCanvas *canvas, QPaintDevice *device) {
  // The old painter has to end first: Painter returns an existing painter without looking at the
  // device, so drawing would go on to the former one.
  canvas->EndPainting();
  CanvasSurface::Of(canvas).device = device;
}

// The painter stays the caller's and has to be active for as long as it is attached. Its device is
// recorded too, which lets ClipRect report a size; null clears both.
void vcl::qt::AttachPainter(TCanvas *canvas, QPainter *painter) {
  canvas->EndPainting();
  CanvasSurface &s = CanvasSurface::Of(canvas);
  s.external = painter;
  s.device = painter ? painter->device() : nullptr;
}

QPainter *vcl::qt::PainterOf(TCanvas *canvas) { return canvas ? CanvasSurface::Painter(canvas) : nullptr; }

QPainter *CanvasSurface::Painter(TCanvas *canvas) {
  // Comes before the surface is looked at, so that a handler can still prepare or replace the
  // device. It fires on each request for a painter, even one that ends with nullptr.
  canvas->Changing();
  CanvasSurface &s = *canvas->surface_;
  // A painter handed over wins over the canvas's own and over the device.
  if (s.external) return s.external;
  if (s.painter) return s.painter.get();
  if (!s.device) return nullptr;
  if (s.device->paintingActive()) return nullptr;  // another painter owns the device now
  s.painter = std::make_unique<QPainter>();
  if (!s.painter->begin(s.device)) {
    // A painter that failed to begin is dropped, so the next call tries again instead of returning
    // an inactive one.
    s.painter.reset();
    return nullptr;
  }
  return s.painter.get();
}

// Afterwards the drawing calls find no painter and do nothing until something is attached again.
// The readImage and readPixel callbacks stay in place.
void TCanvas::Detach() {
  EndPainting();
  surface_->external = nullptr;
  surface_->device = nullptr;
}

// May be called at any time, also twice in a row. Only the canvas's own painter is ended; an
// external one is left running. The next drawing call begins a fresh painter, which loses nothing
// because the drawing methods set the pen, brush and font they need each time.
void TCanvas::EndPainting() {
  if (surface_->painter) {
    surface_->painter->end();
    surface_->painter.reset();
  }
}

void TCanvas::Changing() {
  if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
  if (OnChange) OnChange(this);
}

namespace {

void ApplyPen(const TPen &from, QPainter &p) {
  if (from.Style() == psClear) {
    p.setPen(Qt::NoPen);
    return;
  }
  QPen pen(ToQColor(from.Color()));
  pen.setWidth(std::max(1, from.Width()));
  // Widths 0 and 1 make a cosmetic pen, which stays one pixel wide under any transformation of the
  // painter.
  pen.setCosmetic(from.Width() <= 1);
  switch (from.Style()) {
    case psDash: pen.setStyle(Qt::DashLine); break;
    case psDot: pen.setStyle(Qt::DotLine); break;
    case psDashDot: pen.setStyle(Qt::DashDotLine); break;
    case psDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
    default: pen.setStyle(Qt::SolidLine); break;
  }
  // Flat caps keep a line from reaching past its end point, which LineTo relies on; mitred joins
  // keep the corners of wide outlines square.
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  p.setPen(pen);
}

// A clear style wins over everything, then a bitmap that is not empty, then the style with its
// colour. A style without a hatch of its own fills solid.
void ApplyBrush(const TBrush &from, QPainter &p) {
  if (from.Style() == bsClear) {
    p.setBrush(Qt::NoBrush);
    return;
  }
  if (TBitmap *b = from.Bitmap(); b && !b->Empty()) {
    p.setBrush(QBrush(b->ToImage()));
    return;
  }
  Qt::BrushStyle style = Qt::SolidPattern;
  switch (from.Style()) {
    case bsHorizontal: style = Qt::HorPattern; break;
    case bsVertical: style = Qt::VerPattern; break;
    case bsFDiagonal: style = Qt::FDiagPattern; break;
    case bsBDiagonal: style = Qt::BDiagPattern; break;
    case bsCross: style = Qt::CrossPattern; break;
    case bsDiagCross: style = Qt::DiagCrossPattern; break;
    default: break;
  }
  p.setBrush(QBrush(ToQColor(from.Color()), style));
}

}  // namespace

// Agrees with ApplyBrush: a clear brush does not fill even when it holds a bitmap.
bool TCanvas::HasFill() const { return brush_->Style() != bsClear; }

TColor TCanvas::Pixels(int x, int y) {
  // While no painter has been begun, one pixel can be read from the bitmap itself, without having
  // an image made. Once there is a painter, the drawing may be newer, so the image is read
  // instead.
  if (surface_->readPixel && !surface_->painter) {
    std::optional<uint32_t> c = surface_->readPixel(x, y);
    if (!c) return static_cast<TColor>(CLR_INVALID);
    // The callback gives 0x00RRGGBB while TColor keeps red lowest, so the bytes are swapped:
    // 0x00112233 becomes 0x00332211.
    return static_cast<TColor>(RGB(BYTE(*c >> 16), BYTE(*c >> 8), BYTE(*c)));
  }
  QImage *img = surface_->Image();
  if (!img || x < 0 || y < 0 || x >= img->width() || y >= img->height()) return static_cast<TColor>(CLR_INVALID);
  return vcl::qt::FromQColor(QColor(img->pixel(x, y)));
}

void TCanvas::SetPixels(int x, int y, TColor c) {
  QPainter *p = PainterOf(this);
  if (!p) return;
  // Fills one pixel with the colour itself; the canvas's pen and brush play no part.
  p->fillRect(QRect(x, y, 1, 1), ToQColor(c));
  Changed();
}

void TCanvas::MoveTo(int x, int y) { penPos_ = {x, y}; }

void TCanvas::LineTo(int x, int y) {
  QPainter *p = PainterOf(this);
  TPoint from = penPos_;
  // The position moves even when there is no painter or the line has no length, so that a chain of
  // LineTo calls goes on from the right point.
  penPos_ = {x, y};
  if (!p) return;
  ApplyPen(*pen_, *p);
  // GDI leaves the last point out, as a flat-capped line does.
  if (from == penPos_) return;
  p->drawLine(from.X, from.Y, x, y);
  Changed();
}

// The right and bottom edges are exclusive, and the corners may come in any order. The inside and
// the outline are drawn separately because Qt sizes them differently: for (0, 0, 10, 10) the fill
// covers pixels 0 to 9 with a width of 10, while a one-pixel outline reaches pixel 9 with a width
// of 9.
void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  QPainter *p = PainterOf(this);
  if (!p) return;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  if (x2 - x1 < 1 || y2 - y1 < 1) return;
  if (HasFill()) {
    p->setPen(Qt::NoPen);
    ApplyBrush(*brush_, *p);
    p->drawRect(QRect(x1, y1, x2 - x1, y2 - y1));
  }
  if (pen_->Style() != psClear) {
    ApplyPen(*pen_, *p);
    p->setBrush(Qt::NoBrush);
    p->drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
  }
  Changed();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
  QPainter *p = PainterOf(this);
  if (!p) return;
  ApplyPen(*pen_, *p);
  ApplyBrush(*brush_, *p);
  // x3 and y3 are the full width and height of the corner ellipse, and Qt wants radii, so 10
  // becomes 5.0. The size is one less for the same reason as the outline in Rectangle.
  p->drawRoundedRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1), x3 / 2.0, y3 / 2.0);
  Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  QPainter *p = PainterOf(this);
  if (!p) return;
  ApplyPen(*pen_, *p);
  ApplyBrush(*brush_, *p);
  p->drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
  Changed();
}

void TCanvas::Polygon(const std::vector<TPoint> &points) {
  QPainter *p = PainterOf(this);
  if (!p || points.empty()) return;
  ApplyPen(*pen_, *p);
  ApplyBrush(*brush_, *p);
  QPolygon poly;
  for (const auto &pt : points) poly << QPoint(pt.X, pt.Y);
  // Qt joins the last point to the first, so the caller need not repeat it. Where the outline
  // crosses itself, the odd-even rule decides what is filled.
  p->drawPolygon(poly);
  Changed();
}

// Leaves the figure open, so the brush is not applied. The position used by LineTo is neither read
// nor moved.
void TCanvas::Polyline(const std::vector<TPoint> &points) {
  QPainter *p = PainterOf(this);
  if (!p || points.empty()) return;
  ApplyPen(*pen_, *p);
  QPolygon poly;
  for (const auto &pt : points) poly << QPoint(pt.X, pt.Y);
  p->drawPolyline(poly);
  Changed();
}

void TCanvas::FillRect(const TRect &r) {
  QPainter *p = PainterOf(this);
  if (!p || !HasFill()) return;
  QRect q(r.Left, r.Top, r.Width(), r.Height());
  if (q.width() <= 0 || q.height() <= 0) return;
  // Without an outline the rectangle covers exactly its width and height. Going through ApplyBrush
  // rather than a plain colour lets hatches and bitmaps fill too.
  p->setPen(Qt::NoPen);
  ApplyBrush(*brush_, *p);
  p->drawRect(q);
  Changed();
}

// Draws a border one pixel thick inside r, in the brush's colour and not the pen's. The brush's
// style is not asked, so a clear brush still frames. For a rectangle from 0 to 10, the far edges
// lie on row 9 and column 9.
void TCanvas::FrameRect(const TRect &r) {
  QPainter *p = PainterOf(this);
  if (!p || r.Width() <= 0 || r.Height() <= 0) return;
  QColor c = ToQColor(brush_->Color());
  p->fillRect(QRect(r.Left, r.Top, r.Width(), 1), c);
  p->fillRect(QRect(r.Left, r.Bottom - 1, r.Width(), 1), c);
  p->fillRect(QRect(r.Left, r.Top, 1, r.Height()), c);
  p->fillRect(QRect(r.Right - 1, r.Top, 1, r.Height()), c);
  Changed();
}

void TCanvas::TextOut(int x, int y, const String &text) {
  QPainter *p = PainterOf(this);
  if (!p) return;
  QFont f = ToQFont(*font_);
  QFontMetrics fm(f);
  QString t = ToQText(text);
  int w = fm.horizontalAdvance(t);
  // The background is as wide as the text's advance and takes the brush's plain colour, without
  // its pattern or bitmap.
  if (HasFill()) p->fillRect(QRect(x, y, w, fm.height()), ToQColor(brush_->Color()));
  p->setFont(f);
  p->setPen(ToQColor(font_->Color()));
  // y is the top of the text while Qt places the baseline, hence the added ascent.
  p->drawText(x, y + fm.ascent(), t);
  // A LineTo that follows starts at the top right of the text.
  penPos_ = {x + w, y};
  Changed();
}

void TCanvas::TextRect(const TRect &r, int x, int y, const String &text) {
  QPainter *p = PainterOf(this);
  if (!p) return;
  QFont f = ToQFont(*font_);
  QFontMetrics fm(f);
  QRect clip(r.Left, r.Top, r.Width(), r.Height());
  // The painter is kept between calls, so the clip has to be undone by the matching restore;
  // otherwise later drawing would stay cut to this rectangle.
  p->save();
  p->setClipRect(clip);
  // Fills the whole rectangle, not just the part behind the text as TextOut does.
  if (HasFill()) p->fillRect(clip, ToQColor(brush_->Color()));
  p->setFont(f);
  p->setPen(ToQColor(font_->Color()));
  p->drawText(x, y + fm.ascent(), ToQText(text));
  p->restore();
  Changed();
}

// Needs no painter or device, and measures with the same font conversion as TextOut, so the two
// agree on the width.
int TCanvas::TextWidth(const String &text) { return QFontMetrics(ToQFont(*font_)).horizontalAdvance(ToQText(text)); }

// Depends on the font alone: empty text and text with line breaks give the height of one line.
int TCanvas::TextHeight(const String &text) { return QFontMetrics(ToQFont(*font_)).height(); }

TPoint TCanvas::TextExtent(const String &text) { return {TextWidth(text), TextHeight(text)}; }

void TCanvas::Draw(int x, int y, TGraphic *graphic) {
  if (!graphic || graphic->Empty()) return;
  // Paints at the graphic's own size; the graphic does the drawing and gets this canvas as its
  // target.
  graphic->Draw(this, Rect(x, y, x + graphic->Width(), y + graphic->Height()));
}

void TCanvas::StretchDraw(const TRect &r, TGraphic *graphic) {
  if (!graphic || graphic->Empty()) return;
  graphic->Draw(this, r);
}

void TCanvas::CopyRect(const TRect &dest, TCanvas *source, const TRect &src) {
  if (!source) return;
  // Ends the source's painter so that its drawing is complete before the image is read.
  source->EndPainting();
  QImage *img = source->surface_->Image();
  if (!img) return;
  // The pixels are copied out before this canvas gets its painter, so source and target may be the
  // same canvas and the rectangles may overlap. The copy is stretched when the two sizes differ.
  QImage copy = img->copy(QRect(src.Left, src.Top, src.Width(), src.Height()));
  QPainter *p = PainterOf(this);
  if (!p) return;
  p->drawImage(QRect(dest.Left, dest.Top, dest.Width(), dest.Height()), copy);
  Changed();
}

// Gives the whole device, not a clip set on the painter; without a device, a default rectangle.
TRect TCanvas::ClipRect() const {
  QPaintDevice *device = surface_->device;
  if (!device) return {};
  return Rect(0, 0, device->width(), device->height());
}

void TCanvas::SetHandle(HDC dc) {
  // Frees the DC that Handle made, unless the same one is handed back. From here on the DC belongs
  // to the caller.
  if (ownDc_ && dc_ && dc_ != dc) DeleteDC(dc_);
  ownDc_ = false;
  dc_ = dc;
}

// Makes a memory DC on first use and marks it as owned, so that SetHandle or the destructor
// deletes it.
HDC TCanvas::Handle() {
  if (!dc_) {
    dc_ = CreateCompatibleDC(nullptr);
    ownDc_ = true;
  }
  return dc_;
}

bool DrawWindowFrame(TCanvas *canvas, HWND hwnd, int x, int y) {
  if (!canvas) return false;
  w9x::gdi::Frame frame;
  if (!w9x::gdi::ReadWindowFrame(hwnd, frame) || frame.width <= 0 || frame.height <= 0) return false;
  // The image only wraps the frame's pixels without copying them, so frame has to live until
  // drawImage is done. Rows are 4 bytes per pixel with no padding.
  QImage img(reinterpret_cast<const uchar *>(frame.pixels.data()), frame.width, frame.height, frame.width * 4,
             QImage::Format_RGB32);
  QPainter *p = PainterOf(canvas);
  if (!p) return false;
  p->drawImage(QPoint(x, y), img);
  return true;
}
