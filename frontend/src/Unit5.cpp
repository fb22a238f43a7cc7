// The boot-logo animation window's make-up.
#include "frontend/Unit5.h"

#include "win/winuser.h"

// Builds a borderless, topmost black window filled by one large white label, with a timer that
// starts switched off.
TForm5 *Form5 = nullptr;

TForm5::TForm5(TComponent *Owner) : TForm(Owner) {
  SetName("Form5");
  SetBorderStyle(bsNone);
  SetColor(clBlack);
  SetFormStyle(fsStayOnTop);
  SetKeyPreview(true);
  Font()->SetName("Courier New");
  Font()->SetColor(clWhite);

  Label1 = new TLabel(this);
  Label1->SetName("Label1");
  Label1->SetParent(this);
  Label1->SetAlign(alClient);
  Label1->SetAlignment(taCenter);
  Label1->SetCaption("No Animation");
  Label1->Font()->SetName("Courier New");
  Label1->Font()->SetHeight(-107);
  Label1->Font()->SetStyle({fsBold});
  Label1->Font()->SetColor(clWhite);
  Label1->SetWordWrap(true);
  Label1->SetVisible(true);

  Timer1 = new TTimer(this);
  Timer1->SetName("Timer1");
  Timer1->SetInterval(100);
  Timer1->SetEnabled(false);

  BindEvents();
  DoCreate();
}

void TForm5::CreateParams(TCreateParams &Params) {
  TForm::CreateParams(Params);
  // Must follow the inherited call, because it replaces the whole style word instead of adding
  // bits to it.
  Params.Style = WS_POPUP | WS_MAXIMIZE;
}
