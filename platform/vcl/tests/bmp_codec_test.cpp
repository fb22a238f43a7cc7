// The BMP reader and writer: depths, orientation, RLE, exact tables, damaged files.
#include <gtest/gtest.h>

#include <QImage>

#include "support/graphics_support.h"
#include "vcl/Graphics.h"
#include "vcl/detail/Dib.h"

using namespace vclgfx::test;
using vcl::detail::Dib;

namespace {

// A picture whose every pixel differs from its neighbours.
Dib Pattern(int w, int h, int bits, bool topDown, bool rgb565 = false) {
  Dib d;
  d.Reset(w, h, bits);
  d.topDown = topDown;
  d.rgb565 = rgb565;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Computed in size_t so that the product of row and width does not go through int.
      size_t i = size_t(y) * w + x;
      if (d.Indexed()) {
        // The remainder keeps each index inside a table of 1 << bits entries. At 4 bits, x = 3 and
        // y = 2 give 27 % 16 = 11.
        d.indices[i] = uint8_t((x * 7 + y * 3) % (1 << bits));
      } else {
        uint32_t r = (x * 40 + y) & 0xFF, g = (y * 50 + 3) & 0xFF, b = (x * y * 13) & 0xFF;
        if (bits == 16) {  // values the 5- and 6-bit fields keep exactly
          r &= 0xF8;
          g &= rgb565 ? 0xFC : 0xF8;
          b &= 0xF8;
          // Fills the low bits that the file cannot hold with copies of the top bits, the way a
          // 5-bit field is widened to 8. For x = 4 and y = 0, red is 0xA0 and becomes 0xA5, which
          // survives the trip through 5 bits. With 565, green keeps six bits and so is shifted by
          // 6.
          r |= r >> 5;
          g |= rgb565 ? g >> 6 : g >> 5;
          b |= b >> 5;
        }
        d.pixels[i] = (r << 16) | (g << 8) | b;
      }
    }
  return d;
}

// One parameter set for the round trip. The rgb565 flag changes the pattern only at 16 bits, and
// the widths are mostly ones whose rows need padding.
struct DepthCase {
  int bits;
  bool topDown;
  bool rgb565;
  int width;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages in place of a
// dump of the raw bytes.
void PrintTo(const DepthCase &c, std::ostream *os) {
  *os << "{" << c.bits << " bpp" << (c.topDown ? ", top-down" : "") << (c.rgb565 ? ", 565" : "") << ", width "
      << c.width << "}";
}

class BmpRoundTrip : public ::testing::TestWithParam<DepthCase> {};

TEST_P(BmpRoundTrip, ReadGivesBackWhatWasWritten) {
  const DepthCase c = GetParam();
  Dib d = Pattern(c.width, 5, c.bits, c.topDown, c.rgb565);
  auto bytes = vcl::detail::WriteBmp(d);
  // Rows are padded to four bytes.
  size_t stride = ((size_t(c.width) * c.bits + 31) / 32) * 4;
  // Offset 34 holds the image size. For 13 pixels at 1 bit a row is (13 + 31) / 32 * 4 = 4 bytes,
  // so five rows give 20.
  EXPECT_EQ(U32(bytes, 34), stride * 5);
  // Offset 22 holds the height, where a negative value means top-down. The cast brings back the
  // sign that U32 loses.
  EXPECT_EQ(int32_t(U32(bytes, 22)), c.topDown ? -5 : 5);
  Dib back = vcl::detail::ReadBmp(bytes.data(), bytes.size());
  // These two are assertions because the loop below would index outside the picture if the size
  // were wrong.
  ASSERT_EQ(back.width, c.width);
  ASSERT_EQ(back.height, 5);
  EXPECT_EQ(back.bitCount, c.bits);
  EXPECT_EQ(back.topDown, c.topDown);
  // Compares colours rather than raw indices, so for indexed depths the colour table is checked as
  // well.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < c.width; ++x) ASSERT_EQ(back.ColorAt(x, y), d.ColorAt(x, y)) << x << "," << y;
  // And a bitmap that loads them writes the same bytes again.
  TBitmap bmp;
  bmp.LoadFromBytes(bytes.data(), bytes.size());
  EXPECT_EQ(bmp.SaveToBytes(), bytes);
}

INSTANTIATE_TEST_SUITE_P(Depths, BmpRoundTrip,
                         ::testing::Values(DepthCase{1, false, false, 13}, DepthCase{1, true, false, 33},
                                           DepthCase{4, false, false, 7}, DepthCase{4, true, false, 9},
                                           DepthCase{8, false, false, 5}, DepthCase{8, true, false, 320},
                                           DepthCase{16, false, false, 3}, DepthCase{16, false, true, 5},
                                           DepthCase{24, false, false, 1}, DepthCase{24, true, false, 6},
                                           DepthCase{32, false, false, 3}, DepthCase{32, true, false, 2}),
                         [](const auto &info) {
                           const DepthCase &c = info.param;
                           // Test names must be unique and made of letters and digits, so each
                           // field that differs goes in. The 565 case becomes
                           // Bits16BottomUpRgb565Width5.
                           return "Bits" + std::to_string(c.bits) + (c.topDown ? "TopDown" : "BottomUp") +
                                  (c.rgb565 ? "Rgb565" : "") + "Width" + std::to_string(c.width);
                         });

TEST(BmpTable, EightBitFileComesBackByteIdentical) {
  BmpSpec s;
  s.width = 5;
  s.height = 2;
  s.bits = 8;
  // A table shorter than the 256 entries that 8 bits allow; the count must come back as 17 and not
  // be filled up.
  s.clrUsed = 17;
  s.clrImportant = 5;
  // The two resolutions differ by one, so swapping them would show in the byte comparison at the
  // end.
  s.xPels = 2835;
  s.yPels = 2834;
  // Entry 3 has a non-zero reserved byte, giving 0x7F2D2A27, to show that this byte is kept too.
  for (uint32_t i = 0; i < 17; ++i) s.palette.push_back((i == 3 ? 0x7F000000u : 0u) | (i * 0x0F0E0D));
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 5; ++x) s.pixels.push_back(uint8_t((x + y * 5) % 17));
    s.pixels.insert(s.pixels.end(), 3, 0);  // padding to 8 bytes
  }
  Bytes file = MakeBmp(s);
  TBitmap bmp;
  bmp.LoadFromBytes(file.data(), file.size());
  EXPECT_EQ(bmp.PixelFormat(), pf8bit);
  EXPECT_EQ(bmp.ColorTable().size(), 17u);
  EXPECT_EQ(bmp.ColorsImportant(), 5u);
  EXPECT_EQ(bmp.SaveToBytes(), file);
}

