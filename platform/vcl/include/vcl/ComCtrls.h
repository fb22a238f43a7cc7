// ComCtrls unit: tree view, list view with columns and sub-items, progress bar.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/Controls.h"

class TTreeView;
class TTreeNodes;

// ---------------------------------------------------------------- tree view

class TTreeNode : public TPersistent {
 public:
  String Text() const { return text_; }
  void SetText(const String &t);
  void *Data() const { return data_; }
  // Only stores the pointer; one that was set before is not freed here.
  void SetData(void *d) { data_ = d; }
  int ImageIndex() const { return imageIndex_; }
  // Only stores the number and does not touch the node's row in the widget.
  void SetImageIndex(int i) { imageIndex_ = i; }
  int SelectedIndex() const { return selectedIndex_; }
  void SetSelectedIndex(int i) { selectedIndex_ = i; }
  TTreeNode *Parent() const { return parent_; }
  // Counts direct children only, while TTreeNodes::Count covers every level.
  int Count() const { return static_cast<int>(children_.size()); }
  TTreeNode *Item(int i) const;
  bool HasChildren() const { return !children_.empty(); }
  // The empty check is needed because front() on an empty vector is undefined.
  TTreeNode *GetFirstChild() const { return children_.empty() ? nullptr : children_.front(); }
  TTreeNode *GetNextSibling() const;
  TTreeNode *GetPrevSibling() const;
  // The next node in the whole tree (depth first), nullptr after the last.
  TTreeNode *GetNext() const;
  int Index() const;
  int Level() const;
  int AbsoluteIndex() const;
  bool Expanded() const;
  void SetExpanded(bool e);
  void Expand(bool Recurse);
  void Collapse(bool Recurse);
  bool Selected() const;
  void SetSelected(bool s);
  // No focused node is tracked apart from the selected one, so both questions have the same
  // answer.
  bool Focused() const { return Selected(); }
  void Delete();
  void DeleteChildren();
  TTreeNodes *Owner() const { return owner_; }
  TTreeView *TreeView() const;

 private:
  friend class TTreeNodes;
  friend class TTreeView;
  // Private, so nodes are made by the friend classes only. It records the parent but does not add
  // the node to the parent's children_; the code that creates the node has to do that.
  TTreeNode(TTreeNodes *owner, TTreeNode *parent) : owner_(owner), parent_(parent) {}
  TTreeNodes *owner_;
  TTreeNode *parent_;
  // Plain pointers: destroying the vector does not free the children, so freeing a node has to
  // deal with its subtree explicitly.
  std::vector<TTreeNode *> children_;
  String text_;
  void *data_ = nullptr;
  int imageIndex_ = -1;
  int selectedIndex_ = -1;
  class Row;  // the node's row in the tree widget (ComCtrls.cpp)
  // Null while the node has no row, which is the case before the tree widget is made.
  Row *item_ = nullptr;
  bool expanded_ = false;  // while the tree has no widget
};

class TTreeNodes : public TPersistent {
 public:
  explicit TTreeNodes(TTreeView *owner);
  ~TTreeNodes() override;
  // A node after the last sibling of Sibling (nullptr: at the top level).
  TTreeNode *Add(TTreeNode *Sibling, const String &S);
  TTreeNode *AddObject(TTreeNode *Sibling, const String &S, void *Ptr);
  TTreeNode *AddFirst(TTreeNode *Sibling, const String &S);
  TTreeNode *AddChild(TTreeNode *Parent, const String &S);
  TTreeNode *AddChildObject(TTreeNode *Parent, const String &S, void *Ptr);
  TTreeNode *AddChildFirst(TTreeNode *Parent, const String &S);
  TTreeNode *Insert(TTreeNode *Sibling, const String &S);
  void Delete(TTreeNode *Node);
  void Clear();
  // Every node, depth first.
  int Count() const;
  TTreeNode *Item(int index) const;
  // Null for an empty tree, which makes it a natural start for a walk with GetNext.
  TTreeNode *GetFirstNode() const { return roots_.empty() ? nullptr : roots_.front(); }
  void BeginUpdate();
  void EndUpdate();
  TTreeView *Owner() const { return owner_; }

