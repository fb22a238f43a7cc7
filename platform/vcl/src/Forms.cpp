/*
 * Puts the class library's forms, screen and application on top of Qt widgets and the w9x window
 * registry. A form keeps its own bounds, styles and visibility, and its FormWidget turns Qt's
 * close, activation and paint events into calls on it; form event handlers run inside Vcl::Guard,
 * which hands exceptions to the application. Forms join Screen's list when built, and activation
 * keeps a latest-first order from which hiding picks the next window. TApplication::Run connects
 * the display, shows the main form and repeats HandleMessage until Terminate sets its flag. A
 * QApplication must exist before a form is constructed, since the constructor makes a widget.
 */
#include "w9x/display.h"
#include "w9x/registry.h"
#include "w9x/windows.h"
#include "vcl/Forms.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <filesystem>
#include <map>
#include <set>
#include <unistd.h>

#include "Controls_p.h"
#include "vcl/Dialogs.h"
#include "win/windows.h"
#include "win/wingdi.h"

using namespace Vcl::detail;
using namespace vcl::qt;

TApplication *Application = nullptr;
TScreen *Screen = nullptr;

namespace {

// Forms waiting for Release to free them.
std::set<TCustomForm *> &PendingRelease() {
  // Built on first use, so it does not depend on the order in which static objects are
  // constructed.
  static std::set<TCustomForm *> s;
  return s;
}

// Passes the Qt events of one top-level window on to its form. The pointer back to the form is a
// plain one, so no event may be delivered here once the form is gone.
class FormWidget : public QWidget {
 public:
  explicit FormWidget(TCustomForm *form) : form_(form) {}

 protected:
  void closeEvent(QCloseEvent *e) override {
    // The form decides: it hides, frees or stays.
    e->ignore();
    form_->Close();
  }
  void changeEvent(QEvent *e) override {
    if (e->type() == QEvent::ActivationChange) {
      // Qt sends the same event for gaining and losing the activation; the window's present state
      // tells which it was.
      if (isActiveWindow())
        form_->Activate();
      else if (!ToNonFormWindow())
        form_->Deactivate();
    }
    QWidget::changeEvent(e);
  }
  void paintEvent(QPaintEvent *) override {
    form_->PaintForm();
  }

 private:
  // A message box or a common dialog of the program took the activation: it is no form,
  // so the form stays the active one and is not activated again when the box goes.
  static bool ToNonFormWindow() {
    // Null means the whole program lost the activation, which does deactivate the form.
    QWidget *now = QApplication::activeWindow();
    return now && !dynamic_cast<FormWidget *>(now);
  }
  TCustomForm *form_;
};

}  // namespace

namespace Vcl {

namespace {

// The class library's look, with hints appearing after the application's hint pause.
class HintStyle : public QProxyStyle {
 public:
  explicit HintStyle(QStyle *base) : QProxyStyle(base) {}
  // Only the tooltip delay is changed. HintPause is read at each query, so a new value works
  // without installing the style again; 500 ms holds while there is no Application.
  int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                QStyleHintReturn *returnData) const override {
    if (hint == SH_ToolTip_WakeUpDelay) return Application ? Application->HintPause() : 500;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

// One line that tells a user without a display what to do, then the program ends with a
// plain failure status instead of the window system library's abort.
[[noreturn]] void NoDisplay(const std::string &why) {
  std::fprintf(stderr,
               "%s: no display found (%s): set DISPLAY to an X server's display, or try it headless with "
               "xvfb-run (for example: xvfb-run -a w9x run PATH)\n",
               program_invocation_short_name, why.c_str());
  // _exit runs no static destructors and flushes no stdio buffers, so the text is flushed by hand
  // first.
  std::fflush(stderr);
  _exit(1);
}

bool UsesX11() {
  const char *p = std::getenv("QT_QPA_PLATFORM");
  std::string platform = p ? p : "";
  // An unset variable counts as X11. The test is for a prefix, so "xcb" and "xcb:option" match and
  // "offscreen" does not.
  return platform.empty() || platform.rfind("xcb", 0) == 0;
}

// Messages the window system library gives while it starts; a fatal one means it found no
// display it could use.
struct StartMessages {
  QtMessageHandler previous = nullptr;
  std::vector<std::tuple<QtMsgType, std::string, std::string>> held;
};
StartMessages *starting = nullptr;

// Installed only while the QApplication is constructed. The texts are copied because the context's
// pointers need not outlive the call. A fatal message never returns from here, as Qt would abort
// the process after it.
void HoldStartMessage(QtMsgType type, const QMessageLogContext &context, const QString &text) {
  if (type == QtFatalMsg) {
    const char *display = std::getenv("DISPLAY");
    NoDisplay(display && *display ? "cannot open the display \"" + std::string(display) + "\""
                                  : "the window system could not start");
  }
  starting->held.emplace_back(type, context.category ? context.category : "", text.toStdString());
}

// With a display, the screen's size is the real one (windows centre on it, full-screen
// windows cover it); the machine's setting keeps the colour depth.
void FollowRealScreen() {
  // The offscreen platform's screen is not a real one, so the machine's configured size stays in
  // force.
  if (QGuiApplication::platformName() == "offscreen") return;
  auto follow = [] {
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
      w9x::gdi::SetDisplaySizeOverride(0, 0);
      return;
    }
    QRect g = screen->geometry();
    w9x::gdi::SetDisplaySizeOverride(g.width(), g.height());
  };
  follow();
  auto *app = QCoreApplication::instance();
  // The application is the context object, so these connections end with it.
  auto watch = [app, follow](QScreen *screen) {
    if (screen) QObject::connect(screen, &QScreen::geometryChanged, app, follow);
  };
  // Three signals are needed: a known screen changes size, a screen is added later, or another one
  // becomes primary. Each ends in reading the primary screen again, so a change on a secondary
  // screen just stores the same size once more.
  for (QScreen *screen : QGuiApplication::screens()) watch(screen);
  QObject::connect(qApp, &QGuiApplication::screenAdded, app, watch);
  QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, app, follow);
}

}  // namespace

