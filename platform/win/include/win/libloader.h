// kernel32's modules: libraries loaded by the Windows search order, opened with dlopen.
#pragma once

#include "win/windef.h"

// The Windows search order for a bare name: the program's folder, the current folder,
// the system folder, the Windows folder. ".dll" is added to a name without extension.
HMODULE LoadLibraryA(LPCSTR lpLibFileName);
BOOL FreeLibrary(HMODULE hLibModule);
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
// NULL gives the program itself.
HMODULE GetModuleHandleA(LPCSTR lpModuleName);
// NULL gives the program's own Windows path; a loaded library gives its Windows path.
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
