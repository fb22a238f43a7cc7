// Lays out one form with every pack control under the built-in skins, probes the picture where
// each control must have drawn, and writes it (and an open side-bar menu) to <build>/look/packs.png.
#include <QPainter>
#include <fstream>

#include "testing/pixels.h"

#include "assets/assets.h"
#include "packs/DropFiles.h"
#include "packs/JOV.h"
#include "packs/LMD.h"
#include "packs/Vr.h"
#include "support/packs_fixture.h"
#include "vcl/ExtCtrls.h"
#include "vcl/qt/Controls.h"
#include "vcl/qt/Graphics.h"

using packs::testing::PacksTest;
using pixels::CountOf;
using pixels::PixelIs;
using pixels::StretchAt;
using pixels::TileAt;
using pixels::UnderBlack;

namespace {

// The caller owns the bitmap. The skins stay in variables until the test ends, while glyphs and
// tray pictures live for one loop pass only.
std::unique_ptr<TBitmap> Asset(const char *name) {
  auto b = std::make_unique<TBitmap>();
  const auto &bytes = assets::Bitmap(name);
  b->LoadFromBytes(bytes.data(), bytes.size());
  return b;
}

// Parent and owner are separate here because the sound panel's children sit on the blotter but
// belong to the form. Their positions count from the parent's corner, which the pixel probes below
// have to add.
template <class T>
T *Put(TWinControl *parent, TComponent *owner, int left, int top, int width, int height) {
  auto *c = new T(owner);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  return c;
}

TEST_F(PacksTest, EveryControlUnderTheBuiltInSkins) {
  TForm *f = form_.get();
  // The probes further down use fixed form coordinates, and the stretched background is computed
  // for 560 x 330, so a change of size or layout has to be carried over to them.
  f->SetClientWidth(560);
  f->SetClientHeight(330);
  auto background = Asset("skin_background");
  auto buttons = Asset("skin_button");
  // A TColor holds blue in its high byte and red in its low one, so 0x0A1E3C is red 0x3C, green
  // 0x1E, blue 0x0A, the QColor called ink below.
  const TColor buttonText = 0x0A1E3C, labelText = clYellow;

  auto *fill = new TLMDFormFill(f);
  fill->SetFillBitmap(background.get());

  // Category buttons: one radio group, the first pressed by the user.
  const char *captions[] = {"Startup Logo", "Wait Logo", "Wallpaper", "Current"};
  std::vector<TLMD3DShapeLabelButton *> group;
  for (int i = 0; i < 4; ++i) {
    // The tops are 10, 48, 86 and 124. The first button, at 10, is compared later with the second,
    // at 48, which stays unpressed.
    auto *b = Put<TLMD3DShapeLabelButton>(f, f, 452, 10 + i * 38, 97, 32);
    b->SetCaption(captions[i]);
    b->SetGroupIndex(1);
    b->SetFaceBitmap(buttons.get());
    b->Font()->SetColor(buttonText);
    b->Font()->SetStyle(TFontStyles{fsBold});
    group.push_back(b);
  }
  VclTest::UserClick(group[0]);
  ASSERT_TRUE(group[0]->Pressed());
  // In a caption a single & marks the access key and && stands for one visible ampersand.
  const char *commands[] = {"&Options", "Find&&Add", "Save All"};
  for (int i = 0; i < 3; ++i) {
    auto *b = Put<TLMD3DShapeLabelButton>(f, f, 10 + i * 82, 286, 76, 32);
    b->SetCaption(commands[i]);
    b->SetFaceBitmap(buttons.get());
    b->Font()->SetColor(buttonText);
    // Only the third button, at left 10 + 2 * 82 = 174, is disabled; the one at 92 stays enabled
    // for comparison.
    b->SetEnabled(i != 2);
  }

  auto *title = Put<TLMDPanelFill>(f, f, 10, 10, 250, 24);
  title->SetCaption("Startup Logo List");
  title->SetFillBitmap(buttons.get());
  title->Font()->SetColor(buttonText);
  title->Font()->SetStyle(TFontStyles{fsBold});
  auto *dropPanel = Put<TLMDPanelFill>(f, f, 10, 40, 250, 40);
  dropPanel->SetFillStyle(lfsBrush);
  dropPanel->SetBrushStyle(bsClear);
  dropPanel->SetBevelOuter(bvLowered);
  dropPanel->SetCaption("Drop files here (clear brush)");
  dropPanel->Font()->SetColor(labelText);
  auto *drop = new TDropFileTarget(f);
  drop->SetDragTypes({dtLink});
  drop->Register(dropPanel);

  // Sound panel.
  auto *blotter = Put<TVrBlotter>(f, f, 10, 90, 126, 85);
  // With the blotter at (10, 90) this bar starts at (14, 94) on the form and the right one at
  // (124, 94).
  auto *left = Put<TVrProgressBar>(blotter, f, 4, 4, 8, 62);
  auto *right = Put<TVrProgressBar>(blotter, f, 114, 4, 8, 62);
  // A range of 15 gives one block per unit, so the positions 11 and 8 can be counted as lit
  // blocks.
  left->SetRange(0, 15);
  right->SetRange(0, 15);
  left->SetPosition(11);
  right->SetPosition(8);
  // The 10 x 10 size is a placeholder, since the label sizes itself to its caption; the later
  // probe therefore asks for its real height.
  auto *led = Put<TLMDLEDLabel>(blotter, f, 22, 12, 10, 10);
  led->SetSegmentSize(6, 6);
  led->SetCaption("01:27");
  const char *glyphs[] = {"led_previous", "led_play", "led_stop", "led_next"};
  for (int i = 0; i < 4; ++i) {
    auto *b = Put<TLMD3DShapeLabelButton>(blotter, f, 17 + i * 24, 58, 22, 22);
    // This bitmap is destroyed at the end of each pass, long before the form is drawn, so the
    // button must not need it after SetGlyph returns.
    auto g = Asset(glyphs[i]);
    b->SetGlyph(g.get());
    b->SetShapeColor(clBlack);
    b->SetBevelLightColor(clLime);
    b->SetBevelShadowColor(clGreen);
    b->SetBevelWidth(1);
  }
  auto *volume = Put<TVrTracker>(f, f, 10, 180, 126, 16);
  volume->SetMax(65535);
  volume->SetPosition(40000);

  auto *progress = Put<TLMDProgress>(f, f, 10, 262, 250, 14);
  progress->SetBarCount(20);
  progress->SetBarColor(labelText);
  progress->SetMaxValue(100);
  progress->SetUserValue(60);

  auto *credits = Put<TLMDScrollText>(f, f, 145, 90, 115, 106);
  for (const char *line : {"Kestrove Vendrasil 2000", "", "Design and code:", "the Kestrove team", "", "Thanks for using it!"})
    credits->Lines()->Add(line);
  credits->SetSteps(600);
  credits->SetActive(true);
  // Runs 200 of the cycle's 600 ticks, one third of the way, so the text has moved up from the
  // bottom edge when the picture is taken.
  for (int i = 0; i < 200; ++i) credits->Timer()->Fire();

  auto *link = Put<TLMDSimpleLabel>(f, f, 10, 206, 10, 10);
  link->SetCaption("Kestrove Home Page");
  link->Font()->SetColor(clBlue);
  link->Font()->SetStyle(TFontStyles{fsUnderline});
  link->Font()->SetSize(10);
  link->SetUseAsJump(true);
  link->SetUrl("http://www.kestrove.example/");

  // Options dialog pieces: tray designs, spin button, icon combo, colour swatch.
  std::vector<TLMDShapeLabelButton *> trays;
  for (int i = 0; i < 5; ++i) {
    auto *t = Put<TLMDShapeLabelButton>(f, f, 280 + i * 33, 10, 29, 29);
    auto pic = Asset(("tray" + std::to_string(i + 1)).c_str());
    t->SetPicture(pic.get());
    // A group index other than the category buttons' 1 keeps the two radio groups apart, so
    // pressing a tray does not release "Startup Logo".
    t->SetGroupIndex(2);
    t->SetShapeColor(clSilver);
    trays.push_back(t);
  }
  trays[2]->SetPressed(true);
  std::filesystem::create_directories(c_ / "Kestrove");
  // The text is no Windows program file, so the icon has to come from the .ico of the same name.
  // Both streams are temporaries, closed at the end of their statements, so the files are complete
  // before SetFileName reads them.
  std::ofstream(c_ / "Kestrove" / "Tessivar.exe") << "host program";
  const auto &ico = assets::Icon("tessivar");
  std::ofstream(c_ / "Kestrove" / "Tessivar.ico", std::ios::binary)
      .write(reinterpret_cast<const char *>(ico.data()), std::streamsize(ico.size()));
  auto *icons = Put<TJOVIconCombo>(f, f, 280, 48, 110, 38);
  icons->SetFileName("C:\\Kestrove\\Tessivar.exe");
  ASSERT_EQ(icons->IconCount(), 1);
  Put<TJOVSpinButton>(f, f, 394, 48, 16, 38);
  auto *swatch = Put<TLMD3DShapeLabelButton>(f, f, 280, 94, 130, 30);
  swatch->SetShapeColor(0x3080F0);
  swatch->SetCaption("Label Color");
  swatch->Font()->SetColor(clWhite);
  auto *tile = Put<TLMD3DShapeLabelButton>(f, f, 280, 132, 130, 64);
  tile->SetFaceBitmap(background.get());
  tile->SetFaceStyle(lbsStretch);
  tile->SetShape(lshRectangle);

  // The list menu, open: drawn item by item as its window paints it.
  auto *menu = new TJOVPopupMenu(f);
  // 16711680 is 0xFF0000, which is pure blue in TColor order.
  menu->SetBarColor(16711680);
  menu->SetBarCaption("Tessivar  2000");
  menu->BarFont()->SetName("Arial");
  menu->BarFont()->SetSize(10);
  menu->BarFont()->SetColor(clYellow);
  menu->SetBackground(background.get());
  menu->MenuFont()->SetColor(labelText);
  menu->SelectedFont()->SetColor(clWhite);
  menu->DividerFont()->SetColor(labelText);
  menu->SetSelectedColor(0x204080);
  // The "-" entry becomes the divider. It stands after four items, and the probe of its line below
  // counts on that.
  for (const char *c : {"Set Item As Startup Logo", "Delete From List", "View Item", "Set File Directory", "-",
                        "Clear All Items", "Check Items", "Save Items"}) {
    auto *item = new TJOVMenuItem(f);
    item->SetCaption(c);
    menu->Items()->Add(item);
  }

  f->Show();
  // Everything compared is converted to RGB32 so that pixels from different sources have the same
  // format.
  QImage form = vcl::qt::WidgetOf(f)->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(form.width(), 560);

  // The widest item sets the menu's width, so a measuring pass has to finish before the image can
  // be created.
  int menuWidth = 0;
  {
    TCanvas measure;
    for (int i = 0; i < menu->Items()->Count(); ++i) {
      int w = 0, h = 0;
      menu->MeasureItem(menu->Items()->Items(i), &measure, w, h);
      menuWidth = std::max(menuWidth, w);
    }
  }
  // Two extra pixels each way leave a one-pixel black frame around the menu, which is why rows and
  // columns start at 1.
  QImage open(menuWidth + 2, menu->MenuHeight() + 2, QImage::Format_RGB32);
  open.fill(Qt::black);
  {
    TCanvas canvas;
    vcl::qt::Attach(&canvas, &open);
    int y = 1;
    for (int i = 0; i < menu->Items()->Count(); ++i) {
      int w = 0, h = 0;
      menu->MeasureItem(menu->Items()->Items(i), &canvas, w, h);
      // Index 2, "View Item", is drawn as the selected row.
      menu->DrawItem(menu->Items()->Items(i), &canvas, Rect(1, y, menuWidth + 1, y + h), i == 2);
      y += h;
    }
    // Painting has to end before the image is read by the probes.
    canvas.EndPainting();
  }

  const QImage bg = background->ToImage().convertToFormat(QImage::Format_RGB32);
  const QImage face = buttons->ToImage().convertToFormat(QImage::Format_RGB32);
  const QColor ink(0x3C, 0x1E, 0x0A), yellow(255, 255, 0), lime(0, 255, 0);
  {
    SCOPED_TRACE("the form fill stretches the background over the whole form");
    // These points lie clear of the controls, the last one near the bottom right corner, where a
    // wrong stretch factor would show most.
    for (QPoint at : {QPoint(300, 250), QPoint(440, 300), QPoint(555, 325)})
      EXPECT_TRUE(PixelIs(form, at.x(), at.y(), StretchAt(bg, at.x(), at.y(), 560, 330)));
  }
  {
    SCOPED_TRACE("a clear-brush panel shows the form through, under its lowered edge");
    // Row 60 is inside the panel and left of its caption, so the bare background is expected. Row
    // 40 is the panel's top edge, where the lowered bevel darkens the background instead of
    // replacing it; the tolerance of 2 allows for blending.
    EXPECT_TRUE(PixelIs(form, 14, 60, StretchAt(bg, 14, 60, 560, 330)));
    EXPECT_TRUE(PixelIs(form, 100, 40, UnderBlack(StretchAt(bg, 100, 40, 560, 330), 170), 2));
  }
  {
    SCOPED_TRACE("the title panel tiles the button skin from its own corner");
    // The panel starts at (10, 10), so form pixel (13, 13) is skin pixel (3, 3), just inside the
    // bevel.
    EXPECT_TRUE(PixelIs(form, 13, 13, TileAt(face, 3, 3)));
  }
  {
    SCOPED_TRACE("the pressed category button is sunk, the others show the plain skin");
    const QPoint below(48, 27), band(48, 3);  // under the caption; in the pressed button's upper shadow
    EXPECT_TRUE(PixelIs(form, 452 + below.x(), 48 + below.y(), TileAt(face, below.x(), below.y())));
    // Pressing darkens the whole face by 110. The band near the top edge gets a further 90 on top
    // of that, so the two shades are applied in this order.
    EXPECT_TRUE(PixelIs(form, 452 + below.x(), 10 + below.y(), UnderBlack(TileAt(face, below.x(), below.y()), 110), 2));
    EXPECT_TRUE(PixelIs(form, 452 + band.x(), 10 + band.y(),
                        UnderBlack(UnderBlack(TileAt(face, band.x(), band.y()), 110), 90), 2));
  }
  {
    SCOPED_TRACE("an enabled caption is in its font's colour, a disabled one grey");
    // What a caption drew: the pixels of the button that differ from its plain skin.
    auto caption = [&](int left, const QColor &like) {
      // The scan leaves out four pixels at each side, so edges are not taken for text. A pixel
      // counts when it differs from the skin and is within 12 of the wanted colour, which also
      // admits slightly blended glyph edges.
      int n = 0;
      for (int y = 4; y < 28; ++y)
        for (int x = 4; x < 72; ++x)
          n += form.pixelColor(left + x, 286 + y) != TileAt(face, x, y) &&
               pixels::Near(form.pixelColor(left + x, 286 + y), like, 12);
      return n;
    };
    EXPECT_GT(caption(92, ink), 10);
    EXPECT_EQ(caption(174, ink), 0);
    EXPECT_GT(caption(174, QColor(128, 128, 128)), 10);
  }
  {
    SCOPED_TRACE("the level bars light 11 and 8 of their 15 blocks from the bottom");
    auto litBlocks = [&](int x, int y) {
      int n = 0;
      for (int i = 0; i < 15; ++i) {
        // Blocks repeat every 4 pixels. Block 0 is probed at y + 59 near the bottom of the
        // 62-pixel bar, and block 14 at y + 59 - 56 = y + 3.
        const QColor c = form.pixelColor(x + 4, y + 59 - 4 * i);
        if (c == lime) {
          ++n;
        } else {
          EXPECT_EQ(c, QColor(0, 0x30, 0)) << "block " << i;
        }
      }
      return n;
    };
    EXPECT_EQ(litBlocks(14, 94), 11);
    EXPECT_EQ(litBlocks(124, 94), 8);
  }
  {
    SCOPED_TRACE("the LED's 0 lights its top segment and not its middle one");
    // The LED's top on the form is 90 + 12 = 102, and a digit is 18 high, centred in the label.
    // The middle bar begins 2 + 6 = 8 rows below the digit's top.
    const int top = 102 + (led->Height() - 18) / 2;
    EXPECT_TRUE(PixelIs(form, 38, top, lime));
    EXPECT_TRUE(PixelIs(form, 38, top + 8, QColor(0, 0x28, 0)));
  }
  {
    SCOPED_TRACE("the progress lights 12 of its 20 bars for 60 of 100");
    int bars = 0;
    // Counts the left edges of bars: a yellow pixel whose left neighbour is not yellow. This works
    // whatever the width of a bar, provided dark gaps separate them.
    for (int x = 12; x < 258; ++x)
      bars += form.pixelColor(x, 270) == yellow && form.pixelColor(x - 1, 270) != yellow;
    EXPECT_EQ(bars, 12);
    EXPECT_TRUE(PixelIs(form, 250, 270, QColor(0, 0, 0)));
  }
  {
    SCOPED_TRACE("the colour swatch shows its shape colour beside its caption");
    EXPECT_TRUE(PixelIs(form, 286, 109, QColor(0xF0, 0x80, 0x30)));
    // White text is counted with a tolerance instead of probed at a point, because glyph positions
    // depend on the font.
    EXPECT_GT(CountOf(form, QRect(280, 94, 130, 30), QColor(255, 255, 255), 8), 10);
  }
  {
    SCOPED_TRACE("the link is drawn in blue");
    EXPECT_GT(CountOf(form, QRect(link->Left(), link->Top(), link->Width(), link->Height()), QColor(0, 0, 255)), 20);
  }
  {
    SCOPED_TRACE("the open menu: the bar's gradient, the skin behind the items, the selected row");
    // Inside a one-pixel frame: the menu's rows are 1 to MenuHeight(), the bar's columns from 1.
    EXPECT_TRUE(PixelIs(open, 1, menu->MenuHeight(), QColor(0, 0, 255)));
    // With the 64 steps that the menu tests expect, the darkest blue is 255 / 64 = 3.
    EXPECT_TRUE(PixelIs(open, 1, 1, QColor(0, 0, 255 / TJOVPopupMenu::GradientSteps)));
    const int body = 1 + menu->BarWidth(), right = menuWidth - 2;
    TCanvas probe;
    int w = 0, h = 0;
    menu->MeasureItem(menu->Items()->Items(0), &probe, w, h);
    // Both rows are probed at mid-height, assuming the plain items share the height h. With h = 20
    // the selected row is probed at 1 + 40 + 10 = 51 and the plain one above it at 31.
    const int viewY = 1 + 2 * h + h / 2, plainY = 1 + h + h / 2;
    EXPECT_TRUE(PixelIs(open, right, viewY, QColor(0x80, 0x40, 0x20)));
    // The background tiles from the corner of the menu body, so the bar and the frame are
    // subtracted from the probe position.
    EXPECT_TRUE(PixelIs(open, right, plainY, TileAt(bg, right - body, plainY - 1)));
    EXPECT_GT(CountOf(open, QRect(body, 1 + 2 * h, menuWidth - body, h), QColor(255, 255, 255), 60), 10);
    EXPECT_GT(CountOf(open, QRect(body, 1 + h, menuWidth - body, h), yellow, 60), 10);
    const int line = 1 + 4 * h + 4;  // the divider's middle, under the fourth item
    // The divider is a pair of lines derived from its font colour, the darker directly above the
    // lighter.
    EXPECT_TRUE(PixelIs(open, body + 10, line - 1, yellow.darker(140)));
    EXPECT_TRUE(PixelIs(open, body + 10, line, yellow.lighter(140)));
  }

  // Adds 10 pixels around the two pictures and 10 between them.
  QImage sheet(form.width() + open.width() + 30, std::max(form.height(), open.height()) + 20, QImage::Format_RGB32);
  sheet.fill(QColor(70, 70, 80));
  {
    // The inner scope destroys the painter, and so finishes drawing, before the sheet is saved.
    QPainter p(&sheet);
    p.drawImage(10, 10, form);
    p.drawImage(form.width() + 20, 10, open);
  }
  std::filesystem::path out = std::filesystem::path(W9X_BUILD_DIR) / "look";
  std::filesystem::create_directories(out);
  // A failed EXPECT does not end the test, so the sheet is still written for inspection when a
  // probe above misses.
  ASSERT_TRUE(sheet.save(QString::fromStdString((out / "packs.png").string())));
}

}  // namespace
