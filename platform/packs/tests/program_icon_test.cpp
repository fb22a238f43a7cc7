/*
 * Feeds FirstIconOfPE program images built in memory and checks the .ico bytes it returns, or that
 * it returns none. BuildPe takes resources as type, id and data, with type 14 for an icon group
 * and type 3 for a single image, and a group refers to its images by id. The last test passes in
 * truncated and altered copies of a good file.
 */
#include <gtest/gtest.h>

#include "packs/ProgramIcon.h"
#include "support/pe_builder.h"

using namespace packs::testing;

namespace {

std::vector<uint8_t> Blob(uint8_t fill, size_t n) { return std::vector<uint8_t>(n, fill); }

// Reads little-endian, and at() throws on a short buffer instead of reading past it.
uint32_t U32(const std::vector<uint8_t> &b, size_t at) {
  return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 | uint32_t(b.at(at + 3)) << 24;
}

TEST(ProgramIcon, FirstGroupBecomesAnIcoFile) {
  auto pe = BuildPe({
      {14, 1, GroupIcon({{32, 32, 8, 40, 7}, {16, 16, 8, 24, 8}})},
      {14, 2, GroupIcon({{48, 48, 32, 10, 9}})},
      {3, 7, Blob(0xAA, 40)},
      {3, 8, Blob(0xBB, 24)},
      {3, 9, Blob(0xCC, 10)},
  });
  auto ico = packs::FirstIconOfPE(pe.data(), pe.size());
  ASSERT_TRUE(ico);
  // Header, two 16-byte entries and both images make 6 + 32 + 40 + 24 = 102 bytes. The first image
  // therefore starts at 38 and the second at 38 + 40 = 78; the second group adds nothing.
  ASSERT_EQ(ico->size(), 6u + 2 * 16 + 40 + 24);
  EXPECT_EQ((*ico)[2], 1);
  EXPECT_EQ((*ico)[4], 2);
  EXPECT_EQ((*ico)[6], 32);
  EXPECT_EQ((*ico)[22], 16);
  EXPECT_EQ(U32(*ico, 6 + 8), 40u);
  EXPECT_EQ(U32(*ico, 6 + 12), 38u);
  EXPECT_EQ(U32(*ico, 22 + 12), 78u);
  EXPECT_EQ((*ico)[38], 0xAA);
  EXPECT_EQ((*ico)[78], 0xBB);
}

TEST(ProgramIcon, MissingImagesOfTheGroupAreLeftOut) {
  // Id 99 has no type 3 resource, so the entry count must drop from two to one.
  auto pe = BuildPe({{14, 5, GroupIcon({{32, 32, 8, 40, 7}, {16, 16, 8, 24, 99}})}, {3, 7, Blob(1, 40)}});
  auto ico = packs::FirstIconOfPE(pe.data(), pe.size());
  ASSERT_TRUE(ico);
  EXPECT_EQ((*ico)[4], 1);
}

TEST(ProgramIcon, NoIconOrNotAProgram) {
  auto noIcon = BuildPe({{3, 7, Blob(1, 40)}, {6, 1, Blob(2, 10)}});
  EXPECT_FALSE(packs::FirstIconOfPE(noIcon.data(), noIcon.size()));
  std::vector<uint8_t> elf = {0x7F, 'E', 'L', 'F', 2, 1, 1, 0};
  elf.resize(200);
  EXPECT_FALSE(packs::FirstIconOfPE(elf.data(), elf.size()));
  EXPECT_FALSE(packs::FirstIconOfPE(nullptr, 0));
}

TEST(ProgramIcon, DamagedFilesAreRejectedNotRead) {
  auto good = BuildPe({{14, 1, GroupIcon({{32, 32, 8, 40, 7}})}, {3, 7, Blob(0xAA, 40)}});
  // Every truncation of a good file is answered without reading past its end.
  for (size_t n = 0; n < good.size(); ++n) {
    auto ico = packs::FirstIconOfPE(good.data(), n);
    // A shortened file may still yield an icon, so only the result's size is limited.
    if (ico) {
      EXPECT_LE(ico->size(), good.size());
    }
  }
  // Single corrupted bytes anywhere in the headers and the resource tree.
  for (size_t at = 0; at < good.size(); ++at)
    for (uint8_t v : {uint8_t(0), uint8_t(0x7F), uint8_t(0xFF)}) {
      // A fresh copy each time keeps the damage to one byte.
      auto bad = good;
      bad[at] = v;
      (void)packs::FirstIconOfPE(bad.data(), bad.size());
    }
  // A subdirectory that points back at the root cannot loop.
  auto loop = good;
  // Offset 20 is the 16-byte directory header plus the entry's 4-byte name, so this overwrites the
  // first entry's target. The high bit marks a subdirectory and the remaining zero is the root's
  // own offset.
  Put32(loop, 0x200 + 20, 0x80000000u);
  EXPECT_FALSE(packs::FirstIconOfPE(loop.data(), loop.size()));
}

}  // namespace
