// Colours, fonts and canvas drawing on bitmaps; pixel formats and the display depth.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include <functional>
#include <string>

#include "vcl/qt/Graphics.h"
#include "w9x/display.h"
#include "support/graphics_support.h"
#include "vcl/detail/Dib.h"

using namespace vclgfx::test;

namespace {

// Nothing is painted here: the white comes from SetSize, which fills new area with white. The
// format is set while the bitmap is still empty, so no pixels need converting.
std::unique_ptr<TBitmap> White(int w, int h, TPixelFormat pf = pf24bit) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf);
  b->SetSize(w, h);
  return b;
}

TEST(Colours, SystemColoursAreNegativeAndResolve) {
  EXPECT_LT(clBtnFace, 0);
  // A system colour has the top bit set, which makes it negative as a signed TColor, and its index
  // in the low byte: here 0x80000000 + 15. ColorToRGB turns it into a real colour.
  EXPECT_EQ(uint32_t(clBtnFace), 0x8000000Fu);
  EXPECT_EQ(ColorToRGB(clBtnFace), 0xC0C0C0);
  EXPECT_EQ(ColorToRGB(clWindow), 0xFFFFFF);
  EXPECT_EQ(ColorToRGB(clRed), 0x0000FF);
  EXPECT_EQ(vcl::qt::ToQColor(clNavy), QColor(0, 0, 128));
  EXPECT_EQ(vcl::qt::ToQColor(clNone).alpha(), 0);
  // Red sits in the low byte of a TColor, so 1, 2, 3 reads as 0x030201 from the top down.
  EXPECT_EQ(vcl::qt::FromQColor(QColor(1, 2, 3)), 0x030201);
}

TEST(Fonts, WindowsFacesMapToLiberationAndHeightsToPoints) {
  struct Case {
    const char *face;
    const char *host;
  };
  // Faces match in any case, and a face without a mapping keeps its own name, as Wingdings does.
  for (Case c : {Case{"MS Sans Serif", "Liberation Sans"}, Case{"Arial", "Liberation Sans"},
                 Case{"Courier New", "Liberation Mono"}, Case{"Times New Roman", "Liberation Serif"},
                 Case{"courier new", "Liberation Mono"}, Case{"Wingdings", "Wingdings"}})
    EXPECT_EQ(TFont::HostFamily(c.face), c.host) << c.face;
  TFont f;
  EXPECT_EQ(f.Name(), "MS Sans Serif");
  // A negative height is the character height in pixels. At 96 dots an inch, 8 points are 8 * 96 /
  // 72 = 10.67, rounded to 11, and 10 points are 13.33, rounded to 13.
  EXPECT_EQ(f.Height(), -11);
  EXPECT_EQ(f.Size(), 8);
  f.SetSize(10);
  EXPECT_EQ(f.Height(), -13);
  f.SetHeight(-107);
  EXPECT_EQ(vcl::qt::ToQFont(f).pixelSize(), 107);
  int changes = 0;
  f.OnChange = [&](TObject *) { ++changes; };
  f.SetStyle({fsBold, fsItalic});
  // Setting an equal style again must not fire OnChange, so the count stays at 1. The handler is
  // attached after the size and height changes, which therefore do not count.
  f.SetStyle({fsBold, fsItalic});
  EXPECT_EQ(changes, 1);
  QFont q = vcl::qt::ToQFont(f);
  EXPECT_TRUE(q.bold());
  EXPECT_TRUE(q.italic());
  EXPECT_FALSE(q.underline());
  TFont g;
  g.Assign(&f);
  EXPECT_EQ(g.Height(), -107);
  EXPECT_EQ(g.Style(), f.Style());
}

