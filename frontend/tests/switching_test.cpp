// Category switching: what each of the nine buttons sets.
#include <string>
#include <vector>

#include "frontend/PLR.h"
#include "frontend/Unit1.h"
#include "frontend/Unit6.h"
#include "support/tessivar_fixture.h"
#include "vcl/Testing.h"

namespace {

// Copies the strings out, so that a failed comparison prints both lists and a later change to the
// control does not alter the copy.
std::vector<std::string> Items(TStrings *s) {
  std::vector<std::string> items;
  for (int i = 0; i < s->Count(); ++i)
    items.push_back(s->Strings(i));
  return items;
}

// One row of the table: the button to press and what the main window must show afterwards. The
// strings are compared whole, so spelling, case and the order inside a mask all count.
struct SwitchCase {
  TCategory category;
  const char *activation;
  const char *scheduleCaption;
  const char *title;
  const char *mask;
  std::vector<std::string> choices;
  const char *kindKey;       // [Randomizeon] key read, nullptr for sounds
  const char *randomizeKey;  // [Randomize]
  bool sound;
  bool saverPanel;
};

// Found by GoogleTest through the namespace of SwitchCase, so it has to stay beside it. Without it
// a failing case would be printed as raw bytes.
void PrintTo(const SwitchCase &c, std::ostream *os) {
  *os << "{" << CategoryInfo(c.category).StoreName << ", " << ::testing::PrintToString(std::string_view(c.title))
      << "}";
}

// Cases copies these vectors while the program starts, and globals of one file are built in the
// order they are defined, so both have to stay above the table.
const std::vector<std::string> Monthly = {"Boot", "Day", "Week", "Month"};
const std::vector<std::string> Hourly = {"Boot", "Day", "Week", "Hour"};
// The same kinds as Picture with *.sys added after *.bmp.
const char *const Logo = "*.bmp;*.sys;*.jpg;*.jpeg;*.gif;*.dib;*.wmf;*.emf;*.udf";
const char *const Picture = "*.bmp;*.jpg;*.jpeg;*.gif;*.dib;*.wmf;*.emf;*.udf";
const char *const Sound = "*.wav;*.mp3;*.mid;*.snd;*.rmi";

// The two key names of a row can differ: the skins read their kind from "ie5" but their activation
// from "IE5Skins". Sound rows have no kind key and expect an empty choice box.
const SwitchCase Cases[] = {
    {catStartupLogo, "Activated Startup Logo List", "Randomize Logo Every", "Startup Logo List", Logo, Monthly,
     "startup", "startup", false, false},
    {catWaitLogo, "Activated Wait Logo List", "Randomize Logo Every", "Wait Logo List", Logo, Monthly, "wait", "wait",
     false, false},
    {catShutdownLogo, "Activated Shutdown Logo List", "Randomize Logo Every", "Shutdown Logo List", Logo, Monthly,
     "shutdown", "shutdown", false, false},
    {catWallpaper, "Activated Wallpaper List", "Randomize Wall Every", "Wallpaper List", Picture, Hourly, "wallpaper",
     "wallpaper", false, false},
    {catScreenSaver, "Activated Screen Saver List", "Randomize Scr Every", "Screen Saver List", "*.scr", Hourly,
     "screensaver", "screensaver", false, true},
    {catIE5Skin, "Activated IE 5 Skins List", "Randomize Logo Every", "IE 5 Skins List", Picture, Hourly, "ie5",
     "IE5Skins", false, false},
    {catStartSound, "Activated Start Sound List", "Randomize Sound Every", "Start Sound List", Sound, {}, nullptr,
     "start", true, false},
    {catExitSound, "Activated Exit Sound List", "Randomize Sound Every", "Exit Sound List", Sound, {}, nullptr, "exit",
     true, false},
    {catTheme, "Activated Themes List", "Randomize Theme Every", "Themes List", "*.theme", Monthly, "theme", "theme",
     false, false},
};

class SwitchTest : public TessivarFixture, public ::testing::WithParamInterface<SwitchCase> {};

// Writes lists and settings, starts the program, clicks one category button and compares the
// window with the row. Each case starts from the start-up logo, which is also the first row, so
// that row covers a click on the category already shown.
TEST_P(SwitchTest, ButtonSetsTheCategory) {
  const SwitchCase &c = GetParam();
  const TCategoryInfo &info = CategoryInfo(c.category);
  // There is no shutdown section, so the shutdown case runs without entries from the file.
  WriteText(ListsIni(), "[Startup]\r\nC:\\LOGO1.BMP=Logo\r\n[Wait]\r\nC:\\WAIT1.BMP=Logo\r\nC:\\WAIT2.BMP=Logo\r\n"
                        "[wallpaper]\r\nC:\\W.JPG=wallpaper\r\n[screensaver]\r\nC:\\S.SCR=ScreenSaver\r\n"
                        "[IE5Skins]\r\nC:\\I.BMP=IE5Skins\r\n[Startsound]\r\nC:\\A.WAV=Sound\r\n"
                        "[exitsound]\r\nC:\\B.MP3=Sound\r\n[Themes]\r\nC:\\T.THEME=PlusThemes\r\n");
  // Stored settings: the kind as the box shows it, activation with case.
  SetProfile(ConfigIni(), "Randomizeon", "Startup", "Week");
  SetProfile(ConfigIni(), "Randomizeon", "wait", "Month");
  SetProfile(ConfigIni(), "Randomizeon", "Wallpaper", "Month");  // not offered there: shown as stored
  SetProfile(ConfigIni(), "Randomizeon", "ie5", "Hour");
  SetProfile(ConfigIni(), "Randomizeon", "theme", "Day");
  SetProfile(ConfigIni(), "Randomize", "startup", "true");
  SetProfile(ConfigIni(), "Randomize", "wait", "true");
  // The capital matters: activation is expected only for exactly "true", so the wallpaper case
  // wants an unchecked box, a disabled list and no Save button.
  SetProfile(ConfigIni(), "Randomize", "wallpaper", "True");
  SetProfile(ConfigIni(), "Randomize", "exit", "true");
  StartUp();
  // An edit of the visible start-up list must travel back into its store.
  Main->MainList->Items()->Add("C:\\EDITED.BMP");
  // Taken before the click, when the added entry is in the visible list but not yet in the store.
  // The start-up case therefore adds it by hand and expects LOGO1 and then EDITED; the other cases
  // expect their store unchanged.
  std::vector<std::string> expectedItems = Items(Main->Store(c.category)->Items());
  if (c.category == catStartupLogo)
    expectedItems.push_back("C:\\EDITED.BMP");

  VclTest::UserClick(Main->CategoryButton(c.category));

  EXPECT_EQ(Main->CurrentList, Main->Store(c.category));
  EXPECT_EQ(Items(Main->MainList->Items()), expectedItems);
  // Checked for every row: whichever button is pressed, the visible list must first be saved to
  // the store it came from.
  EXPECT_EQ(Items(Main->KVZlists1->Items()), (std::vector<std::string>{"C:\\LOGO1.BMP", "C:\\EDITED.BMP"}));
  EXPECT_EQ(Main->Label1->Caption(), c.activation);
  EXPECT_EQ(Main->Label2->Caption(), c.scheduleCaption);
  EXPECT_EQ(Main->Mainpanel->Caption(), c.title);
  EXPECT_EQ(Main->FileListBox1->Mask(), c.mask);
  EXPECT_EQ(Main->Label37->Caption(), std::string("Mask Files ") + c.mask);
  EXPECT_EQ(Items(Main->MainComboBox->Items()), c.choices);
  // A kind that was not stored, as for shutdown and the screen saver here, is expected as an empty
  // text. Sounds show "Boot" although their box offers no choices.
  std::string stored = c.kindKey ? Profile(ConfigIni(), "Randomizeon", c.kindKey) : "";
  EXPECT_EQ(Main->MainComboBox->Text(), c.sound ? "Boot" : stored);
  // The kind is set as text only. Even a stored "Week", which is among the choices, leaves no
  // entry selected.
  EXPECT_EQ(Main->MainComboBox->ItemIndex(), -1);
  bool activated = Profile(ConfigIni(), "Randomize", c.randomizeKey) == "true";
  EXPECT_EQ(Main->mainActivated->Checked(), activated);
  EXPECT_EQ(Main->MainList->Enabled(), activated);
  EXPECT_EQ(Main->save->Visible(), activated);
  EXPECT_TRUE(Main->Panel4->Visible());
  EXPECT_EQ(Main->VrBlotter1->Visible(), c.sound);
  EXPECT_EQ(Main->volume->Visible(), c.sound);
  EXPECT_EQ(Main->Screensaver->Visible(), c.saverPanel);
  EXPECT_EQ(Main->Image1->ShowHint(), !c.sound);
  EXPECT_FALSE(Main->FindAdd->Visible());
  EXPECT_EQ(Main->Currentpanel->Top(), -350);
  // Coming from the start-up logo: only categories 5 and 9 leave the animation button shown.
  bool buttonShown = c.category == catStartupLogo || c.category == catScreenSaver || c.category == catTheme;
  EXPECT_EQ(Form6->Speedbutton4->Visible(), buttonShown);
  EXPECT_EQ(Form6->Label6->Visible(), c.category == catStartupLogo);
  EXPECT_STREQ(info.StoreName, Main->CurrentList->Name().c_str());
}

// Names each case after its store instead of a number. GoogleTest needs these names to be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(AllCategories, SwitchTest, ::testing::ValuesIn(Cases),
                         [](const auto &info) { return std::string(CategoryInfo(info.param.category).StoreName); });

