// Registry hive files: whatever stands in HKEY_LOCAL_MACHINE's file is either refused as
// damaged (and then never rewritten) or read in full through the registry functions;
// a hive that was read survives a write and a fresh parse of what was written.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/temp_machine.h"
#include "w9x/registry.h"
#include "win/windows.h"
#include "win/winreg.h"

namespace {

namespace fs = std::filesystem;

const char kProbe[] = "fuzz probe value";

struct Scratch {
  // Every write syncs the file: a memory-backed folder keeps a run to seconds.
  w9x::test::TempMachine machine{{}, "machine", w9x::test::Backing::Memory};
  Scratch() : root(machine.Root()) { hive = root / "registry" / "HKEY_LOCAL_MACHINE.reg"; }
  fs::path root, hive;
};

std::string Slurp(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Puts new hive bytes in place as another program would (a new file renamed over the
// old one). The old file stays linked meanwhile, so the new one never reuses its inode.
void PutHive(const Scratch &s, const std::string &bytes) {
  fs::path tmp = s.hive.parent_path() / "incoming.tmp", prev = s.hive.parent_path() / "previous.tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
  }
  std::error_code ec;
  fs::rename(s.hive, prev, ec);
  fs::rename(tmp, s.hive);
}

// Everything under key k as text; the same text after a round trip means nothing was lost.
void Dump(HKEY k, const std::string &path, int depth, std::string &out) {
  DWORD subkeys = 0, maxKey = 0, values = 0, maxName = 0, maxData = 0;
  if (RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, &subkeys, &maxKey, nullptr, &values, &maxName, &maxData,
                       nullptr, nullptr) != ERROR_SUCCESS)
    std::abort();
  out += "[" + path + "]\n";
  for (DWORD i = 0;; ++i) {
    std::vector<char> name(maxName + 1);
    std::vector<BYTE> data(maxData + 1);
    DWORD cch = DWORD(name.size()), cb = DWORD(data.size()), type = 0;
    LONG r = RegEnumValueA(k, i, name.data(), &cch, nullptr, &type, data.data(), &cb);
    if (r == ERROR_NO_MORE_ITEMS) break;
    if (r != ERROR_SUCCESS || i >= values || cch > maxName || cb > maxData) std::abort();
    // The value is found again by its name, with the same data (a name holding a zero
    // byte cannot be passed as a C string).
    std::vector<BYTE> again(maxData + 1);
    DWORD cb2 = DWORD(again.size()), type2 = 0;
    if (std::strlen(name.data()) == cch &&
        (RegQueryValueExA(k, name.data(), nullptr, &type2, again.data(), &cb2) != ERROR_SUCCESS || type2 != type ||
         cb2 != cb || std::memcmp(again.data(), data.data(), cb) != 0))
      std::abort();
    out += std::string(name.data(), cch) + "=" + std::to_string(type) + ":" +
           std::string(reinterpret_cast<char *>(data.data()), cb) + "\n";
  }
  for (DWORD i = 0;; ++i) {
    std::vector<char> name(maxKey + 1);
    DWORD cch = DWORD(name.size());
    LONG r = RegEnumKeyExA(k, i, name.data(), &cch, nullptr, nullptr, nullptr, nullptr);
    if (r == ERROR_NO_MORE_ITEMS) break;
    if (r != ERROR_SUCCESS || i >= subkeys || cch > maxKey) std::abort();
    std::string sub(name.data(), cch);
    HKEY child = nullptr;
    // A name with a line break or a zero byte cannot be asked for.
    if (sub.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
      out += "(" + sub + ")\n";
      continue;
    }
    r = RegOpenKeyExA(k, sub.c_str(), 0, KEY_READ, &child);
    if (r != ERROR_SUCCESS) std::abort();
    if (depth < 64) Dump(child, path + "\\" + sub, depth + 1, out);
    RegCloseKey(child);
  }
}

void Check(const uint8_t *data, size_t size, bool write) {
  static Scratch scratch;
  std::string bytes(reinterpret_cast<const char *>(data), size);
  PutHive(scratch, bytes);
  const DWORD one = 1;
  auto problem = w9x::RegHiveProblem(HKEY_LOCAL_MACHINE);
  if (problem) {
    // A damaged hive: calls fail and the file stays exactly as it was.
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &k) == ERROR_SUCCESS) std::abort();
    if (RegSetValueExA(HKEY_LOCAL_MACHINE, kProbe, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&one), 4) ==
        ERROR_SUCCESS)
      std::abort();
    if (Slurp(scratch.hive) != bytes) std::abort();
    return;
  }
  std::string before;
  Dump(HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", 0, before);
  if (!write) return;
  DWORD cb = 0;
  if (RegQueryValueExA(HKEY_LOCAL_MACHINE, kProbe, nullptr, nullptr, nullptr, &cb) != ERROR_FILE_NOT_FOUND) return;
  // A change makes the library write the whole hive; a fresh parse of that file
  // must give back everything there was.
  if (RegSetValueExA(HKEY_LOCAL_MACHINE, kProbe, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&one), 4) !=
      ERROR_SUCCESS)
    std::abort();
  if (RegDeleteValueA(HKEY_LOCAL_MACHINE, kProbe) != ERROR_SUCCESS) std::abort();
  PutHive(scratch, Slurp(scratch.hive));
  if (w9x::RegHiveProblem(HKEY_LOCAL_MACHINE)) std::abort();
  std::string after;
  Dump(HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", 0, after);
  if (after != before) std::abort();
}

}  // namespace

// The driver starts from these: a hive with every kind of value, and one whose binary
// value is long enough to go on over several lines.
std::vector<std::vector<uint8_t>> FuzzerSeeds() {
  std::string a =
      "REGEDIT4\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Maker]\r\n"
      "\"Path\"=\"C:\\\\Program Files\\\\Maker\\\\App.exe\"\r\n"
      "@=\"default \\\"quoted\\\"\"\r\n"
      "\"Count\"=dword:0000002a\r\n"
      "\"Bin\"=hex:00,01,fe,ff\r\n"
      "\"Expand\"=hex(2):25,77,69,6e,64,69,72,25,00\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Maker\\Sub Key]\r\n"
      "; a comment\r\n"
      "\"x=hex\"=\"text\"\r\n\r\n";
  std::string b = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Long]\r\n\"a=hex\"=hex:";
  for (int i = 0; i < 60; ++i) b += i ? ",5a" : "5a";
  b += "\r\n\r\n";
  std::string c = "REGEDIT4\n\n[hkey_local_machine\\A]\n\"v\"=hex:01,02,\\\n  03,04\n[HKEY_LOCAL_MACHINE\\a\\B]\n";
  return {{a.begin(), a.end()}, {b.begin(), b.end()}, {c.begin(), c.end()}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // Writing syncs the file to disk: only one input in eight takes that road.
  static unsigned count = 0;
  Check(data, size, count++ % 8 == 0);
  return 0;
}
