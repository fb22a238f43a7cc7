// kernel32's path functions: current folder, full, short and long names, the Windows folders.
#include <algorithm>
#include <cstring>

#include "kernel32/reported.h"
#include "machine/internal.h"
#include "win/fileapi.h"
#include "w9x/files.h"

namespace fs = std::filesystem;
using namespace w9x::detail;
using namespace w9x::kernel32;

DWORD w9x::kernel32::Resolve(LPCSTR path, HostPath &h, WinPath *parsed) {
  if (!path) return ERROR_INVALID_PARAMETER;
  WinPath p;
  DWORD err = 0;
  if (!ParseWindowsPath(path, p, err) || !ResolveHost(p, h, err)) return err;
  if (parsed) *parsed = p;
  return ERROR_SUCCESS;
}

namespace {

// Copies text as the path functions do: the length without the zero when it fits,
// else the size needed with the zero.
DWORD PutPath(const std::string &s, LPSTR buf, DWORD size) {
  if (!buf || size <= s.size()) return static_cast<DWORD>(s.size() + 1);
  std::memcpy(buf, s.c_str(), s.size() + 1);
  return static_cast<DWORD>(s.size());
}

}  // namespace

namespace {

// Parses and finds a path that must exist.
DWORD ResolveExisting(LPCSTR path, WinPath &p, HostPath &h) {
  if (DWORD err = Resolve(path, h, &p)) return err;
  return h.exists ? ERROR_SUCCESS : Missing(h);
}

// A path function's frame: whatever goes wrong inside is a path not found.
template <class F>
bool PathCall(F body) {
  return Reported(FixedCode{ERROR_PATH_NOT_FOUND}, body);
}

}  // namespace

DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
  DWORD length = 0;
  PathCall([&]() -> DWORD {
    length = PutPath(FormatWindowsPath(CurrentDirectory()), lpBuffer, nBufferLength);
    return ERROR_SUCCESS;
  });
  return length;
}

BOOL SetCurrentDirectoryA(LPCSTR lpPathName) {
  return PathCall([&]() -> DWORD {
    WinPath p;
    HostPath h;
    if (DWORD err = ResolveExisting(lpPathName, p, h)) return err;
    std::error_code ec;
    if (!fs::is_directory(h.host, ec)) return ERROR_DIRECTORY;
    p.parts = h.longParts;
    p.trailingSeparator = false;
    SetCurrentDirectoryPath(p);
    return ERROR_SUCCESS;
  });
}

DWORD GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR *lpFilePart) {
  if (!lpFileName) {
    SetError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!*lpFileName) {
    SetError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  std::string full = w9x::FullWindowsPath(lpFileName);
  if (full.empty()) {
    SetError(ERROR_INVALID_NAME);
    return 0;
  }
  DWORD r = PutPath(full, lpBuffer, nBufferLength);
  if (lpFilePart) {
    *lpFilePart = nullptr;
    if (r < nBufferLength && full.back() != '\\') *lpFilePart = lpBuffer + full.rfind('\\') + 1;
  }
  SetError(ERROR_SUCCESS);
  return r;
}

// A name with neither drive nor root.
bool RelativeName(std::string_view s) {
  return !s.empty() && s[0] != '\\' && s[0] != '/' && !(s.size() >= 2 && s[1] == ':');
}

// The answer for a relative name, in the caller's relative form: each name converted by
// convert (given the absolute path up to it), "." and ".." kept as written. Sets the error.
DWORD RelativeAnswer(LPCSTR in, DWORD (*convert)(LPCSTR, LPSTR, DWORD), LPSTR out, DWORD cch) {
  std::string s(in);
  std::replace(s.begin(), s.end(), '/', '\\');
  std::string base = FormatWindowsPath(CurrentDirectory());
  std::string result;
  size_t pos = 0;
  while (pos <= s.size()) {
    size_t sep = s.find('\\', pos);
    if (sep == std::string::npos) sep = s.size();
    std::string c = s.substr(pos, sep - pos);
    pos = sep + 1;
    if (c.empty()) continue;
    std::string piece = c;
    if (c == "..") {
      size_t cut = base.find_last_of('\\');
      if (cut != std::string::npos && cut > 2) base.erase(cut);
      else base.erase(3);
    } else if (c != ".") {
      std::string abs = base + (base.back() == '\\' ? "" : "\\") + c;
      char buf[MAX_PATH];
      DWORD n = convert(abs.c_str(), buf, sizeof buf);
      if (n == 0 || n >= sizeof buf) return 0;
      base.assign(buf, n);
      while (base.size() > 3 && base.back() == '\\') base.pop_back();
      piece = base.substr(base.find_last_of('\\') + 1);
    }
    if (!result.empty()) result += '\\';
    result += piece;
  }
  if (!s.empty() && s.back() == '\\' && !result.empty()) result += '\\';
  SetError(ERROR_SUCCESS);
  return PutPath(result, out, cch);
}

DWORD GetShortPathNameA(LPCSTR lpszLongPath, LPSTR lpszShortPath, DWORD cchBuffer) {
  if (lpszLongPath && RelativeName(lpszLongPath)) {
    char whole[MAX_PATH];
    if (!GetShortPathNameA(w9x::FullWindowsPath(lpszLongPath).c_str(), whole, sizeof whole)) return 0;
    return RelativeAnswer(lpszLongPath, GetShortPathNameA, lpszShortPath, cchBuffer);
  }
  DWORD length = 0;
  PathCall([&]() -> DWORD {
    WinPath p;
    HostPath h;
    if (DWORD err = ResolveExisting(lpszLongPath, p, h)) return err;
    fs::path dir = h.driveRoot;
    WinPath out;
    out.drive = p.drive;
    out.trailingSeparator = p.trailingSeparator;
    for (const auto &name : h.longParts) {
      fs::path real;
      if (!FollowLinks(dir, real)) real = dir;
      std::string alias = Upper(name);
      for (const auto &[longName, a] : FolderAliases(real))
        if (longName == name) {
          alias = a;
          break;
        }
      out.parts.push_back(alias);
      dir = real / name;
    }
    length = PutPath(FormatWindowsPath(out), lpszShortPath, cchBuffer);
    return ERROR_SUCCESS;
  });
  return length;
}

DWORD GetLongPathNameA(LPCSTR lpszShortPath, LPSTR lpszLongPath, DWORD cchBuffer) {
  if (lpszShortPath && RelativeName(lpszShortPath)) {
    char whole[MAX_PATH];
    if (!GetLongPathNameA(w9x::FullWindowsPath(lpszShortPath).c_str(), whole, sizeof whole)) return 0;
    return RelativeAnswer(lpszShortPath, GetLongPathNameA, lpszLongPath, cchBuffer);
  }
  DWORD length = 0;
  PathCall([&]() -> DWORD {
    WinPath p;
    HostPath h;
    if (DWORD err = ResolveExisting(lpszShortPath, p, h)) return err;
    p.parts = h.longParts;
    length = PutPath(FormatWindowsPath(p), lpszLongPath, cchBuffer);
    return ERROR_SUCCESS;
  });
  return length;
}

UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) {
  SetError(ERROR_SUCCESS);
  return PutPath(w9x::WindowsDirectory(), lpBuffer, uSize);
}

UINT GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize) {
  SetError(ERROR_SUCCESS);
  return PutPath(w9x::SystemDirectory(), lpBuffer, uSize);
}

DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
  SetError(ERROR_SUCCESS);
  return PutPath(w9x::WindowsDirectory() + "\\TEMP\\", lpBuffer, nBufferLength);
}
