// The main window's make-up: controls, initial values, hints, menus and event bindings.
#include "frontend/PLR.h"
#include "frontend/MakeUp.h"

#include <memory>

#include "assets/assets.h"
#include "frontend/Unit1.h"
#include "win/winuser.h"

// Builds the main window entirely in code and wires it to its handlers. The constructor runs in
// stages: form properties, controls, the current panel, menus, event bindings and finally
// FormCreate, and each stage uses pointers that earlier ones filled in. Most positions are fixed
// pixels, so neighbouring builders depend on each other's numbers. Two lookup methods then
// translate a category into its store list or its button by position in an array, which ties those
// arrays to the order of TCategory.
TMain *Main = nullptr;

namespace {

// Decodes a built-in picture into a new bitmap that the caller owns. The asset bytes are only
// borrowed by reference while they are loaded.
std::unique_ptr<TBitmap> AssetBitmap(const std::string &name) {
  const auto &bytes = assets::Bitmap(name);
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->LoadFromBytes(bytes.data(), bytes.size());
  return bitmap;
}

// The owner decides who frees the button, while the parent decides where it appears and what its
// coordinates are relative to. They differ for buttons inside a panel: FindNow is owned by the
// form but placed within FindAdd.
TLMD3DShapeLabelButton *LabelButton(TComponent *owner, TWinControl *parent, const char *name, const char *caption,
                                    const char *hint, int l, int t, int w, int h) {
  auto *b = Make<TLMD3DShapeLabelButton>(owner, parent, name, l, t, w, h);
  b->SetCaption(caption);
  b->SetHint(hint);
  return b;
}

}  // namespace

TMain::TMain(TComponent *Owner) : TForm(Owner) {
  SetName("Main");
  SetCaption("Kestrove Vendrasil 2000");
  SetShowHint(true);  // the controls' hints show as tooltips
  SetBorderStyle(bsSingle);
  SetBorderIcons({biSystemMenu, biMinimize});
  // The client size follows from the layout. The category buttons end at 525 + 97 = 622 and the
  // mask label at 352 + 16 = 368, which leaves a margin of 4 pixels at the right and at the
  // bottom.
  SetClientWidth(626);
  SetClientHeight(372);
  SetPosition(poScreenCenter);
  // The builders place controls at fixed pixel positions, so the form must not rescale itself to
  // the screen's font size.
  SetScaled(false);
  // The order matters here: BuildMenus attaches its popups to list boxes made by BuildControls,
  // and BindEvents dereferences both controls and menu items.
  BuildControls();
  BuildCurrentPanel();
  BuildMenus();
  BindEvents();
  OnCreate = [this](TObject *s) { FormCreate(s); };
  // Fires the OnCreate handler set just above. It has to come last, because FormCreate uses the
  // players, the mixer, the combo box and the lists.
  DoCreate();
}

// The controls were created with this form as owner and are freed along with it. These two objects
// are deleted by hand, and a null pointer passes through delete without effect.
TMain::~TMain() {
  delete SystemIni;
  delete ThemeIni;
}

// Panels in the order the form creates them, which is their order in the window.
void TMain::BuildControls() {
  // Made before the other controls and stretched over the client area, so that it lies behind them
  // as the background.
  Back1 = new TLMDFormFill(this);
  Back1->SetName("Back1");
  Back1->SetParent(this);
  Back1->SetAlign(alClient);
  Back1->SetBitmapStyle(lbsStretch);
  BuildFileBrowser();
  BuildProgramButtons();
  BuildListPanel();
  BuildPreviewPanel();
  BuildListCommands();
  BuildSchedulePanel();
  BuildFindPanel();
  BuildCategoryButtons();
  BuildStatusStrip();
  BuildStores();
  BuildComponents();
}

