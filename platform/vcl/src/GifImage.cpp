// TGIFImage: giflib's record reader, first frame only. The library is opened when a GIF is
// first read.
#include "vcl/GifImage.h"

#include <gif_lib.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "Graphics_p.h"
#include "vcl/detail/Dib.h"
#include "w9x/library.h"

namespace {

struct GifApi {
  decltype(&::DGifOpen) Open = nullptr;
  decltype(&::DGifCloseFile) CloseFile = nullptr;
  decltype(&::DGifGetRecordType) GetRecordType = nullptr;
  decltype(&::DGifGetExtension) GetExtension = nullptr;
  decltype(&::DGifGetExtensionNext) GetExtensionNext = nullptr;
  decltype(&::DGifExtensionToGCB) ExtensionToGCB = nullptr;
  decltype(&::DGifGetImageDesc) GetImageDesc = nullptr;
  decltype(&::DGifGetLine) GetLine = nullptr;
};

// The library; without it no GIF can be read, and the picture is refused with its reason.
const GifApi &Gif() {
  static const GifApi *api =
      w9x::OpenLibrary<GifApi>({"libgif.so.7", "libgif.so"}, [](GifApi &a, w9x::LibrarySymbols &load) {
        load(a.Open, "DGifOpen");
        load(a.CloseFile, "DGifCloseFile");
        load(a.GetRecordType, "DGifGetRecordType");
        load(a.GetExtension, "DGifGetExtension");
        load(a.GetExtensionNext, "DGifGetExtensionNext");
        load(a.ExtensionToGCB, "DGifExtensionToGCB");
        load(a.GetImageDesc, "DGifGetImageDesc");
        load(a.GetLine, "DGifGetLine");
      });
  if (!api) throw EInvalidGraphic(String(SInvalidImage) + " (the GIF library, libgif, cannot be loaded)");
  return *api;
}

// A read cursor over the caller's bytes. It owns nothing, so the buffer must outlive the giflib
// handle.
struct Source {
  const uint8_t *data;
  size_t size;
  size_t pos;
};

// Input callback for giflib. At the end of the data it returns fewer bytes than asked for, which
// giflib takes as a read error, so a truncated file ends in Invalid().
int ReadFromMemory(GifFileType *gif, GifByteType *buf, int n) {
  auto *src = static_cast<Source *>(gif->UserData);
  if (n <= 0) return 0;
  size_t left = src->size - src->pos;
  size_t take = std::min(left, size_t(n));
  std::memcpy(buf, src->data + src->pos, take);
  src->pos += take;
  return int(take);
}

// 16,777,216 pixels, for example 4096 x 4096. The limit is checked for the frame and for the
// screen separately, before either buffer is allocated.
constexpr size_t kMaxGifPixels = size_t(1) << 24;

[[noreturn]] void Invalid() { throw EInvalidGraphic(SInvalidImage); }

struct Closer {
  GifFileType *gif;
  ~Closer() {
    int err = 0;
    if (gif) Gif().CloseFile(gif, &err);
  }
};

// Result of DecodeGif. The field transparent is either -1 or a valid index into dib.palette.
struct Decoded {
  vcl::detail::Dib dib;
  int transparent = -1;
  bool interlaced = false;
};

Decoded DecodeGif(const uint8_t *data, size_t size) {
  Source src{data, size, 0};
  int err = 0;
  GifFileType *gif = Gif().Open(&src, ReadFromMemory, &err);
  if (!gif) Invalid();
  Closer closer{gif};
  int transparent = -1;
  for (;;) {
    GifRecordType type;
    if (Gif().GetRecordType(gif, &type) == GIF_ERROR) Invalid();
    if (type == TERMINATE_RECORD_TYPE) Invalid();  // no picture in it
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType *ext = nullptr;
      if (Gif().GetExtension(gif, &code, &ext) == GIF_ERROR) Invalid();
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
        GraphicsControlBlock gcb;
        if (Gif().ExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
      }
      while (ext) {
        if (Gif().GetExtensionNext(gif, &ext) == GIF_ERROR) Invalid();
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) Invalid();
    if (Gif().GetImageDesc(gif) == GIF_ERROR) Invalid();
    const GifImageDesc &desc = gif->Image;
    int fw = desc.Width, fh = desc.Height;
    if (fw <= 0 || fh <= 0 || size_t(fw) * size_t(fh) > kMaxGifPixels) Invalid();
    int sw = gif->SWidth > 0 ? gif->SWidth : desc.Left + fw;
    int sh = gif->SHeight > 0 ? gif->SHeight : desc.Top + fh;
    if (sw <= 0 || sh <= 0 || size_t(sw) * size_t(sh) > kMaxGifPixels) Invalid();
    const ColorMapObject *map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || map->ColorCount <= 0 || map->ColorCount > 256 || !map->Colors) Invalid();
    std::vector<GifPixelType> frame(size_t(fw) * size_t(fh));
    if (desc.Interlace) {
      static constexpr int kOffset[] = {0, 4, 2, 1};
      static constexpr int kJump[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int y = kOffset[pass]; y < fh; y += kJump[pass])
          if (Gif().GetLine(gif, &frame[size_t(y) * fw], fw) == GIF_ERROR) Invalid();
    } else {
      for (int y = 0; y < fh; ++y)
        if (Gif().GetLine(gif, &frame[size_t(y) * fw], fw) == GIF_ERROR) Invalid();
    }
    Decoded out;
    out.interlaced = desc.Interlace;
    out.transparent = transparent >= 0 && transparent < map->ColorCount ? transparent : -1;
    auto &d = out.dib;
    d.width = sw;
    d.height = sh;
    d.bitCount = 8;
    for (int i = 0; i < map->ColorCount; ++i) {
      const GifColorType &c = map->Colors[i];
      d.palette.push_back((uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue);
    }
    int fill = out.transparent >= 0 ? out.transparent
                                    : (gif->SBackGroundColor < map->ColorCount ? gif->SBackGroundColor : 0);
    d.indices.assign(d.PixelCount(), uint8_t(fill));
    for (int y = 0; y < fh; ++y) {
      int ty = desc.Top + y;
      if (ty < 0 || ty >= sh) continue;
      for (int x = 0; x < fw; ++x) {
        int tx = desc.Left + x;
        if (tx < 0 || tx >= sw) continue;
        d.indices[size_t(ty) * sw + tx] = frame[size_t(y) * fw + x];
      }
    }
    return out;
  }
}

}  // namespace

