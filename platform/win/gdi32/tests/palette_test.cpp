// Palettes, device contexts and blits on palette (8-bit) and true-colour displays.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "w9x/display.h"
#include "w9x/machine.h"
#include "testing/machine_test.h"
#include "win/windows.h"
#include "win/wingdi.h"

namespace {

// Drives the palette, device context and blit calls through one scenario: a small logo painted
// into a window on a display of a chosen depth. SetBits has to come before Prepare, which creates
// the palette, realizes it, builds the bitmap and blits it. Tests then read the window's frame
// with Shown and compare it with Entry, the colour expected for a table index. Rotate cycles the
// palette without a new blit, so a changed pixel can only come from the system palette. TearDown
// restores the static colours and forgets the window, because that state outlives a single test.
class Gdi : public w9x::test::MachineFilesTest {
 protected:
  // The display record is read, changed and written back, so the resolution keeps its value.
  void SetBits(int bits) {
    w9x::Machine m(root_);
    auto d = m.Display();
    d.colors = bits;
    m.SetDisplay(d);
  }
  void TearDown() override {
    if (dc_) SetSystemPaletteUse(dc_, SYSPAL_STATIC);
    w9x::gdi::ForgetWindow(hwnd_);
    MachineFilesTest::TearDown();
  }

  // A logo of 4 x 2 pixels showing indexes 1, 10, 20, 30 / 200, 201, 253, 254 with a
  // 256-colour table whose entry i is (i, 255 - i, 7). Entries 0 and 255 stay out: with
  // the static colours released, black and white still hold those two system entries.
  struct Logo {
    LOGPALETTE_N<256> pal{};
    std::vector<uint8_t> info;  // BITMAPINFO: header and 256 RGBQUADs
    std::vector<uint8_t> bits;
  };
  static Logo MakeLogo(int firstAnimated) {
    Logo l;
    l.pal.palVersion = 0x300;
    l.pal.palNumEntries = 256;
    for (int i = 0; i < 256; ++i)
      l.pal.palPalEntry[i] = {BYTE(i), BYTE(255 - i), 7, BYTE(i >= firstAnimated ? PC_RESERVED : 0)};
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = 4;
    h.biHeight = 2;
    h.biPlanes = 1;
    h.biBitCount = 8;
    h.biClrUsed = 256;
    // 40 bytes of header, then 256 colours of 4 bytes each.
    l.info.resize(40 + 1024);
    std::memcpy(l.info.data(), &h, 40);
    for (int i = 0; i < 256; ++i) {
      // RGBQUAD stores blue first, so the order is reversed from the palette entry with the same
      // colour.
      RGBQUAD q{7, BYTE(255 - i), BYTE(i), 0};
      std::memcpy(l.info.data() + 40 + 4 * i, &q, 4);
    }
    // Bottom row first.
    l.bits = {200, 201, 253, 254, 1, 10, 20, 30};
    // Rows are 4 bytes wide and need no padding. In top-down coordinates pixel (0, 0) has index 1
    // and pixel (0, 1) has index 200.
    return l;
  }
  const BITMAPINFO *Info(const Logo &l) { return reinterpret_cast<const BITMAPINFO *>(l.info.data()); }

  // Runs the logo window's preparation and paints it 1:1 into the window.
  void Prepare(Logo &l) {
    dc_ = GetDC(hwnd_);
    palette_ = CreatePalette(reinterpret_cast<const LOGPALETTE *>(&l.pal));
    ASSERT_NE(palette_, nullptr);
    old_ = SelectPalette(dc_, palette_, FALSE);
    // Must precede RealizePalette: with the static colours still held, entries such as 1 or 254
    // could not take the slots of their own index.
    SetSystemPaletteUse(dc_, SYSPAL_NOSTATIC);
    UnrealizeObject(palette_);
    RealizePalette(dc_);
    // Made after the realization, so that on a palette display its colours can be matched to the
    // slots just filled.
    bitmap_ = CreateDIBitmap(dc_, &Info(l)->bmiHeader, CBM_INIT, l.bits.data(), Info(l), DIB_RGB_COLORS);
    ASSERT_NE(bitmap_, nullptr);
    mem_ = CreateCompatibleDC(dc_);
    oldBitmap_ = SelectObject(mem_, bitmap_);
    w9x::gdi::SetWindowSurfaceSize(hwnd_, 4, 2);
    ASSERT_TRUE(StretchBlt(dc_, 0, 0, 4, 2, mem_, 0, 0, 4, 2, SRCCOPY));
  }
  uint32_t Shown(int x, int y) {
    w9x::gdi::Frame f;
    EXPECT_TRUE(w9x::gdi::ReadWindowFrame(hwnd_, f));
    // Frame rows run from the top; the mask drops the high byte, which is not part of the colour.
    return f.pixels.at(size_t(y) * f.width + x) & 0xFFFFFF;
  }
  // Packs the table colour as 0x00RRGGBB: entry 200 is (200, 55, 7), or 0xC83707.
  static uint32_t Entry(int i) { return (uint32_t(i) << 16) | (uint32_t(255 - i) << 8) | 7; }
  // Shifts the colours from first to 255 down by one and wraps the first to the end. The logo's
  // own table is changed, so a second call moves on by another step.
  void Rotate(Logo &l, int first) {
    PALETTEENTRY keep = l.pal.palPalEntry[first];
    for (int i = first; i < 255; ++i) l.pal.palPalEntry[i] = l.pal.palPalEntry[i + 1];
    l.pal.palPalEntry[255] = keep;
    HPALETTE old = SelectPalette(dc_, palette_, FALSE);
    // The whole table is passed although only part of it cycles; entries without PC_RESERVED are
    // skipped.
    AnimatePalette(palette_, 0, 256, l.pal.palPalEntry);
    RealizePalette(dc_);
    // Prepare left palette_ selected, so old is palette_ itself and this call only turns the DC to
    // background use.
    SelectPalette(dc_, old, TRUE);
  }

