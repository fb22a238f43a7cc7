// TGIFImage: first frame over the screen, transparency, interlacing, damaged files.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <QImage>

#include "support/graphics_support.h"
#include "vcl/GifImage.h"

using namespace vclgfx::test;

namespace {

// Output callback for giflib. UserData is the vector whose address was given to EGifOpen. The
// callback must return the number of bytes taken, because giflib treats a different count as a
// failed write.
int WriteToVector(GifFileType *gif, const GifByteType *data, int n) {
  auto *out = static_cast<Bytes *>(gif->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}

// Describes the file to build. The frame rectangle is given in screen coordinates, and a
// transparent value of -1 means that no graphics control extension is written.
struct GifSpec {
  int screenW = 6, screenH = 4;
  int left = 0, top = 0, w = 6, h = 4;
  bool interlace = false;
  int transparent = -1;
  int background = 0;
  bool secondFrame = false;
};

// Pixel (x, y) of the frame has index (x + 2 * y) % 8; the table holds 8 colours.
Bytes MakeGif(const GifSpec &s) {
  Bytes out;
  int err = 0;
  GifFileType *gif = EGifOpen(&out, WriteToVector, &err);
  EXPECT_NE(gif, nullptr);
  GifColorType colors[8];
  for (int i = 0; i < 8; ++i) colors[i] = {GifByteType(i * 30), GifByteType(255 - i * 30), GifByteType(i * 10)};
  ColorMapObject *map = GifMakeMapObject(8, colors);
  // Passing true selects GIF89a, the version that defines the graphics control extension written
  // below.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, s.screenW, s.screenH, 8, s.background, map);
  if (s.transparent >= 0) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.TransparentColor = s.transparent;
    GifByteType ext[4];
    size_t len = EGifGCBToExtension(&gcb, ext);
    // The extension applies to the image that follows it, so it must be written before the first
    // frame.
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(len), ext);
  }
  auto frame = [&](int add) {
    EGifPutImageDesc(gif, s.left, s.top, s.w, s.h, s.interlace, nullptr);
    std::vector<std::vector<GifPixelType>> rows(s.h, std::vector<GifPixelType>(s.w));
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x) rows[y][x] = GifPixelType((x + 2 * y + add) % 8);
    // Start row and step of the four interlace passes. For 11 rows they write 0, 8, then 4, then
    // 2, 6, 10, then 1, 3, 5, 7, 9.
    static constexpr int kOffset[] = {0, 4, 2, 1}, kJump[] = {8, 8, 4, 2};
    if (s.interlace) {
      for (int pass = 0; pass < 4; ++pass)
        for (int y = kOffset[pass]; y < s.h; y += kJump[pass])
          EGifPutLine(gif, rows[y].data(), s.w);
    } else {
      for (int y = 0; y < s.h; ++y) EGifPutLine(gif, rows[y].data(), s.w);
    }
  };
  frame(0);
  // The second frame is shifted by 3, so its pixel (0, 0) has index 3 instead of 0. A reader that
  // returned the wrong frame would fail at the first pixel.
  if (s.secondFrame) frame(3);
  // Closing writes the trailer, so the vector holds a complete file only from here on.
  EGifCloseFile(gif, &err);
  GifFreeMapObject(map);
  return out;
}

// Table entry i as 0xRRGGBB, by the same formula as in MakeGif: entry 5 is (150, 105, 50), or
// 0x966932.
uint32_t Colour(int i) { return (uint32_t(i * 30) << 16) | (uint32_t(255 - i * 30) << 8) | uint32_t(i * 10); }

