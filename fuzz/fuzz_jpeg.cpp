// The JPEG decoder behind TJPEGImage, in 24-bit and quantizing modes: errors come back as
// exceptions, never as an exit or a read outside the data.
#include "vcl/detail/JpegCodec.h"

std::vector<std::vector<uint8_t>> FuzzerSeeds() {
  vcl::detail::Dib d;
  d.Reset(24, 16, 24);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x) d.pixels[size_t(y) * 24 + x] = uint32_t((x * 10) << 16 | (y * 15) << 8 | ((x ^ y) * 9));
  return {vcl::detail::JpegEncode(d, 90, false, false), vcl::detail::JpegEncode(d, 50, true, false),
          vcl::detail::JpegEncode(d, 75, false, true)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static int n = 0;
  vcl::detail::JpegDecodeOptions o;
  o.quantize = (++n % 4) == 0;  // the two-pass quantizer is slow; a quarter of the runs
  try {
    vcl::detail::Dib d = vcl::detail::JpegDecode(data, size, o);
    if (o.quantize && d.palette.size() != 256) __builtin_trap();
  } catch (const vcl::detail::JpegError &) {
  }
  return 0;
}
