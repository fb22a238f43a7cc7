// Pictures of the options dialog's five pages and of the About box with its credits part-way,
// probed where each page must show its settings, and written to <build>/look/ for a person to
// look at.
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <filesystem>
#include <functional>

#include "assets/assets.h"

#include "frontend/PLR.h"
#include "frontend/Unit1.h"
#include "frontend/Unit4.h"
#include "frontend/options.h"
#include "support/tessivar_fixture.h"
#include "testing/pixels.h"
#include "vcl/Testing.h"
#include "vcl/qt/Controls.h"
#include "vcl/qt/Graphics.h"
#include "win/windows.h"

namespace {

std::filesystem::path LookDir() {
  std::filesystem::path out = std::filesystem::path(W9X_BUILD_DIR) / "look";
  std::filesystem::create_directories(out);
  return out;
}

QImage Grab(TCustomForm *form) { return vcl::qt::WidgetOf(form)->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// How many pixels of the picture differ from its top-left one: a blank picture has none.
int Varied(const QImage &image) {
  int n = 0;
  QRgb first = image.pixel(0, 0);
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2)
      n += image.pixel(x, y) != first;
  return n;
}

// Where a control lies on its form's picture.
QRect On(TCustomForm *form, TControl *c) {
  return QRect(vcl::qt::WidgetOf(c)->mapTo(vcl::qt::WidgetOf(form), QPoint(0, 0)), QSize(c->Width(), c->Height()));
}

// The average colour of a picture, or of part of one.
QColor Mean(const QImage &image, QRect box = {}) {
  if (box.isNull()) box = image.rect();
  long long r = 0, g = 0, b = 0, n = 0;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x, ++n) {
      const QColor c = image.pixelColor(x, y);
      r += c.red(), g += c.green(), b += c.blue();
    }
  return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

QImage Skin(const char *name) {
  TBitmap b;
  const auto &bytes = assets::Bitmap(name);
  b.LoadFromBytes(bytes.data(), bytes.size());
  return b.ToImage().convertToFormat(QImage::Format_RGB32);
}

class DialogsLookTest : public TessivarFixture {};

TEST_F(DialogsLookTest, OptionsPages) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "software\\Kestrove", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  const char other[] = "C:\\Program Files\\Kestrove\\Sketch\\Sketch.exe";
  RegSetValueExA(key, "Kestrove Sketch", 0, REG_SZ, reinterpret_cast<const BYTE *>(other), sizeof other);
  RegCloseKey(key);
  SetProfile(ConfigIni(), "TrayIcon", "Enabled", "true");
  SetProfile(ConfigIni(), "Trayicon", "Name", "2");
  for (auto [k, v] : {std::pair{"Startup", "14"}, {"Wait", "3"}, {"Shutdown", "2"}, {"Wallpaper", "41"},
                      {"IE5", "5"}, {"Screensaver", "9"}, {"Startsound", "7"}})
    SetProfile(ConfigIni(), "numberRandomized", k, v);
  SetProfile(ConfigIni(), "Colors", "Background", "65535");
  SetProfile(ConfigIni(), "Colors", "buttons", "3947580");
  StartUp();
  Main->Options->Click();
  VclTest::ActivateForm(Options1);

