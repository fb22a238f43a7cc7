// The main window: the nine category lists, the file browser, previews and the category buttons.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "frontend/Categories.h"
#include "media/MPEGPlay.h"
#include "media/Stuff.h"
#include "vcl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FileCtrl.h"
#include "vcl/Forms.h"
#include "vcl/IniFiles.h"
#include "vcl/MPlayer.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "packs/LMD.h"
#include "packs/Vr.h"
#include "packs/JOV.h"
#include "packs/DropFiles.h"

class TMain : public TForm {
public:
  explicit TMain(TComponent *Owner);
  ~TMain() override;

  // Category buttons, top to bottom, and the Current button.
  TLMD3DShapeLabelButton *Speedbutton1, *Speedbutton2, *Speedbutton3, *Speedbutton4, *SpeedButton8,
      *Speedbutton9, *SpeedButton10, *Speedbutton5, *Speedbutton6, *Speedbutton7;
  // Program buttons and list commands.
  TLMD3DShapeLabelButton *Restor, *SaveAll, *About, *Options, *Exit;
  TLMD3DShapeLabelButton *clearAll, *Findandadd, *check, *save;

  TLMDFormFill *Back1;
  TDirectoryListBox *DirectoryListBox1;
  TDriveComboBox *DriveComboBox1;
  TFileListBox *FileListBox1;

  TPanel *ListHead;
  TCheckBox *mainActivated;
  TLabel *Label1;
  TLMDPanelFill *Mainpanel;
  TListBox *MainList;

  TLabel *Label2;
  TComboBox *MainComboBox;
  TCheckBox *Autocheck;
  TLabel *Label3;
  TCheckBox *CheckAdd;
  TLabel *Label4;

  TLMDPanelFill *FindAdd;
  TCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4, *CheckBox5, *CheckBox6, *CheckBox7;
  TLMD3DShapeLabelButton *FindNow, *Closefindadd;

  TPanel *Panel4;
  TImage *Image1;
  TPanel *Screensaver;
  TVrBlotter *VrBlotter1;
  TVrProgressBar *left, *right;
  TLMDLEDLabel *SoundPosition;
  TLMD3DShapeLabelButton *Rev, *Play1, *Stop1, *Button1;
  TVrTracker *volume;

  TLabel *Label37;
  TEdit *EditStuff;
  TLMDProgress *Progress;

  // Current view, parked above the client area.
  TLMDPanelFill *Currentpanel;
  TPanel *Panel5, *Panel6, *Panel7, *Panel10, *Panel2, *Panel3;
  TImage *Image5, *Image6, *Image7, *Image10, *Image3;

  // Store lists, one per category in TCategory order, and the data-holding controls.
  TListBox *KVZlists1, *KVZlists2, *KVZlists3, *KVZlists4, *KVZlists5, *KVZlists6, *KVZlists7, *KVZlists8,
      *KVZlists9;
  TImage *Image2, *Image22;
  TLabel *Label13;
  TLabel *SoundPosition1;
  TListBox *ListBox9, *ListBox10;
  TComboBox *ComboBox11, *ComboBox22;
  TMediaPlayer *MediaPlayer1;
  TMPEGPlayer *MPEGPlayer1;
  TStuff *Stuff1;
  TAudioMixer *AudioMixer1;

  TDropFileTarget *DropFileTarget1;
  TTimer *soundtimer;

  TJOVPopupMenu *FilePopup;
  TJOVMenuItem *JOVMenuItem1, *JOVMenuItem2, *JOVMenuItem3, *JOVMenuItem4, *JOVMenuItem5, *JOVMenuItem6,
      *JOVMenuItem8;
  TJOVPopupMenu *Listpopup;
  TJOVMenuItem *SetItemAs, *DeleteFromList, *VieworPlayFile, *SetFileDirectory, *JOVMenuItem7, *ClearAllItems,
      *CheekAllItems, *SaveAllItems;
  TPopupMenu *PopupMenu1;
  TMenuItem *AddFiles1, *Select1, *DeSelect1, *InvertSelection1;

  // Fields that are not on the form.
  TListBox *CurrentList = nullptr;
  bool VolumeDragging = false;
  int SoundIndex = 0;
  int SoundLast = 0;
  int EditIndex = 0;
  std::string EditMode;
  std::string PreviewSaver;
  TIniFile *SystemIni = nullptr;
  TIniFile *ThemeIni = nullptr;

