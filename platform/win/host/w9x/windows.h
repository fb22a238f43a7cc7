// The machine's window table, for the class library: top-level windows of this process,
// their native ids, and the process's message inbox.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "win/winuser.h"

namespace w9x {

// For the class library: a top-level window of this process in the machine's table, owned by
// the calling thread (messages still arrive in the one queue of the process).
// Returns a machine-unique handle, or NULL when the table cannot be written.
HWND RegisterTopLevelWindow(std::string_view className, std::string_view title,
                            WNDPROC proc = nullptr);
// Removes the window from the table; false when it is not one of this process's windows.
bool UnregisterTopLevelWindow(HWND hwnd);
bool SetTopLevelWindowTitle(HWND hwnd, std::string_view title);
// The window system's own id of a window of the machine (an X11 window id), so another
// program can draw inside it; 0 when it has none or the window is gone.
bool SetNativeWindowId(HWND hwnd, std::uint64_t id);
std::uint64_t NativeWindowId(HWND hwnd);
// Readable when messages are waiting for this process (watch it with a socket notifier).
// -1 when the inbox cannot be opened.
int MessageQueueFd();
// Hands every waiting message of this process, in order, to handler; returns how many.
int DrainMessages(const std::function<void(const MSG &)> &handler);

}  // namespace w9x
