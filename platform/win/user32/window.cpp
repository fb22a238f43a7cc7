// Top-level windows known across the machine (<machine>/run/windows/<hwnd>) and one message
// queue per process: a datagram inbox that other machine processes post to, plus the messages
// already taken from it.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>

#include "w9x/machine.h"
#include "w9x/process.h"
#include "w9x/windows.h"
#include "machine/process_internal.h"
#include "machine/internal.h"
#include "win/process.h"
#include "win/sysinfo.h"
#include "win/winuser.h"

namespace w9x::detail {
namespace {

// Keeps top-level windows as small files, one per handle, that processes of the machine can look
// up, and feeds a per-process message queue from a datagram socket. Registering a window opens the
// inbox first, then writes the file and stores the window procedure in the Queue. A posted message
// finds the owner's pid in the window file, travels as one Wire datagram to that process's inbox,
// and is moved by Receive into the pending list, where peeking, getting or draining finds it. The
// Queue mutex guards inbox, pending list and procedures, and is released before a window procedure
// runs.
struct WindowEntry {
  std::uintptr_t hwnd = 0;
  pid_t pid = 0;
  std::uint64_t startTime = 0;
  pid_t thread = 0;  // the thread that registered the window
  std::string className;
  std::string title;
  std::uint64_t native = 0;  // the window system's id of the window, when it has one
};

// Creates the folder on demand, so the first caller on a new machine needs no setup. The throwing
// filesystem call is used, which is why callers wrap this in a try block or let the error pass up.
std::filesystem::path WindowDir() {
  auto dir = Machine::Current().RunDir() / "windows";
  std::filesystem::create_directories(dir);
  return dir;
}

// File: "W9XWND 1\n<pid> <start> <thread> <native>\n<class length> <title length>\n<class><title>".
std::string Serialize(const WindowEntry &w) {
  // Both texts are preceded by their lengths, so they may hold spaces or newlines. Class "Edit"
  // with title "My notes" gives the line "4 8" followed by "EditMy notes". The handle is not
  // written: it is the file's name.
  return "W9XWND 1\n" + std::to_string(w.pid) + " " + std::to_string(w.startTime) + " " +
         std::to_string(w.thread) + " " + std::to_string(w.native) + "\n" +
         std::to_string(w.className.size()) + " " + std::to_string(w.title.size()) + "\n" + w.className +
         w.title;
}

// Returns nothing for a file that cannot be read or does not have the exact layout of Serialize,
// so other files in the folder, such as the handle counter, are passed over.
std::optional<WindowEntry> ReadWindowFile(const std::filesystem::path &file, std::uintptr_t hwnd) {
  std::string data;
  try {
    data = ReadWholeFile(file);
  } catch (const std::exception &) {
    return std::nullopt;
  }
  if (!data.starts_with("W9XWND 1\n")) return std::nullopt;
  // The header "W9XWND 1" and its newline take 9 bytes.
  size_t pos = 9;
  size_t l1 = data.find('\n', pos);
  if (l1 == std::string::npos) return std::nullopt;
  size_t l2 = data.find('\n', l1 + 1);
  if (l2 == std::string::npos) return std::nullopt;
  WindowEntry w;
  w.hwnd = hwnd;
  size_t cls = 0, title = 0;
  unsigned long long start = 0, native = 0;
  int fields =
      std::sscanf(data.substr(pos, l1 - pos).c_str(), "%d %llu %d %llu", &w.pid, &start, &w.thread, &native);
  // The pid and start time are required because liveness is judged by them. The thread and the
  // native id may be absent.
  if (fields < 2) return std::nullopt;
  w.startTime = start;
  w.native = native;
  // With no thread recorded, the pid stands in: on Linux the first thread of a process has the pid
  // as its id.
  if (fields < 3) w.thread = w.pid;
  if (std::sscanf(data.substr(l1 + 1, l2 - l1 - 1).c_str(), "%zu %zu", &cls, &title) != 2) return std::nullopt;
  // The size must add up exactly, so a cut-off file is refused here and the two substr calls below
  // stay within the data.
  if (data.size() != l2 + 1 + cls + title) return std::nullopt;
  w.className = data.substr(l2 + 1, cls);
  w.title = data.substr(l2 + 1 + cls, title);
  return w;
}

// Live windows of the machine in handle order; entries of ended processes are dropped.
std::vector<WindowEntry> LiveWindows() {
  std::vector<WindowEntry> out;
  try {
    for (const auto &item : std::filesystem::directory_iterator(WindowDir())) {
      std::string name = item.path().filename().string();
      std::uintptr_t h = 0;
      auto [p, ec] = std::from_chars(name.data(), name.data() + name.size(), h);
      // The whole name has to be a decimal number. This skips ".next" and anything else that is
      // not a window file.
      if (ec != std::errc() || p != name.data() + name.size()) continue;
      auto w = ReadWindowFile(item.path(), h);
      if (!w) continue;
      // A pid can be given out again after its process ends. The start time tells the owner from a
      // later process with the same number.
      if (!HostProcessAlive(w->pid, w->startTime)) {
        std::error_code rm;
        // The error_code form does not throw, so a file that another process has just removed does
        // not end the listing.
        std::filesystem::remove(item.path(), rm);
        continue;
      }
      out.push_back(std::move(*w));
    }
  } catch (const std::exception &) {
  }
  // Directory order is arbitrary. Sorting makes FindWindowA settle on the lowest matching handle.
  std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.hwnd < b.hwnd; });
  return out;
}

