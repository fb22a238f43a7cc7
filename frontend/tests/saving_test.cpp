// Checking and saving the lists: marks and highlights, and Listfiles.ini read back through the
// machine's profile functions.
#include <cstring>
#include <string>
#include <vector>

#include "common/Layout.h"
#include "frontend/PLR.h"
#include "frontend/Unit1.h"
#include "support/lists_fixture.h"
#include "vcl/Testing.h"
#include "win/windows.h"

namespace {

using SavingTest = ListsFixture;

// Drives the main window's save, check and save-all buttons by simulated user input and compares
// Listfiles.ini and the list shown with what is expected. Two tables of cases feed one body each,
// for saving and for checking; the single tests after them cover repeated marks, a restart,
// entries that cannot be ini keys, a read-only file and the save of all categories. Old profile
// values go in before StartUp, because the windows read the file when they are created. A list is
// then shown, a button clicked, and the file read back.
constexpr auto M = MediaPath;

// Here entries is the list shown before the click and keys the exact content of the section
// afterwards, in file order. The two differ when the switch is on and an entry fails: six pictures
// shrink to good.bmp and photo.jpg for the wallpaper, while a missing screen saver stays but gets
// a prefix.
struct SaveCase {
  const char *name;
  TCategory category;
  bool test;  // the "Auto Check" box
  std::vector<std::string> entries;
  const char *section;
  const char *value;
  std::vector<std::string> keys;
};

// Googletest finds this overload by the argument's type and prints the case name in a failure;
// without it the struct would appear as raw bytes.
void PrintTo(const SaveCase &c, std::ostream *os) { *os << c.name; }

class SaveCaseTest : public SavingTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveCaseTest, SaveWritesTheKeysOfTheCategory) {
  const SaveCase &c = GetParam();
  // The old key shows that a save replaces the section. If new keys were merely added,
  // C:\OLD\ENTRY.BMP would turn up in Keys and the comparison would fail.
  SetProfile(ListsIni(), c.section, "C:\\OLD\\ENTRY.BMP", c.value);
  StartUp();
  Main->Autocheck->SetChecked(c.test);
  Show(c.category, c.entries);
  VclTest::UserClick(Main->save);
  // Entries dropped or marked by the test are not reported to the user, so even lists with broken
  // and missing files must raise no box.
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
  // Comparing whole vectors checks number, order and spelling of the keys at once.
  EXPECT_EQ(Keys(ListsIni(), c.section), c.keys);
  for (const auto &key : c.keys)
    EXPECT_EQ(Profile(ListsIni(), c.section, key), c.value) << key;
  EXPECT_FALSE(Main->Progress->Visible());
  EXPECT_FALSE(Main->SaveAll->Enabled());  // a single save leaves the flag as it was
}

// One picture for each way the loaders can differ: matching extensions, bitmaps under .dib and
// .sys, a damaged file and an absent one.
const std::vector<std::string> Pictures = {M("good.bmp"), M("photo.jpg"), M("pic.dib"), M("logo.sys"),
                                           M("broken.bmp"), M("missing.bmp")};
const std::vector<std::string> Sounds = {M("ding.wav"), M("Chime.Wav"), M("broken.wav"), M("song.mp3"),
                                         M("tune.ogg"), M("missing.wav")};

