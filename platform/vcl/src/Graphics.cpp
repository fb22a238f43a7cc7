// TGraphic, TBitmap and TPicture.
#include "w9x/display.h"
#include "vcl/Graphics.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "Graphics_p.h"
#include "vcl/GifImage.h"
#include "vcl/Jpeg.h"
#include "vcl/detail/Dib.h"

using vcl::detail::BmpError;
using vcl::detail::Dib;

namespace vcl::detail {

// Pixel store of a TBitmap, shared with its canvas. The dib is the master copy. For true-colour
// data the surface is a view on dib.pixels, so painting lands there directly. For palette data it
// is a separate RGB32 copy, and dirty says that it may be newer than dib.indices until FlushCanvas
// brings them together. The surface must be dropped before the pixels are replaced.
struct DibState {
  Dib dib;
  bool device = true;  // pfDevice: stored as colours, written at the display's depth
  QImage surface;      // RGB32 painting surface; a view on dib.pixels for true-colour data
  bool surfaceValid = false;
  bool dirty = false;  // palette data: the surface was painted since the last sync

  DibState() { dib.Reset(0, 0, 32); }
};

}  // namespace vcl::detail

using vcl::detail::DibState;

// ---------------------------------------------------------------- TGraphic

void TGraphic::LoadFromFile(const String &fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  try {
    LoadFromStream(&stream);
  } catch (EInvalidGraphic &e) {
    // A refusal names the file it is about.
    e.SetMessage(e.Message() + " (" + fileName + ")");
    throw;
  }
}

void TGraphic::SaveToFile(const String &fileName) {
  TFileStream stream(fileName, fmCreate);
  SaveToStream(&stream);
}

void TGraphic::SetTransparent(bool t) {
  if (t == transparent_) return;
  transparent_ = t;
  Changed();
}

// Sets the modified flag on every call, so a loader that wants it clear has to call
// SetModified(false) afterwards.
void TGraphic::Changed() {
  modified_ = true;
  if (OnChange) OnChange(this);
}


void TGraphic::Assign(TPersistent *source) {
  if (source == this) return;
  if (auto *p = dynamic_cast<TPicture *>(source)) {
    Assign(p->Graphic());
    return;
  }
  if (!source) {
    Clear();
  } else if (!CopyFrom(source)) {
    TPersistent::Assign(source);
    return;
  }
  Changed();
}

namespace vcl::detail {

std::optional<std::vector<uint8_t>> ReadRest(TStream *stream, int64_t least, int64_t most) {
  int64_t size = std::max<int64_t>(0, stream->Size() - stream->Position());
  if (size < least || size > most) return std::nullopt;
  std::vector<uint8_t> data(static_cast<size_t>(size));
  if (size) stream->ReadBuffer(data.data(), int32_t(size));
  return data;
}

void WriteAll(TStream *stream, const std::vector<uint8_t> &data) {
  if (!data.empty()) stream->WriteBuffer(data.data(), int32_t(data.size()));
}

std::unique_ptr<TBitmap> CopyBitmap(TBitmap *bitmap) {
  if (!bitmap) return nullptr;
  auto copy = std::make_unique<TBitmap>();
  copy->Assign(bitmap);
  return copy;
}

void DrawImage(TCanvas *canvas, const TRect &r, const QImage &image) {
  QPainter *p = vcl::qt::PainterOf(canvas);
  if (!p) return;
  p->drawImage(QRect(r.Left, r.Top, r.Width(), r.Height()), image);
}

}  // namespace vcl::detail

namespace {

// Colour -> table index, remembering answers (pictures repeat their colours).
class NearestCache {
public:
  // Works on its own copy of the table with the top byte cleared, so entries compare as plain
  // 0xRRGGBB.
  explicit NearestCache(const std::vector<uint32_t> &table) : table_(table) {
    for (auto &c : table_) c &= 0xFFFFFF;
  }
  uint8_t operator()(uint32_t rgb) {
    rgb &= 0xFFFFFF;
    auto it = cache_.find(rgb);
    if (it != cache_.end()) return it->second;
    auto idx = uint8_t(vcl::detail::NearestIndex(table_, rgb));
    cache_.emplace(rgb, idx);
    return idx;
  }

private:
  std::vector<uint32_t> table_;
  std::unordered_map<uint32_t, uint8_t> cache_;
};

// Returns 0 for formats without a fixed depth, such as pfDevice; SetImage takes that as "do not
// convert".
int BitsOf(TPixelFormat pf) {
  switch (pf) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    case pf32bit: return 32;
    default: return 0;
  }
}

