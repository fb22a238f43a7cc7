/*
 * Reads and writes INI settings through the Win32 private profile calls, with fileName_ naming the
 * file for each of them. Values travel as text: the integer and boolean methods convert on top of
 * ReadString and WriteString. Names of sections and keys arrive as one zero-separated buffer that
 * AddNames splits into a string list. The existence checks and ReadSectionValues build on
 * ReadSection, and nothing read is cached here between calls.
 */
#include "vcl/IniFiles.h"

#include <algorithm>
#include <vector>

#include "win/profile.h"

using namespace vcl::texts;

namespace {
// These are fixed limits: the profile call cuts longer results to fit, so a value keeps at most
// 1023 characters.
constexpr DWORD kValueBuffer = 1024;
constexpr DWORD kSectionBuffer = 8192;
constexpr DWORD kSectionsBuffer = 16384;

// Adds the zero-separated names of a profile buffer, stopping at the empty one.
void AddNames(const std::vector<char> &buffer, DWORD length, TStrings *strings) {
  size_t i = 0;
  // Bounded by both the reported length and the buffer, so a list that was cut short cannot run
  // past the end. "a\0bc\0\0" yields "a" and "bc".
  const size_t end = std::min<size_t>(length, buffer.size());
  while (i < end && buffer[i] != '\0') {
    size_t start = i;
    while (i < end && buffer[i] != '\0') ++i;
    strings->Add(String(buffer.data() + start, i - start));
    ++i;
  }
}
}  // namespace

String TIniFile::ReadString(const String &section, const String &ident, const String &def) {
  char buffer[kValueBuffer];
  DWORD n = GetPrivateProfileStringA(section.c_str(), ident.c_str(), def.c_str(), buffer, kValueBuffer,
                                     fileName_.c_str());
  // The count excludes the closing zero; the clamp keeps the String inside the buffer in any case.
  if (n >= kValueBuffer) n = kValueBuffer - 1;
  return String(buffer, n);
}

void TIniFile::WriteString(const String &section, const String &ident, const String &value) {
  if (!WritePrivateProfileStringA(section.c_str(), ident.c_str(), value.c_str(), fileName_.c_str()))
    throw EIniFileException(SIniFileWriteError, {fileName_});
}

int TIniFile::ReadInteger(const String &section, const String &ident, int def) {
  // A missing key reads as empty text, which is no number, so def is returned just as for
  // unreadable text.
  String text = ReadString(section, ident, "");
  // Hexadecimal "0x..." as well as decimal; StrToIntDef takes both.
  return StrToIntDef(text, def);
}

void TIniFile::WriteInteger(const String &section, const String &ident, int value) {
  WriteString(section, ident, IntToStr(value));
}

bool TIniFile::ReadBool(const String &section, const String &ident, bool def) {
  // Any non-zero number counts as true. Words such as "yes" do not parse and give def.
  return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const String &section, const String &ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

void TIniFile::ReadSection(const String &section, TStrings *strings) {
  std::vector<char> buffer(kSectionBuffer, '\0');
  strings->BeginUpdate();
  try {
    strings->Clear();
    // A null key name asks for the names of all keys in the section instead of a value.
    DWORD n = GetPrivateProfileStringA(section.c_str(), nullptr, nullptr, buffer.data(), kSectionBuffer,
                                       fileName_.c_str());
    if (n != 0) AddNames(buffer, n, strings);
  } catch (...) {
    // EndUpdate must match BeginUpdate on the error path too, or the list would stay locked in its
    // updating state.
    strings->EndUpdate();
    throw;
  }
  strings->EndUpdate();
}

void TIniFile::ReadSections(TStrings *strings) {
  std::vector<char> buffer(kSectionsBuffer, '\0');
  strings->BeginUpdate();
  try {
    strings->Clear();
    // With the section null as well, the call returns the section names.
    DWORD n = GetPrivateProfileStringA(nullptr, nullptr, nullptr, buffer.data(), kSectionsBuffer,
                                       fileName_.c_str());
    if (n != 0) AddNames(buffer, n, strings);
  } catch (...) {
    strings->EndUpdate();
    throw;
  }
  strings->EndUpdate();
}

void TIniFile::ReadSectionValues(const String &section, TStrings *strings) {
  TStringList keys;
  // The keys go into a local list first, since strings is cleared and refilled. Each value then
  // takes its own lookup, giving lines like "Width=640".
  ReadSection(section, &keys);
  strings->BeginUpdate();
  try {
    strings->Clear();
    for (int i = 0; i < keys.Count(); ++i) strings->Add(keys[i] + "=" + ReadString(section, keys[i], ""));
  } catch (...) {
    strings->EndUpdate();
    throw;
  }
  strings->EndUpdate();
}

void TIniFile::EraseSection(const String &section) {
  // A null key removes the whole section with its keys.
  if (!WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, fileName_.c_str()))
    throw EIniFileException(SIniFileWriteError, {fileName_});
}

void TIniFile::DeleteKey(const String &section, const String &ident) {
  // A null value deletes the key. The result is not checked, so no exception reports a failure
  // here.
  WritePrivateProfileStringA(section.c_str(), ident.c_str(), nullptr, fileName_.c_str());
}

bool TIniFile::SectionExists(const String &section) {
  TStringList keys;
  ReadSection(section, &keys);
  // A section without keys counts as absent.
  return keys.Count() > 0;
}

bool TIniFile::ValueExists(const String &section, const String &ident) {
  TStringList keys;
  ReadSection(section, &keys);
  // Looks for the name, not the value, so a key with an empty value still exists.
  return keys.IndexOf(ident) >= 0;
}

// With all three names null, the profile call flushes cached changes to the file.
void TIniFile::UpdateFile() { WritePrivateProfileStringA(nullptr, nullptr, nullptr, fileName_.c_str()); }
