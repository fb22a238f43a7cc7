// Dates and times on the machine's local clock.
#include <cmath>

#include "vcl/SysUtils.h"
#include "win/sysinfo.h"

using namespace vcl::texts;

namespace {
// Converts between calendar fields, text and day counts held as doubles, and reads the current
// time from the system clock. A value counts days from 1899-12-30, with the time of day as its
// fraction. Split breaks it into a day number and milliseconds, and the decoders, DayOfWeek and
// FormatInto build on that. The encoders check their ranges and throw EConvertError.
// FormatDateTime hands a format string to FormatInto, which calls itself for the patterns held in
// the shared FormatSettings, so changing those settings alters later output.
constexpr int64_t kMSecsPerDay = 86400000;
constexpr int kDateDelta = 693594;  // days from 0001-01-01 to 1899-12-30

// Row 1 is for leap years. Column 0 is a filler so that months index the table directly as 1 to
// 12.
const int kDays[2][13] = {{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                          {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
const char *const kShortDay[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const kLongDay[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char *const kShortMonth[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const kLongMonth[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};

// Whole days since 0001-01-01 (day 1) and milliseconds into the day.
void Split(TDateTime dt, int64_t &days, int64_t &msec) {
  // Rounding to whole milliseconds first keeps a fraction that falls just short of its exact value
  // from losing a millisecond in the integer divisions below.
  double total = std::nearbyint(dt * static_cast<double>(kMSecsPerDay));
  int64_t t = static_cast<int64_t>(total);
  days = t / kMSecsPerDay + kDateDelta;
  // The fraction counts forward from midnight even for negative values, because the division above
  // truncates toward zero. For -1.25, t is -108000000, giving day 693593 (1899-12-29) and 21600000
  // ms, which is 06:00.
  msec = (t < 0 ? -t : t) % kMSecsPerDay;
}

// The month range is tested before the table lookup, so short-circuiting keeps the index within
// the row.
bool ValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= kDays[IsLeapYear(year) ? 1 : 0][month];
}

TDateTime FromSystemTime(const SYSTEMTIME &st, bool date, bool time) {
  TDateTime r = 0;
  // A date outside the accepted range adds nothing instead of letting EncodeDate throw.
  if (date && ValidDate(st.wYear, st.wMonth, st.wDay)) r += EncodeDate(st.wYear, st.wMonth, st.wDay);
  // The remainders keep each field inside the range EncodeTime accepts, so a second of 60 becomes
  // 0 rather than an exception.
  if (time) r += EncodeTime(st.wHour % 24, st.wMinute % 60, st.wSecond % 60, st.wMilliseconds % 1000);
  return r;
}

SYSTEMTIME LocalNow() {
  SYSTEMTIME st{};
  GetLocalTime(&st);
  return st;
}
}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Date and time come from one clock reading, so they cannot fall on different sides of midnight as
// separate Date and Time calls could.
TDateTime Now() { return FromSystemTime(LocalNow(), true, true); }
TDateTime Date() { return FromSystemTime(LocalNow(), true, false); }
TDateTime Time() { return FromSystemTime(LocalNow(), false, true); }

TDateTime EncodeDate(int year, int month, int day) {
  if (!ValidDate(year, month, day)) throw EConvertError(SDateEncodeError);
  const int *table = kDays[IsLeapYear(year) ? 1 : 0];
  // Adds the full months before this one, turning day into the day of the year. For 1 March of a
  // leap year it becomes 1 + 31 + 29 = 61.
  for (int m = 1; m < month; ++m) day += table[m];
  int y = year - 1;
  // Leap days are counted over the finished years only, since the current year's is already in the
  // month table. For 1899-12-30, y is 1898: 692770 + 474 - 18 + 4 + 364 = 693594, and the result
  // is 0.
  return static_cast<double>(y * 365 + y / 4 - y / 100 + y / 400 + day - kDateDelta);
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
    throw EConvertError(STimeEncodeError);
  // The result stays below 1, as 23:59:59.999 is 86399999 ms, so it can be added to a whole date
  // without moving the day. 06:00 gives 0.25.
  return static_cast<double>(((hour * 60 + min) * 60 + sec) * 1000 + msec) / static_cast<double>(kMSecsPerDay);
}

void DecodeDate(TDateTime date, int &year, int &month, int &day) {
  int64_t days, msec;
  Split(date, days, msec);
  // Days before 0001-01-01 have no calendar date here, so all three fields become 0. Callers that
  // index by month must allow for that.
  if (days <= 0) {
    year = month = day = 0;
    return;
  }
  int64_t d = days - 1;  // days since 0001-01-01
  int64_t y400 = d / 146097;
  d %= 146097;
  int64_t y100 = d / 36524;
  // The last day of a 400-year cycle would otherwise start a fifth century. For 0400-12-31, d is
  // 146096 and 146096 / 36524 is 4; with 3 the day stays in year 400.
  if (y100 == 4) y100 = 3;
  d -= y100 * 36524;
  int64_t y4 = d / 1461;
  d %= 1461;
  int64_t y1 = d / 365;
  // The same correction for the last day of a four-year group: d of 1460 gives 4, and holding it
  // at 3 leaves day 365 of the leap year, 31 December.
  if (y1 == 4) y1 = 3;
  d -= y1 * 365;
  year = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
  const int *table = kDays[IsLeapYear(year) ? 1 : 0];
  month = 1;
  while (d >= table[month]) {
    d -= table[month];
    ++month;
  }
  day = static_cast<int>(d) + 1;
}

void DecodeTime(TDateTime time, int &hour, int &min, int &sec, int &msec) {
  int64_t days, ms;
  Split(time, days, ms);
  hour = static_cast<int>(ms / 3600000);
  min = static_cast<int>(ms / 60000 % 60);
  sec = static_cast<int>(ms / 1000 % 60);
  msec = static_cast<int>(ms % 1000);
}

// Returns 1 for Sunday to 7 for Saturday. Day 693594 leaves 6 when divided by 7, so 1899-12-30
// gives 7. Negative remainders are moved up into 0 to 6 first.
int DayOfWeek(TDateTime date) {
  int64_t days, ms;
  Split(date, days, ms);
  int64_t r = days % 7;
  if (r < 0) r += 7;
  return static_cast<int>(r) + 1;
}

// The one settings object is built on first use, and callers get a reference to it, so they can
// change it in place.
TFormatSettingsData &FormatSettings() {
  static TFormatSettingsData settings;
  return settings;
}

namespace {
String Two(int v) {
  String s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

// Only the text is folded to lower case, so word must be given in lower case. Text that ends
// before the word does is no match.
bool StartsWithNoCase(const String &s, size_t at, const char *word) {
  for (size_t k = 0; word[k]; ++k) {
    if (at + k >= s.size()) return false;
    char c = s[at + k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != word[k]) return false;
  }
  return true;
}

// True when the format holds an am/pm marker outside quotes: hours then count 1 to 12.
bool Uses12Hour(const String &f) {
  char quote = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      continue;
    }
    if (StartsWithNoCase(f, i, "am/pm") || StartsWithNoCase(f, i, "a/p") || StartsWithNoCase(f, i, "ampm"))
      return true;
  }
  return false;
}

void FormatInto(String &out, const String &f, TDateTime dt, int depth) {
  if (depth > 2) return;  // "c" and "ddddd" expand once; a setting that names itself stops here
  const TFormatSettingsData &fs = FormatSettings();
  int year, month, day, hour, minute, second, msec;
  DecodeDate(dt, year, month, day);
  DecodeTime(dt, hour, minute, second, msec);
  // Decided for each format string by itself: a marker in an outer format does not switch a nested
  // time pattern to 12 hours.
  const bool twelve = Uses12Hour(f);
  int64_t days, ms;
  Split(dt, days, ms);
  const int dow = DayOfWeek(dt) - 1;
  char lastToken = 0;
  size_t i = 0;
  while (i < f.size()) {
    char c = f[i];
    char token = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    size_t count = 1;
    // A run may mix cases, since flipping bit 0x20 swaps the case of a letter. Characters other
    // than letters keep a count of 1.
    while (i + count < f.size() && (f[i + count] == c || f[i + count] == (c ^ 0x20)) &&
           ((token >= 'A' && token <= 'Z')))
      ++count;
    if (token >= 'A' && token <= 'Z' && token != 'A') {
      // An M run straight after an hour means minutes, so "hh:mm" prints minutes while "mm" alone
      // prints the month. Separators, quoted text and am/pm markers leave lastToken alone, but
      // another letter token in between ends the effect.
      if (token == 'M' && lastToken == 'H') token = 'N';
      lastToken = token;
    }
    switch (token) {
      case 'Y':
        out += count <= 2 ? Two(year % 100) : std::to_string(year);
        i += count;
        break;
      case 'M':
        if (count == 1) out += std::to_string(month);
        else if (count == 2) out += Two(month);
        else if (count == 3) out += month >= 1 ? kShortMonth[month - 1] : "";
        else out += month >= 1 ? kLongMonth[month - 1] : "";
        // Letters beyond the longest form stay in the format and are read as a new token.
        i += count > 4 ? 4 : count;
        break;
      case 'D':
        if (count == 1) out += std::to_string(day);
        else if (count == 2) out += Two(day);
        else if (count == 3) out += kShortDay[dow];
        else if (count == 4) out += kLongDay[dow];
        else if (count == 5) FormatInto(out, fs.ShortDateFormat, dt, depth + 1);
        else FormatInto(out, fs.LongDateFormat, dt, depth + 1);
        i += count > 6 ? 6 : count;
        break;
      case 'H': {
        int h = hour;
        if (twelve) {
          // Hours 0 and 12 both show as 12, and 13 shows as 1.
          h = hour % 12;
          if (h == 0) h = 12;
        }
        out += count == 1 ? std::to_string(h) : Two(h);
        i += count > 2 ? 2 : count;
        break;
      }
      case 'N':
        out += count == 1 ? std::to_string(minute) : Two(minute);
        i += count > 2 ? 2 : count;
        break;
      case 'S':
        out += count == 1 ? std::to_string(second) : Two(second);
        i += count > 2 ? 2 : count;
        break;
      case 'Z':
        if (count >= 3) {
          String z = std::to_string(msec);
          // Pads to three digits, so 7 ms prints as 007.
          if (z.size() < 3) z = String(3 - z.size(), '0') + z;
          out += z;
          i += 3;
        } else {
          out += std::to_string(msec);
          i += 1;
        }
        break;
      case 'T':
        FormatInto(out, count == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, dt, depth + 1);
        i += count > 2 ? 2 : count;
        break;
      case 'C':
        FormatInto(out, fs.ShortDateFormat, dt, depth + 1);
        // A value at exact midnight prints its date alone, with no time part.
        if (ms != 0) {
          out += ' ';
          FormatInto(out, fs.LongTimeFormat, dt, depth + 1);
        }
        i += 1;
        break;
      case 'A':
        if (StartsWithNoCase(f, i, "am/pm")) {
          // "am/pm" keeps the case the format gives it.
          const size_t from = hour >= 12 ? i + 3 : i;
          out.push_back(f[from]);
          out.push_back(f[from + 1]);
          i += 5;
        } else if (StartsWithNoCase(f, i, "a/p")) {
          out += hour >= 12 ? f[i + 2] : f[i];
          i += 3;
        } else if (StartsWithNoCase(f, i, "ampm")) {
          out += hour >= 12 ? fs.TimePMString : fs.TimeAMString;
          i += 4;
        } else {
          out += c;
          i += 1;
        }
        break;
      case '/':
        out += fs.DateSeparator;
        i += 1;
        break;
      case ':':
        out += fs.TimeSeparator;
        i += 1;
        break;
      case '"':
      case '\'': {
        size_t end = f.find(c, i + 1);
        // An unclosed quote takes the rest of the format as literal text.
        if (end == String::npos) end = f.size();
        out += f.substr(i + 1, end - i - 1);
        i = end < f.size() ? end + 1 : end;
        break;
      }
      default:
        out += c;
        i += 1;
        break;
    }
  }
}
}  // namespace

String FormatDateTime(const String &format, TDateTime dateTime) {
  String out;
  // An empty format counts as "c", the short date followed by any time that is not midnight.
  FormatInto(out, format.empty() ? String("c") : format, dateTime, 0);
  return out;
}

String DateToStr(TDateTime date) { return FormatDateTime("ddddd", date); }
String TimeToStr(TDateTime time) { return FormatDateTime("tt", time); }
String DateTimeToStr(TDateTime dateTime) { return FormatDateTime("c", dateTime); }
