// TJPEGImage: compression into memory, 24-bit and quantized decoding, damaged data.
#include <gtest/gtest.h>

#include <set>

#include "support/graphics_support.h"
#include "vcl/Jpeg.h"
#include "vcl/detail/Dib.h"

using namespace vclgfx::test;

namespace {

// A colourful true-colour bitmap: smooth gradients and hard edges.
std::unique_ptr<TBitmap> Colourful(int w, int h) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(w, h);
  for (int y = 0; y < h; ++y) {
    auto *line = reinterpret_cast<uint32_t *>(b->ScanLine(y));
    for (int x = 0; x < w; ++x) {
      // max(1, w - 1) keeps a bitmap one pixel wide or high from dividing by zero. At w = 64 the
      // last column gives 63 * 255 / 63 = 255, so red runs the whole way from 0 at the left to 255
      // at the right, as green does from top to bottom.
      uint32_t r = uint32_t(x * 255 / std::max(1, w - 1)), g = uint32_t(y * 255 / std::max(1, h - 1));
      // Blue is a checkerboard of 16 pixel squares: at (5, 5) the sum 0 + 0 is even and gives 30,
      // at (60, 40) the sum 3 + 2 is odd and gives 220.
      uint32_t bl = ((x / 16 + y / 16) & 1) ? 220 : 30;
      line[x] = (r << 16) | (g << 8) | bl;
    }
  }
  return b;
}

Bytes Compressed(TBitmap *bmp, int quality = 90) {
  TJPEGImage jpg;
  jpg.Assign(bmp);
  jpg.SetCompressionQuality(quality);
  TMemoryStream ms;
  jpg.SaveToStream(&ms);
  const auto *p = static_cast<const uint8_t *>(ms.Memory());
  // The bytes are copied out because the stream and its memory end with this call.
  return Bytes(p, p + ms.Size());
}

// Compares raw byte pairs instead of walking the segments. JPEG puts a zero byte after an 0xFF in
// its coded pixels, so these cannot pass for a frame marker. The bound i + 1 < size also holds for
// an empty vector, where size() - 1 would wrap around.
bool HasMarker(const Bytes &b, uint8_t marker) {
  for (size_t i = 0; i + 1 < b.size(); ++i)
    if (b[i] == 0xFF && b[i + 1] == marker) return true;
  return false;
}

class Jpeg : public GraphicsMachine {};

TEST_F(Jpeg, CompressesBaselineAtQualityNinetyIntoMemory) {
  auto bmp = Colourful(64, 48);
  Bytes data = Compressed(bmp.get());
  ASSERT_GT(data.size(), 100u);
  EXPECT_EQ(data[0], 0xFF);
  EXPECT_EQ(data[1], 0xD8);
  EXPECT_TRUE(HasMarker(data, 0xC0));   // baseline frame
  EXPECT_FALSE(HasMarker(data, 0xC2));  // not progressive
  // The first luminance quantizer value of quality 90: (16 * 20 + 50) / 100 = 3.
  for (size_t i = 0; i + 5 < data.size(); ++i)
    if (data[i] == 0xFF && data[i + 1] == 0xDB) {
      // Behind the two marker bytes come two length bytes, then precision and table number in one
      // byte at i + 4, then the first table value at i + 5.
      EXPECT_EQ(data[i + 4], 0x00);  // 8-bit table 0
      EXPECT_EQ(data[i + 5], 3);
      break;
    }
  TJPEGImage fresh;
  EXPECT_EQ(fresh.CompressionQuality(), 90);
}

TEST_F(Jpeg, DecodesTo24BitsCloseToTheOriginal) {
  auto bmp = Colourful(64, 48);
  Bytes data = Compressed(bmp.get());
  TJPEGImage jpg;
  // Set explicitly because the default output format depends on the display's colour depth.
  jpg.SetPixelFormat(jf24Bit);
  jpg.LoadFromBytes(data.data(), data.size());
  EXPECT_EQ(jpg.Width(), 64);
  EXPECT_EQ(jpg.Height(), 48);
  TBitmap out;
  out.Assign(&jpg);
  EXPECT_EQ(out.PixelFormat(), pf24bit);
  // Two of the points lie in squares with blue 220, (60, 40) and (33, 20), and one in a square
  // with blue 30, so both levels are compared.
  for (auto [x, y] : {std::pair{5, 5}, std::pair{60, 40}, std::pair{33, 20}}) {
    TColor a = bmp->Canvas()->Pixels(x, y), b = out.Canvas()->Pixels(x, y);
    EXPECT_NEAR(GetRValue(a), GetRValue(b), 24);
    EXPECT_NEAR(GetGValue(a), GetGValue(b), 24);
    // Blue gets more room: it carries the hard edges of the squares, and JPEG keeps colour
    // differences more coarsely than brightness.
    EXPECT_NEAR(GetBValue(a), GetBValue(b), 40);
  }
}

