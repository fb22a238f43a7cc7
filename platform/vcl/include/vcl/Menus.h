// Menus unit: pop-up menus and their items. Subclasses may draw the items themselves.
#pragma once

#include <memory>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

class TPopupMenu;

VCL_EXCEPTION(EMenuError, Exception);

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent *AOwner);
  ~TMenuItem() override;

  // "&" marks the accelerator; "-" alone is a divider.
  String Caption() const { return caption_; }
  void SetCaption(const String &c) { caption_ = c; }
  bool IsLine() const { return caption_ == "-"; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool e) { enabled_ = e; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  bool Checked() const { return checked_; }
  void SetChecked(bool c) { checked_ = c; }
  bool RadioItem() const { return radioItem_; }
  void SetRadioItem(bool r) { radioItem_ = r; }
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int g) { groupIndex_ = g; }
  String Hint() const { return hint_; }
  void SetHint(const String &h) { hint_ = h; }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int i) { imageIndex_ = i; }
  bool Default() const { return default_; }
  void SetDefault(bool d) { default_ = d; }

  // Sub-items.
  void Add(TMenuItem *item);
  void Insert(int index, TMenuItem *item);
  void Delete(int index);
  void Remove(TMenuItem *item);
  void Clear();
  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem *Items(int index) const;
  int IndexOf(const TMenuItem *item) const;
  TMenuItem *Parent() const { return parent_; }
  // The pop-up menu the item belongs to (nullptr when none).
  TPopupMenu *GetParentMenu() const;

  // Runs OnClick (a chosen item, or invoked from code).
  virtual void Click();
  TNotifyEvent OnClick;

 private:
  String caption_;
  bool enabled_ = true;
  bool visible_ = true;
  bool checked_ = false;
  bool radioItem_ = false;
  int groupIndex_ = 0;
  String hint_;
  int imageIndex_ = -1;
  bool default_ = false;
  std::vector<TMenuItem *> items_;
  TMenuItem *parent_ = nullptr;
  friend class TPopupMenu;
  TPopupMenu *menu_ = nullptr;
};

enum TPopupAlignment { paLeft, paRight, paCenter };

class TPopupMenu : public TComponent {
 public:
  explicit TPopupMenu(TComponent *AOwner);
  ~TPopupMenu() override;

  // The root item; its sub-items are the menu.
  TMenuItem *Items() const { return items_.get(); }
  bool AutoPopup() const { return autoPopup_; }
  void SetAutoPopup(bool a) { autoPopup_ = a; }
  TPopupAlignment Alignment() const { return alignment_; }
  void SetAlignment(TPopupAlignment a) { alignment_ = a; }
  // The control that was right-clicked to open the menu.
  TComponent *PopupComponent() const { return popupComponent_; }
  void SetPopupComponent(TComponent *c) { popupComponent_ = c; }
  bool OwnerDraw() const { return ownerDraw_; }
  void SetOwnerDraw(bool o) { ownerDraw_ = o; }

  // Runs OnPopup, then shows the menu at the screen point; a chosen item runs its
  // OnClick. Without a user (headless) the menu is prepared but not shown.
  virtual void Popup(int X, int Y);
  TNotifyEvent OnPopup;

  // Whether the menu is open now.
  bool IsOpen() const { return open_; }
  // Where the last Popup showed the menu.
  TPoint PopupPoint() const { return popupPoint_; }

  // Owner-drawn menus: the size of an item and its painting. Rect is the item's place in
  // the menu (the menu's own coordinates); Top/Bottom tell where it sits in the whole menu.
  virtual void MeasureItem(TMenuItem *Item, TCanvas *Canvas, int &Width, int &Height);
  virtual void DrawItem(TMenuItem *Item, TCanvas *Canvas, const TRect &Rect, bool Selected);
  // The whole menu's height in pixels (sum of the visible items' heights).
  int MenuHeight();

 protected:
  virtual void DoPopup();

 private:
  std::unique_ptr<TMenuItem> items_;
  bool autoPopup_ = true;
  TPopupAlignment alignment_ = paLeft;
  TComponent *popupComponent_ = nullptr;
  bool ownerDraw_ = false;
  bool open_ = false;
  TPoint popupPoint_;
};

// "&Save" -> 'S' (upper case); 0 when the caption has no accelerator.
char GetHotkey(const String &Caption);
String StripHotkey(const String &Caption);
