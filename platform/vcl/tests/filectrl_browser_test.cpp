// The drive picker, folder list and file list over a temporary machine.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QWidget>
#include <fstream>

#include "vcl/qt/Controls.h"
#include "vcl/qt/StdCtrls.h"
#include "w9x/machine.h"
#include "support/forms_fixture.h"
#include "vcl/FileCtrl.h"
#include "win/fileapi.h"

namespace {

// Every test starts with a fresh C: drive holding Pics, and with the three controls chained: the
// drive box drives the folder list, which drives the file list.
class FileCtrlTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    std::filesystem::create_directories(C("Pics/sub1"));
    std::filesystem::create_directories(C("Pics/Sub0"));
    for (const char *name : {"a.BMP", "b.jpg", "c.txt", "d.jpeg", "iiiiiiii.ii"}) std::ofstream(C(std::string("Pics/") + name)) << "x";
    // Set before the controls are made, because the folder list is expected to start in the
    // process's current folder.
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
    form_ = new TForm(Application);
    drives_ = new TDriveComboBox(form_);
    drives_->SetParent(form_);
    dirs_ = new TDirectoryListBox(form_);
    dirs_->SetParent(form_);
    files_ = new TFileListBox(form_);
    files_->SetParent(form_);
    drives_->SetDirList(dirs_);
    dirs_->SetFileList(files_);
  }
  static String Cwd() {
    char buf[MAX_PATH];
    // The call returns the length without the closing NUL, so the string takes exactly n
    // characters from the buffer.
    DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
    return String(buf, n);
  }
  TForm *form_ = nullptr;
  TDriveComboBox *drives_ = nullptr;
  TDirectoryListBox *dirs_ = nullptr;
  TFileListBox *files_ = nullptr;
};

// Copies the entries out so that a test can compare content, count and order in one step.
std::vector<String> ItemsOf(TCustomListBox *lb) {
  std::vector<String> v;
  for (int i = 0; i < lb->Items()->Count(); ++i) v.push_back(lb->Items()->Strings(i));
  return v;
}

TEST_F(FileCtrlTest, DrivesAreListedWithTheirLetterInTheChosenCase) {
  ASSERT_GE(drives_->Items()->Count(), 1);
  // Only the first two characters are compared; the rest of an entry may vary.
  EXPECT_EQ(drives_->Items()->Strings(0).substr(0, 2), "c:");
  drives_->SetTextCase(tcUpperCase);
  EXPECT_EQ(drives_->Items()->Strings(0).substr(0, 2), "C:");
  EXPECT_EQ(drives_->Drive(), 'C');
  // Q: is not a drive of this machine, and choosing it raises rather than leaving the box without
  // a drive.
  EXPECT_THROW(drives_->SetDrive('Q'), EInOutError);
}

TEST_F(FileCtrlTest, ChoosingADriveMovesTheFolderList) {
  std::filesystem::create_directories(root_ / "d-drive" / "Music");
  w9x::Machine::Current().SetDrive('D', root_ / "d-drive");
  // SetUp filled the box before D: existed, so the list has to be built again to show it.
  drives_->BuildList();
  drives_->SetTextCase(tcUpperCase);
  ASSERT_EQ(drives_->Items()->Count(), 2);
  EXPECT_EQ(drives_->Items()->Strings(1).substr(0, 2), "D:");
  std::string events;
  drives_->OnChange = [&](TObject *) { events += "change "; };
  drives_->OnClick = [&](TObject *) { events += "click "; };
  VclTest::UserChoose(drives_, 1);
  // One string records both handlers, which proves the order, click before change, and that each
  // ran once.
  EXPECT_EQ(events, "click change ");
  EXPECT_EQ(drives_->Drive(), 'D');
  // The choice passes through the link made in SetUp: the folder list moves to the root of D:, and
  // the process's current folder goes with it.
  EXPECT_EQ(dirs_->Directory(), "D:\\");
  EXPECT_EQ(Cwd(), "D:\\");
  EXPECT_EQ(ItemsOf(dirs_), (std::vector<String>{"D:\\", "Music"}));
}