TEST(BmpTable, PaintingOnAPaletteBitmapKeepsItsTable) {
  BmpSpec s;
  s.width = 4;
  s.height = 4;
  s.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  s.clrUsed = 4;
  s.pixels.assign(16, 0);
  Bytes file = MakeBmp(s);
  TBitmap bmp;
  bmp.LoadFromBytes(file.data(), file.size());
  // The colour asked for is not in the table, so the pixel must take an existing entry and the
  // table must not grow.
  bmp.Canvas()->SetPixels(1, 1, Rgb(250, 10, 10));  // nearest table colour: red
  auto out = bmp.SaveToBytes();
  ASSERT_EQ(out.size(), file.size());
  // Covers 54 bytes of headers and four table entries of 4 bytes, all of which painting must leave
  // alone.
  EXPECT_TRUE(std::equal(file.begin(), file.begin() + 54 + 16, out.begin()));
  EXPECT_EQ(bmp.Canvas()->Pixels(1, 1), Rgb(255, 0, 0));
  // Row 1 from the top is the third stored row (bottom-up).
  EXPECT_EQ(out[54 + 16 + 2 * 4 + 1], 1);
}

TEST(BmpRle, Rle8RunsAbsoluteRunsDeltasAndLineEnds) {
  BmpSpec s;
  s.width = 6;
  s.height = 3;
  s.compression = 1;
  s.palette = {0x000000, 0x111111, 0x222222, 0x333333, 0x444444};
  s.clrUsed = 5;
  // Bottom row: 3 x 1, absolute 2 3 4, end of line. Middle: delta (2, 0) then 2 x 4, EOL. Top: 6 x 2, EOB.
  s.pixels = {3, 1, 0, 3, 2, 3, 4, 0, 0, 0, 0, 2, 2, 0, 2, 4, 0, 0, 6, 2, 0, 1};
  Bytes file = MakeBmp(s);
  Dib d = vcl::detail::ReadBmp(file.data(), file.size());
  // Indices are listed top row first although the file stores the bottom row first. In the middle
  // row the two pixels skipped by the delta and the two after the run are never written and stay
  // 0. The zero after the absolute bytes 2 3 4 is padding to an even length.
  std::vector<uint8_t> want = {2, 2, 2, 2, 2, 2, 0, 0, 4, 4, 0, 0, 1, 1, 1, 2, 3, 4};
  EXPECT_EQ(d.indices, want);
  // Written back uncompressed, with the same table.
  TBitmap bmp;
  bmp.LoadFromBytes(file.data(), file.size());
  auto out = bmp.SaveToBytes();
  // Offset 30 is the compression field and offset 46 the number of table entries.
  EXPECT_EQ(U32(out, 30), 0u);
  EXPECT_EQ(U32(out, 46), 5u);
}

