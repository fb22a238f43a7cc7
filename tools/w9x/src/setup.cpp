// Making a machine and installing the system into it.
#include "w9x/files.h"
#include "w9x/ini.h"
#include "w9x/machine.h"
#include "w9x/registry.h"
#include "w9x/setup.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "win/windows.h"

namespace fs = std::filesystem;

namespace w9x::setup {
namespace {

// Folds only the ASCII letters A to Z and compares other bytes as they are, so the result does not
// depend on the locale. "Drift.SCR" equals "drift.scr", while two accented letters that differ in
// case stay different.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// One file to copy into the machine: its name there and the host file it comes from. Entries added
// from the options leave inSystem false and so land in the installation folder.
struct ProgramFile {
  std::string name;
  fs::path from;
  bool inSystem = false;  // goes to the Windows SYSTEM folder, not the installation folder
};

// A null log means the caller wants no report, so callers pass their pointer on without testing
// it.
void Say(Log *log, std::string line) {
  if (log) log->push_back(std::move(line));
}

// Used when the hive holds no systemroot value, which is the case on the first run for a new
// machine.
constexpr char kWindowsDir[] = "C:\\WINDOWS";
constexpr char kVersionKey[] = "software\\microsoft\\windows\\currentversion";
constexpr char kShellFoldersKey[] = "software\\microsoft\\windows\\currentversion\\Explorer\\Shell Folders";
constexpr char kMakerKey[] = "software\\Kestrove";
constexpr char kUninstallKey[] = "software\\microsoft\\windows\\currentversion\\Uninstall\\KestroveVendrasil";
constexpr char kProductName[] = "Kestrove Vendrasil";
constexpr char kDisplayName[] = "Kestrove Vendrasil 2000";

// The same text with CR LF line ends.
std::string Crlf(std::string_view text) {
  // Expects bare line feeds: "a\nb" becomes "a\r\nb", but text that already has CR LF would come
  // out with CR CR LF.
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Turns a path that has no place on the mapped drives into an error, so the callers can use the
// result without a test of their own.
fs::path HostOf(const std::string &winPath) {
  auto host = ToHost(winPath);
  if (!host) throw Error("cannot place " + winPath + " on the machine's drives");
  return *host;
}

// Creates missing parents too. A folder that is already there is passed over without a log line,
// so a repeated run reports just what it added.
void MakeFolder(const std::string &winPath, Log *log) {
  fs::path host = HostOf(winPath);
  std::error_code ec;
  if (fs::is_directory(host, ec)) return;
  fs::create_directories(host, ec);
  if (ec) throw Error("cannot create " + winPath + " (" + host.string() + "): " + ec.message());
  Say(log, "created folder " + winPath);
}

// Writes a file only when it is not there yet; the user's copy always wins.
void WriteNew(const std::string &winPath, std::string_view data, Log *log) {
  fs::path host = HostOf(winPath);
  std::error_code ec;
  if (fs::exists(host, ec)) {
    Say(log, "kept " + winPath);
    return;
  }
  // The data goes to a neighbour file first and gets its real name by a rename in the same folder,
  // so an interrupted write does not leave a half-written file that the next run would take for
  // the user's copy.
  std::string tmp = host.string() + ".w9x-new";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) throw Error("cannot write " + winPath + " (" + host.string() + ")");
  }
  fs::rename(tmp, host, ec);
  if (ec) {
    fs::remove(tmp, ec);
    throw Error("cannot write " + winPath + " (" + host.string() + ")");
  }
  Say(log, "wrote " + winPath);
}

// Replaces a program file: a new file beside it, then a rename, so a running copy keeps its file.
void CopyProgram(const fs::path &from, const std::string &winPath, Log *log) {
  fs::path host = HostOf(winPath);
  std::error_code ec;
  // Noted before the copy, because after the rename the file exists either way and the log could
  // not tell "updated" from "installed".
  bool existed = fs::exists(host, ec);
  fs::path tmp = host.string() + ".w9x-new";
  fs::copy_file(from, tmp, fs::copy_options::overwrite_existing, ec);
  // The mode is set on the temporary file, so the program is already executable when it appears
  // under its final name. Each step runs only if the one before it succeeded.
  if (!ec) fs::permissions(tmp, fs::perms(0755), ec);
  if (!ec) fs::rename(tmp, host, ec);
  if (ec) {
    // The clean-up has its own error code; sharing ec would overwrite the reason that the message
    // below reports.
    std::error_code ignore;
    fs::remove(tmp, ignore);
    throw Error("cannot copy " + from.string() + " to " + winPath + ": " + ec.message());
  }
  Say(log, std::string(existed ? "updated " : "installed ") + winPath + " from " + from.string());
}

// rootName is just the text for messages and must name the same hive as root. With keepExisting a
// non-empty stored value wins and nothing is logged; an empty one counts as missing and is
// replaced.
void SetValue(HKEY root, const char *rootName, const std::string &key, const std::string &name,
              const std::string &value, Log *log, bool keepExisting = false) {
  if (keepExisting) {
    auto old = RegReadString(root, key, name);
    if (old && !old->empty()) return;
  }
  if (!RegWriteString(root, key, name, value)) {
    // A failed write gives no reason itself, so the hive is asked for its problem and a general
    // text serves when it reports none.
    std::string why = RegHiveProblem(root).value_or("the hive cannot be written");
    throw Error("cannot write " + std::string(rootName) + "\\" + key + " \"" + name + "\": " + why);
  }
  Say(log, std::string("set ") + rootName + "\\" + key + " \"" + name + "\" = \"" + value + "\"");
}

// Must run before the caller's registry and folder writes, since the error text promises that
// nothing was changed.
void CheckHives() {
  if (auto problem = RegistryProblem()) throw Error(*problem + " (nothing was changed)");
}

// A missing or empty systemroot both give C:\WINDOWS. CreateMachine later stores the folder it got
// here, so that following runs and Install agree on it.
std::string WindowsFolder() {
  auto root = RegReadString(HKEY_LOCAL_MACHINE, kVersionKey, "systemroot");
  return root && !root->empty() ? *root : std::string(kWindowsDir);
}

// Reads an INI file of the machine once, so that a damaged or unreadable one stops setup
// before anything is written.
void CheckIni(const std::string &winPath) {
  auto host = ToHost(winPath);
  std::error_code ec;
  // A file that does not exist yet is no problem here: WriteNew will create it later.
  if (!host || !fs::exists(*host, ec)) return;
  try {
    (void)ini::Sections(*host);
  } catch (const std::exception &e) {
    throw Error("cannot read " + winPath + ": " + e.what() + " (nothing was changed)");
  }
}

// A variable that is set but empty counts as unset, so W9X_BUILD_DIR="" still gives the fallback.
fs::path EnvPath(const char *name, const fs::path &fallback) {
  const char *v = std::getenv(name);
  return v && *v ? fs::path(v) : fallback;
}

std::vector<ProgramFile> ProgramFiles(const InstallOptions &options, Log *log) {
  std::vector<ProgramFile> items = {
      {"Tessivar.exe", options.buildDir / "bin" / "Tessivar"},
      {"Uninstall.exe", options.buildDir / "bin" / "Uninstall"},
      {"mpegdll.dll", options.buildDir / "platform" / "mpegdll" / "mpegdll.dll"},
      {"libw9xwin.so", options.buildDir / "platform" / "win" / "libw9xwin.so"},
      // The sample screen saver, and the machine library beside it for savers there and in
      // the Windows folder.
      {"Drift.scr", options.buildDir / "bin" / "Drift", true},
      {"libw9xwin.so", options.buildDir / "platform" / "win" / "libw9xwin.so", true},
  };
  // A name that matches, whatever its case, replaces the source in each matching entry. An
  // override for libw9xwin.so therefore changes both the copy in the installation folder and the
  // one in SYSTEM.
  for (const auto &[name, from] : options.programs) {
    bool replaced = false;
    for (auto &item : items)
      if (EqualNoCase(item.name, name)) {
        item.from = from;
        replaced = true;
      }
    // An unknown name is an extra program: "Run.exe" matches nothing in the list and is appended
    // for the installation folder.
    if (!replaced) items.push_back({name, from});
  }
  std::error_code ec;
  fs::path standIn = options.buildDir / "bin" / "w9x_testprog";
  for (auto &item : items) {
    if (fs::is_regular_file(item.from, ec)) continue;
    if (options.standInForMissing && item.name != "libw9xwin.so" && fs::is_regular_file(standIn, ec)) {
      Say(log, item.name + " is not built: w9x_testprog stands in");
      item.from = standIn;
    }
  }
  return items;
}

// Puts one missing file on each line, so that a single run shows the whole list instead of
// stopping at the first name.
std::string MissingText(const InstallOptions &options, const std::vector<std::string> &missing) {
  std::string text = "cannot install: not built yet:";
  for (const auto &s : missing) text += "\n  " + s;
  text += "\nbuild them first (cmake --build " + options.buildDir.string() + "); nothing was installed";
  return text;
}

}  // namespace

