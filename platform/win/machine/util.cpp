#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <random>
#include <unordered_map>

#include "w9x/machine.h"
#include "machine/internal.h"
#include "win/fileapi.h"

namespace w9x::detail {

std::string Fold(std::string_view s) {
  std::string r(s);
  for (char &c : r) c = FoldChar(c);
  return r;
}

std::string Upper(std::string_view s) {
  std::string r(s);
  for (char &c : r) c = UpperChar(c);
  return r;
}

bool IEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldChar(a[i]) != FoldChar(b[i])) return false;
  return true;
}

std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

static FileIdentity FromStat(const struct stat &st) {
  FileIdentity id;
  id.exists = true;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.size = st.st_size;
  id.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  id.ctimeNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  id.mode = st.st_mode;
  return id;
}

bool Racy(const FileIdentity &id) {
  if (!id.exists) return false;
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const int64_t nowNs = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  // File times move in clock ticks (up to 10 ms); a generous margin covers them.
  constexpr int64_t kMargin = 100'000'000;
  return std::max(id.mtimeNs, id.ctimeNs) > nowNs - kMargin;
}

FileIdentity Identify(const std::filesystem::path &file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return {};
  return FromStat(st);
}

FileIdentity IdentifyFd(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  return FromStat(st);
}

std::string ReadWholeFile(const std::filesystem::path &file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Error("cannot open " + file.string() + ": " + std::strerror(errno));
  std::string data;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      throw Error("cannot read " + file.string() + ": " + std::strerror(e));
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return data;
}

namespace {

std::mt19937_64 &Rng() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  return rng;
}

// Copies the user extended attributes (kept file attributes and the like) of one file to another.
void CopyUserXattrs(const std::filesystem::path &from, int toFd) {
  char names[4096];
  ssize_t n = ::listxattr(from.c_str(), names, sizeof names);
  for (ssize_t i = 0; n > 0 && i < n; i += static_cast<ssize_t>(std::strlen(names + i)) + 1) {
    const char *name = names + i;
    if (std::strncmp(name, "user.", 5) != 0) continue;
    char value[4096];
    ssize_t v = ::getxattr(from.c_str(), name, value, sizeof value);
    if (v >= 0) ::fsetxattr(toFd, name, value, static_cast<size_t>(v), 0);
  }
}

}  // namespace

bool IsTempName(std::string_view name) {
  // ".w9x-<pid>-<hex>.tmp"
  if (name.size() < 12 || name.substr(0, 5) != ".w9x-" || name.substr(name.size() - 4) != ".tmp") return false;
  std::string_view mid = name.substr(5, name.size() - 9);
  size_t dash = mid.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == mid.size()) return false;
  for (size_t i = 0; i < mid.size(); ++i)
    if (i != dash && !std::isxdigit(static_cast<unsigned char>(mid[i]))) return false;
  for (size_t i = 0; i < dash; ++i)
    if (!std::isdigit(static_cast<unsigned char>(mid[i]))) return false;
  return true;
}

int CreateTemp(const std::filesystem::path &dir, std::filesystem::path &path, mode_t mode) {
  ClearStaleTemps(dir);
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, ".w9x-%ld-%016llx.tmp", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(Rng()()));
    path = dir / name;
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  return fd;
}

void ClearStaleTemps(const std::filesystem::path &dir) {
  // A folder that did not change since it was last cleared holds no new leftovers.
  static std::mutex mutex;
  static std::unordered_map<std::string, FileIdentity> cleared;
  FileIdentity id = Identify(dir);
  if (!id.exists) return;
  {
    std::lock_guard lock(mutex);
    auto it = cleared.find(dir.string());
    if (it != cleared.end() && it->second == id) return;
  }
  if (DIR *d = ::opendir(dir.c_str())) {
    while (struct dirent *e = ::readdir(d)) {
      std::string_view n = e->d_name;
      if (!IsTempName(n)) continue;
      long pid = std::strtol(e->d_name + 5, nullptr, 10);
      if (pid <= 0 || pid == ::getpid()) continue;
      if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) continue;  // its writer still runs
      ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
  }
  std::lock_guard lock(mutex);
  if (cleared.size() > 256) cleared.clear();
  cleared[dir.string()] = Identify(dir);
}

FolderLock::FolderLock(const std::filesystem::path &dir) {
  fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;  // no folder: the write fails on its own
  while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

void AtomicReplace(const std::filesystem::path &given, std::string_view data) {
  std::filesystem::path file = given;
  struct stat lst {};
  if (::lstat(given.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    std::filesystem::path real;
    if (!FollowLinks(std::filesystem::absolute(given), real))
      throw CodedError(ERROR_ACCESS_DENIED, "cannot write " + given.string() + ": too many links");
    file = real;
  }
  std::filesystem::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  std::filesystem::path tmp;
  int fd = CreateTemp(dir, tmp, 0644);
  if (fd < 0) throw CodedError(ErrnoToWin(errno), "cannot write " + file.string() + ": " + std::strerror(errno));
  // Keep the old file's permission bits and attributes.
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0) {
    ::fchmod(fd, st.st_mode & 07777);
    CopyUserXattrs(file, fd);
  }
  const char *p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      throw CodedError(ErrnoToWin(e), "cannot write " + file.string() + ": " + std::strerror(e));
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    throw CodedError(ErrnoToWin(e), "cannot write " + file.string() + ": " + std::strerror(e));
  }
  if (::rename(tmp.c_str(), file.c_str()) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    throw CodedError(ErrnoToWin(e), "cannot replace " + file.string() + ": " + std::strerror(e));
  }
}

DWORD ErrnoToWin(int e) {
  switch (e) {
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_WRITE_FAULT;
  }
}

DWORD CodeOf(const std::exception &e, DWORD fallback) {
  if (auto *c = dynamic_cast<const CodedError *>(&e)) return c->code();
  return fallback;
}

static thread_local DWORD t_lastError = 0;

void SetError(DWORD code) { t_lastError = code; }

}  // namespace w9x::detail

DWORD GetLastError() { return w9x::detail::t_lastError; }
void SetLastError(DWORD dwErrCode) { w9x::detail::t_lastError = dwErrCode; }