TEST(BmpRle, Rle4NibblesAlternate) {
  BmpSpec s;
  s.width = 6;
  s.height = 1;
  s.bits = 4;
  s.compression = 2;
  s.palette.assign(16, 0);
  for (uint32_t i = 0; i < 16; ++i) s.palette[i] = i * 0x101010;
  // Run of 3 alternating 1 and 2, then 3 pixels in absolute mode (7, 8, 9), then EOB.
  s.pixels = {3, 0x12, 0, 3, 0x78, 0x90, 0, 1};
  Bytes file = MakeBmp(s);
  Dib d = vcl::detail::ReadBmp(file.data(), file.size());
  // A run takes the high and low halves of 0x12 in turn, giving 1, 2, 1. The absolute part needs
  // three halves, so the last half of 0x90 is filler.
  EXPECT_EQ(d.indices, (std::vector<uint8_t>{1, 2, 1, 7, 8, 9}));
}

TEST(BmpHeaders, CoreHeaderWithThreeByteTable) {
  Bytes b = {'B', 'M'};
  Put32(b, 0);
  Put32(b, 0);
  // The pixels start after the 14-byte file header, the 12-byte core header and two table entries
  // of 3 bytes, at offset 32.
  Put32(b, 14 + 12 + 6);
  Put32(b, 12);
  // The core header stores width and height in 16 bits each, unlike the later headers with 32.
  Put16(b, 2);  // width
  Put16(b, 1);  // height
  Put16(b, 1);
  Put16(b, 1);  // 1 bit: two entries of 3 bytes
  b.insert(b.end(), {0x10, 0x20, 0x30, 0xF0, 0xE0, 0xD0});
  // The leftmost pixel is the highest bit, so 0x40 (binary 01000000) reads as index 0 and then 1.
  // The other three bytes pad the row.
  b.insert(b.end(), {0x40, 0, 0, 0});  // pixels 0, 1
  Dib d = vcl::detail::ReadBmp(b.data(), b.size());
  // Table entries are stored blue, green, red, so 10 20 30 reads as 0x302010.
  EXPECT_EQ(d.ColorAt(0, 0), 0x302010u);
  EXPECT_EQ(d.ColorAt(1, 0), 0xD0E0F0u);
}

TEST(BmpHeaders, V5HeaderWithBitFields) {
  Bytes b = {'B', 'M'};
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 14 + 124);
  Put32(b, 124);
  Put32(b, 1);
  Put32(b, 1);
  Put16(b, 1);
  Put16(b, 32);
  Put32(b, 3);  // BI_BITFIELDS
  for (int i = 0; i < 5; ++i) Put32(b, 0);
  // The masks put red in the second byte, green in the third and blue in the fourth. The pixel
  // reads as 0x33221100, so a reader that ignored the masks would return 0x221100 instead of
  // 0x112233.
  Put32(b, 0x0000FF00);  // red mask
  Put32(b, 0x00FF0000);  // green
  Put32(b, 0xFF000000);  // blue
  Put32(b, 0x000000FF);  // alpha
  // Fills the rest of the 124-byte header with zeros so that the pixel starts where the offset
  // says.
  b.resize(14 + 124, 0);
  b.insert(b.end(), {0x00, 0x11, 0x22, 0x33});  // r 0x11, g 0x22, b 0x33
  Dib d = vcl::detail::ReadBmp(b.data(), b.size());
  EXPECT_EQ(d.ColorAt(0, 0), 0x112233u);
}

