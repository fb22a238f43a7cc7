// The class library's base unit: strings, TObject, TDateTime, sets, the random
// generator and the 1-based string routines.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

// Byte strings (the system's ANSI code page); positions in the helpers below are 1-based.
using String = std::string;
using AnsiString = std::string;

// Days since 1899-12-30; the fraction is the time of day.
using TDateTime = double;

class TObject {
 public:
  TObject() = default;
  TObject(const TObject &) = default;
  TObject &operator=(const TObject &) = default;
  virtual ~TObject() = default;
  // The dynamic class's name without namespace ("TStringList").
  String ClassName() const;
};

// A set of enumeration values, as the class library's "set of" types (at most 64 members).
template <typename E>
class Set {
 public:
  constexpr Set() = default;
  constexpr Set(std::initializer_list<E> items) {
    for (E e : items) bits_ |= Bit(e);
  }
  constexpr bool Contains(E e) const { return (bits_ & Bit(e)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr Set &operator<<(E e) { bits_ |= Bit(e); return *this; }
  constexpr Set &operator>>(E e) { bits_ &= ~Bit(e); return *this; }
  constexpr Set operator+(const Set &o) const { Set r; r.bits_ = bits_ | o.bits_; return r; }
  constexpr Set operator-(const Set &o) const { Set r; r.bits_ = bits_ & ~o.bits_; return r; }
  constexpr Set operator*(const Set &o) const { Set r; r.bits_ = bits_ & o.bits_; return r; }
  constexpr Set &operator+=(const Set &o) { bits_ |= o.bits_; return *this; }
  constexpr Set &operator-=(const Set &o) { bits_ &= ~o.bits_; return *this; }
  constexpr bool operator==(const Set &o) const = default;
  constexpr uint64_t Bits() const { return bits_; }

 private:
  static constexpr uint64_t Bit(E e) { return uint64_t{1} << static_cast<unsigned>(e); }
  uint64_t bits_ = 0;
};

// ---- string routines (1-based, clamped like the class library's) ----
int Length(const String &s);
// Up to count characters from index on; an index past the end gives "".
String Copy(const String &s, int index, int count);
// Position of the first occurrence of sub in s, 0 when absent or sub is empty.
int Pos(const String &sub, const String &s);
// Removes up to count characters from index on; nothing when index is outside s.
void Delete(String &s, int index, int count);
// Inserts sub before index (clamped to 1 .. Length + 1).
void Insert(const String &sub, String &s, int index);
void SetLength(String &s, int length);
String StringOfChar(char c, int count);
// Upper case of a to z only.
char UpCase(char c);

// ---- numbers ----
// Towards zero.
int64_t Trunc(double x);
// To nearest, halves to even (as the processor rounds).
int64_t Round(double x);
double Frac(double x);
double Int(double x);

// ---- random numbers ----
// The generator's state; setting it fixes the draws that follow.
extern int32_t RandSeed;
// 0 .. range - 1 (0 when range <= 0).
int Random(int range);
// [0, 1).
double Random();
// Seeds RandSeed from the machine's clock (tick count and time of day).
void Randomize();

// A source that replaces the generator for Random(range): tests use it to choose the
// next draws. An empty function restores the generator.
using TRandomSource = std::function<int(int range)>;
void SetRandomSource(TRandomSource source);
