/*
 * Finds the icon of a program and returns it as the bytes of an .ico file. FirstIconOfProgram maps
 * the Windows path to a host file and looks at its first two bytes: an "MZ" file is read whole and
 * goes to FirstIconOfPE, while another file is matched with an .ico in its directory.
 * FirstIconOfPE walks the resource tree through PE and rebuilds the icon file from the group and
 * its images. PE::Open must succeed before Entry or Resource is called, as it sets the section
 * list and the resource base they use. Failures of any step come back as nullopt.
 */
#include "w9x/files.h"
#include "packs/ProgramIcon.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "win/fileapi.h"

namespace packs {
namespace {

constexpr uint32_t kRtIcon = 3;
constexpr uint32_t kRtGroupIcon = 14;
// Program files larger than this are not read for an icon.
constexpr uintmax_t kMaxProgramSize = 64u << 20;

// Little-endian reads from a buffer it does not own; the buffer must outlive it.
class Reader {
 public:
  Reader(const uint8_t *d, size_t n) : d_(d), n_(n) {}
  // Compares by subtraction, so a huge `at` or `len` cannot wrap round. With n_ = 100, at = 98 and
  // len = 4 the test is 4 <= 2, which fails.
  bool Has(uint64_t at, uint64_t len) const { return at <= n_ && len <= n_ - at; }
  // A failed read clears ok and a good one leaves it alone, so callers start with true, make
  // several reads and test once.
  uint16_t U16(uint64_t at, bool &ok) const {
    if (!Has(at, 2)) { ok = false; return 0; }
    return uint16_t(d_[at] | d_[at + 1] << 8);
  }
  uint32_t U32(uint64_t at, bool &ok) const {
    if (!Has(at, 4)) { ok = false; return 0; }
    return uint32_t(d_[at]) | uint32_t(d_[at + 1]) << 8 | uint32_t(d_[at + 2]) << 16 | uint32_t(d_[at + 3]) << 24;
  }
  // Does no range check; the range must have been checked before, by Has or Offset.
  const uint8_t *At(uint64_t at) const { return d_ + at; }

 private:
  const uint8_t *d_;
  size_t n_;
};

struct Section {
  uint32_t va, vsize, raw, rawSize;
};

class PE {
 public:
  PE(const uint8_t *d, size_t n) : r_(d, n) {}

  // Checks the headers, then gathers the sections and locates the resource directory. Returns
  // false for a file without resources too.
  bool Open() {
    bool ok = true;
    if (!r_.Has(0, 0x40) || r_.At(0)[0] != 'M' || r_.At(0)[1] != 'Z') return false;
    uint32_t pe = r_.U32(0x3C, ok);
    // 24 bytes are the four of the signature and the 20 of the file header, which the next two
    // reads rely on.
    if (!ok || !r_.Has(pe, 24) || std::memcmp(r_.At(pe), "PE\0\0", 4) != 0) return false;
    uint16_t sections = r_.U16(pe + 6, ok);
    uint16_t optSize = r_.U16(pe + 20, ok);
    uint64_t opt = uint64_t(pe) + 24;
    uint16_t magic = r_.U16(opt, ok);
    uint64_t dirs, countAt;
    // 32-bit and 64-bit images have optional headers of different length, so the directory table
    // starts at 96 or at 112.
    if (magic == 0x10B) { countAt = opt + 92; dirs = opt + 96; }
    else if (magic == 0x20B) { countAt = opt + 108; dirs = opt + 112; }
    else return false;
    uint32_t count = r_.U32(countAt, ok);
    // The resource directory is the third entry of 8 bytes, so three must exist and lie within the
    // optional header. A 32-bit image thus needs at least 96 + 24 = 120 bytes there.
    if (!ok || count < 3 || dirs + 3 * 8 > opt + optSize) return false;
    rsrcRva_ = r_.U32(dirs + 2 * 8, ok);
    rsrcSize_ = r_.U32(dirs + 2 * 8 + 4, ok);
    uint64_t table = opt + optSize;
    for (uint16_t i = 0; i < sections && ok; ++i) {
      uint64_t s = table + uint64_t(i) * 40;
      // The reads follow the field order of Section (va, vsize, raw, rawSize), not the order in
      // the file.
      Section sec{r_.U32(s + 12, ok), r_.U32(s + 8, ok), r_.U32(s + 20, ok), r_.U32(s + 16, ok)};
      if (ok) sections_.push_back(sec);
    }
    if (!ok || rsrcRva_ == 0 || rsrcSize_ == 0) return false;
    // Must come after the section loop, since Offset searches sections_. Only the 16-byte root
    // header is asked for here; Entry checks the rest as it goes.
    auto base = Offset(rsrcRva_, 16);
    if (!base) return false;
    rsrc_ = *base;
    return true;
  }