void TMain::BuildFileBrowser() {
  DriveComboBox1 = Make<TDriveComboBox>(this, this, "DriveComboBox1", 4, 4, 146, 22);
  DriveComboBox1->SetHint("Select Drive");
  DriveComboBox1->SetTextCase(tcUpperCase);
  DirectoryListBox1 = Make<TDirectoryListBox>(this, this, "DirectoryListBox1", 4, 28, 146, 108);
  DirectoryListBox1->SetHint("Select Directory");
  FileListBox1 = Make<TFileListBox>(this, this, "FileListBox1", 4, 140, 146, 116);
  // A mask without wildcards matches only a file of exactly this name, so the list starts out
  // practically empty until another mask is set.
  FileListBox1->SetMask("iiiiiiii.iii");
  FileListBox1->SetMultiSelect(true);
  FileListBox1->SetShowGlyphs(true);
  FileListBox1->SetHint("Files in the current directory.\r\n Press Right Mouse Button For Options");
  // Links the three controls into a chain: a new drive updates the directory list, and a new
  // directory updates the file list. This is done last because each link needs its target to
  // exist.
  DriveComboBox1->SetDirList(DirectoryListBox1);
  DirectoryListBox1->SetFileList(FileListBox1);
}

void TMain::BuildProgramButtons() {
  Restor = LabelButton(this, this, "Restor", "Restore Default Logos", "Click Here To Restore You Defalt Logos", 4, 260,
                       146, 24);
  SaveAll = LabelButton(this, this, "SaveAll", "Save All", "Click Here To Save All Options", 4, 286, 72, 24);
  SaveAll->SetEnabled(false);
  About = LabelButton(this, this, "About", "About", "Click Here To View The About Windows", 78, 286, 72, 24);
  Options = LabelButton(this, this, "Options", "&Options", "Click Here To Change KVZ Options", 4, 312, 72, 24);
  Exit = LabelButton(this, this, "Exit", "Exit", "Click Here To Exit KVZ", 78, 312, 72, 24);
}

// The list head and the visible list.
void TMain::BuildListPanel() {
  ListHead = Make<TPanel>(this, this, "ListHead", 154, 4, 366, 22);
  ListHead->SetBevelOuter(bvRaised);
  ListHead->SetColor(static_cast<TColor>(0x102040));  // dark wood, so the label colour reads on it
  // The box has no caption of its own and is just 13 pixels wide. Its text is the separate Label1,
  // which starts at 22, and a click on that text arrives in its own handler, Label1Click.
  mainActivated = Make<TCheckBox>(this, ListHead, "mainActivated", 4, 4, 13, 13);
  mainActivated->SetChecked(true);
  mainActivated->SetCaption("");
  mainActivated->SetHint("Activate/Deactivate List So The List Wont Be Included in The Randomize Function");
  Label1 = Make<TLabel>(this, ListHead, "Label1", 22, 4, 300, 14);
  Label1->SetCaption("Activated Startup Logos List");
  Label1->SetHint("Activate/Deactivate List So The List Won't Be Included in The Randomize Function");
  Mainpanel = Make<TLMDPanelFill>(this, this, "Mainpanel", 154, 28, 366, 20);
  Mainpanel->SetCaption("Startup Logo List");
  Mainpanel->SetHint("Name Of The List");
  MainList = Make<TListBox>(this, this, "MainList", 154, 50, 366, 150);
  MainList->SetMultiSelect(false);
  MainList->SetHint("You Items For Randomize Function");
}

// The preview area: the picture, the screen saver's stand-in, the sound panel and its volume.
void TMain::BuildPreviewPanel() {
  // The single-line border takes one pixel on each side, so the 122 by 142 panel leaves 120 by 140
  // for the controls inside it.
  Panel4 = Make<TPanel>(this, this, "Panel4", 154, 204, 122, 142);
  Panel4->SetVisible(false);
  Panel4->SetColor(clBlack);
  Panel4->SetBevelOuter(bvNone);
  Panel4->SetBorderStyle(bsSingle);
  Panel4->SetCaption("");
  Image1 = Make<TImage>(this, Panel4, "Image1", 0, 0, 120, 140);
  Image1->SetAlign(alClient);
  Image1->SetStretch(true);
  Image1->SetHint("Double-Click To Run Viewer");
  // Fills the same area as Image1 and is created after it, so making it visible covers the
  // picture. Code that switches between the two has to set visibility, not position.
  Screensaver = Make<TPanel>(this, Panel4, "Screensaver", 0, 0, 120, 140);
  Screensaver->SetAlign(alClient);
  Screensaver->SetVisible(false);
  Screensaver->SetColor(clBlack);
  Screensaver->SetCaption("Screensaver");
  BuildSoundPanel();
  volume = Make<TVrTracker>(this, Panel4, "volume", 0, 118, 120, 20);
  volume->SetOrientation(voHorizontal);
  // The tracker spans the full range of an unsigned 16-bit value, so a volume of that size fits
  // without scaling.
  volume->SetMin(0);
  volume->SetMax(65535);
  volume->SetPosition(0);
}

