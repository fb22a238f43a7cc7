// The viewer: stepping through the main list, fitting, panning, backdrop, and the main window's state.
#include <filesystem>
#include <cmath>
#include <string>
#include <vector>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "frontend/PLR.h"
#include "frontend/Unit5.h"
#include "frontend/Unit6.h"
#include "pictures/builders.h"
#include "support/tessivar_fixture.h"
#include "testing/pixels.h"
#include "vcl/Testing.h"
#include "vcl/qt/Controls.h"
#include "win/windows.h"

using namespace pictures;

namespace {

// The client area of the viewer's frame, inside its one-pixel border.
const TRect kFrame = Bounds(1, 1, 535, 439);

// Runs the viewer over a main list of pictures made on the spot. The tests give each picture its
// own size, so width and size labels are enough to tell which one is shown.
class ViewerTest : public TessivarFixture {
protected:
  // The program is already started when a test body begins, so settings read during start-up
  // cannot be prepared there.
  void SetUp() override {
    TessivarFixture::SetUp();
    CreateDirectoryA("C:\\PICS", nullptr);
    StartUp();
  }

  std::string Picture(const std::string &name, int width, int height) {
    std::string path = "C:\\PICS\\" + name;
    WriteFile(path, Bmp24(width, height, [](int x, int y) { return Quadrant(x, y, 8, 8); }));
    return path;
  }

  // The category is switched first, since the click loads that category's own entries, which are
  // then replaced.
  void ShowList(TCategory category, const std::vector<std::string> &entries) {
    VclTest::UserClick(Main->CategoryButton(category));
    Main->MainList->Items()->Clear();
    for (const auto &e : entries) Main->MainList->Items()->Add(e);
  }

  // Opens the viewer on entry index of the main list, as "View Item" does.
  void Open(int index) {
    Main->MainList->SetItemIndex(index);
    VclTest::UserChooseMenuItem(Main->VieworPlayFile);
    // A failed ASSERT leaves only this helper; the calling test goes on and may then report
    // further failures that come from the viewer not being open.
    ASSERT_TRUE(Form6->Visible());
  }

  // Asks the loaded picture itself, while Size reads the labels. The two are kept apart because
  // they can differ: theme steps change the picture and leave the labels alone.
  int ShownWidth() const { return Form6->Image1->Picture()->Width(); }
  std::string Size() const { return Form6->Label5->Caption() + "x" + Form6->Label4->Caption(); }