// The lambda turns the name field into the test name, so names must be unique and hold only
// letters, digits or underscores. In EqualKeysAreOne ini keys ignore letter case: a.bmp is
// written, B.BMP is new, then A.BMP and the second a.bmp meet the existing key, leaving two keys
// in the first spelling. EmptyListRemovesTheSection relies on the planted old key, as there would
// otherwise be nothing to remove.
INSTANTIATE_TEST_SUITE_P(
    Categories, SaveCaseTest,
    ::testing::Values(
        // Logo lists are written whole, whatever the switch.
        SaveCase{"StartupTested", catStartupLogo, true, Pictures, "Startup", "Logo", Pictures},
        SaveCase{"WaitUntested", catWaitLogo, false, Pictures, "Wait", "Logo", Pictures},
        SaveCase{"ShutdownTested", catShutdownLogo, true, Pictures, "Shutdown", "Logo", Pictures},
        // Pictures are kept when the picture loader reads them by their extension.
        SaveCase{"WallpaperTested", catWallpaper, true, Pictures, "wallpaper", "wallpaper",
                 {M("good.bmp"), M("photo.jpg")}},
        SaveCase{"WallpaperUntested", catWallpaper, false, Pictures, "wallpaper", "wallpaper", Pictures},
        SaveCase{"SkinTested", catIE5Skin, true, Pictures, "IE5Skins", "IE5Skins", {M("good.bmp"), M("photo.jpg")}},
        SaveCase{"SkinUntested", catIE5Skin, false, Pictures, "IE5Skins", "IE5Skins", Pictures},
        // Missing savers and themes are written marked.
        SaveCase{"SaverTested", catScreenSaver, true, {M("saver.scr"), M("gone.scr")}, "screensaver", "ScreenSaver",
                 {M("saver.scr"), "Error File " + M("gone.scr")}},
        SaveCase{"SaverUntested", catScreenSaver, false, {M("saver.scr"), M("gone.scr")}, "screensaver",
                 "ScreenSaver", {M("saver.scr"), M("gone.scr")}},
        SaveCase{"ThemeTested", catTheme, true, {M("gone.theme"), M("blue.theme")}, "Themes", "PlusThemes",
                 {"Error File " + M("gone.theme"), M("blue.theme")}},
        SaveCase{"ThemeUntested", catTheme, false, {M("gone.theme"), M("blue.theme")}, "Themes", "PlusThemes",
                 {M("gone.theme"), M("blue.theme")}},
        // Sounds are kept when they open and play; "Chime.Wav" is tested as a wave file. No decoder
        // library is on the test program's path, so every MP3 fails.
        SaveCase{"StartSoundTested", catStartSound, true, Sounds, "Startsound", "Sound",
                 {M("ding.wav"), M("Chime.Wav")}},
        SaveCase{"StartSoundUntested", catStartSound, false, Sounds, "Startsound", "Sound", Sounds},
        SaveCase{"ExitSoundTested", catExitSound, true, Sounds, "Exitsound", "Sound", {M("ding.wav"), M("Chime.Wav")}},
        SaveCase{"EqualKeysAreOne", catWallpaper, false, {M("a.bmp"), M("B.BMP"), M("A.BMP"), M("a.bmp")},
                 "wallpaper", "wallpaper", {M("a.bmp"), M("B.BMP")}},
        SaveCase{"EmptyListRemovesTheSection", catStartSound, true, {}, "Startsound", "Sound", {}}),
    [](const auto &info) { return std::string(info.param.name); });

// The numbers in failed are zero-based positions in entries. They index the vector unchecked, so
// each must be below its size, and they stand in ascending order because they are compared with
// the highlighted rows as a vector.
struct CheckCase {
  const char *name;
  TCategory category;
  std::vector<std::string> entries;
  std::vector<int> failed;  // marked entries
  bool highlighted;         // the failed entries stay selected, in multiple selection
};

void PrintTo(const CheckCase &c, std::ostream *os) { *os << c.name; }

class CheckCaseTest : public SavingTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckCaseTest, CheckMarksTheEntriesThatFail) {
  const CheckCase &c = GetParam();
  StartUp();
  Show(c.category, c.entries);
  VclTest::UserClick(Main->check);
  // The expectation is built from the input: for the skins, failed {0} puts the prefix before
  // broken.bmp and leaves photo.jpg alone. Unlike a save, a check removes no entry, so positions
  // stay valid.
  std::vector<std::string> expected = c.entries;
  for (int i : c.failed)
    expected[i] = "Error File " + expected[i];
  EXPECT_EQ(Items(Main->MainList), expected);
  EXPECT_EQ(Main->MainList->MultiSelect(), c.highlighted);
  // Rows are compared only in multiple selection, since a sound check ends in single selection,
  // where the failed rows are not all selected.
  if (c.highlighted) {
    EXPECT_EQ(Highlighted(Main->MainList), c.failed);
  }
  EXPECT_FALSE(Main->Progress->Visible());
  EXPECT_FALSE(Main->SaveAll->Enabled());
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
}

