// The About box: product logo, scrolling credits and the link to the maker's home page.
#pragma once

#include <string>

#include "packs/LMD.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TForm4 : public TForm {
public:
  explicit TForm4(TComponent *Owner);

  TImage *Back1;
  TImage *Image3;
  TLMDScrollText *LMDScrollText1;
  TBevel *Bevel1;
  TLabel *Label1;
  TLMDSimpleLabel *LMDSimpleLabel1;
  TLMD3DShapeLabelButton *OK;

  std::string KeySequence;

  void FormActivate(TObject *Sender);
  void FormClose(TObject *Sender, TCloseAction &Action);
  void FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
  void OKClick(TObject *Sender);
};

// The maker's home page, under a domain kept for examples so that no real site is named.
inline constexpr char AboutHomePage[] = "https://www.example.com/kestrove/vendrasil/";

// The letters typed in the About box, in this order, replace the credits once per run.
inline constexpr char AboutSecret[] = "KVZ";

extern TForm4 *Form4;