TEST(BmpTable, ATableLongerThan256EntriesGivesItsFirst256) {
  // 300 entries, the pixels after them and the offset pointing there: for 8 bits
  // the colours are the first 256; the same table in a 24-bit file is passed over.
  std::vector<uint32_t> table(300);
  // The first 256 entries are a grey ramp and the rest are red, so using an entry from the surplus
  // would show in the colours. Index 255 gives 0xFFFFFF.
  for (size_t i = 0; i < table.size(); ++i) table[i] = uint32_t(i < 256 ? i * 0x010101 : 0xFF0000);
  struct Case {
    int bits;
    Bytes pixels;
    uint32_t left, right;
  };
  const Case cases[] = {
      {8, {0, 255, 7, 0}, 0x000000, 0xFFFFFF},
      {24, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0, 0}, 0x302010, 0x605040},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bits);
    BmpSpec s;
    s.width = 2;
    s.height = 1;
    s.bits = c.bits;
    s.palette = table;
    s.clrUsed = 300;
    s.pixels = c.pixels;
    Bytes b = MakeBmp(s);
    Dib d = vcl::detail::ReadBmp(b.data(), b.size());
    EXPECT_EQ(d.ColorAt(0, 0), c.left);
    EXPECT_EQ(d.ColorAt(1, 0), c.right);
    if (c.bits == 8) {
      EXPECT_EQ(d.palette.size(), 256u);
    }
    TBitmap bmp;
    EXPECT_NO_THROW(bmp.LoadFromBytes(b.data(), b.size()));
  }
}

TEST(BmpDamage, EveryCutOfAValidFileIsRefused) {
  Dib d = Pattern(7, 3, 8, false);
  auto bytes = vcl::detail::WriteBmp(d);
  // Stops one short of the full length. A row of 7 pixels takes 8 bytes, so the longest cut loses
  // just a padding byte and must still be refused.
  for (size_t n = 0; n < bytes.size(); ++n) {
    TBitmap bmp;
    try {
      bmp.LoadFromBytes(bytes.data(), n);
      // Records the failure without ending the loop, so every length that loads by mistake is
      // reported.
      ADD_FAILURE() << "a file cut at " << n << " bytes loaded";
    } catch (const EInvalidGraphic &e) {
      EXPECT_EQ(e.Message(), "Bitmap image is not valid");
    }
  }
}

TEST(BmpDamage, LyingHeadersAreRefused) {
  BmpSpec good;
  good.palette = {0, 0xFFFFFF};
  good.clrUsed = 2;
  good.pixels.assign(12, 0);
  // Each case overwrites size bytes at offset at with value, low byte first, in a fresh copy of a
  // good file.
  struct Case {
    const char *what;
    size_t at;
    uint32_t value;
    int size;  // 2 or 4 bytes
  };
  const Case cases[] = {
      {"signature", 0, 'X', 2},         {"header size", 14, 41 - 30, 4}, {"zero width", 18, 0, 4},
      {"zero height", 22, 0, 4},        {"planes", 26, 2, 2},            {"two bits", 28, 2, 2},
      {"huge width", 18, 0x7FFFFFFF, 4}, {"huge height", 22, 100000, 4}, {"compression", 30, 4, 4},
      {"RLE8 on 4 bits", 28, 4, 2},      {"table too long", 46, 300, 4}, {"rle on 24 bits", 28, 24, 2},
  };
  for (const Case &c : cases) {
    Bytes b = MakeBmp(good);
    // The bit count patched below is legal by itself. Only together with compression 1, which is
    // meant for 8 bits, does it make the file invalid, so that field is set here as well.
    if (std::string(c.what) == "RLE8 on 4 bits") b[30] = 1;
    if (std::string(c.what) == "rle on 24 bits") b[30] = 1;
    for (int i = 0; i < c.size; ++i) b[c.at + i] = uint8_t(c.value >> (8 * i));
    TBitmap bmp;
    EXPECT_THROW(bmp.LoadFromBytes(b.data(), b.size()), EInvalidGraphic) << c.what;
  }
}

TEST(BmpDamage, RleThatRunsOutOrIsTopDownIsRefused) {
  BmpSpec s;
  s.width = 4;
  s.height = 2;
  s.compression = 1;
  s.palette = {0, 0xFFFFFF};
  s.clrUsed = 2;
  // The second row has no data and there is no end-of-bitmap mark.
  s.pixels = {4, 1, 0, 0};  // one row, then nothing
  Bytes cut = MakeBmp(s);
  TBitmap bmp;
  EXPECT_THROW(bmp.LoadFromBytes(cut.data(), cut.size()), EInvalidGraphic);
  s.pixels = {4, 1, 0, 0, 4, 1, 0, 1};
  // The stream above is complete, so the negative height, which marks a top-down picture, is the
  // only reason to refuse this file.
  s.height = -2;
  Bytes topDown = MakeBmp(s);
  EXPECT_THROW(bmp.LoadFromBytes(topDown.data(), topDown.size()), EInvalidGraphic);
  // Runs past the row end and deltas past the top are clipped, not written outside.
  s.height = 2;
  // A run of 200 in a row of 4, then a jump of 255 both ways, then the end mark.
  s.pixels = {200, 1, 0, 2, 255, 255, 0, 1};
  Bytes wild = MakeBmp(s);
  ASSERT_NO_THROW(bmp.LoadFromBytes(wild.data(), wild.size()));
  // Row 1 is the bottom row and the first one stored, so it shows that the part of the run that
  // fits was still drawn.
  EXPECT_EQ(bmp.Canvas()->Pixels(0, 1), Rgb(255, 255, 255));
}

