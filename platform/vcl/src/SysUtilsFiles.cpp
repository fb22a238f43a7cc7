// File and folder functions over the machine's drives.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <vector>

#include "w9x/files.h"
#include "vcl/SysUtils.h"
#include "win/fileapi.h"

// GetFullPathNameA returns the length without the terminator when the path fits and the needed
// size when it does not. A result of 0 or one not below the buffer size therefore hands the name
// back unchanged.
String ExpandFileName(const String &fileName) {
  char buf[MAX_PATH * 4];
  DWORD n = GetFullPathNameA(fileName.c_str(), sizeof buf, buf, nullptr);
  if (n == 0 || n >= sizeof buf) return fileName;
  return String(buf, n);
}

bool FileExists(const String &fileName) {
  if (fileName.empty()) return false;
  DWORD attr = GetFileAttributesA(fileName.c_str());
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const String &name) {
  if (name.empty()) return false;
  DWORD attr = GetFileAttributesA(name.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so the directory bit alone would make a failed
  // lookup look like a folder. Keep the comparison in front of the bit test.
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool DeleteFile(const String &fileName) { return DeleteFileA(fileName.c_str()) != FALSE; }

bool RenameFile(const String &oldName, const String &newName) {
  return MoveFileA(oldName.c_str(), newName.c_str()) != FALSE;
}

bool CreateDir(const String &dir) { return CreateDirectoryA(dir.c_str(), nullptr) != FALSE; }

bool RemoveDir(const String &dir) { return RemoveDirectoryA(dir.c_str()) != FALSE; }

// Recurses towards the root until it meets a folder that exists, then creates the missing ones
// from the top down on the way back. For "C:\a\b" with only the root present, "C:\a" is made
// before "C:\a\b".
bool ForceDirectories(const String &dir) {
  String d = ExcludeTrailingBackslash(dir);
  if (d.empty()) return false;
  if (DirectoryExists(d)) return true;
  // "C:" or "C:\": a drive root that is not there cannot be made.
  if (d.size() < 3 || ExtractFilePath(d) == d) return false;
  String parent = ExtractFilePath(d);
  if (!parent.empty() && parent != d && !ForceDirectories(parent)) return false;
  // The second test accepts a folder that something else made after the check above, when
  // CreateDir fails because the name is taken.
  return CreateDir(d) || DirectoryExists(d);
}

int FileGetAttr(const String &fileName) {
  DWORD attr = GetFileAttributesA(fileName.c_str());
  return attr == INVALID_FILE_ATTRIBUTES ? -1 : static_cast<int>(attr);
}

// Returns 0 for success and an error code otherwise. ERROR_ACCESS_DENIED fills in when no last
// error is set, so a failure cannot read as 0.
int FileSetAttr(const String &fileName, int attr) {
  if (SetFileAttributesA(fileName.c_str(), static_cast<DWORD>(attr))) return 0;
  DWORD err = GetLastError();
  return err ? static_cast<int>(err) : static_cast<int>(ERROR_ACCESS_DENIED);
}

String GetCurrentDir() {
  std::vector<char> buf(MAX_PATH * 4);
  DWORD n = GetCurrentDirectoryA(static_cast<DWORD>(buf.size()), buf.data());
  // When the buffer is too small the call returns the size it needs, so one retry with that size
  // follows. If that fails too, the result is an empty string.
  if (n >= buf.size()) {
    buf.resize(n + 1);
    n = GetCurrentDirectoryA(static_cast<DWORD>(buf.size()), buf.data());
  }
  return n && n < buf.size() ? String(buf.data(), n) : String();
}

bool SetCurrentDir(const String &dir) { return SetCurrentDirectoryA(dir.c_str()) != FALSE; }

// ---- search ----
namespace {
// Entries with one of these attributes are found only when the caller asks for them. Others, such
// as read-only files, are returned whatever the caller passes.
constexpr int kSpecial = faHidden | faSysFile | faVolumeID | faDirectory;

// FILETIME (100 ns since 1601, UTC) to a DOS date and time.
int DosTime(const FILETIME &ft) {
  uint64_t t = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  // The constant is the distance from 1601 to 1970 in 100 ns steps. Earlier times would wrap round
  // in the unsigned subtraction, so they give 0.
  if (t < 116444736000000000ull) return 0;
  std::time_t unix = static_cast<std::time_t>((t - 116444736000000000ull) / 10000000ull);
  std::tm tm{};
  if (!localtime_r(&unix, &tm) || tm.tm_year < 80) return 0;
  // Years count from 1980 and seconds are stored halved, so an odd second is rounded down. Local
  // time 2000-01-01 12:30:10 gives date 0x2821 and time 0x63C5, together 0x282163C5.
  int date = ((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday;
  int time = (tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2);
  return static_cast<int>((static_cast<uint32_t>(date) << 16) | static_cast<uint32_t>(time));
}

// Owned by TSearchRec::FindHandle from a successful FindFirst until FindClose. The data member
// holds the entry read last, which FindMatching examines before it moves on.
struct FindState {
  HANDLE handle;
  WIN32_FIND_DATAA data;
};

// Expects an entry already loaded in state->data. Skips entries that carry an excluded attribute
// and fills rec from the first that passes; on an error code the result fields of rec stay as they
// were.
int FindMatching(TSearchRec &rec) {
  auto *state = static_cast<FindState *>(rec.FindHandle);
  while (static_cast<int>(state->data.dwFileAttributes) & rec.ExcludeAttr) {
    if (!FindNextFileA(state->handle, &state->data)) {
      DWORD err = GetLastError();
      return err ? static_cast<int>(err) : static_cast<int>(ERROR_NO_MORE_FILES);
    }
  }
  rec.Time = DosTime(state->data.ftLastWriteTime);
  rec.Size = (static_cast<int64_t>(state->data.nFileSizeHigh) << 32) | state->data.nFileSizeLow;
  rec.Attr = static_cast<int>(state->data.dwFileAttributes);
  rec.Name = state->data.cFileName;
  return 0;
}
}  // namespace

int FindFirst(const String &path, int attr, TSearchRec &rec) {
  // With attr equal to faDirectory this excludes hidden, system and volume entries, while folders
  // come back alongside ordinary files. With attr 0 all four kinds are left out.
  rec.ExcludeAttr = ~attr & kSpecial;
  auto *state = new FindState{};
  state->handle = FindFirstFileA(path.c_str(), &state->data);
  if (state->handle == INVALID_HANDLE_VALUE) {
    DWORD err = GetLastError();
    delete state;
    // A null handle lets FindClose be called after a failed search and makes FindNext return
    // ERROR_INVALID_HANDLE.
    rec.FindHandle = nullptr;
    return err ? static_cast<int>(err) : static_cast<int>(ERROR_FILE_NOT_FOUND);
  }
  rec.FindHandle = state;
  int result = FindMatching(rec);
  // Entries existed but none passed the filter. The search is closed here, so a caller that gets
  // an error has nothing to release.
  if (result != 0) FindClose(rec);
  return result;
}

int FindNext(TSearchRec &rec) {
  auto *state = static_cast<FindState *>(rec.FindHandle);
  if (!state) return static_cast<int>(ERROR_INVALID_HANDLE);
  // Steps forward before filtering, because the entry in state->data has already been handed out.
  // Running out of entries does not release the search; FindClose still has to be called.
  if (!FindNextFileA(state->handle, &state->data)) {
    DWORD err = GetLastError();
    return err ? static_cast<int>(err) : static_cast<int>(ERROR_NO_MORE_FILES);
  }
  return FindMatching(rec);
}

void FindClose(TSearchRec &rec) {
  auto *state = static_cast<FindState *>(rec.FindHandle);
  if (!state) return;
  ::FindClose(state->handle);
  delete state;
  rec.FindHandle = nullptr;
}

// ---- handles: host descriptors of machine files ----
namespace {
bool ReadOnly(const String &fileName) {
  DWORD attr = GetFileAttributesA(fileName.c_str());
  if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_READONLY)) return false;
  // Leaves a reason for the -1 that the callers return. A file that does not exist counts as
  // writable, so FileCreate can make it.
  SetLastError(ERROR_ACCESS_DENIED);
  return true;
}
}  // namespace

int FileOpen(const String &fileName, int mode) {
  auto host = w9x::ToHost(fileName, true);
  if (!host) return -1;
  int flags;
  // Only the low two bits choose the access; the sharing bits are ignored here.
  switch (mode & 3) {
    case fmOpenWrite: flags = O_WRONLY; break;
    case fmOpenReadWrite: flags = O_RDWR; break;
    default: flags = O_RDONLY; break;
  }
  // A read-only file is not opened for writing, whatever the host process may do.
  if (flags != O_RDONLY && ReadOnly(fileName)) return -1;
  int fd = ::open(host->c_str(), flags | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st{};
  // On POSIX systems a folder can be opened for reading, so it has to be recognised and refused
  // after the open.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int FileCreate(const String &fileName) {
  auto host = w9x::ToHost(fileName, false);
  // The read-only test must come before the open, since O_TRUNC would empty the file.
  if (!host || ReadOnly(fileName)) return -1;
  int fd = ::open(host->c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return fd < 0 ? -1 : fd;
}

// Keeps reading until count bytes have arrived, because one read may deliver fewer. Asking for 10
// bytes with 4 left returns 4. An error after some data returns the amount so far; -1 means
// nothing was read.
int FileRead(int handle, void *buffer, int count) {
  if (handle < 0 || count < 0) return -1;
  int total = 0;
  auto *p = static_cast<char *>(buffer);
  while (total < count) {
    ssize_t n = ::read(handle, p + total, static_cast<size_t>(count - total));
    if (n < 0) {
      if (errno == EINTR) continue;
      return total ? total : -1;
    }
    if (n == 0) break;
    total += static_cast<int>(n);
  }
  return total;
}

// Continues a partial write where it stopped. If a later write fails, the result is the number of
// bytes already written, so callers must compare it with count and not only with -1.
int FileWrite(int handle, const void *buffer, int count) {
  if (handle < 0 || count < 0) return -1;
  int total = 0;
  auto *p = static_cast<const char *>(buffer);
  while (total < count) {
    ssize_t n = ::write(handle, p + total, static_cast<size_t>(count - total));
    if (n < 0) {
      if (errno == EINTR) continue;
      return total ? total : -1;
    }
    total += static_cast<int>(n);
  }
  return total;
}

int64_t FileSeek(int handle, int64_t offset, int origin) {
  if (handle < 0) return -1;
  // An origin other than 1 or 2 counts from the start of the file.
  int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  off_t r = ::lseek(handle, static_cast<off_t>(offset), whence);
  return r < 0 ? -1 : static_cast<int64_t>(r);
}

void FileClose(int handle) {
  // Negative handles are skipped, so the result of a failed FileOpen or FileCreate can be passed
  // in.
  if (handle >= 0) ::close(handle);
}