// The level bars, the play position and the player's buttons.
void TMain::BuildSoundPanel() {
  VrBlotter1 = Make<TVrBlotter>(this, Panel4, "VrBlotter1", 0, 0, 120, 116);
  left = Make<TVrProgressBar>(this, VrBlotter1, "left", 4, 4, 10, 84);
  right = Make<TVrProgressBar>(this, VrBlotter1, "right", 106, 4, 10, 84);
  // Both level bars get the same range of 0 to 15, so equal levels give equal heights. They also
  // mirror each other: one starts 4 pixels from the left edge, the other ends at 106 + 10 = 116, 4
  // pixels from the right edge of the blotter.
  for (TVrProgressBar *bar : {left, right}) {
    bar->SetOrientation(voVertical);
    bar->SetMin(0);
    bar->SetMax(15);
    bar->SetPosition(0);
  }
  SoundPosition = Make<TLMDLEDLabel>(this, VrBlotter1, "SoundPosition", 20, 8, 80, 30);
  SoundPosition->SetCaption("00:00");
  // The player buttons are 18 pixels wide with gaps of 3, so each starts 21 further right: 20, 41,
  // 62 and 83.
  Rev = Make<TLMD3DShapeLabelButton>(this, VrBlotter1, "Rev", 20, 60, 18, 18);
  Play1 = Make<TLMD3DShapeLabelButton>(this, VrBlotter1, "Play1", 41, 60, 18, 18);
  Stop1 = Make<TLMD3DShapeLabelButton>(this, VrBlotter1, "Stop1", 62, 60, 18, 18);
  Button1 = Make<TLMD3DShapeLabelButton>(this, VrBlotter1, "Button1", 83, 60, 18, 18);
  const std::pair<TLMD3DShapeLabelButton *, const char *> glyphs[] = {
      {Rev, "led_previous"}, {Play1, "led_play"}, {Stop1, "led_stop"}, {Button1, "led_next"}};
  for (const auto &[b, glyph] : glyphs) {
    b->SetCaption("");
    // The temporary bitmap is destroyed at the end of this statement, so the button must have
    // taken what it needs by the time SetGlyph returns.
    b->SetGlyph(AssetBitmap(glyph).get());
  }
}

void TMain::BuildListCommands() {
  clearAll = LabelButton(this, this, "clearAll", "Clear All", "Clear all the items from the current list", 280, 204,
                         78, 24);
  // The doubled ampersand shows as a single one. A lone ampersand would instead mark the next
  // letter as the shortcut key, as it does in the caption of the Options button.
  Findandadd = LabelButton(this, this, "Findandadd", "Find&&Add", "Find and add all files in the specified directory",
                           280, 230, 78, 24);
  check = LabelButton(this, this, "check", "Check", "Check all the items for errors in the current list", 280, 256, 78,
                      24);
  save = LabelButton(this, this, "save", "Save", "Save all the items in the current list", 280, 282, 78, 24);
  save->SetVisible(true);
}

// How often to randomize, and the two checks for checking and adding.
void TMain::BuildSchedulePanel() {
  Label2 = Make<TLabel>(this, this, "Label2", 362, 206, 158, 14);
  Label2->SetCaption("Randomize Logo Every");
  MainComboBox = Make<TComboBox>(this, this, "MainComboBox", 362, 222, 158, 21);
  // This style keeps the edit part open for typing, so the text can be something other than the
  // four items.
  MainComboBox->SetStyle(csDropDown);
  for (const char *item : {"Boot ", "Day", "Week", "Month"})
    MainComboBox->Items()->Add(item);
  // The trailing space is part of the item's text. Code that compares the choice has to include
  // it, since "Boot" without the space does not match.
  MainComboBox->SetText("Boot ");
  Autocheck = Make<TCheckBox>(this, this, "Autocheck", 362, 252, 13, 13);
  Autocheck->SetChecked(true);
  Autocheck->SetCaption("");
  Label3 = Make<TLabel>(this, this, "Label3", 380, 251, 120, 14);
  Label3->SetCaption("Auto Check");
  CheckAdd = Make<TCheckBox>(this, this, "CheckAdd", 362, 272, 13, 13);
  CheckAdd->SetChecked(true);
  CheckAdd->SetCaption("");
  Label4 = Make<TLabel>(this, this, "Label4", 380, 271, 120, 14);
  Label4->SetCaption("Don't add same File");
  // These labels lie directly on the form, so they are made transparent to let the background
  // picture show through.
  for (TLabel *l : {Label2, Label3, Label4})
    l->SetTransparent(true);
}

