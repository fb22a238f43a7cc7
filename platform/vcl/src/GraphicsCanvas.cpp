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

namespace {

QString ToQText(const String &s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

int MulDiv(int a, int b, int c) { return c == 0 ? -1 : int(std::lround(double(a) * b / c)); }

}  // namespace

// ---------------------------------------------------------------- colours

TColor ColorToRGB(TColor color) {
  if (color < 0) return static_cast<TColor>(GetSysColor(color & 0xFF));
  return color;
}

QColor ToQColor(TColor color) {
  if (color == clNone) return QColor(0, 0, 0, 0);
  if (color == clDefault) color = clWindow;
  TColor c = ColorToRGB(color);
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

TColor FromQColor(const QColor &color) {
  return static_cast<TColor>(RGB(BYTE(color.red()), BYTE(color.green()), BYTE(color.blue())));
}

// ---------------------------------------------------------------- pens, brushes, fonts

void TGraphicsObject::Changed() {
  if (OnChange) OnChange(this);
}

void TPen::SetColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  Changed();
}
void TPen::SetWidth(int w) {
  if (w == width_) return;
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
  if (n == name_ || n.empty()) return;
  name_ = n;
  Changed();
}
void TFont::SetColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  Changed();
}
int TFont::Size() const { return -MulDiv(height_, 72, PixelsPerInch()); }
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

QFont TFont::ToQFont() const {
  QFont f(ToQText(HostFamily(name_)));
  // Negative heights give the character height, positive ones the cell height with its leading.
  int px = height_ < 0 ? -height_ : int(std::lround(height_ * 0.85));
  f.setPixelSize(std::max(1, px));
  f.setBold(style_.Contains(fsBold));
  f.setItalic(style_.Contains(fsItalic));
  f.setUnderline(style_.Contains(fsUnderline));
  f.setStrikeOut(style_.Contains(fsStrikeOut));
  if (pitch_ == fpFixed) f.setFixedPitch(true);
  f.setStyleStrategy(QFont::PreferDefault);
  return f;
}

// ---------------------------------------------------------------- canvas

TCanvas::TCanvas()
    : pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()), font_(std::make_unique<TFont>()) {}

TCanvas::TCanvas(QPaintDevice *device) : TCanvas() { device_ = device; }

TCanvas::~TCanvas() {
  EndPainting();
  if (ownDc_ && dc_) DeleteDC(dc_);
}

void TCanvas::Attach(QPaintDevice *device) {
  EndPainting();
  device_ = device;
}

void TCanvas::AttachPainter(QPainter *painter) {
  EndPainting();
  external_ = painter;
  device_ = painter ? painter->device() : nullptr;
}

void TCanvas::Detach() {
  EndPainting();
  external_ = nullptr;
  device_ = nullptr;
}

QPainter *TCanvas::Painter() {
  Changing();
  if (external_) return external_;
  if (painter_) return painter_.get();
  if (!device_) return nullptr;
  if (device_->paintingActive()) return nullptr;  // another painter owns the device now
  painter_ = std::make_unique<QPainter>();
  if (!painter_->begin(device_)) {
    painter_.reset();
    return nullptr;
  }
  return painter_.get();
}

void TCanvas::EndPainting() {
  if (painter_) {
    painter_->end();
    painter_.reset();
  }
}

void TCanvas::Changing() {
  if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
  if (OnChange) OnChange(this);
}

QImage *TCanvas::SurfaceImage() {
  if (device_ && device_->devType() == QInternal::Image) return static_cast<QImage *>(device_);
  return nullptr;
}

void TCanvas::ApplyPen(QPainter &p) {
  if (pen_->Style() == psClear) {
    p.setPen(Qt::NoPen);
    return;
  }
  QPen pen(ToQColor(pen_->Color()));
  pen.setWidth(std::max(1, pen_->Width()));
  pen.setCosmetic(pen_->Width() <= 1);
  switch (pen_->Style()) {
    case psDash: pen.setStyle(Qt::DashLine); break;
    case psDot: pen.setStyle(Qt::DotLine); break;
    case psDashDot: pen.setStyle(Qt::DashDotLine); break;
    case psDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
    default: pen.setStyle(Qt::SolidLine); break;
  }
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  p.setPen(pen);
}

