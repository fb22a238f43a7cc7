// Shared between the process, module, window and shell parts of the layer.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/windef.h"

namespace w9x::detail {

// Fields of /proc/<pid>/stat that tell a live process from a reused or dead pid.
struct HostProcessInfo {
  char state = '?';
  pid_t parent = 0;
  long threads = 1;
  std::uint64_t startTime = 0;
};
std::optional<HostProcessInfo> ReadHostProcess(pid_t pid);
// True when pid runs (not a zombie) with that start time.
bool HostProcessAlive(pid_t pid, std::uint64_t startTime);

// The Windows path of the running program (W9X_PROGRAM, the host file mapped back, the
// test value), empty when none is known.
std::string OwnProgramPath();
// The folder part of OwnProgramPath() without trailing separator; empty when unknown.
std::string OwnProgramFolder();

// Looks a bare or relative file name up in the Windows search folders, with ext added when
// the name has no extension. Returns the host file and its full Windows path.
struct FoundFile {
  std::filesystem::path host;
  std::string windows;
};
std::optional<FoundFile> SearchFile(std::string_view name, std::string_view defaultExt,
                                    DWORD &error);

// Records a started process in the machine's table.
void RecordProcess(pid_t pid, const std::string &winProgram);

// Host program on PATH (no shell); empty when absent.
std::filesystem::path FindOnHostPath(std::string_view name);
// The desktop opener (xdg-open, or the test's); empty when there is none.
std::filesystem::path DesktopOpener();

}  // namespace w9x::detail

namespace w9x::detail {

// Kernel objects behind HANDLE values that CloseHandle ends.
class KernelObject {
 public:
  virtual ~KernelObject() = default;
};
HANDLE NewHandle(KernelObject *object);
// The object when h is a live handle of type T, else nullptr.
KernelObject *LookupHandle(HANDLE h);
template <typename T>
T *HandleAs(HANDLE h) {
  return dynamic_cast<T *>(LookupHandle(h));
}

// Termination of a machine process: only when pid still runs with startTime.
bool KillMachineProcess(pid_t pid, std::uint64_t startTime, DWORD exitCode);
// The exit code TerminateProcess gave a process that is gone, if any.
std::optional<DWORD> TerminatedExitCode(pid_t pid, std::uint64_t startTime);
// Removes the windows of a process from the machine's window table.
void ForgetWindowsOf(pid_t pid);

}  // namespace w9x::detail
