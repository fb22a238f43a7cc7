// ShellExecuteA: addresses and folders go to the desktop's opener, programs start as WinExec does.
#include <cstdlib>
#include <mutex>
#include <string>

#include "w9x/files.h"
#include "w9x/process.h"
#include "w9x/testing.h"
#include "machine/process_internal.h"
#include "machine/internal.h"
#include "win/fileapi.h"
#include "win/process.h"
#include "win/shellapi.h"
#include "win/winuser.h"

namespace {
// Decides how a request to open something reaches the host. ShellExecuteA takes lpFile first as a
// web or mail address, then as an existing folder, and last as a program. Addresses and folders go
// to the opener that DesktopOpener picks, started with SpawnHostProgram, while programs go to
// WinExec as one command line. Results come back as small numbers cast to HINSTANCE, where a value
// above 32 means success. The mutex guards the test override that replaces the search for
// xdg-open.
std::mutex g_openerMutex;
std::string g_testOpener;

HINSTANCE Result(UINT code) { return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(code)); }

bool IsAddress(std::string_view s) {
  auto starts = [&](std::string_view p) { return s.size() > p.size() && w9x::detail::IEquals(s.substr(0, p.size()), p); };
  return starts("http://") || starts("https://") || starts("mailto:");
}

// Addresses go out as they are, but never with control characters that a terminal or a
// handler could read as more than one address.
bool CleanAddress(std::string_view s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}
}  // namespace

namespace w9x::detail {
std::filesystem::path DesktopOpener() {
  {
    std::lock_guard lock(g_openerMutex);
    if (!g_testOpener.empty()) return g_testOpener;
  }
  return FindOnHostPath("xdg-open");
}
}  // namespace w9x::detail

namespace w9x::testing {
void SetDesktopOpener(const char *hostProgram) {
  std::lock_guard lock(g_openerMutex);
  // Null becomes the empty string, which DesktopOpener reads as no override.
  g_testOpener = hostProgram ? hostProgram : "";
}
}  // namespace w9x::testing

using namespace w9x;
using namespace w9x::detail;

HINSTANCE ShellExecuteA(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                        INT nShowCmd) {
  if (!lpFile || !*lpFile) return Result(SE_ERR_FNF);
  // A null or empty verb counts as "open"; other verbs are refused before the file is looked at.
  if (lpOperation && *lpOperation && !IEquals(lpOperation, "open") && !IEquals(lpOperation, "explore"))
    return Result(SE_ERR_NOASSOC);
  std::string file = lpFile;
  if (IsAddress(file)) {
    if (!CleanAddress(file)) return Result(SE_ERR_FNF);
    auto opener = DesktopOpener();
    if (opener.empty()) return Result(SE_ERR_NOASSOC);
    return Result(SpawnHostProgram({opener.string(), file}) < 0 ? SE_ERR_NOASSOC : 33);
  }
  std::string saved;
  if (lpDirectory && *lpDirectory) {
    char buf[MAX_PATH * 4];
    // When the buffer is too small the call returns the size it needs, so only 0 < n < sizeof buf
    // means buf holds the folder.
    DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
    if (n > 0 && n < sizeof buf) saved.assign(buf, n);
    if (!SetCurrentDirectoryA(lpDirectory)) return Result(SE_ERR_PNF);
  }
  auto restore = [&] {
    if (!saved.empty()) SetCurrentDirectoryA(saved.c_str());
  };
  std::optional<std::filesystem::path> host;
  try {
    // A name that cannot be mapped leaves host empty and still gets its chance as a program below.
    host = ToHost(file, true);
  } catch (const std::exception &) {
  }
  std::error_code ec;
  if (host && std::filesystem::is_directory(*host, ec)) {
    restore();
    auto opener = DesktopOpener();
    if (opener.empty()) return Result(SE_ERR_NOASSOC);
    return Result(SpawnHostProgram({opener.string(), host->string()}) < 0 ? SE_ERR_NOASSOC : 33);
  }
  // A program: the file, then the parameters, as one command line.
  DWORD err = 0;
  auto program = FindProgram(file, err);
  if (!program) {
    restore();
    return Result(err == ERROR_PATH_NOT_FOUND ? SE_ERR_PNF : SE_ERR_FNF);
  }
  // Only the program is quoted; the parameters follow as raw text, so they can hold several
  // arguments.
  std::string line = QuoteArgument(*program);
  if (lpParameters && *lpParameters) line += std::string(" ") + lpParameters;
  UINT rc = WinExec(line.c_str(), static_cast<UINT>(nShowCmd));
  // The folder goes back only after WinExec, so that the program starts in lpDirectory.
  restore();
  if (rc == ERROR_BAD_FORMAT) return Result(SE_ERR_NOASSOC);
  return Result(rc);
}
