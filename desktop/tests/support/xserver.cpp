// Qt before Xlib, whose macros clash with Qt's names.
#include <QImage>

#include "w9x/process.h"
#include "support/xserver.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <stdexcept>

namespace desktoptest {

using namespace std::chrono_literals;

namespace {

// Windows come and go while the test looks at them; a request about one that just went
// is no failure of the test.
int IgnoreErrors(::Display *, XErrorEvent *) { return 0; }

// Looks only in these three folders, in this order, and not in PATH; an empty path means not
// found.
std::filesystem::path FindProgram(const std::string &name) {
  for (const char *dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    std::filesystem::path p = std::filesystem::path(dir) / name;
    if (::access(p.c_str(), X_OK) == 0) return p;
  }
  return {};
}

}  // namespace

bool Shot::SavePng(const std::filesystem::path &file) const {
  if (Empty()) return false;
  QImage image(box.width, box.height, QImage::Format_RGB32);
  for (int y = 0; y < box.height; ++y)
    for (int x = 0; x < box.width; ++x) image.setPixel(x, y, 0xFF000000u | pixels[size_t(y) * box.width + x]);
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  return image.save(QString::fromStdString(file.string()), "PNG");
}

XServer::XServer(int width, int height) : width_(width), height_(height) {
  std::filesystem::path xvfb = FindProgram("Xvfb");
  if (xvfb.empty()) throw std::runtime_error("Xvfb is not installed (scripts/deps.sh installs it)");
  // Xvfb must inherit the write end, whose number it gets on its command line; the read end is
  // marked close-on-exec to keep it out of the child. Closing our copy of the write end after the
  // start lets read return 0 once Xvfb ends, so a failed start is noticed before the deadline.
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("no pipe for Xvfb");
  ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  // Xvfb picks a free display number itself and writes it to the pipe.
  xvfb_ = std::make_unique<Process>(xvfb, std::vector<std::string>{"-displayfd", std::to_string(fds[1]), "-screen", "0",
                                                                    std::to_string(width) + "x" + std::to_string(height) + "x24",
                                                                    "-nolisten", "tcp", "-noreset"});
  ::close(fds[1]);
  std::string got;
  auto end = std::chrono::steady_clock::now() + 20s;
  // A read may stop in the middle of the number, so the "9" of "99\n" is not taken as the answer
  // until the newline arrives. The short poll brings the loop back to the deadline check every 100
  // ms.
  while (got.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, 100) > 0) {
      char buf[32];
      ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, size_t(n));
    }
  }
  ::close(fds[0]);
  if (got.find('\n') == std::string::npos) throw std::runtime_error("Xvfb did not start: " + xvfb_->Output());
  number_ = std::stoi(got);
  // Set before the connection is opened, because Xlib's default handler ends the process on a
  // protocol error. The handler applies to every connection of the process.
  XSetErrorHandler(IgnoreErrors);
  dpy_ = XOpenDisplay(DisplayName().c_str());
  if (!dpy_) throw std::runtime_error("cannot connect to Xvfb on " + DisplayName());
  int ev, er, major, minor;
  if (!XTestQueryExtension(dpy_, &ev, &er, &major, &minor)) throw std::runtime_error("Xvfb has no XTest");
}

// The order matters: the window manager is a client of the server, and XCloseDisplay still talks
// to the server. With Xvfb gone first, Xlib would meet an I/O error, and its default answer is to
// exit the test process.
XServer::~XServer() {
  wm_.reset();
  if (dpy_) XCloseDisplay(dpy_);
  xvfb_.reset();
}