  // Positions are relative to the image, which itself moves during a drag. The same x and y can
  // therefore lead to different places, depending on where the image was before.
  void Drag(int x, int y) {
    VclTest::UserMouseDown(Form6->Image1, mbLeft, {}, 0, 0);
    VclTest::UserMouseMove(Form6->Image1, {ssLeft}, x, y);
    VclTest::UserMouseUp(Form6->Image1, mbLeft, {}, x, y);
  }
};

TEST_F(ViewerTest, PreviousAndNextWrapAround) {
  ShowList(catWallpaper, {Picture("A.bmp", 10, 11), Picture("B.bmp", 20, 21), Picture("C.bmp", 30, 31)});
  Open(0);
  // Back from index 0 goes to the last entry, index 2, and the next step forward returns to 0.
  VclTest::UserClick(Form6->Speedbutton2);
  EXPECT_EQ(Form6->ViewIndex, 2);
  EXPECT_EQ(ShownWidth(), 30);
  EXPECT_EQ(Size(), "30x31");
  VclTest::UserClick(Form6->speedbutton3);
  EXPECT_EQ(Form6->ViewIndex, 0);
  EXPECT_EQ(Size(), "10x11");
  VclTest::UserClick(Form6->speedbutton3);
  EXPECT_EQ(Form6->ViewIndex, 1);
  EXPECT_EQ(Size(), "20x21");
}

TEST_F(ViewerTest, AnIndexLeftFromALongerListIsOnlyWrappedByNext) {
  ShowList(catWallpaper, {Picture("A.bmp", 10, 11), Picture("B.bmp", 20, 21), Picture("C.bmp", 30, 31)});
  Open(1);
  // Far beyond the three entries. Back just subtracts one and finds no entry at 6, so B stays on
  // show; forward sees that the end is passed and starts again at 0.
  Form6->ViewIndex = 7;
  VclTest::UserClick(Form6->Speedbutton2);
  EXPECT_EQ(Form6->ViewIndex, 6) << "no wrap below the top; the failed step is silent";
  EXPECT_EQ(Size(), "20x21");
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
  Form6->ViewIndex = 7;
  VclTest::UserClick(Form6->speedbutton3);
  EXPECT_EQ(Form6->ViewIndex, 0);
  EXPECT_EQ(Size(), "10x11");
}

TEST_F(ViewerTest, AnEmptyListOnlyPutsThePictureBack) {
  ShowList(catWallpaper, {Picture("A.bmp", 10, 11)});
  Open(0);
  Main->MainList->Items()->Clear();
  VclTest::UserClick(Form6->CheckBox1);  // natural size, so the place can be seen
  Form6->Image1->SetLeft(40);
  VclTest::UserClick(Form6->Speedbutton2);
  // With no entries the last index is 0 - 1 = -1. The forward step then counts up to 0, and as
  // nothing can be loaded the labels keep the old size.
  EXPECT_EQ(Form6->ViewIndex, -1);
  EXPECT_EQ(Form6->Image1->Left(), 1);
  EXPECT_EQ(Form6->Image1->Top(), 1);
  VclTest::UserClick(Form6->speedbutton3);
  EXPECT_EQ(Form6->ViewIndex, 0);
  EXPECT_EQ(Size(), "10x11");
}

TEST_F(ViewerTest, ABitmapWithAnotherExtensionLoadsAsTheShownKindAndNoPictureKeepsTheLast) {
  std::string logo = "C:\\PICS\\LOGO.sys";
  WriteFile(logo, Bmp24(32, 40, [](int, int) { return Rgb{1, 2, 3}; }));
  WriteText("C:\\PICS\\NOTES.jpg", "no picture");
  ShowList(catStartupLogo, {Picture("A.bmp", 10, 11), logo, "C:\\PICS\\NOTES.jpg"});
  Open(0);
  VclTest::UserClick(Form6->CheckBox1);  // natural size: the control follows the picture read in place
  VclTest::UserClick(Form6->speedbutton3);
  EXPECT_EQ(ShownWidth(), 32);
  EXPECT_EQ(Size(), "32x40");
  EXPECT_EQ(Form6->Image1->BoundsRect(), Bounds(1, 1, 32, 40));
  VclTest::UserClick(Form6->speedbutton3);
  EXPECT_EQ(ShownWidth(), 32) << "the previous picture stays";
  EXPECT_EQ(Size(), "32x40");
  // The index moves on even though the file could not be loaded, so the next step starts from here
  // and not from the picture still shown.
  EXPECT_EQ(Form6->ViewIndex, 2);
}

TEST_F(ViewerTest, ThemeStepsShowTheWallpaperAndKeepTheSizeLabels) {
  CreateDirectoryA("C:\\Themes", nullptr);
  CreateDirectoryA("C:\\Themes\\Pics", nullptr);
  // "%ThemeDir%" is ten characters long, and what follows it is the path inside the theme's
  // folder: "Pics\Clouds.bmp". The value "short" has only five characters and so holds no such
  // path.
  SetProfile("C:\\Themes\\Sky.theme", "Control Panel\\Desktop", "Wallpaper", "%ThemeDir%Pics\\Clouds.bmp");
  SetProfile("C:\\Themes\\Sea.theme", "Control Panel\\Desktop", "Wallpaper", "short");
  // Placed beside the theme and not in Pics, so the first step has to fall back from the
  // sub-folder to the bare file name. It is 14 wide and the later one in Pics is 15, which shows
  // which file was taken.
  WriteFile("C:\\Themes\\Clouds.bmp", Bmp24(14, 6, [](int, int) { return Rgb{7, 7, 7}; }));
  // Opens the viewer on an ordinary picture, which sets the labels to 10x11. They must still say
  // so after the theme steps.
  Main->View(Picture("A.bmp", 10, 11));
  VclTest::UserClick(Main->Image1);
  ShowList(catTheme, {"C:\\Themes\\Sky.theme", "C:\\Themes\\Sea.theme"});
  // The last of the two entries, so one step forward wraps round to Sky at index 0.
  Form6->ViewIndex = 1;
  VclTest::UserClick(Form6->speedbutton3);
  EXPECT_EQ(Form6->ThemeWallRest, "Pics\\Clouds.bmp");
  EXPECT_EQ(Form6->ThemeDir, "C:\\Themes\\");
  EXPECT_EQ(ShownWidth(), 14) << "the file name in the theme folder";
  EXPECT_EQ(Size(), "10x11");
  ASSERT_NE(Main->ThemeIni, nullptr);
  EXPECT_EQ(Main->ThemeIni->FileName(), "C:\\Themes\\Sky.theme");

  WriteFile("C:\\Themes\\Pics\\Clouds.bmp", Bmp24(15, 6, [](int, int) { return Rgb{8, 8, 8}; }));
  VclTest::UserClick(Form6->speedbutton3);  // Sea: a value of ten characters or fewer loads nothing
  EXPECT_EQ(Form6->ThemeWallRest, "");
  EXPECT_EQ(ShownWidth(), 14);
  VclTest::UserClick(Form6->speedbutton3);
  EXPECT_EQ(ShownWidth(), 15) << "the sub-folder when the file is there";
}

TEST_F(ViewerTest, StretchAndCentreExcludeEachOther) {
  ShowList(catWallpaper, {Picture("BIG.bmp", 200, 100)});
  Open(0);
  TImage *image = Form6->Image1;
  EXPECT_TRUE(Form6->CheckBox1->Checked());
  EXPECT_EQ(image->Align(), alClient);
  EXPECT_TRUE(image->Stretch());
  EXPECT_EQ(image->Width(), 535);

  // Ticking one box has to untick the other. Both may be off, but never both on.
  VclTest::UserClick(Form6->CheckBox2);  // centre while stretched
  EXPECT_FALSE(Form6->CheckBox1->Checked());
  EXPECT_TRUE(Form6->CheckBox2->Checked());
  EXPECT_FALSE(image->Stretch());
  EXPECT_TRUE(image->Center());
  EXPECT_EQ(image->Align(), alClient);
  image->SetLeft(60);  // an aligned control moved by code goes back
  EXPECT_EQ(image->BoundsRect(), kFrame);
  // The picture keeps its own size, with the spare room halved in whole pixels: (535 - 200) / 2 =
  // 167 and (439 - 100) / 2 = 169.
  EXPECT_EQ(image->DestRect(), Bounds((535 - 200) / 2, (439 - 100) / 2, 200, 100));

  VclTest::UserClick(Form6->CheckBox1);  // stretch while centred
  EXPECT_FALSE(Form6->CheckBox2->Checked());
  EXPECT_FALSE(image->Center());
  EXPECT_TRUE(image->Stretch());
  EXPECT_EQ(image->DestRect(), Bounds(0, 0, 535, 439));

  VclTest::UserClick(Form6->CheckBox1);  // both off: natural size at (1, 1)
  EXPECT_EQ(image->Align(), alNone);
  EXPECT_EQ(image->BoundsRect(), Bounds(1, 1, 200, 100));
}

TEST_F(ViewerTest, OnlyAPictureAtNaturalSizePansWithinTheFrame) {
  ShowList(catWallpaper, {Picture("HUGE.bmp", 800, 600), Picture("SMALL.bmp", 300, 200)});
  Open(0);
  TImage *image = Form6->Image1;
  // While stretched the image is aligned to the frame, so the drag has no lasting effect.
  Drag(100, 100);  // stretched: the frame puts it back
  EXPECT_EQ(image->BoundsRect(), kFrame);

  VclTest::UserClick(Form6->CheckBox1);
  ASSERT_EQ(image->BoundsRect(), Bounds(1, 1, 800, 600));
  struct Case {
    int x, y, left, top;
  } cases[] = {
      {300, 250, -99, -49},    // centre under the pointer
      {800, 700, 1, 1},        // an edge pushed beyond 8 goes back to 1
      {20, 20, -270, -166},    // dragged too far: 537 - 800 - 7 and 441 - 600 - 7
      {410, 310, -260, -156},  // within the limits
  };
  // Each drag starts where the one before it ended, so the order of the cases matters. The new
  // left is the old left + x - 400, half the width, and the top uses 300 likewise. From (1, 1) the
  // first gives 1 + 300 - 400 = -99. The third starts at 1 again, would reach -379 and is held at
  // -270; the fourth gives -270 + 410 - 400 = -260.
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    Drag(c.x, c.y);
    EXPECT_EQ(image->Left(), c.left);
    EXPECT_EQ(image->Top(), c.top);
  }
  VclTest::UserMouseMove(image, {}, 0, 0);
  EXPECT_EQ(image->Left(), -260) << "no drag without a button down";

