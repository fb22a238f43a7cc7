// Desktop settings: the wallpaper as Windows records it, the screen size, the beep.
#include <cstring>
#include <mutex>
#include <string>

#include "w9x/display.h"
#include "w9x/registry.h"
#include "machine/internal.h"
#include "w9x/machine.h"
#include "win/wingdi.h"
#include "win/winreg.h"
#include "win/winuser.h"

namespace {
// Answers questions about the desktop from the registry and the machine's screen size. A wallpaper
// is either written to the user's registry key or held in g_sessionWallpaper, which the mutex
// guards and which reading prefers over the registry. GetSystemMetrics asks for the screen size
// anew on each call, so a change of size shows at once.
constexpr const char *kDesktopKey = "Control Panel\\Desktop";
std::mutex g_wallpaperMutex;
// A wallpaper set without SPIF_UPDATEINIFILE lasts for this session only.
std::optional<std::string> g_sessionWallpaper;
}  // namespace

using namespace w9x;

BOOL SystemParametersInfoA(UINT uiAction, UINT uiParam, LPVOID pvParam, UINT fWinIni) {
  switch (uiAction) {
    case SPI_SETDESKWALLPAPER: {
      std::string path = pvParam ? static_cast<const char *>(pvParam) : "";
      if (fWinIni & SPIF_UPDATEINIFILE) {
        if (!RegWriteString(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper", path)) {
          detail::SetError(ERROR_CANTWRITE);
          return FALSE;
        }
        std::lock_guard lock(g_wallpaperMutex);
        // The session value is dropped only after the registry write worked; left in place, it
        // would hide the path just saved.
        g_sessionWallpaper.reset();
      } else {
        std::lock_guard lock(g_wallpaperMutex);
        g_sessionWallpaper = path;
      }
      return TRUE;
    }
    case SPI_GETDESKWALLPAPER: {
      if (!pvParam || uiParam == 0) {
        detail::SetError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      std::string path;
      {
        std::lock_guard lock(g_wallpaperMutex);
        if (g_sessionWallpaper) path = *g_sessionWallpaper;
      }
      if (path.empty()) path = RegReadString(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper").value_or("");
      auto *out = static_cast<char *>(pvParam);
      // One byte is kept for the terminator: with uiParam 9, a path of 20 characters is cut to 8.
      // The check for zero above keeps uiParam - 1 from wrapping round.
      size_t n = std::min<size_t>(path.size(), uiParam - 1);
      std::memcpy(out, path.data(), n);
      out[n] = '\0';
      return TRUE;
    }
    default:
      detail::SetError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}

int GetSystemMetrics(int nIndex) {
  auto d = gdi::ScreenSize();
  switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
      return d.width;
    case SM_CYSCREEN:
      return d.height;
    case SM_CYFULLSCREEN:
      // A height of 768 gives 720, while a screen of 48 lines or fewer is reported whole.
      return d.height > 48 ? d.height - 48 : d.height;  // less the caption and the task bar
    default:
      return 0;
  }
}

BOOL MessageBeep(UINT) { return TRUE; }
