// Standard controls: check boxes and radio groups set from code, list and combo boxes that
// report only what the user did, edits, labels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QWidget>

#include "support/forms_fixture.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/qt/Controls.h"
#include "vcl/qt/StdCtrls.h"

namespace {

using StdCtrlsTest = FormsTest;

// For a check box, SetChecked runs OnClick as a user's click would, but only on a real change.
// Code that sets the box while filling a form therefore has to expect its handler to run.
TEST_F(StdCtrlsTest, CheckBoxSetFromCodeClicksOnlyWhenTheStateChanges) {
  TForm *f = new TForm(Application);
  TCheckBox *c = new TCheckBox(f);
  c->SetParent(f);
  int clicks = 0;
  c->OnClick = [&](TObject *) { ++clicks; };
  c->SetChecked(true);
  EXPECT_EQ(clicks, 1);
  c->SetChecked(true);
  EXPECT_EQ(clicks, 1);
  c->SetChecked(false);
  EXPECT_EQ(clicks, 2);
  c->Click();  // from code: the handler only, the state stays
  EXPECT_EQ(clicks, 3);
  EXPECT_FALSE(c->Checked());
}

TEST_F(StdCtrlsTest, UserClickTogglesTheCheckBox) {
  TForm *f = new TForm(Application);
  TCheckBox *c = new TCheckBox(f);
  c->SetParent(f);
  // The bounds are fixed so that the click point (6, 8) used below lies inside the control.
  c->SetBounds(0, 0, 100, 17);
  std::vector<bool> states;
  // The handler records Checked() at the time it runs, which proves that the new state is in place
  // before OnClick.
  c->OnClick = [&](TObject *) { states.push_back(c->Checked()); };
  VclTest::UserClick(c, 6, 8);
  VclTest::UserClick(c, 6, 8);
  EXPECT_EQ(states, (std::vector<bool>{true, false}));
  c->SetAllowGrayed(true);
  // The two clicks left the box unchecked. With the third state allowed, the step from unchecked
  // goes to grayed and not to checked.
  c->Toggle();
  EXPECT_EQ(c->State(), cbGrayed);
}

// Grouping goes by Parent and not by owner: all three buttons are owned by the form, but c sits in
// the group box. The string collects one letter for each OnClick, so it shows both which handlers
// ran and in which order.
TEST_F(StdCtrlsTest, RadioButtonsWithTheSameParentFormAGroup) {
  TForm *f = new TForm(Application);
  TRadioButton *a = new TRadioButton(f);
  a->SetParent(f);
  TRadioButton *b = new TRadioButton(f);
  b->SetParent(f);
  TGroupBox *g = new TGroupBox(f);
  g->SetParent(f);
  TRadioButton *c = new TRadioButton(f);
  c->SetParent(g);
  std::string clicks;
  a->OnClick = [&](TObject *) { clicks += "a"; };
  b->OnClick = [&](TObject *) { clicks += "b"; };
  c->OnClick = [&](TObject *) { clicks += "c"; };
  a->SetChecked(true);
  c->SetChecked(true);
  EXPECT_TRUE(a->Checked());
  EXPECT_TRUE(c->Checked());
  // Checking b also unchecks a, yet a's handler stays silent: the string grows from "ac" to "acb"
  // only.
  b->SetChecked(true);
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(c->Checked());  // another parent, another group
  b->SetChecked(false);       // unchecking runs nothing
  EXPECT_EQ(clicks, "acb");
  // The first click moves the check from b to a and adds one "a"; the second finds a already
  // checked and adds nothing.
  VclTest::UserClick(a, 5, 8);
  VclTest::UserClick(a, 5, 8);  // already checked: no second click
  EXPECT_EQ(clicks, "acba");
  EXPECT_TRUE(a->Checked());
}

// Unlike a check box, a list box keeps quiet when code changes it: OnClick reports the user's
// selection by mouse or keyboard only.
TEST_F(StdCtrlsTest, ListBoxClicksOnlyForTheUsersSelection) {
  TForm *f = new TForm(Application);
  TListBox *lb = new TListBox(f);
  lb->SetParent(f);
  for (const char *s : {"one", "two", "three"}) lb->Items()->Add(s);
  int clicks = 0;
  lb->OnClick = [&](TObject *) { ++clicks; };
  lb->SetItemIndex(1);
  EXPECT_EQ(lb->ItemIndex(), 1);
  EXPECT_EQ(clicks, 0);
  VclTest::UserSelect(lb, 2);
  EXPECT_EQ(lb->ItemIndex(), 2);
  EXPECT_EQ(clicks, 1);
  VclTest::UserSelect(lb, 2);  // a click on the selected entry reports too
  EXPECT_EQ(clicks, 2);
  VclTest::UserKeySelect(lb, 0);
  EXPECT_EQ(lb->ItemIndex(), 0);
  EXPECT_EQ(clicks, 3);
  // Entry 0 is the selected one, so its removal and the Clear after it both end a selection or
  // empty the list, and neither may count as a click.
  lb->Items()->Delete(0);
  lb->Clear();
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(lb->ItemIndex(), -1);
}

TEST_F(StdCtrlsTest, ListBoxDoubleClickAndKeyDown) {
  TForm *f = new TForm(Application);
  TListBox *lb = new TListBox(f);
  lb->SetParent(f);
  lb->Items()->Add("a");
  int dbl = 0;
  Word last = 0;
  lb->OnDblClick = [&](TObject *) { ++dbl; };
  lb->OnKeyDown = [&](TObject *, Word &k, TShiftState) { last = k; };
  VclTest::UserDblClickItem(lb, 0);
  VclTest::UserKey(lb, VK_DELETE);
  EXPECT_EQ(dbl, 1);
  EXPECT_EQ(last, VK_DELETE);
}

// The list box tracks the selected entry, not a fixed row number. In single selection, removing
// that entry gives -1 and does not pass the selection to a neighbour.
TEST_F(StdCtrlsTest, DeletingTheSelectedEntryLeavesNoSelection) {
  TForm *f = new TForm(Application);
  TListBox *lb = new TListBox(f);
  lb->SetParent(f);
  int clicks = 0;
  lb->OnClick = [&](TObject *) { ++clicks; };
  for (const char *s : {"a", "b", "c", "d"}) lb->Items()->Add(s);
  // Selects "b". After its deletion the list is a, c, d.
  lb->SetItemIndex(1);
  lb->Items()->Delete(1);
  EXPECT_EQ(lb->ItemIndex(), -1);
  // Another entry's deletion keeps the selection on its entry, which moves up.
  lb->SetItemIndex(2);
  // The selection was on "d" at index 2. Removing "a" leaves c, d, so the same entry is now at
  // index 1.
  lb->Items()->Delete(0);
  EXPECT_EQ(lb->ItemIndex(), 1);
  EXPECT_EQ(lb->Items()->Strings(1), "d");
  EXPECT_EQ(clicks, 0);
  // In multiple selection the caret stays where it was.
  lb->SetMultiSelect(true);
  lb->SetItemIndex(0);
  // Index 0 held "c" and now holds "d": with multiple selection the index stays although its entry
  // has gone, where single selection gave -1.
  lb->Items()->Delete(0);
  EXPECT_EQ(lb->ItemIndex(), 0);
}

TEST_F(StdCtrlsTest, KeypadKeysArriveAsTheKeypadsVirtualKeys) {
  TForm *f = new TForm(Application);
  TListBox *lb = new TListBox(f);
  lb->SetParent(f);
  std::vector<Word> keys;
  lb->OnKeyDown = [&](TObject *, Word &k, TShiftState) { keys.push_back(k); };
  // Sends the Qt event directly to the widget, because the keypad modifier has to be chosen for
  // each press.
  auto press = [&](int qtKey, Qt::KeyboardModifiers mods, const char *text) {
    QKeyEvent down(QEvent::KeyPress, qtKey, mods, text);
    QApplication::sendEvent(vcl::qt::WidgetOf(lb), &down);
  };
  press(Qt::Key_Period, Qt::KeypadModifier, ".");
  press(Qt::Key_Comma, Qt::KeypadModifier, ",");  // the decimal key of a comma layout
  press(Qt::Key_7, Qt::KeypadModifier, "7");
  press(Qt::Key_7, Qt::NoModifier, "7");
  press(Qt::Key_Delete, Qt::KeypadModifier, "");  // the keypad with Num Lock off
  press(Qt::Key_Period, Qt::NoModifier, ".");     // the main keyboard's full stop has no key code here
  // Six presses give five codes, as the last one does not reach OnKeyDown. The same digit yields
  // VK_NUMPAD0 + 7 from the keypad and the character code of 7 from the main row, so handlers can
  // tell them apart.
  EXPECT_EQ(keys, (std::vector<Word>{VK_DECIMAL, VK_DECIMAL, Word(VK_NUMPAD0 + 7), Word('7'), VK_DELETE}));
  keys.clear();
  // The test helper's keys must come through the same translation unchanged, keypad codes
  // included.
  VclTest::UserKey(lb, VK_DECIMAL);
  VclTest::UserKey(lb, VK_NUMPAD0 + 3);
  EXPECT_EQ(keys, (std::vector<Word>{VK_DECIMAL, Word(VK_NUMPAD0 + 3)}));
}

TEST_F(StdCtrlsTest, ListBoxMultiSelectExtended) {
  TForm *f = new TForm(Application);
  TListBox *lb = new TListBox(f);
  lb->SetParent(f);
  for (int i = 0; i < 6; ++i) lb->Items()->Add("item" + std::to_string(i));
  EXPECT_EQ(lb->SelCount(), -1);  // single selection
  // Sets the single selection that the switch to multiple selection has to turn into a mere focus:
  // index 2 stays, but no entry counts as selected.
  lb->SetItemIndex(2);
  lb->SetMultiSelect(true);
  EXPECT_EQ(lb->ItemIndex(), 2);  // the focused entry stays
  EXPECT_EQ(lb->SelCount(), 0);
  lb->SetSelected(4, true);
  lb->SetSelected(5, true);
  EXPECT_EQ(lb->SelCount(), 2);
  EXPECT_TRUE(lb->Selected(4));
  EXPECT_EQ(lb->ItemIndex(), 2);  // selecting from code leaves the focus
  lb->SetSelected(4, false);
  EXPECT_FALSE(lb->Selected(4));

  // Entry 5 is still selected from code. The plain click drops it and selects 1 alone, then the
  // shift click extends from 1 to 3. That makes 1, 2 and 3, so a count of 3 also proves that 5 is
  // gone.
  VclTest::UserSelect(lb, 1);
  VclTest::UserSelect(lb, 3, TShiftState{ssShift});
  EXPECT_EQ(lb->SelCount(), 3);
  // The control click removes only entry 2 from the selection, but the focus moves there all the
  // same. ItemIndex can thus name an entry that is not selected.
  VclTest::UserSelect(lb, 2, TShiftState{ssCtrl});
  EXPECT_FALSE(lb->Selected(2));
  EXPECT_EQ(lb->ItemIndex(), 2);

  lb->SetMultiSelect(false);
  // SelCount is -1 in single selection, so a caller must not take it for a number of entries.
  EXPECT_EQ(lb->SelCount(), -1);
}

TEST_F(StdCtrlsTest, ListBoxItemsRaiseTheLibrarysIndexError) {
  TForm *f = new TForm(Application);
  TListBox *lb = new TListBox(f);
  lb->SetParent(f);
  lb->Items()->Add("x");
  // With one entry only index 0 is valid. The bad ones are just below, just past the end, and well
  // beyond it.
  for (int bad : {-1, 1, 5}) {
    try {
      (void)lb->Items()->Strings(bad);
      FAIL() << bad;
    } catch (const EListError &e) {
      EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(bad) + ")");
    }
  }
  // Selected and Delete check their index too, rather than ignoring a bad one.
  EXPECT_THROW(lb->Selected(3), EListError);
  EXPECT_THROW(lb->Items()->Delete(2), EListError);
}

