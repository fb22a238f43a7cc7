// The options dialog on a temporary machine: what it shows, what each page's Apply stores
// (read back with the machine's profile and registry functions), the maker's programs.
#include <strings.h>

#include <algorithm>
#include <optional>
#include <set>

#include "frontend/PLR.h"
#include "frontend/Unit1.h"
#include "frontend/Unit4.h"
#include "frontend/options.h"
#include "pictures/builders.h"
#include "support/tessivar_fixture.h"
#include "vcl/Testing.h"
#include "testing/setup_machine.h"
#include "win/windows.h"

using namespace pictures;

namespace {

const char MakerKey[] = "software\\Kestrove";
const char RunServicesKey[] = "software\\microsoft\\windows\\currentversion\\runServices";

// Registry values as a machine program reads them.
std::optional<std::string> RegText(const char *key, const char *name) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &k) != ERROR_SUCCESS)
    return std::nullopt;
  char data[1024] = {};
  DWORD size = sizeof data, type = 0;
  LONG r = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE *>(data), &size);
  RegCloseKey(k);
  if (r != ERROR_SUCCESS || type != REG_SZ)
    return std::nullopt;
  return std::string(data);
}

void SetRegValue(const char *key, const char *name, DWORD type, const void *data, DWORD size) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(k, name, 0, type, static_cast<const BYTE *>(data), size), ERROR_SUCCESS);
  RegCloseKey(k);
}

void SetRegText(const char *key, const char *name, const std::string &text) {
  SetRegValue(key, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

void DeleteRegValue(const char *key, const char *name) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS)
    return;
  RegDeleteValueA(k, name);
  RegCloseKey(k);
}

// Windows paths of the machine's running programs.
std::vector<std::string> Running() {
  std::vector<std::string> out;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32 e{};
  e.dwSize = sizeof e;
  for (BOOL ok = Process32First(snap, &e); ok; ok = Process32Next(snap, &e))
    out.push_back(e.szExeFile);
  CloseHandle(snap);
  return out;
}

bool IsRunning(const std::string &winPath) {
  for (const std::string &p : Running())
    if (strcasecmp(p.c_str(), winPath.c_str()) == 0)
      return true;
  return false;
}

class OptionsTest : public TessivarFixture {
protected:
  void SetUp() override {
    TessivarFixture::SetUp();
    CreateDirectoryA("C:\\SKINS", nullptr);
  }

  // The "&Options" button, then the dialog becomes the active window.
  void OpenOptions() {
    Main->Options->Click();
    VclTest::ActivateForm(Options1);
  }
  // A click on the tree item of that page; the tree keeps its selection over a new showing,
  // so a click on the item that is still selected goes to another one first.
  void Page(const char *name) {
    TTreeNodes *items = Options1->TreeView1->Items();
    for (int i = 0; i < items->Count(); ++i) {
      if (items->Item(i)->Text() != name)
        continue;
      if (Options1->TreeView1->Selected() == items->Item(i))
        VclTest::UserSelectNode(Options1->TreeView1, items->Item(i == 0 ? 1 : 0));
      VclTest::UserSelectNode(Options1->TreeView1, items->Item(i));
    }
    ASSERT_EQ(Options1->Notebook->ActivePage(), name);
  }
  // The next start of the program on the same machine.
  void Restart() {
    DestroyForms();
    VclTest::ClearAsked();
    StartUp();
  }
  std::vector<std::string> Programs() const {
    std::vector<std::string> out;
    for (int i = 0; i < Options1->Programs->Items()->Count(); ++i)
      out.push_back(Options1->Programs->Items()->Strings(i));
    return out;
  }
  std::string MainProgram() const { return InstallDir() + "Tessivar.exe"; }
  // Two small skin bitmaps: a 40 x 30 background and a 20 x 10 button face.
  void WriteSkins() const {
    WriteFile("C:\\SKINS\\BACK.BMP", Bmp24(40, 30, [](int, int) { return Rgb{1, 2, 3}; }));
    WriteFile("C:\\SKINS\\FACE.BMP", Bmp24(20, 10, [](int, int) { return Rgb{4, 5, 6}; }));
  }
  // A click on a skin picker whose file dialog answers with the file (empty: Cancel).
  static void Pick(TLMD3DShapeLabelButton *picker, const std::string &file) {
    VclTest::QueueFileDialogAnswer(file.empty() ? std::vector<String>{} : std::vector<String>{file});
    VclTest::UserClick(picker);
  }
};

