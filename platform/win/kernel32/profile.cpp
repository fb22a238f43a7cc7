// Profile (INI) files. The parsed file is kept in memory keyed by the file's
// identity (device, inode, size, mtime), so reads cost one stat. Every change
// reaches the file at once: a change that only adds lines at the end of the file
// is one append write(); any other change replaces the file through a temporary
// file and rename. Neither can leave a half-written file behind.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "w9x/files.h"
#include "machine/internal.h"
#include "win/fileapi.h"
#include "w9x/machine.h"
#include "win/profile.h"

namespace fs = std::filesystem;
using namespace w9x::detail;

namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd &) = delete;
  Fd &operator=(const Fd &) = delete;
  int get() const { return fd_; }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// A line of a section, as a place in its document's text: a file of a million lines costs
// its bytes once and these few numbers per line, not strings of its own.
struct BodyLine {
  size_t at = 0;         // the line in Doc::text, without its line end
  uint32_t size = 0;
  uint32_t keyAt = 0;    // the trimmed key name, from `at`
  uint32_t keySize = 0;  // 0: the line is no key
};

// A line at `at` of the text, with the place of its key: the trimmed name before the first
// "=" of a line that is no comment and no header.
BodyLine MakeLine(size_t at, std::string_view line) {
  BodyLine l{at, static_cast<uint32_t>(line.size()), 0, 0};
  std::string_view t = Trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '[') return l;
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return l;
  std::string_view key = Trim(t.substr(0, eq));
  l.keyAt = static_cast<uint32_t>(key.data() - line.data());
  l.keySize = static_cast<uint32_t>(key.size());
  return l;
}

std::string_view LineText(std::string_view text, const BodyLine &l) { return text.substr(l.at, l.size); }
std::string_view LineKey(std::string_view text, const BodyLine &l) { return text.substr(l.at + l.keyAt, l.keySize); }

// A hash of a name folded as Windows compares names (FNV-1a).
uint32_t FoldedHash(std::string_view name) {
  uint64_t h = 14695981039346656037ull;
  for (char c : name) h = (h ^ static_cast<unsigned char>(FoldChar(c))) * 1099511628211ull;
  return static_cast<uint32_t>(h ^ (h >> 32));
}

struct Section {
  std::string name;                // trimmed; empty for the lines before the first header
  std::string header;              // the header line as in the file
  bool hasHeader = false;
  std::vector<BodyLine> lines;
  bool duplicates = false;  // some key is on more than one line

  // The first line of each key, found by the hash of the folded name and compared with
  // the name in the text (open addressing, at most half full, size a power of two).
  struct Slot {
    uint32_t hash = 0;
    uint32_t line = 0;  // line index + 1; 0: free
  };
  std::vector<Slot> slots;
  size_t keyCount = 0;

  // The first line holding a key of this name (trimmed, any letter case).
  std::optional<size_t> Find(std::string_view text, std::string_view key) const {
    if (slots.empty()) return std::nullopt;
    const uint32_t h = FoldedHash(key);
    const size_t mask = slots.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      const Slot &s = slots[i];
      if (!s.line) return std::nullopt;
      if (s.hash == h && IEquals(LineKey(text, lines[s.line - 1]), key)) return s.line - 1;
    }
  }
  // Indexes line i, unless it holds no key or its key is on an earlier line.
  void Index(std::string_view text, size_t i) {
    const BodyLine &l = lines[i];
    if (!l.keySize) return;
    if ((keyCount + 1) * 2 > slots.size()) Rehash(std::max<size_t>(16, slots.size() * 2));
    const std::string_view key = LineKey(text, l);
    const uint32_t h = FoldedHash(key);
    const size_t mask = slots.size() - 1;
    for (size_t j = h & mask;; j = (j + 1) & mask) {
      Slot &s = slots[j];
      if (!s.line) {
        s = {h, static_cast<uint32_t>(i + 1)};
        ++keyCount;
        return;
      }
      if (s.hash == h && IEquals(LineKey(text, lines[s.line - 1]), key)) {
        duplicates = true;
        return;
      }
    }
  }
  void Reindex(std::string_view text) {
    size_t keys = 0;
    for (const auto &l : lines) keys += l.keySize != 0;
    size_t size = 16;
    while (size < keys * 2) size *= 2;
    slots.assign(keys ? size : 0, Slot{});
    keyCount = 0;
    duplicates = false;
    for (size_t i = 0; i < lines.size(); ++i) Index(text, i);
  }
  // Where a new key goes: after the last non-blank line.
  size_t InsertPos(std::string_view text) const {
    size_t n = lines.size();
    while (n > 0 && Trim(LineText(text, lines[n - 1])).empty()) --n;
    return n;
  }

 private:
  void Rehash(size_t size) {
    std::vector<Slot> old(size, Slot{});
    old.swap(slots);
    const size_t mask = size - 1;
    for (const Slot &s : old) {
      if (!s.line) continue;
      size_t j = s.hash & mask;
      while (slots[j].line) j = (j + 1) & mask;
      slots[j] = s;
    }
  }
};

