// A temporary machine and a form to put pack controls on.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <memory>

#include "testing/machine_test.h"
#include "vcl/Forms.h"
#include "vcl/Testing.h"
#include "vcl/qt/Controls.h"

namespace packs::testing {

class PacksTest : public w9x::test::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    Vcl::InitApplication();
    VclTest::SetManualTimers(true);
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetClientWidth(400);
    form_->SetClientHeight(300);
  }
  void TearDown() override {
    form_.reset();
    MachineTest::TearDown();
  }
  // The control as it paints now.
  static QImage Grab(TControl *c) { return vcl::qt::WidgetOf(c)->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  std::unique_ptr<TForm> form_;
};

// 0x00BBGGRR of a pixel.
inline TColor ColorOf(QRgb p) { return qRed(p) | qGreen(p) << 8 | qBlue(p) << 16; }

}  // namespace packs::testing
