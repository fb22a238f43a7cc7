/*
 * Checks the tick count, local date and system time, exactly on a clock the tests set and loosely
 * on the real one. The set clock outlives a single test, so the shared fixture restores the real
 * clock after each. The date cases use a fixture derived from it and so get the same cleanup.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "w9x/testing.h"
#include "win/sysinfo.h"

namespace {

class ClockTest : public ::testing::Test {
 protected:
  void TearDown() override { w9x::testing::UseRealClock(); }
};

TEST_F(ClockTest, FixedTickCountMovesOnlyWhenTold) {
  w9x::testing::SetTickCount(1000);
  EXPECT_EQ(GetTickCount(), 1000u);
  EXPECT_EQ(GetTickCount(), 1000u);
  w9x::testing::AdvanceTickCount(250);
  EXPECT_EQ(GetTickCount(), 1250u);
  Sleep(100);  // returns at once on a test clock
  EXPECT_EQ(GetTickCount(), 1350u);
}

TEST_F(ClockTest, TickCountWrapsAt32Bits) {
  w9x::testing::SetTickCount(0xFFFFFFF0u);
  // 0xFFFFFFF0 + 0x20 is 0x100000010, whose low 32 bits are 0x10.
  w9x::testing::AdvanceTickCount(0x20);
  EXPECT_EQ(GetTickCount(), 0x10u);
}

TEST_F(ClockTest, RealTickCountDoesNotGoBack) {
  DWORD a = GetTickCount();
  DWORD b = GetTickCount();
  // Equal values pass, since both calls can fall within one tick.
  EXPECT_LE(a, b);
}

struct DateCase {
  WORD y, m, d, h, min;
  DWORD advanceMs;
  WORD ey, em, ed, eh, emin, dow;
};

// GoogleTest finds this by argument-dependent lookup and shows a failing case as a date instead of
// raw bytes.
void PrintTo(const DateCase &c, std::ostream *os) {
  char text[48];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u + %lu ms", unsigned{c.y}, unsigned{c.m}, unsigned{c.d},
                unsigned{c.h}, unsigned{c.min}, static_cast<unsigned long>(c.advanceMs));
  *os << text;
}

class DateTest : public ClockTest, public ::testing::WithParamInterface<DateCase> {};

TEST_P(DateTest, FixedLocalDateAdvances) {
  const DateCase &c = GetParam();
  SYSTEMTIME t{};
  t.wYear = c.y;
  t.wMonth = c.m;
  t.wDay = c.d;
  t.wHour = c.h;
  t.wMinute = c.min;
  // Only the case ending on 2000-01-01 expects 6, so the others fail if this value is passed
  // through.
  t.wDayOfWeek = 6;  // ignored: computed from the date
  w9x::testing::SetLocalTime(t);
  w9x::testing::AdvanceTickCount(c.advanceMs);
  SYSTEMTIME now{};
  GetLocalTime(&now);
  EXPECT_EQ(now.wYear, c.ey);
  EXPECT_EQ(now.wMonth, c.em);
  EXPECT_EQ(now.wDay, c.ed);
  EXPECT_EQ(now.wHour, c.eh);
  EXPECT_EQ(now.wMinute, c.emin);
  EXPECT_EQ(now.wDayOfWeek, c.dow);
}

// 86400000 ms is one day: 2000, divisible by 400, has a February 29, while 1900 goes straight to
// March 1.
INSTANTIATE_TEST_SUITE_P(Dates, DateTest,
                         ::testing::Values(DateCase{2026, 12, 21, 10, 30, 0, 2026, 12, 21, 10, 30, 1},
                                           DateCase{1999, 12, 31, 23, 59, 60000, 2000, 1, 1, 0, 0, 6},
                                           DateCase{2000, 2, 28, 12, 0, 86400000, 2000, 2, 29, 12, 0, 2},
                                           DateCase{1900, 2, 28, 0, 0, 86400000, 1900, 3, 1, 0, 0, 4},
                                           DateCase{1998, 6, 5, 8, 0, 0, 1998, 6, 5, 8, 0, 5}));

TEST_F(ClockTest, SystemTimeFollowsTheFixedLocalTime) {
  SYSTEMTIME t{};
  t.wYear = 2001;
  t.wMonth = 7;
  t.wDay = 15;
  t.wHour = 12;
  w9x::testing::SetLocalTime(t);
  SYSTEMTIME u{};
  GetSystemTime(&u);
  EXPECT_EQ(u.wYear, 2001);
  EXPECT_EQ(u.wMonth, 7);
  // Day and hour become one hour count, so crossing midnight is harmless: at UTC+14 the result is
  // day 14, 22:00, or 358 against 372.
  EXPECT_NEAR(u.wDay * 24 + u.wHour, 15 * 24 + 12, 14);  // within any time zone
}

TEST_F(ClockTest, RealLocalTimeIsPlausible) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  EXPECT_GE(now.wYear, 2020);
  EXPECT_GE(now.wMonth, 1);
  EXPECT_LE(now.wMonth, 12);
  EXPECT_LE(now.wDayOfWeek, 6);
}

}  // namespace