// The lookup behind most calls that take a handle. A null handle, a missing file and an ended
// owner all give nothing. Unlike LiveWindows, it leaves the stale file in place.
std::optional<WindowEntry> FindEntry(HWND hwnd) {
  if (!hwnd) return std::nullopt;
  auto h = reinterpret_cast<std::uintptr_t>(hwnd);
  try {
    auto w = ReadWindowFile(WindowDir() / std::to_string(h), h);
    if (w && HostProcessAlive(w->pid, w->startTime)) return w;
  } catch (const std::exception &) {
  }
  return std::nullopt;
}

std::uint64_t OwnStartTime() {
  static pid_t cachedPid = 0;
  static std::uint64_t cached = 0;
  // The cache is tied to the pid, because a forked child inherits these statics but has its own
  // start time. An unreadable process gives 0.
  if (cachedPid != ::getpid()) {
    auto info = ReadHostProcess(::getpid());
    cached = info ? info->startTime : 0;
    cachedPid = ::getpid();
  }
  return cached;
}

// A machine-unique handle: a counter kept under a file lock.
std::uintptr_t NextHandle() {
  auto file = WindowDir() / ".next";
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) throw Error("cannot open " + file.string());
  ::flock(fd, LOCK_EX);
  char buf[32] = {};
  ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
  std::uintptr_t next = 0x10010;
  // Parsing stops at the first space, so the padding does no harm. With an empty file or no
  // digits, next keeps its starting value.
  if (n > 0) std::from_chars(buf, buf + n, next);
  // Keeps handles at or above the starting value whatever the file holds, so null is not handed
  // out. On an empty file the first call returns 65552 and stores 65556.
  if (next < 0x10010) next = 0x10010;
  // Written over in place at one width (digits, then spaces): no truncation to wait for.
  std::string after = std::to_string(next + 4);
  after.resize(24, ' ');
  // The result is kept and tested only after unlocking and closing, so a failed write neither
  // leaks the descriptor nor leaves the lock held.
  bool ok = ::pwrite(fd, after.data(), after.size(), 0) == static_cast<ssize_t>(after.size());
  ::flock(fd, LOCK_UN);
  ::close(fd);
  if (!ok) throw Error("cannot write " + file.string());
  return next;
}

// ---- the inbox ----

struct Wire {
  // Fixed-width fields make the datagram 32 bytes with no padding, the same for 32-bit and 64-bit
  // processes. Receive compares the byte count with this size, so all processes of a machine must
  // agree on the layout.
  std::uint64_t hwnd;
  std::uint32_t message;
  std::uint32_t time;
  std::uint64_t wParam;
  std::int64_t lParam;
};

