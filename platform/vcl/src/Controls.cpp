/*
 * Implements the base controls and the bridge that ties each one to a Qt widget. A control holds
 * its own bounds, font, colour and flags, and works without a widget; Make or MakeTree builds the
 * widget when it is needed, Adopt copies the state into it, and from then on the setters update
 * both. Input takes the other way: the bridge's event filter translates Qt events and calls
 * methods such as MouseDown and KeyDown, which run the On... handlers inside Vcl::Guard. Parents
 * list their children in controls_ without owning them, and that one list gives stacking, tab
 * order and the order of alignment.
 */
#include "w9x/windows.h"
#include "vcl/Controls.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVariant>
#include <algorithm>

#include "Controls_p.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

namespace Vcl::detail {

namespace {
// Name of the Qt property in which a widget carries its control's address.
const char *kControlProperty = "vclControl";
// An event that bubbles up the widget tree reaches several filters; only the first acts.
// The address alone does not tell a bubbling event from a new one made at the same place
// (events built one after another reuse addresses), so the first receiver is kept too: the
// same event can only reach that receiver's ancestors afterwards.
struct HandledEvent {
  // Compared as an address and not followed, since the event is gone by the time the next one
  // arrives.
  const QEvent *event = nullptr;
  QEvent::Type type = QEvent::None;
  QPointer<QObject> receiver;
};
HandledEvent lastHandled;

// An object does not count as its own ancestor, so a second event at a reused address on the same
// receiver is treated as new.
bool IsAncestorOf(const QObject *ancestor, const QObject *o) {
  for (o = o ? o->parent() : nullptr; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

// True when the event was already handled further down the tree; otherwise records it.
bool AlreadyHandled(QObject *watched, const QEvent *event) {
  if (lastHandled.event == event && lastHandled.type == event->type() && lastHandled.receiver &&
      IsAncestorOf(watched, lastHandled.receiver))
    return true;
  // Overwrites the previous record: one is enough to catch an event as it bubbles upwards.
  lastHandled = {event, event->type(), watched};
  return false;
}
}  // namespace

// Strings are UTF-8 on the control side. The length is passed along, so the text may contain zero
// bytes.
QString ToQ(const String &s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
String FromQ(const QString &s) { return s.toUtf8().toStdString(); }

void SetControlOf(QWidget *w, TControl *c) {
  w->setProperty(kControlProperty, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(c)));
}

// Climbs the parents until one carries the property, so an inner widget such as a viewport
// resolves to the control around it. Null when none does.
TControl *ControlOf(const QObject *o) {
  while (o) {
    QVariant v = o->property(kControlProperty);
    if (v.isValid()) return reinterpret_cast<TControl *>(v.value<quintptr>());
    o = o->parent();
  }
  return nullptr;
}

TShiftState ShiftFrom(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
  TShiftState s;
  if (mods & Qt::ShiftModifier) s << ssShift;
  if (mods & Qt::ControlModifier) s << ssCtrl;
  if (mods & Qt::AltModifier) s << ssAlt;
  if (buttons & Qt::LeftButton) s << ssLeft;
  if (buttons & Qt::RightButton) s << ssRight;
  if (buttons & Qt::MiddleButton) s << ssMiddle;
  return s;
}

// Mouse buttons in the set have no counterpart among Qt's modifiers and are dropped.
Qt::KeyboardModifiers ModifiersFrom(TShiftState shift) {
  Qt::KeyboardModifiers m;
  if (shift.Contains(ssShift)) m |= Qt::ShiftModifier;
  if (shift.Contains(ssCtrl)) m |= Qt::ControlModifier;
  if (shift.Contains(ssAlt)) m |= Qt::AltModifier;
  return m;
}

namespace {
struct KeyPair {
  int qt;
  Word vk;
};
// Searched from the top in both directions, so order matters where a code appears twice: VK_RETURN
// turns back into Key_Return and VK_TAB into Key_Tab because those rows come first.
const KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},        {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},  {Qt::Key_Enter, VK_RETURN},   {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},      {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},   {Qt::Key_PageDown, VK_NEXT},  {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},      {Qt::Key_Left, VK_LEFT},      {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},    {Qt::Key_Down, VK_DOWN},      {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_Insert, VK_INSERT},  {Qt::Key_Delete, VK_DELETE},  {Qt::Key_Meta, VK_LWIN},
    {Qt::Key_Menu, VK_APPS},      {Qt::Key_NumLock, VK_NUMLOCK}, {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},    {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Slash, VK_DIVIDE},
};
}  // namespace

// Gives 0 for a key with no counterpart, which the delivery functions take as nothing to deliver.
Word VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers mods) {
  // Qt uses the same code for a digit on the keypad and in the main row, so the modifier must be
  // tested before the general digit case: Key_5 gives VK_NUMPAD0 + 5 with it and '5' without.
  if (mods & Qt::KeypadModifier) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<Word>(VK_NUMPAD0 + (qtKey - Qt::Key_0));
    if (qtKey == Qt::Key_Period || qtKey == Qt::Key_Comma) return VK_DECIMAL;
  }
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<Word>('A' + (qtKey - Qt::Key_A));
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<Word>('0' + (qtKey - Qt::Key_0));
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return static_cast<Word>(VK_F1 + (qtKey - Qt::Key_F1));
  for (const KeyPair &k : kKeys)
    if (k.qt == qtKey) return k.vk;
  return 0;
}

// QtKeyFromVirtualKey returns the same Qt key for a keypad digit and a main-row digit; this tells
// the two apart.
bool IsKeypadKey(Word vk) { return (vk >= VK_NUMPAD0 && vk < VK_NUMPAD0 + 10) || vk == VK_DECIMAL; }

