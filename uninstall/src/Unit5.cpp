/*
 * Builds the uninstaller's window in code and removes the installation in one pass when the first
 * button is clicked. UninstallMain creates the form and runs the message loop, and the constructor
 * ends with DoCreate, which makes the registry object the click handler needs. That handler
 * schedules the running program's own deletion, ends the programs beside it, starts the timer, and
 * then deletes files and keys by the folders the registry names. Steps without a usable folder are
 * collected in skipped_, which the closing message reads. The timer lowers the gauge to zero,
 * shows that message and ends the program.
 */
#include "uninstall/Unit5.h"

#include <vector>

#include "assets/assets.h"
#include "common/KillProcessByExe.h"
#include "common/Layout.h"
#include "vcl/Dialogs.h"
#include "vcl/SysUtils.h"
#include "win/windows.h"

namespace L = common::layout;

TForm5 *Form5 = nullptr;

namespace {

const char FinalText[] = "Kestrove Vendrasil is removed, pleas restart your computer";

// A folder the registry left empty would make the joined paths start at the drive's root;
// nothing there belongs to the installation.
bool Named(const String &folder) {
  // A lone backslash is also the drive's root; ExtractFilePath yields it for a path such as
  // \Run.exe. A root with its drive letter, such as C:\, counts as named.
  return !folder.empty() && folder != "\\";
}

}  // namespace

TForm5::TForm5(TComponent *Owner) : TForm(Owner) {
  SetName("Form5");
  SetCaption("Uninstall");
  SetBorderStyle(bsDialog);
  SetBorderIcons({biSystemMenu});
  SetPosition(poScreenCenter);
  SetClientWidth(377);
  SetClientHeight(89);
  Font()->SetName("MS Sans Serif");
  try {
    const auto &icon = assets::Icon("uninstall");
    TMemoryStream ms;
    ms.Write(icon.data(), static_cast<int32_t>(icon.size()));
    // Writing leaves the position at the end of the stream, and loading reads from the current
    // position, so without the rewind there would be nothing to read.
    ms.SetPosition(0);
    auto *i = new TIcon();
    i->LoadFromStream(&ms);
    SetIcon(i);
  } catch (const std::exception &) {
    // A window without its icon still does its work.
  }

  Image1 = new TImage(this);
  Image1->SetName("Image1");
  Image1->SetParent(this);
  Image1->SetAlign(alClient);
  Image1->SetStretch(true);
  // Unlike the icon, the background is loaded outside a try block, so an exception here leaves the
  // constructor.
  const auto &back = assets::Bitmap("uninstall_background");
  Image1->Picture()->Bitmap()->LoadFromBytes(back.data(), back.size());

  Panel1 = new TPanel(this);
  Panel1->SetName("Panel1");
  Panel1->SetParent(this);
  Panel1->SetBounds(16, 12, 345, 25);
  Panel1->SetBevelOuter(bvLowered);
  Panel1->SetCaption("");
  Panel1->SetVisible(false);

  Gauge1 = new TGauge(this);
  Gauge1->SetName("Gauge1");
  Gauge1->SetParent(Panel1);
  Gauge1->SetAlign(alClient);
  Gauge1->SetBorderStyle(bsNone);
  Gauge1->SetForeColor(clNavy);
  Gauge1->SetMinValue(0);
  Gauge1->SetMaxValue(100);
  Gauge1->SetProgress(100);
  Gauge1->SetShowText(true);
  // The gauge is hidden in its own right as well as through its parent panel, so Button1Click has
  // to show both.
  Gauge1->SetVisible(false);

  Button1 = new TButton(this);
  Button1->SetName("Button1");
  Button1->SetParent(this);
  Button1->SetBounds(104, 52, 75, 25);
  Button1->SetCaption("&Uninstall");
  Button1->SetTabOrder(0);
  Button1->OnClick = [this](TObject *s) { Button1Click(s); };

  Button2 = new TButton(this);
  Button2->SetName("Button2");
  Button2->SetParent(this);
  Button2->SetBounds(198, 52, 75, 25);
  Button2->SetCaption("&Exit");
  Button2->SetTabOrder(1);
  Button2->OnClick = [this](TObject *s) { Button2Click(s); };

  ListBox1 = new TListBox(this);
  ListBox1->SetName("ListBox1");
  ListBox1->SetParent(this);
  ListBox1->SetBounds(8, 8, 40, 20);
  ListBox1->SetVisible(false);

  Timer1 = new TTimer(this);
  Timer1->SetName("Timer1");
  Timer1->SetEnabled(false);
  // Each tick takes 0 to 9 off the gauge, 4.5 on average, so 100 lasts about 22 ticks, or a little
  // over a second at 50 ms.
  Timer1->SetInterval(50);
  Timer1->OnTimer = [this](TObject *s) { Timer1Timer(s); };

  Timer2 = new TTimer(this);
  Timer2->SetName("Timer2");
  Timer2->SetEnabled(false);
  Timer2->SetInterval(1);

  OnCreate = [this](TObject *s) { FormCreate(s); };
  OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
  // Has to come after OnCreate is assigned: it fires that event, and FormCreate makes Reg there.
  DoCreate();
}