TEST_F(FileCtrlTest, TheFolderListShowsThePathAndTheSubFolders) {
  EXPECT_EQ(dirs_->Directory(), "C:\\");
  int changes = 0;
  dirs_->OnChange = [&](TObject *) { ++changes; };
  dirs_->SetDirectory("c:\\pics");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(dirs_->Directory(), Cwd());  // the process's current folder follows
  // Four entries: the root, Pics and its two sub-folders.
  ASSERT_EQ(dirs_->Items()->Count(), 4);
  EXPECT_EQ(dirs_->Items()->Strings(0), "C:\\");
  EXPECT_EQ(dirs_->Items()->Strings(2), "Sub0");
  EXPECT_EQ(dirs_->Items()->Strings(3), "sub1");
  // The selection rests on the shown folder itself, which follows its parents and precedes its
  // sub-folders.
  EXPECT_EQ(dirs_->ItemIndex(), 1);
  EXPECT_EQ(files_->Directory(), dirs_->Directory());

  // Opening a sub-folder entry, as a double click does.
  VclTest::UserDblClickItem(dirs_, 3);
  EXPECT_EQ(Cwd(), dirs_->Directory());
  // Inside sub1 the list is the root, Pics and sub1, as that folder has no sub-folders.
  EXPECT_EQ(dirs_->Items()->Count(), 3);
  // Back to the root.
  VclTest::UserDblClickItem(dirs_, 0);
  EXPECT_EQ(dirs_->Directory(), "C:\\");
  // One change for SetDirectory and one for each of the two double clicks.
  EXPECT_EQ(changes, 3);
}

// Folder levels are indented as a tree: the root flush left, each folder of the path one step
// further, the shown folder's sub-folders one more; the glyphs move with their entries.
TEST_F(FileCtrlTest, FolderLevelsAreIndented) {
  dirs_->SetBounds(0, 0, 200, 120);
  dirs_->SetDirectory("C:\\Pics");
  ASSERT_EQ(ItemsOf(dirs_), (std::vector<String>{"C:\\", "Pics", "Sub0", "sub1"}));
  EXPECT_EQ(dirs_->ItemLevel(0), 0);
  EXPECT_EQ(dirs_->ItemLevel(1), 1);
  EXPECT_EQ(dirs_->ItemLevel(2), 2);
  EXPECT_EQ(dirs_->ItemLevel(3), 2);
  QImage img = vcl::qt::WidgetOf(dirs_)->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Finds how far a row is indented: the leftmost column with a pixel unlike the row's background,
  // or -1 for a blank row. The background is sampled near the right end, so an entry must not
  // reach that far.
  auto firstInk = [&](int index) {
    TRect r = dirs_->ItemRect(index);
    QRgb back = img.pixel(img.width() - 6, (r.Top + r.Bottom) / 2);
    for (int x = 3; x < img.width() - 6; ++x)  // inside the list's frame
      for (int y = r.Top + 1; y < r.Bottom - 1; ++y)
        if (img.pixel(x, y) != back) return x;
    return -1;
  };
  // (The shown folder's entry is selected: its highlight runs across the row.)
  int root = firstInk(0), sub = firstInk(2), other = firstInk(3);
  // Sub0 lies two levels below the root, and its glyph must start at least 12 pixels further
  // right. Its sibling sub1 must start in exactly the same column.
  EXPECT_GE(sub, root + 12);
  EXPECT_EQ(other, sub);
}

TEST_F(FileCtrlTest, AFolderThatCannotBeEnteredRaisesAndChangesNothing) {
  dirs_->SetDirectory("C:\\Pics");
  String before = dirs_->Directory();
  // The failure must leave no half-made move: both the list's folder and the process's current
  // folder are compared with the value taken before.
  EXPECT_THROW(dirs_->SetDirectory("C:\\Nowhere"), EInOutError);
  EXPECT_EQ(dirs_->Directory(), before);
  EXPECT_EQ(Cwd(), before);
}