  // Store list of a category, and the category whose store is current.
  TListBox *Store(TCategory Category) const;
  TLMD3DShapeLabelButton *CategoryButton(TCategory Category) const;

  // Window life.
  void FormCreate(TObject *Sender);

  // Category switching.
  void SpeedButton1Click(TObject *Sender);
  void SpeedButton2Click(TObject *Sender);
  void SpeedButton3Click(TObject *Sender);
  void SpeedButton4Click(TObject *Sender);
  void Speedbutton9Click(TObject *Sender);
  void SpeedButton8Click(TObject *Sender);
  void SpeedButton5Click(TObject *Sender);
  void SpeedButton6Click(TObject *Sender);
  void SpeedButton10Click(TObject *Sender);
  void Setlabels(const std::string &Activation, const std::string &Schedule, const std::string &Title);
  void Logobutton(TListBox *NewStore, const std::string &Mask);
  void soundbutton(TListBox *NewStore, const std::string &Mask);

  // Schedules and activation.
  void mainActivatedClick(TObject *Sender);
  void MainComboBoxChange(TObject *Sender);
  void randconfig(TComboBox *Box, const std::string &KindKey, const std::string &DateKey);
  void Label1Click(TObject *Sender);
  void Label3Click(TObject *Sender);
  void Label4Click(TObject *Sender);

  // Pop-up menus.
  void ListpopupPopup(TObject *Sender);
  void FilePopupPopup(TObject *Sender);

  // Putting items in place.
  void SetItemAsClick(TObject *Sender);
  void setlogo(const std::string &Source, const std::string &Target);

  // Previews.
  void View(const std::string &Path);
  void getthemewall(const std::string &Theme, const std::string &Folder);
  void FileListBox1Click(TObject *Sender);
  void Image1Click(TObject *Sender);
  void VieworPlayFileClick(TObject *Sender);

  // Sound panel.
  void Play(const std::string &FileName);
  void Sound(TObject *Sender, bool &Done);
  void Play1Click(TObject *Sender);
  void Stop1Click(TObject *Sender);
  void Button1Click(TObject *Sender);
  void RevClick(TObject *Sender);
  void ComboBox11Change(TObject *Sender);
  void ComboBox22Change(TObject *Sender);
  void volumeMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void volumeMouseMove(TObject *Sender, TShiftState Shift, int X, int Y);
  void volumeMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

  // Main window life: closing, destruction, Exit.
  void FormCloseQuery(TObject *Sender, bool &CanClose);
  void FormClose(TObject *Sender, TCloseAction &Action);
  void FormDestroy(TObject *Sender);
  void ExitClick(TObject *Sender);

  // List editing.
  void MainListClick(TObject *Sender);
  void MainListKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
  void DeleteFromListClick(TObject *Sender);
  void ClearAllItemsClick(TObject *Sender);
  void clearAllClick(TObject *Sender);
  void SetFileDirectoryClick(TObject *Sender);
  void EditStuffChange(TObject *Sender);
  void EditStuffExit(TObject *Sender);
  void Select1Click(TObject *Sender);
  void DeSelect1Click(TObject *Sender);
  void InvertSelection1Click(TObject *Sender);

  // Checking and saving.
  void checkClick(TObject *Sender);
  void CheekAllItemsClick(TObject *Sender);
  void saveClick(TObject *Sender);
  void SaveAllItemsClick(TObject *Sender);
  // Saves every category; an error of a save (a lists file that cannot be written) stops it and leaves
  // the unsaved flag set, and is raised to the caller.
  void SaveAllClick(TObject *Sender);
  void CheekLogo(TListBox *List);
  void cheekwallpaper();
  void checkSCR();
  void CheekSound(TListBox *List);
  void SaveLogo(TListBox *List, const std::string &Section, bool Test);
  void savewallpaper(const std::string &Section, bool Test);
  void SaveSound(TListBox *List, const std::string &Section, bool Test);

  // About box and options dialog.
  void AboutClick(TObject *Sender);
  void OptionsClick(TObject *Sender);