TEST(Canvas, PixelsOutsideTheBitmapAreTheInvalidColour) {
  auto b = White(4, 3);
  TCanvas *c = b->Canvas();
  EXPECT_EQ(c->Pixels(0, 0), clWhite);
  for (auto [x, y] : {std::pair{-1, 0}, std::pair{4, 0}, std::pair{0, 3}, std::pair{0, -1}, std::pair{100, 100}})
    EXPECT_EQ(c->Pixels(x, y), -1) << x << "," << y;
  TBitmap empty;
  // A new bitmap is 0 x 0, so even (0, 0) lies outside it.
  EXPECT_EQ(empty.Canvas()->Pixels(0, 0), -1);
  c->SetPixels(3, 2, clLime);
  EXPECT_EQ(c->Pixels(3, 2), clLime);
  c->SetPixels(9, 9, clLime);  // outside: nothing
}

TEST(Canvas, ShapesLeaveOutTheirRightAndBottomEdges) {
  auto b = White(10, 10);
  TCanvas *c = b->Canvas();
  c->Brush()->SetColor(clRed);
  // Covers columns and rows 2 to 4; 5 is the first one left out.
  c->FillRect(Rect(2, 2, 5, 5));
  EXPECT_EQ(c->Pixels(2, 2), clRed);
  EXPECT_EQ(c->Pixels(4, 4), clRed);
  EXPECT_EQ(c->Pixels(5, 5), clWhite);
  c->Pen()->SetColor(clBlue);
  c->Brush()->SetColor(clYellow);
  // The outline runs through columns 0 to 3 and rows 6 to 9 in the pen's colour, which leaves the
  // brush columns 1 to 2 and rows 7 to 8.
  c->Rectangle(0, 6, 4, 10);
  EXPECT_EQ(c->Pixels(0, 6), clBlue);
  EXPECT_EQ(c->Pixels(3, 9), clBlue);
  EXPECT_EQ(c->Pixels(1, 7), clYellow);
  c->MoveTo(5, 0);
  // Paints x = 5 to 8 but moves the pen to 9, so a following LineTo starts on the pixel this one
  // left out.
  c->LineTo(9, 0);
  EXPECT_EQ(c->Pixels(5, 0), clBlue);
  EXPECT_EQ(c->Pixels(8, 0), clBlue);
  EXPECT_EQ(c->Pixels(9, 0), clWhite);
  EXPECT_EQ(c->PenPos(), Point(9, 0));
  // A clear brush paints nothing, so this fill over the whole bitmap must leave the white corner
  // alone.
  c->Brush()->SetStyle(bsClear);
  c->FillRect(Rect(0, 0, 10, 10));
  EXPECT_EQ(c->Pixels(9, 9), clWhite);
  c->Brush()->SetColor(clGreen);
  // The frame is one pixel wide and takes the brush's colour, not the blue pen's. The brush was
  // clear until its colour was set, and the frame must still show.
  c->FrameRect(Rect(6, 6, 9, 9));
  EXPECT_EQ(c->Pixels(6, 6), clGreen);
  EXPECT_EQ(c->Pixels(8, 8), clGreen);
  EXPECT_EQ(c->Pixels(7, 7), clWhite);
}

TEST(Canvas, TextIsDrawnInTheFontColour) {
  auto b = White(80, 30);
  TCanvas *c = b->Canvas();
  c->Font()->SetName("Arial");
  c->Font()->SetHeight(-20);
  c->Font()->SetColor(clBlack);
  c->Brush()->SetStyle(bsClear);
  EXPECT_GT(c->TextWidth("Hello"), c->TextWidth("Hi"));
  EXPECT_GE(c->TextHeight("Hello"), 20);
  c->TextOut(2, 2, "Hello");
  // Glyph edges may be grey and their exact shape depends on the host's fonts, so the test counts
  // clearly dark pixels instead of comparing an image. Red alone is enough, as black on white
  // gives greys.
  int dark = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 80; ++x)
      if (GetRValue(c->Pixels(x, y)) < 100) ++dark;
  EXPECT_GT(dark, 20);
  EXPECT_EQ(c->Pixels(79, 29), clWhite);
}

