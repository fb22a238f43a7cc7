// Controls: stored flags, alignment, clicks from code and from the user, mouse events,
// pop-up menus on right clicks, fonts handed down, window handles.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QStyle>
#include <QToolTip>
#include <QWidget>
#include <set>

#include "support/forms_fixture.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/qt/Controls.h"

namespace {

using ControlsTest = FormsTest;

TEST_F(ControlsTest, VisibleIsTheControlsOwnFlag) {
  // The form is owned by Application and the controls by the form, so the test deletes none of
  // them. Owner decides who frees a control, Parent decides where it appears.
  TForm *f = new TForm(Application);
  TPanel *p = new TPanel(f);
  p->SetParent(f);
  TButton *b = new TButton(f);
  b->SetParent(p);
  p->SetVisible(false);
  // Visible gives back the button's own flag, whereas Showing also takes the parents into account,
  // so hiding the panel changes just the second.
  EXPECT_TRUE(b->Visible());
  EXPECT_FALSE(b->Showing());
  b->SetVisible(false);
  // Showing the panel again must not turn on a button that was hidden by itself.
  p->SetVisible(true);
  EXPECT_FALSE(b->Visible());
  b->SetEnabled(false);
  EXPECT_FALSE(b->Enabled());
  EXPECT_TRUE(p->Enabled());
}

TEST_F(ControlsTest, ClickFromCodeRunsTheHandlerOnlyAndUserClicksToo) {
  TForm *f = new TForm(Application);
  TButton *b = new TButton(f);
  b->SetParent(f);
  int clicks = 0, downs = 0;
  b->OnClick = [&](TObject *s) {
    EXPECT_EQ(s, b);
    ++clicks;
  };
  b->OnMouseDown = [&](TObject *, TMouseButton, TShiftState, int, int) { ++downs; };
  // Click runs OnClick directly and skips the mouse path, so OnMouseDown stays at 0. The simulated
  // user click below goes through the press and raises both counts.
  b->Click();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(downs, 0);  // nothing was pressed
  VclTest::UserClick(b);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(downs, 1);
  b->SetEnabled(false);
  VclTest::UserClick(b);
  EXPECT_EQ(clicks, 2);
}

TEST_F(ControlsTest, UserClickOnAPaintedControlAndDoubleClick) {
  TForm *f = new TForm(Application);
  TImage *img = new TImage(f);
  img->SetParent(f);
  std::vector<std::string> seen;
  img->OnClick = [&](TObject *) { seen.push_back("click"); };
  img->OnDblClick = [&](TObject *) { seen.push_back("dbl"); };
  // Records the position and whether ssDouble was set, which is what tells the second press of a
  // double click from the first.
  img->OnMouseDown = [&](TObject *, TMouseButton b, TShiftState s, int x, int y) {
    seen.push_back("down " + std::to_string(x) + "," + std::to_string(y) + (s.Contains(ssDouble) ? " double" : ""));
  };
  img->OnMouseUp = [&](TObject *, TMouseButton, TShiftState, int, int) { seen.push_back("up"); };
  VclTest::UserDblClick(img, 5, 7);
  // OnClick comes before OnMouseUp. The second press gives OnDblClick first, then OnMouseDown with
  // ssDouble, and no second OnClick.
  EXPECT_EQ(seen, (std::vector<std::string>{"down 5,7", "click", "up", "dbl", "down 5,7 double", "up"}));
}

TEST_F(ControlsTest, MouseMoveAndRightButton) {
  TForm *f = new TForm(Application);
  TPanel *p = new TPanel(f);
  p->SetParent(f);
  // Starts as the left button, so the check for mbRight passes only if the handler really ran.
  TMouseButton got = mbLeft;
  int mx = -1, my = -1;
  p->OnMouseDown = [&](TObject *, TMouseButton b, TShiftState, int, int) { got = b; };
  p->OnMouseMove = [&](TObject *, TShiftState, int x, int y) {
    mx = x;
    my = y;
  };
  int clicks = 0;
  p->OnClick = [&](TObject *) { ++clicks; };
  VclTest::UserMouseDown(p, mbRight, {}, 3, 4);
  VclTest::UserMouseUp(p, mbRight, {}, 3, 4);
  EXPECT_EQ(got, mbRight);
  EXPECT_EQ(clicks, 0);  // only the left button clicks
  VclTest::UserMouseMove(p, {}, 10, 12);
  EXPECT_EQ(mx, 10);
  EXPECT_EQ(my, 12);
}

TEST_F(ControlsTest, RightClickOpensThePopupMenuAfterItsOnPopup) {
  TForm *f = new TForm(Application);
  TListBox *lb = new TListBox(f);
  lb->SetParent(f);
  TPopupMenu *menu = new TPopupMenu(f);
  TMenuItem *item = new TMenuItem(f);
  item->SetCaption("&Add");
  menu->Items()->Add(item);
  lb->SetPopupMenu(menu);
  int popups = 0;
  // PopupComponent has to be set before OnPopup runs, since a handler uses it to learn which
  // control was clicked when several share a menu.
  menu->OnPopup = [&](TObject *s) {
    EXPECT_EQ(s, menu);
    EXPECT_EQ(menu->PopupComponent(), lb);
    ++popups;
  };
  VclTest::UserRightClick(lb, 4, 4);
  EXPECT_EQ(popups, 1);
  // With AutoPopup off, the right click no longer raises OnPopup, so the count stays at 1.
  menu->SetAutoPopup(false);
  VclTest::UserRightClick(lb, 4, 4);
  EXPECT_EQ(popups, 1);
}

// A disabled control takes no mouse input at all: no events, no click, no pop-up menu; a
// press on it counts as its enabled parent's, and inside a disabled parent nothing does.
TEST_F(ControlsTest, DisabledControlsTakeNoMouseInput) {
  TForm *f = new TForm(Application);
  TPanel *p = new TPanel(f);
  p->SetParent(f);
  p->SetBounds(0, 0, 200, 200);
  TListBox *lb = new TListBox(f);
  lb->SetParent(p);
  lb->SetBounds(10, 10, 100, 100);
  TPopupMenu *menu = new TPopupMenu(f);
  lb->SetPopupMenu(menu);
  int popups = 0, listDowns = 0, listMoves = 0, panelDowns = 0;
  menu->OnPopup = [&](TObject *) { ++popups; };
  lb->OnMouseDown = [&](TObject *, TMouseButton, TShiftState, int, int) { ++listDowns; };
  lb->OnMouseMove = [&](TObject *, TShiftState, int, int) { ++listMoves; };
  // Starts at -1 so that a handler that never ran cannot pass for a press at a real position.
  int px = -1, py = -1;
  p->OnMouseDown = [&](TObject *, TMouseButton, TShiftState, int x, int y) {
    ++panelDowns;
    px = x;
    py = y;
  };

  lb->SetEnabled(false);
  // The list lies at (10, 10) in the panel, so a press at (4, 4) in the list arrives at the panel
  // as (14, 14).
  VclTest::UserRightClick(lb, 4, 4);
  VclTest::UserMouseMove(lb, {}, 5, 5);
  EXPECT_EQ(popups, 0);
  EXPECT_EQ(listDowns, 0);
  EXPECT_EQ(listMoves, 0);
  EXPECT_EQ(panelDowns, 1);  // right button down, at the panel's own coordinates
  EXPECT_EQ(px, 14);
  EXPECT_EQ(py, 14);

  lb->SetEnabled(true);
  // Now the list's own flag is on but its parent is off. Neither may react, so all three counts
  // keep their values from the step before.
  p->SetEnabled(false);
  VclTest::UserRightClick(lb, 4, 4);
  EXPECT_EQ(popups, 0);
  EXPECT_EQ(listDowns, 0);
  EXPECT_EQ(panelDowns, 1);

  // With both enabled the same click works again, which shows that the silence above came from the
  // flags and not from the simulated input.
  p->SetEnabled(true);
  VclTest::UserRightClick(lb, 4, 4);
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(listDowns, 1);
}

TEST_F(ControlsTest, AlignLaysOutTopBottomLeftRightClient) {
  TForm *f = new TForm(Application);
  f->SetBorderStyle(bsNone);
  f->SetClientWidth(200);
  f->SetClientHeight(100);
  // Top and bottom take the full width first: 10 and 20 out of 100 leave rows 10 to 80. Left and
  // right share those rows, and 30 and 40 out of 200 leave columns 30 to 160 for the client panel.
  struct Case {
    TAlign align;
    int size;
    TRect expected;
  } cases[] = {
      {alTop, 10, Rect(0, 0, 200, 10)},
      {alBottom, 20, Rect(0, 80, 200, 100)},
      {alLeft, 30, Rect(0, 10, 30, 80)},
      {alRight, 40, Rect(160, 10, 200, 80)},
      {alClient, 0, Rect(30, 10, 160, 80)},
  };
  std::vector<TPanel *> panels;
  for (const Case &c : cases) {
    TPanel *p = new TPanel(f);
    p->SetParent(f);
    // The one size serves as width and height; alignment then keeps the side that matters and
    // stretches the other. The client panel can start at 0 because both of its sides are given by
    // the parent.
    p->SetBounds(0, 0, c.size, c.size);
    p->SetAlign(c.align);
    panels.push_back(p);
  }
  for (size_t i = 0; i < panels.size(); ++i) EXPECT_EQ(panels[i]->BoundsRect(), cases[i].expected) << i;
  // Resizing the parent lays them out again.
  f->SetClientWidth(300);
  // The right panel keeps its width of 40 and moves to start at 260, so the client panel gets the
  // 100 added pixels.
  EXPECT_EQ(panels[4]->BoundsRect(), Rect(30, 10, 260, 80));
  // A hidden aligned control gives up its room.
  panels[0]->SetVisible(false);
  // With the top panel's 10 pixels given back, the left panel starts at row 0.
  EXPECT_EQ(panels[2]->Top(), 0);
}

TEST_F(ControlsTest, PaintedControlsLieUnderWindowedOnes) {
  TForm *f = new TForm(Application);
  TButton *b = new TButton(f);
  b->SetParent(f);
  TImage *back = new TImage(f);  // made later, still underneath
  back->SetParent(f);
  back->SetAlign(alClient);
  TLabel *l = new TLabel(f);
  l->SetParent(f);
  f->SetBorderStyle(bsNone);
  f->Show();
  QWidget *w = vcl::qt::WidgetOf(f);
  // childAt returns the topmost widget at a point. The image fills the whole form, so finding the
  // button here proves that it lies above the image although it was made first.
  EXPECT_EQ(w->childAt(b->Left() + 2, b->Top() + 2), vcl::qt::WidgetOf(b));
  // This point has to lie inside a form of the default size and outside the button.
  EXPECT_EQ(w->childAt(200, 200), vcl::qt::WidgetOf(back));
  l->SetBounds(150, 150, 60, 20);
  EXPECT_EQ(w->childAt(160, 160), vcl::qt::WidgetOf(l));  // later painted controls lie above earlier ones
  // Sent to the back, the label goes under the image as well, which then covers the same point.
  l->SendToBack();
  EXPECT_EQ(w->childAt(160, 160), vcl::qt::WidgetOf(back));
}

TEST_F(ControlsTest, OnResizeRunsWhenTheSizeChanges) {
  TForm *f = new TForm(Application);
  TPanel *p = new TPanel(f);
  p->SetParent(f);
  int resizes = 0;
  p->OnResize = [&](TObject *) { ++resizes; };
  p->SetBounds(1, 1, 50, 50);
  // Moving changes no size, so the one event counted comes from SetBounds.
  p->SetLeft(5);
  EXPECT_EQ(resizes, 1);
}

TEST_F(ControlsTest, ParentFontIsHandedDownUntilAControlSetsItsOwn) {
  TForm *f = new TForm(Application);
  TLabel *a = new TLabel(f);
  a->SetParent(f);
  TLabel *b = new TLabel(f);
  b->SetParent(f);
  f->Font()->SetName("Arial");
  f->Font()->SetColor(clYellow);
  EXPECT_EQ(a->Font()->Name(), "Arial");
  EXPECT_EQ(a->Font()->Color(), clYellow);
  // Changing a single property makes the font the label's own and clears ParentFont. From then on
  // the form's changes reach only the label that still follows it.
  b->Font()->SetColor(clRed);
  EXPECT_FALSE(b->ParentFont());
  f->Font()->SetColor(clBlue);
  EXPECT_EQ(a->Font()->Color(), clBlue);
  EXPECT_EQ(b->Font()->Color(), clRed);
}

TEST_F(ControlsTest, ParentColorAndShowHint) {
  TForm *f = new TForm(Application);
  TPanel *p = new TPanel(f);
  p->SetParent(f);
  TLabel *l = new TLabel(f);
  l->SetParent(p);
  p->SetColor(clBlack);
  EXPECT_EQ(l->Color(), clBlack);  // labels take their parent's colour
  f->SetShowHint(true);
  l->SetHint("Select Drive");
  // The setting passes through two levels here: the label follows the panel, which follows the
  // form.
  EXPECT_TRUE(l->ShowHint());
  l->SetShowHint(false);
  EXPECT_FALSE(l->ShowHint());
}

// Hints show as tooltips by the ShowHint / ParentShowHint rules: a control without its own
// setting follows its parent, up to the form; the tip is the short part of the hint.
TEST_F(ControlsTest, HintsBecomeTooltipsByTheShowHintRules) {
  TForm *f = new TForm(Application);
  TPanel *p = new TPanel(f);
  p->SetParent(f);
  TButton *b = new TButton(f);
  b->SetParent(p);
  // The part before the bar is the short hint used for the tip; the rest is the long text.
  b->SetHint("Select Drive|Selects the drive whose folders are listed");
  TLabel *l = new TLabel(f);
  l->SetParent(p);
  l->SetHint("Files in the current directory.\r\n Press Right Mouse Button For Options");
  EXPECT_TRUE(vcl::qt::WidgetOf(b)->toolTip().isEmpty());  // a form shows no hints by default
  f->SetShowHint(true);
  EXPECT_EQ(vcl::qt::WidgetOf(b)->toolTip().toStdString(), "Select Drive");
  // The CR LF in the hint reaches the tooltip as a plain line feed.
  EXPECT_EQ(vcl::qt::WidgetOf(l)->toolTip().toStdString(), "Files in the current directory.\n Press Right Mouse Button For Options");
  p->SetShowHint(false);  // the panel's own setting now rules its children
  EXPECT_TRUE(vcl::qt::WidgetOf(b)->toolTip().isEmpty());
  // Setting ShowHint also clears ParentShowHint, so the button shows its tip in spite of the
  // panel.
  b->SetShowHint(true);
  EXPECT_FALSE(b->ParentShowHint());
  EXPECT_EQ(vcl::qt::WidgetOf(b)->toolTip().toStdString(), "Select Drive");
  // Following the parent again drops the button's own value: the panel says no, so the tip goes
  // away.
  b->SetParentShowHint(true);
  EXPECT_TRUE(vcl::qt::WidgetOf(b)->toolTip().isEmpty());
}

// A disabled list shows its entries greyed, as on Windows 98; enabled again, in its font colour.
TEST_F(ControlsTest, DisabledControlsLookGreyed) {
  TForm *f = new TForm(Application);
  f->SetClientWidth(120);
  f->SetClientHeight(60);
  TListBox *lb = new TListBox(f);
  lb->SetParent(f);
  lb->SetBounds(0, 0, 120, 60);
  lb->Font()->SetColor(clBlack);
  // Wide letters with many strokes give the pixel search below plenty of ink to find.
  lb->Items()->Add("WWWWWWWWWW");
  auto inkOf = [&] {
    QImage img = vcl::qt::WidgetOf(lb)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The darkest pixel of the first entry's row is its text.
    QColor ink(255, 255, 255);
    // Starting two pixels in leaves out the edge, where a dark frame would be taken for text. The
    // search begins from white, so a row without text gives lightness 255.
    for (int y = 2; y < 16; ++y)
      for (int x = 2; x < 100; ++x)
        if (QColor(img.pixel(x, y)).lightness() < ink.lightness()) ink = QColor(img.pixel(x, y));
    return ink;
  };
  EXPECT_LT(inkOf().lightness(), 40);
  lb->SetEnabled(false);
  QColor grey = inkOf();
  // A band and not one exact value: it is dark enough to tell the text from the background and
  // light enough to tell it from black.
  EXPECT_GT(grey.lightness(), 90);
  EXPECT_LT(grey.lightness(), 170);
  lb->SetEnabled(true);
  EXPECT_LT(inkOf().lightness(), 40);
}

TEST_F(ControlsTest, TooltipsLookAsOnWindows98) {
  TForm *f = new TForm(Application);
  EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), QColor(255, 255, 225));
  EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipText), QColor(0, 0, 0));
  // The delay is asked from the application's style, the place where Qt looks before it opens a
  // tooltip. Setting HintPause afterwards must show there at once, with no new form.
  EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, vcl::qt::WidgetOf(f)),
            Application->HintPause());
  Application->SetHintPause(800);
  EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, vcl::qt::WidgetOf(f)), 800);
}

