// Graphics unit: colours, fonts, pens, brushes, canvases and the picture classes.
// A canvas paints on a surface of the toolkit: a bitmap's own image, or a control's widget
// while it paints (the class library's side attaches them, vcl/qt/Graphics.h).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/SysUtils.h"
#include "vcl/System.h"
#include "win/wingdi.h"

namespace vcl::qt {
// A picture's image for display; defined on the toolkit side (vcl/qt/Graphics.h).
class Image;
}  // namespace vcl::qt
namespace vcl::detail {
// What a canvas paints on (the class library's own).
struct CanvasSurface;
}  // namespace vcl::detail

// ---------------------------------------------------------------- geometry

struct TPoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TPoint &, const TPoint &) = default;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  friend bool operator==(const TRect &, const TRect &) = default;
};

inline TPoint Point(int x, int y) { return TPoint{x, y}; }
inline TRect Rect(int left, int top, int right, int bottom) { return TRect{left, top, right, bottom}; }
inline TRect Bounds(int left, int top, int width, int height) {
  return TRect{left, top, left + width, top + height};
}

// ---------------------------------------------------------------- colours

// 0x00BBGGRR; negative values (high bit set) name a system colour by its index.
using TColor = int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor SystemColor(int index) { return static_cast<TColor>(0x80000000u | static_cast<uint32_t>(index)); }
constexpr TColor clScrollBar = SystemColor(COLOR_SCROLLBAR);
constexpr TColor clBackground = SystemColor(COLOR_BACKGROUND);
constexpr TColor clActiveCaption = SystemColor(COLOR_ACTIVECAPTION);
constexpr TColor clInactiveCaption = SystemColor(COLOR_INACTIVECAPTION);
constexpr TColor clMenu = SystemColor(COLOR_MENU);
constexpr TColor clWindow = SystemColor(COLOR_WINDOW);
constexpr TColor clWindowFrame = SystemColor(COLOR_WINDOWFRAME);
constexpr TColor clMenuText = SystemColor(COLOR_MENUTEXT);
constexpr TColor clWindowText = SystemColor(COLOR_WINDOWTEXT);
constexpr TColor clCaptionText = SystemColor(COLOR_CAPTIONTEXT);
constexpr TColor clActiveBorder = SystemColor(COLOR_ACTIVEBORDER);
constexpr TColor clInactiveBorder = SystemColor(COLOR_INACTIVEBORDER);
constexpr TColor clAppWorkSpace = SystemColor(COLOR_APPWORKSPACE);
constexpr TColor clHighlight = SystemColor(COLOR_HIGHLIGHT);
constexpr TColor clHighlightText = SystemColor(COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnFace = SystemColor(COLOR_BTNFACE);
constexpr TColor clBtnShadow = SystemColor(COLOR_BTNSHADOW);
constexpr TColor clGrayText = SystemColor(COLOR_GRAYTEXT);
constexpr TColor clBtnText = SystemColor(COLOR_BTNTEXT);
constexpr TColor clInactiveCaptionText = SystemColor(COLOR_INACTIVECAPTIONTEXT);
constexpr TColor clBtnHighlight = SystemColor(COLOR_BTNHIGHLIGHT);
constexpr TColor cl3DDkShadow = SystemColor(COLOR_3DDKSHADOW);
constexpr TColor cl3DLight = SystemColor(COLOR_3DLIGHT);
constexpr TColor clInfoText = SystemColor(COLOR_INFOTEXT);
constexpr TColor clInfoBk = SystemColor(COLOR_INFOBK);

// The RGB value (0x00BBGGRR) of a colour; system colours resolve through GetSysColor.
TColor ColorToRGB(TColor color);

// ---------------------------------------------------------------- sets

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };

using TFontStyles = Set<TFontStyle>;

// ---------------------------------------------------------------- pens, brushes, fonts

class TBitmap;
class TCanvas;
class TGraphic;

