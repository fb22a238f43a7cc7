// The icon reader: any input loads or raises EInvalidGraphic.
#include "vcl/Graphics.h"

namespace {
// Stores the low 16 bits, low byte first. Put32 relies on the upper half being dropped here.
void Put16(std::vector<uint8_t> &b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t> &b, uint32_t v) {
  Put16(b, v);
  Put16(b, v >> 16);
}
std::vector<uint8_t> Entry(int w, int bits) {
  std::vector<uint8_t> b;
  Put32(b, 40);
  Put32(b, uint32_t(w));
  // An icon's header counts the colour rows and the mask rows together, so a 16-pixel image stores
  // 32.
  Put32(b, uint32_t(2 * w));
  Put16(b, 1);
  Put16(b, uint32_t(bits));
  // Among these zero fields is the number of colours used; zero stands for the full table, which
  // is why 1 << bits entries follow at 8 bits or fewer.
  for (int i = 0; i < 6; ++i) Put32(b, 0);
  if (bits <= 8)
    for (int i = 0; i < (1 << bits); ++i) Put32(b, uint32_t(i * 0x010101));
  // Rows are padded to 32 bits: 16 pixels at 4 bits take 8 bytes, and their 1-bit mask row takes
  // 4.
  size_t stride = ((size_t(w) * bits + 31) / 32) * 4, mask = ((size_t(w) + 31) / 32) * 4;
  for (size_t i = 0; i < stride * w; ++i) b.push_back(uint8_t(i * 7));
  for (size_t i = 0; i < mask * w; ++i) b.push_back(uint8_t(i & 1 ? 0xF0 : 0));
  return b;
}
std::vector<uint8_t> Ico(const std::vector<std::pair<int, int>> &images) {
  std::vector<uint8_t> b, body;
  Put16(b, 0);
  Put16(b, 1);
  Put16(b, uint32_t(images.size()));
  uint32_t off = 6 + 16 * uint32_t(images.size());
  for (auto [w, bits] : images) {
    auto e = Entry(w, bits);
    b.push_back(uint8_t(w));
    b.push_back(uint8_t(w));
    b.push_back(0);
    b.push_back(0);
    Put16(b, 1);
    Put16(b, uint32_t(bits));
    Put32(b, uint32_t(e.size()));
    // Read before this image is appended, body.size() is where it will start. With two images the
    // first lies at 6 + 2 * 16 = 38; being 296 bytes long, it puts the second at 334.
    Put32(b, off + uint32_t(body.size()));
    body.insert(body.end(), e.begin(), e.end());
  }
  b.insert(b.end(), body.begin(), body.end());
  return b;
}
}  // namespace

std::vector<std::vector<uint8_t>> FuzzerSeeds() { return {Ico({{16, 4}, {32, 8}}), Ico({{16, 32}}), Ico({{8, 1}})}; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  TIcon icon;
  TMemoryStream ms;
  if (size) ms.WriteBuffer(data, int32_t(size));
  // Writing leaves the position at the end, so the stream is rewound before the icon is read.
  ms.SetPosition(0);
  try {
    icon.LoadFromStream(&ms);
  } catch (const EInvalidGraphic &) {
  }
  return 0;
}
