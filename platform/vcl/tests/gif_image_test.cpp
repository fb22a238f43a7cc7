// TGIFImage: first frame over the screen, transparency, interlacing, damaged files.
#include <gtest/gtest.h>

#include <QImage>

#include "support/graphics_support.h"
#include "vcl/GifImage.h"
#include "vcl/qt/Graphics.h"

using namespace vclgfx::test;

namespace {

// The defaults give one frame that fills a 6 x 4 screen. The frame's place and size are set apart
// from the screen's, so a test that enlarges one must set the other too, as the first test does
// with screenH and h.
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
  pictures::GifSpec g;
  g.width = s.screenW;
  g.height = s.screenH;
  g.background = s.background;
  g.gif89 = true;
  for (int i = 0; i < 8; ++i) g.palette.push_back({uint8_t(i * 30), uint8_t(255 - i * 30), uint8_t(i * 10)});
  auto frame = [&](int add, int transparent) {
    pictures::GifFrame f;
    f.left = s.left;
    f.top = s.top;
    f.width = s.w;
    f.height = s.h;
    f.interlace = s.interlace;
    f.transparent = transparent;
    // add is captured by value because the encoder calls this function after frame() has returned
    // and its parameters are gone.
    f.index = [add](int x, int y) { return uint8_t((x + 2 * y + add) % 8); };
    return f;
  };
  g.frames.push_back(frame(0, s.transparent));
  // The second frame shifts each index by 3: its pixel (0, 0) is 3 where the first frame has 0, so
  // showing the wrong frame fails at once.
  if (s.secondFrame) g.frames.push_back(frame(3, -1));
  return pictures::MakeGif(g);
}

// Packed as 0xRRGGBB, the order of a QImage pixel without its alpha: index 5 is 150, 105, 50, or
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
  EXPECT_EQ(img.pixel(2, 1) & 0xFFFFFF, Colour(0));
  // Screen (4, 2) is frame (2, 1), index 2 + 2 * 1 = 4. That is the highest index in this 3 x 2
  // frame, so transparent index 5 blanks none of its pixels.
  EXPECT_EQ(img.pixel(4, 2) & 0xFFFFFF, Colour(4));
  TBitmap bmp;
  bmp.Assign(&gif);
  EXPECT_TRUE(bmp.Transparent());
  // TColor keeps red in the low byte, the reverse of Colour(), so the bytes are taken apart and
  // rebuilt with RGB.
  EXPECT_EQ(ColorToRGB(bmp.TransparentColor()),
            static_cast<TColor>(RGB(BYTE(Colour(5) >> 16), BYTE(Colour(5) >> 8), BYTE(Colour(5)))));
}

TEST(Gif, DamagedFilesRaiseAndKeepThePicture) {
  Bytes data = MakeGif(GifSpec{});
  TGIFImage gif;
  gif.LoadFromBytes(data.data(), data.size());
  // The same object is reused for each cut, so the width check below also shows that a failed load
  // leaves the earlier picture in place.
  for (size_t n = 0; n + 1 < data.size(); ++n) {
    try {
      gif.LoadFromBytes(data.data(), n);
      // A cut inside the trailer still holds the whole picture.
      EXPECT_GE(n, data.size() - 2) << n;
    } catch (const EInvalidGraphic &e) {
      EXPECT_EQ(e.Message(), "Invalid image");
    }
    EXPECT_EQ(gif.Width(), 6);
  }
  Bytes huge = data;
  // Bytes 6 to 9 follow the six-byte signature and hold the screen's width and height, low byte
  // first.
  huge[6] = huge[7] = huge[8] = huge[9] = 0xFF;  // a 65535 x 65535 screen
  EXPECT_THROW(gif.LoadFromBytes(huge.data(), huge.size()), EInvalidGraphic);
  Bytes text = {'G', 'I', 'F', '8', '9', 'a'};
  EXPECT_THROW(gif.LoadFromBytes(text.data(), text.size()), EInvalidGraphic);
}

class GifFiles : public GraphicsMachine {};

TEST_F(GifFiles, RegisteredForGifAndSavedAsRead) {
  Bytes data = MakeGif(GifSpec{});
  TPicture pic;
  pic.LoadFromFile(Put("anim.Gif", data));
  ASSERT_NE(dynamic_cast<TGIFImage *>(pic.Graphic()), nullptr);
  pic.SaveToFile("C:\\again.gif");
  // Equal byte for byte, so saving must give back the loaded file and not a fresh encoding of the
  // picture.
  EXPECT_EQ(Slurp("again.gif"), data);
}

}  // namespace