// The two empty cases show that the selection mode follows the category and not the failures: with
// nothing to mark, pictures still end in multiple selection and sounds in single.
INSTANTIATE_TEST_SUITE_P(
    Categories, CheckCaseTest,
    ::testing::Values(
        // The bitmap loader reads BMP data whatever the extension; the picture loader goes by it.
        CheckCase{"Logo", catStartupLogo,
                  {M("good.bmp"), M("logo.sys"), M("photo.jpg"), M("broken.bmp"), M("missing.bmp")}, {3, 4}, true},
        CheckCase{"Wallpaper", catWallpaper, {M("good.bmp"), M("pic.dib"), M("photo.jpg"), M("logo.sys")}, {1, 3},
                  true},
        CheckCase{"Skin", catIE5Skin, {M("broken.bmp"), M("photo.jpg")}, {0}, true},
        CheckCase{"Saver", catScreenSaver, {M("saver.scr"), M("gone.scr")}, {1}, true},
        CheckCase{"Theme", catTheme, {M("gone.theme"), M("blue.theme")}, {0}, true},
        // A sound without a test (tune.ogg) is not marked; the list returns to single selection.
        CheckCase{"Sound", catExitSound,
                  {M("ding.wav"), M("broken.wav"), M("Chime.Wav"), M("tune.ogg"), M("song.mp3"), M("missing.mid")},
                  {1, 4, 5}, false},
        CheckCase{"EmptyPictures", catWallpaper, {}, {}, true},
        CheckCase{"EmptySounds", catStartSound, {}, {}, false}),
    [](const auto &info) { return std::string(info.param.name); });

// A mark is part of the entry's text, so the second check looks for a file called "Error File
// C:\..." and fails it again, adding a second prefix. The entry that passed is unchanged by both
// checks.
TEST_F(SavingTest, MarksAreTextAndAreMarkedAgain) {
  StartUp();
  Show(catScreenSaver, {M("gone.scr"), M("saver.scr")});
  VclTest::UserClick(Main->check);
  VclTest::UserClick(Main->check);
  EXPECT_EQ(Items(Main->MainList), (std::vector<std::string>{"Error File Error File " + M("gone.scr"), M("saver.scr")}));
  // The highlights stay across a category switch until a sound check ends them.
  VclTest::UserClick(Main->Speedbutton4);
  EXPECT_TRUE(Main->MainList->MultiSelect());
  VclTest::UserClick(Main->Speedbutton5);
  VclTest::UserClick(Main->check);
  EXPECT_FALSE(Main->MainList->MultiSelect());
}

// Neither list is in alphabetical order, so a sorted store would fail here as well as a lost one.
TEST_F(SavingTest, SavedListsAreTheListsOfTheNextStart) {
  StartUp();
  Show(catExitSound, {M("ding.wav"), M("Chime.Wav")});
  VclTest::UserClick(Main->save);
  Show(catWallpaper, {M("photo.jpg"), M("good.bmp")});
  VclTest::UserClick(Main->save);
  // The old windows have to go first: the stores of the new ones can then have been filled only
  // from the file.
  DestroyForms();
  StartUp();
  EXPECT_EQ(Items(Main->KVZlists8), (std::vector<std::string>{M("ding.wav"), M("Chime.Wav")}));
  EXPECT_EQ(Items(Main->KVZlists4), (std::vector<std::string>{M("photo.jpg"), M("good.bmp")}));
}

