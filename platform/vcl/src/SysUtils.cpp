// Formatting, conversions and string helpers.
#include "vcl/SysUtils.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

using namespace vcl::texts;

void Abort() { throw EAbort(); }

// ---- Format ----
namespace {

// Being noreturn, it lets the argument checks in Format go without a fallback value.
[[noreturn]] void FormatError(const String &format) {
  throw EConvertError(SInvalidFormat, {format});
}

// The parameter left means left-aligned, so the blanks go behind: "ab" at width 4 becomes "ab  ".
// Longer text is never cut, and the width -1 that stands for none adds nothing.
String Pad(const String &s, int width, bool left) {
  if (width <= Length(s)) return s;
  String fill(static_cast<size_t>(width - Length(s)), ' ');
  return left ? s + fill : fill + s;
}

// The sign does not count as a digit: "-7" with 3 digits becomes "-007". A negative prec adds
// nothing.
String WithMinDigits(String digits, int prec) {
  bool negative = !digits.empty() && digits[0] == '-';
  if (negative) digits.erase(0, 1);
  if (prec > Length(digits)) digits = String(static_cast<size_t>(prec - Length(digits)), '0') + digits;
  return negative ? "-" + digits : digits;
}

// Puts a comma wherever a multiple of three digits remains: "-1234567.50" has 7 integer digits, so
// commas go before positions 1 and 4 and give "-1,234,567.50". "INF" and "NAN" are only three
// letters long and pass unchanged.
String Thousands(const String &number) {
  // number: optional '-', digits, optional fraction.
  size_t start = (!number.empty() && number[0] == '-') ? 1 : 0;
  size_t end = number.find('.');
  if (end == String::npos) end = number.size();
  String intPart = number.substr(start, end - start);
  String grouped;
  int n = static_cast<int>(intPart.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) grouped += ',';
    grouped += intPart[static_cast<size_t>(i)];
  }
  return number.substr(0, start) + grouped + number.substr(end);
}

// Fixed-point text rounded as the library does: the value taken to 18 significant
// digits, then halves rounded away from zero.
String FixedText(double v, int prec) {
  if (prec < 0) prec = 0;
  if (prec > 18) prec = 18;
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  char buf[64];
  // One digit before the point and 17 after it make the 18 significant digits that the rounding
  // works on.
  std::snprintf(buf, sizeof buf, "%.17e", v);
  // buf: [-]d.ddddddddddddddddde[+-]xx
  const char *p = buf;
  bool negative = *p == '-';
  if (negative) ++p;
  std::string digits;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  int exp10 = std::atoi(p + 1);
  // Value = 0.digits * 10^(exp10 + 1); keep the digits before the rounding place.
  int intDigits = exp10 + 1;
  // The number of digits that survive, counted from the first significant one. For 0.125 with prec
  // 2 the digits are 125..., intDigits is 0 and keep is 2; the next digit is 5, so 12 becomes 13
  // and the result is "0.13".
  int keep = intDigits + prec;
  if (keep < 0) {
    // The value lies too far below the last place to round up: 0.001 with prec 1 gives keep -1 and
    // ends as "0.0".
    digits.clear();
  } else if (keep < static_cast<int>(digits.size())) {
    bool up = digits[static_cast<size_t>(keep)] >= '5';
    digits.resize(static_cast<size_t>(keep));
    if (up) {
      int k = keep - 1;
      while (k >= 0 && digits[static_cast<size_t>(k)] == '9') digits[static_cast<size_t>(k--)] = '0';
      if (k >= 0) {
        ++digits[static_cast<size_t>(k)];
      } else {
        // The carry ran through all kept digits, so the number grows by one place: 9.99 with prec
        // 1 turns 99 into 100 and ends as "10.0". With keep 0 this also turns 0.06 into "0.1".
        digits.insert(digits.begin(), '1');
        ++intDigits;
      }
    }
  }
  // Lay the digits out around the decimal point.
  std::string intPart, fracPart;
  // Places beyond the known digits are filled with zeros, which happens for values of 1e18 and
  // more.
  for (int k = 0; k < intDigits; ++k)
    intPart += k < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(k)] : '0';
  for (int k = 0; k < prec; ++k) {
    int at = intDigits + k;
    fracPart += at >= 0 && at < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(at)] : '0';
  }
  if (intPart.empty()) intPart = "0";
  // A negative value that rounds to zero loses its sign, so -0.001 with prec 2 gives "0.00".
  bool zero = intPart.find_first_not_of('0') == std::string::npos && fracPart.find_first_not_of('0') == std::string::npos;
  std::string out = (negative && !zero) ? "-" : "";
  out += intPart;
  if (prec > 0) out += "." + fracPart;
  return out;
}