  TOptions1 *o = Options1;
  const QColor black(0, 0, 0), highlight = vcl::qt::ToQColor(clHighlight);
  struct Shot {
    const char *page;
    const char *file;
    std::function<void(const QImage &)> probe;  // what the page must show
  };
  const Shot shots[] = {
      {"General", "options-general.png",
       [&](const QImage &image) {
         EXPECT_GT(pixels::CountOf(image, On(o, o->Runappbutton), QColor(0, 0, 255), 80), 20) << "the blue program name";
         // The check box's square: 13 x 13 with a two-pixel frame, centred on the 17 pixel high control.
         const QRect box = On(o, o->showpreview), inside(box.left() + 2, box.top() + 4, 9, 9);
         EXPECT_GT(pixels::CountOf(image, inside, black), 8) << "the preview box is checked";
       }},
      {"Skins", "options-skins.png",
       [&](const QImage &image) {
         // Each skin button shows its skin: the dark wood, the golden weave.
         EXPECT_TRUE(pixels::Near(Mean(image, On(o, o->imagebutton1).adjusted(4, 4, -4, -4)), Mean(Skin("skin_background")), 24));
         EXPECT_TRUE(pixels::Near(Mean(image, On(o, o->Imagebutton2).adjusted(4, 4, -4, -4)), Mean(Skin("skin_button")), 24));
       }},
      {"Colors", "options-colors.png",
       [&](const QImage &image) {
         const QPoint label = On(o, o->Colorbutton1).center(), buttons = On(o, o->Colorbutton2).center();
         EXPECT_TRUE(pixels::PixelIs(image, label.x(), label.y(), QColor(255, 255, 0))) << "label colour 65535";
         EXPECT_TRUE(pixels::PixelIs(image, buttons.x(), buttons.y(), QColor(0x3C, 0x3C, 0x3C))) << "buttons colour 3947580";
       }},
      {"Auto Run", "options-autorun.png",
       [&](const QImage &image) {
         // Tray design 2 is the chosen one: only its flat button shows a sunk frame, dark along the top.
         for (TLMDShapeLabelButton *tray : {o->Traybutton1, o->Traybutton2, o->Traybutton3}) {
           const QPoint corner = On(o, tray).topLeft() + QPoint(1, 0);
           EXPECT_TRUE(pixels::PixelIs(image, corner.x(), corner.y(),
                                       vcl::qt::ToQColor(tray == o->Traybutton2 ? clBtnShadow : clBtnFace)))
               << tray->Name();
         }
       }},
      {"Info", "options-info.png",
       [&](const QImage &image) {
         EXPECT_GT(pixels::CountOf(image, On(o, o->numberlabel1), black, 80), 20) << "14 StartUp Logos";
         EXPECT_GT(pixels::CountOf(image, On(o, o->numberlabel7), black, 80), 20) << "7 Start Sounds";
       }}};
  TTreeNodes *items = o->TreeView1->Items();
  int lastSelectedTop = -1;
  for (const Shot &shot : shots) {
    SCOPED_TRACE(shot.page);
    for (int i = 0; i < items->Count(); ++i)
      if (items->Item(i)->Text() == shot.page)
        VclTest::UserSelectNode(o->TreeView1, items->Item(i));
    ASSERT_EQ(o->Notebook->ActivePage(), shot.page);
    QImage image = Grab(o);
    EXPECT_EQ(image.width(), o->ClientWidth());
    EXPECT_EQ(image.height(), o->ClientHeight());
    EXPECT_TRUE(image.save(QString::fromStdString((LookDir() / shot.file).string())));
    shot.probe(image);
    // The tree highlights the page's node, each one further down than the one before.
    const QRect tree = On(o, o->TreeView1);
    int top = -1;
    for (int y = tree.top(); y <= tree.bottom() && top < 0; ++y)
      if (pixels::CountOf(image, QRect(tree.left(), y, tree.width(), 1), highlight) > 10) top = y;
    EXPECT_GT(top, lastSelectedTop);
    lastSelectedTop = top;
  }
}

TEST_F(DialogsLookTest, AboutBoxWithItsCreditsPartWay) {
  StartUp();
  Main->About->Click();
  VclTest::ActivateForm(Form4);
  // The first lines have risen into the middle of the credits box.
  for (int i = 0; i < 200; ++i)
    Form4->LMDScrollText1->Timer()->Fire();
  int top = Form4->LMDScrollText1->TextTop();
  EXPECT_GT(top, 0);
  EXPECT_LT(top, Form4->LMDScrollText1->Height());
  QImage image = Grab(Form4);
  EXPECT_EQ(image.width(), Form4->ClientWidth());
  EXPECT_GT(Varied(image), image.width() * image.height() / 16);
  // The credits box: black above the first line, white text from it on.
  const QRect credits = On(Form4, Form4->LMDScrollText1);
  const QRect above(credits.left(), credits.top(), credits.width(), top);
  EXPECT_EQ(pixels::CountOf(image, above, QColor(0, 0, 0)), above.width() * above.height());
  EXPECT_GT(pixels::CountOf(image, QRect(credits.left(), credits.top() + top, credits.width(), 16), QColor(255, 255, 255), 80),
            30);
  // The update line's bold red caption, and the stretched wood behind the form.
  EXPECT_GT(pixels::CountOf(image, On(Form4, Form4->Label1), QColor(255, 0, 0), 80), 30);
  const QImage wood = Skin("skin_background");
  for (QPoint at : {QPoint(3, 380), QPoint(344, 230), QPoint(20, 150)})
    EXPECT_TRUE(pixels::PixelIs(image, at.x(), at.y(), pixels::StretchAt(wood, at.x(), at.y(), 348, 394)));
  EXPECT_TRUE(image.save(QString::fromStdString((LookDir() / "about.png").string())));
}

}  // namespace
