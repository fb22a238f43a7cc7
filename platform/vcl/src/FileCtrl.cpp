/*
 * Implements a drive box, a folder list and a file list that can be chained, plus a function that
 * shortens paths. A new drive is passed on to the linked folder list, and a new folder to the
 * linked label and file list, each before the control reports its own change. The folder list
 * works through the process's current directory: it sets it, reads it back and shows the result.
 * Lists are rebuilt from disk as a whole, and items are later read back as data, so their text
 * format matters: a drive item starts with its letter, and a folder item is a bare name.
 */
#include "w9x/files.h"
#include "w9x/machine.h"
#include "vcl/FileCtrl.h"

#include <QPainter>
#include <QStyledItemDelegate>

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QIcon>
#include <QListView>
#include <QStyle>
#include <algorithm>
#include <cctype>
#include <functional>
#include <set>

#include "Controls_p.h"
#include "vcl/qt/StdCtrls.h"
#include "win/fileapi.h"

using namespace Vcl::detail;
using namespace vcl::qt;

namespace {

String Lower(String s) {
  for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

String Upper(String s) {
  for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

String CurrentDir() {
  char buf[MAX_PATH] = {};
  // On success this returns the length without the closing zero; if the buffer is too small it
  // returns the size needed. The second test therefore rejects a path that did not fit, and the
  // result is then empty.
  DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
  return n > 0 && n < sizeof buf ? String(buf, n) : String();
}

String Join(const String &dir, const String &name) {
  if (dir.empty()) return name;
  return dir.back() == '\\' ? dir + name : dir + "\\" + name;
}

struct Found {
  String name;
  DWORD attributes;
};

// Returns files and folders alike, in the order the system reports them, and an empty list when
// nothing matches.
std::vector<Found> FindAll(const String &pattern) {
  std::vector<Found> out;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return out;
  // The first call has already delivered an entry, so it is handled before asking for the next
  // one.
  do {
    String n = fd.cFileName;
    if (n != "." && n != "..") out.push_back(Found{n, fd.dwFileAttributes});
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  return out;
}

bool LessNoCase(const String &a, const String &b) { return Lower(a) < Lower(b); }

// A label is only decoration: if the setting can't be read, the drive is listed without one.
String VolumeLabel(char letter) {
  try {
    if (auto v = w9x::Machine::Current().Setting("Volumes", String(1, static_cast<char>(std::toupper(letter)))))
      return *v;
  } catch (const std::exception &) {
  }
  return String();
}

}  // namespace

// ---------------------------------------------------------------- TDriveComboBox

namespace {

// Runs a task once, when a widget is first shown or painted.
class OnFirstShow : public QObject {
 public:
  // The filter is a child of the widget it watches, so it is deleted with it and needs no other
  // owner.
  OnFirstShow(QWidget *w, std::function<void()> task) : QObject(w), task_(std::move(task)) { w->installEventFilter(this); }
  bool eventFilter(QObject *watched, QEvent *event) override {
    if ((event->type() == QEvent::Show || event->type() == QEvent::Paint) && task_) {
      // The task is moved out and cleared before it runs, because it may cause further show or
      // paint events that come back here.
      auto task = std::move(task_);
      task_ = nullptr;
      task();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> task_;
};

}  // namespace

TDriveComboBox::TDriveComboBox(TComponent *AOwner) : TCustomComboBox(AOwner) {
  // The widget may be made later than this constructor, so the filter is attached when it appears.
  OnWidgetMade(this, [this](QWidget *w) { new OnFirstShow(w, [this] { SetDriveIcons(); }); });
  SetStyle(csDropDownList);
  BuildList();
  String cur = CurrentDir();
  char d = cur.empty() ? 0 : cur[0];
  if (!d && Items()->Count() > 0) d = Items()->Strings(0)[0];
  if (d) {
    // While this counter is above zero, SetDrive does not report a change. It is a counter and not
    // a flag because BuildList raises it as well.
    ++building_;
    SetDrive(d);
    --building_;
  }
}

// Fills the list from the drive mask, where bit 0 is A: a mask of 12 has bits 2 and 3 set and
// gives C and D. The chosen drive is remembered and selected again by its letter, since its
// position may have changed.
void TDriveComboBox::BuildList() {
  ++building_;
  char keep = drive_;
  Items()->Clear();
  DWORD mask = 0;
  try {
    mask = GetLogicalDrives();
  } catch (const std::exception &) {
    mask = 0;
  }
  for (int i = 0; i < 26; ++i) {
    if (!(mask & (1u << i))) continue;
    char letter = static_cast<char>('A' + i);
    String text(1, textCase_ == tcUpperCase ? letter : static_cast<char>(std::tolower(letter)));
    text += ":";
    String label = VolumeLabel(letter);
    if (!label.empty()) text += " [" + (textCase_ == tcUpperCase ? Upper(label) : Lower(label)) + "]";
    Items()->Add(text);
  }
  // New items have no icons yet. If the box is already on screen its first show is past, so they
  // are set right here.
  iconsDone_ = false;
  if (QWidget *w = MadeWidgetOf(this); w && w->isVisible()) SetDriveIcons();
  if (keep) {
    for (int i = 0; i < Items()->Count(); ++i)
      if (std::toupper(static_cast<unsigned char>(Items()->Strings(i)[0])) == std::toupper(static_cast<unsigned char>(keep)))
        SetItemIndex(i);
  }
  --building_;
}

// The icons need the drive types and the style's pictures: looked up when the box is first
// shown, not while the windows are built.
void TDriveComboBox::SetDriveIcons() {
  if (iconsDone_) return;
  iconsDone_ = true;
  QStyle *style = QApplication::style();
  for (int i = 0; i < Items()->Count(); ++i) {
    String root = String(1, static_cast<char>(std::toupper(static_cast<unsigned char>(Items()->Strings(i)[0])))) + ":\\";
    UINT type = GetDriveTypeA(root.c_str());
    QStyle::StandardPixmap icon = type == DRIVE_CDROM ? QStyle::SP_DriveCDIcon
                                  : type == DRIVE_REMOVABLE ? QStyle::SP_DriveFDIcon
                                  : type == DRIVE_REMOTE ? QStyle::SP_DriveNetIcon
                                                         : QStyle::SP_DriveHDIcon;
    // The item index is used for the widget too, so both must hold the same entries in the same
    // order.
    ComboOf(this)->setItemIcon(i, style->standardIcon(icon));
  }
}

// The letter is stored in upper case, and the text case is applied only when it is read. Zero
// means no drive has been chosen.
char TDriveComboBox::Drive() const {
  if (!drive_) return 0;
  return textCase_ == tcUpperCase ? static_cast<char>(std::toupper(drive_)) : static_cast<char>(std::tolower(drive_));
}

void TDriveComboBox::SetTextCase(TTextCase t) {
  textCase_ = t;
  BuildList();
}

void TDriveComboBox::SetDrive(char letter) {
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  int found = -1;
  for (int i = 0; i < Items()->Count(); ++i)
    if (std::toupper(static_cast<unsigned char>(Items()->Strings(i)[0])) == letter) found = i;
  // Thrown before any field changes, so a letter that is not in the list leaves the old drive in
  // force.
  if (found < 0) throw EInOutError("I/O error 15");
  bool changed = letter != drive_;
  drive_ = letter;
  SetItemIndex(found);
  // Setting the current drive again only restores the selected item; the folder list and the
  // handler are not bothered.
  if (!changed) return;
  if (dirList_) dirList_->SetDrive(letter);
  // Names the base class on purpose: the override below would take this for a choice made by the
  // user.
  if (!building_) TCustomComboBox::Change();
}

void TDriveComboBox::SetDirList(TDirectoryListBox *d) {
  dirList_ = d;
  // drive_ is upper case, so the list's letter is raised before comparing. A list already on this
  // drive keeps its folder.
  if (d && drive_ && d->Drive() && std::toupper(static_cast<unsigned char>(d->Drive())) != drive_) d->SetDrive(drive_);
}

void TDriveComboBox::Change() {
  // The user chose an entry: its letter becomes the drive.
  int i = ItemIndex();
  if (i >= 0 && !building_) {
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(Items()->Strings(i)[0])));
    // SetDrive reports the change itself, so nothing more is called here. Choosing the drive
    // already in use does nothing.
    if (letter != drive_) {
      SetDrive(letter);
      return;
    }
  }
}

// ---------------------------------------------------------------- TDirectoryListBox

namespace {

constexpr int kLevelIndent = 8;

// Each folder level sits one step further right than the one above it, as the folder list
// draws its tree.
class LevelDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    QStyleOptionViewItem o = option;
    // Level 2 moves the item 16 pixels to the right. The size hint adds the same amount, so the
    // shifted text is counted in the item's width.
    o.rect.adjust(index.data(kIndentRole).toInt() * kLevelIndent, 0, 0, 0);
    QStyledItemDelegate::paint(painter, o, index);
  }
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    return QSize(s.width() + index.data(kIndentRole).toInt() * kLevelIndent, s.height());
  }
};

}  // namespace

