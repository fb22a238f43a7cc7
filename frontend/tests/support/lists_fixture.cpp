/*
 * Prepares activated lists and a folder of sample files for tests, and gives them plain vectors to
 * compare list boxes and profile sections with. SetUp only writes settings and files and makes no
 * windows, so a test has to call StartUp before Show, which works through the main form.
 */
#include "support/lists_fixture.h"

#include <cstring>

#include "testing/sounds.h"
#include "frontend/PLR.h"
#include "pictures/builders.h"
#include "vcl/Testing.h"
#include "win/windows.h"

using namespace pictures;

namespace {
constexpr auto M = MediaPath;
}

void ListsFixture::SetUp() {
  // The base goes first: it makes the machine that the writes below land on and removes
  // config.ini, which would undo the activations if it ran later.
  TessivarFixture::SetUp();
  // Every list activated, so its Save button shows.
  for (const TCategoryInfo &info : CategoryTable())
    SetProfile(ConfigIni(), "Randomize", info.RandomizeKey, "true");
  CreateDirectoryA("C:\\MEDIA", nullptr);
  auto bmp = Bmp24(4, 4, [](int x, int y) { return Quadrant(x, y, 4, 4); });
  WriteFile(M("good.bmp"), bmp);
  WriteFile(M("logo.sys"), bmp);
  WriteFile(M("pic.dib"), bmp);
  WriteFile(M("photo.jpg"), Jpeg(8, 8, [](int x, int y) { return Quadrant(x, y, 8, 8); }));
  WriteText(M("broken.bmp"), "not a picture");
  WriteText(M("saver.scr"), "MZ");
  WriteText(M("blue.theme"), "[Control Panel\\Desktop]\r\nWallpaper=C:\\MEDIA\\good.bmp\r\n");
  WriteText(M("ding.wav"), w9x::test::MakeWave(8000, 1, 50));
  WriteText(M("Chime.Wav"), w9x::test::MakeWave(8000, 1, 50));
  WriteText(M("broken.wav"), "RIFF junk");
  WriteText(M("song.mp3"), "ID3 not a song");
  WriteText(M("tune.ogg"), "OggS");
}

void ListsFixture::Show(TCategory category, const std::vector<std::string> &entries) {
  // The click comes before the list is filled, because switching categories replaces what the main
  // list shows.
  VclTest::UserClick(Main->CategoryButton(category));
  Main->MainList->Items()->Clear();
  for (const auto &e : entries)
    Main->MainList->Items()->Add(e);
}

std::vector<std::string> Items(TListBox *list) {
  std::vector<std::string> items;
  for (int i = 0; i < list->Items()->Count(); ++i)
    items.push_back(list->Items()->Strings(i));
  return items;
}

std::vector<int> Highlighted(TListBox *list) {
  std::vector<int> selected;
  for (int i = 0; i < list->Items()->Count(); ++i)
    if (list->Selected(i))
      selected.push_back(i);
  return selected;
}

std::vector<std::string> Keys(const std::string &file, const std::string &section) {
  std::vector<char> buffer(1 << 16);
  // A null key name asks for all key names of the section, each ended by a zero and the last
  // followed by an extra zero. So "a\0b\0\0" gives {a, b}, and a missing section leaves an empty
  // first string and gives no keys.
  GetPrivateProfileStringA(section.c_str(), nullptr, "", buffer.data(), static_cast<DWORD>(buffer.size()),
                           file.c_str());
  std::vector<std::string> keys;
  for (const char *p = buffer.data(); *p; p += std::strlen(p) + 1)
    keys.emplace_back(p);
  return keys;
}