TEST_F(OptionsTest, OptionsButtonDisablesTheMainWindowUntilTheDialogCloses) {
  StartUp();
  OpenOptions();
  EXPECT_TRUE(Options1->Visible());
  EXPECT_FALSE(Main->Enabled());
  VclTest::UserClick(Options1->Close1);
  EXPECT_FALSE(Options1->Visible());
  EXPECT_TRUE(Main->Enabled());
  // The close box ends the same way.
  OpenOptions();
  EXPECT_FALSE(Main->Enabled());
  Options1->Close();
  EXPECT_FALSE(Options1->Visible());
  EXPECT_TRUE(Main->Enabled());
  // Nothing is stored on closing.
  EXPECT_EQ(Profile(ConfigIni(), "General", "Showpreview"), "");
  EXPECT_FALSE(RegText(RunServicesKey, "KestroveVendrasil"));
}

TEST_F(OptionsTest, ActivationFillsEveryPage) {
  SetProfile(ConfigIni(), "General", "Showpreview", "false");
  SetProfile(ConfigIni(), "Trayicon", "Name", "3");
  SetProfile(ConfigIni(), "TrayIcon", "Enabled", "true");
  for (auto [key, value] : {std::pair{"Startup", "7"}, {"Shutdown", "0"}, {"Wallpaper", "12"}, {"IE5", "1"},
                            {"Screensaver", "4"}, {"Startsound", "2"}, {"Exitsound", "9"}})
    SetProfile(ConfigIni(), "numberRandomized", key, value);
  SetProfile(ConfigIni(), "Colors", "Background", "65280");
  SetProfile(ConfigIni(), "Colors", "buttons", "255");
  SetRegText(RunServicesKey, "KestroveVendrasil", "C:\\anything.exe");
  SetRegText(MakerKey, "Kestrove Paint", "C:\\Apps\\Paint.exe");
  StartUp();
  Options1->Notebook->SetActivePage("Info");
  Options1->ProgramIndex = 1;
  OpenOptions();

  EXPECT_EQ(Options1->Notebook->ActivePage(), "General");
  EXPECT_EQ(Options1->ProgramIndex, 0);
  std::vector<std::string> programs = Programs();
  EXPECT_EQ(std::set<std::string>(programs.begin(), programs.end()),
            (std::set<std::string>{MainProgram(), "C:\\Apps\\Paint.exe"}));
  EXPECT_EQ(Options1->Runappbutton->Caption(), "Run " + ExtractFileName(programs[0]));
  // The skin and the colours in use.
  EXPECT_EQ(Options1->imagebutton1->FaceBitmap()->Width(), Main->Back1->FillBitmap()->Width());
  EXPECT_EQ(Options1->Imagebutton2->FaceBitmap()->Width(), Main->Speedbutton1->FaceBitmap()->Width());
  EXPECT_EQ(Options1->Colorbutton1->ShapeColor(), 65280);
  EXPECT_EQ(Options1->Colorbutton2->ShapeColor(), 255);
  EXPECT_FALSE(Options1->showpreview->Checked());
  EXPECT_TRUE(Options1->Traybutton3->Pressed());
  EXPECT_FALSE(Options1->Traybutton1->Pressed());
  EXPECT_EQ(Options1->TrayChoice, "3");
  EXPECT_TRUE(Options1->CheckBox2->Checked());
  EXPECT_TRUE(Options1->CheckBox5->Checked());
  const char *counts[] = {"7 StartUp Logos", " Wait Logos",      "0 Shutdown Logos", "12 Wallpapers",
                          "1 Internet Exploer Skins", "4 Screen Savers", "2 Start Sounds", "9 Exit Sounds"};
  TLabel *labels[] = {Options1->numberlabel1, Options1->numberlabel2, Options1->numberlabel3,
                      Options1->numberlabel4, Options1->numberlabel5, Options1->numberlabel6,
                      Options1->numberlabel7, Options1->numberlabel8};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(labels[i]->Caption(), counts[i]);
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
}

TEST_F(OptionsTest, MissingSettingsShowTheirDefaults) {
  // No [General], no [TrayIcon], no [numberRandomized], no start-up entry.
  StartUp();
  OpenOptions();
  EXPECT_TRUE(Options1->showpreview->Checked());
  EXPECT_FALSE(Options1->CheckBox2->Checked());
  EXPECT_FALSE(Options1->CheckBox5->Checked());
  EXPECT_TRUE(Options1->Traybutton1->Pressed());
  EXPECT_EQ(Options1->TrayChoice, "1");
  EXPECT_EQ(Options1->numberlabel2->Caption(), " Wait Logos");
  EXPECT_EQ(Options1->numberlabel8->Caption(), " Exit Sounds");
}