// Makes the QApplication if there is none, then applies the style, palette and hint colours once.
// The two steps are checked separately, so a QApplication made elsewhere is still styled. Later
// calls change nothing, which lets ProcessMessages call this each time.
void ConnectDisplay() {
  static bool styled = false;
  if (!QCoreApplication::instance()) {
    // QApplication keeps references to argc and argv for its whole life, so they must be static.
    static int argc = 1;
    static char name[] = "w9x";
    static char *argv[] = {name, nullptr};
    if (UsesX11()) {
      const char *display = std::getenv("DISPLAY");
      const char *wayland = std::getenv("WAYLAND_DISPLAY");
      // Checked before Qt starts. Either variable is enough to go on, and an empty value counts as
      // unset.
      if ((!display || !*display) && (!wayland || !*wayland)) NoDisplay("DISPLAY is not set");
    }
    StartMessages messages;
    // The handler writes through this pointer, so it is set before the handler is installed and
    // cleared only after the previous one is back.
    starting = &messages;
    messages.previous = qInstallMessageHandler(HoldStartMessage);
    new QApplication(argc, argv);
    qInstallMessageHandler(messages.previous);
    starting = nullptr;
    // Reaching this point means the start succeeded, so the held messages are passed on in the
    // order they came.
    for (auto &[type, category, text] : messages.held) {
      QMessageLogContext context(nullptr, 0, nullptr, category.empty() ? nullptr : category.c_str());
      if (messages.previous)
        messages.previous(type, context, QString::fromStdString(text));
      else
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    FollowRealScreen();
  }
  if (!styled) {
    styled = true;
    // Without a "Windows" style Qt's default stays, and with it Qt's own hint delay. The proxy
    // owns the base style and the application owns the proxy.
    if (QStyle *s = QStyleFactory::create("Windows")) QApplication::setStyle(new HintStyle(s));
    // The controls draw their frames, selections and greyed text in the machine's system
    // colours, the same ones a program's own painting reads as clHighlight, clBtnShadow ...
    QPalette colours = QApplication::palette();
    const std::pair<QPalette::ColorRole, TColor> roles[] = {
        {QPalette::Window, clBtnFace},          {QPalette::WindowText, clWindowText},
        {QPalette::Base, clWindow},             {QPalette::AlternateBase, clWindow},
        {QPalette::Text, clWindowText},         {QPalette::Button, clBtnFace},
        {QPalette::ButtonText, clBtnText},      {QPalette::Light, clBtnHighlight},
        {QPalette::Midlight, cl3DLight},        {QPalette::Dark, clBtnShadow},
        {QPalette::Mid, clBtnShadow},           {QPalette::Shadow, cl3DDkShadow},
        {QPalette::Highlight, clHighlight},     {QPalette::HighlightedText, clHighlightText},
        {QPalette::PlaceholderText, clGrayText}};
    // This form of setColor fills all three colour groups, so the greyed text for the Disabled
    // group has to be set after it.
    for (auto [role, color] : roles) colours.setColor(role, ToQColor(color));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      colours.setColor(QPalette::Disabled, role, ToQColor(clGrayText));
    QApplication::setPalette(colours);
    // Hints show as Windows 98 tooltips: black text in the system font on a pale yellow box.
    QPalette tip = QToolTip::palette();
    // Both pairs of roles get the same colours, so the box looks the same whichever pair it is
    // painted with.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      tip.setColor(group, QPalette::ToolTipBase, ToQColor(clInfoBk));
      tip.setColor(group, QPalette::ToolTipText, ToQColor(clInfoText));
      tip.setColor(group, QPalette::Window, ToQColor(clInfoBk));
      tip.setColor(group, QPalette::WindowText, ToQColor(clInfoText));
    }
    QToolTip::setPalette(tip);
    TFont system;
    QToolTip::setFont(ToQFont(system));
  }
}

void InitApplication() {
  if (!Application) Application = new TApplication(nullptr);
  if (!Screen) Screen = new TScreen(nullptr);
}

void DoneApplication() {
  // Application goes first: deleting it deletes its forms, and each form's destructor still takes
  // itself out of Screen's lists and calls FormGone through the global pointer, which is cleared
  // only afterwards.
  delete Application;
  Application = nullptr;
  delete Screen;
  Screen = nullptr;
}

// Runs an event handler and tells whether it finished. HandleException rethrows the current
// exception to find its type, so it has to be called inside the catch block. Without an
// Application the exception is dropped, and false still reaches the caller.
bool Guard(const std::function<void()> &handler) {
  try {
    handler();
    return true;
  } catch (...) {
    if (Application) Application->HandleException(nullptr);
    return false;
  }
}

}  // namespace Vcl

namespace {
// Application and Screen exist from the start, as in the class library.
struct AutoInit {
  AutoInit() { Vcl::InitApplication(); }
} autoInit;
}  // namespace

// ---------------------------------------------------------------- TCustomForm

