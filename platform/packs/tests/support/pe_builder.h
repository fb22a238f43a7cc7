// Builds small Windows program files (PE32) with a resource section, for icon tests.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace packs::testing {

// Type and id go into the directory entries as plain numbers. Both must stay below 0x80000000,
// because a set top bit there marks an entry that has a name instead.
struct PeResource {
  uint32_t type;
  uint32_t id;
  std::vector<uint8_t> data;
};

// Stores the low 16 bits with the low byte first, so 0x14C becomes 4C 01. A write past the end
// grows the buffer with zeros.
inline void Put16(std::vector<uint8_t> &b, size_t at, uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
inline void Put32(std::vector<uint8_t> &b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// Resource tree: type -> id -> language 1033 -> data, as a linker lays it out.
inline std::vector<uint8_t> ResourceSection(const std::vector<PeResource> &resources, uint32_t sectionRva) {
  // Sorted maps give the ascending ids that the format requires in a directory. When a type and id
  // pair occurs twice, the later data wins.
  std::map<uint32_t, std::map<uint32_t, const std::vector<uint8_t> *>> tree;
  for (const auto &r : resources) tree[r.type][r.id] = &r.data;
  std::vector<uint8_t> s;
  // Offsets are handed out level by level before anything is written, as each level points into
  // the next. One resource of 5 bytes gets its type directory at 24, language directory at 48,
  // data entry at 72 and bytes at 88, and the section ends at 96.
  auto dirSize = [](size_t n) { return 16 + 8 * n; };
  size_t at = dirSize(tree.size());
  std::map<uint32_t, size_t> typeDir;
  for (auto &[type, ids] : tree) { typeDir[type] = at; at += dirSize(ids.size()); }
  std::map<std::pair<uint32_t, uint32_t>, size_t> langDir, dataEntry;
  for (auto &[type, ids] : tree)
    for (auto &[id, data] : ids) { langDir[{type, id}] = at; at += dirSize(1); }
  for (auto &[type, ids] : tree)
    for (auto &[id, data] : ids) { dataEntry[{type, id}] = at; at += 16; }
  std::map<std::pair<uint32_t, uint32_t>, size_t> blob;
  for (auto &[type, ids] : tree)
    for (auto &[id, data] : ids) { blob[{type, id}] = at; at += (data->size() + 7) & ~size_t(7); }
  s.assign(at, 0);
  auto dir = [&](size_t off, size_t ids) { Put16(s, off + 14, uint32_t(ids)); };
  dir(0, tree.size());
  size_t i = 0;
  for (auto &[type, ids] : tree) {
    Put32(s, 16 + 8 * i, type);
    // The top bit says that the offset leads to another directory. The language entry leaves it
    // clear because it leads to a data entry.
    Put32(s, 20 + 8 * i, 0x80000000u | uint32_t(typeDir[type]));
    ++i;
    dir(typeDir[type], ids.size());
    size_t j = 0;
    for (auto &[id, data] : ids) {
      Put32(s, typeDir[type] + 16 + 8 * j, id);
      Put32(s, typeDir[type] + 20 + 8 * j, 0x80000000u | uint32_t(langDir[{type, id}]));
      ++j;
      size_t l = langDir[{type, id}];
      dir(l, 1);
      Put32(s, l + 16, 1033);
      Put32(s, l + 20, uint32_t(dataEntry[{type, id}]));
      size_t d = dataEntry[{type, id}];
      // Unlike the directory offsets, this is an address in the loaded image: a blob at 0x58 in a
      // section at 0x1000 gives 0x1058.
      Put32(s, d, sectionRva + uint32_t(blob[{type, id}]));
      Put32(s, d + 4, uint32_t(data->size()));
      std::copy(data->begin(), data->end(), s.begin() + long(blob[{type, id}]));
    }
  }
  return s;
}

inline std::vector<uint8_t> BuildPe(const std::vector<PeResource> &resources) {
  const uint32_t rva = 0x1000, raw = 0x200;
  std::vector<uint8_t> rsrc = ResourceSection(resources, rva);
  std::vector<uint8_t> f(raw, 0);
  f[0] = 'M';
  f[1] = 'Z';
  Put32(f, 0x3C, 0x80);
  f[0x80] = 'P';
  f[0x81] = 'E';
  Put16(f, 0x84, 0x14C);  // i386
  Put16(f, 0x86, 1);      // one section
  Put16(f, 0x94, 224);    // optional header size
  // The signature at 0x80 takes 4 bytes and the file header 20, which puts the optional header
  // here.
  size_t opt = 0x98;
  Put16(f, opt, 0x10B);
  Put32(f, opt + 92, 16);
  Put32(f, opt + 96 + 16, rva);  // resource directory
  Put32(f, opt + 96 + 20, uint32_t(rsrc.size()));
  size_t sec = opt + 224;
  const char name[8] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
  std::copy(name, name + 8, f.begin() + long(sec));
  Put32(f, sec + 8, uint32_t(rsrc.size()));
  Put32(f, sec + 12, rva);
  Put32(f, sec + 16, uint32_t(rsrc.size()));
  Put32(f, sec + 20, raw);
  f.resize(raw + rsrc.size());
  std::copy(rsrc.begin(), rsrc.end(), f.begin() + raw);
  return f;
}

// An icon group naming icon images by id, each given as width/height/bits.
struct GroupImage {
  uint8_t width, height;
  uint16_t bits;
  uint32_t bytes;
  uint16_t id;
};
// Entries take 14 bytes, not the 16 of an icon file, since a 2-byte resource id replaces the
// 4-byte file offset.
inline std::vector<uint8_t> GroupIcon(const std::vector<GroupImage> &images) {
  std::vector<uint8_t> g(6 + 14 * images.size(), 0);
  Put16(g, 2, 1);
  Put16(g, 4, uint32_t(images.size()));
  for (size_t i = 0; i < images.size(); ++i) {
    size_t e = 6 + 14 * i;
    g[e] = images[i].width;
    g[e + 1] = images[i].height;
    Put16(g, e + 4, 1);
    Put16(g, e + 6, images[i].bits);
    Put32(g, e + 8, images[i].bytes);
    Put16(g, e + 12, images[i].id);
  }
  return g;
}

}  // namespace packs::testing
