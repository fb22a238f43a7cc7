// The start-up splash: it holds the state every window shares and runs the start-up sequence.
#pragma once

#include <string>

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/IniFiles.h"
#include "vcl/Registry.h"

class TForm1 : public TForm {
public:
  explicit TForm1(TComponent *Owner);
  ~TForm1() override;

  TBevel *Bevel1;
  TImage *Image4;
  TImage *Image1;
  TImage *Image2;
  TImage *Image3;
  TTimer *Timer1;

  // Shared state for the whole run.
  int Countdown = 0;
  TRegistry *Reg = nullptr;
  std::string SystemRoot;
  std::string InstallDir;
  TIniFile *ListsIni = nullptr;
  TIniFile *ConfigIni = nullptr;

  void FormCreate(TObject *Sender);
  void FormActivate(TObject *Sender);
  void Timer1Timer(TObject *Sender);
  void Setimages(TBitmap *Background, TBitmap *Buttons);
  void FontColor(TColor LabelColor, TColor ButtonColor);

  // The two halves of FontColor, so that a colour that cannot be read leaves its half as designed.
  void ApplyLabelColor(TColor LabelColor);
  void ApplyButtonColor(TColor ButtonColor);

  // True once the start-up sequence has run; a later activation does not repeat it.
  bool StartedUp() const { return startedUp_; }

private:
  void LoadSkin(TImage *Target, const std::string &Key);
  bool startedUp_ = false;
};

extern TForm1 *Form1;

// Replaces Target with every key name of the section, in file order, however long the section is.
void ReadWholeSection(TIniFile *Ini, const std::string &Section, TStrings *Target);

// Creates the program's windows in their order, as the program block does before its loop.
void CreateTessivarForms();
