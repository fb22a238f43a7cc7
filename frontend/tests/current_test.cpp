// The Current view: what is in place shown on one panel, randomize now on each picture, the viewer
// on any other button, the installed saver's frame and the list's saver panel, restoring the logos.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontend/PLR.h"
#include "frontend/Unit1.h"
#include "frontend/Unit6.h"
#include "pictures/builders.h"
#include "testing/machine_processes.h"
#include "support/tessivar_fixture.h"
#include "vcl/Registry.h"
#include "vcl/System.h"
#include "vcl/Testing.h"
#include "win/windows.h"

using namespace pictures;

namespace {

// Drives the main window through its Current view against a simulated Windows machine and checks
// files, registry values, pictures on screen and running saver processes. InstallCurrent puts
// logos, saver, toolbar bitmap and wallpaper in place; StartUp then creates the application, and a
// click on Speedbutton7 opens the view. From there mouse buttons on the pictures and the saver
// frame randomize, open the viewer or start a saver. Files and settings come before StartUp, while
// work on Main and its stores comes after it. Random draws go through a replaceable source, so
// their outcome can be fixed.
const std::string W = "C:\\WINDOWS";
// Built from W, so it has to stay below it: strings at namespace scope are initialized in the
// order they are written.
const std::string Saver = W + "\\KVZscr.scr";
const char *const ToolbarKey = "\\software\\microsoft\\internet explorer\\toolbar";
const char *const DesktopKey = "\\Control Panel\\Desktop";

// A 320 x 400 logo of one colour, already fit to be a boot logo.
std::vector<uint8_t> Logo(Rgb colour) {
  return Bmp8(320, 400, {colour}, [](int, int) { return uint8_t(0); }, 1);
}

std::vector<uint8_t> Plain(int width, int height, Rgb colour) {
  return Bmp24(width, height, [colour](int, int) { return colour; });
}

// Packs the colour as a TColor, with red in the lowest byte: {0, 120, 0} becomes 120 << 8 =
// 0x7800.
uint32_t ColourOf(Rgb c) { return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16; }

class CurrentTest : public TessivarFixture {
protected:
  // The profile entry is written here, ahead of the StartUp call in each test.
  void SetUp() override {
    TessivarFixture::SetUp();
    CreateDirectoryA("C:\\PICS", nullptr);
    SetProfile(ConfigIni(), "Randomize", "startup", "true");
  }
  // The random source outlives the fixture object, so a fixed draw would carry over into later
  // tests if it were not reset.
  void TearDown() override {
    SetRandomSource({});
    TessivarFixture::TearDown();
  }

  // Everything the view shows, in place.
  void InstallCurrent() {
    WriteFile("c:\\Logo.sys", Logo({200, 0, 0}));
    WriteFile(W + "\\Logow.sys", Logo({0, 200, 0}));
    WriteFile(W + "\\Logos.sys", Logo({0, 0, 200}));
    machine_->InstallProgram(w9x::TestMachine::TestProgram(), Saver);
    WriteFile(W + "\\KVZIE5.bmp", Plain(30, 20, {9, 9, 9}));
    WriteFile(W + "\\KVZWall.bmp", Plain(64, 48, {7, 7, 7}));
    SetUserValue(ToolbarKey, "BackBitmapIE5", W + "\\KVZIE5.bmp");
    SetUserValue(DesktopKey, "Wallpaper", W + "\\KVZWall.bmp");
  }

  // Passing true to OpenKey creates a missing key, so a test can set a value on a fresh machine.
  static void SetUserValue(const std::string &key, const std::string &name, const std::string &value) {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    reg.OpenKey(key, true);
    reg.WriteString(name, value);
  }
  static std::string UserValue(const std::string &key, const std::string &name) {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    reg.OpenKey(key, true);
    return reg.ReadString(name);
  }

  // The text in between is a parameter because the two ways of starting a preview differ by one
  // blank: with handle 1234 the view passes "/p1234", while a newly installed saver gets "/p
  // 1234".
  std::string FrameCommand(const char *between) const {
    return Saver + between + std::to_string(reinterpret_cast<std::uintptr_t>(Main->Panel2->Handle()));
  }

