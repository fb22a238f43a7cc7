/*
 * Pins down the behaviour of the Delphi-style runtime helpers: string editing, number and
 * date-free conversions, formatting, random draws, exceptions, file names and sets. The larger
 * groups run tables of input and expected result through one loop, with SCOPED_TRACE naming the
 * failing row, while the rest call a helper directly and compare. Most tests stand alone. The
 * random tests share process-wide state (RandSeed, the replaceable draw source and the simulated
 * clock), so each sets the source it needs before drawing, and the ones that install a source or a
 * clock put the default back at the end.
 */
#include <gtest/gtest.h>

#include <climits>

#include "w9x/testing.h"
#include "vcl/SysUtils.h"
#include "win/sysinfo.h"

namespace {

// Positions count from 1, and each helper treats a bad one differently. Copy raises index 0 to 1
// without shortening the count, so (0, 2) gives "ab". Delete ignores an index outside the string,
// and Insert past the end appends. Pos uses 0 for "not found", which is also its answer for an
// empty search text.
TEST(SystemStrings, OneBasedHelpersClampLikeTheLibrary) {
  EXPECT_EQ(Copy("abcdef", 2, 3), "bcd");
  EXPECT_EQ(Copy("abcdef", 0, 2), "ab");
  EXPECT_EQ(Copy("abcdef", 5, 100), "ef");
  EXPECT_EQ(Copy("abcdef", 7, 1), "");
  EXPECT_EQ(Copy("abcdef", 2, -1), "");
  EXPECT_EQ(Pos("cd", "abcdcd"), 3);
  EXPECT_EQ(Pos("x", "abc"), 0);
  EXPECT_EQ(Pos("", "abc"), 0);

  String s = "abcdef";
  Delete(s, 2, 2);
  EXPECT_EQ(s, "adef");
  Delete(s, 10, 1);
  Delete(s, 0, 1);
  EXPECT_EQ(s, "adef");
  // A count that runs past the end is cut: from "adef", position 3 with count 100 removes "ef".
  Delete(s, 3, 100);
  EXPECT_EQ(s, "ad");
  Insert("XY", s, 2);
  EXPECT_EQ(s, "aXYd");
  Insert("!", s, 99);
  EXPECT_EQ(s, "aXYd!");
  EXPECT_EQ(UpCase('q'), 'Q');
  // Bytes above ASCII come back unchanged, whatever letter they stand for in the code page.
  EXPECT_EQ(UpCase('\xe9'), '\xe9');
}

// Exact halves go to the even neighbour, so 2.5 and 3.5 become 2 and 4 and do not both go up.
// Trunc drops the fraction towards zero, hence -2 for -2.7.
TEST(SystemNumbers, RoundHalvesToEven) {
  EXPECT_EQ(Round(2.5), 2);
  EXPECT_EQ(Round(3.5), 4);
  EXPECT_EQ(Round(-2.5), -2);
  EXPECT_EQ(Round(2.6), 3);
  EXPECT_EQ(Trunc(-2.7), -2);
  EXPECT_EQ(Trunc(2.7), 2);
}

// Clearing the source first makes the draws come from RandSeed, so resetting the seed must replay
// the same five numbers.
TEST(SystemRandom, SeedFixesTheDrawsAndRangeHolds) {
  SetRandomSource(nullptr);
  RandSeed = 12345;
  int first[5];
  for (int &v : first) v = Random(10);
  RandSeed = 12345;
  for (int v : first) EXPECT_EQ(Random(10), v);
  for (int i = 0; i < 1000; ++i) {
    int v = Random(7);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 7);
  }
  // Drawing from nothing gives index 0, which then reads past an empty list.
  EXPECT_EQ(Random(0), 0);
  // Without a range the draw is a fraction from 0 up to but not including 1.
  double d = Random();
  EXPECT_GE(d, 0.0);
  EXPECT_LT(d, 1.0);
}

TEST(SystemRandom, RandomizeSeedsFromTheMachineClock) {
  SetRandomSource(nullptr);
  SYSTEMTIME st{};
  st.wYear = 2026;
  st.wMonth = 12;
  st.wDay = 21;
  st.wHour = 10;
  w9x::testing::SetLocalTime(st);
  w9x::testing::SetTickCount(5000);
  Randomize();
  // Saved before the first draw, so the comparison below does not depend on whether drawing moves
  // RandSeed.
  const int32_t seed = RandSeed;
  const int first = Random(1000);
  Randomize();
  EXPECT_EQ(RandSeed, seed);  // the same clock gives the same seed
  EXPECT_EQ(Random(1000), first);
  // One tick is enough to change the seed even though the local time stays put.
  w9x::testing::AdvanceTickCount(1);
  Randomize();
  EXPECT_NE(RandSeed, seed);
  w9x::testing::UseRealClock();
}

