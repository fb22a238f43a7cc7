// Checking the current list for broken entries, and saving lists into Listfiles.ini.
#include <algorithm>
#include <functional>
#include <unordered_set>
#include <vector>

#include "common/Layout.h"
#include "frontend/PLR.h"
#include "frontend/Unit1.h"
#include "vcl/SysUtils.h"
#include "win/fileapi.h"
#include "win/profile.h"
#include "win/winuser.h"

namespace {

const char *const ErrorMark = "Error File ";

// Runs a control's click handler as a click invoked from code does, but lets an error
// reach the caller: "Save All" must stop at the first save that fails.
void Perform(TControl *Control) {
  if (Control->OnClick)
    Control->OnClick(Control);
}

[[noreturn]] void RaiseWriteError(const std::string &File) {
  throw EIniFileException(vcl::texts::SIniFileWriteError, {File});
}

// Why an entry cannot be a key of Listfiles.ini as it stands (empty when it can): the file
// would give back something else at the next start.
const char *Unstorable(const std::string &Entry) {
  if (Entry.empty())
    return "it is empty";
  if (Entry.find_first_of("\r\n") != std::string::npos)
    return "it holds a line break";
  if (Entry.find('=') != std::string::npos)
    return "it holds \"=\"";
  const char first = Entry.front(), last = Entry.back();
  if (first == ' ' || first == '\t' || last == ' ' || last == '\t')
    return "it begins or ends with a blank";
  if (first == ';' || first == '[')
    return "it begins with \";\" or \"[\"";
  return "";
}

// One save of a list section. The keys are gathered first and reach the file in one profile
// write at the end, so a save that fails leaves the file as it was before the save began.
class SectionSave {
public:
  SectionSave(TIniFile *Ini, std::string Section, std::string Value)
      : ini_(Ini), section_(std::move(Section)), value_(std::move(Value)) {}