// Pictures with a colour table or a transparent colour are drawn without a converted copy of
// the whole picture: what they show is what the toolkit shows for that copy, scaled, moved,
// clipped or not, their transparent colour leaving the background.
TEST(Canvas, TablePicturesAndTransparentOnesDrawAsTheirConvertedCopy) {
  // sw and sh are the source's size; dx, dy, dw and dh are the target rectangle. The cases cover
  // drawing at full size, enlarging, shrinking and uneven scales.
  struct Case {
    TPixelFormat pf;
    bool transparent;
    int sw, sh, dx, dy, dw, dh;
    QRect clip;  // empty: none
  };
  const Case cases[] = {
      {pf8bit, false, 5, 3, 0, 0, 5, 3, {}},        {pf8bit, false, 3, 2, 1, 2, 7, 5, {}},
      {pf8bit, false, 7, 9, 0, 0, 3, 4, {}},        {pf8bit, true, 6, 4, 2, 1, 13, 11, {}},
      {pf24bit, true, 6, 4, 0, 0, 6, 4, {}},        {pf24bit, true, 5, 5, 3, 0, 11, 17, {}},
      {pf8bit, false, 4, 4, 0, 0, 19, 19, {3, 5, 7, 6}}, {pf4bit, true, 3, 3, 0, 0, 8, 8, {2, 2, 3, 3}},
      {pf8bit, false, 700, 3, 0, 0, 900, 24, {}},  // more than one band
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.sw) + "x" + std::to_string(c.sh) + " to " + std::to_string(c.dw) + "x" +
                 std::to_string(c.dh) + (c.transparent ? " transparent" : ""));
    auto src = White(c.sw, c.sh, c.pf);
    const TColor colours[] = {clRed, clBlue, clLime, clBlack, clYellow, clWhite};
    // The index equals (x + 3 * y) % 6, so neighbours always differ: (0, 0) is red, (1, 0) blue
    // and (0, 1) black. A sample taken one pixel off therefore shows.
    for (int y = 0; y < c.sh; ++y)
      for (int x = 0; x < c.sw; ++x) src->Canvas()->SetPixels(x, y, colours[(x * 7 + y * 3) % 6]);
    if (c.transparent) {
      src->SetTransparent(true);
      src->SetTransparentColor(clBlue);
    }
    // Taken after the transparent colour is set, so the copy carries the alpha that the expected
    // picture needs.
    const QImage copy = src->ToImage();
    auto paint = [&](const std::function<void(QPainter &)> &draw) {
      // The image reaches past the target rectangle and is filled with a colour that no source
      // pixel has, so both stray pixels and gaps show in the comparison.
      QImage out(c.dx + c.dw + 3, c.dy + c.dh + 3, QImage::Format_RGB32);
      out.fill(qRgb(9, 99, 199));
      QPainter p(&out);
      // The shift makes the canvas respect a transform already on the painter. The clip is set
      // after it and moves along: {3, 5, 7, 6} covers device columns 4 to 10.
      p.translate(1, 0);
      if (!c.clip.isEmpty()) p.setClipRect(c.clip);
      draw(p);
      return out;
    };
    // Both pictures go through the same paint function, so they differ just in who draws: the
    // canvas here, the toolkit with the converted copy below.
    const QImage drawn = paint([&](QPainter &p) {
      TCanvas canvas;
      vcl::qt::AttachPainter(&canvas, &p);
      canvas.StretchDraw(Rect(c.dx, c.dy, c.dx + c.dw, c.dy + c.dh), src.get());
      canvas.Detach();
    });
    const QImage expected = paint([&](QPainter &p) { p.drawImage(QRect(c.dx, c.dy, c.dw, c.dh), copy); });
    for (int y = 0; y < expected.height(); ++y)
      for (int x = 0; x < expected.width(); ++x)
        ASSERT_EQ(drawn.pixel(x, y), expected.pixel(x, y)) << "at " << x << "," << y;
  }
}

