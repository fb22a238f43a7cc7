// The list's and the browser's pop-up menus: side-bar colour and per-category captions.
#include "frontend/PLR.h"
#include "support/tessivar_fixture.h"
#include "vcl/System.h"
#include "vcl/Testing.h"

namespace {

// The random source outlives a single test. Resetting it in TearDown keeps the fixed draws of the
// colour test from reaching later tests, even when an expectation fails.
class PopupTest : public TessivarFixture {
protected:
  void TearDown() override {
    SetRandomSource({});
    TessivarFixture::TearDown();
  }
};

TEST_F(PopupTest, CaptionsFollowTheCurrentCategory) {
  WriteText(ListsIni(), "[Startup]\r\nC:\\A.BMP=Logo\r\n");
  SetProfile(ConfigIni(), "Randomize", "startup", "true");
  StartUp();
  // This is the caption as designed, before any menu has opened. The text for a category appears
  // only once OnPopup has run, so the loop clicks the category first and opens the menu after
  // that.
  EXPECT_EQ(Main->SetItemAs->Caption(), "Set Item As");
  for (const TCategoryInfo &info : CategoryTable()) {
    VclTest::UserClick(Main->CategoryButton(info.Category));
    Main->Listpopup->OnPopup(Main->Listpopup);
    EXPECT_EQ(Main->SetItemAs->Caption(), info.SetItemCaption);
    EXPECT_EQ(Main->VieworPlayFile->Caption(), info.ViewCaption);
    EXPECT_TRUE(Main->SetItemAs->Enabled());
    EXPECT_TRUE(Main->SetItemAs->Visible());
  }
  // These two items keep one caption through all the category changes above.
  EXPECT_EQ(Main->DeleteFromList->Caption(), "Delete From List");
  EXPECT_EQ(Main->SetFileDirectory->Caption(), "Set File Directory");
}

TEST_F(PopupTest, RightClickOnTheListOpensItsMenu) {
  SetProfile(ConfigIni(), "Randomize", "startup", "true");
  SetProfile(ConfigIni(), "Randomize", CategoryInfo(catExitSound).RandomizeKey, "true");
  StartUp();
  VclTest::UserClick(Main->Speedbutton6);
  VclTest::UserRightClick(Main->MainList);
  EXPECT_EQ(Main->SetItemAs->Caption(), "Set Item As Exit Sound");
  EXPECT_EQ(Main->VieworPlayFile->Caption(), "Play Item");
}

// A deactivated list is disabled: a right click on it opens no menu, so nothing can be put
// in place from it.
TEST_F(PopupTest, RightClickOnADeactivatedListOpensNothing) {
  WriteText(ListsIni(), "[Startup]\r\nC:\\A.BMP=Logo\r\n");
  SetProfile(ConfigIni(), "Randomize", "startup", "false");
  StartUp();
  ASSERT_FALSE(Main->MainList->Enabled());
  bool opened = false;
  auto previous = Main->Listpopup->OnPopup;
  Main->Listpopup->OnPopup = [&](TObject *s) {
    opened = true;
    previous(s);
  };
  VclTest::UserSelect(Main->MainList, 0);
  VclTest::UserRightClick(Main->MainList);
  EXPECT_FALSE(opened);
  EXPECT_EQ(Main->SetItemAs->Caption(), "Set Item As");
}

TEST_F(PopupTest, BarColourIsOneOfFourByTheDraw) {
  StartUp();
  // TColor holds blue in the high byte and red in the low one, so the four are red, blue, green
  // and yellow: 16711680 is 0xFF0000, blue.
  const TColor expected[4] = {255, 16711680, 32768, 65535};
  for (int r = 0; r < 4; ++r) {
    // Only a draw out of four gets r; any other range gets 0. Each menu draws for itself when it
    // opens, and with the source fixed both must arrive at the same colour.
    SetRandomSource([r](int range) { return range == 4 ? r : 0; });
    Main->Listpopup->OnPopup(Main->Listpopup);
    EXPECT_EQ(Main->Listpopup->BarColor(), expected[r]);
    Main->FilePopup->OnPopup(Main->FilePopup);
    EXPECT_EQ(Main->FilePopup->BarColor(), expected[r]);
  }
}

TEST_F(PopupTest, MenusCarryTheirItemsInOrder) {
  // The forms are created but not activated and no menu is opened, so these are the designed
  // captions. "View or Play File" is the text that a category later replaces, and "-" is a
  // separator line.
  CreateForms();
  std::vector<std::string> list, files;
  for (int i = 0; i < Main->Listpopup->Items()->Count(); ++i)
    list.push_back(Main->Listpopup->Items()->Items(i)->Caption());
  for (int i = 0; i < Main->FilePopup->Items()->Count(); ++i)
    files.push_back(Main->FilePopup->Items()->Items(i)->Caption());
  EXPECT_EQ(list, (std::vector<std::string>{"Set Item As", "Delete From List", "View or Play File",
                                            "Set File Directory", "-", "Clear All Items", "Check Items",
                                            "Save Items"}));
  EXPECT_EQ(files, (std::vector<std::string>{"Add Selected Files", "Select All Files", "Deselect All Files",
                                             "Invert Selection", "-", "Delete Selected File", "Open Directory"}));
}

}  // namespace