// dib converted to another depth (colours kept where the depth allows, else the nearest).
Dib Convert(const Dib &src, int bits, bool rgb565) {
  Dib out = src;
  out.bitCount = bits;
  out.rgb565 = bits == 16 && rgb565;
  out.keepSizeImage = false;
  if (src.Indexed() && bits <= 8) {
    size_t cap = size_t(1) << bits;
    bool fits = src.palette.size() <= cap &&
                std::all_of(src.indices.begin(), src.indices.end(), [&](uint8_t i) { return i < cap; });
    if (fits) return out;
    out.palette = vcl::detail::DefaultPalette(bits);
    NearestCache nearest(out.palette);
    for (size_t i = 0; i < out.indices.size(); ++i) {
      uint8_t k = src.indices[i];
      out.indices[i] = nearest(k < src.palette.size() ? src.palette[k] : 0);
    }
    out.clrImportant = 0;
    return out;
  }
  if (bits <= 8) {
    out.palette = vcl::detail::DefaultPalette(bits);
    out.indices.assign(src.PixelCount(), 0);
    out.pixels.clear();
    NearestCache nearest(out.palette);
    for (size_t i = 0; i < out.indices.size(); ++i) out.indices[i] = nearest(src.pixels[i]);
    out.clrImportant = 0;
    return out;
  }
  if (src.Indexed()) {
    out.pixels.resize(src.PixelCount());
    src.Colors(out.pixels.data(), size_t(src.width));
    out.indices.clear();
    out.palette.clear();
    out.clrImportant = 0;
  } else if (bits == 16 || bits == 24) {
    for (auto &p : out.pixels) p &= 0xFFFFFF;
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------- TBitmap

// The canvas of a bitmap: paints on the bitmap's surface and tells the bitmap.
class TBitmapCanvas : public TCanvas {
public:
  explicit TBitmapCanvas(TBitmap *owner) : owner_(owner) {
    vcl::detail::CanvasSurface::Of(this).readImage = [owner] {
      DibState &s = owner->State();
      if (s.dirty) owner->FlushCanvas();  // palette bitmaps read back their table's colours
      return Prepare(s);
    };
    // Reading a pixel needs no image of the whole picture.
    vcl::detail::CanvasSurface::Of(this).readPixel = [owner](int x, int y) -> std::optional<uint32_t> {
      DibState &s = owner->State();
      if (s.dirty) owner->FlushCanvas();
      const Dib &d = s.dib;
      if (x < 0 || y < 0 || x >= d.width || y >= d.height) return std::nullopt;
      if (s.surfaceValid) return uint32_t(s.surface.pixel(x, y)) & 0xFFFFFF;
      return d.ColorAt(x, y);
    };
  }

protected:
  void Changing() override {
    DibState &s = owner_->Own();
    QImage *surface = Prepare(s);
    // The surface is made again in place, so the canvas only moves between it and nothing.
    QPaintDevice *&device = vcl::detail::CanvasSurface::Of(this).device;
    if (device != surface) device = surface && !surface->isNull() ? surface : nullptr;
    if (s.dib.Indexed()) s.dirty = true;
    TCanvas::Changing();
  }
  void Changed() override {
    TCanvas::Changed();
    owner_->Changed();
  }

private:
  static QImage *Prepare(DibState &s) {
    if (!s.surfaceValid) {
      Dib &d = s.dib;
      if (d.width == 0 || d.height == 0) {
        s.surface = QImage();
      } else if (!d.Indexed()) {
        s.surface = QImage(reinterpret_cast<uchar *>(d.pixels.data()), d.width, d.height, d.width * 4,
                           QImage::Format_RGB32);
      } else {
        s.surface = QImage(d.width, d.height, QImage::Format_RGB32);
        d.Colors(reinterpret_cast<QRgb *>(s.surface.bits()), size_t(s.surface.bytesPerLine() / 4), 0xFF000000u);
      }
      s.surfaceValid = true;
      s.dirty = false;
    }
    return &s.surface;
  }
  TBitmap *owner_;
};

TBitmap::TBitmap() : dib_(std::make_shared<DibState>()) {}

TBitmap::~TBitmap() {
  // The canvas goes first, because it paints on the surface held in dib_. The palette handle
  // belongs to the bitmap and is released here.
  canvas_.reset();
  if (palette_) DeleteObject(palette_);
}

DibState &TBitmap::State() const { return *dib_; }

namespace {
// The canvas lets go of the picture it painted on (another takes its place).
void LetGo(TCanvas *canvas) {
  if (!canvas) return;
  canvas->EndPainting();
  vcl::detail::CanvasSurface::Of(canvas).device = nullptr;
}
}  // namespace

DibState &TBitmap::Own() {
  if (dib_.use_count() > 1) {
    LetGo(canvas_.get());
    auto own = std::make_shared<DibState>();
    own->dib = dib_->dib;
    own->device = dib_->device;
    dib_ = std::move(own);
  }
  return *dib_;
}

// Ends painting and folds a painted palette surface back into the indexes. Methods that read or
// replace pixels call this first. It is const, but changes the state behind dib_. True-colour data
// needs no copying, as its surface already is the pixel array.
void TBitmap::FlushCanvas() const {
  if (canvas_) canvas_->EndPainting();
  DibState &s = *dib_;
  if (s.dirty && s.surfaceValid && s.dib.Indexed()) {
    NearestCache nearest(s.dib.palette);
    for (int y = 0; y < s.dib.height; ++y) {
      const auto *line = reinterpret_cast<const QRgb *>(s.surface.constScanLine(y));
      uint8_t *out = &s.dib.indices[size_t(y) * s.dib.width];
      for (int x = 0; x < s.dib.width; ++x) {
        // The surface has 0xFF in the top byte and the table does not, so it is masked off before
        // comparing.
        uint32_t c = line[x] & 0xFFFFFF;
        // Keep the stored index where the colour did not change (duplicated table entries).
        if (s.dib.ColorAt(x, y) != c) out[x] = nearest(c);
      }
    }
    // The surface is made again from the table's colours when it is next used.
    s.surface = QImage();
    s.surfaceValid = false;
  }
  s.dirty = false;
}

namespace {
// Throws the surface away without writing it back. Callers run FlushCanvas first, or painting on a
// palette bitmap would be lost.
void DropSurface(DibState &s, TCanvas *canvas) {
  if (canvas) canvas->EndPainting();
  s.surface = QImage();
  s.surfaceValid = false;
  s.dirty = false;
}
}  // namespace

// The reference points at the live data, not at a copy; a later SetDib or SetSize changes what it
// shows.
const Dib &TBitmap::Dib() const {
  FlushCanvas();
  return dib_->dib;
}

void TBitmap::ReplaceDib(vcl::detail::Dib dib) {
  FlushCanvas();
  if (dib_.use_count() > 1) {
    LetGo(canvas_.get());
    dib_ = std::make_shared<DibState>();  // the copies keep the old picture
  }
  DropSurface(*dib_, canvas_.get());
  dib_->dib = std::move(dib);
  dib_->device = false;
  if (palette_) {
    DeleteObject(palette_);
    palette_ = nullptr;
  }
}

void TBitmap::SetDib(vcl::detail::Dib dib) {
  ReplaceDib(std::move(dib));
  Changed();
}

int TBitmap::Width() const { return dib_->dib.width; }
int TBitmap::Height() const { return dib_->dib.height; }
bool TBitmap::Empty() const { return dib_->dib.width == 0 || dib_->dib.height == 0; }

void TBitmap::SetSize(int w, int h) {
  w = std::max(0, w);
  h = std::max(0, h);
  if (w == Width() && h == Height()) return;
  if (size_t(w) * size_t(h) > vcl::detail::kMaxDibPixels) throw EInvalidGraphic(SInvalidBitmap);
  FlushCanvas();
  DibState &s = Own();
  vcl::detail::Dib old = std::move(s.dib);
  DropSurface(s, canvas_.get());
  vcl::detail::Dib d;
  d.palette = old.palette;
  d.Reset(w, h, old.bitCount);
  d.rgb565 = old.rgb565;
  d.xPelsPerMeter = old.xPelsPerMeter;
  d.yPelsPerMeter = old.yPelsPerMeter;
  d.clrImportant = old.clrImportant;
  // New area white, old content kept at the top left.
  if (d.Indexed()) {
    uint8_t white = uint8_t(vcl::detail::NearestIndex(d.palette, 0xFFFFFF));
    std::fill(d.indices.begin(), d.indices.end(), white);
  } else {
    std::fill(d.pixels.begin(), d.pixels.end(), 0xFFFFFFu);
  }
  for (int y = 0; y < std::min(h, old.height); ++y)
    for (int x = 0; x < std::min(w, old.width); ++x) {
      if (d.Indexed()) d.indices[size_t(y) * w + x] = old.indices[size_t(y) * old.width + x];
      else d.pixels[size_t(y) * w + x] = old.pixels[size_t(y) * old.width + x];
    }
  s.dib = std::move(d);
  Changed();
}

void TBitmap::SetWidth(int w) { SetSize(w, Height()); }
void TBitmap::SetHeight(int h) { SetSize(Width(), h); }

void TBitmap::LoadFromBytes(const uint8_t *data, size_t size) {
  vcl::detail::Dib d;
  try {
    // Parsed into a local, so a file that fails leaves the current bitmap untouched. Running out
    // of memory is reported as an invalid bitmap too.
    d = vcl::detail::ReadBmp(data, size);
  } catch (const BmpError &) {
    throw EInvalidGraphic(SInvalidBitmap);
  } catch (const std::bad_alloc &) {
    throw EInvalidGraphic(SInvalidBitmap);
  }
  SetDib(std::move(d));
  // Has to follow SetDib, whose call to Changed sets the flag.
  SetModified(false);
}

void TBitmap::LoadFromStream(TStream *stream) {
  int64_t start = stream->Position();
  std::optional<std::vector<uint8_t>> rest = vcl::detail::ReadRest(stream, 0, int64_t(1) << 31);
  if (!rest) throw EInvalidGraphic(SInvalidImage);
  const std::vector<uint8_t> &data = *rest;
  LoadFromBytes(data.data(), data.size());
  // Leave the stream after the bitmap when its file size says where that is.
  uint32_t fileSize = uint32_t(data[2]) | (uint32_t(data[3]) << 8) | (uint32_t(data[4]) << 16) |
                      (uint32_t(data[5]) << 24);
  if (fileSize >= 26 && fileSize < data.size()) stream->SetPosition(start + fileSize);
}

std::vector<uint8_t> TBitmap::SaveToBytes() {
  FlushCanvas();
  const DibState &s = *dib_;
  try {
    // A device bitmap is written at the display's depth. Convert works on a copy, so the bitmap in
    // memory keeps its 32 bits. At 16 bits the 5-5-5 layout is chosen.
    if (s.device) {
      int bits = w9x::gdi::DisplayBits();
      return vcl::detail::WriteBmp(Convert(s.dib, bits, false));
    }
    return vcl::detail::WriteBmp(s.dib);
  } catch (const BmpError &e) {
    throw EInvalidGraphic(e.what());
  }
}

void TBitmap::SaveToStream(TStream *stream) { vcl::detail::WriteAll(stream, SaveToBytes()); }

TPixelFormat TBitmap::PixelFormat() const {
  const DibState &s = *dib_;
  // Tested first, since the stored depth of a device bitmap says nothing about its format.
  if (s.device) return pfDevice;
  switch (s.dib.bitCount) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 16: return s.dib.rgb565 ? pf16bit : pf15bit;
    case 24: return pf24bit;
    case 32: return pf32bit;
    default: return pfCustom;
  }
}

void TBitmap::SetPixelFormat(TPixelFormat pf) {
  if (pf == PixelFormat()) return;
  if (pf == pfCustom) throw EInvalidGraphic(SInvalidPixelFormat);
  FlushCanvas();
  DibState &s = Own();
  vcl::detail::Dib converted = pf == pfDevice ? Convert(s.dib, 32, false) : Convert(s.dib, BitsOf(pf), pf == pf16bit);
  DropSurface(s, canvas_.get());
  s.dib = std::move(converted);
  s.device = pf == pfDevice;
  if (palette_) {
    DeleteObject(palette_);
    palette_ = nullptr;
  }
  Changed();
}

int TBitmap::BitCount() const { return dib_->device ? w9x::gdi::DisplayBits() : dib_->dib.bitCount; }

// Made on first use and owned by the bitmap. Callers must not delete it.
TCanvas *TBitmap::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TBitmapCanvas>(this);
  return canvas_.get();
}