std::string InboxName(const std::filesystem::path &root, pid_t pid) {
  // Abstract socket names: no file to clean up, no length limit from the machine's folder.
  static std::mutex cacheMutex;
  // The cache saves resolving the path for every message. It is keyed by the path as given, so two
  // spellings take two entries that hold the same hash.
  static std::map<std::string, std::uint64_t> cache;  // machine root -> hash of its real path
  std::uint64_t h = 0;
  {
    std::lock_guard lock(cacheMutex);
    auto it = cache.find(root.string());
    if (it != cache.end()) {
      h = it->second;
    } else {
      std::error_code ec;
      auto canon = std::filesystem::weakly_canonical(root, ec);
      // Sender and receiver must arrive at the same name, so the resolved path is hashed. The path
      // as given is used when resolving fails.
      std::string key = (ec ? root : canon).string();
      h = 1469598103934665603ull;
      for (unsigned char c : key) {
        h ^= c;
        h *= 1099511628211ull;
      }
      cache.emplace(root.string(), h);
    }
  }
  char name[64];
  std::snprintf(name, sizeof name, "w9x-inbox/%016llx/%d", static_cast<unsigned long long>(h), pid);
  return name;
}

// The leading zero byte marks an abstract name. Such names are not zero-terminated: the length
// decides where they end, so len counts just the bytes used. Passing the full structure size would
// make the trailing zeros part of the name.
sockaddr_un InboxAddress(const std::string &name, socklen_t &len) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  addr.sun_path[0] = '\0';
  std::memcpy(addr.sun_path + 1, name.data(), std::min(name.size(), sizeof addr.sun_path - 1));
  len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return addr;
}

// The pid tells which process the contents belong to. After a fork it differs from getpid(), and
// the inherited entries must not be used until EnsureInbox has cleared them.
struct Queue {
  std::mutex mutex;
  pid_t pid = 0;
  int fd = -1;
  std::string name;  // the inbox's name: the machine and the pid
  std::deque<MSG> pending;
  std::map<std::uintptr_t, WNDPROC> procs;  // this process's windows
};

Queue &TheQueue() {
  static Queue q;
  return q;
}

// Opens the inbox of this process (again after a fork, or when the process changed machines).
// Caller holds the queue lock.
int EnsureInbox(Queue &q) {
  std::string name;
  try {
    name = InboxName(Machine::Current().Root(), ::getpid());
  } catch (const std::exception &) {
    return -1;
  }
  // Usual case: same process, same machine, inbox already open.
  if (q.pid == ::getpid() && q.fd >= 0 && q.name == name) return q.fd;
  if (q.pid != ::getpid()) {
    // After a fork the parent's inbox is not ours.
    if (q.fd >= 0) ::close(q.fd);
    q.fd = -1;
    // Inherited messages and procedures belong to the parent's windows. When just the machine
    // changed they are kept.
    q.pending.clear();
    q.procs.clear();
    q.pid = ::getpid();
  }
  int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
  socklen_t len = 0;
  sockaddr_un addr = InboxAddress(name, len);
  if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), len) != 0) {
    ::close(fd);
    // The old descriptor is touched only after bind has succeeded, so a failed change of machine
    // leaves the previous inbox in place.
    return -1;
  }
  if (q.fd >= 0 && q.pid == ::getpid()) {
    // Keep the descriptor's number, so that a watcher of MessageQueueFd() stays valid.
    if (::dup3(fd, q.fd, O_CLOEXEC) >= 0) {
      ::close(fd);
      fd = q.fd;
    } else {
      ::close(q.fd);
    }
  }
  q.fd = fd;
  q.name = name;
  return fd;
}

// Moves what waits in the inbox into the pending list. Only messages from our own user count.
void Receive(Queue &q) {
  // Empties the socket completely, so that a later poll wakes for new datagrams and not for ones
  // already seen. Caller holds the queue lock.
  if (EnsureInbox(q) < 0) return;
  while (true) {
    Wire w{};
    iovec iov{&w, sizeof w};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    msghdr mh{};
    mh.msg_iov = &iov;
    mh.msg_iovlen = 1;
    mh.msg_control = control;
    mh.msg_controllen = sizeof control;
    ssize_t n = ::recvmsg(q.fd, &mh, MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Usually the inbox is simply empty here. Other receive errors end the loop as well, and
      // what was already moved stays in the list.
      break;
    }
    // Stays false when no credentials came along. Such a datagram is dropped like one from another
    // user.
    bool trusted = false;
    for (cmsghdr *c = CMSG_FIRSTHDR(&mh); c; c = CMSG_NXTHDR(&mh, c)) {
      if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS) {
        ucred cred{};
        std::memcpy(&cred, CMSG_DATA(c), sizeof cred);
        trusted = cred.uid == ::getuid();
      }
    }
    if (!trusted || n != static_cast<ssize_t>(sizeof w)) continue;
    // The message is rebuilt from zero, so MSG fields that Wire does not carry stay zero.
    MSG m{};
    m.hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(w.hwnd));
    m.message = w.message;
    m.wParam = static_cast<WPARAM>(w.wParam);
    m.lParam = static_cast<LPARAM>(w.lParam);
    m.time = w.time;
    q.pending.push_back(m);
  }
}