TEST_F(StdCtrlsTest, ListBoxSortedObjectsAndIndexOf) {
  TForm *f = new TForm(Application);
  TListBox *lb = new TListBox(f);
  lb->SetParent(f);
  // Sorting is on before the first Add, so each entry is placed as it arrives.
  lb->SetSorted(true);
  TObject marker;
  lb->Items()->Add("pear");
  lb->Items()->AddObject("Apple", &marker);
  lb->Items()->Add("banana");
  EXPECT_EQ(lb->Items()->Text(), "Apple\r\nbanana\r\npear\r\n");
  // Apple was added second but sorts to the front, and its object has to move with it.
  EXPECT_EQ(lb->Items()->Objects(0), &marker);
  // The search ignores case: PEAR finds "pear" at index 2.
  EXPECT_EQ(lb->Items()->IndexOf("PEAR"), 2);
  lb->Items()->SetStrings(1, "cherry");
  EXPECT_EQ(lb->Items()->Strings(1), "cherry");
  TStringList copy;
  copy.Assign(lb->Items());
  EXPECT_EQ(copy.Count(), 3);
}

TEST_F(StdCtrlsTest, ComboBoxChangesOnlyForTheUser) {
  TForm *f = new TForm(Application);
  TComboBox *cb = new TComboBox(f);
  cb->SetParent(f);
  for (const char *s : {"Boot ", "Day", "Week", "Month"}) cb->Items()->Add(s);
  cb->SetText("Boot ");
  std::string events;
  cb->OnChange = [&](TObject *) { events += "change(" + cb->Text() + ") "; };
  cb->OnClick = [&](TObject *) { events += "click "; };
  // Neither the index nor the text set from code may raise an event, so the string must still be
  // empty afterwards.
  cb->SetItemIndex(2);
  cb->SetText("Month");
  EXPECT_EQ(events, "");
  EXPECT_EQ(cb->Text(), "Month");
  VclTest::UserChoose(cb, 1);
  // The order matters to handlers: OnClick comes first, then OnChange, and by then Text() already
  // gives the chosen entry.
  EXPECT_EQ(events, "click change(Day) ");
  EXPECT_EQ(cb->ItemIndex(), 1);
  events.clear();
  // The typed letter is added to "Day". Typing raises OnChange alone, without a click.
  VclTest::UserType(cb, "s");
  EXPECT_EQ(events, "change(Days) ");
}

