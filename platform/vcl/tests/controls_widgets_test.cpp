// Widgets are made when first needed: a window that is not shown costs none, and the controls
// answer the same before and after theirs is made.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/forms_fixture.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/TabNotBk.h"
#include "vcl/qt/Controls.h"
#include "vcl/qt/Graphics.h"
#include "vcl/qt/StdCtrls.h"

namespace {

using WidgetsTest = FormsTest;
using vcl::qt::MadeWidgetOf;
using vcl::qt::WidgetOf;

// Makes a control with the parent's form as owner, or the parent itself when it is in no form, so
// the caller never has to free it. The bounds are relative to the parent.
template <class T> T *Put(TWinControl *parent, int l, int t, int w, int h) {
  auto *c = new T(parent->GetParentForm() ? static_cast<TComponent *>(parent->GetParentForm()) : parent);
  c->SetParent(parent);
  c->SetBounds(l, t, w, h);
  return c;
}

TEST_F(WidgetsTest, AWindowThatIsNotShownMakesNoWidgetsAndShowsEverythingOnceShown) {
  TForm *f = new TForm(Application);
  TPanel *panel = Put<TPanel>(f, 4, 4, 200, 150);
  TButton *button = Put<TButton>(panel, 4, 4, 75, 25);
  button->SetCaption("&Go");
  button->SetHint("press it");
  button->SetShowHint(true);
  TCheckBox *check = Put<TCheckBox>(panel, 4, 40, 97, 17);
  check->SetCaption("Tick");
  // The state is set from code on a control that has no widget, so the control has to keep it and
  // hand it over when the widget is made.
  check->SetChecked(true);
  check->SetEnabled(false);
  TEdit *edit = Put<TEdit>(f, 210, 4, 121, 21);
  edit->SetText("typed");
  TListBox *list = Put<TListBox>(f, 210, 30, 121, 97);
  for (const char *s : {"a", "b", "c"}) list->Items()->Add(s);
  list->SetItemIndex(1);
  TComboBox *combo = Put<TComboBox>(f, 210, 130, 145, 21);
  combo->SetStyle(csDropDownList);
  for (const char *s : {"one", "two"}) combo->Items()->Add(s);
  combo->SetItemIndex(1);
  TGroupBox *group = Put<TGroupBox>(f, 4, 160, 185, 105);
  group->SetCaption("Group");
  TTreeView *tree = Put<TTreeView>(f, 210, 160, 121, 97);
  TTreeNode *root = tree->Items()->Add(nullptr, "root");
  TTreeNode *leaf = tree->Items()->AddChild(root, "leaf");
  tree->FullExpand();
  tree->SetSelected(leaf);

  // MadeWidgetOf reports a widget without making one. WidgetOf would create it and spoil this
  // check.
  for (TControl *c : std::vector<TControl *>{panel, button, check, edit, list, combo, group, tree})
    EXPECT_EQ(MadeWidgetOf(c), nullptr) << c->ClassName();
  // These answers have to come from the controls' own state, as there is no widget to ask yet.
  EXPECT_EQ(edit->Text(), "typed");
  EXPECT_TRUE(root->Expanded());

  f->Show();
  // ASSERT and not EXPECT, because the lines below use these pointers.
  for (TControl *c : std::vector<TControl *>{panel, button, check, edit, list, combo, group, tree})
    ASSERT_NE(MadeWidgetOf(c), nullptr) << c->ClassName();
  auto *b = static_cast<QPushButton *>(MadeWidgetOf(button));
  EXPECT_EQ(b->text().toStdString(), "&Go");
  EXPECT_EQ(b->toolTip().toStdString(), "press it");
  // The widgets are nested as the controls are, which is why the geometry below is relative to the
  // panel and not to the form.
  EXPECT_EQ(b->parentWidget(), MadeWidgetOf(panel));
  EXPECT_EQ(b->geometry(), QRect(4, 4, 75, 25));
  auto *c = static_cast<QCheckBox *>(MadeWidgetOf(check));
  EXPECT_EQ(c->checkState(), Qt::Checked);
  EXPECT_FALSE(c->isEnabled());
  EXPECT_EQ(static_cast<QLineEdit *>(MadeWidgetOf(edit))->text().toStdString(), "typed");
  QListView *view = vcl::qt::ListViewOf(list);
  EXPECT_EQ(view->model()->rowCount(), 3);
  EXPECT_TRUE(view->selectionModel()->isSelected(view->model()->index(1, 0)));
  QComboBox *box = vcl::qt::ComboOf(combo);
  EXPECT_EQ(box->count(), 2);
  EXPECT_EQ(box->currentText().toStdString(), "two");
  EXPECT_EQ(static_cast<QGroupBox *>(MadeWidgetOf(group))->title().toStdString(), "Group");
  auto *t = static_cast<QTreeWidget *>(MadeWidgetOf(tree));
  // The test has to stop on a wrong count, since the next line reads item 0.
  ASSERT_EQ(t->topLevelItemCount(), 1);
  EXPECT_TRUE(t->topLevelItem(0)->isExpanded());
  EXPECT_EQ(t->currentItem()->text(0).toStdString(), "leaf");
  // Making the tree's items selects and expands them, and the control's own selection must come
  // through that unchanged.
  EXPECT_EQ(tree->Selected(), leaf);

  // A control put into a shown window gets its widget at once.
  TButton *late = Put<TButton>(panel, 4, 70, 75, 25);
  ASSERT_NE(MadeWidgetOf(late), nullptr);
  EXPECT_EQ(MadeWidgetOf(late)->parentWidget(), MadeWidgetOf(panel));
}

TEST_F(WidgetsTest, AskingForAControlsWidgetMakesItWithItsParentsAndItsOwnControls) {
  TForm *f = new TForm(Application);
  TPanel *outer = Put<TPanel>(f, 0, 0, 200, 200);
  TPanel *inner = Put<TPanel>(outer, 10, 10, 100, 100);
  TButton *inside = Put<TButton>(inner, 1, 1, 20, 20);
  TButton *beside = Put<TButton>(outer, 120, 10, 20, 20);
  // Asking for the inner panel works both ways: up, because its widget needs a parent widget, and
  // down to the button it contains. The button beside it, in the outer panel, is on neither path
  // and stays without one.
  QWidget *w = WidgetOf(inner);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->parentWidget(), MadeWidgetOf(outer));
  EXPECT_NE(MadeWidgetOf(inside), nullptr);
  EXPECT_EQ(MadeWidgetOf(beside), nullptr);
}

