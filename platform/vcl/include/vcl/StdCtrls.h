// StdCtrls unit: labels, buttons, check boxes, radio buttons, edits, list and combo boxes,
// group boxes.
#pragma once

#include <memory>
#include <vector>

#include "vcl/Controls.h"

namespace Vcl::detail {
class ListBoxModel;
}

enum TTextLayout { tlTop, tlCenter, tlBottom };

class TCustomLabel : public TGraphicControl {
 public:
  explicit TCustomLabel(TComponent *AOwner);
  ~TCustomLabel() override;
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool a);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool t);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool w);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout l);
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool s);
  TWinControl *FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl *c) { focusControl_ = c; }
  void Paint() override;
  // The size the caption needs (at the current width when word-wrapped).
  TPoint TextSize() const;

 protected:
  void TextChanged() override;
  void FontChanged() override;
  void AdjustBounds();
  void Settle() override;

 public:
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

 private:
  bool autoSize_ = true;
  TAlignment alignment_ = taLeftJustify;
  bool transparent_ = false;
  bool wordWrap_ = false;
  TTextLayout layout_ = tlTop;
  bool showAccelChar_ = true;
  TWinControl *focusControl_ = nullptr;
  // Before the label is drawn its measures wait: the one due for the caption as it is, and
  // those that changes of how a measure applies (wrapping, side, auto-size) left behind.
  struct Measure;
  void QueueDueMeasure();
  void ApplyMeasure(const TFont *font, const String &caption, bool wordWrap, bool showAccelChar, TAlignment alignment);
  std::vector<std::unique_ptr<Measure>> queued_;
  bool measureDue_ = false;
  bool settling_ = false;
};

class TLabel : public TCustomLabel {
 public:
  explicit TLabel(TComponent *AOwner) : TCustomLabel(AOwner) {}
};

// ---------------------------------------------------------------- buttons

class TButtonControl : public TWinControl {
 public:
  explicit TButtonControl(TComponent *AOwner) : TWinControl(AOwner) {}

 protected:
  bool ClickOnMouseUp() const override { return false; }
  bool ColorFillsItsBox() const override { return false; }
};

class TButton : public TButtonControl {
 public:
  explicit TButton(TComponent *AOwner);
  bool Default() const { return default_; }
  void SetDefault(bool d);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool c) { cancel_ = c; }
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult m) { modalResult_ = m; }
  // Runs OnClick; a button with a ModalResult hands it to its form.
  void Click() override;

 protected:
  void TextChanged() override;

 private:
  bool default_ = false;
  bool cancel_ = false;
  TModalResult modalResult_ = mrNone;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum TLeftRight { taLeftSide = 0, taRightSide = 1 };

class TCheckBox : public TButtonControl {
 public:
  explicit TCheckBox(TComponent *AOwner);
  bool Checked() const { return state_ == cbChecked; }
  // From code too: OnClick runs when the state changes.
  void SetChecked(bool c) { SetState(c ? cbChecked : cbUnchecked); }
  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState s);
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool a) { allowGrayed_ = a; }
  TLeftRight Alignment() const { return alignment_; }
  void SetAlignment(TLeftRight a);
  // A user's click: the next state in the cycle.
  void Toggle();

 protected:
  void TextChanged() override;

 private:
  void Sync();
  TCheckBoxState state_ = cbUnchecked;
  bool allowGrayed_ = false;
  TLeftRight alignment_ = taRightSide;
};

// Radio buttons with the same parent form one group.
class TRadioButton : public TButtonControl {
 public:
  explicit TRadioButton(TComponent *AOwner);
  bool Checked() const { return checked_; }
  // Checking one unchecks its siblings and runs OnClick; unchecking runs nothing.
  void SetChecked(bool c);
  TLeftRight Alignment() const { return alignment_; }
  void SetAlignment(TLeftRight a) { alignment_ = a; }

 protected:
  void TextChanged() override;

 private:
  void Sync();
  bool checked_ = false;
  TLeftRight alignment_ = taRightSide;
};

// ---------------------------------------------------------------- edits

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

class TCustomEdit : public TWinControl {
 public:
  explicit TCustomEdit(TComponent *AOwner);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool r);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int m);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle b);
  char PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char c);
  bool Modified() const { return modified_; }
  void SetModified(bool m) { modified_ = m; }
  void SelectAll();
  void Clear() { SetText(String()); }
  int SelStart() const;
  void SetSelStart(int s);
  int SelLength() const;
  void SetSelLength(int l);
  String SelText() const;
  TNotifyEvent OnChange;

  // A user typing a character at the cursor.
  void UserTypeChar(char c);

 protected:
  String GetText() const override;
  void TextChanged() override;
  virtual void Change();

 private:
  class Field;  // the edit widget (StdCtrls.cpp)
  Field *Edit() const;  // made now when not yet
  Field *edit_ = nullptr;
  String shown_;  // the text while there is no edit widget
  bool readOnly_ = false;
  int maxLength_ = 0;
  TBorderStyle borderStyle_ = bsSingle;
  char passwordChar_ = 0;
  bool modified_ = false;
};

class TEdit : public TCustomEdit {
 public:
  explicit TEdit(TComponent *AOwner) : TCustomEdit(AOwner) {}
};

// ---------------------------------------------------------------- list boxes

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };

class TCustomListBox;

// The items of a list or combo box: the text lives in the control.
class TListBoxStrings : public TStrings {
 public:
  explicit TListBoxStrings(TCustomListBox *owner) : owner_(owner) {}
  int Add(const String &s) override;
  int AddObject(const String &s, TObject *object) override;
  void Insert(int index, const String &s) override;
  void Delete(int index) override;
  void Clear() override;
  int IndexOf(const String &s) const override;

