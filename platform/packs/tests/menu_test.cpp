/*
 * Checks the side-bar menu by measuring and drawing its items directly onto images, without
 * opening a window for most tests. The fixture builds a menu of four entries, and Render stacks
 * them by their measured heights, so the gradient tests can compare whole rows with the steps from
 * BarGradient. Two further tests go through VclTest to see the opened menu's layout and the
 * OnPopup event.
 */
#include <QImage>

#include "packs/JOV.h"
#include "support/packs_fixture.h"
#include "vcl/StdCtrls.h"
#include "vcl/Testing.h"
#include "vcl/qt/Graphics.h"

using packs::testing::ColorOf;
using packs::testing::PacksTest;

namespace {

// Item 1 is the one Render draws selected and item 2 is the divider; the tests address both by
// index.
class MenuTest : public PacksTest {
 protected:
  void SetUp() override {
    // Has to run first, since the menu and its items are created with form_ as their owner.
    PacksTest::SetUp();
    menu = new TJOVPopupMenu(form_.get());
    for (const char *caption : {"Set Item As", "Delete From List", "-", "Save Items"}) {
      auto *item = new TJOVMenuItem(form_.get());
      item->SetCaption(caption);
      menu->Items()->Add(item);
    }
  }
  // Paints every item as the menu window would, one under the other.
  QImage Render(int width) {
    QImage img(width, menu->MenuHeight(), QImage::Format_RGB32);
    // Magenta is none of the colours the tests expect, so a spot left undrawn makes a probe there
    // fail.
    img.fill(Qt::magenta);
    TCanvas canvas;
    vcl::qt::Attach(&canvas, &img);
    int y = 0;
    for (int i = 0; i < menu->Items()->Count(); ++i) {
      TMenuItem *item = menu->Items()->Items(i);
      int w = 0, h = 0;
      menu->MeasureItem(item, &canvas, w, h);
      menu->DrawItem(item, &canvas, Rect(0, y, width, y + h), i == 1);
      y += h;
    }
    canvas.EndPainting();
    return img;
  }
  TJOVPopupMenu *menu = nullptr;
};

TEST_F(MenuTest, GradientHas64StepsEndingInTheBarColour) {
  // The decimal values are single channels or mixes of them: 255 is red, 32768 green at 128,
  // 16711680 blue and 65535 yellow. Black is included because its steps cannot rise at all.
  struct Case {
    TColor bar;
  } cases[] = {{255}, {16711680}, {32768}, {65535}, {0xFFFFFF}, {0}};
  for (const Case &c : cases) {
    menu->SetBarColor(c.bar);
    auto steps = menu->BarGradient();
    ASSERT_EQ(steps.size(), 64u);
    EXPECT_EQ(steps[63], c.bar);
    for (int ch = 0; ch < 3; ++ch) {
      int full = (c.bar >> (8 * ch)) & 0xFF;
      // The first step is 1/64 of each channel, rounded down: 3 for 255 and 2 for 128.
      EXPECT_EQ((steps[0] >> (8 * ch)) & 0xFF, full / 64) << c.bar;
      // A channel may repeat its value between steps but must not fall.
      for (int i = 1; i < 64; ++i) EXPECT_GE((steps[i] >> (8 * ch)) & 0xFF, (steps[i - 1] >> (8 * ch)) & 0xFF);
    }
  }
  menu->SetBarColor(255);
  auto red = menu->BarGradient();
  EXPECT_EQ(std::set<TColor>(red.begin(), red.end()).size(), 64u) << "every step its own colour";
}

// The last row has to reach step 63 at every height. Plain scaling by 64 / height would give 29 *
// 64 / 30 = 61 for the last of 30 rows. Rows past the end, and a height of 0, also give 63.
TEST_F(MenuTest, GradientStepsSpreadOverTheMenuHeight) {
  EXPECT_EQ(TJOVPopupMenu::GradientStepAt(0, 128), 0);
  EXPECT_EQ(TJOVPopupMenu::GradientStepAt(127, 128), 63);
  EXPECT_EQ(TJOVPopupMenu::GradientStepAt(64, 128), 32);
  EXPECT_EQ(TJOVPopupMenu::GradientStepAt(500, 128), 63);
  EXPECT_EQ(TJOVPopupMenu::GradientStepAt(0, 0), 63);
  EXPECT_EQ(TJOVPopupMenu::GradientStepAt(29, 30), 63) << "a menu lower than 64 rows still ends in the bar colour";
}

TEST_F(MenuTest, DrawnBarRunsFromDarkToTheBarColour) {
  menu->SetBarColor(255);
  menu->SetBarWidth(17);
  menu->SetMenuColor(clWhite);
  QImage img = Render(200);
  int h = img.height();
  ASSERT_GT(h, 40);
  auto steps = menu->BarGradient();
  EXPECT_EQ(ColorOf(img.pixel(1, 0)), steps[0]);
  EXPECT_EQ(ColorOf(img.pixel(1, h - 1)), steps[63]);
  // The middle row is compared through GradientStepAt, which ties the drawing to the same mapping
  // that the test above checks.
  EXPECT_EQ(ColorOf(img.pixel(1, h / 2)), steps[TJOVPopupMenu::GradientStepAt(h / 2, h)]);
  EXPECT_EQ(ColorOf(img.pixel(199, 2)), clWhite) << "the menu body";
  // A width of 17 covers columns 0 to 16, so column 16 still belongs to the bar and 18 to the
  // body.
  EXPECT_NE(ColorOf(img.pixel(18, 2)), ColorOf(img.pixel(16, 2))) << "bar is 17 wide";
}

TEST_F(MenuTest, ItemsDrawnInTheirOwnCoordinatesContinueTheBar) {
  menu->SetBarColor(255);
  QImage whole = Render(200);
  // Each item on a surface of its own, its rectangle starting at 0.
  TCanvas measure;
  int top = 0;
  for (int i = 0; i < menu->Items()->Count(); ++i) {
    TMenuItem *item = menu->Items()->Items(i);
    int w = 0, h = 0;
    menu->MeasureItem(item, &measure, w, h);
    EXPECT_EQ(menu->ItemTop(item), top);
    QImage own(200, h, QImage::Format_RGB32);
    TCanvas canvas;
    vcl::qt::Attach(&canvas, &own);
    // The rectangle starts at 0 for each item, so DrawItem cannot take the gradient's position
    // from it; it has to add the item's place in the menu, which ItemTop reports.
    menu->DrawItem(item, &canvas, Rect(0, 0, 200, h), i == 1);
    canvas.EndPainting();
    for (int y = 0; y < h; ++y) EXPECT_EQ(own.pixel(2, y), whole.pixel(2, top + y)) << i << " " << y;
    top += h;
  }
}

TEST_F(MenuTest, BarCaptionIsWrittenInTheBarFont) {
  menu->SetBarColor(clBlack);
  menu->SetBarWidth(20);
  menu->SetBarCaption("Tessivar  2000");
  menu->BarFont()->SetColor(clYellow);
  menu->BarFont()->SetName("Arial");
  menu->BarFont()->SetSize(10);
  QImage img = Render(200);
  int yellow = 0;
  // Only exact yellow counts, so blended glyph edges are ignored; the black bar supplies no yellow
  // of its own.
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < 20; ++x) yellow += ColorOf(img.pixel(x, y)) == clYellow;
  EXPECT_GT(yellow, 30);
}

