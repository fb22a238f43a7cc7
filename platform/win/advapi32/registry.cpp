// The registry: HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER as REGEDIT4 text files
// in <machine>/registry/. Each hive is kept parsed in memory, checked against the
// file (device, inode, size, mtime) on every call, and written out whole after
// every change (temporary file, fsync, rename) under a lock file, so machine
// programs never lose each other's changes. A hive that does not parse is never
// rewritten: every call on it fails until the file is mended.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "w9x/machine.h"
#include "w9x/registry.h"
#include "machine/internal.h"
#include "win/winreg.h"

namespace fs = std::filesystem;
using namespace w9x::detail;

namespace {

// An empty name marks the key's default value, written as "@" in the file. The data is kept as raw
// bytes, with a string's terminating zero included.
struct Value {
  std::string name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

// Subkeys are held through pointers, so a Key keeps its address when its parent's list grows; a
// Value does not, as it lies directly in the vector. The order of both lists is the order of the
// file and of the enumeration indexes.
struct Key {
  std::string name;
  std::vector<Value> values;
  std::vector<std::unique_ptr<Key>> subkeys;

  // Names match without regard to case, and the result points into the tree, so it is good only
  // until the hive is reloaded or the key removed.
  Key *Sub(std::string_view n) {
    for (auto &k : subkeys)
      if (IEquals(k->name, n)) return k.get();
    return nullptr;
  }
  Value *Val(std::string_view n) {
    for (auto &v : values)
      if (IEquals(v.name, n)) return &v;
    return nullptr;
  }
};

// loaded means that a read was tried, not that it worked. After a failed read root is null and
// problem holds the reason, and both stay so until the file's identity changes.
struct Hive {
  std::string rootName;  // HKEY_LOCAL_MACHINE
  fs::path file;
  FileIdentity id;
  bool loaded = false;
  std::unique_ptr<Key> root;
  std::string problem;  // "path:line: what" when the file does not parse
};

// Holds names instead of a Key pointer because a reload frees the whole tree. Each call walks the
// path again, and a key that has gone shows up as ERROR_KEY_DELETED.
struct Handle {
  std::string hiveFile;
  std::string rootName;
  std::vector<std::string> path;
};

// Guards the hives, the open handles and the handle counter. Guarded and RegHiveProblem take it;
// the helpers they call rely on it being held.
std::recursive_mutex g_mutex;
// Keyed by the full file path, so switching to another machine directory gets its own entry.
// Adding an entry to a std::map does not move the others, so a Hive reference stays valid.
std::map<std::string, Hive> g_hives;
std::map<uintptr_t, Handle> g_handles;
// Counts up and is not wound back on close, so a closed handle does not come to name another key.
// It starts far below the predefined roots at 0x80000000.
uintptr_t g_nextHandle = 0x1000;

// Carries the line number apart from the text; LoadHive joins both with the path into the hive's
// problem.
class ParseError : public std::runtime_error {
 public:
  ParseError(int line, const std::string &what) : std::runtime_error(what), line(line) {}
  int line;
};

// Empty parts are dropped, so "\A\\B\" gives A and B. An empty path gives no parts, which the
// callers read as the key itself.
std::vector<std::string> SplitKeyPath(std::string_view p) {
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= p.size()) {
    size_t sep = p.find('\\', pos);
    if (sep == std::string_view::npos) sep = p.size();
    if (sep > pos) parts.emplace_back(p.substr(pos, sep - pos));
    pos = sep + 1;
  }
  return parts;
}

// Reads a quoted string with \\ and \" escapes starting at s[i] == '"'; i ends after the quote.
std::string ReadQuoted(std::string_view s, size_t &i, int line) {
  std::string out;
  ++i;
  while (i < s.size()) {
    char c = s[i++];
    if (c == '"') return out;
    if (c == '\\') {
      if (i >= s.size()) break;
      char e = s[i++];
      // Only the two escapes that Escape writes are accepted; anything else marks the file as
      // damaged instead of being guessed at.
      if (e != '\\' && e != '"') throw ParseError(line, std::string("unknown escape \\") + e);
      out.push_back(e);
    } else {
      out.push_back(c);
    }
  }
  throw ParseError(line, "string without closing quote");
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = FoldChar(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Blank text is a valid empty value, but an empty piece between or after commas is not: for "01,"
// the loop runs once more at the end of the text and finds a byte with no digits. One digit is
// enough, so "1,ff" gives 1 and 255.
std::vector<BYTE> ReadHexBytes(std::string_view s, int line) {
  std::vector<BYTE> out;
  s = Trim(s);
  if (s.empty()) return out;
  size_t pos = 0;
  while (pos <= s.size()) {
    size_t comma = s.find(',', pos);
    if (comma == std::string_view::npos) comma = s.size();
    std::string_view b = Trim(s.substr(pos, comma - pos));
    if (b.size() < 1 || b.size() > 2 || HexDigit(b[0]) < 0 || (b.size() == 2 && HexDigit(b[1]) < 0))
      throw ParseError(line, "bad hex byte \"" + std::string(b) + "\"");
    out.push_back(static_cast<BYTE>(b.size() == 1 ? HexDigit(b[0]) : HexDigit(b[0]) * 16 + HexDigit(b[1])));
    pos = comma + 1;
  }
  return out;
}

// Whether a line holds a hex value: its data, after the value name and "=", starts
// with "hex". The name itself may hold "=hex" or quotes, so it is skipped first.
bool IsHexValueLine(std::string_view line) {
  std::string_view t = Trim(line);
  size_t i = 0;
  if (t.empty()) return false;
  if (t[0] == '@') {
    i = 1;
  } else if (t[0] == '"') {
    // A backslash skips the character after it, so an escaped quote does not end the name.
    for (i = 1; i < t.size() && t[i] != '"'; ++i)
      if (t[i] == '\\') ++i;
    if (i >= t.size()) return false;
    ++i;
  } else {
    return false;
  }
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  if (i >= t.size() || t[i] != '=') return false;
  ++i;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  // Three letters cover both "hex:" and "hex(N):". A string value whose text ends in a backslash
  // fails this test and so is not joined to the next line.
  return Fold(t.substr(i, 3)) == "hex";
}

// Works in two passes: physical lines are first joined into logical ones, then each logical line
// is read as a key header or a value for the latest header. The first error throws, and the
// half-built tree is freed with root.
std::unique_ptr<Key> ParseHive(std::string_view data, const std::string &rootName) {
  auto root = std::make_unique<Key>();
  root->name = rootName;
  // line is where the value starts, so an error in a value that spans several lines is reported at
  // its first one.
  struct Logical {
    std::string text;
    int line;
  };
  std::vector<Logical> lines;
  int lineNo = 0;
  size_t pos = 0;
  bool continuing = false;
  while (pos < data.size()) {
    size_t nl = data.find('\n', pos);
    if (nl == std::string_view::npos) nl = data.size();
    std::string_view raw = data.substr(pos, nl - pos);
    pos = nl + 1;
    ++lineNo;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    // Continuation lines are indented; trimming keeps that indent out of the joined data.
    std::string_view piece = continuing ? Trim(raw) : raw;
    if (continuing)
      lines.back().text.append(piece);
    else
      lines.push_back({std::string(piece), lineNo});
    // A hex value goes on after a line that ends with a backslash.
    std::string &t = lines.back().text;
    continuing = false;
    // The test runs on the joined text, which still begins with the name and "hex", so a third or
    // later line is recognised as well.
    if (!t.empty() && t.back() == '\\' && IsHexValueLine(t)) {
      t.pop_back();
      continuing = true;
    }
  }
  if (lines.empty() || Trim(lines[0].text) != "REGEDIT4") throw ParseError(1, "not a REGEDIT4 file");
  Key *current = nullptr;
  for (size_t li = 1; li < lines.size(); ++li) {
    const int ln = lines[li].line;
    std::string_view t = Trim(lines[li].text);
    // Blank lines and comments leave nothing in the tree, so the next save writes the file without
    // them.
    if (t.empty() || t[0] == ';') continue;
    if (t[0] == '[') {
      if (t.back() != ']') throw ParseError(ln, "key header without closing bracket");
      std::string_view inner = t.substr(1, t.size() - 2);
      if (!inner.empty() && inner[0] == '-') throw ParseError(ln, "key deletion is not allowed in a hive");
      auto parts = SplitKeyPath(inner);
      if (parts.empty() || !IEquals(parts[0], rootName))
        throw ParseError(ln, "key outside " + rootName + ": [" + std::string(inner) + "]");
      current = root.get();
      // Missing parents are made on the way, so a header for A\B needs none for A. A header that
      // appears twice adds to the same key.
      for (size_t i = 1; i < parts.size(); ++i) {
        Key *k = current->Sub(parts[i]);
        if (!k) {
          current->subkeys.push_back(std::make_unique<Key>());
          k = current->subkeys.back().get();
          k->name = parts[i];
        }
        current = k;
      }
      continue;
    }
    if (!current) throw ParseError(ln, "value before the first key header");
    size_t i = 0;
    std::string name;
    if (t[0] == '@') {
      // The name stays empty, the same name a lookup uses when the caller passes null.
      i = 1;
    } else if (t[0] == '"') {
      name = ReadQuoted(t, i, ln);
    } else {
      throw ParseError(ln, "line is neither a key header nor a value");
    }
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    if (i >= t.size() || t[i] != '=') throw ParseError(ln, "missing \"=\" after the value name");
    ++i;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    std::string_view d = t.substr(i);
    Value v;
    v.name = name;
    if (!d.empty() && d[0] == '"') {
      size_t j = 0;
      std::string s = ReadQuoted(d, j, ln);
      if (!Trim(d.substr(j)).empty()) throw ParseError(ln, "text after the closing quote");
      v.type = REG_SZ;
      v.data.assign(s.begin(), s.end());
      // The file omits the terminating zero, but readers of the API count it: "ab" is stored as
      // three bytes.
      v.data.push_back(0);
    } else if (d.substr(0, 6) == "dword:" || d.substr(0, 6) == "DWORD:") {
      std::string_view hex = Trim(d.substr(6));
      // At most eight digits, so the 32-bit sum below cannot overflow.
      if (hex.empty() || hex.size() > 8) throw ParseError(ln, "bad dword value");
      uint32_t n = 0;
      for (char c : hex) {
        int h = HexDigit(c);
        if (h < 0) throw ParseError(ln, "bad dword value");
        n = n * 16 + static_cast<uint32_t>(h);
      }
      v.type = REG_DWORD;
      // Stored low byte first, as Windows keeps it: 12345678 becomes 78 56 34 12.
      for (int b = 0; b < 4; ++b) v.data.push_back(static_cast<BYTE>(n >> (8 * b)));
    } else if (Fold(d.substr(0, 4)) == "hex:") {
      v.type = REG_BINARY;
      v.data = ReadHexBytes(d.substr(4), ln);
    } else if (Fold(d.substr(0, 4)) == "hex(") {
      size_t close = d.find("):");
      // A closing bracket at position 4 means that there is no type number between the brackets.
      if (close == std::string_view::npos || close == 4) throw ParseError(ln, "bad hex(N) type");
      uint32_t type = 0;
      for (char c : d.substr(4, close - 4)) {
        int h = HexDigit(c);
        // Checked before the multiplication: a type above 0xFFFFFFF already has eight digits, and
        // one more would push bits out of the 32.
        if (h < 0 || type > 0xFFFFFFF) throw ParseError(ln, "bad hex(N) type");
        type = type * 16 + static_cast<uint32_t>(h);
      }
      v.type = type;
      v.data = ReadHexBytes(d.substr(close + 2), ln);
    } else if (d == "-") {
      throw ParseError(ln, "value deletion is not allowed in a hive");
    } else {
      throw ParseError(ln, "unknown value data");
    }
    // A repeated value name replaces the earlier entry in its place, so the last one in the file
    // wins.
    if (Value *old = current->Val(v.name))
      *old = std::move(v);
    else
      current->values.push_back(std::move(v));
  }
  return root;
}

// The counterpart of ReadQuoted. Line breaks have no escape, so names that contain them are
// refused by BadName and such strings are written as hex.
std::string Escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// Breaks the list before a line would pass 78 characters, leaving the comma in front of the
// continuation backslash. The first byte stays on the line of the name, however long that is, so
// that the reader sees a hex value to continue.
void WriteHex(std::string &out, std::string prefix, const std::vector<BYTE> &data) {
  static const char *digits = "0123456789abcdef";
  std::string line = std::move(prefix);
  for (size_t i = 0; i < data.size(); ++i) {
    std::string b{digits[data[i] >> 4], digits[data[i] & 15]};
    if (i + 1 < data.size()) b += ',';
    if (line.size() + b.size() > 78 && i > 0) {
      out += line + "\\\r\n";
      line = "  ";
    }
    line += b;
  }
  out += line + "\r\n";
}

void WriteKey(std::string &out, const Key &k, const std::string &path, bool isRoot) {
  // The root gets a header only if it has values. Other keys are written even when empty, since a
  // key with no header and no subkeys would be lost on the next read.
  if (!isRoot || !k.values.empty()) {
    out += "[" + path + "]\r\n";
    for (const Value &v : k.values) {
      std::string name = v.name.empty() ? "@" : "\"" + Escape(v.name) + "\"";
      // Quoted form is used only if reading it back gives the same bytes: one zero, at the very
      // end, and no line breaks. Data such as 61 00 62 00 goes out as hex(1) instead, because
      // quoting could not keep the inner zero.
      bool plain = (v.type == REG_SZ) && !v.data.empty() && v.data.back() == 0 &&
                   std::find(v.data.begin(), v.data.end() - 1, 0) == v.data.end() - 1 &&
                   std::find_if(v.data.begin(), v.data.end(), [](BYTE b) { return b == '\r' || b == '\n'; }) ==
                       v.data.end();
      if (plain) {
        out += name + "=\"" + Escape(std::string(v.data.begin(), v.data.end() - 1)) + "\"\r\n";
      } else if (v.type == REG_DWORD && v.data.size() == 4) {
        char buf[16];
        // The top byte is widened to unsigned first, because shifting a value of 0x80 or more by
        // 24 would not fit a signed int.
        uint32_t n = v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) | (static_cast<uint32_t>(v.data[3]) << 24);
        std::snprintf(buf, sizeof buf, "%08x", n);
        out += name + "=dword:" + buf + "\r\n";
      } else if (v.type == REG_BINARY) {
        WriteHex(out, name + "=hex:", v.data);
      } else {
        char buf[32];
        std::snprintf(buf, sizeof buf, "=hex(%x):", static_cast<unsigned>(v.type));
        WriteHex(out, name + buf, v.data);
      }
    }
    out += "\r\n";
  }
  for (const auto &s : k.subkeys) WriteKey(out, *s, path + "\\" + s->name, false);
}

// ParseHive demands this first line, so the output can be read back as a hive.
std::string SerializeHive(const Key &root) {
  std::string out = "REGEDIT4\r\n\r\n";
  WriteKey(out, root, root.name, true);
  return out;
}

// The hive of a root on the current machine, re-read when the file changed.
Hive &LoadHive(const std::string &rootName) {
  fs::path file = w9x::Machine::Current().RegistryDir() / (rootName + ".reg");
  Hive &h = g_hives[file.string()];
  h.rootName = rootName;
  h.file = file;
  FileIdentity id = Identify(file);
  // An unchanged file costs one identity check. That holds for a damaged file too: its problem is
  // returned without parsing again.
  if (h.loaded && h.id == id) return h;
  h.loaded = true;
  h.id = id;
  h.problem.clear();
  // Frees the old tree, and with it every Key and Value pointer taken earlier. Code that calls
  // LoadHive again must walk from the new root.
  h.root.reset();
  // A file that does not exist is an empty hive and no error; the first change creates it.
  if (!id.exists) {
    h.root = std::make_unique<Key>();
    h.root->name = rootName;
    return h;
  }
  try {
    std::string data = ReadWholeFile(file);
    h.root = ParseHive(data, rootName);
    // A different size means that the file was replaced while it was read. Clearing the identity
    // makes the next call read it again.
    if (Identify(file).size != static_cast<off_t>(data.size())) h.id = {};
  } catch (const ParseError &e) {
    h.problem = file.string() + ":" + std::to_string(e.line) + ": " + e.what();
  } catch (const std::exception &e) {
    h.problem = e.what();
  }
  return h;
}

// Waits until no other program holds the lock, and closing the descriptor gives it up. The lock
// sits on a file of its own because saving renames a new file over the hive, and a lock on the old
// one would not cover it. One file serves both hives of the directory. Copying is barred, as two
// copies would close the same descriptor.
class WriteLock {
 public:
  explicit WriteLock(const fs::path &dir) {
    fd_ = ::open((dir / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~WriteLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  WriteLock(const WriteLock &) = delete;
  WriteLock &operator=(const WriteLock &) = delete;

 private:
  int fd_ = -1;
};

bool SaveHive(Hive &h) {
  try {
    std::string data = SerializeHive(*h.root);
    AtomicReplace(h.file, data);
    // Takes over the identity of the new file, so this program's own write does not cause a
    // reload.
    h.id = Identify(h.file);
    if (h.id.size != static_cast<off_t>(data.size())) h.id = {};
    return true;
  } catch (const std::exception &) {
    h.loaded = false;  // what is in memory is not on disk: re-read next time
    return false;
  }
}

// What a handle names: the hive's root name and the key path below it.
bool Target(HKEY hKey, std::string &rootName, std::vector<std::string> &path) {
  auto v = reinterpret_cast<uintptr_t>(hKey);
  // HKEY_CLASSES_ROOT has no hive of its own and stands for SOFTWARE\Classes in the local machine
  // hive. Predefined roots not listed here fall through to the handle table.
  switch (v) {
    case 0x80000001u: rootName = "HKEY_CURRENT_USER"; path.clear(); return true;
    case 0x80000002u: rootName = "HKEY_LOCAL_MACHINE"; path.clear(); return true;
    case 0x80000000u: rootName = "HKEY_LOCAL_MACHINE"; path = {"SOFTWARE", "Classes"}; return true;
    default: break;
  }
  auto it = g_handles.find(v);
  if (it == g_handles.end()) return false;
  rootName = it->second.rootName;
  path = it->second.path;
  return true;
}

// An empty path returns the starting key, and a null start or a missing part returns null, so
// callers can pass on the result of an earlier lookup unchecked.
Key *Walk(Key *k, const std::vector<std::string> &path) {
  for (const auto &p : path) {
    if (!k) return nullptr;
    k = k->Sub(p);
  }
  return k;
}

// The file format is line by line, so a name with a line break could not be read back.
bool BadName(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Opens (and with create, makes) hKey\subKey. Caller holds g_mutex.
LONG OpenOrCreate(HKEY hKey, LPCSTR lpSubKey, bool create, PHKEY phkResult, LPDWORD disposition) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  std::string rootName;
  std::vector<std::string> path;
  if (!Target(hKey, rootName, path)) return ERROR_INVALID_HANDLE;
  std::string_view sub = lpSubKey ? lpSubKey : "";
  if (BadName(sub)) return ERROR_INVALID_PARAMETER;
  Hive &h = LoadHive(rootName);
  if (!h.problem.empty()) return ERROR_BADDB;
  auto parts = SplitKeyPath(sub);
  // For a predefined root the path moves into the parts that may be created: HKEY_CLASSES_ROOT
  // with ".txt" becomes SOFTWARE, Classes, .txt below the hive's root. For an opened handle the
  // path must still exist, and its loss is reported as a deleted key.
  if (!g_handles.count(reinterpret_cast<uintptr_t>(hKey))) {
    // A predefined root that stands for a key below a hive's root (HKEY_CLASSES_ROOT).
    parts.insert(parts.begin(), path.begin(), path.end());
    path.clear();
  }
  Key *base = Walk(h.root.get(), path);
  if (!base) return ERROR_KEY_DELETED;
  Key *k = Walk(base, parts);
  bool created = false;
  if (!k) {
    if (!create) return ERROR_FILE_NOT_FOUND;
    // Taken only once a key turns out to be missing, so opening an existing key does not wait for
    // other programs.
    WriteLock lock(h.file.parent_path());
    Hive &fresh = LoadHive(rootName);  // another program may have written meanwhile
    if (!fresh.problem.empty()) return ERROR_BADDB;
    // The earlier pointers may belong to a tree that LoadHive has just freed, so the walk starts
    // again at the root.
    k = Walk(fresh.root.get(), path);
    if (!k) return ERROR_KEY_DELETED;
    for (const auto &p : parts) {
      Key *next = k->Sub(p);
      if (!next) {
        k->subkeys.push_back(std::make_unique<Key>());
        next = k->subkeys.back().get();
        next->name = p;
        created = true;
      }
      k = next;
    }
    // If another program made the key in the meantime, created is still false: nothing is saved
    // and the caller is told that the key existed.
    if (created && !SaveHive(fresh)) return ERROR_CANTWRITE;
  }
  // Keep the names in their stored case.
  Handle handle{h.file.string(), rootName, path};
  // Opening "software" where the file says "SOFTWARE" gives a handle that holds the latter. Should
  // a part be missing by now, the caller's spelling is used.
  Key *walk = Walk(LoadHive(rootName).root.get(), path);
  for (const auto &p : parts) {
    walk = walk ? walk->Sub(p) : nullptr;
    handle.path.push_back(walk ? walk->name : p);
  }
  // Handed out after the save, so a creation that could not be written leaves no handle behind.
  uintptr_t id = g_nextHandle++;
  g_handles.emplace(id, std::move(handle));
  *phkResult = reinterpret_cast<HKEY>(id);
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

// The key a handle names, freshly loaded. Caller holds g_mutex.
LONG KeyOf(HKEY hKey, Hive *&hive, Key *&key) {
  std::string rootName;
  std::vector<std::string> path;
  if (!Target(hKey, rootName, path)) return ERROR_INVALID_HANDLE;
  Hive &h = LoadHive(rootName);
  if (!h.problem.empty()) return ERROR_BADDB;
  // Both pointers hold until the next LoadHive that finds a changed file; callers use them within
  // one locked call.
  hive = &h;
  key = Walk(h.root.get(), path);
  return key ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// Follows the usual two-step query: without a buffer the caller gets type and size, then calls
// again with enough room. A buffer that is too small receives no data, just the needed size and
// ERROR_MORE_DATA.
LONG CopyData(const Value &v, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (lpType) *lpType = v.type;
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  if (!lpcbData) return ERROR_SUCCESS;
  DWORD need = static_cast<DWORD>(v.data.size());
  if (lpData) {
    if (*lpcbData < need) {
      *lpcbData = need;
      return ERROR_MORE_DATA;
    }
    if (need) std::memcpy(lpData, v.data.data(), need);  // an empty value has no data pointer
  }
  *lpcbData = need;
  return ERROR_SUCCESS;
}

LONG CopyName(const std::string &name, LPSTR buf, LPDWORD cch) {
  if (!buf || !cch) return ERROR_INVALID_PARAMETER;
  // On entry the count includes room for the terminating zero, on return it does not: "abc" needs
  // at least 4 and reports 3.
  if (*cch <= name.size()) {
    if (*cch > 0) buf[0] = 0;
    *cch = static_cast<DWORD>(name.size());
    return ERROR_MORE_DATA;
  }
  std::memcpy(buf, name.c_str(), name.size() + 1);
  *cch = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// Holds the mutex for the whole call, so a reload cannot free a key that another thread is using,
// and turns exceptions into an error code before they reach callers of the C-style interface.
template <class F>
LONG Guarded(F f) {
  try {
    std::lock_guard lock(g_mutex);
    return f();
  } catch (const std::exception &) {
    return ERROR_CANTREAD;
  }
}

// Runs change on the freshly loaded key under the write lock and saves the hive
// when change returns true.
template <class F>
LONG Change(HKEY hKey, F change) {
  return Guarded([&]() -> LONG {
    Hive *h;
    Key *k;
    // This first lookup rejects bad handles and finds the directory to lock.
    LONG r = KeyOf(hKey, h, k);
    if (r != ERROR_SUCCESS) return r;
    WriteLock lock(h->file.parent_path());
    // Looked up again under the lock, since another program may have written before it was
    // granted. The change must be made to this state, or that program's work would be overwritten.
    r = KeyOf(hKey, h, k);
    if (r != ERROR_SUCCESS) return r;
    bool changed = false;
    r = change(*k, changed);
    // A callback that altered nothing leaves the file untouched.
    if (r != ERROR_SUCCESS || !changed) return r;
    return SaveHive(*h) ? ERROR_SUCCESS : ERROR_CANTWRITE;
  });
}

}  // namespace

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult) {
  return Guarded([&] { return OpenOrCreate(hKey, lpSubKey, false, phkResult, nullptr); });
}

LONG RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  return RegOpenKeyExA(hKey, lpSubKey, 0, KEY_ALL_ACCESS, phkResult);
}

LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES,
                     PHKEY phkResult, LPDWORD lpdwDisposition) {
  return Guarded([&] { return OpenOrCreate(hKey, lpSubKey, true, phkResult, lpdwDisposition); });
}

LONG RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  return RegCreateKeyExA(hKey, lpSubKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, phkResult, nullptr);
}

LONG RegCloseKey(HKEY hKey) {
  return Guarded([&]() -> LONG {
    auto v = reinterpret_cast<uintptr_t>(hKey);
    // Predefined roots are not in the handle table, so closing one succeeds and has no effect. An
    // ordinary handle can be closed once; a second try reports it as invalid.
    if (v >= 0x80000000u && v <= 0x80000006u) return ERROR_SUCCESS;
    return g_handles.erase(v) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
  });
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  return Guarded([&]() -> LONG {
    Hive *h;
    Key *k;
    LONG r = KeyOf(hKey, h, k);
    if (r != ERROR_SUCCESS) return r;
    Value *v = k->Val(lpValueName ? lpValueName : "");
    if (!v) return ERROR_FILE_NOT_FOUND;
    return CopyData(*v, lpType, lpData, lpcbData);
  });
}

LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE *lpData, DWORD cbData) {
  std::string_view name = lpValueName ? lpValueName : "";
  // A null pointer is accepted with a count of zero and stores an empty value.
  if (BadName(name) || (!lpData && cbData)) return ERROR_INVALID_PARAMETER;
  std::vector<BYTE> data(lpData, lpData + (lpData ? cbData : 0));
  // Strings are kept with their terminating zero, as readers expect.
  if ((dwType == REG_SZ || dwType == REG_EXPAND_SZ) && (data.empty() || data.back() != 0)) data.push_back(0);
  // A string list ends with two zeros, one for the last string and one for the list: 61 00 becomes
  // 61 00 00, and empty data becomes two zeros.
  if (dwType == REG_MULTI_SZ) {
    while (data.size() < 2 || data[data.size() - 1] != 0 || data[data.size() - 2] != 0) data.push_back(0);
  }
  return Change(hKey, [&](Key &k, bool &changed) -> LONG {
    Value *v = k.Val(name);
    if (!v) {
      k.values.push_back({std::string(name), dwType, data});
      changed = true;
    } else if (v->type != dwType || v->data != data) {
      v->type = dwType;
      v->data = data;
      changed = true;
    }
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
  std::string name = lpValueName ? lpValueName : "";
  return Change(hKey, [&](Key &k, bool &changed) -> LONG {
    auto it = std::find_if(k.values.begin(), k.values.end(), [&](const Value &v) { return IEquals(v.name, name); });
    if (it == k.values.end()) return ERROR_FILE_NOT_FOUND;
    k.values.erase(it);
    changed = true;
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
  auto parts = SplitKeyPath(lpSubKey ? lpSubKey : "");
  // An empty path would mean the key of the handle itself, which is refused.
  if (parts.empty()) return ERROR_BADKEY;
  std::string last = parts.back();
  parts.pop_back();
  return Change(hKey, [&](Key &k, bool &changed) -> LONG {
    // With a single name no parts are left, and the walk returns the handle's own key as the
    // parent.
    Key *parent = Walk(&k, parts);
    if (!parent) return ERROR_FILE_NOT_FOUND;
    auto it = std::find_if(parent->subkeys.begin(), parent->subkeys.end(),
                           [&](const std::unique_ptr<Key> &s) { return IEquals(s->name, last); });
    if (it == parent->subkeys.end()) return ERROR_FILE_NOT_FOUND;
    parent->subkeys.erase(it);  // with everything under it
    changed = true;
    return ERROR_SUCCESS;
  });
}

LONG RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD, LPSTR lpClass,
                   LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
  return Guarded([&]() -> LONG {
    Hive *h;
    Key *k;
    LONG r = KeyOf(hKey, h, k);
    if (r != ERROR_SUCCESS) return r;
    // Indexes follow the stored order, and erasing a key moves the later ones down. A caller that
    // deletes while enumerating should ask for index 0 again or go backwards.
    if (dwIndex >= k->subkeys.size()) return ERROR_NO_MORE_ITEMS;
    // Classes and per-key times are not stored, so they are reported as empty and zero.
    if (lpClass && lpcchClass && *lpcchClass) lpClass[0] = 0;
    if (lpcchClass) *lpcchClass = 0;
    if (lpftLastWriteTime) *lpftLastWriteTime = {};
    return CopyName(k->subkeys[dwIndex]->name, lpName, lpcchName);
  });
}

LONG RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName) {
  // The count is a copy because this older form takes it by value and does not report the length
  // back.
  DWORD cch = cchName;
  return RegEnumKeyExA(hKey, dwIndex, lpName, &cch, nullptr, nullptr, nullptr, nullptr);
}

LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD,
                   LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  return Guarded([&]() -> LONG {
    Hive *h;
    Key *k;
    LONG r = KeyOf(hKey, h, k);
    if (r != ERROR_SUCCESS) return r;
    if (dwIndex >= k->values.size()) return ERROR_NO_MORE_ITEMS;
    const Value &v = k->values[dwIndex];
    // The name goes first; if its buffer is too small the data arguments are left untouched.
    r = CopyName(v.name, lpValueName, lpcchValueName);
    if (r != ERROR_SUCCESS) return r;
    return CopyData(v, lpType, lpData, lpcbData);
  });
}

LONG RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD, LPDWORD lpcSubKeys,
                      LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                      LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                      PFILETIME lpftLastWriteTime) {
  return Guarded([&]() -> LONG {
    Hive *h;
    Key *k;
    LONG r = KeyOf(hKey, h, k);
    if (r != ERROR_SUCCESS) return r;
    if (lpClass && lpcchClass && *lpcchClass) lpClass[0] = 0;
    if (lpcchClass) *lpcchClass = 0;
    // Name lengths exclude the terminating zero, so a caller must add one for its buffer. Data
    // lengths are in bytes and include a string's stored zero.
    DWORD maxSub = 0, maxName = 0, maxData = 0;
    for (const auto &s : k->subkeys) maxSub = std::max<DWORD>(maxSub, static_cast<DWORD>(s->name.size()));
    for (const auto &v : k->values) {
      maxName = std::max<DWORD>(maxName, static_cast<DWORD>(v.name.size()));
      maxData = std::max<DWORD>(maxData, static_cast<DWORD>(v.data.size()));
    }
    if (lpcSubKeys) *lpcSubKeys = static_cast<DWORD>(k->subkeys.size());
    if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = maxSub;
    if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
    if (lpcValues) *lpcValues = static_cast<DWORD>(k->values.size());
    if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = maxName;
    if (lpcbMaxValueLen) *lpcbMaxValueLen = maxData;
    if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime) {
      // Converts nanoseconds since 1970 to FILETIME units of 100 ns since 1601; the constant is
      // the distance between the two. One second past 1970 gives 116444736010000000. The time is
      // that of the hive file, so all keys of a hive report the same one.
      uint64_t t = static_cast<uint64_t>(h->id.mtimeNs / 100) + 116444736000000000ull;
      *lpftLastWriteTime = {static_cast<DWORD>(t & 0xFFFFFFFFu), static_cast<DWORD>(t >> 32)};
    }
    return ERROR_SUCCESS;
  });
}

LONG RegFlushKey(HKEY hKey) {
  // Every change is already on disk; only the handle is checked.
  return Guarded([&]() -> LONG {
    std::string rootName;
    std::vector<std::string> path;
    // The key itself is not looked up, so a handle whose key was deleted still succeeds here.
    return Target(hKey, rootName, path) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
  });
}

namespace w9x {

// A missing key, a missing value and a value that is not a string all give nullopt, while an empty
// string gives a present but empty result.
std::optional<std::string> RegReadString(HKEY root, std::string_view subKey, std::string_view valueName) {
  HKEY k;
  std::string sub(subKey), name(valueName);
  if (RegOpenKeyExA(root, sub.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return std::nullopt;
  DWORD type = 0, size = 0;
  std::optional<std::string> out;
  if (RegQueryValueExA(k, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    // The extra byte keeps the buffer pointer non-null for a value of size 0; a null pointer would
    // turn the second call into another size query.
    std::vector<BYTE> buf(size + 1);
    if (RegQueryValueExA(k, name.c_str(), nullptr, &type, buf.data(), &size) == ERROR_SUCCESS) {
      std::string s(buf.begin(), buf.begin() + size);
      // Removes the stored terminator, and just one, so other zeros in the data stay in the
      // result.
      if (!s.empty() && s.back() == 0) s.pop_back();
      out = s;
    }
  }
  RegCloseKey(k);
  return out;
}

// Creates the key and its parents if needed. The length passed on includes the terminating zero,
// so the stored bytes need no padding.
bool RegWriteString(HKEY root, std::string_view subKey, std::string_view valueName, std::string_view value) {
  HKEY k;
  std::string sub(subKey), name(valueName), v(value);
  if (RegCreateKeyExA(root, sub.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) != ERROR_SUCCESS)
    return false;
  LONG r = RegSetValueExA(k, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(v.c_str()),
                          static_cast<DWORD>(v.size() + 1));
  RegCloseKey(k);
  return r == ERROR_SUCCESS;
}

std::optional<std::string> RegistryProblem() {
  // Checks the local machine first and reports the first damaged hive, so a second one shows up
  // after that is mended.
  for (auto [root, name] : {std::pair{HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
                            std::pair{HKEY_CURRENT_USER, "HKEY_CURRENT_USER"}})
    if (auto problem = RegHiveProblem(root)) return std::string("the registry hive ") + name + " is damaged: " + *problem;
  return std::nullopt;
}

// nullopt means that the hive could be read or that the handle names no hive. Loading happens
// here, so a damaged file is found even before any other registry call.
std::optional<std::string> RegHiveProblem(HKEY root) {
  try {
    std::lock_guard lock(g_mutex);
    std::string rootName;
    std::vector<std::string> path;
    if (!Target(root, rootName, path)) return std::nullopt;
    Hive &h = LoadHive(rootName);
    if (h.problem.empty()) return std::nullopt;
    return h.problem;
  } catch (const std::exception &e) {
    return std::string(e.what());
  }
}

}  // namespace w9x