// A step done to two boxes alike.
template <class T> using Step = std::pair<const char *, std::function<void(T *)>>;

// The same steps on a box that has no widget and on one whose widget is made give the same
// answers after each step.
template <class T>
void ExpectSameAnswers(TForm *f, const std::function<void(T *)> &setUp, const std::vector<Step<T>> &steps,
                       const std::function<std::string(T *)> &answers) {
  // The two controls are alike in form and bounds, so a difference in their answers can come only
  // from the widget.
  T *lazy = Put<T>(f, 0, 0, 150, 100);
  T *made = Put<T>(f, 0, 0, 150, 100);
  setUp(lazy);
  setUp(made);
  // This makes widgets for one control and its form. The other control is its sibling and gets
  // none, which the comparison depends on; the form must not be shown either, as that would make
  // both.
  ASSERT_NE(WidgetOf(made), nullptr);
  // The steps add up: each one works on the state left by those before it.
  for (const auto &[name, step] : steps) {
    step(lazy);
    step(made);
    // A step must not make the widget. If reading the answers makes it, the check after the
    // following step reports it.
    EXPECT_EQ(MadeWidgetOf(lazy), nullptr) << name;
    EXPECT_EQ(answers(lazy), answers(made)) << name;
  }
  // Last, the widget is made from the state gathered by all the steps, and the answers must
  // survive that.
  ASSERT_NE(WidgetOf(lazy), nullptr);
  EXPECT_EQ(answers(lazy), answers(made)) << "after the widget is made";
}

// Every entry is followed by a comma, so empty entries and the number of entries show in the
// string too.
std::string ComboAnswers(TComboBox *c) {
  std::string s = c->Text() + "|" + std::to_string(c->ItemIndex()) + "|";
  for (int i = 0; i < c->Items()->Count(); ++i) s += c->Items()->Strings(i) + ",";
  return s;
}

