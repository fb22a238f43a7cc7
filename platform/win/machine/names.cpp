// Names in host folders: the case-blind index that finds "FILE.TXT" as "file.txt"
// without a scan per miss, and the 8.3 aliases, which the machine keeps once given
// (<machine>/names/, one file per host folder) so that a new sibling never renumbers them.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <unordered_map>

#include "w9x/machine.h"
#include "machine/internal.h"

namespace fs = std::filesystem;

namespace w9x::detail {

namespace {

bool Legal83Char(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 128) return true;
  if (std::isalnum(u)) return true;
  return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// The entries of a host folder, without the layer's temporary files.
std::vector<std::string> ListFolder(const fs::path &dir) {
  std::vector<std::string> names;
  if (DIR *d = ::opendir(dir.c_str())) {
    while (struct dirent *e = ::readdir(d)) {
      std::string_view n = e->d_name;
      if (n == "." || n == ".." || IsTempName(n)) continue;
      names.emplace_back(n);
    }
    ::closedir(d);
  }
  return names;
}

// ---- the case-blind index ----

struct FolderIndex {
  FileIdentity id;
  bool trusted = false;  // the folder is known to be as read: a miss is a miss
  std::unordered_map<std::string, std::string> names;  // folded -> name
};

std::mutex g_indexMutex;
std::unordered_map<std::string, FolderIndex> g_indexes;

FolderIndex &Reindex(const fs::path &dir) {
  if (g_indexes.size() >= 32) g_indexes.clear();
  FolderIndex &ix = g_indexes[dir.string()];
  ix.names.clear();
  ix.id = Identify(dir);
  for (auto &n : ListFolder(dir)) ix.names.emplace(Fold(n), std::move(n));
  ix.trusted = ix.id.exists && !Racy(ix.id) && Identify(dir) == ix.id;
  return ix;
}

// ---- 8.3 aliases ----

struct Basis83 {
  std::string base, ext;
};

// The 8.3 basis of a long name: base and extension cut to legal characters.
Basis83 Basis(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == 0 || dot == std::string_view::npos) dot = name.size();
  Basis83 n;
  auto clean = [](std::string_view s, std::string &out) {
    for (char c : s) {
      if (c == ' ' || c == '.') continue;
      out.push_back(Legal83Char(c) ? UpperChar(c) : '_');
    }
  };
  clean(name.substr(0, dot), n.base);
  if (dot < name.size()) clean(name.substr(dot + 1), n.ext);
  if (n.ext.size() > 3) n.ext.resize(3);
  if (n.base.empty()) n.base = "_";
  return n;
}

// Names the store can hold (one per line, alias and name split by a tab).
bool Storable(std::string_view name) { return name.find_first_of("\t\n") == std::string_view::npos; }
bool NeedsAlias(std::string_view name) { return !IsShortName(name) && Storable(name); }

struct AliasStore {
  fs::path file;
  FileIdentity id;
  std::map<std::string, std::string> aliases;  // long name -> alias
};

std::mutex g_aliasMutex;
std::unordered_map<std::string, AliasStore> g_stores;  // by folder

fs::path StoresDir() { return Machine::Current().Root() / "names"; }

uint64_t Hash(std::string_view s) {
  uint64_t h = 1469598103934665603ull;
  for (char c : s) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

// Reads the store of a folder from disk. Caller holds g_aliasMutex.
AliasStore ReadStore(const fs::path &dir) {
  const std::string key = dir.string();
  char hex[20];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Hash(key)));
  AliasStore s;
  // Another folder with the same hash takes the next free name.
  for (int n = 0;; ++n) {
    s.file = StoresDir() / (std::string(hex) + (n ? "-" + std::to_string(n) : "") + ".txt");
    s.id = Identify(s.file);
    if (!s.id.exists) return s;
    std::string data = ReadWholeFile(s.file);
    size_t nl = data.find('\n');
    if (data.substr(0, nl) != key) continue;
    for (size_t pos = nl == std::string::npos ? data.size() : nl + 1; pos < data.size();) {
      size_t end = data.find('\n', pos);
      if (end == std::string::npos) end = data.size();
      std::string_view line(data.data() + pos, end - pos);
      size_t tab = line.find('\t');
      if (tab != std::string_view::npos) s.aliases.emplace(line.substr(tab + 1), line.substr(0, tab));
      pos = end + 1;
    }
    if (Identify(s.file).size != static_cast<off_t>(data.size())) s.id = {};
    return s;
  }
}

// The store of a folder, from memory while its file is unchanged. Caller holds g_aliasMutex.
const AliasStore &Store(const fs::path &dir, bool fresh) {
  auto it = g_stores.find(dir.string());
  if (!fresh && it != g_stores.end() && !Racy(it->second.id) && Identify(it->second.file) == it->second.id)
    return it->second;
  if (g_stores.size() >= 64) g_stores.clear();
  return g_stores[dir.string()] = ReadStore(dir);
}

