// Skinnable controls: shaped label buttons, panel and form fills, the small-bar progress
// bar, the seven-segment LED label, the scrolling text and the link label.
#pragma once

#include <memory>

#include "vcl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

class TTimer;

// How a bitmap covers a face or a fill.
enum TLMDBitmapStyle { lbsStretch, lbsTile, lbsCenter };
enum TLMDButtonShape { lshRectangle, lshRoundRect, lshEllipse };
enum TLMDFillStyle { lfsBrush, lfsBitmap };
enum TLMDProgressStyle { lpsBar, lpsSmallBars };

namespace packs {
// The caption as shown: "&" marks the accelerator (not shown), "&&" shows one "&".
// accelIndex receives the index in the shown text of the underlined letter, or -1.
String DisplayCaption(const String &caption, int *accelIndex = nullptr);
// The colour to paint for a TColor; the invalid colour (all bits set) paints black.
TColor PaintRGB(TColor c);
}  // namespace packs

// ---------------------------------------------------------------- buttons

// A label button with a shaped face: the face bitmap (the button skin), drawn stretched or
// tiled, or the shape colour when there is none; its own glyph; a caption in its font
// colour; a bevel in two colours. A user's click presses it when it is in a group
// (GroupIndex <> 0; the buttons of one group on one parent are a radio group) and runs
// OnClick; Click() from code only runs OnClick.
class TLMD3DShapeLabelButton : public TGraphicControl {
 public:
  explicit TLMD3DShapeLabelButton(TComponent *AOwner);
  ~TLMD3DShapeLabelButton() override;

  // The face bitmap; SetFaceBitmap copies it (nullptr or an empty bitmap clears it).
  TBitmap *FaceBitmap() const { return face_.get(); }
  void SetFaceBitmap(TBitmap *b);
  TLMDBitmapStyle FaceStyle() const { return faceStyle_; }
  void SetFaceStyle(TLMDBitmapStyle s);
  // The glyph, drawn left of the caption (centred without one); its bottom-left pixel's
  // colour is transparent. SetGlyph copies.
  TBitmap *Glyph() const { return glyph_.get(); }
  void SetGlyph(TBitmap *b);
  TColor ShapeColor() const { return shapeColor_; }
  void SetShapeColor(TColor c);
  TLMDButtonShape Shape() const { return shape_; }
  void SetShape(TLMDButtonShape s);
  TColor BevelLightColor() const { return light_; }
  void SetBevelLightColor(TColor c);
  TColor BevelShadowColor() const { return shadow_; }
  void SetBevelShadowColor(TColor c);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int w);

  bool Pressed() const { return pressed_; }
  // Pressing a grouped button releases the other buttons of its group on its parent.
  void SetPressed(bool p);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int g);
  // A pressed grouped button may be released by clicking it again.
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool a) { allowAllUp_ = a; }
  // The accelerator letter of the caption (upper case), 0 without one. Alt and the letter
  // in the button's window runs Click() while the button is enabled and showing.
  char Accelerator() const;

  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Paint() override;

 protected:
  bool ClickOnMouseUp() const override { return false; }
  void TextChanged() override;
  void FontChanged() override;
  virtual bool ThreeD() const { return true; }
  // Whether the face is drawn sunk (pressed or held down by the mouse).
  bool Down() const { return pressed_ || (held_ && inside_); }

 private:
  void ReleaseGroup();
  std::unique_ptr<TBitmap> face_, glyph_;
  class Shortcut;  // Alt and the accelerator letter (LMDButtons.cpp)
  Shortcut *shortcut_ = nullptr;
  TLMDBitmapStyle faceStyle_ = lbsTile;
  TLMDButtonShape shape_ = lshRoundRect;
  TColor shapeColor_ = clBtnFace;
  TColor light_ = clBtnHighlight, shadow_ = clBtnShadow;
  int bevelWidth_ = 2;
  bool pressed_ = false, held_ = false, inside_ = false, allowAllUp_ = false;
  int groupIndex_ = 0;
};

// The same button with a picture and a flat frame (the picture is the glyph).
class TLMDShapeLabelButton : public TLMD3DShapeLabelButton {
 public:
  explicit TLMDShapeLabelButton(TComponent *AOwner);
  TBitmap *Picture() const { return Glyph(); }
  void SetPicture(TBitmap *b) { SetGlyph(b); }

 protected:
  bool ThreeD() const override { return false; }
};

// ---------------------------------------------------------------- fills

// A panel filled with a bitmap or a brush (bsClear fills nothing: the parent shows
// through), with a bevel and a centred caption.
class TLMDPanelFill : public TCustomControl {
 public:
  explicit TLMDPanelFill(TComponent *AOwner);
  ~TLMDPanelFill() override;

  TBitmap *FillBitmap() const { return fill_.get(); }
  void SetFillBitmap(TBitmap *b);  // copies
  TLMDBitmapStyle BitmapStyle() const { return bitmapStyle_; }
  void SetBitmapStyle(TLMDBitmapStyle s);
  TLMDFillStyle FillStyle() const { return fillStyle_; }
  void SetFillStyle(TLMDFillStyle s);
  // The brush of the brush fill style; its colour is the control's Color.
  TBrushStyle BrushStyle() const { return brushStyle_; }
  void SetBrushStyle(TBrushStyle s);
  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut b);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int w);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a);

  void Paint() override;

 protected:
  bool FillsBackground() const override { return false; }
  void TextChanged() override { Invalidate(); }
  void ColorChanged() override { Invalidate(); }

 private:
  std::unique_ptr<TBitmap> fill_;
  TLMDBitmapStyle bitmapStyle_ = lbsTile;
  TLMDFillStyle fillStyle_ = lfsBitmap;
  TBrushStyle brushStyle_ = bsSolid;
  TBevelCut bevelOuter_ = bvRaised;
  int bevelWidth_ = 1;
  TAlignment alignment_ = taCenter;
};

