// gdi32: device contexts, device-dependent bitmaps, blits and window surfaces.
#include <algorithm>
#include <cstring>

#include "w9x/display.h"
#include "w9x/machine.h"
#include "gdi32/objects.h"

namespace w9x::gdi::internal {

namespace {

// Entries are red, green, blue and flags. The order matters: the first ten belong at the bottom of
// the system palette and the last ten at the top, which puts black at index 0 and white at 255.
constexpr std::array<PALETTEENTRY, 20> kStatic = {{
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
}};

// Maps the 20 static colours to the two ends of the 256 slots: 9 stays 9, 10 becomes 246 and 19
// becomes 255.
int StaticSlot(int i) { return i < 10 ? i : 236 + i; }

// The stock objects are entered in the live set like any other, because Find accepts nothing that
// is not in it. The 236 slots between the static colours start out black.
State *MakeState() {
  auto *s = new State;
  for (auto &e : s->system) e = {0, 0, 0, 0};
  for (int i = 0; i < 20; ++i) s->system[StaticSlot(i)] = kStatic[i];
  s->stockPalette = new Palette;
  s->stockPalette->stock = true;
  s->stockPalette->entries.assign(kStatic.begin(), kStatic.end());
  s->stockBitmap = new Bitmap;
  s->stockBitmap->stock = true;
  s->stockBitmap->px.Resize(1, 1, false);
  // This DC has neither a window nor the memory flag, so it can be queried and have a palette
  // selected, but Target finds no pixels for it and drawing fails.
  s->screen = new DC;
  s->screen->palette = s->stockPalette;
  s->live.insert(s->stockPalette);
  s->live.insert(s->stockBitmap);
  s->live.insert(s->screen);
  return s;
}

}  // namespace

// The state is built once, on first use, and is not destroyed at exit, so code that runs late in
// shutdown can still call in here.
State &Gdi() {
  static State *state = MakeState();  // lives for the process
  return *state;
}

// A handle is the object's address. It is looked up in the live set before anything is read
// through it, so a stale or foreign handle is refused without touching its memory. The cast
// requires the Object part to lie at the very start of each derived type. Call this with the mutex
// held; the result is good only while it stays held.
Object *Find(const void *handle, Kind kind) {
  if (!handle) return nullptr;
  auto &s = Gdi();
  auto *o = static_cast<Object *>(const_cast<void *>(handle));
  if (!s.live.count(o) || o->kind != kind) return nullptr;
  return o;
}

const std::array<PALETTEENTRY, 20> &StaticColors() { return kStatic; }

// With SYSPAL_NOSTATIC just black and white at the two ends stay reserved, with SYSPAL_NOSTATIC256
// nothing does, and any other value keeps ten slots at each end.
bool IsStaticIndex(UINT use, int index) {
  if (use == SYSPAL_NOSTATIC256) return false;
  if (use == SYSPAL_NOSTATIC) return index == 0 || index == 255;
  return index < 10 || index >= 246;
}

// Packs as 0xRRGGBB, so {166, 202, 240} becomes 0xA6CAF0. A COLORREF has red in the low byte
// instead, so the two must not be mixed.
static uint32_t Rgb(const PALETTEENTRY &e) {
  return (uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue;
}

// Searches by squared distance and keeps the lowest index on a tie, since only a smaller distance
// replaces the best. A distance of -1 means nothing has been compared yet. With just the static
// colours loaded, 0xFF0000 matches exactly at slot 249 and the loop stops there.
int NearestSystemIndex(const State &s, uint32_t rgb) {
  int best = 0;
  long bestD = -1;
  int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  for (int i = 0; i < 256; ++i) {
    const auto &e = s.system[i];
    long d = long(e.peRed - r) * (e.peRed - r) + long(e.peGreen - g) * (e.peGreen - g) +
             long(e.peBlue - b) * (e.peBlue - b);
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = i;
      if (d == 0) break;
    }
  }
  return best;
}

// Marks each surface as changed without altering its pixels. Only windows that have been drawn are
// queued for the listener; the queue is delivered when a Notifier ends.
void TouchAllSurfaces(State &s) {
  for (auto &[hwnd, surface] : s.surfaces) {
    ++surface.serial;
    if (surface.drawn) s.pending.push_back(hwnd);
  }
}

// Delivers the queued windows after the work is done. A function must declare its Notifier before
// its lock_guard: locals are destroyed in reverse order, so the mutex is already free when this
// runs. The listener is then called without the lock and may call back in, for instance to read
// the frame.
Notifier::~Notifier() {
  auto &s = Gdi();
  std::vector<HWND> windows;
  std::function<void(HWND)> listener;
  {
    std::lock_guard lock(s.mutex);
    // The queue is emptied even if no listener is set, so it cannot grow without end.
    windows.swap(s.pending);
    listener = s.listener;
  }
  if (!listener) return;
  // A window drawn several times is reported once: A, B, A becomes A, B. The order is that of the
  // handles, not of the drawing.
  std::sort(windows.begin(), windows.end());
  windows.erase(std::unique(windows.begin(), windows.end()), windows.end());
  for (HWND w : windows) listener(w);
}

// Sets size and format and clears everything to 0, so a caller that wants to keep the picture has
// to move the old pixels out beforehand. Only one of the two arrays holds data, chosen by the
// indexed flag; negative sizes become 0.
void Pixels::Resize(int w, int h, bool asIndexed) {
  width = std::max(0, w);
  height = std::max(0, h);
  indexed = asIndexed;
  size_t n = size_t(width) * size_t(height);
  idx.assign(indexed ? n : 0, 0);
  rgb.assign(indexed ? 0 : n, 0);
}

// Does no range check; the caller must keep x and y inside. Indexed pixels are looked up at the
// time of reading, so a changed system palette recolours them without a redraw.
uint32_t Pixels::ColorAt(int x, int y, const std::array<PALETTEENTRY, 256> &sys) const {
  size_t i = size_t(y) * size_t(width) + size_t(x);
  return indexed ? Rgb(sys[idx[i]]) : rgb[i];
}

}  // namespace w9x::gdi::internal

