// The attributes Windows keeps beyond the write permission (hidden, system, archive):
// in the extended attribute user.w9x.attrib, or in the machine's attribute store
// where the file system has no extended attributes.
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>

#include "machine/internal.h"
#include "w9x/machine.h"
#include "w9x/testing.h"
#include "win/fileapi.h"

namespace fs = std::filesystem;

namespace w9x::detail {

namespace {

constexpr const char *kAttrName = "user.w9x.attrib";

bool g_forceStore = false;
std::mutex g_storeMutex;

// The attribute store: one line per file, "<bits> <host path>", in <machine>/attrib.store.
fs::path StoreFile() { return w9x::Machine::Current().Root() / "attrib.store"; }

// The parsed store, kept while the file is unchanged. Caller holds g_storeMutex.
std::map<std::string, DWORD> ReadStore() {
  static std::string cachedFile;
  static FileIdentity cachedId;
  static std::map<std::string, DWORD> cached;
  fs::path f = StoreFile();
  FileIdentity id = Identify(f);
  if (!id.exists) return {};
  if (cachedFile == f.string() && cachedId == id) return cached;
  std::map<std::string, DWORD> m;
  std::string data = ReadWholeFile(f);
  size_t pos = 0;
  while (pos < data.size()) {
    size_t nl = data.find('\n', pos);
    if (nl == std::string::npos) nl = data.size();
    std::string line = data.substr(pos, nl - pos);
    pos = nl + 1;
    size_t sp = line.find(' ');
    if (sp == std::string::npos) continue;
    m[line.substr(sp + 1)] = static_cast<DWORD>(std::strtoul(line.c_str(), nullptr, 10));
  }
  FileIdentity after = Identify(f);
  if (after.size == static_cast<off_t>(data.size())) {
    cachedFile = f.string();
    cachedId = after;
    cached = m;
  }
  return m;
}

void WriteStore(const std::map<std::string, DWORD> &m) {
  std::string out;
  for (const auto &[path, bits] : m) out += std::to_string(bits) + " " + path + "\n";
  AtomicReplace(StoreFile(), out);
}

std::string StoreKey(const fs::path &host) {
  std::error_code ec;
  fs::path c = fs::weakly_canonical(host, ec);
  return (ec ? host : c).string();
}

}  // namespace

// Kept bits of a file, if any were ever set.
std::optional<DWORD> LoadKept(const fs::path &host) {
  if (!g_forceStore) {
    char buf[16];
    ssize_t n = ::getxattr(host.c_str(), kAttrName, buf, sizeof buf - 1);
    if (n >= 0) {
      buf[n] = 0;
      return static_cast<DWORD>(std::strtoul(buf, nullptr, 10)) & kKeptBits;
    }
    if (errno != ENOTSUP && errno != ENODATA) return std::nullopt;
  }
  std::lock_guard lock(g_storeMutex);
  auto m = ReadStore();
  // Without a store there is nothing to look up (and no path to make canonical).
  if (m.empty()) return std::nullopt;
  auto it = m.find(StoreKey(host));
  if (it == m.end()) return std::nullopt;
  return it->second & kKeptBits;
}

void SaveKept(const fs::path &host, DWORD bits) {
  bits &= kKeptBits;
  if (!g_forceStore) {
    std::string v = std::to_string(bits);
    int rc = ::setxattr(host.c_str(), kAttrName, v.data(), v.size(), 0);
    if (rc != 0 && (errno == EACCES || errno == EPERM)) {
      // Setting an attribute needs write permission, which a read-only file lacks for a while.
      struct stat st {};
      if (::stat(host.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR) &&
          ::chmod(host.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0) {
        rc = ::setxattr(host.c_str(), kAttrName, v.data(), v.size(), 0);
        int e = errno;
        ::chmod(host.c_str(), st.st_mode & 07777);
        errno = e;
      }
    }
    if (rc == 0) return;
    if (errno != ENOTSUP) throw CodedError(ErrnoToWin(errno), "cannot set attributes of " + host.string());
  }
  std::lock_guard lock(g_storeMutex);
  auto m = ReadStore();
  m[StoreKey(host)] = bits;
  WriteStore(m);
}

// Moves or drops a file's store entry (extended attributes travel with the file).
void StoreRename(const fs::path &from, const std::optional<fs::path> &to) {
  std::lock_guard lock(g_storeMutex);
  auto m = ReadStore();
  if (m.empty()) return;
  std::string key = StoreKey(from);
  bool changed = false;
  std::map<std::string, DWORD> moved;
  for (auto it = m.begin(); it != m.end();) {
    // The file itself and, for a folder, everything under it.
    if (it->first == key || (it->first.size() > key.size() && it->first.compare(0, key.size(), key) == 0 &&
                             it->first[key.size()] == '/')) {
      if (to) moved[to->string() + it->first.substr(key.size())] = it->second;
      it = m.erase(it);
      changed = true;
    } else {
      ++it;
    }
  }
  if (!changed) return;
  for (auto &[k, v] : moved) m[k] = v;
  WriteStore(m);
}

DWORD AttributesOf(const fs::path &host, const struct stat &st) {
  DWORD a = 0;
  std::optional<DWORD> kept = LoadKept(host);
  if (S_ISDIR(st.st_mode)) {
    a |= FILE_ATTRIBUTE_DIRECTORY;
    if (kept) a |= *kept & ~FILE_ATTRIBUTE_ARCHIVE;
  } else {
    a |= kept ? *kept : FILE_ATTRIBUTE_ARCHIVE;  // a file nobody marked is as new
    if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  }
  return a ? a : FILE_ATTRIBUTE_NORMAL;
}

}  // namespace w9x::detail

namespace w9x::testing {
void ForceAttributeStore(bool on) { w9x::detail::g_forceStore = on; }
}  // namespace w9x::testing
