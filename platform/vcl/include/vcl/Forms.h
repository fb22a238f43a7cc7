// Forms unit: windows (forms), the application object with its message loop and error
// box, and the screen.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "vcl/Controls.h"

// Window styles a form's CreateParams may set.
#ifndef WS_OVERLAPPED
#define WS_OVERLAPPED 0x00000000L
#endif
#ifndef WS_POPUP
#define WS_POPUP 0x80000000L
#endif
#ifndef WS_CHILD
#define WS_CHILD 0x40000000L
#endif
#ifndef WS_MINIMIZE
#define WS_MINIMIZE 0x20000000L
#endif
#ifndef WS_VISIBLE
#define WS_VISIBLE 0x10000000L
#endif
#ifndef WS_DISABLED
#define WS_DISABLED 0x08000000L
#endif
#ifndef WS_CLIPSIBLINGS
#define WS_CLIPSIBLINGS 0x04000000L
#endif
#ifndef WS_CLIPCHILDREN
#define WS_CLIPCHILDREN 0x02000000L
#endif
#ifndef WS_MAXIMIZE
#define WS_MAXIMIZE 0x01000000L
#endif
#ifndef WS_CAPTION
#define WS_CAPTION 0x00C00000L
#endif
#ifndef WS_BORDER
#define WS_BORDER 0x00800000L
#endif
#ifndef WS_DLGFRAME
#define WS_DLGFRAME 0x00400000L
#endif
#ifndef WS_VSCROLL
#define WS_VSCROLL 0x00200000L
#endif
#ifndef WS_HSCROLL
#define WS_HSCROLL 0x00100000L
#endif
#ifndef WS_SYSMENU
#define WS_SYSMENU 0x00080000L
#endif
#ifndef WS_THICKFRAME
#define WS_THICKFRAME 0x00040000L
#endif
#ifndef WS_MINIMIZEBOX
#define WS_MINIMIZEBOX 0x00020000L
#endif
#ifndef WS_MAXIMIZEBOX
#define WS_MAXIMIZEBOX 0x00010000L
#endif
#ifndef WS_EX_DLGMODALFRAME
#define WS_EX_DLGMODALFRAME 0x00000001L
#endif
#ifndef WS_EX_TOPMOST
#define WS_EX_TOPMOST 0x00000008L
#endif
#ifndef WS_EX_TOOLWINDOW
#define WS_EX_TOOLWINDOW 0x00000080L
#endif
#ifndef WS_EX_WINDOWEDGE
#define WS_EX_WINDOWEDGE 0x00000100L
#endif
#ifndef WS_EX_CLIENTEDGE
#define WS_EX_CLIENTEDGE 0x00000200L
#endif
#ifndef WS_EX_APPWINDOW
#define WS_EX_APPWINDOW 0x00040000L
#endif

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
                 poMainFormCenter, poOwnerFormCenter };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = Set<TBorderIcon>;
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

using TCloseEvent = std::function<void(TObject *Sender, TCloseAction &Action)>;
using TCloseQueryEvent = std::function<void(TObject *Sender, bool &CanClose)>;
using TIdleEvent = std::function<void(TObject *Sender, bool &Done)>;
using TExceptionEvent = std::function<void(TObject *Sender, Exception *E)>;

// What a window is made with; a form may change any of it in CreateParams.
struct TCreateParams {
  String Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = nullptr;
  String WinClassName;
};

// ---------------------------------------------------------------- forms

class TCustomForm : public TWinControl {
 public:
  explicit TCustomForm(TComponent *AOwner);
  ~TCustomForm() override;

  // Forms are shown modeless; Show also brings the form to the front.
  void Show();
  void Hide();
  void SetVisible(bool v) override;
  // Asks OnCloseQuery, runs OnClose and acts on its action; closing the main form ends
  // the application.
  void Close();
  // Frees the form once the handler that called it has returned.
  void Release();
  bool CloseQuery();