class TGraphicsObject : public TPersistent {
public:
  TNotifyEvent OnChange;

protected:
  void Changed();
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode { pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmXor };

class TPen : public TGraphicsObject {
public:
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  int Width() const { return width_; }
  void SetWidth(int w);
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle s);
  TPenMode Mode() const { return mode_; }
  void SetMode(TPenMode m);
  void Assign(TPersistent *source) override;

private:
  TColor color_ = clBlack;
  int width_ = 1;
  TPenStyle style_ = psSolid;
  TPenMode mode_ = pmCopy;
};

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TBrush : public TGraphicsObject {
public:
  ~TBrush() override;
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle s);
  // A pattern bitmap; the brush keeps its own copy (nullptr: none).
  TBitmap *Bitmap() const { return bitmap_.get(); }
  void SetBitmap(TBitmap *b);
  void Assign(TPersistent *source) override;

private:
  TColor color_ = clWhite;
  TBrushStyle style_ = bsSolid;
  std::unique_ptr<TBitmap> bitmap_;
};

using TFontCharset = uint8_t;
constexpr TFontCharset DEFAULT_CHARSET = 1;
enum TFontPitch { fpDefault, fpVariable, fpFixed };

class TFont : public TGraphicsObject {
public:
  TFont();
  String Name() const { return name_; }
  void SetName(const String &n);
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  // Points; Height is the pixel height at 96 dpi, negative meaning the character height.
  int Size() const;
  void SetSize(int points);
  int Height() const { return height_; }
  void SetHeight(int h);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles s);
  TFontCharset Charset() const { return charset_; }
  void SetCharset(TFontCharset c) { charset_ = c; }
  TFontPitch Pitch() const { return pitch_; }
  void SetPitch(TFontPitch p);
  int PixelsPerInch() const { return 96; }
  void Assign(TPersistent *source) override;

  // The host family that stands in for a Windows face name.
  static String HostFamily(const String &windowsName);

private:
  String name_ = "MS Sans Serif";
  TColor color_ = clWindowText;
  int height_ = -11;  // 8 points
  TFontStyles style_;
  TFontCharset charset_ = DEFAULT_CHARSET;
  TFontPitch pitch_ = fpDefault;
};

// ---------------------------------------------------------------- canvas

enum TCopyMode { cmSrcCopy, cmSrcPaint, cmSrcAnd, cmSrcInvert, cmNotSrcCopy, cmBlackness, cmWhiteness };

class TCanvas : public TPersistent {
public:
  TCanvas();
  ~TCanvas() override;
  TCanvas(const TCanvas &) = delete;
  TCanvas &operator=(const TCanvas &) = delete;

  TPen *Pen() const { return pen_.get(); }
  TBrush *Brush() const { return brush_.get(); }
  TFont *Font() const { return font_.get(); }
  void SetPen(TPen *p) { pen_->Assign(p); }
  void SetBrush(TBrush *b) { brush_->Assign(b); }
  void SetFont(TFont *f) { font_->Assign(f); }
  TCopyMode CopyMode() const { return copyMode_; }
  void SetCopyMode(TCopyMode m) { copyMode_ = m; }

  // The colour at (x, y); CLR_INVALID (-1) outside the surface or when it cannot be read.
  TColor Pixels(int x, int y);
  void SetPixels(int x, int y, TColor c);

