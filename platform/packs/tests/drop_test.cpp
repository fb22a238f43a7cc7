/*
 * Tests dropping files on a list box by sending it the Qt drag events directly, with no real mouse
 * drag. SetUp registers the list with a target that takes links only, and its handler records what
 * arrives. Drag plays enter, move and drop over real files made by File, and the tests then
 * compare the recorded names with the paths w9x::ToWindows gives.
 */
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <fstream>

#include "vcl/qt/Controls.h"
#include "w9x/files.h"
#include "packs/DropFiles.h"
#include "support/packs_fixture.h"
#include "vcl/StdCtrls.h"

using packs::testing::PacksTest;

namespace {

class DropTest : public PacksTest {
 protected:
  void SetUp() override {
    // The base goes first, as form_ and c_ are used below.
    PacksTest::SetUp();
    list = new TListBox(form_.get());
    list->SetParent(form_.get());
    list->SetBounds(0, 0, 200, 150);
    target = new TDropFileTarget(form_.get());
    target->SetDragTypes({dtLink});
    target->SetGetDataOnEnter(true);
    target->OnDrop = [this](TObject *sender, TShiftState, TPoint, int &effect) {
      EXPECT_EQ(sender, target);
      ++drops;
      lastEffect = effect;
      // Copied during the event, because the next drop replaces Files(). The names add up over
      // several drops, since nothing clears dropped.
      for (int i = 0; i < target->Files()->Count(); ++i) dropped.push_back(target->Files()->Strings(i));
    };
    target->Register(list);
    std::filesystem::create_directories(c_ / "pics");
  }
  std::filesystem::path File(const std::filesystem::path &p) {
    std::filesystem::create_directories(p.parent_path());
    // The stream is a temporary, so the file is written and closed before the path is returned.
    std::ofstream(p) << "x";
    return p;
  }
  // Where the list takes drags: its viewport.
  QWidget *DropWidget() {
    QWidget *w = vcl::qt::WidgetOf(list);
    if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) return area->viewport();
    return w;
  }
  // Enter, move and drop as a file manager does; returns whether the drop was accepted.
  bool Drag(const std::vector<std::filesystem::path> &files, Qt::DropActions actions = Qt::CopyAction | Qt::LinkAction) {
    // The events keep only a pointer to it, so it has to live until the last one is sent.
    QMimeData mime;
    QList<QUrl> urls;
    for (auto &f : files) urls << QUrl::fromLocalFile(QString::fromStdString(f.string()));
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(DropWidget(), &enter);
    // A refused enter ends the drag, so no move or drop follows.
    if (!enter.isAccepted()) return false;
    // The target has to choose the link even though the source offers a copy too.
    EXPECT_EQ(enter.dropAction(), Qt::LinkAction);
    QDragMoveEvent move(QPoint(12, 12), actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(DropWidget(), &move);
    QDropEvent drop(QPointF(12, 12), actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(DropWidget(), &drop);
    return drop.isAccepted();
  }
  TListBox *list = nullptr;
  TDropFileTarget *target = nullptr;
  int drops = 0, lastEffect = -1;
  std::vector<String> dropped;
};

TEST_F(DropTest, HandsOverWindowsPathsInTheDropOrder) {
  auto b = File(c_ / "pics" / "b.bmp");
  auto a = File(c_ / "pics" / "a.bmp");
  auto song = File(c_ / "Music" / "Song One.mp3");
  // The names are not in alphabetical order, so a target that sorted them would fail.
  ASSERT_TRUE(Drag({b, song, a}));
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(lastEffect, DROPEFFECT_LINK);
  std::vector<String> expect = {w9x::ToWindows(b), w9x::ToWindows(song), w9x::ToWindows(a)};
  EXPECT_EQ(dropped, expect);
  EXPECT_EQ(dropped[0].substr(0, 3), "C:\\");
  EXPECT_NE(dropped[1].find("Song One.mp3"), String::npos);
}

TEST_F(DropTest, FilesOutsideTheDrivesAreLeftOut) {
  auto inside = File(c_ / "pics" / "in.bmp");
  auto outside = File(dir_ / "elsewhere" / "out.bmp");
  auto machineFile = root_ / "machine.ini";  // in the machine, but on no drive
  ASSERT_TRUE(Drag({outside, inside, machineFile}));
  // One file on a drive is enough for the drop to count; the others vanish from the list without
  // shifting it.
  std::vector<String> expect = {w9x::ToWindows(inside)};
  EXPECT_EQ(dropped, expect);
}

TEST_F(DropTest, NothingOnADriveMeansNoDropEvent) {
  auto outside = File(dir_ / "elsewhere" / "out.bmp");
  // The result is ignored on purpose: this test only says that the handler does not run.
  Drag({outside});
  EXPECT_EQ(drops, 0);
}

TEST_F(DropTest, OnlyTheAllowedDragTypeIsTaken) {
  auto a = File(c_ / "pics" / "a.bmp");
  // No link among the offered actions, so the enter event itself is refused.
  EXPECT_FALSE(Drag({a}, Qt::CopyAction | Qt::MoveAction));
  EXPECT_EQ(drops, 0);
}

TEST_F(DropTest, EachDropReplacesTheFiles) {
  auto a = File(c_ / "a.bmp");
  auto b = File(c_ / "b.bmp");
  Drag({a, b});
  Drag({b});
  EXPECT_EQ(drops, 2);
  // Two drops bring three names in all, but Files() holds just the one from the last drop.
  EXPECT_EQ(target->Files()->Count(), 1);
  EXPECT_EQ(target->Files()->Strings(0), w9x::ToWindows(b));
}

TEST_F(DropTest, UnregisteredOrFreedTargetTakesNothing) {
  auto a = File(c_ / "a.bmp");
  target->Unregister();
  EXPECT_EQ(target->Target(), nullptr);
  // The list still exists here; only the registration is gone.
  EXPECT_FALSE(Drag({a}));
  EXPECT_EQ(drops, 0);
  target->Register(list);
  EXPECT_EQ(target->Target(), list);
  // The target must drop its pointer when the list is destroyed. The member is cleared too, so
  // nothing uses the freed list.
  delete list;
  list = nullptr;
  EXPECT_EQ(target->Target(), nullptr);
}

TEST_F(DropTest, TextDragsAreRefused) {
  QMimeData mime;
  // Looks like a path but is plain text with no URL. The link action is allowed, so the refusal
  // comes from the content.
  mime.setText("C:\\pics\\a.bmp");
  QDragEnterEvent enter(QPoint(10, 10), Qt::LinkAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(DropWidget(), &enter);
  EXPECT_FALSE(enter.isAccepted());
}

}  // namespace
