// One window with every kind of control, probed where each must have drawn its face, frame,
// text or mark, and written as a picture into the build tree so the look (the Windows style,
// the stand-in fonts, bevels and colours) can also be checked by eye.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <filesystem>
#include <fstream>

#include "support/forms_fixture.h"
#include "testing/pixels.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FileCtrl.h"
#include "vcl/Gauges.h"
#include "vcl/StdCtrls.h"
#include "vcl/TabNotBk.h"
#include "vcl/qt/Controls.h"
#include "vcl/qt/Graphics.h"

namespace {

using LookTest = FormsTest;
using pixels::CountOf;
using pixels::PixelIs;

// Makes a control that the form owns, or the parent itself where it has no form, while the parent
// is the window that shows it. Bounds count from the parent: the check box put at (8, 20) in the
// group at (176, 150) lies at (184, 170) on the form.
template <class T>
T *Put(TWinControl *parent, int x, int y, int w, int h) {
  T *c = new T(parent->GetParentForm() ? static_cast<TComponent *>(parent->GetParentForm()) : parent);
  c->SetParent(parent);
  c->SetBounds(x, y, w, h);
  return c;
}

TEST_F(LookTest, EveryControlOnOneForm) {
  std::filesystem::create_directories(C("Pics/Sub"));
  // The content is a single letter, not a picture: only the names matter, since the file list
  // shows them and loads nothing here.
  for (const char *n : {"clouds.bmp", "forest.jpg", "notes.txt"}) std::ofstream(C(std::string("Pics/") + n)) << "x";
  // The folder must exist by now, and the current directory is set before the form and its drive,
  // directory and file lists are made.
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\Pics"));

  TForm *f = new TForm(Application);
  f->SetCaption("Look");
  f->SetBorderStyle(bsSingle);
  // The client size is the coordinate space of all probes below; the picture taken later must
  // measure exactly 640 x 420.
  f->SetClientWidth(640);
  f->SetClientHeight(420);

  auto *title = Put<TLabel>(f, 8, 8, 200, 13);
  // The ampersand is not drawn as such; it marks the letter behind it as the access key.
  title->SetCaption("&Activated Startup Logos List");
  auto *bold = Put<TLabel>(f, 8, 26, 200, 13);
  bold->SetCaption("Get update from:");
  bold->Font()->SetStyle(TFontStyles{fsBold});
  bold->Font()->SetColor(clRed);

  auto *btn = Put<TButton>(f, 8, 46, 75, 25);
  btn->SetCaption("&Uninstall");
  auto *exit = Put<TButton>(f, 90, 46, 75, 25);
  exit->SetCaption("&Exit");

  auto *cb1 = Put<TCheckBox>(f, 8, 80, 120, 17);
  cb1->SetCaption("Auto Check");
  cb1->SetChecked(true);
  auto *cb2 = Put<TCheckBox>(f, 8, 98, 120, 17);
  cb2->SetCaption("Include Subfolders");

  auto *r1 = Put<TRadioButton>(f, 140, 80, 110, 17);
  r1->SetCaption("Back Ground");
  r1->SetChecked(true);
  auto *r2 = Put<TRadioButton>(f, 140, 98, 110, 17);
  r2->SetCaption("White");

  auto *edit = Put<TEdit>(f, 8, 122, 160, 21);
  edit->SetText("C:\\WINDOWS\\Clouds.bmp");
  auto *combo = Put<TComboBox>(f, 176, 122, 100, 21);
  for (const char *s : {"Boot ", "Day", "Week", "Month"}) combo->Items()->Add(s);
  combo->SetText("Boot ");

  auto *list = Put<TListBox>(f, 8, 150, 160, 80);
  for (const char *s : {"C:\\WINDOWS\\Clouds.bmp", "Error File C:\\x.bmp", "C:\\Logo.sys"}) list->Items()->Add(s);
  // Index 1 is the second row. Rows are 13 pixels high inside a two-pixel frame, so it covers y
  // 165 to 177, between the first from 152 and the third from 178.
  list->SetItemIndex(1);

  auto *group = Put<TGroupBox>(f, 176, 150, 110, 80);
  group->SetCaption("Options");
  auto *inGroup = Put<TCheckBox>(group, 8, 20, 95, 17);
  inGroup->SetCaption("Show Preview");
  inGroup->SetChecked(true);

  auto *panel = Put<TPanel>(f, 8, 238, 130, 40);
  panel->SetCaption("Screensaver");
  auto *lowered = Put<TPanel>(f, 146, 238, 140, 40);
  lowered->SetBevelOuter(bvLowered);
  lowered->SetColor(clBlack);
  lowered->Font()->SetColor(clYellow);
  lowered->SetCaption("Mask Files *.bmp");

  auto *bevel = Put<TBevel>(f, 8, 286, 278, 2);
  bevel->SetShape(bsTopLine);

  auto *image = Put<TImage>(f, 8, 296, 64, 48);
  TBitmap bmp;
  bmp.SetSize(64, 48);
  TCanvas *c = bmp.Canvas();
  c->Brush()->SetColor(clNavy);
  c->FillRect(Rect(0, 0, 64, 48));
  c->Brush()->SetColor(clYellow);
  // The ellipse is centred at (32, 24) in the bitmap, which is (40, 320) on the form. The image
  // control has the bitmap's own size, so stretching changes no coordinate.
  c->Ellipse(8, 8, 56, 40);
  // The drawing is ended before the bitmap is handed to the picture.
  c->EndPainting();
  image->Picture()->SetBitmap(&bmp);
  image->SetStretch(true);

  auto *gauge = Put<TGauge>(f, 80, 296, 206, 20);
  gauge->SetForeColor(clNavy);
  gauge->SetProgress(64);
  auto *progress = Put<TProgressBar>(f, 80, 324, 206, 16);
  progress->SetPosition(40);

  auto *shape = Put<TShape>(f, 8, 352, 40, 40);
  shape->SetShape(stCircle);
  shape->Brush()->SetColor(clLime);

  auto *drives = Put<TDriveComboBox>(f, 300, 8, 150, 21);
  drives->SetTextCase(tcUpperCase);
  auto *dirs = Put<TDirectoryListBox>(f, 300, 34, 150, 90);
  auto *files = Put<TFileListBox>(f, 300, 130, 150, 90);
  files->SetShowGlyphs(true);
  // Drive box, directory list and file list form a chain, linked once all three exist: a choice in
  // one sets what the next one shows.
  drives->SetDirList(dirs);
  dirs->SetFileList(files);

  auto *tree = Put<TTreeView>(f, 460, 8, 170, 110);
  TTreeNode *general = tree->Items()->Add(nullptr, "General");
  tree->Items()->AddChild(general, "Skins");
  tree->Items()->AddChild(general, "Colors");
  // Add with a node puts the new one beside it, not below, so Auto Run becomes a second root after
  // General, with Info as its child.
  tree->Items()->AddChild(tree->Items()->Add(general, "Auto Run"), "Info");
  tree->FullExpand();
  // General is the first row, so its highlight must be in the top 16 pixels of the tree.
  tree->SetSelected(general);

  auto *view = Put<TListView>(f, 460, 126, 170, 94);
  view->SetViewStyle(vsReport);
  view->Columns()->Add()->SetCaption("Control");
  view->Columns()->Add()->SetCaption("Left");
  TListItem *row = view->Items()->Add();
  row->SetCaption("Master Peak");
  // The caption fills the first column and the subitems the ones after it: 12 stands under Left.
  row->SubItems()->Add("12");

  auto *book = Put<TTabbedNotebook>(f, 300, 230, 330, 180);
  // Removes what a new notebook starts with, so the three names added next get the indexes 0 to 2
  // and Page(0) is General.
  book->Pages()->Clear();
  for (const char *n : {"General", "Skins", "Colors"}) book->Pages()->Add(n);
  book->SetActivePage("General");
  auto *onPage = Put<TLabel>(book->Page(0), 10, 10, 200, 13);
  onPage->SetCaption("Kestrove Vendrasil Have Randomized For You:");

  f->Show();
  // Lets the pending layout and paint messages run before the window is captured.
  Application->ProcessMessages();
  QImage shot = vcl::qt::WidgetOf(f)->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  // The probes are fixed pixel positions, so they hold only if one form pixel is one picture
  // pixel. A scaled screen would show up here first.
  EXPECT_EQ(shot.width(), 640);
  EXPECT_EQ(shot.height(), 420);
  const QColor face = vcl::qt::ToQColor(clBtnFace), window = vcl::qt::ToQColor(clWindow), white(255, 255, 255), black(0, 0, 0),
               shadow = vcl::qt::ToQColor(clBtnShadow), highlight = vcl::qt::ToQColor(clHighlight);
  {
    SCOPED_TRACE("the button face colour shows where no control is");
    EXPECT_TRUE(PixelIs(shot, 295, 415, face));
    // This point is within the bold label's bounds, x 8 to 207 and y 26 to 38, but to the right of
    // its short text, so it also shows that the label paints no background of its own.
    EXPECT_TRUE(PixelIs(shot, 150, 30, face));
  }
  {
    SCOPED_TRACE("a label's text in its font colour, on the form");
    EXPECT_GT(CountOf(shot, QRect(8, 26, 200, 13), QColor(255, 0, 0)), 20);
    EXPECT_GT(CountOf(shot, QRect(8, 8, 200, 13), black, 80), 20);
  }
  {
    SCOPED_TRACE("a raised button: light upper-left, black lower-right, the face inside, a black caption");
    // The button covers x 90 to 164 and y 46 to 70, so the four edge probes sit on its first row,
    // first column, last row and last column: 90 + 75 - 1 = 164 and 46 + 25 - 1 = 70.
    EXPECT_TRUE(PixelIs(shot, 100, 46, white));
    EXPECT_TRUE(PixelIs(shot, 90, 60, white));
    EXPECT_TRUE(PixelIs(shot, 100, 70, black));
    EXPECT_TRUE(PixelIs(shot, 164, 60, black));
    EXPECT_TRUE(PixelIs(shot, 95, 58, face));
    EXPECT_GT(CountOf(shot, QRect(90, 46, 75, 25), black), 40 + 20);
  }
  {
    SCOPED_TRACE("an edit: sunken frame, window-coloured inside, its text");
    EXPECT_TRUE(PixelIs(shot, 60, 122, shadow));
    // Near the right end of the edit, past the end of its text.
    EXPECT_TRUE(PixelIs(shot, 160, 132, window));
    EXPECT_GT(CountOf(shot, QRect(10, 124, 150, 17), black, 80), 20);
  }
  {
    SCOPED_TRACE("a list box: its selected row in the highlight colour, the others on the window colour");
    // The three probes at x = 160 lie to the right of the row texts, one in each row: y 158, 171
    // and 184 are 13 apart.
    EXPECT_TRUE(PixelIs(shot, 160, 171, highlight));
    EXPECT_TRUE(PixelIs(shot, 160, 158, window));
    EXPECT_TRUE(PixelIs(shot, 160, 184, window));
    EXPECT_GT(CountOf(shot, QRect(10, 165, 150, 13), vcl::qt::ToQColor(clHighlightText), 80), 20);
  }
  {
    SCOPED_TRACE("a checked box shows its mark, an unchecked one a clear white box");
    // 13 x 13 boxes with a two-pixel sunken frame, centred on the 17 pixel high controls.
    const QRect checked(10, 84, 9, 9), unchecked(10, 102, 9, 9);
    EXPECT_GT(CountOf(shot, checked, black), 8);
    EXPECT_GT(CountOf(shot, checked, window), 20);
    // All 9 * 9 = 81 inner pixels must be clear; one stray pixel of a mark fails this.
    EXPECT_EQ(CountOf(shot, unchecked, window), 81);
    EXPECT_TRUE(PixelIs(shot, 9, 101, black)) << "the frame's dark inner edge";
  }
  {
    SCOPED_TRACE("a checked radio button shows its dot, an unchecked one none");
    EXPECT_GT(CountOf(shot, QRect(144, 85, 4, 4), black), 3);
    // The same patch as above moved down by 18, the distance between the two radio buttons.
    EXPECT_EQ(CountOf(shot, QRect(144, 103, 4, 4), black), 0);
  }
  {
    SCOPED_TRACE("a lowered black panel with a yellow caption");
    EXPECT_TRUE(PixelIs(shot, 155, 260, black));
    EXPECT_GT(CountOf(shot, QRect(148, 240, 136, 36), QColor(255, 255, 0), 80), 20);
    EXPECT_TRUE(PixelIs(shot, 146, 250, shadow));
  }
  {
    SCOPED_TRACE("the image shows its bitmap: navy, a yellow ellipse in the middle");
    // The bitmap's pixel (2, 2), in the corner that the ellipse does not reach.
    EXPECT_TRUE(PixelIs(shot, 10, 298, vcl::qt::ToQColor(clNavy)));
    EXPECT_TRUE(PixelIs(shot, 40, 320, QColor(255, 255, 0)));
  }
  {
    SCOPED_TRACE("the gauge fills 64 per cent in its fore colour, the rest white");
    EXPECT_TRUE(PixelIs(shot, 90, 300, vcl::qt::ToQColor(clNavy)));
    // 206 * 60 / 100 = 123 gives x = 203, and 68 per cent gives x = 220. The fill should end near
    // 80 + 131 = 211, so the two probes close in on it from both sides.
    EXPECT_TRUE(PixelIs(shot, 80 + 206 * 60 / 100, 300, vcl::qt::ToQColor(clNavy)));
    EXPECT_TRUE(PixelIs(shot, 80 + 206 * 68 / 100, 300, white));
    EXPECT_TRUE(PixelIs(shot, 280, 312, white));
  }
  {
    SCOPED_TRACE("the progress bar fills 40 per cent in the highlight colour");
    EXPECT_TRUE(PixelIs(shot, 90, 332, highlight));
    EXPECT_TRUE(PixelIs(shot, 80 + 206 * 36 / 100, 332, highlight));
    // The fill should end near 80 + 82 = 162. The probes at 36 and 44 per cent are x = 154 and
    // 170, which leaves some room for how the style draws the end of the bar.
    EXPECT_FALSE(PixelIs(shot, 80 + 206 * 44 / 100, 332, highlight));
    EXPECT_FALSE(PixelIs(shot, 270, 332, highlight));
  }
  {
    SCOPED_TRACE("the shape is a lime circle: lime in its middle, the form in its corners");
    EXPECT_TRUE(PixelIs(shot, 28, 372, QColor(0, 255, 0)));
    // The corner is about 27 pixels from the centre at (28, 372), beyond the radius of 20, so the
    // form must show through there.
    EXPECT_TRUE(PixelIs(shot, 9, 353, face));
  }
  {
    SCOPED_TRACE("the tree highlights its selected node");
    EXPECT_GT(CountOf(shot, QRect(460, 8, 170, 16), highlight), 40);
    // The rows below the first must have no highlight at all, so just one node appears selected.
    EXPECT_EQ(CountOf(shot, QRect(460, 24, 170, 80), highlight), 0);
  }

  // A failed EXPECT does not end the test, so the picture is still written when a probe misses,
  // and can be looked at to find out why.
  std::filesystem::path out = std::filesystem::path(W9X_BUILD_DIR) / "look";
  std::filesystem::create_directories(out);
  ASSERT_TRUE(shot.save(QString::fromStdString((out / "vcl_controls.png").string())));
}

}  // namespace
