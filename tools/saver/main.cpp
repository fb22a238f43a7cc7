// Drift: a small screen saver of lines that drift and bounce, for machines to preview and run.
//   /s              full screen until a key, a mouse button or a mouse move
//   /p HWND, /pHWND preview inside that machine window (on X11 as a child of its native window)
//   /c, none        the settings box
// Without a display it ends at once with exit code 0.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QWindow>
#include <qguiapplication_platform.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <xcb/xcb.h>

#include "w9x/windows.h"
#include "win/profile.h"
#include "win/winuser.h"

namespace {

constexpr char kSection[] = "Screen Saver.Drift";
constexpr char kIni[] = "control.ini";

struct Settings {
  int lines = 2;  // 1 .. 4 polygons
  int speed = 5;  // 1 .. 10

  static Settings Read() {
    Settings s;
    s.lines = std::clamp(int(GetPrivateProfileIntA(kSection, "Lines", s.lines, kIni)), 1, 4);
    s.speed = std::clamp(int(GetPrivateProfileIntA(kSection, "Speed", s.speed, kIni)), 1, 10);
    return s;
  }
  void Write() const {
    WritePrivateProfileStringA(kSection, "Lines", std::to_string(lines).c_str(), kIni);
    WritePrivateProfileStringA(kSection, "Speed", std::to_string(speed).c_str(), kIni);
  }
};

enum class Mode { Settings, FullScreen, Preview };

struct Command {
  Mode mode = Mode::Settings;
  std::uintptr_t window = 0;  // /p: the machine window to draw in
};

// "/p123", "/p 123", "-P:123", "/s", "/c", "/c:123"; anything else asks for the settings box.
std::optional<Command> ParseCommand(const std::vector<std::string> &args) {
  Command c;
  if (args.empty()) return c;
  const std::string &first = args[0];
  if (first.size() < 2 || (first[0] != '/' && first[0] != '-')) return std::nullopt;
  char letter = char(std::tolower(static_cast<unsigned char>(first[1])));
  std::string rest = first.substr(2);
  if (!rest.empty() && rest[0] == ':') rest.erase(0, 1);
  if (rest.empty() && args.size() > 1) rest = args[1];
  switch (letter) {
    case 's': c.mode = Mode::FullScreen; return c;
    case 'c': c.mode = Mode::Settings; return c;
    case 'p': {
      char *end = nullptr;
      unsigned long long h = std::strtoull(rest.c_str(), &end, 10);
      if (rest.empty() || *end != '\0' || h == 0) return std::nullopt;
      c.mode = Mode::Preview;
      c.window = static_cast<std::uintptr_t>(h);
      return c;
    }
    default: return std::nullopt;
  }
}

// The size of a native X11 window, which Qt does not ask the server for a foreign window.
QSize NativeSize(std::uint64_t native) {
  auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return {};
  xcb_connection_t *c = x11->connection();
  xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_drawable_t(native)), nullptr);
  if (!g) return {};
  QSize size(g->width, g->height);
  std::free(g);
  return size;
}

