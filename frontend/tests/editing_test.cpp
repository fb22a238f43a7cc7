// Editing the visible list: the Delete keys, "Delete From List", clearing, the inline editor,
// the browser's selection items and the unsaved-changes flag ("Save All" enabled).
#include <functional>
#include <string>
#include <vector>

#include "frontend/PLR.h"
#include "support/tessivar_fixture.h"
#include "vcl/Testing.h"
#include "win/windows.h"

namespace {

std::vector<std::string> Items(TStrings *s) {
  std::vector<std::string> items;
  for (int i = 0; i < s->Count(); ++i)
    items.push_back(s->Strings(i));
  return items;
}

const std::vector<std::string> Three = {"C:\\PICS\\A.BMP", "C:\\PICS\\B.BMP", "C:\\PICS\\C.BMP"};

class EditingTest : public TessivarFixture {
protected:
  // Starts with three start-up logos and one wait logo; the start-up list is current and activated.
  void SetUp() override {
    TessivarFixture::SetUp();
    WriteText(ListsIni(), "[Startup]\r\nC:\\PICS\\A.BMP=Logo\r\nC:\\PICS\\B.BMP=Logo\r\nC:\\PICS\\C.BMP=Logo\r\n"
                          "[Wait]\r\nC:\\PICS\\W.BMP=Logo\r\n");
    SetProfile(ConfigIni(), "Randomize", "startup", "true");
    SetProfile(ConfigIni(), "Randomize", "wait", "true");
    StartUp();
    ASSERT_EQ(Items(Main->MainList->Items()), Three);
  }