TEST_F(Jpeg, EightBitDecodeQuantizesToAtMost236Colours) {
  auto bmp = Colourful(320, 400);
  Bytes data = Compressed(bmp.get());
  TJPEGImage jpg;
  jpg.SetPixelFormat(jf8Bit);
  TMemoryStream ms;
  ms.WriteBuffer(data.data(), int32_t(data.size()));
  // Writing leaves the position at the end of the stream, so it must go back to the start before
  // the picture is read.
  ms.SetPosition(0);
  jpg.LoadFromStream(&ms);
  TBitmap logo;
  logo.Assign(&jpg);
  // Stops the test here on another format, since the loops below read each row as one palette
  // index per pixel.
  ASSERT_EQ(logo.PixelFormat(), pf8bit);
  EXPECT_EQ(logo.ColorTable().size(), 256u);
  std::set<uint32_t> colours;
  std::set<uint8_t> used;
  for (int y = 0; y < 400; ++y) {
    const uint8_t *line = logo.ScanLine(y);
    for (int x = 0; x < 320; ++x) used.insert(line[x]);
  }
  auto table = logo.ColorTable();
  // Two indexes with the same table entry count as one colour here, so the limits below apply to
  // distinct colours, while the check on the highest index applies to table places.
  for (uint8_t i : used) colours.insert(table[i]);
  EXPECT_LE(colours.size(), 236u);
  EXPECT_GT(colours.size(), 64u);  // the quantizer used its room
  EXPECT_LT(*used.rbegin(), 236);  // the rest of the table is used by no pixel
  Bytes file = logo.SaveToBytes();
  // 14 + 40 header bytes, 256 * 4 bytes of colour table and 320 * 400 pixels: 1078 + 128000 =
  // 129078. A row of 320 bytes is a multiple of four and needs no padding.
  ASSERT_EQ(file.size(), 129078u);
  // Offset 46 holds the number of colours used, offset 50 the number of important ones, where 0
  // means all.
  EXPECT_EQ(U32(file, 46), 256u);
  EXPECT_EQ(U32(file, 50), 0u);
}

TEST_F(Jpeg, DefaultOutputFollowsTheDisplay) {
  SetDisplayBits(8);
  // A new object is made after each display change, as the test is about the format an image
  // starts with.
  EXPECT_EQ(TJPEGImage().PixelFormat(), jf8Bit);
  SetDisplayBits(16);
  EXPECT_EQ(TJPEGImage().PixelFormat(), jf24Bit);
  SetDisplayBits(24);
  EXPECT_EQ(TJPEGImage().PixelFormat(), jf24Bit);
}

TEST_F(Jpeg, ChangingTheOutputFormatDecodesAgain) {
  auto bmp = Colourful(40, 30);
  Bytes data = Compressed(bmp.get());
  TJPEGImage jpg;
  jpg.SetPixelFormat(jf24Bit);
  jpg.LoadFromBytes(data.data(), data.size());
  EXPECT_EQ(jpg.Bitmap()->PixelFormat(), pf24bit);
  // Nothing is loaded again between the two checks, so the 8-bit bitmap has to come from what the
  // image already holds.
  jpg.SetPixelFormat(jf8Bit);
  EXPECT_EQ(jpg.Bitmap()->PixelFormat(), pf8bit);
  // Saving the loaded picture writes its data as read.
  TMemoryStream ms;
  jpg.SaveToStream(&ms);
  EXPECT_EQ(size_t(ms.Size()), data.size());
}

TEST_F(Jpeg, DamagedDataRaiseAndKeepThePicture) {
  auto bmp = Colourful(48, 32);
  Bytes data = Compressed(bmp.get());
  TJPEGImage jpg;
  jpg.LoadFromBytes(data.data(), data.size());
  // Every cut before the end-of-image marker fails.
  for (size_t n = 0; n + 2 < data.size(); n += 7) {
    // The first round passes n = 0, no data at all. The last n is at least three bytes short of
    // the full size, so the closing FF D9 is missing in each round.
    EXPECT_THROW(jpg.LoadFromBytes(data.data(), n), EInvalidGraphic) << n;
    // Still the picture from the one good load above, checked after each failure and not just once
    // at the end.
    EXPECT_EQ(jpg.Width(), 48);
  }
  Bytes garbage(300, 0x5A);
  try {
    jpg.LoadFromBytes(garbage.data(), garbage.size());
    // FAIL records the failure and returns from the test, so the handler below does not hide a
    // load that went through.
    FAIL();
  } catch (const EJPEG &e) {
    // rfind with position 0 can match at the very start only, which makes this a test for the
    // prefix.
    EXPECT_EQ(e.Message().rfind("JPEG error #", 0), 0u) << e.Message();
  }
  // Flipped bits anywhere either load or raise; nothing else happens.
  for (size_t i = 2; i < data.size(); i += 3) {
    Bytes bad = data;
    // XOR with 0x55 changes four bits of any byte, so no round runs on undamaged data. Starting at
    // index 2 leaves the FF D8 signature whole, which takes the damage past the first check of the
    // file type.
    bad[i] ^= 0x55;
    try {
      // Only EInvalidGraphic is caught; any other exception leaves the test body and fails it. A
      // damaged file that still loads replaces the picture, so its size is not checked here.
      jpg.LoadFromBytes(bad.data(), bad.size());
    } catch (const EInvalidGraphic &) {
    }
  }
  TMemoryStream empty;
  EXPECT_THROW(jpg.LoadFromStream(&empty), EInvalidGraphic);
}