TCustomForm::TCustomForm(TComponent *AOwner) : TWinControl(AOwner), canvas_(std::make_unique<TCanvas>()) {
  visible_ = false;
  SetParentFont(false);
  auto *w = new FormWidget(this);
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  // The widget has to be attached before the size is set, because BoundsChanged passes the
  // geometry on only to a widget that exists.
  SetWidget(this, w);
  SetColor(clBtnFace);
  SetClientWidth(320);
  SetClientHeight(240);
  if (Screen) Screen->forms_.push_back(this);
}

namespace {

// The form being painted: its own blits do not ask for another paint.
HWND g_paintingWindow = nullptr;

std::map<HWND, TCustomForm *> &GdiForms() {
  static std::map<HWND, TCustomForm *> forms;
  return forms;
}

// Registers a form for its window handle, or removes the handle when form is null. One listener
// serves all forms and looks the handle up at each call, so notices for unknown handles are
// ignored.
void ListenToGdiFrames(HWND hwnd, TCustomForm *form) {
  static bool listening = false;
  if (!listening) {
    listening = true;
    w9x::gdi::SetFrameListener([](HWND h) {
      // Without this, drawing done by OnPaint would ask for a new paint each time and the form
      // would repaint without end.
      if (h == g_paintingWindow) return;
      auto it = GdiForms().find(h);
      if (it != GdiForms().end()) it->second->GdiFrameChanged();
    });
  }
  if (form)
    GdiForms()[hwnd] = form;
  else
    GdiForms().erase(hwnd);
}

}  // namespace

// Removes each reference to the form that outlives it: the pending release, whose timer then finds
// nothing to free, the frame listener's entry, Screen's lists and the application's own list.
TCustomForm::~TCustomForm() {
  PendingRelease().erase(this);
  if (HandleAllocated()) {
    ListenToGdiFrames(handle_, nullptr);
    w9x::gdi::ForgetWindow(handle_);
  }
  if (Screen) {
    auto &v = Screen->forms_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    if (Screen->activeForm_ == this) Screen->activeForm_ = nullptr;
    auto &order = Screen->activationOrder_;
    order.erase(std::remove(order.begin(), order.end(), this), order.end());
  }
  if (Application) Application->FormGone(this);
}

// Thickness of one side of the frame. With CaptionHeight it links outer and client size: a
// bsSizeable form with a 320 by 240 client area measures 320 + 2 * 4 = 328 by 240 + 2 * 4 + 19 =
// 267 outside.
int TCustomForm::FrameWidth() const {
  switch (borderStyle_) {
    case bsNone: return 0;
    case bsSizeable:
    case bsSizeToolWin: return 4;
    default: return 3;
  }
}

int TCustomForm::CaptionHeight() const {
  switch (borderStyle_) {
    case bsNone: return 0;
    case bsToolWindow:
    case bsSizeToolWin: return 16;
    default: return 19;
  }
}

// Takes the outer size and derives the client size from it, never below zero: a bsSizeable form 5
// wide would give 5 - 8 = -3 and gets 0. The base class stores the bounds before BoundsChanged
// reads them.
void TCustomForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  clientWidth_ = std::max(0, AWidth - 2 * FrameWidth());
  clientHeight_ = std::max(0, AHeight - 2 * FrameWidth() - CaptionHeight());
  TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  BoundsChanged();
}

// Goes through the outer size, so SetBounds remains the one place that computes the client size.
// The height is left as it is.
void TCustomForm::SetClientWidth(int v) {
  SetBounds(Left(), Top(), std::max(0, v) + 2 * FrameWidth(), Height());
}

void TCustomForm::SetClientHeight(int v) {
  SetBounds(Left(), Top(), Width(), std::max(0, v) + 2 * FrameWidth() + CaptionHeight());
}

// The reverse of the sum in SetBounds: wraps the frame now in force around the present client
// size.
void TCustomForm::SyncOuterSize() {
  int cw = clientWidth_, ch = clientHeight_;
  SetBounds(Left(), Top(), cw + 2 * FrameWidth(), ch + 2 * FrameWidth() + CaptionHeight());
}

void TCustomForm::BoundsChanged() {
  // The fixed size moves along first, because Qt limits setGeometry to the minimum and maximum
  // size and would otherwise refuse the new one.
  if (QWidget *w = MadeWidgetOf(this)) {
    // A window without a sizing frame keeps the size the program gives it.
    if (w->minimumSize() == w->maximumSize()) w->setFixedSize(clientWidth_, clientHeight_);
    // Qt's geometry leaves out the window frame while Left and Top include it. A bsSizeable form
    // at 100, 50 puts its widget at 104, 73.
    w->setGeometry(Left() + FrameWidth(), Top() + FrameWidth() + CaptionHeight(), clientWidth_, clientHeight_);
  }
}

// The reverse of the offset in BoundsChanged. It stores the position without SetBounds, which
// would send the geometry back to the widget.
void TCustomForm::WidgetMoved(int x, int y) {
  StorePosition(x - FrameWidth(), y - FrameWidth() - CaptionHeight());
}

void TCustomForm::SetBorderStyle(TFormBorderStyle s) {
  if (s == borderStyle_) return;
  // The client area keeps its size; the frame around it changes.
  int cw = clientWidth_, ch = clientHeight_;
  borderStyle_ = s;
  clientWidth_ = cw;
  clientHeight_ = ch;
  // For example, going from bsSizeable to bsDialog with a 320 by 240 client area changes the outer
  // size from 328 by 267 to 326 by 265.
  SyncOuterSize();
  // Without a handle there is nothing to update yet; CreateHandle applies the flags when it makes
  // one. The setters below rely on the same.
  if (HandleAllocated()) ApplyWindowFlags();
}

