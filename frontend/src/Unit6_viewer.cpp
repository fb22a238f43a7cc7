// The viewer's behaviour: stepping through the main list, fitting, panning and the backdrop.
#include "frontend/PLR.h"
#include "frontend/Unit5.h"
#include "frontend/Unit6.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"

void TForm6::BindEvents() {
  OnActivate = [this](TObject *s) { FormActivate(s); };
  OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
  Speedbutton1->OnClick = [this](TObject *s) { SpeedButton3Click(s); };
  Speedbutton2->OnClick = [this](TObject *s) { speedbuttonClick(s); };
  speedbutton3->OnClick = [this](TObject *s) { LMD3DShapeLabelButton3Click(s); };
  Speedbutton4->OnClick = [this](TObject *s) { Speedbutton4Click(s); };
  Image1->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
    Image1MouseDown(s, b, sh, x, y);
  };
  Image1->OnMouseMove = [this](TObject *s, TShiftState sh, int x, int y) { Image1MouseMove(s, sh, x, y); };
  Image1->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
    Image1MouseUp(s, b, sh, x, y);
  };
  CheckBox1->OnClick = [this](TObject *s) { CheckBox1Click(s); };
  CheckBox2->OnClick = [this](TObject *s) { CheckBox2Click(s); };
  CheckBox3->OnClick = [this](TObject *s) { CheckBox3Click(s); };
  BlackRadio->OnClick = [this](TObject *s) { BlackRadioClick(s); };
  WhiteRadio->OnClick = [this](TObject *s) { WhiteRadioClick(s); };
}

void TForm6::FormActivate(TObject *Sender) {
  Main->SetEnabled(false);
  Dragging = false;
}

void TForm6::FormClose(TObject *Sender, TCloseAction &Action) { Main->SetEnabled(true); }

void TForm6::SpeedButton3Click(TObject *Sender) {
  Main->SetEnabled(true);
  Close();
}

void TForm6::speedbuttonClick(TObject *Sender) { StepTo(-1); }

void TForm6::LMD3DShapeLabelButton3Click(TObject *Sender) { StepTo(1); }

void TForm6::StepTo(int Step) {
  try {
    Image1->SetLeft(1);
    Image1->SetTop(1);
    ViewIndex += Step;
    ThemeWallRest.clear();
    int count = Main->MainList->Items()->Count();
    if (Step < 0 && ViewIndex < 0) ViewIndex = count - 1;
    if (Step > 0 && ViewIndex > count - 1) ViewIndex = 0;
    std::string path = Main->MainList->Items()->Strings(ViewIndex);
    if (Main->CurrentList != Main->KVZlists9) {
      try {
        Image1->Picture()->LoadFromFile(path);
      } catch (...) {
        // Read as the kind of picture shown now: a bitmap logo file with its own extension.
        TGraphic *shown = Image1->Picture()->Graphic();
        if (!shown) throw;
        shown->LoadFromFile(path);
      }
      Image3->Picture()->Assign(Image1->Picture());
      Label5->SetCaption(IntToStr(Image3->Width()));
      Label4->SetCaption(IntToStr(Image3->Height()));
    } else {
      delete Main->ThemeIni;
      Main->ThemeIni = nullptr;
      Main->ThemeIni = new TIniFile(path);
      ThemeWallValue = Main->ThemeIni->ReadString("Control Panel\\Desktop", "Wallpaper", "");
      ThemeDir = ExtractFilePath(path);
      ThemeWallRest = ThemeWallValue.size() > 10 ? ThemeWallValue.substr(10) : std::string();
      if (FileExists(ThemeDir + ThemeWallRest))
        Image3->Picture()->LoadFromFile(ThemeDir + ThemeWallRest);
      else
        Image3->Picture()->LoadFromFile(ThemeDir + ExtractFileName(ThemeWallRest));
      Image1->Picture()->Bitmap()->Assign(Image3->Picture());
    }
  } catch (...) {
  }
}

void TForm6::Speedbutton4Click(TObject *Sender) {
  try {
    if (Main->Speedbutton1->Pressed())
      Form5->LoadLogo(Main->MainList->Items()->Strings(ViewIndex));
    else
      Form5->LoadLogo("c:\\Logo.sys");
    Form5->Show();
  } catch (...) {
    Refresh();
    throw;
  }
  Refresh();
}

void TForm6::Image1MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  Dragging = true;
}

void TForm6::Image1MouseMove(TObject *Sender, TShiftState Shift, int X, int Y) {
  if (!Dragging) return;
  int left = Image1->Left() + X - (Image1->Width() - Image1->Width() / 2);
  int top = Image1->Top() + Y - (Image1->Height() - Image1->Height() / 2);
  int height = Image1->Height(), width = Image1->Width();
  if (top + height < Panel1->Height()) top = Panel1->Height() - height - 7;
  if (Panel1->Top() < top) top = Panel1->Top() - 7;
  if (left + width < Panel1->Width()) left = Panel1->Width() - width - 7;
  if (Panel1->Left() < left) left = Panel1->Left() - 7;
  Image1->SetBounds(left, top, width, height);
}

void TForm6::Image1MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  Dragging = false;
}

void TForm6::CheckBox1Click(TObject *Sender) {
  if (CheckBox1->Checked()) {
    CheckBox2->SetChecked(false);
    Image1->SetAlign(alClient);
    Image1->SetStretch(true);
  } else {
    Image1->SetLeft(1);
    Image1->SetTop(1);
    Image1->SetAlign(alNone);
    Image1->SetStretch(false);
    Image1->SetAutoSize(true);
  }
}

void TForm6::CheckBox2Click(TObject *Sender) {
  if (CheckBox2->Checked()) {
    CheckBox1->SetChecked(false);
    Image1->SetAlign(alClient);
    Image1->SetCenter(true);
  } else {
    Image1->SetLeft(1);
    Image1->SetTop(1);
    Image1->SetAlign(alNone);
    Image1->SetCenter(false);
    Image1->SetAutoSize(true);
  }
}

void TForm6::CheckBox3Click(TObject *Sender) { Image1->SetTransparent(CheckBox3->Checked()); }

void TForm6::BlackRadioClick(TObject *Sender) {
  if (BlackRadio->Checked()) Panel1->SetColor(BlackRadio->Color());
}

void TForm6::WhiteRadioClick(TObject *Sender) {
  if (WhiteRadio->Checked()) Panel1->SetColor(WhiteRadio->Color());
}