int QtKeyFromVirtualKey(Word vk) {
  if (vk >= VK_NUMPAD0 && vk < VK_NUMPAD0 + 10) return Qt::Key_0 + (vk - VK_NUMPAD0);
  // Both period and comma map to VK_DECIMAL, so the way back has to settle on one.
  if (vk == VK_DECIMAL) return Qt::Key_Period;
  if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
  if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
  if (vk >= VK_F1 && vk < VK_F1 + 24) return Qt::Key_F1 + (vk - VK_F1);
  for (const KeyPair &k : kKeys)
    if (k.vk == vk) return k.qt;
  return 0;
}

Qt::CursorShape QtCursor(TCursor c) {
  switch (c) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: case crSQLWait: return Qt::WaitCursor;
    case crDrag: case crMultiDrag: return Qt::DragCopyCursor;
    case crNoDrop: case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
  }
}

// Drops single ampersands and turns a double one into a real one: "Save && E&xit" becomes "Save &
// Exit". A lone ampersand at the end disappears.
QString StripAccelerators(const String &caption) {
  QString out;
  QString in = ToQ(caption);
  for (qsizetype i = 0; i < in.size(); ++i) {
    if (in[i] == '&') {
      if (i + 1 < in.size() && in[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += in[i];
  }
  return out;
}

namespace {
// Null when the control is the form itself, so that a form does not get the same key twice.
TCustomForm *PreviewForm(TWinControl *c) {
  TCustomForm *f = c->GetParentForm();
  if (f && f != c && f->KeyPreview()) return f;
  return nullptr;
}
}  // namespace

// True means the key is used up and Qt must not see it. The form gets it first if it previews
// keys, then the control, then the default or cancel button. The key is passed by reference, so a
// change made by the form's handler is what the control receives, and 0 ends the delivery.
bool DeliverKeyDown(TWinControl *c, QKeyEvent *e) {
  Word key = VirtualKeyFromQt(e->key(), e->modifiers());
  if (key == 0) return false;
  TShiftState shift = ShiftFrom(e->modifiers());
  if (TCustomForm *f = PreviewForm(c))
    if (!f->TWinControl::KeyDown(key, shift)) return true;
  if (!c->KeyDown(key, shift)) return true;
  // Enter and Escape press the form's default and cancel buttons.
  if (key == VK_RETURN || key == VK_ESCAPE) {
    if (TCustomForm *f = c->GetParentForm()) {
      // Enter on a focused button is left to that button instead of pressing the form's default
      // one.
      if (key == VK_RETURN && dynamic_cast<TButton *>(c)) return false;
      // Searches depth first in child order and takes the first visible, enabled button with the
      // matching flag. The std::function lets the lambda call itself for nested containers.
      std::function<TButton *(TWinControl *)> find = [&](TWinControl *w) -> TButton * {
        for (int i = 0; i < w->ControlCount(); ++i) {
          TControl *ch = w->Controls(i);
          if (auto *b = dynamic_cast<TButton *>(ch))
            if (b->Visible() && b->Enabled() && (key == VK_RETURN ? b->Default() : b->Cancel())) return b;
          if (auto *wc = dynamic_cast<TWinControl *>(ch))
            if (TButton *b = find(wc)) return b;
        }
        return nullptr;
      };
      if (TButton *b = find(f)) {
        b->Click();
        return true;
      }
    }
  }
  return false;
}

// Same route as key down, but without the search for a default or cancel button.
bool DeliverKeyUp(TWinControl *c, QKeyEvent *e) {
  Word key = VirtualKeyFromQt(e->key(), e->modifiers());
  if (key == 0) return false;
  TShiftState shift = ShiftFrom(e->modifiers());
  if (TCustomForm *f = PreviewForm(c))
    if (!f->TWinControl::KeyUp(key, shift)) return true;
  return !c->KeyUp(key, shift);
}

// The character is passed by reference: a handler on the form may replace it for the control, and
// setting it to 0 swallows it.
bool DeliverChar(TWinControl *c, char &ch) {
  if (TCustomForm *f = PreviewForm(c))
    if (!f->TWinControl::KeyPress(ch)) return true;
  return !c->KeyPress(ch);
}

void ControlBridge::Watch(QWidget *w) { w->installEventFilter(this); }

// Returning true keeps the event from the widget. Mouse events return false even after the
// handlers ran, so the Qt widget still does its own work with them.
bool ControlBridge::eventFilter(QObject *watched, QEvent *event) {
  TControl *c = control_;
  auto *w = qobject_cast<QWidget *>(watched);
  // Handlers of a control being destroyed must not run, though its widget may still send events.
  if (!w || c->ComponentState().Contains(csDestroying)) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::ContextMenu:
    case QEvent::Wheel:
      // A disabled control takes no mouse input; Qt hands the event on to its parent, which
      // acts on it as its own when it is enabled.
      if (!c->EnabledWithParents()) return false;
      break;
    default: break;
  }
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      // An inner widget and its parents may all be watched, so one press can arrive here several
      // times.
      if (AlreadyHandled(watched, event)) return false;
      auto *me = static_cast<QMouseEvent *>(event);
      // The position is relative to the watched widget, which may be an inner one, while handlers
      // expect it relative to the control. With a viewport 2 pixels inside its frame, (10, 10)
      // becomes (12, 12).
      QPoint p = widget ? w->mapTo(widget->window(), me->position().toPoint()) : QPoint();
      if (widget) p = widget->mapFrom(widget->window(), p);
      TMouseButton b = me->button() == Qt::RightButton ? mbRight : me->button() == Qt::MiddleButton ? mbMiddle : mbLeft;
      TShiftState shift = ShiftFrom(me->modifiers(), me->buttons());
      // The OnDblClick handler may destroy the control and this bridge with it; the pointer then
      // turns null and the MouseDown that follows is skipped.
      QPointer<QObject> alive(this);
      if (event->type() == QEvent::MouseButtonPress) {
        if (me->button() == Qt::LeftButton) shift << ssLeft;
        c->MouseDown(b, shift, p.x(), p.y());
      } else if (event->type() == QEvent::MouseButtonDblClick) {
        c->DblClick();
        // ssDouble tells MouseDown not to arm a click, so the release that ends a double click
        // does not call Click as well.
        if (alive) c->MouseDown(b, shift << ssDouble, p.x(), p.y());
      } else if (event->type() == QEvent::MouseButtonRelease) {
        c->MouseUp(b, shift, p.x(), p.y());
      } else {
        c->MouseMove(shift, p.x(), p.y());
      }
      return false;
    }
    case QEvent::ContextMenu: {
      if (AlreadyHandled(watched, event)) return false;
      auto *ce = static_cast<QContextMenuEvent *>(event);
      QPoint p = widget ? widget->mapFromGlobal(ce->globalPos()) : ce->pos();
      // True, and so consumed, just when a menu was shown; otherwise Qt carries on with the event.
      return c->DoContextPopup(p.x(), p.y());
    }
    case QEvent::KeyPress: {
      if (AlreadyHandled(watched, event)) return false;
      auto *wc = dynamic_cast<TWinControl *>(c);
      if (!wc) return false;
      auto *ke = static_cast<QKeyEvent *>(event);
      // Key down comes before the character, so a handler that sets the key to 0 also suppresses
      // the key press.
      if (DeliverKeyDown(wc, ke)) return true;
      QString t = ke->text();
      // KeyPress takes a single char, so longer text and characters from 256 up go straight to the
      // widget. Zero is left out because it is the mark for a cancelled key.
      if (t.size() == 1 && t[0].unicode() < 256 && t[0].unicode() != 0) {
        char ch = static_cast<char>(t[0].unicode());
        if (DeliverChar(wc, ch)) return true;
      }
      return false;
    }
    case QEvent::KeyRelease: {
      if (AlreadyHandled(watched, event)) return false;
      auto *wc = dynamic_cast<TWinControl *>(c);
      if (!wc) return false;
      return DeliverKeyUp(wc, static_cast<QKeyEvent *>(event));
    }
    case QEvent::Move:
      // Limited to windows, which the user can drag; a child's position is set from its control.
      if (w == widget && w->isWindow()) c->WidgetMoved(w->geometry().x(), w->geometry().y());
      return false;
    case QEvent::Enter:
      // Inner watched widgets also send Enter and Leave; ignoring them avoids extra enter and
      // leave calls while the mouse moves within one control.
      if (w == widget) c->MouseEnter();
      return false;
    case QEvent::Leave:
      if (w == widget) c->MouseLeave();
      return false;
    case QEvent::FocusIn:
      if (w == widget)
        if (auto *wc = dynamic_cast<TWinControl *>(c)) wc->DoEnter();
      return false;
    case QEvent::FocusOut:
      if (w == widget)
        if (auto *wc = dynamic_cast<TWinControl *>(c)) wc->DoExit();
      return false;
    case QEvent::Resize:
      if (w == widget && w->isWindow()) {
        auto *re = static_cast<QResizeEvent *>(event);
        c->WidgetResized(re->size().width(), re->size().height());
      }
      return false;
    default:
      return false;
  }
}

