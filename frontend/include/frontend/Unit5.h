// The boot-logo animation window: full screen, palette cycling.
#pragma once

#include <string>

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "win/wingdi.h"

class TForm5 : public TForm {
public:
  explicit TForm5(TComponent *Owner);

  TLabel *Label1;
  TTimer *Timer1;

  int FirstAnimated = 0;
  LOGPALETTE_N<256> LogoColors{};
  HPALETTE LogoPalette = nullptr;
  HPALETTE OldPalette = nullptr;
  // DeleteObject fails on a bitmap while it is selected into a device context, so the bitmap has
  // to be deselected before its handle is freed.
  HBITMAP LogoBitmap = nullptr;
  HDC MemDC = nullptr;
  HBITMAP OldBitmap = nullptr;

  // Prepares the window for the logo file; raises the stream's errors.
  void LoadLogo(const std::string &Path);
  void FormPaint(TObject *Sender);
  void Timer1Timer(TObject *Sender);
  void FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
  void FormMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void Label1MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void FormClose(TObject *Sender, TCloseAction &Action);

protected:
  void CreateParams(TCreateParams &Params) override;

private:
  void BindEvents();
  // Gives back the palette, the bitmap and the static system colours of a prepared logo.
  void ReleaseLogo();
};

extern TForm5 *Form5;
