// Windows paths over the machine's drives: parsing against the current folder,
// case-insensitive lookup on the host, 8.3 aliases, and the guard that keeps
// every path inside the drives.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <cstring>
#include <mutex>
#include <set>
#include <unordered_map>

#include "w9x/files.h"
#include "w9x/registry.h"
#include "machine/internal.h"
#include "win/fileapi.h"
#include "w9x/machine.h"
#include "win/winreg.h"

namespace fs = std::filesystem;

namespace w9x::detail {

namespace {

std::mutex g_cwdMutex;
std::optional<WinPath> g_cwd;

bool BadNameChar(char c, bool allowWildcards) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u < 32) return true;
  if (!allowWildcards && (c == '*' || c == '?')) return true;
  return std::strchr("<>:\"|", c) != nullptr;
}

WinPath DefaultCurrentDirectory() {
  WinPath p;
  // A program started by another machine program begins in its starter's current folder.
  if (const char *inherited = std::getenv("W9X_CURRENT_DIRECTORY")) {
    DWORD err;
    if (*inherited && ParseWindowsPath(inherited, p, err)) return p;
  }
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  p = WinPath{};
  if (!ec) {
    std::string win = w9x::ToWindows(exe.parent_path());
    DWORD err;
    if (!win.empty() && ParseWindowsPath(win, p, err)) return p;
  }
  p.drive = 'C';
  return p;
}

}  // namespace

WinPath CurrentDirectory() {
  {
    std::lock_guard lock(g_cwdMutex);
    if (g_cwd) return *g_cwd;
  }
  WinPath p;
  try {
    p = DefaultCurrentDirectory();
  } catch (const std::exception &) {
    p = WinPath{};
  }
  std::lock_guard lock(g_cwdMutex);
  if (!g_cwd) g_cwd = p;
  return *g_cwd;
}

void SetCurrentDirectoryPath(const WinPath &folder) {
  std::lock_guard lock(g_cwdMutex);
  g_cwd = folder;
}

void ResetCurrentDirectory() {
  std::lock_guard lock(g_cwdMutex);
  g_cwd.reset();
}

bool ParseWindowsPath(std::string_view in, WinPath &out, DWORD &err, bool allowWildcards) {
  std::string s(in);
  std::replace(s.begin(), s.end(), '/', '\\');
  if (s.empty()) {
    err = ERROR_PATH_NOT_FOUND;
    return false;
  }
  if (s.size() >= 2 && s[0] == '\\' && s[1] == '\\') {
    err = ERROR_BAD_PATHNAME;  // network and device paths are not on the machine
    return false;
  }
  WinPath p;
  std::string_view rest = s;
  if (s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]))) {
    p.drive = UpperChar(s[0]);
    rest.remove_prefix(2);
    if (rest.empty() || rest[0] != '\\') {
      WinPath cwd = CurrentDirectory();
      if (cwd.drive == p.drive) p.parts = cwd.parts;
    }
  } else {
    WinPath cwd = CurrentDirectory();
    p.drive = cwd.drive;
    if (rest[0] != '\\') p.parts = cwd.parts;
  }
  std::vector<std::string_view> comps;
  for (size_t pos = 0; pos <= rest.size();) {
    size_t sep = rest.find('\\', pos);
    if (sep == std::string_view::npos) sep = rest.size();
    comps.push_back(rest.substr(pos, sep - pos));
    pos = sep + 1;
  }
  for (size_t i = 0; i < comps.size(); ++i) {
    std::string_view c = comps[i];
    if (c.empty() || c == ".") continue;
    if (c.find_first_not_of('.') == std::string_view::npos) {  // "..", and "..." for two levels up
      for (size_t n = 1; n < c.size() && !p.parts.empty(); ++n) p.parts.pop_back();
      continue;
    }
    const bool last = i + 1 == comps.size();
    // Windows drops trailing dots and blanks of a name; a search pattern keeps its dot
    // ("*." is the names without an extension).
    const bool pattern = allowWildcards && last && c.find_first_of("*?") != std::string_view::npos;
    while (!c.empty() && ((c.back() == '.' && !pattern) || c.back() == ' ')) c.remove_suffix(1);
    if (c.empty()) continue;
    for (char ch : c)
      if (BadNameChar(ch, allowWildcards && last)) {
        err = ERROR_INVALID_NAME;
        return false;
      }
    p.parts.emplace_back(c);
  }
  p.trailingSeparator = !p.parts.empty() && !rest.empty() && rest.back() == '\\';
  out = std::move(p);
  return true;
}

std::string FormatWindowsPath(const WinPath &p) {
  std::string s(1, p.drive);
  s += ":\\";
  for (size_t i = 0; i < p.parts.size(); ++i) {
    if (i) s += '\\';
    s += p.parts[i];
  }
  if (p.trailingSeparator) s += '\\';
  return s;
}

bool Inside(const fs::path &p, const fs::path &root) {
  auto pi = p.begin(), ri = root.begin();
  for (; ri != root.end(); ++ri, ++pi) {
    if (ri->empty() && std::next(ri) == root.end()) break;  // trailing separator
    if (pi == p.end() || *pi != *ri) return false;
  }
  return true;
}

