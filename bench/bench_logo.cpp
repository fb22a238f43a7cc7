// The boot-logo conversion beside ImageMagick: a 4000 x 3000 photo-like JPEG and a smooth gradient made
// into 320 x 400 logos of at most 236 colours. Each side reports its PSNR (dB) against ImageMagick's
// 24-bit resize of the same picture (psnr_db) and against the exact area average of the whole picture
// (psnr_area_db); the times are one conversion each (ImageMagick as its own process).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "frontend/PLR.h"
#include "pictures/builders.h"
#include "frontend/Unit1.h"
#include "vcl/Forms.h"
#include "window_bench_main.h"
#include "vcl/Graphics.h"
#include "vcl/Testing.h"
#include "testing/setup_machine.h"
#include "win/windows.h"

namespace {

// Colours are kept as doubles so that the picture functions may overshoot 0 to 255 while adding
// texture and noise; MakeJpeg clamps and rounds them to bytes.
struct Rgb {
  double r, g, b;
};

std::vector<uint8_t> MakeJpeg(int width, int height, const std::function<Rgb(int, int)> &pixel) {
  auto clamp = [](double v) { return uint8_t(std::lround(std::min(255.0, std::max(0.0, v)))); };
  return pictures::Jpeg(
      width, height,
      [&](int x, int y) {
        Rgb c = pixel(x, y);
        return pictures::Rgb{clamp(c.r), clamp(c.g), clamp(c.b)};
      },
      90);
}

// Photo-like: soft light over a few objects with sharp outlines, fine texture and sensor noise.
Rgb Photo(int x, int y) {
  // The shapes are laid out in fractions of a 4000 x 3000 picture, so another size would show only
  // a part of the scene or run beyond it.
  double u = x / 4000.0, v = y / 3000.0;
  double sky = 0.5 + 0.5 * std::sin(u * 3.1 + v * 1.7);
  Rgb c{60 + 150 * sky, 90 + 110 * v, 170 - 90 * u};
  double dx = u - 0.35, dy = v - 0.55;
  // A circle of radius 0.2 in u and v, which on the picture is an ellipse reaching 800 pixels
  // sideways and 600 up and down.
  if (dx * dx + dy * dy < 0.04) c = Rgb{200 - 120 * dy * 4, 70 + 60 * dx * 4, 40};
  if (u > 0.6 && u < 0.85 && v > 0.2 && v < 0.8) c = Rgb{40 + 80 * v, 140 + 50 * u, 60};
  double texture = 12 * std::sin(x * 0.21) * std::sin(y * 0.17) + 8 * std::sin((x + 2 * y) * 0.045);
  // The noise is a hash of the coordinates alone, so the picture is the same on every run and for
  // both converters. The remainder by 17 gives -8 to 8, added equally to all three channels.
  uint32_t h = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  double noise = double(h % 17) - 8;
  return Rgb{c.r + texture + noise, c.g + texture * 0.8 + noise, c.b + texture * 0.6 + noise};
}

// The divisors are the last coordinates, 3999, 2999 and their sum 6998, so each channel reaches
// exactly 255 at the far corner.
Rgb Gradient(int x, int y) { return Rgb{x * 255.0 / 3999, y * 255.0 / 2999, (x + y) * 255.0 / 6998}; }

// Pixels of a bitmap file of the machine as 0x00RRGGBB, row by row.
std::vector<uint32_t> ReadPixels(const std::string &winPath) {
  TBitmap b;
  b.LoadFromFile(winPath);
  // Brings any source depth to four bytes a pixel, stored blue, green, red, so a palette logo and
  // a 24-bit reference can be compared as colours.
  b.SetPixelFormat(pf32bit);
  std::vector<uint32_t> out;
  for (int y = 0; y < b.Height(); ++y) {
    const uint8_t *line = b.ScanLine(y);
    for (int x = 0; x < b.Width(); ++x)
      out.push_back((uint32_t(line[x * 4 + 2]) << 16) | (uint32_t(line[x * 4 + 1]) << 8) | line[x * 4]);
  }
  return out;
}

double Psnr(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b) {
  // Pictures of different pixel counts, or empty ones, score 0. Only the counts are compared, not
  // width and height.
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i)
    for (int shift : {0, 8, 16}) {
      double d = double((a[i] >> shift) & 0xFF) - double((b[i] >> shift) & 0xFF);
      sum += d * d;
    }
  double mse = sum / (a.size() * 3.0);
  // Equal pictures would divide by zero and are given 99 instead. A difference of 1 in every
  // channel gives a mean square of 1 and so about 48.1 dB.
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The exact area average of the whole picture at 320 x 400, in 24 bits: the other reference.
std::vector<uint32_t> AreaReference(const std::vector<uint8_t> &jpeg) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr jerr;
  // libjpeg needs its error handler in place before the decompressor is created. The standard one
  // ends the process on a fatal error.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const int w = int(cinfo.output_width), h = int(cinfo.output_height);
  std::vector<double> sum(320 * 400 * 3, 0.0);
  std::vector<uint8_t> row(size_t(w) * 3);
  // Source pixels per output cell: 12.5 across and 7.5 down for a 4000 x 3000 picture.
  const double sx = w / 320.0, sy = h / 400.0;
  while (cinfo.output_scanline < cinfo.output_height) {
    int y = int(cinfo.output_scanline);
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&cinfo, rows, 1);
    // Shares one source row among the output rows it overlaps. Row 7 covers 7 to 8 and output row
    // 0 ends at 7.5, so rows 0 and 1 each get a weight of 0.5. Only one decoded row is held at a
    // time.
    for (int oy = int(y / sy); oy < 400 && oy * sy < y + 1; ++oy) {
      double cy = std::min((oy + 1) * sy, double(y + 1)) - std::max(oy * sy, double(y));
      // Rounding in the division can pick a cell that merely touches the source row; such a cell
      // adds nothing.
      if (cy <= 0) continue;
      for (int x = 0; x < w; ++x)
        for (int ox = int(x / sx); ox < 320 && ox * sx < x + 1; ++ox) {
          double cx = std::min((ox + 1) * sx, double(x + 1)) - std::max(ox * sx, double(x));
          if (cx <= 0) continue;
          for (int c = 0; c < 3; ++c) sum[(size_t(oy) * 320 + ox) * 3 + c] += row[x * 3 + c] * cx * cy;
        }
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::vector<uint32_t> out(320 * 400);
  // The weights of a cell add up to its area, 12.5 x 7.5 = 93.75 source pixels, so dividing by
  // that gives the mean. The limit of 255 catches rounding, and red ends up in the highest of the
  // three bytes.
  for (size_t i = 0; i < out.size(); ++i) {
    uint32_t px = 0;
    for (int c = 0; c < 3; ++c)
      px = (px << 8) | uint32_t(std::lround(std::min(255.0, sum[i * 3 + c] / (sx * sy))));
    out[i] = px;
  }
  return out;
}

bool Run(const std::string &command) { return std::system(command.c_str()) == 0; }

class Bench {
public:
  Bench() {
    VclTest::ResetApplication();
    VclTest::SetManualTimers(true);
    machine_ = std::make_unique<w9x::TestMachine>();
    CreateTessivarForms();
  }
  ~Bench() {
    VclTest::ResetApplication();
    machine_.reset();
  }
  std::string Host(const std::string &winPath) const { return machine_->Host(winPath).string(); }

