// Category switching: the nine category buttons.
#include "common/KillProcessByExe.h"
#include "frontend/PLR.h"
#include "frontend/Unit1.h"
#include "frontend/Unit6.h"

// Moves the main window from one category to another. The button handlers all go through
// SwitchCategory, which sets the captions and the viewer's animation controls, then lets
// soundbutton or Logobutton swap the lists, and finally sets the schedule box and the activation
// check box. MainList is the working copy for whichever category is shown, and CurrentList points
// to the store it belongs to.
void TMain::Setlabels(const std::string &Activation, const std::string &Schedule, const std::string &Title) {
  Label1->SetCaption(Activation);
  Label2->SetCaption(Schedule);
  Mainpanel->SetCaption(Title);
}

void TMain::Logobutton(TListBox *NewStore, const std::string &Mask) {
  FindAdd->SetVisible(false);
  VrBlotter1->SetVisible(false);
  Panel4->SetVisible(true);
  volume->SetVisible(false);
  FileListBox1->SetMask(Mask);
  // Edits survive a switch because MainList is first copied back to the old store, then refilled
  // from the new one, and only then does CurrentList move. Moving it earlier would overwrite the
  // new store with the old category's items.
  CurrentList->Items()->Assign(MainList->Items());
  MainList->Items()->Assign(NewStore->Items());
  CurrentList = NewStore;
  Label37->SetCaption("Mask Files " + Mask);
  Image1->SetShowHint(true);
  Screensaver->SetVisible(false);
  MainComboBox->Clear();
  for (const char *item : {"Boot", "Day", "Week", "Month"})
    MainComboBox->Items()->Add(item);
  Currentpanel->SetTop(-350);
}

void TMain::soundbutton(TListBox *NewStore, const std::string &Mask) {
  FindAdd->SetVisible(false);
  Form6->Label6->SetVisible(false);
  Form6->Speedbutton4->SetVisible(false);
  VrBlotter1->SetVisible(true);
  volume->SetVisible(true);
  Image1->SetShowHint(false);
  Panel4->SetVisible(true);
  FileListBox1->SetMask(Mask);
  CurrentList->Items()->Assign(MainList->Items());
  MainList->Items()->Assign(NewStore->Items());
  Label37->SetCaption("Mask Files " + Mask);
  Image1->SetVisible(false);
  Screensaver->SetVisible(false);
  CurrentList = NewStore;
  Currentpanel->SetTop(-350);
}

void TMain::SwitchCategory(TCategory Category) {
  // Typing after a switch would land in another category's list.
  CloseInlineEditor();
  const TCategoryInfo &info = CategoryInfo(Category);
  const std::string caption = CategoryButton(Category)->Caption();
  Setlabels("Activated " + caption + " List", info.ScheduleCaption, caption + " List");

  switch (Category) {
  case catStartupLogo:
    Form6->Speedbutton4->SetVisible(true);
    Form6->Label6->SetVisible(true);
    break;
  case catScreenSaver:
  case catTheme:
    Form6->Label6->SetVisible(false);
    break;
  case catStartSound:
  case catExitSound:
    break;
  default:
    Form6->Speedbutton4->SetVisible(false);
    Form6->Label6->SetVisible(false);
    break;
  }

  if (info.Sound)
    soundbutton(Store(Category), info.Mask);
  else
    Logobutton(Store(Category), info.Mask);

  if (Category == catScreenSaver)
    Screensaver->SetVisible(true);
  if (info.HourlyChoices) {
    MainComboBox->Clear();
    for (const char *item : {"Boot", "Day", "Week", "Hour"})
      MainComboBox->Items()->Add(item);
  }

  if (!info.Sound)
    MainComboBox->SetText(Form1->ConfigIni->ReadString("Randomizeon", info.KindKeyRead, ""));

  if (Category == catScreenSaver)
    common::KillProcessByExe(Form1->SystemRoot + "\\KVZscr.scr");

  mainActivated->SetChecked(Form1->ConfigIni->ReadString("Randomize", info.RandomizeKey, "") == "true");

  if (info.Sound) {
    MainComboBox->Clear();
    MainComboBox->SetText("Boot");
  }
}

void TMain::SpeedButton1Click(TObject *Sender) { SwitchCategory(catStartupLogo); }
void TMain::SpeedButton2Click(TObject *Sender) { SwitchCategory(catWaitLogo); }
void TMain::SpeedButton3Click(TObject *Sender) { SwitchCategory(catShutdownLogo); }
void TMain::SpeedButton4Click(TObject *Sender) { SwitchCategory(catWallpaper); }
void TMain::Speedbutton9Click(TObject *Sender) { SwitchCategory(catScreenSaver); }
void TMain::SpeedButton8Click(TObject *Sender) { SwitchCategory(catIE5Skin); }
void TMain::SpeedButton5Click(TObject *Sender) { SwitchCategory(catStartSound); }
void TMain::SpeedButton6Click(TObject *Sender) { SwitchCategory(catExitSound); }
void TMain::SpeedButton10Click(TObject *Sender) { SwitchCategory(catTheme); }
