// Adding files to the current list: the browser, dropped files, the search panel; and the
// browser's file commands.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "frontend/PLR.h"
#include "vcl/Dialogs.h"
#include "vcl/SysUtils.h"
#include "win/process.h"
#include "win/sysinfo.h"
#include "win/winuser.h"

namespace {

// Windows 9x names no path of MAX_PATH characters or more; a deeper folder (a link that loops
// back into its own tree) is not searched.
constexpr size_t MaxPath = 260;

// How long, or over how many folders, the search works between two passes of the window's events.
constexpr DWORD AnswerEveryMs = 40;
constexpr int AnswerEveryFolders = 16;

}  // namespace

void TMain::BindAddingEvents() {
  JOVMenuItem1->OnClick = AddFiles1->OnClick = [this](TObject *s) { AddFiles1Click(s); };
  FileListBox1->OnDblClick = [this](TObject *s) { AddFiles1Click(s); };
  JOVMenuItem6->OnClick = [this](TObject *s) { JOVMenuItem6Click(s); };
  JOVMenuItem8->OnClick = [this](TObject *s) { JOVMenuItem8Click(s); };
  Findandadd->OnClick = [this](TObject *s) { FindandaddClick(s); };
  Closefindadd->OnClick = [this](TObject *s) { ClosefindaddClick(s); };
  FindNow->OnClick = [this](TObject *s) { FindNowClick(s); };
  DropFileTarget1->OnDrop = [this](TObject *s, TShiftState shift, TPoint point, int &effect) {
    DropFileTarget1Drop(s, shift, point, effect);
  };
}

std::string TMain::BrowsedPrefix() const {
  const std::string folder = DirectoryListBox1->Directory();
  // At a drive root the folder already ends in its separator.
  if (folder == std::string(1, DriveComboBox1->Drive()) + ":\\")
    return folder;
  return folder + "\\";
}

// ---- the browser ----

void TMain::AddFiles1Click(TObject *Sender) {
  SaveAll->SetEnabled(true);
  const std::string prefix = BrowsedPrefix();
  MainList->Items()->BeginUpdate();
  try {
    for (int i = 0; i < FileListBox1->Items()->Count(); ++i)
      if (FileListBox1->Selected(i))
        MainList->Items()->Add(prefix + FileListBox1->Items()->Strings(i));
  } catch (...) {
    MainList->Items()->EndUpdate();
    throw;
  }
  MainList->Items()->EndUpdate();
  if (CheckAdd->Checked())
    DelSamefile(MainList);
  Progress->SetVisible(false);
  SaveAll->SetEnabled(true);
}

void TMain::DelSamefile(TListBox *List) {
  TStrings *items = List->Items();
  const int count = items->Count();
  Progress->SetMaxValue(2 * count);
  Progress->SetVisible(true);
  ListBox9->Items()->Clear();

  // An entry goes when an identical text (same case) stands before it; the first of each
  // group stays. One pass with a set gives what comparing every pair gives.
  std::vector<std::string> kept;
  kept.reserve(count);
  std::vector<int> gone;
  {
    std::unordered_set<std::string> seen;
    seen.reserve(count);
    for (int i = 0; i < count; ++i) {
      std::string text = items->Strings(i);
      if (seen.insert(text).second)
        kept.push_back(std::move(text));
      else
        gone.push_back(i);
    }
  }
  if (count > 0)
    Progress->SetUserValue(count - 1);
  Progress->SetMaxValue(count + static_cast<int>(gone.size()));
  if (gone.empty())
    return;

  ListBox9->Items()->BeginUpdate();
  for (int index : gone)
    ListBox9->Items()->Add(IntToStr(index));
  ListBox9->Items()->EndUpdate();

  // The entries that stay keep their selection, as deleting the others one by one leaves it.
  const int caret = List->ItemIndex();
  std::vector<int> selected;
  if (List->MultiSelect())
    for (int i = 0; i < count; ++i)
      if (List->Selected(i))
        selected.push_back(i);
  auto newIndex = [&gone](int old) {
    auto at = std::lower_bound(gone.begin(), gone.end(), old);
    if (at != gone.end() && *at == old)
      return -1;
    return old - static_cast<int>(at - gone.begin());
  };

  ReplaceItems(items, kept);
  for (int old : selected)
    if (int now = newIndex(old); now >= 0)
      List->SetSelected(now, true);
  if (caret >= 0)
    if (int now = newIndex(caret); now >= 0)
      List->SetItemIndex(now);
  Progress->SetUserValue(count - 1 + static_cast<int>(gone.size()));
}