  int ClientWidth() const override { return clientWidth_; }
  int ClientHeight() const override { return clientHeight_; }
  void SetClientWidth(int v) override;
  void SetClientHeight(int v) override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle s);
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons b);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition p) { position_ = p; }
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle s);
  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState s);
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool k) { keyPreview_ = k; }
  bool Scaled() const { return scaled_; }
  void SetScaled(bool s) { scaled_ = s; }
  TIcon *Icon() const { return icon_.get(); }
  void SetIcon(TIcon *i);
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult r) { modalResult_ = r; }
  bool Active() const { return active_; }
  TWinControl *ActiveControl() const;
  void SetActiveControl(TWinControl *c);
  void BringToFront();

  // The form's canvas, painting on the form while OnPaint runs.
  TCanvas *Canvas() const { return canvas_.get(); }

  // The window style the form was made with (after CreateParams).
  const TCreateParams &WindowParams() const { return params_; }

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnPaint;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

  // Activation as the window system reports it (and as tests make it).
  void Activate();
  void Deactivate();
  // Runs OnDestroy once; forms call it (or the application does) before they go.
  void DoDestroy();
  // A control of the form is going away.
  void ForgetControl(TWinControl *c);

  bool KeyDown(Word &Key, TShiftState Shift) override;
  bool KeyUp(Word &Key, TShiftState Shift) override;
  bool KeyPress(char &Key) override;
  // Paints the form: the background, then OnPaint with Canvas on the window, then what GDI
  // calls drew into the window. A change of only that (a palette animation) repaints it alone.
  void PaintForm();
  void GdiFrameChanged();
  void WidgetMoved(int x, int y) override;

 protected:
  // Form constructors build their controls and then call DoCreate, which runs OnCreate.
  void DoCreate();
  // A form may replace its window style here; runs when the handle is made.
  virtual void CreateParams(TCreateParams &Params);
  void CreateHandle() override;
  bool FillsBackground() const override { return true; }
  void TextChanged() override;
  void BoundsChanged() override;

 private:
  friend class TApplication;
  void ApplyWindowFlags();
  void PlaceOnShow();
  // The active form went: the form active before it takes over, as on Windows.
  void ActivateNextForm();
  int FrameWidth() const;
  int CaptionHeight() const;
  void SyncOuterSize();

  int clientWidth_ = 0, clientHeight_ = 0;
  TFormBorderStyle borderStyle_ = bsSizeable;
  TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
  TPosition position_ = poDesigned;
  TFormStyle formStyle_ = fsNormal;
  TWindowState windowState_ = wsNormal;
  bool keyPreview_ = false;
  bool scaled_ = true;
  std::unique_ptr<TIcon> icon_;
  TModalResult modalResult_ = mrNone;
  bool active_ = false;
  // Asked the window system for the activation, which has not arrived yet.
  bool activationRequested_ = false;
  bool created_ = false;
  bool destroyed_ = false;
  bool placed_ = false;
  TWinControl *activeControl_ = nullptr;
  std::unique_ptr<TCanvas> canvas_;
  TCreateParams params_;
  bool frameOnly_ = false;
};

class TForm : public TCustomForm {
 public:
  explicit TForm(TComponent *AOwner);
  ~TForm() override;
};

// ---------------------------------------------------------------- screen

class TScreen : public TComponent {
 public:
  explicit TScreen(TComponent *AOwner);
  // The machine's display size.
  int Width() const;
  int Height() const;
  int FormCount() const { return static_cast<int>(forms_.size()); }
  TCustomForm *Forms(int i) const;
  TCustomForm *ActiveForm() const { return activeForm_; }
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor c);
  int PixelsPerInch() const { return 96; }

 private:
  friend class TCustomForm;
  std::vector<TCustomForm *> forms_;
  TCustomForm *activeForm_ = nullptr;
  // Forms in the order they were last active, the latest first.
  std::vector<TCustomForm *> activationOrder_;
  TCursor cursor_ = crDefault;
};

// ---------------------------------------------------------------- application