TDirectoryListBox::TDirectoryListBox(TComponent *AOwner) : TCustomListBox(AOwner) {
  OnWidgetMade(this, [](QWidget *w) { static_cast<QListView *>(w)->setItemDelegate(new LevelDelegate(w)); });
  directory_ = CurrentDir();
  BuildList();
}

int TDirectoryListBox::ItemLevel(int index) const {
  if (index < 0 || index >= Items()->Count()) throw EListError(vcl::texts::SListIndexError, {index});
  return ItemIndent(index);
}

TDirectoryListBox::~TDirectoryListBox() = default;

// For C:\WINDOWS\SYSTEM the list starts with C:\, WINDOWS and SYSTEM at levels 0, 1 and 2, and
// pathEntries_ becomes 3. The sub-folders follow, all at level 3, and SYSTEM is selected. A
// directory shorter than a root leaves the list empty with nothing selected.
void TDirectoryListBox::BuildList() {
  Items()->BeginUpdate();
  Items()->Clear();
  pathEntries_ = 0;
  if (directory_.size() >= 3) {
    const auto open = QStyle::SP_DirOpenIcon;
    const auto closed = QStyle::SP_DirClosedIcon;
    // The root, each folder down to the current one, then the current one's sub-folders.
    Items()->Add(directory_.substr(0, 3));
    SetItemStyleIcon(this, 0, open);
    String rest = directory_.substr(3);
    size_t start = 0;
    while (start < rest.size()) {
      size_t sep = rest.find('\\', start);
      String part = rest.substr(start, sep == String::npos ? String::npos : sep - start);
      if (!part.empty()) {
        Items()->Add(part);
        SetItemStyleIcon(this, Items()->Count() - 1, open);
      }
      if (sep == String::npos) break;
      start = sep + 1;
    }
    pathEntries_ = Items()->Count();
    for (int i = 0; i < pathEntries_; ++i) SetItemIndent(i, i);
    // Collected and sorted before they are added, because the search gives them in no promised
    // order.
    std::vector<String> subs;
    for (const Found &f : FindAll(Join(directory_, "*.*")))
      if (f.attributes & FILE_ATTRIBUTE_DIRECTORY) subs.push_back(f.name);
    std::sort(subs.begin(), subs.end(), LessNoCase);
    for (const String &s : subs) {
      Items()->Add(s);
      SetItemStyleIcon(this, Items()->Count() - 1, closed);
      SetItemIndent(Items()->Count() - 1, pathEntries_);
    }
  }
  Items()->EndUpdate();
  SetItemIndex(pathEntries_ - 1);
}