std::string XServer::Title(Window w) {
  Atom utf8 = XInternAtom(dpy_, "UTF8_STRING", False);
  Atom netName = XInternAtom(dpy_, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char *data = nullptr;
  std::string title;
  // The length 1024 counts 32-bit units, so up to 4096 bytes of the title are read; the older
  // WM_NAME below serves windows without the UTF-8 name.
  if (XGetWindowProperty(dpy_, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
      data) {
    title.assign(reinterpret_cast<char *>(data), count);
    XFree(data);
    return title;
  }
  char *name = nullptr;
  if (XFetchName(dpy_, w, &name) && name) {
    title = name;
    XFree(name);
  }
  return title;
}

// Goes depth first through the tree below w; w itself is not compared. XQueryTree lists children
// from bottom to top, so the reverse walk prefers the topmost of several siblings with the same
// title.
std::optional<Window> XServer::Search(Window w, const std::string &title, bool viewableOnly) {
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(dpy_, w, &root, &parent, &children, &count)) return std::nullopt;
  std::vector<Window> list(children, children + count);
  if (children) XFree(children);
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    XWindowAttributes a;
    // Skipping an unviewable window also skips its children, which loses nothing, since no child
    // is viewable under an unmapped parent.
    if (!XGetWindowAttributes(dpy_, *it, &a) || (viewableOnly && a.map_state != IsViewable)) continue;
    if (Title(*it) == title) return *it;
    if (auto found = Search(*it, title, viewableOnly)) return found;
  }
  return std::nullopt;
}

std::optional<Window> XServer::FindWindow(const std::string &title, bool viewableOnly) {
  XSync(dpy_, False);
  return Search(DefaultRootWindow(dpy_), title, viewableOnly);
}

std::optional<Window> XServer::WaitForWindow(const std::string &title, std::chrono::milliseconds timeout) {
  std::optional<Window> found;
  PollUntil([&] { return (found = FindWindow(title)).has_value(); }, timeout);
  return found;
}

bool XServer::WaitUntilGone(Window w, std::chrono::milliseconds timeout) {
  return PollUntil(
      [&] {
        XSync(dpy_, False);
        XWindowAttributes a;
        // Gone means destroyed or no longer viewable, so hiding the window is enough.
        return !XGetWindowAttributes(dpy_, w, &a) || a.map_state != IsViewable;
      },
      timeout);
}

std::vector<Window> XServer::Popups(bool tooltips) {
  XSync(dpy_, False);
  Atom wmType = XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE", False);
  Atom tooltip = XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE_TOOLTIP", False);
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  std::vector<Window> out;
  if (!XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &children, &count)) return out;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    // Override-redirect windows are left alone by a window manager and stay direct children of the
    // root, so one level of the tree is enough.
    if (!XGetWindowAttributes(dpy_, children[i], &a) || a.map_state != IsViewable || !a.override_redirect) continue;
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char *data = nullptr;
    bool isTip = false;
    if (XGetWindowProperty(dpy_, children[i], wmType, 0, 16, False, XA_ATOM, &type, &format, &n, &after, &data) ==
            Success &&
        data) {
      // Xlib returns format-32 properties as an array of C longs, which matches Atom even where a
      // long has 64 bits.
      auto *atoms = reinterpret_cast<Atom *>(data);
      for (unsigned long k = 0; k < n; ++k) isTip |= atoms[k] == tooltip;
      XFree(data);
    }
    if (isTip == tooltips) out.push_back(children[i]);
  }
  if (children) XFree(children);
  return out;
}

// Climbs until the parent is the root: for a client directly inside a frame the first step moves
// to the frame and the second returns it. Without a window manager a top-level window is returned
// as it is.
Window XServer::TopLevelOf(Window w) {
  Window root = DefaultRootWindow(dpy_);
  for (;;) {
    Window r, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy_, w, &r, &parent, &children, &count)) return w;
    if (children) XFree(children);
    if (parent == root || parent == None) return w;
    w = parent;
  }
}

Box XServer::Geometry(Window w, bool outer) {
  XSync(dpy_, False);
  if (outer) w = TopLevelOf(w);
  XWindowAttributes a{};
  XGetWindowAttributes(dpy_, w, &a);
  int x = 0, y = 0;
  Window child;
  // The attributes give x and y relative to the parent, which may be a frame, so the window's own
  // origin is translated to root coordinates instead.
  XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child);
  return Box{x, y, a.width, a.height};
}

Window XServer::Focused() {
  Window w = None;
  int revert;
  XGetInputFocus(dpy_, &w, &revert);
  return w;
}