  // Every draw of an index takes the middle one of three (and 0 from an empty list).
  static void DrawMiddle() {
    SetRandomSource([](int range) { return range == 3 ? 1 : 0; });
  }
};

TEST_F(CurrentTest, ShowsWhatIsInPlace) {
  InstallCurrent();
  StartUp();
  // Added behind the back of the store, as an edit that has not been saved when the view opens.
  Main->MainList->Items()->Add("C:\\PICS\\EDITED.BMP");
  VclTest::UserClick(Main->Speedbutton7);

  EXPECT_TRUE(VclTest::AskedBoxes().empty());
  EXPECT_TRUE(Main->Speedbutton7->Pressed());
  EXPECT_EQ(Main->Currentpanel->Top(), 10);
  EXPECT_FALSE(Main->Panel4->Visible());
  EXPECT_FALSE(Form6->Speedbutton4->Visible());
  EXPECT_EQ(Main->FileListBox1->Mask(), "Kestrove.Kestrove");
  EXPECT_EQ(Main->Label37->Caption(), "");
  // The visible list reached its store, unsaved edit included, and stays as it was.
  ASSERT_EQ(Main->KVZlists1->Items()->Count(), 1);
  EXPECT_EQ(Main->KVZlists1->Items()->Strings(0), "C:\\PICS\\EDITED.BMP");
  EXPECT_EQ(Main->MainList->Items()->Count(), 1);

  struct Shown {
    TImage *image;
    int width, height;
    TColor colour;
  };
  // The expected sizes and colours are those InstallCurrent wrote, one picture control for each
  // file.
  for (const Shown &s : {Shown{Main->Image5, 320, 400, TColor(ColourOf({200, 0, 0}))},
                         Shown{Main->Image6, 320, 400, TColor(ColourOf({0, 200, 0}))},
                         Shown{Main->Image7, 320, 400, TColor(ColourOf({0, 0, 200}))},
                         Shown{Main->Image10, 30, 20, TColor(ColourOf({9, 9, 9}))},
                         Shown{Main->Image3, 64, 48, TColor(ColourOf({7, 7, 7}))}}) {
    SCOPED_TRACE(s.image->Name());
    EXPECT_EQ(s.image->Picture()->Width(), s.width);
    EXPECT_EQ(s.image->Picture()->Height(), s.height);
    EXPECT_EQ(s.image->Picture()->Bitmap()->Canvas()->Pixels(1, 1), s.colour);
  }

  // The installed saver previews itself in its frame: "/p" and the handle with no blank.
  auto running = w9x::test::Running(Saver);
  ASSERT_EQ(running.size(), 1u);
  EXPECT_EQ(w9x::test::CommandLine(running[0]), FrameCommand(" /p"));

  // Again: the pictures are read anew and the old preview gives way to one new one.
  VclTest::UserClick(Main->Speedbutton7);
  EXPECT_TRUE(w9x::test::Ends(running[0]));
  auto again = w9x::test::Running(Saver);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_NE(again[0], running[0]);
}

TEST_F(CurrentTest, WithoutAStartUpLogoTheViewStopsAtItsError) {
  InstallCurrent();
  // Removes the first picture the view loads, so everything later in the sequence should stay
  // empty.
  DeleteFileA("c:\\Logo.sys");
  StartUp();
  VclTest::UserClick(Main->Speedbutton7);
  const auto &boxes = VclTest::AskedBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "Cannot open file c:\\logo.sys.");
  EXPECT_EQ(boxes[0].Caption, Application->Title());
  EXPECT_EQ(boxes[0].Icon(), MB_ICONHAND);
  // The steps before it stay done; none after it ran.
  EXPECT_EQ(Main->Currentpanel->Top(), 10);
  // A width of 0 means no picture was loaded. The wait logo, the saver and the wallpaper are all
  // in place on disk, so their absence comes from the stop.
  EXPECT_EQ(Main->Image6->Picture()->Width(), 0);
  EXPECT_TRUE(w9x::test::Running(Saver).empty());
  EXPECT_EQ(Main->Image3->Picture()->Width(), 0);
}

