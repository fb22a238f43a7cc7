// A fresh application on a temporary machine for the window tests; boxes and dialogs are
// answered by the test, timers only tick when fired.
#pragma once

#include "testing/machine_test.h"
#include "vcl/Forms.h"
#include "vcl/Testing.h"

class FormsTest : public w9x::test::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    VclTest::SetHeadless(true);
    VclTest::SetManualTimers(true);
    VclTest::ClearAsked();
    VclTest::ResetApplication();
  }
  void TearDown() override {
    VclTest::ResetApplication();
    VclTest::ClearAsked();
    MachineTest::TearDown();
  }
};
