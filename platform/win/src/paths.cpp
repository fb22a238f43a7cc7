// Windows paths over the machine's drives: parsing against the current folder,
// case-insensitive lookup on the host, 8.3 aliases, and the guard that keeps
// every path inside the drives.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <cstring>
#include <mutex>
#include <set>

#include "machine_internal.h"
#include "win/fileapi.h"
#include "win/machine.h"
#include "win/winreg.h"

namespace fs = std::filesystem;

namespace w9x::detail {

namespace {

// Turns Windows path text into host paths and back. ParseWindowsPath makes text absolute against
// the current folder and splits it into a drive and parts. ResolveHost then walks those parts on
// the host, matching by exact name, by folded case and by alias, and refuses links that lead out
// of the drives. The Win32 functions further down combine the two steps and format the answer
// through PutPath. The current folder is one value for the process, held under this mutex, worked
// out on first use and replaced by SetCurrentDirectoryA.
std::mutex g_cwdMutex;
// Empty until CurrentDirectory first needs it, and again after ResetCurrentDirectory.
std::optional<WinPath> g_cwd;

// Bytes from 128 up are accepted as they are, because they belong to national characters and not
// to ASCII punctuation.
bool Legal83Char(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 128) return true;
  if (std::isalnum(u)) return true;
  return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// Backslashes are not listed, since ParseWindowsPath has already split on them. A colon is refused
// because the drive prefix is gone by the time names are tested.
bool BadNameChar(char c, bool allowWildcards) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u < 32) return true;
  if (!allowWildcards && (c == '*' || c == '?')) return true;
  return std::strchr("<>:\"|", c) != nullptr;
}

// Guards the map alone. The host lookup in CanonicalRoot runs without it, so two threads may
// resolve the same root at once.
std::mutex g_rootMutex;
std::map<std::string, fs::path> g_canonicalRoots;

// A drive's host folder with links resolved, remembered once the folder exists.
fs::path CanonicalRoot(const fs::path &root) {
  {
    std::lock_guard lock(g_rootMutex);
    auto it = g_canonicalRoots.find(root.string());
    if (it != g_canonicalRoots.end()) return it->second;
  }
  std::error_code ec;
  fs::path c = fs::canonical(root, ec);
  if (ec) return root;  // not there (yet): nothing to remember
  std::lock_guard lock(g_rootMutex);
  // If another thread stored this root in the meantime, emplace leaves that entry in place.
  g_canonicalRoots.emplace(root.string(), c);
  return c;
}

// Canonical host folders of the drives, for the inside-the-drives guard.
std::vector<fs::path> CanonicalRoots() {
  std::vector<fs::path> roots;
  for (const auto &[letter, root] : Machine::Current().Drives()) roots.push_back(CanonicalRoot(root));
  return roots;
}

// Compares whole components, so /m/cd is not inside /m/c, while a folder counts as inside itself.
// The test is purely textual: both paths must already have their links resolved.
bool Inside(const fs::path &p, const fs::path &root) {
  auto pi = p.begin(), ri = root.begin();
  for (; ri != root.end(); ++ri, ++pi) {
    // A root written with a trailing separator iterates to one last empty component, which has no
    // counterpart in p and must not count as a mismatch.
    if (ri->empty() && std::next(ri) == root.end()) break;  // trailing separator
    if (pi == p.end() || *pi != *ri) return false;
  }
  return true;
}

// Tries the folder handed down in the environment, then the folder of the running executable, then
// the root of C:. A source that does not parse falls through to the next one.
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
    // ToWindows returns an empty string when the executable lies outside the drives.
    std::string win = w9x::ToWindows(exe.parent_path());
    DWORD err;
    if (!win.empty() && ParseWindowsPath(win, p, err)) return p;
  }
  p.drive = 'C';
  return p;
}

WinPath CurrentDirectory() {
  {
    std::lock_guard lock(g_cwdMutex);
    if (g_cwd) return *g_cwd;
  }
  WinPath p;
  try {
    // Worked out with the lock released, because ParseWindowsPath can call back into
    // CurrentDirectory, which takes the same non-recursive mutex.
    p = DefaultCurrentDirectory();
  } catch (const std::exception &) {
    p = WinPath{};
  }
  std::lock_guard lock(g_cwdMutex);
  // Another thread may have set the folder since the first look. Its value wins, so a fresh
  // default never overwrites a folder chosen by SetCurrentDirectoryA.
  if (!g_cwd) g_cwd = p;
  return *g_cwd;
}

