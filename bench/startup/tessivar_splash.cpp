// The main program up to its shown splash, the start-up sequence of the splash done; then
// the process ends (what comes after the splash is not start-up).
#include <unistd.h>

#include "frontend/Unit1.h"
#include "vcl/Forms.h"
#include "vcl/Testing.h"

int main() {
  Vcl::EnsureQt();
  Vcl::InitApplication();
  Application->Initialize();
  Application->SetTitle("Kestrove Vendrasil 2000");
  CreateTessivarForms();
  Form1->Show();
  VclTest::ActivateForm(Form1);
  _exit(0);
}