// Scientific as the library writes it: "d.dddE+ddd" with prec significant digits.
String ScientificText(double v, int prec) {
  if (prec < 1) prec = 1;
  if (prec > 18) prec = 18;
  char buf[64];
  // prec counts the digit before the point as well, while printf counts only those after it.
  std::snprintf(buf, sizeof buf, "%.*E", prec - 1, v);
  String s = buf;
  auto e = s.find('E');
  // Infinity and NaN are printed without an exponent and returned as they are.
  if (e == String::npos) return s;
  String mant = s.substr(0, e);
  char sign = s[e + 1];
  String exp = s.substr(e + 2);
  // printf writes at least two exponent digits, and this form needs three: 150000 with prec 3 goes
  // from "1.50E+05" to "1.50E+005".
  if (exp.size() < 3) exp = String(3 - exp.size(), '0') + exp;
  return mant + "E" + sign + exp;
}

String GeneralText(double v, int prec) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  // A precision out of range falls back to 15 here, whereas the fixed and scientific forms clamp
  // it.
  if (prec < 1 || prec > 18) prec = 15;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*G", prec, v);
  String s = buf;
  auto e = s.find('E');
  if (e == String::npos) return s;
  String mant = s.substr(0, e);
  char sign = s[e + 1];
  String exp = s.substr(e + 2);
  while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
  // The exponent loses its plus sign and leading zeros: "1E+20" becomes "1E20" and "1E-07" becomes
  // "1E-7".
  return mant + "E" + (sign == '-' ? "-" : "") + exp;
}

String HexText(uint64_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(v));
  return buf;
}

}  // namespace