class TApplication : public TComponent {
 public:
  explicit TApplication(TComponent *AOwner);
  ~TApplication() override;

  // The task-bar text and the caption of the error box; by default the executable's name
  // without its extension.
  String Title() const;
  void SetTitle(const String &t);
  // The program's own file (Windows path when it lives on the machine).
  String ExeName() const;
  HWND Handle();

  // Refuses to start (an error box naming the file and line, then Terminate) on a machine
  // whose registry does not parse: the program would read nothing and mislead the user.
  void Initialize();
  // Makes a form owned by the application; the first one becomes the main form.
  template <class F>
  void CreateForm(F *&reference) {
    F *f = new F(this);
    reference = f;
    AddForm(f);
  }
  // Registers a form made elsewhere as the application's (first one: main form).
  void AddForm(TCustomForm *f);
  TCustomForm *MainForm() const { return mainForm_; }
  bool ShowMainForm() const { return showMainForm_; }
  void SetShowMainForm(bool s) { showMainForm_ = s; }

  // Shows the main form and runs the message loop until Terminate.
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Handles every waiting event, then returns.
  void ProcessMessages();
  // Handles every waiting event except the user's input (mouse, keys, requests to close a
  // window) and messages posted by other programs, which wait for the next full pass: a long operation calls it to keep its
  // windows painted and answering without taking input in the middle of its work.
  void ProcessMessagesExceptInput();
  // Waits for the next event (or until the idle handler asks to run again).
  void HandleMessage();
  // One idle pass as the loop runs it when nothing is waiting: runs OnIdle, returns Done.
  bool RunIdlePass();
  // An idle handler that leaves Done false runs again after this many milliseconds, however
  // many events the loop handles meanwhile (Windows would call it in a busy loop).
  static constexpr int IdlePaceMs = 20;

  // Every exception that leaves an event handler comes here.
  void HandleException(TObject *Sender);
  // The default error box: the message with a full stop appended when its last character
  // sorts after ".", the title as caption, the error icon.
  void ShowException(const Exception *E);
  void ShowException(const String &message);
  // A message box with this application's windows behind it; returns IDOK, IDYES...
  int MessageBox(const String &Text, const String &Caption, int Flags);

  void Minimize();
  void Restore();
  void BringToFront();

  String HintText() const { return hint_; }
  TColor HintColor() const { return hintColor_; }
  int HintPause() const { return hintPause_; }
  void SetHintPause(int ms) { hintPause_ = ms; }
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool s) { showHint_ = s; }

  TIdleEvent OnIdle;
  TExceptionEvent OnException;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnMinimize;
  TNotifyEvent OnRestore;

  // The text of the default error box for a message.
  static String ErrorBoxText(const String &message);
  // Removes a form that is being destroyed from the application's lists.
  void FormGone(TCustomForm *f);
  // Wakes the loop from a wait (a timer or the inbox do this too).
  void WakeUp();

 private:
  void WatchInbox();
  void DrainInbox();
  void DestroyForms();

  String title_;
  bool titleSet_ = false;
  bool terminated_ = false;
  bool running_ = false;
  bool showMainForm_ = true;
  bool showHint_ = true;
  int hintPause_ = 500;
  TColor hintColor_ = clInfoBk;
  String hint_;
  TCustomForm *mainForm_ = nullptr;
  std::vector<TCustomForm *> forms_;
  std::chrono::steady_clock::time_point lastIdle_{};
  bool idleDone_ = true;
  struct Inbox;
  std::unique_ptr<Inbox> inbox_;
  HWND handle_ = nullptr;
};

extern TApplication *Application;
extern TScreen *Screen;

namespace Vcl {
// Connects the program to the display when it is not connected yet, with the look of the
// class library's windows. Without a display the program says so in one line and ends with
// status 1.
void ConnectDisplay();
// Makes Application and Screen when they do not exist yet (programs' start, tests).
void InitApplication();
// Frees them (the end of a program; tests that want a fresh application).
void DoneApplication();
}  // namespace Vcl
