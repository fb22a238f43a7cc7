// Starting machine programs: command-line reading, program search, host start without a shell,
// process handles and exit codes.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "w9x/files.h"
#include "w9x/machine.h"
#include "w9x/process.h"
#include "machine/process_internal.h"
#include "machine/internal.h"
#include "win/fileapi.h"
#include "win/libloader.h"
#include "win/process.h"
#include "win/winuser.h"

extern char **environ;

namespace w9x {
namespace detail {
namespace {

std::mutex g_handleMutex;
std::set<KernelObject *> g_handles;

// Children of this process, reaped by one waiting thread each so that no zombie stays
// and nobody else's children (Qt's) are touched.
struct ChildState {
  bool done = false;
  bool lost = false;  // reaped elsewhere (SIGCHLD ignored): the exit code is unknown
  int status = 0;
  std::uint64_t startTime = 0;
};
std::mutex g_childMutex;
std::condition_variable g_childCv;
std::map<pid_t, ChildState> g_children;

void WatchChild(pid_t pid, std::uint64_t startTime) {
  {
    std::lock_guard lock(g_childMutex);
    g_children[pid] = ChildState{false, false, 0, startTime};
  }
  std::thread([pid] {
    int status = 0;
    pid_t r;
    do {
      r = ::waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    std::lock_guard lock(g_childMutex);
    auto &c = g_children[pid];
    c.done = true;
    c.lost = r < 0;
    c.status = r < 0 ? 0 : status;
    g_childCv.notify_all();
  }).detach();
}

bool IsHostProgram(const std::filesystem::path &host) {
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (::access(host.c_str(), X_OK) != 0) return false;
  int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char magic[4] = {};
  ssize_t n = ::read(fd, magic, sizeof magic);
  ::close(fd);
  if (n >= 4 && std::memcmp(magic, "\x7f" "ELF", 4) == 0) return true;
  return n >= 2 && magic[0] == '#' && magic[1] == '!';
}

bool HasExtension(std::string_view name) {
  size_t slash = name.find_last_of("\\/:");
  std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
  return file.find('.') != std::string_view::npos;
}

bool HasFolder(std::string_view name) { return name.find_first_of("\\/:") != std::string_view::npos; }

std::string ParentOf(std::string_view winPath) {
  size_t slash = winPath.find_last_of("\\/");
  if (slash == std::string_view::npos) return {};
  return std::string(winPath.substr(0, slash));
}

std::string CurrentFolderText() {
  char buf[MAX_PATH * 4];
  DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
  if (n == 0 || n >= sizeof buf) return {};
  return std::string(buf, n);
}

std::string g_testModuleName;
std::mutex g_testModuleMutex;

// The full command line of this process, as it was given to it.
std::string g_commandLine;
std::once_flag g_commandLineOnce;

}  // namespace

HANDLE NewHandle(KernelObject *object) {
  std::lock_guard lock(g_handleMutex);
  g_handles.insert(object);
  return object;
}

KernelObject *LookupHandle(HANDLE h) {
  std::lock_guard lock(g_handleMutex);
  auto it = g_handles.find(static_cast<KernelObject *>(h));
  return it == g_handles.end() ? nullptr : *it;
}

std::string OwnProgramPath() {
  if (const char *p = std::getenv("W9X_PROGRAM"); p && *p) return p;
  try {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
      std::string win = ToWindows(self);
      if (!win.empty()) return win;
    }
  } catch (const std::exception &) {
    // no machine: fall through to the test value
  }
  std::lock_guard lock(g_testModuleMutex);
  return g_testModuleName;
}

std::string OwnProgramFolder() { return ParentOf(OwnProgramPath()); }

std::optional<FoundFile> SearchFile(std::string_view name, std::string_view defaultExt,
                                    DWORD &error) {
  error = ERROR_FILE_NOT_FOUND;
  if (name.empty()) return std::nullopt;
  std::string file(name);
  if (!file.empty() && file.back() == '.')
    file.pop_back();  // a trailing dot means "no extension", and none is added
  else if (!HasExtension(file))
    file += defaultExt;

  auto tryPath = [&](const std::string &winPath) -> std::optional<FoundFile> {
    auto host = ToHost(winPath, true);
    std::error_code ec;
    if (!host || !std::filesystem::is_regular_file(*host, ec)) return std::nullopt;
    std::string win = ToWindows(*host);
    if (win.empty()) win = FullWindowsPath(winPath);
    return FoundFile{*host, win};
  };

  try {
    if (HasFolder(file)) {
      if (auto f = tryPath(file)) return f;
      std::string parent = ParentOf(FullWindowsPath(file));
      if (parent.size() == 2) parent += '\\';  // a drive's root
      if (parent.empty() || !DirectoryExists(parent)) error = ERROR_PATH_NOT_FOUND;
      return std::nullopt;
    }
    std::vector<std::string> folders = {OwnProgramFolder(), CurrentFolderText(), SystemDirectory(),
                                        WindowsDirectory()};
    for (const auto &folder : folders) {
      if (folder.empty()) continue;
      std::string joined = folder;
      if (joined.back() != '\\' && joined.back() != '/') joined += '\\';
      if (auto f = tryPath(joined + file)) return f;
    }
  } catch (const std::exception &) {
    error = ERROR_PATH_NOT_FOUND;  // no machine to search in
  }
  return std::nullopt;
}

std::filesystem::path FindOnHostPath(std::string_view name) {
  const char *path = std::getenv("PATH");
  std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!rest.empty()) {
    size_t colon = rest.find(':');
    std::string_view dir = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    if (dir.empty()) continue;
    std::filesystem::path candidate = std::filesystem::path(dir) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

}  // namespace detail

// ---- command lines ----

std::vector<std::string> SplitArguments(std::string_view text) {
  std::vector<std::string> args;
  size_t i = 0, n = text.size();
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (true) {
    while (i < n && blank(text[i])) ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n && (quoted || !blank(text[i]))) {
      if (text[i] == '\\') {
        size_t backslashes = 0;
        while (i < n && text[i] == '\\') {
          ++backslashes;
          ++i;
        }
        if (i < n && text[i] == '"') {
          arg.append(backslashes / 2, '\\');
          if (backslashes % 2 == 1) {
            arg += '"';
            ++i;
          }
          // an even run leaves the quote for the next round, where it toggles
        } else {
          arg.append(backslashes, '\\');
        }
      } else if (text[i] == '"') {
        if (quoted && i + 1 < n && text[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += text[i++];
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

std::string QuoteArgument(std::string_view arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string_view::npos) return std::string(arg);
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

std::vector<CommandCandidate> CommandLineCandidates(std::string_view cmdLine) {
  std::vector<CommandCandidate> out;
  size_t start = cmdLine.find_first_not_of(" \t");
  if (start == std::string_view::npos) return out;
  std::string_view line = cmdLine.substr(start);
  auto rest = [](std::string_view s) {
    size_t b = s.find_first_not_of(" \t");
    return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
  };
  if (line.front() == '"') {
    size_t close = line.find('"', 1);
    if (close == std::string_view::npos) {
      out.push_back({std::string(line.substr(1)), {}});
    } else {
      out.push_back({std::string(line.substr(1, close - 1)), rest(line.substr(close + 1))});
    }
    return out;
  }
  size_t pos = 0;
  while (true) {
    size_t blank = line.find_first_of(" \t", pos);
    if (blank == std::string_view::npos) {
      out.push_back({std::string(line), {}});
      break;
    }
    out.push_back({std::string(line.substr(0, blank)), rest(line.substr(blank))});
    pos = line.find_first_not_of(" \t", blank);
    if (pos == std::string_view::npos) break;  // only blanks after: the last reading stands
  }
  return out;
}

std::optional<std::string> FindProgram(std::string_view name, DWORD &error) {
  auto found = detail::SearchFile(name, ".exe", error);
  if (!found) return std::nullopt;
  return found->windows;
}

namespace testing {
void SetModuleFileName(std::string_view winPath) {
  std::lock_guard lock(detail::g_testModuleMutex);
  detail::g_testModuleName = std::string(winPath);
}
}  // namespace testing

namespace detail {
namespace {

class ProcessObject : public KernelObject {
 public:
  pid_t pid = 0;
  std::uint64_t startTime = 0;
  DWORD access = 0;
};

// A thread handle: CreateProcessA hands one out; it only needs closing.
class ThreadObject : public KernelObject {};

struct Launch {
  FoundFile program;
  std::string arguments;    // the text after the program
  std::string commandLine;  // the whole line, as the child's GetCommandLineA gives it
  std::string currentDirectory;  // Windows path; empty: the caller's
};

// A child starts with no signal blocked and every handler at its default, whatever
// this process (a test runner, a GUI) has set for itself.
void InitChildAttributes(posix_spawnattr_t &attr) {
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

std::vector<std::string> ChildEnvironment(const Launch &l, const std::string &machineRoot) {
  std::vector<std::string> env;
  for (char **e = environ; e && *e; ++e) {
    std::string_view v(*e);
    if (v.starts_with("W9X_MACHINE=") || v.starts_with("W9X_PROGRAM=") || v.starts_with("W9X_CMDLINE=") ||
        v.starts_with("W9X_CURRENT_DIRECTORY="))
      continue;
    env.emplace_back(v);
  }
  env.push_back("W9X_MACHINE=" + machineRoot);
  env.push_back("W9X_PROGRAM=" + l.program.windows);
  env.push_back("W9X_CMDLINE=" + l.commandLine);
  if (!l.currentDirectory.empty()) env.push_back("W9X_CURRENT_DIRECTORY=" + l.currentDirectory);
  return env;
}

// Starts the host file; 0 and the pid on success, else a Windows error code.
DWORD Start(const Launch &l, pid_t &pidOut, std::uint64_t *startTimeOut = nullptr) {
  if (!IsHostProgram(l.program.host)) return ERROR_BAD_FORMAT;
  std::string machineRoot;
  try {
    machineRoot = std::filesystem::absolute(Machine::Current().Root()).string();
  } catch (const std::exception &) {
    return ERROR_PATH_NOT_FOUND;
  }
  std::string cwdWin = l.currentDirectory.empty() ? CurrentFolderText() : l.currentDirectory;
  std::optional<std::filesystem::path> cwdHost;
  if (!cwdWin.empty()) cwdHost = ToHost(cwdWin, true);
  if (!l.currentDirectory.empty() && !cwdHost) return ERROR_DIRECTORY;

  std::vector<std::string> argv = {l.program.host.string()};
  for (auto &a : SplitArguments(l.arguments)) argv.push_back(std::move(a));
  Launch withDir = l;
  withDir.currentDirectory = cwdWin;
  std::vector<std::string> env = ChildEnvironment(withDir, machineRoot);

  std::vector<char *> argvp, envp;
  for (auto &a : argv) argvp.push_back(a.data());
  argvp.push_back(nullptr);
  for (auto &e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  std::string cwdHostStr = cwdHost ? cwdHost->string() : std::string();
  if (!cwdHostStr.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwdHostStr.c_str());
  posix_spawnattr_t attr;
  InitChildAttributes(attr);

  pid_t pid = 0;
  int rc = posix_spawn(&pid, l.program.host.c_str(), &fa, &attr, argvp.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    switch (rc) {
      case ENOENT: return ERROR_FILE_NOT_FOUND;
      case ENOEXEC: return ERROR_BAD_FORMAT;
      case EACCES: return ERROR_ACCESS_DENIED;
      case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
      default: return ERROR_BAD_FORMAT;
    }
  }
  auto info = ReadHostProcess(pid);
  WatchChild(pid, info ? info->startTime : 0);
  RecordProcess(pid, l.program.windows);
  pidOut = pid;
  // The handle must name the child as watched: a quick child may be gone by a second look.
  if (startTimeOut) *startTimeOut = info ? info->startTime : 0;
  return 0;
}

// Opens a folder for "explorer FOLDER": the host folder through the desktop's opener.
UINT Explore(std::string_view arguments) {
  std::string text(detail::Trim(arguments));
  if (!text.empty() && text.front() == '/') {
    size_t comma = text.find_last_of(',');
    text = comma == std::string::npos ? std::string() : text.substr(comma + 1);
  }
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  if (text.empty()) text = "C:\\";
  std::optional<std::filesystem::path> host;
  try {
    host = ToHost(text, true);
  } catch (const std::exception &) {
  }
  std::error_code ec;
  if (!host || !std::filesystem::is_directory(*host, ec)) return ERROR_PATH_NOT_FOUND;
  std::filesystem::path opener = DesktopOpener();
  if (opener.empty()) return ERROR_FILE_NOT_FOUND;
  if (SpawnHostProgram({opener.string(), host->string()}) < 0) return ERROR_FILE_NOT_FOUND;
  return 33;
}

bool IsExplorer(std::string_view program) {
  std::string_view name = program;
  if (size_t slash = name.find_last_of("\\/:"); slash != std::string_view::npos) {
    // only the Windows folder's explorer, or a bare name
    std::string folder = ParentOf(program);
    try {
      if (!IEquals(FullWindowsPath(folder), WindowsDirectory())) return false;
    } catch (const std::exception &) {
      return false;
    }
    name = name.substr(slash + 1);
  }
  return IEquals(name, "explorer") || IEquals(name, "explorer.exe");
}

}  // namespace
}  // namespace detail
}  // namespace w9x

using namespace w9x;
using namespace w9x::detail;

UINT WinExec(LPCSTR lpCmdLine, UINT uCmdShow) {
  RegisterCurrentProcess();
  if (!lpCmdLine) return ERROR_FILE_NOT_FOUND;
  auto candidates = CommandLineCandidates(lpCmdLine);
  if (candidates.empty()) return ERROR_FILE_NOT_FOUND;
  if (IsExplorer(candidates.front().program)) {
    DWORD ignored;
    auto real = SearchFile(candidates.front().program, ".exe", ignored);
    if (!real || !IsHostProgram(real->host)) {
      std::string_view line = lpCmdLine;
      line.remove_prefix(line.find_first_not_of(" \t"));
      size_t skip = line.front() == '"' ? line.find('"', 1) : line.find_first_of(" \t");
      return Explore(skip == std::string_view::npos ? std::string_view{} : line.substr(skip + 1));
    }
  }
  DWORD firstError = 0;
  for (const auto &c : candidates) {
    DWORD err = 0;
    auto found = SearchFile(c.program, ".exe", err);
    if (!found) {
      if (!firstError) firstError = err;
      continue;
    }
    pid_t pid = 0;
    DWORD rc = Start(Launch{*found, c.arguments, lpCmdLine, {}}, pid);
    return rc == 0 ? 33 : rc;
  }
  return firstError ? firstError : ERROR_FILE_NOT_FOUND;
}

BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCSTR lpCurrentDirectory,
                    LPSTARTUPINFOA, LPPROCESS_INFORMATION lpProcessInformation) {
  RegisterCurrentProcess();
  std::optional<FoundFile> found;
  std::string arguments;
  std::string line = lpCommandLine ? lpCommandLine : "";
  DWORD err = ERROR_FILE_NOT_FOUND;
  if (lpApplicationName && *lpApplicationName) {
    // The application is named exactly: no search, no extension added.
    std::string app = lpApplicationName;
    if (!HasFolder(app)) {
      // a bare name means the current folder only
      std::string here = CurrentFolderText();
      if (!here.empty() && here.back() != '\\') here += '\\';
      app = here + app;
    }
    found = SearchFile(app, "", err);
    auto c = CommandLineCandidates(line);
    arguments = c.empty() ? std::string() : c.front().arguments;
    if (line.empty()) line = QuoteArgument(lpApplicationName);
  } else {
    for (const auto &c : CommandLineCandidates(line)) {
      DWORD e = 0;
      found = SearchFile(c.program, ".exe", e);
      if (found) {
        arguments = c.arguments;
        break;
      }
      if (err == ERROR_FILE_NOT_FOUND) err = e;
    }
  }
  if (!found) {
    SetError(err);
    return FALSE;
  }
  pid_t pid = 0;
  std::uint64_t startTime = 0;
  DWORD rc = Start(Launch{*found, arguments, line, lpCurrentDirectory ? lpCurrentDirectory : ""}, pid, &startTime);
  if (rc != 0) {
    SetError(rc);
    return FALSE;
  }
  if (lpProcessInformation) {
    auto *p = new ProcessObject;
    p->pid = pid;
    p->startTime = startTime;
    p->access = PROCESS_ALL_ACCESS;
    lpProcessInformation->hProcess = NewHandle(p);
    lpProcessInformation->hThread = NewHandle(new ThreadObject);
    lpProcessInformation->dwProcessId = static_cast<DWORD>(pid);
    lpProcessInformation->dwThreadId = static_cast<DWORD>(pid);
  }
  return TRUE;
}

HANDLE OpenProcess(DWORD dwDesiredAccess, BOOL, DWORD dwProcessId) {
  for (const auto &r : MachineProcesses()) {
    if (r.pid != dwProcessId) continue;
    auto *p = new ProcessObject;
    p->pid = static_cast<pid_t>(r.pid);
    p->startTime = r.startTime;
    p->access = dwDesiredAccess;
    return NewHandle(p);
  }
  SetError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

HANDLE GetCurrentProcess() { return INVALID_HANDLE_VALUE; }

DWORD GetCurrentProcessId() {
  RegisterCurrentProcess();
  return static_cast<DWORD>(::getpid());
}

void ExitProcess(UINT uExitCode) { std::exit(static_cast<int>(uExitCode)); }

BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode) {
  if (hProcess == GetCurrentProcess()) {
    ForgetWindowsOf(::getpid());
    ::_exit(static_cast<int>(uExitCode));
  }
  auto *p = HandleAs<ProcessObject>(hProcess);
  if (!p) {
    SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!(p->access & PROCESS_TERMINATE)) {
    SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (p->pid == ::getpid()) {
    ForgetWindowsOf(p->pid);
    ::_exit(static_cast<int>(uExitCode));
  }
  if (!KillMachineProcess(p->pid, p->startTime, uExitCode)) {
    SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
  if (!lpExitCode) {
    SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (hProcess == GetCurrentProcess()) {
    *lpExitCode = STILL_ACTIVE;
    return TRUE;
  }
  auto *p = HandleAs<ProcessObject>(hProcess);
  if (!p) {
    SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard lock(g_childMutex);
    auto it = g_children.find(p->pid);
    if (it != g_children.end() && it->second.startTime == p->startTime) {
      if (!it->second.done) {
        *lpExitCode = STILL_ACTIVE;
        return TRUE;
      }
      int st = it->second.status;
      if (auto code = TerminatedExitCode(p->pid, p->startTime)) {
        *lpExitCode = *code;
      } else if (it->second.lost) {
        SetError(ERROR_INVALID_FUNCTION);  // no exit code to give: never a made-up 0
        return FALSE;
      } else if (WIFEXITED(st))
        *lpExitCode = static_cast<DWORD>(WEXITSTATUS(st));
      else if (WIFSIGNALED(st))
        *lpExitCode = 128u + static_cast<DWORD>(WTERMSIG(st));
      else
        *lpExitCode = 0;
      return TRUE;
    }
  }
  if (HostProcessAlive(p->pid, p->startTime)) {
    *lpExitCode = STILL_ACTIVE;
    return TRUE;
  }
  // Not our child: its code is known only when this machine ended it.
  if (auto code = TerminatedExitCode(p->pid, p->startTime)) {
    *lpExitCode = *code;
    return TRUE;
  }
  SetError(ERROR_INVALID_FUNCTION);
  return FALSE;
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  auto *p = HandleAs<ProcessObject>(hHandle);
  if (!p) {
    SetError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMilliseconds);
  {
    std::unique_lock lock(g_childMutex);
    auto it = g_children.find(p->pid);
    if (it != g_children.end() && it->second.startTime == p->startTime) {
      auto done = [&] { return g_children[p->pid].done; };
      if (dwMilliseconds == INFINITE) {
        g_childCv.wait(lock, done);
        return WAIT_OBJECT_0;
      }
      return g_childCv.wait_until(lock, deadline, done) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    }
  }
  // Not our child: watch the host process until it is gone.
  while (HostProcessAlive(p->pid, p->startTime)) {
    if (dwMilliseconds != INFINITE && std::chrono::steady_clock::now() >= deadline) return WAIT_TIMEOUT;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WAIT_OBJECT_0;
}

BOOL CloseHandle(HANDLE hObject) {
  if (hObject == GetCurrentProcess()) return TRUE;
  KernelObject *object = nullptr;
  {
    std::lock_guard lock(g_handleMutex);
    auto it = g_handles.find(static_cast<KernelObject *>(hObject));
    if (it != g_handles.end()) {
      object = *it;
      g_handles.erase(it);
    }
  }
  if (!object) {
    SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete object;
  return TRUE;
}

LPSTR GetCommandLineA() {
  std::call_once(g_commandLineOnce, [] {
    if (const char *c = std::getenv("W9X_CMDLINE"); c && *c) {
      g_commandLine = c;
      return;
    }
    std::string line = QuoteArgument(OwnProgramPath());
    std::string raw;
    try {
      raw = ReadWholeFile("/proc/self/cmdline");
    } catch (const std::exception &) {
    }
    size_t pos = raw.find('\0');
    while (pos != std::string::npos && pos + 1 < raw.size()) {
      size_t end = raw.find('\0', pos + 1);
      line += ' ';
      line += QuoteArgument(raw.substr(pos + 1, end - pos - 1));
      pos = end;
    }
    g_commandLine = line;
  });
  return g_commandLine.data();
}

namespace w9x {
int SpawnHostProgram(const std::vector<std::string> &argv) {
  if (argv.empty()) return -1;
  std::vector<std::string> copy = argv;
  std::vector<char *> argvp;
  for (auto &a : copy) argvp.push_back(a.data());
  argvp.push_back(nullptr);
  posix_spawnattr_t attr;
  detail::InitChildAttributes(attr);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, copy[0].c_str(), nullptr, &attr, argvp.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return -1;
  auto info = detail::ReadHostProcess(pid);
  detail::WatchChild(pid, info ? info->startTime : 0);
  return pid;
}
}  // namespace w9x
