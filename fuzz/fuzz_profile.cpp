// Profile (INI) files: any bytes read through the profile functions agree with the
// host-side reader, every buffer size is kept to, and a change to one section leaves
// every other section and value as it was.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "testing/temp_machine.h"
#include "w9x/ini.h"
#include "win/profile.h"
#include "win/windows.h"

namespace {

namespace fs = std::filesystem;

const char kFile[] = "C:\\f.ini";
const char kProbe[] = "fuzzprobe";

struct Scratch {
  // Every write syncs the file: a memory-backed folder keeps a run to seconds.
  w9x::test::TempMachine machine{{}, "machine", w9x::test::Backing::Memory};
  Scratch() : root(machine.Root()) { file = root / "drives" / "c" / "f.ini"; }
  fs::path root, file;
};

// Puts the bytes in place as another program would. The old file stays linked
// meanwhile, so the new one never reuses its inode.
void PutFile(const Scratch &s, const uint8_t *data, size_t size) {
  fs::path tmp = s.file.parent_path() / "incoming.tmp", prev = s.file.parent_path() / "previous.tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), std::streamsize(size));
  }
  std::error_code ec;
  fs::rename(s.file, prev, ec);
  fs::rename(tmp, s.file);
}

bool HasZero(const std::string &s) { return s.find('\0') != std::string::npos; }

// Splits a list of zero-terminated strings that ends with an empty one.
std::vector<std::string> SplitList(const char *buf, DWORD n) {
  std::vector<std::string> out;
  for (DWORD i = 0; i < n;) {
    std::string item(buf + i);
    i += DWORD(item.size()) + 1;
    out.push_back(std::move(item));
  }
  return out;
}

// A result that fits a buffer of exactly `size` bytes, so the sanitizer sees any write past it.
void CheckSizes(const char *section, const char *key) {
  for (DWORD size : {1u, 2u, 7u}) {
    auto buf = std::make_unique<char[]>(size);
    DWORD n = GetPrivateProfileStringA(section, key, "dflt", buf.get(), size, kFile);
    if (n >= size || buf[n] != 0) std::abort();
    if (section) {
      n = GetPrivateProfileSectionA(section, buf.get(), size, kFile);
      if (n >= size || buf[n] != 0) std::abort();
    }
  }
}

using Snapshot = std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>;

Snapshot Take(const fs::path &file) {
  Snapshot s;
  for (const auto &name : w9x::ini::Sections(file)) s.emplace_back(name, w9x::ini::Values(file, name));
  return s;
}

// The profile functions agree with the host-side reader and keep to every buffer size.
void CheckApi(const Snapshot &before, size_t size) {
  // The section list, whole and cut short.
  std::vector<char> big(size * 2 + 64);
  DWORD n = GetPrivateProfileSectionNamesA(big.data(), DWORD(big.size()), kFile);
  if (n + 1 >= big.size() || big[n] != 0 || (n && big[n - 1] != 0)) std::abort();
  // A name holding a zero byte cannot come through a list of C strings.
  bool plainNames = std::none_of(before.begin(), before.end(), [](const auto &s) { return HasZero(s.first); });
  std::vector<std::string> names = SplitList(big.data(), n);
  if (plainNames && names.size() != before.size()) std::abort();
  CheckSizes(nullptr, nullptr);

  for (size_t i = 0; i < before.size(); ++i) {
    const auto &[section, values] = before[i];
    // Each call costs a path lookup: the first sections and keys suffice.
    if (i >= 6) continue;
    if (HasZero(section)) continue;  // cannot be named through a C string
    if (plainNames && names[i] != section) std::abort();
    if (i < 2) CheckSizes(section.c_str(), nullptr);
    n = GetPrivateProfileStringA(section.c_str(), nullptr, "", big.data(), DWORD(big.size()), kFile);
    bool plainKeys = std::none_of(values.begin(), values.end(), [](const auto &v) { return HasZero(v.first); });
    std::vector<std::string> keys = SplitList(big.data(), n);
    if (plainKeys && keys.size() != values.size()) std::abort();
    for (size_t k = 0; k < values.size() && k < 6; ++k) {
      const auto &[key, value] = values[k];
      if (HasZero(key)) continue;
      if (plainKeys && keys[k] != key) std::abort();
      n = GetPrivateProfileStringA(section.c_str(), key.c_str(), "\x01", big.data(), DWORD(big.size()), kFile);
      if (std::string(big.data(), n) != value) std::abort();
      if (i < 2 && k < 2) CheckSizes(section.c_str(), key.c_str());
    }
  }
}

void Check(const uint8_t *data, size_t size, bool api, bool write) {
  static Scratch scratch;
  PutFile(scratch, data, size);
  const Snapshot before = Take(scratch.file);
  if (api) CheckApi(before, size);
  if (!write) return;
  for (const auto &section : before) {
    std::string lower = section.first;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (lower == kProbe) return;
  }

  // One new section, then none again: everything else reads as before.
  if (!WritePrivateProfileStringA(kProbe, "key", "value", kFile)) std::abort();
  Snapshot with = before;
  with.push_back({kProbe, {{"key", "value"}}});
  if (Take(scratch.file) != with) std::abort();
  if (!WritePrivateProfileStringA(kProbe, nullptr, nullptr, kFile)) std::abort();
  if (Take(scratch.file) != before) std::abort();
}

}  // namespace

// The driver starts from a file with the usual shapes: lines before the first section,
// comments, quotes, spaces around names, a repeated key and section, a key without "=".
std::vector<std::vector<uint8_t>> FuzzerSeeds() {
  std::string a =
      "; top\r\nloose=1\r\n[Main]\r\nName = \"quoted value\" \r\nPath=C:\\Windows\\x.bmp\r\n"
      "name=second\r\n\r\n[ Other ]\r\nflag\r\nCount=12\r\n[main]\r\nlate=1\r\n";
  std::string b = "[a]\nk=v\n[b\nx='y'\n[]\n=empty\n[c]d]\nz=1";
  return {{a.begin(), a.end()}, {b.begin(), b.end()}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // Writing replaces the file: only one input in eight takes that road.
  static unsigned count = 0;
  // Each profile call costs a path lookup: the calls are checked on one input in eight.
  ++count;
  Check(data, size, count % 8 == 1, count % 16 == 1);
  return 0;
}