TEST_F(CurrentTest, WithoutAToolbarBitmapTheWallpaperIsNotShown) {
  InstallCurrent();
  // KVZIE5.bmp still exists; just the registry value is empty. The view therefore tries to load a
  // picture with an empty name, and the error speaks of an extension of a lone dot.
  SetUserValue(ToolbarKey, "BackBitmapIE5", "");
  StartUp();
  VclTest::UserClick(Main->Speedbutton7);
  const auto &boxes = VclTest::AskedBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "Unknown picture file extension (.)");
  // Shut-down logo and saver come before the toolbar bitmap and are done; the wallpaper comes
  // after it and is not.
  EXPECT_EQ(Main->Image7->Picture()->Width(), 320);
  EXPECT_EQ(w9x::test::Running(Saver).size(), 1u);
  EXPECT_EQ(Main->Image3->Picture()->Width(), 0);
}

TEST_F(CurrentTest, ACategoryButtonLeavesTheView) {
  InstallCurrent();
  StartUp();
  VclTest::UserClick(Main->Speedbutton7);
  VclTest::UserClick(Main->Speedbutton4);
  // The view's panel is not hidden but moved: Top is 10 while it is in use and -350, above the
  // window's visible area, when it is not.
  EXPECT_EQ(Main->Currentpanel->Top(), -350);
  EXPECT_TRUE(Main->Panel4->Visible());
  EXPECT_EQ(Main->Label37->Caption(), std::string("Mask Files ") + PictureMask);
  EXPECT_FALSE(Main->Speedbutton7->Pressed());
}

// Randomize now: the left button on each of the five pictures.
struct RandomCase {
  const char *name;
  TCategory category;
  std::function<TImage *()> picture;
  std::string target;
  bool logo;
};

// GoogleTest finds this by overload and prints the name for a parameter instead of its raw bytes.
void PrintTo(const RandomCase &c, std::ostream *os) { *os << c.name; }

const RandomCase RandomCases[] = {
    {"StartupLogo", catStartupLogo, [] { return Main->Image5; }, "c:\\Logo.sys", true},
    {"WaitLogo", catWaitLogo, [] { return Main->Image6; }, W + "\\Logow.sys", true},
    {"ShutdownLogo", catShutdownLogo, [] { return Main->Image7; }, W + "\\Logos.sys", true},
    {"IE5Skin", catIE5Skin, [] { return Main->Image10; }, W + "\\KVZIE5.bmp", false},
    {"Wallpaper", catWallpaper, [] { return Main->Image3; }, W + "\\KVZWall.bmp", false},
};

class RandomizeNowTest : public CurrentTest, public ::testing::WithParamInterface<RandomCase> {
protected:
  // Three entries of the category's store, told apart by colour (and size for plain pictures).
  void FillStore(const RandomCase &c) {
    const Rgb colours[3] = {{10, 0, 0}, {0, 120, 0}, {0, 0, 230}};
    Main->Store(c.category)->Items()->Clear();
    for (int i = 0; i < 3; ++i) {
      std::string path = "C:\\PICS\\E" + std::to_string(i) + ".bmp";
      WriteFile(path, c.logo ? Logo(colours[i]) : Plain(10 + i * 10, 8, colours[i]));
      Main->Store(c.category)->Items()->Add(path);
    }
  }
};

TEST_P(RandomizeNowTest, PutsARandomStoreEntryInPlaceAndShowsIt) {
  const RandomCase &c = GetParam();
  InstallCurrent();
  StartUp();
  VclTest::UserClick(Main->Speedbutton7);
  // Filled after the click, because opening the view copies the visible list into its store and
  // could replace these entries.
  FillStore(c);
  DrawMiddle();
  VclTest::UserMouseDown(c.picture(), mbLeft, {}, 5, 5);

  auto written = ReadFile(c.target);
  // Guards the reads below: the two bitmap headers take 14 + 40 = 54 bytes, and the width sits at
  // offset 18.
  ASSERT_GT(written.size(), 54u);
  const TColor middle = TColor(ColourOf({0, 120, 0}));
  if (c.logo) {
    EXPECT_EQ(U32(written, 18), 320u);
    // The colour table's first entry: blue, green, red.
    EXPECT_EQ(written[54 + 1], 120);
    EXPECT_EQ(c.picture()->Picture()->Width(), 320);
  } else {
    // A width of 20 belongs to E1 alone, so the file itself proves which entry was drawn.
    EXPECT_EQ(U32(written, 18), 20u);
    EXPECT_EQ(c.picture()->Picture()->Width(), 20);
  }
  EXPECT_EQ(c.picture()->Picture()->Bitmap()->Canvas()->Pixels(1, 1), middle);
  // These two categories also have a registry value that names the copy, and it has to point at
  // the target after the change.
  if (c.category == catIE5Skin) {
    EXPECT_EQ(UserValue(ToolbarKey, "BackBitmapIE5"), W + "\\KVZIE5.bmp");
  }
  if (c.category == catWallpaper) {
    EXPECT_EQ(UserValue(DesktopKey, "Wallpaper"), W + "\\KVZWall.bmp");
  }
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
}