TEST_F(StdCtrlsTest, DropDownListTakesOnlyItsEntries) {
  TForm *f = new TForm(Application);
  TComboBox *cb = new TComboBox(f);
  cb->SetParent(f);
  cb->SetStyle(csDropDownList);
  cb->Items()->Add("Speakers");
  cb->Items()->Add("Line In");
  // In this style the text can only pick an entry. The match ignores case, and Text() then gives
  // the entry's own spelling.
  cb->SetText("line in");
  EXPECT_EQ(cb->ItemIndex(), 1);
  EXPECT_EQ(cb->Text(), "Line In");
  cb->SetItemIndex(-1);
  EXPECT_EQ(cb->Text(), "");
}

TEST_F(StdCtrlsTest, EditChangesOnEveryChangeOfText) {
  TForm *f = new TForm(Application);
  TEdit *e = new TEdit(f);
  e->SetParent(f);
  int changes = 0, exits = 0;
  // An edit reports changes made from code as well, which a combo box does not.
  e->OnChange = [&](TObject *) { ++changes; };
  e->OnExit = [&](TObject *) { ++exits; };
  e->SetText("c:\\windows");
  EXPECT_EQ(changes, 1);
  e->SetText("c:\\windows");  // the same text: nothing changed
  EXPECT_EQ(changes, 1);
  // Two characters are typed and each one counts, so the total goes from 1 to 3.
  VclTest::UserType(e, "\\x");
  EXPECT_EQ(e->Text(), "c:\\windows\\x");
  EXPECT_EQ(changes, 3);
  EXPECT_TRUE(e->Modified());
  e->SetMaxLength(4);
  // The limit of 4 also cuts text set from code: eight letters become "abcd".
  e->SetText("abcdefgh");
  EXPECT_EQ(e->Text(), "abcd");
  e->SetReadOnly(true);
  VclTest::UserType(e, "z");
  EXPECT_EQ(e->Text(), "abcd");
  e->SelectAll();
  EXPECT_EQ(e->SelText(), "abcd");
  // Calls the exit step directly, so OnExit is tested without moving the focus.
  e->DoExit();
  EXPECT_EQ(exits, 1);
}

