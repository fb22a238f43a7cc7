/*
 * Gives each test its own machine and a clean VCL application, and wraps the machine's files and
 * profile settings in short calls on Windows paths. SetUp makes the machine but no windows, so a
 * test can write its settings first and then call StartUp. Teardown runs the other way round:
 * windows first, machine last.
 */
#include "support/tessivar_fixture.h"

#include <fstream>
#include <iterator>

#include "frontend/PLR.h"
#include "frontend/Unit1.h"
#include "frontend/Unit4.h"
#include "frontend/Unit5.h"
#include "frontend/Unit6.h"
#include "frontend/options.h"
#include "vcl/Forms.h"
#include "vcl/IniFiles.h"
#include "vcl/Testing.h"
#include "w9x/setup.h"
#include "win/windows.h"

void TessivarFixture::SetUp() {
  VclTest::ResetApplication();
  VclTest::SetManualTimers(true);
  VclTest::ClearAsked();
  machine_ = std::make_unique<w9x::TestMachine>();
  // Each test writes the settings and lists it needs.
  std::filesystem::remove(Host(ConfigIni()));
  std::filesystem::remove(Host(ListsIni()));
}

void TessivarFixture::UseDisplayColors(int colors) {
  // The old machine is destroyed before the new one is built, so the two never exist together.
  // Files and settings written before this call have to be written again.
  machine_.reset();
  w9x::TestMachine::Options options;
  options.colors = colors;
  machine_ = std::make_unique<w9x::TestMachine>(options);
  std::filesystem::remove(Host(ConfigIni()));
  std::filesystem::remove(Host(ListsIni()));
}

void TessivarFixture::TearDown() {
  DestroyForms();
  VclTest::ClearAsked();
  machine_.reset();
}

void TessivarFixture::CreateForms() {
  CreateTessivarForms();
  formsMade_ = true;
  // What the main window's creation asked (the decoder library is not on the test program's
  // search path) is looked at by its own test only.
  createBoxes_ = VclTest::AskedBoxes();
  VclTest::ClearAsked();
}

void TessivarFixture::StartUp() {
  // A test may call CreateForms itself, change something, and then start up without the windows
  // being made twice.
  if (!formsMade_)
    CreateForms();
  VclTest::ActivateForm(Form1);
}

void TessivarFixture::DestroyForms() {
  if (!formsMade_)
    return;
  VclTest::ResetApplication();
  // The form globals outlive the test, so they are cleared by hand; otherwise the next test would
  // find pointers to windows of this one.
  Form1 = nullptr;
  Main = nullptr;
  Form4 = nullptr;
  Form5 = nullptr;
  Form6 = nullptr;
  Options1 = nullptr;
  formsMade_ = false;
}

std::string TessivarFixture::InstallDir() const { return std::string(w9x::setup::kInstallDir) + "\\"; }

std::string TessivarFixture::WindowsDir() const { return "C:\\WINDOWS"; }

std::filesystem::path TessivarFixture::Host(const std::string &winPath) const { return machine_->Host(winPath); }

void TessivarFixture::WriteFile(const std::string &winPath, const std::vector<uint8_t> &bytes) const {
  // The length is passed along, so zero bytes inside the data do not end it early.
  machine_->WriteFile(winPath, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

void TessivarFixture::WriteText(const std::string &winPath, const std::string &text) const {
  machine_->WriteFile(winPath, text);
}

std::vector<uint8_t> TessivarFixture::ReadFile(const std::string &winPath) const {
  // A missing file reads as an empty vector, just like an empty file; Exists tells the two apart.
  std::ifstream in(Host(winPath), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TessivarFixture::Exists(const std::string &winPath) const { return std::filesystem::exists(Host(winPath)); }

std::string TessivarFixture::Profile(const std::string &file, const std::string &section,
                                     const std::string &key) const {
  // A missing key and an empty value both give "", and a value longer than 1023 characters comes
  // back cut.
  char buffer[1024] = {};
  GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer, sizeof buffer, file.c_str());
  return buffer;
}

void TessivarFixture::SetProfile(const std::string &file, const std::string &section, const std::string &key,
                                 const std::string &value) const {
  WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str());
}
