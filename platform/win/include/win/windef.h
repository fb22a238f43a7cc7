// Basic Windows types, handles and result codes, as 32-bit Windows programs see them.
#pragma once

#include <cstdint>

using BOOL = int32_t;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using UINT = uint32_t;
using INT = int32_t;
using CHAR = char;
using LPSTR = char *;
using LPCSTR = const char *;
using LPVOID = void *;
using LPCVOID = const void *;
using LPBYTE = BYTE *;
using LPDWORD = DWORD *;
using PLONG = LONG *;
// Pointer-sized values: handles and message parameters hold host pointers on a 64-bit host.
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using DWORD_PTR = uintptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using ATOM = WORD;

using HANDLE = void *;
using HWND = struct HWND__ *;
using HINSTANCE = struct HINSTANCE__ *;
using HMODULE = HINSTANCE;
using HKEY = struct HKEY__ *;
using HPALETTE = struct HPALETTE__ *;
using HDC = struct HDC__ *;
using FARPROC = void (*)();
using ULONG_PTR = uintptr_t;
using LPLONG = LONG *;
using LPWORD = WORD *;
using LPINT = INT *;
using LPBOOL = BOOL *;
using PHKEY = HKEY *;

// 100-nanosecond intervals since 1601-01-01 (UTC).
struct FILETIME {
  // The two halves form one 64-bit count, (high << 32) | low: high 1 and low 0 is 4294967296
  // intervals, about 429.5 seconds. Both are DWORDs, so the struct is only 4-byte aligned; combine
  // them by shifting rather than through a 64-bit pointer.
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
using PFILETIME = FILETIME *;
using LPFILETIME = FILETIME *;

// Holds a host pointer, so on a 64-bit host it takes 24 bytes with padding, not the 12 of 32-bit
// Windows.
struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES *;

#ifndef TRUE
// BOOL is a 32-bit integer and any nonzero value counts as true, so test results against FALSE,
// not for equality with TRUE.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Counts the terminating null. PROCESSENTRY32 depends on it: 36 + 260 = 296 bytes, which a
// static_assert checks.
#define MAX_PATH 260
// Going through intptr_t sets every bit at the host's pointer width. The result is not null, so a
// null check does not catch it.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#define INVALID_FILE_ATTRIBUTES (static_cast<DWORD>(0xFFFFFFFF))

// Error codes (GetLastError, registry results).
#define ERROR_SUCCESS 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_DRIVE 15L
// Fits WinExec's failure range (31 and below); ERROR_BAD_EXE_FORMAT, 193, would read as success
// there.
#define ERROR_BAD_FORMAT 11L
#define ERROR_INVALID_DATA 13L
#define ERROR_NOT_SAME_DEVICE 17L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_NOT_READY 21L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_DISK_FULL 112L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_BAD_EXE_FORMAT 193L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_MORE_DATA 234L
// Same number as STILL_ACTIVE in process.h, which is an exit code and not an error.
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_DIRECTORY 267L
#define ERROR_BADDB 1009L
#define ERROR_BADKEY 1010L
#define ERROR_CANTOPEN 1011L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L
#define ERROR_KEY_DELETED 1018L
