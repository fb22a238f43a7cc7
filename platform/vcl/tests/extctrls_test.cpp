// Timers fired by the test, notebook pages by name, images, panels, gauges.
#include <gtest/gtest.h>

#include "support/forms_fixture.h"
#include "vcl/ExtCtrls.h"
#include "vcl/qt/Controls.h"
#include <QImage>
#include <QWidget>

#include "vcl/Gauges.h"
#include "vcl/TabNotBk.h"

namespace {

using ExtCtrlsTest = FormsTest;

// The tick count, the boxes and Fire's return value together pin the rule: a disabled timer or a
// zero interval gives false with no handler call, and a handler that throws still counts as fired.
TEST_F(ExtCtrlsTest, TimerTicksOnlyWhenEnabledAndThroughTheGuard) {
  TForm *f = new TForm(Application);
  TTimer *t = new TTimer(f);
  t->SetInterval(100);
  t->SetEnabled(false);
  int ticks = 0;
  t->OnTimer = [&](TObject *s) {
    EXPECT_EQ(s, t);
    if (++ticks == 2) throw Exception("tick failed");
  };
  EXPECT_FALSE(t->Fire());
  t->SetEnabled(true);
  EXPECT_TRUE(t->Running());
  EXPECT_TRUE(t->Fire());
  // The second tick throws. Fire still returns true, and the exception ends as one error box whose
  // text gains a full stop.
  EXPECT_TRUE(t->Fire());
  EXPECT_EQ(ticks, 2);
  ASSERT_EQ(VclTest::AskedBoxes().size(), 1u);
  EXPECT_EQ(VclTest::AskedBoxes()[0].Text, "tick failed.");
  // Enabled is still true here, so the zero interval alone stops the timer.
  t->SetInterval(0);
  EXPECT_FALSE(t->Fire());
}

TEST_F(ExtCtrlsTest, ManualTimersNeverTickByThemselves) {
  TForm *main = nullptr;
  Application->CreateForm(main);
  TTimer *t = new TTimer(main);
  t->SetInterval(1);
  int ticks = 0;
  t->OnTimer = [&](TObject *) { ++ticks; };
  t->SetEnabled(false);
  t->SetEnabled(true);
  // Twenty passes of the real loop give a one-millisecond timer ample chance to tick. The count
  // stays 0 because under manual timers only Fire runs the handler.
  int passes = 0;
  Application->OnIdle = [&](TObject *, bool &done) {
    done = false;
    if (++passes == 20) Application->Terminate();
  };
  Application->Run();
  EXPECT_EQ(ticks, 0);
}

TEST_F(ExtCtrlsTest, NotebookShowsPagesByName) {
  TForm *f = new TForm(Application);
  TTabbedNotebook *nb = new TTabbedNotebook(f);
  nb->SetParent(f);
  // Emptied first so that the five names take indexes 0 to 4.
  nb->Pages()->Clear();
  for (const char *name : {"General", "Skins", "Colors", "Auto Run", "Info"}) nb->Pages()->Add(name);
  EXPECT_EQ(nb->PageCount(), 5);
  int changes = 0;
  nb->OnPageChanged = [&](TObject *) { ++changes; };
  nb->SetActivePage("Colors");
  EXPECT_EQ(nb->PageIndex(), 2);
  EXPECT_EQ(nb->ActivePage(), "Colors");
  EXPECT_TRUE(nb->Page(2)->Visible());
  EXPECT_FALSE(nb->Page(0)->Visible());
  // Names match without regard to case, so "auto run" finds "Auto Run" at index 3.
  nb->SetActivePage("auto run");
  EXPECT_EQ(nb->PageIndex(), 3);
  // An unknown name is ignored: the page stays at 3 and OnPageChanged does not run, which leaves
  // the count at 2.
  nb->SetActivePage("Nowhere");
  EXPECT_EQ(nb->PageIndex(), 3);
  EXPECT_EQ(changes, 2);
  // Controls live on a page.
  TPanel *onPage = new TPanel(f);
  onPage->SetParent(nb->PageByName("Info"));
  EXPECT_EQ(onPage->Parent(), nb->Page(4));
  EXPECT_EQ(nb->Pages()->Objects(4), nb->Page(4));
  // Valid indexes are 0 to 4; 9 raises instead of returning null.
  EXPECT_THROW(nb->Page(9), EListError);
}

TEST_F(ExtCtrlsTest, PlainNotebookStartsWithOnePage) {
  TForm *f = new TForm(Application);
  TNotebook *nb = new TNotebook(f);
  nb->SetParent(f);
  EXPECT_EQ(nb->PageCount(), 1);
  EXPECT_EQ(nb->ActivePage(), "Default");
  nb->Pages()->Add("Second");
  nb->SetPageIndex(1);
  // Deleting a page before the active one moves the index from 1 to 0, so the same page stays in
  // front.
  nb->Pages()->Delete(0);
  EXPECT_EQ(nb->PageIndex(), 0);
  EXPECT_EQ(nb->ActivePage(), "Second");
}

TEST_F(ExtCtrlsTest, ImageAutoSizeCentreAndStretch) {
  TForm *f = new TForm(Application);
  TImage *img = new TImage(f);
  img->SetParent(f);
  img->SetBounds(0, 0, 100, 80);
  TBitmap b;
  b.SetSize(40, 20);
  img->Picture()->SetBitmap(&b);
  EXPECT_EQ(img->DestRect(), Rect(0, 0, 40, 20));
  // Centring splits the spare room: (100 - 40) / 2 = 30 across and (80 - 20) / 2 = 30 down.
  img->SetCenter(true);
  EXPECT_EQ(img->DestRect(), Rect(30, 30, 70, 50));
  // Stretch wins over Center, which is still on: the picture fills the whole control.
  img->SetStretch(true);
  EXPECT_EQ(img->DestRect(), Rect(0, 0, 100, 80));
  // The smaller of the scales 100/40 = 2.5 and 80/20 = 4 is used, giving 100 by 50. The 30 rows
  // left over are split, so the top is 15.
  img->SetProportional(true);
  EXPECT_EQ(img->DestRect(), Rect(0, 15, 100, 65));
  // AutoSize changes the control itself to the picture's own 40 by 20, even with Stretch on.
  img->SetAutoSize(true);
  EXPECT_EQ(img->Width(), 40);
  EXPECT_EQ(img->Height(), 20);
}

TEST_F(ExtCtrlsTest, ImageCanvasDrawsIntoThePicturesBitmap) {
  TForm *f = new TForm(Application);
  TImage *img = new TImage(f);
  img->SetParent(f);
  img->SetBounds(0, 0, 10, 10);
  // No picture was set, so the bitmap checked below exists only because the image's canvas was
  // used.
  TCanvas *c = img->Canvas();
  c->SetPixels(2, 3, clRed);
  // Ends the drawing on this canvas before the pixel is read back through the bitmap's own canvas.
  c->EndPainting();
  ASSERT_NE(img->Picture()->Bitmap(), nullptr);
  EXPECT_EQ(img->Picture()->Bitmap()->Canvas()->Pixels(2, 3), clRed);
}

TEST_F(ExtCtrlsTest, PanelBordersNarrowTheAlignedArea) {
  TForm *f = new TForm(Application);
  TPanel *p = new TPanel(f);
  p->SetParent(f);
  p->SetBounds(0, 0, 100, 50);
  p->SetBevelInner(bvLowered);
  p->SetBorderWidth(2);
  TPanel *inner = new TPanel(f);
  inner->SetParent(p);
  inner->SetAlign(alClient);
  // Each side loses 4: one for the outer bevel the panel starts with, one for the inner bevel and
  // two for BorderWidth.
  EXPECT_EQ(inner->BoundsRect(), Rect(4, 4, 96, 46));
  p->SetBevelOuter(bvNone);
  p->SetBevelInner(bvNone);
  p->SetBorderWidth(0);
  // With both bevels and the width gone, the single border alone takes one pixel a side. The
  // aligned child must follow each setter without being asked.
  p->SetBorderStyle(bsSingle);
  EXPECT_EQ(inner->BoundsRect(), Rect(1, 1, 99, 49));
}

TEST_F(ExtCtrlsTest, GaugeKeepsItsValueInRangeAndCountsPercent) {
  TForm *f = new TForm(Application);
  TGauge *g = new TGauge(f);
  g->SetParent(f);
  EXPECT_EQ(g->PercentDone(), 0);
  g->SetProgress(100);
  EXPECT_EQ(g->PercentDone(), 100);
  // Values outside the range are clamped, not refused: 250 becomes 100 here, and -5 becomes the
  // minimum of 50 below.
  g->SetProgress(250);
  EXPECT_EQ(g->Progress(), 100);
  g->SetMinValue(50);
  g->SetProgress(75);
  // The percentage counts from the minimum: (75 - 50) / (100 - 50) is 50.
  EXPECT_EQ(g->PercentDone(), 50);
  g->SetProgress(-5);
  EXPECT_EQ(g->Progress(), 50);
  g->SetMaxValue(50);
  EXPECT_EQ(g->PercentDone(), 0);  // an empty range
}

// The percentage reads cleanly over both parts of the bar: in the back colour on the filled
// part, in the fore colour on the rest, so every pixel is a blend of the two colours.
TEST_F(ExtCtrlsTest, GaugeTextIsDrawnInTheBarsOwnTwoColours) {
  TForm *f = new TForm(Application);
  TGauge *g = new TGauge(f);
  g->SetParent(f);
  g->SetBounds(0, 0, 120, 24);
  // Without a border the bar spans all 120 pixels, so at 50 percent the colours meet at x = 60.
  g->SetBorderStyle(bsNone);
  g->SetForeColor(clRed);
  g->SetBackColor(clWhite);
  g->Font()->SetHeight(-16);
  g->SetProgress(50);
  QImage img = vcl::qt::WidgetOf(g)->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int textLeft = 0, textRight = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      QRgb c = img.pixel(x, y);
      // Red is (255, 0, 0) and white (255, 255, 255), so every blend of them keeps red at 255 and
      // green equal to blue. A third text colour would break one of the two checks.
      ASSERT_EQ(qRed(c), 255) << x << "," << y;
      ASSERT_EQ(qGreen(c), qBlue(c)) << x << "," << y;
      // 128 is about halfway between the two colours, so only pixels that are mostly letter colour
      // count, not faint edges.
      if (x < 60 && qGreen(c) > 128) ++textLeft;   // white letters on the red part
      if (x >= 60 && qGreen(c) < 128) ++textRight;  // red letters on the white part
    }
  EXPECT_GT(textLeft, 5);
  EXPECT_GT(textRight, 5);
}

}  // namespace
