// The program block: title, the windows in their order, the message loop.
#include "frontend/Unit1.h"
#include "vcl/Forms.h"

int TessivarMain() {
  Application->Initialize();
  Application->SetTitle("Kestrove Vendrasil 2000");
  CreateTessivarForms();
  Application->Run();
  return 0;
}

int main() {
  Vcl::ConnectDisplay();
  Vcl::InitApplication();
  int result = TessivarMain();
  Vcl::DoneApplication();
  return result;
}
