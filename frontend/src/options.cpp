// The options dialog: its make-up and what each page shows and stores.
#include "frontend/options.h"
#include "frontend/MakeUp.h"

#include "assets/assets.h"
#include "common/Layout.h"
#include "frontend/PLR.h"
#include "frontend/Unit1.h"
#include "vcl/SysUtils.h"
#include "vcl/TabNotBk.h"
#include "win/windows.h"

// Builds the options dialog in code and moves settings between its controls, the configuration
// file, the registry and the main window. The constructor makes the controls and binds their
// events. FormActivate then reloads the pages from what is stored or in use, so it runs again
// whenever the form is activated. Clicks on pickers, colours and tray buttons change only previews
// or fields such as BackgroundPath and TrayChoice. A page's Apply button does the storing, and the
// skin and colour pages also pass the result to Form1 to take effect at once.
TOptions1 *Options1 = nullptr;

// Creation order matters: a group box must exist before the controls placed in it, and the
// notebook's pages before anything is put on them.
TOptions1::TOptions1(TComponent *Owner) : TForm(Owner) {
  SetName("Options1");
  SetCaption("Options");
  SetShowHint(true);  // the controls' hints show as tooltips
  SetBorderStyle(bsSingle);
  SetBorderIcons({biSystemMenu, biMinimize});
  SetClientWidth(299);
  SetClientHeight(267);
  SetPosition(poScreenCenter);
  Font()->SetName("MS Sans Serif");

  LMDFormFill1 = new TLMDFormFill(this);
  LMDFormFill1->SetName("LMDFormFill1");
  LMDFormFill1->SetParent(this);
  LMDFormFill1->SetAlign(alClient);
  LMDFormFill1->SetBitmapStyle(lbsStretch);

  // The node texts double as page names, because TreeView1Change hands the text of the chosen node
  // to the notebook. Renaming a node means renaming its page too.
  TreeView1 = Make<TTreeView>(this, this, "TreeView1", 4, 4, 96, 226);
  TreeView1->SetReadOnly(true);
  TTreeNode *general = TreeView1->Items()->Add(nullptr, "General");
  TreeView1->Items()->AddChild(general, "Skins");
  TreeView1->Items()->AddChild(general, "Colors");
  TTreeNode *autoRun = TreeView1->Items()->Add(nullptr, "Auto Run");
  TreeView1->Items()->AddChild(autoRun, "Info");
  TreeView1->FullExpand();
  Close1 = Make<TButton>(this, this, "Close1", 4, 236, 96, 25);
  Close1->SetCaption("&Close");

  // The tab row lies above the window: the pages are reached only through the tree.
  Notebook = Make<TTabbedNotebook>(this, this, "Notebook", 104, 4, 192, 260);
  // The top moves up by the tab height and the height grows by the same amount, so the bottom edge
  // stays at 264. With tabs 20 high, the top is -20 and the height 284.
  Notebook->SetBounds(104, -Notebook->TabHeight(), 192, 264 + Notebook->TabHeight());
  Notebook->Pages()->Clear();
  // The order of these names fixes the numbers used with page() below: General is 0 and Info is 4.
  for (const char *page : {"General", "Skins", "Colors", "Auto Run", "Info"})
    Notebook->Pages()->Add(page);
  auto page = [this](int i) { return Notebook->Page(i); };
  auto skinButton = [this](TWinControl *parent, const char *name, const char *caption, int l, int t, int w, int h) {
    auto *b = Make<TLMD3DShapeLabelButton>(this, parent, name, l, t, w, h);
    b->SetCaption(caption);
    return b;
  };

  // General
  GroupBox1 = Make<TGroupBox>(this, page(0), "GroupBox1", 4, 4, 180, 44);
  GroupBox1->SetCaption("Options");
  showpreview = Make<TCheckBox>(this, GroupBox1, "showpreview", 8, 18, 164, 17);
  showpreview->SetCaption("Show Picture Preview ");
  showpreview->SetChecked(true);
  GroupBox9 = Make<TGroupBox>(this, page(0), "GroupBox9", 4, 54, 180, 100);
  GroupBox9->SetCaption("Kestrove Software");
  Bevel1 = Make<TBevel>(this, GroupBox9, "Bevel1", 8, 18, 36, 36);
  Image2 = Make<TImage>(this, GroupBox9, "Image2", 10, 20, 32, 32);
  JOVSpinButton1 = Make<TJOVSpinButton>(this, GroupBox9, "JOVSpinButton1", 48, 18, 18, 36);
  Runappbutton = Make<TButton>(this, GroupBox9, "Runappbutton", 8, 62, 164, 25);
  Runappbutton->SetCaption("Apilcation Name");
  Runappbutton->Font()->SetColor(clBlue);
  Apply1 = skinButton(page(0), "Apply1", "&Apply", 104, 230, 80, 25);

  // Skins
  GroupBox2 = Make<TGroupBox>(this, page(1), "GroupBox2", 4, 4, 180, 100);
  GroupBox2->SetCaption("Background");
  imagebutton1 = skinButton(GroupBox2, "imagebutton1", "", 8, 18, 110, 74);
  imagebutton1->SetHint("Click here to select Background image");
  imaged1 = skinButton(GroupBox2, "imaged1", "", 124, 18, 48, 48);
  imaged1->SetHint("Click here to select Background image");
  GroupBox3 = Make<TGroupBox>(this, page(1), "GroupBox3", 4, 110, 180, 100);
  GroupBox3->SetCaption("Buttons Skin");
  Imagebutton2 = skinButton(GroupBox3, "Imagebutton2", "", 8, 18, 110, 74);
  Imagebutton2->SetHint("Click here to select button image");
  imaged2 = skinButton(GroupBox3, "imaged2", "", 124, 18, 48, 48);
  imaged2->SetHint("Click here to select Background image");
  LMD3DShapeLabelButton1 = skinButton(page(1), "LMD3DShapeLabelButton1", "&Apply", 104, 230, 80, 25);

  // Colors
  GroupBox4 = Make<TGroupBox>(this, page(2), "GroupBox4", 4, 4, 180, 100);
  GroupBox4->SetCaption("Label Color");
  Colorbutton1 = skinButton(GroupBox4, "Colorbutton1", "", 8, 18, 164, 74);
  Colorbutton1->SetHint("Click here to select labels color");
  GroupBox5 = Make<TGroupBox>(this, page(2), "GroupBox5", 4, 110, 180, 100);
  GroupBox5->SetCaption("Buttons Color");
  Colorbutton2 = skinButton(GroupBox5, "Colorbutton2", "", 8, 18, 164, 74);
  Colorbutton2->SetHint("Click here to select labels color");
  LMD3DShapeLabelButton4 = skinButton(page(2), "LMD3DShapeLabelButton4", "&Apply", 104, 230, 80, 25);

  // Auto Run
  GroupBox6 = Make<TGroupBox>(this, page(3), "GroupBox6", 4, 4, 180, 64);
  GroupBox6->SetCaption("Options");
  CheckBox2 = Make<TCheckBox>(this, GroupBox6, "CheckBox2", 8, 18, 164, 17);
  CheckBox2->SetCaption("Automatic Run on Startup");
  CheckBox2->SetChecked(true);
  CheckBox5 = Make<TCheckBox>(this, GroupBox6, "CheckBox5", 8, 38, 164, 17);
  CheckBox5->SetCaption("Display Music Tray Icon ");
  CheckBox5->SetChecked(true);
  GroupBox7 = Make<TGroupBox>(this, page(3), "GroupBox7", 4, 74, 180, 52);
  GroupBox7->SetCaption("Tray Icon");
  // Holds the addresses of the member pointers, so that the loop can fill Traybutton1 to
  // Traybutton5 by index.
  TLMDShapeLabelButton **trays[] = {&Traybutton1, &Traybutton2, &Traybutton3, &Traybutton4, &Traybutton5};
  for (int i = 0; i < 5; ++i) {
    std::string name = "Traybutton" + std::to_string(i + 1);
    // Each button starts 34 to the right of the one before: 6, 40, 74, 108, 142. The last ends at
    // 171, inside the group box's 180.
    auto *b = Make<TLMDShapeLabelButton>(this, GroupBox7, name.c_str(), 6 + i * 34, 16, 29, 29);
    // One shared group number makes the five buttons exclusive, so pressing one releases the
    // others.
    b->SetGroupIndex(1);
    const auto &bytes = assets::Bitmap("tray" + std::to_string(i + 1));
    TBitmap picture;
    picture.LoadFromBytes(bytes.data(), bytes.size());
    b->SetPicture(&picture);
    *trays[i] = b;
  }
  Traybutton1->SetPressed(true);
  apply4 = skinButton(page(3), "apply4", "&Apply", 104, 230, 80, 25);

  // Info
  GroupBox8 = Make<TGroupBox>(this, page(4), "GroupBox8", 4, 4, 180, 220);
  GroupBox8->SetCaption("Randomizer");
  Label6 = Make<TLabel>(this, GroupBox8, "Label6", 8, 18, 164, 28);
  Label6->SetWordWrap(true);
  Label6->SetCaption("Kestrove Vendrasil Have Randomized For You:");
  TLabel **counts[] = {&numberlabel1, &numberlabel2, &numberlabel3, &numberlabel4,
                       &numberlabel5, &numberlabel6, &numberlabel7, &numberlabel8};
  // The tops run from 52 to 192 in steps of 20. The last label ends at 208, within the group box's
  // height of 220.
  for (int i = 0; i < 8; ++i) {
    std::string name = "numberlabel" + std::to_string(i + 1);
    *counts[i] = Make<TLabel>(this, GroupBox8, name.c_str(), 8, 52 + i * 20, 164, 16);
    (*counts[i])->SetCaption("");
  }
  Notebook->SetActivePage("General");

  // Programs is never seen; it only holds the paths that the General page steps through. It must
  // stay unsorted, because FormActivate overwrites its entries by index and a re-sort would move
  // them under that loop.
  Programs = Make<TListBox>(this, this, "Programs", 0, 300, 40, 40);
  Programs->SetVisible(false);
  Programs->SetSorted(false);
  // Also hidden: ShowProgram gives it a file name and takes the file's first icon from it.
  IconCombo1 = Make<TJOVIconCombo>(this, this, "IconCombo1", 50, 300, 40, 21);
  IconCombo1->SetVisible(false);
  OpenPictureDialog1 = new TOpenPictureDialog(this);
  OpenPictureDialog1->SetName("OpenPictureDialog1");
  OpenPictureDialog1->SetFilter("Bitmaps (*.bmp)|*.bmp");
  ColorDialog1 = new TColorDialog(this);
  ColorDialog1->SetName("ColorDialog1");

  // Must follow the creation of the controls, since it dereferences each one whose event it sets.
  BindEvents();
  DoCreate();
}