TEST_F(ControlsTest, HandlesAreUniqueAndMadeOnDemand) {
  TForm *f = new TForm(Application);
  TPanel *a = new TPanel(f);
  a->SetParent(f);
  TPanel *b = new TPanel(f);
  b->SetParent(f);
  // This has to be checked before the set is built, because reading Handle is what creates it.
  EXPECT_FALSE(a->HandleAllocated());
  std::set<HWND> handles{f->Handle(), a->Handle(), b->Handle()};
  // A set drops equal values, so three entries mean three different handles.
  EXPECT_EQ(handles.size(), 3u);
  EXPECT_TRUE(a->HandleAllocated());
  EXPECT_EQ(a->Handle(), a->Handle());
  EXPECT_TRUE(IsWindow(a->Handle()));
}

TEST_F(ControlsTest, ControlsListAndTabOrder) {
  TForm *f = new TForm(Application);
  TButton *a = new TButton(f);
  a->SetParent(f);
  TLabel *l = new TLabel(f);
  l->SetParent(f);
  TButton *b = new TButton(f);
  b->SetParent(f);
  EXPECT_EQ(f->ControlCount(), 3);
  // The label has a place among the form's controls but none in the tab order, which is why the
  // second button gets 1 and not 2.
  EXPECT_EQ(f->Controls(1), l);
  EXPECT_EQ(a->TabOrder(), 0);
  EXPECT_EQ(b->TabOrder(), 1);
  // Taking position 0 pushes the first button to 1, so the numbers stay without gaps or repeats.
  b->SetTabOrder(0);
  EXPECT_EQ(b->TabOrder(), 0);
  EXPECT_EQ(a->TabOrder(), 1);
  try {
    f->Controls(7);
    FAIL();
  } catch (const EListError &e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (7)");
  }
}

