// TJPEGImage: JPEG data with a decoded bitmap beside it.
#include <QImage>

#include "Graphics_p.h"
#include "w9x/display.h"
#include "vcl/Jpeg.h"
#include "vcl/detail/JpegCodec.h"

using vcl::detail::JpegError;

TJPEGImage::TJPEGImage() {
  // As the class library: a palette display gets 8-bit pictures by default.
  if (w9x::gdi::DisplayBits() <= 8) pixelFormat_ = jf8Bit;
}

TJPEGImage::~TJPEGImage() = default;

// While a decoded bitmap exists its size is the one reported. A picture whose header says 800 by
// 600, decoded with scale_ at ordinal 2, is divided by 4 and reports about 200 by 150, whereas
// width_ and height_ keep the 800 by 600.
int TJPEGImage::Width() const { return bitmap_ ? bitmap_->Width() : width_; }
int TJPEGImage::Height() const { return bitmap_ ? bitmap_->Height() : height_; }
// Compressed data alone make the picture non-empty, even before they are decoded. A blank bitmap
// that Bitmap() made for a caller does not count.
bool TJPEGImage::Empty() const { return data_.empty() && (!bitmap_ || bitmap_->Empty()); }

// A picture assigned from a TBitmap has no data until Compress runs, so until then the bitmap is
// its single copy and has to stay.
void TJPEGImage::FreeBitmap() {
  // Only when the data can give it back.
  if (!data_.empty()) bitmap_.reset();
}

// Clamped to 1..100, so 0 becomes 1 and 250 becomes 100. The value is read in Compress; data
// already held are not compressed again.
void TJPEGImage::SetCompressionQuality(int q) { quality_ = q < 1 ? 1 : (q > 100 ? 100 : q); }

// A decoding option: the decoded bitmap no longer fits and is made again when needed.
template <class T>
void TJPEGImage::SetDecoding(T &option, T value) {
  // Setting the value it already has must not cost a new decode or raise a change notice.
  if (value == option) return;
  option = value;
  FreeBitmap();
  Changed();
}

void TJPEGImage::SetGrayscale(bool g) { SetDecoding(grayscale_, g); }
void TJPEGImage::SetPixelFormat(TJPEGPixelFormat pf) { SetDecoding(pixelFormat_, pf); }
void TJPEGImage::SetScale(TJPEGScale s) { SetDecoding(scale_, s); }
void TJPEGImage::SetSmoothing(bool s) { SetDecoding(smoothing_, s); }
void TJPEGImage::SetPerformance(TJPEGPerformance p) { SetDecoding(performance_, p); }

namespace {

// Turns the picture's properties into codec options, and codec or memory failures into EJPEG, so
// that callers have one exception type to expect from a decode.
vcl::detail::Dib Decode(const std::vector<uint8_t> &data, TJPEGPixelFormat pf, TJPEGScale scale, bool smoothing,
                        TJPEGPerformance perf, bool grayscale) {
  vcl::detail::JpegDecodeOptions o;
  o.quantize = pf == jf8Bit;
  o.colors = 236;
  o.smoothing = smoothing;
  // The ordinal of the scale is a power of two: 0 decodes at full size, 1 at a half, 3 at an
  // eighth.
  o.scaleDenom = 1 << int(scale);
  o.fast = perf == jpBestSpeed;
  o.grayscale = grayscale;
  try {
    return vcl::detail::JpegDecode(data.data(), data.size(), o);
  } catch (const JpegError &e) {
    throw EJPEG(e.what());
  } catch (const std::bad_alloc &) {
    throw EJPEG("JPEG error #56");
  }
}

}  // namespace

// Everything that depends on the input works on locals first. If reading the size or decoding
// throws, no member has been touched and the previous picture remains.
void TJPEGImage::LoadFromBytes(const uint8_t *data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  int w = 0, h = 0;
  try {
    vcl::detail::JpegReadSize(bytes.data(), bytes.size(), w, h);
  } catch (const JpegError &e) {
    throw EJPEG(e.what());
  }
  // Decoded at once, so that damaged data fail here and not when the picture is drawn.
  vcl::detail::Dib dib = Decode(bytes, pixelFormat_, scale_, smoothing_, performance_, grayscale_);
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetDib(std::move(dib));
  data_ = std::move(bytes);
  // This is the size in the header, not the size of the decoded bitmap, which a reduced scale
  // makes smaller.
  width_ = w;
  height_ = h;
  bitmap_ = std::move(bmp);
  SetModified(false);
  Changed();
}

