// Exceptions, formatting, conversions, string and file-name helpers, file and
// folder functions over the machine, dates and times.
#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include "vcl/System.h"

// ---- the library's message texts ----
namespace vcl::texts {
inline constexpr const char *SListIndexError = "List index out of bounds (%d)";
inline constexpr const char *SInsertLineError = "Unable to insert a line";
inline constexpr const char *SSortedListError = "Operation not allowed on sorted string list";
inline constexpr const char *SDuplicateString = "String list does not allow duplicates";
inline constexpr const char *SFOpenError = "Cannot open file %s";
inline constexpr const char *SFCreateError = "Cannot create file %s";
inline constexpr const char *SReadError = "Stream read error";
inline constexpr const char *SWriteError = "Stream write error";
inline constexpr const char *SMemoryStreamError = "Out of memory while expanding memory stream";
inline constexpr const char *SInvalidRegType = "Invalid data type for '%s'";
inline constexpr const char *SRegSetDataFailed = "Failed to set data for '%s'";
inline constexpr const char *SRegGetDataFailed = "Failed to get data for '%s'";
inline constexpr const char *SRegCreateFailed = "Failed to create key %s";
inline constexpr const char *SIniFileWriteError = "Unable to write to %s";
inline constexpr const char *SInvalidInteger = "'%s' is not a valid integer value";
inline constexpr const char *SInvalidFloat = "'%s' is not a valid floating point value";
inline constexpr const char *SInvalidFormat = "Format '%s' invalid or incompatible with argument";
inline constexpr const char *SArgumentMissing = "No argument for format '%s'";
inline constexpr const char *SDateEncodeError = "Invalid argument to date encode";
inline constexpr const char *STimeEncodeError = "Invalid argument to time encode";
inline constexpr const char *SOperationAborted = "Operation aborted";
inline constexpr const char *SDuplicateName = "A component named %s already exists";
inline constexpr const char *SAssignError = "Cannot assign a %s to a %s";
inline constexpr const char *SInvalidName = "'%s' is not a valid component name";
}  // namespace vcl::texts

// One argument of Format: an integer, a floating-point number, a string, a character
// or a pointer.
class TVarRec {
 public:
  enum class Kind { Integer, Unsigned, Float, String, Char, Pointer };

  template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, char> && !std::is_same_v<T, bool>)
  TVarRec(T v) {
    if constexpr (std::is_signed_v<T>) {
      kind_ = Kind::Integer;
      i_ = v;
    } else {
      kind_ = Kind::Unsigned;
      u_ = v;
    }
  }
  TVarRec(bool v) : kind_(Kind::Integer), i_(v ? 1 : 0) {}
  TVarRec(char c) : kind_(Kind::Char), s_(1, c) {}
  TVarRec(double v) : kind_(Kind::Float), f_(v) {}
  TVarRec(float v) : kind_(Kind::Float), f_(v) {}
  TVarRec(const char *s) : kind_(Kind::String), s_(s ? s : "") {}
  TVarRec(const String &s) : kind_(Kind::String), s_(s) {}
  TVarRec(std::string_view s) : kind_(Kind::String), s_(s) {}
  TVarRec(const void *p) : kind_(Kind::Pointer), p_(p) {}

  Kind kind() const { return kind_; }
  int64_t AsInteger() const { return i_; }
  uint64_t AsUnsigned() const { return u_; }
  double AsFloat() const { return f_; }
  const String &AsString() const { return s_; }
  const void *AsPointer() const { return p_; }

 private:
  Kind kind_;
  int64_t i_ = 0;
  uint64_t u_ = 0;
  double f_ = 0;
  String s_;
  const void *p_ = nullptr;
};

// printf-like formatting as the class library does it: %d %u %x %e %f %g %n %m %p %s,
// with "index:", "-", width and ".precision" ("*" takes them from the arguments).
// Raises EConvertError for a bad format or a missing or mismatched argument.
String Format(const String &format, std::initializer_list<TVarRec> args);