bool FollowLinks(const fs::path &p, fs::path &out) {
  // Names still to walk, the next one last.
  std::vector<std::string> todo;
  auto push = [&](const fs::path &rel) {
    std::vector<std::string> names;
    for (const auto &n : rel.relative_path()) names.push_back(n.string());
    todo.insert(todo.end(), names.rbegin(), names.rend());
  };
  push(p);
  fs::path done = p.root_path().empty() ? fs::path("/") : p.root_path();
  bool missing = false;
  int links = 0;
  while (!todo.empty()) {
    std::string name = std::move(todo.back());
    todo.pop_back();
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      done = done.parent_path();
      continue;
    }
    fs::path next = done / name;
    struct stat st {};
    if (missing || ::lstat(next.c_str(), &st) != 0) {
      missing = true;  // nothing below a missing name can be a link
      done = std::move(next);
      continue;
    }
    if (!S_ISLNK(st.st_mode)) {
      done = std::move(next);
      continue;
    }
    if (++links > 40) return false;
    char buf[PATH_MAX];
    ssize_t n = ::readlink(next.c_str(), buf, sizeof buf);
    if (n < 0 || n >= static_cast<ssize_t>(sizeof buf)) return false;
    fs::path target(std::string(buf, static_cast<size_t>(n)));
    if (target.is_absolute()) done = "/";
    push(target);
  }
  out = done;
  return true;
}

bool MachineOwn(const fs::path &machineRoot, const fs::path &real) {
  if (!Inside(real, machineRoot)) return false;
  auto rel = real.lexically_relative(machineRoot);
  if (rel.empty() || rel == ".") return true;
  const std::string top = rel.begin()->string();
  return IsMachineEntry(top) || IsTempName(top);  // a settings file's next version too
}

bool Reachable(const DriveMap &m, const fs::path &real) {
  // Inside the machine's folder only the drives that lie there are reached, as themselves.
  const bool inMachine = Inside(real, m.machineRoot);
  for (const auto &[letter, root] : m.roots)
    if (Inside(real, root) && (!inMachine || Inside(root, m.machineRoot))) return true;
  return false;
}

bool Bearing(const DriveMap &m, const fs::path &real) {
  if (Inside(m.machineRoot, real)) return true;
  for (const auto &[letter, root] : m.roots)
    if (Inside(root, real)) return true;
  return false;
}

bool Bears(const HostPath &h) {
  auto map = CurrentDriveMap();
  if (!Bearing(*map, h.realEntry)) return false;
  SetError(ERROR_ACCESS_DENIED);
  return true;
}

namespace {

// Resolutions of existing plain files reached by exact names and no links: the same
// spelling resolves the same way while the drives are unchanged and each name on the
// way still names the very entry it named, none a link (an exact name always wins the lookup).
struct Resolved {
  std::shared_ptr<const DriveMap> map;
  SeenWay way;  // every name below the drive's root, the file last
  HostPath path;
};

// The first n names of a plain path below its drive's root, as they are now.
std::optional<SeenWay> WayOf(const HostPath &h, size_t n) {
  SeenWay way;
  fs::path at = h.driveRoot;
  for (size_t i = 0; i < n; ++i)
    if (!way.Add(at /= h.longParts[i])) return std::nullopt;
  return way;
}
std::mutex g_resolvedMutex;
std::unordered_map<std::string, Resolved> g_resolved;

std::string ResolvedKey(const WinPath &p) {
  std::string key(1, p.drive);
  for (const auto &part : p.parts) key.append(1, '\\').append(part);
  return key;
}

}  // namespace