// Whether the store holds an alias for each entry that needs one, and nothing else.
bool Current(const AliasStore &s, const std::vector<std::string> &names) {
  size_t needing = 0;
  for (const auto &n : names)
    if (NeedsAlias(n)) {
      ++needing;
      if (!s.aliases.count(n)) return false;
    }
  return needing == s.aliases.size();
}

std::string MakeAlias(const std::string &name, const std::set<std::string> &used) {
  Basis83 b = Basis(name);
  for (int k = 1;; ++k) {
    std::string tail = "~" + std::to_string(k);
    std::string alias = b.base.substr(0, std::min<size_t>(b.base.size(), std::min<size_t>(6, 8 - tail.size()))) + tail;
    if (!b.ext.empty()) alias += "." + b.ext;
    if (!used.count(alias)) return alias;
  }
}

// Brings the store up to the folder's entries: aliases of gone entries are freed, new
// entries get the first free number of their basis, in name order. Caller holds g_aliasMutex.
const AliasStore &Update(const fs::path &dir, const std::vector<std::string> &names) {
  std::error_code ec;
  fs::create_directories(StoresDir(), ec);
  FolderLock lock(StoresDir());  // other programs assign in this folder too
  AliasStore s = ReadStore(dir);
  std::set<std::string> present(names.begin(), names.end());
  for (auto it = s.aliases.begin(); it != s.aliases.end();)
    it = present.count(it->first) && NeedsAlias(it->first) ? std::next(it) : s.aliases.erase(it);
  std::set<std::string> used;
  for (const auto &n : names)
    if (IsShortName(n)) used.insert(Upper(n));
  for (const auto &[n, a] : s.aliases) used.insert(a);
  std::vector<std::pair<std::string, std::string>> fresh;  // folded, name
  for (const auto &n : names)
    if (NeedsAlias(n) && !s.aliases.count(n)) fresh.emplace_back(Fold(n), n);
  std::sort(fresh.begin(), fresh.end());
  for (const auto &[folded, n] : fresh) {
    std::string alias = MakeAlias(n, used);
    used.insert(alias);
    s.aliases.emplace(n, std::move(alias));
  }
  std::string data = dir.string() + "\n";
  for (const auto &[n, a] : s.aliases) data += a + "\t" + n + "\n";
  if (s.aliases.empty() && !s.id.exists) return g_stores[dir.string()] = std::move(s);
  AtomicReplace(s.file, data);
  s.id = Identify(s.file);
  if (s.id.size != static_cast<off_t>(data.size())) s.id = {};
  return g_stores[dir.string()] = std::move(s);
}

}  // namespace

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

std::string FindNoCase(const fs::path &dir, std::string_view name) {
  const std::string key = Fold(name);
  std::lock_guard lock(g_indexMutex);
  auto it = g_indexes.find(dir.string());
  if (it != g_indexes.end()) {
    FolderIndex &ix = it->second;
    auto n = ix.names.find(key);
    struct stat st {};
    // A hit is checked by the entry itself; a miss by the folder being as it was read.
    if (n != ix.names.end() && ::lstat((dir / n->second).c_str(), &st) == 0) return n->second;
    if (n == ix.names.end() && ix.trusted && Identify(dir) == ix.id) return {};
  }
  FolderIndex &ix = Reindex(dir);
  auto n = ix.names.find(key);
  return n == ix.names.end() ? std::string() : n->second;
}

std::vector<std::pair<std::string, std::string>> FolderAliases(const fs::path &dir) {
  std::vector<std::string> names = ListFolder(dir);
  std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
    std::string fa = Fold(a), fb = Fold(b);
    return fa != fb ? fa < fb : a < b;
  });
  std::lock_guard lock(g_aliasMutex);
  const AliasStore *s = &Store(dir, false);
  if (!Current(*s, names)) s = &Update(dir, names);
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(names.size());
  for (auto &n : names) {
    auto it = s->aliases.find(n);
    std::string alias = it != s->aliases.end() ? it->second : Upper(n);
    out.emplace_back(std::move(n), std::move(alias));
  }
  return out;
}

std::string LongNameOfAlias(const fs::path &dir, std::string_view alias) {
  {
    std::lock_guard lock(g_aliasMutex);
    for (bool fresh : {false, true}) {
      const AliasStore &s = Store(dir, fresh);
      for (const auto &[n, a] : s.aliases) {
        struct stat st {};
        if (IEquals(a, alias) && ::lstat((dir / n).c_str(), &st) == 0) return n;
      }
    }
  }
  // Entries that have no alias yet get theirs now.
  for (const auto &[n, a] : FolderAliases(dir))
    if (IEquals(a, alias)) return n;
  return {};
}

}  // namespace w9x::detail
