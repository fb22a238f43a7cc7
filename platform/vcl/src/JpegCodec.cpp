// libjpeg compression and decompression. libjpeg reports fatal errors through error_exit,
// which must not return: ours longjmps back to the function that set the jump point. Those
// functions keep no objects with destructors between setjmp and the jump. The library is
// opened when a picture is first read or written.
#include "vcl/detail/JpegCodec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

#include "w9x/library.h"

namespace vcl::detail {

namespace {

// Converts between JPEG data and Dib pictures through libjpeg functions looked up at run time. The
// public functions prepare the options and buffers and call a guarded function, which returns 0 or
// an error code. Raise turns a code into a JpegError only after the guarded function has returned,
// so that exception never passes through libjpeg's C frames. The message travels beside the code
// in a buffer of the thread.
struct JpegApi {
  decltype(&::jpeg_std_error) std_error = nullptr;
  decltype(&::jpeg_CreateDecompress) CreateDecompress = nullptr;
  decltype(&::jpeg_destroy_decompress) destroy_decompress = nullptr;
  decltype(&::jpeg_mem_src) mem_src = nullptr;
  decltype(&::jpeg_read_header) read_header = nullptr;
  decltype(&::jpeg_calc_output_dimensions) calc_output_dimensions = nullptr;
  decltype(&::jpeg_start_decompress) start_decompress = nullptr;
  decltype(&::jpeg_read_scanlines) read_scanlines = nullptr;
  decltype(&::jpeg_finish_decompress) finish_decompress = nullptr;
  decltype(&::jpeg_CreateCompress) CreateCompress = nullptr;
  decltype(&::jpeg_destroy_compress) destroy_compress = nullptr;
  decltype(&::jpeg_mem_dest) mem_dest = nullptr;
  decltype(&::jpeg_set_defaults) set_defaults = nullptr;
  decltype(&::jpeg_set_quality) set_quality = nullptr;
  decltype(&::jpeg_set_colorspace) set_colorspace = nullptr;
  decltype(&::jpeg_simple_progression) simple_progression = nullptr;
  decltype(&::jpeg_start_compress) start_compress = nullptr;
  decltype(&::jpeg_write_scanlines) write_scanlines = nullptr;
  decltype(&::jpeg_finish_compress) finish_compress = nullptr;
};

// The library; a missing one is told as an error of the picture, with its name.
const JpegApi &Jpeg() {
  // The search runs once, at first use, and its result is kept, a failed one included: later calls
  // then throw again without another search.
  static const JpegApi *api = w9x::OpenLibrary<JpegApi>(
      {"libjpeg.so.62", "libjpeg.so.8", "libjpeg.so"}, [](JpegApi &a, w9x::LibrarySymbols &load) {
        load(a.std_error, "jpeg_std_error");
        load(a.CreateDecompress, "jpeg_CreateDecompress");
        load(a.destroy_decompress, "jpeg_destroy_decompress");
        load(a.mem_src, "jpeg_mem_src");
        load(a.read_header, "jpeg_read_header");
        load(a.calc_output_dimensions, "jpeg_calc_output_dimensions");
        load(a.start_decompress, "jpeg_start_decompress");
        load(a.read_scanlines, "jpeg_read_scanlines");
        load(a.finish_decompress, "jpeg_finish_decompress");
        load(a.CreateCompress, "jpeg_CreateCompress");
        load(a.destroy_compress, "jpeg_destroy_compress");
        load(a.mem_dest, "jpeg_mem_dest");
        load(a.set_defaults, "jpeg_set_defaults");
        load(a.set_quality, "jpeg_set_quality");
        load(a.set_colorspace, "jpeg_set_colorspace");
        load(a.simple_progression, "jpeg_simple_progression");
        load(a.start_compress, "jpeg_start_compress");
        load(a.write_scanlines, "jpeg_write_scanlines");
        load(a.finish_compress, "jpeg_finish_compress");
      });
  if (!api) throw JpegError(0, "JPEG error: the JPEG library (libjpeg) cannot be loaded");
  return *api;
}

// pub has to stay the first member: libjpeg knows only its address, and the handlers cast that
// back to the whole struct.
struct ErrorMgr {
  jpeg_error_mgr pub;
  jmp_buf jump;
  int code;
};

// The library's own words for the last failure of this thread, for the error's message.
thread_local char t_reason[JMSG_LENGTH_MAX];

// Has to run before the guarded function returns, because the error manager and its message
// parameters live in that function's frame.
void KeepReason(j_common_ptr cinfo) {
  t_reason[0] = 0;
  (*cinfo->err->format_message)(cinfo, t_reason);
}

void OnErrorExit(j_common_ptr cinfo) {
  auto *err = reinterpret_cast<ErrorMgr *>(cinfo->err);
  // Stored before the jump, as setjmp itself only returns 1.
  err->code = cinfo->err->msg_code;
  KeepReason(cinfo);
  longjmp(err->jump, 1);
}

// Warnings that mean the data is damaged or cut short end the decode like errors.
void OnEmitMessage(j_common_ptr cinfo, int level) {
  // Negative levels are warnings; 0 and above are trace messages, which are dropped.
  if (level >= 0) return;
  int code = cinfo->err->msg_code;
  switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION: {
      auto *err = reinterpret_cast<ErrorMgr *>(cinfo->err);
      err->code = code;
      KeepReason(cinfo);
      longjmp(err->jump, 1);
    }
    default:
      // Other warnings are counted and decoding goes on.
      cinfo->err->num_warnings++;
  }
}

// Empty so that libjpeg does not print to stderr, as its default handler would.
void OnOutputMessage(j_common_ptr) {}

void Install(ErrorMgr &err) {
  // Comes first because it fills the whole table with defaults, which would overwrite the handlers
  // set below. Jpeg() may throw here when the library cannot be loaded; the callers run Install
  // before setjmp, with nothing yet to release. They must call setjmp before any libjpeg call that
  // can fail.
  Jpeg().std_error(&err.pub);
  err.pub.error_exit = OnErrorExit;
  err.pub.emit_message = OnEmitMessage;
  err.pub.output_message = OnOutputMessage;
  err.code = 0;
}

[[noreturn]] void Raise(int code) {
  std::string msg = "JPEG error #" + std::to_string(code);
  if (t_reason[0]) msg += std::string(": ") + t_reason;
  // Cleared so that the words of this failure do not turn up with a later one that has only a
  // number, such as the size checks here.
  t_reason[0] = 0;
  throw JpegError(code, msg.c_str());
}

// Results of the guarded decode, kept outside its frame.
struct DecodeOut {
  int width = 0;
  int height = 0;
  int components = 0;
  bool bgrx = false;                  // rows of 0xXXRRGGBB straight into pixels
  std::vector<uint32_t> *pixels = nullptr;
  std::vector<uint8_t> *bytes = nullptr;  // indexes, grey or RGB rows otherwise
  size_t inputSize = 0;
  int colors = 0;
  unsigned char colormap[256][3];
};

// Reads the markers up to the first scan and decodes no pixels, so the size costs little even for
// a large picture.
int GuardedHeader(const uint8_t *data, size_t size, DecodeOut *out) {
  jpeg_decompress_struct cinfo;
  ErrorMgr err;
  cinfo.err = &err.pub;
  Install(err);
  if (setjmp(err.jump)) {
    Jpeg().destroy_decompress(&cinfo);
    // 0 means success to the callers, so a failure without a code is reported as -1.
    return err.code ? err.code : -1;
  }
  Jpeg().CreateDecompress(&cinfo, JPEG_LIB_VERSION, sizeof cinfo);
  Jpeg().mem_src(&cinfo, data, static_cast<unsigned long>(size));
  // TRUE makes a stream that holds only tables, without a picture, an error.
  Jpeg().read_header(&cinfo, TRUE);
  out->width = int(cinfo.image_width);
  out->height = int(cinfo.image_height);
  Jpeg().destroy_decompress(&cinfo);
  return 0;
}

int GuardedDecode(const uint8_t *data, size_t size, const JpegDecodeOptions *o, DecodeOut *out) {
  jpeg_decompress_struct cinfo;
  ErrorMgr err;
  cinfo.err = &err.pub;
  Install(err);
  if (setjmp(err.jump)) {
    Jpeg().destroy_decompress(&cinfo);
    return err.code ? err.code : -1;
  }
  Jpeg().CreateDecompress(&cinfo, JPEG_LIB_VERSION, sizeof cinfo);
  Jpeg().mem_src(&cinfo, data, static_cast<unsigned long>(size));
  Jpeg().read_header(&cinfo, TRUE);
  // The options go between read_header, which fills in defaults over them, and start_decompress,
  // which acts on them.
  cinfo.scale_num = 1;
  cinfo.scale_denom = unsigned(o->scaleDenom);
  cinfo.do_block_smoothing = o->smoothing ? TRUE : FALSE;
  cinfo.out_color_space = o->grayscale ? JCS_GRAYSCALE : JCS_RGB;
  // Speed over quality: the less exact integer transform and plain repetition of the colour
  // samples.
  if (o->fast) {
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
  }
  if (o->quantize) {
    cinfo.quantize_colors = TRUE;
    cinfo.desired_number_of_colors = o->colors;
    // One pass with ordered dithering uses a fixed set of colours; the two-pass way first studies
    // the whole picture to choose them.
    if (o->fast) {
      cinfo.two_pass_quantize = FALSE;
      cinfo.dither_mode = JDITHER_ORDERED;
    }
  }
  // Works out the scaled size without starting, so the limit is checked before libjpeg sets up its
  // buffers for the picture. It is the size after scaling that counts.
  Jpeg().calc_output_dimensions(&cinfo);
  if (size_t(cinfo.output_width) * size_t(cinfo.output_height) > kMaxJpegPixels || cinfo.output_width == 0 ||
      cinfo.output_height == 0) {
    // This way out does not go through the jump, so the decompressor has to be released by hand.
    Jpeg().destroy_decompress(&cinfo);
    return JERR_IMAGE_TOO_BIG;
  }
  // libjpeg's own buffers (whole-image arrays of progressive pictures) stay bounded.
  cinfo.mem->max_memory_to_use = 512L * 1024 * 1024;
#ifdef JCS_EXTENSIONS
  // Where the header offers it, libjpeg writes four bytes per pixel straight into the result,
  // which saves a second buffer and a conversion. Palette and grey output keep their one byte per
  // pixel.
  if (!o->quantize && !o->grayscale) {
    cinfo.out_color_space = JCS_EXT_BGRX;
    out->bgrx = true;
  }
#endif
  Jpeg().start_decompress(&cinfo);
  out->width = int(cinfo.output_width);
  out->height = int(cinfo.output_height);
  out->components = cinfo.output_components;
  {
    size_t unit = out->bgrx ? 1 : size_t(out->components);  // elements per pixel
    size_t rowElems = size_t(out->width) * unit;
    // A picture its data can plausibly hold gets its whole buffer at once; otherwise the
    // buffer grows with the rows that arrive, so that a header promising a huge picture
    // over a few bytes of data fails before it costs memory.
    bool plausible = size_t(out->width) * size_t(out->height) <= out->inputSize * 4096;
    // 4096 pixels per input byte is the limit: a 1000 by 1000 picture gets its full buffer from
    // 245 bytes of data on, and with 244 it starts with none.
    size_t capacityRows = plausible ? size_t(out->height) : 0;
    auto grow = [&](size_t rows) {
      if (out->bgrx) out->pixels->resize(rows * rowElems);
      else out->bytes->resize(rows * rowElems);
    };
    if (capacityRows) grow(capacityRows);
    while (cinfo.output_scanline < cinfo.output_height) {
      size_t y = cinfo.output_scanline;
      if (y >= capacityRows) {
        // Without a full buffer the rows go 64, 128, 256 and so on, but never past the height.
        capacityRows = std::min<size_t>(capacityRows ? capacityRows * 2 : 64, size_t(out->height));
        grow(capacityRows);
      }
      // Worked out anew for each row, since growing may have moved the buffer.
      JSAMPROW row = out->bgrx ? reinterpret_cast<JSAMPROW>(out->pixels->data() + rowElems * y)
                               : out->bytes->data() + rowElems * y;
      // Advances output_scanline, which ends the loop. Damaged data jumps out of here and leaves
      // the partly filled buffers to the caller, who owns them.
      Jpeg().read_scanlines(&cinfo, &row, 1);
    }
  }
  // The colour map lies in libjpeg's memory, so it is copied out before the decompressor is
  // finished and destroyed. Grey output has a single map, which serves for all three channels.
  if (o->quantize) {
    out->colors = cinfo.actual_number_of_colors;
    for (int i = 0; i < out->colors && i < 256; ++i)
      for (int c = 0; c < 3; ++c)
        out->colormap[i][c] = cinfo.out_color_components == 1 ? cinfo.colormap[0][i] : cinfo.colormap[c][i];
  }
  // Reads on to the end of the data and can still fail through the jump, so a picture counts as
  // decoded only after this.
  Jpeg().finish_decompress(&cinfo);
  Jpeg().destroy_decompress(&cinfo);
  return 0;
}

struct EncodeIn {
  int width;
  int height;
  // Borrowed from the caller; rows follow each other without padding, red first.
  const unsigned char *rgb;  // width * height * 3
  int quality;
  bool progressive;
  bool grayscale;
};

struct EncodeOut {
  unsigned char *buffer = nullptr;  // malloc'd by libjpeg
  unsigned long size = 0;
};

int GuardedEncode(const EncodeIn *in, EncodeOut *out) {
  jpeg_compress_struct cinfo;
  ErrorMgr err;
  cinfo.err = &err.pub;
  Install(err);
  if (setjmp(err.jump)) {
    Jpeg().destroy_compress(&cinfo);
    return err.code ? err.code : -1;
  }
  Jpeg().CreateCompress(&cinfo, JPEG_LIB_VERSION, sizeof cinfo);
  // With a null buffer libjpeg allocates its own and replaces it as the data grows; the pointer
  // and size are final only after finish_compress.
  Jpeg().mem_dest(&cinfo, &out->buffer, &out->size);
  cinfo.image_width = JDIMENSION(in->width);
  cinfo.image_height = JDIMENSION(in->height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Needs the input colour space set above, and resets quality, colour space and progression, so
  // those are set after it.
  Jpeg().set_defaults(&cinfo);
  Jpeg().set_quality(&cinfo, in->quality, TRUE);
  if (in->grayscale) Jpeg().set_colorspace(&cinfo, JCS_GRAYSCALE);
  // Comes after the colour space, because the list of scans depends on the number of components.
  if (in->progressive) Jpeg().simple_progression(&cinfo);
  Jpeg().start_compress(&cinfo, TRUE);
  size_t rowBytes = size_t(in->width) * 3;
  while (cinfo.next_scanline < cinfo.image_height) {
    // libjpeg's row type is not const, but the compressor only reads the samples.
    JSAMPROW row = const_cast<unsigned char *>(in->rgb + rowBytes * cinfo.next_scanline);
    Jpeg().write_scanlines(&cinfo, &row, 1);
  }
  Jpeg().finish_compress(&cinfo);
  Jpeg().destroy_compress(&cinfo);
  return 0;
}

}  // namespace

// width and height are written only on success; on an error they keep their values.
void JpegReadSize(const uint8_t *data, size_t size, int &width, int &height) {
  DecodeOut out;
  if (int code = GuardedHeader(data, size, &out)) Raise(code);
  width = out.width;
  height = out.height;
}

Dib JpegDecode(const uint8_t *data, size_t size, const JpegDecodeOptions &options) {
  JpegDecodeOptions o = options;
  // The options are put right on a copy: a scale other than 1, 2, 4 or 8 becomes 1, and the number
  // of colours is kept within 8 to 256.
  if (o.scaleDenom != 1 && o.scaleDenom != 2 && o.scaleDenom != 4 && o.scaleDenom != 8) o.scaleDenom = 1;
  if (o.colors < 8) o.colors = 8;
  if (o.colors > 256) o.colors = 256;
  Dib dib;
  std::vector<uint8_t> bytes;
  DecodeOut out;
  // The buffers belong to this function, so a jump out of the decoder skips no destructor, and a
  // throw from Raise frees them.
  out.pixels = &dib.pixels;
  out.bytes = &bytes;
  out.inputSize = size;
  if (int code = GuardedDecode(data, size, &o, &out)) Raise(code);
  dib.width = out.width;
  dib.height = out.height;
  if (o.quantize) {
    dib.bitCount = 8;
    // The palette has 256 entries whatever number was used, so that any index byte finds one; the
    // rest stay black.
    dib.palette.assign(256, 0);
    for (int i = 0; i < out.colors && i < 256; ++i)
      dib.palette[i] = (uint32_t(out.colormap[i][0]) << 16) | (uint32_t(out.colormap[i][1]) << 8) | out.colormap[i][2];
    dib.indices = std::move(bytes);
    return dib;
  }
  dib.bitCount = 24;
  if (out.bgrx) {
    // The fourth byte of each pixel has no set value, and the picture's pixels are 0x00RRGGBB.
    for (auto &p : dib.pixels) p &= 0xFFFFFF;
    return dib;
  }
  // Reached for grey output, or for RGB when the header has no BGRX. A grey byte is repeated in
  // all three channels: 0x80 becomes 0x808080.
  dib.pixels.resize(dib.PixelCount());
  for (size_t i = 0; i < dib.pixels.size(); ++i) {
    if (out.components == 1) {
      uint32_t v = bytes[i];
      dib.pixels[i] = (v << 16) | (v << 8) | v;
    } else {
      const unsigned char *p = bytes.data() + i * 3;
      dib.pixels[i] = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
  }
  return dib;
}

std::vector<uint8_t> JpegEncode(const Dib &dib, int quality, bool progressive, bool grayscale) {
  // Stops empty pictures and sides longer than JPEG allows before the buffer is sized. No libjpeg
  // message goes with it, so the error carries just its number.
  if (dib.width <= 0 || dib.height <= 0 || dib.width > JPEG_MAX_DIMENSION || dib.height > JPEG_MAX_DIMENSION)
    Raise(JERR_IMAGE_TOO_BIG);
  std::vector<unsigned char> rgb(dib.PixelCount() * 3);
  for (int y = 0; y < dib.height; ++y)
    for (int x = 0; x < dib.width; ++x) {
      // ColorAt gives the colour of indexed and direct pictures alike, so the encoder sees only
      // RGB.
      uint32_t c = dib.ColorAt(x, y);
      unsigned char *p = &rgb[(size_t(y) * dib.width + x) * 3];
      p[0] = uint8_t(c >> 16);
      p[1] = uint8_t(c >> 8);
      p[2] = uint8_t(c);
    }
  // Quality is held within 1 to 100.
  EncodeIn in{dib.width, dib.height, rgb.data(), quality < 1 ? 1 : (quality > 100 ? 100 : quality), progressive,
              grayscale};
  EncodeOut out;
  int code = GuardedEncode(&in, &out);
  std::vector<uint8_t> result;
  if (!code) result.assign(out.buffer, out.buffer + out.size);
  // Runs after success and failure alike and before Raise, which does not return. A null buffer is
  // fine for free.
  std::free(out.buffer);
  if (code) Raise(code);
  return result;
}

}  // namespace vcl::detail
