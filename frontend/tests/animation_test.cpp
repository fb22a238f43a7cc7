// The boot-logo animation window: header test, palette cycling on an 8-bit display, still on true colour.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "vcl/qt/Controls.h"
#include "w9x/display.h"
#include "frontend/Unit5.h"
#include "pictures/builders.h"
#include "support/tessivar_fixture.h"
#include "vcl/Testing.h"
#include "win/windows.h"

using namespace pictures;

namespace {

// Loads generated 8-bit logos into the animation window and checks what its timer does to the
// colours on display. The columns of the plain logo run through the palette indexes, so a pixel
// read back from the window tells which entry is shown there. A test sets the display depth with
// Start, writes a logo file, calls LoadLogo, shows the form, fires the timer by hand and compares
// the frames that Render returns. One form serves a whole test, so tests that load several logos
// reset its label or close it between loads.
constexpr int kFirst = 200;

// Entry i of the logo's palette: every entry its own colour.
Rgb Entry(int i) { return i == 0 ? Rgb{0, 0, 0} : i == 255 ? Rgb{255, 255, 255} : Rgb{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)}; }

// The colour index of logo column x: columns run through indexes 1 .. 254.
int ColumnIndex(int x) { return 1 + x * 254 / 320; }

// The low byte of important becomes the first cycling index, and colorsUsed, width and height vary
// the header fields that LoadLogo checks.
std::vector<uint8_t> Logo(uint32_t important, uint32_t colorsUsed = 256, int width = 320, int height = 400) {
  std::vector<Rgb> palette;
  for (int i = 0; i < 256; ++i) palette.push_back(Entry(i));
  return Bmp8(width, height, palette, [](int x, int) { return uint8_t(ColumnIndex(x)); }, colorsUsed, important);
}

class AnimationTest : public TessivarFixture {
protected:
  // The depth is set before StartUp, so the application already starts on the display under test.
  void Start(int colors) {
    UseDisplayColors(colors);
    StartUp();
    CreateDirectoryA("C:\\LOGOS", nullptr);
  }

  // Paints the window as the window system asks it to, and reads what it shows.
  w9x::gdi::Frame Render() {
    // The grabbed pixmap is dropped: the call is made for the paint it forces, and the pixels then
    // come from the window's own frame.
    vcl::qt::WidgetOf(Form5)->grab();
    w9x::gdi::Frame f;
    EXPECT_TRUE(w9x::gdi::ReadWindowFrame(Form5->Handle(), f));
    return f;
  }

  // The colour shown in the middle of logo column x.
  static uint32_t Column(const w9x::gdi::Frame &f, int x) {
    // Scales the centre of the logo column to the frame: in a frame 320 wide, column 300 gives 601
    // * 320 / 640 = 300. The mask then drops the top byte, so the result compares with Argb.
    int wx = (2 * x + 1) * f.width / 640;
    return f.pixels[size_t(f.height / 2) * f.width + wx] & 0xFFFFFF;
  }

  static uint32_t Argb(Rgb c) { return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b; }
};

TEST_F(AnimationTest, EightBitDisplayCyclesOnlyTheEntriesFromTheFirstCyclingIndex) {
  Start(8);
  WriteFile("C:\\LOGOS\\Moving.sys", Logo(0x1200 | kFirst));  // only the low byte counts
  // Taken before LoadLogo, as the state that closing the window has to bring back.
  auto before = w9x::gdi::SystemPalette();
  Form5->LoadLogo("C:\\LOGOS\\Moving.sys");
  EXPECT_EQ(Form5->FirstAnimated, kFirst);
  EXPECT_FALSE(Form5->Label1->Visible());
  EXPECT_TRUE(Form5->Timer1->Enabled());
  EXPECT_EQ(Form5->Timer1->Interval(), 100u);
  Form5->Show();
  auto first = Render();
  // Column divides the picture by the frame's size and indexes its pixels, so an empty frame has
  // to end the test here.
  ASSERT_GT(first.width, 300) << first.width;
  EXPECT_EQ(first.width, Form5->Width() - 2);
  EXPECT_EQ(first.height, Form5->Height() - 2);

  Form5->Timer1->Fire();
  auto second = Render();
  int changed = 0;
  for (int x = 0; x < 320; ++x) {
    int i = ColumnIndex(x);
    SCOPED_TRACE("column " + std::to_string(x) + ", entry " + std::to_string(i));
    EXPECT_EQ(Column(first, x), Argb(Entry(i)));
    // Columns 251 to 318 carry indexes 200 to 253, which makes 68 changed columns. Column 319,
    // index 254, is compared in the first frame but not after the step.
    if (i < kFirst) {
      EXPECT_EQ(Column(second, x), Column(first, x)) << "entries below the first cycling index never change";
    } else if (i < 254) {
      EXPECT_EQ(Column(second, x), Argb(Entry(i + 1)));
      ++changed;
    }
  }
  EXPECT_GT(changed, 50);

  // After 56 steps the cycle of 56 entries is back where it began.
  for (int step = 1; step < 256 - kFirst; ++step) Form5->Timer1->Fire();
  auto around = Render();
  for (int x = 0; x < 320; x += 7) EXPECT_EQ(Column(around, x), Column(first, x));

  VclTest::UserKey(Form5, VK_SPACE);
  EXPECT_FALSE(Form5->Visible());
  EXPECT_FALSE(Form5->Timer1->Enabled());
  EXPECT_EQ(Form5->LogoPalette, nullptr);
  EXPECT_EQ(Form5->MemDC, nullptr);
  EXPECT_EQ(GetSystemPaletteUse(GetDC(nullptr)), UINT(SYSPAL_STATIC));
  auto after = w9x::gdi::SystemPalette();
  // Windows keeps the first ten and last ten entries of an 8-bit palette for its static colours,
  // so these samples lie at both ends.
  for (int i : {0, 1, 9, 246, 250, 255}) {
    SCOPED_TRACE("static entry " + std::to_string(i));
    EXPECT_EQ(after[i].peRed, before[i].peRed);
    EXPECT_EQ(after[i].peGreen, before[i].peGreen);
    EXPECT_EQ(after[i].peBlue, before[i].peBlue);
  }
}

