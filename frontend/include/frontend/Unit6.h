// The viewer: one picture large, stepping through the visible list.
#pragma once

#include <string>

#include "packs/LMD.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

// Holds the picture, its buttons and its options on one form, with a handler for each kind of
// input. Stepping is gathered in StepTo, which works on an index into the main list rather than on
// a file name. What must last from one event to the next lives in members, so handlers share it
// without passing it along.
class TForm6 : public TForm {
public:
  explicit TForm6(TComponent *Owner);

  TImage *Back1;
  TPanel *Panel1;
  TImage *Image1;
  TImage *Image3;
  TLMD3DShapeLabelButton *Speedbutton2;
  TLMD3DShapeLabelButton *speedbutton3;
  TBevel *Bevel1;
  TLabel *Label1, *Label4, *Label2, *Label5;
  TCheckBox *CheckBox1, *CheckBox2, *CheckBox3;
  TLabel *Label3, *Label7, *Label8;
  TBevel *Bevel2, *Bevel3;
  TRadioButton *BlackRadio, *WhiteRadio;
  TLMD3DShapeLabelButton *Speedbutton1;
  TLMD3DShapeLabelButton *Speedbutton4;
  TLabel *Label6;

  int ViewIndex = 0;
  // A drag is spread over separate mouse-down, mouse-move and mouse-up events, so its state has to
  // be kept in the form between them. It starts false, so movement before a press is no drag.
  bool Dragging = false;
  std::string ThemeWallValue;
  std::string ThemeDir;
  std::string ThemeWallRest;

  void FormActivate(TObject *Sender);
  void FormClose(TObject *Sender, TCloseAction &Action);
  void SpeedButton3Click(TObject *Sender);
  void speedbuttonClick(TObject *Sender);
  void LMD3DShapeLabelButton3Click(TObject *Sender);
  void Speedbutton4Click(TObject *Sender);
  void Image1MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void Image1MouseMove(TObject *Sender, TShiftState Shift, int X, int Y);
  void Image1MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void CheckBox1Click(TObject *Sender);
  void CheckBox2Click(TObject *Sender);
  void CheckBox3Click(TObject *Sender);
  void BlackRadioClick(TObject *Sender);
  void WhiteRadioClick(TObject *Sender);

private:
  void BindEvents();
  // Moves the index by Step (wrapping as the buttons do) and shows that entry of the main list.
  void StepTo(int Step);
};

extern TForm6 *Form6;
