// Everything the layer offers, as <windows.h> would. Each header stands for one Windows module's share.
#pragma once

#include "win/windef.h"
#include "win/fileapi.h"
#include "win/profile.h"
#include "win/winreg.h"
#include "win/sysinfo.h"
#include "win/process.h"
#include "win/tlhelp32.h"
#include "win/libloader.h"
#include "win/winuser.h"
#include "win/wingdi.h"
#include "win/mmsystem.h"
#include "win/shellapi.h"