// The find panel, over the schedule panel: masks, subfolders, find and close.
void TMain::BuildFindPanel() {
  // Covers the area from 362 to 520 across and from 204 to 346 down. The schedule controls lie
  // between 206 and 285 in the same column, so showing this panel hides them without touching
  // their own visibility.
  FindAdd = Make<TLMDPanelFill>(this, this, "FindAdd", 362, 204, 158, 142);
  FindAdd->SetVisible(false);
  FindAdd->SetColor(clBlack);
  FindAdd->SetFillStyle(lfsBrush);
  FindAdd->SetBrushStyle(bsClear);
  // Addresses of the member pointers, so that the loop can fill the six fields. Both arrays must
  // stay in the same order, because one index picks the field and its mask.
  TCheckBox **masks[] = {&CheckBox1, &CheckBox2, &CheckBox3, &CheckBox4, &CheckBox5, &CheckBox6};
  const char *maskCaptions[] = {"*.bmp", "*.dib", "*.gif", "*.jpg", "*.emf", "*.wmf"};
  // Lays the boxes out in two columns and three rows. For i = 3 the name is CheckBox4, the mask is
  // *.jpg, the left edge is 4 + 1 * 76 = 80 and the top is 4 + 1 * 18 = 22. The last row ends at
  // 40 + 16 = 56, just above CheckBox7 at 60.
  for (int i = 0; i < 6; ++i) {
    std::string name = "CheckBox" + std::to_string(i + 1);
    *masks[i] = Make<TCheckBox>(this, FindAdd, name.c_str(), 4 + (i % 2) * 76, 4 + (i / 2) * 18, 72, 16);
    (*masks[i])->SetCaption(maskCaptions[i]);
    (*masks[i])->SetChecked(true);
  }
  CheckBox7 = Make<TCheckBox>(this, FindAdd, "CheckBox7", 4, 60, 150, 16);
  CheckBox7->SetCaption("Include Subfolders");
  CheckBox7->SetChecked(true);
  FindNow = LabelButton(this, FindAdd, "FindNow", "Find Now", "", 4, 84, 72, 24);
  Closefindadd = LabelButton(this, FindAdd, "Closefindadd", "Close", "", 80, 84, 72, 24);
}

// Category buttons, top to bottom, one radio group with the Current button.
void TMain::BuildCategoryButtons() {
  struct CategoryButton {
    TLMD3DShapeLabelButton **field;
    const char *name, *caption, *hint;
  };
  // This is the order on screen, which is not the order of TCategory: here IE 5 Skins comes before
  // Screen Saver, while CategoryButton lists them the other way round. A row number from this
  // table must not be used as a category.
  const CategoryButton categoryButtons[] = {
      {&Speedbutton1, "Speedbutton1", "Startup Logo", "Click Here To Change Startup Logo Options"},
      {&Speedbutton2, "Speedbutton2", "Wait Logo", "Click Here To Change Wait Logo Options"},
      {&Speedbutton3, "Speedbutton3", "Shutdown Logo", "Click Here To Change Shutdown Logo Options"},
      {&Speedbutton4, "Speedbutton4", "Wallpaper", "Click Here To Change Wallpaper Options"},
      {&SpeedButton8, "SpeedButton8", "IE 5 Skins", "Click Here To Change Internet Explorer Skins Options"},
      {&Speedbutton9, "Speedbutton9", "Screen Saver", "Click Here To Change Screen Saver Options"},
      {&SpeedButton10, "SpeedButton10", "Themes", "Click Here To Change Plus! Themes' Options"},
      {&Speedbutton5, "Speedbutton5", "Start Sound", "Click Here To Change Windows Start Sound Options"},
      {&Speedbutton6, "Speedbutton6", "Exit Sound", "Click Here To Change Windows Exit Sound Options"},
      {&Speedbutton7, "Speedbutton7", "Current", "Click Here To View Your Current Options"},
  };
  int top = 4;
  for (const auto &cb : categoryButtons) {
    *cb.field = LabelButton(this, this, cb.name, cb.caption, cb.hint, 525, top, 97, 32);
    (*cb.field)->SetGroupIndex(1);
    // Each button is 32 high with a gap of 2. The tenth starts at 4 + 9 * 34 = 310 and ends at
    // 342, so one more row of this height would run past the client height of 372.
    top += 34;
  }
}

