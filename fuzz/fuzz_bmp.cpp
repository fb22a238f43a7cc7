// The BMP reader: any input loads or raises EInvalidGraphic; what loads writes and reads again.
#include <cstdio>
#include <cstdlib>

#include "pictures/builders.h"
#include "vcl/Graphics.h"
#include "vcl/detail/Dib.h"

using vcl::detail::Dib;

std::vector<std::vector<uint8_t>> FuzzerSeeds() {
  std::vector<std::vector<uint8_t>> seeds;
  for (int bits : {1, 4, 8, 16, 24, 32})
    for (bool topDown : {false, true}) {
      Dib d;
      d.Reset(7, 5, bits);
      d.topDown = topDown;
      // Of the two 16-bit seeds, the bottom-up one leaves rgb565 off and the top-down one sets it.
      d.rgb565 = bits == 16 && topDown;
      for (size_t i = 0; i < d.PixelCount(); ++i) {
        if (d.Indexed()) d.indices[i] = uint8_t(i % (size_t(1) << bits));
        else d.pixels[i] = uint32_t(i * 0x010203);
      }
      // The 35 pixels hold indices 0 to 34, so with 17 entries this seed has indices beyond its
      // palette.
      if (bits == 8) d.palette.resize(17);
      seeds.push_back(vcl::detail::WriteBmp(d));
    }
  // RLE8 and RLE4 with runs, absolute runs, a delta, line ends and the end mark.
  auto rle = [](int bits, std::vector<uint8_t> body) {
    pictures::BmpSpec s;
    s.width = 6;
    s.height = 3;
    s.bits = bits;
    s.compression = bits == 8 ? 1 : 2;
    s.sizeImage = uint32_t(body.size());
    s.clrUsed = bits == 8 ? 5 : 16;
    for (uint32_t i = 0; i < s.clrUsed; ++i) s.palette.push_back(i * 0x111111);
    s.pixels = std::move(body);
    return pictures::MakeBmp(s);
  };
  // Three pixels of 1, then absolute 2, 3, 4 with a pad byte, fill the first row of six. The delta
  // then skips two pixels before a run of two.
  seeds.push_back(rle(8, {3, 1, 0, 3, 2, 3, 4, 0, 0, 0, 0, 2, 2, 0, 2, 4, 0, 0, 6, 2, 0, 1}));
  // The delta moves one right and one row on, so the run of six starts at x = 1 and reaches past
  // the row's end.
  seeds.push_back(rle(4, {3, 0x12, 0, 3, 0x78, 0x90, 0, 0, 0, 2, 1, 1, 6, 0x34, 0, 1}));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  TBitmap bmp;
  try {
    bmp.LoadFromBytes(data, size);
  } catch (const EInvalidGraphic &) {
    return 0;
  }
  std::vector<uint8_t> out = bmp.SaveToBytes();
  TBitmap again;
  try {
    again.LoadFromBytes(out.data(), out.size());
  } catch (const EInvalidGraphic &) {
    std::fprintf(stderr, "a written bitmap does not read back\n");
    std::abort();
  }
  // The second save is compared with the first, not with the input, whose own encoding need not
  // survive.
  if (again.Width() != bmp.Width() || again.Height() != bmp.Height() || again.SaveToBytes() != out) {
    std::fprintf(stderr, "a written bitmap reads back different\n");
    std::abort();
  }
  return 0;
}
