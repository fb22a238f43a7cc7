/*
 * Puts tree, list and progress controls on top of Qt widgets. The tree and list keep their own
 * node and item objects, and each of these points to a Qt row that mirrors its text. The tree view
 * builds its widget late: nodes, expansion and selection gather in the node objects first and are
 * replayed by the maker, so its methods test tree_. The list view and the progress bar build
 * theirs in the constructor. Selection changes in the tree, from the user or from code, meet in
 * ChangeSelection, and fromCode_ above zero marks Qt signals that the code itself caused.
 */
#include "vcl/ComCtrls.h"

#include <QHeaderView>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <algorithm>

#include "Controls_p.h"
#include "vcl/Testing.h"

using namespace Vcl::detail;
using namespace vcl::qt;

namespace {
[[noreturn]] void IndexError(int index) { throw EListError(vcl::texts::SListIndexError, {index}); }
// Item data role that holds the address of the TTreeNode behind a row. InsertAt writes it;
// GetNodeAt and the current-item handler read it back.
constexpr int kNodeRole = Qt::UserRole + 2;
}  // namespace

class TTreeNode::Row : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
};
class TTreeView::View : public QTreeWidget {};
class TListItem::Row : public QTreeWidgetItem {};
class TListView::View : public QTreeWidget {};
class TProgressBar::Bar : public QProgressBar {};

// ---------------------------------------------------------------- TTreeNode

void TTreeNode::SetText(const String &t) {
  text_ = t;
  if (item_) item_->setText(0, ToQ(t));
}

TTreeNode *TTreeNode::Item(int i) const {
  if (i < 0 || i >= Count()) IndexError(i);
  return children_[static_cast<size_t>(i)];
}

// Linear search among the siblings; -1 when the node is not in the list.
int TTreeNode::Index() const {
  const auto &sib = owner_->SiblingsOf(parent_);
  auto it = std::find(sib.begin(), sib.end(), this);
  return it == sib.end() ? -1 : static_cast<int>(it - sib.begin());
}

TTreeNode *TTreeNode::GetNextSibling() const {
  const auto &sib = owner_->SiblingsOf(parent_);
  int i = Index();
  // The test i >= 0 matters: with Index() at -1, i + 1 would be 0 and the first sibling would be
  // returned.
  return i >= 0 && i + 1 < static_cast<int>(sib.size()) ? sib[static_cast<size_t>(i + 1)] : nullptr;
}

TTreeNode *TTreeNode::GetPrevSibling() const {
  const auto &sib = owner_->SiblingsOf(parent_);
  int i = Index();
  return i > 0 ? sib[static_cast<size_t>(i - 1)] : nullptr;
}

// Next node in top-to-bottom order, collapsed ones included: the first child, else the next
// sibling of this node or of the nearest ancestor that has one. With roots A (children A1, A2) and
// B the walk is A, A1, A2, B, null; from A2 it climbs to A to find B.
TTreeNode *TTreeNode::GetNext() const {
  if (!children_.empty()) return children_.front();
  for (const TTreeNode *n = this; n; n = n->parent_)
    if (TTreeNode *s = n->GetNextSibling()) return s;
  return nullptr;
}

int TTreeNode::Level() const {
  int l = 0;
  for (TTreeNode *p = parent_; p; p = p->parent_) ++l;
  return l;
}

// Position in the GetNext walk, so nodes at every level count. It is the counterpart of
// TTreeNodes::Item.
int TTreeNode::AbsoluteIndex() const {
  int i = 0;
  for (TTreeNode *n = owner_->GetFirstNode(); n; n = n->GetNext(), ++i)
    if (n == this) return i;
  return -1;
}

bool TTreeNode::Expanded() const {
  // A row outside a widget cannot hold an expanded state in Qt, so the flag answers until the
  // widget exists; after that the row knows what the user opened or closed.
  if (!owner_->owner_->tree_) return item_ && expanded_;
  return item_ && item_->isExpanded();
}

