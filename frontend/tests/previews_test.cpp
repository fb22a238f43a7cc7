// The preview area: pictures on and off, theme wallpapers, screen-saver previews, handing items to the viewer.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "common/KillProcessByExe.h"

#include "frontend/PLR.h"
#include "frontend/Unit1.h"
#include "frontend/Unit6.h"
#include "pictures/builders.h"
#include "support/tessivar_fixture.h"
#include "testing/pixels.h"
#include "vcl/SysUtils.h"
#include "vcl/Testing.h"
#include "vcl/qt/Controls.h"
#include "win/tlhelp32.h"
#include "testing/sounds.h"
#include "win/windows.h"

using namespace pictures;

namespace {

class PreviewsTest : public TessivarFixture {
protected:
  void SetUp() override {
    TessivarFixture::SetUp();
    CreateDirectoryA("C:\\PICS", nullptr);
    WriteFile("C:\\PICS\\WIDE.bmp", Bmp24(40, 30, [](int x, int y) { return Quadrant(x, y, 40, 30); }));
    StartUp();
  }

  // Puts entries into the current category's visible list and selects one.
  void ShowList(TCategory category, const std::vector<std::string> &entries, int index) {
    VclTest::UserClick(Main->CategoryButton(category));
    Main->MainList->Items()->Clear();
    for (const auto &e : entries) Main->MainList->Items()->Add(e);
    Main->MainList->SetItemIndex(index);
  }

  int PreviewWidth() const { return Main->Image1->Picture()->Width(); }

