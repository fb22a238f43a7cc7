// A test on a fresh temporary machine (an empty skeleton unless MakeMachine says otherwise).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "testing/temp_machine.h"

namespace w9x::test {

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_ = MakeMachine();
    dir_ = machine_->Dir();
    root_ = machine_->Root();
    c_ = machine_->C();
  }
  void TearDown() override { machine_.reset(); }
  virtual std::unique_ptr<TempMachine> MakeMachine() { return std::make_unique<TempMachine>(); }

  // Host path of a file under drive C: ("dir/name").
  std::filesystem::path C(const std::filesystem::path &rel) const { return c_ / rel; }

  std::unique_ptr<TempMachine> machine_;
  std::filesystem::path dir_, root_, c_;  // the temporary folder, the machine in it, its drive C:
};

// With files put on drive C: and read back by host path (a separate class, so that tests that
// name helpers of their own Put keep them).
class MachineFilesTest : public MachineTest {
 protected:
  // Writes a host file under drive C:, making its folders; its host path.
  std::filesystem::path Put(const std::filesystem::path &rel, std::string_view data = "") const {
    WriteHostFile(c_ / rel, data);
    return c_ / rel;
  }
  // A whole host file: rel under drive C:, or an absolute host path.
  std::string Slurp(const std::filesystem::path &file) const { return ReadHostFile(c_ / file); }
};

}  // namespace w9x::test