void TCustomForm::SetBorderIcons(TBorderIcons b) {
  borderIcons_ = b;
  if (HandleAllocated()) ApplyWindowFlags();
}

void TCustomForm::SetFormStyle(TFormStyle s) {
  formStyle_ = s;
  if (HandleAllocated()) ApplyWindowFlags();
}

void TCustomForm::SetWindowState(TWindowState s) {
  // Stored even while the window is hidden; SetVisible reads it to choose how to show the window.
  windowState_ = s;
  QWidget *w = MadeWidgetOf(this);
  if (!w || !w->isVisible()) return;
  if (s == wsMinimized)
    w->showMinimized();
  else if (s == wsMaximized)
    w->showMaximized();
  else
    w->showNormal();
}

void TCustomForm::SetIcon(TIcon *i) {
  if (!icon_) icon_ = std::make_unique<TIcon>();
  icon_->Assign(i);
  // An empty icon leaves the widget's present one in place.
  if (QWidget *w = MadeWidgetOf(this); w && !icon_->Empty()) w->setWindowIcon(QIcon(QPixmap::fromImage(icon_->ToImage())));
}

TWinControl *TCustomForm::ActiveControl() const { return activeControl_; }

// Only records the control; no keyboard focus is moved here.
void TCustomForm::SetActiveControl(TWinControl *c) { activeControl_ = c; }

void TCustomForm::ForgetControl(TWinControl *c) {
  // Forgetting any other control leaves the active one alone.
  if (activeControl_ == c) activeControl_ = nullptr;
}

// The title is held twice, by the Qt window and by the registered handle, and both must follow the
// caption.
void TCustomForm::TextChanged() {
  if (QWidget *w = MadeWidgetOf(this)) w->setWindowTitle(ToQ(Caption()));
  if (HandleAllocated()) w9x::SetTopLevelWindowTitle(handle_, Caption());
}

// Translates the form's properties into Win32 style bits. CreateHandle and ApplyWindowFlags both
// start from these bits, so a change made here reaches the registered window and the Qt flags
// alike.
void TCustomForm::CreateParams(TCreateParams &Params) {
  Params.Caption = Caption();
  Params.WinClassName = ClassName();
  Params.X = Left();
  Params.Y = Top();
  Params.Width = Width();
  Params.Height = Height();
  DWORD style = WS_CLIPCHILDREN;
  DWORD ex = 0;
  switch (borderStyle_) {
    case bsNone: style |= WS_POPUP; break;
    case bsSingle: style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable: style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
      style |= WS_POPUP | WS_CAPTION | WS_DLGFRAME;
      ex |= WS_EX_DLGMODALFRAME;
      break;
    case bsToolWindow:
      style |= WS_CAPTION | WS_BORDER;
      ex |= WS_EX_TOOLWINDOW;
      break;
    case bsSizeToolWin:
      style |= WS_CAPTION | WS_THICKFRAME;
      ex |= WS_EX_TOOLWINDOW;
      break;
  }
  if (borderStyle_ != bsNone) {
    if (borderIcons_.Contains(biSystemMenu)) style |= WS_SYSMENU;
    // Dialogs and tool windows get no minimize or maximize button, whatever the border icons say.
    if (borderStyle_ != bsDialog && borderStyle_ != bsToolWindow && borderStyle_ != bsSizeToolWin) {
      if (borderIcons_.Contains(biMinimize)) style |= WS_MINIMIZEBOX;
      if (borderIcons_.Contains(biMaximize)) style |= WS_MAXIMIZEBOX;
    }
  }
  if (formStyle_ == fsStayOnTop) ex |= WS_EX_TOPMOST;
  Params.Style = style;
  Params.ExStyle = ex;
}

void TCustomForm::CreateHandle() {
  params_ = TCreateParams{};
  CreateParams(params_);
  // CreateParams above sets neither bit. Where one is present it replaces the stored window state,
  // and minimizing wins over maximizing because it is tested last.
  if (params_.Style & WS_MAXIMIZE) windowState_ = wsMaximized;
  if (params_.Style & WS_MINIMIZE) windowState_ = wsMinimized;
  handle_ = w9x::RegisterTopLevelWindow(params_.WinClassName.empty() ? ClassName() : params_.WinClassName,
                                        params_.Caption, nullptr);
  if (handle_) ListenToGdiFrames(handle_, this);
  ApplyWindowFlags();
}