using namespace w9x::gdi::internal;

namespace {

// Several callers already hold the state's mutex, and DisplayBits locks it again, so that mutex
// has to be recursive.
bool PaletteDisplay() { return w9x::gdi::DisplayBits() <= 8; }

// The pixels a DC draws into, or nullptr. For a window DC the surface is created on demand.
Pixels *Target(State &s, DC *dc, Surface **surfaceOut = nullptr) {
  // A memory DC draws into its selected bitmap and leaves surfaceOut untouched, so callers set it
  // to nullptr first and use it afterwards to tell a window from a bitmap.
  if (dc->memory) return dc->bitmap ? &dc->bitmap->px : nullptr;
  if (!dc->hwnd) return nullptr;
  auto &surface = s.surfaces[dc->hwnd];
  if (surfaceOut) *surfaceOut = &surface;
  return &surface.px;
}

// An index is copied as it is, even if the palette holds the same colour elsewhere; only
// true-colour pixels need the search. The position is an offset into the source array, not a
// coordinate.
uint8_t ToIndex(const State &s, const Pixels &src, size_t i) {
  return src.indexed ? src.idx[i] : uint8_t(NearestSystemIndex(s, src.rgb[i]));
}

}  // namespace

namespace w9x::gdi {

// An override other than 0 wins; otherwise the machine's depth is rounded up to one of the four
// supported, so 4 becomes 8 and 15 becomes 16.
int DisplayBits() {
  auto &s = Gdi();
  {
    std::lock_guard lock(s.mutex);
    if (s.displayOverride) return s.displayOverride;
  }
  try {
    int bits = w9x::Machine::Current().Display().colors;
    if (bits <= 8) return 8;
    if (bits <= 16) return 16;
    if (bits <= 24) return 24;
    return 32;
  } catch (const std::exception &) {
    return 24;  // no machine: a true-colour display
  }
}

// An empty function turns notification off. A Notifier works on its own copy, so a call to the
// former listener may still be running when this returns.
void SetFrameListener(std::function<void(HWND)> listener) {
  auto &s = Gdi();
  std::lock_guard lock(s.mutex);
  s.listener = std::move(listener);
}

// A depth of 0 returns to the machine's own. Pixels that exist keep their format: a window surface
// is converted at its next blit or change of size, and bitmaps stay as they were made.
void SetDisplayBitsOverride(int bits) {
  auto &s = Gdi();
  std::lock_guard lock(s.mutex);
  s.displayOverride = bits;
}

DisplaySize ScreenSize() {
  auto &s = Gdi();
  {
    std::lock_guard lock(s.mutex);
    if (s.screenWidthOverride > 0 && s.screenHeightOverride > 0)
      return DisplaySize{s.screenWidthOverride, s.screenHeightOverride};
  }
  try {
    auto d = w9x::Machine::Current().Display();
    return DisplaySize{d.width, d.height};
  } catch (const std::exception &) {
    return DisplaySize{};
  }
}

void SetDisplaySizeOverride(int width, int height) {
  auto &s = Gdi();
  std::lock_guard lock(s.mutex);
  // Both sizes must be positive to take effect. With 800 and 0, both are stored as 0 and the
  // machine's size applies again.
  s.screenWidthOverride = width > 0 && height > 0 ? width : 0;
  s.screenHeightOverride = width > 0 && height > 0 ? height : 0;
}

// Copies the picture out as opaque 0xAARRGGBB, with palette indices resolved through the current
// system palette. A window that is unknown or not yet drawn gives false and leaves the output as
// it was.
bool ReadWindowFrame(HWND hwnd, Frame &out) {
  auto &s = Gdi();
  std::lock_guard lock(s.mutex);
  auto it = s.surfaces.find(hwnd);
  if (it == s.surfaces.end() || !it->second.drawn) return false;
  const Pixels &px = it->second.px;
  out.width = px.width;
  out.height = px.height;
  out.pixels.resize(size_t(px.width) * size_t(px.height));
  for (int y = 0; y < px.height; ++y)
    for (int x = 0; x < px.width; ++x)
      out.pixels[size_t(y) * px.width + x] = 0xFF000000u | px.ColorAt(x, y, s.system);
  return true;
}

uint64_t WindowFrameSerial(HWND hwnd) {
  auto &s = Gdi();
  std::lock_guard lock(s.mutex);
  auto it = s.surfaces.find(hwnd);
  return it == s.surfaces.end() ? 0 : it->second.serial;
}

void SetWindowSurfaceSize(HWND hwnd, int width, int height) {
  auto &s = Gdi();
  std::lock_guard lock(s.mutex);
  auto &surface = s.surfaces[hwnd];
  // The size alone is not enough to return early: a surface that grew by itself to this same size
  // must still be marked as sized, or the next blit could enlarge it.
  if (surface.sized && surface.px.width == width && surface.px.height == height) return;
  // Resize clears the pixels, so the old ones are moved out first and their common top left part
  // is copied back.
  Pixels old = std::move(surface.px);
  surface.px.Resize(width, height, PaletteDisplay());
  for (int y = 0; y < std::min(height, old.height); ++y)
    for (int x = 0; x < std::min(width, old.width); ++x) {
      // The row lengths differ, so each side needs its own offset. Going from width 4 to 6, the
      // pixel at x 1, y 2 moves from 9 to 13.
      size_t i = size_t(y) * old.width + x, j = size_t(y) * width + x;
      if (surface.px.indexed)
        surface.px.idx[j] = ToIndex(s, old, i);
      else
        surface.px.rgb[j] = old.ColorAt(x, y, s.system);
    }
  surface.sized = true;
  ++surface.serial;
}

void ForgetWindow(HWND hwnd) {
  auto &s = Gdi();
  std::lock_guard lock(s.mutex);
  auto it = s.surfaces.find(hwnd);
  if (it == s.surfaces.end()) return;
  // The surface owns its DC. It leaves the live set before it is deleted, so that handles still
  // held by a caller are refused by Find.
  if (it->second.dc) {
    s.live.erase(it->second.dc);
    delete it->second.dc;
  }
  s.surfaces.erase(it);
}

std::vector<PALETTEENTRY> SystemPalette() {
  auto &s = Gdi();
  std::lock_guard lock(s.mutex);
  return {s.system.begin(), s.system.end()};
}

// Counts what callers have created and not yet deleted. Stock objects and window DCs are left out,
// as they are not the caller's to delete.
int LiveObjectCount() {
  auto &s = Gdi();
  std::lock_guard lock(s.mutex);
  int n = 0;
  for (Object *o : s.live) {
    if (o == s.stockPalette || o == s.stockBitmap || o == s.screen) continue;
    if (auto *dc = dynamic_cast<DC *>(o); dc && dc->hwnd && !dc->memory) continue;  // window DCs live with their window
    ++n;
  }
  return n;
}

}  // namespace w9x::gdi

