#include "w9x/ini.h"
#include "w9x/machine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>

#include "machine/internal.h"
#include "win/profile.h"

namespace fs = std::filesystem;

namespace w9x {

namespace {

std::mutex g_currentMutex;
Machine *g_current = nullptr;
// Machines once current stay alive: Current() hands out references.
std::vector<std::unique_ptr<Machine>> g_machines;

fs::path Absolute(const fs::path &p) {
  std::error_code ec;
  fs::path a = fs::absolute(p, ec);
  return (ec ? p : a).lexically_normal();
}

// Line number of key in section of an INI file, for messages; 0 when not found.
int LineOf(const fs::path &file, std::string_view section, std::string_view key) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  bool inSection = false;
  for (int n = 1; std::getline(in, line); ++n) {
    std::string_view t = detail::Trim(line);
    if (!t.empty() && t[0] == '[') {
      size_t close = t.find(']');
      inSection = detail::IEquals(detail::Trim(t.substr(1, close == std::string_view::npos ? t.npos : close - 1)), section);
      continue;
    }
    size_t eq = t.find('=');
    if (inSection && eq != t.npos && detail::IEquals(detail::Trim(t.substr(0, eq)), key)) return n;
  }
  return 0;
}

void WriteIfMissing(const fs::path &file, std::string_view data) {
  if (fs::exists(file)) return;
  detail::AtomicReplace(file, data);
}

fs::path Real(const fs::path &p) {
  fs::path real;
  return detail::FollowLinks(Absolute(p), real) ? real : Absolute(p);
}

// Why a host folder cannot be a drive of the machine whose folder is machineReal.
std::optional<std::string> DriveProblem(const fs::path &real, const fs::path &machineReal) {
  if (real == real.root_path()) return "a drive for \"/\" would reach every file of the host";
  if (detail::MachineOwn(machineReal, real))
    return "it is the machine's own folder or files (" + machineReal.string() + ")";
  return std::nullopt;
}

// The drives of a machine.ini, with their host folders as written and with links resolved.
struct DriveTable {
  std::map<char, fs::path> configured;
  std::shared_ptr<detail::DriveMap> map = std::make_shared<detail::DriveMap>();
};

std::mutex g_driveMutex;
std::map<std::string, std::pair<detail::FileIdentity, std::shared_ptr<const DriveTable>>> g_driveTables;

// The table last handed out, checked through its machine.ini held open (a change shows in
// the open file's identity, a replacement in its link count), so that a path needs no look
// along the machine's own path. Held only where that path has no link. Under g_driveMutex.
struct LastTable {
  const Machine *machine = nullptr;
  int fd = -1;
  detail::FileIdentity id;
  std::shared_ptr<const DriveTable> table;
};
LastTable g_last;

void HoldLast(const Machine &m, const fs::path &file, const detail::FileIdentity &id,
              const std::shared_ptr<const DriveTable> &table) {
  if (g_last.machine == &m && g_last.table == table && g_last.id == id) return;
  if (g_last.fd >= 0) ::close(g_last.fd);
  g_last = {};
  if (table->map->machineRoot != Absolute(m.Root())) return;
  int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  if (detail::IdentifyFd(fd) != id) {
    ::close(fd);
    return;
  }
  g_last = {&m, fd, id, table};
}

// Kept while machine.ini is unchanged and every drive's folder was there to resolve.
std::shared_ptr<const DriveTable> LoadDriveTable(const Machine &m) {
  {
    std::lock_guard lock(g_driveMutex);
    if (g_last.machine == &m && detail::IdentifyFd(g_last.fd) == g_last.id) return g_last.table;
  }
  const fs::path file = m.SettingsFile();
  const detail::FileIdentity id = detail::Identify(file);
  {
    std::lock_guard lock(g_driveMutex);
    auto it = g_driveTables.find(file.string());
    if (it != g_driveTables.end() && id.exists && it->second.first == id) {
      HoldLast(m, file, id, it->second.second);
      return it->second.second;
    }
  }
  auto table = std::make_shared<DriveTable>();
  table->map->machineRoot = Real(m.Root());
  bool keep = id.exists && !detail::Racy(id);
  for (const auto &[key, value] : ini::Values(file, "Drives")) {
    if (key.size() != 1 || !std::isalpha(static_cast<unsigned char>(key[0])) || value.empty()) continue;
    const char letter = detail::UpperChar(key[0]);
    if (table->configured.count(letter)) continue;
    fs::path p(value);
    fs::path configured = (p.is_absolute() ? p : m.Root() / p).lexically_normal();
    fs::path real;
    if (!detail::FollowLinks(configured, real) || DriveProblem(real, table->map->machineRoot)) continue;
    struct stat st {};
    if (::stat(real.c_str(), &st) != 0) keep = false;  // not there yet: resolve again next time
    table->configured.emplace(letter, configured);
    table->map->roots.emplace(letter, real);
  }
  std::lock_guard lock(g_driveMutex);
  if (g_driveTables.size() > 64 && !g_driveTables.count(file.string())) g_driveTables.clear();
  auto &known = g_driveTables[file.string()];
  // The same drives keep the same map, so that what was found through it stays known.
  std::shared_ptr<const DriveTable> result = table;
  if (known.second && known.second->configured == table->configured &&
      known.second->map->roots == table->map->roots && known.second->map->machineRoot == table->map->machineRoot)
    result = known.second;
  // A table not kept is never found by its identity, only reused.
  known = {keep ? id : detail::FileIdentity{}, result};
  if (keep) HoldLast(m, file, id, result);
  return result;
}

}  // namespace

