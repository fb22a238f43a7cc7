// The boot-logo animation: the logo's palette realised and its cycling entries rotated every tick.
#include <memory>
#include <vector>

#include "frontend/Unit5.h"
#include "vcl/Classes.h"
#include "vcl/SysUtils.h"
#include "win/wingdi.h"
#include "win/winuser.h"

namespace {

constexpr int kLogoWidth = 320;
constexpr int kLogoHeight = 400;
constexpr int kPixelBytes = kLogoWidth * kLogoHeight;

// The info header and its colour table, read one after the other: a BITMAPINFO of 256 colours.
struct LogoInfo {
  BITMAPINFOHEADER Header;
  RGBQUAD Colors[256];
};
static_assert(sizeof(LogoInfo) == 40 + 1024);

// Only a 320 x 400 picture of one byte per pixel, uncompressed, is read as a logo: the
// pixels read are exactly what such a header describes.
bool IsLogoHeader(const BITMAPINFOHEADER &h) {
  bool colours = h.biClrUsed == 256 || h.biClrUsed == 0;
  return colours && h.biWidth == kLogoWidth && h.biHeight == kLogoHeight && h.biBitCount == 8 &&
         h.biCompression == BI_RGB;
}

}  // namespace

void TForm5::BindEvents() {
  OnPaint = [this](TObject *s) { FormPaint(s); };
  OnKeyDown = [this](TObject *s, Word &k, TShiftState sh) { FormKeyDown(s, k, sh); };
  OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseDown(s, b, sh, x, y); };
  OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
  Label1->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
    Label1MouseDown(s, b, sh, x, y);
  };
  Timer1->OnTimer = [this](TObject *s) { Timer1Timer(s); };
}

void TForm5::LoadLogo(const std::string &Path) {
  TFileStream stream(Path, fmOpenRead);
  // A logo prepared before and not closed yet is given back first.
  ReleaseLogo();
  BITMAPFILEHEADER fileHeader;
  LogoInfo info{};
  stream.ReadBuffer(&fileHeader, sizeof fileHeader);
  stream.ReadBuffer(&info.Header, sizeof info.Header);
  if (!IsLogoHeader(info.Header)) return;
  FirstAnimated = static_cast<int>(info.Header.biClrImportant & 0xFF);
  stream.ReadBuffer(info.Colors, sizeof info.Colors);
  LogoColors.palVersion = 0x300;
  LogoColors.palNumEntries = 256;
  for (int i = 0; i < 256; ++i)
    LogoColors.palPalEntry[i] = PALETTEENTRY{info.Colors[i].rgbRed, info.Colors[i].rgbGreen, info.Colors[i].rgbBlue, 0};
  if (FirstAnimated == 0) {
    Label1->SetVisible(true);
    return;
  }
  Label1->SetVisible(false);
  for (int i = FirstAnimated; i < 256; ++i) LogoColors.palPalEntry[i].peFlags = PC_RESERVED;

  HDC dc = GetDC(Handle());
  LogoPalette = CreatePalette(reinterpret_cast<const LOGPALETTE *>(&LogoColors));
  OldPalette = SelectPalette(dc, LogoPalette, FALSE);
  SetSystemPaletteUse(dc, SYSPAL_NOSTATIC);
  UnrealizeObject(LogoPalette);
  RealizePalette(dc);
  try {
    std::vector<uint8_t> pixels(kPixelBytes);
    stream.ReadBuffer(pixels.data(), kPixelBytes);
    LogoBitmap = CreateDIBitmap(dc, &info.Header, CBM_INIT, pixels.data(),
                                reinterpret_cast<const BITMAPINFO *>(&info), DIB_RGB_COLORS);
    MemDC = CreateCompatibleDC(dc);
    OldBitmap = static_cast<HBITMAP>(SelectObject(MemDC, LogoBitmap));
  } catch (...) {
    // A logo cut short: the palette and the system colours go back at once.
    ReleaseDC(Handle(), dc);
    ReleaseLogo();
    throw;
  }
  ReleaseDC(Handle(), dc);
  Timer1->SetEnabled(true);
}

void TForm5::Timer1Timer(TObject *Sender) {
  PALETTEENTRY kept = LogoColors.palPalEntry[FirstAnimated];
  for (int i = FirstAnimated; i < 255; ++i) LogoColors.palPalEntry[i] = LogoColors.palPalEntry[i + 1];
  LogoColors.palPalEntry[255] = kept;
  HDC dc = GetDC(Handle());
  HPALETTE old = SelectPalette(dc, LogoPalette, FALSE);
  AnimatePalette(LogoPalette, 0, 256, LogoColors.palPalEntry);
  RealizePalette(dc);
  SelectPalette(dc, old, TRUE);
  ReleaseDC(Handle(), dc);
}

void TForm5::FormPaint(TObject *Sender) {
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(Rect(0, 0, Width(), Height()));
  if (!MemDC) return;
  HDC dc = GetDC(Handle());
  StretchBlt(dc, 0, 0, Width() - 2, Height() - 2, MemDC, 0, 0, kLogoWidth, kLogoHeight, SRCCOPY);
  ReleaseDC(Handle(), dc);
}

void TForm5::FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift) { Close(); }

void TForm5::FormMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y) { Close(); }

void TForm5::Label1MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y) { Close(); }

void TForm5::FormClose(TObject *Sender, TCloseAction &Action) { ReleaseLogo(); }

void TForm5::ReleaseLogo() {
  Timer1->SetEnabled(false);
  HDC dc = GetDC(Handle());
  if (LogoPalette) {
    SelectPalette(dc, OldPalette, TRUE);
    DeleteObject(LogoPalette);
  }
  if (MemDC) {
    SelectObject(MemDC, OldBitmap);
    DeleteObject(LogoBitmap);
    DeleteDC(MemDC);
  }
  LogoPalette = nullptr;
  OldPalette = nullptr;
  LogoBitmap = nullptr;
  MemDC = nullptr;
  OldBitmap = nullptr;
  SetSystemPaletteUse(dc, SYSPAL_STATIC);
  ReleaseDC(Handle(), dc);
}