TEST_F(OptionsTest, OnlyTheExactWordsCountForPreviewAndTray) {
  struct Case {
    const char *value;
    bool previewChecked, trayShown;
  };
  for (const Case &c : {Case{"false", false, false}, Case{"False", true, false}, Case{"FALSE", true, false},
                        Case{"true", true, true}, Case{"True", true, false}, Case{"", true, false},
                        Case{"no", true, false}}) {
    SCOPED_TRACE(c.value);
    SetProfile(ConfigIni(), "General", "Showpreview", c.value);
    SetProfile(ConfigIni(), "TrayIcon", "Enabled", c.value);
    if (!Main)
      StartUp();
    OpenOptions();
    EXPECT_EQ(Options1->showpreview->Checked(), c.previewChecked);
    EXPECT_EQ(Options1->CheckBox5->Checked(), c.trayShown);
    Options1->Close();
  }
}

TEST_F(OptionsTest, TrayNameOutsideOneToFiveKeepsTheButtonPressedLast) {
  StartUp();
  OpenOptions();
  Page("Auto Run");
  VclTest::UserClick(Options1->Traybutton4);
  EXPECT_TRUE(Options1->Traybutton4->Pressed());
  EXPECT_FALSE(Options1->Traybutton1->Pressed());
  EXPECT_EQ(Options1->TrayChoice, "4");
  Options1->Close();
  for (const char *name : {"", "0", "6", "12", "x", "-1", "02", "2x"}) {
    SCOPED_TRACE(std::string("[") + name + "]");
    SetProfile(ConfigIni(), "Trayicon", "Name", name);
    OpenOptions();
    EXPECT_TRUE(Options1->Traybutton4->Pressed());
    EXPECT_EQ(Options1->TrayChoice, "4");
    Options1->Close();
  }
  // Apply stores the number of the button that stayed pressed.
  OpenOptions();
  Page("Auto Run");
  VclTest::UserClick(Options1->apply4);
  EXPECT_EQ(Profile(ConfigIni(), "Trayicon", "Name"), "4");
}

TEST_F(OptionsTest, NonTextValueUnderTheMakersKeyStopsTheActivation) {
  StartUp();
  OpenOptions();
  EXPECT_FALSE(Options1->CheckBox5->Checked());
  Options1->Notebook->SetActivePage("Colors");
  Options1->Close();

  DWORD number = 42;
  SetRegValue(MakerKey, "Counter", REG_DWORD, &number, sizeof number);
  SetProfile(ConfigIni(), "TrayIcon", "Enabled", "true");
  SetProfile(ConfigIni(), "General", "Showpreview", "false");
  OpenOptions();
  ASSERT_EQ(VclTest::AskedBoxes().size(), 1u);
  const VclTest::AskedBox &box = VclTest::AskedBoxes()[0];
  // No full stop after the closing quote.
  EXPECT_EQ(box.Text, "Invalid data type for 'Counter'");
  EXPECT_EQ(box.Caption, Application->Title());
  EXPECT_EQ(box.Icon(), MB_ICONHAND);
  // The first step ran; the pages after the failure keep what they showed.
  EXPECT_EQ(Options1->Notebook->ActivePage(), "General");
  EXPECT_FALSE(Options1->CheckBox5->Checked());
  EXPECT_TRUE(Options1->showpreview->Checked());
  EXPECT_TRUE(Options1->Visible());
  // The program goes on: the dialog still closes and gives the main window back.
  Options1->Close();
  EXPECT_TRUE(Main->Enabled());
}

TEST_F(OptionsTest, GeneralApplyStoresThePreviewSwitch) {
  StartUp();
  OpenOptions();
  VclTest::UserClick(Options1->showpreview);
  ASSERT_FALSE(Options1->showpreview->Checked());
  EXPECT_EQ(Profile(ConfigIni(), "General", "Showpreview"), "");  // only Apply stores
  VclTest::UserClick(Options1->Apply1);
  EXPECT_EQ(Profile(ConfigIni(), "General", "Showpreview"), "false");
  // The next preview stays empty.
  WriteFile("C:\\SKINS\\PIC.BMP", Bmp24(8, 8, [](int, int) { return Rgb{9, 9, 9}; }));
  Main->View("C:\\SKINS\\PIC.BMP");
  EXPECT_FALSE(Main->Image1->Visible());
  VclTest::UserClick(Options1->showpreview);
  VclTest::UserClick(Options1->Apply1);
  EXPECT_EQ(Profile(ConfigIni(), "General", "Showpreview"), "true");
  Main->View("C:\\SKINS\\PIC.BMP");
  EXPECT_TRUE(Main->Image1->Visible());
  EXPECT_EQ(Main->Image1->Picture()->Width(), 8);
}