TEST_P(RandomizeNowTest, AnEmptyStoreChangesNothingAndSaysNothing) {
  const RandomCase &c = GetParam();
  InstallCurrent();
  StartUp();
  VclTest::UserClick(Main->Speedbutton7);
  // File and picture are recorded before the store is emptied, so a target that was cleared or
  // rewritten with other bytes would show.
  auto before = ReadFile(c.target);
  int shownWidth = c.picture()->Picture()->Width();
  Main->Store(c.category)->Items()->Clear();
  VclTest::UserMouseDown(c.picture(), mbLeft, {}, 5, 5);
  EXPECT_EQ(ReadFile(c.target), before);
  EXPECT_EQ(c.picture()->Picture()->Width(), shownWidth);
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
}

TEST_P(RandomizeNowTest, DrawsFromTheStoreNotFromTheVisibleList) {
  const RandomCase &c = GetParam();
  InstallCurrent();
  StartUp();
  // Opens the category's own list instead of the Current view, so the visible list and the store
  // belong to the same category and can be made to disagree.
  VclTest::UserClick(Main->CategoryButton(c.category));
  FillStore(c);
  // Edits of the visible list that have not reached the store yet.
  Main->MainList->Items()->Clear();
  WriteFile("C:\\PICS\\EDIT.bmp", c.logo ? Logo({1, 1, 1}) : Plain(99, 8, {1, 1, 1}));
  // Three entries here as well: the fixed draw of index 1 would succeed on either list, and the
  // colour and width then tell which one was used.
  for (int i = 0; i < 3; ++i)
    Main->MainList->Items()->Add("C:\\PICS\\EDIT.bmp");
  DrawMiddle();
  VclTest::UserMouseDown(c.picture(), mbLeft, {}, 5, 5);
  auto written = ReadFile(c.target);
  ASSERT_GT(written.size(), 54u);
  EXPECT_EQ(U32(written, 18), c.logo ? 320u : 20u);
  EXPECT_EQ(c.picture()->Picture()->Bitmap()->Canvas()->Pixels(1, 1), TColor(ColourOf({0, 120, 0})));
}

