// A temporary machine with the system installed, and the program's windows made on it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Testing.h"
#include "testing/setup_machine.h"

class TessivarFixture : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the six windows in the program's order; the splash's creation reads the registry.
  void CreateForms();
  // Makes the windows and activates the splash, which runs the start-up sequence.
  void StartUp();
  void DestroyForms();
  // A fresh machine whose display has this colour depth (before the windows are made).
  void UseDisplayColors(int colors);

  // Windows paths of the installation.
  std::string InstallDir() const;  // with trailing separator
  std::string WindowsDir() const;  // no trailing separator
  std::string ConfigIni() const { return InstallDir() + "config.ini"; }
  std::string ListsIni() const { return InstallDir() + "Listfiles.ini"; }

  std::filesystem::path Host(const std::string &winPath) const;
  void WriteFile(const std::string &winPath, const std::vector<uint8_t> &bytes) const;
  void WriteText(const std::string &winPath, const std::string &text) const;
  std::vector<uint8_t> ReadFile(const std::string &winPath) const;
  bool Exists(const std::string &winPath) const;
  std::string Profile(const std::string &file, const std::string &section, const std::string &key) const;
  void SetProfile(const std::string &file, const std::string &section, const std::string &key,
                  const std::string &value) const;

  std::unique_ptr<w9x::TestMachine> machine_;
  bool formsMade_ = false;
  std::vector<VclTest::AskedBox> createBoxes_;
};