  // Running machine processes: (program path, host command line with blanks between arguments).
  static std::vector<std::pair<std::string, std::string>> Running(const std::string &nameEnd) {
    std::vector<std::pair<std::string, std::string>> out;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 e{};
    e.dwSize = sizeof e;
    for (BOOL ok = Process32First(snap, &e); ok; ok = Process32Next(snap, &e)) {
      std::string exe = e.szExeFile;
      if (exe.size() < nameEnd.size() || UpperCase(exe.substr(exe.size() - nameEnd.size())) != nameEnd) continue;
      std::ifstream in("/proc/" + std::to_string(e.th32ProcessID) + "/cmdline", std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      std::string cmd = text.str();
      for (char &c : cmd)
        if (c == '\0') c = ' ';
      out.emplace_back(exe, cmd);
    }
    CloseHandle(snap);
    return out;
  }
};

struct ShowpreviewCase {
  const char *value;  // nullptr: no key
  bool shown;
};

TEST_F(PreviewsTest, OnlyExactFalseSwitchesPreviewsOff) {
  const ShowpreviewCase cases[] = {{nullptr, true}, {"", true},      {"true", true},
                                   {"False", true}, {"FALSE", true}, {"false", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(no key)");
    Main->Image1->Picture()->SetGraphic(nullptr);
    if (c.value)
      SetProfile(ConfigIni(), "General", "Showpreview", c.value);
    else
      WritePrivateProfileStringA("General", "Showpreview", nullptr, ConfigIni().c_str());
    Main->View("C:\\PICS\\WIDE.bmp");
    EXPECT_EQ(Main->Image1->Visible(), c.shown);
    EXPECT_EQ(PreviewWidth(), c.shown ? 40 : 0);
  }
}

TEST_F(PreviewsTest, ViewFallsBackToTheFormatOfTheExtensionAndStaysSilent) {
  WriteFile("C:\\PICS\\PHOTO.jpg", Jpeg(24, 12, [](int x, int y) { return Quadrant(x, y, 24, 12); }));
  Main->View("C:\\PICS\\PHOTO.jpg");
  EXPECT_EQ(PreviewWidth(), 24);
  EXPECT_TRUE(Main->Image1->Stretch());
  // A file that is no picture, and one that is missing, leave a shown bitmap as it was.
  Main->View("C:\\PICS\\WIDE.bmp");
  WriteText("C:\\PICS\\NOTES.jpg", "not a picture");
  Main->View("C:\\PICS\\NOTES.jpg");
  Main->View("C:\\PICS\\MISSING.bmp");
  EXPECT_EQ(PreviewWidth(), 40);
}

struct ThemeCase {
  const char *wallpaper;
  bool inSub;
  bool flat;
  int width;  // of the picture previewed; 0: nothing loaded
};

TEST_F(PreviewsTest, ThemeWallpaperIsLookedForBelowTheThemeFolder) {
  CreateDirectoryA("C:\\THEMES", nullptr);
  CreateDirectoryA("C:\\THEMES\\SUB", nullptr);
  const ThemeCase cases[] = {
      {"%ThemeDir%sub\\pic.bmp", true, true, 11},  // the sub-folder wins when the file is there
      {"%ThemeDir%sub\\pic.bmp", false, true, 7},  // else the bare file name in the theme folder
      {"D:\\Themes\\pic.bmp", false, true, 7},     // ten characters cut off a full path too
      {"C:pic.bmp", false, true, 0},               // ten characters or fewer: the folder itself
      {"", false, true, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.wallpaper);
    DeleteFileA("C:\\THEMES\\SUB\\PIC.BMP");
    DeleteFileA("C:\\THEMES\\PIC.BMP");
    if (c.inSub) WriteFile("C:\\THEMES\\SUB\\PIC.BMP", Bmp24(11, 5, [](int, int) { return Rgb{1, 2, 3}; }));
    if (c.flat) WriteFile("C:\\THEMES\\PIC.BMP", Bmp24(7, 5, [](int, int) { return Rgb{4, 5, 6}; }));
    SetProfile("C:\\THEMES\\Sky.theme", "Control Panel\\Desktop", "Wallpaper", c.wallpaper);
    Main->Image1->Picture()->SetGraphic(nullptr);
    Main->getthemewall("C:\\THEMES\\Sky.theme", "C:\\THEMES\\");
    EXPECT_EQ(PreviewWidth(), c.width);
  }
}

TEST_F(PreviewsTest, BrowserClickPreviewsPicturesAndThemes) {
  ShowList(catWallpaper, {}, -1);
  Main->DriveComboBox1->SetDrive('C');
  Main->DirectoryListBox1->SetDirectory("C:\\PICS");
  Main->FileListBox1->SetMask("*.bmp");
  Main->FileListBox1->Update();
  ASSERT_EQ(Main->FileListBox1->Items()->Count(), 1);
  VclTest::UserSelect(Main->FileListBox1, 0);
  EXPECT_EQ(PreviewWidth(), 40);

  WriteFile("C:\\PICS\\SMALL.bmp", Bmp24(9, 9, [](int, int) { return Rgb{9, 9, 9}; }));
  SetProfile("C:\\PICS\\Sea.theme", "Control Panel\\Desktop", "Wallpaper", "0123456789SMALL.bmp");
  ShowList(catTheme, {}, -1);
  Main->DirectoryListBox1->SetDirectory("C:\\PICS");
  Main->FileListBox1->SetMask("*.theme");
  Main->FileListBox1->Update();
  ASSERT_EQ(Main->FileListBox1->Items()->Count(), 1);
  VclTest::UserSelect(Main->FileListBox1, 0);
  EXPECT_EQ(PreviewWidth(), 9);
}

TEST_F(PreviewsTest, BrowserClickInASoundCategoryPlaysNothingAndMakesTheBrowserTheSource) {
  WriteFile("C:\\PICS\\A.wav", {});
  WriteFile("C:\\PICS\\B.wav", {});
  ShowList(catStartSound, {}, -1);
  Main->DirectoryListBox1->SetDirectory("C:\\PICS");
  Main->FileListBox1->SetMask("*.wav");
  Main->FileListBox1->Update();
  ASSERT_EQ(Main->FileListBox1->Items()->Count(), 2);
  VclTest::UserSelect(Main->FileListBox1, 1);
  EXPECT_EQ(Main->MPEGPlayer1->Tag(), 1);
  EXPECT_EQ(Main->SoundIndex, 1);
  EXPECT_EQ(Main->SoundLast, 1);
}

TEST_F(PreviewsTest, SaverPreviewStartsOncePerSaverAndEndsThePreviousOne) {
  ASSERT_TRUE(Exists(WindowsDir() + "\\SYSTEM\\Drift.scr")) << "setup installs the sample saver";
  // A copy keeps working: the machine library is found from the Windows folder as well.
  ASSERT_TRUE(CopyFileA((WindowsDir() + "\\SYSTEM\\Drift.scr").c_str(),
                        (WindowsDir() + "\\SYSTEM\\Other.scr").c_str(), FALSE));
  ShowList(catScreenSaver, {}, -1);
  Main->DirectoryListBox1->SetDirectory(WindowsDir() + "\\SYSTEM");
  Main->FileListBox1->SetMask("*.scr");
  Main->FileListBox1->Update();
  ASSERT_EQ(Main->FileListBox1->Items()->Count(), 2);
  ASSERT_EQ(Main->FileListBox1->Items()->Strings(0), "Drift.scr");
  std::string handle = std::to_string(reinterpret_cast<std::uintptr_t>(Main->Screensaver->Handle()));

  VclTest::UserSelect(Main->FileListBox1, 0);
  VclTest::UserSelect(Main->FileListBox1, 0);
  EXPECT_EQ(Main->PreviewSaver, "Drift.scr");
  auto drift = Running("DRIFT.SCR");
  ASSERT_EQ(drift.size(), 1u) << "two clicks on the same saver start it once";
  EXPECT_NE(drift[0].second.find(" /p" + handle), std::string::npos) << drift[0].second;

  VclTest::UserSelect(Main->FileListBox1, 1);
  EXPECT_EQ(Main->PreviewSaver, "Other.scr");
  EXPECT_TRUE(Running("DRIFT.SCR").empty()) << "the previous preview is ended";
  ASSERT_EQ(Running("OTHER.SCR").size(), 1u);
  common::KillProcessByExe("Other.scr");
  EXPECT_TRUE(Running("OTHER.SCR").empty());
}

TEST_F(PreviewsTest, ViewItemRunsTheSaverFullScreenAndLeavesThePreviewAlone) {
  Main->PreviewSaver = "Drift.scr";
  std::string saver = WindowsDir() + "\\SYSTEM\\Drift.scr";
  ShowList(catScreenSaver, {saver}, 0);
  VclTest::UserChooseMenuItem(Main->VieworPlayFile);
  auto running = Running("DRIFT.SCR");
  ASSERT_EQ(running.size(), 1u);
  EXPECT_NE(running[0].second.find(" /s"), std::string::npos) << running[0].second;
  EXPECT_EQ(Main->PreviewSaver, "Drift.scr");
  common::KillProcessByExe(saver);
  EXPECT_TRUE(Running("DRIFT.SCR").empty());
}

TEST_F(PreviewsTest, PlayItemPlaysTheEntryAndKeepsTheSource) {
  WriteText("C:\\PICS\\A.wav", w9x::test::MakeWave(8000, 1, 1000));
  ShowList(catExitSound, {"C:\\PICS\\A.wav"}, 0);
  Main->MPEGPlayer1->SetTag(1);
  VclTest::UserChooseMenuItem(Main->VieworPlayFile);
  EXPECT_EQ(Main->MediaPlayer1->FileName(), "C:\\PICS\\A.wav");
  EXPECT_EQ(Main->MPEGPlayer1->Tag(), 1);
  EXPECT_FALSE(Form6->Visible());
}

TEST_F(PreviewsTest, ImageClickOpensTheViewerWithThePreviewAndItsSize) {
  Main->View("C:\\PICS\\WIDE.bmp");
  Form6->ViewIndex = 5;
  Form6->Image1->SetLeft(50);
  VclTest::UserClick(Main->Image1);
  EXPECT_TRUE(Form6->Visible());
  EXPECT_EQ(Form6->Image1->Picture()->Width(), 40);
  EXPECT_EQ(Form6->Image3->Width(), 40);
  EXPECT_EQ(Form6->Image3->Height(), 30);
  EXPECT_EQ(Form6->Label5->Caption(), "40");
  EXPECT_EQ(Form6->Label4->Caption(), "30");
  EXPECT_EQ(Form6->ViewIndex, 5) << "a click on the preview leaves the viewer's index alone";
}

TEST_F(PreviewsTest, ViewItemOpensTheViewerWithTheEntry) {
  WriteFile("C:\\PICS\\TALL.bmp", Bmp24(10, 50, [](int, int) { return Rgb{0, 0, 0}; }));
  ShowList(catWallpaper, {"C:\\PICS\\WIDE.bmp", "C:\\PICS\\TALL.bmp"}, 1);
  VclTest::UserChooseMenuItem(Main->VieworPlayFile);
  EXPECT_EQ(Form6->ViewIndex, 1);
  EXPECT_EQ(PreviewWidth(), 10);
  EXPECT_EQ(Form6->Label5->Caption(), "10");
  EXPECT_EQ(Form6->Label4->Caption(), "50");
}

TEST_F(PreviewsTest, ViewerGetsTheEntryEvenWithPreviewsOff) {
  Main->View("C:\\PICS\\WIDE.bmp");
  SetProfile(ConfigIni(), "General", "Showpreview", "false");
  WriteFile("C:\\PICS\\TALL.bmp", Bmp24(10, 50, [](int, int) { return Rgb{0, 0, 0}; }));
  ShowList(catWallpaper, {"C:\\PICS\\TALL.bmp"}, 0);
  VclTest::UserChooseMenuItem(Main->VieworPlayFile);
  EXPECT_FALSE(Main->Image1->Visible());
  EXPECT_EQ(PreviewWidth(), 40) << "the hidden preview is not loaded";
  EXPECT_EQ(Form6->Image1->Picture()->Width(), 10);
  EXPECT_EQ(Form6->Label4->Caption(), "50");
}

TEST_F(PreviewsTest, ViewItemOfAThemeShowsItsWallpaper) {
  WriteFile("C:\\PICS\\SMALL.bmp", Bmp24(9, 4, [](int, int) { return Rgb{9, 9, 9}; }));
  SetProfile("C:\\PICS\\Sea.theme", "Control Panel\\Desktop", "Wallpaper", "0123456789SMALL.bmp");
  ShowList(catTheme, {"C:\\PICS\\Sea.theme"}, 0);
  VclTest::UserChooseMenuItem(Main->VieworPlayFile);
  EXPECT_EQ(Form6->Image1->Picture()->Width(), 9);
  EXPECT_EQ(Form6->Label4->Caption(), "4");
}

TEST_F(PreviewsTest, ViewItemWithoutSelectionReportsTheListError) {
  ShowList(catWallpaper, {"C:\\PICS\\WIDE.bmp"}, -1);
  VclTest::ClearAsked();
  VclTest::UserChooseMenuItem(Main->VieworPlayFile);
  const auto &shown = VclTest::AskedBoxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown.back().Text, "List index out of bounds (-1)");
  EXPECT_EQ(Form6->ViewIndex, -1);
  EXPECT_FALSE(Form6->Visible());
}

// Pictures of the preview area, probed, and written to build/look for a person to look at.
QImage SaveLook(TControl *control, const char *name) {
  QImage image = vcl::qt::WidgetOf(control)->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const std::filesystem::path out = std::filesystem::path(W9X_BUILD_DIR) / "look";
  std::filesystem::create_directories(out);
  EXPECT_TRUE(image.save(QString::fromStdString((out / name).string())));
  return image;
}

TEST_F(PreviewsTest, LookOfThePreviewWithAPictureAndAThemeWallpaper) {
  auto sunset = [](int x, int y) { return Rgb{uint8_t(255 - y / 2), uint8_t(120 + x / 8), uint8_t(40 + (x * y) % 90)}; };
  WriteFile("C:\\PICS\\SUNSET.jpg", Jpeg(400, 300, sunset));
  ShowList(catWallpaper, {"C:\\PICS\\SUNSET.jpg"}, 0);
  Main->Show();
  Main->View("C:\\PICS\\SUNSET.jpg");
  // The picture stretched over the 120 x 140 inside of the panel's one-pixel frame: red falls
  // from top to bottom, green rises from left to right (the blue's fine pattern is left to JPEG).
  QImage image = SaveLook(Main->Panel4, "preview-picture.png");
  ASSERT_EQ(image.size(), QSize(122, 142));
  for (QPoint at : {QPoint(10, 10), QPoint(110, 10), QPoint(10, 130), QPoint(110, 130), QPoint(60, 70)}) {
    const Rgb want = sunset(at.x() * 400 / 120, at.y() * 300 / 140);
    const QColor got = image.pixelColor(1 + at.x(), 1 + at.y());
    EXPECT_NEAR(got.red(), want.r, 12) << at.x() << "," << at.y();
    EXPECT_NEAR(got.green(), want.g, 12) << at.x() << "," << at.y();
  }

  SetProfile("C:\\PICS\\Sea.theme", "Control Panel\\Desktop", "Wallpaper", "%ThemeDir%WIDE.bmp");
  ShowList(catTheme, {"C:\\PICS\\Sea.theme"}, 0);
  Main->getthemewall("C:\\PICS\\Sea.theme", "C:\\PICS\\");
  // The theme's wallpaper, its four quadrants stretched over the whole preview.
  image = SaveLook(Main->Panel4, "preview-theme-wallpaper.png");
  ASSERT_EQ(image.size(), QSize(122, 142));
  const std::pair<QPoint, QColor> quadrants[] = {{{1 + 30, 1 + 35}, QColor(255, 0, 0)},
                                                 {{1 + 90, 1 + 35}, QColor(0, 255, 0)},
                                                 {{1 + 30, 1 + 105}, QColor(0, 0, 255)},
                                                 {{1 + 90, 1 + 105}, QColor(255, 255, 255)},
                                                 {{1 + 2, 1 + 2}, QColor(255, 0, 0)},
                                                 {{1 + 117, 1 + 137}, QColor(255, 255, 255)}};
  for (const auto &[at, colour] : quadrants) EXPECT_TRUE(pixels::PixelIs(image, at.x(), at.y(), colour));
}

}  // namespace
