// libjpeg behind a C-style guard: errors come back as codes, never as exit().
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "vcl/detail/Dib.h"

namespace vcl::detail {

class JpegError : public std::runtime_error {
public:
  JpegError(int code, const char *what) : std::runtime_error(what), code_(code) {}
  int Code() const { return code_; }

private:
  int code_;
};

struct JpegDecodeOptions {
  bool quantize = false;  // 8-bit output through the colour quantizer
  int colors = 236;
  bool smoothing = true;
  int scaleDenom = 1;  // 1, 2, 4, 8
  bool fast = false;
  bool grayscale = false;
};

// Largest picture decoded (pixels).
inline constexpr size_t kMaxJpegPixels = size_t(1) << 27;

// Size of the picture from its header; raises JpegError.
void JpegReadSize(const uint8_t *data, size_t size, int &width, int &height);
// Decodes to a 24-bit Dib, or to an 8-bit one whose 256-entry table starts with the
// quantizer's colours (the rest black, used by no pixel). Raises JpegError.
Dib JpegDecode(const uint8_t *data, size_t size, const JpegDecodeOptions &options);
// Compresses the Dib as 24-bit RGB (or greyscale) input. Raises JpegError.
std::vector<uint8_t> JpegEncode(const Dib &dib, int quality, bool progressive, bool grayscale);

}  // namespace vcl::detail
