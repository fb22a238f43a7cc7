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
};

extern TForm4 *Form4;
