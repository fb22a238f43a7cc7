// The installed Tessivar on a real X server of the test's own, driven by real X input: first
// on a bare server (no window manager, as a kiosk or a VNC display), then under a window
// manager. Screenshots of what a user sees go to build/look/.
#include <gtest/gtest.h>

#include <algorithm>

#include "w9x/registry.h"
#include "support/xserver.h"
#include "testing/setup_machine.h"
#include "win/windows.h"

namespace {

using namespace std::chrono_literals;
using desktoptest::Box;
using desktoptest::Process;
using desktoptest::XServer;
namespace fs = std::filesystem;

constexpr const char *kTessivar = "C:\\Program Files\\Kestrove\\Vendrasil\\Tessivar.exe";
constexpr const char *kTitle = "Kestrove Vendrasil 2000";
constexpr const char *kSplashTitle = "V.4.0";
// Starting under the sanitizers takes longer; every wait ends as soon as its condition holds.
constexpr auto kStart = 60s;
constexpr auto kReact = 10s;

// Places on the main window's client area (its designed layout).
struct Spot {
  int x, y;
};
constexpr Spot kWallpaperButton{573, 122};
constexpr Spot kActivatedBox{164, 14};
constexpr Spot kFirstListEntry{220, 57};
constexpr Spot kAboutButton{114, 298};
constexpr Spot kExitButton{114, 324};
constexpr Box kListHead{154, 4, 366, 196};  // the activation strip, the list title and the list

fs::path LookDir() { return w9x::TestMachine::BuildDir() / "look"; }

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    try {
      x_ = std::make_unique<XServer>(1024, 768);
      machine_ = std::make_unique<w9x::TestMachine>();
    } catch (const std::exception &e) {
      FAIL() << e.what();
    }
  }

  std::unique_ptr<Process> StartTessivar() {
    desktoptest::Environment env;
    env.unset = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY"};
    env.set = {"DISPLAY=" + x_->DisplayName(), "W9X_AUDIO=silent", "W9X_SOUNDFONT=none"};
    return std::make_unique<Process>(w9x::TestMachine::ToolProgram(),
                                     std::vector<std::string>{"run", "--machine", machine_->Root().string(), kTessivar}, env);
  }

  void ClickOn(Window w, Spot s, unsigned button = 1, int times = 1) {
    Box g = x_->Geometry(w);
    x_->Click(g.x + s.x, g.y + s.y, button, times);
  }

  void Save(const desktoptest::Shot &shot, const std::string &name) {
    // Named apart from the offscreen pictures other tests leave there.
    EXPECT_TRUE(shot.SavePng(LookDir() / ("x11-" + name + ".png"))) << name;
  }

  // One whole run: start, the main window, a category switch, the list's menu, the viewer,
  // the About box, the end.
  void UseTessivar(const std::string &suffix, bool screenshots) {
    auto app = StartTessivar();
    auto main = x_->WaitForWindow(kTitle, kStart);
    ASSERT_TRUE(main) << "no main window within the time:\n" << app->Output();
    // The splash goes on its own; the main window stays, in front and active.
    ASSERT_TRUE(desktoptest::PollUntil([&] { return !x_->FindWindow(kSplashTitle); }, kStart)) << app->Output();
    EXPECT_TRUE(desktoptest::PollUntil([&] { return x_->Focused() == *main; }, kReact)) << "main window not active";

    // Centred on the real screen, not on the machine's 800 x 600.
    Box outer = x_->Geometry(*main, true);
    EXPECT_NEAR(outer.CentreX(), x_->Width() / 2, 12);
    EXPECT_NEAR(outer.CentreY(), x_->Height() / 2, 24);
    if (screenshots) Save(x_->Grab(outer), "main" + suffix);

    // A category button switches the list.
    Box client = x_->Geometry(*main);
    Box head{client.x + kListHead.x, client.y + kListHead.y, kListHead.width, kListHead.height};
    auto before = x_->Grab(head);
    ClickOn(*main, kWallpaperButton);
    EXPECT_TRUE(x_->WaitForChange(before, kReact)) << "the Wallpaper button did not switch the list";

    // Activating the list enables it; its menu opens on a right click.
    before = x_->Grab(head);
    ClickOn(*main, kActivatedBox);
    EXPECT_TRUE(x_->WaitForChange(before, kReact)) << "the activation box did not change";
    ClickOn(*main, kFirstListEntry);
    std::vector<Window> others = x_->Popups();  // a window manager's own helpers
    ClickOn(*main, kFirstListEntry, 3);
    std::vector<Window> menus;
    EXPECT_TRUE(desktoptest::PollUntil(
        [&] {
          menus.clear();
          for (Window w : x_->Popups())
            if (std::find(others.begin(), others.end(), w) == others.end()) menus.push_back(w);
          return !menus.empty();
        },
        kReact))
        << "no pop-up menu";
    if (!menus.empty()) {
      Box m = x_->Geometry(menus.front(), true);
      if (screenshots) {
        int l = std::min(outer.x, m.x), t = std::min(outer.y, m.y);
        int r = std::max(outer.x + outer.width, m.x + m.width), b = std::max(outer.y + outer.height, m.y + m.height);
        Save(x_->Grab(Box{l, t, r - l, b - t}), "popup" + suffix);
      }
      x_->Key("Escape");
      EXPECT_TRUE(x_->WaitUntilGone(menus.front(), kReact));
    }

    // The viewer, by a double click on an entry.
    ClickOn(*main, kFirstListEntry, 1, 2);
    if (auto viewer = x_->WaitForWindow("Viewer", kReact)) {
      if (screenshots) Save(x_->Grab(x_->Geometry(*viewer, true)), "viewer" + suffix);
      x_->RequestClose(*viewer);
      EXPECT_TRUE(x_->WaitUntilGone(*viewer, kReact));
    } else {
      ADD_FAILURE() << "no viewer";
    }

    // The About box.
    ASSERT_TRUE(desktoptest::PollUntil([&] { return x_->Focused() == *main; }, kReact)) << "main window not active again";
    ClickOn(*main, kAboutButton);
    if (auto about = x_->WaitForWindow("About", kReact)) {
      if (screenshots) Save(x_->Grab(x_->Geometry(*about, true)), "about" + suffix);
      x_->RequestClose(*about);
      EXPECT_TRUE(x_->WaitUntilGone(*about, kReact));
    } else {
      ADD_FAILURE() << "no About box";
    }

    // A hint: resting the pointer on a button brings its tooltip after the hint pause.
    ASSERT_TRUE(desktoptest::PollUntil([&] { return x_->Focused() == *main; }, kReact)) << "main window not active again";
    {
      Box g = x_->Geometry(*main);
      x_->MoveTo(g.x + kWallpaperButton.x - 10, g.y + kWallpaperButton.y);
      x_->MoveTo(g.x + kWallpaperButton.x, g.y + kWallpaperButton.y);
      std::vector<Window> tips;
      EXPECT_TRUE(desktoptest::PollUntil([&] { return !(tips = x_->Popups(true)).empty(); }, kReact)) << "no tooltip";
      if (!tips.empty() && screenshots) {
        Box t = x_->Geometry(tips.front(), true);
        Box around{t.x - 120, t.y - 60, t.width + 240, t.height + 90};
        Save(x_->Grab(around), "hint" + suffix);
      }
      x_->MoveTo(g.x + 4, g.y + g.height - 4);
    }

    // The end: Exit ends the program cleanly.
    ASSERT_TRUE(desktoptest::PollUntil([&] { return x_->Focused() == *main; }, kReact)) << "main window not active again";
    ClickOn(*main, kExitButton);
    auto status = app->Wait(kReact);
    ASSERT_TRUE(status) << "the program did not end:\n" << app->Output();
    EXPECT_EQ(*status, 0) << app->Output();
  }

  std::unique_ptr<XServer> x_;
  std::unique_ptr<w9x::TestMachine> machine_;
};

