/*
 * Supplies the text, file and error helpers that the machine code rests on. Names are compared and
 * trimmed byte by byte, files are read whole and replaced through a temporary file, and a file's
 * stat data is condensed into a comparable identity. Failures of replacement pass through
 * ErrnoToWin() into a CodedError, from which CodeOf() later recovers the code; the last-error
 * functions share one value per thread.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "machine_internal.h"
#include "win/fileapi.h"
#include "win/machine.h"

namespace w9x::detail {

// Bytes outside A to Z pass unchanged, so UTF-8 sequences stay intact.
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

// The result points into s, so the caller must keep that storage alive. A carriage return is
// dropped only at the end, as left by CRLF lines.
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
  id.mode = st.st_mode;
  return id;
}

// Any stat failure, not just a missing file, gives the default identity with exists false.
FileIdentity Identify(const std::filesystem::path &file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return {};
  return FromStat(st);
}

// Describes the file actually opened, even if its path has since been given to another file.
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

void AtomicReplace(const std::filesystem::path &file, std::string_view data) {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  std::filesystem::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  std::filesystem::path tmp;
  int fd = -1;
  // O_EXCL refuses a name already in use; only that case draws a new random name, up to 16 times.
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, ".%s.%016llx.tmp", "w9x", static_cast<unsigned long long>(rng()));
    tmp = dir / name;
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw CodedError(ErrnoToWin(errno), "cannot write " + file.string() + ": " + std::strerror(errno));
  // Keep the old file's permission bits.
  struct stat st {};
  // The umask narrows the mode passed to open, so it is set again here. The mask drops the file
  // type: 0100600 becomes 0600.
  if (::stat(file.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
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
    // A write may be partial: if 4 of 10 bytes go out, the loop resumes at byte 4 with 6 left.
    p += n;
    left -= static_cast<size_t>(n);
  }
  // Data must be flushed before the rename, or a crash could leave the final name on incomplete
  // contents.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    throw CodedError(ErrnoToWin(e), "cannot write " + file.string() + ": " + std::strerror(e));
  }
  // Readers opening the path see either the old or the new file, and descriptors already open keep
  // the old one.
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
  // The pointer form of dynamic_cast yields null for other exceptions instead of throwing.
  if (auto *c = dynamic_cast<const CodedError *>(&e)) return c->code();
  return fallback;
}

static thread_local DWORD t_lastError = 0;

void SetError(DWORD code) { t_lastError = code; }

}  // namespace w9x::detail

DWORD GetLastError() { return w9x::detail::t_lastError; }
void SetLastError(DWORD dwErrCode) { w9x::detail::t_lastError = dwErrCode; }