// Returns a cached handle that the bitmap owns. It is deleted when the content, format or colour
// table is replaced, so callers should neither delete it nor hold on to it. Returns null for
// true-colour data.
HPALETTE TBitmap::Palette() {
  FlushCanvas();
  const auto &d = dib_->dib;
  if (!d.Indexed() || d.palette.empty()) return nullptr;
  if (!palette_) {
    LOGPALETTE_N<256> lp{};
    lp.palVersion = 0x300;
    lp.palNumEntries = WORD(std::min<size_t>(d.palette.size(), 256));
    // Table entries are 0xRRGGBB: 0x112233 becomes red 0x11, green 0x22, blue 0x33.
    for (size_t i = 0; i < lp.palNumEntries; ++i)
      lp.palPalEntry[i] = {BYTE(d.palette[i] >> 16), BYTE(d.palette[i] >> 8), BYTE(d.palette[i]), 0};
    palette_ = CreatePalette(reinterpret_cast<const LOGPALETTE *>(&lp));
  }
  return palette_;
}

std::vector<uint32_t> TBitmap::ColorTable() const {
  std::vector<uint32_t> out = dib_->dib.palette;
  for (auto &c : out) c &= 0xFFFFFF;
  return out;
}

void TBitmap::SetColorTable(const std::vector<uint32_t> &rgb) {
  FlushCanvas();
  DibState &s = Own();
  if (!s.dib.Indexed()) throw EInvalidGraphicOperation(SInvalidPixelFormat);
  if (rgb.empty() || rgb.size() > (size_t(1) << s.dib.bitCount)) throw EInvalidGraphicOperation(SInvalidPixelFormat);
  DropSurface(s, canvas_.get());
  s.dib.palette.clear();
  for (uint32_t c : rgb) s.dib.palette.push_back(c & 0xFFFFFF);
  if (palette_) {
    DeleteObject(palette_);
    palette_ = nullptr;
  }
  Changed();
}