struct Names {
  std::string base, ext;
};

// The 8.3 basis of a long name: base and extension cut to legal characters.
Names Basis(std::string_view name) {
  size_t dot = name.rfind('.');
  // A leading dot does not start an extension: ".profile" becomes base PROFILE with no extension.
  if (dot == 0 || dot == std::string_view::npos) dot = name.size();
  Names n;
  auto clean = [](std::string_view s, std::string &out) {
    for (char c : s) {
      // Blanks and dots vanish, while other illegal characters turn into an underscore, so "a+b c"
      // becomes A_BC.
      if (c == ' ' || c == '.') continue;
      out.push_back(Legal83Char(c) ? UpperChar(c) : '_');
    }
  };
  clean(name.substr(0, dot), n.base);
  if (dot < name.size()) clean(name.substr(dot + 1), n.ext);
  if (n.ext.size() > 3) n.ext.resize(3);
  // A base made up of blanks and dots cleans to nothing; the alias still needs a character before
  // its number.
  if (n.base.empty()) n.base = "_";
  return n;
}

}  // namespace

// Accepts one to eight characters, optionally followed by a dot and one to three more. Case is not
// looked at, so "readme.txt" passes; callers uppercase it themselves. A second dot or a trailing
// dot makes the name long.
bool IsShortName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  size_t dot = name.find('.');
  if (dot != std::string_view::npos && name.find('.', dot + 1) != std::string_view::npos) return false;
  std::string_view base = name.substr(0, dot), ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  for (char c : base)
    if (!Legal83Char(c)) return false;
  for (char c : ext)
    if (!Legal83Char(c)) return false;
  return true;
}

// Pairs each entry of a host folder with its 8.3 alias. Nothing is stored: the numbers are derived
// from the current listing, sorted first because the host's listing order is unspecified. Adding
// or removing a file can therefore renumber its neighbours. Each call reads the whole folder.
std::vector<std::pair<std::string, std::string>> FolderAliases(const fs::path &dir) {
  std::vector<std::pair<std::string, std::string>> sorted;  // folded, name
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string n = it->path().filename().string();
    // std::move is just a cast here; the string moves while the pair is built, after Fold has
    // already read it.
    sorted.emplace_back(Fold(n), std::move(n));
  }
  // Stable order: by folded name, then by name.
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::string> names;
  names.reserve(sorted.size());
  for (auto &p : sorted) names.push_back(std::move(p.second));
  // Names that are short already are reserved before an alias is made, so a generated LONGFI~1.TXT
  // cannot take the place of a real file of that name.
  std::set<std::string> used;
  for (const auto &n : names)
    if (IsShortName(n)) used.insert(Upper(n));
  std::vector<std::pair<std::string, std::string>> out;
  std::map<std::string, int> next;  // basis -> last number tried
  for (const auto &n : names) {
    if (IsShortName(n)) {
      out.emplace_back(n, Upper(n));
      continue;
    }
    Names b = Basis(n);
    // Names that share six base characters and the extension share one counter. "Long File
    // One.txt" and "Long File Two.txt" both have the key LONGFI.TXT and get LONGFI~1.TXT and
    // LONGFI~2.TXT.
    std::string key = b.base.substr(0, 6) + "." + b.ext;
    int &k = next[key];
    std::string alias;
    do {
      ++k;
      std::string tail = "~" + std::to_string(k);
      // The base gives way as the number grows, to stay within eight characters: "~1" leaves room
      // for six, "~10" for five, as in LONGF~10.
      alias = b.base.substr(0, std::min<size_t>(b.base.size(), 8 - tail.size() < 6 ? 8 - tail.size() : 6)) + tail;
      if (!b.ext.empty()) alias += "." + b.ext;
    } while (used.count(alias));
    // Recorded because a shortened base can meet an alias made under a different key; the loop
    // above then moves on to the next number.
    used.insert(alias);
    out.emplace_back(n, alias);
  }
  return out;
}

// The next CurrentDirectory call works the folder out again from the environment and the
// executable.
void ResetCurrentDirectory() {
  std::lock_guard lock(g_cwdMutex);
  g_cwd.reset();
}