 protected:
  String Get(int index) const override;
  int GetCount() const override;
  TObject *GetObject(int index) const override;
  void Put(int index, const String &s) override;
  void PutObject(int index, TObject *object) override;
  void SetUpdateState(bool updating) override;

 private:
  TCustomListBox *owner_;
};

class TCustomListBox : public TWinControl {
 public:
  explicit TCustomListBox(TComponent *AOwner);
  ~TCustomListBox() override;

  TStrings *Items() const { return items_.get(); }
  void SetItems(TStrings *s) { items_->Assign(s); }
  // Single selection: the selected entry; multiple selection: the focused entry.
  // Setting it from code runs no event.
  int ItemIndex() const;
  void SetItemIndex(int i);
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool m);
  bool ExtendedSelect() const { return extendedSelect_; }
  void SetExtendedSelect(bool e);
  bool Selected(int i) const;
  void SetSelected(int i, bool s);
  // Number of selected entries; -1 in single selection.
  int SelCount() const;
  bool Sorted() const { return sorted_; }
  void SetSorted(bool s);
  int TopIndex() const;
  void SetTopIndex(int i);
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int h);
  int Count() const { return items_->Count(); }
  void Clear() { items_->Clear(); }
  // The entry at a point of the control, -1 when none (Existing: only on an entry).
  int ItemAtPos(const TPoint &p, bool Existing) const;
  TRect ItemRect(int index) const;

  // A user's click on an entry: selection as Windows makes it (Shift extends, Ctrl
  // toggles in extended selection), then OnClick.
  void UserSelect(int index, TShiftState shift);
  // The user moved the caret with the keyboard.
  void UserKeySelect(int index);

  // An entry's indent level, for a subclass's own drawing (the folder list's tree).
  void SetItemIndent(int index, int level);
  int ItemIndent(int index) const;
  // The entries as the class library's own units see them.
  Vcl::detail::ListBoxModel *Model() const { return model_; }

 protected:
  bool ClickOnMouseUp() const override { return false; }
  // The user changed the selection.
  virtual void SelectionChangedByUser();

 private:
  friend class TListBoxStrings;
  void ApplySelectionMode();
  int CurrentRow() const;
  void SetCurrentRow(int i, bool select);
  bool IsRowSelected(int i) const;
  void SelectRow(int i, bool s);
  class View;  // the list widget (StdCtrls.cpp)
  View *List() const;  // made now when not yet
  View *list_ = nullptr;
  Vcl::detail::ListBoxModel *model_;  // the entries and the selection; the view owns it once made
  bool updating_ = false;
  std::unique_ptr<TListBoxStrings> items_;
  bool multiSelect_ = false;
  bool extendedSelect_ = true;
  bool sorted_ = false;
  int itemHeight_ = 16;
  int fromCode_ = 0;
};

class TListBox : public TCustomListBox {
 public:
  explicit TListBox(TComponent *AOwner) : TCustomListBox(AOwner) {}
};

// ---------------------------------------------------------------- combo boxes

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TCustomComboBox;

class TComboBoxStrings : public TStrings {
 public:
  explicit TComboBoxStrings(TCustomComboBox *owner) : owner_(owner) {}
  int Add(const String &s) override;
  int AddObject(const String &s, TObject *object) override;
  void Insert(int index, const String &s) override;
  void Delete(int index) override;
  void Clear() override;
  int IndexOf(const String &s) const override;

 protected:
  String Get(int index) const override;
  int GetCount() const override;
  TObject *GetObject(int index) const override;
  void Put(int index, const String &s) override;
  void PutObject(int index, TObject *object) override;

 private:
  TCustomComboBox *owner_;
};

class TCustomComboBox : public TWinControl {
 public:
  explicit TCustomComboBox(TComponent *AOwner);
  ~TCustomComboBox() override;

  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle s);
  TStrings *Items() const { return items_.get(); }
  void SetItems(TStrings *s) { items_->Assign(s); }
  // Setting it from code runs no event.
  int ItemIndex() const;
  void SetItemIndex(int i);
  bool Sorted() const { return sorted_; }
  void SetSorted(bool s) { sorted_ = s; }
  int DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int n);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int m);
  bool DroppedDown() const;
  void SelectAll();
  void Clear() { items_->Clear(); SetText(String()); }

  // A user's choice from the list: OnClick, then OnChange.
  TNotifyEvent OnChange;
  TNotifyEvent OnDropDown;
  void UserChoose(int index);
  // A user typing in the edit field: OnChange.
  void UserTypeChar(char c);

 protected:
  String GetText() const override;
  void TextChanged() override;
  bool ClickOnMouseUp() const override { return false; }
  virtual void Change();

 private:
  friend class TComboBoxStrings;
  class Box;  // the combo box widget (StdCtrls.cpp)
  struct Store;
  Box *Combo() const;  // made now when not yet
  bool Editable() const;
  Box *MakeBox();
  void HookEdit();
  Box *combo_ = nullptr;
  std::unique_ptr<TComboBoxStrings> items_;
  std::unique_ptr<Store> store_;  // what the box holds while it has no widget
  TComboBoxStyle style_ = csDropDown;
  bool sorted_ = false;
  int dropDownCount_ = 8;
  int maxLength_ = 0;
  int fromCode_ = 0;
};

class TComboBox : public TCustomComboBox {
 public:
  explicit TComboBox(TComponent *AOwner) : TCustomComboBox(AOwner) {}
};

// ---------------------------------------------------------------- group box

class TGroupBox : public TWinControl {
 public:
  explicit TGroupBox(TComponent *AOwner);
  TRect AlignRect() const override;

 protected:
  void TextChanged() override;
};
