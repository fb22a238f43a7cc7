/*
 * Keeps menu entries as a tree of items and turns that tree into a Qt menu whenever a popup is
 * shown. The popup owns a root item that points back to it, so an item finds its menu by climbing
 * its parents. Popup first lets OnPopup change the items, then BuildMenu makes Qt actions from
 * them, or DrawnItem widgets for an owner-drawn menu; both end in TMenuItem::Click. MeasureItem
 * and DrawItem give the owner-drawn entries their size and look, and MenuItemRects lays out the
 * same menu without showing it.
 */
#include "vcl/Menus.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidgetAction>
#include <algorithm>
#include <cctype>

#include "Controls_p.h"
#include "vcl/Testing.h"

using namespace Vcl::detail;
using namespace vcl::qt;

// ---------------------------------------------------------------- TMenuItem

TMenuItem::TMenuItem(TComponent *AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
  // Leaves the parent's list first, so that no pointer to a destroyed item stays behind there.
  if (parent_) parent_->Remove(this);
  // Sub-items without an owner belong to their parent item.
  for (TMenuItem *i : std::vector<TMenuItem *>(items_)) {
    // Cleared before the delete: otherwise the sub-item's destructor would call Remove on this
    // half-destroyed item. The loop runs over a copy of the list.
    i->parent_ = nullptr;
    if (!i->Owner()) delete i;
  }
  items_.clear();
}

void TMenuItem::Add(TMenuItem *item) { Insert(Count(), item); }

// A null item is ignored. The index may equal Count(), which appends. An item sits under one
// parent at a time, so it must be removed from the old one before it is inserted elsewhere.
void TMenuItem::Insert(int index, TMenuItem *item) {
  if (!item) return;
  if (item->parent_) throw EMenuError("Menu inserted twice");
  if (index < 0 || index > Count()) throw EMenuError(vcl::texts::SListIndexError, {index});
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
}

// Unlinks the item without freeing it. From here on the caller answers for an item that has no
// owner, unlike in Clear, which deletes those.
void TMenuItem::Delete(int index) {
  if (index < 0 || index >= Count()) throw EMenuError(vcl::texts::SListIndexError, {index});
  items_[static_cast<size_t>(index)]->parent_ = nullptr;
  items_.erase(items_.begin() + index);
}

// An item that is not a direct child is ignored without an error.
void TMenuItem::Remove(TMenuItem *item) {
  int i = IndexOf(item);
  if (i >= 0) Delete(i);
}

void TMenuItem::Clear() {
  // Iterates over a copy because Remove shrinks items_. By the time an item is deleted its parent_
  // is null, so its destructor does not come back here.
  for (TMenuItem *i : std::vector<TMenuItem *>(items_)) {
    Remove(i);
    if (!i->Owner()) delete i;
  }
}

TMenuItem *TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count()) throw EMenuError(vcl::texts::SListIndexError, {index});
  return items_[static_cast<size_t>(index)];
}

int TMenuItem::IndexOf(const TMenuItem *item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Climbs to the topmost item, since menu_ is set on the root that the TPopupMenu constructor makes
// and not on the entries below it.
TPopupMenu *TMenuItem::GetParentMenu() const {
  const TMenuItem *i = this;
  while (i->parent_) i = i->parent_;
  return i->menu_;
}

void TMenuItem::Click() {
  if (!enabled_) return;
  Vcl::Guard([&] {
    if (OnClick) OnClick(this);
  });
}

char GetHotkey(const String &Caption) {
  // Testing i + 1 against the size keeps an empty caption out of the loop and ignores an '&' at
  // the very end.
  for (size_t i = 0; i + 1 < Caption.size(); ++i) {
    if (Caption[i] != '&') continue;
    // A doubled '&' stands for a literal one and both are skipped: "Save && E&xit" gives 'X'.
    // Without a marker the result is 0.
    if (Caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(Caption[i + 1])));
  }
  return 0;
}