const std::vector<Step<TComboBox>> &ComboSteps() {
  // The indexes fit this order only. After b,d,f with "d" chosen, inserting "a" moves "d" to 2,
  // where it is renamed; deleting entry 0 brings it back to 1, where it is deleted. That leaves
  // b,f, so index 7 is well past the end later on. The last step switches to the opposite style,
  // so the two runs cover the change in both directions. The list is built once and shared, which
  // works because no step captures anything.
  static const std::vector<Step<TComboBox>> steps = {
      {"add three", [](TComboBox *c) { for (const char *s : {"b", "d", "f"}) c->Items()->Add(s); }},
      {"choose one", [](TComboBox *c) { c->SetItemIndex(1); }},
      {"insert before it", [](TComboBox *c) { c->Items()->Insert(0, "a"); }},
      {"rename it", [](TComboBox *c) { c->Items()->SetStrings(2, "dd"); }},
      {"delete one before", [](TComboBox *c) { c->Items()->Delete(0); }},
      {"delete the chosen", [](TComboBox *c) { c->Items()->Delete(1); }},
      {"set the text", [](TComboBox *c) { c->SetText("b"); }},
      {"delete the last", [](TComboBox *c) { c->Items()->Delete(c->Items()->Count() - 1); }},
      {"choose none", [](TComboBox *c) { c->SetItemIndex(-1); }},
      {"choose past the end", [](TComboBox *c) { c->SetItemIndex(7); }},
      {"sorted adds", [](TComboBox *c) { c->SetSorted(true); for (const char *s : {"z", "c"}) c->Items()->Add(s); }},
      {"choose again", [](TComboBox *c) { c->SetItemIndex(0); }},
      {"clear", [](TComboBox *c) { c->Items()->Clear(); }},
      {"add after clearing", [](TComboBox *c) { c->Items()->Add("x"); }},
      {"delete the only one", [](TComboBox *c) { c->SetItemIndex(0); c->Items()->Delete(0); }},
      {"other style", [](TComboBox *c) { c->Items()->Add("y"); c->SetItemIndex(0); c->SetStyle(c->Style() == csDropDown ? csDropDownList : csDropDown); }},
  };
  return steps;
}

TEST_F(WidgetsTest, AComboBoxAnswersTheSameWithAndWithoutItsWidget) {
  TForm *f = new TForm(Application);
  // Both rounds use the same form, whose widget exists after the first. Since it is not shown, the
  // second round's untouched box still starts without a widget.
  for (TComboBoxStyle style : {csDropDown, csDropDownList}) {
    SCOPED_TRACE(style == csDropDown ? "edit field" : "list only");
    ExpectSameAnswers<TComboBox>(f, [style](TComboBox *c) { c->SetStyle(style); }, ComboSteps(), ComboAnswers);
  }
}

// A star marks a selected entry. ItemIndex and SelCount are written as well, because with multiple
// selection they are separate answers.
std::string ListAnswers(TListBox *l) {
  std::string s = std::to_string(l->ItemIndex()) + "|" + std::to_string(l->SelCount()) + "|";
  for (int i = 0; i < l->Items()->Count(); ++i) s += l->Items()->Strings(i) + (l->Selected(i) ? "*," : ",");
  return s;
}

