// Controls unit: the control classes every window is made of. Each control keeps its
// properties as stored values (position, size, Visible, Enabled...) and mirrors them onto
// a widget of the toolkit, which only the class library's side (vcl/qt/Controls.h) reaches.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/Graphics.h"
#include "vcl/SysUtils.h"
#include "vcl/System.h"
#include "win/windows.h"

class TPopupMenu;
class TWinControl;
class TCustomForm;
class TForm;

using Word = WORD;

VCL_EXCEPTION(EInvalidOperation, Exception);

// Virtual key codes of the keys the class library's key events report.
#ifndef VK_BACK
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#endif

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;

using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;

using TCaption = String;
using TMouseEvent = std::function<void(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject *Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject *Sender, Word &Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject *Sender, char &Key)>;

namespace Vcl {
// Runs an event handler. An exception that leaves it goes to the application's error
// handler (the default error box) and the program goes on. Returns false when it threw.
bool Guard(const std::function<void()> &handler);
// Connects the program to the display when it is not connected yet.
void ConnectDisplay();

namespace detail {
class ControlBridge;
}
}  // namespace Vcl

// ---------------------------------------------------------------- TControl

class TControl : public TComponent {
 public:
  explicit TControl(TComponent *AOwner);
  ~TControl() override;

  TWinControl *Parent() const { return parent_; }
  virtual void SetParent(TWinControl *AParent);
  // The form the control sits on (nullptr when it has none).
  TCustomForm *GetParentForm() const;

  int Left() const { return Settled().left_; }
  int Top() const { return Settled().top_; }
  int Width() const { return Settled().width_; }
  int Height() const { return Settled().height_; }
  void SetLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
  void SetTop(int v) { SetBounds(Left(), v, Width(), Height()); }
  void SetWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
  void SetHeight(int v) { SetBounds(Left(), Top(), Width(), v); }
  // Bounds given in full replace a size still to be measured.
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect BoundsRect() const { return Bounds(Left(), Top(), Width(), Height()); }
  virtual int ClientWidth() const { return Width(); }
  virtual int ClientHeight() const { return Height(); }
  virtual void SetClientWidth(int v);
  virtual void SetClientHeight(int v);
  TRect ClientRect() const { return Rect(0, 0, ClientWidth(), ClientHeight()); }
  TPoint ClientToScreen(const TPoint &p) const;
  TPoint ScreenToClient(const TPoint &p) const;

  TAlign Align() const { return align_; }
  void SetAlign(TAlign a);

  // Visible is the control's own flag: it stays true while a parent is hidden.
  bool Visible() const { return visible_; }
  virtual void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible and every parent up to a shown window.
  bool Showing() const;
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool e);
  // Enabled, and so is every parent: only then does the control take mouse input.
  bool EnabledWithParents() const;

  String Hint() const { return hint_; }
  void SetHint(const String &h);
  bool ShowHint() const;
  void SetShowHint(bool s);
  bool ParentShowHint() const { return parentShowHint_; }
  void SetParentShowHint(bool p);

  TColor Color() const { return color_; }
  void SetColor(TColor c);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool p);
  TFont *Font() const { return font_.get(); }
  void SetFont(TFont *f);
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool p);

  // Caption and Text are one value, as in the class library.
  String Caption() const { return GetText(); }
  void SetCaption(const String &c) { SetText(c); }
  String Text() const { return GetText(); }
  void SetText(const String &t);

  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor c);

  TPopupMenu *PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu *m);

  void Refresh() { Repaint(); }
  virtual void Repaint();
  virtual void Invalidate();
  virtual void Update();
  void BringToFront();
  void SendToBack();

  // Runs OnClick; invoked from code, nothing is pressed.
  virtual void Click();
  virtual void DblClick();

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnResize;

 protected:
  virtual String GetText() const { return text_; }
  // The stored text changed (from code); controls show it here.
  virtual void TextChanged() {}
  virtual void FontChanged();
  virtual void ColorChanged();
  virtual void BoundsChanged();
  virtual void VisibleChanged();
  // Whether the control paints its own background in Color (windowed controls do).
  virtual bool FillsBackground() const { return false; }
  // Whether Color is also the ground of the control's own box (an edit's, a list's); a check
  // box's square and a radio button's circle stay in the window colour whatever its Color.
  virtual bool ColorFillsItsBox() const { return true; }
  // A plain left click on the control runs Click (buttons use their own signal).
  virtual bool ClickOnMouseUp() const { return true; }
  // Default for ParentColor / ParentFont handling.
  virtual void ParentFontChanged();
  virtual void ParentColorChanged();

 public:
  // Input as it comes from the user; the bridge and the test helpers call these.
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  // The mouse came onto / left the control (hover effects of painted controls).
  virtual void MouseEnter() {}
  virtual void MouseLeave() {}
  // A right click's pop-up menu: runs its OnPopup, then shows it.
  bool DoContextPopup(int X, int Y);
  // The window system changed the size of the widget (a user resizing a window).
  void WidgetResized(int w, int h);
  // A window moved by the window system: its client area now starts at (x, y).
  virtual void WidgetMoved(int x, int y) {}

 private:
  friend class TWinControl;
  friend class TCustomForm;
  friend class Vcl::detail::ControlBridge;
  void ApplyFont();
  void ApplyColor();
  void ApplyHint();

  TWinControl *parent_ = nullptr;
  // The widget and what brings its input here (made with the widget).
  std::unique_ptr<Vcl::detail::ControlBridge> bridge_;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TAlign align_ = alNone;
  bool visible_ = true;
  bool enabled_ = true;
  String hint_;
  bool showHint_ = false;
  bool parentShowHint_ = true;
  TColor color_ = clBtnFace;
  bool parentColor_ = false;
  std::unique_ptr<TFont> font_;
  bool parentFont_ = true;
  bool applyingParentFont_ = false;
  String text_;
  TCursor cursor_ = crDefault;
  TPopupMenu *popupMenu_ = nullptr;
  bool leftPressed_ = false;

 protected:
  // Records a position the window system chose, without moving anything.
  void StorePosition(int l, int t) {
    left_ = l;
    top_ = t;
  }
  // A control whose size waits for a measure that needs the font (an auto-sized label
  // before it is first painted) sets unsettled_; reading its bounds measures it first.
  const TControl &Settled() const {
    if (unsettled_) {
      unsettled_ = false;
      const_cast<TControl *>(this)->Settle();
    }
    return *this;
  }
  virtual void Settle() {}
  // True when the control has no widget yet: its measure waits (unsettled_ is set).
  bool MeasureLater();
  mutable bool unsettled_ = false;
  bool inSetBounds_ = false;
};

