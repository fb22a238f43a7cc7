// A temporary machine and a form to put pack controls on.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <filesystem>
#include <memory>

#include "w9x/machine.h"
#include "vcl/Forms.h"
#include "vcl/Testing.h"

namespace packs::testing {

class PacksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/packs-test-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    root_ = dir_ / "machine";
    w9x::Machine::Create(root_);
    w9x::Machine::SetCurrent(root_);
    c_ = root_ / "drives" / "c";
    Vcl::InitApplication();
    VclTest::SetManualTimers(true);
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetClientWidth(400);
    form_->SetClientHeight(300);
  }
  void TearDown() override {
    form_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // The control as it paints now.
  static QImage Grab(TControl *c) { return c->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  std::filesystem::path dir_, root_, c_;
  std::unique_ptr<TForm> form_;
};

// 0x00BBGGRR of a pixel.
inline TColor ColorOf(QRgb p) { return qRed(p) | qGreen(p) << 8 | qBlue(p) << 16; }

}  // namespace packs::testing