// ---- exceptions ----
class Exception : public TObject, public std::exception {
 public:
  explicit Exception(const String &message) : message_(message) {}
  // Built with Format from a format and its arguments.
  Exception(const String &format, std::initializer_list<TVarRec> args)
      : message_(Format(format, args)) {}
  const String &Message() const { return message_; }
  void SetMessage(const String &message) { message_ = message; }
  const char *what() const noexcept override { return message_.c_str(); }

 private:
  String message_;
};

#define VCL_EXCEPTION(Name, Base)  \
  class Name : public Base {       \
   public:                         \
    using Base::Base;              \
  }

// Silent exception: the application's error handler shows nothing for it.
class EAbort : public Exception {
 public:
  using Exception::Exception;
  EAbort() : Exception(vcl::texts::SOperationAborted) {}
};
VCL_EXCEPTION(EConvertError, Exception);
VCL_EXCEPTION(EListError, Exception);
VCL_EXCEPTION(EStringListError, Exception);
VCL_EXCEPTION(EStreamError, Exception);
VCL_EXCEPTION(EFCreateError, EStreamError);
VCL_EXCEPTION(EFOpenError, EStreamError);
VCL_EXCEPTION(EFilerError, EStreamError);
VCL_EXCEPTION(EReadError, EFilerError);
VCL_EXCEPTION(EWriteError, EFilerError);
VCL_EXCEPTION(EOutOfMemory, Exception);
VCL_EXCEPTION(EInOutError, Exception);
VCL_EXCEPTION(EComponentError, Exception);
VCL_EXCEPTION(ERegistryException, Exception);
VCL_EXCEPTION(EIniFileException, Exception);

// Raises EAbort.
[[noreturn]] void Abort();

// ---- integers and conversions ----
String IntToStr(int64_t value);
String IntToHex(int64_t value, int digits);
// Decimal, or hexadecimal with "$" or "0x"; leading blanks allowed, nothing after.
// Raises EConvertError "'%s' is not a valid integer value".
int StrToInt(const String &s);
int64_t StrToInt64(const String &s);
int StrToIntDef(const String &s, int def);
bool TryStrToInt(const String &s, int &value);
String FloatToStr(double value);
double StrToFloat(const String &s);
String BoolToStr(bool value, bool useBoolStrs = false);

// ---- strings ----
// a to z only.
String UpperCase(const String &s);
String LowerCase(const String &s);
// The system's code page (Windows-1252): accented letters change too.
String AnsiUpperCase(const String &s);
String AnsiLowerCase(const String &s);
// <0, 0, >0; CompareText ignores the case of a to z only.
int CompareStr(const String &a, const String &b);
int CompareText(const String &a, const String &b);
bool SameText(const String &a, const String &b);
int AnsiCompareStr(const String &a, const String &b);
int AnsiCompareText(const String &a, const String &b);
bool AnsiSameText(const String &a, const String &b);
int AnsiPos(const String &sub, const String &s);
// Blanks and control characters (up to ' ').
String Trim(const String &s);
String TrimLeft(const String &s);
String TrimRight(const String &s);
String QuotedStr(const String &s);

enum TReplaceFlag { rfReplaceAll, rfIgnoreCase };
using TReplaceFlags = Set<TReplaceFlag>;
String StringReplace(const String &s, const String &oldPattern, const String &newPattern,
                     TReplaceFlags flags);

// Position of the last character of s that is in delimiters, 0 when none.
int LastDelimiter(const String &delimiters, const String &s);
bool IsValidIdent(const String &ident);

// ---- file names (Windows forms: "\" and ":" separate) ----
String ExtractFilePath(const String &fileName);   // up to and including the last "\" or ":"
String ExtractFileDir(const String &fileName);    // the same without a trailing "\" (kept for "C:\")
String ExtractFileName(const String &fileName);   // after the last "\" or ":"
String ExtractFileExt(const String &fileName);    // from the last "." of the name on, or ""
String ExtractFileDrive(const String &fileName);  // "C:" or "\\server\share"
String ChangeFileExt(const String &fileName, const String &extension);
String IncludeTrailingBackslash(const String &s);
String ExcludeTrailingBackslash(const String &s);
String IncludeTrailingPathDelimiter(const String &s);
String ExcludeTrailingPathDelimiter(const String &s);
// Full Windows path against the current folder.
String ExpandFileName(const String &fileName);

