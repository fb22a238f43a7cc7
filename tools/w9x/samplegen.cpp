// Writes the sample items that setup puts in a new installation's lists:
//   w9x_samplegen FOLDER
// Two small wallpapers, a 320 x 400 256-colour boot logo and a short WAV sound.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "pictures/builders.h"

namespace {

using pictures::Bytes;

// Setup's samples say 72 dpi.
pictures::BmpSpec Sample(int w, int h, int bits, Bytes rows) {
  pictures::BmpSpec s;
  s.width = w;
  s.height = h;
  s.bits = bits;
  s.xPels = s.yPels = 2835;
  s.sizeImage = uint32_t(rows.size());
  s.pixels = std::move(rows);
  return s;
}

struct Rgb {
  int r, g, b;
};

// 24-bit picture from a colour function.
template <typename F>
Bytes TrueColor(int w, int h, F colour) {
  return pictures::MakeBmp(Sample(w, h, 24, pictures::Rows24(w, h, [&](int x, int y) {
                                    Rgb c = colour(x, y);
                                    return pictures::Rgb{uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)};
                                  })));
}

// Reports a failure and returns false instead of throwing, so the remaining files are still tried.
bool Write(const std::string &file, const std::vector<uint8_t> &data) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!out) std::fprintf(stderr, "w9x_samplegen: cannot write %s\n", file.c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: w9x_samplegen FOLDER\n");
    return 2;
  }
  std::string dir = argv[1];
  bool ok = true;
  ok &= Write(dir + "/Dunes.bmp", TrueColor(80, 60, [](int x, int y) {
                int ridge = static_cast<int>(12 * std::sin(x / 9.0) + y);
                return Rgb{200 + ridge % 40, 150 + ridge % 30, 80 + y};
              }));
  ok &= Write(dir + "/Lagoon.bmp", TrueColor(80, 60, [](int x, int y) {
                return Rgb{20 + y, 90 + x, 160 + static_cast<int>(40 * std::cos((x + y) / 11.0))};
              }));
  // Boot logo: 256-colour palette of bands that a palette animation can cycle; the bands
  // count from the bottom row.
  pictures::BmpSpec logo = Sample(320, 400, 8, pictures::Rows8(320, 400, [](int x, int top) {
                                    const int y = 399 - top;
                                    return static_cast<uint8_t>((y / 2 + static_cast<int>(16 * std::sin(x / 20.0))) & 0xFF);
                                  }));
  for (int i = 0; i < 256; ++i) {
    double t = i / 255.0;
    const auto blue = static_cast<uint8_t>(120 + 120 * std::sin(t * 6.28 + 2));
    const auto green = static_cast<uint8_t>(120 + 120 * std::sin(t * 6.28));
    const auto red = static_cast<uint8_t>(60 + 60 * std::sin(t * 6.28 + 4));
    logo.palette.push_back(uint32_t(red) << 16 | uint32_t(green) << 8 | blue);
  }
  logo.clrUsed = 256;
  ok &= Write(dir + "/AuroraLogo.bmp", pictures::MakeBmp(logo));

  // Chime: 0.4 s, 8 kHz, 8-bit mono, a fading 880 Hz tone.
  const int rate = 8000, samples = rate * 2 / 5;
  Bytes wav;
  auto tag = [&](const char *t) { wav.insert(wav.end(), t, t + 4); };
  tag("RIFF");
  pictures::Put32(wav, 36 + samples);
  tag("WAVE");
  tag("fmt ");
  pictures::Put32(wav, 16);
  pictures::Put16(wav, 1);
  pictures::Put16(wav, 1);
  pictures::Put32(wav, rate);
  pictures::Put32(wav, rate);
  pictures::Put16(wav, 1);
  pictures::Put16(wav, 8);
  tag("data");
  pictures::Put32(wav, samples);
  for (int i = 0; i < samples; ++i) {
    double t = static_cast<double>(i) / rate;
    wav.push_back(static_cast<uint8_t>(128 + 100 * std::exp(-6 * t) * std::sin(2 * M_PI * 880 * t)));
  }
  ok &= Write(dir + "/Chime.wav", wav);
  return ok ? 0 : 1;
}