TEST_F(OptionsTest, GeneralApplyThatCannotWriteShowsTheProfileError) {
  StartUp();
  OpenOptions();
  WriteText(ConfigIni(), "[General]\r\nShowpreview=true\r\n");
  SetFileAttributesA(ConfigIni().c_str(), FILE_ATTRIBUTE_READONLY);
  VclTest::UserClick(Options1->showpreview);
  VclTest::UserClick(Options1->Apply1);
  SetFileAttributesA(ConfigIni().c_str(), FILE_ATTRIBUTE_NORMAL);
  ASSERT_EQ(VclTest::AskedBoxes().size(), 1u);
  EXPECT_EQ(VclTest::AskedBoxes()[0].Text, "Unable to write to " + Form1->ConfigIni->FileName() + ".");
  EXPECT_EQ(Profile(ConfigIni(), "General", "Showpreview"), "true");
}

TEST_F(OptionsTest, TreeShowsThePageOfEachItem) {
  StartUp();
  OpenOptions();
  const char *order[] = {"General", "Skins", "Colors", "Auto Run", "Info"};
  ASSERT_EQ(Options1->TreeView1->Items()->Count(), 5);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(Options1->TreeView1->Items()->Item(i)->Text(), order[i]);
  for (const char *name : {"Info", "Skins", "Auto Run", "Colors", "General"})
    Page(name);
}

// ---------------------------------------------------------------- skins

TEST_F(OptionsTest, ChosenSkinsTakeEffectAtOnceAndAtTheNextStart) {
  WriteFile("C:\\SKINS\\BACK.BMP", Bmp24(420, 360, [](int x, int y) {
              return x == 278 && y == 353 ? Rgb{0x12, 0x34, 0x56} : Rgb{10, 20, 30};
            }));
  WriteFile("C:\\SKINS\\FACE.BMP", Bmp24(20, 10, [](int, int) { return Rgb{250, 200, 0}; }));
  StartUp();
  OpenOptions();
  Page("Skins");
  Pick(Options1->imagebutton1, "C:\\SKINS\\BACK.BMP");
  Pick(Options1->Imagebutton2, "C:\\SKINS\\FACE.BMP");
  ASSERT_EQ(VclTest::AskedFileDialogs().size(), 2u);
  EXPECT_EQ(VclTest::AskedFileDialogs()[0].Filter, "Bitmaps (*.bmp)|*.bmp");
  EXPECT_EQ(Options1->imagebutton1->FaceBitmap()->Width(), 420);
  EXPECT_EQ(Options1->Imagebutton2->FaceBitmap()->Width(), 20);
  EXPECT_EQ(Options1->BackgroundPath, "C:\\SKINS\\BACK.BMP");
  EXPECT_EQ(Options1->ButtonPath, "C:\\SKINS\\FACE.BMP");
  // The previews are not the skin until Apply.
  EXPECT_EQ(Main->Back1->FillBitmap()->Width(), 632);
  VclTest::UserClick(Options1->LMD3DShapeLabelButton1);
  EXPECT_EQ(Profile(ConfigIni(), "Images", "Background"), "C:\\SKINS\\BACK.BMP");
  EXPECT_EQ(Profile(ConfigIni(), "Images", "button"), "C:\\SKINS\\FACE.BMP");
  EXPECT_EQ(Main->Back1->FillBitmap()->Width(), 420);
  EXPECT_EQ(Options1->LMDFormFill1->FillBitmap()->Width(), 420);
  EXPECT_EQ(Form4->Back1->Picture()->Width(), 420);
  EXPECT_EQ(Main->EditStuff->Color(), 0x563412);
  EXPECT_EQ(Main->Speedbutton1->FaceBitmap()->Width(), 20);
  EXPECT_EQ(Form4->OK->FaceBitmap()->Width(), 20);

  Restart();
  EXPECT_EQ(Main->Back1->FillBitmap()->Width(), 420);
  EXPECT_EQ(Main->Speedbutton1->FaceBitmap()->Width(), 20);
}