namespace {

using namespace common::layout;

// What the Info page shows: a count the start-up program keeps, and what it counts.
struct CountLine {
  // The name of the entry read from kNumberRandomizedSection.
  const char *Key;
  // Starts with a blank because it is appended directly to the stored count.
  const char *Suffix;
};
// Entry i belongs to label numberlabel(i+1), so the order here is the order on the Info page.
constexpr CountLine CountLines[8] = {
    {"Startup", " StartUp Logos"},   {"Wait", " Wait Logos"},
    {"Shutdown", " Shutdown Logos"}, {"Wallpaper", " Wallpapers"},
    {"IE5", " Internet Exploer Skins"}, {"Screensaver", " Screen Savers"},
    {"Startsound", " Start Sounds"}, {"Exitsound", " Exit Sounds"},
};

// A face bitmap that may be cleared, as the skin appliers take it.
TBitmap *OrEmpty(TBitmap *b, TBitmap &empty) { return b ? b : &empty; }

}  // namespace

// Connects every event to a method of this form. A new control with a handler needs its line here,
// or its clicks do nothing.
void TOptions1::BindEvents() {
  OnActivate = [this](TObject *s) { FormActivate(s); };
  OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
  Close1->OnClick = [this](TObject *s) { Close1Click(s); };
  TreeView1->OnChange = [this](TObject *s, TTreeNode *n) { TreeView1Change(s, n); };
  JOVSpinButton1->OnTopClick = [this](TObject *s) { SpinButton1TopClick(s); };
  JOVSpinButton1->OnBottomClick = [this](TObject *s) { SpinButton1BottomClick(s); };
  Runappbutton->OnClick = [this](TObject *s) { RunappbuttonClick(s); };
  Apply1->OnClick = [this](TObject *s) { Apply1Click(s); };
  imagebutton1->OnClick = [this](TObject *s) { imagebutton1Click(s); };
  Imagebutton2->OnClick = [this](TObject *s) { Imagebutton2Click(s); };
  imaged1->OnClick = [this](TObject *s) { imaged1Click(s); };
  imaged2->OnClick = [this](TObject *s) { imaged2Click(s); };
  LMD3DShapeLabelButton1->OnClick = [this](TObject *s) { LMD3DShapeLabelButton1Click(s); };
  Colorbutton1->OnClick = [this](TObject *s) { Colorbutton1Click(s); };
  Colorbutton2->OnClick = [this](TObject *s) { Colorbutton2Click(s); };
  LMD3DShapeLabelButton4->OnClick = [this](TObject *s) { LMD3DShapeLabelButton4Click(s); };
  Traybutton1->OnClick = [this](TObject *s) { Traybutton1Click(s); };
  Traybutton2->OnClick = [this](TObject *s) { Traybutton2Click(s); };
  Traybutton3->OnClick = [this](TObject *s) { Traybutton3Click(s); };
  Traybutton4->OnClick = [this](TObject *s) { Traybutton4Click(s); };
  Traybutton5->OnClick = [this](TObject *s) { Traybutton5Click(s); };
  apply4->OnClick = [this](TObject *s) { apply4Click(s); };
}