// Works on text alone: neither the drive nor the names are looked up. With C:\GAMES\ONE current,
// "..\two\a.txt" gives drive C and the parts GAMES, two, a.txt. On success out is replaced and err
// is left alone; on failure err is set and out keeps its old value.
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
      // One current folder is kept, not one per drive. "D:x" is relative to it when it lies on D:,
      // and otherwise starts at the root of D:.
      if (cwd.drive == p.drive) p.parts = cwd.parts;
    }
  } else {
    WinPath cwd = CurrentDirectory();
    p.drive = cwd.drive;
    // A leading backslash keeps the current drive but starts at its root.
    if (rest[0] != '\\') p.parts = cwd.parts;
  }
  std::vector<std::string_view> comps;
  // Running up to and including the end makes a trailing backslash yield an empty last component.
  // It is skipped below, but it means that in "a\*\" the star is not the last component and is
  // refused.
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
      // One level is removed for each dot after the first. At the root there is nothing left to
      // remove, so "C:\..\x" is C:\x.
      for (size_t n = 1; n < c.size() && !p.parts.empty(); ++n) p.parts.pop_back();
      continue;
    }
    // Windows drops trailing dots and blanks of a name.
    while (!c.empty() && (c.back() == '.' || c.back() == ' ')) c.remove_suffix(1);
    if (c.empty()) continue;
    const bool last = i + 1 == comps.size();
    for (char ch : c)
      if (BadNameChar(ch, allowWildcards && last)) {
        err = ERROR_INVALID_NAME;
        return false;
      }
    // The spelling stays as typed; ResolveHost supplies the host's spelling.
    p.parts.emplace_back(c);
  }
  // Not set for a bare root, because FormatWindowsPath writes "C:\" with its backslash anyway and
  // would double it.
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

// A missing file is not a failure: the result then has exists false, and host names the place
// where it would be created. parentExists tells a missing last name from a missing folder on the
// way. False is returned for an unknown drive, a missing drive folder or a link that leaves the
// drives. longParts receives one name per part, in the host's spelling where the entry was found.
bool ResolveHost(const WinPath &p, HostPath &out, DWORD &err) {
  auto root = Machine::Current().Drive(p.drive);
  if (!root) {
    err = ERROR_PATH_NOT_FOUND;
    return false;
  }
  std::error_code ec;
  fs::path canonRoot = CanonicalRoot(*root);
  // A missing root shows in the first name's lookup; only the root itself needs a look.
  struct stat rootStat {};
  if (p.parts.empty() && (::stat(canonRoot.c_str(), &rootStat) != 0 || !S_ISDIR(rootStat.st_mode))) {
    err = ERROR_PATH_NOT_FOUND;
    return false;
  }
  HostPath h;
  h.driveRoot = canonRoot;
  h.host = canonRoot;
  h.exists = true;
  h.parentExists = true;
  std::vector<fs::path> roots;
  for (size_t i = 0; i < p.parts.size(); ++i) {
    const std::string &name = p.parts[i];
    const bool last = i + 1 == p.parts.size();
    // Once a name is missing, nothing below it can exist, so the rest is appended as typed without
    // asking the host.
    if (!h.exists) {
      h.host /= name;
      h.longParts.push_back(name);
      if (!last) h.parentExists = false;
      continue;
    }
    std::string found;
    struct stat st {};
    // The exact spelling goes first. It saves reading the folder, and it decides between two host
    // files whose names differ in case alone. lstat reports a link itself, which the test further
    // down relies on.
    if (::lstat((h.host / name).c_str(), &st) == 0) {
      found = name;
    } else {
      for (fs::directory_iterator it(h.host, ec), end; !ec && it != end; it.increment(ec)) {
        std::string n = it->path().filename().string();
        if (IEquals(n, name)) {
          found = n;
          break;
        }
      }
      // Generated aliases contain a tilde, and the alias of a short name was already matched by
      // the scan above, so other names skip the second folder read.
      if (found.empty() && name.find('~') != std::string::npos) {
        for (const auto &[longName, alias] : FolderAliases(h.host))
          if (IEquals(alias, name)) {
            found = longName;
            break;
          }
      }
      // Fills st for the entry that was matched, since the link and folder tests below read it. An
      // entry that vanished after the listing counts as missing.
      if (!found.empty() && ::lstat((h.host / found).c_str(), &st) != 0) found.clear();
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
      h.longParts.push_back(name);
      continue;
    }
    fs::path next = h.host / found;
    if (S_ISLNK(st.st_mode)) {
      // A link may point anywhere on the host: follow it only inside the drives.
      fs::path target = fs::weakly_canonical(next, ec);
      // The roots are collected at the first link, so paths without links do not pay for it.
      if (roots.empty()) roots = CanonicalRoots();
      bool ok = !ec && std::any_of(roots.begin(), roots.end(), [&](const fs::path &r) { return Inside(target, r); });
      if (!ok) {
        err = ERROR_ACCESS_DENIED;
        return false;
      }
      // From here st must describe the link's target, so that a link to a folder can be walked
      // through. A target that cannot be read gets mode zero and is not a folder.
      if (::stat(next.c_str(), &st) != 0) st.st_mode = 0;
    }
    h.host = std::move(next);
    h.longParts.push_back(found);
    // A file in the middle of a path, such as a.txt in "a.txt\b", makes the rest missing together
    // with its parent.
    if (!last && !S_ISDIR(st.st_mode)) {
      h.exists = false;
      h.parentExists = false;
    }
  }
  out = std::move(h);
  return true;
}

}  // namespace w9x::detail