TEST_F(OptionsTest, CancelLeavesThePickersChoice) {
  WriteSkins();
  StartUp();
  OpenOptions();
  Page("Skins");
  Pick(Options1->imagebutton1, "C:\\SKINS\\BACK.BMP");
  // A Cancel in the other picker right after: it records nothing from the shared dialog.
  Pick(Options1->Imagebutton2, "");
  EXPECT_EQ(Options1->ButtonPath, "");
  EXPECT_EQ(Options1->Imagebutton2->FaceBitmap()->Width(), 73);
  Pick(Options1->Imagebutton2, "C:\\SKINS\\FACE.BMP");
  Pick(Options1->Imagebutton2, "");
  EXPECT_EQ(Options1->ButtonPath, "C:\\SKINS\\FACE.BMP");
  EXPECT_EQ(Options1->Imagebutton2->FaceBitmap()->Width(), 20);
  EXPECT_EQ(Options1->BackgroundPath, "C:\\SKINS\\BACK.BMP");
}

TEST_F(OptionsTest, UnreadableSkinFileKeepsPreviewAndPath) {
  WriteFile("C:\\SKINS\\BACK.BMP", Bmp24(40, 30, [](int, int) { return Rgb{1, 2, 3}; }));
  WriteFile("C:\\SKINS\\BROKEN.BMP", {'B', 'M', 0, 0});
  StartUp();
  OpenOptions();
  Page("Skins");
  Pick(Options1->imagebutton1, "C:\\SKINS\\BACK.BMP");
  VclTest::ClearAsked();
  Pick(Options1->imagebutton1, "C:\\SKINS\\BROKEN.BMP");
  ASSERT_EQ(VclTest::AskedBoxes().size(), 1u);
  EXPECT_EQ(VclTest::AskedBoxes()[0].Icon(), MB_ICONHAND);
  EXPECT_EQ(Options1->BackgroundPath, "C:\\SKINS\\BACK.BMP");
  EXPECT_EQ(Options1->imagebutton1->FaceBitmap()->Width(), 40);
}

TEST_F(OptionsTest, ApplyWithoutChoosingStoresEmptyPathsAndKeepsTheSkinInUse) {
  WriteFile("C:\\SKINS\\BACK.BMP", Bmp24(40, 30, [](int, int) { return Rgb{1, 2, 3}; }));
  SetProfile(ConfigIni(), "Images", "Background", "C:\\SKINS\\BACK.BMP");
  StartUp();
  ASSERT_EQ(Main->Back1->FillBitmap()->Width(), 40);
  OpenOptions();
  Page("Skins");
  VclTest::UserClick(Options1->LMD3DShapeLabelButton1);
  EXPECT_EQ(Profile(ConfigIni(), "Images", "Background"), "");
  EXPECT_EQ(Profile(ConfigIni(), "Images", "button"), "");
  EXPECT_EQ(Main->Back1->FillBitmap()->Width(), 40);
  Restart();
  EXPECT_EQ(Main->Back1->FillBitmap()->Width(), 632);
}

TEST_F(OptionsTest, EitherBuiltInButtonRestoresBothSkinsNowAndAtTheNextStart) {
  WriteSkins();
  for (bool second : {false, true}) {
    SCOPED_TRACE(second ? "imaged2" : "imaged1");
    if (Main)
      DestroyForms();
    StartUp();
    OpenOptions();
    Page("Skins");
    Pick(Options1->imagebutton1, "C:\\SKINS\\BACK.BMP");
    Pick(Options1->Imagebutton2, "C:\\SKINS\\FACE.BMP");
    VclTest::UserClick(Options1->LMD3DShapeLabelButton1);
    ASSERT_EQ(Main->Back1->FillBitmap()->Width(), 40);
    ASSERT_EQ(Main->Speedbutton1->FaceBitmap()->Width(), 20);

    VclTest::UserClick(second ? Options1->imaged2 : Options1->imaged1);
    EXPECT_EQ(Main->Back1->FillBitmap()->Width(), 632);
    EXPECT_EQ(Main->Speedbutton1->FaceBitmap()->Width(), 73);
    EXPECT_EQ(Profile(ConfigIni(), "Images", "Background"), "");
    EXPECT_EQ(Profile(ConfigIni(), "Images", "button"), "");
    // The large buttons still preview the chosen pictures.
    EXPECT_EQ(Options1->imagebutton1->FaceBitmap()->Width(), 40);
    Restart();
    EXPECT_EQ(Main->Back1->FillBitmap()->Width(), 632);
    EXPECT_EQ(Main->Speedbutton1->FaceBitmap()->Width(), 73);
  }
}