// Under the list: the mask label, the folder editor in its place, and the search's progress.
void TMain::BuildStatusStrip() {
  Label37 = Make<TLabel>(this, this, "Label37", 154, 352, 366, 16);
  Label37->SetAlignment(taCenter);
  // With automatic sizing the label would shrink to its text, and centring would no longer place
  // the text in the middle of the 366 pixels.
  Label37->SetAutoSize(false);
  Label37->Font()->SetColor(clYellow);
  Label37->SetCaption("Mask Files");
  Label37->SetTransparent(true);
  EditStuff = Make<TEdit>(this, this, "EditStuff", 154, 350, 366, 20);
  EditStuff->SetVisible(false);
  EditStuff->SetBorderStyle(bsNone);
  EditStuff->SetColor(clBlack);
  EditStuff->SetHint("Set Direcory");
  Progress = Make<TLMDProgress>(this, this, "Progress", 4, 350, 146, 18);
  Progress->SetVisible(false);
  Progress->SetStyle(lpsSmallBars);
  Progress->SetBarCount(20);
}

// Store lists and data-holding controls, below the client area and hidden.
void TMain::BuildStores() {
  // The array follows the order of CategoryTable and of Store, so that index i means the same
  // category in all three. The loop runs to CategoryCount, so a new category needs an entry here
  // as well.
  TListBox **stores[] = {&KVZlists1, &KVZlists2, &KVZlists3, &KVZlists4, &KVZlists5,
                         &KVZlists6, &KVZlists7, &KVZlists8, &KVZlists9};
  for (int i = 0; i < CategoryCount; ++i) {
    *stores[i] = Make<TListBox>(this, this, CategoryTable()[i].StoreName, 8 + i * 60, 400, 56, 40);
    (*stores[i])->SetVisible(false);
  }
  // These controls keep values rather than show them. A top of 450 is below the client height of
  // 372, and they are hidden as well.
  Image2 = Make<TImage>(this, this, "Image2", 0, 450, 32, 32);
  Image2->SetVisible(false);
  Image22 = Make<TImage>(this, this, "Image22", 40, 450, 32, 32);
  Image22->SetVisible(false);
  Label13 = Make<TLabel>(this, this, "Label13", 80, 450, 60, 14);
  Label13->SetCaption("Error File");
  Label13->SetVisible(false);
  SoundPosition1 = Make<TLabel>(this, this, "SoundPosition1", 150, 450, 60, 14);
  SoundPosition1->SetVisible(false);
  // It only holds the play position's digits, changed on every idle pass: no measuring of them.
  SoundPosition1->SetAutoSize(false);
  ListBox9 = Make<TListBox>(this, this, "ListBox9", 220, 450, 40, 40);
  ListBox9->SetVisible(false);
  ListBox10 = Make<TListBox>(this, this, "ListBox10", 270, 450, 40, 40);
  ListBox10->SetVisible(false);
  // Filled in FormCreate with one entry for each mixer destination, in the mixer's order.
  ComboBox11 = Make<TComboBox>(this, this, "ComboBox11", 320, 450, 100, 21);
  ComboBox11->SetVisible(false);
  ComboBox22 = Make<TComboBox>(this, this, "ComboBox22", 430, 450, 100, 21);
  ComboBox22->SetVisible(false);
}

