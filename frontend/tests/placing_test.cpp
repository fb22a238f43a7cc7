// "Set Item As": each category's place, and the boot-logo conversion read back byte by byte.
#include <set>
#include <string>
#include <vector>

#include "frontend/PLR.h"
#include "frontend/Unit1.h"
#include "pictures/builders.h"
#include "support/tessivar_fixture.h"
#include "vcl/Registry.h"
#include "vcl/Testing.h"
#include "win/windows.h"

using namespace pictures;

namespace {

// Each test puts its source in C:\PICS, lets SetItem drive the program through the menu, then
// reads the target file, profile entry or registry value back. Nothing is started in SetUp, so a
// test can still prepare files, attributes or the display depth before its first SetItem call.
class PlacingTest : public TessivarFixture {
protected:
  void SetUp() override {
    TessivarFixture::SetUp();
    // The flag has to be stored before StartUp runs. Without it the start-up stores "false" and
    // disables the main list, as the schedule tests show.
    SetProfile(ConfigIni(), "Randomize", "startup", "true");
    CreateDirectoryA("C:\\PICS", nullptr);
  }

  // Starts up with one list entry in the category's list and chooses "Set Item As" on it.
  void SetItem(TCategory category, const std::string &entry, int index = 0) {
    // Only the first call starts the program, so a loop over several entries works on one running
    // instance. Files the start-up should find must be written before that call.
    if (!started_) {
      StartUp();
      started_ = true;
    }
    // The click makes the category current, so the list is replaced after it; filled earlier, the
    // entry would land in the list of the category shown before.
    VclTest::UserClick(Main->CategoryButton(category));
    Main->MainList->Items()->Clear();
    Main->MainList->Items()->Add(entry);
    // An index of -1 leaves the entry in the list with nothing selected, which two of the tests
    // rely on.
    Main->MainList->SetItemIndex(index);
    // Opening the menu comes before choosing from it, as it would for a user: OnPopup sets the
    // captions that belong to the current category.
    Main->Listpopup->OnPopup(Main->Listpopup);
    VclTest::UserChooseMenuItem(Main->SetItemAs);
  }

  // Passing true lets OpenKey create a key that is not there, so a lookup can leave an empty key
  // behind. The leading backslash in the callers' paths makes them start at the root key.
  std::string Registry(HKEY root, const std::string &key, const std::string &value) {
    TRegistry reg;
    reg.SetRootKey(root);
    reg.OpenKey(key, true);
    return reg.ReadString(value);
  }