using namespace w9x::detail;

namespace w9x {

// With mustExist false a missing file still gives its future host path. A missing last name is
// reported as file not found, a missing folder on the way as path not found. The last error is
// left alone on success.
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

// When one drive's folder lies inside another's, the deeper one wins: with C at /m/c and D at
// /m/c/d, the file /m/c/d/x is D:\x. Returns an empty string for a path outside the drives.
std::string ToWindows(const fs::path &hostPath) {
  std::error_code ec;
  // Links are resolved because Inside compares components literally with roots that are resolved
  // too.
  fs::path abs = fs::weakly_canonical(fs::absolute(hostPath, ec), ec);
  if (ec) return {};
  char best = 0;
  fs::path bestRoot;
  size_t bestLen = 0;
  for (const auto &[letter, root] : Machine::Current().Drives()) {
    fs::path c = CanonicalRoot(root);
    size_t len = std::distance(c.begin(), c.end());
    if (Inside(abs, c) && (best == 0 || len > bestLen)) {
      best = letter;
      bestRoot = c;
      bestLen = len;
    }
  }
  if (!best) return {};
  WinPath p;
  p.drive = best;
  // The root itself is relative to itself as ".", which is dropped and leaves a drive without
  // parts.
  for (const auto &part : abs.lexically_relative(bestRoot))
    if (!part.empty() && part != ".") p.parts.push_back(part.string());
  return FormatWindowsPath(p);
}

// Wildcards are allowed in the last name, as in "*.txt". Failure gives an empty string and does
// not set the last error, so callers set it.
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
  // Reached when the registry value is missing, empty or could not be read.
  if (dir.empty()) dir = "C:\\WINDOWS";
  return dir;
}

std::string SystemDirectory() { return WindowsDirectory() + "\\SYSTEM"; }

}  // namespace w9x

namespace {

// Copies text as the path functions do: the length without the zero when it fits,
// else the size needed with the zero.
DWORD PutPath(const std::string &s, LPSTR buf, DWORD size) {
  // The terminating zero needs room too: "C:\" fits a buffer of 4 and returns 3, while a buffer of
  // 3 is left untouched and 4 is returned.
  if (!buf || size <= s.size()) return static_cast<DWORD>(s.size() + 1);
  std::memcpy(buf, s.c_str(), s.size() + 1);
  return static_cast<DWORD>(s.size());
}

}  // namespace

// A buffer that is too small is not an error here: the last error is success and the return value
// is the size needed.
DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
  try {
    SetError(ERROR_SUCCESS);
    return PutPath(FormatWindowsPath(CurrentDirectory()), lpBuffer, nBufferLength);
  } catch (const std::exception &) {
    SetError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
}