TEST(SystemRandom, TestSourceChoosesTheNextDraws) {
  int calls = 0;
  SetRandomSource([&](int range) {
    ++calls;
    return range - 1;
  });
  Randomize();  // seeding from the clock does not undo the source
  EXPECT_EQ(Random(4), 3);
  EXPECT_EQ(Random(9), 8);
  EXPECT_EQ(calls, 2);
  // An answer outside the range is clamped: 100 for a range of 3 becomes 2, the highest valid
  // index.
  SetRandomSource([](int) { return 100; });
  EXPECT_EQ(Random(3), 2);  // kept inside the range
  SetRandomSource(nullptr);
}

TEST(SystemObject, ClassNameIsTheDynamicClass) {
  EConvertError e("x");
  const TObject &o = e;
  EXPECT_EQ(o.ClassName(), "EConvertError");
}

// One row of the table; a null expected text means that Format must throw. The argument list is a
// view of an array that lives as long as the braced table it was written in, so rows are read by
// reference and not built elsewhere.
struct FormatCase {
  const char *format;
  std::initializer_list<TVarRec> args;
  const char *expected;
};

TEST(SysUtilsFormat, Cases) {
  // For integers the precision is a minimum digit count, with zeros after the sign (-7 gives
  // "-007"); for strings it is a maximum length. An explicit index also moves the running one:
  // after %0:s the next plain %s takes argument 1. Fixed-point halves round away from zero, so 2.5
  // gives "3" where Round gives 2, and -0.4 loses its sign. The rows with no expected text cover
  // an unsupported letter, mismatched argument types, too few arguments and a lone percent sign.
  const FormatCase cases[] = {
      {"List index out of bounds (%d)", {5}, "List index out of bounds (5)"},
      {"Cannot open file %s", {"c:\\logo.sys"}, "Cannot open file c:\\logo.sys"},
      {"Unknown picture file extension (.%s)", {""}, "Unknown picture file extension (.)"},
      {"%5d|%-5d|%.3d", {42, 42, 7}, "   42|42   |007"},
      {"%.3d", {-7}, "-007"},
      {"%x %.4x %X", {255, 10, 48879}, "FF 000A BEEF"},
      {"%x", {-1}, "FFFFFFFF"},
      {"%u", {-1}, "4294967295"},
      {"%s and %s", {"a", String("b")}, "a and b"},
      {"%.2s|%4s|%-4s|", {"abcdef", "ab", "ab"}, "ab|  ab|ab  |"},
      {"%1:s %0:s %s", {"a", "b"}, "b a b"},
      {"%*d", {4, 3}, "   3"},
      {"%f %.1f %.0f %.0f %.2f", {1.005, 2.25, 2.5, -0.4, 999.996}, "1.00 2.3 3 0 1000.00"},
      {"%.3f %.1f", {0.0004, 123456789.25}, "0.000 123456789.3"},
      {"%g %g %g", {0.5, 1000.0, 1e20}, "0.5 1000 1E20"},
      {"%e", {1000.0}, "1.00000000000000E+003"},
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%m", {-1234.5}, "($1,234.50)"},
      {"100%%", {}, "100%"},
      {"%c", {'x'}, nullptr},
      {"%d", {"text"}, nullptr},
      {"%s", {3}, nullptr},
      {"%d %d", {1}, nullptr},
      {"abc%", {}, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.format);
    if (c.expected) {
      EXPECT_EQ(Format(c.format, c.args), c.expected);
    } else {
      EXPECT_THROW(Format(c.format, c.args), EConvertError);
    }
  }
}

TEST(SysUtilsFormat, BadFormatNamesItself) {
  try {
    Format("%d", {"x"});
    // Reached if Format does not throw; without it a silent success would pass the test.
    FAIL();
  } catch (const EConvertError &e) {
    EXPECT_EQ(e.Message(), "Format '%d' invalid or incompatible with argument");
  }
}