DWORD GetSysColor(int index) {
  static constexpr DWORD kScheme[] = {
      RGB(192, 192, 192), RGB(0, 128, 128),   RGB(0, 0, 128),     RGB(128, 128, 128), RGB(192, 192, 192),
      RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
      RGB(192, 192, 192), RGB(192, 192, 192), RGB(128, 128, 128), RGB(0, 0, 128),     RGB(255, 255, 255),
      RGB(192, 192, 192), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(192, 192, 192),
      RGB(255, 255, 255), RGB(0, 0, 0),       RGB(223, 223, 223), RGB(0, 0, 0),       RGB(255, 255, 225),
  };
  // An index outside the table gives 0, which is also the value of black, so a caller cannot tell
  // the two apart.
  if (index < 0 || index >= int(std::size(kScheme))) return 0;
  return kScheme[index];
}

HDC GetDC(HWND hwnd) {
  auto &s = Gdi();
  std::lock_guard lock(s.mutex);
  if (!hwnd) return reinterpret_cast<HDC>(s.screen);
  // One DC per window that keeps its selections, as a window class with its own DC.
  auto &surface = s.surfaces[hwnd];
  // The DC is made on the first request and then shared by later ones, so a palette selected into
  // it is still there next time. It lasts until ForgetWindow.
  if (!surface.dc) {
    surface.dc = new DC;
    surface.dc->hwnd = hwnd;
    surface.dc->palette = s.stockPalette;
    s.live.insert(surface.dc);
  }
  return reinterpret_cast<HDC>(surface.dc);
}