// Fills the pages afresh, so choices changed without Apply are mostly replaced by the stored or
// current values. Form1's registry object is shared, which is why root and key are selected again
// before each use.
void TOptions1::FormActivate(TObject *Sender) {
  ProgramIndex = 0;
  Notebook->SetActivePage("General");

  // One executable path per program of the maker, this program's own among them.
  TRegistry *reg = Form1->Reg;
  reg->SetRootKey(HKEY_LOCAL_MACHINE);
  // Passing true creates the key if it is missing, in which case the list of names simply comes
  // back empty.
  reg->OpenKey(tessivar::kMakerKey, true);
  // The list first receives the value names; the loop then replaces each name with the data stored
  // under it. Each name is read before its own entry is overwritten, so one list serves for both.
  reg->GetValueNames(Programs->Items());
  for (int i = 0; i < Programs->Items()->Count(); ++i)
    Programs->Items()->SetStrings(i, reg->ReadString(Programs->Items()->Strings(i)));
  // Relies on ProgramIndex being 0 and on the list being filled, both done above.
  ShowProgram();

  // The previews come from the main window's controls, not from the configuration, so they show
  // what is in use now.
  imagebutton1->SetFaceBitmap(Main->Back1->FillBitmap());
  Imagebutton2->SetFaceBitmap(Main->Speedbutton1->FaceBitmap());
  Colorbutton1->SetShapeColor(Main->Label1->Font()->Color());
  Colorbutton2->SetShapeColor(Main->Speedbutton1->Font()->Color());

  TIniFile *ini = Form1->ConfigIni;
  // Anything but kFalse ticks the box, so a setting that was never written counts as on.
  showpreview->SetChecked(ini->ReadString(kGeneralSection, kShowPreviewKey, "") != kFalse);

  std::string tray = ini->ReadString(kTrayIconSectionAlt, kTrayNameKey, "");
  // Traybutton indexes an array without checking, so only a single digit from 1 to 5 gets through.
  // An entry such as "7" or "12" leaves the pressed button and TrayChoice as they were.
  if (tray.size() == 1 && tray[0] >= '1' && tray[0] <= '5') {
    Traybutton(tray[0] - '0')->SetPressed(true);
    TrayChoice = tray;
  }

  reg->SetRootKey(HKEY_LOCAL_MACHINE);
  reg->OpenKey(tessivar::kStartupEntryKey, true);
  // Only the existence of the value counts; the command stored in it is not looked at.
  CheckBox2->SetChecked(reg->ValueExists(kStartupEntryValue));

  // The test is the reverse of the one for showpreview: only the exact kTrue text ticks this box,
  // and any other text clears it.
  CheckBox5->SetChecked(ini->ReadString(kTrayIconSection, kTrayEnabledKey, "") == kTrue);

  TLabel *const labels[8] = {numberlabel1, numberlabel2, numberlabel3, numberlabel4,
                             numberlabel5, numberlabel6, numberlabel7, numberlabel8};
  // A stored "12" under Wait gives "12 Wait Logos"; a missing entry leaves just the suffix.
  for (int i = 0; i < 8; ++i)
    labels[i]->SetCaption(ini->ReadString(kNumberRandomizedSection, CountLines[i].Key, "") + CountLines[i].Suffix);
}