void TTreeNode::SetExpanded(bool e) {
  if (!item_ || Expanded() == e) return;
  // Kept even when there is no widget, because the maker replays this flag once the rows are in
  // the tree.
  expanded_ = e;
  if (owner_->owner_->tree_) item_->setExpanded(e);
  TTreeView *tv = owner_->owner_;
  Vcl::Guard([&] {
    if (e && tv->OnExpanded) tv->OnExpanded(tv, this);
    if (!e && tv->OnCollapsed) tv->OnCollapsed(tv, this);
  });
}

void TTreeNode::Expand(bool Recurse) {
  SetExpanded(true);
  if (Recurse)
    for (TTreeNode *c : children_) c->Expand(true);
}

void TTreeNode::Collapse(bool Recurse) {
  SetExpanded(false);
  if (Recurse)
    for (TTreeNode *c : children_) c->Collapse(true);
}

bool TTreeNode::Selected() const { return owner_->owner_->Selected() == this; }

// Deselecting acts just when this node is the selected one, so clearing one node leaves another's
// selection alone.
void TTreeNode::SetSelected(bool s) {
  TTreeView *tv = owner_->owner_;
  if (s)
    tv->SetSelected(this);
  else if (tv->Selected() == this)
    tv->SetSelected(nullptr);
}

void TTreeNode::Delete() { owner_->Delete(this); }

// Each Delete takes the node out of children_, which is what ends the loop.
void TTreeNode::DeleteChildren() {
  while (!children_.empty()) owner_->Delete(children_.back());
}

TTreeView *TTreeNode::TreeView() const { return owner_->owner_; }

// ---------------------------------------------------------------- TTreeNodes

TTreeNodes::TTreeNodes(TTreeView *owner) : owner_(owner) {}

// Frees the nodes without going through NodeGone, so no OnChange is raised while the view is being
// destroyed.
TTreeNodes::~TTreeNodes() {
  for (TTreeNode *n : roots_) Free(n);
  roots_.clear();
}

// Deletes the subtree from the leaves up. It does not touch the Qt rows; Delete removes those
// before it comes here.
void TTreeNodes::Free(TTreeNode *node) {
  for (TTreeNode *c : node->children_) Free(c);
  node->children_.clear();
  delete node;
}

// All the add and insert methods end here. The index is clamped to the sibling list: with 3
// siblings, 9 becomes 3 (append) and -1 becomes 0.
TTreeNode *TTreeNodes::InsertAt(TTreeNode *parent, int index, const String &s, void *data) {
  auto &sib = SiblingsOf(parent);
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  auto *n = new TTreeNode(this, parent);
  n->text_ = s;
  n->data_ = data;
  n->item_ = new TTreeNode::Row(QStringList{ToQ(s)});
  n->item_->setData(0, kNodeRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(n)));
  // Qt may change its current item while rows are inserted; the raised counter keeps the handler
  // from taking that for a user's choice.
  ++owner_->fromCode_;
  // A child row hangs under its parent's row even before there is a widget. A root row waits in
  // its node until the maker adds it, and brings its whole subtree along.
  if (parent)
    parent->item_->insertChild(index, n->item_);
  else if (owner_->tree_)
    owner_->tree_->insertTopLevelItem(index, n->item_);
  --owner_->fromCode_;
  sib.insert(sib.begin() + index, n);
  return n;
}

TTreeNode *TTreeNodes::Add(TTreeNode *Sibling, const String &S) { return AddObject(Sibling, S, nullptr); }

// Sibling just names the level: the new node goes to the end of that level, not next to Sibling.
// Null means the root level.
TTreeNode *TTreeNodes::AddObject(TTreeNode *Sibling, const String &S, void *Ptr) {
  TTreeNode *parent = Sibling ? Sibling->parent_ : nullptr;
  return InsertAt(parent, static_cast<int>(SiblingsOf(parent).size()), S, Ptr);
}