TEST(Canvas, StretchDrawScalesWithoutSmoothing) {
  auto src = White(2, 2);
  src->Canvas()->SetPixels(0, 0, clRed);
  src->Canvas()->SetPixels(1, 1, clBlue);
  auto dst = White(8, 6);
  // Each source pixel becomes a block of 4 x 3. Red ends at (3, 2) and blue starts at (4, 3);
  // smoothing would mix the colours at exactly those corners.
  dst->Canvas()->StretchDraw(Rect(0, 0, 8, 6), src.get());
  EXPECT_EQ(dst->Canvas()->Pixels(0, 0), clRed);
  EXPECT_EQ(dst->Canvas()->Pixels(3, 2), clRed);
  EXPECT_EQ(dst->Canvas()->Pixels(4, 3), clBlue);
  EXPECT_EQ(dst->Canvas()->Pixels(7, 5), clBlue);
  EXPECT_EQ(dst->Canvas()->Pixels(5, 1), clWhite);
  // Draw keeps the source's own size, so (7, 0) is its white pixel (1, 0).
  dst->Canvas()->Draw(6, 0, src.get());
  EXPECT_EQ(dst->Canvas()->Pixels(6, 0), clRed);
  EXPECT_EQ(dst->Canvas()->Pixels(7, 0), clWhite);
  auto part = White(2, 2);
  // The source rectangle holds columns 3 to 4 and rows 2 to 3, straddling the corner where red and
  // blue meet: its (0, 0) is red and its (1, 1) blue.
  part->Canvas()->CopyRect(Rect(0, 0, 2, 2), dst->Canvas(), Rect(3, 2, 5, 4));
  EXPECT_EQ(part->Canvas()->Pixels(0, 0), clRed);
  EXPECT_EQ(part->Canvas()->Pixels(1, 1), clBlue);
}

TEST(Canvas, DrawsOnAnyPaintDevice) {
  QImage img(5, 5, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    // This canvas lives in its own block so that it is gone before the image is read and before a
    // QPainter opens on it: Qt allows one active painter on a device at a time.
    TCanvas c;
    vcl::qt::Attach(&c, &img);
    c.Brush()->SetColor(clRed);
    c.FillRect(Rect(0, 0, 2, 2));
  }
  EXPECT_EQ(img.pixel(1, 1), qRgb(255, 0, 0));
  QPainter p(&img);
  TCanvas c;
  vcl::qt::AttachPainter(&c, &p);
  c.Brush()->SetColor(clBlue);
  c.FillRect(Rect(3, 3, 5, 5));
  // The painter belongs to the test, so the canvas lets go of it before the painter is ended.
  c.Detach();
  p.end();
  EXPECT_EQ(img.pixel(4, 4), qRgb(0, 0, 255));
}

// A copy shares the picture until one of the two changes it: each change leaves the other
// as it was, whichever of the two makes it and however the pixels are reached.
TEST(Bitmaps, ACopyAndItsOriginalChangeApart) {
  struct Change {
    const char *name;
    std::function<void(TBitmap *)> apply;
  };
  // Each entry must visibly alter a 4 x 3 bitmap that is white but for one pixel, since the test
  // also checks that the changed side differs. In the last entry the assigned bitmap dies with the
  // statement, so the result must not depend on that object staying alive.
  const Change changes[] = {
      {"canvas", [](TBitmap *b) { b->Canvas()->SetPixels(1, 1, clRed); }},
      {"scan line", [](TBitmap *b) { b->ScanLine(1)[1] = 2; }},
      {"size", [](TBitmap *b) { b->SetSize(2, 2); }},
      {"colour table", [](TBitmap *b) { b->SetColorTable({0x00FF00, 0x0000FF, 0xFF0000}); }},
      {"pixel format", [](TBitmap *b) { b->SetPixelFormat(pf24bit); }},
      {"new picture", [](TBitmap *b) { b->Assign(White(1, 1).get()); }},
  };
  auto picture = [](TBitmap *b) {
    // Size and format belong to the description because the pixel format change keeps the colours
    // as they are; without the format number it would look like no change.
    std::string s = std::to_string(b->Width()) + "x" + std::to_string(b->Height()) + " format " +
                    std::to_string(b->PixelFormat()) + ":";
    for (int y = 0; y < b->Height(); ++y)
      for (int x = 0; x < b->Width(); ++x) s += std::to_string(b->Canvas()->Pixels(x, y)) + ",";
    return s;
  };
  for (const Change &c : changes)
    for (bool onCopy : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (onCopy ? " on the copy" : " on the original"));
      // Built anew for each change and side, so no change carries over into the next round.
      auto original = White(4, 3, pf8bit);
      original->Canvas()->SetPixels(0, 0, clBlue);
      TBitmap copy;
      copy.Assign(original.get());
      const std::string before = picture(original.get());
      // Comparing here, before any change, shows that the copy starts out equal; otherwise the
      // checks below would prove little.
      EXPECT_EQ(picture(&copy), before);
      TBitmap *changed = onCopy ? &copy : original.get();
      TBitmap *other = onCopy ? original.get() : &copy;
      c.apply(changed);
      EXPECT_EQ(picture(other), before);
      EXPECT_NE(picture(changed), before);
    }
}

