/*
 * Checks the tracker, LED bar and blotter controls on a form that the fixture makes anew for each
 * test. The tracker tests share a control whose mouse handlers write the position they see to a
 * log, so the order of update and handler can be compared as text. The other tests build their own
 * controls and read back state and painted pixels.
 */
#include "packs/Vr.h"
#include "support/packs_fixture.h"

using packs::testing::ColorOf;
using packs::testing::PacksTest;

namespace {

class TrackerTest : public PacksTest {
 protected:
  void SetUp() override {
    PacksTest::SetUp();
    // The form owns the tracker and frees it in the base TearDown, so no test deletes it.
    t = new TVrTracker(form_.get());
    t->SetParent(form_.get());
    t->SetBounds(0, 0, 109, 16);  // 100 pixels of travel
    t->SetMax(65535);
    t->SetMin(0);
    t->OnMouseDown = [this](TObject *, TMouseButton, TShiftState, int, int) { log.push_back("down " + std::to_string(t->Position())); };
    t->OnMouseMove = [this](TObject *, TShiftState, int, int) { log.push_back("move " + std::to_string(t->Position())); };
    t->OnMouseUp = [this](TObject *, TMouseButton, TShiftState, int, int) { log.push_back("up " + std::to_string(t->Position())); };
  }
  TVrTracker *t = nullptr;
  std::vector<std::string> log;
};

TEST_F(TrackerTest, PositionStaysInRange) {
  struct Case {
    int set, expect;
  } cases[] = {{0, 0}, {65535, 65535}, {70000, 65535}, {-5, 0}, {1234, 1234}};
  for (const Case &c : cases) {
    t->SetPosition(c.set);
    EXPECT_EQ(t->Position(), c.expect) << c.set;
  }
}

TEST_F(TrackerTest, PressAndDragMoveThePositionBeforeTheHandlersRun) {
  t->MouseDown(mbLeft, {ssLeft}, 4, 8);  // the thumb's centre at the left end
  // The travel runs from x 4 to x 104, so x 54 is 50 of 100 pixels. Half of 65535 is 32767.5,
  // which is expected to round up to 32768.
  t->MouseMove({ssLeft}, 54, 8);         // half way
  t->MouseMove({ssLeft}, 500, 8);        // past the right end
  t->MouseUp(mbLeft, {}, 500, 8);
  std::vector<std::string> expect = {"down 0", "move 32768", "move 65535", "up 65535"};
  EXPECT_EQ(log, expect);
}

TEST_F(TrackerTest, MovingWithoutAButtonOnlyRunsTheHandler) {
  // x 80 would give a position far from 100, so a wrongly applied move would show.
  t->SetPosition(100);
  VclTest::UserMouseMove(t, {}, 80, 8);
  EXPECT_EQ(t->Position(), 100);
  ASSERT_EQ(log.size(), 1u);
}

TEST_F(TrackerTest, OnChangeRunsOncePerChange) {
  int changes = 0;
  t->OnChange = [&](TObject *) { ++changes; };
  t->SetPosition(10);
  t->SetPosition(10);
  t->SetPosition(20);
  EXPECT_EQ(changes, 2);
}

TEST_F(TrackerTest, EndsOfTheTravelAreTheEndsOfTheRange) {
  EXPECT_EQ(t->PositionAt(-50, 0), 0);
  EXPECT_EQ(t->PositionAt(4, 0), 0);
  EXPECT_EQ(t->PositionAt(104, 0), 65535);
  EXPECT_EQ(t->PositionAt(1000, 0), 65535);
  t->SetMax(0);
  EXPECT_EQ(t->PositionAt(50, 0), 0) << "an empty range";
}

TEST_F(PacksTest, LedBarLightsBlocksForThePosition) {
  auto *bar = new TVrProgressBar(form_.get());
  bar->SetParent(form_.get());
  bar->SetBounds(0, 0, 8, 62);  // 15 blocks of 3 + 1
  // One unit per block makes the number of lit blocks equal the position.
  bar->SetRange(0, 15);
  EXPECT_EQ(bar->BlockCount(), 15);
  bar->SetPosition(0);
  EXPECT_EQ(bar->LitBlocks(), 0);
  bar->SetPosition(15);
  EXPECT_EQ(bar->LitBlocks(), 15);
  bar->SetPosition(99);
  EXPECT_EQ(bar->Position(), 15);
  bar->SetPosition(-1);
  EXPECT_EQ(bar->Position(), 0);
  // With 5 of 15 lit, the two ends differ, which shows that the bar fills from the bottom.
  bar->SetPosition(5);
  QImage img = Grab(bar);
  EXPECT_EQ(ColorOf(img.pixel(4, 60)), clLime) << "bottom block lit";
  EXPECT_EQ(ColorOf(img.pixel(4, 2)), vrGreenPalette.Low) << "top block dark";
}

TEST_F(PacksTest, BlotterIsABlackContainer) {
  auto *blotter = new TVrBlotter(form_.get());
  blotter->SetParent(form_.get());
  // The form owns the bar while the blotter is its parent; ControlCount follows the parent.
  auto *bar = new TVrProgressBar(form_.get());
  bar->SetParent(blotter);
  EXPECT_EQ(blotter->ControlCount(), 1);
  EXPECT_EQ(ColorOf(Grab(blotter).pixel(60, 40)) & 0xFFFFFF, clBlack);
}

}  // namespace
