// Lays out one form with every pack control under the built-in skins and writes a
// picture of it (and of an open side-bar menu) to <build>/look/packs.png.
#include <QPainter>
#include <fstream>

#include "assets/assets.h"
#include "packs/DropFiles.h"
#include "packs/JOV.h"
#include "packs/LMD.h"
#include "packs/Vr.h"
#include "support/PacksFixture.h"
#include "vcl/ExtCtrls.h"

using packs::testing::PacksTest;

namespace {

// Decodes a built-in picture into a bitmap the caller owns. Controls get only its raw pointer, so
// the caller decides how long it lives.
std::unique_ptr<TBitmap> Asset(const char *name) {
  auto b = std::make_unique<TBitmap>();
  const auto &bytes = assets::Bitmap(name);
  b->LoadFromBytes(bytes.data(), bytes.size());
  return b;
}

// Parent and owner are separate here, so a control can sit on the blotter while the form owns it.
template <class T>
T *Put(TWinControl *parent, TComponent *owner, int left, int top, int width, int height) {
  auto *c = new T(owner);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  return c;
}

// No pixel is compared with a stored picture. The test fails on its asserts: the pressed button,
// the icon count, the form width and the saved file.
TEST_F(PacksTest, EveryControlUnderTheBuiltInSkins) {
  TForm *f = form_.get();
  // The positions below are fixed pixels chosen for this client size, so a change here means
  // moving the controls as well.
  f->SetClientWidth(560);
  f->SetClientHeight(330);
  auto background = Asset("skin_background");
  auto buttons = Asset("skin_button");
  const TColor buttonText = 0x0A1E3C, labelText = clYellow;

  // The fill aligns itself to the whole form and stays behind the controls placed after it.
  auto *fill = new TLMDFormFill(f);
  fill->SetFillBitmap(background.get());

  // Category buttons: one radio group, the first pressed by the user.
  const char *captions[] = {"Startup Logo", "Wait Logo", "Wallpaper", "Current"};
  std::vector<TLMD3DShapeLabelButton *> group;
  for (int i = 0; i < 4; ++i) {
    // Rows are 38 apart and 32 high, which leaves gaps of 6.
    auto *b = Put<TLMD3DShapeLabelButton>(f, f, 452, 10 + i * 38, 97, 32);
    b->SetCaption(captions[i]);
    b->SetGroupIndex(1);
    b->SetFaceBitmap(buttons.get());
    b->Font()->SetColor(buttonText);
    b->Font()->SetStyle(TFontStyles{fsBold});
    group.push_back(b);
  }
  // A user click is needed: Click from code would run the handler but leave the button up.
  VclTest::UserClick(group[0]);
  ASSERT_TRUE(group[0]->Pressed());
  const char *commands[] = {"&Options", "Find&&Add", "Save All"};
  for (int i = 0; i < 3; ++i) {
    // Steps of 82 with a width of 76 leave gaps of 6, and the last button ends at 250.
    auto *b = Put<TLMD3DShapeLabelButton>(f, f, 10 + i * 82, 286, 76, 32);
    b->SetCaption(commands[i]);
    b->SetFaceBitmap(buttons.get());
    b->Font()->SetColor(buttonText);
    // Only "Save All" is disabled, so the picture shows both looks.
    b->SetEnabled(i != 2);
  }

  auto *title = Put<TLMDPanelFill>(f, f, 10, 10, 250, 24);
  title->SetCaption("Startup Logo List");
  title->SetFillBitmap(buttons.get());
  title->Font()->SetColor(buttonText);
  title->Font()->SetStyle(TFontStyles{fsBold});
  auto *dropPanel = Put<TLMDPanelFill>(f, f, 10, 40, 250, 40);
  dropPanel->SetFillStyle(lfsBrush);
  // With a clear brush the form's background shows through, leaving the bevel and the caption.
  dropPanel->SetBrushStyle(bsClear);
  dropPanel->SetBevelOuter(bvLowered);
  dropPanel->SetCaption("Drop files here (clear brush)");
  dropPanel->Font()->SetColor(labelText);
  auto *drop = new TDropFileTarget(f);
  drop->SetDragTypes({dtLink});
  drop->Register(dropPanel);

  // Sound panel.
  auto *blotter = Put<TVrBlotter>(f, f, 10, 90, 126, 85);
  // The blotter is the parent, so positions count from its corner and not from the form's.
  auto *left = Put<TVrProgressBar>(blotter, f, 4, 4, 8, 62);
  auto *right = Put<TVrProgressBar>(blotter, f, 114, 4, 8, 62);
  // With a range of 0 to 15, the positions 11 and 8 fill the bars to about 73 and 53 percent.
  left->SetRange(0, 15);
  right->SetRange(0, 15);
  left->SetPosition(11);
  right->SetPosition(8);
  // The 10 x 10 size is a placeholder, as the label sizes itself to its caption.
  auto *led = Put<TLMDLEDLabel>(blotter, f, 22, 12, 10, 10);
  led->SetSegmentSize(6, 6);
  led->SetCaption("01:27");
  const char *glyphs[] = {"led_previous", "led_play", "led_stop", "led_next"};
  for (int i = 0; i < 4; ++i) {
    // The buttons start at 17, 41, 65 and 89. The last one ends at 111, just short of the right
    // bar at 114.
    auto *b = Put<TLMD3DShapeLabelButton>(blotter, f, 17 + i * 24, 58, 22, 22);
    // This bitmap is gone at the end of each pass, long before the form is painted, so the button
    // must hold a copy of it.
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
  // 60 of 100 lights 12 of the 20 bars.
  progress->SetUserValue(60);

  auto *credits = Put<TLMDScrollText>(f, f, 145, 90, 115, 106);
  for (const char *line : {"Kestrove Vendrasil 2000", "", "Design and code:", "the Kestrove team", "", "Thanks for using it!"})
    credits->Lines()->Add(line);
  credits->SetSteps(600);
  // Scrolling must be on before the loop, because the timer doesn't fire while it is off. 200 of
  // 600 steps is a third of a cycle, so the still picture catches the text on its way up.
  credits->SetActive(true);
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
    // The names run from tray1 to tray5. The temporary string lives until the call returns, so its
    // pointer stays valid for the lookup.
    auto pic = Asset(("tray" + std::to_string(i + 1)).c_str());
    t->SetPicture(pic.get());
    t->SetGroupIndex(2);
    t->SetShapeColor(clSilver);
    trays.push_back(t);
  }
  // Group 2 is separate from the category buttons' group 1, so the first of those stays pressed.
  trays[2]->SetPressed(true);
  std::filesystem::create_directories(c_ / "Kestrove");
  // This is plain text and holds no icon, so the one counted below must come from the .ico file of
  // the same name.
  std::ofstream(c_ / "Kestrove" / "Tessivar.exe") << "host program";
  const auto &ico = assets::Icon("tessivar");
  // Both streams are temporaries that close at the end of their statement, so the files are
  // complete before the combo reads them.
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
  // The "-" entry becomes a divider line.
  for (const char *c : {"Set Item As Startup Logo", "Delete From List", "View Item", "Set File Directory", "-",
                        "Clear All Items", "Check Items", "Save Items"}) {
    auto *item = new TJOVMenuItem(f);
    item->SetCaption(c);
    menu->Items()->Add(item);
  }

  f->Show();
  QImage form = f->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(form.width(), 560);

  // Each item measures only itself, so a first pass finds the widest one and the second draws all
  // of them at that width.
  int menuWidth = 0;
  {
    TCanvas measure;
    for (int i = 0; i < menu->Items()->Count(); ++i) {
      int w = 0, h = 0;
      menu->MeasureItem(menu->Items()->Items(i), &measure, w, h);
      menuWidth = std::max(menuWidth, w);
    }
  }
  // One extra pixel on each side stays black and forms a frame, which is why drawing starts at
  // 1,1.
  QImage open(menuWidth + 2, menu->MenuHeight() + 2, QImage::Format_RGB32);
  open.fill(Qt::black);
  {
    TCanvas canvas(&open);
    int y = 1;
    for (int i = 0; i < menu->Items()->Count(); ++i) {
      int w = 0, h = 0;
      menu->MeasureItem(menu->Items()->Items(i), &canvas, w, h);
      // Index 2, "View Item", is drawn as the selected one.
      menu->DrawItem(menu->Items()->Items(i), &canvas, Rect(1, y, menuWidth + 1, y + h), i == 2);
      y += h;
    }
    // Painting must end before the image is copied onto the sheet.
    canvas.EndPainting();
  }

  // The 30 extra pixels are three margins of 10: left, between the pictures and right.
  QImage sheet(form.width() + open.width() + 30, std::max(form.height(), open.height()) + 20, QImage::Format_RGB32);
  sheet.fill(QColor(70, 70, 80));
  {
    // The inner block ends the painter before the sheet is saved.
    QPainter p(&sheet);
    p.drawImage(10, 10, form);
    p.drawImage(form.width() + 20, 10, open);
  }
  std::filesystem::path out = std::filesystem::path(W9X_BUILD_DIR) / "look";
  std::filesystem::create_directories(out);
  ASSERT_TRUE(sheet.save(QString::fromStdString((out / "packs.png").string())));
}

}  // namespace