TEST(Bitmaps, ResizingKeepsTheTopLeftAndFillsWhite) {
  auto b = White(2, 2);
  b->Canvas()->SetPixels(1, 1, clRed);
  // Growing from 2 x 2 to 4 x 3 keeps the red pixel at (1, 1), and the new corner (3, 2) is white.
  b->SetSize(4, 3);
  EXPECT_EQ(b->Canvas()->Pixels(1, 1), clRed);
  EXPECT_EQ(b->Canvas()->Pixels(3, 2), clWhite);
  b->SetWidth(1);
  EXPECT_EQ(b->Width(), 1);
  EXPECT_EQ(b->Height(), 3);
}

TEST(Bitmaps, PixelFormatsConvert) {
  auto b = White(4, 4);
  b->Canvas()->SetPixels(0, 0, clRed);
  // The conversions run one after another on the same bitmap. Red must survive the 256-colour
  // table exactly, and white must survive the step down to two colours and back.
  b->SetPixelFormat(pf8bit);
  EXPECT_EQ(b->ColorTable().size(), 256u);
  EXPECT_EQ(b->Canvas()->Pixels(0, 0), clRed);
  b->SetPixelFormat(pf1bit);
  EXPECT_EQ(b->ColorTable().size(), 2u);
  EXPECT_EQ(b->Canvas()->Pixels(3, 3), clWhite);
  b->SetPixelFormat(pf24bit);
  EXPECT_EQ(b->Canvas()->Pixels(3, 3), clWhite);
  EXPECT_THROW(b->SetPixelFormat(pfCustom), EInvalidGraphic);
  // Rows run from 0 to 3 here, so 4 is the first invalid one; it raises and does not return a
  // pointer past the pixels.
  EXPECT_THROW(b->ScanLine(4), EInvalidGraphicOperation);
}

TEST(Bitmaps, TransparentColourIsTheBottomLeftPixelByDefault) {
  auto b = White(3, 3);
  // With three rows the bottom left is (0, 2). TransparentColor reads it from the pixels as long
  // as no colour has been set.
  b->Canvas()->SetPixels(0, 2, clFuchsia);
  EXPECT_EQ(b->TransparentColor(), clFuchsia);
  b->SetTransparent(true);
  QImage img = b->ToImage();
  EXPECT_EQ(qAlpha(img.pixel(0, 2)), 0);
  EXPECT_EQ(qAlpha(img.pixel(1, 1)), 255);
  // An explicit colour takes over from the corner pixel, so the white centre, opaque a moment ago,
  // turns transparent.
  b->SetTransparentColor(clWhite);
  EXPECT_EQ(qAlpha(b->ToImage().pixel(1, 1)), 0);
}

class DeviceBitmaps : public GraphicsMachine {};