namespace detail {
bool IsMachineEntry(std::string_view name) {
  for (const char *own : {"machine.ini", "registry", "run", "names", "attrib.store", "mixer.ini"})
    if (IEquals(name, own)) return true;
  return false;
}

std::shared_ptr<const DriveMap> CurrentDriveMap() { return LoadDriveTable(Machine::Current())->map; }
}  // namespace detail

Machine::Machine(fs::path root) : root_(Absolute(root)) {
  std::error_code ec;
  if (!fs::is_directory(root_, ec))
    throw Error("no machine at " + root_.string() + ": the folder does not exist (run w9x setup)");
  if (!fs::is_regular_file(SettingsFile(), ec))
    throw Error("no machine at " + root_.string() + ": " + SettingsFile().string() + " is missing (run w9x setup)");
}

Machine &Machine::Current() {
  std::lock_guard lock(g_currentMutex);
  if (!g_current) {
    g_machines.push_back(std::make_unique<Machine>(Locate()));
    g_current = g_machines.back().get();
  }
  return *g_current;
}

void Machine::SetCurrent(const fs::path &root) {
  auto m = std::make_unique<Machine>(root);
  {
    std::lock_guard lock(g_currentMutex);
    g_machines.push_back(std::move(m));
    g_current = g_machines.back().get();
  }
  detail::ResetCurrentDirectory();
}

fs::path Machine::Locate() {
  if (const char *env = std::getenv("W9X_MACHINE"); env && *env) return Absolute(env);
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec)
    if (auto m = MachineOfProgram(exe)) return *m;
  if (const char *xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return fs::path(xdg) / "w9x";
  const char *home = std::getenv("HOME");
  return fs::path(home && *home ? home : "/") / ".local" / "share" / "w9x";
}

std::optional<fs::path> Machine::MachineOfProgram(const fs::path &hostFile) {
  std::error_code ec;
  fs::path file = Absolute(hostFile);
  for (fs::path p = file.parent_path(); p.has_relative_path(); p = p.parent_path()) {
    fs::path drives = p.parent_path();
    if (p.filename().string().size() == 1 && std::isalpha(static_cast<unsigned char>(p.filename().string()[0])) &&
        drives.filename() == "drives" && fs::is_regular_file(drives.parent_path() / "machine.ini", ec))
      return drives.parent_path();
  }
  return std::nullopt;
}