void PaintWidget::paintEvent(QPaintEvent *) {
  if (paint) paint(this);
}

namespace {
// While a window's widgets are made one after another, their stacking is put right once at
// the end instead of after each.
int makingTree = 0;
}  // namespace

// Creates the bridge on first use and returns the same one afterwards.
ControlBridge *ControlBridge::Need(TControl *c) {
  if (!c->bridge_) c->bridge_ = std::make_unique<ControlBridge>(c);
  return c->bridge_.get();
}

// Ties a finished widget to its control and brings it up to date: until now the setters had no
// widget to write to, so visibility, bounds, font, colour and hint are all applied here.
void ControlBridge::Adopt(TControl *c, QWidget *w) {
  ControlBridge *bridge = Need(c);
  bridge->widget = w;
  // Stays true if Qt later destroys the widget, so Make then returns null instead of building a
  // second one.
  bridge->made = true;
  bridge->make = nullptr;
  c->Settled();  // a size that waited for the font is measured before the widget is placed
  SetControlOf(w, c);
  // Windows reports every mouse move, pressed or not.
  w->setMouseTracking(true);
  bridge->Watch(w);
  // Qt frees a widget with its parent widget; the control then has none.
  QObject::connect(w, &QObject::destroyed, bridge, [bridge] { bridge->widget = nullptr; });
  bool form = dynamic_cast<TCustomForm *>(c) != nullptr;
  // A widget made before the parent is set stays hidden until it has one.
  if (!c->parent_ && !form) w->setVisible(false);
  if (c->parent_) {
    // Making a child makes its parent's widget first, and so on up the chain. Qt hides a widget
    // when its parent changes, which is why visibility is set afterwards.
    w->setParent(Make(c->parent_));
    w->setVisible(c->visible_);
  }
  w->setEnabled(c->enabled_);
  if (c->cursor_ != crDefault) w->setCursor(QtCursor(c->cursor_));
  // Without a call to SetTabStop the widget keeps the focus policy Qt gave it.
  if (auto *wc = dynamic_cast<TWinControl *>(c); wc && bridge->tabStopSet)
    w->setFocusPolicy(wc->TabStop() ? Qt::StrongFocus : Qt::ClickFocus);
  c->BoundsChanged();
  c->ApplyFont();
  c->ApplyColor();
  c->ApplyHint();
}

