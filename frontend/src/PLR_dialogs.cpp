// The About box and the options dialog, shown modeless over a disabled main window.
#include "frontend/PLR.h"
#include "frontend/Unit4.h"
#include "frontend/options.h"

// Each child window enables the main window again when it goes.
void TMain::AboutClick(TObject *Sender) {
  SetEnabled(false);
  Form4->Show();
}

void TMain::OptionsClick(TObject *Sender) {
  SetEnabled(false);
  Options1->Show();
}

void TMain::BindDialogEvents() {
  About->OnClick = [this](TObject *s) { AboutClick(s); };
  Options->OnClick = [this](TObject *s) { OptionsClick(s); };
}
