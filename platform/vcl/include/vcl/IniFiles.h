// INI files through the machine's profile functions. The object keeps no copy of the
// file: every read and write goes to the file, so other programs see each write at once.
#pragma once

#include "vcl/Classes.h"
#include "vcl/SysUtils.h"

class TIniFile : public TObject {
 public:
  explicit TIniFile(const String &fileName) : fileName_(fileName) {}
  ~TIniFile() override = default;

  const String &FileName() const { return fileName_; }

  // The value, or def when the file, the section or the key is missing. Values of up to
  // 1,023 characters come back whole; longer ones are cut there.
  virtual String ReadString(const String &section, const String &ident, const String &def);
  // Creates the file, section and key as needed; an existing key keeps its place.
  // Raises EIniFileException "Unable to write to %s" (the file name) on failure.
  virtual void WriteString(const String &section, const String &ident, const String &value);
  // Decimal or "0x"/"$" hexadecimal; def when missing or not a number.
  virtual int ReadInteger(const String &section, const String &ident, int def);
  virtual void WriteInteger(const String &section, const String &ident, int value);
  // A number other than 0 is true; def when missing or not a number.
  virtual bool ReadBool(const String &section, const String &ident, bool def);
  // Writes "1" or "0".
  virtual void WriteBool(const String &section, const String &ident, bool value);

  // Clears strings, then adds the section's key names in file order, as far as they fit
  // in 8,192 characters (each name with one terminating zero); a missing section gives none.
  virtual void ReadSection(const String &section, TStrings *strings);
  // Clears strings and adds every section name in file order.
  virtual void ReadSections(TStrings *strings);
  // Clears strings and adds "key=value" for every key of the section.
  virtual void ReadSectionValues(const String &section, TStrings *strings);
  // Removes the section with its keys; raises "Unable to write to %s" on failure.
  virtual void EraseSection(const String &section);
  virtual void DeleteKey(const String &section, const String &ident);
  bool SectionExists(const String &section);
  bool ValueExists(const String &section, const String &ident);
  // Writes are never held back; this only asks the profile functions to flush.
  virtual void UpdateFile();

 private:
  String fileName_;
};
