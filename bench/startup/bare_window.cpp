// The yardstick of the start-up benchmark: a bare Qt window, shown, then the process ends.
#include <QApplication>
#include <QWidget>
#include <unistd.h>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QWidget w;
  w.resize(545, 317);
  w.show();
  QApplication::processEvents();
  _exit(0);
}
