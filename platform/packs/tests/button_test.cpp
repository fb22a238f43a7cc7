/*
 * Tests the label button through the form it sits on: clicks and groups, accelerators, and the
 * pixels it paints. Most tests build buttons with Make, whose handler records each click in
 * clicks, and then compare that list with Pressed(), since a click and a pressed state can come
 * apart. The painting tests grab the button as an image and look at chosen pixels or averages.
 */
#include <QApplication>
#include <QKeyEvent>

#include "packs/LMD.h"
#include "support/packs_fixture.h"
#include "vcl/qt/Controls.h"

using packs::testing::PacksTest;

namespace {

class ButtonTest : public PacksTest {
 protected:
  // The form owns the button whatever its parent is. Group 0 means ungrouped; left keeps buttons
  // of one parent from overlapping.
  TLMD3DShapeLabelButton *Make(TWinControl *parent, int group, int left = 0) {
    auto *b = new TLMD3DShapeLabelButton(form_.get());
    b->SetParent(parent);
    b->SetBounds(left, 0, 90, 30);
    b->SetGroupIndex(group);
    b->OnClick = [this, b](TObject *sender) {
      EXPECT_EQ(sender, b);
      clicks.push_back(b);
    };
    return b;
  }
  std::vector<TLMD3DShapeLabelButton *> clicks;
};

TEST_F(ButtonTest, UserClickPressesAGroupedButtonThenRunsTheHandler) {
  auto *a = Make(form_.get(), 1);
  bool pressedInHandler = false;
  // Replaces the handler from Make, so clicks stays empty here. Reading Pressed() inside it shows
  // that the state changes before the handler runs.
  a->OnClick = [&](TObject *) { pressedInHandler = a->Pressed(); };
  VclTest::UserClick(a);
  EXPECT_TRUE(a->Pressed());
  EXPECT_TRUE(pressedInHandler);
}

TEST_F(ButtonTest, ClickFromCodeOnlyRunsTheHandler) {
  auto *a = Make(form_.get(), 1);
  a->Click();
  EXPECT_EQ(clicks.size(), 1u);
  // Click() leaves the state alone even in a group; only the handler runs.
  EXPECT_FALSE(a->Pressed());
}

TEST_F(ButtonTest, UngroupedButtonRunsItsHandlerButStaysUp) {
  auto *a = Make(form_.get(), 0);
  VclTest::UserClick(a);
  EXPECT_EQ(clicks.size(), 1u);
  EXPECT_FALSE(a->Pressed());
}

TEST_F(ButtonTest, ReleaseOutsideTheButtonIsNoClick) {
  auto *a = Make(form_.get(), 1);
  VclTest::UserMouseDown(a, mbLeft, {}, 5, 5);
  // The button is 90 wide, so x = 200 is well outside it when the mouse is released.
  VclTest::UserMouseMove(a, {ssLeft}, 200, 5);
  VclTest::UserMouseUp(a, mbLeft, {}, 200, 5);
  EXPECT_TRUE(clicks.empty());
  EXPECT_FALSE(a->Pressed());
}

TEST_F(ButtonTest, DisabledButtonTakesNoClick) {
  auto *a = Make(form_.get(), 1);
  a->SetEnabled(false);
  VclTest::UserClick(a);
  EXPECT_TRUE(clicks.empty());
  EXPECT_FALSE(a->Pressed());
}

TEST_F(ButtonTest, GroupOnOneParentIsARadioGroup) {
  auto *a = Make(form_.get(), 1, 0);
  auto *b = Make(form_.get(), 1, 100);
  auto *c = Make(form_.get(), 1, 200);
  auto *other = Make(form_.get(), 2, 300);
  // Pressed before the clicks, to show that clicks in group 1 do not release group 2.
  other->SetPressed(true);
  VclTest::UserClick(a);
  VclTest::UserClick(b);
  EXPECT_FALSE(a->Pressed());
  EXPECT_TRUE(b->Pressed());
  EXPECT_FALSE(c->Pressed());
  EXPECT_TRUE(other->Pressed()) << "another group is left alone";
  // Pressing from code releases the group too, without a click.
  c->SetPressed(true);
  EXPECT_FALSE(b->Pressed());
  EXPECT_TRUE(c->Pressed());
  // Only the two user clicks count; the SetPressed calls added none.
  EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(ButtonTest, SameGroupIndexOnAnotherParentIsAnotherGroup) {
  auto *panel = new TLMDPanelFill(form_.get());
  panel->SetParent(form_.get());
  auto *a = Make(form_.get(), 1);
  // Same index as a but a child of the panel, so pressing one must not release the other.
  auto *b = Make(panel, 1);
  a->SetPressed(true);
  b->SetPressed(true);
  EXPECT_TRUE(a->Pressed());
  EXPECT_TRUE(b->Pressed());
}

TEST_F(ButtonTest, ClickingThePressedButtonKeepsItPressed) {
  auto *a = Make(form_.get(), 1);
  VclTest::UserClick(a);
  VclTest::UserClick(a);
  EXPECT_TRUE(a->Pressed());
  // The second click changes no state but still runs the handler.
  EXPECT_EQ(clicks.size(), 2u);
  // With this set, a click on the pressed button releases it and the group may have none down.
  a->SetAllowAllUp(true);
  VclTest::UserClick(a);
  EXPECT_FALSE(a->Pressed());
}

TEST(CaptionText, AcceleratorsAndDoubledAmpersands) {
  struct Case {
    const char *caption, *shown;
    int accel;
  } cases[] = {
      {"Find&&Add", "Find&Add", -1}, {"&Options", "Options", 0}, {"&Ok", "Ok", 0},
      {"Save &All", "Save All", 5},  {"A&&B&C", "A&BC", 3},     {"Plain", "Plain", -1},
      {"Trailing&", "Trailing&", -1}, {"&&&X", "&X", 1},        {"", "", -1},
  };
  for (const Case &c : cases) {
    // Starts at a value the function never gives, so a case expecting -1 fails if nothing is
    // written.
    int accel = -2;
    EXPECT_EQ(packs::DisplayCaption(c.caption, &accel), c.shown) << c.caption;
    EXPECT_EQ(accel, c.accel) << c.caption;
  }
}

TEST_F(ButtonTest, AcceleratorLetter) {
  auto *a = Make(form_.get(), 0);
  a->SetCaption("&Options");
  EXPECT_EQ(a->Accelerator(), 'O');
  a->SetCaption("Find&&Add");
  // A doubled ampersand is text, so there is no accelerator and the result is 0.
  EXPECT_EQ(a->Accelerator(), 0);
}

TEST_F(ButtonTest, AltAndTheAcceleratorRunTheHandler) {
  auto *a = Make(form_.get(), 1);
  a->SetCaption("&Options");
  form_->Show();
  vcl::qt::WidgetOf(form_.get())->activateWindow();
  QApplication::setActiveWindow(vcl::qt::WidgetOf(form_.get()));
  auto press = [&](Qt::Key key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::AltModifier);
    // The key goes to the form's widget, not to the button, so the form has to find the button by
    // its letter.
    QApplication::sendEvent(vcl::qt::WidgetOf(form_.get()), &down);
  };
  press(Qt::Key_O);
  // An ASSERT, because the later checks expect the count to stay at 1.
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_FALSE(a->Pressed()) << "as a click from code";
  press(Qt::Key_X);
  EXPECT_EQ(clicks.size(), 1u);
  a->SetEnabled(false);
  press(Qt::Key_O);
  EXPECT_EQ(clicks.size(), 1u);
  a->SetEnabled(true);
  a->SetCaption("Options");
  press(Qt::Key_O);
  EXPECT_EQ(clicks.size(), 1u) << "no accelerator any more";
}

TEST_F(ButtonTest, FaceShowsTheSkinAndTheCaptionItsFontColour) {
  auto *a = Make(form_.get(), 0);
  // Without a bevel and with a rectangular shape, pixel (3, 3) belongs to the face.
  a->SetBevelWidth(0);
  a->SetShape(lshRectangle);
  TBitmap face;
  face.SetSize(4, 4);
  face.Canvas()->Brush()->SetColor(clRed);
  face.Canvas()->FillRect(Rect(0, 0, 4, 4));
  a->SetFaceBitmap(&face);
  QImage plain = Grab(a);
  EXPECT_EQ(packs::testing::ColorOf(plain.pixel(3, 3)), clRed);
  a->SetCaption("WWWW");
  a->Font()->SetColor(clYellow);
  a->Font()->SetSize(14);
  QImage img = Grab(a);
  int yellow = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) yellow += packs::testing::ColorOf(img.pixel(x, y)) == clYellow;
  EXPECT_GT(yellow, 20);
  // Copies: the caller keeps its bitmap.
  face.SetSize(1, 1);
  EXPECT_EQ(a->FaceBitmap()->Width(), 4);
}

