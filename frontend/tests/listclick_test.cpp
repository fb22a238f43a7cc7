// Choosing an entry of the visible list: pictures and theme wallpapers previewed, screen savers
// previewed as real processes inside the panel, sound entries only chosen for the sound panel.
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/PLR.h"
#include "frontend/Unit6.h"
#include "pictures/builders.h"
#include "testing/machine_processes.h"
#include "support/tessivar_fixture.h"
#include "vcl/Testing.h"
#include "win/windows.h"

using namespace pictures;

namespace {

class ListClickTest : public TessivarFixture {
protected:
  void SetUp() override {
    TessivarFixture::SetUp();
    for (const char *folder : {"C:\\PICS", "C:\\THEMES", "C:\\THEMES\\SUB", "C:\\SOUNDS"})
      CreateDirectoryA(folder, nullptr);
    for (auto [name, width] : {std::pair{"C:\\PICS\\A.BMP", 11}, {"C:\\PICS\\B.BMP", 22}, {"C:\\PICS\\C.BMP", 33}})
      WriteFile(name, Bmp24(width, 7, [](int x, int y) { return Rgb{10, 20, 30}; }));
    WriteFile("C:\\THEMES\\SUB\\SKY.BMP", Bmp24(44, 9, [](int, int) { return Rgb{1, 2, 3}; }));
    SetProfile("C:\\THEMES\\Sky.theme", "Control Panel\\Desktop", "Wallpaper", "%ThemeDir%SUB\\SKY.BMP");
    for (const char *saver : {"C:\\SAVERS\\ONE.SCR", "C:\\SAVERS\\TWO.SCR"})
      machine_->InstallProgram(w9x::TestMachine::TestProgram(), saver);
    WriteText(ListsIni(), "[Startup]\r\nC:\\PICS\\A.BMP=Logo\r\nC:\\PICS\\B.BMP=Logo\r\nC:\\PICS\\C.BMP=Logo\r\n"
                          "[screensaver]\r\nC:\\SAVERS\\ONE.SCR=ScreenSaver\r\nC:\\SAVERS\\TWO.SCR=ScreenSaver\r\n"
                          "[Startsound]\r\nC:\\SOUNDS\\A.WAV=Sound\r\nC:\\SOUNDS\\B.WAV=Sound\r\n"
                          "C:\\SOUNDS\\C.MID=Sound\r\n[Themes]\r\nC:\\THEMES\\Sky.theme=PlusThemes\r\n");
    for (const char *key : {"startup", "screensaver", "start", "theme"})
      SetProfile(ConfigIni(), "Randomize", key, "true");
    StartUp();
  }

  int PreviewWidth() const { return Main->Image1->Picture()->Width(); }
  std::string PreviewCommand(const std::string &saver) const {
    return saver + " /p" + std::to_string(reinterpret_cast<std::uintptr_t>(Main->Screensaver->Handle()));
  }
};

TEST_F(ListClickTest, PictureEntriesArePreviewedAndBecomeTheViewersIndex) {
  VclTest::UserSelect(Main->MainList, 1);
  EXPECT_TRUE(Main->Image1->Visible());
  EXPECT_EQ(PreviewWidth(), 22);
  EXPECT_EQ(Form6->ViewIndex, 1);
  // Arrowing through the list previews each entry passed over.
  VclTest::UserKeySelect(Main->MainList, 2);
  EXPECT_EQ(PreviewWidth(), 33);
  EXPECT_EQ(Form6->ViewIndex, 2);
  VclTest::UserKeySelect(Main->MainList, 0);
  EXPECT_EQ(PreviewWidth(), 11);
  EXPECT_EQ(Form6->ViewIndex, 0);
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
}

TEST_F(ListClickTest, AClickWithoutAnEntryDoesNothing) {
  Main->MainList->SetItemIndex(-1);
  Form6->ViewIndex = 5;
  Main->MainListClick(Main->MainList);
  EXPECT_EQ(Form6->ViewIndex, 5);
  EXPECT_EQ(PreviewWidth(), 0);
  VclTest::UserClick(Main->SpeedButton10);
  Main->MainList->Items()->Clear();
  Main->MainListClick(Main->MainList);
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
}

TEST_F(ListClickTest, ThemeEntriesShowTheirWallpaper) {
  VclTest::UserClick(Main->SpeedButton10);
  VclTest::UserSelect(Main->MainList, 0);
  EXPECT_EQ(PreviewWidth(), 44);
}

TEST_F(ListClickTest, SoundEntriesAreOnlyChosenForTheSoundPanel) {
  VclTest::UserClick(Main->Speedbutton5);
  VclTest::UserSelect(Main->MainList, 1);
  EXPECT_EQ(Main->SoundIndex, 1);
  EXPECT_EQ(Main->SoundLast, 2);
  EXPECT_EQ(Main->MPEGPlayer1->Tag(), 2);
  // Nothing is played: neither player was started.
  EXPECT_FALSE(Main->soundtimer->Enabled());
  EXPECT_EQ(Main->SoundPosition->Caption(), "00:00");
}

TEST_F(ListClickTest, ASaverIsPreviewedOnceAndEndedForAnother) {
  VclTest::UserClick(Main->Speedbutton9);
  VclTest::UserSelect(Main->MainList, 0);
  auto one = w9x::test::Running("C:\\SAVERS\\ONE.SCR");
  ASSERT_EQ(one.size(), 1u);
  // The handle follows "/p" with no blank.
  EXPECT_EQ(w9x::test::CommandLine(one[0]), PreviewCommand("C:\\SAVERS\\ONE.SCR"));
  EXPECT_EQ(Main->PreviewSaver, "C:\\SAVERS\\ONE.SCR");

  // The same entry again: its preview goes on, no second one starts.
  VclTest::UserSelect(Main->MainList, 0);
  EXPECT_EQ(w9x::test::Running("C:\\SAVERS\\ONE.SCR"), one);

  VclTest::UserSelect(Main->MainList, 1);
  EXPECT_TRUE(w9x::test::Ends(one[0]));
  auto two = w9x::test::Running("C:\\SAVERS\\TWO.SCR");
  ASSERT_EQ(two.size(), 1u);
  EXPECT_EQ(w9x::test::CommandLine(two[0]), PreviewCommand("C:\\SAVERS\\TWO.SCR"));
  EXPECT_EQ(Main->PreviewSaver, "C:\\SAVERS\\TWO.SCR");
}

TEST_F(ListClickTest, ASaverThatCannotStartIsStillRemembered) {
  VclTest::UserClick(Main->Speedbutton9);
  Main->MainList->Items()->Add("C:\\SAVERS\\GONE.SCR");
  VclTest::UserSelect(Main->MainList, 2);
  EXPECT_EQ(Main->PreviewSaver, "C:\\SAVERS\\GONE.SCR");
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
}

TEST_F(ListClickTest, TheSaverPreviewKeepsRunningAcrossASwitch) {
  VclTest::UserClick(Main->Speedbutton9);
  VclTest::UserSelect(Main->MainList, 1);
  auto two = w9x::test::Running("C:\\SAVERS\\TWO.SCR");
  ASSERT_EQ(two.size(), 1u);
  VclTest::UserClick(Main->Speedbutton1);
  VclTest::UserClick(Main->Speedbutton9);
  EXPECT_EQ(w9x::test::Running("C:\\SAVERS\\TWO.SCR"), two);
  // Chosen again after the return: still the one preview.
  VclTest::UserSelect(Main->MainList, 1);
  EXPECT_EQ(w9x::test::Running("C:\\SAVERS\\TWO.SCR"), two);
}

}  // namespace