TEST_F(DesktopTest, TessivarWithoutAndWithAWindowManager) {
  {
    SCOPED_TRACE("without a window manager");
    UseTessivar("-bare", false);
  }
  if (HasFatalFailure()) return;
  {
    SCOPED_TRACE("with a window manager");
    machine_.reset();  // a new user's machine again
    machine_ = std::make_unique<w9x::TestMachine>();
    x_->StartWindowManager("openbox", {"--sm-disable"});
    UseTessivar("", true);
  }
}

// The installation check's box, shown while the stay-on-top splash is up, lies above it and
// has the focus, so the user can answer it.
TEST_F(DesktopTest, ABoxShownOverTheSplashCanBeAnswered) {
  ASSERT_TRUE(w9x::RegWriteString(HKEY_LOCAL_MACHINE, "Software\\Kestrove", "Kestrove Vendrasil",
                                  "C:\\Nowhere\\Tessivar.exe"));
  for (bool wm : {false, true}) {
    SCOPED_TRACE(wm ? "with a window manager" : "without a window manager");
    if (wm) x_->StartWindowManager("openbox", {"--sm-disable"});
    auto app = StartTessivar();
    auto splash = x_->WaitForWindow(kSplashTitle, kStart);
    ASSERT_TRUE(splash) << app->Output();
    std::optional<Window> box;
    ASSERT_TRUE(desktoptest::PollUntil(
        [&] { return (box = x_->FindWindow(kTitle)) && x_->Focused() == *box; }, kStart))
        << "no box with the focus:\n" << app->Output();
    EXPECT_GT(x_->StackIndex(*box), x_->StackIndex(*splash));
    if (wm) Save(x_->Grab(x_->Geometry(*splash, true)), "splash-box");
    x_->Key("Return");
    auto status = app->Wait(kReact);
    ASSERT_TRUE(status) << "the program did not end after the box:\n" << app->Output();
    EXPECT_EQ(*status, 0) << app->Output();
  }
}

}  // namespace