// Turns the style bits into Qt window flags and size limits. With a handle the bits are computed
// afresh, so a property changed after creation takes effect; otherwise the stored ones are used.
void TCustomForm::ApplyWindowFlags() {
  QWidget *w = MadeWidgetOf(this);
  if (!w) return;
  // The window flags follow the style the form was made with.
  TCreateParams p = params_;
  if (HandleAllocated()) {
    p = TCreateParams{};
    CreateParams(p);
    params_ = p;
  }
  Qt::WindowFlags f = (p.ExStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Window;
  if (!(p.Style & WS_CAPTION)) {
    f |= Qt::FramelessWindowHint;
  } else {
    // CustomizeWindowHint switches off Qt's default decorations, so only the buttons added below
    // appear.
    f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (p.Style & WS_SYSMENU) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (p.Style & WS_MINIMIZEBOX) f |= Qt::WindowMinimizeButtonHint;
    if (p.Style & WS_MAXIMIZEBOX) f |= Qt::WindowMaximizeButtonHint;
  }
  if (p.ExStyle & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
  // setWindowFlags hides a visible window, so its state is noted here and the window is shown
  // again at the end.
  bool shown = w->isVisible();
  w->setWindowFlags(f);
  // A caption without a sizing frame means a fixed size. BoundsChanged recognises such a window by
  // its equal minimum and maximum, so other windows must get the wide limits back.
  if (!(p.Style & WS_THICKFRAME) && (p.Style & WS_CAPTION)) w->setFixedSize(clientWidth_, clientHeight_);
  else {
    w->setMinimumSize(0, 0);
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  BoundsChanged();
  if (shown) w->show();
}

void TCustomForm::PlaceOnShow() {
  auto center = [&](int x, int y, int w, int h) {
    // Only the position changes. On an 800 by 600 screen a 328 by 267 form lands at 236, 166, the
    // halves rounded down.
    SetBounds(x + (w - Width()) / 2, y + (h - Height()) / 2, Width(), Height());
  };
  switch (position_) {
    case poScreenCenter:
    case poDesktopCenter:
      if (Screen) center(0, 0, Screen->Width(), Screen->Height());
      break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
      // The main form also serves poOwnerFormCenter when the owner is not a form. With no form to
      // centre on, or only this one, the screen is used.
      TCustomForm *m = Application ? Application->MainForm() : nullptr;
      if (position_ == poOwnerFormCenter)
        if (auto *o = dynamic_cast<TCustomForm *>(Owner())) m = o;
      if (m && m != this)
        center(m->Left(), m->Top(), m->Width(), m->Height());
      else if (Screen)
        center(0, 0, Screen->Width(), Screen->Height());
      break;
    }
    default: break;
  }
}

void TCustomForm::SetVisible(bool v) {
  if (v == Visible()) return;
  QWidget *w = MadeWidgetOf(this);
  if (v) {
    HandleNeeded();
    // Set before OnShow runs, so that a Hide inside the handler is seen as a change and not
    // ignored as already hidden.
    visible_ = true;
    PlaceOnShow();
    Vcl::Guard([&] {
      if (OnShow) OnShow(this);
    });
    if (!visible_) return;  // OnShow hid it again
    // A maximized window covers the screen whatever the window system does with the hint.
    if (windowState_ == wsMaximized && Screen) SetBounds(0, 0, Screen->Width(), Screen->Height());
    // The bounds are final only now, after placing, OnShow and maximizing, so the controls are
    // aligned here, before they get their widgets.
    Realign();
    // The window's controls get their widgets when it is first shown.
    ControlBridge::MakeTree(this);
    if (w) {
      if (windowState_ == wsMaximized)
        w->showMaximized();
      else if (windowState_ == wsMinimized)
        w->showMinimized();
      else
        w->show();
      // A shown window is activated, as on Windows, whether or not a window manager would
      // give it the focus (a bare X server gives it to nobody).
      if (windowState_ != wsMinimized) BringToFront();
    }
  } else {
    // Cleared before OnHide, so a Hide inside the handler returns at once instead of running it
    // again.
    visible_ = false;
    Vcl::Guard([&] {
      if (OnHide) OnHide(this);
    });
    // Activation arrives later than the request on X: a form hidden before its activation
    // arrived had it all the same.
    bool wasActive = active_ || activationRequested_ || (w && w->isActiveWindow());
    activationRequested_ = false;
    if (w) w->hide();
    // Called directly, not left to a Qt event; if an event gets there first, the second call does
    // nothing.
    Deactivate();
    if (wasActive) ActivateNextForm();
  }
}

void TCustomForm::ActivateNextForm() {
  // The window system would leave nothing active without a window manager; on Windows the
  // window used last before this one takes the activation. Headless tests activate forms
  // themselves.
  if (!Screen || QGuiApplication::platformName() == "offscreen") return;
  // The list runs from the latest active form to the oldest, so the first one that is visible and
  // enabled is the right one.
  for (TCustomForm *f : Screen->activationOrder_)
    if (QWidget *w = MadeWidgetOf(f); f != this && w && w->isVisible() && w->isEnabled()) {
      // Activation can reorder the list being walked, so the loop must end right after this call.
      f->BringToFront();
      return;
    }
}

void TCustomForm::Show() {
  SetVisible(true);
  // SetVisible does nothing for a form already visible, so this is what brings such a form
  // forward.
  BringToFront();
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::BringToFront() {
  if (QWidget *w = MadeWidgetOf(this); w && w->isVisible()) {
    // The offscreen platform has no stacking order to change.
    if (QGuiApplication::platformName() != "offscreen") w->raise();
    // A disabled window cannot be the active one.
    if (w->isEnabled()) {
      // Remembers a request that is still under way. Activate clears it, and SetVisible reads it
      // when a form is hidden before its activation arrives.
      activationRequested_ = true;
      w->activateWindow();
    }
  }
}

// Without a handler the form may close. A handler that throws counts as a refusal.
bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (!Vcl::Guard([&] {
        if (OnCloseQuery) OnCloseQuery(this, canClose);
      }))
    return false;
  return canClose;
}

// The close button and a WM_CLOSE message both end up here. Each stage can stop the closing: the
// query, an exception in OnClose, or caNone. caNone is tested before the main form, so a main form
// can stay open; any other action on it ends the application.
void TCustomForm::Close() {
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  if (!Vcl::Guard([&] {
        if (OnClose) OnClose(this, action);
      }))
    return;
  if (action == caNone) return;
  if (Application && Application->MainForm() == this) {
    Application->Terminate();
    return;
  }
  switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree: Release(); break;
    default: break;
  }
}

// Frees the form from the event loop, not at once, so a handler of this very form can call it and
// still return into a live object.
void TCustomForm::Release() {
  if (QWidget *w = MadeWidgetOf(this)) w->hide();
  PendingRelease().insert(this);
  TCustomForm *self = this;
  QTimer::singleShot(0, QCoreApplication::instance(), [self] {
    // Two Release calls queue two timers; the first takes the entry out and the second finds none.
    // A form deleted in the meantime has removed its own entry.
    if (!PendingRelease().count(self)) return;
    PendingRelease().erase(self);
    // OnDestroy must run while the whole object still stands, so it comes before the delete.
    self->DoDestroy();
    delete self;
  });
}

void TCustomForm::DoCreate() {
  if (created_) return;
  // Set before the handler runs, so OnCreate runs once at most, even when it throws or leads back
  // here.
  created_ = true;
  Vcl::Guard([&] {
    if (OnCreate) OnCreate(this);
  });
}

// Release and DestroyForms both call this; the flag keeps OnDestroy from running twice.
void TCustomForm::DoDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  Vcl::Guard([&] {
    if (OnDestroy) OnDestroy(this);
  });
}