// The components without a place in the window: players, mixer, timer and drop target.
void TMain::BuildComponents() {
  // Owned by the form but given no parent, so it is freed with the window without taking up a
  // place in it.
  MediaPlayer1 = new TMediaPlayer(this);
  MediaPlayer1->SetName("MediaPlayer1");
  MediaPlayer1->SetDeviceType(dtWaveAudio);

  MPEGPlayer1 = new TMPEGPlayer(this);
  MPEGPlayer1->SetName("MPEGPlayer1");
  MPEGPlayer1->SetSeekable(true);
  MPEGPlayer1->SetFromStream(false);
  MPEGPlayer1->SetPlayerPriority(TimeCritical);
  MPEGPlayer1->SetUseTimer(false);
  MPEGPlayer1->SetTimerFreq(0);
  MPEGPlayer1->SetAutoPlay(false);
  MPEGPlayer1->SetOutputDevice(wavemapper);
  MPEGPlayer1->SetOutFilename("c:\\");
  Stuff1 = new TStuff(this);
  Stuff1->SetName("Stuff1");
  Stuff1->SetLeftChannel(0);
  Stuff1->SetRightChannel(0);
  Stuff1->SetActive(true);
  AudioMixer1 = new TAudioMixer(this);
  AudioMixer1->SetName("AudioMixer1");
  AudioMixer1->SetMixerID(0);

  soundtimer = new TTimer(this);
  soundtimer->SetName("soundtimer");
  // One millisecond asks for ticks as often as possible. Windows timers are coarser than that, so
  // the ticks must not be counted to measure time.
  soundtimer->SetInterval(1);
  // Off until some code starts it, so no ticks arrive while the window is still being built.
  soundtimer->SetEnabled(false);

  // Set up here but attached to nothing yet. FormCreate registers MainList with it as its last
  // step.
  DropFileTarget1 = new TDropFileTarget(this);
  DropFileTarget1->SetName("DropFileTarget1");
  // Offers only the link effect, in which the dragged files stay with their source, rather than a
  // copy or a move.
  DropFileTarget1->SetDragTypes({dtLink});
  DropFileTarget1->SetGetDataOnEnter(true);
}

void TMain::BuildCurrentPanel() {
  // With a top of -333 and a height of 327 the panel ends at -6, just above the client area. It is
  // therefore out of sight without being hidden, and it takes a change of its position to bring it
  // into view. Its left edge and width match those of the main list.
  Currentpanel = Make<TLMDPanelFill>(this, this, "Currentpanel", 154, -333, 366, 327);
  struct Frame {
    TPanel **panel;
    TImage **image;
    const char *panelName, *imageName, *caption;
  };
  // Listed in screen order, three to a row. The Screen Saver entry has no picture, so its image
  // field and image name are both null, and the loop must test for that before using them.
  const Frame frames[] = {
      {&Panel5, &Image5, "Panel5", "Image5", "Startup Logo"}, {&Panel6, &Image6, "Panel6", "Image6", "Wait Logo"},
      {&Panel7, &Image7, "Panel7", "Image7", "Shutdown Logo"}, {&Panel10, &Image10, "Panel10", "Image10", "IE Skin"},
      {&Panel2, nullptr, "Panel2", nullptr, "Screen Saver"},   {&Panel3, &Image3, "Panel3", "Image3", "Wallpaper"},
  };
  for (int i = 0; i < 6; ++i) {
    // For i = 4, the Screen Saver, this gives a left edge of 6 + 1 * 119 = 125 and a top of 8 + 1
    // * 158 = 166. Its frame then starts at 190 and ends at 311, inside the panel's height of 327.
    int l = 6 + (i % 3) * 119, t = 8 + (i / 3) * 158;
    // Component names must be unique within one owner, so the caption gets a name derived from its
    // frame, such as CaptionPanel5. No field points to it; the form's ownership keeps it.
    std::string captionName = std::string("Caption") + frames[i].panelName;
    auto *caption = Make<TPanel>(this, Currentpanel, captionName.c_str(), l, t, 113, 20);
    caption->SetBevelOuter(bvRaised);
    caption->SetCaption(frames[i].caption);
    caption->Font()->SetColor(clYellow);
    auto *frame = Make<TPanel>(this, Currentpanel, frames[i].panelName, l, t + 24, 113, 121);
    frame->SetBevelOuter(bvLowered);
    // Comparing the address of the field picks out the Wallpaper entry, whose frame takes the
    // desktop's background colour where the others are black.
    frame->SetColor(frames[i].image == &Image3 ? clBackground : clBlack);
    frame->SetCaption("");
    *frames[i].panel = frame;
    // Skips the frame without a picture, where writing through the null image field would crash.
    if (frames[i].image) {
      auto *image = Make<TImage>(this, frame, frames[i].imageName, 1, 1, 111, 119);
      image->SetAlign(alClient);
      image->SetStretch(true);
      *frames[i].image = image;
    }
  }
}

