// The viewer's make-up.
#include "frontend/Unit6.h"
#include "frontend/MakeUp.h"

// Builds the viewer: a picture panel on the left and, on the right, a column of buttons, size
// read-outs and display options. Make is given the owner, the parent, the name and the bounds, and
// two local helpers fix what the buttons and the labels have in common. Speedbutton4 and Label6
// are later shown or hidden by the category switch.
TForm6 *Form6 = nullptr;

TForm6::TForm6(TComponent *Owner) : TForm(Owner) {
  SetName("Form6");
  SetCaption("Viewer");
  SetBorderStyle(bsSingle);
  SetBorderIcons({biSystemMenu, biMinimize});
  SetClientWidth(680);
  SetClientHeight(453);
  SetPosition(poScreenCenter);
  Font()->SetName("MS Sans Serif");

  Back1 = Make<TImage>(this, this, "Back1", 0, 0, 680, 453);
  Back1->SetAlign(alClient);
  Back1->SetStretch(true);

  Panel1 = Make<TPanel>(this, this, "Panel1", 8, 8, 537, 441);
  Panel1->SetBevelOuter(bvNone);
  Panel1->SetBorderStyle(bsSingle);
  Panel1->SetColor(clBlack);
  Panel1->SetCaption("");
  Image1 = Make<TImage>(this, Panel1, "Image1", 0, 0, 535, 439);
  Image1->SetAlign(alClient);
  Image1->SetStretch(true);
  Image3 = Make<TImage>(this, this, "Image3", 0, 0, 32, 32);
  Image3->SetVisible(false);
  Image3->SetAutoSize(true);

  auto button = [this](const char *name, const char *caption, int t, int h) {
    auto *b = Make<TLMD3DShapeLabelButton>(this, this, name, 566, t, 105, h);
    b->SetCaption(caption);
    b->Font()->SetStyle({fsBold});
    b->Font()->SetHeight(-17);
    return b;
  };
  Speedbutton2 = button("Speedbutton2", "&Previous", 8, 35);
  speedbutton3 = button("speedbutton3", "&Next", 48, 35);

  Bevel1 = Make<TBevel>(this, this, "Bevel1", 566, 96, 105, 185);
  Bevel1->SetStyle(bsRaised);
  auto label = [this](const char *name, const char *caption, int l, int t) {
    auto *lb = Make<TLabel>(this, this, name, l, t, 70, 14);
    lb->SetCaption(caption);
    lb->SetTransparent(true);  // on the skin's wood, not in grey boxes
    return lb;
  };
  Label1 = label("Label1", "Height", 576, 98);
  Label4 = label("Label4", "000", 592, 118);
  Label2 = label("Label2", "Width", 576, 134);
  Label5 = label("Label5", "000", 592, 153);
  Bevel2 = Make<TBevel>(this, this, "Bevel2", 566, 176, 105, 2);
  Bevel2->SetShape(bsTopLine);
  CheckBox1 = Make<TCheckBox>(this, this, "CheckBox1", 576, 184, 13, 12);
  CheckBox1->SetCaption("");
  CheckBox1->SetChecked(true);
  Label3 = label("Label3", "Strech", 592, 184);
  CheckBox2 = Make<TCheckBox>(this, this, "CheckBox2", 576, 200, 13, 12);
  CheckBox2->SetCaption("");
  Label7 = label("Label7", "Center", 592, 200);
  CheckBox3 = Make<TCheckBox>(this, this, "CheckBox3", 576, 216, 13, 12);
  CheckBox3->SetCaption("");
  Label8 = label("Label8", "Transparent", 592, 216);
  Bevel3 = Make<TBevel>(this, this, "Bevel3", 566, 232, 105, 2);
  Bevel3->SetShape(bsTopLine);
  BlackRadio = Make<TRadioButton>(this, this, "BlackRadio", 576, 240, 90, 16);
  BlackRadio->SetCaption("Back Ground");
  BlackRadio->SetColor(clBlack);
  BlackRadio->Font()->SetColor(clWhite);
  BlackRadio->SetChecked(true);
  WhiteRadio = Make<TRadioButton>(this, this, "WhiteRadio", 576, 256, 90, 16);
  WhiteRadio->SetCaption("Back Ground");
  WhiteRadio->SetColor(clWhite);
  WhiteRadio->Font()->SetColor(clBlack);

  Speedbutton1 = button("Speedbutton1", "&Exit", 288, 41);
  Speedbutton4 = button("Speedbutton4", "&View Animation", 336, 41);
  Label6 = Make<TLabel>(this, this, "Label6", 568, 384, 97, 41);
  Label6->SetWordWrap(true);
  Label6->SetTransparent(true);
  Label6->SetAutoSize(false);
  Label6->SetCaption("Animation will work only if the system is on 8bit(256) color");

  BindEvents();
  DoCreate();
}
