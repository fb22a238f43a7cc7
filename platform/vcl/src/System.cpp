/*
 * Provides string helpers that count characters from 1, thin wrappers over the C++ rounding
 * functions, a readable class name and a seeded random generator. The string functions clamp or
 * ignore positions outside the string instead of throwing. Both Random overloads advance the
 * shared RandSeed through NextSeed, so setting the same seed repeats the same sequence, and
 * Randomize overwrites it from the clock. A source installed with SetRandomSource replaces the
 * integer overload alone.
 */
#include "vcl/System.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "win/sysinfo.h"

String TObject::ClassName() const {
  const char *mangled = typeid(*this).name();
  int status = 0;
  // The demangler returns a malloc'd buffer, so it must be released with free, not delete.
  std::unique_ptr<char, void (*)(void *)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  String name = status == 0 && demangled ? String(demangled.get()) : String(mangled);
  auto colon = name.rfind("::");
  return colon == String::npos ? name : name.substr(colon + 2);
}

int Length(const String &s) { return static_cast<int>(s.size()); }

// A count that runs past the end is cut short by substr: Copy("hello", 4, 10) gives "lo".
String Copy(const String &s, int index, int count) {
  if (index < 1) index = 1;
  if (count <= 0 || index > Length(s)) return String();
  size_t start = static_cast<size_t>(index - 1);
  return s.substr(start, static_cast<size_t>(count));
}

int Pos(const String &sub, const String &s) {
  if (sub.empty()) return 0;
  auto at = s.find(sub);
  return at == String::npos ? 0 : static_cast<int>(at) + 1;
}

void Delete(String &s, int index, int count) {
  if (index < 1 || index > Length(s) || count <= 0) return;
  s.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

void Insert(const String &sub, String &s, int index) {
  if (index < 1) index = 1;
  if (index > Length(s) + 1) index = Length(s) + 1;
  s.insert(static_cast<size_t>(index - 1), sub);
}

void SetLength(String &s, int length) { s.resize(length < 0 ? 0 : static_cast<size_t>(length)); }

String StringOfChar(char c, int count) { return count > 0 ? String(static_cast<size_t>(count), c) : String(); }

char UpCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

int64_t Trunc(double x) { return static_cast<int64_t>(std::trunc(x)); }

// nearbyint follows the current rounding mode, by default ties to even: 2.5 gives 2 and 3.5 gives
// 4.
int64_t Round(double x) { return static_cast<int64_t>(std::nearbyint(x)); }

double Frac(double x) { return x - std::trunc(x); }

double Int(double x) { return std::trunc(x); }

// ---- random numbers: the class library's linear congruential generator ----
int32_t RandSeed = 0;

namespace {
// Built on first use, so a source can be installed even while other files' static objects are
// being constructed.
TRandomSource &Source() {
  static TRandomSource source;
  return source;
}

uint32_t NextSeed() {
  // The arithmetic is unsigned so that it wraps modulo 2^32; signed overflow would be undefined.
  uint32_t seed = static_cast<uint32_t>(RandSeed) * 0x08088405u + 1u;
  RandSeed = static_cast<int32_t>(seed);
  return seed;
}
}  // namespace

int Random(int range) {
  if (Source()) {
    int v = Source()(range);
    // A test source that steps outside the range would make callers index past their data.
    if (range <= 0) return 0;
    if (v < 0) v = 0;
    if (v >= range) v = range - 1;
    return v;
  }
  // The seed advances even when the range is rejected, so later draws do not depend on that.
  uint32_t seed = NextSeed();
  if (range <= 0) return 0;
  // The high half of the 64-bit product scales the seed to 0..range-1: seed 0x80000000 with range
  // 10 gives 5.
  return static_cast<int>((static_cast<uint64_t>(seed) * static_cast<uint64_t>(range)) >> 32);
}

double Random() { return static_cast<double>(NextSeed()) / 4294967296.0; }

void Randomize() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  uint32_t dayMs = ((now.wHour * 60u + now.wMinute) * 60u + now.wSecond) * 1000u + now.wMilliseconds;
  RandSeed = static_cast<int32_t>(dayMs ^ (GetTickCount() * 2654435761u));
}

void SetRandomSource(TRandomSource source) { Source() = std::move(source); }