  // File offset of len bytes at rva, when they lie in one section's file data.
  std::optional<uint64_t> Offset(uint64_t rva, uint64_t len) const {
    for (const Section &s : sections_) {
      // Only bytes present in the file count; a section may be larger in memory than on disk. With
      // va 0x1000, vsize 0x500, raw 0x400 and rawSize 0x600, rva 0x1010 is at file offset 0x410.
      uint64_t size = std::min(s.vsize ? s.vsize : s.rawSize, s.rawSize);
      if (rva >= s.va && rva - s.va <= size && len <= size - (rva - s.va)) {
        uint64_t off = uint64_t(s.raw) + (rva - s.va);
        if (r_.Has(off, len)) return off;
      }
    }
    return std::nullopt;
  }

  // Entry of the directory at dirOffset (relative to the resource section) whose id is
  // `id`, or the first one when id is absent; the entry's target offset, with the
  // subdirectory bit telling what it is.
  std::optional<uint32_t> Entry(uint32_t dirOffset, std::optional<uint32_t> id, bool wantDirectory) const {
    bool ok = true;
    if (dirOffset > rsrcSize_ || rsrcSize_ - dirOffset < 16) return std::nullopt;
    uint64_t dir = rsrc_ + dirOffset;
    // Named entries and id entries are counted apart but stored in one run.
    uint32_t n = uint32_t(r_.U16(dir + 12, ok)) + r_.U16(dir + 14, ok);
    if (!ok || uint64_t(n) * 8 > rsrcSize_ - dirOffset - 16) return std::nullopt;
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t name = r_.U32(dir + 16 + uint64_t(i) * 8, ok);
      uint32_t target = r_.U32(dir + 20 + uint64_t(i) * 8, ok);
      if (!ok) return std::nullopt;
      // The high bit marks an entry named by a string, which can never match a numeric id.
      if (id && ((name & 0x80000000u) || name != *id)) continue;
      bool isDir = (target & 0x80000000u) != 0;
      // The first match decides: if it is of the wrong kind, the search ends instead of trying
      // later entries.
      if (isDir != wantDirectory) return std::nullopt;
      // The kind bit is stripped, so the result is a plain offset from the start of the resource
      // section.
      uint32_t off = target & 0x7FFFFFFFu;
      // Subdirectories lie after their parent; anything else could loop.
      if (isDir && off <= dirOffset) return std::nullopt;
      return off;
    }
    return std::nullopt;
  }

  // Data of the resource type/name (first language); name absent = the first of the type.
  std::optional<std::pair<uint64_t, uint32_t>> Resource(uint32_t type, std::optional<uint32_t> name) const {
    auto names = Entry(0, type, true);
    if (!names) return std::nullopt;
    auto langs = Entry(*names, name, true);
    if (!langs) return std::nullopt;
    auto leaf = Entry(*langs, std::nullopt, false);
    if (!leaf || *leaf > rsrcSize_ || rsrcSize_ - *leaf < 16) return std::nullopt;
    bool ok = true;
    uint32_t rva = r_.U32(rsrc_ + *leaf, ok);
    uint32_t size = r_.U32(rsrc_ + *leaf + 4, ok);
    if (!ok) return std::nullopt;
    // Directory offsets count from the resource section, but the data entry holds an address in
    // the image, so it has to go through Offset.
    auto off = Offset(rva, size);
    if (!off) return std::nullopt;
    return std::make_pair(*off, size);
  }

  const Reader &Bytes() const { return r_; }

