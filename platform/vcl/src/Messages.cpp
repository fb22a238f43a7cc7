/*
 * Gives a method a window handle of its own, so that messages sent to the handle reach the method.
 * AllocateHWnd creates the window and enters the method in a map under its handle, the shared
 * window procedure looks it up there for each message, and DeallocateHWnd takes it out again. A
 * mutex guards the map.
 */
#include "vcl/Messages.h"

#include <map>
#include <mutex>

#include "win/winuser.h"

namespace {

constexpr char kUtilClass[] = "TPUtilWindow";

std::mutex g_mutex;
std::map<HWND, TWndMethod> &Methods() {
  static std::map<HWND, TWndMethod> methods;
  return methods;
}

LRESULT CALLBACK_UtilWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TWndMethod method;
  {
    std::lock_guard lock(g_mutex);
    auto it = Methods().find(hwnd);
    // Copied under the lock and called outside it, so the method may itself allocate or free
    // handles without deadlock.
    if (it != Methods().end()) method = it->second;
  }
  if (!method) return DefWindowProcA(hwnd, msg, wParam, lParam);
  TMessage m{msg, wParam, lParam, 0};
  method(m);
  return m.Result;
}

void RegisterUtilClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSA cls{};
    cls.lpfnWndProc = &CALLBACK_UtilWndProc;
    cls.lpszClassName = kUtilClass;
    RegisterClassA(&cls);
  });
}

}  // namespace

HWND AllocateHWnd(TWndMethod Method) {
  RegisterUtilClass();
  HWND h = CreateWindowExA(0, kUtilClass, "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (h) {
    std::lock_guard lock(g_mutex);
    Methods()[h] = std::move(Method);
  }
  return h;
}

void DeallocateHWnd(HWND Wnd) {
  if (!Wnd) return;
  {
    std::lock_guard lock(g_mutex);
    // Removed before the window is destroyed, so its closing messages go to DefWindowProcA and not
    // to the method.
    Methods().erase(Wnd);
  }
  DestroyWindow(Wnd);
}
