// Activation of a category and its schedule, stored in config.ini for the start-up program.
#include "frontend/PLR.h"
#include "frontend/Unit1.h"
#include "vcl/SysUtils.h"

// Stores the current category's on/off state and schedule in ConfigIni as soon as the user changes
// them. The category is looked up by the name of the list CurrentList points to, so a switch must
// have moved that pointer first; when the lookup finds nothing, nothing is written.
// MainComboBoxChange passes the chosen schedule to randconfig, which writes a kind word under one
// key and a matching reference value under the other.
void TMain::mainActivatedClick(TObject *Sender) {
  const TCategoryInfo *info = CategoryByStoreName(CurrentList->Name());
  if (mainActivated->Checked()) {
    MainList->SetEnabled(true);
    save->SetVisible(true);
    if (info)
      Form1->ConfigIni->WriteString("Randomize", info->RandomizeKey, "true");
  } else {
    MainList->SetEnabled(false);
    save->SetVisible(false);
    if (info)
      Form1->ConfigIni->WriteString("Randomize", info->RandomizeKey, "false");
  }
}

void TMain::MainComboBoxChange(TObject *Sender) {
  const TCategoryInfo *info = CategoryByStoreName(CurrentList->Name());
  if (!info || !info->KindKeyWritten)
    return;
  randconfig(MainComboBox, info->KindKeyWritten, info->DateKey);
}

void TMain::randconfig(TComboBox *Box, const std::string &KindKey, const std::string &DateKey) {
  TIniFile *ini = Form1->ConfigIni;
  // The position in the box decides, not its text, so the items added during a category switch
  // must keep this order. With nothing selected the index is -1, which reaches default and writes
  // nothing.
  switch (Box->ItemIndex()) {
  case 0:
    ini->WriteString("Randomizeon", KindKey, "Boot");
    ini->WriteString("Randomizeon", DateKey, "Boot");
    break;
  case 1:
    ini->WriteString("Randomizeon", KindKey, "Day");
    // Stores the day of the month in two digits: on 7 March this is "07".
    ini->WriteString("Randomizeon", DateKey, FormatDateTime("dd", Now()));
    break;
  case 2:
    ini->WriteString("Randomizeon", KindKey, "Week");
    ini->WriteString("Randomizeon", DateKey, FormatDateTime("dd", Now()));
    break;
  case 3:
    // The fourth item reads "Hour" or "Month" depending on the category. SwitchCategory picks the
    // wording from HourlyChoices, so that flag and these three lists must agree.
    if (CurrentList == KVZlists4 || CurrentList == KVZlists5 || CurrentList == KVZlists6) {
      ini->WriteString("Randomizeon", KindKey, "Hour");
      ini->WriteString("Randomizeon", DateKey, "60");
    } else {
      ini->WriteString("Randomizeon", KindKey, "Month");
      ini->WriteString("Randomizeon", DateKey, FormatDateTime("mm", Now()));
    }
    break;
  default:
    break;
  }
}

void TMain::Label1Click(TObject *Sender) { mainActivated->SetChecked(!mainActivated->Checked()); }
void TMain::Label3Click(TObject *Sender) { Autocheck->SetChecked(!Autocheck->Checked()); }
void TMain::Label4Click(TObject *Sender) { CheckAdd->SetChecked(!CheckAdd->Checked()); }
