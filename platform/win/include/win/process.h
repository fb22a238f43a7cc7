// kernel32's processes: starting machine programs, their handles, exit codes, and the
// machine's process table that the snapshot and termination work on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/windef.h"

#define STILL_ACTIVE 259
#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

#define PROCESS_TERMINATE 0x0001
#define PROCESS_CREATE_THREAD 0x0002
#define PROCESS_VM_READ 0x0010
#define PROCESS_QUERY_INFORMATION 0x0400
#define SYNCHRONIZE 0x00100000
#define PROCESS_ALL_ACCESS 0x001F0FFF

#define NORMAL_PRIORITY_CLASS 0x00000020
#define CREATE_NEW_CONSOLE 0x00000010
#define DETACHED_PROCESS 0x00000008

#define STARTF_USESHOWWINDOW 0x00000001

struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
using LPSTARTUPINFOA = STARTUPINFOA *;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION *;

// > 31 on success; otherwise 0 (out of resources) or ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND, ERROR_BAD_FORMAT.
UINT WinExec(LPCSTR lpCmdLine, UINT uCmdShow);
BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine,
                    LPSECURITY_ATTRIBUTES lpProcessAttributes,
                    LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles,
                    DWORD dwCreationFlags, LPVOID lpEnvironment, LPCSTR lpCurrentDirectory,
                    LPSTARTUPINFOA lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation);

HANDLE OpenProcess(DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwProcessId);
BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);
BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
BOOL CloseHandle(HANDLE hObject);

DWORD GetCurrentProcessId();
HANDLE GetCurrentProcess();
[[noreturn]] void ExitProcess(UINT uExitCode);
// The command line the process was started with ("program" args), as Windows keeps it.
LPSTR GetCommandLineA();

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

namespace testing {
// The program path GetModuleFileNameA(NULL) gives when neither W9X_PROGRAM nor the
// program's own place names one. Empty restores the default.
void SetModuleFileName(std::string_view winPath);
}  // namespace testing

}  // namespace w9x