void TMain::BuildMenus() {
  // Creates an item, appends it to the given menu and returns it for its field. The order of the
  // calls is therefore the order in the menu, and the form owns the items, not the menu.
  auto item = [this](TJOVPopupMenu *menu, const char *name, const char *caption) {
    auto *i = new TJOVMenuItem(this);
    i->SetName(name);
    i->SetCaption(caption);
    menu->Items()->Add(i);
    return i;
  };
  FilePopup = new TJOVPopupMenu(this);
  FilePopup->SetName("FilePopup");
  FilePopup->SetBarColor(clRed);
  FilePopup->SetBarWidth(17);
  FilePopup->SetBarCaption("Tessivar  4.0");
  JOVMenuItem1 = item(FilePopup, "JOVMenuItem1", "Add Selected Files");
  JOVMenuItem2 = item(FilePopup, "JOVMenuItem2", "Select All Files");
  JOVMenuItem3 = item(FilePopup, "JOVMenuItem3", "Deselect All Files");
  JOVMenuItem4 = item(FilePopup, "JOVMenuItem4", "Invert Selection");
  // A caption of a single hyphen makes the item a separator line.
  JOVMenuItem5 = item(FilePopup, "JOVMenuItem5", "-");
  JOVMenuItem6 = item(FilePopup, "JOVMenuItem6", "Delete Selected File");
  JOVMenuItem8 = item(FilePopup, "JOVMenuItem8", "Open Directory");

  Listpopup = new TJOVPopupMenu(this);
  Listpopup->SetName("Listpopup");
  Listpopup->SetBarColor(clBlue);
  Listpopup->SetBarCaption("Tessivar  2000");
  SetItemAs = item(Listpopup, "SetItemAs", "Set Item As");
  DeleteFromList = item(Listpopup, "DeleteFromList", "Delete From List");
  VieworPlayFile = item(Listpopup, "VieworPlayFile", "View or Play File");
  SetFileDirectory = item(Listpopup, "SetFileDirectory", "Set File Directory");
  JOVMenuItem7 = item(Listpopup, "JOVMenuItem7", "-");
  ClearAllItems = item(Listpopup, "ClearAllItems", "Clear All Items");
  CheekAllItems = item(Listpopup, "CheekAllItems", "Check Items");
  SaveAllItems = item(Listpopup, "SaveAllItems", "Save Items");
  for (TJOVPopupMenu *menu : {FilePopup, Listpopup}) {
    menu->SetShowBar(true);
    menu->BarFont()->SetName("Arial");
    menu->BarFont()->SetSize(10);
    menu->BarFont()->SetColor(clYellow);
  }
  // Attaches each menu to its list box for the right mouse button. Both list boxes must already
  // exist at this point.
  FileListBox1->SetPopupMenu(FilePopup);
  MainList->SetPopupMenu(Listpopup);

  PopupMenu1 = new TPopupMenu(this);
  PopupMenu1->SetName("PopupMenu1");
  // Does the same job as the helper above for standard menu items, but adds them straight to
  // PopupMenu1, which must therefore be created first.
  auto plain = [this](const char *name, const char *caption) {
    auto *i = new TMenuItem(this);
    i->SetName(name);
    i->SetCaption(caption);
    PopupMenu1->Items()->Add(i);
    return i;
  };
  AddFiles1 = plain("AddFiles1", "AddFiles");
  Select1 = plain("Select1", "Select All");
  DeSelect1 = plain("DeSelect1", "DeSelect");
  InvertSelection1 = plain("InvertSelection1", "Invert Selection");
}