// Builds this control's widget and those of its parents, but not its children's; MakeTree does
// that. Null when no maker is registered.
QWidget *ControlBridge::Make(TControl *c) {
  ControlBridge *b = Of(c);
  if (!b) return nullptr;
  if (b->made) return b->widget;
  if (!b->make) return nullptr;
  // Taken out before it runs, so a nested Make for the same control finds no maker and cannot
  // build a second widget.
  std::function<QWidget *()> make = std::move(b->make);
  b->make = nullptr;
  Adopt(c, make());
  // These run after Adopt, when the control can already find its widget. The list is moved out
  // first so that it stays fixed while the functions run.
  std::vector<std::function<void(QWidget *)>> setup = std::move(b->setup);
  b->setup.clear();
  for (auto &f : setup)
    if (b->widget) f(b->widget);
  if (c->parent_ && !makingTree) c->parent_->Restack();
  return b->widget;
}

void ControlBridge::MakeTree(TControl *c) {
  if (Live(c)) return;
  ++makingTree;
  Make(c);
  if (auto *wc = dynamic_cast<TWinControl *>(c)) {
    Need(c)->live = true;
    // A copy, because making a widget can run handlers, such as OnResize, that change the child
    // list.
    std::vector<TControl *> children;
    for (int i = 0; i < wc->ControlCount(); ++i) children.push_back(wc->Controls(i));
    for (TControl *child : children) MakeTree(child);
    wc->Restack();
  }
  // The counter covers the nested calls, so just the outermost one restacks the parent's children.
  --makingTree;
  if (c->parent_ && !makingTree) c->parent_->Restack();
}

}  // namespace Vcl::detail

using namespace Vcl::detail;
using namespace vcl::qt;

namespace vcl::qt {

// Makes the control's whole tree when needed; MadeWidgetOf merely looks and may return null. The
// setters use the latter, so setting a property does not force a widget into being.
QWidget *WidgetOf(const TControl *c) {
  if (!c) return nullptr;
  ControlBridge::MakeTree(const_cast<TControl *>(c));
  return MadeWidgetOf(c);
}

QWidget *MadeWidgetOf(const TControl *c) {
  ControlBridge *b = ControlBridge::Of(c);
  return b ? b->widget : nullptr;
}

// Until the widget exists a later maker replaces an earlier one, which lets a derived constructor
// override its base. Once it has been made the call does nothing.
void SetWidgetMaker(TControl *c, std::function<QWidget *()> make) {
  ControlBridge *b = ControlBridge::Need(c);
  if (b->made) return;
  b->make = std::move(make);
}

// Runs the function at once if the widget exists, otherwise keeps it for Make, so callers need not
// know which case holds.
void OnWidgetMade(TControl *c, std::function<void(QWidget *)> setup) {
  ControlBridge *b = ControlBridge::Need(c);
  if (b->made) {
    if (b->widget) setup(b->widget);
    return;
  }
  b->setup.push_back(std::move(setup));
}

void SetWidget(TControl *c, QWidget *w) { ControlBridge::Adopt(c, w); }

// For inner widgets such as viewports. Without a bridge the widget is not watched, so the control
// needs its widget or maker set first.
void WatchInput(TControl *c, QWidget *w) {
  w->setMouseTracking(true);
  if (ControlBridge *b = ControlBridge::Of(c)) b->Watch(w);
}

}  // namespace vcl::qt

// ---------------------------------------------------------------- TControl

TControl::TControl(TComponent *AOwner) : TComponent(AOwner), font_((Vcl::ConnectDisplay(), std::make_unique<TFont>())) {
  font_->OnChange = [this](TObject *) {
    // A font changed directly stops following the parent's. ParentFontChanged raises the flag
    // around its own change so that it does not cut that link.
    if (!applyingParentFont_) parentFont_ = false;
    ApplyFont();
    FontChanged();
  };
}

TControl::~TControl() {
  if (auto *wc = dynamic_cast<TWinControl *>(this))
    if (TCustomForm *f = GetParentForm(); f && f != this) f->ForgetControl(wc);
  // Leaves the parent's list first, so the parent cannot reach this control while it goes away.
  if (parent_) parent_->RemoveControl(this);
  parent_ = nullptr;
  if (QWidget *w = MadeWidgetOf(this)) {
    // Cleared before the delete, so code that runs meanwhile finds no widget through MadeWidgetOf.
    bridge_->widget = nullptr;
    w->blockSignals(true);  // what a widget says while it goes reaches no handler
    delete w;
  }
}

void TControl::SetParent(TWinControl *AParent) {
  if (AParent == parent_) return;
  if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  // The old parent drops the control before the new one lists it, so it is in one child list at a
  // time.
  if (parent_) parent_->RemoveControl(this);
  parent_ = AParent;
  if (parent_) parent_->InsertControl(this);
  bool form = dynamic_cast<TCustomForm *>(this) != nullptr;
  if (QWidget *w = MadeWidgetOf(this); w && !form) {
    w->setParent(parent_ ? ControlBridge::Make(parent_) : nullptr);
    BoundsChanged();
    // Qt hides a widget on a change of parent, so it is shown again here. Without a parent it
    // stays hidden, as it would otherwise open as a window of its own.
    w->setVisible(parent_ ? visible_ : false);
  }
  if (parent_) {
    parent_->Restack();
    if (parentFont_) ParentFontChanged();
    if (parentColor_) ParentColorChanged();
    ApplyHint();
    if (align_ != alNone) parent_->Realign();
    // Put into a window whose widgets are all made: this one's are made now, as it is.
    if (!form && !MadeWidgetOf(this) && ControlBridge::Live(parent_)) ControlBridge::MakeTree(this);
  }
}

