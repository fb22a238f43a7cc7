// A fresh application on a temporary machine for the window tests; boxes and dialogs are
// answered by the test, timers only tick when fired.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "w9x/machine.h"
#include "vcl/Forms.h"
#include "vcl/Testing.h"

class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root_ = std::filesystem::temp_directory_path() / ("vclgui-" + std::to_string(rd()) + std::to_string(rd()));
    w9x::Machine::Create(root_);
    setenv("W9X_MACHINE", root_.c_str(), 1);
    w9x::Machine::SetCurrent(root_);
    VclTest::SetHeadless(true);
    VclTest::SetManualTimers(true);
    VclTest::ClearAsked();
    VclTest::ResetApplication();
  }
  void TearDown() override {
    VclTest::ResetApplication();
    VclTest::ClearAsked();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  // Host path of a Windows path "C:\..." of the test machine's drive C.
  std::filesystem::path Host(const std::string &rel) const { return root_ / "drives" / "c" / rel; }

  std::filesystem::path root_;
};