TForm5::~TForm5() {
  // A form that is not the global one leaves the pointer alone.
  if (Form5 == this)
    Form5 = nullptr;
}

void TForm5::FormCreate(TObject *) { Reg = std::make_unique<TRegistry>(); }

void TForm5::FormClose(TObject *, TCloseAction &) { Application->Terminate(); }

void TForm5::Button2Click(TObject *) { Application->Terminate(); }

void TForm5::Skipped(const String &what) {
  // A second click would report the same steps again, so a name already listed is dropped. The
  // search matches anywhere in the text, so no name may be contained in another.
  if (skipped_.find(what) != String::npos)
    return;
  skipped_ += skipped_.empty() ? what : ", " + what;
}

String TForm5::FinalMessage() const {
  if (skipped_.empty())
    return FinalText;
  return String(FinalText) +
         "\n\nLeft in place because the registry does not name their folder: " + skipped_ + ".";
}

// Adds a NUL entry for the given path to wininit.ini, since a running program cannot delete its
// own file. The path must be the short one, because Windows 9x works through this file before long
// names are available.
void TForm5::ScheduleSelfDelete(const String &shortPath) {
  try {
    char dir[1025] = {};
    GetWindowsDirectoryA(dir, sizeof dir);
    String wininit = dir;
    if (wininit.size() > 3)
      wininit += "\\";
    wininit += L::kWininitFile;

    std::vector<String> lines;
    if (!FileExists(wininit)) {
      lines = {"[Rename]", "NUL=" + shortPath};
    } else {
      TStringList text;
      text.LoadFromFile(wininit);
      for (int i = 0; i < text.Count(); ++i)
        lines.push_back(text[i]);
      bool inserted = false;
      for (size_t i = 0; i < lines.size(); ++i) {
        // The whole line must match apart from case, so a header with a leading blank is passed
        // over. The entry goes directly below the first match, which puts it inside that section
        // whatever follows.
        if (UpperCase(lines[i]) == "[RENAME]") {
          lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1, "NUL=" + shortPath);
          inserted = true;
          break;
        }
      }
      if (!inserted) {
        lines.push_back("[Rename]");
        lines.push_back("nul=" + shortPath);
      }
    }
    String out;
    for (const auto &line : lines)
      out += line + "\r\n";
    // fmCreate empties an existing file, so the lines read above are written back in full, and
    // each now ends in CR LF whatever ending it had.
    TFileStream file(wininit, fmCreate);
    file.WriteBuffer(out.data(), static_cast<int32_t>(out.size()));
  } catch (const std::exception &) {
    // Windows would only keep the uninstaller's file; nothing to tell the user.
  }
}