  HWND hwnd_ = reinterpret_cast<HWND>(uintptr_t(0x5150));
  HDC dc_ = nullptr, mem_ = nullptr;
  HPALETTE palette_ = nullptr, old_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
};

TEST_F(Gdi, DeviceCapsFollowTheMachinesDisplay) {
  struct Case {
    int bits;
    int bitspixel;
    bool palette;
    int size;
  };
  for (Case c : {Case{8, 8, true, 256}, Case{16, 16, false, 0}, Case{24, 24, false, 0}}) {
    SetBits(c.bits);
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), c.bitspixel);
    EXPECT_EQ((GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0, c.palette);
    EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), c.size);
    // Stays the same at each depth, as SetBits changes only the colours.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 800);
  }
}

TEST_F(Gdi, CreatePaletteChecksItsRecord) {
  LOGPALETTE_N<2> lp{0x300, 2, {{1, 2, 3, 0}, {4, 5, 6, PC_RESERVED}}};
  HPALETTE p = CreatePalette(reinterpret_cast<const LOGPALETTE *>(&lp));
  ASSERT_NE(p, nullptr);
  PALETTEENTRY back[2];
  EXPECT_EQ(GetPaletteEntries(p, 0, 2, back), 2u);
  EXPECT_EQ(back[1].peFlags, PC_RESERVED);
  EXPECT_TRUE(DeleteObject(p));
  EXPECT_FALSE(DeleteObject(p));  // a stale handle is refused, not used
  // One field is broken at a time; the version is put right again before the count is set to 0, so
  // the second refusal is due to the count alone.
  lp.palVersion = 0x200;
  EXPECT_EQ(CreatePalette(reinterpret_cast<const LOGPALETTE *>(&lp)), nullptr);
  lp.palVersion = 0x300;
  lp.palNumEntries = 0;
  EXPECT_EQ(CreatePalette(reinterpret_cast<const LOGPALETTE *>(&lp)), nullptr);
  EXPECT_EQ(CreatePalette(nullptr), nullptr);
}

TEST_F(Gdi, AnimationChangesWhatAPaletteDisplayShows) {
  SetBits(8);
  Logo l = MakeLogo(200);
  Prepare(l);
  EXPECT_EQ(Shown(0, 0), Entry(1));
  EXPECT_EQ(Shown(1, 0), Entry(10));
  EXPECT_EQ(Shown(0, 1), Entry(200));
  EXPECT_EQ(Shown(3, 1), Entry(254));
  // Read before the rotation, to show that animation alone counts as a new frame.
  uint64_t serial = w9x::gdi::WindowFrameSerial(hwnd_);
  Rotate(l, 200);
  EXPECT_GT(w9x::gdi::WindowFrameSerial(hwnd_), serial);
  // Without a new blit, the cycling entries moved down by one; the others stayed.
  EXPECT_EQ(Shown(0, 1), Entry(201));
  EXPECT_EQ(Shown(1, 1), Entry(202));
  EXPECT_EQ(Shown(2, 1), Entry(254));
  // This pixel has index 254, which received the colour of entry 255 from the logical palette.
  // System slot 255 itself is not involved.
  EXPECT_EQ(Shown(3, 1), Entry(255));
  EXPECT_EQ(Shown(1, 0), Entry(10));
  EXPECT_EQ(Shown(3, 0), Entry(30));
}

TEST_F(Gdi, AnimationChangesNothingOnATrueColourDisplay) {
  SetBits(24);
  Logo l = MakeLogo(200);
  Prepare(l);
  EXPECT_EQ(Shown(0, 1), Entry(200));
  // The window holds colours here, not indexes, so only the logical palette changes and the
  // painted pixels keep theirs.
  Rotate(l, 200);
  EXPECT_EQ(Shown(0, 1), Entry(200));
  EXPECT_EQ(Shown(3, 1), Entry(254));
  EXPECT_EQ(SetSystemPaletteUse(dc_, SYSPAL_STATIC), UINT(SYSPAL_ERROR));
}