// Runs after the builders for a reason: setting a check box from code can fire its click event, so
// the initial values are in place before any handler is connected. The lambdas capture this, which
// stays valid because the form owns the controls that hold them.
void TMain::BindEvents() {
  Speedbutton1->OnClick = [this](TObject *s) { SpeedButton1Click(s); };
  Speedbutton2->OnClick = [this](TObject *s) { SpeedButton2Click(s); };
  Speedbutton3->OnClick = [this](TObject *s) { SpeedButton3Click(s); };
  Speedbutton4->OnClick = [this](TObject *s) { SpeedButton4Click(s); };
  SpeedButton8->OnClick = [this](TObject *s) { SpeedButton8Click(s); };
  Speedbutton9->OnClick = [this](TObject *s) { Speedbutton9Click(s); };
  SpeedButton10->OnClick = [this](TObject *s) { SpeedButton10Click(s); };
  Speedbutton5->OnClick = [this](TObject *s) { SpeedButton5Click(s); };
  Speedbutton6->OnClick = [this](TObject *s) { SpeedButton6Click(s); };

  mainActivated->OnClick = [this](TObject *s) { mainActivatedClick(s); };
  MainComboBox->OnChange = [this](TObject *s) { MainComboBoxChange(s); };
  // The check boxes have empty captions, so clicks on the labels beside them need handlers of
  // their own.
  Label1->OnClick = [this](TObject *s) { Label1Click(s); };
  Label3->OnClick = [this](TObject *s) { Label3Click(s); };
  Label4->OnClick = [this](TObject *s) { Label4Click(s); };

  FilePopup->OnPopup = [this](TObject *s) { FilePopupPopup(s); };
  Listpopup->OnPopup = [this](TObject *s) { ListpopupPopup(s); };
  SetItemAs->OnClick = [this](TObject *s) { SetItemAsClick(s); };
  BindPreviewEvents();
  BindSoundEvents();
  BindEditingEvents();
  BindSavingEvents();
  BindDialogEvents();
  BindCurrentEvents();
  BindLifeEvents();
  BindAddingEvents();
}

// Uses the category's number as an index, so the array has to keep the order of TCategory and the
// argument must be one of its nine values. The array is rebuilt from the members on each call, so
// this works only once BuildStores has filled them.
TListBox *TMain::Store(TCategory Category) const {
  TListBox *const stores[] = {KVZlists1, KVZlists2, KVZlists3, KVZlists4, KVZlists5,
                              KVZlists6, KVZlists7, KVZlists8, KVZlists9};
  return stores[static_cast<int>(Category)];
}

// The counterpart of Store, with the same index order: number 4 gives Speedbutton9 here and
// KVZlists5 there. The numbers in the button names do not follow the categories, as number 5 is
// SpeedButton8 and number 8 is SpeedButton10. Speedbutton7 is left out because Current is not a
// category.
TLMD3DShapeLabelButton *TMain::CategoryButton(TCategory Category) const {
  TLMD3DShapeLabelButton *const buttons[] = {Speedbutton1, Speedbutton2, Speedbutton3, Speedbutton4, Speedbutton9,
                                             SpeedButton8, Speedbutton5, Speedbutton6, SpeedButton10};
  return buttons[static_cast<int>(Category)];
}

void TMain::FormCreate(TObject *Sender) {
  // The second store belongs to the same category as Speedbutton2, the Wait Logo button, so the
  // list pointer is valid before any button is pressed.
  CurrentList = KVZlists2;
  // Sound is optional: a failure in either call leads to the message, and creation then goes on.
  // If loading the DLL throws, playsound is skipped. Form1 must already exist, since its window
  // handle is passed on.
  try {
    MPEGPlayer1->LoadDLL();
    Stuff1->playsound(Form1->Handle());
  } catch (...) {
    Application->MessageBox("MPEG Dll Not Fond Mp3 Will not Be played", Application->Title(), MB_OK);
  }
  // The tests run from left to right and stop at the first that fails, so Destinations is known to
  // be non-null before it is used. On a machine without a mixer the combo box simply stays empty.
  if (AudioMixer1->MixerCount > 0 && AudioMixer1->MixerHandle && AudioMixer1->Destinations) {
    // Adds the destinations in index order. Names are cut to at most 64 characters, and shorter or
    // empty ones pass unchanged.
    for (int d = 0; d < AudioMixer1->Destinations->Count(); ++d)
      ComboBox11->Items()->Add(std::string(AudioMixer1->Destinations->Get(d)->LineInfo.szName).substr(0, 64));
    if (ComboBox11->Items()->Count() > 0) {
      ComboBox11->SetItemIndex(0);
      // Setting the index from code does not raise the change event, so the handler is called
      // directly to make the first destination take effect.
      ComboBox11Change(ComboBox11);
    }
  }
  // From here on files can be dropped on the main list. This stands outside the sound and mixer
  // blocks, so it also happens when those are not available.
  DropFileTarget1->Register(MainList);
}