TEST_F(Jpeg, EmptyPicturesCannotBeCompressed) {
  TJPEGImage jpg;
  EXPECT_TRUE(jpg.Empty());
  EXPECT_THROW(jpg.Compress(), EInvalidGraphic);
  TBitmap bmp;
  // Unlike Compress, assigning an empty JPEG does not raise: the bitmap simply ends up empty.
  bmp.Assign(&jpg);
  EXPECT_TRUE(bmp.Empty());
}

TEST_F(Jpeg, LoadsByFileThroughThePicture) {
  auto bmp = Colourful(30, 20);
  Bytes data = Compressed(bmp.get());
  std::string path = Put("photo.JPG", data);
  TPicture pic;
  pic.LoadFromFile(path);
  // The cast gives null both for no graphic and for a graphic of another class, so one check
  // covers both.
  ASSERT_NE(dynamic_cast<TJPEGImage *>(pic.Graphic()), nullptr);
  EXPECT_EQ(pic.Width(), 30);
  TBitmap converted;
  converted.Assign(&pic);
  EXPECT_EQ(converted.Width(), 30);
  EXPECT_EQ(converted.Height(), 20);
}

}  // namespace

namespace {

// The whole road of a boot logo made from a photo, as the class library offers it.
TEST_F(Jpeg, PhotoBecomesABootLogoOfTheFixedLayout) {
  // An image's default output follows the display, so the first bitmap may arrive in either
  // format. The file at the end must have the same layout both times.
  for (int display : {8, 24}) {
    SetDisplayBits(display);
    auto photo = Colourful(640, 480);
    std::string src = Put("photo.jpg", Compressed(photo.get()));
    TPicture loaded;
    loaded.LoadFromFile(src);
    TBitmap b;
    b.Assign(&loaded);
    TBitmap c;
    c.SetSize(320, 400);
    // Width and height scale by different factors, 640 to 320 and 480 to 400, so the whole photo
    // stays visible but changes its proportions.
    c.Canvas()->StretchDraw(Rect(0, 0, 320, 400), &b);
    c.SaveToFile("C:\\Logo.sys");
    TBitmap again;
    again.LoadFromFile("C:\\Logo.sys");
    TJPEGImage jpg;
    jpg.Assign(&again);
    TMemoryStream ms;
    jpg.SaveToStream(&ms);
    ms.SetPosition(0);
    TJPEGImage decoded;
    // This is the step that reduces the colours. It must come before the assignment to the bitmap,
    // which takes the format the image has by then.
    decoded.SetPixelFormat(jf8Bit);
    decoded.LoadFromStream(&ms);
    TBitmap logo;
    logo.Assign(&decoded);
    // Replaces the true-colour file saved under this name earlier in the round, so the bytes read
    // next belong to the 8-bit logo.
    logo.SaveToFile("C:\\Logo.sys");
    Bytes file = Slurp("Logo.sys");
    ASSERT_EQ(file.size(), 129078u) << display;
    // The pixels start right behind the headers and the full table: 14 + 40 + 1024 = 1078.
    EXPECT_EQ(U32(file, 10), 1078u);
    EXPECT_EQ(U32(file, 18), 320u);
    EXPECT_EQ(U32(file, 22), 400u);
    EXPECT_EQ(U16(file, 28), 8u);
    EXPECT_EQ(U32(file, 46), 256u);
    std::set<uint32_t> colours;
    // Each pixel byte is looked up in the file's own table, which starts at 54 with four bytes an
    // entry. Index 255 reads offset 1074, the last entry before the pixels.
    for (size_t i = 1078; i < file.size(); ++i) colours.insert(U32(file, 54 + 4 * size_t(file[i])));
    EXPECT_LE(colours.size(), 236u);
    // Squeezed, not cropped: the photo's right edge (red) is at the logo's right edge.
    EXPECT_GT(GetRValue(logo.Canvas()->Pixels(319, 200)), 200) << display;
    EXPECT_LT(GetRValue(logo.Canvas()->Pixels(0, 200)), 60) << display;
  }
}

}  // namespace