// Walks the format once, copying plain text and replacing each specifier. All arguments are taken
// through one cursor, next, including those for "*", so "%*d" with 5 and 42 uses 5 as the width
// and then prints 42. Too few arguments raise an error; surplus ones are ignored.
String Format(const String &format, std::initializer_list<TVarRec> argList) {
  const TVarRec *args = argList.begin();
  const int argCount = static_cast<int>(argList.size());
  String out;
  int next = 0;
  size_t i = 0;
  const size_t n = format.size();

  auto takeArg = [&]() -> const TVarRec & {
    if (next >= argCount) throw EConvertError(SArgumentMissing, {format});
    return args[next++];
  };
  // Reads digits, or an argument in place of "*" where star allows it, and tells whether a number
  // was there. A negative number from "*" works like a missing width or precision.
  auto readNumber = [&](int &value, bool star) -> bool {
    if (star && i < n && format[i] == '*') {
      const TVarRec &a = takeArg();
      if (a.kind() != TVarRec::Kind::Integer && a.kind() != TVarRec::Kind::Unsigned) FormatError(format);
      value = static_cast<int>(a.kind() == TVarRec::Kind::Integer ? a.AsInteger() : a.AsUnsigned());
      ++i;
      return true;
    }
    bool any = false;
    value = 0;
    while (i < n && format[i] >= '0' && format[i] <= '9') {
      // Checked before each further digit, so value stays far below the range where int would
      // overflow.
      if (value > 100000) FormatError(format);
      value = value * 10 + (format[i] - '0');
      ++i;
      any = true;
    }
    return any;
  };

  while (i < n) {
    char c = format[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    ++i;
    if (i >= n) FormatError(format);
    if (format[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // [index ":"] ["-"] [width] ["." prec] type
    bool left = false;
    int width = -1, prec = -1;
    int number = 0;
    // Digits after "%" may be an index or a width, and only a following ":" tells which. Without
    // it the position goes back to save and the digits are read again as the width.
    size_t save = i;
    if (readNumber(number, false) && i < n && format[i] == ':') {
      if (number < 0 || number >= argCount) throw EConvertError(SArgumentMissing, {format});
      // The index counts from 0, and later specifiers go on from there: "%1:s %s" with a, b, c
      // gives "b c".
      next = number;
      ++i;
    } else {
      i = save;
    }
    if (i < n && format[i] == '-') {
      left = true;
      ++i;
    }
    if (readNumber(number, true)) width = number;
    if (i < n && format[i] == '.') {
      ++i;
      // A point without digits means precision 0, which differs from no precision at all, kept as
      // -1.
      if (!readNumber(number, true)) number = 0;
      prec = number;
    }
    if (i >= n) FormatError(format);
    char type = static_cast<char>(format[i] | 0x20);  // letters any case
    ++i;
    // Taken only now, since arguments for width and precision stand before the value in the list.
    const TVarRec &a = takeArg();
    using K = TVarRec::Kind;
    String text;
    switch (type) {
      case 'd':
        if (a.kind() == K::Integer) text = std::to_string(a.AsInteger());
        else if (a.kind() == K::Unsigned) text = std::to_string(a.AsUnsigned());
        else FormatError(format);
        text = WithMinDigits(text, prec);
        break;
      case 'u':
        // Signed values are cut to 32 bits, so -1 prints as 4294967295.
        if (a.kind() == K::Integer) text = std::to_string(static_cast<uint32_t>(a.AsInteger()));
        else if (a.kind() == K::Unsigned) text = std::to_string(a.AsUnsigned());
        else FormatError(format);
        text = WithMinDigits(text, prec);
        break;
      case 'x':
        if (a.kind() == K::Integer) {
          int64_t v = a.AsInteger();
          // Values that fit in 32 bits signed are printed as 32 bits, so -1 gives FFFFFFFF and not
          // sixteen digits.
          text = HexText(v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()
                             ? static_cast<uint32_t>(v)
                             : static_cast<uint64_t>(v));
        } else if (a.kind() == K::Unsigned) {
          text = HexText(a.AsUnsigned());
        } else {
          FormatError(format);
        }
        text = WithMinDigits(text, prec);
        break;
      // Only floating-point arguments are accepted; an integer raises the format error. Without a
      // precision, e and g use 15 digits and the other three use 2 decimals.
      case 'e': case 'f': case 'g': case 'n': case 'm': {
        double v;
        if (a.kind() == K::Float) v = a.AsFloat();
        else FormatError(format);
        if (type == 'e') text = ScientificText(v, prec < 0 ? 15 : prec);
        else if (type == 'f') text = FixedText(v, prec < 0 ? 2 : prec);
        else if (type == 'g') text = GeneralText(v, prec < 0 ? 15 : prec);
        else if (type == 'n') text = Thousands(FixedText(v, prec < 0 ? 2 : prec));
        else {
          // The sign is taken off first because brackets replace it: -1234.5 becomes
          // "($1,234.50)".
          String num = Thousands(FixedText(std::fabs(v), prec < 0 ? 2 : prec));
          text = v < 0 ? "($" + num + ")" : "$" + num;
        }
        break;
      }
      case 'p': {
        if (a.kind() != K::Pointer) FormatError(format);
        char buf[32];
        // Two digits for each byte of a pointer, zeros in front.
        std::snprintf(buf, sizeof buf, "%0*llX", static_cast<int>(sizeof(void *) * 2),
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(a.AsPointer())));
        text = buf;
        break;
      }
      case 's':
        if (a.kind() != K::String && a.kind() != K::Char) FormatError(format);
        text = a.AsString();
        // For text the precision is a maximum length: "%.3s" cuts "abcdef" to "abc".
        if (prec >= 0 && prec < Length(text)) text.resize(static_cast<size_t>(prec));
        break;
      default:
        FormatError(format);
    }
    out += Pad(text, width, left);
  }
  return out;
}

// ---- integers and conversions ----
String IntToStr(int64_t value) { return std::to_string(value); }

String IntToHex(int64_t value, int digits) {
  // Negative values within the 32-bit range are masked to 32 bits, so -1 gives FFFFFFFF; lower
  // ones keep all 64 bits. The digits argument is a minimum and never shortens the result.
  return WithMinDigits(HexText(static_cast<uint64_t>(value) &
                               (value < 0 && value >= std::numeric_limits<int32_t>::min() ? 0xFFFFFFFFull : ~0ull)),
                       digits);
}

namespace {
// Leading blanks, sign, decimal digits or "$"/"0x" hex digits, nothing after.
// bits is 32 or 64; hex may spell a negative number in two's complement ("$FFFFFFFF").
bool ParseInt(const String &s, int64_t &value, int bits) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  unsigned base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Rejects blank text as well as a sign or hex prefix with nothing behind it.
  if (i >= s.size()) return false;
  const uint64_t allOnes = bits == 32 ? 0xFFFFFFFFull : ~0ull;
  uint64_t acc = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
    else return false;
    // Tests for overflow before multiplying. With 32 bits, 429496729 followed by 6 fails because
    // (4294967295 - 6) / 10 is 429496728.
    if (acc > (allOnes - d) / base) return false;
    acc = acc * base + d;
  }
  const uint64_t maxPositive = allOnes >> 1;
  if (negative) {
    if (acc > maxPositive + 1) return false;
    // The lowest value has no positive counterpart, so it is assigned directly; negating it as
    // int64_t would not work for 64 bits.
    value = acc == maxPositive + 1 ? (bits == 32 ? INT32_MIN : INT64_MIN) : -static_cast<int64_t>(acc);
    return true;
  }
  if (acc > maxPositive) {
    // Above the signed maximum decimal text fails, while hex is read as two's complement: with 32
    // bits "$FFFFFFFF" gives -1 but "4294967295" is refused.
    if (base != 16) return false;
    value = bits == 32 ? static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(acc)))
                       : static_cast<int64_t>(acc);
    return true;
  }
  value = static_cast<int64_t>(acc);
  return true;
}
}  // namespace

