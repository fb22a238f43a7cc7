// Making a machine, installing the system into it, and Windows 9x's start-up file list.
// Each function makes the machine it works on the process's current machine.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "w9x/machine.h"

namespace w9x::setup {

// What a step did, one line each, for the tool to print.
using Log = std::vector<std::string>;

struct MachineOptions {
  // Display colour depth; unset keeps an existing machine's and gives 24 to a new one.
  std::optional<int> colors;
  // Host folder mapped as drive Z: (the user's own pictures and sounds); unset: $HOME; empty: none.
  std::optional<std::filesystem::path> homeDrive;
};

// The machine at dir: created when missing, completed when not (C:\WINDOWS with SYSTEM,
// system.ini, win.ini, the Start menu, the registry values Windows keeps). Existing files and
// values are kept. Throws Error with a clear message (damaged hive or INI file, no access).
Machine CreateMachine(const std::filesystem::path &dir, const MachineOptions &options, Log *log = nullptr);

struct InstallOptions {
  // Where the built programs are: <buildDir>/bin/Tessivar, <buildDir>/bin/Uninstall,
  // <buildDir>/platform/mpegdll/mpegdll.dll, <buildDir>/platform/win/libw9xwin.so.
  std::filesystem::path buildDir = DefaultBuildDir();
  // Host files to install under program names in the installation folder ("Tessivar.exe",
  // "Run.exe", ...): replaces the built program of that name or adds one.
  std::map<std::string, std::filesystem::path> programs;
  // Puts w9x_testprog of buildDir in place of any of the three programs that is not built
  // (test machines); the tool never does.
  bool standInForMissing = false;
  // The sample items (pictures, a logo, a sound) for the first lists.
  std::filesystem::path samplesDir = DefaultSamplesDir();

  static std::filesystem::path DefaultBuildDir();
  static std::filesystem::path DefaultSamplesDir();
};

// The installation folder of the system, as Windows names it.
inline constexpr char kInstallDir[] = "C:\\Program Files\\Kestrove\\Vendrasil";

// The programs of options that are neither built nor given, as "name (host path)".
std::vector<std::string> MissingPrograms(const InstallOptions &options);

// Installs or updates the system in the machine at root: program files (copied, with the
// layer's library beside them), first config.ini and Listfiles.ini (kept when present), the
// maker's key, the Add/Remove Programs entry and the Start-menu shortcuts. A missing program
// throws Error before anything is changed.
void Install(const std::filesystem::path &root, const InstallOptions &options, Log *log = nullptr);

// What Windows 9x does at start with wininit.ini in the Windows folder: the file becomes
// wininit.bak first (so each file runs once at most), then each line of its [Rename] section
// is carried out in order (NUL=file deletes, destination=source moves, replacing). A damaged
// file or hive, or a file that cannot be renamed, throws Error and nothing is done. Returns
// false when some line could not be carried out (said in the log).
bool Boot(const std::filesystem::path &root, Log *log = nullptr);

}  // namespace w9x::setup
