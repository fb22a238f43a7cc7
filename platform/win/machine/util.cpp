#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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

FileIdentity IdentityOf(const struct stat &st) {
  FileIdentity id;
  id.exists = true;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.size = st.st_size;
  id.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  id.ctimeNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  id.mode = st.st_mode;
  id.links = st.st_nlink;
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
  return IdentityOf(st);
}

FileIdentity IdentifyFd(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  return IdentityOf(st);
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

// The file a replacement takes its permission bits and attributes from: open, or by path.
struct OldFile {
  int fd = -1;
  const char *path = nullptr;
};

// Copies the user extended attributes (kept file attributes and the like) of one file to another.
void CopyUserXattrs(const OldFile &from, int toFd) {
  char names[4096];
  ssize_t n = from.fd >= 0 ? ::flistxattr(from.fd, names, sizeof names) : ::listxattr(from.path, names, sizeof names);
  for (ssize_t i = 0; n > 0 && i < n; i += static_cast<ssize_t>(std::strlen(names + i)) + 1) {
    const char *name = names + i;
    if (std::strncmp(name, "user.", 5) != 0) continue;
    char value[4096];
    ssize_t v = from.fd >= 0 ? ::fgetxattr(from.fd, name, value, sizeof value)
                             : ::getxattr(from.path, name, value, sizeof value);
    if (v >= 0) ::fsetxattr(toFd, name, value, static_cast<size_t>(v), 0);
  }
}

// A new temporary file in the folder dirFd, or dir with AT_FDCWD; name is set to what
// names it beside dirFd. -1 with errno on failure.
int OpenTempAt(int dirFd, const std::filesystem::path &dir, std::string &name, mode_t mode, int flags) {
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    char leaf[64];
    std::snprintf(leaf, sizeof leaf, ".w9x-%ld-%016llx.tmp", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(Rng()()));
    name = dirFd == AT_FDCWD ? (dir / leaf).string() : std::string(leaf);
    fd = ::openat(dirFd, name.c_str(), flags | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  return fd;
}

// The rest of an atomic replace once the temporary file tmp (beside dirFd) is open as fd:
// the old file's bits and attributes, the data, fsync, rename over target. Returns fd
// when keepOpen, else closes it; removes the temporary file and throws on failure.
int FinishReplace(int dirFd, const std::string &tmp, int fd, const char *target, const OldFile &old,
                  std::string_view data, const std::filesystem::path &shown, bool keepOpen, bool durable = true) {
  auto fail = [&](int e, const char *what) {
    if (fd >= 0) ::close(fd);
    ::unlinkat(dirFd, tmp.c_str(), 0);
    throw CodedError(ErrnoToWin(e), std::string(what) + shown.string() + ": " + std::strerror(e));
  };
  // Keep the old file's permission bits and attributes.
  struct stat st {};
  if (old.fd >= 0 ? ::fstat(old.fd, &st) == 0 : ::stat(old.path, &st) == 0) {
    ::fchmod(fd, st.st_mode & 07777);
    CopyUserXattrs(old, fd);
  }
  for (const char *p = data.data(), *end = p + data.size(); p < end;) {
    ssize_t n = ::write(fd, p, static_cast<size_t>(end - p));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(errno, "cannot write ");
    p += n;
  }
  if (durable && ::fsync(fd) != 0) fail(errno, "cannot write ");
  if (!keepOpen) {
    const int rc = ::close(fd);
    fd = -1;
    if (rc != 0) fail(errno, "cannot write ");
  }
  if (::renameat(dirFd, tmp.c_str(), dirFd, target) != 0) fail(errno, "cannot replace ");
  return fd;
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
  std::string name;
  int fd = OpenTempAt(AT_FDCWD, dir, name, mode, O_WRONLY);
  path = name;
  return fd;
}

void ClearStaleTemps(const std::filesystem::path &dir) {
  FileIdentity id = Identify(dir);
  if (id.exists) ClearStaleTemps(dir, id);
}

bool ClearStaleTemps(const std::filesystem::path &dir, const FileIdentity &now) {
  // A folder that did not change since it was last cleared holds no new leftovers,
  // unless one of their writers was still running then.
  static std::mutex mutex;
  static std::unordered_map<std::string, FileIdentity> cleared;
  {
    std::lock_guard lock(mutex);
    auto it = cleared.find(dir.string());
    if (it != cleared.end() && it->second == now) return true;
  }
  bool running = false, removed = false;
  if (DIR *d = ::opendir(dir.c_str())) {
    while (struct dirent *e = ::readdir(d)) {
      std::string_view n = e->d_name;
      if (!IsTempName(n)) continue;
      long pid = std::strtol(e->d_name + 5, nullptr, 10);
      if (pid <= 0 || pid == ::getpid()) continue;
      if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) {  // its writer still runs
        running = true;
        continue;
      }
      removed |= ::unlinkat(::dirfd(d), e->d_name, 0) == 0;
    }
    ::closedir(d);
  }
  std::lock_guard lock(mutex);
  if (cleared.size() > 256) cleared.clear();
  if (running) cleared.erase(dir.string());
  else cleared[dir.string()] = removed ? Identify(dir) : now;
  return !running && !removed;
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

namespace {

// Forks of this process so far, as its child counts them.
std::atomic<unsigned> g_forks{0};
[[maybe_unused]] const int g_forkCounter = ::pthread_atfork(nullptr, nullptr, [] { ++g_forks; });

}  // namespace

bool SeenWay::Add(const std::filesystem::path &p) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
  entries_.push_back({p, st.st_dev, st.st_ino});
  return true;
}

bool SeenWay::Holds(struct stat *last) const {
  struct stat st {};
  for (const Entry &e : entries_)
    if (::lstat(e.path.c_str(), &st) != 0 || st.st_dev != e.dev || st.st_ino != e.ino) return false;
  if (last) *last = st;
  return true;
}

bool SeenWay::IsLast(const struct stat &st) const {
  return !entries_.empty() && st.st_dev == entries_.back().dev && st.st_ino == entries_.back().ino;
}

std::unique_ptr<HeldFolder> HeldFolder::Open(SeenWay way) {
  if (way.Empty()) return nullptr;
  std::unique_ptr<HeldFolder> h(new HeldFolder);
  h->forks_ = g_forks;
  h->fd_ = ::open(way.Last().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (h->fd_ < 0 || ::fstat(h->fd_, &st) != 0 || !way.IsLast(st)) return nullptr;
  h->way_ = std::move(way);
  return h;
}

HeldFolder::~HeldFolder() {
  if (fd_ >= 0) ::close(fd_);
}

bool HeldFolder::Lock() {
  if (forks_ != g_forks) return false;
  while (::flock(fd_, LOCK_EX) != 0)
    if (errno != EINTR) return false;
  // Under the lock: the way to the folder, and what the folder holds now.
  struct stat st {};
  if (!way_.Holds(&st)) {
    Unlock();
    return false;
  }
  // The folder as it was cleared last holds no new leftovers (our own appends leave it so).
  const FileIdentity now = IdentityOf(st);
  if (now != cleared_) cleared_ = ClearStaleTemps(path(), now) ? now : FileIdentity{};
  return true;
}

void HeldFolder::Unlock() { ::flock(fd_, LOCK_UN); }

void AtomicReplace(const std::filesystem::path &given, std::string_view data, bool durable) {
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
  ClearStaleTemps(dir);
  std::string tmp;
  int fd = OpenTempAt(AT_FDCWD, dir, tmp, 0644, O_WRONLY);
  if (fd < 0) throw CodedError(ErrnoToWin(errno), "cannot write " + file.string() + ": " + std::strerror(errno));
  FinishReplace(AT_FDCWD, tmp, fd, file.c_str(), OldFile{-1, file.c_str()}, data, file, false, durable);
}

int AtomicReplaceAt(int dirFd, const std::filesystem::path &dir, const std::string &name, std::string_view data,
                    int oldFd) {
  std::string tmp;
  int fd = OpenTempAt(dirFd, dir, tmp, 0644, O_RDWR | O_APPEND);
  if (fd < 0)
    throw CodedError(ErrnoToWin(errno), "cannot write " + (dir / name).string() + ": " + std::strerror(errno));
  return FinishReplace(dirFd, tmp, fd, name.c_str(), OldFile{oldFd, nullptr}, data, dir / name, true);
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
