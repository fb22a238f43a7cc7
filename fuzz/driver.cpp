// A small deterministic mutation driver for LLVMFuzzerTestOneInput targets.
//
//   fuzz_<name> [runs] [corpus folder]
//   fuzz_<name> --seeds-to FOLDER      (writes the target's generated seeds)
//
// Seeds come from the corpus folder (default: fuzz/corpus/<name>/ beside this file) when
// it holds files, else from the target's FuzzerSeeds(). Each run takes a seed and applies
// a few mutations (bit flips, byte changes, truncations, insertions, erased or repeated
// ranges, and little-endian size fields overwritten with lying values). The random source
// has a fixed seed, so a run is the same every time; a crash names the run to repeat.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
// Seeds made in code by the target (optional).
std::vector<std::vector<uint8_t>> FuzzerSeeds() __attribute__((weak));

namespace {

using Input = std::vector<uint8_t>;

std::vector<Input> ReadCorpus(const std::filesystem::path &dir) {
  std::vector<Input> seeds;
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return seeds;
  std::vector<std::filesystem::path> files;
  for (const auto &e : std::filesystem::directory_iterator(dir, ec))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());  // a fixed order keeps runs repeatable
  for (const auto &f : files) {
    std::ifstream in(f, std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return seeds;
}

class Mutator {
 public:
  explicit Mutator(uint32_t seed) : rng_(seed) {}

  size_t Below(size_t n) { return n ? size_t(rng_() % n) : 0; }

  void Mutate(Input &in) {
    int steps = 1 + int(Below(4));
    for (int i = 0; i < steps; ++i) Step(in);
  }

 private:
  void Step(Input &in) {
    switch (Below(8)) {
      case 0:  // flip a bit
        if (!in.empty()) in[Below(in.size())] ^= uint8_t(1u << Below(8));
        break;
      case 1: {  // set a byte to a telling value
        static constexpr uint8_t kValues[] = {0, 1, 0x7F, 0x80, 0xFF, 0x10, 0x40};
        if (!in.empty()) in[Below(in.size())] = kValues[Below(sizeof kValues)];
        break;
      }
      case 2:  // cut the end off
        if (!in.empty()) in.resize(Below(in.size()));
        break;
      case 3: {  // insert random bytes
        size_t at = Below(in.size() + 1), n = 1 + Below(16);
        Input bytes(n);
        for (auto &b : bytes) b = uint8_t(rng_());
        in.insert(in.begin() + long(at), bytes.begin(), bytes.end());
        break;
      }
      case 4: {  // erase a range
        if (in.empty()) break;
        size_t at = Below(in.size()), n = 1 + Below(std::min<size_t>(64, in.size() - at));
        in.erase(in.begin() + long(at), in.begin() + long(at + n));
        break;
      }
      case 5: {  // repeat a range
        if (in.empty() || in.size() > (1u << 20)) break;
        size_t at = Below(in.size()), n = 1 + Below(std::min<size_t>(256, in.size() - at));
        Input chunk(in.begin() + long(at), in.begin() + long(at + n));
        in.insert(in.begin() + long(Below(in.size() + 1)), chunk.begin(), chunk.end());
        break;
      }
      default: {  // a size or count field that lies: 16 or 32 bits, little-endian
        size_t width = Below(2) ? 4 : 2;
        if (in.size() < width) break;
        size_t at = Below(in.size() - width + 1);
        uint32_t old = 0;
        for (size_t i = 0; i < width; ++i) old |= uint32_t(in[at + i]) << (8 * i);
        const uint32_t values[] = {0,          1,          old + 1,         old - 1,   old * 2,
                                   old + 4096, 0x7FFFFFFF, 0xFFFFFFFF,      0x8000,    0xFFFF,
                                   uint32_t(in.size()),    uint32_t(in.size() + 1), 0x10000};
        uint32_t v = values[Below(std::size(values))];
        for (size_t i = 0; i < width; ++i) in[at + i] = uint8_t(v >> (8 * i));
        break;
      }
    }
  }

  std::mt19937 rng_;
};

}  // namespace

// Writes the generated seeds into a folder, to start a committed corpus from.
int WriteSeeds(const std::filesystem::path &dir) {
  if (!FuzzerSeeds) {
    std::fprintf(stderr, "this target generates no seeds\n");
    return 1;
  }
  std::filesystem::create_directories(dir);
  int i = 0;
  for (const Input &s : FuzzerSeeds()) {
    char name[32];
    std::snprintf(name, sizeof name, "seed-%02d", i++);
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char *>(s.data()), std::streamsize(s.size()));
  }
  std::printf("%d seeds written to %s\n", i, dir.string().c_str());
  return 0;
}

int main(int argc, char **argv) {
  if (argc == 3 && std::string(argv[1]) == "--seeds-to") return WriteSeeds(argv[2]);
  long runs = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
  if (runs < 0) runs = 0;
  std::string name = std::filesystem::path(argv[0]).filename().string();
  if (name.rfind("fuzz_", 0) == 0) name.erase(0, 5);
  std::filesystem::path corpus = argc > 2 ? std::filesystem::path(argv[2])
                                          : std::filesystem::path(__FILE__).parent_path() / "corpus" / name;
  std::vector<Input> seeds = ReadCorpus(corpus);
  const char *from = "corpus files";
  if (seeds.empty() && FuzzerSeeds) {
    seeds = FuzzerSeeds();
    from = "generated seeds";
  }
  if (seeds.empty()) {
    seeds = {Input{}, Input(64, 0), Input(64, 0xFF)};
    from = "plain seeds";
  }
  for (const Input &s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());
  Mutator m(0x5EED1234u);
  for (long i = 0; i < runs; ++i) {
    Input in = seeds[m.Below(seeds.size())];
    m.Mutate(in);
    LLVMFuzzerTestOneInput(in.data(), in.size());
  }
  std::printf("fuzz_%s: %ld inputs from %zu %s, no crash\n", name.c_str(), runs, seeds.size(), from);
  return 0;
}
