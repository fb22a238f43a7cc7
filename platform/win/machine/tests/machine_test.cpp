#include <cstdlib>
#include <fstream>

#include "w9x/machine.h"
#include "testing/machine_test.h"
#include "win/windows.h"

namespace fs = std::filesystem;

namespace {

class MachineTest : public w9x::test::MachineFilesTest {};

class EnvGuard {
 public:
  explicit EnvGuard(const char *name) : name_(name) {
    if (const char *v = std::getenv(name)) old_ = v;
  }
  ~EnvGuard() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char *name_;
  std::optional<std::string> old_;
};

TEST_F(MachineTest, CreateMakesTheSkeleton) {
  EXPECT_TRUE(fs::is_directory(root_ / "drives" / "c"));
  EXPECT_TRUE(fs::is_directory(root_ / "run"));
  for (const char *hive : {"HKEY_LOCAL_MACHINE.reg", "HKEY_CURRENT_USER.reg"})
    EXPECT_EQ(Slurp(root_ / "registry" / hive), "REGEDIT4\r\n\r\n") << hive;
  auto d = w9x::Machine::Current().Display();
  EXPECT_EQ(d.colors, 24);
  EXPECT_EQ(d.width, 800);
  EXPECT_EQ(d.height, 600);
  auto drives = w9x::Machine::Current().Drives();
  ASSERT_EQ(drives.size(), 1u);
  EXPECT_EQ(drives.at('C'), root_ / "drives" / "c");
  EXPECT_EQ(w9x::Machine::Current().RunDir(), root_ / "run");
}

TEST_F(MachineTest, CreateKeepsWhatIsThere) {
  w9x::Machine::Current().SetDisplay({8, 1024, 768});
  w9x::Machine::Create(root_);
  EXPECT_EQ(w9x::Machine(root_).Display().colors, 8);
  EXPECT_EQ(w9x::Machine(root_).Display().width, 1024);
}

TEST_F(MachineTest, GenericSettingsAndSections) {
  auto &m = w9x::Machine::Current();
  m.SetSetting("Mixer0", "Name", "Test Mixer");
  m.SetSetting("mixer0", "Lines", "2");
  EXPECT_EQ(m.Setting("MIXER0", "name").value_or(""), "Test Mixer");
  EXPECT_EQ(m.SettingKeys("Mixer0"), (std::vector<std::string>{"Name", "Lines"}));
  EXPECT_EQ(m.SettingSections(), (std::vector<std::string>{"Display", "Drives", "Mixer0"}));
  EXPECT_FALSE(m.Setting("Mixer0", "Missing").has_value());
}

TEST_F(MachineTest, DrivesRelativeAbsoluteAndUnmapped) {
  auto &m = w9x::Machine::Current();
  fs::create_directories(dir_ / "elsewhere");
  m.SetDrive('d', "drives/d");
  m.SetDrive('Z', dir_ / "elsewhere");
  EXPECT_EQ(m.Drive('D').value(), root_ / "drives" / "d");
  EXPECT_EQ(m.Drive('z').value(), dir_ / "elsewhere");
  m.SetDrive('D', "");
  EXPECT_FALSE(m.Drive('D').has_value());
  EXPECT_THROW(m.SetDrive('1', "x"), w9x::Error);
}

TEST_F(MachineTest, DamagedDisplaySettingNamesFileAndLine) {
  std::ofstream(root_ / "machine.ini", std::ios::binary)
      << "[Display]\r\nColors=24\r\nWidth=wide\r\n[Drives]\r\nC=drives/c\r\n";
  try {
    w9x::Machine::Current().Display();
    FAIL() << "no error";
  } catch (const w9x::Error &e) {
    std::string what = e.what();
    EXPECT_NE(what.find((root_ / "machine.ini").string() + ":3:"), std::string::npos) << what;
    EXPECT_NE(what.find("Width=wide"), std::string::npos) << what;
  }
  EXPECT_THROW(w9x::Machine::Current().SetDisplay({12, 800, 600}), w9x::Error);
}

TEST_F(MachineTest, NotAMachineIsAClearError) {
  fs::create_directories(dir_ / "empty");
  try {
    w9x::Machine m(dir_ / "empty");
    FAIL() << "no error";
  } catch (const w9x::Error &e) {
    EXPECT_NE(std::string(e.what()).find((dir_ / "empty").string()), std::string::npos);
  }
  EXPECT_THROW(w9x::Machine::SetCurrent(dir_ / "missing"), w9x::Error);
  // The current machine is still the one before.
  EXPECT_EQ(w9x::Machine::Current().Root(), root_);
}

TEST_F(MachineTest, LocateByVariableThenDataHome) {
  EnvGuard a("W9X_MACHINE"), b("XDG_DATA_HOME"), c("HOME");
  setenv("W9X_MACHINE", root_.c_str(), 1);
  EXPECT_EQ(w9x::Machine::Locate(), root_);
  unsetenv("W9X_MACHINE");
  setenv("XDG_DATA_HOME", "/data/home", 1);
  EXPECT_EQ(w9x::Machine::Locate(), fs::path("/data/home/w9x"));
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(w9x::Machine::Locate(), fs::path("/home/someone/.local/share/w9x"));
}

TEST_F(MachineTest, AProgramFindsTheMachineItLivesIn) {
  fs::path exe = c_ / "Program Files" / "Kestrove" / "Vendrasil" / "Tessivar.exe";
  EXPECT_EQ(w9x::Machine::MachineOfProgram(exe).value_or(""), root_);
  EXPECT_EQ(w9x::Machine::MachineOfProgram(c_ / "x.exe").value_or(""), root_);
  EXPECT_FALSE(w9x::Machine::MachineOfProgram(dir_ / "x.exe"));
  EXPECT_FALSE(w9x::Machine::MachineOfProgram(root_ / "drives" / "x.exe"));
  fs::create_directories(dir_ / "fake" / "drives" / "c");  // no settings file: not a machine
  EXPECT_FALSE(w9x::Machine::MachineOfProgram(dir_ / "fake" / "drives" / "c" / "x.exe"));
}

TEST_F(MachineTest, SetCurrentResetsTheCurrentFolder) {
  fs::create_directories(c_ / "WINDOWS");
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\WINDOWS"));
  fs::path other = dir_ / "other";
  w9x::Machine::Create(other);
  w9x::Machine::SetCurrent(other);
  char buf[MAX_PATH];
  GetCurrentDirectoryA(sizeof buf, buf);
  EXPECT_STREQ(buf, "C:\\");
}

}  // namespace
