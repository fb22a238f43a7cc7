/*
 * Reads a 64-bit ELF file's needed libraries from its section table, and asks the dynamic loader
 * which file holds an address. A missing, short or foreign file yields an empty list.
 */
#include "testing/needed_libraries.h"

#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace w9x::test {

std::vector<std::string> NeededLibraries(const std::string &file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> needed;
  // Subtracting instead of adding at + n avoids wrap-around with huge offsets from the file: of
  // 100 bytes, 16 at 90 do not fit, as only 10 are left.
  auto fits = [&](size_t at, size_t n) { return at <= bytes.size() && n <= bytes.size() - at; };
  Elf64_Ehdr eh;
  if (!fits(0, sizeof eh)) return needed;
  std::memcpy(&eh, bytes.data(), sizeof eh);
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) return needed;
  auto section = [&](size_t i, Elf64_Shdr &sh) {
    size_t at = eh.e_shoff + i * sizeof sh;
    if (!fits(at, sizeof sh)) return false;
    std::memcpy(&sh, bytes.data() + at, sizeof sh);
    return true;
  };
  for (size_t i = 0; i < eh.e_shnum; ++i) {
    Elf64_Shdr dyn, str;
    // sh_link of the dynamic section is the index of the string table that holds its names.
    if (!section(i, dyn) || dyn.sh_type != SHT_DYNAMIC || !section(dyn.sh_link, str)) continue;
    for (size_t at = dyn.sh_offset; fits(at, sizeof(Elf64_Dyn)) && at + sizeof(Elf64_Dyn) <= dyn.sh_offset + dyn.sh_size;
         at += sizeof(Elf64_Dyn)) {
      Elf64_Dyn d;
      std::memcpy(&d, bytes.data() + at, sizeof d);
      if (d.d_tag == DT_NULL) break;
      // d_val is an offset into that table, so it is checked against the table and the file before
      // use.
      if (d.d_tag == DT_NEEDED && d.d_un.d_val < str.sh_size && fits(str.sh_offset + d.d_un.d_val, 1))
        needed.emplace_back(bytes.c_str() + str.sh_offset + d.d_un.d_val);
    }
  }
  return needed;
}

std::string FileHolding(const void *address) {
  Dl_info info{};
  if (!::dladdr(address, &info) || !info.dli_fname) return {};
  return info.dli_fname;
}

}  // namespace w9x::test
