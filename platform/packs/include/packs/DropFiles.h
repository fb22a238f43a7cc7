// Drag-and-drop suite: a target that takes files dropped from the desktop's file manager.
#pragma once

#include <functional>
#include <memory>

#include "vcl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

enum TDragType { dtCopy, dtMove, dtLink };
using TDragTypes = Set<TDragType>;

// Drop effects as the shell names them.
constexpr int DROPEFFECT_NONE = 0;
constexpr int DROPEFFECT_COPY = 1;
constexpr int DROPEFFECT_MOVE = 2;
constexpr int DROPEFFECT_LINK = 4;

using TDropEvent = std::function<void(TObject *Sender, TShiftState ShiftState, TPoint APoint, int &Effect)>;

namespace packs::detail {
class DropFilter;
}

// Registered on a control, it accepts a drag of files (text/uri-list) with the drag
// types it allows and, on the drop, fills Files with the full Windows paths of the
// dropped files in the order the drag gives them, then runs OnDrop. Files that lie on no
// drive of the machine are left out; a drop with none left does not run OnDrop.
class TDropFileTarget : public TComponent {
 public:
  explicit TDropFileTarget(TComponent *AOwner);
  ~TDropFileTarget() override;

  TDragTypes DragTypes() const { return dragTypes_; }
  void SetDragTypes(TDragTypes t) { dragTypes_ = t; }
  // Read the dragged files when the drag enters (else at the drop).
  bool GetDataOnEnter() const { return dataOnEnter_; }
  void SetGetDataOnEnter(bool g) { dataOnEnter_ = g; }

  TWinControl *Target() const { return target_; }
  void SetTarget(TWinControl *control) { Register(control); }
  void Register(TWinControl *control);
  void Unregister();

  TStrings *Files() const { return files_.get(); }

  TDropEvent OnDrop;
  TNotifyEvent OnEnter;
  TNotifyEvent OnLeave;

 protected:
  void Notification(TComponent *component, TOperation operation) override;

 private:
  friend class packs::detail::DropFilter;
  std::unique_ptr<TStringList> files_;
  TDragTypes dragTypes_{dtCopy};
  bool dataOnEnter_ = false;
  TWinControl *target_ = nullptr;
  std::unique_ptr<packs::detail::DropFilter> filter_;
};