TTreeNode *TTreeNodes::AddFirst(TTreeNode *Sibling, const String &S) {
  return InsertAt(Sibling ? Sibling->parent_ : nullptr, 0, S, nullptr);
}

TTreeNode *TTreeNodes::AddChild(TTreeNode *Parent, const String &S) { return AddChildObject(Parent, S, nullptr); }

TTreeNode *TTreeNodes::AddChildObject(TTreeNode *Parent, const String &S, void *Ptr) {
  return InsertAt(Parent, static_cast<int>(SiblingsOf(Parent).size()), S, Ptr);
}

TTreeNode *TTreeNodes::AddChildFirst(TTreeNode *Parent, const String &S) { return InsertAt(Parent, 0, S, nullptr); }

// The new node takes Sibling's index and pushes it one down; without a Sibling it is appended to
// the roots.
TTreeNode *TTreeNodes::Insert(TTreeNode *Sibling, const String &S) {
  if (!Sibling) return Add(nullptr, S);
  return InsertAt(Sibling->parent_, Sibling->Index(), S, nullptr);
}

// The order matters: first the view forgets the nodes while they are all still alive, since this
// may run OnChange; then the node leaves its sibling list, the row goes, and the memory is freed
// last.
void TTreeNodes::Delete(TTreeNode *Node) {
  if (!Node) return;
  std::function<void(TTreeNode *)> forget = [&](TTreeNode *n) {
    for (TTreeNode *c : n->children_) forget(c);
    owner_->NodeGone(n);
  };
  forget(Node);
  auto &sib = SiblingsOf(Node->parent_);
  sib.erase(std::remove(sib.begin(), sib.end(), Node), sib.end());
  ++owner_->fromCode_;
  // Deleting a row deletes its child rows too, and Qt may pick another current item meanwhile,
  // hence the counter around it.
  delete Node->item_;
  --owner_->fromCode_;
  // The child rows died with the top one, so the item pointers in the whole subtree are cleared
  // before anything can use them.
  std::function<void(TTreeNode *)> drop = [&](TTreeNode *n) {
    n->item_ = nullptr;
    for (TTreeNode *c : n->children_) drop(c);
  };
  drop(Node);
  Free(Node);
}

void TTreeNodes::Clear() {
  while (!roots_.empty()) Delete(roots_.back());
}

// Counts nodes at all levels by walking the tree, so the cost grows with its size.
int TTreeNodes::Count() const {
  int c = 0;
  for (TTreeNode *n = GetFirstNode(); n; n = n->GetNext()) ++c;
  return c;
}

// Walks from the first node on each call, so a loop over Item(i) starts again every time; GetNext
// suits a full pass better. A negative or too large index matches nothing and ends in the
// exception.
TTreeNode *TTreeNodes::Item(int index) const {
  int i = 0;
  for (TTreeNode *n = GetFirstNode(); n; n = n->GetNext(), ++i)
    if (i == index) return n;
  IndexError(index);
}

// The pair sets a flag and keeps no count: after two BeginUpdate calls the first EndUpdate turns
// painting on again.
void TTreeNodes::BeginUpdate() {
  if (owner_->tree_) owner_->tree_->setUpdatesEnabled(false);
}
void TTreeNodes::EndUpdate() {
  if (owner_->tree_) owner_->tree_->setUpdatesEnabled(true);
}

// ---------------------------------------------------------------- TTreeView