bool TCanvas::HasFill() const { return brush_->Style() != bsClear; }

void TCanvas::ApplyBrush(QPainter &p) {
  if (!HasFill()) {
    p.setBrush(Qt::NoBrush);
    return;
  }
  if (TBitmap *b = brush_->Bitmap(); b && !b->Empty()) {
    p.setBrush(QBrush(b->ToImage()));
    return;
  }
  Qt::BrushStyle style = Qt::SolidPattern;
  switch (brush_->Style()) {
    case bsHorizontal: style = Qt::HorPattern; break;
    case bsVertical: style = Qt::VerPattern; break;
    case bsFDiagonal: style = Qt::FDiagPattern; break;
    case bsBDiagonal: style = Qt::BDiagPattern; break;
    case bsCross: style = Qt::CrossPattern; break;
    case bsDiagCross: style = Qt::DiagCrossPattern; break;
    default: break;
  }
  p.setBrush(QBrush(ToQColor(brush_->Color()), style));
}

TColor TCanvas::Pixels(int x, int y) {
  QImage *img = SurfaceImage();
  if (!img || x < 0 || y < 0 || x >= img->width() || y >= img->height()) return static_cast<TColor>(CLR_INVALID);
  return FromQColor(QColor(img->pixel(x, y)));
}

void TCanvas::SetPixels(int x, int y, TColor c) {
  QPainter *p = Painter();
  if (!p) return;
  p->fillRect(QRect(x, y, 1, 1), ToQColor(c));
  Changed();
}

void TCanvas::MoveTo(int x, int y) { penPos_ = {x, y}; }

void TCanvas::LineTo(int x, int y) {
  QPainter *p = Painter();
  TPoint from = penPos_;
  penPos_ = {x, y};
  if (!p) return;
  ApplyPen(*p);
  // GDI leaves the last point out, as a flat-capped line does.
  if (from == penPos_) return;
  p->drawLine(from.X, from.Y, x, y);
  Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  QPainter *p = Painter();
  if (!p) return;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  if (x2 - x1 < 1 || y2 - y1 < 1) return;
  if (HasFill()) {
    p->setPen(Qt::NoPen);
    ApplyBrush(*p);
    p->drawRect(QRect(x1, y1, x2 - x1, y2 - y1));
  }
  if (pen_->Style() != psClear) {
    ApplyPen(*p);
    p->setBrush(Qt::NoBrush);
    p->drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
  }
  Changed();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
  QPainter *p = Painter();
  if (!p) return;
  ApplyPen(*p);
  ApplyBrush(*p);
  p->drawRoundedRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1), x3 / 2.0, y3 / 2.0);
  Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  QPainter *p = Painter();
  if (!p) return;
  ApplyPen(*p);
  ApplyBrush(*p);
  p->drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
  Changed();
}

void TCanvas::Polygon(const std::vector<TPoint> &points) {
  QPainter *p = Painter();
  if (!p || points.empty()) return;
  ApplyPen(*p);
  ApplyBrush(*p);
  QPolygon poly;
  for (const auto &pt : points) poly << QPoint(pt.X, pt.Y);
  p->drawPolygon(poly);
  Changed();
}

void TCanvas::Polyline(const std::vector<TPoint> &points) {
  QPainter *p = Painter();
  if (!p || points.empty()) return;
  ApplyPen(*p);
  QPolygon poly;
  for (const auto &pt : points) poly << QPoint(pt.X, pt.Y);
  p->drawPolyline(poly);
  Changed();
}