// ---- files and folders of the machine ----
// File attribute bits.
inline constexpr int faReadOnly = 0x01;
inline constexpr int faHidden = 0x02;
inline constexpr int faSysFile = 0x04;
inline constexpr int faVolumeID = 0x08;
inline constexpr int faDirectory = 0x10;
inline constexpr int faArchive = 0x20;
inline constexpr int faAnyFile = 0x3F;

bool FileExists(const String &fileName);  // a file, not a folder
bool DirectoryExists(const String &name);
bool DeleteFile(const String &fileName);
bool RenameFile(const String &oldName, const String &newName);
bool CreateDir(const String &dir);
bool RemoveDir(const String &dir);
// Creates every missing folder of dir; false when one cannot be made.
bool ForceDirectories(const String &dir);
// -1 when the file does not exist.
int FileGetAttr(const String &fileName);
// 0 on success, else the Windows error code.
int FileSetAttr(const String &fileName, int attr);
String GetCurrentDir();
bool SetCurrentDir(const String &dir);

struct TSearchRec {
  int Time = 0;  // DOS date and time of the last write
  int64_t Size = 0;
  int Attr = 0;
  String Name;
  int ExcludeAttr = 0;
  void *FindHandle = nullptr;
};
// 0 when an entry was found, else a Windows error code. Entries whose attributes carry
// hidden, system or folder bits not asked for in attr are skipped.
int FindFirst(const String &path, int attr, TSearchRec &rec);
int FindNext(TSearchRec &rec);
void FindClose(TSearchRec &rec);

// Low-level file handles on machine paths (-1 on failure).
inline constexpr int fmOpenRead = 0x0000;
inline constexpr int fmOpenWrite = 0x0001;
inline constexpr int fmOpenReadWrite = 0x0002;
inline constexpr int fmShareCompat = 0x0000;
inline constexpr int fmShareExclusive = 0x0010;
inline constexpr int fmShareDenyWrite = 0x0020;
inline constexpr int fmShareDenyRead = 0x0030;
inline constexpr int fmShareDenyNone = 0x0040;
inline constexpr int fmCreate = 0xFFFF;

int FileOpen(const String &fileName, int mode);
int FileCreate(const String &fileName);
int FileRead(int handle, void *buffer, int count);
int FileWrite(int handle, const void *buffer, int count);
// origin 0 from the start, 1 from the current position, 2 from the end; -1 on failure.
int64_t FileSeek(int handle, int64_t offset, int origin);
void FileClose(int handle);

// ---- dates and times (local time of the machine's clock) ----
TDateTime Now();
TDateTime Date();
TDateTime Time();
// Raise EConvertError for an invalid date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
void DecodeDate(TDateTime date, int &year, int &month, int &day);
void DecodeTime(TDateTime time, int &hour, int &min, int &sec, int &msec);
bool IsLeapYear(int year);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime date);
// d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz t tt am/pm a/p
// ampm c / : and quoted text; "m" right after an hour means minutes.
String FormatDateTime(const String &format, TDateTime dateTime);
String DateToStr(TDateTime date);
String TimeToStr(TDateTime time);
String DateTimeToStr(TDateTime dateTime);

// Regional settings used by the date and time routines (the US defaults of a fresh system).
struct TFormatSettingsData {
  char DateSeparator = '/';
  char TimeSeparator = ':';
  String ShortDateFormat = "M/d/yy";
  String LongDateFormat = "dddd, MMMM dd, yyyy";
  String ShortTimeFormat = "h:mm AMPM";
  String LongTimeFormat = "h:mm:ss AMPM";
  String TimeAMString = "AM";
  String TimePMString = "PM";
};
TFormatSettingsData &FormatSettings();