// ---------------------------------------------------------------- TWinControl

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent *AOwner);
  ~TWinControl() override;

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl *Controls(int i) const;

  // The machine-unique window handle, made on first use.
  HWND Handle();
  bool HandleAllocated() const { return handle_ != nullptr; }
  // Makes the handle now (forms register with the machine's window table).
  void HandleNeeded() { Handle(); }

  // A control made inside a window of another program or library (never shown by us).
  template <class T>
  static T *CreateParented(HWND ParentWindow) {
    T *c = new T(nullptr);
    c->SetParentWindow(ParentWindow);
    return c;
  }
  HWND ParentWindow() const { return parentWindow_; }
  void SetParentWindow(HWND w) { parentWindow_ = w; }

  int TabOrder() const;
  void SetTabOrder(int order);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool t);
  virtual void SetFocus();
  bool Focused() const;
  bool CanFocus() const;

  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

  // Lays out the aligned children inside the client area.
  void Realign();
  // The part of the client area aligned children share (inside borders and bevels).
  virtual TRect AlignRect() const;

  // Key input as it comes from the user (the focused control first, or the form first
  // when it has KeyPreview). Return false when a handler swallowed the key (Key = 0).
  virtual bool KeyDown(Word &Key, TShiftState Shift);
  virtual bool KeyUp(Word &Key, TShiftState Shift);
  virtual bool KeyPress(char &Key);
  virtual void DoEnter();
  virtual void DoExit();

 protected:
  bool FillsBackground() const override { return true; }
  virtual void CreateHandle();
  HWND handle_ = nullptr;

 private:
  friend class TControl;
  friend class Vcl::detail::ControlBridge;
  void InsertControl(TControl *c);
  void RemoveControl(TControl *c);
  // Painted controls lie under the windowed ones, each kind in list order.
  void Restack();
  void ChildFontChanged();
  void ChildColorChanged();
  std::vector<TControl *> controls_;
  HWND parentWindow_ = nullptr;
  bool tabStop_ = false;
  bool aligning_ = false;
};

// ---------------------------------------------------------------- painted controls

// A control without a window of its own that paints itself on its Canvas.
class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent *AOwner);
  ~TGraphicControl() override;
  // Valid while Paint runs (and OnPaint handlers of subclasses); made when first asked for.
  TCanvas *Canvas() const;
  // Paints now into the canvas of a surface (tests and screenshots use the widget).
  virtual void Paint();

 protected:
  mutable std::unique_ptr<TCanvas> canvas_;
};

// A windowed control that paints itself.
class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent *AOwner);
  ~TCustomControl() override;
  TCanvas *Canvas() const;  // made when first asked for
  virtual void Paint();

 protected:
  mutable std::unique_ptr<TCanvas> canvas_;
};

