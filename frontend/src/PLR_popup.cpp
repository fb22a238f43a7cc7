// The two pop-up menus of the main window: a random side-bar colour and per-category captions.
#include "frontend/PLR.h"
#include "vcl/System.h"

namespace {

constexpr TColor BarColors[4] = {255, 16711680, 32768, 65535};

void PickBarColor(TJOVPopupMenu *menu) {
  Randomize();
  menu->SetBarColor(BarColors[Random(4)]);
}

}  // namespace

void TMain::ListpopupPopup(TObject *Sender) {
  PickBarColor(Listpopup);
  if (const TCategoryInfo *info = CategoryByStoreName(CurrentList->Name())) {
    SetItemAs->SetCaption(info->SetItemCaption);
    VieworPlayFile->SetCaption(info->ViewCaption);
  }
}

void TMain::FilePopupPopup(TObject *Sender) { PickBarColor(FilePopup); }
