// The GIF reader: any input loads or raises EInvalidGraphic.
#include "pictures/builders.h"
#include "vcl/GifImage.h"

namespace {
std::vector<uint8_t> Make(bool interlace, int transparent) {
  pictures::GifSpec s;
  s.width = 9;
  s.height = 7;
  s.colorResolution = 2;
  s.palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  s.gif89 = true;
  pictures::GifFrame f;
  // Offset by one, the 8 by 6 frame ends exactly at the 9 by 7 screen's edge and leaves the top
  // row and left column uncovered.
  f.left = f.top = 1;
  f.width = 8;
  f.height = 6;
  f.interlace = interlace;
  f.transparent = transparent;
  // The remainder keeps each index within the four palette entries.
  f.index = [](int x, int y) { return uint8_t((x + y) % 4); };
  s.frames.push_back(f);
  return pictures::MakeGif(s);
}
}  // namespace

std::vector<std::vector<uint8_t>> FuzzerSeeds() { return {Make(false, -1), Make(true, 2)}; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  TGIFImage gif;
  try {
    gif.LoadFromBytes(data, size);
    TBitmap bmp;
    // Assigning to a bitmap takes the loaded image through conversion too; an EInvalidGraphic from
    // either step is accepted.
    bmp.Assign(&gif);
  } catch (const EInvalidGraphic &) {
  }
  return 0;
}