TTreeView::TTreeView(TComponent *AOwner) : TWinControl(AOwner) {
  items_ = std::make_unique<TTreeNodes>(this);
  // Runs when the widget is first needed. The signals are connected after the stored nodes and
  // selection have been put in, so this replay raises no events.
  SetWidgetMaker(this, [this] {
    auto *tree = new View();
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setRootIsDecorated(showRoot_);
    // The nodes made so far, with their expansion and the selection.
    ++fromCode_;
    for (TTreeNode *n = items_->GetFirstNode(); n; n = n->GetNextSibling()) tree->addTopLevelItem(n->item_);
    // Expansion comes after all rows are added, because Qt ignores setExpanded on a row that is
    // not in a view.
    for (TTreeNode *n = items_->GetFirstNode(); n; n = n->GetNext())
      if (n->expanded_) n->item_->setExpanded(true);
    tree->setCurrentItem(selected_ ? selected_->item_ : nullptr);
    --fromCode_;
    QObject::connect(tree, &QTreeWidget::currentItemChanged, tree, [this](QTreeWidgetItem *cur, QTreeWidgetItem *) {
      if (fromCode_) return;
      TTreeNode *n = cur ? reinterpret_cast<TTreeNode *>(cur->data(0, kNodeRole).value<quintptr>()) : nullptr;
      if (n != selected_) ChangeSelection(n);
    });
    QObject::connect(tree, &QTreeWidget::itemClicked, tree, [this](QTreeWidgetItem *, int) { Click(); });
    tree_ = tree;
    return tree;
  });
  // Qt sends the mouse events of a scrolling view to its viewport, so that is watched as well.
  // tree_ is set by the time this runs.
  OnWidgetMade(this, [this](QWidget *) { WatchInput(this, tree_->viewport()); });
  SetColor(clWindow);
  SetTabStop(true);
  SetBounds(0, 0, 121, 97);
}

TTreeView::~TTreeView() {
  // The selection is dropped and the counter stays raised, so a late current-item signal cannot
  // lead to ChangeSelection.
  selected_ = nullptr;
  ++fromCode_;
  items_.reset();
}

// Called for each node about to be deleted. Losing the selected node raises OnChange with null;
// OnChanging is not asked, as the removal cannot be refused.
void TTreeView::NodeGone(TTreeNode *n) {
  if (selected_ == n) {
    selected_ = nullptr;
    Vcl::Guard([&] {
      if (OnChange) OnChange(this, nullptr);
    });
  }
}

// OnChanging may refuse through its last argument. On a click Qt has already moved its current
// item, so a refusal puts the old row back and returns false.
bool TTreeView::ChangeSelection(TTreeNode *n) {
  bool allow = true;
  Vcl::Guard([&] {
    if (OnChanging) OnChanging(this, n, allow);
  });
  if (!allow) {
    ++fromCode_;
    if (tree_) tree_->setCurrentItem(selected_ ? selected_->item_ : nullptr);
    --fromCode_;
    return false;
  }
  // Stored before OnChange runs, so the handler reads the new selection from Selected.
  selected_ = n;
  ++fromCode_;
  if (tree_) tree_->setCurrentItem(n ? n->item_ : nullptr);
  --fromCode_;
  Vcl::Guard([&] {
    if (OnChange) OnChange(this, n);
  });
  return true;
}

void TTreeView::SetSelected(TTreeNode *n) {
  if (n == selected_) return;
  ChangeSelection(n);
}

// Follows a mouse click: the selection changes first, then Click runs, even on the node already
// selected.
void TTreeView::UserSelect(TTreeNode *n) {
  if (n != selected_) ChangeSelection(n);
  Click();
}

void TTreeView::SetShowRoot(bool s) {
  showRoot_ = s;
  if (tree_) tree_->setRootIsDecorated(s);
}

void TTreeView::FullExpand() {
  for (TTreeNode *n = items_->GetFirstNode(); n; n = n->GetNextSibling()) n->Expand(true);
}

void TTreeView::FullCollapse() {
  for (TTreeNode *n = items_->GetFirstNode(); n; n = n->GetNextSibling()) n->Collapse(true);
}