TEST_F(AnimationTest, TrueColourDisplayShowsTheLogoStill) {
  Start(24);
  WriteFile("C:\\LOGOS\\Moving.sys", Logo(kFirst));
  Form5->LoadLogo("C:\\LOGOS\\Moving.sys");
  Form5->Show();
  auto first = Render();
  Form5->Timer1->Fire();
  Form5->Timer1->Fire();
  auto second = Render();
  // Column 300 has index 1 + 76200 / 320 = 239. That is above kFirst, so on an 8-bit display this
  // column would cycle.
  EXPECT_EQ(Column(first, 300), Argb(Entry(ColumnIndex(300))));
  EXPECT_EQ(first.pixels, second.pixels);
  VclTest::UserMouseDown(Form5, mbRight, {}, 5, 5);
  EXPECT_FALSE(Form5->Visible());
}

TEST_F(AnimationTest, ImportantColoursOfZeroShowNoAnimation) {
  Start(8);
  auto before = w9x::gdi::SystemPalette();
  // Both values have a low byte of 0: 256 is 0x100, so its higher byte alone does not start an
  // animation.
  for (uint32_t important : {0u, 256u}) {
    SCOPED_TRACE(important);
    WriteFile("C:\\LOGOS\\Still.sys", Logo(important));
    // Hidden first, so that finding it visible afterwards proves LoadLogo showed it.
    Form5->Label1->SetVisible(false);
    Form5->LoadLogo("C:\\LOGOS\\Still.sys");
    EXPECT_TRUE(Form5->Label1->Visible());
    EXPECT_EQ(Form5->Label1->Caption(), "No Animation");
    EXPECT_EQ(Form5->LogoPalette, nullptr);
    EXPECT_EQ(Form5->MemDC, nullptr);
    EXPECT_FALSE(Form5->Timer1->Enabled());
    EXPECT_EQ(w9x::gdi::SystemPalette()[100].peRed, before[100].peRed);
    Form5->Show();
    VclTest::UserMouseDown(Form5->Label1, mbLeft, {}, 5, 5);
    EXPECT_FALSE(Form5->Visible());
  }
}

struct HeaderCase {
  const char *name;
  uint32_t colorsUsed;
  int width, height;
  bool prepared;
};