  bool Unsaved() const { return Main->SaveAll->Enabled(); }
  void OpenEditorOn(int index) {
    VclTest::UserSelect(Main->MainList, index);
    VclTest::UserChooseMenuItem(Main->SetFileDirectory);
  }
};

TEST_F(EditingTest, NothingIsUnsavedAfterStartUp) { EXPECT_FALSE(Unsaved()); }

TEST_F(EditingTest, DeleteKeysRemoveTheSelectedEntryOnly) {
  for (Word key : {Word(VK_DELETE), Word(VK_DECIMAL)}) {
    Main->MainList->Items()->Assign(Main->KVZlists1->Items());
    VclTest::UserSelect(Main->MainList, 1);
    VclTest::UserKey(Main->MainList, key);
    EXPECT_EQ(Items(Main->MainList->Items()), (std::vector<std::string>{Three[0], Three[2]})) << key;
    // The keys are not in the list of changes that ask to be saved.
    EXPECT_FALSE(Unsaved()) << key;
    // Nothing is selected afterwards, so pressing again deletes nothing more.
    EXPECT_EQ(Main->MainList->ItemIndex(), -1) << key;
    VclTest::UserKey(Main->MainList, key);
    EXPECT_EQ(Main->MainList->Items()->Count(), 2) << key;
  }
}

TEST_F(EditingTest, OtherKeysDeleteNothing) {
  VclTest::UserSelect(Main->MainList, 1);
  for (Word key : {Word(VK_BACK), Word('D'), Word(VK_INSERT), Word(VK_NUMPAD0 + 1), Word(VK_SUBTRACT)})
    VclTest::UserKey(Main->MainList, key);
  EXPECT_EQ(Items(Main->MainList->Items()), Three);
}

TEST_F(EditingTest, DeleteKeyWithoutSelectionDeletesNothing) {
  Main->MainList->SetItemIndex(-1);
  VclTest::UserKey(Main->MainList, VK_DELETE);
  EXPECT_EQ(Items(Main->MainList->Items()), Three);
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
}

TEST_F(EditingTest, InMultipleSelectionOnlyTheCurrentIndexGoes) {
  // A check leaves the list in multiple selection.
  Main->MainList->SetMultiSelect(true);
  VclTest::UserSelect(Main->MainList, 0);
  VclTest::UserSelect(Main->MainList, 2, {ssCtrl});
  ASSERT_EQ(Main->MainList->SelCount(), 2);
  VclTest::UserKey(Main->MainList, VK_DELETE);
  EXPECT_EQ(Items(Main->MainList->Items()), (std::vector<std::string>{Three[0], Three[1]}));
}

TEST_F(EditingTest, DeleteFromListRemovesTheSelectedEntryAndMarksTheListUnsaved) {
  VclTest::UserSelect(Main->MainList, 0);
  VclTest::UserChooseMenuItem(Main->DeleteFromList);
  EXPECT_EQ(Items(Main->MainList->Items()), (std::vector<std::string>{Three[1], Three[2]}));
  EXPECT_TRUE(Unsaved());
}

TEST_F(EditingTest, DeleteFromListWithoutSelectionStillMarksTheListUnsaved) {
  Main->MainList->SetItemIndex(-1);
  VclTest::UserChooseMenuItem(Main->DeleteFromList);
  EXPECT_EQ(Items(Main->MainList->Items()), Three);
  EXPECT_TRUE(Unsaved());
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
}

TEST_F(EditingTest, ClearingEmptiesOnlyTheVisibleList) {
  VclTest::UserClick(Main->clearAll);
  EXPECT_EQ(Main->MainList->Items()->Count(), 0);
  EXPECT_TRUE(Unsaved());
  // The store follows at the next switch; nothing is asked and nothing is written.
  EXPECT_EQ(Items(Main->KVZlists1->Items()), Three);
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
}

TEST_F(EditingTest, EditorFollowsTheEntryLetterByLetter) {
  OpenEditorOn(1);
  EXPECT_TRUE(Main->EditStuff->Visible());
  EXPECT_EQ(Main->EditStuff->Text(), Three[1]);
  EXPECT_EQ(Main->EditMode, "list");
  EXPECT_EQ(Main->EditIndex, 1);
  // Opening is not a change.
  EXPECT_FALSE(Unsaved());
  EXPECT_EQ(Items(Main->MainList->Items()), Three);

  VclTest::UserType(Main->EditStuff, "X");
  EXPECT_EQ(Main->MainList->Items()->Strings(1), Three[1] + "X");
  EXPECT_TRUE(Unsaved());
  VclTest::UserType(Main->EditStuff, "Y");
  EXPECT_EQ(Items(Main->MainList->Items()), (std::vector<std::string>{Three[0], Three[1] + "XY", Three[2]}));
  Main->EditStuff->SetText("D:\\OTHER.BMP");
  EXPECT_EQ(Items(Main->MainList->Items()), (std::vector<std::string>{Three[0], "D:\\OTHER.BMP", Three[2]}));
}

TEST_F(EditingTest, ReopeningOnAnotherEntryRewritesNothing) {
  OpenEditorOn(0);
  Main->EditStuffExit(Main->EditStuff);
  EXPECT_FALSE(Main->EditStuff->Visible());
  // The editor still holds the first entry's text; filling it with the third's is no edit.
  OpenEditorOn(2);
  EXPECT_EQ(Main->EditStuff->Text(), Three[2]);
  EXPECT_EQ(Main->EditIndex, 2);
  EXPECT_EQ(Items(Main->MainList->Items()), Three);
  EXPECT_FALSE(Unsaved());
}

TEST_F(EditingTest, EditorWithoutSelectionStaysClosed) {
  Main->MainList->SetItemIndex(-1);
  VclTest::UserChooseMenuItem(Main->SetFileDirectory);
  EXPECT_FALSE(Main->EditStuff->Visible());
  EXPECT_EQ(Main->EditMode, "");
}

TEST_F(EditingTest, CategorySwitchClosesTheEditor) {
  OpenEditorOn(2);
  VclTest::UserClick(Main->Speedbutton2);
  EXPECT_FALSE(Main->EditStuff->Visible());
  // Text reaching the editor now lands in no list, and the shorter wait list raises nothing.
  Main->EditStuff->SetText("C:\\TYPED.BMP");
  EXPECT_EQ(Items(Main->MainList->Items()), (std::vector<std::string>{"C:\\PICS\\W.BMP"}));
  EXPECT_FALSE(Unsaved());
  VclTest::UserClick(Main->Speedbutton1);
  EXPECT_EQ(Items(Main->MainList->Items()), Three);
  // Opened again it is bound to the entry chosen now.
  OpenEditorOn(0);
  EXPECT_EQ(Main->EditIndex, 0);
  VclTest::UserType(Main->EditStuff, "Z");
  EXPECT_EQ(Items(Main->MainList->Items()), (std::vector<std::string>{Three[0] + "Z", Three[1], Three[2]}));
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
}

TEST_F(EditingTest, DeletingWhileEditingClosesTheEditor) {
  OpenEditorOn(2);
  VclTest::UserSelect(Main->MainList, 0);
  VclTest::UserChooseMenuItem(Main->DeleteFromList);
  EXPECT_FALSE(Main->EditStuff->Visible());
  // The edited entry moved up to index 1; nothing is written over it or its neighbour.
  Main->EditStuff->SetText("C:\\TYPED.BMP");
  EXPECT_EQ(Items(Main->MainList->Items()), (std::vector<std::string>{Three[1], Three[2]}));
}

TEST_F(EditingTest, ClearingWhileEditingClosesTheEditor) {
  OpenEditorOn(0);
  VclTest::UserChooseMenuItem(Main->ClearAllItems);
  EXPECT_FALSE(Main->EditStuff->Visible());
  Main->EditStuff->SetText("C:\\TYPED.BMP");
  EXPECT_EQ(Main->MainList->Items()->Count(), 0);
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
}

// What each action does to the unsaved-changes flag, from a fresh start.
struct FlagCase {
  const char *name;
  std::function<void()> action;
  bool unsaved;
};

void PrintTo(const FlagCase &c, std::ostream *os) { *os << c.name; }

class FlagTest : public EditingTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(FlagTest, SaveAllLightsUpAsTheActionSays) {
  GetParam().action();
  EXPECT_EQ(Unsaved(), GetParam().unsaved) << GetParam().name;
}

const FlagCase FlagCases[] = {
    {"ClearAllButton", [] { VclTest::UserClick(Main->clearAll); }, true},
    {"ClearAllItems", [] { VclTest::UserChooseMenuItem(Main->ClearAllItems); }, true},
    {"ClearAllOnEmptyList",
     [] {
       Main->MainList->Items()->Clear();
       VclTest::UserClick(Main->clearAll);
     },
     true},
    {"DeleteFromList",
     [] {
       VclTest::UserSelect(Main->MainList, 2);
       VclTest::UserChooseMenuItem(Main->DeleteFromList);
     },
     true},
    {"DeleteFromListNothingSelected",
     [] {
       Main->MainList->SetItemIndex(-1);
       VclTest::UserChooseMenuItem(Main->DeleteFromList);
     },
     true},
    {"TypingInTheEditor",
     [] {
       VclTest::UserSelect(Main->MainList, 0);
       VclTest::UserChooseMenuItem(Main->SetFileDirectory);
       VclTest::UserType(Main->EditStuff, "q");
     },
     true},
    {"OpeningTheEditor",
     [] {
       VclTest::UserSelect(Main->MainList, 0);
       VclTest::UserChooseMenuItem(Main->SetFileDirectory);
     },
     false},
    {"DeleteKey",
     [] {
       VclTest::UserSelect(Main->MainList, 0);
       VclTest::UserKey(Main->MainList, VK_DELETE);
     },
     false},
    {"DecimalKey",
     [] {
       VclTest::UserSelect(Main->MainList, 0);
       VclTest::UserKey(Main->MainList, VK_DECIMAL);
     },
     false},
    {"CategorySwitches",
     [] {
       VclTest::UserClick(Main->Speedbutton2);
       VclTest::UserClick(Main->Speedbutton5);
       VclTest::UserClick(Main->Speedbutton1);
     },
     false},
    {"ActivationAndSchedule",
     [] {
       VclTest::UserClick(Main->mainActivated);
       VclTest::UserClick(Main->mainActivated);
       VclTest::UserChoose(Main->MainComboBox, 2);
     },
     false},
    {"BrowserSelection",
     [] {
       VclTest::UserChooseMenuItem(Main->JOVMenuItem2);
       VclTest::UserChooseMenuItem(Main->JOVMenuItem4);
     },
     false},
};

INSTANTIATE_TEST_SUITE_P(Actions, FlagTest, ::testing::ValuesIn(FlagCases),
                         [](const auto &info) { return std::string(info.param.name); });

class BrowserSelectionTest : public TessivarFixture {
protected:
  void SetUp() override {
    TessivarFixture::SetUp();
    SetProfile(ConfigIni(), "Randomize", "startup", "true");
    CreateDirectoryA("C:\\PICS", nullptr);
    for (const char *name : {"C:\\PICS\\A.BMP", "C:\\PICS\\B.JPG", "C:\\PICS\\C.GIF", "C:\\PICS\\D.BMP"})
      WriteText(name, "x");
    WriteText("C:\\PICS\\NOTES.TXT", "not listed");
    StartUp();
    Main->FileListBox1->SetDirectory("C:\\PICS");
    ASSERT_EQ(Main->FileListBox1->Items()->Count(), 4);
  }
  std::vector<bool> Selection() const {
    std::vector<bool> s;
    for (int i = 0; i < Main->FileListBox1->Items()->Count(); ++i)
      s.push_back(Main->FileListBox1->Selected(i));
    return s;
  }
};

TEST_F(BrowserSelectionTest, SelectDeselectAndInvert) {
  VclTest::UserChooseMenuItem(Main->JOVMenuItem2);
  EXPECT_EQ(Selection(), (std::vector<bool>{true, true, true, true}));
  VclTest::UserChooseMenuItem(Main->JOVMenuItem3);
  EXPECT_EQ(Selection(), (std::vector<bool>{false, false, false, false}));
  VclTest::UserSelect(Main->FileListBox1, 1);
  VclTest::UserSelect(Main->FileListBox1, 3, {ssCtrl});
  VclTest::UserChooseMenuItem(Main->JOVMenuItem4);
  EXPECT_EQ(Selection(), (std::vector<bool>{true, false, true, false}));
  VclTest::UserChooseMenuItem(Main->JOVMenuItem4);
  EXPECT_EQ(Selection(), (std::vector<bool>{false, true, false, true}));
}

TEST_F(BrowserSelectionTest, TheSpareMenuSharesTheHandlers) {
  Main->Select1->Click();
  EXPECT_EQ(Selection(), (std::vector<bool>{true, true, true, true}));
  Main->InvertSelection1->Click();
  EXPECT_EQ(Selection(), (std::vector<bool>{false, false, false, false}));
  Main->InvertSelection1->Click();
  Main->DeSelect1->Click();
  EXPECT_EQ(Selection(), (std::vector<bool>{false, false, false, false}));
}

}  // namespace