int XServer::StackIndex(Window w) {
  XSync(dpy_, False);
  Window top = TopLevelOf(w);
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  int index = -1;
  if (XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &children, &count))
    for (unsigned i = 0; i < count; ++i)
      if (children[i] == top) index = int(i);
  if (children) XFree(children);
  return index;
}

void XServer::MoveTo(int x, int y) {
  XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime);
  XSync(dpy_, False);
}

void XServer::Click(int x, int y, unsigned button, int times) {
  MoveTo(x, y);
  for (int i = 0; i < times; ++i) {
    // The last argument is a delay in milliseconds; CurrentTime is 0, so times = 2 sends two
    // clicks with no pause between them.
    XTestFakeButtonEvent(dpy_, button, True, CurrentTime);
    XTestFakeButtonEvent(dpy_, button, False, CurrentTime);
  }
  XSync(dpy_, False);
}

void XServer::Key(const char *keysym) {
  KeyCode code = XKeysymToKeycode(dpy_, XStringToKeysym(keysym));
  XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
  XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
  XSync(dpy_, False);
}

void XServer::RequestClose(Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window, which may still
  // decline to close.
  XSendEvent(dpy_, w, False, NoEventMask, &e);
  XSync(dpy_, False);
}

Shot XServer::Grab(const Box &wanted) {
  Box box = wanted;
  // The box is clipped to the screen, because XGetImage fails on a rectangle that reaches outside
  // it. With x = -10 and width = 50 the width must shrink to 40 before x becomes 0; on a screen
  // 640 wide, x = 600 and width = 100 leave 40.
  if (box.x < 0) box.width += box.x, box.x = 0;
  if (box.y < 0) box.height += box.y, box.y = 0;
  box.width = std::min(box.width, width_ - box.x);
  box.height = std::min(box.height, height_ - box.y);
  Shot shot;
  shot.box = box;
  if (box.width <= 0 || box.height <= 0) return shot;
  XSync(dpy_, False);
  XImage *image = XGetImage(dpy_, DefaultRootWindow(dpy_), box.x, box.y, unsigned(box.width), unsigned(box.height),
                            AllPlanes, ZPixmap);
  if (!image) return shot;
  shot.pixels.resize(size_t(box.width) * box.height);
  for (int y = 0; y < box.height; ++y)
    for (int x = 0; x < box.width; ++x)
      shot.pixels[size_t(y) * box.width + x] = uint32_t(XGetPixel(image, x, y)) & 0xFFFFFFu;
  XDestroyImage(image);
  return shot;
}

// A box taken from a Shot made by Grab is already clipped, so grabbing it again gives the same box
// and only the pixels can differ.
bool XServer::WaitForChange(const Shot &before, std::chrono::milliseconds timeout) {
  return PollUntil([&] { return !(Grab(before.box) == before); }, timeout, 60ms);
}

bool XServer::HasWindowManager() {
  Atom check = XInternAtom(dpy_, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char *data = nullptr;
  bool found = false;
  if (XGetWindowProperty(dpy_, DefaultRootWindow(dpy_), check, 0, 1, False, XA_WINDOW, &type, &format, &n, &after,
                         &data) == Success &&
      data) {
    found = n == 1;
    XFree(data);
  }
  return found;
}

void XServer::StartWindowManager(const std::filesystem::path &program, const std::vector<std::string> &args) {
  std::filesystem::path found = program.is_absolute() ? program : FindProgram(program.string());
  if (found.empty()) throw std::runtime_error(program.string() + " is not installed (scripts/deps.sh installs it)");
  Environment env;
  env.set = {"DISPLAY=" + DisplayName()};
  wm_ = std::make_unique<Process>(found, args, env);
  // The window manager counts as started once the root window carries _NET_SUPPORTING_WM_CHECK, so
  // a program that does not set this property fails after 20 seconds even if it runs.
  if (!PollUntil([&] { return HasWindowManager(); }, 20s))
    throw std::runtime_error("the window manager did not start: " + wm_->Output());
}

}  // namespace desktoptest
