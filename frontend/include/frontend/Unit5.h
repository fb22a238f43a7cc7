// The boot-logo animation window: full screen, palette cycling.
#pragma once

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
  HPALETTE LogoPalette = nullptr;
  HPALETTE OldPalette = nullptr;
  // DeleteObject fails on a bitmap while it is selected into a device context, so the bitmap has
  // to be deselected before its handle is freed.
  HBITMAP LogoBitmap = nullptr;
  HDC MemDC = nullptr;
  HBITMAP OldBitmap = nullptr;

protected:
  void CreateParams(TCreateParams &Params) override;
};

extern TForm5 *Form5;