// A form returns itself, so callers that want an enclosing form also test f != this.
TCustomForm *TControl::GetParentForm() const {
  const TControl *c = this;
  while (c) {
    if (auto *f = dynamic_cast<const TCustomForm *>(c)) return const_cast<TCustomForm *>(f);
    c = c->parent_;
  }
  return nullptr;
}

// Sizes below zero become 0, and unchanged bounds end the call without events. On a change the
// order is: own widget, the parent's layout, the children's layout, then OnResize, whose handler
// thus sees the children in place.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // An explicit size overrides a measurement still waiting for the widget.
  unsettled_ = false;
  AWidth = std::max(0, AWidth);
  AHeight = std::max(0, AHeight);
  bool moved = ALeft != left_ || ATop != top_;
  bool resized = AWidth != width_ || AHeight != height_;
  if (!moved && !resized) return;
  left_ = ALeft;
  top_ = ATop;
  width_ = AWidth;
  height_ = AHeight;
  BoundsChanged();
  // The parent sets inSetBounds_ while it places this control itself; a new layout is not asked
  // for then.
  if (align_ != alNone && parent_ && !inSetBounds_) parent_->Realign();
  if (resized) {
    if (auto *wc = dynamic_cast<TWinControl *>(this)) wc->Realign();
    Vcl::Guard([&] {
      if (OnResize) OnResize(this);
    });
  }
}

// True means the size was put off: Adopt calls Settled once there is a widget. False means a
// widget exists and the caller can measure now.
bool TControl::MeasureLater() {
  if (MadeWidgetOf(this)) return false;
  unsettled_ = true;
  return true;
}

void TControl::BoundsChanged() {
  // Child widgets take their geometry from here; a window's is not set in this method.
  if (QWidget *w = MadeWidgetOf(this); w && !w->isWindow()) w->setGeometry(left_, top_, width_, height_);
}

void TControl::WidgetResized(int w, int h) {
  // Only windows are resized from outside (a user dragging the frame).
  if (!dynamic_cast<TCustomForm *>(this)) return;
  // A size the control already has needs no work, which keeps a resize made by the code from
  // coming back as a new one.
  if (w == ClientWidth() && h == ClientHeight()) return;
  SetClientWidth(w);
  SetClientHeight(h);
}

void TControl::SetClientWidth(int v) { SetWidth(v); }
void TControl::SetClientHeight(int v) { SetHeight(v); }

// Makes the widget if it is missing, since Qt does the mapping; without one the point comes back
// unchanged.
TPoint TControl::ClientToScreen(const TPoint &p) const {
  QWidget *w = ControlBridge::Make(const_cast<TControl *>(this));
  if (!w) return p;
  QPoint g = w->mapToGlobal(QPoint(p.X, p.Y));
  return TPoint{g.x(), g.y()};
}

TPoint TControl::ScreenToClient(const TPoint &p) const {
  QWidget *w = ControlBridge::Make(const_cast<TControl *>(this));
  if (!w) return p;
  QPoint l = w->mapFromGlobal(QPoint(p.X, p.Y));
  return TPoint{l.x(), l.y()};
}

void TControl::SetAlign(TAlign a) {
  if (a == align_) return;
  align_ = a;
  if (parent_) parent_->Realign();
}

void TControl::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  VisibleChanged();
  // Hidden controls take no part in alignment, so showing or hiding one gives its space to the
  // others or takes it back.
  if (parent_ && align_ != alNone) parent_->Realign();
}

// A control without a parent stays hidden even when visible_ is set, because Qt would show it as a
// separate window.
void TControl::VisibleChanged() {
  if (QWidget *w = MadeWidgetOf(this); w && parent_) w->setVisible(visible_);
}

// True when this control and its parents are all marked visible up to a form whose window is on
// screen. Without a form at the top it is false.
bool TControl::Showing() const {
  if (!visible_) return false;
  if (dynamic_cast<const TCustomForm *>(this)) {
    QWidget *w = MadeWidgetOf(this);
    return w && w->isVisible();
  }
  return parent_ && parent_->Showing();
}

void TControl::SetEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  if (QWidget *w = MadeWidgetOf(this)) w->setEnabled(e);
}

void TControl::SetHint(const String &h) {
  hint_ = h;
  ApplyHint();
}

// While it follows the parent, the answer comes from the nearest ancestor that has its own
// setting.
bool TControl::ShowHint() const {
  if (parentShowHint_ && parent_) return parent_->ShowHint();
  return showHint_;
}

void TControl::SetShowHint(bool s) {
  showHint_ = s;
  parentShowHint_ = false;
  ApplyHint();
}

void TControl::SetParentShowHint(bool p) {
  parentShowHint_ = p;
  ApplyHint();
}

void TControl::ApplyHint() {
  QWidget *w = MadeWidgetOf(this);
  if (!w) return;
  // "short|long": the tip shows the short part; a CR LF in it breaks the line.
  QString shortHint = ToQ(hint_.substr(0, hint_.find('|')));
  shortHint.replace("\r\n", "\n");
  // With "Open|Opens a file" the tip reads "Open"; without a bar the whole hint is used. An empty
  // text switches the tip off.
  w->setToolTip(ShowHint() ? shortHint : QString());
  // Children that follow this control's setting get their tips recomputed, down through all
  // levels.
  if (auto *wc = dynamic_cast<TWinControl *>(this))
    for (int i = 0; i < wc->ControlCount(); ++i)
      if (wc->Controls(i)->ParentShowHint()) wc->Controls(i)->ApplyHint();
}