bool ResolveHost(const WinPath &p, HostPath &out, DWORD &err) {
  auto map = CurrentDriveMap();
  const std::string key = ResolvedKey(p);
  {
    std::lock_guard lock(g_resolvedMutex);
    auto it = g_resolved.find(key);
    if (it != g_resolved.end()) {
      if (it->second.map == map && it->second.way.Holds()) {
        out = it->second.path;
        return true;
      }
      g_resolved.erase(it);
    }
  }
  bool plain = !p.parts.empty();  // every name found as spelled, no link on the way
  auto rootIt = map->roots.find(p.drive);
  if (rootIt == map->roots.end()) {
    err = ERROR_PATH_NOT_FOUND;
    return false;
  }
  const fs::path &canonRoot = rootIt->second;
  // A missing root shows in the first name's lookup; only the root itself needs a look.
  struct stat rootStat {};
  if (p.parts.empty() && (::stat(canonRoot.c_str(), &rootStat) != 0 || !S_ISDIR(rootStat.st_mode))) {
    err = ERROR_PATH_NOT_FOUND;
    return false;
  }
  HostPath h;
  h.driveRoot = canonRoot;
  h.host = canonRoot;
  h.real = canonRoot;
  h.realEntry = canonRoot;
  h.exists = true;
  h.parentExists = true;
  for (size_t i = 0; i < p.parts.size(); ++i) {
    const std::string &name = p.parts[i];
    const bool last = i + 1 == p.parts.size();
    const fs::path folderReal = h.real;
    if (!h.exists) {
      h.host /= name;
      h.real /= name;
      h.realEntry = h.real;
      h.longParts.push_back(name);
      if (!last) h.parentExists = false;
      continue;
    }
    std::string found;
    struct stat st {};
    if (::lstat((h.real / name).c_str(), &st) == 0) {
      found = name;
    } else {
      plain = false;
      found = FindNoCase(h.real, name);
      if (found.empty() && name.find('~') != std::string::npos) found = LongNameOfAlias(h.real, name);
      if (!found.empty() && ::lstat((h.real / found).c_str(), &st) != 0) found.clear();
    }
    if (found.empty() && i == 0 &&
        (::stat(canonRoot.c_str(), &rootStat) != 0 || !S_ISDIR(rootStat.st_mode))) {
      err = ERROR_PATH_NOT_FOUND;  // the drive's folder is gone
      return false;
    }
    if (found.empty()) {
      h.exists = false;
      if (!last) h.parentExists = false;
      h.host /= name;
      h.real /= name;
      h.realEntry = h.real;
      h.longParts.push_back(name);
      continue;
    }
    h.host /= found;
    h.longParts.push_back(found);
    h.realEntry = folderReal / found;
    if (S_ISLNK(st.st_mode)) {
      plain = false;
      // A link may point anywhere on the host, or nowhere yet: what it reaches,
      // existing or not, must lie on the drives.
      fs::path target;
      if (!FollowLinks(h.realEntry, target) || !Reachable(*map, target)) {
        err = ERROR_ACCESS_DENIED;
        return false;
      }
      h.real = std::move(target);
      if (::stat(h.real.c_str(), &st) != 0) {  // a broken link: its target does not exist
        h.exists = false;
        struct stat pst {};
        if (!last || ::stat(h.real.parent_path().c_str(), &pst) != 0 || !S_ISDIR(pst.st_mode))
          h.parentExists = false;
        continue;
      }
    } else {
      h.real = h.realEntry;
    }
    if (!last && !S_ISDIR(st.st_mode)) {
      h.exists = false;
      h.parentExists = false;
    }
  }
  // The machine's own files are not reached through a drive that holds them (Z:, the home).
  if (!Reachable(*map, h.real) || !Reachable(*map, h.realEntry)) {
    err = ERROR_ACCESS_DENIED;
    return false;
  }
  h.plain = plain;
  struct stat st {};
  if (plain && h.exists && ::lstat(h.host.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    if (auto way = WayOf(h, h.longParts.size())) {
      std::lock_guard lock(g_resolvedMutex);
      if (g_resolved.size() >= 1024) g_resolved.clear();
      g_resolved[key] = Resolved{map, std::move(*way), h};
    }
  out = std::move(h);
  return true;
}

std::optional<SeenWay> FoldersOnTheWay(const HostPath &h) {
  if (h.longParts.size() > 1) return WayOf(h, h.longParts.size() - 1);
  SeenWay root;
  if (!root.Add(h.driveRoot)) return std::nullopt;
  return root;
}

}  // namespace w9x::detail

using namespace w9x::detail;

namespace w9x {

std::optional<fs::path> ToHost(std::string_view winPath, bool mustExist) {
  try {
    WinPath p;
    HostPath h;
    DWORD err = 0;
    if (!ParseWindowsPath(winPath, p, err) || !ResolveHost(p, h, err)) {
      SetError(err);
      return std::nullopt;
    }
    if (mustExist && !h.exists) {
      SetError(h.parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
      return std::nullopt;
    }
    return h.host;
  } catch (const std::exception &) {
    SetError(ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
}

std::string ToWindows(const fs::path &hostPath) {
  std::error_code ec;
  fs::path abs = fs::weakly_canonical(fs::absolute(hostPath, ec), ec);
  if (ec) return {};
  char best = 0;
  fs::path bestRoot;
  size_t bestLen = 0;
  auto map = CurrentDriveMap();
  for (const auto &[letter, c] : map->roots) {
    size_t len = std::distance(c.begin(), c.end());
    if (Inside(abs, c) && (best == 0 || len > bestLen)) {
      best = letter;
      bestRoot = c;
      bestLen = len;
    }
  }
  if (!best || !Reachable(*map, abs)) return {};
  WinPath p;
  p.drive = best;
  for (const auto &part : abs.lexically_relative(bestRoot))
    if (!part.empty() && part != ".") p.parts.push_back(part.string());
  return FormatWindowsPath(p);
}

std::string FullWindowsPath(std::string_view winPath) {
  try {
    WinPath p;
    DWORD err;
    if (!ParseWindowsPath(winPath, p, err, true)) return {};
    return FormatWindowsPath(p);
  } catch (const std::exception &) {
    return {};
  }
}

std::string WindowsDirectory() {
  std::string dir;
  try {
    dir = RegReadString(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", "SystemRoot").value_or("");
  } catch (const std::exception &) {
  }
  while (dir.size() > 3 && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  if (dir.empty()) dir = "C:\\WINDOWS";
  return dir;
}

std::string SystemDirectory() { return WindowsDirectory() + "\\SYSTEM"; }

}  // namespace w9x