String StripHotkey(const String &Caption) { return FromQ(StripAccelerators(Caption)); }

// ---------------------------------------------------------------- TPopupMenu

namespace {

// An owner-drawn entry: the menu paints it through its DrawItem.
class DrawnItem : public QWidget {
 public:
  DrawnItem(TPopupMenu *menu, TMenuItem *item, int top, int w, int h, QMenu *qmenu)
      : menu_(menu), item_(item), top_(top), qmenu_(qmenu) {
    setFixedSize(w, h);
    setMouseTracking(true);
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    // The canvas is bound to this widget for one paint only. The rectangle passed on starts at 0,
    // 0 of the entry, not of the menu.
    TCanvas canvas;
    Attach(&canvas, this);
    Vcl::Guard([&] { menu_->DrawItem(item_, &canvas, Rect(0, 0, width(), height()), hover_); });
    canvas.Detach();
  }
  void enterEvent(QEnterEvent *) override {
    // hover_ reaches DrawItem as its Selected argument, so entering and leaving have to ask for a
    // repaint.
    hover_ = true;
    update();
  }
  void leaveEvent(QEvent *) override {
    hover_ = false;
    update();
  }
  void mouseReleaseEvent(QMouseEvent *) override {
    // A release on a line or a disabled entry neither closes the menu nor clicks.
    if (item_->IsLine() || !item_->Enabled()) return;
    // Taken into a local so that the click after close() needs nothing from this widget.
    TMenuItem *chosen = item_;
    qmenu_->close();
    chosen->Click();
  }

 private:
  TPopupMenu *menu_;
  TMenuItem *item_;
  int top_;
  QMenu *qmenu_;
  bool hover_ = false;
};

// Adds root's visible items to q and calls itself for sub-items. The tests run in order:
// invisible, owner-drawn, line, submenu, plain entry.
void BuildMenu(TPopupMenu *menu, TMenuItem *root, QMenu *q) {
  int top = 0;
  TCanvas measure;
  // An owner-drawn menu is one rectangle as wide as its widest item: every item is drawn
  // across the whole width, as Windows hands each item the menu's full width.
  int menuWidth = 0;
  if (menu->OwnerDraw())
    for (int i = 0; i < root->Count(); ++i)
      if (root->Items(i)->Visible()) {
        int w = 0, h = 0;
        menu->MeasureItem(root->Items(i), &measure, w, h);
        // Entries measured at 60 and 140 are both made 140 wide, which is why this pass must
        // finish before the first widget is created.
        menuWidth = std::max(menuWidth, w);
      }
  for (int i = 0; i < root->Count(); ++i) {
    TMenuItem *item = root->Items(i);
    if (!item->Visible()) continue;
    if (menu->OwnerDraw()) {
      int w = 0, h = 0;
      menu->MeasureItem(item, &measure, w, h);
      // The action belongs to q and takes over its default widget, so both go when the menu is
      // destroyed.
      auto *a = new QWidgetAction(q);
      a->setDefaultWidget(new DrawnItem(menu, item, top, menuWidth, h, q));
      a->setEnabled(item->Enabled() && !item->IsLine());
      q->addAction(a);
      top += h;
      continue;
    }
    if (item->IsLine()) {
      q->addSeparator();
      continue;
    }
    if (item->Count() > 0) {
      QMenu *sub = q->addMenu(ToQ(item->Caption()));
      sub->setEnabled(item->Enabled());
      BuildMenu(menu, item, sub);
      continue;
    }
    QAction *a = q->addAction(ToQ(item->Caption()));
    a->setEnabled(item->Enabled());
    // Checkable only while checked, so an unchecked entry shows no empty box. A click does not
    // change the item's own mark here; the next popup reads Checked again.
    a->setCheckable(item->Checked());
    a->setChecked(item->Checked());
    // The connection ends with the action, but it holds the bare item pointer, so the item has to
    // outlive the Qt menu.
    QObject::connect(a, &QAction::triggered, a, [item] { item->Click(); });
  }
}

}  // namespace

