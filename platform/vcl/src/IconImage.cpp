// TIcon: .ico files; the largest, deepest image is shown.
#include <QImage>
#include <QPainter>
#include <cstring>

#include "Graphics_p.h"
#include "vcl/Graphics.h"
#include "vcl/detail/Dib.h"

namespace {

// Loads icon and cursor files, picks one picture by size and depth, and decodes it to an ARGB
// image for drawing. The bytes of the file are kept beside the image, so saving writes back what
// was loaded, with all its pictures. Bad data ends in Invalid, which throws. LoadFromStream checks
// and decodes everything before it touches the members, so a failed load leaves the former icon in
// place. The bytes, the image and the count are set, cleared and copied together.
[[noreturn]] void Invalid() { throw EInvalidGraphic(SInvalidIcon); }

// Put together from single bytes, so neither the host's byte order nor the alignment of p matters.
uint16_t U16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t *p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

// One image of the directory: a PNG stream or a DIB with its AND mask under the colours.
QImage DecodeEntry(const uint8_t *p, size_t n) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (n >= 8 && std::memcmp(p, kPng, 8) == 0) {
    QImage img;
    if (!img.loadFromData(p, int(n), "PNG") || img.isNull()) Invalid();
    return img.convertToFormat(QImage::Format_ARGB32);
  }
  if (n < 40) Invalid();
  uint32_t hsize = U32(p);
  if (hsize != 40) Invalid();
  int32_t w = int32_t(U32(p + 4)), h2 = int32_t(U32(p + 8));
  int bits = U16(p + 14);
  // The height counts the colour rows and the mask rows together: a 32 by 32 picture says 64. An
  // odd value cannot be split and is refused.
  if (w <= 0 || w > 1024 || h2 <= 0 || h2 > 2048 || (h2 & 1)) Invalid();
  int h = h2 / 2;
  // The colours as a BMP file of half the height: the colour rows come first.
  std::vector<uint8_t> file(14 + n);
  file[0] = 'B';
  file[1] = 'M';
  std::memcpy(file.data() + 14, p, n);
  uint32_t hh = uint32_t(h);
  std::memcpy(file.data() + 14 + 8, &hh, 4);
  uint32_t zero = 0;
  std::memcpy(file.data() + 14 + 20, &zero, 4);  // image size: computed
  std::memcpy(file.data() + 10, &zero, 4);       // pixels follow the table
  vcl::detail::Dib dib;
  try {
    dib = vcl::detail::ReadBmp(file.data(), file.size());
  } catch (const vcl::detail::BmpError &) {
    Invalid();
  }
  size_t colors = dib.Indexed() ? dib.palette.size() : 0;
  // Rows are padded to 4 bytes: 32 pixels of 4 bits take 16 bytes, and their mask row takes 4.
  size_t xorStride = ((size_t(w) * bits + 31) / 32) * 4;
  size_t andStride = ((size_t(w) + 31) / 32) * 4;
  size_t andAt = 40 + colors * 4 + xorStride * h;
  // Compares with what is left after andAt, which the first test has shown not to be negative. A
  // picture cut off before the end of its mask is drawn opaque.
  bool haveMask = andAt <= n && andStride * h <= n - andAt;
  bool alpha = false;
  // A 32-bit picture whose alpha bytes are all zero is taken to have no alpha, and its mask
  // decides; otherwise it would be invisible.
  if (bits == 32)
    for (uint32_t px : dib.pixels)
      if (px >> 24) {
        alpha = true;
        break;
      }
  QImage img(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y) {
    auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      uint32_t c = dib.ColorAt(x, y);
      uint32_t a = 0xFF;
      if (alpha) {
        a = dib.pixels[size_t(y) * w + x] >> 24;
      } else if (haveMask) {
        // Mask rows run from the bottom up, the leftmost pixel in the highest bit: x = 10 is bit 5
        // of byte 1. A set bit means transparent.
        const uint8_t *row = p + andAt + size_t(h - 1 - y) * andStride;
        if ((row[x >> 3] >> (7 - (x & 7))) & 1) a = 0;
      }
      line[x] = (a << 24) | c;
    }
  }
  return img;
}

}  // namespace

TIcon::TIcon() = default;
TIcon::~TIcon() = default;

int TIcon::Width() const { return image_ ? image_->width() : 0; }
int TIcon::Height() const { return image_ ? image_->height() : 0; }
void TIcon::SetWidth(int) { throw EInvalidGraphicOperation(SChangeIconSize); }
void TIcon::SetHeight(int) { throw EInvalidGraphicOperation(SChangeIconSize); }
bool TIcon::Empty() const { return !image_; }
int TIcon::ImageCount() const { return count_; }

void TIcon::LoadFromStream(TStream *stream) {
  // At least the 6 bytes of the header, at most 64 MiB.
  std::optional<std::vector<uint8_t>> rest = vcl::detail::ReadRest(stream, 6, int64_t(64) << 20);
  if (!rest) Invalid();
  std::vector<uint8_t> &data = *rest;
  const uint8_t *p = data.data();
  if (U16(p) != 0 || (U16(p + 2) != 1 && U16(p + 2) != 2)) Invalid();
  int count = U16(p + 4);
  if (count == 0 || 6 + size_t(count) * 16 > data.size()) Invalid();
  int best = -1;
  long bestScore = -1;
  for (int i = 0; i < count; ++i) {
    const uint8_t *e = p + 6 + i * 16;
    // A size byte of 0 stands for 256.
    int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
    int bits = U16(e + 6);
    uint32_t len = U32(e + 8), off = U32(e + 12);
    // Subtracting instead of adding off and len avoids overflow. One bad entry refuses the whole
    // file, even if another would be chosen.
    if (off > data.size() || len > data.size() - off || len == 0) Invalid();
    // The area counts before the depth: 48 by 48 at 4 bits scores 147460, 32 by 32 at 32 bits
    // 65568. On a tie the first entry stays.
    long score = long(w) * h * 64 + bits;
    if (score > bestScore) {
      bestScore = score;
      best = i;
    }
  }
  const uint8_t *e = p + 6 + best * 16;
  uint32_t len = U32(e + 8), off = U32(e + 12);
  // Has to come before data is moved away, as p points into it.
  QImage img = DecodeEntry(p + off, len);
  image_ = std::make_unique<vcl::qt::Image>(std::move(img));
  data_ = std::move(data);
  count_ = count;
  SetModified(false);
  Changed();
}

void TIcon::SaveToStream(TStream *stream) { vcl::detail::WriteAll(stream, data_); }

void TIcon::Clear() {
  data_.clear();
  image_.reset();
  count_ = 0;
}

// Takes the file's bytes along, so the copy can be saved too. Returns false for any other source
// and changes nothing.
bool TIcon::CopyFrom(TPersistent *source) {
  auto *i = dynamic_cast<TIcon *>(source);
  if (!i) return false;
  data_ = i->data_;
  image_ = i->image_ ? std::make_unique<vcl::qt::Image>(*i->image_) : nullptr;
  count_ = i->count_;
  return true;
}

void TIcon::Draw(TCanvas *canvas, const TRect &r) {
  if (!canvas || !image_) return;
  vcl::detail::DrawImage(canvas, r, *image_);
}

vcl::qt::Image TIcon::ToImage() const { return image_ ? *image_ : vcl::qt::Image(); }
