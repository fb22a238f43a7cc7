/*
 * Plays a complete drag and drop onto a control by sending Qt's enter, move and drop events
 * straight to the widget behind it, each one handled before the next is made.
 */
#include "support/drop.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "vcl/Controls.h"
#include "vcl/qt/Controls.h"

bool DropHostFiles(TWinControl *target, const std::vector<std::filesystem::path> &files) {
  QWidget *widget = vcl::qt::WidgetOf(target);
  // Scrolling views take drags on their viewport.
  if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
    widget = area->viewport();
  QMimeData mime;
  QList<QUrl> urls;
  for (const auto &f : files)
    urls << QUrl::fromLocalFile(QString::fromStdString(f.string()));
  mime.setUrls(urls);
  const Qt::DropActions actions = Qt::CopyAction | Qt::LinkAction;
  QDragEnterEvent enter(QPoint(10, 10), actions, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &enter);
  // A widget that refuses the enter gets no move and no drop, as in a real drag. The answer to the
  // move is not looked at, so only the drop's own answer decides the result.
  if (!enter.isAccepted())
    return false;
  QDragMoveEvent move(QPoint(12, 12), actions, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
  QDropEvent drop(QPointF(12, 12), actions, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &drop);
  return drop.isAccepted();
}