TEST_F(Gdi, OnlyReservedEntriesAnimate) {
  SetBits(8);
  Logo l = MakeLogo(254);
  Prepare(l);
  PALETTEENTRY all[256];
  // The flags are 0 on purpose: they must not matter, since the palette's own flags decide what
  // may change.
  for (int i = 0; i < 256; ++i) all[i] = {1, 2, 3, 0};
  EXPECT_TRUE(AnimatePalette(palette_, 0, 256, all));
  PALETTEENTRY back[256];
  GetPaletteEntries(palette_, 0, 256, back);
  // With animation starting at 254, entry 253 is the last fixed one and 254 the first to change.
  EXPECT_EQ(back[253].peRed, 253);
  EXPECT_EQ(back[254].peRed, 1);
  EXPECT_EQ(Shown(2, 1), Entry(253));
  EXPECT_EQ(Shown(3, 1), 0x010203u);
}

TEST_F(Gdi, StaticColoursComeBackAndObjectsAreReleased) {
  SetBits(8);
  // Taken before Prepare, so the palette, bitmap and memory DC it creates must be gone again for
  // the final count to match.
  int before = w9x::gdi::LiveObjectCount();
  Logo l = MakeLogo(100);
  Prepare(l);
  auto sys = w9x::gdi::SystemPalette();
  EXPECT_EQ(sys[5].peRed, 5);  // the logo took the otherwise static entries
  EXPECT_FALSE(DeleteObject(bitmap_));  // still selected
  // Each object is deselected before it is deleted, as the refusal above shows for the bitmap.
  SelectPalette(dc_, old_, TRUE);
  EXPECT_TRUE(DeleteObject(palette_));
  SelectObject(mem_, oldBitmap_);
  EXPECT_TRUE(DeleteObject(bitmap_));
  EXPECT_TRUE(DeleteDC(mem_));
  // Returns the previous use, which proves that Prepare's release was still in force.
  EXPECT_EQ(SetSystemPaletteUse(dc_, SYSPAL_STATIC), UINT(SYSPAL_NOSTATIC));
  sys = w9x::gdi::SystemPalette();
  EXPECT_EQ(sys[5].peRed, 128);  // the standard dark magenta again
  EXPECT_EQ(sys[5].peBlue, 128);
  EXPECT_EQ(sys[255].peGreen, 255);
  EXPECT_EQ(w9x::gdi::LiveObjectCount(), before);
}

TEST_F(Gdi, BlitsAreClippedAndStretched) {
  SetBits(24);
  Logo l = MakeLogo(0);
  Prepare(l);
  // Doubling 4 x 2 to 8 x 4 gives each source pixel a 2 x 2 block: (1, 1) still shows source (0,
  // 0), and (7, 3) shows source (3, 1), index 254.
  w9x::gdi::SetWindowSurfaceSize(hwnd_, 8, 4);
  EXPECT_TRUE(StretchBlt(dc_, 0, 0, 8, 4, mem_, 0, 0, 4, 2, SRCCOPY));
  EXPECT_EQ(Shown(0, 0), Entry(1));
  EXPECT_EQ(Shown(1, 1), Entry(1));
  EXPECT_EQ(Shown(7, 3), Entry(254));
  // Far outside the surface or the source: nothing is touched.
  EXPECT_TRUE(StretchBlt(dc_, -100, -100, 50, 50, mem_, 0, 0, 4, 2, SRCCOPY));
  EXPECT_TRUE(StretchBlt(dc_, 0, 0, 8, 4, mem_, 10, 10, 4, 2, SRCCOPY));
  EXPECT_EQ(Shown(0, 0), Entry(1));
  // Column 3 of the top row has index 30, hence (30, 225, 7); column 4 is the first one outside
  // the bitmap.
  EXPECT_EQ(GetPixel(mem_, 3, 0), RGB(30, 225, 7));
  EXPECT_EQ(GetPixel(mem_, 4, 0), CLR_INVALID);
  // A zero width is refused, whereas a blit clipped away entirely counts as success.
  EXPECT_FALSE(StretchBlt(dc_, 0, 0, 0, 4, mem_, 0, 0, 4, 2, SRCCOPY));
  EXPECT_FALSE(StretchBlt(reinterpret_cast<HDC>(uintptr_t(0x99)), 0, 0, 1, 1, mem_, 0, 0, 1, 1, SRCCOPY));
}

TEST_F(Gdi, CreateDIBitmapRefusesWhatItCannotRead) {
  Logo l = MakeLogo(0);
  HDC dc = GetDC(nullptr);
  BITMAPINFOHEADER h = Info(l)->bmiHeader;
  h.biCompression = BI_RLE8;
  std::vector<uint8_t> info = l.info;
  // The changed header goes into the copied info as well, so both arguments name the same
  // compression.
  std::memcpy(info.data(), &h, 40);
  EXPECT_EQ(CreateDIBitmap(dc, &h, CBM_INIT, l.bits.data(), reinterpret_cast<const BITMAPINFO *>(info.data()),
                           DIB_RGB_COLORS),
            nullptr);
  // Starts again from the uncompressed header, so that the zero width is the only reason left to
  // refuse.
  h = Info(l)->bmiHeader;
  h.biWidth = 0;
  EXPECT_EQ(CreateDIBitmap(dc, &h, 0, nullptr, nullptr, DIB_RGB_COLORS), nullptr);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
}

}  // namespace
