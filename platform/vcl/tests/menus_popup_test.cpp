// Pop-up menu items: captions with accelerators and dividers, clicks, owner drawing.
#include <gtest/gtest.h>

#include "support/forms_fixture.h"
#include "vcl/Menus.h"

namespace {

using MenusTest = FormsTest;

TEST_F(MenusTest, ItemsInOrderAndClicks) {
  TForm *f = new TForm(Application);
  TPopupMenu *m = new TPopupMenu(f);
  std::string clicked;
  for (const char *cap : {"Add Selected Files", "Select All Files", "-", "Delete Selected File"}) {
    TMenuItem *i = new TMenuItem(f);
    i->SetCaption(cap);
    // The item pointer is captured by value, because the loop variable is gone by the time the
    // handler runs.
    i->OnClick = [&clicked, i](TObject *) { clicked = i->Caption(); };
    m->Items()->Add(i);
  }
  ASSERT_EQ(m->Items()->Count(), 4);
  // A caption of "-" makes a divider, which still counts as an item and takes index 2.
  EXPECT_TRUE(m->Items()->Items(2)->IsLine());
  EXPECT_EQ(m->Items()->Items(3)->GetParentMenu(), m);
  VclTest::UserChooseMenuItem(m->Items()->Items(1));
  EXPECT_EQ(clicked, "Select All Files");
  m->Items()->Items(0)->SetEnabled(false);
  clicked.clear();
  // Click on a disabled item does not reach OnClick, so the cleared string stays empty.
  m->Items()->Items(0)->Click();
  EXPECT_EQ(clicked, "");
  EXPECT_THROW(m->Items()->Items(9), EMenuError);
  m->Popup(10, 20);
  EXPECT_EQ(m->PopupPoint(), Point(10, 20));
}

TEST_F(MenusTest, FreeingAnItemTakesItOutOfItsMenu) {
  TForm *f = new TForm(Application);
  TPopupMenu *m = new TPopupMenu(f);
  TMenuItem *a = new TMenuItem(f);
  TMenuItem *b = new TMenuItem(f);
  m->Items()->Add(a);
  m->Items()->Add(b);
  delete a;
  ASSERT_EQ(m->Items()->Count(), 1);
  // Deleting the first item closes the gap, so b moves from index 1 to 0.
  EXPECT_EQ(m->Items()->Items(0), b);
  // An item that is already in a menu cannot be inserted a second time.
  EXPECT_THROW(m->Items()->Add(b), EMenuError);
}

TEST(MenuHotkeys, AcceleratorsAndStrippedCaptions) {
  EXPECT_EQ(GetHotkey("&Uninstall"), 'U');
  EXPECT_EQ(GetHotkey("E&xit"), 'X');
  // A doubled ampersand stands for a literal one and marks no hotkey, hence 0.
  EXPECT_EQ(GetHotkey("Save && Quit"), 0);
  EXPECT_EQ(StripHotkey("&Ok"), "Ok");
  EXPECT_EQ(StripHotkey("A && B"), "A & B");
}

class DrawnMenu : public TPopupMenu {
 public:
  using TPopupMenu::TPopupMenu;
  void MeasureItem(TMenuItem *, TCanvas *, int &w, int &h) override {
    w = 100;
    h = 20;
  }
};

TEST_F(MenusTest, OwnerDrawnMenusMeasureTheirItems) {
  TForm *f = new TForm(Application);
  DrawnMenu *m = new DrawnMenu(f);
  m->SetOwnerDraw(true);
  for (int i = 0; i < 3; ++i) m->Items()->Add(new TMenuItem(f));
  m->Items()->Items(1)->SetVisible(false);
  // Hidden items add no height: two visible items of 20 each give 40.
  EXPECT_EQ(m->MenuHeight(), 40);
}

}  // namespace
