/*
 * Reads and writes the registry through one current key that the object holds open. OpenKey sets
 * it, and the value methods work on it alone, so a successful OpenKey has to come first. A path
 * with a leading backslash counts from rootKey_, another from the current key, or from the root
 * while none is open; BaseKey makes that choice for the methods that take a path. Many queries
 * report a missing key or value by their result, while failed writes and values of the wrong type
 * raise ERegistryException.
 */
#include "vcl/Registry.h"

#include <vector>

using namespace vcl::texts;

namespace {
// Splits a key path into (relative?, path without the leading "\").
bool IsRelative(const String &key) { return key.empty() || key[0] != '\\'; }

// Takes off a single backslash: "\Software" becomes "Software", while a relative path comes back
// unchanged.
String WithoutLead(const String &key) { return IsRelative(key) ? key : key.substr(1); }

TRegDataType DataType(DWORD type) {
  switch (type) {
    case REG_SZ: return rdString;
    case REG_EXPAND_SZ: return rdExpandString;
    case REG_DWORD: return rdInteger;
    case REG_BINARY: return rdBinary;
    default: return rdUnknown;
  }
}

// Names of the subkeys of key, enumerated before anything changes.
std::vector<String> SubKeyNames(HKEY key) {
  std::vector<String> names;
  std::vector<char> buffer(256);
  for (DWORD index = 0;; ++index) {
    DWORD length = static_cast<DWORD>(buffer.size());
    LONG r = RegEnumKeyExA(key, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
    // The name did not fit: the buffer grows from 256 by factors of 4 up to 65536 and the same
    // index is tried again.
    if (r == ERROR_MORE_DATA && buffer.size() < 65536) {
      buffer.resize(buffer.size() * 4);
      // Cancels the loop's increment. At index 0 the unsigned value wraps round and the increment
      // brings it back to 0.
      --index;
      continue;
    }
    // The regular end of the list comes out here, and so does a real error; either way the names
    // found so far are returned.
    if (r != ERROR_SUCCESS) break;
    names.emplace_back(buffer.data(), length);
  }
  return names;
}

void DeleteTree(HKEY parent, const String &name, int depth) {
  if (depth > 512) return;  // a hive cannot be that deep; stop rather than recurse forever
  HKEY key = nullptr;
  if (RegOpenKeyExA(parent, name.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
    // Subkeys go first, because RegDeleteKeyA refuses a key that still has some. The names are
    // gathered beforehand, since deleting during the enumeration would shift the indexes.
    for (const String &sub : SubKeyNames(key)) DeleteTree(key, sub, depth + 1);
    RegCloseKey(key);
  }
  // The result is not looked at here: a key that stays makes the deletion of its parents fail too,
  // and DeleteKey reports that at the end.
  RegDeleteKeyA(parent, name.c_str());
}
}  // namespace

TRegistry::TRegistry() : TRegistry(KEY_ALL_ACCESS) {}

// The access mask applies to OpenKey and CreateKey. DeleteKey and KeyExists ask for the rights
// they need themselves.
TRegistry::TRegistry(DWORD access) : rootKey_(HKEY_CURRENT_USER), access_(access) {}

TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(HKEY rootKey) {
  if (rootKey == rootKey_) return;
  rootKey_ = rootKey;
  // The current key lies under the old root, so it cannot stay open as the base for relative
  // paths.
  CloseKey();
}

HKEY TRegistry::BaseKey(bool relative) const {
  return (currentKey_ == nullptr || !relative) ? rootKey_ : currentKey_;
}

// Takes over the handle: CloseKey closes it later.
void TRegistry::ChangeKey(HKEY key, const String &path) {
  CloseKey();
  currentKey_ = key;
  currentPath_ = path;
}

void TRegistry::CloseKey() {
  if (!currentKey_) return;
  // Forces the changes to disk before the handle goes, which can be slow; lazyWrite_ leaves the
  // moment to the system.
  if (!lazyWrite_) RegFlushKey(currentKey_);
  RegCloseKey(currentKey_);
  currentKey_ = nullptr;
  currentPath_.clear();
}

// The new key is opened before the old one is closed. That is needed for relative paths, and on
// failure the current key stays as it was.
bool TRegistry::OpenKey(const String &key, bool canCreate) {
  const bool relative = IsRelative(key);
  String path = WithoutLead(key);
  HKEY opened = nullptr;
  LONG r;
  // An empty path names the base key itself, which exists already, so it is opened even when
  // creating is allowed.
  if (!canCreate || path.empty()) {
    r = RegOpenKeyExA(BaseKey(relative), path.c_str(), 0, access_, &opened);
  } else {
    DWORD disposition = 0;
    r = RegCreateKeyExA(BaseKey(relative), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access_, nullptr,
                        &opened, &disposition);
  }
  if (r != ERROR_SUCCESS) return false;
  // Worked out before ChangeKey, which clears currentPath_. With "Software" current, "App" gives
  // "Software\App" and an empty key gives "Software"; an absolute path replaces the old one.
  if (currentKey_ && relative) path = currentPath_.empty() ? path : path.empty() ? currentPath_ : currentPath_ + "\\" + path;
  ChangeKey(opened, path);
  return true;
}

bool TRegistry::OpenKeyReadOnly(const String &key) {
  DWORD saved = access_;
  // Swapped for this one call; later calls to OpenKey and CreateKey use the object's own access
  // again.
  access_ = KEY_READ;
  bool ok = OpenKey(key, false);
  access_ = saved;
  return ok;
}

// An existing key counts as success too. The handle is closed at once and the current key does not
// change. Failure raises, so the result is true whenever the call returns.
bool TRegistry::CreateKey(const String &key) {
  const bool relative = IsRelative(key);
  String path = WithoutLead(key);
  HKEY created = nullptr;
  DWORD disposition = 0;
  LONG r = RegCreateKeyExA(BaseKey(relative), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access_, nullptr,
                           &created, &disposition);
  if (r != ERROR_SUCCESS) throw ERegistryException(SRegCreateFailed, {key});
  RegCloseKey(created);
  return true;
}

bool TRegistry::DeleteKey(const String &key) {
  const bool relative = IsRelative(key);
  String path = WithoutLead(key);
  while (!path.empty() && path.back() == '\\') path.pop_back();
  // An empty path would mean the base key itself, so it is refused.
  if (path.empty()) return false;
  HKEY base = BaseKey(relative);
  HKEY target = nullptr;
  if (RegOpenKeyExA(base, path.c_str(), 0, KEY_ALL_ACCESS, &target) != ERROR_SUCCESS) return false;
  for (const String &sub : SubKeyNames(target)) DeleteTree(target, sub, 1);
  RegCloseKey(target);
  // Fails if something below could not be removed, so true means that the whole tree is gone.
  return RegDeleteKeyA(base, path.c_str()) == ERROR_SUCCESS;
}

bool TRegistry::KeyExists(const String &key) {
  const bool relative = IsRelative(key);
  String path = WithoutLead(key);
  HKEY opened = nullptr;
  // A key that exists but may not be read also counts as missing.
  if (RegOpenKeyExA(BaseKey(relative), path.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  RegCloseKey(opened);
  return true;
}

bool TRegistry::GetKeyInfo(TRegKeyInfo &info) {
  // Cleared first, so the caller sees zeros and not old numbers when the query fails.
  info = TRegKeyInfo{};
  if (!currentKey_) return false;
  DWORD subKeys = 0, maxSubKey = 0, values = 0, maxValueName = 0, maxData = 0;
  if (RegQueryInfoKeyA(currentKey_, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values, &maxValueName,
                       &maxData, nullptr, nullptr) != ERROR_SUCCESS)
    return false;
  info.NumSubKeys = static_cast<int>(subKeys);
  info.MaxSubKeyLen = static_cast<int>(maxSubKey);
  info.NumValues = static_cast<int>(values);
  info.MaxValueLen = static_cast<int>(maxValueName);
  info.MaxDataLen = static_cast<int>(maxData);
  return true;
}

bool TRegistry::HasSubKeys() {
  TRegKeyInfo info;
  return GetKeyInfo(info) && info.NumSubKeys > 0;
}

void TRegistry::GetKeyNames(TStrings *strings) {
  strings->BeginUpdate();
  try {
    strings->Clear();
    if (currentKey_)
      for (const String &name : SubKeyNames(currentKey_)) strings->Add(name);
  } catch (...) {
    // BeginUpdate must be matched even when adding a name raises, or the list would stay locked
    // for updates.
    strings->EndUpdate();
    throw;
  }
  strings->EndUpdate();
}

void TRegistry::GetValueNames(TStrings *strings) {
  strings->BeginUpdate();
  try {
    // Done before the key is checked, so without an open key the list ends up empty. The loop
    // below grows its buffer as SubKeyNames does.
    strings->Clear();
    if (currentKey_) {
      std::vector<char> buffer(256);
      for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(buffer.size());
        LONG r = RegEnumValueA(currentKey_, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_MORE_DATA && buffer.size() < 65536) {
          buffer.resize(buffer.size() * 4);
          --index;
          continue;
        }
        if (r != ERROR_SUCCESS) break;
        strings->Add(String(buffer.data(), length));
      }
    }
  } catch (...) {
    strings->EndUpdate();
    throw;
  }
  strings->EndUpdate();
}

bool TRegistry::GetDataInfo(const String &name, TRegDataInfo &info) {
  info = TRegDataInfo{};
  if (!currentKey_) return false;
  DWORD type = 0, size = 0;
  // With no data buffer the call reports just type and size, so a value of whatever length can be
  // asked for cheaply.
  if (RegQueryValueExA(currentKey_, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  info.RegData = DataType(type);
  info.DataSize = static_cast<int>(size);
  return true;
}

TRegDataType TRegistry::GetDataType(const String &name) {
  TRegDataInfo info;
  return GetDataInfo(name, info) ? info.RegData : rdUnknown;
}

int TRegistry::GetDataSize(const String &name) {
  TRegDataInfo info;
  // -1 marks a missing value, as 0 is the size of an existing empty one.
  return GetDataInfo(name, info) ? info.DataSize : -1;
}

bool TRegistry::ValueExists(const String &name) {
  TRegDataInfo info;
  return GetDataInfo(name, info);
}

bool TRegistry::DeleteValue(const String &name) {
  return currentKey_ && RegDeleteValueA(currentKey_, name.c_str()) == ERROR_SUCCESS;
}

// A missing value reads as an empty string, but one of another type raises. Expandable strings
// come back with their %NAME% parts as stored.
String TRegistry::ReadString(const String &name) {
  TRegDataInfo info;
  if (!GetDataInfo(name, info)) return String();
  if (info.RegData != rdString && info.RegData != rdExpandString) throw ERegistryException(SInvalidRegType, {name});
  if (info.DataSize <= 0) return String();
  std::vector<char> buffer(static_cast<size_t>(info.DataSize) + 1, '\0');
  DWORD type = 0, size = static_cast<DWORD>(info.DataSize);
  LONG r = RegQueryValueExA(currentKey_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE *>(buffer.data()), &size);
  if (r != ERROR_SUCCESS) throw ERegistryException(SRegGetDataFailed, {name});
  // The value can change between the size query and this read, so type and size are checked again.
  // If it has grown, the read itself fails and raises above.
  if (type != REG_SZ && type != REG_EXPAND_SZ) throw ERegistryException(SInvalidRegType, {name});
  if (size > static_cast<DWORD>(info.DataSize)) size = static_cast<DWORD>(info.DataSize);
  String value(buffer.data(), size);
  // Stored text may or may not carry its terminator. The string is cut at the first zero, so both
  // "abc" in 3 bytes and "abc" with a zero in 4 give "abc".
  auto nul = value.find('\0');
  if (nul != String::npos) value.resize(nul);
  return value;
}

// The typed write methods end here. No open key is treated like a failed write and raises.
void TRegistry::PutData(const String &name, const void *data, DWORD size, DWORD type) {
  if (!currentKey_ ||
      RegSetValueExA(currentKey_, name.c_str(), 0, type, static_cast<const BYTE *>(data), size) != ERROR_SUCCESS)
    throw ERegistryException(SRegSetDataFailed, {name});
}

void TRegistry::WriteString(const String &name, const String &value) {
  // The terminating zero is stored as part of the value: "abc" takes 4 bytes.
  PutData(name, value.c_str(), static_cast<DWORD>(value.size() + 1), REG_SZ);
}

void TRegistry::WriteExpandString(const String &name, const String &value) {
  PutData(name, value.c_str(), static_cast<DWORD>(value.size() + 1), REG_EXPAND_SZ);
}

// Unlike ReadString, a missing value raises here, so call ValueExists first where it may be
// absent.
int TRegistry::ReadInteger(const String &name) {
  if (!currentKey_) throw ERegistryException(SRegGetDataFailed, {name});
  BYTE data[8] = {};
  DWORD type = 0, size = sizeof data;
  LONG r = RegQueryValueExA(currentKey_, name.c_str(), nullptr, &type, data, &size);
  // Data longer than the 8-byte buffer cannot be an integer, so this counts as a wrong type and
  // not as a read failure.
  if (r == ERROR_MORE_DATA) throw ERegistryException(SInvalidRegType, {name});
  if (r != ERROR_SUCCESS) throw ERegistryException(SRegGetDataFailed, {name});
  if (type != REG_DWORD || size != 4) throw ERegistryException(SInvalidRegType, {name});
  // Low byte first: 2C 01 00 00 gives 44 + 256 = 300. The cast below brings negative numbers back,
  // FFFFFFFF being -1.
  uint32_t v = static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
               (static_cast<uint32_t>(data[2]) << 16) | (static_cast<uint32_t>(data[3]) << 24);
  return static_cast<int32_t>(v);
}

void TRegistry::WriteInteger(const String &name, int value) {
  uint32_t v = static_cast<uint32_t>(value);
  // The same byte order that ReadInteger expects, independent of the host.
  BYTE data[4] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                  static_cast<BYTE>(v >> 24)};
  PutData(name, data, 4, REG_DWORD);
}

// Everything but 0 is true; a missing or non-integer value raises, as in ReadInteger.
bool TRegistry::ReadBool(const String &name) { return ReadInteger(name) != 0; }

void TRegistry::WriteBool(const String &name, bool value) { WriteInteger(name, value ? 1 : 0); }

// Returns the number of bytes read, 0 for a missing value. A buffer that is too small raises and
// is not filled in part.
int TRegistry::ReadBinaryData(const String &name, void *buffer, int bufSize) {
  TRegDataInfo info;
  if (!GetDataInfo(name, info)) return 0;
  if (info.RegData != rdBinary || info.DataSize > bufSize || bufSize < 0)
    throw ERegistryException(SInvalidRegType, {name});
  DWORD type = 0, size = static_cast<DWORD>(bufSize);
  if (RegQueryValueExA(currentKey_, name.c_str(), nullptr, &type, static_cast<BYTE *>(buffer), &size) != ERROR_SUCCESS)
    throw ERegistryException(SRegGetDataFailed, {name});
  return static_cast<int>(size);
}

void TRegistry::WriteBinaryData(const String &name, const void *buffer, int bufSize) {
  // Stopped before the cast, which would turn -1 into 4294967295 bytes.
  if (bufSize < 0) throw ERegistryException(SRegSetDataFailed, {name});
  PutData(name, buffer, static_cast<DWORD>(bufSize), REG_BINARY);
}