TEST(SysUtilsExceptions, MessagesAndHierarchy) {
  EFOpenError open(vcl::texts::SFOpenError, {"C:\\X.BMP"});
  EXPECT_STREQ(open.what(), "Cannot open file C:\\X.BMP");
  EXPECT_NE(dynamic_cast<EStreamError *>(&open), nullptr);
  EReadError read(vcl::texts::SReadError);
  EXPECT_NE(dynamic_cast<EStreamError *>(&read), nullptr);
  try {
    Abort();
  } catch (const EAbort &e) {
    EXPECT_EQ(e.Message(), "Operation aborted");
  }
  Exception e("first");
  e.SetMessage("second");
  EXPECT_EQ(e.Message(), "second");
  try {
    // Caught through std::exception, which shows that what() carries the formatted text even when
    // the handler does not know the library's own classes.
    throw ERegistryException(vcl::texts::SInvalidRegType, {"systemroot"});
  } catch (const std::exception &ex) {
    EXPECT_STREQ(ex.what(), "Invalid data type for 'systemroot'");
  }
}

// Leading blanks are accepted and trailing ones are not. Hex digits after "$" or "0x" may fill all
// 32 bits, so $FFFFFFFF reads as -1, while a decimal must fit the signed range and 2147483648
// fails.
TEST(SysUtilsConvert, StrToIntCases) {
  struct Case {
    const char *text;
    bool ok;
    int value;
  } cases[] = {
      {"0", true, 0},          {"42", true, 42},         {"-42", true, -42},
      {"+7", true, 7},         {"  12", true, 12},       {"$FF", true, 255},
      {"0x10", true, 16},      {"0XfF", true, 255},      {"$FFFFFFFF", true, -1},
      {"2147483647", true, INT_MAX}, {"-2147483648", true, INT_MIN},
      {"2147483648", false, 0}, {"12 ", false, 0},      {"", false, 0},
      {"-", false, 0},         {"1e3", false, 0},        {"$", false, 0},
      {"0x", false, 0},        {"$1FFFFFFFF", false, 0}, {"abc", false, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    // A value no row expects, so a conversion that reports success without storing a result is
    // caught.
    int v = -99;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
      EXPECT_EQ(StrToInt(c.text), c.value);
    } else {
      EXPECT_EQ(StrToIntDef(c.text, -5), -5);
    }
  }
  try {
    StrToInt("12a");
    FAIL();
  } catch (const EConvertError &e) {
    EXPECT_EQ(e.Message(), "'12a' is not a valid integer value");
  }
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
  EXPECT_EQ(IntToStr(-12), "-12");
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  // The digit count is a minimum; -1 shows its full 32-bit pattern although two digits were asked
  // for.
  EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
  EXPECT_EQ(FloatToStr(0.1), "0.1");
  EXPECT_EQ(FloatToStr(3), "3");
  // Unlike the integer conversion, blanks on both sides are accepted here.
  EXPECT_DOUBLE_EQ(StrToFloat(" 2.5 "), 2.5);
  EXPECT_THROW(StrToFloat("2,5"), EConvertError);
  EXPECT_THROW(StrToFloat("nan"), EConvertError);
}

// The plain functions map ASCII letters and leave other bytes alone; the Ansi ones follow the
// Windows-1252 code page. There 0xFF pairs with 0x9F, and 0xD7 is the multiplication sign, which
// must not be shifted by 0x20 as a letter would be.
TEST(SysUtilsStrings, CaseMappingTouchesOnlyWhatTheRuleSays) {
  EXPECT_EQ(UpperCase("c:\\Windows\\\xe9t\xe9"), "C:\\WINDOWS\\\xe9T\xe9");
  EXPECT_EQ(LowerCase("ABC\xc9"), "abc\xc9");
  EXPECT_EQ(AnsiUpperCase("\xe9t\xe9\xff"), "\xc9T\xc9\x9f");
  EXPECT_EQ(AnsiLowerCase("\xc9T\xd7"), "\xe9t\xd7");
  EXPECT_EQ(CompareText("abc", "ABC"), 0);
  EXPECT_LT(CompareText("abc", "abd"), 0);
  EXPECT_GT(CompareText("abcd", "ABC"), 0);
  EXPECT_NE(CompareText("\xe9", "\xc9"), 0);
  EXPECT_EQ(AnsiCompareText("\xe9", "\xc9"), 0);
  EXPECT_TRUE(SameText("KVZscr.scr", "kvzSCR.SCR"));
  EXPECT_FALSE(SameText("a", "ab"));
  EXPECT_NE(CompareStr("a", "A"), 0);
}