TEST_F(WidgetsTest, AListBoxAnswersTheSameWithAndWithoutItsWidget) {
  TForm *f = new TForm(Application);
  // From c,a,b,d with "b" chosen at 2, deleting entry 0 moves it to 1, where the next step deletes
  // it and leaves a,d. Both are then selected, and after "e" is added the shift click at 2 extends
  // a selection in code, through the same entry point a user's click would take, without needing a
  // widget.
  const std::vector<Step<TListBox>> steps = {
      {"add", [](TListBox *l) { for (const char *s : {"c", "a", "b", "d"}) l->Items()->Add(s); }},
      {"choose", [](TListBox *l) { l->SetItemIndex(2); }},
      {"delete before it", [](TListBox *l) { l->Items()->Delete(0); }},
      {"delete the chosen", [](TListBox *l) { l->Items()->Delete(1); }},
      {"select from code", [](TListBox *l) { l->SetSelected(0, true); }},
      {"unselect from code", [](TListBox *l) { l->SetSelected(0, false); }},
      {"multiple", [](TListBox *l) { l->SetMultiSelect(true); l->SetSelected(0, true); l->SetSelected(1, true); }},
      {"user's shift click", [](TListBox *l) { l->Items()->Add("e"); l->UserSelect(2, {ssShift}); }},
      {"single again", [](TListBox *l) { l->SetMultiSelect(false); }},
      {"sorted", [](TListBox *l) { l->SetSorted(true); l->Items()->Add("aa"); }},
      {"clear", [](TListBox *l) { l->Items()->Clear(); }},
  };
  ExpectSameAnswers<TListBox>(f, [](TListBox *) {}, steps, ListAnswers);
}

// A form that hides the tab row above its top (SetBounds(x, -TabHeight(), ...)) asks while it
// is built, before any font is loaded; the row made later is that tall and holds its text.
TEST_F(WidgetsTest, ANotebooksTabHeightIsTheSameBeforeAndAfterItsWidgetAndHoldsItsText) {
  // Height follows the Windows rule: a negative value is the character height, a positive one the
  // height of the whole cell including the space above the letters.
  struct Case {
    const char *font;
    int height;
  };
  const Case cases[] = {{"MS Sans Serif", -11}, {"MS Sans Serif", -8},    {"Arial", -20},
                        {"Times New Roman", -13}, {"Courier New", -16}, {"MS Sans Serif", 16}};
  // Holds the last height for MS Sans Serif with a negative size. The -11 row must come before the
  // -8 row, as the check expects every further one to be lower; the row with 16 is left out.
  int previous = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.font) + " " + std::to_string(c.height));
    TForm *f = new TForm(Application);
    auto *book = Put<TTabbedNotebook>(f, 4, 4, 192, 264);
    book->Font()->SetName(c.font);
    book->Font()->SetHeight(c.height);
    book->Pages()->Add("General");
    book->Pages()->Add("Skins");
    ASSERT_EQ(MadeWidgetOf(book), nullptr);
    // Read while there is no tab row to measure, so the height has to be worked out from the font
    // alone and is compared with the real row below.
    int before = book->TabHeight();
    if (c.font == std::string("MS Sans Serif") && c.height < 0) {
      if (previous) {
        EXPECT_LT(before, previous) << "a smaller font makes a lower row";
      }
      previous = before;
    }
    ASSERT_NE(WidgetOf(book), nullptr);
    EXPECT_EQ(book->TabHeight(), before);
    auto *row = WidgetOf(book)->findChild<QTabBar *>();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->height(), before);
    EXPECT_EQ(row->tabRect(0).height(), before);
    // QFontInfo describes the font really used, after any replacement of a missing one, so the
    // comparison holds on a machine without these fonts.
    EXPECT_EQ(QFontInfo(row->font()).pixelSize(), QFontInfo(vcl::qt::ToQFont(*book->Font())).pixelSize())
        << "the row shows the notebook's font";
    // The 4 pixels are the room asked for around the text in addition to the font's own height.
    EXPECT_LE(QFontMetrics(row->font()).height() + 4, before) << "the text and its margins fit in the row";
    // Freeing the form takes the notebook and its widgets along before the next font is tried.
    delete f;
  }
}