void TCustomForm::Activate() {
  if (active_) return;
  if (Screen) {
    // The former form is told first, so its OnDeactivate comes before this form's OnActivate even
    // if Qt reports the two changes the other way round.
    if (Screen->activeForm_ && Screen->activeForm_ != this) Screen->activeForm_->Deactivate();
    Screen->activeForm_ = this;
    auto &order = Screen->activationOrder_;
    // Moves the form to the front without a duplicate: with A, B, C in the list, activating C
    // gives C, A, B.
    order.erase(std::remove(order.begin(), order.end(), this), order.end());
    order.insert(order.begin(), this);
  }
  active_ = true;
  activationRequested_ = false;
  // An application that is ending starts no new work (a box closed just before the end
  // gives the activation back to the window that showed it).
  if (Application && Application->Terminated()) return;
  Vcl::Guard([&] {
    if (OnActivate) OnActivate(this);
  });
}

void TCustomForm::Deactivate() {
  if (!active_) return;
  // The form keeps its place in the activation order, so ActivateNextForm can come back to it.
  active_ = false;
  if (Screen && Screen->activeForm_ == this) Screen->activeForm_ = nullptr;
  Vcl::Guard([&] {
    if (OnDeactivate) OnDeactivate(this);
  });
}

bool TCustomForm::KeyDown(Word &Key, TShiftState Shift) { return TWinControl::KeyDown(Key, Shift); }
bool TCustomForm::KeyUp(Word &Key, TShiftState Shift) { return TWinControl::KeyUp(Key, Shift); }
bool TCustomForm::KeyPress(char &Key) { return TWinControl::KeyPress(Key); }

// Marks the next paint as one that only shows the window's GDI picture again. update just queues a
// paint, and Qt merges several requests into one.
void TCustomForm::GdiFrameChanged() {
  QWidget *w = MadeWidgetOf(this);
  if (!w) return;
  frameOnly_ = true;
  w->update();
}

// Paints the background or runs OnPaint, then lays the window's GDI frame over it. A paint asked
// for by GdiFrameChanged skips OnPaint, so drawing from outside the handler does not run the
// program's paint code.
void TCustomForm::PaintForm() {
  QWidget *w = MadeWidgetOf(this);
  if (!w) return;
  bool frameOnly = frameOnly_;
  // Cleared before painting, so a frame change that arrives meanwhile counts for the next paint.
  frameOnly_ = false;
  // Font and brush colour start from the form's own at each paint, so settings left by the last
  // OnPaint do not carry over.
  canvas_->Font()->Assign(Font());
  canvas_->Brush()->SetColor(Color());
  Attach(canvas_.get(), w);
  HWND self = HandleAllocated() ? handle_ : nullptr;
  if (frameOnly) {
    canvas_->FillRect(Rect(0, 0, ClientWidth(), ClientHeight()));
  } else {
    g_paintingWindow = self;
    Vcl::Guard([&] {
      if (OnPaint) OnPaint(this);
    });
    // Guard catches what OnPaint throws, so this reset and the Detach below are reached in that
    // case too.
    g_paintingWindow = nullptr;
  }
  if (self) DrawWindowFrame(canvas_.get(), self);
  canvas_->Detach();
}

TForm::TForm(TComponent *AOwner) : TCustomForm(AOwner) {}
TForm::~TForm() = default;

// ---------------------------------------------------------------- TScreen

TScreen::TScreen(TComponent *AOwner) : TComponent(AOwner) {}

// Falls back to 800 by 600 when the system reports no size, so centring always has a positive one
// to work with.
int TScreen::Width() const {
  int w = GetSystemMetrics(SM_CXSCREEN);
  return w > 0 ? w : 800;
}

int TScreen::Height() const {
  int h = GetSystemMetrics(SM_CYSCREEN);
  return h > 0 ? h : 600;
}

TCustomForm *TScreen::Forms(int i) const {
  // A bad index raises the library's list error, with the index in its text, instead of reading
  // past the list.
  if (i < 0 || i >= FormCount()) throw EListError(vcl::texts::SListIndexError, {i});
  return forms_[static_cast<size_t>(i)];
}

void TScreen::SetCursor(TCursor c) {
  if (c == cursor_) return;
  cursor_ = c;
  if (!QCoreApplication::instance()) return;
  // Qt keeps override cursors on a stack. Taking the last one off first leaves at most one there,
  // and crDefault leaves none. Before Qt starts, the value is only stored.
  QApplication::restoreOverrideCursor();
  if (c != crDefault) QApplication::setOverrideCursor(QCursor(QtCursor(c)));
}

// ---------------------------------------------------------------- TApplication