// ---- dropped files ----

void TMain::DropFileTarget1Drop(TObject *Sender, TShiftState ShiftState, TPoint APoint, int &Effect) {
  const TCategoryInfo *info = CategoryByStoreName(CurrentList->Name());
  if (!info)
    return;
  switch (info->Category) {
  case catStartSound:
  case catExitSound:
    dropfile(MainList, "s");
    break;
  case catWallpaper:
  case catScreenSaver:
  case catIE5Skin:
    dropfile(MainList, "w");
    break;
  case catStartupLogo:
  case catWaitLogo:
  case catShutdownLogo:
  case catTheme:
    dropfile(MainList, "l");
    break;
  }
}

void TMain::dropfile(TListBox *List, const std::string &Mode) {
  TStrings *files = DropFileTarget1->Files();
  for (int i = 0; i < files->Count(); ++i) {
    const std::string path = files->Strings(i);
    try {
      if (Mode == "s") {
        if (!TestSound(path))
          continue;
      } else if (Mode == "w") {
        Image1->Picture()->LoadFromFile(path);
      } else if (Mode == "l") {
        Image1->Picture()->Bitmap()->LoadFromFile(path);
      }
      List->Items()->Add(path);
    } catch (...) {
      // a file that fails its test is left out without a word
    }
  }
}

// ---- the search panel ----

void TMain::FindandaddClick(TObject *Sender) {
  FindAdd->SetVisible(true);
  TCheckBox *const boxes[] = {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6};
  for (TCheckBox *box : boxes) {
    box->SetVisible(false);
    box->SetCaption("");
  }
  const TCategoryInfo *info = CategoryByStoreName(CurrentList->Name());
  if (!info)
    return;
  std::vector<const char *> masks;
  switch (info->Category) {
  case catStartupLogo:
  case catWaitLogo:
  case catShutdownLogo:
    masks = {"*.bmp", "*.jpg", "*.gif", "*.dib", "*.wmf", "*.sys"};
    break;
  case catWallpaper:
  case catIE5Skin:
    masks = {"*.bmp", "*.jpg", "*.gif", "*.dib", "*.wmf", "*.emf"};
    break;
  case catScreenSaver:
    masks = {"*.scr"};
    break;
  case catStartSound:
  case catExitSound:
    masks = {"*.wav", "*.mid", "*.rmi", "*.mp3", "*.snd"};
    break;
  case catTheme:
    masks = {"*.Theme"};
    break;
  }
  for (size_t i = 0; i < masks.size(); ++i) {
    boxes[i]->SetCaption(masks[i]);
    boxes[i]->SetVisible(true);
  }
}

void TMain::ClosefindaddClick(TObject *Sender) { FindAdd->SetVisible(false); }

void TMain::FindNowClick(TObject *Sender) {
  const std::string prefix = BrowsedPrefix();
  const bool subfolders = CheckBox7->Checked();
  findingNow_ = true;
  searchSubfolders_.clear();
  struct Done {
    TMain *main;
    ~Done() {
      main->findingNow_ = false;
      main->searchSubfolders_.clear();
    }
  } done{this};
  for (TCheckBox *box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6})
    if (box->Checked())
      SearchFiles(prefix + box->Caption(), subfolders);
}