struct Doc {
  // The file's bytes as read or last written, then the text of lines changed since.
  std::string text;
  std::vector<Section> sections;  // [0] holds the lines before the first header
  std::unordered_map<std::string, size_t> index;  // folded name -> first section
  bool crlfOnly = true;        // every line end in the file is CR LF
  bool endsWithNewline = true; // the file is empty or ends with a line end
  size_t bytes = 0;

  void Reindex() {
    index.clear();
    for (size_t i = 1; i < sections.size(); ++i) index.emplace(Fold(sections[i].name), i);
  }
  Section *Find(std::string_view name) {
    auto it = index.find(Fold(Trim(name)));
    return it == index.end() ? nullptr : &sections[it->second];
  }
  std::string_view Text(const BodyLine &l) const { return LineText(text, l); }
  std::string_view Key(const BodyLine &l) const { return LineKey(text, l); }
  std::optional<size_t> FindKey(const Section &s, std::string_view key) const { return s.Find(text, Trim(key)); }
  // A new line of the given text (the place of its key found as in a read file).
  BodyLine AddLine(std::string_view line) {
    if (line.size() > UINT32_MAX) throw CodedError(ERROR_INVALID_PARAMETER, "a profile line of 4 GiB or more");
    size_t at = text.size();
    text.append(line);
    return MakeLine(at, std::string_view(text).substr(at));
  }
  // The file now holds `data`, as Serialize made it: the lines point into it and the
  // text of lines changed before is let go.
  void Adopt(std::string data) {
    size_t at = 0;
    for (auto &s : sections) {
      if (s.hasHeader) at += s.header.size() + 2;
      for (auto &l : s.lines) {
        l.at = at;
        at += l.size + 2;
      }
    }
    text = std::move(data);
    bytes = text.size();
    crlfOnly = endsWithNewline = true;
  }
};

std::string ValueOf(std::string_view line) {
  std::string_view t = Trim(line);
  size_t eq = t.find('=');
  std::string_view v = eq == std::string_view::npos ? std::string_view{} : Trim(t.substr(eq + 1));
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return std::string(v);
}

std::string SectionNameOf(std::string_view header) {
  std::string_view t = Trim(header);
  t.remove_prefix(1);
  size_t close = t.find(']');
  if (close != std::string_view::npos) t = t.substr(0, close);
  return std::string(Trim(t));
}

// Parses the file's bytes, which the document keeps.
std::shared_ptr<Doc> Parse(std::string bytes) {
  auto doc = std::make_shared<Doc>();
  doc->sections.emplace_back();
  doc->bytes = bytes.size();
  if (bytes.size() > UINT32_MAX) throw CodedError(ERROR_NOT_ENOUGH_MEMORY, "a profile file of 4 GiB or more");
  doc->text = std::move(bytes);
  std::string_view data = doc->text;
  // Zero bytes at the end of a file are no line of it (an editor's padding).
  const size_t full = data.size();
  while (!data.empty() && data.back() == '\0') data.remove_suffix(1);
  doc->endsWithNewline = data.size() == full && (data.empty() || data.back() == '\n');
  size_t pos = 0;
  while (pos < data.size()) {
    // A line ends with CR LF, LF or a lone CR.
    size_t nl = data.find_first_of("\r\n", pos);
    std::string_view line;
    if (nl == std::string_view::npos) {
      line = data.substr(pos);
    } else {
      line = data.substr(pos, nl - pos);
      if (data[nl] == '\r' && nl + 1 < data.size() && data[nl + 1] == '\n') {
        nl += 1;
      } else {
        doc->crlfOnly = false;
      }
    }
    const size_t at = pos;
    pos = nl == std::string_view::npos ? data.size() : nl + 1;
    std::string_view t = Trim(line);
    if (!t.empty() && t[0] == '[') {
      Section s;
      s.hasHeader = true;
      s.header = std::string(line);
      s.name = SectionNameOf(line);
      doc->sections.push_back(std::move(s));
      continue;
    }
    doc->sections.back().lines.push_back(MakeLine(at, line));
  }
  for (auto &s : doc->sections) {
    s.lines.shrink_to_fit();
    s.Reindex(doc->text);
  }
  doc->Reindex();
  return doc;
}