TEST_F(OptionsTest, PickedFileThatIsNoBitmapIsRefusedAndEmptyPreviewsApply) {
  WriteFile("C:\\SKINS\\BACK.JPG", Jpeg(50, 40, [](int, int) { return Rgb{200, 100, 50}; }));
  StartUp();
  OpenOptions();
  Page("Skins");
  Pick(Options1->imagebutton1, "C:\\SKINS\\BACK.JPG");
  // A JPEG read as a bitmap fails: nothing is taken.
  EXPECT_EQ(Options1->BackgroundPath, "");
  ASSERT_EQ(VclTest::AskedBoxes().size(), 1u);
  // Applying previews that are empty (a skin that was no bitmap) does not fail either.
  Main->Back1->SetFillBitmap(nullptr);
  Options1->Close();
  OpenOptions();
  VclTest::ClearAsked();
  Page("Skins");
  VclTest::UserClick(Options1->LMD3DShapeLabelButton1);
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
  EXPECT_EQ(Main->EditStuff->Color(), static_cast<TColor>(0xFFFFFFFF));
}

// ---------------------------------------------------------------- colours

TEST_F(OptionsTest, ChosenColoursAreStoredAndComeBackAtTheNextStart) {
  StartUp();
  OpenOptions();
  Page("Colors");
  VclTest::QueueColorAnswer(0x00FF00);
  VclTest::UserClick(Options1->Colorbutton1);
  VclTest::QueueColorAnswer(clBtnFace);  // a system colour
  VclTest::UserClick(Options1->Colorbutton2);
  VclTest::QueueColorAnswer(std::nullopt);  // cancelled: the swatch stays
  VclTest::UserClick(Options1->Colorbutton1);
  EXPECT_EQ(VclTest::AskedColorDialogs(), 3);
  EXPECT_EQ(Options1->Colorbutton1->ShapeColor(), 0x00FF00);
  EXPECT_EQ(Options1->Colorbutton2->ShapeColor(), clBtnFace);
  // Only Apply stores and applies.
  EXPECT_NE(Main->Label1->Font()->Color(), 0x00FF00);
  VclTest::UserClick(Options1->LMD3DShapeLabelButton4);
  EXPECT_EQ(Profile(ConfigIni(), "Colors", "Background"), "65280");
  EXPECT_EQ(Profile(ConfigIni(), "Colors", "buttons"), std::to_string(clBtnFace));
  EXPECT_LT(clBtnFace, 0);
  EXPECT_EQ(Main->Label1->Font()->Color(), 0x00FF00);
  EXPECT_EQ(Form4->Label1->Font()->Color(), 0x00FF00);
  EXPECT_EQ(Main->Speedbutton1->Font()->Color(), clBtnFace);
  // The dialog itself is not recoloured.
  EXPECT_NE(Options1->Label6->Font()->Color(), 0x00FF00);

  Restart();
  EXPECT_EQ(Main->Label1->Font()->Color(), 0x00FF00);
  EXPECT_EQ(Main->Speedbutton1->Font()->Color(), clBtnFace);
  OpenOptions();
  EXPECT_EQ(Options1->Colorbutton2->ShapeColor(), clBtnFace);
}

TEST_F(OptionsTest, DesignedSystemColoursAreStoredAsNegativeNumbers) {
  StartUp();
  ASSERT_EQ(Main->Label1->Font()->Color(), clWindowText);
  OpenOptions();
  Page("Colors");
  VclTest::UserClick(Options1->LMD3DShapeLabelButton4);
  EXPECT_EQ(Profile(ConfigIni(), "Colors", "Background"), "-2147483640");
  Restart();
  EXPECT_EQ(Main->Label1->Font()->Color(), clWindowText);
}

TEST_F(OptionsTest, ColourDialogOpensWithTheColourLastChosenInIt) {
  StartUp();
  OpenOptions();
  Page("Colors");
  VclTest::QueueColorAnswer(0x123456);
  VclTest::UserClick(Options1->Colorbutton1);
  EXPECT_EQ(Options1->ColorDialog1->Color(), 0x123456);
  VclTest::QueueColorAnswer(std::nullopt);
  VclTest::UserClick(Options1->Colorbutton2);
  EXPECT_EQ(Options1->ColorDialog1->Color(), 0x123456);
}

// ---------------------------------------------------------------- auto run

