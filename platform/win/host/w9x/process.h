// Host-side process helpers: Windows' command-line rules, the program search, the
// machine's process table, host programs started without a shell.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/windef.h"

namespace w9x {

// Windows' C run-time split of an argument text: blanks and tabs separate, quotes group,
// 2n backslashes + quote give n backslashes and toggle quoting, 2n+1 give n and a quote,
// "" inside quotes gives one quote.
std::vector<std::string> SplitArguments(std::string_view text);
// The inverse: text that SplitArguments turns back into arg.
std::string QuoteArgument(std::string_view arg);

// One way of reading a command line: the program as written and the argument text after it.
struct CommandCandidate {
  std::string program;
  std::string arguments;
};
// The readings Windows tries, in order: a quoted program gives one; an unquoted line gives one
// per blank, shortest program first, then the whole line.
std::vector<CommandCandidate> CommandLineCandidates(std::string_view cmdLine);

// Finds a program by Windows' rules (".exe" added to a name without extension; a bare name is
// searched in the caller's program folder, the current folder, the system folder, the Windows
// folder). Returns its full Windows path; on failure error is ERROR_FILE_NOT_FOUND or
// ERROR_PATH_NOT_FOUND.
std::optional<std::string> FindProgram(std::string_view name, DWORD &error);

// A process of the machine's table.
struct ProcessRecord {
  DWORD pid = 0;
  DWORD parentPid = 0;
  DWORD threads = 1;
  std::uint64_t startTime = 0;  // host start time, tells a reused pid
  std::string program;          // full Windows path
};
// The live processes of the current machine, oldest first (stale entries are dropped).
std::vector<ProcessRecord> MachineProcesses();
// Records the calling process in the machine's table when it is a machine program
// (W9X_PROGRAM set, or its file lies on the machine's drives). Cheap after the first call.
void RegisterCurrentProcess();

// A host program started by the layer's own means (xdg-open and the like): argv as given,
// never through a shell. Returns the pid or -1; the child is reaped in the background.
int SpawnHostProgram(const std::vector<std::string> &argv);

}  // namespace w9x