TEST_F(StdCtrlsTest, LabelAutoSizeFollowsTheCaption) {
  TForm *f = new TForm(Application);
  TLabel *l = new TLabel(f);
  l->SetParent(f);
  l->SetCaption("&Activated Startup Logos List");
  // Kept for comparison. The exact width depends on the font, so the checks use only loose bounds
  // and the order of the two widths.
  int w = l->Width();
  EXPECT_GT(w, 50);
  EXPECT_GT(l->Height(), 5);
  l->SetCaption("A");
  EXPECT_LT(l->Width(), w);
  // Automatic sizing must be off before the width is set; otherwise the long caption below would
  // set the width again.
  l->SetAutoSize(false);
  l->SetWidth(97);
  l->SetWordWrap(true);
  l->SetCaption("Animation will work only if the system is on 8bit(256) color");
  EXPECT_EQ(l->Width(), 97);
  int clicks = 0;
  l->OnClick = [&](TObject *) { ++clicks; };
  VclTest::UserClick(l);
  EXPECT_EQ(clicks, 1);
}

}  // namespace

namespace {

TEST_F(StdCtrlsTest, AListBoxHoldsItsEntriesWithoutAnObjectPerEntry) {
  TForm *f = new TForm(Application);
  TListBox *lb = new TListBox(f);
  lb->SetParent(f);
  // The window is shown and its events are handled first, so objects the view makes for itself are
  // already in the count taken as the baseline.
  f->Show();
  QApplication::processEvents();
  auto objectsBelow = [&] { return vcl::qt::ListViewOf(lb)->findChildren<QObject *>().size(); };
  auto before = objectsBelow();
  lb->Items()->BeginUpdate();
  for (int i = 0; i < 20000; ++i) lb->Items()->Add("C:\\ITEMS\\ITEM" + std::to_string(i) + ".BMP");
  lb->Items()->EndUpdate();
  QApplication::processEvents();
  // The 20000 entries must add no QObject below the view, which is what keeps a long list cheap.
  EXPECT_EQ(objectsBelow(), before);
  EXPECT_EQ(lb->Items()->Count(), 20000);
  EXPECT_EQ(lb->Items()->Strings(12345), "C:\\ITEMS\\ITEM12345.BMP");
  lb->SetItemIndex(19999);
  EXPECT_EQ(lb->ItemIndex(), 19999);
  // Removing the first entry moves the selected last one up by one, from 19999 to 19998.
  lb->Items()->Delete(0);
  EXPECT_EQ(lb->ItemIndex(), 19998);
  lb->Clear();
  EXPECT_EQ(lb->ItemIndex(), -1);
  EXPECT_EQ(objectsBelow(), before);
}

TEST_F(StdCtrlsTest, EntriesKeepTextObjectAndIndentWhileOthersComeAndGo) {
  TForm *f = new TForm(Application);
  TListBox *lb = new TListBox(f);
  lb->SetParent(f);
  TObject marker;
  TStrings *items = lb->Items();
  // The marker goes to entries 0, 1000, 2000, 3000 and 4000. The indent below joins it on entry
  // 2000, so one entry carries text, object and indent together.
  for (int i = 0; i < 5000; ++i) items->AddObject("entry " + std::to_string(i), i % 1000 == 0 ? &marker : nullptr);
  lb->SetItemIndent(2000, 3);
  // Most entries go, and one is changed again and again.
  for (int i = 4999; i >= 0; --i)
    if (i % 10) items->Delete(i);
  // Only multiples of 10 are left, so index 7 holds what was entry 70. The deletions ran from the
  // end so that the indices still to be visited stayed valid.
  for (int n = 0; n < 3000; ++n) items->SetStrings(7, "changed " + std::to_string(n));
  ASSERT_EQ(items->Count(), 500);
  // The rows are also read through the view's model, so what is shown is compared with what the
  // list holds.
  QAbstractItemModel *shown = vcl::qt::ListViewOf(lb)->model();
  for (int i = 0; i < 500; ++i) {
    SCOPED_TRACE(i);
    const std::string expected = i == 7 ? "changed 2999" : "entry " + std::to_string(i * 10);
    EXPECT_EQ(items->Strings(i), expected);
    EXPECT_EQ(shown->index(i, 0).data().toString().toStdString(), expected);
    // Entry 1000 now sits at index 100, so the marker appears at every hundredth index, and the
    // indent of entry 2000 at index 200.
    EXPECT_EQ(items->Objects(i), i % 100 == 0 ? &marker : nullptr);
    EXPECT_EQ(lb->ItemIndent(i), i == 200 ? 3 : 0);
  }
  EXPECT_EQ(items->IndexOf("ENTRY 4990"), 499);
  // Turning sorting on reorders the entries already there. They compare as text, so "entry 990"
  // comes last, after "entry 4990".
  lb->SetSorted(true);
  EXPECT_EQ(items->Strings(0), "changed 2999");
  EXPECT_EQ(items->Strings(499), "entry 990");
}

TEST_F(StdCtrlsTest, ASortedListBoxPlacesEachNewEntryAfterItsEquals) {
  TForm *f = new TForm(Application);
  TListBox *lb = new TListBox(f);
  lb->SetParent(f);
  lb->SetSorted(true);
  TObject first, second;
  struct Case {
    const char *text;
    TObject *object;
    int index;  // where it goes
  };
  // The order of the cases matters, since each index depends on the entries before it. With b, m,
  // z in place, "M" equals "m" and goes behind it at 2, and the next "m" goes behind both at 3.
  const Case cases[] = {
      {"m", nullptr, 0}, {"b", nullptr, 0}, {"z", nullptr, 2}, {"M", &first, 2},
      {"m", &second, 3}, {"a", nullptr, 0}, {"", nullptr, 0}, {"zz", nullptr, 7},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(lb->Items()->AddObject(c.text, c.object), c.index);
  }
  EXPECT_EQ(lb->Items()->Text(), "\r\na\r\nb\r\nm\r\nM\r\nm\r\nz\r\nzz\r\n");
  // The object went in at index 2 and ends at 4, because two later entries were placed in front of
  // it.
  EXPECT_EQ(lb->Items()->Objects(4), &first);
  EXPECT_EQ(lb->Items()->Objects(5), &second);
}

}  // namespace
