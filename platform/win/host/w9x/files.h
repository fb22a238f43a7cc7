// Host-side file helpers over the machine's drives: Windows paths to host paths and back,
// streams opened by Windows path, the Windows folders.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace w9x {

// Windows path (any drive letter case, "\" or "/", ".", "..", 8.3 aliases, relative
// to the current folder) -> host path inside one of the machine's drives.
// Names that exist are matched case-insensitively; a missing last part keeps its
// spelling. nullopt when the path leaves the drives, names no drive, or (mustExist)
// does not exist. Sets the thread's last error on failure.
std::optional<std::filesystem::path> ToHost(std::string_view winPath, bool mustExist = false);
// Host path under one of the drives -> "C:\FOLDER\File.txt"; empty when not on a drive.
std::string ToWindows(const std::filesystem::path &hostPath);
// Full Windows form of winPath ("C:\..."), "." and ".." applied; empty on bad input.
std::string FullWindowsPath(std::string_view winPath);

// The Windows folder and the system folder, without trailing separator.
std::string WindowsDirectory();
std::string SystemDirectory();

bool FileExists(std::string_view winPath);       // a file or a folder
bool DirectoryExists(std::string_view winPath);
// Opens a Windows path as a host stream / FILE*; false / nullptr when it cannot.
bool OpenInput(std::string_view winPath, std::ifstream &stream,
               std::ios::openmode mode = std::ios::in | std::ios::binary);
bool OpenOutput(std::string_view winPath, std::ofstream &stream,
                std::ios::openmode mode = std::ios::out | std::ios::binary | std::ios::trunc);
std::FILE *OpenFile(std::string_view winPath, const char *mode);

// Windows wildcard match: case-insensitive, "*" any run, "?" one character,
// "*.*" every name (with or without a dot).
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace w9x