TEST_F(ButtonTest, ShapeColourShowsWithoutAFace) {
  auto *a = Make(form_.get(), 0);
  a->SetBevelWidth(0);
  a->SetShapeColor(clBlue);
  // The middle of the 90 x 30 button.
  EXPECT_EQ(packs::testing::ColorOf(Grab(a).pixel(45, 15)), clBlue);
}

TEST_F(ButtonTest, GlyphKeepsItsTransparentCorner) {
  auto *a = Make(form_.get(), 0);
  a->SetBevelWidth(0);
  a->SetShapeColor(clBlue);
  TBitmap glyph;
  glyph.SetSize(10, 10);
  glyph.Canvas()->Brush()->SetColor(clBlack);
  // Black reaches the bottom-left pixel, which makes it the transparent colour.
  glyph.Canvas()->FillRect(Rect(0, 0, 10, 10));
  glyph.Canvas()->Brush()->SetColor(clLime);
  glyph.Canvas()->FillRect(Rect(3, 3, 7, 7));
  a->SetGlyph(&glyph);
  QImage img = Grab(a);
  // Centred, the 10 x 10 glyph starts at (40, 10). Its lime square covers 43 to 46 across and 13
  // to 16 down, so (45, 15) is lime, while (41, 11) is glyph pixel (1, 1), which was black.
  EXPECT_EQ(packs::testing::ColorOf(img.pixel(45, 15)), clLime);
  EXPECT_EQ(packs::testing::ColorOf(img.pixel(41, 11)), clBlue) << "black around the glyph is transparent";
}

}  // namespace

