// Class library base figures: string-list lookups and sorted inserts over list-sized
// collections of paths, reading a list file's key names through TIniFile, and
// Format on the texts the error box shows.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "testing/temp_machine.h"
#include "vcl/Classes.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"

namespace {

// Times class library calls that need no window. Lookup, section reading and formatting prepare
// their input before the timed loop; the sorted insert builds a new list in each pass, so its
// construction and destruction count too. The generated paths differ only in their number, so
// entries share a 28-character prefix.
String Path(int i) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "C:\\PICTURES\\COLLECTION\\ITEM-%06d.BMP", i);
  return buf;
}

void BM_StringListIndexOfMiss(benchmark::State &state) {
  TStringList list;
  for (int i = 0; i < state.range(0); ++i) list.Add(Path(i));
  // No generated path has this file name, so every lookup misses, whatever the letter case.
  const String missing = "c:\\pictures\\collection\\none.bmp";
  for (auto _ : state) benchmark::DoNotOptimize(list.IndexOf(missing));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StringListIndexOfMiss)->Arg(1000)->Arg(10000);

void BM_SortedStringListAdd(benchmark::State &state) {
  for (auto _ : state) {
    TStringList list;
    list.SetSorted(true);
    // 7919 shares no factor with 10000, so the numbers run 0, 7919, 5838, 3757 and so on, each
    // once: inserts arrive out of order and without duplicates.
    for (int i = 0; i < state.range(0); ++i) list.Add(Path((i * 7919) % static_cast<int>(state.range(0))));
    benchmark::DoNotOptimize(list.Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortedStringListAdd)->Arg(10000);

void BM_IniReadSection(benchmark::State &state) {
  w9x::test::TempMachine machine;
  {
    // The inner block closes the stream, so the text is written out before TIniFile reads it.
    std::ofstream out(machine.C() / "Listfiles.ini", std::ios::binary);
    out << "[wallpaper]\r\n";
    for (int i = 0; i < 80; ++i) out << Path(i) << "=wallpaper\r\n";
  }
  TIniFile ini("C:\\Listfiles.ini");
  TStringList keys;
  for (auto _ : state) {
    ini.ReadSection("wallpaper", &keys);
    benchmark::DoNotOptimize(keys.Count());
  }
}
BENCHMARK(BM_IniReadSection);

void BM_Format(benchmark::State &state) {
  const String name = "C:\\WINDOWS\\Logow.sys";
  for (auto _ : state) {
    benchmark::DoNotOptimize(Format(vcl::texts::SFOpenError, {name}));
    benchmark::DoNotOptimize(Format(vcl::texts::SListIndexError, {12345}));
  }
}
BENCHMARK(BM_Format);

}  // namespace

BENCHMARK_MAIN();