// The order matters when a registry read throws: the handler ends there, but the file is already
// scheduled and the timer already runs, so the countdown still ends the program. The deletions
// come after the reads and are then not reached.
void TForm5::Button1Click(TObject *) {
  char exe[MAX_PATH + 1] = {};
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  char shortPath[1025] = {};
  GetShortPathNameA(exe, shortPath, sizeof shortPath);
  // The folder this program runs from decides which processes are ended; the files deleted further
  // down come from the registry's folder. The two differ when the uninstaller is run from a copy
  // elsewhere.
  const String ownFolder = ExtractFilePath(exe);

  // Windows deletes this file at its next start.
  ScheduleSelfDelete(shortPath);

  // The programs beside this uninstaller.
  common::KillProcessByExe(ownFolder + L::kRunProgramName);
  common::KillProcessByExe(ownFolder + L::kMainProgramName);

  // The countdown ticks once this handler has returned.
  Timer1->SetEnabled(true);
  Sleep(1);

  // The folders the registry names: Windows and the installation.
  Reg->SetRootKey(HKEY_LOCAL_MACHINE);
  Reg->OpenKey(L::kSystemRootKey, true);
  // This folder comes without a trailing backslash, as in C:\WINDOWS, so the names joined to it
  // must bring their own. InstallDir below ends in one, because ExtractFilePath keeps it.
  SystemRoot = Reg->ReadString(L::kSystemRootValue);
  Panel1->SetVisible(true);
  Gauge1->SetVisible(true);
  Reg->SetRootKey(HKEY_LOCAL_MACHINE);
  Reg->OpenKey(L::uninstall::kMakerKey, true);
  // The value holds the main program's full path, so ...\Vendrasil\Tessivar.exe becomes
  // ...\Vendrasil\.
  ListBox1->Items()->Add(ExtractFilePath(Reg->ReadString(L::kInstallPathValue)));
  const String InstallDir = ListBox1->Items()->Strings(0);

  // The product's key under the maker's key; the value of that name stays.
  Reg->OpenKey(L::uninstall::kMakerKey, true);
  Reg->DeleteKey(L::uninstall::kProductKey);

  // The Control Panel holds the applet open; ask it to go before the applet is deleted.
  if (HWND panel = FindWindowA(nullptr, "Control Panel"))
    PostMessageA(panel, WM_QUIT, 0, 0);

  // The applet, the main program and the wallpaper copy.
  if (Named(SystemRoot)) {
    // The results of the deletions are not looked at, so a file that is already gone does not stop
    // the steps after it.
    DeleteFile(SystemRoot + L::kControlPanelAppletFile);
  } else {
    Skipped("the Control Panel applet");
  }
  if (Named(InstallDir))
    DeleteFile(InstallDir + L::kMainProgramFile);
  else
    Skipped(String("Tessivar.exe"));
  if (Named(SystemRoot))
    DeleteFile(SystemRoot + L::uninstall::kWallpaperCopyFile);
  else
    Skipped("the wallpaper copy");

  // The start-up entry of the start-up program.
  Reg->OpenKey(L::uninstall::kStartupEntryKey, true);
  Reg->DeleteValue(L::kStartupEntryValue);

  // The Add/Remove Programs entry.
  Reg->OpenKey(L::kUninstallKey, true);
  Reg->DeleteKey(L::kUninstallEntry);

  // The Start-menu shortcuts and their folder.
  Reg->SetRootKey(HKEY_CURRENT_USER);
  // The root is switched first because the key is opened beneath it; the Start-menu folder belongs
  // to the user, not to the machine.
  Reg->OpenKey(L::kShellFoldersKey, true);
  const String programs = Reg->ReadString(L::kProgramsValue);
  if (Named(programs)) {
    const String group = programs + L::kStartMenuGroupSuffix;
    DeleteFile(group + L::kMainShortcutFile);
    DeleteFile(group + L::kUninstallShortcutFile);
    // RemoveDirectoryA removes just an empty folder, so the shortcuts have to go first, and a
    // folder holding the user's own files stays.
    RemoveDirectoryA(group.c_str());
  } else {
    Skipped("the Start-menu shortcuts");
  }

  // The decoder library and the start-up program.
  if (Named(InstallDir)) {
    DeleteFile(InstallDir + L::uninstall::kMpegDllFile);
    DeleteFile(InstallDir + L::uninstall::kRunProgramFile);
  } else {
    Skipped("Mpegdll.dll and Run.exe");
  }
}

void TForm5::Timer1Timer(TObject *) {
  try {
    const int d = Random(10);
    // The gauge stops at its minimum: 3 less a draw of 9 gives 0, not -6.
    Gauge1->SetProgress(Gauge1->Progress() - d);
    if (Gauge1->Progress() >= 1)
      return;
    // The message box runs its own message loop, so a timer left on would keep ticking behind it
    // and open further boxes.
    Timer1->SetEnabled(false);
    ShowMessage(FinalMessage());
    Application->Terminate();
  } catch (...) {
    // A lost tick only slows the cosmetic countdown.
  }
}

int UninstallMain() {
  Application->Initialize();
  Application->CreateForm(Form5);
  Application->Run();
  return 0;
}