TEST(SysUtilsStrings, TrimReplaceAndDelimiters) {
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a "), "  a");
  EXPECT_EQ(Trim(""), "");
  EXPECT_EQ(StringReplace("aXbXc", "X", "-", {}), "a-bXc");
  EXPECT_EQ(StringReplace("aXbxc", "x", "--", {rfReplaceAll}), "aXb--c");
  EXPECT_EQ(StringReplace("aXbxc", "x", "", {rfReplaceAll, rfIgnoreCase}), "abc");
  // Replaced text is not scanned again: the first two letters become "a", the third is left over,
  // and the result is "aa".
  EXPECT_EQ(StringReplace("aaa", "aa", "a", {rfReplaceAll}), "aa");
  EXPECT_EQ(StringReplace("abc", "", "z", {rfReplaceAll}), "abc");
  // The first argument is a set of characters, and the result is the 1-based position of the last
  // one found: the second backslash, at 5.
  EXPECT_EQ(LastDelimiter("\\:", "C:\\a\\b.txt"), 5);
  EXPECT_EQ(LastDelimiter(".", "abc"), 0);
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_TRUE(IsValidIdent("KVZlists1"));
  EXPECT_TRUE(IsValidIdent("_a"));
  EXPECT_FALSE(IsValidIdent("1a"));
  EXPECT_FALSE(IsValidIdent("a b"));
  EXPECT_FALSE(IsValidIdent(""));
}

// The directory loses its closing backslash except after a drive colon or another backslash, so
// "C:\" and a doubled separator stay whole. An extension counts only after the last separator,
// which is why the dot in "C:\a.b\noext" yields none. For a network name the drive is server plus
// share.
TEST(SysUtilsFileNames, WindowsPathCases) {
  struct Case {
    const char *name, *path, *dir, *file, *ext, *drive;
  } cases[] = {
      {"C:\\WINDOWS\\Logow.sys", "C:\\WINDOWS\\", "C:\\WINDOWS", "Logow.sys", ".sys", "C:"},
      {"C:\\Logo.sys", "C:\\", "C:\\", "Logo.sys", ".sys", "C:"},
      {"C:\\Prog\\\\config.ini", "C:\\Prog\\\\", "C:\\Prog\\\\", "config.ini", ".ini", "C:"},
      {"C:file.txt", "C:", "C:", "file.txt", ".txt", "C:"},
      {"song.Mp3", "", "", "song.Mp3", ".Mp3", ""},
      {"C:\\a.b\\noext", "C:\\a.b\\", "C:\\a.b", "noext", "", "C:"},
      {"archive.tar.gz", "", "", "archive.tar.gz", ".gz", ""},
      {"C:\\dir\\", "C:\\dir\\", "C:\\dir", "", "", "C:"},
      {"\\\\srv\\share\\x.txt", "\\\\srv\\share\\", "\\\\srv\\share", "x.txt", ".txt", "\\\\srv\\share"},
      {"", "", "", "", "", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExtractFilePath(c.name), c.path);
    EXPECT_EQ(ExtractFileDir(c.name), c.dir);
    EXPECT_EQ(ExtractFileName(c.name), c.file);
    EXPECT_EQ(ExtractFileExt(c.name), c.ext);
    EXPECT_EQ(ExtractFileDrive(c.name), c.drive);
  }
  EXPECT_EQ(ChangeFileExt("C:\\a\\pic.jpg", ".bmp"), "C:\\a\\pic.bmp");
  EXPECT_EQ(ChangeFileExt("C:\\a.b\\pic", ".bmp"), "C:\\a.b\\pic.bmp");
  EXPECT_EQ(ChangeFileExt("pic.jpg", ""), "pic");
  EXPECT_EQ(IncludeTrailingBackslash("C:\\WINDOWS"), "C:\\WINDOWS\\");
  EXPECT_EQ(IncludeTrailingBackslash("C:\\"), "C:\\");
  EXPECT_EQ(ExcludeTrailingBackslash("C:\\Prog\\"), "C:\\Prog");
  EXPECT_EQ(ExcludeTrailingBackslash("C:\\Prog"), "C:\\Prog");
}

// The shift operators change the set in place; minus, plus and times build the difference, union
// and intersection.
TEST(SystemSet, MembersAddRemoveAndCombine) {
  TReplaceFlags f{rfReplaceAll};
  EXPECT_TRUE(f.Contains(rfReplaceAll));
  EXPECT_FALSE(f.Contains(rfIgnoreCase));
  f << rfIgnoreCase;
  EXPECT_TRUE(f.Contains(rfIgnoreCase));
  f >> rfReplaceAll;
  EXPECT_EQ(f, TReplaceFlags{rfIgnoreCase});
  EXPECT_TRUE((f - TReplaceFlags{rfIgnoreCase}).Empty());
  EXPECT_EQ((f + TReplaceFlags{rfReplaceAll}) * TReplaceFlags{rfReplaceAll}, TReplaceFlags{rfReplaceAll});
}

}  // namespace