  // Current view and randomize now.
  void Speedbutton7Click(TObject *Sender);
  void Image5MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void Image6MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void Image7MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void Image10MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void Image3MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void Panel2MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ScreensaverClick(TObject *Sender);
  void RestorClick(TObject *Sender);

  // Adding and finding files.
  void AddFiles1Click(TObject *Sender);
  void DelSamefile(TListBox *List);
  void DropFileTarget1Drop(TObject *Sender, TShiftState ShiftState, TPoint APoint, int &Effect);
  void dropfile(TListBox *List, const std::string &Mode);
  void FindandaddClick(TObject *Sender);
  void ClosefindaddClick(TObject *Sender);
  void FindNowClick(TObject *Sender);
  void JOVMenuItem6Click(TObject *Sender);
  void JOVMenuItem8Click(TObject *Sender);

private:
  // The window's controls, one function per panel.
  void BuildControls();
  void BuildFileBrowser();
  void BuildProgramButtons();
  void BuildListPanel();
  void BuildPreviewPanel();
  void BuildSoundPanel();
  void BuildListCommands();
  void BuildSchedulePanel();
  void BuildFindPanel();
  void BuildCategoryButtons();
  void BuildStatusStrip();
  void BuildStores();
  void BuildComponents();
  void BuildCurrentPanel();
  void BuildMenus();
  void BindEvents();
  void SwitchCategory(TCategory Category);

  // Previews.
  void BindPreviewEvents();
  void StartSaverPreview(const std::string &Saver);
  void OpenViewer(TGraphic *Graphic);

  // Sound panel helpers.
  void BindSoundEvents();
  bool ReadPlayPosition(int &Position, bool &AtEnd);
  void PlaySoundIndex();
  bool positionUnreadable_ = false;

  // Putting items in place, shared with randomize now.
  void UnlockWallpaperCopy();
  void PlaceWallpaper(const std::string &Entry, TImage *Converted);
  void PlaceScreenSaver(const std::string &Entry);
  void PlaceIE5Skin(const std::string &Entry);

  // Main window life helpers.
  void BindLifeEvents();
  // With unsaved list changes, asks whether to save them and saves on Yes; a failing save raises.
  void AskToSaveChanges();

  // List editing.
  void BindEditingEvents();
  void DeleteCurrentEntry();
  void CloseInlineEditor();

  // Checking and saving.
  void BindSavingEvents();
  // A list's entries replaced in one change.
  static void ReplaceItems(TStrings *Items, const std::vector<std::string> &Texts);
  // The entry's text with the error mark.
  std::string Marked(const std::string &Entry);
  void CheckEntries(TListBox *List, int MaxValue, bool Highlight, const std::function<bool(const std::string &)> &Test);
  // Opens, plays and stops a sound on the player its extension names (raises when it cannot);
  // false when the extension has no test.
  bool TestSound(const std::string &Entry);
  void SaveEntries(TListBox *List, const std::string &Section, const std::string &Value, bool ShowBar,
                   const std::function<bool(const std::string &)> &Keep);
  void ReportUnstorable(const std::vector<std::string> &Entries);

  // About box and options dialog.
  void BindDialogEvents();

  // Current view and randomize now.
  void BindCurrentEvents();
  std::string RandomEntry(TListBox *Store);
  // Any button but the left one opens the picture in the viewer; true when it was such a button.
  bool OpenedInViewer(TImage *Picture, TMouseButton Button);
  void RandomizeLogo(TImage *Picture, TListBox *Store, const std::string &Target, TMouseButton Button);

  // Adding and finding files.
  friend void SearchFiles(const std::string &Pattern, bool Subfolders);
  void BindAddingEvents();
  // The browsed folder as the prefix of a file name or mask.
  std::string BrowsedPrefix() const;
  void EndSearchBar();
  TTimer *searchBarTimer_ = nullptr;
  int searchDepth_ = 0;
  DWORD searchAnswered_ = 0;
  int searchFolders_ = 0;
  bool findingNow_ = false;
  std::unordered_map<std::string, std::vector<std::string>> searchSubfolders_;
};

// One call of SystemParametersInfoA that records the wallpaper; never raises.
void SetDesktopWallpaper(const std::string &Path);

// Adds the files matching Pattern (folder and mask) to the main list, then those of the sub-folders.
void SearchFiles(const std::string &Pattern, bool Subfolders);

extern TMain *Main;
