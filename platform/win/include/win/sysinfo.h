// kernel32's clock functions, with seams for tests that set the time.
#pragma once

#include "win/windef.h"

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;  // 0 = Sunday
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
using LPSYSTEMTIME = SYSTEMTIME *;
using PSYSTEMTIME = SYSTEMTIME *;

// Milliseconds since the process started, wrapping at 2^32.
DWORD GetTickCount();
void GetLocalTime(LPSYSTEMTIME lpSystemTime);
void GetSystemTime(LPSYSTEMTIME lpSystemTime);
// With a test clock set, Sleep advances it instead of waiting.
void Sleep(DWORD dwMilliseconds);
