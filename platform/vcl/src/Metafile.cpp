// TMetafile: placeable Windows metafiles and enhanced metafiles. The size comes from the
// header; the records are played by libwmf (WMF, into a true-colour image) and libemf2svg
// (EMF, into SVG that the toolkit's SVG reader draws). The players are opened when a metafile
// is first drawn; without one, its pictures show as their frame.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <cmath>
#include <cstdlib>

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/gd.h>

#include "Graphics_p.h"
#include "vcl/Graphics.h"
#include "w9x/library.h"

namespace {

// Only the types come from the libwmf header; the addresses are filled in when the library is
// opened at run time, so the program does not need it to start.
struct WmfApi {
  decltype(&::wmf_api_create) api_create = nullptr;
  decltype(&::wmf_api_destroy) api_destroy = nullptr;
  decltype(&::wmf_gd_function) gd_function = nullptr;
  decltype(&::wmf_gd_image_pixels) gd_image_pixels = nullptr;
  decltype(&::wmf_mem_open) mem_open = nullptr;
  decltype(&::wmf_mem_close) mem_close = nullptr;
  decltype(&::wmf_scan) scan = nullptr;
  decltype(&::wmf_play) play = nullptr;
};

// The static is initialised on the first call, so the library is looked for once and the outcome,
// a null result included, is kept for the rest of the run.
const WmfApi *Wmf() {
  static const WmfApi *api =
      w9x::OpenLibrary<WmfApi>({"libwmf-0.2.so.7", "libwmf.so"}, [](WmfApi &a, w9x::LibrarySymbols &load) {
        load(a.api_create, "wmf_api_create");
        load(a.api_destroy, "wmf_api_destroy");
        load(a.gd_function, "wmf_gd_function");
        load(a.gd_image_pixels, "wmf_gd_image_pixels");
        load(a.mem_open, "wmf_mem_open");
        load(a.mem_close, "wmf_mem_close");
        load(a.scan, "wmf_scan");
        load(a.play, "wmf_play");
      });
  return api;
}

struct Emf2SvgApi {
  decltype(&::emf2svg) convert = nullptr;
};

// Works as Wmf() does, with a single function to load.
const Emf2SvgApi *Emf2Svg() {
  static const Emf2SvgApi *api = w9x::OpenLibrary<Emf2SvgApi>(
      {"libemf2svg.so.1", "libemf2svg.so"}, [](Emf2SvgApi &a, w9x::LibrarySymbols &load) { load(a.convert, "emf2svg"); });
  return api;
}

[[noreturn]] void Invalid() { throw EInvalidGraphic(SInvalidMetafile); }

// Put together byte by byte, so neither alignment nor the host's byte order matters: 0x34 0x12
// gives 0x1234.
uint16_t LeU16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t LeU32(const uint8_t *p) {
  // The casts come before the shifts because a byte of 0x80 or more shifted by 24 would not fit in
  // an int.
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
int32_t LeI32(const uint8_t *p) { return int32_t(LeU32(p)); }
// Makes 0xFFFF into -1; bounding boxes may start at negative coordinates.
int16_t LeI16(const uint8_t *p) { return int16_t(LeU16(p)); }

// Plays a Windows metafile into a width x height picture; transparent where nothing is drawn.
QImage PlayWmf(const std::vector<uint8_t> &data, int width, int height) {
  // Every failure in here ends in a null image, for which Render draws the frame instead.
  const WmfApi *wmf = Wmf();
  if (!wmf) return QImage();
  wmfAPI *api = nullptr;
  wmfAPI_Options options{};
  options.function = wmf->gd_function;
  // WMF_OPT_FUNCTION makes the library use options.function, which selects the gd drawing layer.
  unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL;
  if (wmf->api_create(&api, flags, &options) != wmf_E_None) {
    // Creation can fail and still hand back an object, which must be destroyed too.
    if (api) wmf->api_destroy(api);
    return QImage();
  }
  QImage out;
  // The library wants a writable buffer, and the caller's data are const. The copy lives until
  // after mem_close.
  std::vector<uint8_t> copy(data);
  wmfD_Rect box{};
  if (wmf->mem_open(api, copy.data(), long(copy.size())) == wmf_E_None && wmf->scan(api, 0, &box) == wmf_E_None) {
    // The gd settings have to go in between scan, which finds the bounding box, and play, which
    // draws with them.
    wmf_gd_t *gd = WMF_GD_GetData(api);
    gd->type = wmf_gd_image;
    gd->bbox = box;
    gd->width = unsigned(width);
    gd->height = unsigned(height);
    if (wmf->play(api, 0, &box) == wmf_E_None && gd->gd_image) {
      if (const int *px = wmf->gd_image_pixels(gd->gd_image)) {
        out = QImage(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y) {
          auto *line = reinterpret_cast<uint32_t *>(out.scanLine(y));
          for (int x = 0; x < width; ++x) {
            // gd true colour: 7-bit alpha, 0 opaque and 127 transparent.
            uint32_t v = uint32_t(px[size_t(y) * width + x]);
            // Turns the alpha round and widens it to 8 bits: 0 becomes 255, 127 becomes 0, and 64
            // gives 64 * 255 / 127 = 128, so 127.
            uint32_t alpha = 255 - (((v >> 24) & 0x7F) * 255 / 127);
            line[x] = (alpha << 24) | (v & 0xFFFFFF);
          }
        }
      }
    }
    wmf->mem_close(api);
  }
  // Frees the gd picture as well, which is why its pixels were copied into out before this.
  wmf->api_destroy(api);
  return out;
}

// An enhanced metafile as SVG text, or empty.
QByteArray EmfToSvg(const std::vector<uint8_t> &data, int width, int height) {
  const Emf2SvgApi *emf = Emf2Svg();
  if (!emf) return QByteArray();
  generatorOptions options{};
  options.nameSpace = nullptr;
  options.verbose = false;
  options.emfplus = true;
  options.svgDelimiter = true;
  options.imgWidth = width;
  options.imgHeight = height;
  char *svg = nullptr;
  size_t length = 0;
  std::vector<uint8_t> copy(data);
  int ok = emf->convert(reinterpret_cast<char *>(copy.data()), copy.size(), &svg, &length, &options);
  QByteArray out;
  if (ok && svg) out = QByteArray(svg, qsizetype(length));
  // The text was allocated by the library with the C allocator. QByteArray has made its own copy
  // by now, and a null pointer is harmless here.
  std::free(svg);
  return out;
}

}  // namespace

TMetafile::TMetafile() = default;
TMetafile::~TMetafile() = default;

// Changes the size the picture reports, not its records: SaveToStream still writes the loaded
// bytes. A negative width becomes 0.
void TMetafile::SetWidth(int w) {
  if (w == width_) return;
  width_ = std::max(0, w);
  Changed();
}

void TMetafile::SetHeight(int h) {
  if (h == height_) return;
  height_ = std::max(0, h);
  Changed();
}

// The header is checked and the size worked out in locals. Invalid() throws before a member is
// changed, so a bad stream leaves the previous picture in place. The 22 is the length of the
// placeable header, which the first reads rely on.
void TMetafile::LoadFromStream(TStream *stream) {
  std::optional<std::vector<uint8_t>> rest = vcl::detail::ReadRest(stream, 22, int64_t(256) << 20);
  if (!rest) Invalid();
  std::vector<uint8_t> &data = *rest;
  const uint8_t *p = data.data();
  int w = 0, h = 0;
  bool enhanced = false;
  if (LeU32(p) == 0x9AC6CDD7u) {
    // Placeable header: key, handle, bounding box, units per inch, reserved, checksum.
    uint16_t sum = 0;
    // The first ten 16-bit words combined by exclusive or must equal the eleventh, the stored
    // checksum.
    for (int i = 0; i < 10; ++i) sum ^= LeU16(p + 2 * i);
    if (sum != LeU16(p + 20)) Invalid();
    int left = LeI16(p + 6), top = LeI16(p + 8), right = LeI16(p + 10), bottom = LeI16(p + 12);
    int inch = LeU16(p + 14);
    if (inch == 0 || right <= left || bottom <= top) Invalid();
    // The standard header takes 18 more bytes, and its second word gives its own length in words:
    // 9.
    if (data.size() < 22 + 18 || LeU16(p + 22 + 2) != 9) Invalid();  // the metafile header follows
    // Converts header units to pixels at 96 per inch: 2880 units at 1440 per inch are 2 inches, so
    // 192 pixels.
    w = int(std::lround(double(right - left) * 96.0 / inch));
    h = int(std::lround(double(bottom - top) * 96.0 / inch));
  } else if (LeU32(p) == 1 && data.size() >= 88 && LeU32(p + 40) == 0x464D4520u) {
    // ENHMETAHEADER: frame in 0.01 mm, reference device in pixels and millimetres.
    enhanced = true;
    // The 88 bytes tested for above reach just past the last field read here, four bytes at offset
    // 84.
    int32_t fl = LeI32(p + 24), ft = LeI32(p + 28), fr = LeI32(p + 32), fb = LeI32(p + 36);
    int32_t devW = LeI32(p + 72), devH = LeI32(p + 76), mmW = LeI32(p + 80), mmH = LeI32(p + 84);
    if (fr < fl || fb < ft) Invalid();
    if (mmW > 0 && mmH > 0 && devW > 0 && devH > 0) {
      // The frame is in hundredths of a millimetre: 10000 wide on a device of 1920 pixels and 480
      // mm gives 10000 * 1920 / 48000 = 400 pixels.
      w = int(std::lround(double(fr - fl) * devW / (mmW * 100.0)));
      h = int(std::lround(double(fb - ft) * devH / (mmH * 100.0)));
    } else {
      // Without usable device sizes the bounds are taken instead. Their edges are inclusive, so 0
      // to 99 is 100 pixels.
      w = LeI32(p + 16) - LeI32(p + 8) + 1;
      h = LeI32(p + 20) - LeI32(p + 12) + 1;
    }
    if (w < 0 || h < 0 || w > 100000 || h > 100000) Invalid();
  } else {
    Invalid();
  }
  data_ = std::move(data);
  cache_.reset();
  width_ = w;
  height_ = h;
  enhanced_ = enhanced;
  SetModified(false);
  Changed();
}

void TMetafile::SaveToStream(TStream *stream) { vcl::detail::WriteAll(stream, data_); }

void TMetafile::Clear() {
  data_.clear();
  cache_.reset();
  width_ = height_ = 0;
}

bool TMetafile::CopyFrom(TPersistent *source) {
  auto *m = dynamic_cast<TMetafile *>(source);
  if (!m) return false;
  data_ = m->data_;
  // The cached image is shared, not copied. It is const and Render replaces the pointer instead of
  // drawing into it, so the two metafiles cannot disturb each other.
  cache_ = m->cache_;
  width_ = m->width_;
  height_ = m->height_;
  enhanced_ = m->enhanced_;
  return true;
}

vcl::qt::Image TMetafile::Render(int width, int height) const {
  // Keeps the picture between 1 and 4096 pixels a side, so a metafile of 6000 by 3000 is rendered
  // at 4096 by 3000.
  width = std::clamp(width, 1, 4096);
  height = std::clamp(height, 1, 4096);
  // One rendering is remembered, the last one made. Drawing by turns at two sizes plays the
  // records each time.
  if (cache_ && cache_->width() == width && cache_->height() == height) return *cache_;
  QImage img;
  if (enhanced_) {
    // The SVG reader draws it over a transparent picture of the size asked for.
    QByteArray svg = EmfToSvg(data_, width_, height_);
    QBuffer buffer(&svg);
    QImageReader reader(&buffer, "svg");
    // Set before reading so that the vectors are drawn at the target size instead of being scaled
    // as pixels.
    reader.setScaledSize(QSize(width, height));
    if (!svg.isEmpty() && reader.read(&img)) img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    else img = QImage();
  } else {
    img = PlayWmf(data_, width, height);
  }
  if (img.isNull()) {
    // Records no player understands: the frame of the picture stays visible.
    img = QImage(width, height, QImage::Format_ARGB32);
    img.fill(0);
    QPainter p(&img);
    p.setPen(QPen(QColor(128, 128, 128), 1));
    // A one-pixel pen draws one pixel beyond the rectangle's width and height, so 1 is taken off
    // to keep the right and bottom edges inside the image.
    p.drawRect(QRect(0, 0, width - 1, height - 1));
  }
  // The substitute frame is cached too, so records that could not be played are not tried again at
  // this size until the cache is replaced or dropped.
  cache_ = std::make_shared<const vcl::qt::Image>(img);
  return img;
}

void TMetafile::Draw(TCanvas *canvas, const TRect &r) {
  if (!canvas || Empty() || r.Width() <= 0 || r.Height() <= 0) return;
  vcl::detail::DrawImage(canvas, r, Render(r.Width(), r.Height()));
}

vcl::qt::Image TMetafile::ToImage() const {
  if (Empty() || width_ <= 0 || height_ <= 0) return QImage();
  return Render(width_, height_);
}