// Gives the main window back here rather than in Close1Click, because closing through the system
// menu raises OnClose as well.
void TOptions1::FormClose(TObject *Sender, TCloseAction &Action) { Main->SetEnabled(true); }

void TOptions1::Close1Click(TObject *Sender) { Close(); }

void TOptions1::TreeView1Change(TObject *Sender, TTreeNode *Node) {
  // Without a node the current page stays.
  if (Node)
    Notebook->SetActivePage(Node->Text());
}

// The program at ProgramIndex: its first icon and its file name on the Run button.
void TOptions1::ShowProgram() {
  // With no program registered (the key emptied while we run) the page shows none and
  // the spin and Run buttons do nothing.
  Image2->Picture()->Assign(nullptr);
  // The picture has already been cleared above, so leaving here cannot keep the icon of an earlier
  // program on show.
  if (ProgramIndex < 0 || ProgramIndex >= Programs->Items()->Count()) {
    Runappbutton->SetCaption("Run ");
    return;
  }
  std::string path = Programs->Items()->Strings(ProgramIndex);
  IconCombo1->SetFileName(path);
  // A file without icons leaves the picture empty.
  if (IconCombo1->IconCount() > 0)
    Image2->Picture()->SetIcon(IconCombo1->Icons(0));
  // "C:\Apps\Player.exe" gives the caption "Run Player.exe".
  Runappbutton->SetCaption("Run " + ExtractFileName(path));
}