 private:
  Reader r_;
  std::vector<Section> sections_;
  uint32_t rsrcRva_ = 0, rsrcSize_ = 0;
  uint64_t rsrc_ = 0;
};

void Put16(std::vector<uint8_t> &b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t> &b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

std::string Lower(std::string s) {
  // The unsigned char parameter matters: tolower is undefined for negative values, which plain
  // char can give for non-ASCII bytes.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

std::optional<std::vector<uint8_t>> ReadFile(const std::filesystem::path &p) {
  std::error_code ec;
  auto size = std::filesystem::file_size(p, ec);
  // The size is tested before the buffer is allocated. A file that shrinks before the read fails
  // at the last check.
  if (ec || size > kMaxProgramSize) return std::nullopt;
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes(size);
  in.read(reinterpret_cast<char *>(bytes.data()), std::streamsize(size));
  if (!in) return std::nullopt;
  return bytes;
}

}  // namespace

// Takes the first icon group and copies everything into the result, so data need only live for the
// call.
std::optional<std::vector<uint8_t>> FirstIconOfPE(const uint8_t *data, size_t size) {
  PE pe(data, size);
  if (!pe.Open()) return std::nullopt;
  auto group = pe.Resource(kRtGroupIcon, std::nullopt);
  if (!group) return std::nullopt;
  const Reader &r = pe.Bytes();
  bool ok = true;
  uint64_t g = group->first;
  if (group->second < 6) return std::nullopt;
  uint16_t type = r.U16(g + 2, ok), count = r.U16(g + 4, ok);
  // The group is a 6-byte header and 14 bytes per image; this check covers the entry reads and the
  // r.At(e) pointers below.
  if (!ok || type != 1 || count == 0 || 6 + uint64_t(count) * 14 > group->second) return std::nullopt;

  struct Image {
    const uint8_t *entry;
    uint64_t offset;
    uint32_t size;
  };
  std::vector<Image> images;
  for (uint16_t i = 0; i < count; ++i) {
    uint64_t e = g + 6 + uint64_t(i) * 14;
    uint16_t id = r.U16(e + 12, ok);
    if (!ok) return std::nullopt;
    auto icon = pe.Resource(kRtIcon, id);
    if (!icon || icon->second == 0) continue;  // an image of the group that is missing
    images.push_back({r.At(e), icon->first, icon->second});
  }
  if (images.empty()) return std::nullopt;

  std::vector<uint8_t> ico;
  Put16(ico, 0);
  Put16(ico, 1);
  // Counts the images found, not those the group lists, as the loop above may have skipped some.
  Put16(ico, uint32_t(images.size()));
  // Image data starts after the 6-byte header and the 16-byte entries. Two images put the first at
  // 38; if it has 100 bytes, the second is at 138.
  uint32_t offset = 6 + 16 * uint32_t(images.size());
  for (const Image &im : images) {
    // A group entry ends in a 2-byte id where a file entry has a 4-byte offset, so only the first
    // 8 bytes are shared. The size written next is that of the resource found.
    ico.insert(ico.end(), im.entry, im.entry + 8);  // size, colours, planes, bits
    Put32(ico, im.size);
    Put32(ico, offset);
    offset += im.size;
  }
  for (const Image &im : images) ico.insert(ico.end(), r.At(im.offset), r.At(im.offset) + im.size);
  return ico;
}

std::optional<std::vector<uint8_t>> FirstIconOfProgram(const std::string &windowsPath) {
  auto host = w9x::ToHost(windowsPath, true);
  std::error_code ec;
  if (!host || !std::filesystem::is_regular_file(*host, ec)) return std::nullopt;
  char magic[2] = {};
  {
    std::ifstream in(*host, std::ios::binary);
    // A file shorter than two bytes ends here.
    if (!in || !in.read(magic, sizeof magic)) return std::nullopt;
  }
  // Only a Windows program is read whole (up to a limit); a host program of any size has its
  // icon beside it.
  if (magic[0] == 'M' && magic[1] == 'Z') {
    auto bytes = ReadFile(*host);
    if (!bytes) return std::nullopt;
    // A Windows program without an icon gives nullopt; the .ico beside it is not tried.
    return FirstIconOfPE(bytes->data(), bytes->size());
  }

  // A host program carries its icon beside it: Player.exe -> Player.ico.
  std::string wanted = Lower(host->stem().string() + ".ico");
  // The directory is scanned and both names are lowered, so Player.ICO is found on a
  // case-sensitive file system too. If it cannot be opened, the loop has no turns.
  for (const auto &entry : std::filesystem::directory_iterator(host->parent_path(), ec)) {
    if (Lower(entry.path().filename().string()) != wanted || !entry.is_regular_file(ec)) continue;
    auto ico = ReadFile(entry.path());
    // Reserved word 0 and type 1 mark an icon file; a match that fails this is passed over and the
    // scan goes on.
    if (ico && ico->size() >= 6 && (*ico)[0] == 0 && (*ico)[1] == 0 && (*ico)[2] == 1 && (*ico)[3] == 0) return ico;
  }
  return std::nullopt;
}

}  // namespace packs
