// Adding files: the browser with duplicate removal, dropped files, the search panel, and the
// browser's delete and open commands.
#include <QObject>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "w9x/testing.h"
#include "frontend/PLR.h"
#include "support/drop.h"
#include "support/lists_fixture.h"
#include "vcl/Testing.h"
#include "win/shellapi.h"
#include "win/windows.h"

namespace {

// Checks the ways in which files reach Main->MainList (browser, double-click, drop and search),
// along with duplicate removal and the browser's delete and open commands. A typical test puts
// files on the test machine, calls StartUp, fills the list for a category with Show, and then acts
// through VclTest as a user would. It compares the complete list, so order and repeats count as
// well as content. Many tests also look at SaveAll, which adding from the browser enables but
// dropping and searching leave disabled. M turns a bare file name into its path in C:\MEDIA.
constexpr auto M = MediaPath;

// Holds the steps for adding from the browser, to be called in the order Browse, Pick,
// AddSelected.
class AddingTest : public ListsFixture {
protected:
  // FileListBox1 follows the directory box, so this has to come before Pick looks up names there.
  void Browse(const std::string &folder) { Main->DirectoryListBox1->SetDirectory(folder); }
  // Selects browser entries by name with Ctrl-clicks, as the user picks several files.
  void Pick(const std::vector<std::string> &names) {
    // Names are compared exactly, including case. A Ctrl-click toggles an entry, so naming the
    // same file twice would unselect it again.
    for (const auto &name : names) {
      int index = -1;
      for (int i = 0; i < Main->FileListBox1->Items()->Count(); ++i)
        if (Main->FileListBox1->Items()->Strings(i) == name)
          index = i;
      // A failed assertion here leaves only this helper; the calling test runs on with fewer files
      // selected.
      ASSERT_GE(index, 0) << name;
      VclTest::UserSelect(Main->FileListBox1, index, TShiftState() << ssCtrl);
    }
  }
  // Opens the list's context menu and chooses its add command.
  void AddSelected() {
    VclTest::UserRightClick(Main->FileListBox1);
    VclTest::UserChooseMenuItem(Main->JOVMenuItem1);
  }
};

// ---- the browser ----

TEST_F(AddingTest, AtADriveRootTheNameFollowsTheRoot) {
  // The root's name already ends in a backslash, so the expected path must not gain a second one.
  WriteText("C:\\a.bmp", "x");
  StartUp();
  Show(catWallpaper, {});
  Browse("C:\\");
  Pick({"a.bmp"});
  AddSelected();
  EXPECT_EQ(Items(Main->MainList), (std::vector<std::string>{"C:\\a.bmp"}));
  EXPECT_TRUE(Main->SaveAll->Enabled());
}

TEST_F(AddingTest, InAFolderTheNamesFollowItInTheBrowsersOrder) {
  CreateDirectoryA("C:\\PICS", nullptr);
  // The files are written as b, a, c and picked as c, a, yet a comes before c in the result. That
  // shows the order comes from the browser, not from creation or from the clicks.
  for (const char *name : {"b.bmp", "a.bmp", "c.bmp"})
    WriteText(std::string("C:\\PICS\\") + name, "x");
  StartUp();
  Show(catWallpaper, {"C:\\OLD.BMP"});
  Browse("C:\\PICS");
  Pick({"c.bmp", "a.bmp"});
  AddSelected();
  // The entry that was already there stays in front; new ones go to the end.
  EXPECT_EQ(Items(Main->MainList), (std::vector<std::string>{"C:\\OLD.BMP", "C:\\PICS\\a.bmp", "C:\\PICS\\c.bmp"}));
}

TEST_F(AddingTest, NothingSelectedAddsNothingButSetsTheFlag) {
  StartUp();
  Show(catStartSound, {M("ding.wav")});
  Browse("C:\\MEDIA");
  // No Pick comes first, so the command runs with an empty selection.
  AddSelected();
  EXPECT_EQ(Items(Main->MainList), (std::vector<std::string>{M("ding.wav")}));
  // The add command enables SaveAll even though the list did not change.
  EXPECT_TRUE(Main->SaveAll->Enabled());
  EXPECT_FALSE(Main->Progress->Visible());
}

TEST_F(AddingTest, DuplicatesGoWhenDontAddSameFileIsTicked) {
  // X, Y, X and a case variant of X in the list; X and Z added: X, Y, X, x, X, Z.
  const std::string X = M("good.bmp"), Y = M("photo.jpg"), Z = M("pic.dib"), x = "c:\\media\\GOOD.BMP";
  StartUp();
  Show(catWallpaper, {X, Y, X, x});
  Browse("C:\\MEDIA");
  Pick({"good.bmp", "pic.dib"});
  AddSelected();
  // The entries at 2 and 4 repeat X exactly and go. The lower-case variant at 3 stays, because the
  // comparison respects case.
  EXPECT_EQ(Items(Main->MainList), (std::vector<std::string>{X, Y, x, Z}));
  // ListBox9 holds the positions of the removed entries as they were before any removal. Counted
  // after the first removal, the second would be 3 instead of 4.
  EXPECT_EQ(Items(Main->ListBox9), (std::vector<std::string>{"2", "4"}));
  EXPECT_FALSE(Main->Progress->Visible());
  EXPECT_TRUE(Main->SaveAll->Enabled());
}

TEST_F(AddingTest, DoubleClickAddsTheFile) {
  StartUp();
  Show(catWallpaper, {M("photo.jpg")});
  Browse("C:\\MEDIA");
  int index = -1;
  for (int i = 0; i < Main->FileListBox1->Items()->Count(); ++i)
    if (Main->FileListBox1->Items()->Strings(i) == "good.bmp")
      index = i;
  ASSERT_GE(index, 0);
  VclTest::UserDblClickItem(Main->FileListBox1, index);
  // The new file goes to the end, as with the menu command.
  EXPECT_EQ(Items(Main->MainList), (std::vector<std::string>{M("photo.jpg"), M("good.bmp")}));
  EXPECT_TRUE(Main->SaveAll->Enabled());
}

TEST_F(AddingTest, DuplicatesStayWhenTheBoxIsCleared) {
  const std::string X = M("good.bmp"), Y = M("photo.jpg");
  StartUp();
  Show(catWallpaper, {X, Y});
  // Clicking the label toggles CheckAdd, which is ticked after start-up; the next line confirms
  // that it is now cleared.
  VclTest::UserClick(Main->Label4);
  ASSERT_FALSE(Main->CheckAdd->Checked());
  Browse("C:\\MEDIA");
  Pick({"good.bmp"});
  AddSelected();
  EXPECT_EQ(Items(Main->MainList), (std::vector<std::string>{X, Y, X}));
}

TEST_F(AddingTest, DuplicateRemovalKeepsTheFirstOfEachGroupInOrder) {
  struct Case {
    std::vector<std::string> before, after;
  };
  // Covers neighbouring and scattered repeats, names that differ only in case, an empty list, and
  // a list that shrinks to one entry.
  const Case cases[] = {
      {{"X", "Y", "X", "X", "Z"}, {"X", "Y", "Z"}},
      {{"A", "B", "C", "B", "A"}, {"A", "B", "C"}},
      {{"C:\\A.BMP", "c:\\a.bmp", "C:\\A.BMP"}, {"C:\\A.BMP", "c:\\a.bmp"}},
      {{}, {}},
      {{"A", "A", "A"}, {"A"}},
  };
  StartUp();
  for (const auto &c : cases) {
    Show(catWallpaper, c.before);
    // Called directly rather than through the browser, so the entries need not be real files.
    Main->DelSamefile(Main->MainList);
    EXPECT_EQ(Items(Main->MainList), c.after);
    // The expected maximum is the number of entries plus the number removed. For X, Y, X, X, Z
    // that is 5 + 5 - 3 = 7, and for the empty list 0.
    EXPECT_EQ(Main->Progress->MaxValue(), static_cast<int>(c.before.size() + c.before.size() - c.after.size()));
  }
}

TEST_F(AddingTest, DuplicateRemovalKeepsTheSelectedEntry) {
  StartUp();
  Show(catWallpaper, {"A", "B", "A", "C"});
  // Selects "C". Removing the second "A" at position 2 moves "C" from 3 to 2, and the selection
  // has to move with it.
  Main->MainList->SetItemIndex(3);
  Main->DelSamefile(Main->MainList);
  EXPECT_EQ(Main->MainList->ItemIndex(), 2);
  EXPECT_EQ(Main->MainList->Items()->Strings(2), "C");
}

// ---- dropped files ----

struct DropCase {
  // Also becomes the last part of the test's name, so it must be unique and consist of letters,
  // digits and underscores.
  const char *name;
  TCategory category;
  std::vector<std::string> dropped;  // names in C:\MEDIA
  // The files expected in the list, in drop order; these are names in C:\MEDIA too.
  std::vector<std::string> added;
};

// GoogleTest finds this function through the argument's namespace and prints the case name instead
// of the raw bytes of the structure.
void PrintTo(const DropCase &c, std::ostream *os) { *os << c.name; }

class DropCaseTest : public AddingTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropCaseTest, DroppedFilesThatPassTheirTestAreAdded) {
  const DropCase &c = GetParam();
  StartUp();
  Show(c.category, {});
  std::vector<std::filesystem::path> files;
  // A drop delivers host paths, so each machine path is translated first. The list must then show
  // the machine paths again.
  for (const auto &name : c.dropped)
    files.push_back(Host(M(name)));
  ASSERT_TRUE(DropHostFiles(Main->MainList, files));
  std::vector<std::string> expected;
  for (const auto &name : c.added)
    expected.push_back(M(name));
  EXPECT_EQ(Items(Main->MainList), expected);
  // Unlike the browser's add command, a drop leaves SaveAll disabled.
  EXPECT_FALSE(Main->SaveAll->Enabled());
  // Files that fail the test are passed over without a message box.
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
}

