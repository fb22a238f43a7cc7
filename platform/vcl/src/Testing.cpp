/*
 * Plays a user's actions into VCL controls so that tests can drive a form from code. Mouse and key
 * actions become Qt events sent straight to the control's widget, and do nothing when it has no
 * widget. Typing, list, combo box and menu actions call the controls' own entry points instead.
 * Events are delivered synchronously, so the handlers have run by the time a function returns.
 * Timer mode is a flag shared by the whole process.
 */
#include "vcl/Testing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "Controls_p.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

using namespace Vcl::detail;
using namespace vcl::qt;

namespace VclTest {

namespace {
// Keeps its value from one test to the next until SetManualTimers is called again.
bool manualTimers = false;

// Replaces each negative coordinate on its own: (-1, 5) on a control 100 wide gives (50, 5). Zero
// is a real position.
QPoint Centre(TControl *c, int x, int y) {
  if (x < 0) x = c->Width() / 2;
  if (y < 0) y = c->Height() / 2;
  return QPoint(x, y);
}

// The point is in widget coordinates. The held argument follows Qt's rule for buttons(): it
// includes the button on a press and no longer contains it on a release.
void SendMouse(TControl *c, QEvent::Type type, Qt::MouseButton b, Qt::MouseButtons held, TShiftState shift, QPoint p) {
  QWidget *w = WidgetOf(c);
  if (!w) return;
  QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), b, held, ModifiersFrom(shift));
  QApplication::sendEvent(w, &e);
}

Qt::MouseButton QtButton(TMouseButton b) {
  // Any value other than mbRight or mbMiddle counts as the left button.
  return b == mbRight ? Qt::RightButton : b == mbMiddle ? Qt::MiddleButton : Qt::LeftButton;
}
}  // namespace

bool ManualTimers() { return manualTimers; }
void SetManualTimers(bool on) { manualTimers = on; }

void ActivateForm(TCustomForm *form) {
  if (form) form->Activate();
}

// Takes the coordinates as they stand and does not look at Enabled; centring and that check belong
// to UserClick and UserDblClick.
void UserMouseDown(TControl *c, TMouseButton b, TShiftState shift, int x, int y) {
  SendMouse(c, QEvent::MouseButtonPress, QtButton(b), QtButton(b), shift, QPoint(x, y));
}

void UserMouseMove(TControl *c, TShiftState shift, int x, int y) {
  SendMouse(c, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, shift, QPoint(x, y));
}

void UserMouseUp(TControl *c, TMouseButton b, TShiftState shift, int x, int y) {
  SendMouse(c, QEvent::MouseButtonRelease, QtButton(b), Qt::NoButton, shift, QPoint(x, y));
}

void UserClick(TControl *c, int x, int y) {
  if (!c->Enabled()) return;
  QPoint p = Centre(c, x, y);
  SendMouse(c, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {}, p);
  SendMouse(c, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {}, p);
}

void UserDblClick(TControl *c, int x, int y) {
  if (!c->Enabled()) return;
  QPoint p = Centre(c, x, y);
  SendMouse(c, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {}, p);
  SendMouse(c, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {}, p);
  // Qt reports the second press of a double click as MouseButtonDblClick, so the order is press,
  // release, double click, release.
  SendMouse(c, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {}, p);
  SendMouse(c, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {}, p);
}

void UserRightClick(TControl *c, int x, int y) {
  UserMouseDown(c, mbRight, {}, x, y);
  UserMouseUp(c, mbRight, {}, x, y);
  // A mouse event sent directly to a widget does not make Qt produce a context menu event, so the
  // popup is requested separately.
  c->DoContextPopup(x, y);
}

void UserKey(TWinControl *c, Word key, TShiftState shift) {
  QWidget *w = WidgetOf(c);
  if (!w) return;
  int qk = QtKeyFromVirtualKey(key);
  QString text;
  // The text has to match what a keyboard would give: 'A' yields "a", or "A" with ssShift. Keys
  // without a branch here, such as the arrows, carry empty text.
  if ((key >= 'A' && key <= 'Z'))
    text = QString(QChar(shift.Contains(ssShift) ? key : key - 'A' + 'a'));
  else if (key >= '0' && key <= '9')
    text = QString(QChar(key));
  else if (key == VK_SPACE)
    text = " ";
  else if (key == VK_RETURN)
    text = "\r";
  else if (key == VK_ESCAPE)
    text = QString(QChar(27));
  else if (key == VK_DECIMAL)
    text = ".";
  else if (key >= VK_NUMPAD0 && key < VK_NUMPAD0 + 10)
    text = QString(QChar('0' + (key - VK_NUMPAD0)));
  Qt::KeyboardModifiers mods = ModifiersFrom(shift);
  // Qt uses the same key codes for keypad digits and the top row, and this modifier tells them
  // apart.
  if (IsKeypadKey(key)) mods |= Qt::KeypadModifier;
  QKeyEvent down(QEvent::KeyPress, qk, mods, text);
  QApplication::sendEvent(w, &down);
  QKeyEvent up(QEvent::KeyRelease, qk, mods, text);
  QApplication::sendEvent(w, &up);
}

void UserType(TWinControl *c, const String &text) {
  for (char ch : text) {
    char k = ch;
    if (DeliverChar(c, k)) continue;  // a handler swallowed it
    // Passes on k rather than ch, so any change made to k during DeliverChar is what gets typed.
    // Controls that are neither edits nor combo boxes get no further than DeliverChar.
    if (auto *e = dynamic_cast<TCustomEdit *>(c))
      e->UserTypeChar(k);
    else if (auto *cb = dynamic_cast<TCustomComboBox *>(c))
      cb->UserTypeChar(k);
  }
}

void UserSelect(TCustomListBox *lb, int index, TShiftState shift) { lb->UserSelect(index, shift); }

void UserDblClickItem(TCustomListBox *lb, int index) {
  // Selecting first lets a double-click handler find the item already chosen.
  lb->UserSelect(index, {});
  lb->DblClick();
}

void UserKeySelect(TCustomListBox *lb, int index) { lb->UserKeySelect(index); }

void UserChoose(TCustomComboBox *cb, int index) { cb->UserChoose(index); }

void UserChooseMenuItem(TMenuItem *item) {
  // Ignores items that a user could not pick. Only the item's own state is checked, not that of
  // its parent menus.
  if (item && item->Enabled() && item->Visible() && !item->IsLine()) item->Click();
}

void ResetApplication() {
  Vcl::DoneApplication();
  Vcl::InitApplication();
}

}  // namespace VclTest