TEST_F(AnimationTest, OnlyAHeaderOfA320By400EightBitLogoIsPrepared) {
  Start(8);
  // The 640 x 200 case has the same 128000 pixels as 320 x 400, so it is refused for its
  // dimensions and not for its amount of data. A height of 399 misses by a single row.
  const HeaderCase cases[] = {
      {"256 colours", 256, 320, 400, true},
      {"colours used 0", 0, 320, 400, true},
      {"236 colours", 236, 320, 400, false},
      {"another size with colours used 0", 0, 640, 200, false},
      {"another height", 256, 320, 399, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = Logo(kFirst, c.colorsUsed, c.width, c.height);
    bytes[0] = 'X';  // the file header is read, not examined
    WriteFile("C:\\LOGOS\\Case.sys", bytes);
    // Shown beforehand, so a prepared logo has to hide it and a refused one has to leave it alone.
    Form5->Label1->SetVisible(true);
    Form5->LoadLogo("C:\\LOGOS\\Case.sys");
    EXPECT_EQ(Form5->LogoPalette != nullptr, c.prepared);
    EXPECT_EQ(Form5->Timer1->Enabled(), c.prepared);
    EXPECT_EQ(Form5->Label1->Visible(), !c.prepared) << "a refused header leaves the label as it was";
    // Closing releases the palette of a prepared logo. Without it the refused case that follows
    // would still find LogoPalette set.
    Form5->Close();
  }
  auto four = Logo(kFirst);
  four[28] = 4;  // bits per pixel
  WriteFile("C:\\LOGOS\\Four.sys", four);
  Form5->LoadLogo("C:\\LOGOS\\Four.sys");
  EXPECT_EQ(Form5->LogoPalette, nullptr);
}

TEST_F(AnimationTest, ALogoCutShortRaisesAndGivesThePaletteBackAtOnce) {
  Start(8);
  int objects = w9x::gdi::LiveObjectCount();
  auto bytes = Logo(kFirst);
  // 1078 bytes are the 14-byte file header, the 40-byte info header and 256 colours of 4 bytes.
  // With 64000 of 128000 pixel bytes left, the header passes and the failure comes while the
  // pixels are read, after the preparation has begun.
  bytes.resize(1078 + 64000);
  WriteFile("C:\\LOGOS\\Short.sys", bytes);
  try {
    Form5->LoadLogo("C:\\LOGOS\\Short.sys");
    ADD_FAILURE() << "no error";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), "Stream read error");
  }
  EXPECT_EQ(Form5->LogoPalette, nullptr);
  EXPECT_EQ(Form5->LogoBitmap, nullptr);
  EXPECT_FALSE(Form5->Timer1->Enabled());
  EXPECT_EQ(GetSystemPaletteUse(GetDC(nullptr)), UINT(SYSPAL_STATIC));
  // An equal count shows that the failed load left no GDI object behind.
  EXPECT_EQ(w9x::gdi::LiveObjectCount(), objects);

  // 30 bytes end 16 bytes into the info header, so here the header read itself fails.
  bytes.resize(30);
  WriteFile("C:\\LOGOS\\Header.sys", bytes);
  EXPECT_THROW(Form5->LoadLogo("C:\\LOGOS\\Header.sys"), Exception);
  EXPECT_THROW(Form5->LoadLogo("C:\\LOGOS\\Missing.sys"), Exception);
}

TEST_F(AnimationTest, LookOfTheAnimationWindow) {
  Start(8);
  // Rings of the cycling entries around a still centre.
  std::vector<Rgb> palette(256);
  // Entries 0 to 63 are a grey ramp up to 252. The sines stay between 1 and 255, so no component
  // wraps in a byte.
  for (int i = 0; i < 256; ++i)
    palette[i] = i < 64 ? Rgb{uint8_t(i * 4), uint8_t(i * 4), uint8_t(i * 4)}
                        : Rgb{uint8_t(128 + 127 * std::sin(i / 10.0)), uint8_t(128 + 127 * std::sin(i / 13.0 + 2)),
                              uint8_t(128 + 127 * std::sin(i / 17.0 + 4))};
  // The centre uses indexes 0 to 59 and the rings 64 to 255, so with 64 as the first cycling index
  // no centre pixel can move.
  WriteFile("C:\\LOGOS\\Rings.sys", Bmp8(320, 400, palette, [](int x, int y) {
              double d = std::hypot(x - 160.0, y - 200.0);
              return uint8_t(d < 60 ? int(d) : 64 + int(d) % 192);
            }, 256, 64));
  Form5->LoadLogo("C:\\LOGOS\\Rings.sys");
  ASSERT_EQ(Form5->FirstAnimated, 64);
  Form5->Show();
  for (int i = 0; i < 5; ++i) Form5->Timer1->Fire();
  // Five steps on, across the middle row: the still centre shows its own entries, each ring the
  // entry five further on.
  const w9x::gdi::Frame f = Render();
  // Column 260 lies 100 from the centre, so it was drawn with index 164 and shows entry 169 after
  // five steps. The sampled rings stay below 255 and need no wrap.
  for (auto [x, index] : {std::pair{160, 0}, {200, 40}, {130, 30}, {260, 64 + 100 + 5}, {40, 64 + 120 + 5},
                          {305, 64 + 145 + 5}}) {
    SCOPED_TRACE("logo column " + std::to_string(x));
    EXPECT_EQ(Column(f, x), Argb(palette[size_t(index)]));
  }
  // The picture is written for a person to look at: saving it is checked, its content is not
  // compared.
  QImage image = vcl::qt::WidgetOf(Form5)->grab().toImage().scaled(512, 384, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const std::filesystem::path out = std::filesystem::path(W9X_BUILD_DIR) / "look";
  std::filesystem::create_directories(out);
  EXPECT_TRUE(image.save(QString::fromStdString((out / "animation-window.png").string())));
  Form5->Close();
}

}  // namespace
