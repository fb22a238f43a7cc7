// The options dialog: previews, skins, colours, start with Windows, tray icon, counts.
#pragma once

#include <string>

#include "packs/JOV.h"
#include "packs/LMD.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ExtDlgs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/TabNotBk.h"

// Gathers the settings pages in one tabbed notebook, with a tree view beside it whose change event
// arrives in TreeView1Change. Choices are held in members while the dialog is in use, and separate
// apply handlers exist for the general, skin, colour and Auto Run pages. Picking a value and
// applying it are therefore two steps, and the members carry the value from the first to the
// second.
class TOptions1 : public TForm {
public:
  explicit TOptions1(TComponent *Owner);

  TLMDFormFill *LMDFormFill1;
  TTreeView *TreeView1;
  TButton *Close1;
  TTabbedNotebook *Notebook;

  // General
  TGroupBox *GroupBox1;
  TCheckBox *showpreview;
  TGroupBox *GroupBox9;
  TBevel *Bevel1;
  TImage *Image2;
  TJOVSpinButton *JOVSpinButton1;
  TButton *Runappbutton;
  TLMD3DShapeLabelButton *Apply1;
  // Skins
  TGroupBox *GroupBox2, *GroupBox3;
  TLMD3DShapeLabelButton *imagebutton1, *imaged1, *Imagebutton2, *imaged2, *LMD3DShapeLabelButton1;
  // Colors
  TGroupBox *GroupBox4, *GroupBox5;
  TLMD3DShapeLabelButton *Colorbutton1, *Colorbutton2, *LMD3DShapeLabelButton4;
  // Auto Run
  TGroupBox *GroupBox6, *GroupBox7;
  TCheckBox *CheckBox2, *CheckBox5;
  TLMDShapeLabelButton *Traybutton1, *Traybutton2, *Traybutton3, *Traybutton4, *Traybutton5;
  TLMD3DShapeLabelButton *apply4;
  // Info
  TGroupBox *GroupBox8;
  TLabel *Label6;
  TLabel *numberlabel1, *numberlabel2, *numberlabel3, *numberlabel4, *numberlabel5, *numberlabel6, *numberlabel7,
      *numberlabel8;

  TListBox *Programs;
  TJOVIconCombo *IconCombo1;
  TOpenPictureDialog *OpenPictureDialog1;
  TColorDialog *ColorDialog1;

  int ProgramIndex = 0;
  std::string BackgroundPath;
  std::string ButtonPath;
  // Kept as text, so it must be converted before it can serve as the number that Traybutton takes.
  // The default names the first of the five tray buttons.
  std::string TrayChoice = "1";

  void FormActivate(TObject *Sender);
  void FormClose(TObject *Sender, TCloseAction &Action);
  void Close1Click(TObject *Sender);
  void TreeView1Change(TObject *Sender, TTreeNode *Node);
  // The maker's programs.
  void SpinButton1TopClick(TObject *Sender);
  void SpinButton1BottomClick(TObject *Sender);
  void RunappbuttonClick(TObject *Sender);
  void Apply1Click(TObject *Sender);
  // Skins.
  void imagebutton1Click(TObject *Sender);
  void Imagebutton2Click(TObject *Sender);
  void imaged1Click(TObject *Sender);
  void imaged2Click(TObject *Sender);
  void LMD3DShapeLabelButton1Click(TObject *Sender);
  // Colours.
  void Colorbutton1Click(TObject *Sender);
  void Colorbutton2Click(TObject *Sender);
  void LMD3DShapeLabelButton4Click(TObject *Sender);
  // Auto Run.
  void Traybutton1Click(TObject *Sender);
  void Traybutton2Click(TObject *Sender);
  void Traybutton3Click(TObject *Sender);
  void Traybutton4Click(TObject *Sender);
  void Traybutton5Click(TObject *Sender);
  void apply4Click(TObject *Sender);

private:
  void BindEvents();
  void ShowProgram();
  // Path is a reference to a non-const string, so one routine can serve both the background and
  // the button skin and leave its result in the caller's variable.
  void PickSkin(TLMD3DShapeLabelButton *Preview, std::string &Path);
  void RestoreBuiltInSkins();
  // Turns a number into one of the separately named tray button fields, which lets code handle the
  // five as a group.
  TLMDShapeLabelButton *Traybutton(int Number) const;
};

extern TOptions1 *Options1;
