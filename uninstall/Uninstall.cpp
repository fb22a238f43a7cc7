// The uninstaller's program file.
#include "uninstall/Unit5.h"
#include "vcl/Forms.h"

// The display is connected before the application is initialised; DoneApplication follows once the
// message loop has ended.
int main() {
  Vcl::ConnectDisplay();
  Vcl::InitApplication();
  int result = UninstallMain();
  Vcl::DoneApplication();
  return result;
}