TEST(BmpDamage, AFailedLoadKeepsThePicture) {
  TBitmap bmp;
  bmp.SetPixelFormat(pf24bit);
  bmp.SetSize(3, 2);
  // Starts with the right signature but breaks off inside the file header.
  Bytes junk = {'B', 'M', 1, 2, 3};
  EXPECT_THROW(bmp.LoadFromBytes(junk.data(), junk.size()), EInvalidGraphic);
  EXPECT_EQ(bmp.Width(), 3);
  EXPECT_EQ(bmp.Height(), 2);
  EXPECT_THROW(bmp.LoadFromBytes(nullptr, 0), EInvalidGraphic);
}

TEST(BmpLayout, EightBitLogoOfGeneratedPaletteHasTheBootLogoLayout) {
  TBitmap bmp;
  bmp.SetPixelFormat(pf8bit);
  bmp.SetSize(320, 400);
  bmp.Canvas()->Brush()->SetColor(clRed);
  bmp.Canvas()->FillRect(Rect(0, 0, 160, 400));
  Bytes b = bmp.SaveToBytes();
  // The pixels begin at 14 + 40 + 256 * 4 = 1078. Rows of 320 bytes need no padding, so 400 of
  // them take 128000.
  ASSERT_EQ(b.size(), 1078u + 128000u);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  pictures::BmpHeader layout{129078, 0, 1078, 40, 320, 400, 1, 8, 0, 128000, 0, 0, 256, 0};
  EXPECT_EQ(pictures::ReadBmpHeader(b), layout);
  uint8_t red = b[1078 + 399 * 320];  // top-left pixel, last stored row
  // The test does not fix which table slot holds red; it takes the index from the pixel and looks
  // up that 4-byte entry.
  EXPECT_EQ(U32(b, 54 + red * 4), 0x00FF0000u);
}

class BmpFiles : public GraphicsMachine {};

TEST_F(BmpFiles, BitmapLoadsWhateverTheExtensionAndFileErrorsNameTheFile) {
  Dib d = Pattern(320, 400, 8, false);
  auto bytes = vcl::detail::WriteBmp(d);
  // The name ends in .sys, so the load cannot depend on a .bmp extension.
  std::string path = Put("Logo.sys", bytes);
  TBitmap bmp;
  bmp.LoadFromFile(path);
  EXPECT_EQ(bmp.Width(), 320);
  EXPECT_EQ(bmp.PixelFormat(), pf8bit);
  bmp.SaveToFile("C:\\copy.bmp");
  EXPECT_EQ(Slurp("copy.bmp"), bytes);
  try {
    bmp.LoadFromFile("C:\\missing.bmp");
    FAIL();
  } catch (const EFOpenError &e) {
    EXPECT_EQ(e.Message(), "Cannot open file C:\\missing.bmp");
  }
}

}  // namespace

namespace {

TEST(BmpStreams, LoadingFromAStreamStopsAfterTheBitmap) {
  Dib d = Pattern(3, 3, 24, false);
  auto bytes = vcl::detail::WriteBmp(d);
  TMemoryStream ms;
  const char before[] = "xyz";
  ms.WriteBuffer(before, 3);
  ms.WriteBuffer(bytes.data(), int32_t(bytes.size()));
  ms.WriteBuffer(bytes.data(), int32_t(bytes.size()));
  // Starting behind three foreign bytes means that offsets in the file must count from where the
  // bitmap begins, not from the start of the stream.
  ms.SetPosition(3);
  TBitmap first, second;
  first.LoadFromStream(&ms);
  // Reading on to the end of the stream would swallow the second copy and make the next load fail.
  EXPECT_EQ(ms.Position(), int64_t(3 + bytes.size()));
  second.LoadFromStream(&ms);
  EXPECT_EQ(second.SaveToBytes(), bytes);
  TMemoryStream out;
  first.SaveToStream(&out);
  EXPECT_EQ(size_t(out.Size()), bytes.size());
}

}  // namespace
