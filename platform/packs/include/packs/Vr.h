// LED-style controls: the container panel, the LED bar and the LED slider.
#pragma once

#include "vcl/Controls.h"
#include "vcl/Graphics.h"

enum TVrOrientation { voHorizontal, voVertical };

// The two colours of an LED look: unlit and lit.
struct TVrPalette {
  TColor Low = 0x003000;
  TColor High = clLime;
  friend bool operator==(const TVrPalette &, const TVrPalette &) = default;
};
inline constexpr TVrPalette vrGreenPalette{0x003000, clLime};

// A black panel with an LED frame that holds other controls.
class TVrBlotter : public TCustomControl {
 public:
  explicit TVrBlotter(TComponent *AOwner);
  TVrPalette Palette() const { return palette_; }
  void SetPalette(const TVrPalette &p);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int w);
  void Paint() override;

 protected:
  bool FillsBackground() const override { return false; }

 private:
  TVrPalette palette_ = vrGreenPalette;
  int borderWidth_ = 2;
};

// A bar of LED blocks lit from Min up to Position.
class TVrProgressBar : public TGraphicControl {
 public:
  explicit TVrProgressBar(TComponent *AOwner);
  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetMin(int v);
  void SetMax(int v);
  void SetRange(int min, int max);
  int Position() const { return position_; }
  // Kept within Min .. Max.
  void SetPosition(int v);
  TVrOrientation Orientation() const { return orientation_; }
  void SetOrientation(TVrOrientation o);
  TVrPalette Palette() const { return palette_; }
  void SetPalette(const TVrPalette &p);
  // Blocks of the bar and how many of them are lit now.
  int BlockCount() const;
  int LitBlocks() const;
  void Paint() override;

 private:
  int min_ = 0, max_ = 100, position_ = 0;
  TVrOrientation orientation_ = voVertical;
  TVrPalette palette_ = vrGreenPalette;
  int blockSize_ = 3, spacing_ = 1;
};

// An LED slider. A user's press or drag with the left button moves Position to the
// mouse (within Min .. Max) before OnMouseDown / OnMouseMove / OnMouseUp run; OnChange
// runs whenever Position changes.
class TVrTracker : public TGraphicControl {
 public:
  explicit TVrTracker(TComponent *AOwner);
  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetMin(int v);
  void SetMax(int v);
  int Position() const { return position_; }
  void SetPosition(int v);
  TVrOrientation Orientation() const { return orientation_; }
  void SetOrientation(TVrOrientation o);
  TVrPalette Palette() const { return palette_; }
  void SetPalette(const TVrPalette &p);
  // The position a press at (X, Y) gives.
  int PositionAt(int X, int Y) const;
  static constexpr int ThumbSize = 9;

  TNotifyEvent OnChange;

  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Paint() override;

 private:
  void MoveTo(int v);
  int min_ = 0, max_ = 100, position_ = 0;
  TVrOrientation orientation_ = voHorizontal;
  TVrPalette palette_ = vrGreenPalette;
  bool dragging_ = false;
};