// Makes the widget if needed. X and Y are relative to the control and are mapped to the viewport,
// where Qt looks up rows; null where there is no row.
TTreeNode *TTreeView::GetNodeAt(int X, int Y) const {
  ControlBridge::Make(const_cast<TTreeView *>(this));
  QTreeWidgetItem *it = tree_->itemAt(tree_->viewport()->mapFrom(tree_, QPoint(X, Y)));
  return it ? reinterpret_cast<TTreeNode *>(it->data(0, kNodeRole).value<quintptr>()) : nullptr;
}

// ---------------------------------------------------------------- list view

void TListColumn::SetCaption(const String &c) {
  caption_ = c;
  if (view_) view_->SyncColumns();
}

void TListColumn::SetWidth(int w) {
  width_ = w;
  if (view_) view_->SyncColumns();
}

TListColumns::~TListColumns() = default;

TListColumn *TListColumns::Add() {
  auto c = std::make_unique<TListColumn>();
  c->view_ = view_;
  // Count() before the push is the new column's index: with two columns present the third gets 2.
  c->index_ = Count();
  columns_.push_back(std::move(c));
  view_->SyncColumns();
  return columns_.back().get();
}

TListColumn *TListColumns::Items(int i) const {
  if (i < 0 || i >= Count()) IndexError(i);
  return columns_[static_cast<size_t>(i)].get();
}

void TListColumns::Clear() {
  columns_.clear();
  view_->SyncColumns();
}

TListItem::TListItem(TListView *view) : view_(view), subItems_(std::make_unique<TStringList>()) {
  // Editing the sub-item list refreshes the row by itself, so callers need not call Sync.
  subItems_->OnChange = [this](TObject *) { Sync(); };
}

TListItem::~TListItem() = default;

void TListItem::SetCaption(const String &c) {
  caption_ = c;
  Sync();
}

void TListItem::Sync() {
  if (!item_) return;
  item_->setText(0, ToQ(caption_));
  for (int i = 0; i < subItems_->Count(); ++i) item_->setText(i + 1, ToQ(subItems_->Strings(i)));
  // Empties cells left over from removed sub-items. With one sub-item in a row of four cells, the
  // caption is in 0, the sub-item in 1, and 2 and 3 are cleared.
  for (int i = subItems_->Count() + 1; i < item_->columnCount(); ++i) item_->setText(i, QString());
}

bool TListItem::Selected() const { return item_ && item_->isSelected(); }

void TListItem::SetSelected(bool s) {
  if (item_) item_->setSelected(s);
}

int TListItem::Index() const { return view_->Items()->IndexOf(this); }

// Destroys this object inside the call; nothing may use it afterwards.
void TListItem::Delete() { view_->Items()->Delete(Index()); }

TListItems::~TListItems() = default;

TListItem *TListItems::Add() { return Insert(Count()); }

TListItem *TListItems::Insert(int index) {
  index = std::clamp(index, 0, Count());
  std::unique_ptr<TListItem> item(new TListItem(view_));
  item->item_ = new TListItem::Row();
  view_->tree_->insertTopLevelItem(index, item->item_);
  // The row and the item go in at the same index, so widget and list stay in the same order. The
  // list holds pointers, so an item's address survives later insertions.
  items_.insert(items_.begin() + index, std::move(item));
  return items_[static_cast<size_t>(index)].get();
}

TListItem *TListItems::Item(int i) const {
  if (i < 0 || i >= Count()) IndexError(i);
  return items_[static_cast<size_t>(i)].get();
}

void TListItems::Delete(int i) {
  if (i < 0 || i >= Count()) IndexError(i);
  delete items_[static_cast<size_t>(i)]->item_;
  items_.erase(items_.begin() + i);
}

void TListItems::Clear() {
  view_->tree_->clear();
  items_.clear();
}

int TListItems::IndexOf(const TListItem *item) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == item) return static_cast<int>(i);
  return -1;
}

