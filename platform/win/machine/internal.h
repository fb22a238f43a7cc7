// Shared helpers of the machine layer's own sources (not installed).
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "w9x/machine.h"
#include "win/fileapi.h"
#include "win/windef.h"

namespace w9x::detail {

// A host failure with the Windows error code it stands for.
class CodedError : public w9x::Error {
 public:
  CodedError(DWORD code, const std::string &what) : w9x::Error(what), code_(code) {}
  DWORD code() const { return code_; }

 private:
  DWORD code_;
};
DWORD ErrnoToWin(int e);
// The Windows code of a caught exception (CodedError's, else fallback).
DWORD CodeOf(const std::exception &e, DWORD fallback);

// ASCII case folding, as Windows compares names.
inline char FoldChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
inline char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
std::string Fold(std::string_view s);
std::string Upper(std::string_view s);
bool IEquals(std::string_view a, std::string_view b);
std::string_view Trim(std::string_view s);

// What a cached parse of a file was made from; a change of any field means re-read.
struct FileIdentity {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  int64_t mtimeNs = 0;
  int64_t ctimeNs = 0;
  mode_t mode = 0;
  nlink_t links = 0;  // drops when the file is replaced by a rename, even within one clock tick
  bool operator==(const FileIdentity &) const = default;
};
FileIdentity IdentityOf(const struct stat &st);
FileIdentity Identify(const std::filesystem::path &file);
FileIdentity IdentifyFd(int fd);
// Whether the file changed so recently that a later change within the same clock
// tick could leave its identity as it is: such an identity proves nothing yet.
bool Racy(const FileIdentity &id);

// Reads a whole file; throws Error naming the file on failure.
std::string ReadWholeFile(const std::filesystem::path &file);
// Replaces file with data atomically: temporary file in the same folder, fsync,
// rename. The old file is untouched when anything fails, and the new one keeps the
// old one's permission bits and extended attributes. A link is followed: the file
// it points to is replaced, the link stays. Throws Error. Not durable: no fsync, for the
// tables that only live while their programs run (readers still see the old file or the new).
void AtomicReplace(const std::filesystem::path &file, std::string_view data, bool durable = true);
// The same for the entry name of the open folder dirFd (shown as dir in messages), keeping
// the bits and attributes of the open file oldFd. Returns the new file, open for appending.
int AtomicReplaceAt(int dirFd, const std::filesystem::path &dir, const std::string &name, std::string_view data,
                    int oldFd);

// Temporary files of the layer's writers: ".w9x-<pid>-<random>.tmp" beside the file
// being written. They are never listed, and those whose writer is gone are removed
// by the next write in their folder.
bool IsTempName(std::string_view name);
// Creates a new temporary file in dir (O_EXCL, mode); returns its descriptor and sets
// path, or -1 with errno.
int CreateTemp(const std::filesystem::path &dir, std::filesystem::path &path, mode_t mode);
void ClearStaleTemps(const std::filesystem::path &dir);
// The same, with the folder's identity as just seen. True when the folder, as now, holds
// none: it needs no look until it changes.
bool ClearStaleTemps(const std::filesystem::path &dir, const FileIdentity &now);

// An exclusive lock on a folder, held across processes for as long as it lives
// (flock on the folder itself, so no lock file appears in it).
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path &dir);
  ~FolderLock();
  FolderLock(const FolderLock &) = delete;
  FolderLock &operator=(const FolderLock &) = delete;

 private:
  int fd_ = -1;
};

// Host entries along a path as a resolution saw them, none a link: looked at again, one
// look each, they prove that the path still leads the same way.
class SeenWay {
 public:
  // Adds p as it is now; false when it is missing or a link.
  bool Add(const std::filesystem::path &p);
  // Whether each entry is still the one seen (so no link either); last gets the last one's status.
  bool Holds(struct stat *last = nullptr) const;
  bool Empty() const { return entries_.empty(); }
  const std::filesystem::path &Last() const { return entries_.back().path; }
  bool IsLast(const struct stat &st) const;

 private:
  struct Entry {
    std::filesystem::path path;
    dev_t dev;
    ino_t ino;
  };
  std::vector<Entry> entries_;
};

// A folder of a drive kept open between changes of a file in it, so that a change needs
// no resolution. Lock() takes FolderLock's lock and proves that the folder's path still
// reaches this very folder with no link on the way. A forked child never takes it (the
// open folder is shared with the parent, and so would be the lock).
class HeldFolder {
 public:
  // way: the host folders from the first below a drive's root down to the folder (the
  // root alone for a file in the root). Null when the last one cannot be opened as it.
  static std::unique_ptr<HeldFolder> Open(SeenWay way);
  ~HeldFolder();
  HeldFolder(const HeldFolder &) = delete;
  HeldFolder &operator=(const HeldFolder &) = delete;
  // False, and not locked, when the path no longer reaches the folder. Clears stale
  // temporary files as a writer does.
  bool Lock();
  void Unlock();
  int fd() const { return fd_; }
  const std::filesystem::path &path() const { return way_.Last(); }

