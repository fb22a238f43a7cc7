// Clocks. Tests may fix the tick count and the local date; both then move only
// when the test (or Sleep) moves them.
#include "w9x/testing.h"
#include "win/sysinfo.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
// Ticks from the real clock count from this moment, set while the program's statics are
// initialised, so they begin near zero. The steady clock keeps them from jumping when the host's
// date is changed.
const Clock::time_point g_start = Clock::now();

// Guards the four variables below. Advance doesn't take it, so its callers must already hold it.
std::mutex g_mutex;
bool g_fixedTicks = false;
uint64_t g_ticks = 0;          // fixed tick count (64 bits, reported modulo 2^32)
bool g_fixedDate = false;
int64_t g_localMs = 0;         // fixed local time: ms since 1970-01-01 as if it were UTC

// Days from 1970-01-01 to a Gregorian date, negative before it. Years are counted from March,
// which puts the leap day last. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe
// 135080, and 4 * 146097 + 135080 - 719468 = 0.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of ToMs, which also works out the weekday.
SYSTEMTIME FromMs(int64_t ms) {
  // Rounds down for times before 1970 too, so rest stays within 0 to 86399999. For ms = -1, days
  // is -1 and rest 86399999: 23:59:59.999 on the day before.
  int64_t days = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
  int64_t rest = ms - days * 86400000;
  int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  SYSTEMTIME t{};
  // January and February close a year that began in March, so they belong to the next calendar
  // year.
  t.wYear = static_cast<WORD>(y + (m <= 2));
  t.wMonth = static_cast<WORD>(m);
  t.wDay = static_cast<WORD>(d);
  // Adding 11 keeps the sum positive when days % 7 is negative: day 0 gives 4 (Thursday), day -1
  // gives 3.
  t.wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  t.wHour = static_cast<WORD>(rest / 3600000);
  t.wMinute = static_cast<WORD>(rest / 60000 % 60);
  t.wSecond = static_cast<WORD>(rest / 1000 % 60);
  t.wMilliseconds = static_cast<WORD>(rest % 1000);
  return t;
}

int64_t ToMs(const SYSTEMTIME &t) {
  return DaysFromCivil(t.wYear, t.wMonth, t.wDay) * 86400000 + t.wHour * 3600000ll + t.wMinute * 60000ll +
         t.wSecond * 1000ll + t.wMilliseconds;
}

// Moves both values even if one isn't fixed. That does no harm, as a setter overwrites its value
// when it fixes it.
void Advance(uint64_t ms) {
  g_ticks += ms;
  g_localMs += static_cast<int64_t>(ms);
}

}  // namespace

DWORD GetTickCount() {
  std::lock_guard lock(g_mutex);
  if (g_fixedTicks) return static_cast<DWORD>(g_ticks);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - g_start).count();
  return static_cast<DWORD>(static_cast<uint64_t>(ms));
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime) {
  if (!lpSystemTime) return;
  {
    std::lock_guard lock(g_mutex);
    if (g_fixedDate) {
      *lpSystemTime = FromMs(g_localMs);
      return;
    }
  }
  auto now = std::chrono::system_clock::now();
  int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  // The host's offset from UTC is added before the split, so 12:00 UTC at +7200 seconds comes out
  // as 14:00.
  localtime_r(&secs, &tm);
  *lpSystemTime = FromMs((ms / 1000 + tm.tm_gmtoff) * 1000 + ms % 1000);
}

void GetSystemTime(LPSYSTEMTIME lpSystemTime) {
  if (!lpSystemTime) return;
  int64_t ms;
  {
    std::lock_guard lock(g_mutex);
    if (g_fixedDate) {
      // The fixed local time taken in the host's time zone at that moment.
      std::tm tm{};
      SYSTEMTIME l = FromMs(g_localMs);
      tm.tm_year = l.wYear - 1900;
      tm.tm_mon = l.wMonth - 1;
      tm.tm_mday = l.wDay;
      tm.tm_hour = l.wHour;
      tm.tm_min = l.wMinute;
      tm.tm_sec = l.wSecond;
      // Lets mktime work out whether summer time applies on that date.
      tm.tm_isdst = -1;
      std::time_t t = mktime(&tm);
      *lpSystemTime = FromMs(static_cast<int64_t>(t) * 1000 + l.wMilliseconds);
      return;
    }
  }
  ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
           .count();
  *lpSystemTime = FromMs(ms);
}

void Sleep(DWORD dwMilliseconds) {
  {
    std::lock_guard lock(g_mutex);
    // One fixed clock is enough to make Sleep return at once, with the time added instead of
    // waited for.
    if (g_fixedTicks || g_fixedDate) {
      Advance(dwMilliseconds);
      return;
    }
  }
  if (dwMilliseconds == 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}

namespace w9x::testing {

void SetTickCount(DWORD ticks) {
  std::lock_guard lock(g_mutex);
  g_fixedTicks = true;
  g_ticks = ticks;
}

void AdvanceTickCount(DWORD milliseconds) {
  std::lock_guard lock(g_mutex);
  // Freezes the real count first, so the ticks go on from where they were instead of restarting at
  // an old fixed value.
  if (!g_fixedTicks) {
    g_fixedTicks = true;
    g_ticks = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - g_start).count());
  }
  Advance(milliseconds);
}

void SetLocalTime(const SYSTEMTIME &localTime) {
  std::lock_guard lock(g_mutex);
  g_fixedDate = true;
  // The caller's wDayOfWeek is ignored; FromMs derives it from the date.
  g_localMs = ToMs(localTime);
}

void UseRealClock() {
  std::lock_guard lock(g_mutex);
  g_fixedTicks = false;
  g_fixedDate = false;
}

}  // namespace w9x::testing