// Entries below pathEntries_ are steps of the current path and are joined from the root down;
// later ones are sub-folders of the current directory. In the C:\WINDOWS\SYSTEM list, index 1
// gives C:\WINDOWS.
String TDirectoryListBox::GetItemPath(int index) const {
  if (index < 0 || index >= Items()->Count()) throw EListError(vcl::texts::SListIndexError, {index});
  if (index >= pathEntries_) return Join(directory_, Items()->Strings(index));
  String path = Items()->Strings(0);
  for (int i = 1; i <= index; ++i) path = Join(path, Items()->Strings(i));
  return path;
}

void TDirectoryListBox::SetDirectory(const String &dir) {
  if (dir.empty()) return;
  String target = dir;
  // Drops a closing backslash but keeps the one in a root such as C:\, which is three characters
  // long.
  if (target.size() > 3 && target.back() == '\\') target.pop_back();
  if (!SetCurrentDirectoryA(target.c_str())) throw EInOutError("I/O error " + std::to_string(GetLastError()));
  // Read back instead of using the argument, so a relative name such as .. ends up as a full path.
  String now = CurrentDir();
  bool changed = now != directory_;
  directory_ = now;
  // Runs even if the folder is the same, which picks up sub-folders added or removed since. The
  // label, the file list and OnChange follow only on a real change, in that order, so the handler
  // finds both linked controls up to date.
  BuildList();
  if (!changed) return;
  if (dirLabel_) dirLabel_->SetCaption(MinimizeName(directory_, 0));
  if (fileList_) fileList_->SetDirectory(directory_);
  Vcl::Guard([&] {
    if (OnChange) OnChange(this);
  });
}

