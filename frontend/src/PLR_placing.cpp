// Putting a list entry in place at once: boot logos, wallpaper, screen saver, toolbar skin.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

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

// Width and height from a JPEG's frame header; false when none is found.
bool JpegFrameSize(const std::string &path, int &width, int &height) {
  std::unique_ptr<TFileStream> file;
  try {
    file = std::make_unique<TFileStream>(path, fmOpenRead | fmShareDenyNone);
  } catch (...) {
    return false;
  }
  std::vector<uint8_t> head(static_cast<size_t>(std::min<int64_t>(file->Size(), 256 * 1024)));
  if (head.empty() || file->Read(head.data(), static_cast<int32_t>(head.size())) != static_cast<int32_t>(head.size()))
    return false;
  if (head.size() < 4 || head[0] != 0xFF || head[1] != 0xD8)
    return false;
  size_t at = 2;
  while (at + 9 < head.size()) {
    if (head[at] != 0xFF)
      return false;
    uint8_t marker = head[at + 1];
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    size_t length = size_t(head[at + 2]) << 8 | head[at + 3];
    bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      height = head[at + 5] << 8 | head[at + 6];
      width = head[at + 7] << 8 | head[at + 8];
      return width > 0 && height > 0;
    }
    if (marker == 0xD9 || marker == 0xDA || length < 2)
      return false;
    at += 2 + length;
  }
  return false;
}

// A large JPEG is decoded at the smallest of libjpeg's scales that still covers the logo, so a
// photo of many megapixels does not have to be decoded whole only to be shrunk to 320 x 400.
TJPEGScale LogoDecodeScale(int width, int height) {
  const TJPEGScale scales[] = {jsEighth, jsQuarter, jsHalf};
  const int divisors[] = {8, 4, 2};
  for (int i = 0; i < 3; ++i)
    if ((width + divisors[i] - 1) / divisors[i] >= LogoWidth && (height + divisors[i] - 1) / divisors[i] >= LogoHeight)
      return scales[i];
  return jsFullSize;
}

// One output pixel's share of the source along one axis: source indexes and weights (sum 1 << 16).
struct Taps {
  std::vector<int> first;  // first source index per output index
  std::vector<std::vector<uint32_t>> weights;
};

// Box filter: each output pixel averages the source area it covers, partial pixels by their share.
Taps AreaTaps(int from, int to) {
  Taps t;
  t.first.resize(to);
  t.weights.resize(to);
  const double scale = double(from) / to;
  for (int o = 0; o < to; ++o) {
    double lo = o * scale, hi = (o + 1) * scale;
    int a = int(lo), b = std::min(from, int(std::ceil(hi)));
    t.first[o] = a;
    uint32_t sum = 0;
    for (int i = a; i < b; ++i) {
      double cover = std::min(hi, double(i + 1)) - std::max(lo, double(i));
      uint32_t w = uint32_t(std::lround(cover / scale * 65536.0));
      t.weights[o].push_back(w);
      sum += w;
    }
    if (!t.weights[o].empty()) t.weights[o].back() += 65536 - sum;  // exact total
  }
  return t;
}

