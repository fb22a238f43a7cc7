// The registry of the machine through advapi32's functions.
#pragma once

#include "vcl/Classes.h"
#include "vcl/SysUtils.h"
#include "win/windef.h"
#include "win/winreg.h"

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegKeyInfo {
  int NumSubKeys = 0;
  int MaxSubKeyLen = 0;
  int NumValues = 0;
  int MaxValueLen = 0;
  int MaxDataLen = 0;
};

struct TRegDataInfo {
  TRegDataType RegData = rdUnknown;
  int DataSize = 0;
};

class TRegistry : public TObject {
 public:
  TRegistry();
  explicit TRegistry(DWORD access);
  ~TRegistry() override;
  TRegistry(const TRegistry &) = delete;
  TRegistry &operator=(const TRegistry &) = delete;

  // HKEY_CURRENT_USER at first. Changing it closes the open key.
  HKEY RootKey() const { return rootKey_; }
  void SetRootKey(HKEY rootKey);
  // Null when no key is open.
  HKEY CurrentKey() const { return currentKey_; }
  // Path of the open key below the root, without a leading "\".
  const String &CurrentPath() const { return currentPath_; }
  // Writes always reach the hive at once; kept for callers that set it.
  bool LazyWrite() const { return lazyWrite_; }
  void SetLazyWrite(bool lazyWrite) { lazyWrite_ = lazyWrite; }
  DWORD Access() const { return access_; }
  void SetAccess(DWORD access) { access_ = access; }

  // A path beginning with "\" is taken from the root, any other from the open key (or the
  // root when none is open). On success the key becomes the current key.
  bool OpenKey(const String &key, bool canCreate);
  bool OpenKeyReadOnly(const String &key);
  // Raises ERegistryException "Failed to create key %s" when it cannot.
  bool CreateKey(const String &key);
  void CloseKey();
  // Deletes the key (paths as OpenKey) with everything under it. An empty name deletes
  // nothing: it would otherwise name the open key or the root itself.
  bool DeleteKey(const String &key);
  bool KeyExists(const String &key);
  bool HasSubKeys();
  bool GetKeyInfo(TRegKeyInfo &info);
  // Clear strings and add the names of the open key's subkeys / values.
  void GetKeyNames(TStrings *strings);
  void GetValueNames(TStrings *strings);

  bool ValueExists(const String &name);
  bool DeleteValue(const String &name);
  bool GetDataInfo(const String &name, TRegDataInfo &info);
  TRegDataType GetDataType(const String &name);
  // -1 when the value does not exist.
  int GetDataSize(const String &name);

  // "" when the value is missing; raises ERegistryException "Invalid data type for '%s'"
  // when it is not REG_SZ or REG_EXPAND_SZ.
  String ReadString(const String &name);
  // REG_SZ; raises ERegistryException "Failed to set data for '%s'" on failure.
  void WriteString(const String &name, const String &value);
  void WriteExpandString(const String &name, const String &value);
  // Raise "Failed to get data for '%s'" when missing, "Invalid data type for '%s'" when
  // not REG_DWORD.
  int ReadInteger(const String &name);
  void WriteInteger(const String &name, int value);
  bool ReadBool(const String &name);
  void WriteBool(const String &name, bool value);
  // Bytes read; 0 when missing; "Invalid data type for '%s'" when not binary or larger
  // than bufSize.
  int ReadBinaryData(const String &name, void *buffer, int bufSize);
  void WriteBinaryData(const String &name, const void *buffer, int bufSize);

 private:
  HKEY BaseKey(bool relative) const;
  void ChangeKey(HKEY key, const String &path);
  void PutData(const String &name, const void *data, DWORD size, DWORD type);

  HKEY rootKey_;
  HKEY currentKey_ = nullptr;
  String currentPath_;
  bool lazyWrite_ = true;
  DWORD access_;
};