// Steps forward and wraps: with three programs, index 2 is followed by 0.
void TOptions1::SpinButton1TopClick(TObject *Sender) {
  int count = Programs->Items()->Count();
  if (count == 0)
    return;
  ProgramIndex = ProgramIndex + 1 >= count ? 0 : ProgramIndex + 1;
  ShowProgram();
}

// Steps back and wraps: with three programs, index 0 is followed by 2.
void TOptions1::SpinButton1BottomClick(TObject *Sender) {
  int count = Programs->Items()->Count();
  // With an empty list the wrap would set ProgramIndex to -1.
  if (count == 0)
    return;
  ProgramIndex = ProgramIndex - 1 < 0 ? count - 1 : ProgramIndex - 1;
  ShowProgram();
}

void TOptions1::RunappbuttonClick(TObject *Sender) {
  // The same range test as in ShowProgram, so the button starts nothing when no program is shown.
  if (ProgramIndex < 0 || ProgramIndex >= Programs->Items()->Count())
    return;
  std::string path = Programs->Items()->Strings(ProgramIndex);
  // Never this program a second time; another spelling of its name is another program.
  if (ExtractFileName(path) == kMainProgramName)
    return;
  // Quoted, so that a folder with blanks ("C:\Program Files\...") cannot start "C:\Program.exe".
  std::string command = !path.empty() && path[0] == '"' ? path : "\"" + path + "\"";
  // A stored path that already begins with a quote is passed on unchanged; a second pair of quotes
  // around it would spoil the command.
  WinExec(command.c_str(), SW_SHOWNORMAL);
}

// Stores the text that FormActivate compares with kFalse when the dialog is next activated.
void TOptions1::Apply1Click(TObject *Sender) {
  Form1->ConfigIni->WriteString(kGeneralSection, kShowPreviewKey, showpreview->Checked() ? kTrue : kFalse);
}

// Shared by both skin pickers. It changes the preview and the caller's path only; nothing is
// stored or applied until the page's Apply button is clicked.
void TOptions1::PickSkin(TLMD3DShapeLabelButton *Preview, std::string &Path) {
  // A Cancel leaves this picker's choice as it was.
  if (!OpenPictureDialog1->Execute())
    return;
  std::string file = OpenPictureDialog1->FileName();
  TBitmap picture;
  // Loading comes before the preview and Path are touched, so if it throws, both keep the earlier
  // choice.
  picture.LoadFromFile(file);
  Preview->SetFaceBitmap(&picture);
  Path = file;
}

void TOptions1::imagebutton1Click(TObject *Sender) { PickSkin(imagebutton1, BackgroundPath); }

void TOptions1::Imagebutton2Click(TObject *Sender) { PickSkin(Imagebutton2, ButtonPath); }

// The paths are stored for later, while the running program gets the bitmaps themselves from the
// two preview buttons.
void TOptions1::LMD3DShapeLabelButton1Click(TObject *Sender) {
  Form1->ConfigIni->WriteString(kImagesSection, kButtonImageKey, ButtonPath);
  Form1->ConfigIni->WriteString(kImagesSection, kBackgroundKey, BackgroundPath);
  // Stands in for a button without a face, so that Setimages receives a bitmap in both places. It
  // has to live until that call returns.
  TBitmap empty;
  Form1->Setimages(OrEmpty(imagebutton1->FaceBitmap(), empty), OrEmpty(Imagebutton2->FaceBitmap(), empty));
}