  // Writes the picture and ImageMagick's 24-bit resize of it, the reference of both sides.
  void Prepare(const std::vector<uint8_t> &jpeg) {
    // Has to run before Report, which compares against the two references made here. The
    // exclamation mark in the size makes ImageMagick ignore the 4:3 shape and fill 320 x 400
    // exactly; the single quotes keep the shell from interpreting it.
    machine_->WriteFile("C:\\SOURCE.JPG", std::string_view(reinterpret_cast<const char *>(jpeg.data()), jpeg.size()));
    Run("convert '" + Host("C:\\SOURCE.JPG") + "' -resize '320x400!' -type TrueColor BMP3:'" +
        Host("C:\\REF.BMP") + "'");
    reference_ = ReadPixels("C:\\REF.BMP");
    area_ = AreaReference(jpeg);
  }
  // Both PSNR figures of a result.
  void Report(benchmark::State &state, const std::string &winPath) const {
    auto pixels = ReadPixels(winPath);
    state.counters["psnr_db"] = Psnr(pixels, reference_);
    state.counters["psnr_area_db"] = Psnr(pixels, area_);
  }

private:
  std::unique_ptr<w9x::TestMachine> machine_;
  std::vector<uint32_t> reference_, area_;
};

void Ours(benchmark::State &state, const std::function<Rgb(int, int)> &picture) {
  Bench bench;
  bench.Prepare(MakeJpeg(4000, 3000, picture));
  // Only the conversion is timed. Each pass writes the same Logo.sys, and the figures are taken
  // from the one left by the last pass.
  for (auto _ : state) Main->setlogo("C:\\SOURCE.JPG", "c:\\Logo.sys");
  bench.Report(state, "c:\\Logo.sys");
}

void Magick(benchmark::State &state, const std::function<Rgb(int, int)> &picture) {
  Bench bench;
  bench.Prepare(MakeJpeg(4000, 3000, picture));
  // Uses host paths because convert runs outside the machine; Report reads the same file back by
  // its drive path.
  std::string command = "convert '" + bench.Host("C:\\SOURCE.JPG") +
                        "' -resize '320x400!' -dither FloydSteinberg -colors 236 BMP3:'" + bench.Host("C:\\IM.BMP") +
                        "'";
  for (auto _ : state)
    if (!Run(command)) state.SkipWithError("ImageMagick's convert did not run");
  bench.Report(state, "C:\\IM.BMP");
}

void BM_LogoPhoto_Tessivar(benchmark::State &state) { Ours(state, Photo); }
void BM_LogoPhoto_ImageMagick(benchmark::State &state) { Magick(state, Photo); }
void BM_LogoGradient_Tessivar(benchmark::State &state) { Ours(state, Gradient); }
void BM_LogoGradient_ImageMagick(benchmark::State &state) { Magick(state, Gradient); }
// Wall time on both sides: ImageMagick works in a child process, whose CPU time the benchmark's
// own CPU clock does not include.
BENCHMARK(BM_LogoPhoto_Tessivar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LogoPhoto_ImageMagick)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LogoGradient_Tessivar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LogoGradient_ImageMagick)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv) { return RunWindowBenchmarks(argc, argv); }
