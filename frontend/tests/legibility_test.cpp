// The first config.ini that setup writes gives captions that read well on the built-in skin:
// measured from the rendered windows, each visible caption's colour against the mean colour of
// the face behind it reaches the contrast ratio 4.5 : 1.
#include <QImage>
#include <QWidget>
#include <cmath>
#include <functional>

#include "frontend/PLR.h"
#include "packs/LMD.h"
#include "support/tessivar_fixture.h"
#include "vcl/StdCtrls.h"
#include "vcl/qt/Controls.h"
#include "w9x/setup.h"

namespace {

double Linear(int channel) {
  double c = channel / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(QRgb c) { return 0.2126 * Linear(qRed(c)) + 0.7152 * Linear(qGreen(c)) + 0.0722 * Linear(qBlue(c)); }

double Contrast(QRgb a, QRgb b) {
  double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

int Distance(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The mean colour of the control's face as rendered: its pixels, less those of its caption
// (the caption colour and the edges blended into it).
QRgb FaceMean(const QImage &window, const QRect &r, QRgb caption) {
  double sr = 0, sg = 0, sb = 0;
  long n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      if (!window.rect().contains(x, y)) continue;
      QRgb p = window.pixel(x, y);
      if (Distance(p, caption) < 200) continue;
      sr += qRed(p), sg += qGreen(p), sb += qBlue(p), ++n;
    }
  if (n == 0) return caption;
  return qRgb(int(sr / n), int(sg / n), int(sb / n));
}

class LegibilityTest : public TessivarFixture {};

TEST_F(LegibilityTest, FirstSettingsReadWellOnTheBuiltInSkin) {
  // The settings and lists setup writes for a new installation.
  w9x::setup::InstallOptions io;
  io.standInForMissing = true;
  w9x::setup::Install(machine_->Root(), io);
  ASSERT_FALSE(Profile(ConfigIni(), "Colors", "Background").empty());
  StartUp();
  Main->Show();
  QWidget *form = vcl::qt::WidgetOf(Main);
  QImage window = form->grab().toImage().convertToFormat(QImage::Format_RGB32);

  int checked = 0;
  auto check = [&](TControl *c, const char *kind) {
    if (!c->Showing() || c->Caption().empty() || !vcl::qt::WidgetOf(c)) return;
    QPoint at = vcl::qt::WidgetOf(c)->mapTo(form, QPoint(0, 0));
    QRect r(at, vcl::qt::WidgetOf(c)->size());
    QRgb caption = QColor(GetRValue(ColorToRGB(c->Font()->Color())), GetGValue(ColorToRGB(c->Font()->Color())),
                          GetBValue(ColorToRGB(c->Font()->Color())))
                       .rgb();
    QRgb face = FaceMean(window, r, caption);
    double ratio = Contrast(caption, face);
    EXPECT_GE(ratio, 4.5) << kind << " " << c->Name() << " \"" << c->Caption() << "\": caption #" << std::hex
                          << (caption & 0xFFFFFF) << " on face #" << (face & 0xFFFFFF) << std::dec << ", ratio "
                          << ratio;
    ++checked;
  };
  for (int i = 0; i < Main->ComponentCount(); ++i) {
    TComponent *c = Main->Components(i);
    if (auto *l = dynamic_cast<TLabel *>(c)) check(l, "label");
    else if (auto *b = dynamic_cast<TLMD3DShapeLabelButton *>(c)) check(b, "button");
    else if (auto *p = dynamic_cast<TLMDPanelFill *>(c)) check(p, "panel");
  }
  EXPECT_GE(checked, 20);  // the captions of the start-up category were all there to measure
}

}  // namespace