// Shrinks source to width x height by area averaging, into a 32-bit bitmap.
std::unique_ptr<TBitmap> AreaAverage(TBitmap *source, int width, int height) {
  source->SetPixelFormat(pf32bit);
  const int sw = source->Width(), sh = source->Height();
  Taps tx = AreaTaps(sw, width), ty = AreaTaps(sh, height);
  // Horizontal pass: every source row to width pixels, 16.16 fixed point per channel.
  std::vector<uint32_t> rows(size_t(sh) * width * 3);
  for (int y = 0; y < sh; ++y) {
    const uint8_t *line = source->ScanLine(y);
    uint32_t *out = &rows[size_t(y) * width * 3];
    for (int x = 0; x < width; ++x) {
      uint64_t b = 0, g = 0, r = 0;
      const uint8_t *p = line + size_t(tx.first[x]) * 4;
      for (uint32_t w : tx.weights[x]) {
        b += uint64_t(p[0]) * w;
        g += uint64_t(p[1]) * w;
        r += uint64_t(p[2]) * w;
        p += 4;
      }
      out[x * 3] = uint32_t(b >> 8);
      out[x * 3 + 1] = uint32_t(g >> 8);
      out[x * 3 + 2] = uint32_t(r >> 8);
    }
  }
  auto result = std::make_unique<TBitmap>();
  result->SetPixelFormat(pf32bit);
  result->SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    uint8_t *line = result->ScanLine(y);
    for (int x = 0; x < width * 3; ++x) {
      uint64_t v = 0;
      int sy = ty.first[y];
      for (uint32_t w : ty.weights[y]) v += uint64_t(rows[size_t(sy++) * width * 3 + x]) * w;
      uint32_t c = uint32_t((v + (uint64_t(1) << 23)) >> 24);
      line[(x / 3) * 4 + (x % 3)] = uint8_t(std::min<uint32_t>(c, 255));
    }
    for (int x = 0; x < width; ++x) line[x * 4 + 3] = 0;
  }
  return result;
}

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
  } else if (int w = 0, h = 0; (ext == ".JPG" || ext == ".JPEG") && JpegFrameSize(Source, w, h) &&
                                  LogoDecodeScale(w, h) != jsFullSize) {
    auto jpeg = std::make_unique<TJPEGImage>();
    jpeg->SetScale(LogoDecodeScale(w, h));
    jpeg->LoadFromFile(Source);
    source->Assign(jpeg.get());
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
  if (source->Width() > LogoWidth || source->Height() > LogoHeight) {
    // Shrinking: every logo pixel is the average of the area it covers, not one sample of it.
    auto shrunk = AreaAverage(source.get(), LogoWidth, LogoHeight);
    surface->Canvas()->Draw(0, 0, shrunk.get());
  } else {
    surface->Canvas()->StretchDraw(Rect(0, 0, LogoWidth, LogoHeight), source.get());
  }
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

void TMain::UnlockWallpaperCopy() {
  const std::string wall = Form1->SystemRoot + "\\KVZWall.bmp";
  DWORD attributes = GetFileAttributesA(wall.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES)
    SetFileAttributesA(wall.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
}

void TMain::PlaceWallpaper(const std::string &Entry, TImage *Converted) {
  const std::string wall = Form1->SystemRoot + "\\KVZWall.bmp";
  LoadAsBitmap(Image2, Converted, Entry);
  Converted->Picture()->Bitmap()->SaveToFile(wall);
  SetDesktopWallpaper(wall);
}

void TMain::PlaceScreenSaver(const std::string &Entry) {
  const std::string W = Form1->SystemRoot;
  if (!SystemIni)
    SystemIni = new TIniFile(W + "\\system.ini");
  // The entry is recorded even when the copy fails: the saver then stays the one copied before.
  CopyFileA(Entry.c_str(), (W + "\\KVZScr.scr").c_str(), FALSE);
  SystemIni->WriteString("boot", "SCRNSAVE.EXE", W + "\\KVZscr.scr");
}

void TMain::PlaceIE5Skin(const std::string &Entry) {
  const std::string skin = Form1->SystemRoot + "\\KVZIE5.bmp";
  LoadAsBitmap(Image2, Image22, Entry);
  Image22->Picture()->Bitmap()->SaveToFile(skin);
  Form1->Reg->SetRootKey(HKEY_CURRENT_USER);
  Form1->Reg->OpenKey("\\software\\microsoft\\internet explorer\\toolbar", true);
  Form1->Reg->WriteString("BackBitmapIE5", skin);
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
    case catWallpaper:
      UnlockWallpaperCopy();
      PlaceWallpaper(entry(), Image22);
      break;
    case catScreenSaver:
      if (!SystemIni)
        SystemIni = new TIniFile(W + "\\system.ini");
      PlaceScreenSaver(entry());
      break;
    case catIE5Skin:
      PlaceIE5Skin(entry());
      break;
    case catStartSound:
    case catExitSound:
    case catTheme:
      break;
    }
  } catch (...) {
    // Putting an item in place never tells the user anything.
  }
}