  VclTest::UserClick(Form6->speedbutton3);
  // Stepping to another picture also drops the panned position.
  EXPECT_EQ(image->BoundsRect(), Bounds(1, 1, 300, 200));
  // At 300 x 200 the picture fits inside the 535 x 439 frame, so there is nothing to pan to.
  Drag(290, 10);
  EXPECT_EQ(image->BoundsRect(), Bounds(1, 1, 300, 200)) << "a small picture does not move";
}

TEST_F(ViewerTest, BackdropTransparencyAndTheMainWindow) {
  ShowList(catWallpaper, {Picture("A.bmp", 10, 11)});
  Open(0);
  VclTest::ActivateForm(Form6);
  EXPECT_FALSE(Main->Enabled());
  EXPECT_FALSE(Form6->Dragging);
  VclTest::UserClick(Form6->WhiteRadio);
  EXPECT_EQ(Form6->Panel1->Color(), clWhite);
  VclTest::UserClick(Form6->BlackRadio);
  EXPECT_EQ(Form6->Panel1->Color(), clBlack);
  VclTest::UserClick(Form6->CheckBox3);
  EXPECT_TRUE(Form6->Image1->Transparent());
  // The setting has to reach the loaded graphic as well as the control.
  EXPECT_TRUE(Form6->Image1->Picture()->Graphic()->Transparent());
  VclTest::UserClick(Form6->CheckBox3);
  EXPECT_FALSE(Form6->Image1->Transparent());
  Form6->Close();
  EXPECT_TRUE(Main->Enabled()) << "the close box enables the main window";
  EXPECT_FALSE(Form6->Visible());

  // Opened a second time because there are two ways out, the close box and the viewer's own
  // button. Each must enable the main window again, or it would stay unusable.
  Open(0);
  VclTest::ActivateForm(Form6);
  EXPECT_FALSE(Main->Enabled());
  VclTest::UserClick(Form6->Speedbutton1);
  EXPECT_TRUE(Main->Enabled());
  EXPECT_FALSE(Form6->Visible());
}

