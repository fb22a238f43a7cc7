// The About box: make-up, scrolling credits, the key sequence and giving the main window back.
#include "frontend/Unit4.h"

#include "frontend/PLR.h"

// Builds the About box: a background, a picture, scrolling credits, a framed link line and an OK
// button. Back1 and Image3 are created empty; the splash fills them during its start-up sequence,
// the first in Setimages and the second in FormActivate. DoCreate comes last, when all the
// controls exist.
TForm4 *Form4 = nullptr;

namespace {

const char *const Credits[] = {
    "Kestrove Vendrasil 2000",
    "",
    "Startup, wait and shutdown logos,",
    "wallpapers, screen savers, IE 5 skins,",
    "start and exit sounds and themes",
    "rotated for you.",
    "",
    "Kestrove Software",
};

const char *const SecretMessage[] = {
    "You found the back room!",
    "",
    "Kestrove Vendrasil 2000 was put together",
    "by the Kestrove Software team,",
    "one logo at a time.",
    "",
    "Thank you for rotating with us.",
};

}  // namespace

TForm4::TForm4(TComponent *Owner) : TForm(Owner) {
  SetName("Form4");
  SetCaption("About");
  SetBorderStyle(bsDialog);
  SetBorderIcons({biSystemMenu});
  SetClientWidth(348);
  SetClientHeight(394);
  SetPosition(poScreenCenter);
  Font()->SetName("MS Sans Serif");

  Back1 = new TImage(this);
  Back1->SetName("Back1");
  Back1->SetParent(this);
  Back1->SetAlign(alClient);
  Back1->SetStretch(true);

  Image3 = new TImage(this);
  Image3->SetName("Image3");
  Image3->SetParent(this);
  Image3->SetBounds(27, 8, 293, 216);
  Image3->SetStretch(true);
  Image3->SetTransparent(true);

  LMDScrollText1 = new TLMDScrollText(this);
  LMDScrollText1->SetName("LMDScrollText1");
  LMDScrollText1->SetParent(this);
  LMDScrollText1->SetBounds(8, 232, 332, 96);
  LMDScrollText1->SetColor(clBlack);
  LMDScrollText1->Font()->SetColor(clWhite);
  LMDScrollText1->SetAlignment(taLeftJustify);
  LMDScrollText1->SetInterval(50);
  LMDScrollText1->SetSteps(600);
  for (const char *line : Credits)
    LMDScrollText1->Lines()->Add(line);
  LMDScrollText1->SetActive(false);

  Bevel1 = new TBevel(this);
  Bevel1->SetName("Bevel1");
  Bevel1->SetParent(this);
  Bevel1->SetBounds(8, 334, 332, 22);
  Bevel1->SetStyle(bsRaised);

  Label1 = new TLabel(this);
  Label1->SetName("Label1");
  Label1->SetParent(this);
  Label1->SetBounds(14, 338, 110, 14);
  Label1->SetCaption("Get update from:");
  Label1->SetTransparent(true);
  Label1->Font()->SetStyle({fsBold});
  Label1->Font()->SetColor(clRed);

  LMDSimpleLabel1 = new TLMDSimpleLabel(this);
  LMDSimpleLabel1->SetName("LMDSimpleLabel1");
  LMDSimpleLabel1->SetParent(this);
  LMDSimpleLabel1->SetBounds(130, 338, 200, 14);
  LMDSimpleLabel1->SetCaption("Kestrove Home Page");
  LMDSimpleLabel1->Font()->SetColor(clBlue);
  LMDSimpleLabel1->Font()->SetStyle({fsUnderline});
  LMDSimpleLabel1->SetUseAsJump(true);
  LMDSimpleLabel1->SetUrl(AboutHomePage);

  OK = new TLMD3DShapeLabelButton(this);
  OK->SetName("OK");
  OK->SetParent(this);
  OK->SetBounds(256, 362, 84, 26);
  OK->SetCaption("&Ok");
  OK->Font()->SetStyle({fsBold});
  OK->OnClick = [this](TObject *s) { OKClick(s); };

  OnActivate = [this](TObject *s) { FormActivate(s); };
  OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
  OnKeyDown = [this](TObject *s, Word &k, TShiftState sh) { FormKeyDown(s, k, sh); };
  DoCreate();
}

void TForm4::FormActivate(TObject *Sender) { LMDScrollText1->SetActive(true); }

void TForm4::FormClose(TObject *Sender, TCloseAction &Action) { Main->SetEnabled(true); }

void TForm4::OKClick(TObject *Sender) {
  Main->SetEnabled(true);
  Hide();
}

void TForm4::FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift) {
  for (const char *c = AboutSecret; *c; ++c)
    if (Key == static_cast<Word>(*c))
      KeySequence += *c;
  if (KeySequence != AboutSecret)
    return;
  LMDScrollText1->Lines()->Clear();
  for (const char *line : SecretMessage)
    LMDScrollText1->Lines()->Add(line);
}