// The opened menu is one rectangle: every item, the divider too, as wide as the widest, one
// under the other without gaps.
TEST_F(MenuTest, OpenedMenuItemsShareTheWidestWidth) {
  auto rects = VclTest::MenuItemRects(menu);
  ASSERT_EQ(rects.size(), 4u);
  TCanvas measure;
  int widest = 0;
  for (int i = 0; i < menu->Items()->Count(); ++i) {
    int w = 0, h = 0;
    menu->MeasureItem(menu->Items()->Items(i), &measure, w, h);
    widest = std::max(widest, w);
  }
  // MeasureItem gives each item its own width, while the opened menu has to stretch them all to
  // the largest.
  for (size_t i = 0; i < rects.size(); ++i) {
    EXPECT_EQ(rects[i].Left, rects[0].Left) << i;
    EXPECT_EQ(rects[i].Width(), widest) << i;
    if (i > 0) {
      EXPECT_EQ(rects[i].Top, rects[i - 1].Bottom) << i;
    }
  }
}

TEST_F(MenuTest, DividerIsLowerThanItems) {
  int w = 0, item = 0, divider = 0;
  TCanvas canvas;
  menu->MeasureItem(menu->Items()->Items(0), &canvas, w, item);
  menu->MeasureItem(menu->Items()->Items(2), &canvas, w, divider);
  EXPECT_LT(divider, item);
  EXPECT_TRUE(menu->Items()->Items(2)->IsLine());
}

TEST_F(MenuTest, OnPopupRunsBeforeOpeningAndMayChangeCaptions) {
  auto *list = new TListBox(form_.get());
  list->SetParent(form_.get());
  list->SetBounds(0, 0, 100, 100);
  list->SetPopupMenu(menu);
  int w = 0, before = 0, after = 0, h = 0;
  TCanvas canvas;
  // Measured before the handler changes the caption, to compare with the width afterwards.
  menu->MeasureItem(menu->Items()->Items(0), &canvas, before, h);
  int opened = 0;
  // The handler uses locals by reference, which works because it runs inside UserRightClick, while
  // they still exist.
  menu->OnPopup = [&](TObject *sender) {
    EXPECT_EQ(sender, menu);
    ++opened;
    menu->SetBarColor(16711680);
    menu->Items()->Items(0)->SetCaption("Set Item As Theme(Not Available)");
  };
  VclTest::UserRightClick(list);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(menu->Items()->Items(0)->Caption(), "Set Item As Theme(Not Available)");
  EXPECT_EQ(menu->BarColor(), 16711680);
  menu->MeasureItem(menu->Items()->Items(0), &canvas, after, h);
  EXPECT_GT(after, before) << "the longer caption is measured";
  (void)w;
}

TEST_F(MenuTest, SelectedItemUsesItsOwnColours) {
  menu->SetMenuColor(clWhite);
  menu->SetSelectedColor(clNavy);
  QImage img = Render(200);
  // Item 1 is drawn selected in Render.
  int w = 0, h0 = 0;
  TCanvas canvas;
  menu->MeasureItem(menu->Items()->Items(0), &canvas, w, h0);
  // Row h0 + 3 is just inside item 1, and column 195 is near the right edge, away from the
  // caption.
  EXPECT_EQ(ColorOf(img.pixel(195, h0 + 3)), clNavy);
  EXPECT_EQ(ColorOf(img.pixel(195, 3)), clWhite);
}

TEST_F(MenuTest, BackgroundPictureCoversTheBody) {
  TBitmap wood;
  wood.SetSize(8, 8);
  // One colour throughout makes the probe independent of how the picture is laid over the body.
  wood.Canvas()->Brush()->SetColor(0x204060);
  wood.Canvas()->FillRect(Rect(0, 0, 8, 8));
  menu->SetBackground(&wood);
  QImage img = Render(200);
  EXPECT_EQ(ColorOf(img.pixel(190, 2)), 0x204060);
}

}  // namespace