// On failure value is left untouched.
bool TryStrToInt(const String &s, int &value) {
  int64_t v;
  if (!ParseInt(s, v, 32)) return false;
  value = static_cast<int>(v);
  return true;
}

int StrToInt(const String &s) {
  int v;
  if (!TryStrToInt(s, v)) throw EConvertError(SInvalidInteger, {s});
  return v;
}

int64_t StrToInt64(const String &s) {
  int64_t v;
  if (!ParseInt(s, v, 64))
    throw EConvertError(SInvalidInteger, {s});
  return v;
}

int StrToIntDef(const String &s, int def) {
  int v;
  return TryStrToInt(s, v) ? v : def;
}

// Fifteen significant digits hide the usual binary remainder, so 0.1 + 0.2 prints as 0.3.
String FloatToStr(double value) { return GeneralText(value, 15); }

double StrToFloat(const String &s) {
  String t = Trim(s);
  if (t.empty()) throw EConvertError(SInvalidFloat, {s});
  // Only plain decimal forms: no hex, no "inf"/"nan".
  for (char c : t) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
      throw EConvertError(SInvalidFloat, {s});
  }
  char *end = nullptr;
  // strtod sets errno only on an error, so an older value has to be cleared first.
  errno = 0;
  double v = std::strtod(t.c_str(), &end);
  // The whole text must be used up, which rejects "1.5.2", and values outside the range of double
  // are errors too. The message quotes the text as given, before trimming.
  if (end != t.c_str() + t.size() || errno == ERANGE) throw EConvertError(SInvalidFloat, {s});
  return v;
}

String BoolToStr(bool value, bool useBoolStrs) {
  if (useBoolStrs) return value ? "True" : "False";
  return value ? "-1" : "0";
}

// ---- strings ----
namespace {
constexpr unsigned char AsciiUpper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
unsigned char AsciiLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// Windows-1252 letters.
constexpr unsigned char AnsiUpper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  // In this range the small letters lie 32 above the capitals, except 0xF7, which is the division
  // sign.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  // These four pairs do not lie 32 apart and need cases of their own.
  switch (c) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: return c;
  }
}
unsigned char AnsiLower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  // The range ends at 0xDE because 0xDF has no capital in this code page; both mappings leave it
  // alone.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
  }
}