std::vector<std::string> MissingPrograms(const InstallOptions &options) {
  std::vector<std::string> missing;
  std::error_code ec;
  for (const auto &item : ProgramFiles(options, nullptr))
    if (!fs::is_regular_file(item.from, ec)) missing.push_back(item.name + " (" + item.from.string() + ")");
  return missing;
}

namespace {

}  // namespace

fs::path InstallOptions::DefaultBuildDir() {
#ifdef W9X_DEFAULT_BUILD_DIR
  // The environment wins over the folder fixed at compile time, so one binary can be pointed at
  // another build.
  return EnvPath("W9X_BUILD_DIR", W9X_DEFAULT_BUILD_DIR);
#else
  return EnvPath("W9X_BUILD_DIR", fs::current_path());
#endif
}

fs::path InstallOptions::DefaultSamplesDir() {
#ifdef W9X_DEFAULT_SOURCE_DIR
  // Install takes the icons from the parent of this folder, so a different samples folder also
  // changes where the icons are looked for.
  return fs::path(W9X_DEFAULT_SOURCE_DIR) / "assets" / "samples";
#else
  return fs::current_path() / "assets" / "samples";
#endif
}

// Works on a new folder as well as an existing machine. Files and registry values that are already
// there are kept, so running it again only fills gaps and applies a requested colour depth. On
// return the machine is also the current one.
Machine CreateMachine(const fs::path &dir, const MachineOptions &options, Log *log) {
  // Checked before the machine is touched: a request for 12 bits throws and leaves the stored
  // depth as it was.
  if (options.colors && *options.colors != 8 && *options.colors != 16 && *options.colors != 24)
    throw Error("the colour depth must be 8, 16 or 24, not " + std::to_string(*options.colors));
  std::error_code ec;
  // Has to be asked before Machine::Create, which may itself put machine.ini there and make a new
  // machine look like an old one.
  bool fresh = !fs::exists(dir / "machine.ini", ec);
  Machine created = Machine::Create(dir);
  // The path and registry helpers below take no machine argument, so the current machine must be
  // set before the first of them runs.
  Machine::SetCurrent(created.Root());
  Machine &m = Machine::Current();
  Say(log, std::string(fresh ? "created machine " : "completing machine ") + m.Root().string());

  // Everything that could stop us is read before the first write.
  DisplaySettings display = m.Display();
  CheckHives();
  std::string windows = WindowsFolder();
  CheckIni(windows + "\\system.ini");
  CheckIni(windows + "\\win.ini");

  // Writes the settings only for a real change. Asking for 16 on a 16-bit machine writes nothing,
  // and logs the depth only if the machine is new.
  if (options.colors && *options.colors != display.colors) {
    display.colors = *options.colors;
    m.SetDisplay(display);
    Say(log, "display colours: " + std::to_string(display.colors) + " bits");
  } else if (fresh) {
    Say(log, "display colours: " + std::to_string(display.colors) + " bits");
  }

  // Three cases: no option means the HOME variable, a given path is used as it is, and a given but
  // empty path means no drive Z:. Tests rely on the last one.
  fs::path home = options.homeDrive ? *options.homeDrive : EnvPath("HOME", {});
  // A drive Z: that is already mapped stays, even if the home folder is now another one.
  if (!home.empty() && fs::is_directory(home, ec) && !m.Drive('Z')) {
    // Never "/" nor the machine's own folder: the drive would reach the host or the machine itself.
    try {
      m.SetDrive('Z', fs::absolute(home));
      Say(log, "mapped drive Z: to " + fs::absolute(home).string());
    } catch (const Error &e) {
      // A refused mapping is reported and setup goes on, because the machine works without drive
      // Z:.
      Say(log, std::string("drive Z: not mapped: ") + e.what());
    }
  }

  MakeFolder(windows, log);
  MakeFolder(windows + "\\SYSTEM", log);
  // The same string is stored below as the "Programs" shell folder, which Install reads to place
  // its shortcuts.
  std::string programs = windows + "\\Start Menu\\Programs";
  MakeFolder(programs, log);
  WriteNew(windows + "\\system.ini",
           Crlf("[boot]\nshell=Explorer.exe\nSCRNSAVE.EXE=\n\n[386Enh]\n\n[drivers]\n"), log);
  WriteNew(windows + "\\win.ini", Crlf("[windows]\nload=\nrun=\n\n[Desktop]\nWallpaper=(None)\nTileWallpaper=0\n"),
           log);

  // The last argument keeps values already in the hive, so a machine whose folders were moved is
  // not set back to the defaults.
  SetValue(HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", kVersionKey, "systemroot", windows, log, true);
  SetValue(HKEY_CURRENT_USER, "HKEY_CURRENT_USER", kShellFoldersKey, "Programs", programs, log, true);
  SetValue(HKEY_CURRENT_USER, "HKEY_CURRENT_USER", kShellFoldersKey, "Start Menu", windows + "\\Start Menu", log,
           true);
  SetValue(HKEY_CURRENT_USER, "HKEY_CURRENT_USER", kShellFoldersKey, "Desktop", windows + "\\Desktop", log, true);
  MakeFolder(windows + "\\Desktop", log);
  // m refers to the shared current machine; the caller gets an object of its own for the same
  // root.
  return Machine(m.Root());
}

// Needs a machine that CreateMachine has completed. The hives, the program files and the
// Start-menu value are checked first, so that these failures come before the first folder is made.
// Programs, icons, shortcuts and its registry values are renewed on each run, while samples and
// INI files are kept once present.
void Install(const fs::path &root, const InstallOptions &options, Log *log) {
  Machine::SetCurrent(root);
  Machine &m = Machine::Current();
  CheckHives();

  std::vector<ProgramFile> items = ProgramFiles(options, log);
  std::vector<std::string> missing = MissingPrograms(options);
  // Throws before the first MakeFolder, so a build with one program missing does not leave a
  // partly filled installation folder.
  if (!missing.empty()) throw Error(MissingText(options, missing));
  auto programs = RegReadString(HKEY_CURRENT_USER, kShellFoldersKey, "Programs");
  if (!programs || programs->empty())
    throw Error("the machine at " + m.Root().string() +
                " has no Start-menu folder (HKEY_CURRENT_USER Shell Folders \"Programs\"); run w9x setup");

  std::error_code ec;
  const std::string dir = kInstallDir;
  MakeFolder(dir, log);
  const std::string system = WindowsFolder() + "\\SYSTEM";
  MakeFolder(system, log);
  // Copies over what is there, which makes a second Install an update. The library goes to both
  // folders because each holds programs that need it beside them.
  for (const auto &item : items) CopyProgram(item.from, (item.inSystem ? system : dir) + "\\" + item.name, log);
  // Host programs carry no icon resource; an .ico of the same name beside one stands for it.
  const fs::path assetsDir = options.samplesDir.parent_path();
  for (const auto &[icon, asset] : {std::pair{"Tessivar.ico", "tessivar.ico"}, {"Uninstall.ico", "uninstall.ico"}})
    if (fs::is_regular_file(assetsDir / asset, ec)) CopyProgram(assetsDir / asset, dir + "\\" + icon, log);

  // Sample items for the first lists, copied once.
  std::string samples = dir + "\\Samples";
  MakeFolder(samples, log);
  std::vector<std::string> sampleNames;
  if (fs::is_directory(options.samplesDir, ec)) {
    for (const auto &entry : fs::directory_iterator(options.samplesDir)) {
      if (!entry.is_regular_file()) continue;
      std::string name = entry.path().filename().string();
      // Recorded even when the sample is already installed, so the lists written below are
      // complete on a repeated run too.
      sampleNames.push_back(name);
      fs::path target = HostOf(samples + "\\" + name);
      if (!fs::exists(target, ec)) {
        fs::copy_file(entry.path(), target, ec);
        if (ec) throw Error("cannot copy the sample " + entry.path().string() + ": " + ec.message());
        Say(log, "installed sample " + samples + "\\" + name);
      }
    }
  }
  // A directory iterator returns entries in no fixed order; sorting gives the same lists on each
  // host.
  std::sort(sampleNames.begin(), sampleNames.end());
  // Compares the last four characters without regard to case and returns full Windows paths.
  // "Sky.BMP" has seven characters and matches ".bmp"; a file named just ".bmp" has four and is
  // left out.
  auto withExt = [&](const char *ext) {
    std::vector<std::string> out;
    for (const auto &n : sampleNames)
      if (n.size() > 4 && EqualNoCase(n.substr(n.size() - 4), ext)) out.push_back(samples + "\\" + n);
    return out;
  };

  std::string lists;
  // Adds one INI section with the file path as the key and the kind as the value, such as
  // "C:\X\a.wav=Sound". An empty list adds nothing, not even the heading.
  auto section = [&](const char *name, const std::vector<std::string> &entries, const char *word) {
    if (entries.empty()) return;
    lists += std::string("[") + name + "]\n";
    for (const auto &e : entries) lists += e + "=" + word + "\n";
    lists += "\n";
  };
  std::vector<std::string> logos, pictures;
  // The search is case-sensitive and covers the whole path: "BootLogo.bmp" goes to the startup
  // logos, "bootlogo.bmp" to the wallpapers.
  for (const auto &p : withExt(".bmp")) (p.find("Logo") != std::string::npos ? logos : pictures).push_back(p);
  section("Startup", logos, "Logo");
  section("wallpaper", pictures, "wallpaper");
  section("Startsound", withExt(".wav"), "Sound");
  // Needs no check that the file exists, because the program loop above has just copied Drift.scr
  // to SYSTEM or thrown.
  section("screensaver", {system + "\\Drift.scr"}, "Screensaver");
  WriteNew(dir + "\\Listfiles.ini", Crlf(lists), log);

  std::string config =
      // White labels on the dark wood, black captions on the golden button face.
      "[Colors]\nBackground=16777215\nbuttons=0\n\n"
      "[Images]\nBackground=\nbutton=\n\n"
      "[General]\nShowpreview=true\n\n"
      "[TrayIcon]\nEnabled=false\nName=1\n\n"
      "[Randomize]\nstartup=false\nwait=false\nshutdown=false\nwallpaper=false\nscreensaver=false\n"
      "IE5Skins=false\nstart=false\nexit=false\ntheme=false\n\n"
      "[Randomizeon]\nStartup=Boot\nSturtupDate=Boot\nwait=Boot\nwaitDate=Boot\nshutdown=Boot\n"
      "ShutdownDate=Boot\nWallpaper=Boot\nWallpaperDate=Boot\nscreensaver=Boot\nscreensaverdate=Boot\n"
      "ie5=Boot\nie5Date=Boot\nTheme=Boot\nThemedate=Boot\n";
  WriteNew(dir + "\\config.ini", Crlf(config), log);

  // Written without keepExisting, so a repeated run points these values at the current
  // installation.
  SetValue(HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", kMakerKey, kProductName, dir + "\\Tessivar.exe", log);
  SetValue(HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", kUninstallKey, "DisplayName", kDisplayName, log);
  // Windows reads DisplayName and UninstallString from such a key for its list of installed
  // programs, so the two belong together.
  SetValue(HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", kUninstallKey, "UninstallString", dir + "\\Uninstall.exe",
           log);

  std::string group = *programs + "\\Kestrove\\Vendrasil";
  MakeFolder(group, log);
  // Writes the shortcut as INI text, not as a binary shell link, and replaces an existing one. The
  // group folder must exist first, since opening the file does not create it.
  auto shortcut = [&](const std::string &file, const std::string &target) {
    fs::path host = HostOf(group + "\\" + file);
    std::string data = Crlf("[Shortcut]\nTarget=" + target + "\nWorkingDirectory=" + dir + "\n");
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out << data;
    if (!out) throw Error("cannot write the shortcut " + group + "\\" + file);
    Say(log, "wrote shortcut " + group + "\\" + file + " -> " + target);
  };
  shortcut("Tessivar.lnk", dir + "\\Tessivar.exe");
  shortcut("Uninstall.lnk", dir + "\\Uninstall.exe");
}

}  // namespace w9x::setup
