// Making machines and installing the system into them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "w9x/files.h"
#include "w9x/ini.h"
#include "w9x/machine.h"
#include "w9x/registry.h"
#include "w9x/setup.h"
#include "testing/setup_machine.h"
#include "win/windows.h"

namespace {

namespace fs = std::filesystem;
using w9x::TestMachine;

std::string Read(const fs::path &file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Returns the optional as it is, so a missing value makes a comparison fail with a readable
// message instead of reading an empty optional.
std::optional<std::string> Reg(HKEY root, const char *key, const char *name) {
  return w9x::RegReadString(root, key, name);
}

// Checks the joint result of CreateMachine and Install, which the TestMachine constructor runs
// with its default options.
TEST(SetupTest, MakesAWindowsMachineAndInstallsTheSystem) {
  TestMachine m;
  // Windows
  EXPECT_TRUE(fs::is_directory(m.Host("C:\\WINDOWS\\SYSTEM")));
  EXPECT_TRUE(fs::is_directory(m.Host("C:\\WINDOWS\\Start Menu\\Programs")));
  // Looks for the line end as well as the heading, since the text is written with bare line feeds
  // in the source and converted on the way out.
  EXPECT_NE(Read(m.Host("C:\\WINDOWS\\system.ini")).find("[boot]\r\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(m.Host("C:\\WINDOWS\\win.ini")));
  EXPECT_EQ(Reg(HKEY_LOCAL_MACHINE, "software\\microsoft\\windows\\currentversion", "systemroot"), "C:\\WINDOWS");
  EXPECT_EQ(Reg(HKEY_CURRENT_USER, "software\\microsoft\\windows\\currentversion\\Explorer\\Shell Folders", "Programs"),
            "C:\\WINDOWS\\Start Menu\\Programs");
  EXPECT_EQ(w9x::WindowsDirectory(), "C:\\WINDOWS");
  // The installation
  const std::string dir = w9x::setup::kInstallDir;
  // Includes both icons, which Install skips silently when their assets are not found, so a wrong
  // assets folder shows up here.
  for (const char *f : {"Tessivar.exe", "Uninstall.exe", "mpegdll.dll", "libw9xwin.so", "config.ini", "Listfiles.ini",
                        "Tessivar.ico", "Uninstall.ico"})
    EXPECT_TRUE(fs::is_regular_file(m.Host(dir + "\\" + f))) << f;
  EXPECT_EQ(Reg(HKEY_LOCAL_MACHINE, "software\\Kestrove", "Kestrove Vendrasil"), dir + "\\Tessivar.exe");
  // Reads the same value with the key in lower case: registry key names must match whatever their
  // case.
  EXPECT_EQ(Reg(HKEY_LOCAL_MACHINE, "software\\kestrove", "Kestrove Vendrasil"), dir + "\\Tessivar.exe");
  const char *entry = "software\\microsoft\\windows\\currentversion\\Uninstall\\KestroveVendrasil";
  EXPECT_EQ(Reg(HKEY_LOCAL_MACHINE, entry, "UninstallString"), dir + "\\Uninstall.exe");
  EXPECT_TRUE(Reg(HKEY_LOCAL_MACHINE, entry, "DisplayName").has_value());
  EXPECT_TRUE(fs::exists(m.Host("C:\\WINDOWS\\Start Menu\\Programs\\Kestrove\\Vendrasil\\Tessivar.lnk")));
  EXPECT_TRUE(fs::exists(m.Host("C:\\WINDOWS\\Start Menu\\Programs\\Kestrove\\Vendrasil\\Uninstall.lnk")));
  // First lists point at the installed samples, which exist; the settings are readable.
  char buf[4096];
  // With a null key name the call returns the names of the section's keys, one after another, each
  // ended by a zero byte and the last followed by another.
  DWORD n = GetPrivateProfileStringA("wallpaper", nullptr, "", buf, sizeof buf, (dir + "\\Listfiles.ini").c_str());
  ASSERT_GT(n, 0u);
  // Steps over one name and its zero byte until it meets the empty name at the end. The keys are
  // the sample paths themselves, so each can be looked up as a file.
  for (const char *key = buf; *key; key += strlen(key) + 1) EXPECT_TRUE(w9x::FileExists(key)) << key;
  GetPrivateProfileStringA("Colors", "Background", "", buf, sizeof buf, (dir + "\\config.ini").c_str());
  EXPECT_STRNE(buf, "");
  GetPrivateProfileStringA("Randomize", "startup", "", buf, sizeof buf, (dir + "\\config.ini").c_str());
  // Read through the profile call and not from the text, so this also shows that the file is valid
  // for programs that use that call.
  EXPECT_STREQ(buf, "false");
  EXPECT_NE(Read(m.Host(dir + "\\config.ini")).find("\r\n"), std::string::npos);
}

TEST(SetupTest, ARunAgainUpdatesProgramsAndKeepsTheUsersFiles) {
  TestMachine m;
  const std::string dir = w9x::setup::kInstallDir;
  // Replaces two files that the first installation wrote, as a user's changes would. The second
  // run must leave them alone.
  std::ofstream(m.Host(dir + "\\Listfiles.ini"), std::ios::trunc) << "[wallpaper]\r\nC:\\MINE.BMP=wallpaper\r\n";
  std::ofstream(m.Host(dir + "\\config.ini"), std::ios::trunc) << "[General]\r\nShowpreview=false\r\n";
  ASSERT_TRUE(w9x::RegWriteString(HKEY_LOCAL_MACHINE, "software\\microsoft\\windows\\currentversion", "systemroot",
                                  "C:\\WINDOWS"));
  fs::path newer = m.Root() / "newer-program";
  // A short script that cannot be confused with the installed program, so the later comparison
  // shows which file was copied.
  std::ofstream(newer) << "#!/bin/sh\nexit 0\n";
  w9x::setup::InstallOptions o;
  o.standInForMissing = true;
  // Matches a name in the fixed list, so it replaces that program's source instead of adding
  // another entry.
  o.programs["Tessivar.exe"] = newer;
  w9x::setup::Log log;
  // Runs both steps again in their usual order on the finished machine, with one log for both.
  w9x::setup::CreateMachine(m.Root(), {}, &log);
  w9x::setup::Install(m.Root(), o, &log);
  EXPECT_EQ(Read(m.Host(dir + "\\Tessivar.exe")), "#!/bin/sh\nexit 0\n");
  EXPECT_EQ(Read(m.Host(dir + "\\Listfiles.ini")), "[wallpaper]\r\nC:\\MINE.BMP=wallpaper\r\n");
  EXPECT_EQ(Read(m.Host(dir + "\\config.ini")), "[General]\r\nShowpreview=false\r\n");
  bool saidKept = false, saidUpdated = false;
  for (const auto &line : log) {
    // The log has to name the outcome too: "kept" for the user's file and "updated", not
    // "installed", for a program that was there before.
    saidKept |= line.find("kept " + dir + "\\config.ini") != std::string::npos;
    saidUpdated |= line.find("updated " + dir + "\\Tessivar.exe") != std::string::npos;
  }
  EXPECT_TRUE(saidKept);
  EXPECT_TRUE(saidUpdated);
}

TEST(SetupTest, ExtraProgramsGoIntoTheInstallationFolder) {
  TestMachine::Options o;
  // This name is not in the fixed list, so it is added as an extra program without a change to the
  // others.
  o.programs["Run.exe"] = TestMachine::TestProgram();
  TestMachine m(o);
  EXPECT_TRUE(fs::is_regular_file(m.Host(std::string(w9x::setup::kInstallDir) + "\\Run.exe")));
}

TEST(SetupTest, AMissingProgramInstallsNothing) {
  TestMachine::Options to;
  to.install = false;
  TestMachine m(to);
  w9x::setup::InstallOptions o;
  // A folder that does not exist, so that no program can be found there.
  o.buildDir = m.Root() / "no-build";
  try {
    w9x::setup::Install(m.Root(), o);
    FAIL() << "installed without programs";
  } catch (const w9x::Error &e) {
    std::string what = e.what();
    EXPECT_NE(what.find("Tessivar.exe"), std::string::npos) << what;
    // Checks a second name, because the error must list the missing files together and not end at
    // the first.
    EXPECT_NE(what.find("mpegdll.dll"), std::string::npos) << what;
  }
  // The bare machine has no such folder, so its absence shows that Install stopped before making
  // one. The registry check below does the same for the hive.
  EXPECT_FALSE(fs::exists(m.Host("C:\\Program Files")));
  EXPECT_FALSE(w9x::RegReadString(HKEY_LOCAL_MACHINE, "software\\Kestrove", "Kestrove Vendrasil"));
  EXPECT_FALSE(w9x::setup::MissingPrograms(o).empty());
}

TEST(SetupTest, ADamagedHiveStopsSetupAndIsNotRewritten) {
  TestMachine::Options to;
  to.install = false;
  TestMachine m(to);
  fs::path hive = m.Root() / "registry" / "HKEY_LOCAL_MACHINE.reg";
  // The key line lacks its closing bracket, so the hive cannot be parsed although its header is
  // right.
  const std::string damaged = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\software\r\n\"x\"=\"1\"\r\n";
  std::ofstream(hive, std::ios::binary | std::ios::trunc) << damaged;
  try {
    w9x::setup::CreateMachine(m.Root(), {});
    FAIL() << "accepted a damaged hive";
  } catch (const w9x::Error &e) {
    EXPECT_NE(std::string(e.what()).find("HKEY_LOCAL_MACHINE"), std::string::npos) << e.what();
  }
  // Install checks the hives before it looks for programs, so it refuses the machine with default
  // options as well.
  EXPECT_THROW(w9x::setup::Install(m.Root(), {}), w9x::Error);
  // Compared byte for byte: a rewrite from what could be read would lose the part of the hive that
  // could not.
  EXPECT_EQ(Read(hive), damaged);
}

TEST(SetupTest, ColoursAndTheHomeDrive) {
  TestMachine::Options to;
  to.install = false;
  to.colors = 8;
  TestMachine m(to);
  // The depth given to the constructor went through CreateMachine for a new machine; the later
  // calls change it on an existing one.
  EXPECT_EQ(w9x::Machine::Current().Display().colors, 8);
  fs::path home = m.Root() / "home";
  fs::create_directories(home / "Pictures");
  w9x::setup::MachineOptions mo;
  mo.colors = 16;
  // TestMachine passes an empty home path, so drive Z: is still free here and this call can map
  // it.
  mo.homeDrive = home;
  w9x::setup::CreateMachine(m.Root(), mo);
  EXPECT_EQ(w9x::Machine::Current().Display().colors, 16);
  // Asks for a folder below the home, which shows that paths on Z: reach the host folder.
  EXPECT_TRUE(w9x::DirectoryExists("Z:\\Pictures"));
  mo.colors = 12;
  EXPECT_THROW(w9x::setup::CreateMachine(m.Root(), mo), w9x::Error);
  // The rejected depth of 12 must leave the 16 from the call before, since the check comes ahead
  // of the write.
  EXPECT_EQ(w9x::Machine::Current().Display().colors, 16);
}

}  // namespace

namespace {

// A home of "/" or the machine's own folder gives no drive Z:.
TEST(SetupTest, NoHomeDriveForTheHostRootOrTheMachine) {
  TestMachine::Options to;
  to.install = false;
  TestMachine m(to);
  // The host's root, the machine's folder and a folder inside it: the last shows that the refusal
  // covers what lies below the machine too.
  for (const fs::path &home : {fs::path("/"), m.Root(), m.Root() / "registry"}) {
    w9x::setup::MachineOptions mo;
    mo.homeDrive = home;
    w9x::setup::Log log;
    w9x::setup::CreateMachine(m.Root(), mo, &log);
    // Z: must stay unmapped after each round, or the next one would skip the mapping and log no
    // refusal.
    EXPECT_FALSE(w9x::Machine::Current().Drive('Z').has_value()) << home;
    // Looks into machine.ini as well, so that a refused drive cannot come back when the machine is
    // next loaded.
    EXPECT_FALSE(w9x::ini::Read(m.Root() / "machine.ini", "Drives", "Z").has_value()) << home;
    bool said = false;
    // CreateMachine returns normally in these cases, so the log line is the caller's sign that the
    // drive was refused.
    for (const auto &line : log) said |= line.find("drive Z: not mapped") != std::string::npos;
    EXPECT_TRUE(said) << home;
  }
}

}  // namespace