// Tables of the two mappings, so comparisons in long lists cost one load per character.
struct CaseTables {
  unsigned char ascii[256];
  unsigned char ansi[256];
  constexpr CaseTables() : ascii(), ansi() {
    for (int c = 0; c < 256; ++c) {
      ascii[c] = AsciiUpper(static_cast<unsigned char>(c));
      ansi[c] = AnsiUpper(static_cast<unsigned char>(c));
    }
  }
};
constexpr CaseTables kCase;  // built at compile time: usable from any static initializer

// Returns the difference of the first mapped bytes that differ, otherwise that of the lengths, so
// only the sign has a meaning. The bytes must be read as unsigned, since a negative char would
// index before the table.
int CompareTable(const String &a, const String &b, const unsigned char *table) {
  const size_t n = std::min(a.size(), b.size());
  const auto *pa = reinterpret_cast<const unsigned char *>(a.data());
  const auto *pb = reinterpret_cast<const unsigned char *>(b.data());
  for (size_t i = 0; i < n; ++i) {
    int ca = table[pa[i]], cb = table[pb[i]];
    if (ca != cb) return ca - cb;
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

// Maps byte for byte, so the result has the length of the input; StringReplace depends on that.
template <typename F>
String MapChars(const String &s, F f) {
  String r = s;
  for (char &c : r) c = static_cast<char>(f(static_cast<unsigned char>(c)));
  return r;
}

template <typename F>
int CompareMapped(const String &a, const String &b, F f) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int ca = f(static_cast<unsigned char>(a[i]));
    int cb = f(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca - cb;
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}
}  // namespace

String UpperCase(const String &s) { return MapChars(s, AsciiUpper); }
String LowerCase(const String &s) { return MapChars(s, AsciiLower); }
String AnsiUpperCase(const String &s) { return MapChars(s, AnsiUpper); }
String AnsiLowerCase(const String &s) { return MapChars(s, AnsiLower); }

// The identity mapping makes this a comparison of unsigned byte values, so bytes from 0x80 up sort
// after ASCII.
int CompareStr(const String &a, const String &b) {
  return CompareMapped(a, b, [](unsigned char c) { return c; });
}
int CompareText(const String &a, const String &b) { return CompareTable(a, b, kCase.ascii); }
// Case mapping never changes the length, so strings of different sizes can be ruled out without
// reading them.
bool SameText(const String &a, const String &b) { return a.size() == b.size() && CompareText(a, b) == 0; }
// Orders by byte value like CompareStr; no locale takes part.
int AnsiCompareStr(const String &a, const String &b) { return CompareStr(a, b); }
int AnsiCompareText(const String &a, const String &b) { return CompareTable(a, b, kCase.ansi); }
bool AnsiSameText(const String &a, const String &b) { return a.size() == b.size() && AnsiCompareText(a, b) == 0; }
int AnsiPos(const String &sub, const String &s) { return Pos(sub, s); }

String Trim(const String &s) { return TrimLeft(TrimRight(s)); }

// Strips control characters as well as blanks. Without the unsigned cast, bytes from 0x80 up could
// be negative and be stripped too.
String TrimLeft(const String &s) {
  size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  return s.substr(i);
}

String TrimRight(const String &s) {
  size_t n = s.size();
  while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
  return s.substr(0, n);
}

String QuotedStr(const String &s) {
  String r = "'";
  for (char c : s) {
    r += c;
    // Doubles each quote inside the text: it's becomes 'it''s'.
    if (c == '\'') r += '\'';
  }
  return r + "'";
}

String StringReplace(const String &s, const String &oldPattern, const String &newPattern, TReplaceFlags flags) {
  // An empty pattern would be found at the same place again and again, so the loop would not end.
  if (oldPattern.empty()) return s;
  const bool ignoreCase = flags.Contains(rfIgnoreCase);
  // The search runs on upper-case copies while the pieces are cut from s. Positions agree because
  // AnsiUpperCase keeps the length.
  const String hay = ignoreCase ? AnsiUpperCase(s) : s;
  const String needle = ignoreCase ? AnsiUpperCase(oldPattern) : oldPattern;
  String result;
  size_t from = 0;
  while (true) {
    size_t at = hay.find(needle, from);
    if (at == String::npos) break;
    result.append(s, from, at - from);
    result += newPattern;
    // The search goes on behind the match in the source, so inserted text is not searched again
    // and replacing "a" by "aa" comes to an end.
    from = at + needle.size();
    if (!flags.Contains(rfReplaceAll)) break;
  }
  result.append(s, from, String::npos);
  return result;
}

// The position counts from 1 and 0 means none. It therefore equals the number of characters up to
// and including the delimiter, which the file name functions use as a length or as the start of
// the rest.
int LastDelimiter(const String &delimiters, const String &s) {
  for (size_t i = s.size(); i > 0; --i)
    if (delimiters.find(s[i - 1]) != String::npos) return static_cast<int>(i);
  return 0;
}

// Accepts ASCII letters, digits and underscores, with no digit in front; dots are refused.
bool IsValidIdent(const String &ident) {
  if (ident.empty()) return false;
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!alpha(ident[0])) return false;
  for (char c : ident)
    if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

// ---- file names ----
String ExtractFilePath(const String &fileName) { return Copy(fileName, 1, LastDelimiter("\\:", fileName)); }

String ExtractFileDir(const String &fileName) {
  int i = LastDelimiter("\\:", fileName);
  // Drops the last backslash unless it marks a root or follows another one: "C:\dir\a.txt" gives
  // "C:\dir", while "C:\a.txt" keeps "C:\" whole.
  if (i > 1 && fileName[static_cast<size_t>(i - 1)] == '\\' &&
      fileName[static_cast<size_t>(i - 2)] != '\\' && fileName[static_cast<size_t>(i - 2)] != ':')
    --i;
  return Copy(fileName, 1, i);
}

String ExtractFileName(const String &fileName) {
  return fileName.substr(static_cast<size_t>(LastDelimiter("\\:", fileName)));
}

String ExtractFileExt(const String &fileName) {
  // Separators are searched along with the dot, so a dot in a directory name does not count:
  // "C:\a.b\file" has no extension. The result includes the dot, and "x.tar.gz" gives ".gz".
  int i = LastDelimiter(".\\:", fileName);
  if (i > 0 && fileName[static_cast<size_t>(i - 1)] == '.') return fileName.substr(static_cast<size_t>(i - 1));
  return String();
}

String ExtractFileDrive(const String &fileName) {
  if (fileName.size() >= 2 && fileName[1] == ':') return fileName.substr(0, 2);
  if (fileName.size() >= 2 && fileName[0] == '\\' && fileName[1] == '\\') {
    // "\\server\share"
    size_t sep = fileName.find('\\', 2);
    if (sep == String::npos) return fileName;
    // If nothing follows the share, find returns npos and substr then yields the whole name.
    size_t end = fileName.find('\\', sep + 1);
    return fileName.substr(0, end);
  }
  return String();
}

String ChangeFileExt(const String &fileName, const String &extension) {
  int i = LastDelimiter(".\\:", fileName);
  // Without an extension of its own the name simply gets the new one appended. The caller supplies
  // the dot: "a.txt" with ".bak" gives "a.bak".
  if (i == 0 || fileName[static_cast<size_t>(i - 1)] != '.') return fileName + extension;
  return fileName.substr(0, static_cast<size_t>(i - 1)) + extension;
}

String IncludeTrailingBackslash(const String &s) {
  if (!s.empty() && s.back() == '\\') return s;
  return s + "\\";
}

// Removes one backslash at most and makes no exception for a root, so "C:\" becomes "C:".
String ExcludeTrailingBackslash(const String &s) {
  if (!s.empty() && s.back() == '\\') return s.substr(0, s.size() - 1);
  return s;
}

String IncludeTrailingPathDelimiter(const String &s) { return IncludeTrailingBackslash(s); }
String ExcludeTrailingPathDelimiter(const String &s) { return ExcludeTrailingBackslash(s); }