std::string Serialize(const Doc &doc) {
  std::string out;
  out.reserve(doc.bytes + 1024);
  const std::string_view text = doc.text;
  for (const auto &s : doc.sections) {
    if (s.hasHeader) out.append(s.header).append("\r\n");
    // Lines that follow one another in the text as read, CR LF between them, are copied at once.
    for (size_t i = 0; i < s.lines.size();) {
      const size_t from = s.lines[i].at;
      size_t end = from + s.lines[i].size;
      for (++i; i < s.lines.size() && s.lines[i].at == end + 2 && text.substr(end, 2) == "\r\n"; ++i)
        end = s.lines[i].at + s.lines[i].size;
      out.append(text.substr(from, end - from)).append("\r\n");
    }
  }
  return out;
}

struct CacheEntry {
  FileIdentity id;
  std::shared_ptr<Doc> doc;
};

std::mutex g_mutex;
std::unordered_map<std::string, CacheEntry> g_cache;

// Reads an open file from its start, of about `expected` bytes, into a string of that size.
std::string ReadFd(int fd, const fs::path &file, size_t expected) {
  std::string data(expected + 1, '\0');
  size_t got = 0;
  for (;;) {
    if (got == data.size()) data.resize(got + std::max<size_t>(65536, got / 2));
    ssize_t n = ::pread(fd, data.data() + got, data.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw CodedError(ErrnoToWin(errno), "cannot read " + file.string() + ": " + std::strerror(errno));
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  data.resize(got);
  return data;
}

// The parsed file, re-read when the file on disk is not the one parsed. With an
// open descriptor of the file, that very file is the one checked and read.
// Caller holds g_mutex.
std::shared_ptr<Doc> Load(const fs::path &file, int fd = -1) {
  FileIdentity id = fd >= 0 ? IdentifyFd(fd) : Identify(file);
  auto &entry = g_cache[file.string()];
  if (entry.doc && entry.id == id) return entry.doc;
  entry.doc.reset();
  if (!id.exists) {
    entry.doc = Parse({});
  } else {
    if (S_ISDIR(id.mode)) throw CodedError(ERROR_ACCESS_DENIED, "cannot read " + file.string() + ": is a folder");
    Fd own(fd >= 0 ? -1 : ::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd < 0 && own.get() < 0) throw w9x::Error("cannot open " + file.string() + ": " + std::strerror(errno));
    const int from = fd >= 0 ? fd : own.get();
    std::string data = ReadFd(from, file, static_cast<size_t>(std::max<off_t>(id.size, 0)));
    // The file may have changed between stat and read; identify what was read.
    FileIdentity after = IdentifyFd(from);
    const off_t size = static_cast<off_t>(data.size());
    entry.doc = Parse(std::move(data));
    id = (after.size == size) ? after : FileIdentity{};
  }
  entry.id = id;
  return entry.doc;
}

void Forget(const fs::path &file) { g_cache.erase(file.string()); }

// Read-only is the owner's write permission (also for root, as on Windows).
bool ReadOnly(const fs::path &file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR);
}

// Two scans: find_first_of would look each character up in the set.
bool Unsafe(std::string_view s) {
  return s.find('\r') != std::string_view::npos || s.find('\n') != std::string_view::npos;
}

// One change to the parsed file. Returns false when the file would stay as it is.
// Sets `append` to the bytes to add at the end when the change only appends.
bool ChangeWrite(Doc &doc, std::string_view section, std::optional<std::string_view> key,
                 std::optional<std::string_view> value, std::string &append) {
  const bool appendable = doc.crlfOnly && doc.endsWithNewline;
  Section *s = doc.Find(section);
  if (!key) {  // delete the section
    if (!s) return false;
    doc.sections.erase(doc.sections.begin() + (s - doc.sections.data()));
    doc.Reindex();
    return true;
  }
  std::string k(Trim(*key));
  if (!value) {  // delete the key
    if (!s) return false;
    auto at = doc.FindKey(*s, k);
    if (!at) return false;
    s->lines.erase(s->lines.begin() + static_cast<std::ptrdiff_t>(*at));
    s->Reindex(doc.text);
    return true;
  }
  // A name holding "=" reads back only up to it, as the file will.
  const std::string text = k + "=" + std::string(*value);
  if (!s) {
    Section ns;
    ns.hasHeader = true;
    ns.name = std::string(Trim(section));
    ns.header = "[" + ns.name + "]";
    ns.lines.push_back(doc.AddLine(text));
    ns.Reindex(doc.text);
    if (appendable) append = ns.header + "\r\n" + text + "\r\n";
    doc.sections.push_back(std::move(ns));
    doc.Reindex();
    return true;
  }
  if (auto at = doc.FindKey(*s, k)) {
    BodyLine &l = s->lines[*at];
    std::string changed = std::string(doc.Key(l)) + "=" + std::string(*value);
    if (changed == doc.Text(l)) return false;
    l = doc.AddLine(changed);
    return true;
  }
  size_t pos = s->InsertPos(doc.text);
  const bool last = s == &doc.sections.back() && pos == s->lines.size();
  s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(pos), doc.AddLine(text));
  if (last && appendable) {
    append = text + "\r\n";
    s->Index(doc.text, pos);
  } else {
    s->Reindex(doc.text);
  }
  return true;
}