void TControl::SetColor(TColor c) {
  // Setting a colour ends following the parent, even when the value happens to be the same.
  parentColor_ = false;
  if (c == color_) return;
  color_ = c;
  ApplyColor();
  ColorChanged();
  if (auto *wc = dynamic_cast<TWinControl *>(this)) wc->ChildColorChanged();
}

void TControl::SetParentColor(bool p) {
  parentColor_ = p;
  if (p) ParentColorChanged();
}

void TControl::ParentColorChanged() {
  if (!parent_ || !parentColor_) return;
  // Assigned directly instead of through SetColor, which would clear parentColor_ and break the
  // link.
  color_ = parent_->Color();
  ApplyColor();
  ColorChanged();
  if (auto *wc = dynamic_cast<TWinControl *>(this)) wc->ChildColorChanged();
}

void TControl::SetFont(TFont *f) {
  if (f) font_->Assign(f);
}

void TControl::SetParentFont(bool p) {
  parentFont_ = p;
  if (p) ParentFontChanged();
}

void TControl::ParentFontChanged() {
  if (!parent_ || !parentFont_) return;
  applyingParentFont_ = true;
  font_->Assign(parent_->Font());
  applyingParentFont_ = false;
}

// Passes the change down; each child that follows its parent's font takes it over and repeats this
// for its own children.
void TControl::FontChanged() {
  if (auto *wc = dynamic_cast<TWinControl *>(this)) wc->ChildFontChanged();
}

void TControl::ApplyFont() {
  QWidget *w = MadeWidgetOf(this);
  if (!w) return;
  w->setFont(ToQFont(*font_));
  QPalette pal = w->palette();
  QColor fc = ToQColor(font_->Color());
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    pal.setColor(QPalette::Active, role, fc);
    pal.setColor(QPalette::Inactive, role, fc);
    // A disabled control shows its text greyed, whatever its font colour.
    pal.setColor(QPalette::Disabled, role, ToQColor(clGrayText));
  }
  w->setPalette(pal);
  w->update();
}

void TControl::ApplyColor() {
  QWidget *w = MadeWidgetOf(this);
  if (!w) return;
  QPalette pal = w->palette();
  QColor c = ToQColor(color_);
  pal.setColor(QPalette::Window, c);
  // Base is the background Qt uses in entry fields and lists. Controls whose colour does not fill
  // that box keep the window colour there.
  pal.setColor(QPalette::Base, ColorFillsItsBox() ? c : ToQColor(clWindow));
  pal.setColor(QPalette::Button, c);
  w->setPalette(pal);
  w->setAutoFillBackground(FillsBackground());
  w->update();
}

void TControl::ColorChanged() {}

void TControl::SetText(const String &t) {
  if (t == GetText()) return;
  text_ = t;
  TextChanged();
}

void TControl::SetCursor(TCursor c) {
  cursor_ = c;
  if (QWidget *w = MadeWidgetOf(this)) {
    if (c == crDefault)
      w->unsetCursor();
    else
      w->setCursor(QtCursor(c));
  }
}

void TControl::SetPopupMenu(TPopupMenu *m) { popupMenu_ = m; }

void TControl::Repaint() {
  if (QWidget *w = MadeWidgetOf(this)) w->repaint();
}

// Asks for a paint later, and Qt may merge several requests; Repaint and Update paint at once.
void TControl::Invalidate() {
  if (QWidget *w = MadeWidgetOf(this)) w->update();
}

void TControl::Update() {
  if (QWidget *w = MadeWidgetOf(this)) w->repaint();
}

// The end of controls_ is the front. TabOrder counts through the same list, so moving a windowed
// control here changes its tab position too.
void TControl::BringToFront() {
  if (parent_) {
    auto &v = parent_->controls_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    v.push_back(this);
    parent_->Restack();
  } else if (QWidget *w = MadeWidgetOf(this)) {
    w->raise();
  }
}

void TControl::SendToBack() {
  if (parent_) {
    auto &v = parent_->controls_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    v.insert(v.begin(), this);
    parent_->Restack();
  } else if (QWidget *w = MadeWidgetOf(this)) {
    w->lower();
  }
}

void TControl::Click() {
  Vcl::Guard([&] {
    if (OnClick) OnClick(this);
  });
}

void TControl::DblClick() {
  // The release after a double click must not count as another click.
  leftPressed_ = false;
  Vcl::Guard([&] {
    if (OnDblClick) OnDblClick(this);
  });
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && !Shift.Contains(ssDouble)) leftPressed_ = true;
  Vcl::Guard([&] {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
  });
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  Vcl::Guard([&] {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
  });
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && leftPressed_) {
    leftPressed_ = false;
    // A click needs the press and the release on the same control, with the release inside its
    // bounds: at width 75, X = 74 counts and 75 does not. Click runs before OnMouseUp.
    if (ClickOnMouseUp() && X >= 0 && Y >= 0 && X < width_ && Y < height_) Click();
  }
  Vcl::Guard([&] {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
  });
}

bool TControl::EnabledWithParents() const {
  for (const TControl *c = this; c; c = c->parent_)
    if (!c->enabled_) return false;
  return true;
}