namespace {

// A designed caption is never cut: one too wide for its button in the designed font is drawn
// in the narrow cut (or smaller), wholly inside the button.
TEST_F(ButtonTest, ACaptionTooWideForItsButtonStillFits) {
  auto *b = new TLMD3DShapeLabelButton(form_.get());
  b->SetParent(form_.get());
  b->SetBounds(0, 0, 105, 41);
  b->SetCaption("&View Animation");
  // A negative height gives the size of the characters themselves, without the leading above them.
  b->Font()->SetHeight(-17);
  b->Font()->SetStyle({fsBold});
  b->Font()->SetColor(clRed);
  QImage img = Grab(b);
  // Start values that any hit replaces; right stays -1 if no red pixel is found.
  int left = img.width(), right = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      QColor c(img.pixel(x, y));
      // The limits let slightly blended red pixels count as caption.
      if (c.red() > 200 && c.green() < 60 && c.blue() < 60) left = std::min(left, x), right = std::max(right, x);
    }
  ASSERT_GE(right, 0) << "no caption drawn";
  EXPECT_GE(left, 3);
  // Leaves 3 free pixels on the right, as on the left: in a width of 105 the last red column may
  // be 101.
  EXPECT_LE(right, img.width() - 4);
  EXPECT_GT(right - left, 60);  // still a caption of readable size
}

}  // namespace

namespace {

// Averages over r, edges included; r must lie inside the image. An empty r gives 0.
double MeanLightness(const QImage &img, const QRect &r) {
  double sum = 0;
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x, ++n) sum += QColor(img.pixel(x, y)).lightness();
  return n ? sum / n : 0;
}

// The pressed button of a group is clearly sunk: a much darker face than its neighbours, darkest
// along its upper and left inner edges.
TEST_F(ButtonTest, APressedButtonIsClearlySunk) {
  auto *up = new TLMD3DShapeLabelButton(form_.get());
  up->SetParent(form_.get());
  up->SetBounds(0, 0, 97, 32);
  auto *down = new TLMD3DShapeLabelButton(form_.get());
  down->SetParent(form_.get());
  down->SetBounds(0, 40, 97, 32);
  for (auto *b : {up, down}) {
    // Both are in one group, so pressing down must leave up unpressed for the comparison.
    b->SetGroupIndex(1);
    b->SetShapeColor(static_cast<TColor>(0x40A0D0));  // a golden face
  }
  down->SetPressed(true);
  QImage a = Grab(up), b = Grab(down);
  // An area well inside the 97 x 32 button, away from bevel and edges. There is no caption to
  // disturb the average.
  QRect face(8, 8, 80, 16);
  // The pressed face must be at least a quarter darker.
  EXPECT_LT(MeanLightness(b, face), 0.75 * MeanLightness(a, face));
  int in = down->BevelWidth();
  // The two rows just below the top bevel must be darker still than the face.
  EXPECT_LT(MeanLightness(b, QRect(10, in, 70, 2)), MeanLightness(b, face));
}

}  // namespace
