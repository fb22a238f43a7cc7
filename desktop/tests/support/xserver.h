// An X server of the test's own (Xvfb on a display number it picks itself), a client
// connection to it, and what a user would do and see there: windows found by title,
// real input through XTest, screenshots.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testing/process.h"
#include "testing/wait_until.h"

namespace desktoptest {

using w9x::test::Environment;
using w9x::test::Process;

// Waits (bounded) until done() holds; the screen and its windows are looked at every step.
inline bool PollUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout,
                      std::chrono::milliseconds step = std::chrono::milliseconds(40)) {
  return w9x::test::WaitUntil(done, timeout, step);
}

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  int CentreX() const { return x + width / 2; }
  int CentreY() const { return y + height / 2; }
  bool operator==(const Box &o) const = default;
};

// Pixels of a part of the screen, 0xRRGGBB, top row first.
struct Shot {
  Box box;
  std::vector<uint32_t> pixels;
  bool Empty() const { return pixels.empty(); }
  bool operator==(const Shot &o) const = default;
  // Saves it as PNG; false on failure.
  bool SavePng(const std::filesystem::path &file) const;
};

class XServer {
 public:
  // Starts Xvfb with one screen of width x height; throws with the reason when it cannot.
  XServer(int width, int height);
  ~XServer();

  std::string DisplayName() const { return ":" + std::to_string(number_); }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // A top-level window whose title is title (the client window, not a frame); by default
  // only one the user can see.
  std::optional<Window> FindWindow(const std::string &title, bool viewableOnly = true);
  // Polls for it.
  std::optional<Window> WaitForWindow(const std::string &title, std::chrono::milliseconds timeout);
  bool WaitUntilGone(Window w, std::chrono::milliseconds timeout);
  // Viewable override-redirect windows: tooltips, or the others (pop-up menus).
  std::vector<Window> Popups(bool tooltips = false);
  // The window's place on the screen; with outer, its window manager frame's.
  Box Geometry(Window w, bool outer = false);
  // The window that has the keyboard focus, or None.
  Window Focused();
  // Where the window (its frame, with a window manager) lies in the stacking order of the
  // screen's top-level windows: higher is nearer the user; -1 when it is not there.
  int StackIndex(Window w);

  // Real input, at screen coordinates.
  void MoveTo(int x, int y);
  void Click(int x, int y, unsigned button = 1, int times = 1);
  void Key(const char *keysym);
  // Asks the window to close, as a window manager's close box does.
  void RequestClose(Window w);

  Shot Grab(const Box &box);
  // Polls until the part of the screen differs from before (it was repainted).
  bool WaitForChange(const Shot &before, std::chrono::milliseconds timeout);

  // Starts a window manager on this display and waits until it has taken over.
  void StartWindowManager(const std::filesystem::path &program, const std::vector<std::string> &args);
  bool HasWindowManager();

  ::Display *Connection() const { return dpy_; }

 private:
  std::optional<Window> Search(Window w, const std::string &title, bool viewableOnly);
  std::string Title(Window w);
  Window TopLevelOf(Window w);

  int width_, height_;
  int number_ = -1;
  std::unique_ptr<Process> xvfb_;
  std::unique_ptr<Process> wm_;
  ::Display *dpy_ = nullptr;
};

}  // namespace desktoptest