TGIFImage::TGIFImage() = default;
TGIFImage::~TGIFImage() = default;

int TGIFImage::Width() const { return bitmap_ ? bitmap_->Width() : 0; }
int TGIFImage::Height() const { return bitmap_ ? bitmap_->Height() : 0; }

void TGIFImage::LoadFromBytes(const uint8_t *data, size_t size) {
  // Decoding and building the bitmap come before any member is touched, so a bad file leaves the
  // old picture in place.
  Decoded d;
  try {
    d = DecodeGif(data, size);
  } catch (const std::bad_alloc &) {
    Invalid();
  }
  auto bmp = std::make_unique<TBitmap>();
  // Must be read before d.dib is moved away. The palette holds 0xRRGGBB, while a TColor has red in
  // the low byte, so the parts go through RGB().
  uint32_t key = d.transparent >= 0 ? d.dib.palette[size_t(d.transparent)] : 0;
  bmp->SetDib(std::move(d.dib));
  if (d.transparent >= 0) {
    bmp->SetTransparent(true);
    bmp->SetTransparentColor(static_cast<TColor>(RGB(BYTE(key >> 16), BYTE(key >> 8), BYTE(key))));
  }
  // The file's bytes are kept as they came; SaveToStream writes them back and nothing is encoded
  // again.
  data_.assign(data, data + size);
  bitmap_ = std::move(bmp);
  transparentIndex_ = d.transparent;
  interlaced_ = d.interlaced;
  SetModified(false);
  Changed();
}

void TGIFImage::LoadFromStream(TStream *stream) {
  std::optional<std::vector<uint8_t>> data = vcl::detail::ReadRest(stream, 1, int64_t(1) << 31);
  if (!data) Invalid();
  LoadFromBytes(data->data(), data->size());
}

void TGIFImage::SaveToStream(TStream *stream) { vcl::detail::WriteAll(stream, data_); }

void TGIFImage::Clear() {
  data_.clear();
  bitmap_.reset();
  transparentIndex_ = -1;
}

bool TGIFImage::CopyFrom(TPersistent *source) {
  auto *g = dynamic_cast<TGIFImage *>(source);
  if (!g) return false;
  data_ = g->data_;
  transparentIndex_ = g->transparentIndex_;
  interlaced_ = g->interlaced_;
  bitmap_ = vcl::detail::CopyBitmap(g->bitmap_.get());
  return true;
}

void TGIFImage::AssignTo(TPersistent *dest) {
  if (auto *b = dynamic_cast<TBitmap *>(dest)) {
    b->Assign(bitmap_.get());  // nullptr empties it
    return;
  }
  TGraphic::AssignTo(dest);
}

vcl::qt::Image TGIFImage::ToImage() const {
  if (!bitmap_) return QImage();
  const auto &d = bitmap_->Dib();
  QImage img(d.width, d.height, QImage::Format_ARGB32);
  for (int y = 0; y < d.height; ++y) {
    auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
    for (int x = 0; x < d.width; ++x) {
      uint8_t k = d.indices[size_t(y) * d.width + x];
      line[x] = (transparentIndex_ >= 0 && k == transparentIndex_) ? 0u : (0xFF000000u | d.ColorAt(x, y));
    }
  }
  return img;
}

void TGIFImage::Draw(TCanvas *canvas, const TRect &r) {
  if (!canvas || !bitmap_) return;
  vcl::detail::DrawImage(canvas, r, ToImage());
}
