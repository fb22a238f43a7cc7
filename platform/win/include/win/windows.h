// Everything the layer offers, as <windows.h> would. Each header stands for one Windows module's share.
#pragma once

#include "win/windef.h"
#if __has_include("win/machine.h")
#include "win/machine.h"
#endif
#if __has_include("win/fileapi.h")
#include "win/fileapi.h"
#endif
#if __has_include("win/profile.h")
#include "win/profile.h"
#endif
#if __has_include("win/winreg.h")
#include "win/winreg.h"
#endif
#if __has_include("win/sysinfo.h")
#include "win/sysinfo.h"
#endif
#if __has_include("win/process.h")
#include "win/process.h"
#endif
#if __has_include("win/tlhelp32.h")
#include "win/tlhelp32.h"
#endif
#if __has_include("win/libloader.h")
#include "win/libloader.h"
#endif
#if __has_include("win/winuser.h")
#include "win/winuser.h"
#endif
#if __has_include("win/wingdi.h")
#include "win/wingdi.h"
#endif
#if __has_include("win/mmsystem.h")
#include "win/mmsystem.h"
#endif