// Uses a fresh unbound socket for one datagram. A full inbox or a process that has none makes this
// fail at once instead of waiting, and the caller sees false.
bool Send(pid_t pid, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  socklen_t len = 0;
  std::string name;
  try {
    name = InboxName(Machine::Current().Root(), pid);
  } catch (const std::exception &) {
    ::close(fd);
    return false;
  }
  // The name is built from the sender's own machine root, so a message reaches processes of the
  // same machine.
  sockaddr_un addr = InboxAddress(name, len);
  Wire w{reinterpret_cast<std::uintptr_t>(hwnd), msg, GetTickCount(), static_cast<std::uint64_t>(wParam),
         static_cast<std::int64_t>(lParam)};
  ssize_t n;
  do {
    n = ::sendto(fd, &w, sizeof w, MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&addr), len);
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  return n == static_cast<ssize_t>(sizeof w);
}

bool Matches(const MSG &m, HWND hwnd, UINT lo, UINT hi) {
  // WM_QUIT passes every filter, otherwise a loop that asks for one window or a narrow range would
  // never end.
  if (m.message == WM_QUIT) return true;
  if (hwnd && m.hwnd != hwnd) return false;
  // Both bounds zero means no range. Otherwise both ends are included.
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
}

// Guards the class table. It is not recursive, so it must be released before a window procedure
// runs, which may register classes itself.
std::mutex g_classMutex;
std::map<std::string, WNDPROC> g_classes;  // folded class name -> procedure

}  // namespace

void ForgetWindowsOf(pid_t pid) {
  try {
    for (const auto &item : std::filesystem::directory_iterator(WindowDir())) {
      // The handle does not matter here, so 0 is passed. The counter file fails to parse and is
      // left alone.
      auto w = ReadWindowFile(item.path(), 0);
      if (w && w->pid == pid) {
        std::error_code ec;
        std::filesystem::remove(item.path(), ec);
      }
    }
  } catch (const std::exception &) {
  }
}

}  // namespace w9x::detail