TEST_F(FileCtrlTest, TheFileListMatchesEachPatternOfTheMask) {
  dirs_->SetDirectory("C:\\Pics");
  // The mask has one letter more than the file iiiiiiii.ii, and a near match is no match.
  files_->SetMask("iiiiiiii.iii");
  EXPECT_TRUE(ItemsOf(files_).empty());
  // Matching ignores case, so a.BMP fits *.bmp, while d.jpeg does not fit *.jpg.
  files_->SetMask("*.bmp;*.jpg");
  EXPECT_EQ(ItemsOf(files_), (std::vector<String>{"a.BMP", "b.jpg"}));
  files_->SetMask("*.*");
  EXPECT_EQ(files_->Items()->Count(), 5);  // folders are not files
  // The blank after the semicolon is not part of the pattern. Entries come in name order, not
  // pattern order: a.BMP is first although *.txt is named first.
  files_->SetMask("*.txt; *.bmp");
  EXPECT_EQ(ItemsOf(files_), (std::vector<String>{"a.BMP", "c.txt"}));
}

TEST_F(FileCtrlTest, FileNameIsTheSelectedEntryWithItsFolder) {
  dirs_->SetDirectory("C:\\Pics");
  files_->SetMultiSelect(true);
  files_->SetMask("*.bmp;*.jpg");
  EXPECT_EQ(files_->FileName(), "");
  int clicks = 0;
  files_->OnClick = [&](TObject *) { ++clicks; };
  VclTest::UserSelect(files_, 1);
  EXPECT_EQ(clicks, 1);
  // C:\Pics has no closing backslash, so FileName adds one. At the root below the folder already
  // ends in one, and the name must not get a second.
  EXPECT_EQ(files_->FileName(), dirs_->Directory() + "\\b.jpg");
  // With multiple selection the last entry can be deselected, and FileName is then empty again.
  files_->SetSelected(1, false);
  EXPECT_EQ(files_->FileName(), "");
  dirs_->SetDirectory("C:\\");
  std::ofstream(C("top.bmp")) << "x";
  // The file was created after the list had read the root, so it has to be read again before the
  // entry can be selected.
  files_->Update();
  VclTest::UserSelect(files_, 0);
  EXPECT_EQ(files_->FileName(), "C:\\top.bmp");
}

TEST_F(FileCtrlTest, HiddenFilesStayOutUnlessAsked) {
  ASSERT_TRUE(SetFileAttributesA("C:\\Pics\\c.txt", FILE_ATTRIBUTE_HIDDEN));
  dirs_->SetDirectory("C:\\Pics");
  files_->SetMask("*.txt");
  EXPECT_TRUE(ItemsOf(files_).empty());
  // Changing the file types reads the folder again by itself, with no call to Update. Normal and
  // hidden are separate members of the set, and both are given here.
  files_->SetFileType(TFileType{ftNormal, ftHidden});
  EXPECT_EQ(ItemsOf(files_), std::vector<String>{"c.txt"});
}

}  // namespace

namespace {

TEST_F(FileCtrlTest, DriveIconsAreLookedUpWhenTheBoxIsFirstShown) {
  ASSERT_GE(drives_->Items()->Count(), 1);
  EXPECT_FALSE(drives_->HasDriveIcons());
  // Building the list while the form is hidden still looks up no icons.
  drives_->BuildList();
  EXPECT_FALSE(drives_->HasDriveIcons());
  form_->Show();
  // Lets the events caused by Show be handled before the icons are checked.
  QApplication::processEvents();
  EXPECT_TRUE(drives_->HasDriveIcons());
  // Looks at the Qt combo box itself, so the flag alone cannot satisfy the test.
  EXPECT_FALSE(vcl::qt::ComboOf(drives_)->itemIcon(0).isNull());
  // Listed again while shown, the drives get theirs at once.
  drives_->BuildList();
  EXPECT_TRUE(drives_->HasDriveIcons());
  EXPECT_FALSE(vcl::qt::ComboOf(drives_)->itemIcon(0).isNull());
}

}  // namespace
