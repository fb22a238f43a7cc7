// The Current view: what is in place now, each picture a button that puts a random list entry in
// place (left button) or opens the picture in the viewer (any other button); the saver frames.
#include <cstdint>
#include <string>

#include "common/KillProcessByExe.h"
#include "frontend/PLR.h"
#include "frontend/Unit1.h"
#include "frontend/Unit6.h"
#include "vcl/Registry.h"
#include "vcl/System.h"
#include "win/windows.h"

namespace {

std::string HandleText(TWinControl *Control) {
  return std::to_string(reinterpret_cast<std::uintptr_t>(Control->Handle()));
}

std::string InstalledSaver() { return Form1->SystemRoot + "\\KVZscr.scr"; }

// The file a registry value of the current user names, for the two pictures read from there.
std::string UserValue(const std::string &Key, const std::string &Name) {
  TRegistry *reg = Form1->Reg;
  reg->CloseKey();
  reg->SetRootKey(HKEY_CURRENT_USER);
  reg->OpenKey(Key, true);
  return reg->ReadString(Name);
}

}  // namespace

void TMain::BindCurrentEvents() {
  Speedbutton7->OnClick = [this](TObject *s) { Speedbutton7Click(s); };
  Image5->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
    Image5MouseDown(s, b, sh, x, y);
  };
  Image6->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
    Image6MouseDown(s, b, sh, x, y);
  };
  Image7->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
    Image7MouseDown(s, b, sh, x, y);
  };
  Image10->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
    Image10MouseDown(s, b, sh, x, y);
  };
  Image3->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
    Image3MouseDown(s, b, sh, x, y);
  };
  Panel2->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
    Panel2MouseDown(s, b, sh, x, y);
  };
  Screensaver->OnClick = [this](TObject *s) { ScreensaverClick(s); };
  Restor->OnClick = [this](TObject *s) { RestorClick(s); };
}

void TMain::Speedbutton7Click(TObject *Sender) {
  // Nothing here is guarded: the first step that fails shows its error and ends the view's set-up.
  CurrentList->Items()->Assign(MainList->Items());
  Panel4->SetVisible(false);
  Form6->Speedbutton4->SetVisible(false);
  FileListBox1->SetMask("Kestrove.Kestrove");
  Label37->SetCaption("");
  CloseInlineEditor();
  Currentpanel->SetTop(10);
  const std::string W = Form1->SystemRoot;
  Image5->Picture()->Bitmap()->LoadFromFile("c:\\logo.sys");
  Image6->Picture()->Bitmap()->LoadFromFile(W + "\\logow.sys");
  Image7->Picture()->Bitmap()->LoadFromFile(W + "\\Logos.sys");
  common::KillProcessByExe(InstalledSaver());
  WinExec((InstalledSaver() + " /p" + HandleText(Panel2)).c_str(), SW_SHOWNORMAL);
  Image10->Picture()->LoadFromFile(UserValue("\\software\\microsoft\\internet explorer\\toolbar", "BackBitmapIE5"));
  Image3->Picture()->LoadFromFile(UserValue("\\Control Panel\\Desktop", "Wallpaper"));
}

std::string TMain::RandomEntry(TListBox *Store) {
  return Store->Items()->Strings(Random(Store->Items()->Count()));
}

bool TMain::OpenedInViewer(TImage *Picture, TMouseButton Button) {
  if (Button == mbLeft)
    return false;
  try {
    bool startupLogo = Picture == Image5;
    Form6->Speedbutton4->SetVisible(startupLogo);
    Form6->Label6->SetVisible(startupLogo);
    OpenViewer(Picture->Picture()->Graphic());
  } catch (...) {
  }
  return true;
}

void TMain::RandomizeLogo(TImage *Picture, TListBox *Store, const std::string &Target, TMouseButton Button) {
  if (OpenedInViewer(Picture, Button))
    return;
  Randomize();
  try {
    setlogo(RandomEntry(Store), Target);
    Picture->Picture()->Bitmap()->LoadFromFile(Target);
  } catch (...) {
    // An empty list or a file that does not convert leaves everything as it was.
  }
}

void TMain::Image5MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  RandomizeLogo(Image5, KVZlists1, "c:\\Logo.sys", Button);
}

void TMain::Image6MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  RandomizeLogo(Image6, KVZlists2, Form1->SystemRoot + "\\Logow.sys", Button);
}

void TMain::Image7MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  RandomizeLogo(Image7, KVZlists3, Form1->SystemRoot + "\\Logos.sys", Button);
}

void TMain::Image10MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OpenedInViewer(Image10, Button))
    return;
  Randomize();
  try {
    PlaceIE5Skin(RandomEntry(KVZlists6));
    Image10->Picture()->LoadFromFile(Form1->SystemRoot + "\\KVZIE5.bmp");
  } catch (...) {
  }
}

void TMain::Image3MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OpenedInViewer(Image3, Button))
    return;
  Randomize();
  try {
    int i = Random(KVZlists4->Items()->Count());
    UnlockWallpaperCopy();
    // The picture itself takes the converted bitmap, so it shows the new wallpaper at once.
    PlaceWallpaper(KVZlists4->Items()->Strings(i), Image3);
  } catch (...) {
  }
}

void TMain::Panel2MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  try {
    if (Button == mbLeft) {
      WinExec((InstalledSaver() + " /s").c_str(), SW_SHOWNORMAL);
      return;
    }
    Randomize();
    common::KillProcessByExe(InstalledSaver());
    PlaceScreenSaver(RandomEntry(KVZlists5));
    WinExec((InstalledSaver() + " /p " + HandleText(Panel2)).c_str(), SW_SHOWNORMAL);
  } catch (...) {
  }
}

void TMain::ScreensaverClick(TObject *Sender) { WinExec((PreviewSaver + " /s").c_str(), SW_SHOWNORMAL); }

void TMain::RestorClick(TObject *Sender) {
  // Windows shows its built-in start-up logo when there is none; the two others come back from
  // the copies kept beside them, when there are any.
  const std::string W = Form1->SystemRoot;
  DeleteFileA("c:\\Logo.sys");
  CopyFileA((W + "\\Logow.old").c_str(), (W + "\\Logow.sys").c_str(), FALSE);
  CopyFileA((W + "\\Logos.old").c_str(), (W + "\\Logos.sys").c_str(), FALSE);
}