uint32_t TBitmap::ColorsImportant() const { return dib_->dib.clrImportant; }
void TBitmap::SetColorsImportant(uint32_t n) { Own().dib.clrImportant = n; }

uint8_t *TBitmap::ScanLine(int y) {
  FlushCanvas();
  DibState &s = Own();
  if (y < 0 || y >= s.dib.height || s.dib.width == 0) throw EInvalidGraphicOperation("Scan line index out of range");
  if (s.dib.Indexed()) {
    DropSurface(s, canvas_.get());  // the caller may change indexes behind the surface
    return &s.dib.indices[size_t(y) * s.dib.width];
  }
  return reinterpret_cast<uint8_t *>(&s.dib.pixels[size_t(y) * s.dib.width]);
}

bool TBitmap::Transparent() const { return TGraphic::Transparent(); }

TColor TBitmap::TransparentColor() const {
  // clDefault means that the colour is taken from the picture. The flush below is needed because
  // painting may have changed the pixel that is read.
  if (transparentColor_ != clDefault) return transparentColor_;
  FlushCanvas();
  const auto &d = dib_->dib;
  if (d.width == 0 || d.height == 0) return clDefault;
  uint32_t c = d.ColorAt(0, d.height - 1);  // the bottom-left pixel
  return static_cast<TColor>(RGB(BYTE(c >> 16), BYTE(c >> 8), BYTE(c)));
}

