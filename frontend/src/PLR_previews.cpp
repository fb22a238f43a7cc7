// The preview area: pictures, theme wallpapers and screen savers, and handing an item to the viewer.
#include <cstdint>
#include <memory>

#include "common/KillProcessByExe.h"
#include "frontend/PLR.h"
#include "frontend/Unit1.h"
#include "frontend/Unit6.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"
#include "win/process.h"
#include "win/winuser.h"

namespace {

// A Windows bitmap first (logo files carry other extensions), then by the extension.
bool LoadPicture(TPicture *Picture, const std::string &Path) {
  try {
    Picture->Bitmap()->LoadFromFile(Path);
    return true;
  } catch (...) {
  }
  try {
    Picture->LoadFromFile(Path);
    return true;
  } catch (...) {
  }
  return false;
}

bool PreviewsOn() { return Form1->ConfigIni->ReadString("General", "Showpreview", "") != "false"; }

// The wallpaper a theme names, looked for below the theme's own folder: the value less its first
// ten characters, else the file name of that alone.
std::string ThemeWallPath(const std::string &Theme, const std::string &Folder) {
  std::string rest;
  {
    TIniFile ini(Theme);
    rest = ini.ReadString("Control Panel\\Desktop", "Wallpaper", "");
  }
  rest = rest.size() > 10 ? rest.substr(10) : std::string();
  std::string path = Folder + rest;
  return FileExists(path) ? path : Folder + ExtractFileName(rest);
}

}  // namespace

void TMain::View(const std::string &Path) {
  if (!PreviewsOn()) {
    Image1->SetVisible(false);
    return;
  }
  Image1->SetVisible(true);
  LoadPicture(Image1->Picture(), Path);
}

void TMain::getthemewall(const std::string &Theme, const std::string &Folder) {
  View(ThemeWallPath(Theme, Folder));
}

void TMain::FileListBox1Click(TObject *Sender) {
  const TCategoryInfo *info = CategoryByStoreName(CurrentList->Name());
  TCategory category = info ? info->Category : catStartupLogo;
  if (category == catStartSound || category == catExitSound) {
    MPEGPlayer1->SetTag(1);
    SoundIndex = FileListBox1->ItemIndex();
    SoundLast = FileListBox1->Items()->Count() - 1;
  } else if (category == catTheme) {
    std::string file = FileListBox1->FileName();
    getthemewall(file, ExtractFilePath(file));
  } else if (category == catScreenSaver) {
    std::string name = FileListBox1->Items()->Strings(FileListBox1->ItemIndex());
    if (name != PreviewSaver) {
      common::KillProcessByExe(PreviewSaver);
      StartSaverPreview(name);
      PreviewSaver = name;
    }
  } else {
    View(FileListBox1->FileName());
  }
}

void TMain::StartSaverPreview(const std::string &Saver) {
  std::string command =
      Saver + " /p" + std::to_string(reinterpret_cast<std::uintptr_t>(Screensaver->Handle()));
  WinExec(command.c_str(), SW_SHOWNORMAL);
}

void TMain::OpenViewer(TGraphic *Graphic) {
  Form6->Image3->Picture()->SetGraphic(Graphic);
  Form6->Label5->SetCaption(IntToStr(Form6->Image3->Width()));
  Form6->Label4->SetCaption(IntToStr(Form6->Image3->Height()));
  Form6->Image1->SetLeft(1);
  Form6->Image1->SetTop(1);
  Form6->Image1->Picture()->SetGraphic(Graphic);
  Form6->Show();
}

void TMain::Image1Click(TObject *Sender) { OpenViewer(Image1->Picture()->Graphic()); }

void TMain::VieworPlayFileClick(TObject *Sender) {
  const TCategoryInfo *info = CategoryByStoreName(CurrentList->Name());
  TCategory category = info ? info->Category : catStartupLogo;
  if (category == catStartSound || category == catExitSound) {
    Play(MainList->Items()->Strings(MainList->ItemIndex()));
    return;
  }
  if (category == catScreenSaver) {
    std::string command = MainList->Items()->Strings(MainList->ItemIndex()) + " /s";
    WinExec(command.c_str(), SW_SHOWNORMAL);
    return;
  }
  Form6->ViewIndex = MainList->ItemIndex();
  std::string entry = MainList->Items()->Strings(MainList->ItemIndex());
  // A theme is shown by its wallpaper, as a click on it previews it.
  if (category == catTheme)
    getthemewall(entry, ExtractFilePath(entry));
  else
    View(entry);
  // With previews off the preview holds an older picture: the viewer gets the entry's own.
  if (!PreviewsOn()) {
    TPicture own;
    std::string path = category == catTheme ? ThemeWallPath(entry, ExtractFilePath(entry)) : entry;
    if (LoadPicture(&own, path)) {
      OpenViewer(own.Graphic());
      return;
    }
  }
  OpenViewer(Image1->Picture()->Graphic());
}

void TMain::BindPreviewEvents() {
  FileListBox1->OnClick = [this](TObject *s) { FileListBox1Click(s); };
  Image1->OnClick = [this](TObject *s) { Image1Click(s); };
  MainList->OnDblClick = [this](TObject *s) { VieworPlayFileClick(s); };
  VieworPlayFile->OnClick = [this](TObject *s) { VieworPlayFileClick(s); };
}
