// The machine: a host folder that holds a small Windows 9x installation
// (drives/<letter>/, registry/ hives, machine.ini settings, run/ tables).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace w9x {

// Host-side failure with a message that names what failed (path, line).
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DisplaySettings {
  int colors = 24;  // bits per pixel: 8, 16 or 24
  int width = 800;
  int height = 600;
};

class Machine {
 public:
  // Opens an existing machine; throws Error when root is not one.
  explicit Machine(std::filesystem::path root);

  // The process's machine, found by Locate() on first use. Thread-safe.
  // The reference stays valid for the life of the process.
  static Machine &Current();
  // Makes root the process's machine (tests, tools). Resets the current folder.
  static void SetCurrent(const std::filesystem::path &root);
  // Where the process's machine is: W9X_MACHINE, else the machine whose drives
  // hold the running program's own file, else $XDG_DATA_HOME/w9x (~/.local/share/w9x).
  static std::filesystem::path Locate();
  // The machine whose drives/<letter>/ folder holds a program's host file, if any.
  static std::optional<std::filesystem::path> MachineOfProgram(const std::filesystem::path &hostFile);
  // Makes an empty machine skeleton at root (drives/c, empty hives, machine.ini)
  // and returns it. Existing files are kept.
  static Machine Create(const std::filesystem::path &root);

  const std::filesystem::path &Root() const { return root_; }
  std::filesystem::path RegistryDir() const { return root_ / "registry"; }
  std::filesystem::path SettingsFile() const { return root_ / "machine.ini"; }
  // <machine>/run/, created on demand: per-machine process and window tables.
  std::filesystem::path RunDir() const;

  // Drive letter (upper case) -> host folder, from [Drives].
  std::map<char, std::filesystem::path> Drives() const;
  std::optional<std::filesystem::path> Drive(char letter) const;
  // Maps letter to a host folder (relative: to the machine root); empty path unmaps.
  void SetDrive(char letter, const std::filesystem::path &hostFolder);

  DisplaySettings Display() const;
  void SetDisplay(const DisplaySettings &display);

  // Generic access to machine.ini.
  std::optional<std::string> Setting(std::string_view section, std::string_view key) const;
  std::vector<std::string> SettingKeys(std::string_view section) const;
  std::vector<std::string> SettingSections() const;
  void SetSetting(std::string_view section, std::string_view key, std::string_view value);

 private:
  std::filesystem::path root_;
};

}  // namespace w9x
