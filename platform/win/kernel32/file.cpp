// File and folder functions. Read-only is the host write permission; hidden,
// system and archive live in the extended attribute user.w9x.attrib, or in the
// machine's attribute store where the file system has no extended attributes.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

#include "w9x/files.h"
#include "w9x/machine.h"
#include "kernel32/reported.h"
#include "machine/internal.h"
#include "win/fileapi.h"

namespace fs = std::filesystem;
using namespace w9x::detail;
using namespace w9x::kernel32;

namespace {

FILETIME ToFileTime(const struct timespec &ts) {
  // 100 ns ticks between 1601-01-01 and 1970-01-01.
  uint64_t t = static_cast<uint64_t>(ts.tv_sec) * 10000000ull + static_cast<uint64_t>(ts.tv_nsec) / 100 +
               116444736000000000ull;
  return {static_cast<DWORD>(t & 0xFFFFFFFFu), static_cast<DWORD>(t >> 32)};
}

// CON, PRN, AUX, NUL, COM1-9, LPT1-9, in any letter case.
bool IsDeviceName(std::string_view n) {
  std::string u;
  for (char c : n) u += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (u == "CON" || u == "PRN" || u == "AUX" || u == "NUL") return true;
  return u.size() == 4 && (u.compare(0, 3, "COM") == 0 || u.compare(0, 3, "LPT") == 0) && u[3] >= '1' && u[3] <= '9';
}

// Whether a folder is the process's current folder.
bool IsCurrentFolder(const HostPath &h) {
  char buf[MAX_PATH];
  DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
  WinPath cwd;
  HostPath c;
  DWORD err = 0;
  struct stat a {}, b {};
  return n > 0 && n < sizeof buf && ParseWindowsPath(buf, cwd, err) && ResolveHost(cwd, c, err) && c.exists && ::stat(c.host.c_str(), &a) == 0 && ::stat(h.host.c_str(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

struct FindState {
  std::vector<WIN32_FIND_DATAA> results;
  size_t next = 0;
};
std::mutex g_findMutex;
std::set<FindState *> g_finds;

void Fill(WIN32_FIND_DATAA &d, const std::string &name, const std::string &alias, const fs::path &host,
          const struct stat &st) {
  std::memset(&d, 0, sizeof d);
  d.dwFileAttributes = AttributesOf(host, st);
  d.ftCreationTime = ToFileTime(st.st_ctim);
  d.ftLastAccessTime = ToFileTime(st.st_atim);
  d.ftLastWriteTime = ToFileTime(st.st_mtim);
  uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  d.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  d.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  std::snprintf(d.cFileName, sizeof d.cFileName, "%s", name.c_str());
  if (alias != name) std::snprintf(d.cAlternateFileName, sizeof d.cAlternateFileName, "%s", alias.c_str());
}

bool Writable(const struct stat &st) { return st.st_mode & S_IWUSR; }

// Copies a file's bytes, permission bits, times and kept attributes; the target
// appears whole (temporary file beside it, then rename).
void CopyHostFile(const fs::path &from, const fs::path &to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw CodedError(ErrnoToWin(errno), "cannot open " + from.string());
  struct stat st {};
  ::fstat(in, &st);
  fs::path tmp;
  int out = CreateTemp(to.parent_path(), tmp, 0600);
  if (out < 0) {
    int e = errno;
    ::close(in);
    throw CodedError(ErrnoToWin(e), "cannot create " + to.string());
  }
  auto fail = [&](int e) {
    ::close(in);
    ::close(out);
    ::unlink(tmp.c_str());
    throw CodedError(ErrnoToWin(e), "cannot write " + to.string());
  };
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(errno);
    if (n == 0) break;
    for (ssize_t off = 0; off < n;) {
      ssize_t w = ::write(out, buf + off, static_cast<size_t>(n - off));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) fail(w < 0 ? errno : ENOSPC);
      off += w;
    }
  }
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  ::futimens(out, times);
  ::fchmod(out, st.st_mode & 07777);
  if (::fsync(out) != 0) fail(errno);
  ::close(in);
  if (::close(out) != 0 || ::rename(tmp.c_str(), to.c_str()) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    throw CodedError(ErrnoToWin(e), "cannot write " + to.string());
  }
  std::optional<DWORD> kept = LoadKept(from);
  SaveKept(to, (kept ? *kept : 0) | FILE_ATTRIBUTE_ARCHIVE);
}

}  // namespace

namespace w9x {

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  // "x." matches names without an extension; "x.*" matches "x" too.
  if (pattern.size() > 1 && pattern.back() == '.' && pattern[pattern.size() - 2] != '.') {
    if (name.find('.') != std::string_view::npos) return false;
    return WildcardMatch(pattern.substr(0, pattern.size() - 1), name);
  }
  auto glob = [](std::string_view p, std::string_view n) {
    size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
    while (ni < n.size()) {
      if (pi < p.size() && (p[pi] == '?' || FoldChar(p[pi]) == FoldChar(n[ni]))) {
        ++pi;
        ++ni;
      } else if (pi < p.size() && p[pi] == '*') {
        star = pi++;
        mark = ni;
      } else if (star != std::string_view::npos) {
        pi = star + 1;
        ni = ++mark;
      } else {
        return false;
      }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
  };
  if (glob(pattern, name)) return true;
  if (pattern.size() > 2 && pattern.substr(pattern.size() - 2) == ".*" && name.find('.') == std::string_view::npos)
    return glob(pattern.substr(0, pattern.size() - 2), name);
  return false;
}

bool FileExists(std::string_view winPath) {
  auto h = ToHost(winPath, true);
  return h.has_value();
}

bool DirectoryExists(std::string_view winPath) {
  auto h = ToHost(winPath, true);
  std::error_code ec;
  return h && fs::is_directory(*h, ec);
}

bool OpenInput(std::string_view winPath, std::ifstream &stream, std::ios::openmode mode) {
  auto h = ToHost(winPath, true);
  if (!h) return false;
  stream.open(*h, mode | std::ios::in);
  return stream.is_open();
}

bool OpenOutput(std::string_view winPath, std::ofstream &stream, std::ios::openmode mode) {
  auto h = ToHost(winPath, false);
  if (!h) return false;
  struct stat st {};
  if (::stat(h->c_str(), &st) == 0 && !Writable(st)) {
    SetError(ERROR_ACCESS_DENIED);
    return false;
  }
  stream.open(*h, mode | std::ios::out);
  return stream.is_open();
}

std::FILE *OpenFile(std::string_view winPath, const char *mode) {
  const bool writes = std::strpbrk(mode, "wa+") != nullptr;
  auto h = ToHost(winPath, !writes);
  if (!h) return nullptr;
  struct stat st {};
  if (writes && ::stat(h->c_str(), &st) == 0 && !Writable(st)) {
    SetError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  std::FILE *f = std::fopen(h->c_str(), mode);
  if (!f) SetError(ErrnoToWin(errno));
  return f;
}

}  // namespace w9x

namespace {

// The status of the file h names (LinkStatus: of a link itself); Missing(h) when there is none.
DWORD Status(const HostPath &h, struct stat &st) {
  return h.exists && ::stat(h.host.c_str(), &st) == 0 ? ERROR_SUCCESS : Missing(h);
}
DWORD LinkStatus(const HostPath &h, struct stat &st) {
  return h.exists && ::lstat(h.host.c_str(), &st) == 0 ? ERROR_SUCCESS : Missing(h);
}

// A file function on one path: body(h) runs on the path found. An exception without a
// code of its own is a refusal.
template <class F>
BOOL OnPath(LPCSTR path, F body) {
  return Reported(OwnCode{ERROR_ACCESS_DENIED}, [&]() -> DWORD {
    HostPath h;
    if (DWORD err = Resolve(path, h)) return err;
    return body(h);
  });
}

// Hands out a search with results: the first goes to the caller, the handle gives the rest.
HANDLE StartSearch(std::unique_ptr<FindState> state, LPWIN32_FIND_DATAA first) {
  *first = state->results[0];
  state->next = 1;
  std::lock_guard lock(g_findMutex);
  FindState *raw = state.release();
  g_finds.insert(raw);
  return raw;
}

// "." and ".." of folder dir where pattern matches them, as Windows lists them in a subfolder.
void AddDots(const std::string &pattern, const HostPath &dir, std::vector<WIN32_FIND_DATAA> &out) {
  for (const char *dot : {".", ".."}) {
    if (!w9x::WildcardMatch(pattern, dot)) continue;
    fs::path h = std::string(dot) == "." ? dir.host : dir.host.parent_path();
    struct stat st {};
    if (::stat(h.c_str(), &st) != 0) continue;
    WIN32_FIND_DATAA d;
    Fill(d, dot, dot, h, st);
    d.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
    out.push_back(d);
  }
}

// The files and folders of dir whose long name or alias pattern matches; links only when
// what they reach lies on the drives, never the machine's own files.
void AddEntries(const std::string &pattern, const HostPath &dir, std::vector<WIN32_FIND_DATAA> &out) {
  auto map = CurrentDriveMap();
  // Entries of a folder that holds the machine's own folder may be the machine's files.
  const bool nearMachine = Inside(map->machineRoot, dir.real);
  for (const auto &[name, alias] : FolderAliases(dir.real)) {
    if (!w9x::WildcardMatch(pattern, name) && !w9x::WildcardMatch(pattern, alias)) continue;
    fs::path h = dir.real / name;
    struct stat st {}, lst {};
    if (::lstat(h.c_str(), &lst) != 0) continue;
    if (S_ISLNK(lst.st_mode)) {
      fs::path target;
      if (!FollowLinks(h, target) || !Reachable(*map, target) || ::stat(h.c_str(), &st) != 0) continue;
    } else {
      if (nearMachine && !Reachable(*map, h)) continue;
      st = lst;
    }
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
    WIN32_FIND_DATAA d;
    Fill(d, name, alias, h, st);
    out.push_back(d);
  }
}

// Why a search for "folder\" or a drive alone finds nothing: it names no file in the
// folder, or the folder is missing.
DWORD NoFileIn(const WinPath &folderPath) {
  if (folderPath.parts.empty()) return ERROR_FILE_NOT_FOUND;
  HostPath folder;
  DWORD err = 0;
  std::error_code ec;
  bool isFolder = ResolveHost(folderPath, folder, err) && folder.exists && fs::is_directory(folder.host, ec);
  return isFolder ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
  HANDLE search = INVALID_HANDLE_VALUE;
  Reported(OwnCode{ERROR_PATH_NOT_FOUND}, [&]() -> DWORD {
    if (!lpFileName || !lpFindFileData) return ERROR_INVALID_PARAMETER;
    WinPath p;
    DWORD err = 0;
    if (!ParseWindowsPath(lpFileName, p, err, true)) return err;
    std::string_view raw(lpFileName);
    if (p.parts.empty() || (!raw.empty() && (raw.back() == '\\' || raw.back() == '/'))) return NoFileIn(p);
    std::string pattern = p.parts.back();
    WinPath dirPath = p;
    dirPath.parts.pop_back();
    dirPath.trailingSeparator = false;
    HostPath dir;
    if (!ResolveHost(dirPath, dir, err)) return err;
    std::error_code ec;
    if (!dir.exists || !fs::is_directory(dir.host, ec)) return ERROR_PATH_NOT_FOUND;
    auto state = std::make_unique<FindState>();
    if (IsDeviceName(pattern)) {  // a device is found in any folder, as Windows 98 lists it
      WIN32_FIND_DATAA d{};
      d.dwFileAttributes = FILE_ATTRIBUTE_DEVICE;
      std::snprintf(d.cFileName, sizeof d.cFileName, "%s", pattern.c_str());
      state->results.push_back(d);
    } else {
      if (!dirPath.parts.empty()) AddDots(pattern, dir, state->results);
      AddEntries(pattern, dir, state->results);
      if (state->results.empty()) return ERROR_FILE_NOT_FOUND;
    }
    search = StartSearch(std::move(state), lpFindFileData);
    return ERROR_SUCCESS;
  });
  return search;
}

BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
  std::lock_guard lock(g_findMutex);
  auto it = g_finds.find(static_cast<FindState *>(hFindFile));
  if (it == g_finds.end() || !lpFindFileData) {
    SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  FindState *s = *it;
  if (s->next >= s->results.size()) {
    SetError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *lpFindFileData = s->results[s->next++];
  SetError(ERROR_SUCCESS);
  return TRUE;
}

BOOL FindClose(HANDLE hFindFile) {
  std::lock_guard lock(g_findMutex);
  auto it = g_finds.find(static_cast<FindState *>(hFindFile));
  if (it == g_finds.end()) {
    SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete *it;
  g_finds.erase(it);
  return TRUE;  // the last error stays as it was
}

DWORD GetFileAttributesA(LPCSTR lpFileName) {
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  OnPath(lpFileName, [&](const HostPath &h) -> DWORD {
    struct stat st {};
    if (DWORD err = Status(h, st)) return err;
    attributes = AttributesOf(h.host, st);
    return ERROR_SUCCESS;
  });
  return attributes;
}

BOOL SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes) {
  return OnPath(lpFileName, [&](const HostPath &h) -> DWORD {
    struct stat st {};
    if (DWORD err = Status(h, st)) return err;
    if (h.longParts.empty()) return ERROR_ACCESS_DENIED;  // a drive's root
    // Kept bits first: a file made read-only may still take an extended attribute.
    SaveKept(h.host, dwFileAttributes & kKeptBits);
    if (S_ISDIR(st.st_mode)) return ERROR_SUCCESS;
    mode_t mode = st.st_mode & 07777;
    mode = (dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    if (::chmod(h.host.c_str(), mode) != 0) return ErrnoToWin(errno);
    return ERROR_SUCCESS;
  });
}

BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
  return Reported(OwnCode{ERROR_ACCESS_DENIED}, [&]() -> DWORD {
    if (!lpExistingFileName || !lpNewFileName) return ERROR_PATH_NOT_FOUND;
    HostPath from, to;
    if (DWORD err = Resolve(lpExistingFileName, from)) return err;
    if (DWORD err = Resolve(lpNewFileName, to)) return err;
    struct stat st {};
    if (DWORD err = Status(from, st)) return err;
    if (S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
    if (!to.parentExists) return ERROR_PATH_NOT_FOUND;
    struct stat tst {};
    if (to.exists && ::stat(to.host.c_str(), &tst) == 0) {
      if (bFailIfExists) return ERROR_FILE_EXISTS;
      if (S_ISDIR(tst.st_mode) || !Writable(tst)) return ERROR_ACCESS_DENIED;
      if (tst.st_dev == st.st_dev && tst.st_ino == st.st_ino) return ERROR_SHARING_VIOLATION;
    }
    CopyHostFile(from.host, to.real);
    return ERROR_SUCCESS;
  });
}

BOOL DeleteFileA(LPCSTR lpFileName) {
  return OnPath(lpFileName, [](const HostPath &h) -> DWORD {
    struct stat st {};
    if (DWORD err = LinkStatus(h, st)) return err;
    if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && !Writable(st)) || Bears(h)) return ERROR_ACCESS_DENIED;
    if (::unlink(h.host.c_str()) != 0) return ErrnoToWin(errno);
    StoreRename(h.host, std::nullopt);
    return ERROR_SUCCESS;
  });
}

namespace {

// After a rename of from to to failed with renameErr: across file systems a file is copied
// and its source removed, when flags allow it. When the source cannot be removed it stays,
// and a copy that replaced nothing goes again.
DWORD MoveByCopy(const fs::path &from, const fs::path &to, DWORD flags, bool folder, int renameErr) {
  if (renameErr != EXDEV || folder) return renameErr == EXDEV ? ERROR_NOT_SAME_DEVICE : ErrnoToWin(renameErr);
  if (!(flags & MOVEFILE_COPY_ALLOWED)) return ERROR_NOT_SAME_DEVICE;
  struct stat before {};
  const bool targetExisted = ::lstat(to.c_str(), &before) == 0;
  CopyHostFile(from, to);
  if (::unlink(from.c_str()) != 0) {
    int e = errno;
    if (!targetExisted) {
      ::unlink(to.c_str());
      StoreRename(to, std::nullopt);
    }
    return ErrnoToWin(e);
  }
  return ERROR_SUCCESS;
}

}  // namespace

BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
  return Reported(OwnCode{ERROR_ACCESS_DENIED}, [&]() -> DWORD {
    HostPath from, to;
    WinPath toParsed;
    if (DWORD err = Resolve(lpExistingFileName, from)) return err;
    if (!lpNewFileName) return ERROR_INVALID_PARAMETER;  // deleting at the next start is the boot tool's business
    if (DWORD err = Resolve(lpNewFileName, to, &toParsed)) return err;
    struct stat st {};
    if (DWORD err = LinkStatus(from, st)) return err;
    if (from.longParts.empty() || Bears(from) || Bears(to)) return ERROR_ACCESS_DENIED;
    if (!to.parentExists) return ERROR_PATH_NOT_FOUND;
    const bool sameFile = to.exists && from.host == to.host;
    if (sameFile && !toParsed.parts.empty()) to.host = to.host.parent_path() / toParsed.parts.back();  // a new letter case
    // A file replaced under another letter case takes the name as passed.
    fs::path replaced;
    if (to.exists && !sameFile && !toParsed.parts.empty() && to.host.filename().string() != toParsed.parts.back() &&
        Fold(to.host.filename().string()) == Fold(toParsed.parts.back())) {
      replaced = to.host;
      to.host = to.host.parent_path() / toParsed.parts.back();
    }
    if (to.exists && !sameFile) {
      if (!(dwFlags & MOVEFILE_REPLACE_EXISTING)) return ERROR_ALREADY_EXISTS;
      struct stat tst {};
      if (::stat((replaced.empty() ? to.host : replaced).c_str(), &tst) == 0 && (S_ISDIR(tst.st_mode) || !Writable(tst)))
        return ERROR_ACCESS_DENIED;
    }
    if (S_ISDIR(st.st_mode)) {
      std::string f = from.host.string() + "/", t = to.host.string() + "/";
      if (t.compare(0, f.size(), f) == 0) return ERROR_ACCESS_DENIED;  // into itself
    }
    if (::rename(from.host.c_str(), to.host.c_str()) != 0) {
      int e = errno;
      if (DWORD err = MoveByCopy(from.host, to.host, dwFlags, S_ISDIR(st.st_mode), e)) return err;
    }
    if (!replaced.empty() && ::unlink(replaced.c_str()) == 0) StoreRename(replaced, std::nullopt);
    StoreRename(from.host, to.host);
    return ERROR_SUCCESS;
  });
}

BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
  return MoveFileExA(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES) {
  return OnPath(lpPathName, [](const HostPath &h) -> DWORD {
    if (h.exists) return ERROR_ALREADY_EXISTS;
    if (!h.parentExists) return ERROR_PATH_NOT_FOUND;
    if (::mkdir(h.host.c_str(), 0755) != 0) return ErrnoToWin(errno);
    return ERROR_SUCCESS;
  });
}

BOOL RemoveDirectoryA(LPCSTR lpPathName) {
  return OnPath(lpPathName, [](const HostPath &h) -> DWORD {
    struct stat st {};
    if (DWORD err = LinkStatus(h, st)) return err;
    if (!S_ISDIR(st.st_mode)) return ERROR_DIRECTORY;
    // A drive's root, or a folder that holds one; or the current folder, which is in use:
    // the process would be left in a folder that is gone.
    if (h.longParts.empty() || Bears(h) || IsCurrentFolder(h)) return ERROR_ACCESS_DENIED;
    if (::rmdir(h.host.c_str()) != 0) return errno == ENOTEMPTY || errno == EEXIST ? ERROR_DIR_NOT_EMPTY : ErrnoToWin(errno);
    StoreRename(h.host, std::nullopt);
    return ERROR_SUCCESS;
  });
}

DWORD GetLogicalDrives() {
  DWORD mask = 0;
  Reported(FixedCode{ERROR_INVALID_FUNCTION}, [&]() -> DWORD {
    DWORD present = 0;
    std::error_code ec;
    for (const auto &[letter, root] : w9x::Machine::Current().Drives())
      if (fs::is_directory(root, ec)) present |= 1u << (letter - 'A');
    mask = present;
    return ERROR_SUCCESS;
  });
  return mask;
}

UINT GetDriveTypeA(LPCSTR lpRootPathName) {
  try {
    char letter;
    if (!lpRootPathName || !*lpRootPathName) {
      char buf[MAX_PATH];
      if (GetCurrentDirectoryA(sizeof buf, buf) == 0) return DRIVE_UNKNOWN;
      letter = buf[0];
    } else {
      std::string_view r(lpRootPathName);
      if (r.size() < 2 || r[1] != ':' || !std::isalpha(static_cast<unsigned char>(r[0])) ||
          (r.size() > 2 && !((r[2] == '\\' || r[2] == '/') && r.size() == 3)))
        return DRIVE_NO_ROOT_DIR;
      letter = r[0];
    }
    auto root = w9x::Machine::Current().Drive(letter);
    std::error_code ec;
    if (!root || !fs::is_directory(*root, ec)) return DRIVE_NO_ROOT_DIR;
    return DRIVE_FIXED;
  } catch (const std::exception &) {
    return DRIVE_UNKNOWN;
  }
}