void TJPEGImage::LoadFromStream(TStream *stream) {
  // When no data come back, the stream position tells the cases apart: bytes still left to read
  // give #56, a stream at its end gives #42.
  std::optional<std::vector<uint8_t>> data = vcl::detail::ReadRest(stream, 1, int64_t(1) << 31);
  // #42: empty input; #56: out of memory.
  if (!data) throw EJPEG(stream->Position() < stream->Size() ? "JPEG error #56" : "JPEG error #42");
  LoadFromBytes(data->data(), data->size());
}

void TJPEGImage::Compress() {
  if (!bitmap_ || bitmap_->Empty()) throw EJPEG("JPEG error #42");
  try {
    // data_ is assigned after the encoder has returned, so a failed compression leaves the earlier
    // data in place.
    data_ = vcl::detail::JpegEncode(bitmap_->Dib(), quality_, progressive_, grayscale_);
  } catch (const JpegError &e) {
    throw EJPEG(e.what());
  }
  width_ = bitmap_->Width();
  height_ = bitmap_->Height();
}

// Data that are already there are kept, so saving a loaded picture writes the bytes it was loaded
// from and loses no quality.
void TJPEGImage::JPEGNeeded() {
  if (data_.empty() && bitmap_ && !bitmap_->Empty()) Compress();
}

// The counterpart of JPEGNeeded: decodes when there are data but no bitmap, with the options as
// they stand now. That is how a change made through SetDecoding takes effect.
void TJPEGImage::DIBNeeded() {
  if (bitmap_ || data_.empty()) return;
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetDib(Decode(data_, pixelFormat_, scale_, smoothing_, performance_, grayscale_));
  bitmap_ = std::move(bmp);
}

// Returns a bitmap even for an empty picture. It stays owned here, and loading, clearing,
// assigning or a changed decoding option can destroy it, so callers must not keep the pointer
// across those.
TBitmap *TJPEGImage::Bitmap() {
  DIBNeeded();
  if (!bitmap_) bitmap_ = std::make_unique<TBitmap>();
  return bitmap_.get();
}

void TJPEGImage::SaveToStream(TStream *stream) {
  JPEGNeeded();
  vcl::detail::WriteAll(stream, data_);
}

void TJPEGImage::Clear() {
  data_.clear();
  bitmap_.reset();
  width_ = height_ = 0;
}

// From another JPEG picture the options come along with the data. From a bitmap only the pixels
// and size are taken, and this picture's own quality and decoding options stay for the later
// compression.
bool TJPEGImage::CopyFrom(TPersistent *source) {
  if (auto *j = dynamic_cast<TJPEGImage *>(source)) {
    data_ = j->data_;
    width_ = j->width_;
    height_ = j->height_;
    quality_ = j->quality_;
    progressive_ = j->progressive_;
    grayscale_ = j->grayscale_;
    pixelFormat_ = j->pixelFormat_;
    scale_ = j->scale_;
    smoothing_ = j->smoothing_;
    performance_ = j->performance_;
    bitmap_ = vcl::detail::CopyBitmap(j->bitmap_.get());
    return true;
  }
  if (auto *b = dynamic_cast<TBitmap *>(source)) {
    bitmap_ = vcl::detail::CopyBitmap(b);
    data_.clear();  // compressed when needed
    width_ = bitmap_->Width();
    height_ = bitmap_->Height();
    return true;
  }
  return false;
}

void TJPEGImage::AssignTo(TPersistent *dest) {
  if (auto *b = dynamic_cast<TBitmap *>(dest)) {
    b->Assign(Bitmap());
    return;
  }
  TGraphic::AssignTo(dest);
}

void TJPEGImage::Draw(TCanvas *canvas, const TRect &r) {
  DIBNeeded();
  if (bitmap_) bitmap_->Draw(canvas, r);
}

// Being const, this cannot store what it decodes: without a bitmap, each call decodes the data
// again.
vcl::qt::Image TJPEGImage::ToImage() const {
  if (bitmap_) return bitmap_->ToImage();
  if (data_.empty()) return QImage();
  vcl::detail::Dib d = Decode(data_, pixelFormat_, scale_, smoothing_, performance_, grayscale_);
  TBitmap b;
  b.SetDib(std::move(d));
  return b.ToImage();
}
