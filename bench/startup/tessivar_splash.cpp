// The main program up to its splash shown and painted, the start-up sequence of the splash
// done (it runs at the activation, before the first paint, as on Windows); then the process
// ends (what comes after the splash is not start-up).
#include <unistd.h>

#include <cstdio>

#include "first_paint.h"
#include "frontend/Unit1.h"
#include "vcl/Forms.h"
#include "vcl/Testing.h"

int main() {
  Vcl::ConnectDisplay();
  Vcl::InitApplication();
  Application->Initialize();
  Application->SetTitle("Kestrove Vendrasil 2000");
  CreateTessivarForms();
  Form1->Show();
  VclTest::ActivateForm(Form1);
  startup::WaitForFirstPaint();
  if (!Form1->StartedUp()) {
    std::fprintf(stderr, "the splash's start-up sequence did not run\n");
    _exit(1);
  }
  _exit(0);
}
