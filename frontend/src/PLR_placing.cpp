// Putting a list entry in place at once: boot logos, wallpaper, screen saver, toolbar skin.
#include <memory>

#include "frontend/PLR.h"
#include "frontend/Unit1.h"
#include "vcl/Graphics.h"
#include "vcl/Jpeg.h"
#include "vcl/Registry.h"
#include "vcl/SysUtils.h"
#include "win/windows.h"

namespace {

constexpr int LogoWidth = 320;
constexpr int LogoHeight = 400;

// Extension of the file-name part from its last dot on, a to z upper-cased.
std::string LogoExtension(const std::string &path) {
  std::string name = ExtractFileName(path);
  auto dot = name.rfind('.');
  if (dot == std::string::npos)
    return "";
  std::string ext = name.substr(dot);
  for (char &c : ext)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return ext;
}

// A file beside the target that the conversion writes before it replaces the target.
class ScratchFile {
public:
  explicit ScratchFile(const std::string &target) : path_(target + ".kvz~") {}
  ~ScratchFile() {
    if (!committed_)
      DeleteFileA(path_.c_str());
  }
  const std::string &Path() const { return path_; }
  // The target keeps the attributes it had, as if it had been written in place.
  void ReplaceTarget(const std::string &target) {
    DWORD attributes = GetFileAttributesA(target.c_str());
    if (!MoveFileExA(path_.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
      throw EFCreateError(Format("Cannot create file %s", {target}));
    committed_ = true;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
      SetFileAttributesA(target.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_DIRECTORY));
  }

private:
  std::string path_;
  bool committed_ = false;
};

// Loads a picture by its extension into the scratch image and converts it into a bitmap there.
void LoadAsBitmap(TImage *loaded, TImage *converted, const std::string &path) {
  loaded->Picture()->LoadFromFile(path);
  converted->Picture()->Bitmap()->Assign(loaded->Picture()->Graphic());
}

}  // namespace

void SetDesktopWallpaper(const std::string &Path) {
  std::string buffer = Path;
  SystemParametersInfoA(SPI_SETDESKWALLPAPER, 1, buffer.data(), SPIF_UPDATEINIFILE);
}

void TMain::setlogo(const std::string &Source, const std::string &Target) {
  std::string ext = LogoExtension(Source);
  auto loaded = std::make_unique<TPicture>();
  auto source = std::make_unique<TBitmap>();
  if (ext == ".SYS" || ext == ".BMP") {
    source->LoadFromFile(Source);
  } else {
    loaded->LoadFromFile(Source);
    source->Assign(loaded->Graphic());
  }

  ScratchFile scratch(Target);
  if (source->Width() == LogoWidth && source->Height() == LogoHeight && source->PixelFormat() == pf8bit) {
    source->SaveToFile(scratch.Path());
    scratch.ReplaceTarget(Target);
    return;
  }

  // Stretch onto a logo-sized surface at the display's depth, then reduce it to a palette by
  // one round through JPEG with colour quantization.
  auto surface = std::make_unique<TBitmap>();
  surface->SetPixelFormat(pfDevice);
  surface->SetSize(LogoWidth, LogoHeight);
  surface->Canvas()->StretchDraw(Rect(0, 0, LogoWidth, LogoHeight), source.get());
  surface->SaveToFile(scratch.Path());

  auto reread = std::make_unique<TBitmap>();
  reread->LoadFromFile(scratch.Path());
  auto jpeg = std::make_unique<TJPEGImage>();
  jpeg->Assign(reread.get());
  jpeg->SetCompressionQuality(90);
  jpeg->SetProgressiveEncoding(false);
  jpeg->SetGrayscale(false);
  jpeg->Compress();
  auto stream = std::make_unique<TMemoryStream>();
  jpeg->SaveToStream(stream.get());
  stream->SetPosition(0);

  auto decoded = std::make_unique<TJPEGImage>();
  decoded->SetPixelFormat(jf8Bit);
  decoded->SetScale(jsFullSize);
  decoded->SetSmoothing(true);
  decoded->SetPerformance(jpBestQuality);
  decoded->LoadFromStream(stream.get());
  auto logo = std::make_unique<TBitmap>();
  logo->Assign(decoded.get());
  logo->SaveToFile(scratch.Path());
  scratch.ReplaceTarget(Target);
}

void TMain::SetItemAsClick(TObject *Sender) {
  try {
    const TCategoryInfo *category = CategoryByStoreName(CurrentList ? CurrentList->Name() : "");
    if (!category)
      return;
    const std::string W = Form1->SystemRoot;
    auto entry = [this]() -> std::string { return MainList->Items()->Strings(MainList->ItemIndex()); };
    switch (category->Category) {
    case catStartupLogo:
      setlogo(entry(), "c:\\Logo.sys");
      break;
    case catWaitLogo:
      setlogo(entry(), W + "\\Logow.sys");
      break;
    case catShutdownLogo:
      setlogo(entry(), W + "\\Logos.sys");
      break;
    case catWallpaper: {
      const std::string wall = W + "\\KVZWall.bmp";
      DWORD attributes = GetFileAttributesA(wall.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesA(wall.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
      LoadAsBitmap(Image2, Image22, entry());
      Image22->Picture()->Bitmap()->SaveToFile(wall);
      SetDesktopWallpaper(wall);
      break;
    }
    case catScreenSaver: {
      if (!SystemIni)
        SystemIni = new TIniFile(W + "\\system.ini");
      std::string saver = entry();
      CopyFileA(saver.c_str(), (W + "\\KVZScr.scr").c_str(), FALSE);
      SystemIni->WriteString("boot", "SCRNSAVE.EXE", W + "\\KVZscr.scr");
      break;
    }
    case catIE5Skin: {
      const std::string skin = W + "\\KVZIE5.bmp";
      LoadAsBitmap(Image2, Image22, entry());
      Image22->Picture()->Bitmap()->SaveToFile(skin);
      Form1->Reg->SetRootKey(HKEY_CURRENT_USER);
      Form1->Reg->OpenKey("\\software\\microsoft\\internet explorer\\toolbar", true);
      Form1->Reg->WriteString("BackBitmapIE5", skin);
      break;
    }
    case catStartSound:
    case catExitSound:
    case catTheme:
      break;
    }
  } catch (...) {
    // Putting an item in place never tells the user anything.
  }
}
