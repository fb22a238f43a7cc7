/*
 * Turns Qt drag events on a control's widget into the file list and the OnEnter, OnLeave and
 * OnDrop events of a TDropFileTarget. Register creates a DropFilter and hands it the widget once
 * that is made; from then on the filter sees the drag events first, picks one drop action and
 * translates the URLs to Windows paths. The filter reads and writes its owner's private fields, so
 * it must not outlive the owner: Unregister, which the destructor also runs, and Notification both
 * destroy it.
 */
#include "w9x/files.h"
#include "packs/DropFiles.h"

#include <QAbstractScrollArea>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <filesystem>

#include "vcl/qt/Controls.h"
#include "win/fileapi.h"

using vcl::qt::OnWidgetMade;

namespace packs::detail {

class DropFilter : public QObject {
 public:
  explicit DropFilter(TDropFileTarget *owner) : owner_(owner) {}

  void Watch(QWidget *w) {
    watched_.push_back(w);
    w->setAcceptDrops(true);
    w->installEventFilter(this);
  }

  void Release() {
    // A watched widget may have been destroyed in the meantime; its QPointer is then null and is
    // skipped.
    for (auto &w : watched_)
      if (w) {
        w->removeEventFilter(this);
        w->setAcceptDrops(false);
      }
    watched_.clear();
  }

  // Returning true ends the event here, so the widget's own drag handling does not run; other
  // event types pass through untouched.
  bool eventFilter(QObject *, QEvent *event) override {
    switch (event->type()) {
      case QEvent::DragEnter: {
        auto *e = static_cast<QDragEnterEvent *>(event);
        Qt::DropAction action = Action(e->possibleActions());
        if (action == Qt::IgnoreAction || !e->mimeData() || !e->mimeData()->hasUrls()) {
          e->ignore();
          return true;
        }
        // Files is filled before OnEnter runs, so the handler can already look at the paths.
        if (owner_->dataOnEnter_) Take(e->mimeData());
        Vcl::Guard([&] {
          if (owner_->OnEnter) owner_->OnEnter(owner_);
        });
        e->setDropAction(action);
        e->accept();
        return true;
      }
      case QEvent::DragMove: {
        auto *e = static_cast<QDragMoveEvent *>(event);
        Qt::DropAction action = Action(e->possibleActions());
        if (action == Qt::IgnoreAction) {
          e->ignore();
        } else {
          e->setDropAction(action);
          e->accept();
        }
        return true;
      }
      case QEvent::DragLeave:
        Vcl::Guard([&] {
          if (owner_->OnLeave) owner_->OnLeave(owner_);
        });
        return true;
      case QEvent::Drop: {
        auto *e = static_cast<QDropEvent *>(event);
        Qt::DropAction action = Action(e->possibleActions());
        if (action == Qt::IgnoreAction || !e->mimeData() || !e->mimeData()->hasUrls()) {
          e->ignore();
          return true;
        }
        // The files are read again at the drop: what enters is what is dropped.
        Take(e->mimeData());
        e->setDropAction(action);
        e->accept();
        if (owner_->files_->Count() == 0) return true;
        TShiftState shift;
        auto mods = e->modifiers();
        if (mods & Qt::ShiftModifier) shift << ssShift;
        if (mods & Qt::ControlModifier) shift << ssCtrl;
        if (mods & Qt::AltModifier) shift << ssAlt;
        QPoint pos = e->position().toPoint();
        // IgnoreAction has returned above, so the last branch can only mean copy.
        int effect = action == Qt::LinkAction ? DROPEFFECT_LINK : action == Qt::MoveAction ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
        Vcl::Guard([&] {
          if (owner_->OnDrop) owner_->OnDrop(owner_, shift, Point(pos.x(), pos.y()), effect);
        });
        return true;
      }
      default:
        return false;
    }
  }

 private:
  // Picks the first action both allowed by the owner and offered by the source, in the order link,
  // copy, move. With copy and move allowed and move and link offered, the result is move.
  Qt::DropAction Action(Qt::DropActions offered) const {
    TDragTypes t = owner_->dragTypes_;
    if (t.Contains(dtLink) && (offered & Qt::LinkAction)) return Qt::LinkAction;
    if (t.Contains(dtCopy) && (offered & Qt::CopyAction)) return Qt::CopyAction;
    if (t.Contains(dtMove) && (offered & Qt::MoveAction)) return Qt::MoveAction;
    return Qt::IgnoreAction;
  }

  // Replaces the previous contents of Files. URLs that are not local files, and paths with no
  // Windows equivalent, are skipped, so the list can end up empty.
  void Take(const QMimeData *mime) {
    TStringList *files = owner_->files_.get();
    files->Clear();
    for (const QUrl &url : mime->urls()) {
      if (!url.isLocalFile()) continue;
      std::filesystem::path host = std::filesystem::path(url.toLocalFile().toStdString()).lexically_normal();
      std::string win = w9x::ToWindows(host);
      if (!win.empty()) files->Add(win);
    }
  }

  TDropFileTarget *owner_;
  std::vector<QPointer<QWidget>> watched_;
};

}  // namespace packs::detail

TDropFileTarget::TDropFileTarget(TComponent *AOwner)
    : TComponent(AOwner), files_(std::make_unique<TStringList>()) {}

TDropFileTarget::~TDropFileTarget() { Unregister(); }

void TDropFileTarget::Register(TWinControl *control) {
  // Runs before the null check, so registering nullptr just detaches the current target.
  Unregister();
  if (!control) return;
  target_ = control;
  control->FreeNotification(this);
  filter_ = std::make_unique<packs::detail::DropFilter>(this);
  // The control's widget takes the drops once it is made.
  QPointer<packs::detail::DropFilter> filter(filter_.get());
  OnWidgetMade(control, [filter](QWidget *w) {
    if (!filter) return;
    filter->Watch(w);
    // Scrolling views (list boxes) receive drags on their viewport.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) filter->Watch(area->viewport());
  });
}

void TDropFileTarget::Unregister() {
  if (filter_) filter_->Release();
  filter_.reset();
  if (target_) target_->RemoveFreeNotification(this);
  target_ = nullptr;
}

void TDropFileTarget::Notification(TComponent *component, TOperation operation) {
  TComponent::Notification(component, operation);
  // The target is being removed, so its pointer is dropped here and later calls to Unregister do
  // not touch it.
  if (operation == opRemove && component == target_) {
    if (filter_) filter_->Release();
    filter_.reset();
    target_ = nullptr;
  }
}