int ReleaseDC(HWND hwnd, HDC hdc) {
  auto &s = Gdi();
  std::lock_guard lock(s.mutex);
  // Nothing is freed; the return value only tells whether the handle is a live DC.
  return Find(hdc, Kind::DC) ? 1 : 0;
}

// The given DC is only checked, not copied from, and null is allowed. The new DC starts with the
// shared 1 by 1 stock bitmap, so a real bitmap must be selected before drawing.
HDC CreateCompatibleDC(HDC hdc) {
  auto &s = Gdi();
  std::lock_guard lock(s.mutex);
  if (hdc && !Find(hdc, Kind::DC)) return nullptr;
  auto *dc = new DC;
  dc->memory = true;
  dc->palette = s.stockPalette;
  dc->bitmap = s.stockBitmap;
  s.live.insert(dc);
  return reinterpret_cast<HDC>(dc);
}

BOOL DeleteDC(HDC hdc) {
  auto &s = Gdi();
  std::lock_guard lock(s.mutex);
  auto *dc = static_cast<DC *>(Find(hdc, Kind::DC));
  // Screen and window DCs are refused here, because the state and the window's surface still point
  // to them.
  if (!dc || !dc->memory) return FALSE;
  // Frees the bitmap from this DC. Otherwise it would keep a pointer to deleted memory, and
  // DeleteObject would go on refusing it as selected.
  if (dc->bitmap && dc->bitmap->selectedIn == dc) dc->bitmap->selectedIn = nullptr;
  s.live.erase(dc);
  delete dc;
  return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
  auto &s = Gdi();
  {
    std::lock_guard lock(s.mutex);
    if (hdc && !Find(hdc, Kind::DC)) return 0;
  }
  int bits = w9x::gdi::DisplayBits();
  // On a palette display the answers describe 256 slots, 20 of them reserved. Deeper displays
  // report -1 colours and no palette.
  bool pal = bits <= 8;
  switch (index) {
    case BITSPIXEL: return bits;
    case PLANES: return 1;
    case NUMCOLORS: return pal ? 20 : -1;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP | (pal ? RC_PALETTE : 0);
    case SIZEPALETTE: return pal ? 256 : 0;
    case NUMRESERVED: return pal ? 20 : 0;
    case COLORRES: return pal ? 18 : 24;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case HORZRES:
    case VERTRES: {
      auto d = w9x::gdi::ScreenSize();
      return index == HORZRES ? d.width : d.height;
    }
    default: return 0;
  }
}

