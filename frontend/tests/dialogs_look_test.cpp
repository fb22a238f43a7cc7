// Pictures of the options dialog's five pages and of the About box with its credits part-way,
// written to <build>/look/ for a person to look at.
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <filesystem>

#include "frontend/PLR.h"
#include "frontend/Unit1.h"
#include "frontend/Unit4.h"
#include "frontend/options.h"
#include "support/tessivar_fixture.h"
#include "vcl/Testing.h"
#include "vcl/qt/Controls.h"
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

  struct Shot {
    const char *page;
    const char *file;
  };
  const Shot shots[] = {{"General", "options-general.png"}, {"Skins", "options-skins.png"},
                        {"Colors", "options-colors.png"},   {"Auto Run", "options-autorun.png"},
                        {"Info", "options-info.png"}};
  TTreeNodes *items = Options1->TreeView1->Items();
  for (const Shot &shot : shots) {
    SCOPED_TRACE(shot.page);
    for (int i = 0; i < items->Count(); ++i)
      if (items->Item(i)->Text() == shot.page)
        VclTest::UserSelectNode(Options1->TreeView1, items->Item(i));
    ASSERT_EQ(Options1->Notebook->ActivePage(), shot.page);
    QImage image = Grab(Options1);
    EXPECT_EQ(image.width(), Options1->ClientWidth());
    EXPECT_EQ(image.height(), Options1->ClientHeight());
    EXPECT_GT(Varied(image), image.width() * image.height() / 16);
    EXPECT_TRUE(image.save(QString::fromStdString((LookDir() / shot.file).string())));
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
  EXPECT_TRUE(image.save(QString::fromStdString((LookDir() / "about.png").string())));
}

}  // namespace
