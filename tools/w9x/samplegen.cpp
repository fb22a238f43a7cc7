// Writes the sample items that setup puts in a new installation's lists:
//   w9x_samplegen FOLDER
// Two small wallpapers, a 320 x 400 256-colour boot logo and a short WAV sound.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Low byte first, as both BMP and WAV require.
void Put16(std::vector<uint8_t> &b, uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t> &b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// Joins headers, palette and rows without changing them, so rows must already be bottom-up and
// padded to 4 bytes. The palette's byte size moves the pixel offset: 54 with none, 1078 with 256
// entries of 4 bytes.
std::vector<uint8_t> Bitmap(int w, int h, int bits, const std::vector<uint8_t> &palette,
                            const std::vector<uint8_t> &rows) {
  uint32_t header = 14 + 40 + static_cast<uint32_t>(palette.size());
  std::vector<uint8_t> b;
  b.push_back('B');
  b.push_back('M');
  Put32(b, header + static_cast<uint32_t>(rows.size()));
  Put32(b, 0);
  Put32(b, header);
  Put32(b, 40);
  Put32(b, static_cast<uint32_t>(w));
  Put32(b, static_cast<uint32_t>(h));
  Put16(b, 1);
  Put16(b, static_cast<uint32_t>(bits));
  Put32(b, 0);
  Put32(b, static_cast<uint32_t>(rows.size()));
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, bits == 8 ? 256 : 0);
  Put32(b, 0);
  b.insert(b.end(), palette.begin(), palette.end());
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}

// 24-bit picture from a colour function; rows bottom-up, padded to 4 bytes.
template <typename F>
std::vector<uint8_t> TrueColor(int w, int h, F colour) {
  int stride = (w * 3 + 3) & ~3;
  // Filled with zeros, so the padding needs no step of its own. A width of 80 takes 240 bytes and
  // has none; 81 would take 243 and be padded to 244.
  std::vector<uint8_t> rows(static_cast<size_t>(stride) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The colour function counts y from the top while row 0 in the file is the bottom one, hence
      // the flip.
      auto [r, g, bl] = colour(x, h - 1 - y);
      uint8_t *p = &rows[static_cast<size_t>(y) * stride + x * 3];
      p[0] = static_cast<uint8_t>(bl);
      p[1] = static_cast<uint8_t>(g);
      p[2] = static_cast<uint8_t>(r);
    }
  return Bitmap(w, h, 24, {}, rows);
}

// Reports a failure and returns false instead of throwing, so the remaining files are still tried.
bool Write(const std::string &file, const std::vector<uint8_t> &data) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!out) std::fprintf(stderr, "w9x_samplegen: cannot write %s\n", file.c_str());
  return static_cast<bool>(out);
}

struct Rgb {
  int r, g, b;
};

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: w9x_samplegen FOLDER\n");
    return 2;
  }
  std::string dir = argv[1];
  // Combined with &=, which always runs the Write on its right, so one failure does not skip later
  // files but still decides the exit code.
  bool ok = true;
  ok &= Write(dir + "/Dunes.bmp", TrueColor(80, 60, [](int x, int y) {
                // ridge runs from about -11 to 70, so the remainders below keep red within
                // 189..239 and green within 139..179. Where a remainder falls back to 0 an edge
                // appears along the wave.
                int ridge = static_cast<int>(12 * std::sin(x / 9.0) + y);
                return Rgb{200 + ridge % 40, 150 + ridge % 30, 80 + y};
              }));
  ok &= Write(dir + "/Lagoon.bmp", TrueColor(80, 60, [](int x, int y) {
                // Red stays within 20..79, green within 90..169 and blue within 120..200, so no
                // channel wraps in a byte.
                return Rgb{20 + y, 90 + x, 160 + static_cast<int>(40 * std::cos((x + y) / 11.0))};
              }));
  // Boot logo: 256-colour palette of bands that a palette animation can cycle.
  std::vector<uint8_t> palette;
  for (int i = 0; i < 256; ++i) {
    // 6.28 is close to a full turn, so the last entry nearly meets the first and cycling shows no
    // hard jump. Blue and green stay within 0..240 and red within 0..120.
    double t = i / 255.0;
    palette.push_back(static_cast<uint8_t>(120 + 120 * std::sin(t * 6.28 + 2)));  // blue
    palette.push_back(static_cast<uint8_t>(120 + 120 * std::sin(t * 6.28)));      // green
    palette.push_back(static_cast<uint8_t>(60 + 60 * std::sin(t * 6.28 + 4)));    // red
    palette.push_back(0);
  }
  // 320 is a multiple of 4, so these rows need no padding.
  std::vector<uint8_t> pixels(320 * 400);
  // Two rows share an index and the sine shifts the bands by up to 16. The mask wraps negative
  // values: -5 becomes 251.
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 320; ++x) pixels[static_cast<size_t>(y) * 320 + x] =
        static_cast<uint8_t>((y / 2 + static_cast<int>(16 * std::sin(x / 20.0))) & 0xFF);
  ok &= Write(dir + "/AuroraLogo.bmp", Bitmap(320, 400, 8, palette, pixels));

  // Chime: 0.4 s, 8 kHz, 8-bit mono, a fading 880 Hz tone.
  const int rate = 8000, samples = rate * 2 / 5;
  std::vector<uint8_t> wav;
  // Appends exactly four characters without the terminator, which is why "fmt " has a trailing
  // space.
  auto tag = [&](const char *t) { wav.insert(wav.end(), t, t + 4); };
  tag("RIFF");
  // Counts everything after the first 8 bytes: 36 bytes of headers and 3200 samples make 3236.
  Put32(wav, 36 + samples);
  tag("WAVE");
  tag("fmt ");
  Put32(wav, 16);
  // PCM with one channel. At one byte per sample the byte rate below equals the sample rate, and
  // the block size is 1.
  Put16(wav, 1);
  Put16(wav, 1);
  Put32(wav, rate);
  Put32(wav, rate);
  Put16(wav, 1);
  Put16(wav, 8);
  tag("data");
  Put32(wav, samples);
  for (int i = 0; i < samples; ++i) {
    double t = static_cast<double>(i) / rate;
    // 8-bit WAV samples are unsigned with silence at 128. A swing of at most 100 stays within
    // 28..228 and has faded to about 9 by the end.
    wav.push_back(static_cast<uint8_t>(128 + 100 * std::exp(-6 * t) * std::sin(2 * M_PI * 880 * t)));
  }
  ok &= Write(dir + "/Chime.wav", wav);
  return ok ? 0 : 1;
}