// Returns the object that was selected before, which the caller normally puts back when done. The
// kind of the handle decides which slot changes; bitmaps go into memory DCs only, palettes into
// any DC.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  auto &s = Gdi();
  std::lock_guard lock(s.mutex);
  auto *dc = static_cast<DC *>(Find(hdc, Kind::DC));
  if (!dc) return nullptr;
  if (auto *bmp = static_cast<Bitmap *>(Find(h, Kind::Bitmap))) {
    if (!dc->memory) return nullptr;
    if (bmp->selectedIn && bmp->selectedIn != dc && !bmp->stock) return nullptr;  // one DC at a time
    Bitmap *old = dc->bitmap;
    // The old bitmap is released before the new one is marked. When the same bitmap is selected
    // again, the reverse order would clear the mark just set.
    if (old && old->selectedIn == dc) old->selectedIn = nullptr;
    dc->bitmap = bmp;
    if (!bmp->stock) bmp->selectedIn = dc;
    return old;
  }
  if (auto *pal = static_cast<Palette *>(Find(h, Kind::Palette))) {
    Palette *old = dc->palette;
    dc->palette = pal;
    return old;
  }
  return nullptr;
}

BOOL DeleteObject(HGDIOBJ h) {
  auto &s = Gdi();
  std::lock_guard lock(s.mutex);
  if (auto *bmp = static_cast<Bitmap *>(Find(h, Kind::Bitmap))) {
    // A selected bitmap cannot be deleted, so the caller has to select another one or delete the
    // DC first.
    if (bmp->stock || bmp->selectedIn) return FALSE;
    s.live.erase(bmp);
    delete bmp;
    return TRUE;
  }
  if (auto *pal = static_cast<Palette *>(Find(h, Kind::Palette))) {
    if (pal->stock) return TRUE;
    // Unlike a bitmap, a palette may be deleted while selected. Each DC that uses it falls back to
    // the stock palette, so none keeps a pointer to the deleted one.
    for (Object *o : s.live)
      if (o->kind == Kind::DC && static_cast<DC *>(o)->palette == pal) static_cast<DC *>(o)->palette = s.stockPalette;
    s.live.erase(pal);
    delete pal;
    return TRUE;
  }
  return FALSE;
}