namespace w9x {

using namespace detail;

HWND RegisterTopLevelWindow(std::string_view className, std::string_view title, WNDPROC proc) {
  RegisterCurrentProcess();
  try {
    Queue &q = TheQueue();
    std::lock_guard lock(q.mutex);
    // The inbox must exist before the file appears, as others may post as soon as they see it.
    // After a fork this call also clears the procedures, so it has to come before the new one is
    // stored.
    if (EnsureInbox(q) < 0) return nullptr;
    WindowEntry w;
    w.hwnd = NextHandle();
    w.pid = ::getpid();
    w.startTime = OwnStartTime();
    w.thread = static_cast<pid_t>(::gettid());
    w.className = std::string(className);
    w.title = std::string(title);
    AtomicReplace(WindowDir() / std::to_string(w.hwnd), Serialize(w), false);
    // Stored after the file is written: if that throws, no procedure is left behind for a window
    // nobody can find.
    q.procs[w.hwnd] = proc;
    return reinterpret_cast<HWND>(w.hwnd);
  } catch (const std::exception &) {
    return nullptr;
  }
}

bool UnregisterTopLevelWindow(HWND hwnd) {
  Queue &q = TheQueue();
  std::lock_guard lock(q.mutex);
  auto h = reinterpret_cast<std::uintptr_t>(hwnd);
  // Only the registering process may do this. The pid test rejects handles a forked child merely
  // inherited.
  if (q.pid != ::getpid() || !q.procs.count(h)) return false;
  q.procs.erase(h);
  try {
    std::filesystem::remove(WindowDir() / std::to_string(h));
  } catch (const std::exception &) {
  }
  return true;
}

bool SetTopLevelWindowTitle(HWND hwnd, std::string_view title) {
  auto w = FindEntry(hwnd);
  if (!w || w->pid != ::getpid()) return false;
  // The whole record is read, one field changed and the file replaced, so the thread and native id
  // survive a title change.
  w->title = std::string(title);
  try {
    AtomicReplace(WindowDir() / std::to_string(w->hwnd), Serialize(*w), false);
  } catch (const std::exception &) {
    return false;
  }
  return true;
}

bool SetNativeWindowId(HWND hwnd, std::uint64_t id) {
  auto w = FindEntry(hwnd);
  if (!w || w->pid != ::getpid()) return false;
  // Same read, change and replace as for the title.
  w->native = id;
  try {
    AtomicReplace(WindowDir() / std::to_string(w->hwnd), Serialize(*w), false);
  } catch (const std::exception &) {
    return false;
  }
  return true;
}

std::uint64_t NativeWindowId(HWND hwnd) {
  auto w = FindEntry(hwnd);
  // The result 0 means either no such window or a window without a native id.
  return w ? w->native : 0;
}

int MessageQueueFd() {
  Queue &q = TheQueue();
  std::lock_guard lock(q.mutex);
  return EnsureInbox(q);
}

int DrainMessages(const std::function<void(const MSG &)> &handler) {
  std::deque<MSG> taken;
  {
    Queue &q = TheQueue();
    std::lock_guard lock(q.mutex);
    Receive(q);
    // The list is taken whole and the lock released before the handlers run, so a handler may post
    // or peek. Messages that arrive meanwhile wait for the next call.
    taken.swap(q.pending);
  }
  for (const auto &m : taken) handler(m);
  return static_cast<int>(taken.size());
}

}  // namespace w9x

using namespace w9x;
using namespace w9x::detail;