  // ThemesAndSoundsWriteNothing sets this itself after its own StartUp, so that SetItem does not
  // start the program a second time.
  bool started_ = false;
};

// Green falls while red rises, so no two entries are equal: entry 0 is (0, 255, 0) and entry 235
// is (235, 20, 117).
std::vector<Rgb> Grey236() {
  std::vector<Rgb> p;
  for (int i = 0; i < 236; ++i)
    p.push_back(Rgb{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
  return p;
}

// Checks the boot-logo layout field by field and returns the number of distinct colours its pixels use.
size_t CheckConvertedLogo(const std::vector<uint8_t> &b) {
  EXPECT_EQ(b.size(), 1078u + 128000u);
  if (b.size() != 1078u + 128000u)
    return 0;
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  pictures::BmpHeader layout{1078 + 128000, 0, 1078, 40, 320, 400, 1, 8, 0, 128000, 0, 0, 256, 0};
  EXPECT_EQ(pictures::ReadBmpHeader(b), layout);
  std::set<uint8_t> indexes(b.begin() + 1078, b.end());
  std::set<uint32_t> colours;
  for (uint8_t i : indexes) {
    EXPECT_EQ(b[54 + i * 4 + 3], 0) << "reserved byte of entry " << int(i);
    colours.insert(U32(b, 54 + i * 4));
  }
  EXPECT_LE(*indexes.rbegin(), 235) << "pixels use only the reduced palette at the front";
  return colours.size();
}

// The colour of logo pixel (x, y), y from the top.
Rgb LogoPixel(const std::vector<uint8_t> &b, int x, int y) {
  // The top row is stored last: for (0, 0) the offset is 1078 + 399 * 320 = 128758. Nothing is
  // bounds-checked, so callers first assert a size of 129078.
  uint8_t i = b[1078 + (399 - y) * 320 + x];
  // Palette entries are stored blue, green, red, hence the descending offsets.
  return Rgb{b[54 + i * 4 + 2], b[54 + i * 4 + 1], b[54 + i * 4]};
}

// Each channel may be off by up to 39, which leaves room for JPEG loss and palette reduction while
// pure red, green, blue and white stay apart.
bool Near(Rgb a, Rgb b) { return std::abs(a.r - b.r) < 40 && std::abs(a.g - b.g) < 40 && std::abs(a.b - b.b) < 40; }

// A bitmap that already has the size and depth of a logo keeps its 236-entry table, so it is not
// brought to the 1078-byte layout that CheckConvertedLogo expects.
TEST_F(PlacingTest, FittingEightBitLogoIsWrittenUnchanged) {
  auto bytes = Bmp8(320, 400, Grey236(), [](int x, int y) { return uint8_t((x + y) % 236); }, 236, 20);
  WriteFile("C:\\PICS\\READY.sys", bytes);
  SetItem(catStartupLogo, "C:\\PICS\\READY.sys");
  auto written = ReadFile("c:\\Logo.sys");
  ASSERT_EQ(written.size(), bytes.size());
  // The comparison starts behind the 54 header bytes; of those, the fields that matter are checked
  // one by one below. With 236 entries the pixels begin at 54 + 944 = 998.
  EXPECT_TRUE(std::equal(bytes.begin() + 54, bytes.end(), written.begin() + 54)) << "colour table and pixels";
  EXPECT_EQ(U32(written, 10), 54u + 236u * 4u);
  EXPECT_EQ(U32(written, 18), 320u);
  EXPECT_EQ(U32(written, 22), 400u);
  EXPECT_EQ(U16(written, 28), 8u);
  EXPECT_EQ(U32(written, 46), 236u);
}

TEST_F(PlacingTest, TrueColourBitmapBecomesAReducedLogo) {
  // The two gradients give far more colours than a palette holds, so the conversion really has to
  // reduce them.
  WriteFile("C:\\PICS\\PHOTO.Bmp", Bmp24(320, 400, [](int x, int y) {
              return Rgb{uint8_t(x * 255 / 319), uint8_t(y * 255 / 399), uint8_t((x ^ y) & 0xFF)};
            }));
  SetItem(catWaitLogo, "C:\\PICS\\PHOTO.Bmp");
  auto logo = ReadFile(WindowsDir() + "\\Logow.sys");
  // A wrong size makes this 0, so the lower bound fails as well and nothing is read out of range.
  // That bound also rejects a reduction to 16 colours or fewer.
  size_t colours = CheckConvertedLogo(logo);
  EXPECT_GT(colours, 16u);
  EXPECT_LE(colours, 236u);
}

TEST_F(PlacingTest, JpegIsSqueezedNotCropped) {
  // Squeezing 640 x 480 into 320 x 400 halves x and scales y by 5/6. The meeting point of the
  // quadrants at (320, 240) therefore moves to (160, 200).
  WriteFile("C:\\PICS\\WIDE.JPG", Jpeg(640, 480, [](int x, int y) { return Quadrant(x, y, 640, 480); }));
  SetItem(catShutdownLogo, "C:\\PICS\\WIDE.JPG");
  auto logo = ReadFile(WindowsDir() + "\\Logos.sys");
  CheckConvertedLogo(logo);
  ASSERT_EQ(logo.size(), 129078u);
  EXPECT_TRUE(Near(LogoPixel(logo, 10, 10), {255, 0, 0}));
  // A crop of the top left corner would show source pixel (309, 10) here, which still lies in the
  // left half and is red.
  EXPECT_TRUE(Near(LogoPixel(logo, 309, 10), {0, 255, 0}));
  EXPECT_TRUE(Near(LogoPixel(logo, 10, 389), {0, 0, 255}));
  EXPECT_TRUE(Near(LogoPixel(logo, 309, 389), {255, 255, 255}));
  // These two probes sit just either side of the centre: (150, 190) comes from about (300, 228)
  // and (170, 210) from about (340, 252). They fail if the two directions are not scaled
  // independently to fill the logo.
  EXPECT_TRUE(Near(LogoPixel(logo, 150, 190), {255, 0, 0}));
  EXPECT_TRUE(Near(LogoPixel(logo, 170, 210), {255, 255, 255}));
}

TEST_F(PlacingTest, LargeJpegIsReducedAsWell) {
  // Big enough to be decoded at an eighth of its size on the way.
  WriteFile("C:\\PICS\\HUGE.JPEG", Jpeg(2600, 3300, [](int x, int y) { return Quadrant(x, y, 2600, 3300); }, 75));
  SetItem(catStartupLogo, "C:\\PICS\\HUGE.JPEG");
  auto logo = ReadFile("c:\\Logo.sys");
  CheckConvertedLogo(logo);
  ASSERT_EQ(logo.size(), 129078u);
  EXPECT_TRUE(Near(LogoPixel(logo, 10, 10), {255, 0, 0}));
  EXPECT_TRUE(Near(LogoPixel(logo, 309, 10), {0, 255, 0}));
  EXPECT_TRUE(Near(LogoPixel(logo, 10, 389), {0, 0, 255}));
  EXPECT_TRUE(Near(LogoPixel(logo, 309, 389), {255, 255, 255}));
}

TEST_F(PlacingTest, GifGoesThroughThePictureLoader) {
  std::vector<Rgb> palette = {{255, 0, 0}, {0, 0, 255}};
  // 64 x 80 grows by five in both directions, so the colour border at x = 32 lands on logo column
  // 160. The probes at 20 and 300 come from columns 4 and 60, well away from it.
  WriteFile("C:\\PICS\\ANIM.GIF", Gif(64, 80, palette, [](int x, int y) { return uint8_t(x < 32 ? 0 : 1); }));
  SetItem(catStartupLogo, "C:\\PICS\\ANIM.GIF");
  auto logo = ReadFile("c:\\Logo.sys");
  CheckConvertedLogo(logo);
  ASSERT_EQ(logo.size(), 129078u);
  EXPECT_TRUE(Near(LogoPixel(logo, 20, 200), {255, 0, 0}));
  EXPECT_TRUE(Near(LogoPixel(logo, 300, 200), {0, 0, 255}));
}

TEST_F(PlacingTest, UnloadableEntriesLeaveTheLogoAlone) {
  // The old logo serves as a marker: it is compared byte for byte after each entry, so a partial
  // write would show too.
  auto old = Bmp8(320, 400, Grey236(), [](int x, int y) { return uint8_t(7); });
  WriteFile("c:\\Logo.sys", old);
  // This is a complete 24-bit bitmap, so its extension is what sets it apart from the entries that
  // load.
  WriteFile("C:\\PICS\\PLAIN.dib", Bmp24(8, 8, [](int, int) { return Rgb{1, 2, 3}; }));
  WriteFile("C:\\PICS\\BROKEN.BMP", {'B', 'M', 1, 2, 3});
  std::vector<uint8_t> truncatedJpeg = Jpeg(64, 64, [](int, int) { return Rgb{9, 9, 9}; });
  // A third of the file keeps the start of the JPEG but not its end, so the failure comes while
  // decoding and not when the file is opened.
  truncatedJpeg.resize(truncatedJpeg.size() / 3);
  WriteFile("C:\\PICS\\CUT.JPG", truncatedJpeg);
  for (const char *entry : {"C:\\PICS\\PLAIN.dib", "C:\\PICS\\MISSING.BMP", "C:\\PICS\\BROKEN.BMP", "C:\\PICS\\CUT.JPG",
                            "C:\\PICS\\NOEXT"}) {
    SetItem(catStartupLogo, entry);
    EXPECT_EQ(ReadFile("c:\\Logo.sys"), old) << entry;
    // A picture that cannot be loaded is passed over silently; no message box may appear.
    EXPECT_TRUE(VclTest::AskedBoxes().empty()) << entry;
  }
  // No scratch file is left beside the logo.
  int files = 0;
  // Only files directly in the root are counted, and the single one expected is Logo.sys itself.
  for (const auto &e : std::filesystem::directory_iterator(Host("C:\\")))
    files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);
}

TEST_F(PlacingTest, ReplacedLogoKeepsItsHiddenAndSystemBits) {
  const std::string target = WindowsDir() + "\\Logos.sys";
  WriteFile(target, Bmp8(320, 400, Grey236(), [](int, int) { return uint8_t(1); }));
  // The bits are set on the old logo before the program starts. The check at the end masks the
  // other attributes out, so an archive bit makes no difference.
  SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  WriteFile("C:\\PICS\\SMALL.BMP", Bmp24(10, 10, [](int x, int y) { return Quadrant(x, y, 10, 10); }));
  SetItem(catShutdownLogo, "C:\\PICS\\SMALL.BMP");
  CheckConvertedLogo(ReadFile(target));
  EXPECT_EQ(GetFileAttributesA(target.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
            DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
}

TEST_F(PlacingTest, NoSelectedEntryWritesNothing) {
  // The entry is in the list but not selected. The logo must not be created, and the user is not
  // told anything.
  SetItem(catStartupLogo, "C:\\PICS\\X.BMP", -1);
  EXPECT_FALSE(Exists("c:\\Logo.sys"));
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
}

// Unlike a logo, the wallpaper keeps the size of its source: the 40 x 30 JPEG comes out as a
// 24-bit bitmap of 40 x 30. The read-only bit on the old copy has to be removed before that copy
// can be overwritten, and both bits are expected to be gone afterwards.
TEST_F(PlacingTest, WallpaperIsCopiedAsBitmapOverAProtectedCopy) {
  const std::string wall = WindowsDir() + "\\KVZWall.bmp";
  WriteFile(wall, {'o', 'l', 'd'});
  SetFileAttributesA(wall.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  WriteFile("C:\\PICS\\SEA.JPG", Jpeg(40, 30, [](int x, int y) { return Quadrant(x, y, 40, 30); }));
  SetItem(catWallpaper, "C:\\PICS\\SEA.JPG");
  auto bmp = ReadFile(wall);
  // The old content was three bytes long, so this also proves the file was replaced, and it guards
  // the header reads below.
  ASSERT_GT(bmp.size(), 54u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(U32(bmp, 18), 40u);
  EXPECT_EQ(U32(bmp, 22), 30u);
  EXPECT_EQ(U16(bmp, 28), 24u);
  EXPECT_EQ(GetFileAttributesA(wall.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), 0u);
  // Paths are compared without regard to case, as Windows treats them.
  EXPECT_TRUE(SameText(Registry(HKEY_CURRENT_USER, "\\Control Panel\\Desktop", "Wallpaper"), wall));
}

TEST_F(PlacingTest, OnA256ColourDisplayTheWallpaperIsAPaletteBitmap) {
  // The display depth is chosen before SetItem, which is what starts the program. The flag and the
  // folder are then written again ahead of that start.
  UseDisplayColors(8);
  SetProfile(ConfigIni(), "Randomize", "startup", "true");
  CreateDirectoryA("C:\\PICS", nullptr);
  // All 64 * 48 = 3072 pixels differ in colour and no channel overflows (63 * 4 = 252, 47 * 5 =
  // 235), so the palette has to be a reduced one.
  WriteFile("C:\\PICS\\SEA.JPG", Jpeg(64, 48, [](int x, int y) {
              return Rgb{uint8_t(x * 4), uint8_t(y * 5), uint8_t(x + y)};
            }));
  SetItem(catWallpaper, "C:\\PICS\\SEA.JPG");
  auto bmp = ReadFile(WindowsDir() + "\\KVZWall.bmp");
  ASSERT_GT(bmp.size(), 1078u);
  EXPECT_EQ(U16(bmp, 28), 8u);
  // The pixel start is taken from the header. The width of 64 is a multiple of four, so no padding
  // bytes get into the set.
  std::set<uint8_t> used(bmp.begin() + U32(bmp, 10), bmp.end());
  EXPECT_LE(used.size(), 236u);
}

// The logo must not depend on the display depth: the same JPEG as in the squeeze test has to give
// the same layout and corner colours at 8 bits.
TEST_F(PlacingTest, OnA256ColourDisplayTheLogoComesOutTheSame) {
  UseDisplayColors(8);
  SetProfile(ConfigIni(), "Randomize", "startup", "true");
  CreateDirectoryA("C:\\PICS", nullptr);
  WriteFile("C:\\PICS\\WIDE.JPG", Jpeg(640, 480, [](int x, int y) { return Quadrant(x, y, 640, 480); }));
  SetItem(catStartupLogo, "C:\\PICS\\WIDE.JPG");
  auto logo = ReadFile("c:\\Logo.sys");
  CheckConvertedLogo(logo);
  ASSERT_EQ(logo.size(), 129078u);
  EXPECT_TRUE(Near(LogoPixel(logo, 10, 10), {255, 0, 0}));
  EXPECT_TRUE(Near(LogoPixel(logo, 309, 389), {255, 255, 255}));
}

// The attributes are cleared even though nothing is selected, so that step does not depend on the
// selection. The old content has to survive it.
TEST_F(PlacingTest, WallpaperWithoutSelectionStillClearsTheBits) {
  const std::string wall = WindowsDir() + "\\KVZWall.bmp";
  WriteFile(wall, {'o', 'l', 'd'});
  SetFileAttributesA(wall.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  SetItem(catWallpaper, "C:\\PICS\\NONE.BMP", -1);
  EXPECT_EQ(ReadFile(wall), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(GetFileAttributesA(wall.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), 0u);
}

TEST_F(PlacingTest, ScreenSaverIsCopiedAndNamedInSystemIni) {
  // The zero byte in the middle would cut the copy short if the content were handled as text.
  WriteFile("C:\\PICS\\STARS.SCR", {'s', 'c', 'r', 0, 1, 2});
  SetItem(catScreenSaver, "C:\\PICS\\STARS.SCR");
  EXPECT_EQ(ReadFile(WindowsDir() + "\\KVZscr.scr"), (std::vector<uint8_t>{'s', 'c', 'r', 0, 1, 2}));
  EXPECT_EQ(Profile(WindowsDir() + "\\system.ini", "boot", "SCRNSAVE.EXE"), WindowsDir() + "\\KVZscr.scr");
}

// The copy and the system.ini entry are independent: with the source gone, no file appears, yet
// the entry still names the target path.
TEST_F(PlacingTest, MissingScreenSaverStillWritesTheEntry) {
  SetItem(catScreenSaver, "C:\\PICS\\GONE.SCR");
  EXPECT_FALSE(Exists(WindowsDir() + "\\KVZscr.scr"));
  EXPECT_EQ(Profile(WindowsDir() + "\\system.ini", "boot", "SCRNSAVE.EXE"), WindowsDir() + "\\KVZscr.scr");
}

TEST_F(PlacingTest, ToolbarSkinIsCopiedAndRegistered) {
  WriteFile("C:\\PICS\\BAR.BMP", Bmp24(16, 8, [](int x, int) { return Rgb{uint8_t(x * 16), 0, 0}; }));
  SetItem(catIE5Skin, "C:\\PICS\\BAR.BMP");
  auto bmp = ReadFile(WindowsDir() + "\\KVZIE5.bmp");
  ASSERT_GT(bmp.size(), 54u);
  EXPECT_EQ(U32(bmp, 18), 16u);
  EXPECT_EQ(Registry(HKEY_CURRENT_USER, "\\software\\microsoft\\internet explorer\\toolbar", "BackBitmapIE5"),
            WindowsDir() + "\\KVZIE5.bmp");
  // Form1->Reg keeps its root key between uses, so the test pins down which root is left selected
  // after the skin has been registered.
  EXPECT_EQ(Form1->Reg->RootKey(), HKEY_CURRENT_USER);
}

TEST_F(PlacingTest, ThemesAndSoundsWriteNothing) {
  WriteFile("C:\\PICS\\BLUE.THEME", {'[', ']'});
  WriteFile("C:\\PICS\\DING.WAV", {'R', 'I', 'F', 'F'});
  // The program is started here and not by SetItem, so that the files written by the start-up are
  // already in the first listing.
  StartUp();
  started_ = true;
  // Files are noted as path and size and folders with size 0, so a file that is added, removed or
  // resized changes the set.
  auto listing = [this] {
    std::set<std::string> names;
    for (const auto &e : std::filesystem::recursive_directory_iterator(Host("C:\\")))
      if (e.path().filename() != "config.ini")  // the switches store their activation there
        names.insert(e.path().string() + ":" + std::to_string(e.is_regular_file() ? e.file_size() : 0));
    return names;
  };
  auto before = listing();
  SetItem(catTheme, "C:\\PICS\\BLUE.THEME");
  SetItem(catStartSound, "C:\\PICS\\DING.WAV");
  SetItem(catExitSound, "C:\\PICS\\DING.WAV");
  EXPECT_EQ(listing(), before);
}

}  // namespace