// Uses the nearest menu on the way up; if that one has AutoPopup off, the search does not go on.
// True when a menu was popped up.
bool TControl::DoContextPopup(int X, int Y) {
  if (!EnabledWithParents()) return false;
  const TControl *c = this;
  TPopupMenu *menu = nullptr;
  // A control without a menu of its own uses its parent's, as Windows passes the message up.
  while (c && !menu) {
    menu = c->popupMenu_;
    c = c->parent_;
  }
  if (!menu || !menu->AutoPopup()) return false;
  // The menu learns which control was clicked, even if it belongs to a parent.
  menu->SetPopupComponent(this);
  TPoint p = ClientToScreen(TPoint{X, Y});
  menu->Popup(p.X, p.Y);
  return true;
}

// ---------------------------------------------------------------- TWinControl

TWinControl::TWinControl(TComponent *AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  // A window on its way out (and what it owns) hears of no more input: the widgets that lose
  // their focus or their parent now would otherwise run handlers of a half-destroyed form.
  Destroying();
  // The children outlive this window: their widgets leave it before Qt would free them with it.
  for (TControl *c : controls_) {
    c->parent_ = nullptr;
    if (QWidget *w = MadeWidgetOf(c)) {
      w->blockSignals(true);
      w->hide();
      w->setParent(nullptr);
      w->blockSignals(false);
    }
  }
  controls_.clear();
  if (handle_) w9x::UnregisterTopLevelWindow(handle_);
}

TControl *TWinControl::Controls(int i) const {
  if (i < 0 || i >= ControlCount()) throw EListError(vcl::texts::SListIndexError, {i});
  return controls_[static_cast<size_t>(i)];
}

void TWinControl::InsertControl(TControl *c) { controls_.push_back(c); }

// Raises the painted controls in list order first and the windowed ones after them, so windowed
// controls lie on top. The list Button1, Label1, Edit1 is raised as Label1, Button1, Edit1.
void TWinControl::Restack() {
  for (bool windowed : {false, true})
    for (TControl *c : controls_)
      if (QWidget *w = MadeWidgetOf(c); w && (dynamic_cast<TWinControl *>(c) != nullptr) == windowed) w->raise();
}

// Just edits the list; the child's parent_ is set by the caller.
void TWinControl::RemoveControl(TControl *c) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
}

void TWinControl::ChildFontChanged() {
  // Works on a copy, because a child's change may run code that alters controls_.
  for (TControl *c : std::vector<TControl *>(controls_))
    if (c->ParentFont()) c->ParentFontChanged();
}

void TWinControl::ChildColorChanged() {
  for (TControl *c : std::vector<TControl *>(controls_))
    if (c->ParentColor()) c->ParentColorChanged();
}

// The handle is registered on first use and dropped in the destructor.
HWND TWinControl::Handle() {
  if (!handle_) CreateHandle();
  return handle_;
}

void TWinControl::CreateHandle() {
  // Child windows are entered in the machine's table too, so a handle given to another
  // program (a screen saver's preview parent) names this window; they carry no title.
  handle_ = w9x::RegisterTopLevelWindow(ClassName(), "", nullptr);
  // On X11 the window gets a native window of its own, so such a program can draw inside it.
  if (handle_ && QGuiApplication::platformName() == QLatin1String("xcb"))
    if (QWidget *w = ControlBridge::Make(this)) w9x::SetNativeWindowId(handle_, static_cast<std::uint64_t>(w->winId()));
}

// Counts windowed siblings ahead of this one, skipping painted ones: in Label, Edit, Button the
// button has order 1. It is -1 without a parent.
int TWinControl::TabOrder() const {
  if (!Parent()) return -1;
  int order = 0;
  for (int i = 0; i < Parent()->ControlCount(); ++i) {
    TControl *c = Parent()->Controls(i);
    if (c == this) return order;
    if (dynamic_cast<TWinControl *>(c)) ++order;
  }
  return -1;
}

// Moves this control in the child list to just before the windowed sibling now at that order. With
// A, painted L, B, C, moving C to 1 removes it, counts A as 0, stops at B and gives A, L, C, B. An
// order past the last one puts it at the end.
void TWinControl::SetTabOrder(int order) {
  TWinControl *p = Parent();
  if (!p) return;
  auto &v = p->controls_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  int seen = 0;
  auto it = v.begin();
  for (; it != v.end(); ++it) {
    if (dynamic_cast<TWinControl *>(*it)) {
      if (seen == order) break;
      ++seen;
    }
  }
  v.insert(it, this);
  // Qt's focus chain follows the order of the windowed children.
  QWidget *prev = nullptr;
  for (TControl *c : v)
    if (QWidget *w = dynamic_cast<TWinControl *>(c) ? MadeWidgetOf(c) : nullptr) {
      if (prev) QWidget::setTabOrder(prev, w);
      prev = w;
    }
}

void TWinControl::SetTabStop(bool t) {
  tabStop_ = t;
  // Marks the choice as made, so Adopt sets the focus policy when the widget appears later.
  // ClickFocus still lets the mouse give focus to a control that Tab skips.
  ControlBridge::Need(this)->tabStopSet = true;
  if (QWidget *w = MadeWidgetOf(this)) w->setFocusPolicy(t ? Qt::StrongFocus : Qt::ClickFocus);
}

