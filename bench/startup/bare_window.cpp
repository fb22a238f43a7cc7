// The yardstick of the start-up benchmark: a bare Qt window, shown and painted, then the
// process ends.
#include <QApplication>
#include <QWidget>
#include <unistd.h>

#include "first_paint.h"

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QWidget w;
  w.resize(545, 317);
  w.show();
  startup::WaitForFirstPaint();
  _exit(0);
}