 private:
  friend class TTreeNode;
  friend class TTreeView;
  TTreeNode *InsertAt(TTreeNode *parent, int index, const String &s, void *data);
  void Free(TTreeNode *node);
  // Lets the top level be handled like any other: a null parent gives roots_, a node gives its own
  // children_. The result is the live vector, so changes through it change the tree, and the
  // reference must not be used after the parent is freed.
  std::vector<TTreeNode *> &SiblingsOf(TTreeNode *parent) { return parent ? parent->children_ : roots_; }
  TTreeView *owner_;
  // The top-level nodes, in order. As with children_, the vector does not free them.
  std::vector<TTreeNode *> roots_;
};

using TTVChangedEvent = std::function<void(TObject *Sender, TTreeNode *Node)>;
using TTVChangingEvent = std::function<void(TObject *Sender, TTreeNode *Node, bool &AllowChange)>;
using TTVExpandedEvent = std::function<void(TObject *Sender, TTreeNode *Node)>;

class TTreeView : public TWinControl {
 public:
  explicit TTreeView(TComponent *AOwner);
  ~TTreeView() override;
  // The view keeps ownership, so the pointer is valid only as long as the view and must not be
  // deleted by the caller.
  TTreeNodes *Items() const { return items_.get(); }
  // Setting it from code also runs OnChange, as the tree control reports it.
  TTreeNode *Selected() const { return selected_; }
  void SetSelected(TTreeNode *n);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool r) { readOnly_ = r; }
  bool ShowRoot() const { return showRoot_; }
  void SetShowRoot(bool s);
  bool ShowLines() const { return showLines_; }
  // Only stores the flag and asks for no repaint; the same holds for the buttons and
  // hide-selection setters below.
  void SetShowLines(bool s) { showLines_ = s; }
  bool ShowButtons() const { return showButtons_; }
  void SetShowButtons(bool s) { showButtons_ = s; }
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool h) { hideSelection_ = h; }
  void FullExpand();
  void FullCollapse();
  TTreeNode *GetNodeAt(int X, int Y) const;

  // An event with no handler is an empty std::function, and calling that throws, so it has to be
  // tested before each call.
  TTVChangedEvent OnChange;
  // AllowChange is passed by reference, and a handler refuses the new selection by setting it to
  // false.
  TTVChangingEvent OnChanging;
  TTVExpandedEvent OnExpanded;
  TTVExpandedEvent OnCollapsed;

  // A user's click on a node: OnChanging may refuse; then selection (OnChange) and OnClick.
  void UserSelect(TTreeNode *n);

 protected:
  // Clicks on a node get their OnClick through UserSelect, after the selection has changed.
  bool ClickOnMouseUp() const override { return false; }

 private:
  friend class TTreeNodes;
  friend class TTreeNode;
  void NodeGone(TTreeNode *n);
  bool ChangeSelection(TTreeNode *n);
  class View;  // the tree widget (ComCtrls.cpp), made when first needed
  // Null until the widget is made, so code that uses it has to cope with a tree that exists only
  // as nodes.
  View *tree_ = nullptr;
  std::unique_ptr<TTreeNodes> items_;
  // Not owned. It has to be cleared or moved before its node is freed, or Selected would return a
  // dangling pointer.
  TTreeNode *selected_ = nullptr;
  bool readOnly_ = false;
  bool showRoot_ = true;
  bool showLines_ = true;
  bool showButtons_ = true;
  bool hideSelection_ = true;
  int fromCode_ = 0;
};

// ---------------------------------------------------------------- list view

class TListView;
class TListItems;

// A new column has no view and index 0; TListColumns is a friend so that it can fill in both.
class TListColumn : public TPersistent {
 public:
  String Caption() const { return caption_; }
  void SetCaption(const String &c);
  int Width() const { return width_; }
  void SetWidth(int w);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a) { alignment_ = a; }
  // Stored, not searched for. TListColumns can only add at large or clear, with no removal of a
  // single column, so no column's index goes stale through a neighbour's removal.
  int Index() const { return index_; }

 private:
  friend class TListColumns;
  TListView *view_ = nullptr;
  int index_ = 0;
  String caption_;
  int width_ = 50;
  TAlignment alignment_ = taLeftJustify;
};

class TListColumns : public TPersistent {
 public:
  explicit TListColumns(TListView *view) : view_(view) {}
  ~TListColumns() override;
  TListColumn *Add();
  int Count() const { return static_cast<int>(columns_.size()); }
  TListColumn *Items(int i) const;
  void Clear();

 private:
  TListView *view_;
  // Each column is allocated on its own, so pointers handed out stay valid when the vector grows.
  // Clear ends their life.
  std::vector<std::unique_ptr<TListColumn>> columns_;
};

