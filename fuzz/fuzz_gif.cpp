// The GIF reader: any input loads or raises EInvalidGraphic.
#include <gif_lib.h>

#include "vcl/GifImage.h"

namespace {
// UserData is the vector handed to EGifOpen. giflib takes a count other than n as a failed write,
// so the full length is returned.
int Write(GifFileType *gif, const GifByteType *data, int n) {
  auto *out = static_cast<std::vector<uint8_t> *>(gif->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}

std::vector<uint8_t> Make(bool interlace, int transparent) {
  std::vector<uint8_t> out;
  int err = 0;
  GifFileType *gif = EGifOpen(&out, Write, &err);
  GifColorType colors[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  ColorMapObject *map = GifMakeMapObject(4, colors);
  // True selects GIF89a, the version that defines the graphics control extension written below.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, 9, 7, 2, 0, map);
  // A negative index means no transparency. The extension has to come before the image descriptor,
  // as it applies to the image that follows it.
  if (transparent >= 0) {
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = transparent;
    GifByteType ext[4];
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(EGifGCBToExtension(&gcb, ext)), ext);
  }
  // Placed at (1, 1), the 8 by 6 image ends exactly at the 9 by 7 screen's edge and leaves the top
  // row and left column uncovered.
  EGifPutImageDesc(gif, 1, 1, 8, 6, interlace, nullptr);
  for (int y = 0; y < 6; ++y) {
    GifPixelType row[8];
    for (int x = 0; x < 8; ++x) row[x] = GifPixelType((x + y) % 4);
    EGifPutLine(gif, row, 8);
  }
  // Closing writes the trailer, so the bytes are complete only after this call.
  EGifCloseFile(gif, &err);
  GifFreeMapObject(map);
  return out;
}
}  // namespace

std::vector<std::vector<uint8_t>> FuzzerSeeds() { return {Make(false, -1), Make(true, 2)}; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  TGIFImage gif;
  try {
    gif.LoadFromBytes(data, size);
    TBitmap bmp;
    bmp.Assign(&gif);
  } catch (const EInvalidGraphic &) {
  }
  return 0;
}
