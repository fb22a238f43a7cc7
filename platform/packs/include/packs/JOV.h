// Pop-up menus with a coloured side bar, the spin button and the icon combo box.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "vcl/Controls.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"

class TJOVMenuItem : public TMenuItem {
 public:
  explicit TJOVMenuItem(TComponent *AOwner) : TMenuItem(AOwner) {}
};

// An owner-drawn pop-up menu. Down its left edge runs a side bar (BarWidth pixels)
// painted as a gradient of 64 colours of BarColor, from near black at the top to
// BarColor at the bottom, with BarCaption written upward in BarFont. Items are drawn in
// MenuFont on the background picture (tiled; MenuColor without one), the selected item
// in SelectedFont on SelectedColor, dividers ("-") as a line in DividerFont's colour.
class TJOVPopupMenu : public TPopupMenu {
 public:
  static constexpr int GradientSteps = 64;

  explicit TJOVPopupMenu(TComponent *AOwner);
  ~TJOVPopupMenu() override;

  bool ShowBar() const { return showBar_; }
  void SetShowBar(bool s) { showBar_ = s; }
  TColor BarColor() const { return barColor_; }
  void SetBarColor(TColor c) { barColor_ = c; }
  int BarWidth() const { return barWidth_; }
  void SetBarWidth(int w) { barWidth_ = w < 0 ? 0 : w; }
  String BarCaption() const { return barCaption_; }
  void SetBarCaption(const String &c) { barCaption_ = c; }
  TFont *BarFont() const { return barFont_.get(); }
  TFont *MenuFont() const { return menuFont_.get(); }
  TFont *SelectedFont() const { return selectedFont_.get(); }
  TFont *DividerFont() const { return dividerFont_.get(); }
  TColor MenuColor() const { return menuColor_; }
  void SetMenuColor(TColor c) { menuColor_ = c; }
  TColor SelectedColor() const { return selectedColor_; }
  void SetSelectedColor(TColor c) { selectedColor_ = c; }
  // The background picture; SetBackground copies (nullptr clears).
  TBitmap *Background() const { return background_.get(); }
  void SetBackground(TBitmap *b);

  // The bar's colours from top to bottom: step i is BarColor * (i + 1) / 64.
  std::array<TColor, GradientSteps> BarGradient() const;
  // Which gradient step colours the row y of a menu `height` pixels high (the first row
  // step 0, the last step 63).
  static int GradientStepAt(int y, int height);

  // Top of the item in the whole menu (the heights of the visible items above it).
  int ItemTop(TMenuItem *Item);

  void MeasureItem(TMenuItem *Item, TCanvas *Canvas, int &Width, int &Height) override;
  void DrawItem(TMenuItem *Item, TCanvas *Canvas, const TRect &Rect, bool Selected) override;

 private:
  bool showBar_ = true;
  TColor barColor_ = clNavy;
  int barWidth_ = 20;
  String barCaption_;
  std::unique_ptr<TFont> barFont_, menuFont_, selectedFont_, dividerFont_;
  TColor menuColor_ = clMenu, selectedColor_ = clHighlight;
  std::unique_ptr<TBitmap> background_;
};

// Two arrow buttons, one above the other. A user's press on the upper one runs
// OnTopClick, on the lower one OnBottomClick.
class TJOVSpinButton : public TGraphicControl {
 public:
  explicit TJOVSpinButton(TComponent *AOwner);
  TNotifyEvent OnTopClick;
  TNotifyEvent OnBottomClick;
  // The two clicks from code.
  void TopClick();
  void BottomClick();

  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Paint() override;

 private:
  int held_ = 0;  // 1 upper, 2 lower
};

// A combo box of the icons of a program file; this one holds the first icon of FileName
// (see packs::FirstIconOfProgram): IconCount is 1 then, or 0 when the file has none.
class TJOVIconCombo : public TCustomControl {
 public:
  explicit TJOVIconCombo(TComponent *AOwner);
  ~TJOVIconCombo() override;

  String FileName() const { return fileName_; }
  void SetFileName(const String &windowsPath);
  int IconCount() const { return static_cast<int>(icons_.size()); }
  // Raises EListError "List index out of bounds (%d)" outside 0 .. IconCount - 1.
  TIcon *Icons(int index) const;
  int ItemIndex() const { return icons_.empty() ? -1 : itemIndex_; }
  void SetItemIndex(int i);
  void Paint() override;

 private:
  String fileName_;
  std::vector<std::unique_ptr<TIcon>> icons_;
  int itemIndex_ = 0;
};