void TDirectoryListBox::SetDrive(char letter) {
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  // Staying on the same drive keeps the current folder; another drive is opened at its root.
  if (!directory_.empty() && std::toupper(static_cast<unsigned char>(directory_[0])) == letter) return;
  SetDirectory(String(1, letter) + ":\\");
}

void TDirectoryListBox::SetDirLabel(TLabel *l) {
  dirLabel_ = l;
  if (l) l->SetCaption(directory_);
}

void TDirectoryListBox::SetFileList(TFileListBox *f) {
  fileList_ = f;
  if (f) f->SetDirectory(directory_);
}

void TDirectoryListBox::OpenCurrent() {
  int i = ItemIndex();
  if (i < 0 || i >= Items()->Count()) return;
  // The path is worked out first, since SetDirectory rebuilds the list and the index then means
  // something else.
  SetDirectory(GetItemPath(i));
}

void TDirectoryListBox::DblClick() {
  Vcl::Guard([&] { OpenCurrent(); });
  TCustomListBox::DblClick();
}

// The base class sees the key first, and its false ends the handling. Return opens the selected
// folder and gives false, so it counts as used.
bool TDirectoryListBox::KeyDown(Word &Key, TShiftState Shift) {
  if (!TCustomListBox::KeyDown(Key, Shift)) return false;
  if (Key == VK_RETURN) {
    Vcl::Guard([&] { OpenCurrent(); });
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- TFileListBox

TFileListBox::TFileListBox(TComponent *AOwner) : TCustomListBox(AOwner) {
  // Set before the list is filled, so names go to their sorted place as they are added.
  SetSorted(true);
  directory_ = CurrentDir();
  ReadFileNames();
}

// An empty name means the current directory, and if no full path can be formed the name is taken
// as given. Unlike the folder list, this reads the files again and calls OnChange even when the
// folder is the same.
void TFileListBox::SetDirectory(const String &dir) {
  String d = dir.empty() ? CurrentDir() : w9x::FullWindowsPath(dir);
  if (d.empty()) d = dir;
  if (d.size() > 3 && d.back() == '\\') d.pop_back();
  directory_ = d;
  ReadFileNames();
  Vcl::Guard([&] {
    if (OnChange) OnChange(this);
  });
}

void TFileListBox::SetMask(const String &m) {
  mask_ = m;
  ReadFileNames();
}

void TFileListBox::SetFileType(TFileType t) {
  fileType_ = t;
  ReadFileNames();
}

void TFileListBox::SetShowGlyphs(bool s) {
  showGlyphs_ = s;
  ReadFileNames();
}

void TFileListBox::Update() {
  ReadFileNames();
  TCustomListBox::Update();
}

void TFileListBox::ReadFileNames() {
  Items()->BeginUpdate();
  Items()->Clear();
  if (!directory_.empty()) {
    // Holds names in lower case, so a file that matches several patterns is listed once.
    std::set<String> seen;
    std::vector<Found> entries;
    size_t start = 0;
    // Splits the mask at semicolons and trims spaces: "*.cpp; *.h" searches for *.cpp and then
    // *.h. Empty parts are skipped, as are parts with a path separator or colon, which would lead
    // out of the folder.
    while (start <= mask_.size()) {
      size_t semi = mask_.find(';', start);
      String pattern = mask_.substr(start, semi == String::npos ? String::npos : semi - start);
      while (!pattern.empty() && pattern.front() == ' ') pattern.erase(0, 1);
      while (!pattern.empty() && pattern.back() == ' ') pattern.pop_back();
      if (!pattern.empty() && pattern.find_first_of("\\/:") == String::npos) {
        for (const Found &f : FindAll(Join(directory_, pattern)))
          if (seen.insert(Lower(f.name)).second) entries.push_back(f);
      }
      if (semi == String::npos) break;
      start = semi + 1;
    }
    for (const Found &f : entries) {
      bool isDir = f.attributes & FILE_ATTRIBUTE_DIRECTORY;
      bool hidden = f.attributes & FILE_ATTRIBUTE_HIDDEN;
      bool system = f.attributes & FILE_ATTRIBUTE_SYSTEM;
      // The kinds are tested in order: folders need ftDirectory, hidden or system files need the
      // matching type, and only the rest look at the other types. So a file that is hidden and
      // read-only is not shown by ftReadOnly alone, while ftNormal shows a plain read-only file.
      bool show;
      if (isDir)
        show = fileType_.Contains(ftDirectory);
      else if (hidden || system)
        show = (hidden && fileType_.Contains(ftHidden)) || (system && fileType_.Contains(ftSystem));
      else
        show = fileType_.Contains(ftNormal) || ((f.attributes & FILE_ATTRIBUTE_READONLY) && fileType_.Contains(ftReadOnly)) ||
               ((f.attributes & FILE_ATTRIBUTE_ARCHIVE) && fileType_.Contains(ftArchive));
      if (!show) continue;
      // In a sorted list the new item need not be the last, so the icon goes to the index that Add
      // returns.
      int at = Items()->Add(isDir ? "[" + f.name + "]" : f.name);
      if (showGlyphs_)
        SetItemStyleIcon(this, at, isDir ? QStyle::SP_DirClosedIcon : QStyle::SP_FileIcon);
    }
  }
  Items()->EndUpdate();
}

String TFileListBox::FileName() const {
  int i = ItemIndex();
  // An item can have the focus without being selected in a list that allows several, so the
  // selection is tested too.
  if (i < 0 || i >= Items()->Count() || !Selected(i)) return String();
  return Join(directory_, Items()->Strings(i));
}

void TFileListBox::SetFileName(const String &f) {
  String name = f;
  size_t slash = name.find_last_of('\\');
  if (slash != String::npos) {
    // A backslash at position 2 belongs to the root and is kept: C:\A.TXT opens C:\, while
    // C:\DOS\A.TXT opens C:\DOS. The folder must be read first, because the name is then looked up
    // in the new list.
    SetDirectory(name.substr(0, slash == 2 ? 3 : slash));
    name = name.substr(slash + 1);
  }
  int i = Items()->IndexOf(name);
  SetItemIndex(i);
  if (i >= 0 && MultiSelect()) SetSelected(i, true);
}

void TFileListBox::SelectionChangedByUser() {
  // The edit gets its text before the base class handles the change, and is emptied when no item
  // is current.
  if (fileEdit_) fileEdit_->SetText(ItemIndex() >= 0 ? Items()->Strings(ItemIndex()) : String());
  TCustomListBox::SelectionChangedByUser();
}

String MinimizeName(const String &FileName, int MaxLen) {
  if (MaxLen <= 0 || static_cast<int>(FileName.size()) <= MaxLen) return FileName;
  size_t slash = FileName.find_last_of('\\');
  String name = slash == String::npos ? FileName : FileName.substr(slash + 1);
  String head = FileName.size() >= 3 ? FileName.substr(0, 3) : String();
  String out = head + "...\\" + name;
  if (static_cast<int>(out.size()) <= MaxLen) return out;
  return "...\\" + name;
}