struct TApplication::Inbox {
  // Null until WatchInbox gets a descriptor to watch.
  std::unique_ptr<QSocketNotifier> notifier;
  // Ends the wait in HandleMessage when another idle pass is due; made when first needed.
  std::unique_ptr<QTimer> pace;
};

TApplication::TApplication(TComponent *AOwner) : TComponent(AOwner), inbox_(std::make_unique<Inbox>()) {}

TApplication::~TApplication() {
  // The forms go first, while the members that FormGone changes still exist.
  DestroyForms();
  inbox_.reset();
  if (handle_) w9x::UnregisterTopLevelWindow(handle_);
}

void TApplication::DestroyForms() {
  // Every form the application owns, registered or not.
  std::vector<TCustomForm *> mine = forms_;
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto *f = dynamic_cast<TCustomForm *>(Components(i)))
      if (std::find(mine.begin(), mine.end(), f) == mine.end()) mine.push_back(f);
  // Takes in the forms found among the components, so that FormGone can strike out each form as it
  // dies and the check below can see it.
  forms_ = mine;
  // All OnDestroy handlers run before the first delete, so a handler can still reach the other
  // forms.
  for (auto it = mine.rbegin(); it != mine.rend(); ++it) (*it)->DoDestroy();
  // Forms go while the application still stands, last made first.
  for (auto it = mine.rbegin(); it != mine.rend(); ++it) {
    TCustomForm *f = *it;
    // A form may have been freed along with an earlier one; its pointer must then not be touched.
    if (std::find(forms_.begin(), forms_.end(), f) == forms_.end()) continue;
    // Forms with another owner are only dropped from the list, and freeing them stays with that
    // owner.
    if (f->Owner() == this) delete f;
  }
  forms_.clear();
  mainForm_ = nullptr;
}

String TApplication::ExeName() const {
  char buf[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
  // A length equal to the buffer means the path was cut off, so the program's link in /proc is
  // read instead. If that fails too, the name is empty.
  if (n > 0 && n < sizeof buf) return String(buf, n);
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? String() : self.string();
}

// A title that was set wins, even an empty one. Otherwise it is the program's file name without
// folder and extension: C:\GAMES\PLAY.EXE gives PLAY. A name whose only dot comes first is kept
// whole.
String TApplication::Title() const {
  if (titleSet_) return title_;
  String exe = ExeName();
  size_t slash = exe.find_last_of("\\/");
  String name = slash == String::npos ? exe : exe.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  if (dot != String::npos && dot > 0) name = name.substr(0, dot);
  return name;
}

void TApplication::SetTitle(const String &t) {
  title_ = t;
  titleSet_ = true;
  if (handle_) w9x::SetTopLevelWindowTitle(handle_, t);
}

HWND TApplication::Handle() {
  // Registered on first use with the title of that moment; SetTitle keeps it up to date from then
  // on.
  if (!handle_) handle_ = w9x::RegisterTopLevelWindow("TApplication", Title(), nullptr);
  return handle_;
}

void TApplication::AddForm(TCustomForm *f) {
  if (!f) return;
  if (std::find(forms_.begin(), forms_.end(), f) == forms_.end()) forms_.push_back(f);
  // The first form added becomes the main form. Once that one is gone, the next form added takes
  // its place.
  if (!mainForm_) mainForm_ = f;
}

void TApplication::FormGone(TCustomForm *f) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), f), forms_.end());
  if (mainForm_ == f) mainForm_ = nullptr;
}

// Makes a waiting processEvents return, so the loop gets to look at its flag. There is no
// dispatcher before Qt starts, and then nothing is waiting.
void TApplication::WakeUp() {
  if (auto *d = QAbstractEventDispatcher::instance()) d->wakeUp();
}

void TApplication::WatchInbox() {
  if (inbox_->notifier) return;
  int fd = w9x::MessageQueueFd();
  // Without a descriptor nothing is stored, so the next call tries again.
  if (fd < 0) return;
  inbox_->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(inbox_->notifier.get(), &QSocketNotifier::activated, inbox_->notifier.get(),
                   [this] { DrainInbox(); });
}

// Sorts the queued w9x messages: WM_QUIT ends the application, WM_CLOSE for a form takes the same
// path as its close button, and the rest, including WM_CLOSE for other windows, goes to the
// window's own procedure.
void TApplication::DrainInbox() {
  w9x::DrainMessages([this](const MSG &m) {
    if (m.message == WM_QUIT) {
      Terminate();
      return;
    }
    if (m.message == WM_CLOSE) {
      // Walks a copy, because Close runs handlers that may add or remove forms.
      for (TCustomForm *f : std::vector<TCustomForm *>(forms_))
        if (f->HandleAllocated() && f->Handle() == m.hwnd) {
          f->Close();
          return;
        }
    }
    // Utility windows (AllocateHWnd) and other windows with a procedure of their own.
    Vcl::Guard([&] { DispatchMessageA(&m); });
  });
}

void TApplication::Terminate() {
  // Nothing is torn down here; the loops test the flag after each step and leave by themselves.
  terminated_ = true;
  WakeUp();
}

void TApplication::Initialize() {
  std::optional<std::string> problem = w9x::RegistryProblem();
  if (!problem) return;
  const String text = "This machine cannot start programs: " + *problem +
                      ". Mend the file or set the machine up again.";
  std::fprintf(stderr, "%s: %s\n", Title().c_str(), text.c_str());
  MessageBox(text, Title(), MB_OK | MB_ICONERROR);
  // Run tests the flag before it shows the main form, so the program ends without opening it.
  Terminate();
}

