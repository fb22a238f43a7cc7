// Start-up: the installation check, the lists from Listfiles.ini, the skin and the countdown.
#include <QListView>
#include <cctype>
#include <string>

#include "frontend/PLR.h"
#include "frontend/Unit1.h"
#include "frontend/Unit4.h"
#include "frontend/Unit5.h"
#include "frontend/Unit6.h"
#include "frontend/options.h"
#include "support/tessivar_fixture.h"
#include "vcl/Registry.h"
#include "vcl/Testing.h"
#include "testing/needed_libraries.h"
#include "vcl/qt/Controls.h"
#include "vcl/qt/StdCtrls.h"
#include "win/windows.h"

namespace {

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class StartUpTest : public TessivarFixture {};

// Copies the rows out in order, so one comparison checks count, order and text together, and a
// failure prints both lists.
std::vector<std::string> Items(TListBox *list) {
  std::vector<std::string> items;
  for (int i = 0; i < list->Items()->Count(); ++i)
    items.push_back(list->Items()->Strings(i));
  return items;
}

// The forms are created here but not activated, which is why CurrentList is still KVZlists2. After
// StartUp the other tests find KVZlists1 there.
TEST_F(StartUpTest, SplashHoldsTheRegisteredFolders) {
  CreateForms();
  EXPECT_EQ(Form1->SystemRoot, WindowsDir());
  EXPECT_EQ(Form1->InstallDir, InstallDir());
  EXPECT_EQ(Form1->ClientWidth(), 545);
  EXPECT_EQ(Form1->ClientHeight(), 317);
  EXPECT_EQ(Form1->BorderStyle(), bsNone);
  EXPECT_EQ(Form1->FormStyle(), fsStayOnTop);
  EXPECT_EQ(Main->Caption(), "Kestrove Vendrasil 2000");
  EXPECT_EQ(Main->ClientWidth(), 626);
  EXPECT_EQ(Main->ClientHeight(), 372);
  EXPECT_FALSE(Main->BorderIcons().Contains(biMaximize));
  EXPECT_EQ(Main->BorderStyle(), bsSingle);
  EXPECT_EQ(Main->CurrentList, Main->KVZlists2);
}

// The message is expected in createBoxes_, with AskedBoxes left empty. Tests that count AskedBoxes
// therefore do not count a box recorded during creation.
TEST_F(StartUpTest, MissingDecoderLibraryIsToldOnceAndTheStartGoesOn) {
  DeleteFileA((InstallDir() + "mpegdll.dll").c_str());
  WriteText(ListsIni(), "[Startup]\r\nC:\\A.BMP=Logo\r\n");
  StartUp();
  ASSERT_EQ(createBoxes_.size(), 1u);
  EXPECT_EQ(createBoxes_[0].Text, "MPEG Dll Not Fond Mp3 Will not Be played");
  // The low four bits of the flags hold the button set; without the mask an icon bit would spoil
  // the comparison.
  EXPECT_EQ(createBoxes_[0].Flags & 0x0F, MB_OK);
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
  EXPECT_FALSE(Application->Terminated());
  // The single Startup entry reaching MainList shows that the lists were still read after the
  // message.
  EXPECT_EQ(Main->MainList->Items()->Count(), 1);
  EXPECT_EQ(Main->CurrentList, Main->KVZlists1);
}

TEST_F(StartUpTest, MixerDestinationsAreListed) {
  CreateForms();
  ASSERT_GT(Main->AudioMixer1->MixerCount, 0);
  // ASSERT stops the test here, because the lines below dereference Destinations and take its
  // entry 0.
  ASSERT_NE(Main->AudioMixer1->Destinations, nullptr);
  ASSERT_EQ(Main->ComboBox11->Items()->Count(), Main->AudioMixer1->Destinations->Count());
  EXPECT_EQ(Main->ComboBox11->ItemIndex(), 0);
  EXPECT_EQ(Main->ComboBox11->Items()->Strings(0), Main->AudioMixer1->Destinations->Get(0)->LineInfo.szName);
}

TEST_F(StartUpTest, MissingProgramFileEndsTheRun) {
  DeleteFileA((InstallDir() + "Tessivar.exe").c_str());
  // Queued before StartUp, since the box is asked for while StartUp is running.
  VclTest::QueueBoxAnswer(IDOK);
  StartUp();
  ASSERT_EQ(VclTest::AskedBoxes().size(), 1u);
  const auto &asked = VclTest::AskedBoxes()[0];
  EXPECT_EQ(asked.Text, "Dll not found, pleas reinstall Kestrove Vendrasil");
  EXPECT_EQ(asked.Icon(), MB_ICONHAND);
  EXPECT_EQ(asked.Flags & 0x0F, MB_OK);
  EXPECT_TRUE(Application->Terminated());
  // The run has to end before the countdown starts and before either ini object is made, so both
  // pointers stay null.
  EXPECT_FALSE(Form1->Timer1->Enabled());
  EXPECT_EQ(Form1->ListsIni, nullptr);
  EXPECT_EQ(Form1->ConfigIni, nullptr);
}

// Removes the registered value rather than a file. The check then fails with the same message as
// for a missing program file, and the run ends the same way.
TEST_F(StartUpTest, NoRegisteredPathLooksAtTheDriveRoot) {
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  reg.OpenKey("\\software\\Kestrove", true);
  reg.DeleteValue("Kestrove Vendrasil");
  StartUp();
  EXPECT_EQ(Form1->InstallDir, "");
  EXPECT_TRUE(Application->Terminated());
  ASSERT_EQ(VclTest::AskedBoxes().size(), 1u);
  EXPECT_EQ(VclTest::AskedBoxes()[0].Text, "Dll not found, pleas reinstall Kestrove Vendrasil");
}

// Section names are written in mixed case on purpose. The paths are the key names, and the word
// after the equals sign does not reach the lists. KVZlists2 has no section in this file and must
// stay empty, while MainList mirrors KVZlists1.
TEST_F(StartUpTest, ListsAreReadWithoutRegardToSectionCase) {
  WriteText(ListsIni(), "[STARTUP]\r\nC:\\A.BMP=Logo\r\nC:\\B.BMP=Logo\r\n"
                        "[Wallpaper]\r\nC:\\W.JPG=wallpaper\r\n"
                        "[ScreenSaver]\r\nC:\\S.SCR=ScreenSaver\r\n"
                        "[Exitsound]\r\nC:\\E.WAV=Sound\r\n"
                        "[themes]\r\nC:\\T.THEME=PlusThemes\r\n");
  StartUp();
  EXPECT_FALSE(Application->Terminated());
  EXPECT_EQ(Items(Main->KVZlists1), (std::vector<std::string>{"C:\\A.BMP", "C:\\B.BMP"}));
  EXPECT_EQ(Items(Main->MainList), Items(Main->KVZlists1));
  EXPECT_EQ(Items(Main->KVZlists4), (std::vector<std::string>{"C:\\W.JPG"}));
  EXPECT_EQ(Items(Main->KVZlists5), (std::vector<std::string>{"C:\\S.SCR"}));
  EXPECT_EQ(Items(Main->KVZlists8), (std::vector<std::string>{"C:\\E.WAV"}));
  EXPECT_EQ(Items(Main->KVZlists9), (std::vector<std::string>{"C:\\T.THEME"}));
  EXPECT_TRUE(Items(Main->KVZlists2).empty());
  EXPECT_EQ(Main->CurrentList, Main->KVZlists1);
  EXPECT_EQ(Main->Label1->Caption(), "Activated Startup Logo List");
  // The countdown stands at its full 30 because no tick has been fired yet.
  EXPECT_EQ(Form1->Countdown, 30);
  EXPECT_TRUE(Form1->Timer1->Enabled());
}

TEST_F(StartUpTest, SectionBeyondEightKilobytesIsReadWhole) {
  // 300 names of 41 characters: about 12 KB of key names, more than a profile buffer of 8 KB.
  std::string text = "[wallpaper]\r\n";
  std::vector<std::string> names;
  // The four-digit number makes every name distinct and keeps all of them equally long, so a cut
  // or dropped entry shows up in the comparison with names.
  for (int i = 0; i < 300; ++i) {
    char name[64];
    snprintf(name, sizeof name, "C:\\PICTURES\\HOLIDAY\\SUMMER\\PICTURE%04d.BMP", i);
    names.push_back(name);
    text += std::string(name) + "=wallpaper\r\n";
  }
  WriteText(ListsIni(), text);
  StartUp();
  EXPECT_EQ(Items(Main->KVZlists4), names);
}

TEST_F(StartUpTest, SetupsFirstListsAndSettingsLoad) {
  // The old machine is destroyed first. Assigning the new one directly would construct it while
  // the old one still existed.
  machine_.reset();
  machine_ = std::make_unique<w9x::TestMachine>();
  StartUp();
  EXPECT_FALSE(Application->Terminated());
  int total = 0;
  for (TListBox *store : {Main->KVZlists1, Main->KVZlists2, Main->KVZlists3, Main->KVZlists4, Main->KVZlists5,
                          Main->KVZlists6, Main->KVZlists7, Main->KVZlists8, Main->KVZlists9})
    total += store->Items()->Count();
  // Only the sum is checked, so the test does not depend on which of the nine lists has entries.
  EXPECT_GT(total, 0);
  EXPECT_EQ(Items(Main->MainList), Items(Main->KVZlists1));
}

// Each tick takes one off the 30. After tick 15 the count is 15 and the main window is still
// hidden; tick 16 makes it 14 and shows the window. Tick 27 leaves 3 with the timer running, and
// tick 28 reaches 2, which stops the timer and hides the splash.
TEST_F(StartUpTest, CountdownShowsTheMainWindowThenHidesTheSplash) {
  StartUp();
  for (int tick = 1; tick <= 15; ++tick) {
    Form1->Timer1->Fire();
    EXPECT_FALSE(Main->Visible()) << "tick " << tick;
  }
  Form1->Timer1->Fire();  // tick 16
  EXPECT_TRUE(Main->Visible());
  EXPECT_EQ(Form1->Countdown, 14);
  for (int tick = 17; tick <= 27; ++tick)
    Form1->Timer1->Fire();
  EXPECT_TRUE(Form1->Timer1->Enabled());
  Form1->Timer1->Fire();  // tick 28
  EXPECT_EQ(Form1->Countdown, 2);
  EXPECT_FALSE(Form1->Timer1->Enabled());
  EXPECT_FALSE(Form1->Visible());
  EXPECT_TRUE(Main->Visible());
}

// Twenty ticks bring the countdown from 30 to 10, past the point where the main window appears. A
// second activation that read the lists again would lose C:\NEW.BMP, and one that restarted the
// countdown would put it back to 30.
TEST_F(StartUpTest, SecondActivationKeepsUnsavedEdits) {
  WriteText(ListsIni(), "[Startup]\r\nC:\\A.BMP=Logo\r\n");
  StartUp();
  for (int tick = 0; tick < 20; ++tick)
    Form1->Timer1->Fire();
  Main->MainList->Items()->Add("C:\\NEW.BMP");
  Form1->Activate();
  EXPECT_EQ(Items(Main->MainList), (std::vector<std::string>{"C:\\A.BMP", "C:\\NEW.BMP"}));
  EXPECT_EQ(Form1->Countdown, 10);
}

struct ColorCase {
  const char *buttons;  // nullptr: key missing
  const char *background;
  // Follows the background value: the label colours are taken from that key, not from the buttons
  // key.
  bool labelsRecoloured;
  bool buttonsRecoloured;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ColorCase. The null check comes first because a string_view cannot be built from a null pointer.
void PrintTo(const ColorCase &c, std::ostream *os) {
  auto value = [](const char *v) { return v ? ::testing::PrintToString(std::string_view(v)) : "missing"; };
  *os << "{buttons " << value(c.buttons) << ", background " << value(c.background) << "}";
}

class ColorTest : public TessivarFixture, public ::testing::WithParamInterface<ColorCase> {};

// The two keys are judged separately: with buttons 43981 and background blue, the buttons change
// while the labels keep their design. The list counts show that a bad colour does not stop the
// reading.
TEST_P(ColorTest, UnreadableColoursKeepTheDesignAndTheListsStillLoad) {
  const ColorCase &c = GetParam();
  if (c.buttons)
    SetProfile(ConfigIni(), "Colors", "buttons", c.buttons);
  if (c.background)
    SetProfile(ConfigIni(), "Colors", "Background", c.background);
  WriteText(ListsIni(), "[Startup]\r\nC:\\A.BMP=Logo\r\n[Themes]\r\nC:\\T.THEME=PlusThemes\r\n");
  CreateForms();
  // Taken between creation and activation, because activation applies the configured colours and
  // the design values could not be read afterwards.
  TColor designedLabel = Main->Label2->Font()->Color();
  TColor designedButton = Main->Speedbutton2->Font()->Color();
  Form1->Activate();
  EXPECT_EQ(Main->KVZlists9->Items()->Count(), 1);
  EXPECT_EQ(Main->MainList->Items()->Count(), 1);
  EXPECT_EQ(Main->Label2->Font()->Color(), c.labelsRecoloured ? 0x123456 : designedLabel);
  EXPECT_EQ(Form4->Label1->Font()->Color(), c.labelsRecoloured ? 0x123456 : clRed);
  EXPECT_EQ(Main->Speedbutton2->Font()->Color(), c.buttonsRecoloured ? 0x00ABCD : designedButton);
  // Compared with the design colour of a button on Main, so this relies on both buttons being
  // designed in the same colour.
  EXPECT_EQ(Form6->Speedbutton1->Font()->Color(), c.buttonsRecoloured ? 0x00ABCD : designedButton);
}

// The settings are decimal and the expectations hexadecimal: 43981 is 0x00ABCD and 1193046 is
// 0x123456. The value 12ab counts as unreadable as a whole; its leading 12 is not used.
INSTANTIATE_TEST_SUITE_P(Colors, ColorTest,
                         ::testing::Values(ColorCase{"43981", "1193046", true, true},
                                           ColorCase{nullptr, nullptr, false, false},
                                           ColorCase{"", "1193046", true, false},
                                           ColorCase{"43981", "blue", false, true},
                                           ColorCase{"12ab", "", false, false}),
                         [](const auto &info) {
                           // Test names may hold only letters, digits and underscores and must be
                           // unique, so other characters are dropped. The second row becomes
                           // ButtonsMissingBackgroundMissing. The null test has to precede the
                           // dereference.
                           auto part = [](const char *v) -> std::string {
                             if (!v) return "Missing";
                             if (!*v) return "Empty";
                             std::string s;
                             for (const char *c = v; *c; ++c)
                               if (std::isalnum(static_cast<unsigned char>(*c))) s += *c;
                             return s;
                           };
                           return "Buttons" + part(info.param.buttons) + "Background" + part(info.param.background);
                         });

TEST_F(StartUpTest, BuiltInSkinSamplesOutsideTheBackgroundAsInvalid) {
  StartUp();
  // All bits set equals CLR_INVALID, which GetPixel returns for a point outside the bitmap. The
  // cast is needed because the literal is unsigned.
  EXPECT_EQ(Main->EditStuff->Color(), static_cast<TColor>(0xFFFFFFFF));
  EXPECT_EQ(Main->Progress->Color(), static_cast<TColor>(0xFFFFFFFF));
  EXPECT_EQ(Main->Back1->FillBitmap()->Width(), 632);
  EXPECT_EQ(Main->Speedbutton1->FaceBitmap()->Width(), 73);
  EXPECT_EQ(Form4->Image3->Picture()->Width(), 293);
}
}  // namespace

namespace {

class StartUpFailureTest : public TessivarFixture {};

TEST_F(StartUpFailureTest, UnwritableSettingsStillLoadTheLists) {
  WriteText(ListsIni(), "[Startup]\r\nC:\\A.BMP=Logo\r\n[Themes]\r\nC:\\T.THEME=PlusThemes\r\n");
  WriteText(ConfigIni(), "[Colors]\r\nBackground=255\r\n");
  // Set after the file is written, as the attribute would refuse that write too. Reading still
  // works, so Background=255 reaches the labels below.
  SetFileAttributesA(ConfigIni().c_str(), FILE_ATTRIBUTE_READONLY);
  StartUp();
  // The first switch cannot store the activation it reads: the error is shown, the rest goes on.
  ASSERT_EQ(VclTest::AskedBoxes().size(), 1u);
  EXPECT_NE(VclTest::AskedBoxes()[0].Text.find("Unable to write to"), std::string::npos);
  EXPECT_EQ(Main->KVZlists1->Items()->Count(), 1);
  EXPECT_EQ(Main->MainList->Items()->Count(), 1);
  EXPECT_EQ(Main->KVZlists9->Items()->Count(), 1);
  EXPECT_EQ(Main->Label2->Font()->Color(), 255);
  EXPECT_TRUE(Form1->Timer1->Enabled());
  // Windows neither writes nor deletes a read-only file, so the attribute is taken off again.
  SetFileAttributesA(ConfigIni().c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace

// The windows that the start-up does not show cost no widgets: theirs are made when each is
// first shown, with what the start-up put into its controls.
TEST_F(StartUpTest, WindowsNotYetShownHaveNoWidgetsUntilTheirFirstShowing) {
  WriteText(ListsIni(), "[Startup]\r\nC:\\A.BMP=Logo\r\nC:\\B.BMP=Logo\r\n");
  StartUp();
  // Naming TForm * gives the braces one element type, whatever form class each variable points to.
  for (TForm *form : std::initializer_list<TForm *>{Main, Form4, Form5, Form6, Options1})
    for (int i = 0; i < form->ComponentCount(); ++i)
      if (auto *c = dynamic_cast<TControl *>(form->Components(i)))
        EXPECT_EQ(vcl::qt::MadeWidgetOf(c), nullptr) << form->Name() << "." << c->Name();
  Main->Show();
  // Controls without a parent are left out; only those placed in a window are expected to have a
  // widget.
  for (int i = 0; i < Main->ComponentCount(); ++i)
    if (auto *c = dynamic_cast<TControl *>(Main->Components(i)); c && c->Parent())
      EXPECT_NE(vcl::qt::MadeWidgetOf(c), nullptr) << c->Name();
  QListView *view = vcl::qt::ListViewOf(Main->MainList);
  // The rows were added before the view existed, so both must have been carried over. The
  // assertion also guards the access to row 1.
  ASSERT_EQ(view->model()->rowCount(), 2);
  EXPECT_EQ(view->model()->index(1, 0).data().toString().toStdString(), "C:\\B.BMP");
}

// The libraries of the pictures and sounds a run may never need (JPEG, GIF, metafiles, SVG,
// sound files, the sound card, the synthesizer) are opened at their first use, not loaded
// with the program.
TEST(StartUpLibrariesTest, TheProgramLoadsNoPictureOrSoundLibraryAtItsStart) {
  std::vector<std::string> needed = w9x::test::NeededLibraries(FRONTEND_PROGRAM);
  // An empty result would let the loops below pass without checking anything.
  ASSERT_FALSE(needed.empty());
  for (const std::string &lib : needed)
    for (const char *late : {"jpeg", "gif", "wmf", "emf2svg", "Svg", "sndfile", "asound", "fluidsynth"})
      EXPECT_EQ(lib.find(late), std::string::npos) << lib;
}
