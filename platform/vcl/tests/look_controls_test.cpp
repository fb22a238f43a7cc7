// One window with every kind of control, written as a picture into the build tree so the
// look (the Windows style, the stand-in fonts, bevels and colours) can be checked by eye.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <filesystem>
#include <fstream>

#include "support/forms_fixture.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FileCtrl.h"
#include "vcl/Gauges.h"
#include "vcl/StdCtrls.h"
#include "vcl/TabNotBk.h"
#include "vcl/qt/Controls.h"

namespace {

using LookTest = FormsTest;

template <class T>
T *Put(TWinControl *parent, int x, int y, int w, int h) {
  T *c = new T(parent->GetParentForm() ? static_cast<TComponent *>(parent->GetParentForm()) : parent);
  c->SetParent(parent);
  c->SetBounds(x, y, w, h);
  return c;
}

TEST_F(LookTest, EveryControlOnOneForm) {
  std::filesystem::create_directories(C("Pics/Sub"));
  for (const char *n : {"clouds.bmp", "forest.jpg", "notes.txt"}) std::ofstream(C(std::string("Pics/") + n)) << "x";
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\Pics"));

  TForm *f = new TForm(Application);
  f->SetCaption("Look");
  f->SetBorderStyle(bsSingle);
  f->SetClientWidth(640);
  f->SetClientHeight(420);

  auto *title = Put<TLabel>(f, 8, 8, 200, 13);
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
  c->Ellipse(8, 8, 56, 40);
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
  drives->SetDirList(dirs);
  dirs->SetFileList(files);

  auto *tree = Put<TTreeView>(f, 460, 8, 170, 110);
  TTreeNode *general = tree->Items()->Add(nullptr, "General");
  tree->Items()->AddChild(general, "Skins");
  tree->Items()->AddChild(general, "Colors");
  tree->Items()->AddChild(tree->Items()->Add(general, "Auto Run"), "Info");
  tree->FullExpand();
  tree->SetSelected(general);

  auto *view = Put<TListView>(f, 460, 126, 170, 94);
  view->SetViewStyle(vsReport);
  view->Columns()->Add()->SetCaption("Control");
  view->Columns()->Add()->SetCaption("Left");
  TListItem *row = view->Items()->Add();
  row->SetCaption("Master Peak");
  row->SubItems()->Add("12");

  auto *book = Put<TTabbedNotebook>(f, 300, 230, 330, 180);
  book->Pages()->Clear();
  for (const char *n : {"General", "Skins", "Colors"}) book->Pages()->Add(n);
  book->SetActivePage("General");
  auto *onPage = Put<TLabel>(book->Page(0), 10, 10, 200, 13);
  onPage->SetCaption("Kestrove Vendrasil Have Randomized For You:");

  f->Show();
  Application->ProcessMessages();
  QImage shot = vcl::qt::WidgetOf(f)->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.width(), 640);
  EXPECT_EQ(shot.height(), 420);
  // The button face colour shows where no control is.
  EXPECT_EQ(shot.pixelColor(295, 415), ToQColor(clBtnFace));

  std::filesystem::path out = std::filesystem::path(W9X_BUILD_DIR) / "look";
  std::filesystem::create_directories(out);
  ASSERT_TRUE(shot.save(QString::fromStdString((out / "vcl_controls.png").string())));
}

}  // namespace
