// The icon reader: any input loads or raises EInvalidGraphic.
#include "pictures/builders.h"
#include "vcl/Graphics.h"

namespace {
std::vector<uint8_t> Entry(int w, int bits) {
  std::vector<uint8_t> b;
  pictures::BmpSpec header;
  header.width = w;
  // An icon's header counts the colour rows and the mask rows together, hence twice the height.
  header.height = 2 * w;
  header.bits = bits;
  pictures::PutInfoHeader(b, header);
  if (bits <= 8)
    for (int i = 0; i < (1 << bits); ++i) pictures::Put32(b, uint32_t(i * 0x010101));
  // Rows are padded to 32 bits: at w = 16 and 4 bits, a colour row takes 8 bytes and a 1-bit mask
  // row 4.
  size_t stride = ((size_t(w) * bits + 31) / 32) * 4, mask = ((size_t(w) + 31) / 32) * 4;
  for (size_t i = 0; i < stride * w; ++i) b.push_back(uint8_t(i * 7));
  for (size_t i = 0; i < mask * w; ++i) b.push_back(uint8_t(i & 1 ? 0xF0 : 0));
  return b;
}
std::vector<uint8_t> Ico(const std::vector<std::pair<int, int>> &images) {
  std::vector<pictures::IconImage> entries;
  for (auto [w, bits] : images) entries.push_back({w, w, bits, Entry(w, bits)});
  return pictures::MakeIco(entries);
}
}  // namespace

std::vector<std::vector<uint8_t>> FuzzerSeeds() { return {Ico({{16, 4}, {32, 8}}), Ico({{16, 32}}), Ico({{8, 1}})}; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  TIcon icon;
  TMemoryStream ms;
  // Empty input skips the write, so the load meets an empty stream.
  if (size) ms.WriteBuffer(data, int32_t(size));
  // Writing leaves the position at the end; without this the load would find nothing to read.
  ms.SetPosition(0);
  try {
    icon.LoadFromStream(&ms);
  } catch (const EInvalidGraphic &) {
  }
  return 0;
}