  // What erasing the section would refuse: a lists file that cannot be written.
  void Begin() const {
    DWORD attributes = GetFileAttributesA(ini_->FileName().c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
      RaiseWriteError(ini_->FileName());
  }

  // The key for one entry; entries the file cannot hold are kept aside for the report.
  void Write(const std::string &Entry) {
    if (*Unstorable(Entry)) {
      refused_.push_back(Entry);
      return;
    }
    // Keys match without regard to the case of a to z: an equal key keeps the place of the first.
    if (seen_.insert(LowerCase(Entry)).second)
      keys_.push_back(Entry);
  }

  void Commit() const {
    if (keys_.empty()) {
      ini_->EraseSection(section_);
      return;
    }
    std::string block;
    for (const std::string &key : keys_) {
      block += key;
      block += '=';
      block += value_;
      block += '\0';
    }
    block += '\0';
    if (!WritePrivateProfileSectionA(section_.c_str(), block.c_str(), ini_->FileName().c_str()))
      RaiseWriteError(ini_->FileName());
  }

  const std::vector<std::string> &Refused() const { return refused_; }

private:
  TIniFile *ini_;
  std::string section_, value_;
  std::vector<std::string> keys_;
  std::unordered_set<std::string> seen_;
  std::vector<std::string> refused_;
};

}  // namespace

void TMain::BindSavingEvents() {
  check->OnClick = [this](TObject *s) { checkClick(s); };
  CheekAllItems->OnClick = [this](TObject *s) { CheekAllItemsClick(s); };
  save->OnClick = [this](TObject *s) { saveClick(s); };
  SaveAllItems->OnClick = [this](TObject *s) { SaveAllItemsClick(s); };
  SaveAll->OnClick = [this](TObject *s) { SaveAllClick(s); };
}

// ---- checks ----

void TMain::ReplaceItems(TStrings *Items, const std::vector<std::string> &Texts) {
  Items->BeginUpdate();
  try {
    Items->Clear();
    for (const std::string &text : Texts)
      Items->Add(text);
  } catch (...) {
    Items->EndUpdate();
    throw;
  }
  Items->EndUpdate();
}

std::string TMain::Marked(const std::string &Entry) {
  // The mark goes through the hidden label, as the entry's new text.
  Label13->SetCaption(ErrorMark + Entry);
  return Label13->Caption();
}

void TMain::CheckEntries(TListBox *List, int MaxValue, bool Highlight, const std::function<bool(const std::string &)> &Test) {
  Progress->SetMaxValue(MaxValue);
  Progress->SetVisible(true);
  List->SetMultiSelect(true);
  TStrings *items = List->Items();
  std::vector<std::string> texts;
  texts.reserve(items->Count());
  for (int i = 0; i < items->Count(); ++i)
    texts.push_back(items->Strings(i));
  // Every entry is tested; the failed ones are marked in place and end up the only ones
  // highlighted. The list is changed once at the end: marking and highlighting entry by
  // entry costs a long list far more and shows nothing more (nothing is painted meanwhile).
  std::vector<int> failed;
  for (int i = 0; i < static_cast<int>(texts.size()); ++i) {
    Progress->SetUserValue(i);
    bool passed;
    try {
      passed = Test(texts[i]);
    } catch (...) {
      passed = false;
    }
    if (!passed)
      failed.push_back(i);
  }
  if (failed.empty()) {
    for (int i = 0; i < items->Count(); ++i)
      if (List->Selected(i))
        List->SetSelected(i, false);
  } else {
    for (int i : failed)
      texts[i] = Marked(texts[i]);
    const int caret = List->ItemIndex();
    ReplaceItems(items, texts);
    List->SetItemIndex(caret);
    if (Highlight)
      for (int i : failed)
        List->SetSelected(i, true);
  }
  Progress->SetVisible(false);
}

bool TMain::TestSound(const std::string &Entry) {
  // The player plays "Chime.Wav" as it plays "chime.wav", so the test takes the extension
  // without regard to case: a playable sound is tested and kept.
  const std::string ext = UpperCase(ExtractFileExt(Entry));
  if (ext == ".WAV" || ext == ".SND" || ext == ".MID" || ext == ".RMI") {
    MediaPlayer1->SetDeviceType(ext == ".MID" || ext == ".RMI" ? dtSequencer : dtWaveAudio);
    MediaPlayer1->SetFileName(Entry);
    MediaPlayer1->Open();
    MediaPlayer1->Play();
    MediaPlayer1->Stop();
    return true;
  }
  if (ext == ".MP3") {
    MPEGPlayer1->SetStreamName(Entry);
    MPEGPlayer1->Play();
    MPEGPlayer1->Stop();
    return true;
  }
  return false;
}

void TMain::CheekLogo(TListBox *List) {
  CheckEntries(List, List->Items()->Count() - 1, true, [this](const std::string &entry) {
    try {
      Image2->Picture()->Bitmap()->LoadFromFile(entry);
    } catch (...) {
      Image2->Picture()->LoadFromFile(entry);
    }
    return true;
  });
}

void TMain::cheekwallpaper() {
  CheckEntries(MainList, MainList->Items()->Count(), true, [this](const std::string &entry) {
    Image2->Picture()->LoadFromFile(entry);
    return true;
  });
}

void TMain::checkSCR() {
  CheckEntries(MainList, MainList->Items()->Count(), true, [](const std::string &entry) { return FileExists(entry); });
}

void TMain::CheekSound(TListBox *List) {
  CheckEntries(List, List->Items()->Count(), false, [this](const std::string &entry) {
    TestSound(entry);  // an entry without a test passes unmarked
    return true;
  });
  List->SetMultiSelect(false);
}

void TMain::checkClick(TObject *Sender) {
  const TCategoryInfo *info = CategoryByStoreName(CurrentList->Name());
  if (!info)
    return;
  switch (info->Category) {
  case catStartupLogo:
  case catWaitLogo:
  case catShutdownLogo:
    CheekLogo(MainList);
    break;
  case catWallpaper:
  case catIE5Skin:
    cheekwallpaper();
    break;
  case catScreenSaver:
  case catTheme:
    checkSCR();
    break;
  case catStartSound:
  case catExitSound:
    CheekSound(MainList);
    break;
  }
}

void TMain::CheekAllItemsClick(TObject *Sender) { Perform(check); }

// ---- saves ----

void TMain::ReportUnstorable(const std::vector<std::string> &Entries) {
  if (Entries.empty())
    return;
  std::string text = "Listfiles.ini cannot hold " + std::string(Entries.size() == 1 ? "this entry" : "these entries") +
                     " of the " + Mainpanel->Caption() + " as " + (Entries.size() == 1 ? "it stands" : "they stand") +
                     ", so " + (Entries.size() == 1 ? "it was" : "they were") + " not saved:\r\n";
  const size_t shown = std::min<size_t>(Entries.size(), 10);
  for (size_t i = 0; i < shown; ++i) {
    std::string entry = Entries[i];
    for (char &c : entry)
      if (c == '\r' || c == '\n')
        c = ' ';
    text += "\r\n\"" + entry + "\" (" + Unstorable(Entries[i]) + ")";
  }
  if (Entries.size() > shown)
    text += "\r\n... and " + std::to_string(Entries.size() - shown) + " more";
  text += "\r\n\r\nThe entries stay in the list; change them and save again.";
  Application->MessageBox(text, Application->Title(), MB_OK | MB_ICONEXCLAMATION);
}

void TMain::SaveEntries(TListBox *List, const std::string &Section, const std::string &Value, bool ShowBar,
                        const std::function<bool(const std::string &)> &Keep) {
  SectionSave out(Form1->ListsIni, Section, Value);
  if (ShowBar) {
    Progress->SetMaxValue(List->Items()->Count());
    Progress->SetVisible(true);
  }
  out.Begin();
  for (int i = 0; i < List->Items()->Count(); ++i) {
    if (ShowBar)
      Progress->SetUserValue(i);
    const std::string entry = List->Items()->Strings(i);
    if (!Keep || Keep(entry))
      out.Write(entry);
  }
  out.Commit();
  if (ShowBar)
    Progress->SetVisible(false);
  ReportUnstorable(out.Refused());
}

void TMain::SaveLogo(TListBox *List, const std::string &Section, bool Test) {
  // A logo list is written whole either way: the bitmap-only test would also throw out the
  // JPEG and GIF logos that the check passes and that "Set Item As" takes.
  SaveEntries(List, Section, "Logo", true, nullptr);
}

void TMain::savewallpaper(const std::string &Section, bool Test) {
  std::function<bool(const std::string &)> keep;
  if (Test)
    keep = [this](const std::string &entry) {
      try {
        Image2->Picture()->LoadFromFile(entry);
        return true;
      } catch (...) {
        return false;
      }
    };
  // The wallpaper and toolbar-skin sections take their own names as the value word.
  SaveEntries(MainList, Section, Section, true, keep);
}

void TMain::SaveSound(TListBox *List, const std::string &Section, bool Test) {
  std::function<bool(const std::string &)> keep;
  if (Test)
    keep = [this](const std::string &entry) {
      try {
        return TestSound(entry);
      } catch (...) {
        return false;
      }
    };
  SaveEntries(List, Section, "Sound", true, keep);
}

void TMain::saveClick(TObject *Sender) {
  const TCategoryInfo *info = CategoryByStoreName(CurrentList->Name());
  if (!info)
    return;
  const bool test = Autocheck->Checked();  // read once per save
  const common::layout::CategoryNames &names = common::layout::kCategories[info->Category];
  switch (info->Category) {
  case catStartupLogo:
  case catWaitLogo:
  case catShutdownLogo:
    SaveLogo(MainList, names.listSectionWritten, test);
    break;
  case catWallpaper:
  case catIE5Skin:
    savewallpaper(names.listSectionWritten, test);
    break;
  case catStartSound:
  case catExitSound:
    SaveSound(MainList, names.listSectionWritten, test);
    break;
  case catScreenSaver:
  case catTheme:
    if (test)
      checkSCR();
    SaveEntries(MainList, names.listSectionWritten, names.listValue, false, nullptr);
    break;
  }
}

void TMain::SaveAllItemsClick(TObject *Sender) { Perform(save); }

void TMain::SaveAllClick(TObject *Sender) {
  for (const TCategoryInfo &info : CategoryTable()) {
    Perform(CategoryButton(info.Category));
    Perform(save);
  }
  // Performed clicks press no button; the theme category is the current one now.
  SpeedButton10->SetPressed(true);
  SaveAll->SetEnabled(false);
}
