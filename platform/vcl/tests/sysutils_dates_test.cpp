/*
 * Tests how dates and times are built, taken apart and turned into text. A TDateTime counts days
 * from 30 December 1899, with the time of day as the fraction, so a date and a time can be added
 * or subtracted. DatesTest can set the machine's local time, which Date and Now read, and goes
 * back to the real clock after each test.
 */
#include <gtest/gtest.h>

#include "w9x/testing.h"
#include "vcl/SysUtils.h"
#include "win/sysinfo.h"

namespace {

class DatesTest : public ::testing::Test {
 protected:
  // Runs after every test, so a time set by one does not reach the next.
  void TearDown() override { w9x::testing::UseRealClock(); }
  static void SetToday(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    st.wHour = static_cast<WORD>(h);
    st.wMinute = static_cast<WORD>(n);
    st.wSecond = static_cast<WORD>(s);
    st.wMilliseconds = static_cast<WORD>(ms);
    w9x::testing::SetLocalTime(st);
  }
};

TEST_F(DatesTest, EncodeAndDecodeAgree) {
  EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_DOUBLE_EQ(EncodeDate(1900, 1, 1), 2.0);
  EXPECT_DOUBLE_EQ(EncodeDate(2000, 1, 1), 36526.0);
  struct Case {
    int y, m, d;
  } cases[] = {{1, 1, 1}, {1600, 2, 29}, {1899, 12, 31}, {1900, 2, 28}, {2000, 2, 29},
               {2024, 12, 31}, {2026, 12, 21}, {9999, 12, 31}};
  // The round trip covers both ends of the range, leap days and the day next to day zero.
  for (const auto &c : cases) {
    int y, m, d;
    DecodeDate(EncodeDate(c.y, c.m, c.d), y, m, d);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(d, c.d);
  }
  // 1900 divides by 100 but not by 400, so it has no 29 February.
  EXPECT_THROW(EncodeDate(1900, 2, 29), EConvertError);
  EXPECT_THROW(EncodeDate(2001, 13, 1), EConvertError);
  EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  int h, n, s, ms;
  DecodeTime(EncodeTime(23, 59, 58, 999), h, n, s, ms);
  // Packs the four parts into one number: 230000000 + 5900000 + 58000 + 999.
  EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + ms, 235958999);
  EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 21)), 2);  // a Monday
  EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7);  // a Saturday
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
}

TEST_F(DatesTest, TodayComesFromTheMachineClock) {
  SetToday(2027, 3, 4, 13, 5, 9, 250);
  int y, m, d;
  DecodeDate(Date(), y, m, d);
  EXPECT_EQ(y, 2027);
  EXPECT_EQ(m, 3);
  EXPECT_EQ(d, 4);
  EXPECT_DOUBLE_EQ(Date(), EncodeDate(2027, 3, 4));
  // The difference leaves the time of day. The tolerance of 1e-9 days is about 0.09 milliseconds.
  EXPECT_NEAR(Now() - Date(), EncodeTime(13, 5, 9, 250), 1e-9);
  EXPECT_EQ(FormatDateTime("dd", Now()), "04");
  EXPECT_EQ(FormatDateTime("mm", Now()), "03");
}

TEST_F(DatesTest, FormatDateTimeCases) {
  const TDateTime t = EncodeDate(2026, 7, 5) + EncodeTime(9, 3, 7, 45);
  // This is half past midnight, which the 12-hour form must show as 12:30 AM and not 0:30.
  const TDateTime pm = EncodeDate(2026, 12, 25) + EncodeTime(0, 30, 0, 0);
  struct Case {
    const char *format;
    TDateTime value;
    const char *expected;
  } cases[] = {
      {"dd", t, "05"},
      {"mm", t, "07"},
      {"d/m/yy", t, "5/7/26"},
      {"yyyy-mm-dd hh:nn:ss.zzz", t, "2026-07-05 09:03:07.045"},
      {"hh:mm", t, "09:03"},  // minutes after an hour
      {"h:m:s", t, "9:3:7"},
      {"ddd dddd mmm mmmm", t, "Sun Sunday Jul July"},
      {"DD MM YYYY", t, "05 07 2026"},
      {"h:nn am/pm", t, "9:03 am"},
      {"h:nn AM/PM", pm, "12:30 AM"},
      {"hh a/p", EncodeTime(15, 0, 0, 0), "03 p"},
      {"h ampm", EncodeTime(15, 0, 0, 0), "3 PM"},
      {"'dd' \"mm\" dd", t, "dd mm 05"},
      {"ddddd", t, "7/5/26"},
      {"c", t, "7/5/26 9:03:07 AM"},
      {"c", EncodeDate(2026, 7, 5), "7/5/26"},
      {"", EncodeDate(2026, 7, 5), "7/5/26"},
      {"x-q", t, "x-q"},
  };
  // The pattern "mm" is the month unless it follows an hour, quoted text is copied as it is, and
  // "c" leaves out the time when the value has none.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(FormatDateTime(c.format, c.value), c.expected);
  }
  EXPECT_EQ(DateToStr(t), "7/5/26");
  EXPECT_EQ(TimeToStr(t), "9:03:07 AM");
}

}  // namespace
