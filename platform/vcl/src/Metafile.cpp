// TMetafile: placeable Windows metafiles and enhanced metafiles. The size comes from the
// header; the records are not played, the picture shows as an empty frame.
#include <QImage>
#include <QPainter>
#include <cmath>

#include "vcl/Graphics.h"

namespace {

[[noreturn]] void Invalid() { throw EInvalidGraphic(SInvalidMetafile); }

// Put together byte by byte, low byte first, so neither alignment nor the host's byte order
// matters.
uint16_t U16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t *p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
int32_t I32(const uint8_t *p) { return int32_t(U32(p)); }
int16_t I16(const uint8_t *p) { return int16_t(U16(p)); }

}  // namespace

TMetafile::TMetafile() = default;
TMetafile::~TMetafile() = default;

void TMetafile::SetWidth(int w) {
  if (w == width_) return;
  // Negative sizes are stored as 0. The loaded bytes stay untouched, so SaveToStream still writes
  // the original header.
  width_ = std::max(0, w);
  Changed();
}

void TMetafile::SetHeight(int h) {
  if (h == height_) return;
  height_ = std::max(0, h);
  Changed();
}

void TMetafile::LoadFromStream(TStream *stream) {
  int64_t size = stream->Size() - stream->Position();
  // 22 bytes are the placeable header, so the reads up to offset 21 stay inside the buffer. The
  // upper limit of 256 MB also keeps the size within int32_t.
  if (size < 22 || size > int64_t(256) << 20) Invalid();
  std::vector<uint8_t> data(static_cast<size_t>(size));
  stream->ReadBuffer(data.data(), int32_t(size));
  const uint8_t *p = data.data();
  int w = 0, h = 0;
  bool enhanced = false;
  if (U32(p) == 0x9AC6CDD7u) {
    // Placeable header: key, handle, bounding box, units per inch, reserved, checksum.
    uint16_t sum = 0;
    // XOR of the ten 16-bit words in bytes 0 to 19; the eleventh word, at 20, holds the expected
    // value.
    for (int i = 0; i < 10; ++i) sum ^= U16(p + 2 * i);
    if (sum != U16(p + 20)) Invalid();
    int left = I16(p + 6), top = I16(p + 8), right = I16(p + 10), bottom = I16(p + 12);
    int inch = U16(p + 14);
    // Zero units per inch would divide by zero below, and an empty or reversed box has no size.
    if (inch == 0 || right <= left || bottom <= top) Invalid();
    // The header size is counted in 16-bit words: 9 words are the 18 bytes demanded here.
    if (data.size() < 22 + 18 || U16(p + 22 + 2) != 9) Invalid();  // the metafile header follows
    // Units to pixels at 96 per inch: a box 2880 wide with 1440 units per inch gives 192.
    w = int(std::lround(double(right - left) * 96.0 / inch));
    h = int(std::lround(double(bottom - top) * 96.0 / inch));
  } else if (U32(p) == 1 && data.size() >= 88 && U32(p + 40) == 0x464D4520u) {
    // ENHMETAHEADER: frame in 0.01 mm, reference device in pixels and millimetres.
    enhanced = true;
    int32_t fl = I32(p + 24), ft = I32(p + 28), fr = I32(p + 32), fb = I32(p + 36);
    int32_t devW = I32(p + 72), devH = I32(p + 76), mmW = I32(p + 80), mmH = I32(p + 84);
    if (fr < fl || fb < ft) Invalid();
    if (mmW > 0 && mmH > 0 && devW > 0 && devH > 0) {
      // The factor 100 turns millimetres into the frame's unit. A frame of 10000 (100 mm) on a
      // device of 1920 pixels over 480 mm gives 10000 * 1920 / 48000 = 400.
      w = int(std::lround(double(fr - fl) * devW / (mmW * 100.0)));
      h = int(std::lround(double(fb - ft) * devH / (mmH * 100.0)));
    } else {
      // Without usable device sizes the bounds rectangle serves instead. Its edges are inclusive,
      // hence the 1: 0 to 99 is 100 wide.
      w = I32(p + 16) - I32(p + 8) + 1;
      h = I32(p + 20) - I32(p + 12) + 1;
    }
    if (w < 0 || h < 0 || w > 100000 || h > 100000) Invalid();
  } else {
    Invalid();
  }
  // The members change after the last check, so a rejected file leaves the old picture in place.
  data_ = std::move(data);
  width_ = w;
  height_ = h;
  enhanced_ = enhanced;
  SetModified(false);
  Changed();
}

void TMetafile::SaveToStream(TStream *stream) {
  if (!data_.empty()) stream->WriteBuffer(data_.data(), int32_t(data_.size()));
}

void TMetafile::Assign(TPersistent *source) {
  if (source == this) return;
  if (!source) {
    data_.clear();
    width_ = height_ = 0;
    Changed();
    return;
  }
  if (auto *m = dynamic_cast<TMetafile *>(source)) {
    data_ = m->data_;
    width_ = m->width_;
    height_ = m->height_;
    enhanced_ = m->enhanced_;
    Changed();
    return;
  }
  if (auto *p = dynamic_cast<TPicture *>(source)) {
    // An empty picture passes null here and clears the metafile.
    Assign(p->Graphic());
    return;
  }
  TGraphic::Assign(source);
}

void TMetafile::Draw(TCanvas *canvas, const TRect &r) {
  if (!canvas || Empty() || r.Width() <= 0 || r.Height() <= 0) return;
  QPainter *p = canvas->Painter();
  if (!p) return;
  p->save();
  p->setPen(QPen(QColor(128, 128, 128), 1));
  p->setBrush(Qt::NoBrush);
  // Qt's one-pixel outline reaches one pixel beyond the given width and height, so 1 is taken off
  // to stay inside r.
  p->drawRect(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
  p->restore();
}

QImage TMetafile::ToImage() const {
  if (Empty() || width_ <= 0 || height_ <= 0) return QImage();
  // Each side is capped on its own, so a very long picture loses its proportions. Without the cap,
  // 100000 by 100000 pixels at 4 bytes would need 40 GB.
  QImage img(std::min(width_, 4096), std::min(height_, 4096), QImage::Format_ARGB32);
  // Zero is fully transparent in this format, so just the frame shows.
  img.fill(0);
  QPainter p(&img);
  p.setPen(QPen(QColor(128, 128, 128), 1));
  p.drawRect(QRect(0, 0, img.width() - 1, img.height() - 1));
  return img;
}