TEST(Gif, FirstFrameAsAnEightBitBitmap) {
  for (bool interlace : {false, true}) {
    GifSpec s;
    s.screenH = s.h = 11;  // enough rows for all four interlace passes
    s.interlace = interlace;
    s.secondFrame = true;
    Bytes data = MakeGif(s);
    TGIFImage gif;
    gif.LoadFromBytes(data.data(), data.size());
    EXPECT_EQ(gif.Interlaced(), interlace);
    EXPECT_EQ(gif.Width(), 6);
    EXPECT_EQ(gif.Height(), 11);
    TBitmap bmp;
    bmp.Assign(&gif);
    ASSERT_EQ(bmp.PixelFormat(), pf8bit);
    EXPECT_EQ(bmp.ColorTable().size(), 8u);
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 6; ++x) ASSERT_EQ(bmp.ScanLine(y)[x], (x + 2 * y) % 8) << x << "," << y << " " << interlace;
  }
}

TEST(Gif, FrameInsideTheScreenWithATransparentColour) {
  GifSpec s;
  s.screenW = 8;
  s.screenH = 6;
  s.left = 2;
  s.top = 1;
  s.w = 3;
  s.h = 2;
  s.transparent = 5;
  Bytes data = MakeGif(s);
  TGIFImage gif;
  gif.LoadFromBytes(data.data(), data.size());
  EXPECT_TRUE(gif.Transparent());
  EXPECT_EQ(gif.TransparentIndex(), 5);
  QImage img = gif.ToImage();
  ASSERT_EQ(img.width(), 8);
  EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);  // outside the frame: transparent
  // Screen pixel (2, 1) is frame pixel (0, 0), index 0. Pixel (4, 2) below is frame pixel (2, 1),
  // index 2 + 2 = 4. That is the highest index in this frame, so no pixel of it uses the
  // transparent 5.
  EXPECT_EQ(img.pixel(2, 1) & 0xFFFFFF, Colour(0));
  EXPECT_EQ(img.pixel(4, 2) & 0xFFFFFF, Colour(4));
  TBitmap bmp;
  bmp.Assign(&gif);
  EXPECT_TRUE(bmp.Transparent());
  EXPECT_EQ(ColorToRGB(bmp.TransparentColor()),
            static_cast<TColor>(RGB(BYTE(Colour(5) >> 16), BYTE(Colour(5) >> 8), BYTE(Colour(5)))));
}

TEST(Gif, DamagedFilesRaiseAndKeepThePicture) {
  Bytes data = MakeGif(GifSpec{});
  TGIFImage gif;
  gif.LoadFromBytes(data.data(), data.size());
  // The loop cuts the file at each length up to two bytes short. Only that longest cut may load;
  // the shorter ones must raise.
  for (size_t n = 0; n + 1 < data.size(); ++n) {
    try {
      gif.LoadFromBytes(data.data(), n);
      // A cut inside the trailer still holds the whole picture.
      EXPECT_GE(n, data.size() - 2) << n;
    } catch (const EInvalidGraphic &e) {
      EXPECT_EQ(e.Message(), "Invalid image");
    }
    // The width is checked after failed loads too: a load that raises must leave the earlier
    // picture in place.
    EXPECT_EQ(gif.Width(), 6);
  }
  Bytes huge = data;
  // Bytes 6 to 9 hold the screen width and height, directly after the six-byte signature.
  huge[6] = huge[7] = huge[8] = huge[9] = 0xFF;  // a 65535 x 65535 screen
  EXPECT_THROW(gif.LoadFromBytes(huge.data(), huge.size()), EInvalidGraphic);
  Bytes text = {'G', 'I', 'F', '8', '9', 'a'};
  EXPECT_THROW(gif.LoadFromBytes(text.data(), text.size()), EInvalidGraphic);
}

class GifFiles : public GraphicsMachine {};

TEST_F(GifFiles, RegisteredForGifAndSavedAsRead) {
  Bytes data = MakeGif(GifSpec{});
  TPicture pic;
  // The odd case of the extension shows that the graphic class is looked up without regard to
  // case.
  pic.LoadFromFile(Put("anim.Gif", data));
  ASSERT_NE(dynamic_cast<TGIFImage *>(pic.Graphic()), nullptr);
  pic.SaveToFile("C:\\again.gif");
  // The saved file matches the loaded one byte for byte, which a fresh encoding would not
  // guarantee.
  EXPECT_EQ(Slurp("again.gif"), data);
}

}  // namespace