BOOL SetCurrentDirectoryA(LPCSTR lpPathName) {
  if (!lpPathName) {
    SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  try {
    WinPath p;
    HostPath h;
    DWORD err = 0;
    if (!ParseWindowsPath(lpPathName, p, err) || !ResolveHost(p, h, err)) {
      SetError(err);
      return FALSE;
    }
    std::error_code ec;
    if (!h.exists) {
      SetError(h.parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
      return FALSE;
    }
    if (!fs::is_directory(h.host, ec)) {
      SetError(ERROR_DIRECTORY);
      return FALSE;
    }
    // Stores the host's spelling, so entering a folder through its alias later reports its long
    // name.
    p.parts = h.longParts;
    p.trailingSeparator = false;
    // Taken this late because ParseWindowsPath above may lock the same mutex through
    // CurrentDirectory.
    std::lock_guard lock(g_cwdMutex);
    g_cwd = p;
    SetError(ERROR_SUCCESS);
    return TRUE;
  } catch (const std::exception &) {
    SetError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
}

// The file need not exist, since nothing is looked up on the host.
DWORD GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR *lpFilePart) {
  if (!lpFileName || !*lpFileName) {
    SetError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string full = w9x::FullWindowsPath(lpFileName);
  if (full.empty()) {
    SetError(ERROR_INVALID_NAME);
    return 0;
  }
  DWORD r = PutPath(full, lpBuffer, nBufferLength);
  if (lpFilePart) {
    *lpFilePart = nullptr;
    // When a buffer is too small, r is the size needed and the file part stays null, as it does
    // for text ending in a backslash. For "C:\A\b.txt" it points at offset 5, the "b".
    if (r < nBufferLength && full.back() != '\\') *lpFilePart = lpBuffer + full.rfind('\\') + 1;
  }
  SetError(ERROR_SUCCESS);
  return r;
}

namespace {
// Parses and resolves a path that must exist; sets the error and returns false otherwise.
bool ResolveExisting(LPCSTR path, WinPath &p, HostPath &h) {
  DWORD err = 0;
  if (!ParseWindowsPath(path, p, err) || !ResolveHost(p, h, err)) {
    SetError(err);
    return false;
  }
  if (!h.exists) {
    SetError(h.parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    return false;
  }
  return true;
}
}  // namespace

// An alias depends on the other entries of its folder, so the path is walked from the drive's root
// with dir following the host names, and each folder is listed once.
DWORD GetShortPathNameA(LPCSTR lpszLongPath, LPSTR lpszShortPath, DWORD cchBuffer) {
  if (!lpszLongPath) {
    SetError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  try {
    WinPath p;
    HostPath h;
    if (!ResolveExisting(lpszLongPath, p, h)) return 0;
    fs::path dir = h.driveRoot;
    WinPath out;
    out.drive = p.drive;
    out.trailingSeparator = p.trailingSeparator;
    for (const auto &name : h.longParts) {
      // Stands in if the entry is gone from the listing by now.
      std::string alias = Upper(name);
      for (const auto &[longName, a] : FolderAliases(dir))
        if (longName == name) {
          alias = a;
          break;
        }
      out.parts.push_back(alias);
      dir /= name;
    }
    SetError(ERROR_SUCCESS);
    return PutPath(FormatWindowsPath(out), lpszShortPath, cchBuffer);
  } catch (const std::exception &) {
    SetError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
}

DWORD GetLongPathNameA(LPCSTR lpszShortPath, LPSTR lpszLongPath, DWORD cchBuffer) {
  if (!lpszShortPath) {
    SetError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  try {
    WinPath p;
    HostPath h;
    if (!ResolveExisting(lpszShortPath, p, h)) return 0;
    // ResolveHost has already turned aliases and typed case into the host's names, so replacing
    // the parts is enough.
    p.parts = h.longParts;
    SetError(ERROR_SUCCESS);
    return PutPath(FormatWindowsPath(p), lpszLongPath, cchBuffer);
  } catch (const std::exception &) {
    SetError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
}

UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) {
  SetError(ERROR_SUCCESS);
  return PutPath(w9x::WindowsDirectory(), lpBuffer, uSize);
}

UINT GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize) {
  SetError(ERROR_SUCCESS);
  return PutPath(w9x::SystemDirectory(), lpBuffer, uSize);
}

// The text ends in a backslash, so callers can append a file name directly. The folder is not
// created or checked.
DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
  SetError(ERROR_SUCCESS);
  return PutPath(w9x::WindowsDirectory() + "\\TEMP\\", lpBuffer, nBufferLength);
}