// Every ancestor counts, the form included, so a control in a hidden form cannot take the focus.
bool TWinControl::CanFocus() const {
  for (const TControl *c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

void TWinControl::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  // The form is told before Qt moves the focus, so the active control is known even while no
  // window of the program has the focus.
  if (TCustomForm *f = GetParentForm(); f && f != this) f->SetActiveControl(this);
  if (QWidget *w = ControlBridge::Make(this)) w->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const {
  QWidget *w = MadeWidgetOf(this);
  QWidget *fw = QApplication::focusWidget();
  // The focus may sit in an inner widget, so a focused descendant counts as well. When Qt reports
  // no focus widget, the form's active control decides.
  if (fw) return w && (fw == w || w->isAncestorOf(fw));
  TCustomForm *f = GetParentForm();
  return f && f != this && f->ActiveControl() == this;
}

// The handler gets the key by reference and sets it to 0 to consume it; false then tells the
// caller to stop. KeyUp and KeyPress keep the same rule.
bool TWinControl::KeyDown(Word &Key, TShiftState Shift) {
  Vcl::Guard([&] {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
  });
  return Key != 0;
}

bool TWinControl::KeyUp(Word &Key, TShiftState Shift) {
  Vcl::Guard([&] {
    if (OnKeyUp) OnKeyUp(this, Key, Shift);
  });
  return Key != 0;
}

bool TWinControl::KeyPress(char &Key) {
  Vcl::Guard([&] {
    if (OnKeyPress) OnKeyPress(this, Key);
  });
  return Key != 0;
}

void TWinControl::DoEnter() {
  if (TCustomForm *f = GetParentForm(); f && f != this) f->SetActiveControl(this);
  Vcl::Guard([&] {
    if (OnEnter) OnEnter(this);
  });
}

void TWinControl::DoExit() {
  Vcl::Guard([&] {
    if (OnExit) OnExit(this);
  });
}

TRect TWinControl::AlignRect() const { return ClientRect(); }

// Places the aligned, visible children one after another in what is left of the client area. In
// 200 by 100, a top control 20 high takes the full width, a left one 50 wide then gets 50 by 80
// below it, and a client one the remaining 150 by 80.
void TWinControl::Realign() {
  if (aligning_) return;
  // The client area is only measured when something is aligned in it.
  if (std::none_of(controls_.begin(), controls_.end(), [](TControl *c) { return c->Align() != alNone; })) return;
  // Placing a child can set off another layout of this parent; the flag turns that nested call
  // away.
  aligning_ = true;
  TRect r = AlignRect();
  auto place = [&](TAlign kind) {
    std::vector<TControl *> list;
    for (TControl *c : controls_)
      if (c->Align() == kind && c->Visible()) list.push_back(c);
    // Controls nearest the edge come first, judged by their present position, so moving one past
    // another swaps them. The sort is stable, so equal positions keep the child list's order.
    std::stable_sort(list.begin(), list.end(), [kind](TControl *a, TControl *b) {
      switch (kind) {
        case alTop: return a->Top() < b->Top();
        case alBottom: return a->Top() + a->Height() > b->Top() + b->Height();
        case alLeft: return a->Left() < b->Left();
        case alRight: return a->Left() + a->Width() > b->Left() + b->Width();
        default: return false;
      }
    });
    for (TControl *c : list) {
      c->inSetBounds_ = true;
      switch (kind) {
        case alTop:
          c->SetBounds(r.Left, r.Top, r.Width(), c->Height());
          // Uses the height after SetBounds, since the control may have settled on another one
          // than before.
          r.Top += c->Height();
          break;
        case alBottom:
          c->SetBounds(r.Left, r.Bottom - c->Height(), r.Width(), c->Height());
          r.Bottom -= c->Height();
          break;
        case alLeft:
          c->SetBounds(r.Left, r.Top, c->Width(), r.Height());
          r.Left += c->Width();
          break;
        case alRight:
          c->SetBounds(r.Right - c->Width(), r.Top, c->Width(), r.Height());
          r.Right -= c->Width();
          break;
        case alClient:
          // The rectangle is not reduced, so several client-aligned controls lie on top of each
          // other.
          c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
          break;
        default: break;
      }
      c->inSetBounds_ = false;
    }
  };
  // The order is part of the result: top and bottom get the full width, left and right share the
  // height between them, and client takes the rest.
  for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) place(a);
  aligning_ = false;
}

// ---------------------------------------------------------------- painted controls

namespace {
// The widget of a control that paints itself: its paint events run the control's Paint.
template <class C> QWidget *MakePaintWidget(C *control) {
  auto *w = new PaintWidget();
  w->paint = [control](QWidget *target) {
    TCanvas *canvas = control->Canvas();
    // Each paint starts from the control's font, so a font set on the canvas during one Paint does
    // not carry over to the next.
    canvas->Font()->Assign(control->Font());
    // The canvas draws on the widget between Attach and Detach, within the paint event, where Qt
    // permits painting on a widget.
    Attach(canvas, target);
    Vcl::Guard([&] { control->Paint(); });
    canvas->Detach();
  };
  return w;
}
}  // namespace

TGraphicControl::TGraphicControl(TComponent *AOwner) : TControl(AOwner) {
  // The maker runs later, after construction, so its paint callback reaches the Paint of the
  // derived class.
  SetWidgetMaker(this, [this] { return MakePaintWidget(this); });
}

TCanvas *TGraphicControl::Canvas() const {
  // Created on first use, so a control that is not painted needs no canvas; the same one is
  // returned from then on.
  if (!canvas_) canvas_ = std::make_unique<TCanvas>();
  return canvas_.get();
}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::Paint() {}

TCustomControl::TCustomControl(TComponent *AOwner) : TWinControl(AOwner) {
  SetWidgetMaker(this, [this] { return MakePaintWidget(this); });
}

TCanvas *TCustomControl::Canvas() const {
  if (!canvas_) canvas_ = std::make_unique<TCanvas>();
  return canvas_.get();
}

TCustomControl::~TCustomControl() = default;

void TCustomControl::Paint() {}