void TCanvas::FillRect(const TRect &r) {
  QPainter *p = Painter();
  if (!p || !HasFill()) return;
  QRect q(r.Left, r.Top, r.Width(), r.Height());
  if (q.width() <= 0 || q.height() <= 0) return;
  p->setPen(Qt::NoPen);
  ApplyBrush(*p);
  p->drawRect(q);
  Changed();
}

void TCanvas::FrameRect(const TRect &r) {
  QPainter *p = Painter();
  if (!p || r.Width() <= 0 || r.Height() <= 0) return;
  QColor c = ToQColor(brush_->Color());
  p->fillRect(QRect(r.Left, r.Top, r.Width(), 1), c);
  p->fillRect(QRect(r.Left, r.Bottom - 1, r.Width(), 1), c);
  p->fillRect(QRect(r.Left, r.Top, 1, r.Height()), c);
  p->fillRect(QRect(r.Right - 1, r.Top, 1, r.Height()), c);
  Changed();
}

void TCanvas::TextOut(int x, int y, const String &text) {
  QPainter *p = Painter();
  if (!p) return;
  QFont f = font_->ToQFont();
  QFontMetrics fm(f);
  QString t = ToQText(text);
  int w = fm.horizontalAdvance(t);
  if (HasFill()) p->fillRect(QRect(x, y, w, fm.height()), ToQColor(brush_->Color()));
  p->setFont(f);
  p->setPen(ToQColor(font_->Color()));
  p->drawText(x, y + fm.ascent(), t);
  penPos_ = {x + w, y};
  Changed();
}

void TCanvas::TextRect(const TRect &r, int x, int y, const String &text) {
  QPainter *p = Painter();
  if (!p) return;
  QFont f = font_->ToQFont();
  QFontMetrics fm(f);
  QRect clip(r.Left, r.Top, r.Width(), r.Height());
  p->save();
  p->setClipRect(clip);
  if (HasFill()) p->fillRect(clip, ToQColor(brush_->Color()));
  p->setFont(f);
  p->setPen(ToQColor(font_->Color()));
  p->drawText(x, y + fm.ascent(), ToQText(text));
  p->restore();
  Changed();
}

int TCanvas::TextWidth(const String &text) { return QFontMetrics(font_->ToQFont()).horizontalAdvance(ToQText(text)); }

int TCanvas::TextHeight(const String &text) { return QFontMetrics(font_->ToQFont()).height(); }

TPoint TCanvas::TextExtent(const String &text) { return {TextWidth(text), TextHeight(text)}; }

void TCanvas::Draw(int x, int y, TGraphic *graphic) {
  if (!graphic || graphic->Empty()) return;
  graphic->Draw(this, Rect(x, y, x + graphic->Width(), y + graphic->Height()));
}

void TCanvas::StretchDraw(const TRect &r, TGraphic *graphic) {
  if (!graphic || graphic->Empty()) return;
  graphic->Draw(this, r);
}

void TCanvas::CopyRect(const TRect &dest, TCanvas *source, const TRect &src) {
  if (!source) return;
  source->EndPainting();
  QImage *img = source->SurfaceImage();
  if (!img) return;
  QImage copy = img->copy(QRect(src.Left, src.Top, src.Width(), src.Height()));
  QPainter *p = Painter();
  if (!p) return;
  p->drawImage(QRect(dest.Left, dest.Top, dest.Width(), dest.Height()), copy);
  Changed();
}

TRect TCanvas::ClipRect() const {
  if (!device_) return {};
  return Rect(0, 0, device_->width(), device_->height());
}

void TCanvas::SetHandle(HDC dc) {
  if (ownDc_ && dc_ && dc_ != dc) DeleteDC(dc_);
  ownDc_ = false;
  dc_ = dc;
}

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
  QImage img(reinterpret_cast<const uchar *>(frame.pixels.data()), frame.width, frame.height, frame.width * 4,
             QImage::Format_RGB32);
  QPainter *p = canvas->Painter();
  if (!p) return false;
  p->drawImage(QPoint(x, y), img);
  return true;
}