TEST_F(DeviceBitmaps, ADeviceBitmapIsWrittenAtTheDisplaysDepth) {
  for (auto [bits, written] : {std::pair{8, 8}, std::pair{16, 16}, std::pair{24, 24}}) {
    // Set before the bitmap exists, as a pfDevice bitmap takes its depth from the display.
    SetDisplayBits(bits);
    TBitmap b;
    EXPECT_EQ(b.PixelFormat(), pfDevice);
    b.SetSize(320, 400);
    b.Canvas()->Brush()->SetColor(clRed);
    b.Canvas()->FillRect(Rect(0, 0, 320, 400));
    Bytes file = b.SaveToBytes();
    // Offset 28 of a BMP file is the bit count: 14 bytes of file header, then 14 bytes into the
    // info header.
    EXPECT_EQ(U16(file, 28), uint32_t(written)) << bits;
    TBitmap back;
    back.LoadFromBytes(file.data(), file.size());
    EXPECT_EQ(back.Canvas()->Pixels(10, 10), clRed) << bits;
    EXPECT_EQ(GetDeviceCaps(b.Canvas()->Handle(), BITSPIXEL), bits);
  }
}

TEST_F(DeviceBitmaps, APaletteBitmapGivesItsPalette) {
  auto b = White(2, 2, pf8bit);
  HPALETTE p = b->Palette();
  ASSERT_NE(p, nullptr);
  PALETTEENTRY e[256];
  EXPECT_EQ(GetPaletteEntries(p, 0, 256, e), 256u);
  // The last entry of the default 8-bit table has full red. A 24-bit bitmap has no table, and its
  // Palette is null.
  EXPECT_EQ(e[255].peRed, 255);
  auto t = White(2, 2);
  EXPECT_EQ(t->Palette(), nullptr);
}

}  // namespace

namespace {

class WindowFrames : public GraphicsMachine {};

TEST_F(WindowFrames, GdiOutputOfAWindowIsPaintedAndItsChangesReported) {
  SetDisplayBits(8);
  // A made-up handle is enough: no window is created, and the drawing layer just uses the value to
  // tell windows apart.
  HWND hwnd = reinterpret_cast<HWND>(uintptr_t(0x7A11));
  std::vector<HWND> told;
  // The listener holds a reference to told, so it must be removed before the test returns.
  w9x::gdi::SetFrameListener([&](HWND h) { told.push_back(h); });
  HDC dc = GetDC(hwnd);
  LOGPALETTE_N<256> lp{};
  lp.palVersion = 0x300;
  lp.palNumEntries = 256;
  for (int i = 0; i < 256; ++i) lp.palPalEntry[i] = {BYTE(i), 0, 0, PC_RESERVED};
  // LOGPALETTE declares a single entry, so a larger palette is built in a type with room for 256
  // and passed through a cast.
  HPALETTE pal = CreatePalette(reinterpret_cast<const LOGPALETTE *>(&lp));
  HPALETTE old = SelectPalette(dc, pal, FALSE);
  RealizePalette(dc);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateCompatibleBitmap(dc, 2, 2);
  HGDIOBJ oldBmp = SelectObject(mem, bmp);
  // Forgets reports from the set-up calls, so the check below sees the blit alone.
  told.clear();
  // BLACKNESS uses no source pixels; the result is black, and palette entry 0 is black here as
  // well.
  StretchBlt(dc, 0, 0, 2, 2, mem, 0, 0, 2, 2, BLACKNESS);
  EXPECT_EQ(told, std::vector<HWND>{hwnd});
  QImage img(4, 4, QImage::Format_RGB32);
  img.fill(Qt::white);
  TCanvas canvas;
  vcl::qt::Attach(&canvas, &img);
  // The frame is drawn one pixel in from the corner, so (0, 0) must stay white while (1, 1) turns
  // black.
  EXPECT_TRUE(DrawWindowFrame(&canvas, hwnd, 1, 1));
  canvas.Detach();
  EXPECT_EQ(img.pixel(1, 1), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_FALSE(DrawWindowFrame(&canvas, reinterpret_cast<HWND>(uintptr_t(0x7A12))));
  w9x::gdi::SetFrameListener(nullptr);
  // GDI objects must not be deleted while selected, so the old bitmap and palette go back into
  // their contexts before the test's own are deleted.
  SelectObject(mem, oldBmp);
  DeleteObject(bmp);
  DeleteDC(mem);
  SelectPalette(dc, old, TRUE);
  DeleteObject(pal);
  w9x::gdi::ForgetWindow(hwnd);
}

}  // namespace
