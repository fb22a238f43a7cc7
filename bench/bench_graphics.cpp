// Picture figures: a 4000 x 3000 JPEG loaded into a TBitmap, a 320 x 400 8-bit bitmap saved
// as BMP, and the stretch and quantizing steps a boot logo goes through.
#include <benchmark/benchmark.h>

#include "w9x/display.h"
#include "vcl/Graphics.h"
#include "vcl/Jpeg.h"
#include "win/wingdi.h"

namespace {

std::unique_ptr<TBitmap> Photo(int w, int h) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(w, h);
  uint32_t noise = 12345;
  for (int y = 0; y < h; ++y) {
    auto *line = reinterpret_cast<uint32_t *>(b->ScanLine(y));
    for (int x = 0; x < w; ++x) {
      // The seed is fixed, so every run gets the same picture and timings stay comparable.
      noise = noise * 1103515245u + 12345u;
      // The top four noise bits add 0 to 15 to the red ramp, and the mask lets it wrap: at x =
      // 3999 of 4000, 254 + 15 = 269 becomes 13. Blue switches between 0 and 180 in squares of 50
      // pixels.
      uint32_t r = (x * 255 / w + (noise >> 28)) & 0xFF, g = (y * 255 / h) & 0xFF, bl = ((x / 50 + y / 50) & 1) * 180;
      line[x] = (r << 16) | (g << 8) | bl;
    }
  }
  return b;
}

struct Jpeg4000 {
  TMemoryStream stream;
  Jpeg4000() {
    w9x::gdi::SetDisplayBitsOverride(24);  // no machine needed
    auto photo = Photo(4000, 3000);
    TJPEGImage jpg;
    jpg.Assign(photo.get());
    jpg.SaveToStream(&stream);
  }
};

// Built on the first call and shared by the 24-bit and 8-bit runs, so the encoding is paid for
// once and outside the timed loops.
Jpeg4000 &Big() {
  static Jpeg4000 j;
  return j;
}

void BM_LoadJpeg4000x3000IntoBitmap(benchmark::State &state) {
  auto &src = Big();
  for (auto _ : state) {
    // The stream is shared and each load moves its position, so it has to go back to the start
    // before every pass.
    src.stream.SetPosition(0);
    TJPEGImage jpg;
    jpg.SetPixelFormat(state.range(0) == 8 ? jf8Bit : jf24Bit);
    jpg.LoadFromStream(&src.stream);
    TBitmap bmp;
    bmp.Assign(&jpg);
    benchmark::DoNotOptimize(bmp.Width());
  }
  state.counters["jpeg_bytes"] = double(src.stream.Size());
}
BENCHMARK(BM_LoadJpeg4000x3000IntoBitmap)->Arg(24)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_SaveLogo320x400Bmp(benchmark::State &state) {
  w9x::gdi::SetDisplayBitsOverride(24);
  auto logo = Photo(320, 400);
  // The reduction to 8 bits is done before the loop, which therefore times the save alone.
  logo->SetPixelFormat(pf8bit);
  for (auto _ : state) {
    TMemoryStream ms;
    logo->SaveToStream(&ms);
    benchmark::DoNotOptimize(ms.Size());
  }
}
BENCHMARK(BM_SaveLogo320x400Bmp)->Unit(benchmark::kMicrosecond);

void BM_StretchDraw4000x3000To320x400(benchmark::State &state) {
  w9x::gdi::SetDisplayBitsOverride(24);
  auto photo = Photo(4000, 3000);
  TBitmap logo;
  logo.SetSize(320, 400);
  for (auto _ : state) {
    logo.Canvas()->StretchDraw(Rect(0, 0, 320, 400), photo.get());
    logo.Canvas()->EndPainting();
  }
}
BENCHMARK(BM_StretchDraw4000x3000To320x400)->Unit(benchmark::kMillisecond);

void BM_LogoCompressAndQuantize(benchmark::State &state) {
  w9x::gdi::SetDisplayBitsOverride(24);
  auto photo = Photo(320, 400);
  // One pass is the whole round trip of encoding, decoding to 8 bits and copying into a bitmap;
  // only the source photo is made beforehand.
  for (auto _ : state) {
    TJPEGImage jpg;
    jpg.Assign(photo.get());
    TMemoryStream ms;
    jpg.SaveToStream(&ms);
    // Saving leaves the position at the end, where the load would find no data.
    ms.SetPosition(0);
    TJPEGImage back;
    back.SetPixelFormat(jf8Bit);
    back.LoadFromStream(&ms);
    TBitmap logo;
    logo.Assign(&back);
    benchmark::DoNotOptimize(logo.Width());
  }
}
BENCHMARK(BM_LogoCompressAndQuantize)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