// Each case mixes files that pass with files that do not, except the last, where one file is
// dropped twice and both entries must stay. Broken files with a fitting extension are among those
// refused.
INSTANTIATE_TEST_SUITE_P(
    Modes, DropCaseTest,
    ::testing::Values(
        DropCase{"WallpaperTakesPicturesByExtension", catWallpaper,
                 {"photo.jpg", "pic.dib", "broken.bmp", "good.bmp", "logo.sys"}, {"photo.jpg", "good.bmp"}},
        DropCase{"SkinLikeWallpaper", catIE5Skin, {"good.bmp", "saver.scr"}, {"good.bmp"}},
        DropCase{"SaverListTakesPicturesNotSavers", catScreenSaver, {"saver.scr", "photo.jpg"}, {"photo.jpg"}},
        DropCase{"LogoTakesBitmapData", catStartupLogo, {"photo.jpg", "logo.sys", "good.bmp", "pic.dib"},
                 {"logo.sys", "good.bmp", "pic.dib"}},
        DropCase{"ThemeListTakesBitmapsNotThemes", catTheme, {"blue.theme", "good.bmp"}, {"good.bmp"}},
        DropCase{"SoundsThatPlay", catExitSound, {"ding.wav", "broken.wav", "Chime.Wav", "tune.ogg", "song.mp3"},
                 {"ding.wav", "Chime.Wav"}},
        DropCase{"NoDuplicateRemoval", catStartSound, {"ding.wav", "ding.wav"}, {"ding.wav", "ding.wav"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AddingTest, DroppedFilesOutsideTheMachineAreLeftOut) {
  // This file lies in the host's own temporary folder, outside the machine's drives, so it has no
  // path the program could list.
  const std::filesystem::path outside = std::filesystem::temp_directory_path() / "h13-drop-outside.bmp";
  // Overwriting lets the test run even if an interrupted run left its copy behind.
  std::filesystem::copy_file(Host(M("good.bmp")), outside, std::filesystem::copy_options::overwrite_existing);
  StartUp();
  Show(catWallpaper, {});
  // The outside file sits in the middle to show that the files after it are still taken.
  DropHostFiles(Main->MainList, {Host(M("photo.jpg")), outside, Host(M("good.bmp"))});
  EXPECT_EQ(Items(Main->MainList), (std::vector<std::string>{M("photo.jpg"), M("good.bmp")}));
  std::filesystem::remove(outside);
}

// ---- the search panel ----

TEST_F(AddingTest, FindPanelShowsTheCategorysMasks) {
  // An empty caption stands for a box that must be hidden, because the category has fewer than six
  // masks.
  struct Case {
    TCategory category;
    std::vector<std::string> captions;
  };
  const Case cases[] = {
      {catStartupLogo, {"*.bmp", "*.jpg", "*.gif", "*.dib", "*.wmf", "*.sys"}},
      {catWallpaper, {"*.bmp", "*.jpg", "*.gif", "*.dib", "*.wmf", "*.emf"}},
      {catIE5Skin, {"*.bmp", "*.jpg", "*.gif", "*.dib", "*.wmf", "*.emf"}},
      {catScreenSaver, {"*.scr", "", "", "", "", ""}},
      {catStartSound, {"*.wav", "*.mid", "*.rmi", "*.mp3", "*.snd", ""}},
      {catTheme, {"*.Theme", "", "", "", "", ""}},
  };
  StartUp();
  // Clears the third box once, before the loop. Every category must then show it cleared, even
  // those where it is hidden.
  VclTest::UserClick(Main->CheckBox3);  // the user's choice stays across categories
  for (const auto &c : cases) {
    VclTest::UserClick(Main->CategoryButton(c.category));
    // Choosing a category closes the panel, so each round has to open it again.
    EXPECT_FALSE(Main->FindAdd->Visible());
    VclTest::UserClick(Main->Findandadd);
    EXPECT_TRUE(Main->FindAdd->Visible());
    TCheckBox *boxes[] = {Main->CheckBox1, Main->CheckBox2, Main->CheckBox3,
                          Main->CheckBox4, Main->CheckBox5, Main->CheckBox6};
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(boxes[i]->Caption(), c.captions[i]);
      EXPECT_EQ(boxes[i]->Visible(), !c.captions[i].empty());
      // Index 2 is the box cleared above; the others must still be ticked, hidden or not.
      EXPECT_EQ(boxes[i]->Checked(), i != 2);
    }
    EXPECT_TRUE(Main->CheckBox7->Visible());
  }
  VclTest::UserClick(Main->Closefindadd);
  EXPECT_FALSE(Main->FindAdd->Visible());
}

// Adds a folder tree with awkward entries to the browser steps: mixed case, hidden and system
// files, a dot folder, and a folder whose own name matches a mask.
class FindTest : public AddingTest {
protected:
  void SetUp() override {
    AddingTest::SetUp();
    // Parents come before their children, because CreateDirectoryA makes only the last folder of a
    // path.
    for (const char *dir : {"C:\\TREE", "C:\\TREE\\sub", "C:\\TREE\\sub\\deeper", "C:\\TREE\\.cache",
                            "C:\\TREE\\folder.wav"})
      CreateDirectoryA(dir, nullptr);
    // note.txt matches none of the sound masks and so must never appear among the hits.
    for (const char *file : {"C:\\TREE\\b.wav", "C:\\TREE\\A.WAV", "C:\\TREE\\x.mid", "C:\\TREE\\hidden.wav",
                             "C:\\TREE\\sys.mp3", "C:\\TREE\\sub\\c.wav", "C:\\TREE\\sub\\d.MID",
                             "C:\\TREE\\sub\\deeper\\g.snd", "C:\\TREE\\sub\\deeper\\e.wav", "C:\\TREE\\.cache\\f.wav",
                             "C:\\TREE\\folder.wav\\h.wav", "C:\\TREE\\note.txt"})
      WriteText(file, "x");
    SetFileAttributesA("C:\\TREE\\hidden.wav", FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesA("C:\\TREE\\sys.mp3", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY);
  }
  // The Find button is in the panel that the first click opens.
  void FindNow() {
    VclTest::UserClick(Main->Findandadd);
    VclTest::UserClick(Main->FindNow);
  }
};

TEST_F(FindTest, HitsComeMaskByMaskOverTheWholeTree) {
  StartUp();
  Show(catStartSound, {"C:\\KEPT.WAV"});
  Browse("C:\\TREE");
  FindNow();
  // The search runs the whole tree for one mask before starting the next, so x.mid comes after
  // e.wav from the deepest folder. The folder named folder.wav is searched but not listed itself,
  // hidden.wav and sys.mp3 are found despite their attributes, and nothing from .cache appears.
  EXPECT_EQ(Items(Main->MainList),
            (std::vector<std::string>{"C:\\KEPT.WAV",
                                      // *.wav: the folder first, then its sub-folders depth first
                                      "C:\\TREE\\A.WAV", "C:\\TREE\\b.wav", "C:\\TREE\\hidden.wav",
                                      "C:\\TREE\\folder.wav\\h.wav", "C:\\TREE\\sub\\c.wav",
                                      "C:\\TREE\\sub\\deeper\\e.wav",
                                      // *.mid, *.rmi (none), *.mp3, *.snd
                                      "C:\\TREE\\x.mid", "C:\\TREE\\sub\\d.MID", "C:\\TREE\\sys.mp3",
                                      "C:\\TREE\\sub\\deeper\\g.snd"}));
  EXPECT_TRUE(Main->FindAdd->Visible());
  // A search does not enable SaveAll.
  EXPECT_FALSE(Main->SaveAll->Enabled());
  // The bar stays full for a moment, then goes.
  EXPECT_TRUE(Main->Progress->Visible());
  EXPECT_EQ(Main->Progress->UserValue(), Main->Progress->MaxValue());
  // The timer is recognised by its interval of 100 and fired by hand, so the test need not wait
  // for real time to pass.
  for (int i = 0; i < Main->ComponentCount(); ++i)
    if (auto *timer = dynamic_cast<TTimer *>(Main->Components(i)); timer && timer->Enabled() &&
                                                                    timer->Interval() == 100)
      timer->Fire();
  EXPECT_FALSE(Main->Progress->Visible());
}

TEST_F(FindTest, TheWindowKeepsAnsweringWhileALargeTreeIsSearched) {
  CreateDirectoryA("C:\\WIDE", nullptr);
  // Numbering from 100 to 159 keeps all folder names the same length. Each folder holds one hit,
  // which makes 60 in all.
  for (int i = 0; i < 60; ++i) {
    const std::string dir = "C:\\WIDE\\d" + std::to_string(100 + i);
    CreateDirectoryA(dir.c_str(), nullptr);
    WriteText(dir + "\\s.wav", "x");
  }
  StartUp();
  Show(catStartSound, {});
  Browse("C:\\WIDE");
  // Work queued for the window before the search, as a repaint or a timer would be.
  int seen = -1;
  QObject receiver;
  // A queued call runs only when the event loop gets a turn. It notes how many hits are listed at
  // that moment.
  QMetaObject::invokeMethod(&receiver, [&] { seen = Main->MainList->Items()->Count(); }, Qt::QueuedConnection);
  VclTest::UserClick(Main->Findandadd);
  VclTest::UserClick(Main->FindNow);
  // A value of -1 would mean that the call never ran, 0 that it ran before the first hit, and 60
  // that it ran only after the last.
  EXPECT_GT(seen, 0);  // handled in the middle of the search
  EXPECT_LT(seen, 60);
  EXPECT_EQ(Main->MainList->Items()->Count(), 60);
}

TEST_F(FindTest, ALinkBackIntoItsTreeEndsWhereWindowsCannotNameThePath) {
  CreateDirectoryA("C:\\LOOP", nullptr);
  WriteText("C:\\LOOP\\a.wav", "x");
  // Made through the host's file system: the link points to the folder that contains it, so the
  // tree has no natural end.
  std::filesystem::create_directory_symlink(Host("C:\\LOOP"), Host("C:\\LOOP") / "again");
  StartUp();
  Show(catStartSound, {});
  Browse("C:\\LOOP");
  VclTest::UserClick(Main->Findandadd);
  VclTest::UserClick(Main->FindNow);
  const auto hits = Items(Main->MainList);
  // More than two hits prove that the link was followed repeatedly.
  ASSERT_GT(hits.size(), 2u);
  EXPECT_EQ(hits[0], "C:\\LOOP\\a.wav");
  EXPECT_EQ(hits[1], "C:\\LOOP\\again\\a.wav");
  // The Windows limit of 260 characters includes the closing null, so a listed path can have 259
  // at most.
  for (const auto &hit : hits)
    EXPECT_LT(hit.size(), 260u) << hit;
}

TEST_F(FindTest, WithoutSubfoldersOnlyTheBrowsedFolder) {
  StartUp();
  Show(catStartSound, {});
  Browse("C:\\TREE");
  VclTest::UserClick(Main->Findandadd);
  // Clears the box for sub-folders, which is ticked until then.
  VclTest::UserClick(Main->CheckBox7);
  // This leaves *.wav and *.mp3 among the visible masks. x.mid lies in the browsed folder but must
  // be missing because its mask is cleared.
  for (TCheckBox *box : {Main->CheckBox2, Main->CheckBox3, Main->CheckBox5})
    VclTest::UserClick(box);
  VclTest::UserClick(Main->FindNow);
  EXPECT_EQ(Items(Main->MainList), (std::vector<std::string>{"C:\\TREE\\A.WAV", "C:\\TREE\\b.wav",
                                                             "C:\\TREE\\hidden.wav", "C:\\TREE\\sys.mp3"}));
}

TEST_F(FindTest, NoMaskTickedFindsNothingAndTheHiddenSixthBoxNothingEither) {
  StartUp();
  Show(catStartSound, {});
  Browse("C:\\TREE");
  VclTest::UserClick(Main->Findandadd);
  for (TCheckBox *box : {Main->CheckBox1, Main->CheckBox2, Main->CheckBox3, Main->CheckBox4, Main->CheckBox5})
    VclTest::UserClick(box);
  // Sounds have only five masks, so the sixth box is hidden with an empty caption but still
  // ticked. Without this state the test would not show that an empty mask is passed over.
  ASSERT_TRUE(Main->CheckBox6->Checked());
  VclTest::UserClick(Main->FindNow);
  EXPECT_TRUE(Items(Main->MainList).empty());
}

TEST_F(FindTest, AtADriveRootTheMaskFollowsTheRoot) {
  WriteText("C:\\top.Theme", "x");
  StartUp();
  Show(catTheme, {});
  Browse("C:\\");
  VclTest::UserClick(Main->Findandadd);
  // Keeps the search to the root folder, where the mask has to follow "C:\" without a second
  // backslash.
  VclTest::UserClick(Main->CheckBox7);
  VclTest::UserClick(Main->FindNow);
  EXPECT_EQ(Items(Main->MainList), (std::vector<std::string>{"C:\\top.Theme"}));
}

// ---- the browser's file commands ----

TEST_F(AddingTest, DeleteSelectedFileAsksFirst) {
  StartUp();
  Show(catWallpaper, {});
  Browse("C:\\MEDIA");
  Pick({"broken.bmp"});
  const int entries = Main->FileListBox1->Items()->Count();
  // Both No and Cancel must leave the file on disk and its entry in the browser.
  for (int answer : {IDNO, IDCANCEL}) {
    // The answer is queued first, because the box is asked and answered while the menu command
    // runs.
    VclTest::QueueBoxAnswer(answer);
    VclTest::UserChooseMenuItem(Main->JOVMenuItem6);
    EXPECT_TRUE(Exists(M("broken.bmp")));
    EXPECT_EQ(Main->FileListBox1->Items()->Count(), entries);
  }
  VclTest::QueueBoxAnswer(IDYES);
  VclTest::UserChooseMenuItem(Main->JOVMenuItem6);
  EXPECT_FALSE(Exists(M("broken.bmp")));
  EXPECT_EQ(Main->FileListBox1->Items()->Count(), entries - 1);
  // The recorded boxes add up over the test: two refusals and one consent, so index 2 is the last
  // one.
  ASSERT_EQ(VclTest::AskedBoxes().size(), 3u);
  const auto &box = VclTest::AskedBoxes()[2];
  EXPECT_EQ(box.Kind, VclTest::BoxKind::MessageDlg);
  EXPECT_EQ(box.Text, "Are you Sure you want to delete C:\\MEDIA\\broken.bmp?");
  EXPECT_EQ(box.Type, mtConfirmation);
  EXPECT_EQ(box.Buttons, (TMsgDlgButtons{mbYes, mbNo, mbCancel}));
  EXPECT_EQ(box.HelpCtx, 0);
}

TEST_F(AddingTest, OpenDirectoryOpensTheBrowsedFolderOnTheDesktop) {
  // The process number keeps test runs at the same time out of each other's folder.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("h13-opener-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto opener = dir / "opener", log = dir / "opened";
  // The script writes to a temporary name and then renames it, so the log is complete as soon as
  // it exists. It prints one line per argument, which would show a folder name split at its blank.
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << log.string() << ".tmp\"\nmv \""
                        << log.string() << ".tmp\" \"" << log.string() << "\"\n";
  std::filesystem::permissions(opener, std::filesystem::perms(0755));
  w9x::testing::SetDesktopOpener(opener.c_str());
  CreateDirectoryA("C:\\My Pictures", nullptr);
  StartUp();
  Browse("C:\\My Pictures");
  VclTest::UserChooseMenuItem(Main->JOVMenuItem8);
  // The opener runs as its own process; wait for what it writes.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!std::filesystem::exists(log) && std::chrono::steady_clock::now() < until)
    std::this_thread::yield();
  std::ifstream in(log);
  std::string opened((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(opened, Host("C:\\My Pictures").string() + "\n");
  // The opener is reset before its script is deleted with the folder. The check above does not end
  // the test on failure, so this clean-up still runs.
  w9x::testing::SetDesktopOpener(nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
