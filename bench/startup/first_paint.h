// The point both start-up programs measure to: the first window has really been painted.
// Showing a window only asks for a paint; the paint itself comes from the event loop.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace startup {

class PaintWatch : public QObject {
 public:
  bool painted = false;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Paint) {
      auto *w = qobject_cast<QWidget *>(watched);
      if (w && w->isWindow()) painted = true;
    }
    return false;
  }
};

// Runs the event loop until a top-level window has received its first paint; the backing
// store is flushed when the pass that painted it returns.
inline void WaitForFirstPaint() {
  PaintWatch watch;
  qApp->installEventFilter(&watch);
  while (!watch.painted) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  qApp->removeEventFilter(&watch);
}

}  // namespace startup
