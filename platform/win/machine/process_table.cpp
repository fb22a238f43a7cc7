// The machine's process table (<machine>/run/processes/<pid>) and the Tool Help snapshot over it.
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

#include "w9x/files.h"
#include "w9x/machine.h"
#include "w9x/process.h"
#include "machine/process_internal.h"
#include "machine/internal.h"
#include "win/fileapi.h"
#include "win/process.h"
#include "win/tlhelp32.h"

namespace w9x::detail {
namespace {

std::filesystem::path TableDir() {
  auto dir = Machine::Current().RunDir() / "processes";
  std::filesystem::create_directories(dir);
  return dir;
}

std::filesystem::path ExitedDir() {
  auto dir = Machine::Current().RunDir() / "exited";
  std::filesystem::create_directories(dir);
  return dir;
}

std::string ExitedName(pid_t pid, std::uint64_t startTime) {
  return std::to_string(pid) + "-" + std::to_string(startTime);
}

struct Entry {
  std::uint64_t startTime = 0;
  std::string program;
};

std::optional<Entry> ReadEntry(const std::filesystem::path &file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string start, program;
  if (!std::getline(in, start) || !std::getline(in, program)) return std::nullopt;
  Entry e;
  auto [p, ec] = std::from_chars(start.data(), start.data() + start.size(), e.startTime);
  if (ec != std::errc() || p != start.data() + start.size()) return std::nullopt;
  e.program = program;
  return e;
}

std::mutex g_registerMutex;
pid_t g_registeredPid = 0;

int PidfdOpen(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  errno = ENOSYS;
  return -1;
#endif
}

int PidfdKill(int pidfd, int sig) {
#ifdef SYS_pidfd_send_signal
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0));
#else
  errno = ENOSYS;
  return -1;
#endif
}

class SnapshotObject : public KernelObject {
 public:
  std::vector<PROCESSENTRY32> entries;
  size_t next = 0;
};

}  // namespace

std::optional<HostProcessInfo> ReadHostProcess(pid_t pid) {
  std::string text;
  try {
    text = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
  } catch (const std::exception &) {
    return std::nullopt;
  }
  // The name in parentheses may hold blanks and parentheses: fields start after the last ')'.
  size_t close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::vector<std::string_view> fields;
  std::string_view rest(text);
  rest.remove_prefix(close + 1);
  while (!rest.empty()) {
    size_t b = rest.find_first_not_of(' ');
    if (b == std::string_view::npos) break;
    rest.remove_prefix(b);
    size_t e = rest.find(' ');
    fields.push_back(rest.substr(0, e));
    if (e == std::string_view::npos) break;
    rest.remove_prefix(e);
  }
  // fields[0] is field 3 (state); ppid is 4, num_threads 20, starttime 22.
  if (fields.size() < 20) return std::nullopt;
  HostProcessInfo info;
  info.state = fields[0].empty() ? '?' : fields[0][0];
  auto num = [](std::string_view s, auto &out) { std::from_chars(s.data(), s.data() + s.size(), out); };
  num(fields[1], info.parent);
  num(fields[17], info.threads);
  num(fields[19], info.startTime);
  return info;
}

bool HostProcessAlive(pid_t pid, std::uint64_t startTime) {
  auto info = ReadHostProcess(pid);
  return info && info->startTime == startTime && info->state != 'Z' && info->state != 'X';
}

// Exit codes of terminated processes are kept for a while for their parents, then dropped.
static void PruneExited() {
  try {
    auto now = std::filesystem::file_time_type::clock::now();
    for (const auto &item : std::filesystem::directory_iterator(ExitedDir())) {
      std::error_code ec;
      auto age = now - std::filesystem::last_write_time(item.path(), ec);
      if (!ec && age > std::chrono::hours(1)) std::filesystem::remove(item.path(), ec);
    }
  } catch (const std::exception &) {
  }
}

void RecordProcess(pid_t pid, const std::string &winProgram) {
  PruneExited();
  try {
    auto info = ReadHostProcess(pid);
    if (!info) return;
    AtomicReplace(TableDir() / std::to_string(pid), std::to_string(info->startTime) + "\n" + winProgram + "\n");
  } catch (const std::exception &) {
    // A table that cannot be written leaves the process unlisted; starting it still worked.
  }
}