 private:
  HeldFolder() = default;
  SeenWay way_;
  int fd_ = -1;
  unsigned forks_ = 0;
  FileIdentity cleared_;  // the folder when its stale temporary files were last cleared
};

// Thread-local last error of the Windows functions.
void SetError(DWORD code);

}  // namespace w9x::detail

namespace w9x::detail {

// A Windows path taken apart: drive letter (upper case) and the folder and file
// names below its root, with "." and ".." already applied.
struct WinPath {
  char drive = 'C';
  std::vector<std::string> parts;
  bool trailingSeparator = false;
};
// Parses winPath against the process's current folder. Wildcards are allowed
// in the last name only when allowWildcards. False (and err) on bad input.
bool ParseWindowsPath(std::string_view winPath, WinPath &out, DWORD &err, bool allowWildcards = false);
std::string FormatWindowsPath(const WinPath &p);

// The current machine's drives as the path guard sees them: each drive's host folder
// with links resolved, and the machine's own folder, which no drive reaches except
// as the drives themselves.
struct DriveMap {
  std::filesystem::path machineRoot;            // links resolved
  std::map<char, std::filesystem::path> roots;  // letter -> host folder, links resolved
};
// Built from the machine's settings and kept while they are unchanged.
std::shared_ptr<const DriveMap> CurrentDriveMap();
// p (absolute) with every link resolved, also where its tail does not exist (yet):
// the file that opening or creating p would reach. False on a link loop.
bool FollowLinks(const std::filesystem::path &p, std::filesystem::path &out);
// The machine's own entries in its folder (settings, hives, tables, stores), which no
// drive reaches. Every file the layer keeps in the machine's folder is named here.
bool IsMachineEntry(std::string_view name);
// Whether a host path without links is the machine's folder or lies in one of its own entries.
bool MachineOwn(const std::filesystem::path &machineRoot, const std::filesystem::path &real);
// Whether a host path without links lies on a drive and, inside the machine's folder,
// on a drive that lies there.
bool Reachable(const DriveMap &m, const std::filesystem::path &real);
// Whether a host path without links holds the machine up: the machine's folder, a
// drive's folder, or a folder above one. Such a path is never removed, renamed or replaced.
bool Bearing(const DriveMap &m, const std::filesystem::path &real);
bool Inside(const std::filesystem::path &p, const std::filesystem::path &root);

// A parsed path found on the host: the host file, the names as they are on the
// host (long names), whether the file and its folder exist.
struct HostPath {
  std::filesystem::path host;
  std::filesystem::path driveRoot;
  std::vector<std::string> longParts;
  bool exists = false;
  bool parentExists = false;
  bool plain = false;  // every name found as spelled, no link on the way
  // The host file with every link resolved (what opening host reaches), and the
  // entry itself: its folder with links resolved, then its own name (what removing
  // or renaming host changes).
  std::filesystem::path real, realEntry;
};
// Finds a parsed path on the host. Paths that leave the drives or reach the
// machine's own files, through links (live or broken) too, fail with ERROR_ACCESS_DENIED.
bool ResolveHost(const WinPath &p, HostPath &out, DWORD &err);
// The way to a plain path's folder as it is now: the folders below the drive's root down
// to the file's folder, or the root itself for a file in the root. Empty when it changed.
std::optional<SeenWay> FoldersOnTheWay(const HostPath &h);
// Whether removing, renaming or replacing the entry h would take the machine's
// folder or a drive with it (sets ERROR_ACCESS_DENIED then).
bool Bears(const HostPath &h);

// The 8.3 alias of every entry of a host folder (names -> alias). An alias, once
// given, stays with its entry for the entry's life: it is kept in the machine's
// store, and new entries get aliases no other entry holds.
std::vector<std::pair<std::string, std::string>> FolderAliases(const std::filesystem::path &dir);
// The entry of dir whose alias is alias; empty when none.
std::string LongNameOfAlias(const std::filesystem::path &dir, std::string_view alias);
bool IsShortName(std::string_view name);
// The entry of dir whose name equals name without regard to case; empty when none.
// Served from an index of the folder that is checked against it, so a miss costs no
// scan while the folder is unchanged.
std::string FindNoCase(const std::filesystem::path &dir, std::string_view name);

// Forgets the process's current folder (a new machine was made current).
// The process's current folder (set by SetCurrentDirectoryA, else where the program started).
WinPath CurrentDirectory();
void SetCurrentDirectoryPath(const WinPath &folder);
void ResetCurrentDirectory();

// Hidden, system and archive: the bits kept beside the host's write permission.
constexpr DWORD kKeptBits = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
// Kept bits of a file, if any were ever set.
std::optional<DWORD> LoadKept(const std::filesystem::path &host);
// Throws CodedError when they cannot be kept.
void SaveKept(const std::filesystem::path &host, DWORD bits);
// Moves (to) or drops (nullopt) a file's store entry and those under a folder.
void StoreRename(const std::filesystem::path &from, const std::optional<std::filesystem::path> &to);
// Windows attributes of a host file from its stat and kept bits.
DWORD AttributesOf(const std::filesystem::path &host, const struct stat &st);

}  // namespace w9x::detail