TPopupMenu::TPopupMenu(TComponent *AOwner) : TComponent(AOwner), items_(std::make_unique<TMenuItem>(nullptr)) {
  items_->menu_ = this;
}

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::DoPopup() {
  Vcl::Guard([&] {
    if (OnPopup) OnPopup(this);
  });
}

void TPopupMenu::Popup(int X, int Y) {
  popupPoint_ = TPoint{X, Y};
  // Comes before BuildMenu so that entries a handler adds, hides or disables appear in this very
  // popup.
  DoPopup();
  // Headless runs still get the popup point and the OnPopup event, but no menu that would wait for
  // a user.
  if (VclTest::Headless()) return;
  QMenu q;
  BuildMenu(this, items_.get(), &q);
  open_ = true;
  // Blocks until the menu closes; open_ is true for exactly that time.
  q.exec(QPoint(X, Y));
  open_ = false;
}

namespace VclTest {
std::vector<TRect> MenuItemRects(TPopupMenu *menu) {
  std::vector<TRect> out;
  if (!menu) return out;
  QMenu q;
  BuildMenu(menu, menu->Items(), &q);
  // Without a polish and a size the actions would have no final geometry to report.
  q.ensurePolished();
  q.adjustSize();
  for (QAction *a : q.actions()) {
    QRect r = q.actionGeometry(a);
    // An owner-drawn item paints where its widget lies, which may be less than its slot.
    if (auto *wa = qobject_cast<QWidgetAction *>(a); wa && wa->defaultWidget())
      r = QRect(wa->defaultWidget()->pos(), wa->defaultWidget()->size());
    // QRect's right and bottom are the last pixel inside, TRect's the first one outside: left 0
    // and width 140 give right() 139, hence 140.
    out.push_back(Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1));
  }
  return out;
}
}  // namespace VclTest

void TPopupMenu::MeasureItem(TMenuItem *Item, TCanvas *Canvas, int &Width, int &Height) {
  QFontMetrics fm(ToQFont(*Canvas->Font()));
  if (Item->IsLine()) {
    Width = 20;
    Height = 8;
    return;
  }
  Width = fm.horizontalAdvance(StripAccelerators(Item->Caption())) + 40;
  // At least 18 high: a font height of 15 gives 21, one of 10 gives 18 instead of 16.
  Height = std::max(18, fm.height() + 6);
}

void TPopupMenu::DrawItem(TMenuItem *Item, TCanvas *Canvas, const TRect &R, bool Selected) {
  QPainter *p = PainterOf(Canvas);
  if (!p) return;
  QRect r(R.Left, R.Top, R.Width(), R.Height());
  p->fillRect(r, ToQColor(Selected ? clHighlight : clMenu));
  if (Item->IsLine()) {
    p->setPen(ToQColor(clBtnShadow));
    p->drawLine(r.left() + 2, r.center().y(), r.right() - 2, r.center().y());
    return;
  }
  p->setFont(ToQFont(*Canvas->Font()));
  // Disabled is tested first, so a disabled entry keeps its gray text even on the highlighted
  // background.
  p->setPen(ToQColor(!Item->Enabled() ? clGrayText : Selected ? clHighlightText : clMenuText));
  // The text starts 20 pixels in and ends 4 before the right edge, which fits in the 40 that
  // MeasureItem adds to the text width.
  p->drawText(r.adjusted(20, 0, -4, 0), Qt::AlignVCenter | Qt::TextShowMnemonic, ToQ(Item->Caption()));
}

// Adds up the top level only, leaving out hidden items. Two entries of 21 and a line of 8 make 50.
int TPopupMenu::MenuHeight() {
  TCanvas measure;
  int total = 0;
  for (int i = 0; i < items_->Count(); ++i) {
    TMenuItem *item = items_->Items(i);
    if (!item->Visible()) continue;
    int w = 0, h = 0;
    MeasureItem(item, &measure, w, h);
    total += h;
  }
  return total;
}
