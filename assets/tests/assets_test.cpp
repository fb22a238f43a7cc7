/*
 * Reads the built-in pictures as raw little-endian bytes and checks them against the BMP and icon
 * layouts. U16 and U32 go through At, which throws past the end, so a cut-off header fails its
 * test instead of reading foreign memory. The size and depth test runs once for each Expect row;
 * the remaining tests cover palette use, the icon directory and the lookup by name.
 */
#include "assets/assets.h"

#include <gtest/gtest.h>

#include <span>

namespace {

uint8_t At(std::span<const uint8_t> b, size_t at)
{
    if (at >= b.size())
        throw std::out_of_range("past the end of the picture");
    return b[at];
}
uint32_t U32(std::span<const uint8_t> b, size_t at)
{
    // Each byte is widened to 32 unsigned bits before its shift, so a top byte of 0x80 or more
    // does not overflow a signed int.
    return uint32_t(At(b, at)) | uint32_t(At(b, at + 1)) << 8 | uint32_t(At(b, at + 2)) << 16 | uint32_t(At(b, at + 3)) << 24;
}
uint16_t U16(std::span<const uint8_t> b, size_t at) { return uint16_t(At(b, at) | At(b, at + 1) << 8); }

struct Expect {
    const char *name;
    int width, height, bits;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing row in this form instead
// of as raw bytes.
void PrintTo(const Expect &e, std::ostream *os)
{
    *os << "{" << e.name << ", " << e.width << "x" << e.height << ", " << e.bits << " bpp}";
}

class BitmapAsset : public testing::TestWithParam<Expect> {};

TEST_P(BitmapAsset, HeaderMatchesSizeAndDepth)
{
    const Expect e = GetParam();
    const auto &b = assets::Bitmap(e.name);
    ASSERT_GE(b.size(), 54u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(U32(b, 2), b.size());
    EXPECT_EQ(U32(b, 14), 40u);
    EXPECT_EQ(int(U32(b, 18)), e.width);
    EXPECT_EQ(int(U32(b, 22)), e.height);
    EXPECT_EQ(U16(b, 28), e.bits);
    EXPECT_EQ(U32(b, 30), 0u) << "uncompressed";
    // BMP rows are padded to a multiple of four bytes: the logo's 293 pixels at 24 bits take 879
    // bytes and are stored as 880.
    uint32_t stride = (uint32_t(e.width) * uint32_t(e.bits) / 8 + 3) & ~3u;
    uint32_t palette = e.bits == 8 ? 256 * 4 : 0;
    // The file and info headers take 14 + 40 = 54 bytes; 256 colours of four bytes put the pixels
    // of an 8-bit picture at 1078.
    EXPECT_EQ(U32(b, 10), 54 + palette);
    EXPECT_EQ(b.size(), 54 + palette + stride * uint32_t(e.height));
    if (e.bits == 8) {
        EXPECT_EQ(U32(b, 46), 256u) << "a full colour table";
    }
}

INSTANTIATE_TEST_SUITE_P(All, BitmapAsset,
                         testing::Values(Expect{"splash", 554, 313, 8}, Expect{"logo", 293, 216, 24},
                                         Expect{"skin_background", 632, 230, 8}, Expect{"skin_button", 73, 73, 8},
                                         Expect{"led_previous", 18, 18, 8}, Expect{"led_play", 18, 18, 8},
                                         Expect{"led_stop", 18, 18, 8}, Expect{"led_next", 18, 18, 8},
                                         Expect{"tray1", 29, 29, 8}, Expect{"tray2", 29, 29, 8},
                                         Expect{"tray3", 29, 29, 8}, Expect{"tray4", 29, 29, 8},
                                         Expect{"tray5", 29, 29, 8}, Expect{"uninstall_background", 407, 78, 8}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Assets, PicturesUseManyColoursOfTheirPalette)
{
    // Wood and weave are gradients: a reduced picture that collapsed to a handful of
    // entries would show banding.
    for (const char *name : {"splash", "skin_background", "skin_button", "uninstall_background"}) {
        const auto &b = assets::Bitmap(name);
        std::vector<bool> used(256);
        for (size_t i = U32(b, 10); i < b.size(); ++i)
            used[b[i]] = true;
        int count = 0;
        for (bool u : used)
            count += u;
        EXPECT_GT(count, 150) << name;
    }
}

TEST(Assets, IconsHoldLargeAndSmallImages)
{
    for (const char *name : {"tessivar", "uninstall"}) {
        const auto &b = assets::Icon(name);
        // Room for the 6-byte icon header and two 16-byte directory entries, which the direct
        // indexing below relies on.
        ASSERT_GE(b.size(), 6u + 32);
        EXPECT_EQ(U16(b, 0), 0);
        EXPECT_EQ(U16(b, 2), 1) << "icon resource type";
        ASSERT_EQ(U16(b, 4), 2);
        EXPECT_EQ(b[6], 32);
        EXPECT_EQ(b[7], 32);
        // The second directory entry starts at 6 + 16 = 22 with its width.
        EXPECT_EQ(b[22], 16);
        for (int i = 0; i < 2; ++i) {
            // Size and offset stand 8 and 12 bytes into an entry, so at 14 and 18 for the first
            // and at 30 and 34 for the second.
            uint32_t size = U32(b, 6 + 16 * i + 8), offset = U32(b, 6 + 16 * i + 12);
            EXPECT_LE(size_t(offset) + size, b.size());
            EXPECT_EQ(U32(b, offset), 40u);
        }
    }
}

TEST(Assets, NamesWithAndWithoutExtension)
{
    // Equal pointers show that both spellings reach the same table entry, not merely equal bytes.
    EXPECT_EQ(assets::Data("splash").data(), assets::Data("splash.bmp").data());
    EXPECT_TRUE(assets::Has("uninstall.ico"));
    EXPECT_FALSE(assets::Has("splash.png"));
    EXPECT_GE(assets::Names().size(), 16u);
}

TEST(Assets, UnknownNameIsAClearError)
{
    try {
        assets::Data("nonesuch");
        FAIL() << "no error";
    } catch (const std::out_of_range &e) {
        EXPECT_STREQ(e.what(), "no built-in picture named \"nonesuch\"");
    }
}

} // namespace