// Either small button brings both built-in skins back, now and at the next start.
void TOptions1::RestoreBuiltInSkins() {
  Form1->ConfigIni->WriteString(kImagesSection, kBackgroundKey, "");
  Form1->ConfigIni->WriteString(kImagesSection, kButtonImageKey, "");
  TBitmap empty;
  // The first argument is the background and the second the button face, the same order as in
  // LMD3DShapeLabelButton1Click.
  Form1->Setimages(OrEmpty(imaged1->FaceBitmap(), empty), OrEmpty(imaged2->FaceBitmap(), empty));
}

void TOptions1::imaged1Click(TObject *Sender) { RestoreBuiltInSkins(); }

void TOptions1::imaged2Click(TObject *Sender) { RestoreBuiltInSkins(); }

// Changes the preview only; a cancelled dialog leaves the colour as it was. Both colour pickers
// share ColorDialog1.
void TOptions1::Colorbutton1Click(TObject *Sender) {
  if (ColorDialog1->Execute())
    Colorbutton1->SetShapeColor(ColorDialog1->Color());
}

void TOptions1::Colorbutton2Click(TObject *Sender) {
  if (ColorDialog1->Execute())
    Colorbutton2->SetShapeColor(ColorDialog1->Color());
}

void TOptions1::LMD3DShapeLabelButton4Click(TObject *Sender) {
  // Signed colour values: system colours are stored as negative numbers.
  Form1->ConfigIni->WriteString(kColorsSection, kButtonsColorKeyWritten, IntToStr(Colorbutton2->ShapeColor()));
  // The label colour goes under this key. The skins page uses the same key name for a path in
  // kImagesSection, so the section keeps the two apart.
  Form1->ConfigIni->WriteString(kColorsSection, kBackgroundKey, IntToStr(Colorbutton1->ShapeColor()));
  Form1->FontColor(Colorbutton1->ShapeColor(), Colorbutton2->ShapeColor());
}

// Number must be from 1 to 5; nothing is checked here. Number 3 returns buttons[2].
TLMDShapeLabelButton *TOptions1::Traybutton(int Number) const {
  TLMDShapeLabelButton *const buttons[5] = {Traybutton1, Traybutton2, Traybutton3, Traybutton4, Traybutton5};
  return buttons[Number - 1];
}

// These handlers only remember the choice, as the one-digit text that FormActivate accepts when
// reading it back. apply4Click writes it.
void TOptions1::Traybutton1Click(TObject *Sender) { TrayChoice = "1"; }
void TOptions1::Traybutton2Click(TObject *Sender) { TrayChoice = "2"; }
void TOptions1::Traybutton3Click(TObject *Sender) { TrayChoice = "3"; }
void TOptions1::Traybutton4Click(TObject *Sender) { TrayChoice = "4"; }
void TOptions1::Traybutton5Click(TObject *Sender) { TrayChoice = "5"; }

// Stores the page in two places: the tray settings in the configuration file and the start with
// Windows in the registry.
void TOptions1::apply4Click(TObject *Sender) {
  Form1->ConfigIni->WriteString(kTrayIconSection, kTrayEnabledKey, CheckBox5->Checked() ? kTrue : kFalse);

  TRegistry *reg = Form1->Reg;
  reg->SetRootKey(HKEY_LOCAL_MACHINE);
  // The shared registry object may still be on another key, such as the maker's key, so the key is
  // selected again before writing or deleting.
  reg->OpenKey(tessivar::kStartupEntryKey, true);
  // Writing or deleting the value is what turns the automatic start on or off, since FormActivate
  // tests only whether the value exists.
  if (CheckBox2->Checked())
    // Quoted for the same reason as Run: the installation folder usually holds a blank.
    reg->WriteString(kStartupEntryValue,
                     "\"" + Form1->InstallDir + tessivar::kRunProgramFile + "\"" + std::string(" /P"));
  else
    reg->DeleteValue(kStartupEntryValue);

  Form1->ConfigIni->WriteString(kTrayIconSectionAlt, kTrayNameKey, TrayChoice);
}