// Each refused entry breaks an ini rule: the first = ends a key, a leading ; makes a comment, a
// leading [ opens a section, outer blanks are trimmed, a line break ends the line, and an empty
// name is no key. Good entries stand first and last to show that the save carries on past the
// others.
TEST_F(SavingTest, EntriesTheFileCannotHoldAreToldAndLeftInTheList) {
  const std::vector<std::string> entries = {M("ok.bmp"),  M("a=b.bmp"),     ";C:\\x.bmp", "[C:\\y.bmp",
                                            " C:\\lead.bmp", "C:\\trail.bmp ", "C:\\two\r\nlines.bmp", "",
                                            M("last.bmp")};
  StartUp();
  // With the switch off no entry can drop out by failing the picture test, so what is absent from
  // the file was refused for its text alone.
  Main->Autocheck->SetChecked(false);
  Show(catWallpaper, entries);
  VclTest::UserClick(Main->save);
  EXPECT_EQ(Keys(ListsIni(), "wallpaper"), (std::vector<std::string>{M("ok.bmp"), M("last.bmp")}));
  // Seven refused entries share a single box.
  ASSERT_EQ(VclTest::AskedBoxes().size(), 1u);
  const auto &box = VclTest::AskedBoxes()[0];
  EXPECT_EQ(box.Caption, Application->Title());
  EXPECT_EQ(box.Icon(), MB_ICONEXCLAMATION);
  // The line break appears as two blanks, one for the carriage return and one for the line feed,
  // which keeps the entry on one line of the box.
  for (const char *shown : {"\"C:\\MEDIA\\a=b.bmp\"", "\";C:\\x.bmp\"", "\"[C:\\y.bmp\"", "\" C:\\lead.bmp\"",
                            "\"C:\\trail.bmp \"", "\"C:\\two  lines.bmp\"", "\"\" (it is empty)", "Wallpaper List"})
    EXPECT_NE(box.Text.find(shown), std::string::npos) << shown << "\n" << box.Text;
  EXPECT_EQ(box.Text.find("ok.bmp"), std::string::npos);
  // Nothing of the list is lost: the entries stay for the user to change.
  EXPECT_EQ(Items(Main->MainList), entries);
  // The section that was written holds nothing besides the two keys.
  DestroyForms();
  StartUp();
  EXPECT_EQ(Items(Main->KVZlists4), (std::vector<std::string>{M("ok.bmp"), M("last.bmp")}));
}