Machine Machine::Create(const fs::path &root) {
  fs::path r = Absolute(root);
  try {
    fs::create_directories(r / "drives" / "c");
    fs::create_directories(r / "registry");
    fs::create_directories(r / "run");
  } catch (const fs::filesystem_error &e) {
    throw Error("cannot create a machine at " + r.string() + ": " + e.code().message());
  }
  const char *emptyHive = "REGEDIT4\r\n\r\n";
  WriteIfMissing(r / "registry" / "HKEY_LOCAL_MACHINE.reg", emptyHive);
  WriteIfMissing(r / "registry" / "HKEY_CURRENT_USER.reg", emptyHive);
  WriteIfMissing(r / "machine.ini",
                 "[Display]\r\nColors=24\r\nWidth=800\r\nHeight=600\r\n\r\n[Drives]\r\nC=drives/c\r\n");
  return Machine(r);
}

fs::path Machine::RunDir() const {
  fs::path run = root_ / "run";
  std::error_code ec;
  fs::create_directories(run, ec);
  if (ec) throw Error("cannot create " + run.string() + ": " + ec.message());
  return run;
}

std::map<char, fs::path> Machine::Drives() const { return LoadDriveTable(*this)->configured; }

std::optional<fs::path> Machine::Drive(char letter) const {
  auto drives = Drives();
  auto it = drives.find(detail::UpperChar(letter));
  if (it == drives.end()) return std::nullopt;
  return it->second;
}

void Machine::SetDrive(char letter, const fs::path &hostFolder) {
  if (!std::isalpha(static_cast<unsigned char>(letter))) throw Error(std::string("not a drive letter: ") + letter);
  std::string key(1, detail::UpperChar(letter));
  if (hostFolder.empty()) {
    ini::Write(SettingsFile(), "Drives", key, std::nullopt);
    return;
  }
  fs::path configured = (hostFolder.is_absolute() ? hostFolder : root_ / hostFolder).lexically_normal();
  if (auto why = DriveProblem(Real(configured), Real(root_)))
    throw Error("cannot map drive " + key + ": to " + hostFolder.string() + ": " + *why);
  ini::Write(SettingsFile(), "Drives", key, hostFolder.string());
}

DisplaySettings Machine::Display() const {
  DisplaySettings d;
  fs::path file = SettingsFile();
  auto number = [&](const char *key, int fallback, auto valid) {
    auto v = ini::Read(file, "Display", key);
    if (!v) return fallback;
    char *end = nullptr;
    long n = std::strtol(v->c_str(), &end, 10);
    if (v->empty() || *end || !valid(n))
      throw Error(file.string() + ":" + std::to_string(LineOf(file, "Display", key)) + ": [Display] " + key +
                  "=" + *v + " is not a valid value");
    return static_cast<int>(n);
  };
  d.colors = number("Colors", 24, [](long n) { return n == 8 || n == 16 || n == 24; });
  d.width = number("Width", 800, [](long n) { return n >= 320 && n <= 16384; });
  d.height = number("Height", 600, [](long n) { return n >= 200 && n <= 16384; });
  return d;
}

void Machine::SetDisplay(const DisplaySettings &display) {
  if (display.colors != 8 && display.colors != 16 && display.colors != 24)
    throw Error("colour depth must be 8, 16 or 24, not " + std::to_string(display.colors));
  if (display.width < 320 || display.height < 200) throw Error("screen size too small");
  ini::Write(SettingsFile(), "Display", "Colors", std::to_string(display.colors));
  ini::Write(SettingsFile(), "Display", "Width", std::to_string(display.width));
  ini::Write(SettingsFile(), "Display", "Height", std::to_string(display.height));
}

std::optional<std::string> Machine::Setting(std::string_view section, std::string_view key) const {
  return ini::Read(SettingsFile(), section, key);
}

std::vector<std::string> Machine::SettingKeys(std::string_view section) const {
  return ini::Keys(SettingsFile(), section);
}

std::vector<std::string> Machine::SettingSections() const { return ini::Sections(SettingsFile()); }

void Machine::SetSetting(std::string_view section, std::string_view key, std::string_view value) {
  ini::Write(SettingsFile(), section, key, value);
}

}  // namespace w9x