class SwitchSequenceTest : public TessivarFixture {};

// The animation button depends on the way taken, not just on the category reached: Speedbutton9
// leaves it hidden after Speedbutton2, while SpeedButton10 leaves it shown after Speedbutton1.
TEST_F(SwitchSequenceTest, AnimationButtonStaysHiddenWhenComingFromAnotherCategory) {
  StartUp();
  VclTest::UserClick(Main->Speedbutton2);
  VclTest::UserClick(Main->Speedbutton9);
  EXPECT_FALSE(Form6->Speedbutton4->Visible());
  VclTest::UserClick(Main->Speedbutton1);
  EXPECT_TRUE(Form6->Speedbutton4->Visible());
  VclTest::UserClick(Main->SpeedButton10);
  EXPECT_TRUE(Form6->Speedbutton4->Visible());
  EXPECT_FALSE(Form6->Label6->Visible());
}

TEST_F(SwitchSequenceTest, AfterASoundThePicturePreviewStaysHidden) {
  StartUp();
  VclTest::UserClick(Main->Speedbutton5);
  EXPECT_FALSE(Main->Image1->Visible());
  VclTest::UserClick(Main->Speedbutton4);
  // Leaving the sound hides its own display but does not by itself bring the picture back.
  EXPECT_FALSE(Main->Image1->Visible());
  EXPECT_FALSE(Main->VrBlotter1->Visible());
}