TEST_F(OptionsTest, AutoRunApplyWritesAndDeletesTheStartUpEntry) {
  StartUp();
  ASSERT_TRUE(Options1->CheckBox2->Checked());  // as designed, before anything is read
  OpenOptions();
  Page("Auto Run");
  ASSERT_FALSE(Options1->CheckBox2->Checked());
  // Apply without touching anything stores what is shown.
  VclTest::UserClick(Options1->apply4);
  EXPECT_FALSE(RegText(RunServicesKey, "KestroveVendrasil"));
  EXPECT_EQ(Profile(ConfigIni(), "TrayIcon", "Enabled"), "false");
  EXPECT_EQ(Profile(ConfigIni(), "Trayicon", "Name"), "1");

  VclTest::UserClick(Options1->CheckBox2);
  VclTest::UserClick(Options1->CheckBox5);
  VclTest::UserClick(Options1->Traybutton5);
  VclTest::UserClick(Options1->apply4);
  // The installation folder ends in a separator, so the one before run.exe is doubled.
  std::optional<std::string> entry = RegText(RunServicesKey, "KestroveVendrasil");
  ASSERT_TRUE(entry);
  EXPECT_EQ(*entry, "\"" + InstallDir() + "\\run.exe\" /P");
  EXPECT_NE(entry->find("Vendrasil\\\\run.exe"), std::string::npos);
  EXPECT_EQ(Profile(ConfigIni(), "TrayIcon", "Enabled"), "true");
  EXPECT_EQ(Profile(ConfigIni(), "Trayicon", "Name"), "5");
  // One section, whichever spelling wrote it.
  EXPECT_EQ(Profile(ConfigIni(), "TRAYICON", "name"), "5");

  Restart();
  OpenOptions();
  EXPECT_TRUE(Options1->CheckBox2->Checked());
  EXPECT_TRUE(Options1->CheckBox5->Checked());
  EXPECT_TRUE(Options1->Traybutton5->Pressed());

  Page("Auto Run");
  VclTest::UserClick(Options1->CheckBox2);
  VclTest::UserClick(Options1->apply4);
  EXPECT_FALSE(RegText(RunServicesKey, "KestroveVendrasil"));
  // Deleting a value that is gone already is no error.
  VclTest::UserClick(Options1->apply4);
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
}

TEST_F(OptionsTest, StartUpEntryStartsTheStartUpProgramFromAFolderWithBlanks) {
  // Windows tries an unquoted command from its first blank on: "C:\Program.exe" would win.
  machine_->InstallProgram(w9x::TestMachine::TestProgram(), "C:\\Program.exe");
  machine_->InstallProgram(w9x::TestMachine::TestProgram(), InstallDir() + "run.exe");
  ASSERT_NE(InstallDir().find(' '), std::string::npos);
  StartUp();
  OpenOptions();
  Page("Auto Run");
  VclTest::UserClick(Options1->CheckBox2);
  VclTest::UserClick(Options1->apply4);
  std::optional<std::string> entry = RegText(RunServicesKey, "KestroveVendrasil");
  ASSERT_TRUE(entry);
  ASSERT_GT(WinExec(entry->c_str(), SW_SHOWNORMAL), 31u);
  EXPECT_TRUE(w9x::TestMachine::WaitUntil([&] { return IsRunning(InstallDir() + "run.exe"); }));
  EXPECT_FALSE(IsRunning("C:\\Program.exe"));
}

// ---------------------------------------------------------------- the maker's programs

TEST_F(OptionsTest, SpinButtonsStepThroughThePrograms) {
  SetRegText(MakerKey, "Kestrove Paint", "C:\\Apps\\Paint.exe");
  SetRegText(MakerKey, "Kestrove Sound", "D:\\Sound\\Mixer.EXE");
  StartUp();
  OpenOptions();
  std::vector<std::string> programs = Programs();
  ASSERT_EQ(programs.size(), 3u);
  auto shows = [&](int i) {
    EXPECT_EQ(Options1->ProgramIndex, i);
    EXPECT_EQ(Options1->Runappbutton->Caption(), "Run " + ExtractFileName(programs[static_cast<size_t>(i)]));
  };
  shows(0);
  Options1->JOVSpinButton1->TopClick();
  shows(1);
  Options1->JOVSpinButton1->TopClick();
  shows(2);
  Options1->JOVSpinButton1->TopClick();  // past the last: the first
  shows(0);
  Options1->JOVSpinButton1->BottomClick();  // below the first: the last
  shows(2);
  Options1->JOVSpinButton1->BottomClick();
  shows(1);
  // Every showing starts at the first again.
  Options1->Close();
  OpenOptions();
  shows(0);
}

TEST_F(OptionsTest, WithOneProgramBothSpinButtonsStayOnIt) {
  StartUp();
  OpenOptions();
  ASSERT_EQ(Programs(), std::vector<std::string>{MainProgram()});
  for (int i = 0; i < 3; ++i) {
    Options1->JOVSpinButton1->TopClick();
    EXPECT_EQ(Options1->ProgramIndex, 0);
    Options1->JOVSpinButton1->BottomClick();
    EXPECT_EQ(Options1->ProgramIndex, 0);
  }
  EXPECT_EQ(Options1->Runappbutton->Caption(), "Run Tessivar.exe");
}