INSTANTIATE_TEST_SUITE_P(FivePictures, RandomizeNowTest, ::testing::ValuesIn(RandomCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CurrentTest, TheCurrentButtonBringsTheVisibleListIntoTheStoreFirst) {
  InstallCurrent();
  WriteFile("C:\\PICS\\ONLY.bmp", Logo({0, 120, 0}));
  StartUp();
  // Selects the list whose store feeds Image6, so the entry added next belongs to the wait logo.
  VclTest::UserClick(Main->Speedbutton2);
  Main->MainList->Items()->Add("C:\\PICS\\ONLY.bmp");
  VclTest::UserClick(Main->Speedbutton7);
  // No fixed draw is needed, since a store of one entry leaves one possible result. Its green of
  // 120 differs from the 200 of the installed logo, so the entry must have reached the store.
  VclTest::UserMouseDown(Main->Image6, mbLeft, {}, 5, 5);
  EXPECT_EQ(Main->Image6->Picture()->Bitmap()->Canvas()->Pixels(1, 1), TColor(ColourOf({0, 120, 0})));
}

TEST_F(CurrentTest, AnEmptyWallpaperStoreStillUnlocksTheWallpaperCopy) {
  InstallCurrent();
  StartUp();
  VclTest::UserClick(Main->Speedbutton7);
  const std::string wall = W + "\\KVZWall.bmp";
  // Read-only, hidden and archive make 0x23. The click has to leave 0x20: the first two are
  // cleared although there is no entry to copy, and the archive bit survives.
  SetFileAttributesA(wall.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
  VclTest::UserMouseDown(Main->Image3, mbLeft, {}, 5, 5);
  EXPECT_EQ(GetFileAttributesA(wall.c_str()), DWORD(FILE_ATTRIBUTE_ARCHIVE));
}

// Any other button opens the picture in the viewer, with the picture's own size.
struct ViewerCase {
  std::function<TImage *()> picture;
  TMouseButton button;
  int width, height;
  bool animation;
};

TEST_F(CurrentTest, OtherButtonsOpenThePictureInTheViewer) {
  InstallCurrent();
  StartUp();
  VclTest::UserClick(Main->Speedbutton7);
  const ViewerCase cases[] = {
      {[] { return Main->Image5; }, mbRight, 320, 400, true},
      {[] { return Main->Image6; }, mbMiddle, 320, 400, false},
      {[] { return Main->Image7; }, mbRight, 320, 400, false},
      {[] { return Main->Image10; }, mbRight, 30, 20, false},
      {[] { return Main->Image3; }, mbMiddle, 64, 48, false},
  };
  for (const auto &c : cases) {
    TImage *picture = c.picture();
    SCOPED_TRACE(picture->Name());
    // Hidden, moved to 50 and given index 7 beforehand, so each effect can be seen: the viewer
    // must appear and put its image back at 1, but leave ViewIndex untouched.
    Form6->Hide();
    Form6->Image1->SetLeft(50);
    Form6->ViewIndex = 7;
    auto before = ReadFile(W + "\\Logow.sys");
    VclTest::UserMouseDown(picture, c.button, {}, 5, 5);
    EXPECT_TRUE(Form6->Visible());
    EXPECT_EQ(Form6->Label5->Caption(), std::to_string(c.width));
    EXPECT_EQ(Form6->Label4->Caption(), std::to_string(c.height));
    EXPECT_EQ(Form6->Image1->Picture()->Width(), c.width);
    EXPECT_EQ(Form6->Image1->Left(), 1);
    EXPECT_EQ(Form6->Speedbutton4->Visible(), c.animation);
    EXPECT_EQ(Form6->Label6->Visible(), c.animation);
    EXPECT_EQ(Form6->ViewIndex, 7);
    // Nothing was put in place.
    EXPECT_EQ(ReadFile(W + "\\Logow.sys"), before);
  }
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
}

TEST_F(CurrentTest, LeftOnTheSaverFrameRunsTheInstalledSaverFullScreen) {
  InstallCurrent();
  StartUp();
  VclTest::UserClick(Main->Speedbutton7);
  // Kept to show that the full-screen run is added to the preview: the same process stays first in
  // the list and the new one follows it.
  auto preview = w9x::test::Running(Saver);
  VclTest::UserMouseDown(Main->Panel2, mbLeft, {}, 5, 5);
  auto running = w9x::test::Running(Saver);
  ASSERT_EQ(running.size(), 2u);
  EXPECT_EQ(running[0], preview.at(0));
  EXPECT_EQ(w9x::test::CommandLine(running[1]), Saver + " /s");
}

TEST_F(CurrentTest, RightOnTheSaverFrameInstallsARandomSaverAndPreviewsIt) {
  StartUp();
  // Only the middle entry exists: any other draw would leave no saver to start.
  machine_->InstallProgram(w9x::TestMachine::TestProgram(), "C:\\SAVERS\\TWO.SCR");
  for (const char *s : {"C:\\SAVERS\\ONE.SCR", "C:\\SAVERS\\TWO.SCR", "C:\\SAVERS\\THREE.SCR"})
    Main->KVZlists5->Items()->Add(s);
  VclTest::UserClick(Main->Speedbutton7);
  // Nothing is installed yet: the view stops at the missing start-up logo.
  EXPECT_TRUE(w9x::test::Running(Saver).empty());
  // Drops the error about the missing logo, so the check at the end counts just the boxes that the
  // right clicks cause.
  VclTest::ClearAsked();
  DrawMiddle();
  VclTest::UserMouseDown(Main->Panel2, mbRight, {}, 5, 5);

  // The spelling differs from the Saver constant in one letter's case, which file names on Windows
  // ignore.
  EXPECT_EQ(ReadFile(W + "\\KVZScr.scr"), ReadFile("C:\\SAVERS\\TWO.SCR"));
  // Windows 9x reads the active screen saver from this entry of system.ini, so copying the file
  // alone would not select it.
  EXPECT_EQ(Profile(W + "\\system.ini", "boot", "SCRNSAVE.EXE"), Saver);
  // The copy is a program that runs, previewing itself with a blank before the handle.
  auto running = w9x::test::Running(Saver);
  ASSERT_EQ(running.size(), 1u);
  EXPECT_EQ(w9x::test::CommandLine(running[0]), FrameCommand(" /p "));

  // Again: the running preview is ended before the copy is replaced.
  VclTest::UserMouseDown(Main->Panel2, mbRight, {}, 5, 5);
  EXPECT_TRUE(w9x::test::Ends(running[0]));
  EXPECT_EQ(w9x::test::Running(Saver).size(), 1u);
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
}

TEST_F(CurrentTest, RightOnTheSaverFrameWithAnEmptyStoreOnlyEndsThePreview) {
  InstallCurrent();
  StartUp();
  VclTest::UserClick(Main->Speedbutton7);
  auto preview = w9x::test::Running(Saver);
  ASSERT_EQ(preview.size(), 1u);
  // The saver's bytes are kept to show that ending its preview does not touch the installed file.
  auto before = ReadFile(Saver);
  VclTest::UserMouseDown(Main->Panel2, mbRight, {}, 5, 5);
  EXPECT_TRUE(w9x::test::Ends(preview[0]));
  EXPECT_TRUE(w9x::test::Running(Saver).empty());
  EXPECT_EQ(ReadFile(Saver), before);
  // An empty value means the entry was never written: with nothing drawn, no saver is registered
  // either.
  EXPECT_EQ(Profile(W + "\\system.ini", "boot", "SCRNSAVE.EXE"), "");
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
}

TEST_F(CurrentTest, TheListsSaverPanelRunsThePreviewedSaverFullScreen) {
  machine_->InstallProgram(w9x::TestMachine::TestProgram(), "C:\\SAVERS\\ONE.SCR");
  SetProfile(ConfigIni(), "Randomize", "screensaver", "true");
  StartUp();
  VclTest::UserClick(Main->Speedbutton9);
  // No preview yet: the command line is " /s" alone, which starts nothing and says nothing.
  VclTest::UserClick(Main->Screensaver);
  EXPECT_TRUE(VclTest::AskedBoxes().empty());

  Main->MainList->Items()->Add("C:\\SAVERS\\ONE.SCR");
  // Selecting the entry starts its preview in the panel, which gives the next click a saver to
  // run.
  VclTest::UserSelect(Main->MainList, 0);
  VclTest::UserClick(Main->Screensaver);
  auto running = w9x::test::Running("C:\\SAVERS\\ONE.SCR");
  // The preview is the first process and the full-screen run the second, so the command line is
  // checked on index 1.
  ASSERT_EQ(running.size(), 2u);
  EXPECT_EQ(w9x::test::CommandLine(running[1]), "C:\\SAVERS\\ONE.SCR /s");
}

TEST_F(CurrentTest, RestoreDefaultLogosButton) {
  WriteFile("c:\\Logo.sys", Logo({200, 0, 0}));
  WriteFile(W + "\\Logow.sys", Logo({0, 200, 0}));
  // A different green from the logo in use, so a restored file can be told from an untouched one.
  WriteFile(W + "\\Logow.old", Logo({0, 50, 0}));
  WriteFile(W + "\\Logos.sys", Logo({0, 0, 200}));
  auto shutdown = ReadFile(W + "\\Logos.sys");
  StartUp();
  VclTest::UserClick(Main->Restor);
  // The start-up logo is deleted rather than replaced, as Windows 9x falls back to its built-in
  // picture when this file is absent. The wait logo is copied back from its .old file, which stays
  // where it is.
  EXPECT_FALSE(Exists("c:\\Logo.sys"));
  EXPECT_EQ(ReadFile(W + "\\Logow.sys"), ReadFile(W + "\\Logow.old"));
  // No copy kept beside it: the shut-down logo stays.
  EXPECT_EQ(ReadFile(W + "\\Logos.sys"), shutdown);
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
  // Nothing left to restore: pressing again changes nothing and says nothing.
  VclTest::UserClick(Main->Restor);
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
}

}  // namespace