void TBitmap::SetTransparentColor(TColor c) {
  transparentColor_ = c;
  Changed();
}

void TBitmap::Clear() {
  ReplaceDib(vcl::detail::Dib{});
  dib_->dib.Reset(0, 0, 32);
  dib_->device = true;
}

bool TBitmap::CopyFrom(TPersistent *source) {
  auto *b = dynamic_cast<TBitmap *>(source);
  if (!b) return false;
  if (b != this) {
    // The copy shares the picture until either changes it.
    b->FlushCanvas();
    FlushCanvas();
    LetGo(canvas_.get());
    dib_ = b->dib_;
    if (palette_) {
      DeleteObject(palette_);
      palette_ = nullptr;
    }
  }
  transparentColor_ = b->transparentColor_;
  TGraphic::SetTransparent(b->TGraphic::Transparent());
  return true;
}

namespace {

// A bitmap's transparent colour as its pixels hold colours (0x00RRGGBB).
uint32_t PixelKey(TColor transparent) {
  TColor t = ColorToRGB(transparent);
  return (uint32_t(GetRValue(t)) << 16) | (uint32_t(GetGValue(t)) << 8) | GetBValue(t);
}

}  // namespace

vcl::qt::Image TBitmap::ToImage() const {
  FlushCanvas();
  const auto &d = dib_->dib;
  if (d.width == 0 || d.height == 0) return QImage();
  QImage img(d.width, d.height, Transparent() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  const bool masked = Transparent();
  const uint32_t key = masked ? PixelKey(TransparentColor()) : 0;
  d.Colors(reinterpret_cast<QRgb *>(img.bits()), size_t(img.bytesPerLine() / 4), 0xFF000000u);
  if (masked)
    for (int y = 0; y < d.height; ++y) {
      auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
      for (int x = 0; x < d.width; ++x)
        if ((line[x] & 0xFFFFFF) == key) line[x] = 0u;
    }
  return img;
}

namespace {

// Draws a picture that needs its colours worked out (a colour table, a transparent colour)
// band by band through one small buffer, sampling the nearest source pixel as StretchBlt does:
// a whole converted copy of a large picture costs more, in fresh memory, than drawing it.
// False when the painter does more than move (the toolkit then scales the whole copy).
bool DrawInBands(QPainter *p, const vcl::detail::Dib &d, const TRect &r, const uint32_t *key) {
  const int dw = r.Width(), dh = r.Height();
  if (dw <= 0 || dh <= 0 || d.width <= 0 || d.height <= 0) return false;
  if (p->transform().type() > QTransform::TxTranslate) return false;
  if ((dw != d.width || dh != d.height) && p->testRenderHint(QPainter::SmoothPixmapTransform)) return false;
  QRect area(r.Left, r.Top, dw, dh);
  if (p->hasClipping()) area &= p->clipBoundingRect().toAlignedRect();
  if (area.isEmpty()) return true;

  uint32_t lut[256];
  if (d.Indexed())
    for (size_t k = 0; k < 256; ++k) {
      const uint32_t c = k < d.palette.size() ? (d.palette[k] & 0xFFFFFF) : 0;
      lut[k] = key && c == *key ? 0u : c | 0xFF000000u;
    }
  const int w = area.width();
  std::vector<int> xs(static_cast<size_t>(w));
  // The sample under each pixel's centre, in the toolkit's own 16.16 steps, so that a picture
  // shows the same whichever way it is drawn.
  const int64_t ix = int64_t(65536.0 * d.width / dw), iy = int64_t(65536.0 * d.height / dh);
  auto sample = [](int64_t step, int at, int last) {
    return int(std::min<int64_t>(last, ((step >> 1) + at * step) >> 16));
  };
  for (int i = 0; i < w; ++i) xs[size_t(i)] = sample(ix, area.left() - r.Left + i, d.width - 1);
  const int rows = std::max(1, std::min(area.height(), 16384 / w));
  std::vector<uint32_t> band(size_t(w) * size_t(rows));
  const auto format = key ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  for (int top = area.top(); top <= area.bottom(); top += rows) {
    const int n = std::min(rows, area.bottom() + 1 - top);
    for (int j = 0; j < n; ++j) {
      const int sy = sample(iy, top + j - r.Top, d.height - 1);
      uint32_t *out = &band[size_t(j) * size_t(w)];
      const size_t at = size_t(sy) * size_t(d.width);
      if (d.Indexed()) {
        const uint8_t *in = &d.indices[at];
        for (int i = 0; i < w; ++i) out[i] = lut[in[xs[size_t(i)]]];
      } else {
        const uint32_t *in = &d.pixels[at];
        for (int i = 0; i < w; ++i) {
          const uint32_t c = in[xs[size_t(i)]] & 0xFFFFFF;
          out[i] = key && c == *key ? 0u : c | 0xFF000000u;
        }
      }
    }
    p->drawImage(QPoint(area.left(), top),
                 QImage(reinterpret_cast<const uchar *>(band.data()), w, n, w * 4, format));
  }
  return true;
}

}  // namespace

void TBitmap::Draw(TCanvas *canvas, const TRect &r) {
  if (!canvas || Empty()) return;
  if (canvas != canvas_.get() && (Transparent() || dib_->dib.Indexed())) {
    QPainter *p = vcl::qt::PainterOf(canvas);
    if (!p) return;
    FlushCanvas();
    const uint32_t key = Transparent() ? PixelKey(TransparentColor()) : 0;
    if (DrawInBands(p, dib_->dib, r, Transparent() ? &key : nullptr)) return;
  }
  QImage img;
  if (canvas == canvas_.get() || Transparent() || dib_->dib.Indexed()) {
    img = ToImage();
    // Its pixels are opaque or wholly clear, which premultiplying leaves as they are: said so,
    // the painter draws them without converting the whole picture first.
    if (img.format() == QImage::Format_ARGB32) img.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
  } else {
    FlushCanvas();
    auto &d = dib_->dib;
    img = QImage(reinterpret_cast<const uchar *>(d.pixels.data()), d.width, d.height, d.width * 4,
                 QImage::Format_RGB32);
  }
  vcl::detail::DrawImage(canvas, r, img);
}

// ---------------------------------------------------------------- TPicture

namespace {

struct FileFormat {
  String ext;  // lower case, no dot
  String description;
  TGraphicClass make;
};

// Guards the format list; each function that uses Formats() takes this lock first. As function
// statics, both exist from first use, so formats can be registered during static initialisation.
std::mutex &FormatsMutex() {
  static std::mutex m;
  return m;
}

std::vector<FileFormat> &Formats() {
  static std::vector<FileFormat> formats = [] {
    std::vector<FileFormat> f;
    f.push_back({"bmp", "Bitmaps", [] { return std::unique_ptr<TGraphic>(new TBitmap); }});
    f.push_back({"ico", "Icons", [] { return std::unique_ptr<TGraphic>(new TIcon); }});
    f.push_back({"wmf", "Metafiles", [] {
                   auto m = std::make_unique<TMetafile>();
                   // wmf and emf share one class; this flag sets them apart.
                   m->SetEnhanced(false);
                   return std::unique_ptr<TGraphic>(std::move(m));
                 }});
    f.push_back({"emf", "Enhanced Metafiles", [] { return std::unique_ptr<TGraphic>(new TMetafile); }});
    f.push_back({"jpg", "JPEG Image File", [] { return std::unique_ptr<TGraphic>(new TJPEGImage); }});
    f.push_back({"jpeg", "JPEG Image File", [] { return std::unique_ptr<TGraphic>(new TJPEGImage); }});
    f.push_back({"gif", "GIF Image", [] { return std::unique_ptr<TGraphic>(new TGIFImage); }});
    return f;
  }();
  return formats;
}

}  // namespace

void TPicture::RegisterFileFormat(const String &extension, const String &description, TGraphicClass make) {
  std::lock_guard lock(FormatsMutex());
  auto &f = Formats();
  String ext = LowerCase(extension);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  // One entry per extension: ".BMP" is reduced to "bmp" and replaces the built-in entry, moving to
  // the end of the list.
  f.erase(std::remove_if(f.begin(), f.end(), [&](const FileFormat &x) { return x.ext == ext; }), f.end());
  f.push_back({ext, description, std::move(make)});
}

void TPicture::UnregisterGraphicClass(const String &extension) {
  std::lock_guard lock(FormatsMutex());
  auto &f = Formats();
  String ext = LowerCase(extension);
  f.erase(std::remove_if(f.begin(), f.end(), [&](const FileFormat &x) { return x.ext == ext; }), f.end());
}

bool TPicture::SupportsExtension(const String &extension) {
  std::lock_guard lock(FormatsMutex());
  String ext = LowerCase(extension);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  for (const auto &f : Formats())
    if (f.ext == ext) return true;
  return false;
}

// Builds a dialog filter of description and mask pairs. With only bmp and gif it would be "All
// (*.bmp;*.gif)|*.bmp;*.gif|Bitmaps (*.bmp)|*.bmp|GIF Image (*.gif)|*.gif".
String TPicture::GraphicFilter() {
  std::lock_guard lock(FormatsMutex());
  String all, each, masks;
  for (const auto &f : Formats()) {
    if (!masks.empty()) masks += ";";
    masks += "*." + f.ext;
    each += "|" + f.description + " (*." + f.ext + ")|*." + f.ext;
  }
  all = "All (" + masks + ")|" + masks;
  return all + each;
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed() {
  if (OnChange) OnChange(this);
}

// Takes ownership and passes the graphic's changes on to the picture's OnChange. The previous
// graphic is destroyed, so pointers to it become invalid. Changed is not called here; LoadFromFile
// and SetGraphic do that themselves, while Bitmap() and Icon() swap silently.
void TPicture::Attach(std::unique_ptr<TGraphic> g) {
  graphic_ = std::move(g);
  if (graphic_) graphic_->OnChange = [this](TObject *) { Changed(); };
}

void TPicture::LoadFromFile(const String &fileName) {
  String ext = ExtractFileExt(fileName);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  TGraphicClass make;
  {
    // The factory is copied out and called after the lock is released. The mutex is not recursive,
    // so a factory that used the format list would otherwise block.
    std::lock_guard lock(FormatsMutex());
    String lower = LowerCase(ext);
    for (const auto &f : Formats())
      if (f.ext == lower) make = f.make;
  }
  if (!make) throw EInvalidGraphic(SUnknownExtension, {ext});
  std::unique_ptr<TGraphic> g = make();
  g->LoadFromFile(fileName);  // on failure the picture keeps what it had
  Attach(std::move(g));
  Changed();
}

void TPicture::SaveToFile(const String &fileName) {
  if (graphic_) graphic_->SaveToFile(fileName);
}

// Stores a copy of the same kind; the caller keeps g. The copy is complete before the old graphic
// goes, so a failing Assign changes nothing. Null empties the picture.
void TPicture::SetGraphic(TGraphic *g) {
  if (g == graphic_.get()) return;
  std::unique_ptr<TGraphic> copy;
  if (g) {
    copy = g->NewEmpty();
    copy->Assign(g);
  }
  Attach(std::move(copy));
  Changed();
}

TBitmap *TPicture::Bitmap() {
  if (!dynamic_cast<TBitmap *>(graphic_.get())) {
    // As the class library: a picture of another kind is replaced by an empty bitmap.
    Attach(std::make_unique<TBitmap>());
  }
  return static_cast<TBitmap *>(graphic_.get());
}

void TPicture::SetBitmap(TBitmap *b) { SetGraphic(b); }

TIcon *TPicture::Icon() {
  if (!dynamic_cast<TIcon *>(graphic_.get())) Attach(std::make_unique<TIcon>());
  return static_cast<TIcon *>(graphic_.get());
}

void TPicture::SetIcon(TIcon *i) { SetGraphic(i); }

int TPicture::Width() const { return graphic_ ? graphic_->Width() : 0; }
int TPicture::Height() const { return graphic_ ? graphic_->Height() : 0; }

void TPicture::Assign(TPersistent *source) {
  if (source == this) return;
  if (!source) {
    SetGraphic(nullptr);
    return;
  }
  if (auto *p = dynamic_cast<TPicture *>(source)) {
    SetGraphic(p->Graphic());
    return;
  }
  if (auto *g = dynamic_cast<TGraphic *>(source)) {
    SetGraphic(g);
    return;
  }
  TPersistent::Assign(source);
}

// Returns a new palette that the caller must delete, or null if there is no source or it has no
// entries. Up to 1024 entries are copied.
HPALETTE CopyPalette(HPALETTE palette) {
  if (!palette) return nullptr;
  LOGPALETTE_N<1024> lp{};
  UINT n = GetPaletteEntries(palette, 0, 1024, lp.palPalEntry);
  if (n == 0) return nullptr;
  lp.palVersion = 0x300;
  lp.palNumEntries = WORD(n);
  return CreatePalette(reinterpret_cast<const LOGPALETTE *>(&lp));
}
