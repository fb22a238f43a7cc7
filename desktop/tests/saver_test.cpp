// The sample screen saver on a real X server: the preview draws inside a window of the machine
// given by its handle and ends with it; full screen it covers the screen and ends on input.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>

#include "w9x/windows.h"
#include "support/xserver.h"
#include "testing/setup_machine.h"
#include "win/windows.h"

namespace {

using namespace std::chrono_literals;
using desktoptest::Box;
using desktoptest::Process;
using desktoptest::XServer;

constexpr const char *kSaver = "C:\\WINDOWS\\SYSTEM\\Drift.scr";
constexpr auto kStart = 60s;
constexpr auto kEnd = 10s;

class SaverTest : public ::testing::Test {
protected:
  // FAIL turns a server or machine that cannot start into a fatal failure carrying its reason, and
  // GoogleTest then skips the test body, which would otherwise use null pointers.
  void SetUp() override {
    try {
      x_ = std::make_unique<XServer>(640, 480);
      machine_ = std::make_unique<w9x::TestMachine>();
    } catch (const std::exception &e) {
      FAIL() << e.what();
    }
  }

  std::unique_ptr<Process> Saver(const std::vector<std::string> &args) {
    desktoptest::Environment env;
    // With these cleared, a Qt program is left to the X display set below instead of the
    // surrounding session.
    env.unset = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY"};
    env.set = {"DISPLAY=" + x_->DisplayName()};
    std::vector<std::string> all = {"run", "--machine", machine_->Root().string(), kSaver};
    all.insert(all.end(), args.begin(), args.end());
    return std::make_unique<Process>(w9x::TestMachine::ToolProgram(), all, env);
  }

  // The top byte is masked off, so 0xFF000000 counts as black and 0x00000100 as lit.
  static bool AnyLit(const desktoptest::Shot &shot) {
    return std::any_of(shot.pixels.begin(), shot.pixels.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0; });
  }

  std::unique_ptr<XServer> x_;
  std::unique_ptr<w9x::TestMachine> machine_;
};

TEST_F(SaverTest, PreviewDrawsInsideTheGivenWindowAndEndsWithIt) {
  ::Display *dpy = x_->Connection();
  const Box panel{60, 40, 129, 106};
  // The background is black and there is no border, so a lit pixel inside comes from the saver.
  Window host = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), panel.x, panel.y, unsigned(panel.width),
                                    unsigned(panel.height), 0, 0, BlackPixel(dpy, DefaultScreen(dpy)));
  XMapWindow(dpy, host);
  // The saver reaches this window over another connection, so the server must have created it
  // before its id is handed on.
  XSync(dpy, False);
  HWND hwnd = w9x::RegisterTopLevelWindow("TPanel", "");
  ASSERT_NE(hwnd, nullptr);
  ASSERT_TRUE(w9x::SetNativeWindowId(hwnd, host));

  // The handle as a separate argument, after a blank.
  auto saver = Saver({"/p", std::to_string(reinterpret_cast<std::uintptr_t>(hwnd))});
  auto children = [&] {
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    XQueryTree(dpy, host, &root, &parent, &kids, &n);
    if (kids) XFree(kids);
    return n;
  };
  ASSERT_TRUE(desktoptest::PollUntil([&] { return children() > 0; }, kStart)) << saver->Output();
  // A child window can exist before its first paint, so drawing is polled for separately.
  EXPECT_TRUE(desktoptest::PollUntil([&] { return AnyLit(x_->Grab(panel)); }, kStart)) << "nothing drawn";
  auto shot = x_->Grab(panel);
  EXPECT_TRUE(shot.SavePng(w9x::TestMachine::BuildDir() / "look" / "x11-saver-preview.png"));
  // Only inside the window: the screen beside it stays black.
  EXPECT_FALSE(AnyLit(x_->Grab(Box{panel.x + panel.width + 4, panel.y, 60, panel.height})));

  // The X window itself stays until XDestroyWindow below, so what has to end the saver here is the
  // loss of the handle.
  ASSERT_TRUE(w9x::UnregisterTopLevelWindow(hwnd));
  auto status = saver->Wait(kEnd);
  ASSERT_TRUE(status) << "the preview outlived its window";
  EXPECT_EQ(*status, 0) << saver->Output();
  XDestroyWindow(dpy, host);
  XSync(dpy, False);
}

TEST_F(SaverTest, FullScreenCoversTheScreenUntilTheMouseMovesOrAKeyIsPressed) {
  for (bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "key" : "mouse");
    // Each round starts from the same point, set before the saver runs: the mouse round leaves the
    // pointer at (400, 300), and the move there must be real movement.
    x_->MoveTo(320, 240);
    auto saver = Saver({"/s"});
    Box screen{0, 0, x_->Width(), x_->Height()};
    // Size alone is not enough: the pop-up covering 640 x 480 must also show a lit pixel, so the
    // input is sent only once something has been drawn.
    ASSERT_TRUE(desktoptest::PollUntil(
        [&] {
          for (Window w : x_->Popups())
            if (x_->Geometry(w) == screen) return AnyLit(x_->Grab(screen));
          return false;
        },
        kStart))
        << saver->Output();
    if (byKey)
      x_->Key("space");
    else
      x_->MoveTo(400, 300);
    auto status = saver->Wait(kEnd);
    ASSERT_TRUE(status) << "still running after the input";
    EXPECT_EQ(*status, 0);
  }
}

}  // namespace