TEST_F(SavingTest, ReadOnlyListsFileGivesOneErrorAndIsNotWritten) {
  SetProfile(ListsIni(), "Themes", "C:\\OLD.THEME", "PlusThemes");
  SetFileAttributesA(ListsIni().c_str(), FILE_ATTRIBUTE_READONLY);
  // The bytes are taken before StartUp, so a write during start-up would be noticed too.
  const auto before = ReadFile(ListsIni());
  StartUp();
  Show(catTheme, {M("blue.theme")});
  VclTest::UserClick(Main->save);
  ASSERT_EQ(VclTest::AskedBoxes().size(), 1u);
  EXPECT_EQ(VclTest::AskedBoxes()[0].Text, "Unable to write to " + Form1->ListsIni->FileName() + ".");
  EXPECT_EQ(VclTest::AskedBoxes()[0].Icon(), MB_ICONHAND);
  EXPECT_EQ(ReadFile(ListsIni()), before);
  SetFileAttributesA(ListsIni().c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(SavingTest, SaveItemsAndCheckItemsRepeatTheButtons) {
  StartUp();
  Show(catScreenSaver, {M("gone.scr")});
  // The popup event is raised by hand because the menu items are chosen directly, without opening
  // the menu.
  Main->Listpopup->OnPopup(Main->Listpopup);
  VclTest::UserChooseMenuItem(Main->CheekAllItems);
  EXPECT_EQ(Items(Main->MainList), (std::vector<std::string>{"Error File " + M("gone.scr")}));
  VclTest::UserChooseMenuItem(Main->SaveAllItems);
  // The switch is still on as at start-up, so the save tests the marked text again, finds no such
  // file and writes the key with a second prefix.
  EXPECT_EQ(Keys(ListsIni(), "screensaver"), (std::vector<std::string>{"Error File Error File " + M("gone.scr")}));
}

TEST_F(SavingTest, SaveAllSavesEveryCategoryAndClearsTheFlag) {
  StartUp();
  Main->Autocheck->SetChecked(false);
  // Each category gets an entry made from its own store name, so a list written to another
  // category's section would be recognised.
  for (const TCategoryInfo &info : CategoryTable())
    Show(info.Category, {M(std::string(info.StoreName) + ".x")});
  // The list shown last (themes) still is the live copy; the others went into their stores.
  Main->SaveAll->SetEnabled(true);
  // Showing lists does not enable this button, hence the call above; a disabled one would ignore
  // the click.
  VclTest::UserClick(Main->SaveAll);
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
  for (const TCategoryInfo &info : CategoryTable()) {
    // The category number is the index into this table, so both tables must keep the same
    // numbering.
    const auto &names = common::layout::kCategories[info.Category];
    EXPECT_EQ(Keys(ListsIni(), names.listSectionWritten),
              (std::vector<std::string>{M(std::string(info.StoreName) + ".x")}))
        << names.listSectionWritten;
  }
  EXPECT_FALSE(Main->SaveAll->Enabled());
  EXPECT_EQ(Main->CurrentList, Main->KVZlists9);
  EXPECT_TRUE(Main->SpeedButton10->Pressed());
  EXPECT_FALSE(Main->Speedbutton1->Pressed());
}

TEST_F(SavingTest, SaveAllStopsAtTheFirstSaveThatFails) {
  // The same old key in all sections tells a section that was rewritten with a new list from one
  // that was not reached.
  for (const TCategoryInfo &info : CategoryTable())
    SetProfile(ListsIni(), common::layout::kCategories[info.Category].listSectionWritten, "C:\\OLD.X", "old");
  StartUp();
  // The switch must be on: only then does the wallpaper save load each picture into Image2, whose
  // change event is the hook used below.
  Main->Autocheck->SetChecked(true);
  Show(catWallpaper, {M("good.bmp"), M("photo.jpg"), M("broken.bmp")});
  Show(catStartupLogo, {M("good.bmp")});
  // The lists file turns read-only while the wallpaper save tests its second picture.
  std::vector<uint8_t> beforeWallpaper;
  int loads = 0;
  TPicture *scratch = Main->Image2->Picture();
  auto chained = scratch->OnChange;
  scratch->OnChange = [&](TObject *s) {
    if (chained)
      chained(s);
    // Only changes during the wallpaper save count. The second one locks the file, after the logo
    // sections were written but before the wallpaper section is, and the bytes are kept at that
    // very moment.
    if (Main->CurrentList == Main->KVZlists4 && ++loads == 2) {
      beforeWallpaper = ReadFile(ListsIni());
      SetFileAttributesA(ListsIni().c_str(), FILE_ATTRIBUTE_READONLY);
    }
  };
  Main->SaveAll->SetEnabled(true);
  VclTest::UserClick(Main->SaveAll);
  // The handler refers to local variables of this test, so it must be taken off before they go out
  // of scope.
  scratch->OnChange = chained;
  SetFileAttributesA(ListsIni().c_str(), FILE_ATTRIBUTE_NORMAL);

  ASSERT_EQ(VclTest::AskedBoxes().size(), 1u);
  EXPECT_EQ(VclTest::AskedBoxes()[0].Text, "Unable to write to " + Form1->ListsIni->FileName() + ".");
  // Equal bytes since the lock mean that neither the failed save nor a later category changed the
  // file.
  EXPECT_EQ(ReadFile(ListsIni()), beforeWallpaper);
  EXPECT_EQ(Keys(ListsIni(), "Startup"), (std::vector<std::string>{M("good.bmp")}));
  EXPECT_EQ(Keys(ListsIni(), "Wait"), (std::vector<std::string>{"C:\\OLD.X"}));
  EXPECT_EQ(Keys(ListsIni(), "wallpaper"), (std::vector<std::string>{"C:\\OLD.X"}));
  for (const char *later : {"screensaver", "IE5Skins", "Startsound", "Exitsound", "Themes"})
    EXPECT_EQ(Keys(ListsIni(), later), (std::vector<std::string>{"C:\\OLD.X"})) << later;
  // After a failure the button stays enabled and the failing category stays shown, so the save can
  // be tried again.
  EXPECT_TRUE(Main->SaveAll->Enabled());
  EXPECT_EQ(Main->CurrentList, Main->KVZlists4);
}

}  // namespace