void TMain::EndSearchBar() {
  Progress->SetUserValue(Progress->MaxValue());
  // The full bar stays for a moment after the whole search, then goes.
  if (searchDepth_ > 1)
    return;
  if (!searchBarTimer_) {
    searchBarTimer_ = new TTimer(this);
    searchBarTimer_->SetInterval(100);
    searchBarTimer_->OnTimer = [this](TObject *) {
      searchBarTimer_->SetEnabled(false);
      Progress->SetVisible(false);
    };
  }
  searchBarTimer_->SetEnabled(false);
  searchBarTimer_->SetEnabled(true);
}

void SearchFiles(const std::string &Pattern, bool Subfolders) {
  TMain *main = Main;
  main->searchDepth_++;
  if (main->searchDepth_ == 1) {
    main->searchAnswered_ = GetTickCount();
    main->searchFolders_ = 0;
  }
  struct Leave {
    TMain *main;
    ~Leave() { main->searchDepth_--; }
  } leave{main};

  // Each folder restarts the moving bar; the numbers only animate it.
  if (main->searchBarTimer_)
    main->searchBarTimer_->SetEnabled(false);
  main->Progress->SetVisible(true);
  main->Progress->SetUserValue(0);
  main->Progress->SetMaxValue(500 + Random(100));

  const std::string::size_type cut = Pattern.find_last_of("\\:");
  const std::string folder = cut == std::string::npos ? std::string() : Pattern.substr(0, cut + 1);
  const std::string mask = cut == std::string::npos ? Pattern : Pattern.substr(cut + 1);

  // Between folders the window handles its waiting events, all but the user's input, so it
  // keeps painting and answering while a large tree is searched.
  auto answer = [main] {
    if (++main->searchFolders_ >= AnswerEveryFolders || GetTickCount() - main->searchAnswered_ >= AnswerEveryMs) {
      Application->ProcessMessagesExceptInput();
      main->searchAnswered_ = GetTickCount();
      main->searchFolders_ = 0;
    }
  };

  TSearchRec rec;
  if (FindFirst(Pattern, faAnyFile, rec) == 0) {
    do {
      if (!(rec.Attr & faDirectory)) {
        main->Progress->SetUserValue(main->Progress->UserValue() + Random(5));
        main->MainList->Items()->Add(folder + rec.Name);
      }
    } while (FindNext(rec) == 0);
    FindClose(rec);
  }

  if (Subfolders) {
    // One "Find Now" walks the tree once per mask: the sub-folders of a folder are listed by
    // the first walk and taken from that list by the next ones.
    std::vector<std::string> listed;
    std::vector<std::string> *subfolders = &listed;
    bool known = false;
    if (main->findingNow_) {
      auto [at, added] = main->searchSubfolders_.try_emplace(folder);
      subfolders = &at->second;
      known = !added;
    }
    if (!known && FindFirst(folder + "*.*", faAnyFile, rec) == 0) {
      do {
        if ((rec.Attr & faDirectory) && !rec.Name.empty() && rec.Name[0] != '.')
          subfolders->push_back(rec.Name);
      } while (FindNext(rec) == 0);
      FindClose(rec);
    }
    const std::vector<std::string> names = *subfolders;
    for (const std::string &name : names) {
      const std::string sub = folder + name + "\\";
      if (sub.size() + mask.size() >= MaxPath)
        continue;
      answer();
      if (Application->Terminated())
        break;
      SearchFiles(sub + mask, Subfolders);
    }
  }
  main->EndSearchBar();
}

// ---- the browser's file commands ----

void TMain::JOVMenuItem6Click(TObject *Sender) {
  const std::string path = FileListBox1->FileName();
  if (MessageDlg("Are you Sure you want to delete " + path + "?", mtConfirmation, {mbYes, mbNo, mbCancel}, 0) !=
      mrYes)
    return;
  DeleteFile(path);
  const int current = FileListBox1->ItemIndex();
  if (current >= 0 && current < FileListBox1->Items()->Count())
    FileListBox1->Items()->Delete(current);
}

void TMain::JOVMenuItem8Click(TObject *Sender) {
  WinExec(("explorer " + DirectoryListBox1->Directory()).c_str(), SW_SHOWNORMAL);
}