namespace {

// Logical palette index for a colour of a DIB's table: the same index when the palette
// holds that colour there (so duplicated colours of a cycling palette stay apart), else
// the nearest entry.
int LogicalIndex(const Palette &pal, int dibIndex, uint32_t rgb) {
  auto rgbOf = [](const PALETTEENTRY &e) {
    return (uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue;
  };
  // If entries 5 and 9 are both red, a red at table index 9 stays 9. The search below would return
  // 5, as it keeps the lowest of equal matches.
  if (dibIndex >= 0 && dibIndex < int(pal.entries.size()) && rgbOf(pal.entries[dibIndex]) == rgb) return dibIndex;
  int best = 0;
  long bestD = -1;
  int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  for (int i = 0; i < int(pal.entries.size()); ++i) {
    const auto &e = pal.entries[i];
    long d = long(e.peRed - r) * (e.peRed - r) + long(e.peGreen - g) * (e.peGreen - g) +
             long(e.peBlue - b) * (e.peBlue - b);
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

}  // namespace

// Builds a bitmap in the display's format. Without CBM_INIT, bits and info it stays cleared to 0.
// With them, each source pixel is turned into a table index or a colour, then stored as a system
// index on a palette display or as 0xRRGGBB elsewhere.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER *pbmih, DWORD flInit, const void *pjBits,
                       const BITMAPINFO *pbmi, UINT iUsage) {
  auto &s = Gdi();
  std::lock_guard lock(s.mutex);
  if (!pbmih) return nullptr;
  auto *dc = static_cast<DC *>(Find(hdc, Kind::DC));
  if (hdc && !dc) return nullptr;
  if (!dc) dc = s.screen;
  LONG w = pbmih->biWidth, h = pbmih->biHeight;
  // These limits also keep the negation below and the later size sums within range. A negative
  // height is allowed and means that the rows run from the top down.
  if (w <= 0 || h == 0 || w > 32768 || h < -32768 || h > 32768) return nullptr;
  int absH = h < 0 ? -h : h;
  bool pal = PaletteDisplay();
  auto *bmp = new Bitmap;
  bmp->px.Resize(w, absH, pal);
  if ((flInit & CBM_INIT) && pjBits && pbmi) {
    const auto &hdr = pbmi->bmiHeader;
    int bits = hdr.biBitCount;
    // The second header must agree with the first, sign of the height included, as the rows are
    // read with the first one's size. The bitmap is not in the live set yet, so a plain delete is
    // enough on failure.
    if (hdr.biCompression != BI_RGB || !(bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32) ||
        hdr.biWidth != w || hdr.biHeight != h || iUsage != DIB_RGB_COLORS) {
      delete bmp;
      return nullptr;
    }
    // A colour count of 0, or one too large for the depth, means a full table: at 8 bits, 16 gives
    // 16 entries, while 0 or 300 gives 256.
    size_t colors = bits <= 8 ? (hdr.biClrUsed && hdr.biClrUsed <= (1u << bits) ? hdr.biClrUsed : (1u << bits)) : 0;
    std::vector<uint32_t> table(colors);
    for (size_t i = 0; i < colors; ++i) {
      const RGBQUAD &q = pbmi->bmiColors[i];
      table[i] = (uint32_t{q.rgbRed} << 16) | (uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
    }
    // System index per DIB colour index on a palette display.
    std::vector<uint8_t> sysIndex(colors);
    for (size_t i = 0; i < colors && pal; ++i) {
      Palette &lp = *dc->palette;
      int li = LogicalIndex(lp, int(i), table[i]);
      // Uses the slot the palette was given when it was realized. If it is not realized, or this
      // entry has no slot (a negative one), the nearest system colour stands in.
      sysIndex[i] = (lp.realized && li < int(lp.map.size()) && lp.map[li] >= 0) ? uint8_t(lp.map[li])
                                                                                : uint8_t(NearestSystemIndex(s, table[i]));
    }
    // Rows are padded to 4 bytes: 5 pixels at 8 bits are 40 bits, which rounds up to 64 bits or 8
    // bytes.
    size_t stride = ((size_t(w) * bits + 31) / 32) * 4;
    const auto *src = static_cast<const uint8_t *>(pjBits);
    for (int row = 0; row < absH; ++row) {
      int y = h > 0 ? absH - 1 - row : row;  // bottom-up unless the height is negative
      const uint8_t *line = src + size_t(row) * stride;
      for (int x = 0; x < w; ++x) {
        uint32_t rgb = 0;
        int index = -1;
        switch (bits) {
          // The leftmost pixel is in the highest bit: x 10 is in byte 1, shifted by 5. At 4 bits,
          // even pixels take the high half of the byte. The 24 and 32 bit forms store blue first.
          case 1: index = (line[x >> 3] >> (7 - (x & 7))) & 1; break;
          case 4: index = (line[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF; break;
          case 8: index = line[x]; break;
          case 24: rgb = (uint32_t{line[x * 3 + 2]} << 16) | (uint32_t{line[x * 3 + 1]} << 8) | line[x * 3]; break;
          case 32: rgb = (uint32_t{line[x * 4 + 2]} << 16) | (uint32_t{line[x * 4 + 1]} << 8) | line[x * 4]; break;
        }
        // A pixel may name a colour beyond a shortened table, and it then takes entry 0 instead of
        // reading past the end.
        if (index >= int(colors)) index = 0;
        if (index >= 0 && colors == 0) index = -1;
        size_t at = size_t(y) * w + x;
        if (pal)
          bmp->px.idx[at] = index >= 0 ? sysIndex[index] : uint8_t(NearestSystemIndex(s, rgb));
        else
          bmp->px.rgb[at] = index >= 0 ? table[index] : rgb;
      }
    }
  }
  s.live.insert(bmp);
  return reinterpret_cast<HBITMAP>(bmp);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
  auto &s = Gdi();
  std::lock_guard lock(s.mutex);
  if (hdc && !Find(hdc, Kind::DC)) return nullptr;
  if (cx <= 0 || cy <= 0 || cx > 32768 || cy > 32768) return nullptr;
  auto *bmp = new Bitmap;
  // The format follows the display, not the DC that was passed, so the bitmap can be copied to a
  // window without conversion.
  bmp->px.Resize(cx, cy, PaletteDisplay());
  s.live.insert(bmp);
  return reinterpret_cast<HBITMAP>(bmp);
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop) {
  // Must come before the lock, so that it is destroyed after it and calls the listener with the
  // mutex free.
  Notifier notify;
  auto &s = Gdi();
  std::lock_guard lock(s.mutex);
  auto *dst = static_cast<DC *>(Find(hdcDest, Kind::DC));
  // Sizes of 0 or below are refused, so mirrored copies are not supported.
  if (!dst || wDest <= 0 || hDest <= 0) return FALSE;
  Surface *surface = nullptr;
  Pixels *to = Target(s, dst, &surface);
  if (!to) return FALSE;
  bool pal = PaletteDisplay();
  // The surface grows to the right and bottom edge of the drawing and does not shrink: with a
  // width of 100, drawing 40 pixels at x 80 makes it 120. Once SetWindowSurfaceSize has been
  // called, drawing is clipped instead.
  if (surface && !surface->sized) {
    // A window whose size nobody told us: grow to what is drawn.
    int needW = std::max(to->width, xDest + wDest), needH = std::max(to->height, yDest + hDest);
    if (needW > 16384 || needH > 16384) return FALSE;
    if (needW != to->width || needH != to->height || to->indexed != pal) {
      Pixels old = std::move(*to);
      to->Resize(needW, needH, pal);
      for (int y = 0; y < old.height; ++y)
        for (int x = 0; x < old.width; ++x) {
          size_t i = size_t(y) * old.width + x, j = size_t(y) * needW + x;
          if (to->indexed) to->idx[j] = ToIndex(s, old, i);
          else to->rgb[j] = old.ColorAt(x, y, s.system);
        }
    }
  } else if (surface && to->indexed != pal) {
    // The display depth has changed since this surface was made, so the picture is converted in
    // place at the same size before anything is drawn on it.
    Pixels old = std::move(*to);
    to->Resize(old.width, old.height, pal);
    for (int y = 0; y < old.height; ++y)
      for (int x = 0; x < old.width; ++x) {
        size_t i = size_t(y) * old.width + x;
        if (to->indexed) to->idx[i] = ToIndex(s, old, i);
        else to->rgb[i] = old.ColorAt(x, y, s.system);
      }
  }
  // Stays null for BLACKNESS and WHITENESS, which need no source; the loops below use that to
  // choose between filling and copying.
  const Pixels *from = nullptr;
  if (rop == SRCCOPY) {
    auto *src = static_cast<DC *>(Find(hdcSrc, Kind::DC));
    if (!src || wSrc <= 0 || hSrc <= 0) return FALSE;
    Surface *srcSurface = nullptr;
    from = Target(s, src, &srcSurface);
    if (!from) return FALSE;
  } else if (rop != BLACKNESS && rop != WHITENESS) {
    return FALSE;
  }
  for (int dy = 0; dy < hDest; ++dy) {
    int ty = yDest + dy;
    if (ty < 0 || ty >= to->height) continue;
    // Picks the nearest source row by rounding down: with 10 rows shown on 4, row 3 reads row 7.
    // The product is computed in 64 bits so that large sizes do not overflow. A source position
    // outside the picture leaves the target pixel unchanged.
    int sy = from ? ySrc + int((int64_t(dy) * hSrc) / hDest) : 0;
    if (from && (sy < 0 || sy >= from->height)) continue;
    for (int dx = 0; dx < wDest; ++dx) {
      int tx = xDest + dx;
      if (tx < 0 || tx >= to->width) continue;
      size_t at = size_t(ty) * to->width + tx;
      if (!from) {
        bool black = rop == BLACKNESS;
        // Slots 0 and 255 are where the static colours place black and white.
        if (to->indexed) to->idx[at] = black ? 0 : 255;
        else to->rgb[at] = black ? 0 : 0xFFFFFF;
        continue;
      }
      int sx = xSrc + int((int64_t(dx) * wSrc) / wDest);
      if (sx < 0 || sx >= from->width) continue;
      size_t si = size_t(sy) * from->width + sx;
      // Between two indexed pictures the index itself is copied, so the result keeps following the
      // palette in the same way as its source.
      if (to->indexed) to->idx[at] = ToIndex(s, *from, si);
      else to->rgb[at] = from->ColorAt(sx, sy, s.system);
    }
  }
  // Only window surfaces have a serial and a listener. The window counts as drawn even if the
  // whole copy was clipped away.
  if (surface) {
    surface->drawn = true;
    ++surface->serial;
    s.pending.push_back(dst->hwnd);
  }
  return TRUE;
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
  // With equal sizes on both sides, the scaling in StretchBlt gives back each offset unchanged.
  return StretchBlt(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  auto &s = Gdi();
  std::lock_guard lock(s.mutex);
  auto *dc = static_cast<DC *>(Find(hdc, Kind::DC));
  if (!dc) return CLR_INVALID;
  Pixels *px = nullptr;
  if (dc->memory) {
    px = dc->bitmap ? &dc->bitmap->px : nullptr;
  } else if (dc->hwnd) {
    // Looks the surface up without creating it, so reading a pixel does not add a surface for a
    // window that has none.
    auto it = s.surfaces.find(dc->hwnd);
    if (it != s.surfaces.end()) px = &it->second.px;
  }
  if (!px || x < 0 || y < 0 || x >= px->width || y >= px->height) return CLR_INVALID;
  uint32_t rgb = px->ColorAt(x, y, s.system);
  // Turns 0xRRGGBB into a COLORREF, which has red in the low byte: 0xFF0000 becomes 0x0000FF.
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}