class TListItem : public TPersistent {
 public:
  ~TListItem() override;
  String Caption() const { return caption_; }
  void SetCaption(const String &c);
  // The texts of the columns after the first.
  TStrings *SubItems() const { return subItems_.get(); }
  void *Data() const { return data_; }
  void SetData(void *d) { data_ = d; }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int i) { imageIndex_ = i; }
  bool Selected() const;
  void SetSelected(bool s);
  bool Checked() const { return checked_; }
  void SetChecked(bool c) { checked_ = c; }
  // The item stores no position of its own, since inserting or deleting an earlier item shifts it.
  int Index() const;
  void Delete();
  TListView *ListView() const { return view_; }

 private:
  friend class TListItems;
  friend class TListView;
  // Private, so items come from the friend classes and always start with a view given.
  explicit TListItem(TListView *view);
  void Sync();
  TListView *view_;
  String caption_;
  // Numbered one behind the columns: string 0 here belongs to column 1, because column 0 shows
  // caption_.
  std::unique_ptr<TStringList> subItems_;
  void *data_ = nullptr;
  int imageIndex_ = -1;
  bool checked_ = false;
  class Row;  // the item's row in the list widget (ComCtrls.cpp)
  Row *item_ = nullptr;
};

class TListItems : public TPersistent {
 public:
  explicit TListItems(TListView *view) : view_(view) {}
  ~TListItems() override;
  TListItem *Add();
  TListItem *Insert(int index);
  int Count() const { return static_cast<int>(items_.size()); }
  TListItem *Item(int i) const;
  TListItem *operator[](int i) const { return Item(i); }
  void Delete(int i);
  void Clear();
  int IndexOf(const TListItem *item) const;
  // Has no effect, so changes made between this and EndUpdate are not batched.
  void BeginUpdate() {}
  void EndUpdate() {}

 private:
  TListView *view_;
  // The list owns its items. A pointer from Add or Item survives growth of the vector but dangles
  // once that item is deleted or the list is cleared.
  std::vector<std::unique_ptr<TListItem>> items_;
};

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

class TListView : public TWinControl {
 public:
  explicit TListView(TComponent *AOwner);
  ~TListView() override;
  TListColumns *Columns() const { return columns_.get(); }
  TListItems *Items() const { return items_.get(); }
  TViewStyle ViewStyle() const { return viewStyle_; }
  void SetViewStyle(TViewStyle v);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool r) { readOnly_ = r; }
  bool RowSelect() const { return rowSelect_; }
  void SetRowSelect(bool r) { rowSelect_ = r; }
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool m);
  // Unlike the tree view, this class has no member for the selected item, so the answer has to be
  // worked out on each call.
  TListItem *Selected() const;
  void SetSelected(TListItem *item);
  int SelCount() const;
  // Passes only the sender, so a handler that needs the item has to ask Selected.
  TNotifyEvent OnChange;

 protected:
  bool ClickOnMouseUp() const override { return false; }

 private:
  friend class TListItem;
  friend class TListItems;
  friend class TListColumns;
  friend class TListColumn;
  void SyncColumns();
  class View;  // the list widget, a tree widget with columns (ComCtrls.cpp)
  // Has no initial value, unlike the tree view's pointer, so the constructor must set it before
  // anything reads it.
  View *tree_;
  std::unique_ptr<TListColumns> columns_;
  // Declared after columns_ and therefore destroyed before it, so remaining items go while the
  // columns object still exists.
  std::unique_ptr<TListItems> items_;
  TViewStyle viewStyle_ = vsIcon;
  bool readOnly_ = false;
  bool rowSelect_ = false;
  bool multiSelect_ = false;
};

// ---------------------------------------------------------------- progress bar

class TProgressBar : public TWinControl {
 public:
  explicit TProgressBar(TComponent *AOwner);
  int Min() const { return min_; }
  void SetMin(int v);
  int Max() const { return max_; }
  void SetMax(int v);
  int Position() const { return position_; }
  void SetPosition(int v);
  int Step() const { return step_; }
  // Needs no widget update, as the step does not alter what the bar shows now.
  void SetStep(int s) { step_ = s; }
  void StepIt();
  void StepBy(int delta);

 private:
  void Sync();
  class Bar;  // the progress bar widget (ComCtrls.cpp)
  // Has no initial value; the constructor must set it before a setter can use it.
  Bar *bar_;
  // With these defaults, ten steps of 10 take the position from 0 to 100.
  int min_ = 0, max_ = 100, position_ = 0, step_ = 10;
};