TEST_F(ControlsTest, FreeingAParentFirstLeavesChildrenSafe) {
  TForm *f = new TForm(Application);
  TPanel *p = new TPanel(f);
  p->SetParent(f);
  TButton *b = new TButton(f);
  b->SetParent(p);
  // The panel is the button's parent but not its owner, so the button must outlive it and have its
  // Parent cleared. A stale pointer would be followed by the calls below.
  delete p;
  EXPECT_EQ(b->Parent(), nullptr);
  EXPECT_FALSE(b->Showing());
  b->SetCaption("still fine");
  b->SetBounds(1, 2, 3, 4);
  EXPECT_EQ(b->Caption(), "still fine");
}

TEST_F(ControlsTest, DefaultAndCancelButtonsAnswerEnterAndEscape) {
  TForm *f = new TForm(Application);
  TEdit *e = new TEdit(f);
  e->SetParent(f);
  TButton *ok = new TButton(f);
  ok->SetParent(f);
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  // This button is given no modal result, so pressing it after the other one leaves mrOk in the
  // form.
  TButton *cancel = new TButton(f);
  cancel->SetParent(f);
  cancel->SetCancel(true);
  std::string pressed;
  ok->OnClick = [&](TObject *) { pressed += "ok "; };
  cancel->OnClick = [&](TObject *) { pressed += "cancel "; };
  // The keys go to the edit, not to a button, so the form has to pass them on: Enter to the
  // default button and Escape to the cancel button.
  VclTest::UserKey(e, VK_RETURN);
  VclTest::UserKey(e, VK_ESCAPE);
  EXPECT_EQ(pressed, "ok cancel ");
  EXPECT_EQ(f->ModalResult(), mrOk);
}

}  // namespace