ATOM RegisterClassA(const WNDCLASSA *lpWndClass) {
  if (!lpWndClass || !lpWndClass->lpszClassName || !*lpWndClass->lpszClassName) {
    SetError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard lock(g_classMutex);
  std::string key = Fold(lpWndClass->lpszClassName);
  if (g_classes.count(key)) {
    SetError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  g_classes[key] = lpWndClass->lpfnWndProc;
  // The number follows from the count of classes: the first one gets 0xC001. It is not stored, and
  // windows are created by class name.
  return static_cast<ATOM>(0xC000 + g_classes.size());
}

HWND CreateWindowExA(DWORD, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD, int, int, int, int, HWND,
                     HMENU, HINSTANCE, LPVOID) {
  if (!lpClassName) {
    SetError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  WNDPROC proc = nullptr;
  {
    std::lock_guard lock(g_classMutex);
    auto it = g_classes.find(Fold(lpClassName));
    if (it == g_classes.end()) {
      SetError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    // The procedure is copied and the lock dropped, because WM_CREATE below runs program code.
    proc = it->second;
  }
  HWND h = RegisterTopLevelWindow(lpClassName, lpWindowName ? lpWindowName : "", proc);
  if (!h) {
    SetError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // WM_CREATE is a direct call, not a queued message, so it has run before the handle is returned.
  if (proc) proc(h, WM_CREATE, 0, 0);
  return h;
}

BOOL DestroyWindow(HWND hWnd) {
  WNDPROC proc = nullptr;
  {
    Queue &q = TheQueue();
    std::lock_guard lock(q.mutex);
    auto it = q.procs.find(reinterpret_cast<std::uintptr_t>(hWnd));
    // Checks the process as well as the handle, so one process cannot destroy another's window.
    if (q.pid != ::getpid() || it == q.procs.end()) {
      SetError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    proc = it->second;
  }
  // The window is still registered during WM_DESTROY, so its procedure can still use the handle.
  // The queue lock is free by then.
  if (proc) proc(hWnd, WM_DESTROY, 0, 0);
  return UnregisterTopLevelWindow(hWnd) ? TRUE : FALSE;
}

LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM, LPARAM) {
  // Closing destroys the window unless its procedure handles WM_CLOSE itself.
  if (Msg == WM_CLOSE) DestroyWindow(hWnd);
  return 0;
}

HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) {
  RegisterCurrentProcess();
  for (const auto &w : LiveWindows()) {
    // A null class or title matches everything. With both null the lowest live handle is returned.
    if (lpClassName && !IEquals(w.className, lpClassName)) continue;
    if (lpWindowName && !IEquals(w.title, lpWindowName)) continue;
    return reinterpret_cast<HWND>(w.hwnd);
  }
  return nullptr;
}

BOOL IsWindow(HWND hWnd) { return FindEntry(hWnd) ? TRUE : FALSE; }

int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
  auto w = FindEntry(hWnd);
  if (!w) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    if (lpString && nMaxCount > 0) *lpString = '\0';
    return 0;
  }
  if (!lpString || nMaxCount <= 0) return 0;
  // One byte is reserved for the terminator. The title "Notepad" with room for 5 gives "Note" and
  // returns 4.
  size_t n = std::min(w->title.size(), static_cast<size_t>(nMaxCount - 1));
  std::memcpy(lpString, w->title.data(), n);
  lpString[n] = '\0';
  return static_cast<int>(n);
}

int GetWindowTextLengthA(HWND hWnd) {
  auto w = FindEntry(hWnd);
  return w ? static_cast<int>(w->title.size()) : 0;
}

BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString) {
  if (!SetTopLevelWindowTitle(hWnd, lpString ? lpString : "")) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return TRUE;
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
  auto w = FindEntry(hWnd);
  if (!w) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (lpdwProcessId) *lpdwProcessId = static_cast<DWORD>(w->pid);
  return static_cast<DWORD>(w->thread);
}

BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  pid_t target = ::getpid();
  if (hWnd) {
    auto w = FindEntry(hWnd);
    if (!w) {
      SetError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    target = w->pid;
  }
  // Another process opened its inbox when it registered the window. Our own may not exist yet, for
  // instance when a null handle is posted to before any window is made.
  if (target == ::getpid()) {
    // Through our own inbox too, so that a watcher of MessageQueueFd() wakes up.
    Queue &q = TheQueue();
    std::lock_guard lock(q.mutex);
    if (EnsureInbox(q) < 0) {
      SetError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
  }
  if (!Send(target, hWnd, Msg, wParam, lParam)) {
    SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

void PostQuitMessage(int nExitCode) { PostMessageA(nullptr, WM_QUIT, static_cast<WPARAM>(nExitCode), 0); }

BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  if (!lpMsg) return FALSE;
  Queue &q = TheQueue();
  std::lock_guard lock(q.mutex);
  Receive(q);
  for (auto it = q.pending.begin(); it != q.pending.end(); ++it) {
    if (!Matches(*it, hWnd, wMsgFilterMin, wMsgFilterMax)) continue;
    *lpMsg = *it;
    // erase invalidates the iterator, which is fine because the function returns right after.
    // Without PM_REMOVE the message stays for the next call.
    if (wRemoveMsg & PM_REMOVE) q.pending.erase(it);
    return TRUE;
  }
  return FALSE;
}

BOOL GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  if (!lpMsg) {
    SetError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  while (true) {
    // Peeking has moved everything out of the socket, so messages that do not match wait in the
    // list and cannot make poll return again and again.
    if (PeekMessageA(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, PM_REMOVE))
      return lpMsg->message == WM_QUIT ? FALSE : TRUE;
    int fd = MessageQueueFd();
    if (fd < 0) {
      SetError(ERROR_ACCESS_DENIED);
      return -1;
    }
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, -1);
  }
}

BOOL TranslateMessage(const MSG *) { return FALSE; }

LRESULT DispatchMessageA(const MSG *lpMsg) {
  // Messages without a window, such as WM_QUIT, have no procedure to go to.
  if (!lpMsg || !lpMsg->hwnd) return 0;
  WNDPROC proc = nullptr;
  {
    Queue &q = TheQueue();
    std::lock_guard lock(q.mutex);
    auto it = q.procs.find(reinterpret_cast<std::uintptr_t>(lpMsg->hwnd));
    // A window destroyed after the message was queued is no longer found, and the result is then
    // 0.
    if (it != q.procs.end()) proc = it->second;
  }
  return proc ? proc(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam) : 0;
}
