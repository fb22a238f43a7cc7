// ExtCtrls unit: panels, bevels, images, paint boxes, shapes, timers and the notebook with
// named pages.
#pragma once

#include <memory>
#include <vector>

#include "vcl/Controls.h"
#include "vcl/Graphics.h"

// ---------------------------------------------------------------- panels

class TCustomPanel : public TCustomControl {
 public:
  explicit TCustomPanel(TComponent *AOwner);
  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut b);
  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut b);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int w);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int w);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle b);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a);
  void Paint() override;
  TRect AlignRect() const override;

 protected:
  void TextChanged() override { Invalidate(); }

 private:
  void Changed();
  TBevelCut bevelInner_ = bvNone;
  TBevelCut bevelOuter_ = bvRaised;
  int bevelWidth_ = 1;
  int borderWidth_ = 0;
  TBorderStyle borderStyle_ = bsNone;
  TAlignment alignment_ = taCenter;
};

class TPanel : public TCustomPanel {
 public:
  explicit TPanel(TComponent *AOwner) : TCustomPanel(AOwner) {}
};

// ---------------------------------------------------------------- bevel

enum TBevelStyle { bsLowered, bsRaised };
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };

class TBevel : public TGraphicControl {
 public:
  explicit TBevel(TComponent *AOwner);
  TBevelShape Shape() const { return shape_; }
  void SetShape(TBevelShape s);
  TBevelStyle Style() const { return style_; }
  void SetStyle(TBevelStyle s);
  void Paint() override;

 private:
  TBevelShape shape_ = bsBox;
  TBevelStyle style_ = bsLowered;
};

// ---------------------------------------------------------------- image

class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent *AOwner);
  ~TImage() override;
  TPicture *Picture() const { return picture_.get(); }
  void SetPicture(TPicture *p);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool s);
  bool Center() const { return center_; }
  void SetCenter(bool c);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool a);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool t);
  bool Proportional() const { return proportional_; }
  void SetProportional(bool p);
  // The canvas of the picture's bitmap (made when the picture is empty); drawing on it
  // changes the picture. Raises EInvalidOperation when the picture is not a bitmap.
  TCanvas *Canvas();
  // Where the picture is drawn inside the control.
  TRect DestRect() const;
  void Paint() override;

 private:
  void PictureChanged();
  std::unique_ptr<TPicture> picture_;
  bool stretch_ = false;
  bool center_ = false;
  bool autoSize_ = false;
  bool transparent_ = false;
  bool proportional_ = false;
};

// ---------------------------------------------------------------- paint box and shape

class TPaintBox : public TGraphicControl {
 public:
  explicit TPaintBox(TComponent *AOwner);
  void Paint() override;
  TNotifyEvent OnPaint;
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public TGraphicControl {
 public:
  explicit TShape(TComponent *AOwner);
  TShapeType Shape() const { return shape_; }
  void SetShape(TShapeType s);
  TPen *Pen() const { return pen_.get(); }
  TBrush *Brush() const { return brush_.get(); }
  void Paint() override;

 private:
  TShapeType shape_ = stRectangle;
  std::unique_ptr<TPen> pen_;
  std::unique_ptr<TBrush> brush_;
};

// ---------------------------------------------------------------- timer

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent *AOwner);
  ~TTimer() override;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool e);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned ms);
  TNotifyEvent OnTimer;
  // One tick now, as the window system would deliver it: runs OnTimer (through the
  // error guard) when the timer is enabled. Returns whether it ran.
  bool Fire();
  // Whether the timer would tick by itself (enabled, an interval, a handler).
  bool Running() const;

 private:
  void UpdateTimer();
  bool enabled_ = true;
  unsigned interval_ = 1000;
  class Clock;  // the window system's timer (ExtCtrls.cpp)
  std::unique_ptr<Clock> timer_;
};

// ---------------------------------------------------------------- notebook

class TNotebook;

// One page of a notebook: a container named by its caption.
class TPage : public TCustomControl {
 public:
  explicit TPage(TComponent *AOwner);
  void Paint() override;
};

class TNotebookStrings;

class TNotebook : public TCustomControl {
 public:
  explicit TNotebook(TComponent *AOwner);
  ~TNotebook() override;
  // The page names; Objects are the pages. Adding a name makes a page.
  TStrings *Pages() const;
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TPage *Page(int index) const;
  // The page of that name (any case), or nullptr.
  TPage *PageByName(const String &name) const;
  int PageIndex() const { return pageIndex_; }
  void SetPageIndex(int i);
  String ActivePage() const;
  // Shows the page of that name; an unknown name changes nothing.
  void SetActivePage(const String &name);
  TNotifyEvent OnPageChanged;
  TRect AlignRect() const override;

 protected:
  // Where the pages sit inside the control.
  virtual TRect PageRect() const { return ClientRect(); }
  virtual void PagesChanged() {}
  void BoundsChanged() override;
  void LayoutPages();

 private:
  friend class TNotebookStrings;
  TPage *InsertPage(int index, const String &name);
  void DeletePage(int index);
  std::vector<TPage *> pages_;
  std::unique_ptr<TNotebookStrings> strings_;
  int pageIndex_ = -1;
};