void TApplication::ProcessMessages() {
  Vcl::ConnectDisplay();
  WatchInbox();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // Reads the queue directly as well, so messages arrive even when there is no descriptor for a
  // notifier.
  DrainInbox();
}

// Input is held back, not lost: Qt delivers it at the next pass that allows it.
void TApplication::ProcessMessagesExceptInput() {
  Vcl::ConnectDisplay();
  // Messages posted by other programs (WM_CLOSE, WM_QUIT) wait in the inbox as well.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

bool TApplication::RunIdlePass() {
  // Idle for the first time: the first window is up, and the fonts the later ones need are
  // looked up meanwhile rather than while it was being built and painted.
  FillFontDatabaseInBackground();
  // True unless the handler clears it, so a program without OnIdle sleeps until something happens.
  // A handler asks for another pass by setting it to false.
  bool done = true;
  lastIdle_ = std::chrono::steady_clock::now();
  Vcl::Guard([&] {
    if (OnIdle) OnIdle(this, done);
  });
  idleDone_ = done;
  return done;
}

// One turn of the main loop: deliver what is waiting, run an idle pass if one is due, then sleep
// until an event or the pace timer. The flag is tested after each step that may run program code,
// as a sleep begun after Terminate could last until some unrelated event.
void TApplication::HandleMessage() {
  ProcessMessages();
  if (terminated_) return;
  // Paced, not busy: events in between (the handler's own repaints among them) do not bring
  // the next pass forward, so a display that follows something stays cheap.
  const auto pace = std::chrono::milliseconds(IdlePaceMs);
  auto since = std::chrono::steady_clock::now() - lastIdle_;
  bool again = !idleDone_;
  // After a finished pass, each wake-up earns a new one. After an unfinished pass, the next has to
  // wait until the pace has gone by.
  if (idleDone_ || since >= pace) {
    again = !RunIdlePass();
    if (terminated_) return;
    since = std::chrono::steady_clock::duration::zero();
  }
  if (again) {
    if (!inbox_->pace) {
      inbox_->pace = std::make_unique<QTimer>();
      inbox_->pace->setSingleShot(true);
      inbox_->pace->setTimerType(Qt::PreciseTimer);
      // The handler is empty because the timer event alone is enough to end the wait.
      QObject::connect(inbox_->pace.get(), &QTimer::timeout, inbox_->pace.get(), [] {});
    }
    // Rounded up so the timer does not fire before the pass is due: with a pace of 20 ms and 12.4
    // ms gone, the remaining 7.6 become 8.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(pace - since);
    inbox_->pace->start(static_cast<int>(std::max<std::chrono::milliseconds::rep>(1, left.count())));
  }
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
  DrainInbox();
}

void TApplication::Run() {
  Vcl::ConnectDisplay();
  running_ = true;
  WatchInbox();
  if (mainForm_ && showMainForm_ && !terminated_) {
    // Minimizes the forms already visible and runs OnMinimize; the main form is then shown in its
    // minimized state.
    if (mainForm_->WindowState() == wsMinimized)
      Minimize();
    mainForm_->SetVisible(true);
  }
  while (!terminated_) HandleMessage();
  running_ = false;
}

void TApplication::HandleException(TObject *Sender) {
  try {
    // Rethrows the exception being handled so that the clauses below can sort it by type. Called
    // outside a catch block, this would end the program. EAbort has to be caught before its base
    // class Exception.
    throw;
  } catch (const EAbort &) {
    // Silent by design.
  } catch (Exception &e) {
    try {
      if (OnException)
        OnException(Sender, &e);
      else
        ShowException(&e);
    } catch (...) {
      // If OnException or the box itself throws, the user still gets the original message.
      ShowException(e.Message());
    }
  } catch (const std::exception &e) {
    // Wrapped so that OnException gets the same type for standard exceptions too.
    Exception wrapped(e.what());
    try {
      if (OnException)
        OnException(Sender, &wrapped);
      else
        ShowException(&wrapped);
    } catch (...) {
      ShowException(wrapped.Message());
    }
  } catch (...) {
    ShowException(String("Unknown error"));
  }
}

String TApplication::ErrorBoxText(const String &message) {
  String msg = message;
  // Adds a full stop when the last byte sorts above one: "Disk full" becomes "Disk full.", while a
  // text ending in "." or "!" stays. The unsigned comparison makes accented letters count as
  // above.
  if (!msg.empty() && static_cast<unsigned char>(msg.back()) > static_cast<unsigned char>('.')) msg += '.';
  return msg;
}

void TApplication::ShowException(const Exception *E) { ShowException(E ? E->Message() : String()); }

void TApplication::ShowException(const String &message) {
  MessageBox(ErrorBoxText(message), Title(), MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const String &Text, const String &Caption, int Flags) {
  return Vcl::ShowMessageBox(Text, Caption, Flags);
}

// Works on the widgets only: hidden forms are passed over, and each form's stored window state
// stays as it was.
void TApplication::Minimize() {
  for (TCustomForm *f : forms_)
    if (QWidget *w = MadeWidgetOf(f); w && f->Visible()) w->showMinimized();
  Vcl::Guard([&] {
    if (OnMinimize) OnMinimize(this);
  });
}

void TApplication::Restore() {
  for (TCustomForm *f : forms_)
    if (QWidget *w = MadeWidgetOf(f); w && f->Visible()) w->showNormal();
  Vcl::Guard([&] {
    if (OnRestore) OnRestore(this);
  });
}

void TApplication::BringToFront() {
  if (mainForm_) mainForm_->BringToFront();
}
