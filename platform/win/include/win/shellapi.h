// shell32's ShellExecuteA: machine programs, folders and addresses.
#pragma once

#include "win/windef.h"

// Results of ShellExecuteA at or below 32.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_SHARE 26
#define SE_ERR_NOASSOC 31

// "open" (or NULL) of: an http, https or mailto address, or a folder -> the desktop's opener
// (xdg-open) when there is one; a machine program -> started as WinExec starts it, with
// lpParameters. Result > 32 on success.
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                        LPCSTR lpDirectory, INT nShowCmd);