TEST_F(SwitchSequenceTest, ClickingTheCurrentCategoryAgainKeepsTheList) {
  WriteText(ListsIni(), "[Wait]\r\nC:\\W1.BMP=Logo\r\nC:\\W2.BMP=Logo\r\n");
  StartUp();
  VclTest::UserClick(Main->Speedbutton2);
  // This entry exists only in the visible list. A second click that reloaded the list from the
  // store without saving it first would lose it.
  Main->MainList->Items()->Add("C:\\W3.BMP");
  VclTest::UserClick(Main->Speedbutton2);
  EXPECT_EQ(Items(Main->MainList->Items()), (std::vector<std::string>{"C:\\W1.BMP", "C:\\W2.BMP", "C:\\W3.BMP"}));
  EXPECT_EQ(Items(Main->KVZlists2->Items()), Items(Main->MainList->Items()));
}

TEST_F(SwitchSequenceTest, OnlyOneBigButtonIsPressed) {
  StartUp();
  EXPECT_TRUE(Main->Speedbutton1->Pressed());
  VclTest::UserClick(Main->Speedbutton6);
  EXPECT_TRUE(Main->Speedbutton6->Pressed());
  EXPECT_FALSE(Main->Speedbutton1->Pressed());
  VclTest::UserClick(Main->Speedbutton7);
  EXPECT_FALSE(Main->Speedbutton6->Pressed());
}

TEST_F(SwitchSequenceTest, NothingIsWrittenToTheListsFile) {
  WriteText(ListsIni(), "[Startup]\r\nC:\\A.BMP=Logo\r\n");
  StartUp();
  auto before = ReadFile(ListsIni());
  // Ends on the category it began with, so the first list is both left and loaded again. The file
  // is compared byte by byte, so even a rewrite with the same entries in another layout would be
  // noticed.
  for (TCategory c : {catWaitLogo, catTheme, catStartSound, catStartupLogo})
    VclTest::UserClick(Main->CategoryButton(c));
  EXPECT_EQ(ReadFile(ListsIni()), before);
}

}  // namespace
