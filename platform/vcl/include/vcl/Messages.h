// Messages unit: the message record of window procedures, and hidden utility windows whose
// messages go to a method (AllocateHWnd), as non-visual components use them for notifications.
#pragma once

#include <functional>

#include "win/windef.h"

struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};

using TWndMethod = std::function<void(TMessage &Message)>;

// A hidden window of this process; every message posted or sent to it reaches Method on the
// thread that runs the application's message loop.
HWND AllocateHWnd(TWndMethod Method);
void DeallocateHWnd(HWND Wnd);