// The background of a form: placed on its owner, behind every other control, covering
// the client area with the bitmap (stretched unless told otherwise). Mouse input goes
// to the form as if the fill were not there.
class TLMDFormFill : public TGraphicControl {
 public:
  explicit TLMDFormFill(TComponent *AOwner);
  ~TLMDFormFill() override;

  TBitmap *FillBitmap() const { return fill_.get(); }
  void SetFillBitmap(TBitmap *b);  // copies
  TLMDBitmapStyle BitmapStyle() const { return bitmapStyle_; }
  void SetBitmapStyle(TLMDBitmapStyle s);
  void Paint() override;

 private:
  std::unique_ptr<TBitmap> fill_;
  TLMDBitmapStyle bitmapStyle_ = lbsStretch;
};

// ---------------------------------------------------------------- progress, LED, text

class TLMDProgress : public TGraphicControl {
 public:
  explicit TLMDProgress(TComponent *AOwner);

  int MinValue() const { return min_; }
  void SetMinValue(int v);
  int MaxValue() const { return max_; }
  void SetMaxValue(int v);
  // Kept as set; the display shows it within MinValue .. MaxValue.
  int UserValue() const { return value_; }
  void SetUserValue(int v);
  // 0 .. 100 of the range (0 for an empty range).
  int Percent() const;
  TLMDProgressStyle Style() const { return style_; }
  void SetStyle(TLMDProgressStyle s);
  int BarCount() const { return barCount_; }
  void SetBarCount(int n);
  TColor BarColor() const { return barColor_; }
  void SetBarColor(TColor c);
  // Small bars lit for the value (0 .. BarCount).
  int LitBars() const;
  void Paint() override;

 private:
  int min_ = 0, max_ = 100, value_ = 0;
  TLMDProgressStyle style_ = lpsSmallBars;
  int barCount_ = 20;
  TColor barColor_ = clNavy;
};

// Text in seven-segment digits ("00:00"); digits, "-", "_", " ", ":", "." and the letters
// that segments can show. Segment size: the length of a horizontal and of a vertical
// segment in pixels.
class TLMDLEDLabel : public TGraphicControl {
 public:
  explicit TLMDLEDLabel(TComponent *AOwner);

  int SegmentWidth() const { return segW_; }
  int SegmentHeight() const { return segH_; }
  void SetSegmentSize(int width, int height);
  int Spacing() const { return spacing_; }
  void SetSpacing(int s);
  TColor ActiveColor() const { return on_; }
  void SetActiveColor(TColor c);
  TColor InactiveColor() const { return off_; }
  void SetInactiveColor(TColor c);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool a);

  // Segments lit for a character: bit 0 top, 1 upper right, 2 lower right, 3 bottom,
  // 4 lower left, 5 upper left, 6 middle; 0 for a blank or an unknown character.
  static uint8_t Segments(char c);
  // Size the text needs.
  int TextWidth() const;
  int TextHeight() const;
  void Paint() override;

 protected:
  void TextChanged() override;

 private:
  int Thickness() const;
  int CharWidth(char c) const;
  void Fit();
  int segW_ = 6, segH_ = 6, spacing_ = 2;
  TColor on_ = clLime, off_ = 0x002800;
  bool autoSize_ = true;
};

// Lines of text scrolling upward. While Active, every Interval ms the text moves one of
// Steps steps; a cycle runs from the text entering at the bottom until its last line has
// left the top, then starts again.
class TLMDScrollText : public TGraphicControl {
 public:
  explicit TLMDScrollText(TComponent *AOwner);
  ~TLMDScrollText() override;

  TStrings *Lines() const { return lines_.get(); }
  void SetLines(TStrings *s);
  int Interval() const { return interval_; }
  void SetInterval(int ms);
  int Steps() const { return steps_; }
  void SetSteps(int n);
  bool Active() const { return active_; }
  void SetActive(bool a);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a);

  // Step of the cycle now (0 .. Steps - 1).
  int Position() const { return position_; }
  void SetPosition(int p);
  // One step, as each tick of the timer makes it.
  void Tick();
  // The timer that steps the text (owned by the control; tests fire it).
  TTimer *Timer() const { return timer_; }
  // Top of the first line in the control now.
  int TextTop();
  void Paint() override;

 private:
  int LineHeight();
  std::unique_ptr<TStringList> lines_;
  TTimer *timer_ = nullptr;
  int interval_ = 50, steps_ = 600, position_ = 0;
  bool active_ = false;
  TAlignment alignment_ = taLeftJustify;
};

// A label that can be a link: with UseAsJump, a click opens Url in the desktop's browser
// (through the shell's opener, never a command line). Only web and mail addresses
// (http:, https:, mailto:) are opened.
class TLMDSimpleLabel : public TGraphicControl {
 public:
  explicit TLMDSimpleLabel(TComponent *AOwner);

  bool UseAsJump() const { return useAsJump_; }
  void SetUseAsJump(bool u);
  String Url() const { return url_; }
  void SetUrl(const String &u) { url_ = u; }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool a);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a);

  void Click() override;
  // Opens Url; false when it is not a web or mail address or the opener failed.
  bool Jump();
  void Paint() override;

 protected:
  void TextChanged() override;
  void FontChanged() override;
  void Settle() override;

 private:
  void Fit();
  bool useAsJump_ = false, autoSize_ = true;
  String url_;
  TAlignment alignment_ = taLeftJustify;
};
