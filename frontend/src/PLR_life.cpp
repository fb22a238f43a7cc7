// The main window's life: the save question when it closes or "Exit" is pressed, freeing the
// shared objects at the close, and ending the screen-saver previews at destruction.
#include "common/KillProcessByExe.h"
#include "frontend/PLR.h"
#include "frontend/Unit1.h"
#include "vcl/Dialogs.h"
#include "vcl/Registry.h"

void TMain::AskToSaveChanges() {
  if (!SaveAll->Enabled())
    return;
  if (MessageDlg("Do you want to save the changes?", mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 1) != mrYes)
    return;
  // The save's own handler, not a guarded click: an error must reach the caller, which then
  // does not end the run.
  if (SaveAll->OnClick)
    SaveAll->OnClick(SaveAll);
}

void TMain::FormCloseQuery(TObject *Sender, bool &CanClose) {
  AskToSaveChanges();
  CanClose = true;
}

void TMain::FormClose(TObject *Sender, TCloseAction &Action) {
  if (Form1) {
    delete Form1->ListsIni;
    Form1->ListsIni = nullptr;
  }
  delete MPEGPlayer1;
  MPEGPlayer1 = nullptr;
  if (Form1) {
    delete Form1->Reg;
    Form1->Reg = nullptr;
  }
  Application->Terminate();
}

void TMain::FormDestroy(TObject *Sender) {
  DropFileTarget1->Unregister();
  common::KillProcessByExe(PreviewSaver);
  if (Form1)
    common::KillProcessByExe(Form1->SystemRoot + "\\KVZscr.scr");
}

void TMain::ExitClick(TObject *Sender) {
  // Unsaved list edits are offered for saving here too, as the close box offers them.
  AskToSaveChanges();
  Application->Terminate();
}

void TMain::BindLifeEvents() {
  OnCloseQuery = [this](TObject *s, bool &canClose) { FormCloseQuery(s, canClose); };
  OnClose = [this](TObject *s, TCloseAction &action) { FormClose(s, action); };
  OnDestroy = [this](TObject *s) { FormDestroy(s); };
  Exit->OnClick = [this](TObject *s) { ExitClick(s); };
}
