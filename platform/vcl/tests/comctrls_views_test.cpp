// Tree view nodes and selection, the list view's rows and sub-items, the progress bar.
#include <gtest/gtest.h>

#include "support/forms_fixture.h"
#include "vcl/ComCtrls.h"

namespace {

using ComCtrlsTest = FormsTest;

// Drives the tree view, the list view and the progress bar as calling code does and reads the
// results back. Each test puts its control on a form owned by Application, or inside that form's
// window. Selection comes from code through SetSelected or from VclTest acting as the user; both
// end in OnChange, and OnChanging can refuse the user's choice first. Tree and list positions
// count from 0, and an index past the end raises EListError.
TEST_F(ComCtrlsTest, TreeNodesInOrder) {
  TForm *f = new TForm(Application);
  TTreeView *tv = new TTreeView(f);
  tv->SetParent(f);
  TTreeNodes *n = tv->Items();
  TTreeNode *general = n->Add(nullptr, "General");
  n->AddChild(general, "Skins");
  n->AddChild(general, "Colors");
  // Add makes a sibling of the node it is given, so this one stands at level 0 after the whole
  // branch of general: General 0, Skins 1, Colors 2, Auto Run 3.
  TTreeNode *autoRun = n->Add(general, "Auto Run");
  int marker = 7;
  TTreeNode *info = n->AddChildObject(autoRun, "Info", &marker);
  ASSERT_EQ(n->Count(), 5);
  std::vector<std::string> texts;
  for (int i = 0; i < n->Count(); ++i) texts.push_back(n->Item(i)->Text());
  EXPECT_EQ(texts, (std::vector<std::string>{"General", "Skins", "Colors", "Auto Run", "Info"}));
  EXPECT_EQ(info->Data(), &marker);
  EXPECT_EQ(info->Level(), 1);
  EXPECT_EQ(info->Parent(), autoRun);
  EXPECT_EQ(general->Count(), 2);
  EXPECT_EQ(general->GetNextSibling(), autoRun);
  EXPECT_EQ(autoRun->AbsoluteIndex(), 3);
  EXPECT_THROW(n->Item(5), EListError);
  tv->FullExpand();
  EXPECT_TRUE(general->Expanded());
}

TEST_F(ComCtrlsTest, TreeSelectionRunsOnChangeFromCodeAndUser) {
  TForm *f = new TForm(Application);
  TTreeView *tv = new TTreeView(f);
  tv->SetParent(f);
  TTreeNode *a = tv->Items()->Add(nullptr, "General");
  TTreeNode *b = tv->Items()->Add(nullptr, "Info");
  std::vector<std::string> changes;
  int clicks = 0;
  // The node is null once the selection has gone, recorded here as "-".
  tv->OnChange = [&](TObject *, TTreeNode *node) { changes.push_back(node ? node->Text() : "-"); };
  tv->OnClick = [&](TObject *) { ++clicks; };
  tv->SetSelected(a);
  EXPECT_TRUE(a->Selected());
  VclTest::UserSelectNode(tv, b);
  EXPECT_EQ(tv->Selected(), b);
  EXPECT_EQ(clicks, 1);
  // A refused choice leaves b selected and adds nothing to changes.
  tv->OnChanging = [&](TObject *, TTreeNode *, bool &allow) { allow = false; };
  VclTest::UserSelectNode(tv, a);
  EXPECT_EQ(tv->Selected(), b);
  tv->OnChanging = nullptr;
  // Deleting the selected node clears the selection and reports it, which gives the last entry,
  // "-".
  b->Delete();
  EXPECT_EQ(tv->Selected(), nullptr);
  EXPECT_EQ(changes, (std::vector<std::string>{"General", "Info", "-"}));
  tv->Items()->Clear();
  EXPECT_EQ(tv->Items()->Count(), 0);
}

TEST_F(ComCtrlsTest, ListViewRowsWithSubItemsMadeInsideAForeignWindow) {
  TForm *f = new TForm(Application);
  HWND parent = f->Handle();
  // CreateParented gets a window handle and no owner, so the unique_ptr frees the list view.
  std::unique_ptr<TListView> lv(TWinControl::CreateParented<TListView>(parent));
  EXPECT_EQ(lv->ParentWindow(), parent);
  EXPECT_FALSE(lv->Showing());
  lv->SetViewStyle(vsReport);
  lv->Columns()->Add()->SetCaption("Name");
  TListItem *row = lv->Items()->Add();
  row->SetCaption("Disabled : Master Peak");
  for (const char *s : {"", "", "0", "1", "-1", "2"}) row->SubItems()->Add(s);
  // Replaces the first empty string instead of inserting, so "-1" stays at index 4.
  row->SubItems()->SetStrings(0, "12");
  ASSERT_EQ(lv->Items()->Count(), 1);
  EXPECT_EQ(lv->Items()->Item(0)->SubItems()->Strings(0), "12");
  EXPECT_EQ(lv->Items()->Item(0)->SubItems()->Strings(4), "-1");
  EXPECT_EQ(row->Index(), 0);
  lv->Items()->Add()->SetCaption("second");
  // The second row moves up from index 1 to 0, which leaves index 1 out of range.
  lv->Items()->Delete(0);
  EXPECT_EQ(lv->Items()->Item(0)->Caption(), "second");
  EXPECT_THROW(lv->Items()->Item(1), EListError);
}

TEST_F(ComCtrlsTest, ProgressBarClampsItsPosition) {
  TForm *f = new TForm(Application);
  TProgressBar *p = new TProgressBar(f);
  p->SetParent(f);
  p->SetMax(10);
  p->SetPosition(12);
  EXPECT_EQ(p->Position(), 10);
  p->SetPosition(-3);
  EXPECT_EQ(p->Position(), 0);
  // Starts from the clamped 0, so two steps of 4 give 8, still under the maximum of 10.
  p->SetStep(4);
  p->StepIt();
  p->StepIt();
  EXPECT_EQ(p->Position(), 8);
}

}  // namespace