TEST_F(ViewerTest, ViewAnimationPlaysTheShownStartupLogoOrTheInstalledOne) {
  // The last argument is the only difference between the logos. Only L2 carries 40, so a first
  // animated colour of 40 proves that the shown entry is played and not the first of the list or
  // the installed logo.
  auto logo = [](uint32_t important) {
    std::vector<Rgb> palette(256, Rgb{0, 0, 0});
    return Bmp8(320, 400, palette, [](int x, int) { return uint8_t(x % 256); }, 256, important);
  };
  WriteFile("C:\\PICS\\L0.sys", logo(0));
  WriteFile("C:\\PICS\\L1.sys", logo(0));
  WriteFile("C:\\PICS\\L2.sys", logo(40));
  WriteFile("c:\\Logo.sys", logo(0));
  ShowList(catStartupLogo, {"C:\\PICS\\L0.sys", "C:\\PICS\\L1.sys", "C:\\PICS\\L2.sys"});
  Open(2);
  VclTest::UserClick(Form6->Speedbutton4);
  EXPECT_TRUE(Form5->Visible());
  EXPECT_EQ(Form5->FirstAnimated, 40);
  EXPECT_FALSE(Form5->Label1->Visible());
  Form5->Close();

  VclTest::UserClick(Main->Speedbutton2);  // another category button is the pressed one
  VclTest::UserClick(Form6->Speedbutton4);
  EXPECT_EQ(Form5->FirstAnimated, 0) << "c:\\Logo.sys";
  EXPECT_TRUE(Form5->Label1->Visible());
  Form5->Close();

  DeleteFileA("c:\\Logo.sys");
  // Boxes asked earlier are dropped, so the count of one below belongs to this click alone.
  VclTest::ClearAsked();
  VclTest::UserClick(Form6->Speedbutton4);
  ASSERT_EQ(VclTest::AskedBoxes().size(), 1u);
  EXPECT_EQ(VclTest::AskedBoxes()[0].Text.rfind("Cannot open file", 0), 0u) << VclTest::AskedBoxes()[0].Text;
  EXPECT_FALSE(Form5->Visible());
}