TEST_F(WidgetsTest, AnEditAnswersAndTellsItsChangesTheSameWithAndWithoutItsWidget) {
  TForm *f = new TForm(Application);
  // Counted per edit, so the two boxes cannot hide each other's missing or extra events.
  std::map<TEdit *, int> changes;
  // No fixed number of events is expected, only that both boxes agree. "abcdef" and "abcxyz" begin
  // with the same three letters, so under a limit of 3 the second leaves the text as it was, a
  // case where one box could report a change and the other not.
  const std::vector<Step<TEdit>> steps = {
      {"text", [](TEdit *e) { e->SetText("hello"); }},
      {"same text", [](TEdit *e) { e->SetText("hello"); }},
      {"longest", [](TEdit *e) { e->SetMaxLength(3); e->SetText("abcdef"); }},
      {"cut to the same", [](TEdit *e) { e->SetText("abcxyz"); }},
      {"clear", [](TEdit *e) { e->Clear(); }},
      {"read only", [](TEdit *e) { e->SetReadOnly(true); e->SetText("ro"); }},
  };
  // The handler is set before either widget is made, so events raised while a widget is being made
  // would be counted too.
  ExpectSameAnswers<TEdit>(
      f, [&](TEdit *e) { e->OnChange = [&changes, e](TObject *) { ++changes[e]; }; }, steps,
      [&](TEdit *e) {
        // The selection is part of the answer because setting text can also move the caret, and a
        // box without a widget has to keep track of that itself.
        return e->Text() + "|" + std::to_string(changes[e]) + "|" + std::to_string(e->SelStart()) + "|" +
               std::to_string(e->SelLength());
      });
}

// Reading the size is what makes an undrawn label measure itself, so calling this is not neutral:
// it ends any delay.
std::string Bounds(TControl *c) {
  return std::to_string(c->Left()) + "," + std::to_string(c->Top()) + "," + std::to_string(c->Width()) + "," +
         std::to_string(c->Height());
}

// A label that is not drawn yet is measured when its size is first read; the size is the
// one it would have had, measured at each change.
TEST_F(WidgetsTest, AnAutoSizedLabelIsMeasuredWhenNeededToTheSizeItWouldHaveHad) {
  TForm *f = new TForm(Application);
  // Several steps change a setting between two captions because the result depends on the order. A
  // right-justified label grows to the left, so going from "abc" to "abcdefgh" moves Left;
  // measuring once at the end, when it is left-justified again, would miss that move.
  const std::vector<Step<TLabel>> steps = {
      {"caption", [](TLabel *l) { l->SetCaption("Activated Startup Logos List"); }},
      {"wrapped after a caption", [](TLabel *l) { l->SetCaption("first words here"); l->SetWordWrap(true); l->SetCaption("second"); l->SetWordWrap(false); }},
      {"side changed between captions", [](TLabel *l) { l->SetCaption("abc"); l->SetAlignment(taRightJustify); l->SetCaption("abcdefgh"); l->SetAlignment(taLeftJustify); }},
      {"bold", [](TLabel *l) { l->Font()->SetStyle({fsBold}); }},
      {"right side", [](TLabel *l) { l->SetAlignment(taRightJustify); l->SetCaption("x"); }},
      {"moved", [](TLabel *l) { l->SetLeft(40); l->SetCaption("longer caption"); }},
      {"fixed size", [](TLabel *l) { l->SetCaption("kept"); l->SetAutoSize(false); l->SetCaption("not measured"); }},
      {"wrapping", [](TLabel *l) { l->SetAutoSize(true); l->SetWordWrap(true); l->SetWidth(50); l->SetCaption("a few words to wrap"); }},
      {"given bounds", [](TLabel *l) { l->SetCaption("other"); l->SetBounds(1, 2, 3, 4); }},
  };
  // Here the bounds are read after every step, so at most one step's changes are waiting to be
  // measured.
  ExpectSameAnswers<TLabel>(f, [](TLabel *) {}, steps, Bounds);
  // Unread until the end, after any number of the steps.
  for (size_t n = 1; n <= steps.size(); ++n) {
    // A new pair for each length, since reading the bounds settles the waiting measurements. With
    // n = 3 the first three steps run unread and are then measured together.
    TLabel *lazy = Put<TLabel>(f, 0, 0, 150, 100);
    TLabel *made = Put<TLabel>(f, 0, 0, 150, 100);
    ASSERT_NE(WidgetOf(made), nullptr);
    for (size_t i = 0; i < n; ++i) {
      steps[i].second(lazy);
      steps[i].second(made);
    }
    // This is the first read of the untouched label. The other one has had its widget from the
    // start, and its size is the one to match.
    EXPECT_EQ(Bounds(lazy), Bounds(made)) << "after " << steps[n - 1].first;
  }
}

}  // namespace