TListView::TListView(TComponent *AOwner) : TWinControl(AOwner) {
  tree_ = new View();
  // Rows of one height, as a list view's are: a changed cell measures no other row.
  tree_->setUniformRowHeights(true);
  tree_->setRootIsDecorated(false);
  tree_->setColumnCount(1);
  tree_->setHeaderHidden(true);
  columns_ = std::make_unique<TListColumns>(this);
  items_ = std::make_unique<TListItems>(this);
  QObject::connect(tree_, &QTreeWidget::itemSelectionChanged, tree_, [this] {
    Vcl::Guard([&] {
      if (OnChange) OnChange(this);
    });
  });
  QObject::connect(tree_, &QTreeWidget::itemClicked, tree_, [this](QTreeWidgetItem *, int) { Click(); });
  SetWidget(this, tree_);
  // Must follow SetWidget, which creates the bridge that WatchInput looks for.
  WatchInput(this, tree_->viewport());
  SetColor(clWindow);
  SetTabStop(true);
  SetBounds(0, 0, 250, 150);
}

TListView::~TListView() {
  items_.reset();
  columns_.reset();
}

void TListView::SyncColumns() {
  // At least one column stays, so captions still show when no columns are defined.
  int n = std::max(1, columns_->Count());
  tree_->setColumnCount(n);
  QStringList labels;
  for (int i = 0; i < columns_->Count(); ++i) {
    labels << ToQ(columns_->Items(i)->Caption());
    tree_->setColumnWidth(i, columns_->Items(i)->Width());
  }
  tree_->setHeaderLabels(labels);
  tree_->setHeaderHidden(viewStyle_ != vsReport);
  for (int i = 0; i < items_->Count(); ++i) items_->Item(i)->Sync();
}

void TListView::SetViewStyle(TViewStyle v) {
  viewStyle_ = v;
  SyncColumns();
}

void TListView::SetMultiSelect(bool m) {
  multiSelect_ = m;
  tree_->setSelectionMode(m ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

TListItem *TListView::Selected() const {
  for (int i = 0; i < items_->Count(); ++i)
    if (items_->Item(i)->Selected()) return items_->Item(i);
  return nullptr;
}

// Qt signals the clearing and the new selection separately, so OnChange can run twice for one
// call.
void TListView::SetSelected(TListItem *item) {
  tree_->clearSelection();
  if (item) item->SetSelected(true);
}

int TListView::SelCount() const { return static_cast<int>(tree_->selectedItems().size()); }

// ---------------------------------------------------------------- progress bar

TProgressBar::TProgressBar(TComponent *AOwner) : TWinControl(AOwner) {
  bar_ = new Bar();
  bar_->setTextVisible(false);
  SetWidget(this, bar_);
  Sync();
  SetBounds(0, 0, 150, 16);
}

void TProgressBar::Sync() {
  // Keeps the range valid when the maximum lies below the minimum: 10 and 5 give the range 10 to
  // 10.
  bar_->setRange(min_, std::max(min_, max_));
  bar_->setValue(position_);
}

void TProgressBar::SetMin(int v) {
  min_ = v;
  position_ = std::max(position_, min_);
  Sync();
}

void TProgressBar::SetMax(int v) {
  max_ = v;
  position_ = std::min(position_, std::max(min_, max_));
  Sync();
}

void TProgressBar::SetPosition(int v) {
  position_ = std::clamp(v, min_, std::max(min_, max_));
  Sync();
}

void TProgressBar::StepIt() {
  // Past the end the bar starts again at the beginning, as the common control does.
  int next = position_ + step_;
  // The minimum counts as the step after the maximum, hence the -1. With range 0 to 100, position
  // 95 and step 10, next is 105 and becomes 0 + 5 - 1 = 4.
  if (next > max_) next = min_ + (next - max_) - 1;
  SetPosition(next);
}

// Stops at the ends instead of wrapping: 95 plus 10 in a range to 100 gives 100.
void TProgressBar::StepBy(int delta) { SetPosition(position_ + delta); }

namespace VclTest {
void UserSelectNode(TTreeView *tv, TTreeNode *node) { tv->UserSelect(node); }
}  // namespace VclTest
