// Qt side of the control classes: the bridge that turns a widget's input into the
// control's events, and a plain widget that paints through the control.
#pragma once

#include <QObject>
#include <QWidget>
#include <functional>
#include <vector>

#include "vcl/Controls.h"
#include "vcl/qt/Controls.h"
#include "vcl/qt/Graphics.h"

class QKeyEvent;

namespace Vcl::detail {

// Holds a control's widget and watches it (and its inner widgets) for input, which it hands
// to the control. A control's widget is made when it is first needed: when its window is
// shown, or when something asks for the widget itself. Until then the control keeps its
// properties and the windows that are never shown cost no widgets.
class ControlBridge : public QObject {
 public:
  explicit ControlBridge(TControl *control) : control_(control) {}
  void Watch(QWidget *w);
  bool eventFilter(QObject *watched, QEvent *event) override;
  // The control's bridge (nullptr when it never had a widget maker nor a widget).
  static ControlBridge *Of(const TControl *c) { return c ? c->bridge_.get() : nullptr; }
  static ControlBridge *Need(TControl *c);
  // What vcl::qt::SetWidget does.
  static void Adopt(TControl *c, QWidget *w);
  // Makes the control's widget now, with its parents' (not its children's).
  static QWidget *Make(TControl *c);
  // Makes the widgets of the control and of everything inside it; a window made so makes
  // the widget of a control put into it later at once.
  static void MakeTree(TControl *c);
  static bool Live(const TControl *c) {
    ControlBridge *b = Of(c);
    return b && b->live;
  }

  QWidget *widget = nullptr;  // nullptr before it is made, and once the toolkit freed it with its parent
  bool made = false;
  bool live = false;
  std::function<QWidget *()> make;
  std::vector<std::function<void(QWidget *)>> setup;  // run once the widget is made
  bool tabStopSet = false;  // the focus policy follows TabStop

 private:
  TControl *control_;
};

// A widget whose painting, when given, is done by a callback.
class PaintWidget : public QWidget {
 public:
  explicit PaintWidget(QWidget *parent = nullptr) : QWidget(parent) {}
  std::function<void(QWidget *)> paint;

 protected:
  void paintEvent(QPaintEvent *event) override;
};

// The control a widget belongs to (the nearest one up the widget tree), or nullptr.
TControl *ControlOf(const QObject *o);
void SetControlOf(QWidget *w, TControl *c);

TShiftState ShiftFrom(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons = Qt::NoButton);
// The Windows virtual key of a Qt key (0 when it has none). With the keypad modifier the
// digits and the decimal point are the numeric keypad's own keys, as Windows reports them.
Word VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier);
int QtKeyFromVirtualKey(Word vk);
// Whether a virtual key is one of the numeric keypad's digits or its decimal point.
bool IsKeypadKey(Word vk);
Qt::KeyboardModifiers ModifiersFrom(TShiftState shift);
Qt::CursorShape QtCursor(TCursor c);
// "&File" -> "&File" for Qt, "&&" -> "&&"; the text without the markers for measuring.
QString StripAccelerators(const String &caption);
QString ToQ(const String &s);
String FromQ(const QString &s);

// Key handling for a key event that reached control c: the form first when it has
// KeyPreview, then the control. Returns true when the key was swallowed.
bool DeliverKeyDown(TWinControl *c, QKeyEvent *e);
bool DeliverKeyUp(TWinControl *c, QKeyEvent *e);
bool DeliverChar(TWinControl *c, char &ch);

// Starts filling the toolkit's font database on a thread of its own (once).
void FillFontDatabaseInBackground();

}  // namespace Vcl::detail