TEST_F(OptionsTest, IconOfTheSelectedProgram) {
  SetRegText(MakerKey, "Kestrove Gone", "C:\\Apps\\Gone.exe");
  StartUp();
  OpenOptions();
  std::vector<std::string> programs = Programs();
  ASSERT_EQ(programs.size(), 2u);
  for (int step = 0; step < 2; ++step) {
    std::string shown = programs[static_cast<size_t>(Options1->ProgramIndex)];
    TGraphic *icon = Options1->Image2->Picture()->Graphic();
    SCOPED_TRACE(shown);
    if (shown == MainProgram()) {
      // The installation puts the program's icon beside it.
      ASSERT_NE(icon, nullptr);
      EXPECT_NE(dynamic_cast<TIcon *>(icon), nullptr);
      EXPECT_FALSE(icon->Empty());
    } else {
      EXPECT_TRUE(icon == nullptr || icon->Empty());  // no such file: no icon
    }
    Options1->JOVSpinButton1->TopClick();
  }
  EXPECT_EQ(Options1->Image2->Width(), 32);
  EXPECT_EQ(Options1->Image2->Height(), 32);
}

TEST_F(OptionsTest, RunStartsTheSelectedProgramButNeverThisOne) {
  // Real machine programs: two named as this program, one of them in capitals.
  machine_->InstallProgram(w9x::TestMachine::TestProgram(), "C:\\Apps\\Copy\\Tessivar.exe");
  machine_->InstallProgram(w9x::TestMachine::TestProgram(), "C:\\Apps\\Upper\\TESSIVAR.EXE");
  machine_->InstallProgram(w9x::TestMachine::TestProgram(), "C:\\Apps\\Kestrove Draw\\Draw.exe");
  // What an unquoted command line with a blank would start instead.
  machine_->InstallProgram(w9x::TestMachine::TestProgram(), "C:\\Apps\\Kestrove.exe");
  SetRegText(MakerKey, "Copy", "C:\\Apps\\Copy\\Tessivar.exe");
  SetRegText(MakerKey, "Upper", "C:\\Apps\\Upper\\TESSIVAR.EXE");
  SetRegText(MakerKey, "Draw", "C:\\Apps\\Kestrove Draw\\Draw.exe");
  StartUp();
  OpenOptions();
  std::vector<std::string> programs = Programs();
  auto runEntry = [&](const std::string &path) {
    auto at = std::find(programs.begin(), programs.end(), path);
    ASSERT_NE(at, programs.end()) << path;
    while (Options1->Programs->Items()->Strings(Options1->ProgramIndex) != path)
      Options1->JOVSpinButton1->TopClick();
    VclTest::UserClick(Options1->Runappbutton);
  };
  runEntry(MainProgram());
  runEntry("C:\\Apps\\Copy\\Tessivar.exe");
  runEntry("C:\\Apps\\Upper\\TESSIVAR.EXE");
  runEntry("C:\\Apps\\Kestrove Draw\\Draw.exe");
  EXPECT_TRUE(w9x::TestMachine::WaitUntil([] { return IsRunning("C:\\Apps\\Upper\\TESSIVAR.EXE"); }));
  EXPECT_TRUE(w9x::TestMachine::WaitUntil([] { return IsRunning("C:\\Apps\\Kestrove Draw\\Draw.exe"); }));
  EXPECT_FALSE(IsRunning("C:\\Apps\\Kestrove.exe"));
  EXPECT_FALSE(IsRunning("C:\\Apps\\Copy\\Tessivar.exe"));
  EXPECT_FALSE(IsRunning(MainProgram()));
}

TEST_F(OptionsTest, MakersKeyWithoutValuesShowsNoProgram) {
  StartUp();
  // The program's own value went away while it runs.
  DeleteRegValue(MakerKey, "Kestrove Vendrasil");
  OpenOptions();
  EXPECT_TRUE(Programs().empty());
  EXPECT_EQ(Options1->Runappbutton->Caption(), "Run ");
  Options1->JOVSpinButton1->TopClick();
  Options1->JOVSpinButton1->BottomClick();
  VclTest::UserClick(Options1->Runappbutton);
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
  // The rest of the dialog is filled all the same.
  EXPECT_EQ(Options1->numberlabel1->Caption(), " StartUp Logos");
}

}  // namespace
