// Shared helpers of the machine layer's own sources (not installed).
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win/machine.h"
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
  mode_t mode = 0;
  bool operator==(const FileIdentity &) const = default;
};
FileIdentity Identify(const std::filesystem::path &file);
FileIdentity IdentifyFd(int fd);

// Reads a whole file; throws Error naming the file on failure.
std::string ReadWholeFile(const std::filesystem::path &file);
// Replaces file with data atomically: temporary file in the same folder, fsync,
// rename. The old file is untouched when anything fails. Throws Error.
void AtomicReplace(const std::filesystem::path &file, std::string_view data);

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

// A parsed path found on the host: the host file, the names as they are on the
// host (long names), whether the file and its folder exist.
struct HostPath {
  std::filesystem::path host;
  std::filesystem::path driveRoot;
  std::vector<std::string> longParts;
  bool exists = false;
  bool parentExists = false;
};
bool ResolveHost(const WinPath &p, HostPath &out, DWORD &err);

// The 8.3 alias of every entry of a host folder (names -> alias), stable for a
// given set of names.
std::vector<std::pair<std::string, std::string>> FolderAliases(const std::filesystem::path &dir);
bool IsShortName(std::string_view name);

// Forgets the process's current folder (a new machine was made current).
void ResetCurrentDirectory();

}  // namespace w9x::detail
