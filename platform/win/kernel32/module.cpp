// Modules: libraries by the Windows search order, opened with dlopen; the program's own name.
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <map>
#include <mutex>

#include "w9x/process.h"
#include "machine/process_internal.h"
#include "machine/internal.h"
#include "win/fileapi.h"
#include "win/libloader.h"
#include "win/process.h"

namespace {

std::mutex g_moduleMutex;
// Windows paths of the libraries this process loaded, by handle (with a load count).
struct Loaded {
  std::string windows;
  int count = 0;
};
std::map<void *, Loaded> g_modules;

void *SelfHandle() {
  static void *self = ::dlopen(nullptr, RTLD_NOW);
  return self;
}

}  // namespace

using namespace w9x;
using namespace w9x::detail;

HMODULE LoadLibraryA(LPCSTR lpLibFileName) {
  if (!lpLibFileName || !*lpLibFileName) {
    SetError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  DWORD err = ERROR_MOD_NOT_FOUND;
  auto found = SearchFile(lpLibFileName, ".dll", err);
  if (!found) {
    SetError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  void *h = ::dlopen(found->host.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    SetError(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  std::lock_guard lock(g_moduleMutex);
  auto &m = g_modules[h];
  m.windows = found->windows;
  ++m.count;
  return static_cast<HMODULE>(h);
}

BOOL FreeLibrary(HMODULE hLibModule) {
  void *h = hLibModule;
  {
    std::lock_guard lock(g_moduleMutex);
    auto it = g_modules.find(h);
    if (it == g_modules.end()) {
      SetError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    if (--it->second.count == 0) g_modules.erase(it);
  }
  ::dlclose(h);
  return TRUE;
}

namespace {
// Whether the symbol's address lies in the object that handle names.
bool DefinedIn(void *handle, void *sym) {
  struct link_map *map = nullptr;
  Dl_info info{};
  if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !::dladdr(sym, &info) || !info.dli_fname)
    return false;
  return map->l_name && std::strcmp(map->l_name, info.dli_fname) == 0;
}
}  // namespace

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  void *h = hModule ? static_cast<void *>(hModule) : SelfHandle();
  if (!lpProcName) {
    SetError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  if (h != SelfHandle()) {
    std::lock_guard lock(g_moduleMutex);
    if (!g_modules.count(h)) {
      SetError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
  }
  ::dlerror();
  void *sym = ::dlsym(h, lpProcName);
  // dlsym also finds names of the module's dependencies (libc's "open"); Windows looks only
  // at the module's own exports.
  if (sym && h != SelfHandle() && !DefinedIn(h, sym)) sym = nullptr;
  if (!sym) {
    SetError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  FARPROC proc;
  static_assert(sizeof proc == sizeof sym);
  std::memcpy(&proc, &sym, sizeof proc);
  return proc;
}

HMODULE GetModuleHandleA(LPCSTR lpModuleName) {
  if (!lpModuleName) return static_cast<HMODULE>(SelfHandle());
  // A loaded library by its file name (with ".dll" added when it has none).
  std::string want = lpModuleName;
  if (want.find('.') == std::string::npos) want += ".dll";
  std::lock_guard lock(g_moduleMutex);
  for (const auto &[h, m] : g_modules) {
    std::string_view path = m.windows;
    size_t slash = path.find_last_of('\\');
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (IEquals(file, want) || IEquals(path, want)) return static_cast<HMODULE>(h);
  }
  SetError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  std::string path;
  if (!hModule || hModule == static_cast<HMODULE>(SelfHandle())) {
    RegisterCurrentProcess();
    path = OwnProgramPath();
  } else {
    std::lock_guard lock(g_moduleMutex);
    auto it = g_modules.find(hModule);
    if (it == g_modules.end()) {
      SetError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    path = it->second.windows;
  }
  if (!lpFilename || nSize == 0) {
    SetError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (path.size() >= nSize) {
    // Windows 9x: truncated, terminated, and the length copied is returned.
    std::memcpy(lpFilename, path.data(), nSize - 1);
    lpFilename[nSize - 1] = '\0';
    SetError(ERROR_INSUFFICIENT_BUFFER);
    return nSize - 1;
  }
  std::memcpy(lpFilename, path.data(), path.size() + 1);
  return static_cast<DWORD>(path.size());
}
