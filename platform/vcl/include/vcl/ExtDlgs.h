// ExtDlgs unit: the picture-open dialog.
#pragma once

#include "vcl/Dialogs.h"

// An open dialog whose filter lists the registered picture formats by default.
class TOpenPictureDialog : public TOpenDialog {
 public:
  explicit TOpenPictureDialog(TComponent *AOwner);
};