bool HasDisplay() {
  auto set = [](const char *name) {
    const char *v = std::getenv(name);
    return v && *v;
  };
  return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// The drifting polygons: corners that bounce off the edges, drawn with a short trail.
class Drift {
public:
  explicit Drift(const Settings &s) : speed_(s.speed), rng_(std::random_device{}()) {
    shapes_.resize(size_t(s.lines));
    std::uniform_real_distribution<double> pos(0.1, 0.9), vel(0.004, 0.012);
    std::uniform_int_distribution<int> sign(0, 1);
    for (auto &shape : shapes_)
      for (auto &c : shape.corners)
        c = {pos(rng_), pos(rng_), vel(rng_) * (sign(rng_) ? 1 : -1), vel(rng_) * (sign(rng_) ? 1 : -1)};
  }

  void Step() {
    double k = speed_ / 5.0;
    for (auto &shape : shapes_) {
      for (auto &c : shape.corners) {
        c.x += c.dx * k;
        c.y += c.dy * k;
        if (c.x < 0 || c.x > 1) c.dx = -c.dx, c.x = std::clamp(c.x, 0.0, 1.0);
        if (c.y < 0 || c.y > 1) c.dy = -c.dy, c.y = std::clamp(c.y, 0.0, 1.0);
      }
      shape.trail.insert(shape.trail.begin(), shape.corners);
      if (shape.trail.size() > 8) shape.trail.pop_back();
    }
    hue_ = (hue_ + 1) % 360;
  }

  void Paint(QPainter &p, QSize size) const {
    p.fillRect(QRect(QPoint(0, 0), size), Qt::black);
    p.setRenderHint(QPainter::Antialiasing);
    int n = 0;
    for (const auto &shape : shapes_) {
      int hue = (hue_ + n++ * 120) % 360;
      for (size_t t = 0; t < shape.trail.size(); ++t) {
        QColor colour = QColor::fromHsv(hue, 220, 255 - int(t) * 28);
        p.setPen(QPen(colour, t == 0 ? 2 : 1));
        const auto &cs = shape.trail[t];
        QPolygonF poly;
        for (const auto &c : cs) poly << QPointF(c.x * (size.width() - 1), c.y * (size.height() - 1));
        p.drawPolygon(poly);
      }
    }
  }

private:
  struct Corner {
    double x, y, dx, dy;
  };
  struct Shape {
    std::array<Corner, 4> corners;
    std::vector<std::array<Corner, 4>> trail;
  };
  int speed_;
  int hue_ = 0;
  std::mt19937 rng_;
  std::vector<Shape> shapes_;
};

class SaverWindow : public QRasterWindow {
public:
  SaverWindow(const Settings &s, bool fullScreen) : drift_(s), fullScreen_(fullScreen) {
    timer_.setInterval(40);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      // A grab fails until the window is on the screen: asked again until it holds.
      if (fullScreen_ && !grabbed_ && isExposed()) grabbed_ = setKeyboardGrabEnabled(true) && setMouseGrabEnabled(true);
      drift_.Step();
      update();
    });
    timer_.start();
    if (fullScreen_) {
      setCursor(Qt::BlankCursor);
      start_ = QCursor::pos();
    }
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    drift_.Paint(p, size());
  }
  void keyPressEvent(QKeyEvent *) override { End(); }
  void mousePressEvent(QMouseEvent *) override { End(); }
  void mouseMoveEvent(QMouseEvent *e) override {
    if (!fullScreen_) return;
    QPoint at = e->globalPosition().toPoint();
    // A move of a few pixels from where the pointer was at the start ends the saver.
    if ((at - start_).manhattanLength() > 4) End();
  }

private:
  void End() {
    if (fullScreen_) QCoreApplication::quit();
  }
  Drift drift_;
  bool fullScreen_;
  QTimer timer_;
  QPoint start_;
  bool grabbed_ = false;
};

int RunSettings() {
  Settings s = Settings::Read();
  QDialog box;
  box.setWindowTitle("Drift Setup");
  auto *form = new QFormLayout(&box);
  auto *lines = new QSpinBox(&box);
  lines->setRange(1, 4);
  lines->setValue(s.lines);
  auto *speed = new QSpinBox(&box);
  speed->setRange(1, 10);
  speed->setValue(s.speed);
  form->addRow("&Lines:", lines);
  form->addRow("&Speed:", speed);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
  form->addRow(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
  if (box.exec() == QDialog::Accepted) {
    s.lines = lines->value();
    s.speed = speed->value();
    s.Write();
  }
  return 0;
}

int RunPreview(std::uintptr_t machineWindow) {
  HWND hwnd = reinterpret_cast<HWND>(machineWindow);
  if (!IsWindow(hwnd)) return 0;
  SaverWindow saver(Settings::Read(), false);
  std::uint64_t native = w9x::NativeWindowId(hwnd);
  QWindow *parent = native ? QWindow::fromWinId(static_cast<WId>(native)) : nullptr;
  QSize size = parent ? NativeSize(native) : QSize();
  if (parent && size.isValid() && !size.isEmpty()) {
    saver.setParent(parent);
    saver.setGeometry(QRect(QPoint(0, 0), size));
  } else {
    parent = nullptr;
    // No native window to draw in (an offscreen display): run unseen, as the preview would.
    saver.resize(129, 106);
  }
  saver.setFlag(Qt::WindowTransparentForInput);
  saver.show();
  // The preview ends with the window it draws in, and follows its size.
  QTimer watch;
  watch.setInterval(500);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!IsWindow(hwnd)) {
      QCoreApplication::quit();
    } else if (parent) {
      QSize now = NativeSize(native);
      if (now.isValid() && !now.isEmpty() && now != saver.size()) saver.resize(now);
    }
  });
  watch.start();
  return QApplication::exec();
}

int RunFullScreen() {
  SaverWindow saver(Settings::Read(), true);
  // Over everything, with or without a window manager, and taking the keyboard and the mouse.
  saver.setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
  if (QScreen *screen = QGuiApplication::primaryScreen()) saver.setGeometry(screen->geometry());
  saver.show();
  saver.requestActivate();
  return QApplication::exec();
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::optional<Command> command = ParseCommand(args);
  if (!command) return 2;
  if (!HasDisplay()) return 0;
  QApplication app(argc, argv);
  switch (command->mode) {
    case Mode::Settings: return RunSettings();
    case Mode::Preview: return RunPreview(command->window);
    case Mode::FullScreen: return RunFullScreen();
  }
  return 0;
}