TEST_F(ViewerTest, LookOfTheViewerStretchedAndAtNaturalSize) {
  // A picture computed from its coordinates, so the expected colour of any spot can be worked out
  // again without reading the file. Over 800 x 600 each channel stays below 256, so the narrowing
  // to bytes loses nothing.
  auto hills = [](int x, int y) {
    bool hill = y > 330 + int(60 * std::sin(x / 90.0));
    return hill ? Rgb{uint8_t(40 + y / 10), uint8_t(120 + x / 10), 50} : Rgb{uint8_t(90 + y / 5), uint8_t(150 + y / 6), 230};
  };
  std::string photo = "C:\\PICS\\HILLS.bmp";
  WriteFile(photo, Bmp24(800, 600, hills));
  ShowList(catWallpaper, {photo});
  Open(0);
  const std::filesystem::path out = std::filesystem::path(W9X_BUILD_DIR) / "look";
  std::filesystem::create_directories(out);
  // Grabs the viewer window, leaves the image in the build folder to be looked at, and returns it
  // for the pixel checks.
  auto save = [&](const char *name) {
    QImage image = vcl::qt::WidgetOf(Form6)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(image.save(QString::fromStdString((out / name).string())));
    return image;
  };
  // What the frame shows at (x, y) of its inside, which starts at (9, 9) of the window.
  auto expectShown = [&](const QImage &image, int x, int y, int sourceX, int sourceY, int tolerance) {
    const Rgb want = hills(sourceX, sourceY);
    EXPECT_TRUE(pixels::PixelIs(image, 9 + x, 9 + y, QColor(want.r, want.g, want.b), tolerance));
  };
  {
    SCOPED_TRACE("stretched: the whole photo over the 535 x 439 frame");
    QImage image = save("viewer-stretched.png");
    // Each frame position is scaled back to the photo in whole numbers: (20, 20) becomes (20 * 800
    // / 535, 20 * 600 / 439) = (29, 27). The tolerance of 2 allows for the rounding of the
    // scaling.
    for (QPoint at : {QPoint(20, 20), QPoint(500, 30), QPoint(100, 400), QPoint(520, 420), QPoint(260, 150)})
      expectShown(image, at.x(), at.y(), at.x() * 800 / 535, at.y() * 600 / 439, 2);
  }
  VclTest::UserClick(Form6->CheckBox1);
  Drag(300, 250);
  {
    // At natural size from (1, 1) of the frame, a drag to (300, 250) puts the photo's middle
    // under the pointer: it moves to (1 + 300 - 400, 1 + 250 - 300), and the inside, which starts
    // at (1, 1), shows the photo from (100, 50).
    SCOPED_TRACE("natural size, dragged");
    QImage image = save("viewer-natural-size.png");
    // Nothing is scaled here, so the colours must match exactly. The last point is the frame's far
    // inside corner and shows photo pixel (634, 488).
    for (QPoint at : {QPoint(0, 0), QPoint(100, 50), QPoint(400, 400), QPoint(534, 438), QPoint(250, 300)})
      expectShown(image, at.x(), at.y(), at.x() + 100, at.y() + 50, 0);
  }
}

}  // namespace