  TPoint PenPos() const { return penPos_; }
  void SetPenPos(TPoint p) { penPos_ = p; }
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Rectangle(int x1, int y1, int x2, int y2);
  void Rectangle(const TRect &r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  void Ellipse(int x1, int y1, int x2, int y2);
  void Ellipse(const TRect &r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
  void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
  void Polygon(const std::vector<TPoint> &points);
  void Polyline(const std::vector<TPoint> &points);
  void FillRect(const TRect &r);
  void FrameRect(const TRect &r);
  void TextOut(int x, int y, const String &text);
  void TextRect(const TRect &r, int x, int y, const String &text);
  int TextWidth(const String &text);
  int TextHeight(const String &text);
  TPoint TextExtent(const String &text);
  void Draw(int x, int y, TGraphic *graphic);
  void StretchDraw(const TRect &r, TGraphic *graphic);
  void CopyRect(const TRect &dest, TCanvas *source, const TRect &src);
  TRect ClipRect() const;

  // A device context for the GDI functions of the machine layer (palettes, blits).
  HDC Handle();
  // Uses dc (not owned) as the canvas's device context from now on.
  void SetHandle(HDC dc);
  void Lock() {}
  void Unlock() {}
  void Refresh() {}

  // A control's canvas paints on its widget while it paints (vcl/qt/Graphics.h attaches
  // it) and then on nothing; a bitmap's canvas stays on the bitmap.
  void Detach();
  // Ends the painting, so the surface may be changed or read as a whole.
  void EndPainting();

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

protected:
  // Called before painting begins (a bitmap prepares its surface here).
  virtual void Changing();
  virtual void Changed();

private:
  friend struct vcl::detail::CanvasSurface;
  bool HasFill() const;

  std::unique_ptr<TPen> pen_;
  std::unique_ptr<TBrush> brush_;
  std::unique_ptr<TFont> font_;
  std::unique_ptr<vcl::detail::CanvasSurface> surface_;
  TPoint penPos_;
  TCopyMode copyMode_ = cmSrcCopy;
  HDC dc_ = nullptr;
  bool ownDc_ = false;
};

// ---------------------------------------------------------------- graphics

class EInvalidGraphic : public Exception {
public:
  using Exception::Exception;
};
class EInvalidGraphicOperation : public Exception {
public:
  using Exception::Exception;
};

// The library's texts.
inline constexpr const char *SInvalidBitmap = "Bitmap image is not valid";
inline constexpr const char *SInvalidIcon = "Icon image is not valid";
inline constexpr const char *SInvalidMetafile = "Metafile is not valid";
inline constexpr const char *SInvalidImage = "Invalid image";
inline constexpr const char *SUnknownExtension = "Unknown picture file extension (.%s)";
inline constexpr const char *SChangeIconSize = "Cannot change the size of an icon";
inline constexpr const char *SInvalidPixelFormat = "Invalid pixel format";
inline constexpr const char *SJPEGError = "JPEG error #%d";

class TGraphic : public TPersistent {
public:
  ~TGraphic() override = default;

  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetWidth(int w) = 0;
  virtual void SetHeight(int h) = 0;
  virtual bool Empty() const = 0;

  void LoadFromFile(const String &fileName);
  void SaveToFile(const String &fileName);
  virtual void LoadFromStream(TStream *stream) = 0;
  virtual void SaveToStream(TStream *stream) = 0;

  virtual bool Transparent() const { return transparent_; }
  virtual void SetTransparent(bool t);
  virtual HPALETTE Palette() { return nullptr; }
  bool Modified() const { return modified_; }
  void SetModified(bool m) { modified_ = m; }

  // Paints the picture scaled into r.
  virtual void Draw(TCanvas *canvas, const TRect &r) = 0;
  // The picture as an image for display (ARGB32 premultiplied or RGB32), for the toolkit
  // side: only code that sees vcl/qt/Graphics.h can take it.
  virtual vcl::qt::Image ToImage() const = 0;
  // An empty picture of the same class (TPicture copies pictures through it).
  virtual std::unique_ptr<TGraphic> NewEmpty() const = 0;
  // nullptr empties the picture, a picture the class can hold is copied, a TPicture gives
  // its graphic; anything else is asked to AssignTo. OnChange follows once.
  void Assign(TPersistent *source) override;

  TNotifyEvent OnChange;

protected:
  void Changed();
  // Assign's steps for one class, neither announcing the change: empty the picture; take
  // source's picture when this class can hold it (false when it cannot).
  virtual void Clear() = 0;
  virtual bool CopyFrom(TPersistent *source) = 0;

private:
  bool transparent_ = false;
  bool modified_ = false;
};

using TGraphicClass = std::function<std::unique_ptr<TGraphic>()>;

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TBitmapHandleType { bmDIB, bmDDB };

namespace vcl::detail {
struct Dib;
struct DibState;
}

class TBitmap : public TGraphic {
public:
  TBitmap();
  ~TBitmap() override;
  TBitmap(const TBitmap &) = delete;
  TBitmap &operator=(const TBitmap &) = delete;

  int Width() const override;
  int Height() const override;
  void SetWidth(int w) override;
  void SetHeight(int h) override;
  void SetSize(int w, int h);
  bool Empty() const override;

  // Reads Windows bitmap data whatever the file is called.
  void LoadFromStream(TStream *stream) override;
  void SaveToStream(TStream *stream) override;
  void LoadFromBytes(const uint8_t *data, size_t size);
  std::vector<uint8_t> SaveToBytes();

  TPixelFormat PixelFormat() const;
  void SetPixelFormat(TPixelFormat pf);
  // Bits per pixel of the stored data (1, 4, 8, 16, 24 or 32).
  int BitCount() const;
  TBitmapHandleType HandleType() const { return bmDIB; }
  void SetHandleType(TBitmapHandleType) {}
  bool Monochrome() const { return BitCount() == 1; }

  TCanvas *Canvas();
  HPALETTE Palette() override;
  // The colour table of a palette bitmap (0x00RRGGBB entries), as stored in the file.
  std::vector<uint32_t> ColorTable() const;
  void SetColorTable(const std::vector<uint32_t> &rgb);
  // Header fields kept from a loaded file for writing it back.
  uint32_t ColorsImportant() const;
  void SetColorsImportant(uint32_t n);

  // Start of row y of the pixel data (top row 0), as the pixel format stores it:
  // one byte per index for palette bitmaps (1 and 4 bits are kept unpacked), 4 bytes
  // (B, G, R, X) per pixel otherwise.
  uint8_t *ScanLine(int y);

  bool Transparent() const override;
  TColor TransparentColor() const;
  void SetTransparentColor(TColor c);

  void Draw(TCanvas *canvas, const TRect &r) override;
  vcl::qt::Image ToImage() const override;
  std::unique_ptr<TGraphic> NewEmpty() const override { return std::make_unique<TBitmap>(); }
  // The picture's pixels as stored (palette bitmaps: indexes and their table).
  const vcl::detail::Dib &Dib() const;
  void SetDib(vcl::detail::Dib dib);
  void Dormant() {}
  void FreeImage() {}
  void ReleaseHandle() {}

protected:
  void Clear() override;
  bool CopyFrom(TPersistent *source) override;

private:
  friend class TBitmapCanvas;
  // SetDib without announcing the change.
  void ReplaceDib(vcl::detail::Dib dib);
  vcl::detail::DibState &State() const;
  // The picture for changing: a copy of its own when copies of the bitmap share it.
  vcl::detail::DibState &Own();
  void FlushCanvas() const;
  // Copies of a bitmap share its picture until one of them changes it.
  std::shared_ptr<vcl::detail::DibState> dib_;
  std::unique_ptr<TCanvas> canvas_;
  HPALETTE palette_ = nullptr;
  TColor transparentColor_ = clDefault;
};

// Icons (.ico): the largest, deepest image of the file.
class TIcon : public TGraphic {
public:
  TIcon();
  ~TIcon() override;
  int Width() const override;
  int Height() const override;
  void SetWidth(int w) override;
  void SetHeight(int h) override;
  bool Empty() const override;
  void LoadFromStream(TStream *stream) override;
  void SaveToStream(TStream *stream) override;
  void Draw(TCanvas *canvas, const TRect &r) override;
  vcl::qt::Image ToImage() const override;
  bool Transparent() const override { return true; }
  std::unique_ptr<TGraphic> NewEmpty() const override { return std::make_unique<TIcon>(); }
  // Number of images in the loaded file.
  int ImageCount() const;

protected:
  void Clear() override;
  bool CopyFrom(TPersistent *source) override;

private:
  std::vector<uint8_t> data_;
  std::unique_ptr<vcl::qt::Image> image_;
  int count_ = 0;
};

// Windows metafiles (.wmf, placeable) and enhanced metafiles (.emf). The size is read from
// the header; drawing paints an empty frame of that size.
class TMetafile : public TGraphic {
public:
  TMetafile();
  ~TMetafile() override;
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetWidth(int w) override;
  void SetHeight(int h) override;
  bool Empty() const override { return data_.empty(); }
  bool Enhanced() const { return enhanced_; }
  void SetEnhanced(bool e) { enhanced_ = e; }
  void LoadFromStream(TStream *stream) override;
  void SaveToStream(TStream *stream) override;
  void Draw(TCanvas *canvas, const TRect &r) override;
  vcl::qt::Image ToImage() const override;
  std::unique_ptr<TGraphic> NewEmpty() const override { return std::make_unique<TMetafile>(); }

protected:
  void Clear() override;
  bool CopyFrom(TPersistent *source) override;

private:
  // The records played into a picture of that size (kept for the next paint of that size).
  vcl::qt::Image Render(int width, int height) const;
  std::vector<uint8_t> data_;
  int width_ = 0;
  int height_ = 0;
  bool enhanced_ = true;
  mutable std::shared_ptr<const vcl::qt::Image> cache_;
};

// ---------------------------------------------------------------- picture

class TPicture : public TPersistent {
public:
  TPicture();
  ~TPicture() override;
  TPicture(const TPicture &) = delete;
  TPicture &operator=(const TPicture &) = delete;

  // Chooses the class by the file's extension among the registered formats.
  void LoadFromFile(const String &fileName);
  void SaveToFile(const String &fileName);

  TGraphic *Graphic() const { return graphic_.get(); }
  void SetGraphic(TGraphic *g);  // copies g
  // The picture's bitmap. A picture of another kind is replaced by an empty bitmap, as the
  // class library does; to convert, use TBitmap::Assign(picture or graphic), which takes
  // bitmaps, JPEG and GIF pictures and raises for icons and metafiles.
  TBitmap *Bitmap();
  void SetBitmap(TBitmap *b);
  TIcon *Icon();
  void SetIcon(TIcon *i);
  int Width() const;
  int Height() const;
  void Assign(TPersistent *source) override;

  TNotifyEvent OnChange;

  // Formats known by extension (without the dot, any case). Later registrations win.
  static void RegisterFileFormat(const String &extension, const String &description, TGraphicClass make);
  static void UnregisterGraphicClass(const String &extension);
  static bool SupportsExtension(const String &extension);
  // "All (*.bmp;...)|...": the filter text of the picture dialogs.
  static String GraphicFilter();

private:
  void Changed();
  void Attach(std::unique_ptr<TGraphic> g);
  std::unique_ptr<TGraphic> graphic_;
};

// A copy of a logical palette (nullptr for none).
HPALETTE CopyPalette(HPALETTE palette);

// Paints what GDI blits drew into window hwnd (through GetDC(hwnd)) onto the canvas at
// (x, y), palette indexes shown through the current system palette, so palette animation
// on an 8-bit display shows. False when nothing was drawn into that window. A window that
// is drawn with GDI calls this in its paint handler after its own painting, and repaints
// when w9x::gdi::SetFrameListener reports its handle.
bool DrawWindowFrame(TCanvas *canvas, HWND hwnd, int x = 0, int y = 0);