// Appends bytes with one write() through fd (opened O_APPEND); a short write is
// cut back so that the file stays as it was.
FileIdentity AppendFd(int fd, const std::string &file, off_t oldSize, std::string_view bytes) {
  ssize_t n;
  do {
    n = ::write(fd, bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  if (n != static_cast<ssize_t>(bytes.size())) {
    int e = n < 0 ? errno : ENOSPC;
    if (n > 0 && ::ftruncate(fd, oldSize) != 0) e = errno;
    throw CodedError(ErrnoToWin(e), "cannot write " + file + ": " + std::strerror(e));
  }
  return IdentifyFd(fd);
}

// Writes a change made to doc, parsed from the file as id describes: the bytes to append
// through fd (opened O_APPEND) when the change only appends, else the whole file through
// replace(data), which returns the new file's identity. Caller holds g_mutex and the folder lock.
template <class Replace>
void Store(const std::string &file, Doc &doc, int fd, const FileIdentity &id, const std::string &append,
           Replace replace) {
  try {
    if (!append.empty() && fd >= 0 && id.exists) {
      FileIdentity now = AppendFd(fd, file, id.size, append);
      doc.bytes += append.size();
      g_cache[file].id = now.size == id.size + static_cast<off_t>(append.size()) ? now : FileIdentity{};
      return;
    }
    std::string data = Serialize(doc);
    FileIdentity now = replace(data);
    doc.Adopt(std::move(data));
    g_cache[file].id = now.size == static_cast<off_t>(doc.bytes) ? now : FileIdentity{};
  } catch (...) {
    Forget(file);
    throw;
  }
}

// The file a write changes: a link's target, so that the link stays a link.
fs::path WriteTarget(const fs::path &file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return file;
  fs::path real;
  if (!FollowLinks(fs::absolute(file), real))
    throw CodedError(ERROR_ACCESS_DENIED, "cannot write " + file.string() + ": too many links");
  return real;
}

// A profile file held open for one change while writers in other processes wait. The lock
// is on the file's folder, which stays while the file itself is replaced by each rewrite.
// A link is written through: the file is the link's target. Caller holds g_mutex.
struct LockedFile {
  fs::path file;
  FolderLock folder;
  Fd fd{-1};
  int openErr = 0;

  explicit LockedFile(const fs::path &given) : file(WriteTarget(given)), folder(file.parent_path()) {
    ClearStaleTemps(file.parent_path());
    // Opened under the lock: a change that only appends goes through this very
    // descriptor, so it lands on the file that was checked.
    fd.reset(::open(file.c_str(), O_RDWR | O_APPEND | O_CLOEXEC));
    openErr = fd.get() < 0 ? errno : 0;
  }
  // The parsed file as it is now (read again when another writer changed it).
  std::shared_ptr<Doc> Load() const { return ::Load(file, fd.get()); }
};

// Why a write of these names and value is refused; null when it is not.
const char *Refusal(std::string_view section, std::optional<std::string_view> key,
                    std::optional<std::string_view> value) {
  if (Unsafe(section) || (key && Unsafe(*key)) || (value && Unsafe(*value))) return "line break in a name or value";
  if (Trim(section).empty()) return "empty section name";
  if (key && Trim(*key).empty()) return "empty key name";
  return nullptr;
}

void Apply(const fs::path &given, std::string_view section, std::optional<std::string_view> key,
           std::optional<std::string_view> value) {
  if (const char *why = Refusal(section, key, value))
    throw CodedError(ERROR_INVALID_PARAMETER, "cannot write " + given.string() + ": " + why);
  std::lock_guard lock(g_mutex);
  LockedFile locked(given);
  const fs::path &file = locked.file;
  const Fd &fd = locked.fd;
  const int openErr = locked.openErr;
  std::shared_ptr<Doc> doc;
  FileIdentity id;
  try {
    doc = locked.Load();
    id = g_cache[file.string()].id;
  } catch (...) {
    Forget(file);
    throw;
  }
  if (fd.get() < 0) {
    FileIdentity now = Identify(file);
    if (now.exists && !(now.mode & S_IWUSR))
      throw CodedError(ERROR_ACCESS_DENIED, "cannot write " + file.string() + ": the file is read-only");
    if (now.exists) {
      Forget(file);
      throw CodedError(ErrnoToWin(openErr), "cannot write " + file.string() + ": " + std::strerror(openErr));
    }
  } else if (!(id.mode & S_IWUSR)) {
    throw CodedError(ERROR_ACCESS_DENIED, "cannot write " + file.string() + ": the file is read-only");
  }
  std::string append;
  bool changed;
  try {
    changed = ChangeWrite(*doc, section, key, value, append);
  } catch (...) {
    Forget(file);
    throw;
  }
  if (!changed) return;
  Store(file.string(), *doc, fd.get(), id, append, [&](const std::string &data) {
    AtomicReplace(file, data);
    return Identify(file);
  });
}

// A profile file written again and again (a list saved one entry per write): its folder and
// the file stay open between writes, so that a write needs neither a resolution nor an open.
// Held only for a file reached by exact names and no link; the folder's Lock() proves that
// the path still reaches it, and the file's name in the locked folder is looked at again.
struct Held {
  std::shared_ptr<const DriveMap> map;
  std::string file;  // the host file, as g_cache knows it
  std::string name;  // its name in the folder
  std::unique_ptr<HeldFolder> folder;
  std::unique_ptr<Fd> fd;  // the file, opened for appending
  FileIdentity fdId;       // the open file when it was opened
};

struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
// Keyed by the Windows path as given; only absolute ones, which name the same file from
// any current folder. Under g_mutex.
std::unordered_map<std::string, Held, NameHash, std::equal_to<>> g_held;

bool AbsoluteWindowsPath(std::string_view win) {
  return win.size() >= 3 && std::isalpha(static_cast<unsigned char>(win[0])) && win[1] == ':' &&
         (win[2] == '\\' || win[2] == '/');
}

// Opens the file a Windows path names for holding; null when it is not such a file.
// Sets host to the file when it resolves but cannot be held, as w9x::ToHost would.
std::unique_ptr<Held> OpenHeld(std::string_view win, std::shared_ptr<const DriveMap> map,
                               std::optional<fs::path> &host) {
  WinPath p;
  HostPath h;
  DWORD err = 0;
  if (!AbsoluteWindowsPath(win) || !ParseWindowsPath(win, p, err) || !ResolveHost(p, h, err)) return nullptr;
  host = h.host;
  if (p.parts.empty() || p.trailingSeparator || !h.plain || !h.exists) return nullptr;
  auto held = std::make_unique<Held>();
  held->map = std::move(map);
  held->file = h.host.string();
  held->name = h.longParts.back();
  auto way = FoldersOnTheWay(h);
  if (!way || !(held->folder = HeldFolder::Open(std::move(*way)))) return nullptr;
  held->fd = std::make_unique<Fd>(
      ::openat(held->folder->fd(), held->name.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
  held->fdId = IdentifyFd(held->fd->get());
  if (!held->fdId.exists || !S_ISREG(held->fdId.mode)) return nullptr;
  return held;
}

// What a held file is now under its name, with the folder locked: the held file, another
// one (a rewrite by another program, then opened), or nothing to write through (gone, a
// link, read-only: the long way finds out). Caller holds g_mutex.
bool Reopen(Held &held, FileIdentity &id) {
  struct stat st {};
  if (::fstatat(held.folder->fd(), held.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
      !(st.st_mode & S_IWUSR))
    return false;
  id = IdentityOf(st);
  if (id.dev == held.fdId.dev && id.ino == held.fdId.ino) return true;
  held.fd->reset(::openat(held.folder->fd(), held.name.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
  held.fdId = id = IdentifyFd(held.fd->get());
  return id.exists && S_ISREG(id.mode);
}

// One change through a held file, the folder locked. Caller holds g_mutex.
void WriteHeld(Held &held, FileIdentity id, std::string_view section, std::optional<std::string_view> key,
               std::optional<std::string_view> value) {
  std::shared_ptr<Doc> doc;
  std::string append;
  bool changed;
  try {
    auto entry = g_cache.find(held.file);
    if (entry != g_cache.end() && entry->second.doc && entry->second.id == id) {
      doc = entry->second.doc;
    } else {
      doc = Load(held.file, held.fd->get());
      id = g_cache[held.file].id;
    }
    changed = ChangeWrite(*doc, section, key, value, append);
  } catch (...) {
    Forget(held.file);
    throw;
  }
  if (!changed) return;
  Store(held.file, *doc, held.fd->get(), id, append, [&](const std::string &data) {
    held.fd->reset(AtomicReplaceAt(held.folder->fd(), held.folder->path(), held.name, data, held.fd->get()));
    held.fdId = IdentifyFd(held.fd->get());
    return held.fdId;
  });
}

using HeldIt = decltype(g_held)::iterator;

// Locks the held file's folder and writes the change; false, having changed nothing and
// let go of the file, when its path no longer leads to a file to write through. Caller
// holds g_mutex.
bool ChangeHeld(HeldIt it, std::string_view section, std::optional<std::string_view> key,
                std::optional<std::string_view> value) {
  Held &held = it->second;
  if (!held.folder->Lock()) {
    g_held.erase(it);
    return false;
  }
  FileIdentity id;
  bool open;
  try {
    open = Reopen(held, id);
    if (open) WriteHeld(held, id, section, key, value);
  } catch (...) {
    held.folder->Unlock();
    throw;
  }
  held.folder->Unlock();
  if (!open) g_held.erase(it);
  return open;
}

// One change through a held file. False, having changed nothing, when the file is not held
// and cannot be, or is no longer what was held: the long way then finds what it is now
// (or takes host, the file as just resolved).
bool ApplyHeld(std::string_view win, std::string_view section, std::optional<std::string_view> key,
               std::optional<std::string_view> value, std::optional<fs::path> &host) {
  // The drive map and a resolution read machine.ini through this file's own functions, so
  // they come before g_mutex; what they cannot do, the long way reports.
  std::shared_ptr<const DriveMap> map;
  try {
    map = CurrentDriveMap();
  } catch (const std::exception &) {
    return false;
  }
  {
    std::lock_guard lock(g_mutex);
    auto it = g_held.find(win);
    if (it != g_held.end() && it->second.map == map) return ChangeHeld(it, section, key, value);
    if (it != g_held.end()) g_held.erase(it);
  }
  std::unique_ptr<Held> opened;
  try {
    opened = OpenHeld(win, map, host);
  } catch (const std::exception &) {
    return false;
  }
  if (!opened) return false;
  host.reset();  // looked at again if holding fails now
  std::lock_guard lock(g_mutex);
  if (g_held.size() >= 16) g_held.clear();
  return ChangeHeld(g_held.insert_or_assign(std::string(win), std::move(*opened)).first, section, key, value);
}

// The Windows path of the file a profile function names: a bare file name lies in the Windows folder.
std::optional<std::string> IniName(LPCSTR name) {
  // No name is no file; an empty one names the Windows folder itself, which is no file either.
  if (!name || !*name) {
    SetError(name ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
    return std::nullopt;
  }
  std::string_view n(name);
  return n.find_first_of("\\/:") == std::string_view::npos ? w9x::WindowsDirectory() + "\\" + std::string(n)
                                                          : std::string(n);
}

// The host file a profile function names.
std::optional<fs::path> IniHost(LPCSTR name) {
  auto win = IniName(name);
  return win ? w9x::ToHost(*win, false) : std::nullopt;
}

DWORD CopyValue(std::string_view v, LPSTR buf, DWORD size) {
  if (!buf || size == 0) return 0;
  size_t n = std::min<size_t>(v.size(), size - 1);
  std::memcpy(buf, v.data(), n);
  buf[n] = 0;
  return static_cast<DWORD>(n);
}

// A list of zero-terminated items and a final zero. One that does not fit, or (exactFitTruncates)
// fills the buffer exactly, is cut to size - 2 characters and gives size - 2.
template <class Name>
DWORD CopyListOf(const std::vector<Name> &items, LPSTR buf, DWORD size, bool exactFitTruncates) {
  if (!buf || size == 0) return 0;
  if (size == 1) {
    buf[0] = 0;
    return 0;
  }
  size_t total = 1;
  for (const auto &s : items) total += s.size() + 1;
  if (items.empty()) {
    buf[0] = buf[1] = 0;
    return 0;
  }
  if (total < size || (total == size && !exactFitTruncates)) {
    char *p = buf;
    for (const auto &s : items) {
      std::memcpy(p, s.data(), s.size());
      p += s.size();
      *p++ = 0;
    }
    *p = 0;
    return static_cast<DWORD>(total - 1);
  }
  size_t room = size - 2, p = 0;
  for (const auto &s : items) {
    if (p >= room) break;
    size_t n = std::min(s.size(), room - p);
    std::memcpy(buf + p, s.data(), n);
    p += n;
    if (p < room) buf[p++] = 0;
  }
  buf[size - 2] = 0;
  buf[size - 1] = 0;
  return size - 2;
}
DWORD CopyList(const std::vector<std::string> &items, LPSTR buf, DWORD size, bool exactFitTruncates = false) {
  return CopyListOf(items, buf, size, exactFitTruncates);
}

// The key names of a section, each once (its first line), in file order.
template <class Name = std::string>
std::vector<Name> KeysOf(const Doc &doc, const Section &s) {
  std::vector<Name> out;
  out.reserve(s.keyCount);
  for (size_t i = 0; i < s.lines.size(); ++i) {
    const auto &l = s.lines[i];
    if (!l.keySize) continue;
    if (s.duplicates && s.Find(doc.text, doc.Key(l)) != i) continue;
    out.push_back(Name(doc.Key(l)));
  }
  return out;
}

std::vector<std::string> SectionsOf(const Doc &doc) {
  std::vector<std::string> out;
  for (size_t i = 1; i < doc.sections.size(); ++i) {
    auto it = doc.index.find(Fold(doc.sections[i].name));
    if (it != doc.index.end() && it->second == i) out.push_back(doc.sections[i].name);
  }
  return out;
}

}  // namespace

namespace w9x::ini {

std::optional<std::string> Read(const fs::path &file, std::string_view section, std::string_view key) {
  std::lock_guard lock(g_mutex);
  auto doc = Load(file);
  Section *s = doc->Find(section);
  if (!s) return std::nullopt;
  auto at = doc->FindKey(*s, key);
  if (!at) return std::nullopt;
  return ValueOf(doc->Text(s->lines[*at]));
}

std::vector<std::string> Keys(const fs::path &file, std::string_view section) {
  std::lock_guard lock(g_mutex);
  auto doc = Load(file);
  Section *s = doc->Find(section);
  return s ? KeysOf(*doc, *s) : std::vector<std::string>{};
}

std::vector<std::string> Sections(const fs::path &file) {
  std::lock_guard lock(g_mutex);
  return SectionsOf(*Load(file));
}

std::vector<std::pair<std::string, std::string>> Values(const fs::path &file, std::string_view section) {
  std::lock_guard lock(g_mutex);
  auto doc = Load(file);
  std::vector<std::pair<std::string, std::string>> out;
  if (Section *s = doc->Find(section))
    for (const auto &k : KeysOf<std::string_view>(*doc, *s))
      out.emplace_back(k, ValueOf(doc->Text(s->lines[*doc->FindKey(*s, k)])));
  return out;
}

void Write(const fs::path &file, std::string_view section, std::optional<std::string_view> key,
           std::optional<std::string_view> value) {
  Apply(file, section, key, value);
}

}  // namespace w9x::ini

DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                               LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
  std::string def(Trim(lpDefault ? lpDefault : ""));
  try {
    auto host = IniHost(lpFileName);
    const DWORD noHost = GetLastError();
    std::lock_guard lock(g_mutex);
    std::shared_ptr<Doc> doc = host ? Load(*host) : Parse({});
    // A missing file reads as an empty one and says that it is missing.
    SetError(!host ? noHost : g_cache[host->string()].id.exists ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    if (!lpAppName) return CopyList(SectionsOf(*doc), lpReturnedString, nSize, true);
    Section *s = doc->Find(lpAppName);
    // Views of the names: a section of 100,000 keys is asked again and again with growing buffers.
    if (!lpKeyName)
      return CopyListOf(s ? KeysOf<std::string_view>(*doc, *s) : std::vector<std::string_view>{}, lpReturnedString,
                        nSize, false);
    if (s) {
      if (auto at = doc->FindKey(*s, lpKeyName))
        return CopyValue(ValueOf(doc->Text(s->lines[*at])), lpReturnedString, nSize);
    }
    SetError(ERROR_FILE_NOT_FOUND);
    return CopyValue(def, lpReturnedString, nSize);
  } catch (const std::exception &e) {
    SetError(CodeOf(e, ERROR_CANTREAD));
    if (!lpAppName || !lpKeyName) return CopyList({}, lpReturnedString, nSize);
    return CopyValue(def, lpReturnedString, nSize);
  }
}

UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
  if (!lpAppName || !lpKeyName) return static_cast<UINT>(nDefault);
  char buf[64];
  const char marker[] = "\x01";
  GetPrivateProfileStringA(lpAppName, lpKeyName, marker, buf, sizeof buf, lpFileName);
  if (std::strcmp(buf, marker) == 0) return static_cast<UINT>(nDefault);
  const char *p = buf;
  bool neg = false;
  if (*p == '-' || *p == '+') neg = *p++ == '-';
  // Digits past 32 bits wrap around, as Windows' own conversion does.
  uint32_t v = 0;
  while (*p >= '0' && *p <= '9') v = v * 10u + static_cast<uint32_t>(*p++ - '0');
  return neg ? 0u - v : v;
}

DWORD GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
  try {
    if (!lpAppName) {
      SetError(ERROR_INVALID_PARAMETER);
      return CopyList({}, lpReturnedString, nSize);
    }
    auto host = IniHost(lpFileName);
    std::lock_guard lock(g_mutex);
    std::shared_ptr<Doc> doc = host ? Load(*host) : Parse({});
    std::vector<std::string> lines;
    if (Section *s = doc->Find(lpAppName)) {
      for (const auto &l : s->lines) {
        std::string_view t = Trim(doc->Text(l));
        if (t.empty() || t[0] == ';') continue;
        lines.emplace_back(l.keySize ? std::string(doc->Key(l)) + "=" + ValueOf(t) : std::string(t));
      }
    }
    SetError(ERROR_SUCCESS);
    return CopyList(lines, lpReturnedString, nSize);
  } catch (const std::exception &) {
    SetError(ERROR_CANTREAD);
    return CopyList({}, lpReturnedString, nSize);
  }
}

DWORD GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName) {
  return GetPrivateProfileStringA(nullptr, nullptr, nullptr, lpszReturnBuffer, nSize, lpFileName);
}

BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName) {
  if (!lpAppName) {
    if (!lpKeyName && !lpString) {  // flush: every write is already on disk
      SetError(ERROR_SUCCESS);
      return TRUE;
    }
    SetError(ERROR_FILE_NOT_FOUND);  // no section to write into
    return FALSE;
  }
  try {
    auto win = IniName(lpFileName);
    if (!win) return FALSE;
    std::optional<std::string_view> key, value;
    if (lpKeyName) key = lpKeyName;
    if (lpKeyName && lpString) value = lpString;
    std::optional<fs::path> host;
    if (Refusal(lpAppName, key, value) || !ApplyHeld(*win, lpAppName, key, value, host)) {
      if (!host) host = w9x::ToHost(*win, false);
      if (!host) return FALSE;
      Apply(*host, lpAppName, key, value);
    }
    SetError(ERROR_SUCCESS);
    return TRUE;
  } catch (const std::exception &e) {
    SetError(CodeOf(e, ERROR_WRITE_FAULT));
    return FALSE;
  }
}

BOOL WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName) {
  if (!lpAppName || !*lpAppName) {
    SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  try {
    auto host = IniHost(lpFileName);
    if (!host) return FALSE;
    if (!lpString) {
      Apply(*host, lpAppName, std::nullopt, std::nullopt);
      SetError(ERROR_SUCCESS);
      return TRUE;
    }
    std::vector<std::string> lines;
    for (const char *p = lpString; *p; p += std::strlen(p) + 1) lines.emplace_back(p);
    for (const auto &l : lines)
      if (Unsafe(l)) throw CodedError(ERROR_INVALID_PARAMETER, "line break in a section line");
    std::lock_guard lock(g_mutex);
    LockedFile locked(*host);
    host = locked.file;
    auto doc = locked.Load();
    if (FileIdentity id = g_cache[host->string()].id; id.exists && ReadOnly(*host))
      throw CodedError(ERROR_ACCESS_DENIED, "cannot write " + host->string());
    try {
      Section *s = doc->Find(lpAppName);
      if (!s) {
        Section ns;
        ns.hasHeader = true;
        ns.name = std::string(Trim(lpAppName));
        ns.header = "[" + ns.name + "]";
        doc->sections.push_back(std::move(ns));
        doc->Reindex();
        s = &doc->sections.back();
      }
      s->lines.clear();
      for (const auto &l : lines) s->lines.push_back(doc->AddLine(l));
      s->Reindex(doc->text);
    } catch (...) {
      Forget(*host);
      throw;
    }
    Store(host->string(), *doc, -1, {}, {}, [&](const std::string &data) {
      AtomicReplace(*host, data);
      return Identify(*host);
    });
    SetError(ERROR_SUCCESS);
    return TRUE;
  } catch (const std::exception &e) {
    SetError(CodeOf(e, ERROR_WRITE_FAULT));
    return FALSE;
  }
}

DWORD GetProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                        DWORD nSize) {
  return GetPrivateProfileStringA(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, "win.ini");
}

UINT GetProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault) {
  return GetPrivateProfileIntA(lpAppName, lpKeyName, nDefault, "win.ini");
}

BOOL WriteProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString) {
  return WritePrivateProfileStringA(lpAppName, lpKeyName, lpString, "win.ini");
}