bool KillMachineProcess(pid_t pid, std::uint64_t startTime, DWORD exitCode) {
  // Hold the process through a pidfd while checking its start time, so a reused pid is never hit.
  int fd = PidfdOpen(pid);
  bool ok = false;
  if (HostProcessAlive(pid, startTime)) {
    try {
      AtomicReplace(ExitedDir() / ExitedName(pid, startTime), std::to_string(exitCode) + "\n");
    } catch (const std::exception &) {
    }
    if (fd >= 0)
      ok = PidfdKill(fd, SIGKILL) == 0;
    else
      ok = ::kill(pid, SIGKILL) == 0;
  }
  if (fd >= 0) ::close(fd);
  if (ok) {
    try {
      auto file = TableDir() / std::to_string(pid);
      auto e = ReadEntry(file);
      if (e && e->startTime == startTime) std::filesystem::remove(file);
    } catch (const std::exception &) {
    }
    ForgetWindowsOf(pid);
  }
  return ok;
}

std::optional<DWORD> TerminatedExitCode(pid_t pid, std::uint64_t startTime) {
  try {
    std::ifstream in(ExitedDir() / ExitedName(pid, startTime));
    DWORD code = 0;
    if (in >> code) return code;
  } catch (const std::exception &) {
  }
  return std::nullopt;
}

}  // namespace w9x::detail

namespace w9x {

std::vector<ProcessRecord> MachineProcesses() {
  std::vector<ProcessRecord> out;
  try {
    auto dir = detail::TableDir();
    for (const auto &item : std::filesystem::directory_iterator(dir)) {
      std::string name = item.path().filename().string();
      pid_t pid = 0;
      auto [p, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
      if (ec != std::errc() || p != name.data() + name.size() || pid <= 0) continue;
      auto e = detail::ReadEntry(item.path());
      if (!e) continue;
      auto info = detail::ReadHostProcess(pid);
      if (!info || info->startTime != e->startTime || info->state == 'Z' || info->state == 'X') {
        std::error_code rmEc;
        std::filesystem::remove(item.path(), rmEc);
        continue;
      }
      ProcessRecord r;
      r.pid = static_cast<DWORD>(pid);
      r.parentPid = static_cast<DWORD>(info->parent);
      r.threads = static_cast<DWORD>(info->threads);
      r.startTime = e->startTime;
      r.program = e->program;
      out.push_back(std::move(r));
    }
  } catch (const std::exception &) {
    return out;
  }
  std::sort(out.begin(), out.end(), [](const ProcessRecord &a, const ProcessRecord &b) {
    return a.startTime != b.startTime ? a.startTime < b.startTime : a.pid < b.pid;
  });
  return out;
}

void RegisterCurrentProcess() {
  std::lock_guard lock(detail::g_registerMutex);
  pid_t self = ::getpid();
  if (detail::g_registeredPid == self) return;
  detail::g_registeredPid = self;
  bool named = false;
  if (const char *p = std::getenv("W9X_PROGRAM"); p && *p) named = true;
  std::string program;
  if (named) {
    program = std::getenv("W9X_PROGRAM");
  } else {
    try {
      std::error_code ec;
      auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
      if (!ec) program = ToWindows(exe);
    } catch (const std::exception &) {
    }
  }
  if (!program.empty()) detail::RecordProcess(self, program);
}

}  // namespace w9x

using namespace w9x;
using namespace w9x::detail;

HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD) {
  RegisterCurrentProcess();
  auto *snap = new SnapshotObject;
  if (dwFlags & TH32CS_SNAPPROCESS) {
    for (const auto &r : MachineProcesses()) {
      PROCESSENTRY32 e;
      std::memset(&e, 0, sizeof e);
      e.dwSize = sizeof e;
      e.th32ProcessID = r.pid;
      e.cntThreads = r.threads;
      e.th32ParentProcessID = r.parentPid;
      e.pcPriClassBase = 8;
      size_t n = std::min(r.program.size(), sizeof e.szExeFile - 1);
      std::memcpy(e.szExeFile, r.program.data(), n);
      snap->entries.push_back(e);
    }
  }
  return NewHandle(snap);
}

static BOOL CopyEntry(HANDLE hSnapshot, LPPROCESSENTRY32 lppe, bool first) {
  auto *snap = HandleAs<SnapshotObject>(hSnapshot);
  if (!snap) {
    SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!lppe || lppe->dwSize < sizeof(PROCESSENTRY32)) {
    SetError(ERROR_BAD_LENGTH);
    return FALSE;
  }
  if (first) snap->next = 0;
  if (snap->next >= snap->entries.size()) {
    SetError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  DWORD size = lppe->dwSize;
  *lppe = snap->entries[snap->next++];
  lppe->dwSize = size;
  return TRUE;
}

BOOL Process32First(HANDLE hSnapshot, LPPROCESSENTRY32 lppe) { return CopyEntry(hSnapshot, lppe, true); }
BOOL Process32Next(HANDLE hSnapshot, LPPROCESSENTRY32 lppe) { return CopyEntry(hSnapshot, lppe, false); }
