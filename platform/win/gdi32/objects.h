// gdi32's shared state: objects behind handles, window surfaces, the system palette.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "w9x/display.h"
#include "win/wingdi.h"

namespace w9x::gdi::internal {

enum class Kind { Palette, Bitmap, DC };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
};

struct Palette : Object {
  Palette() : Object(Kind::Palette) {}
  std::vector<PALETTEENTRY> entries;
  // Logical index -> system index after a foreground realization on a palette display.
  std::vector<int> map;
  bool realized = false;
  bool stock = false;
};

// Pixels of a device-dependent bitmap or a window surface: palette indexes (system
// palette) or colours 0x00RRGGBB, top row first.
struct Pixels {
  int width = 0;
  int height = 0;
  bool indexed = false;
  std::vector<uint8_t> idx;
  std::vector<uint32_t> rgb;
  void Resize(int w, int h, bool asIndexed);
  uint32_t ColorAt(int x, int y, const std::array<PALETTEENTRY, 256> &sys) const;
};

struct Bitmap : Object {
  Bitmap() : Object(Kind::Bitmap) {}
  Pixels px;
  struct DC *selectedIn = nullptr;
  bool stock = false;
};

struct DC : Object {
  DC() : Object(Kind::DC) {}
  HWND hwnd = nullptr;  // window DC (nullptr with memory=false: the screen)
  bool memory = false;
  Palette *palette = nullptr;
  Bitmap *bitmap = nullptr;  // memory DC
  bool background = false;
};

struct Surface {
  Pixels px;
  bool sized = false;
  bool drawn = false;
  uint64_t serial = 0;
  DC *dc = nullptr;
};

struct State {
  std::recursive_mutex mutex;
  std::unordered_set<Object *> live;
  std::map<HWND, Surface> surfaces;
  std::array<PALETTEENTRY, 256> system{};
  UINT systemUse = SYSPAL_STATIC;
  Palette *stockPalette = nullptr;
  Bitmap *stockBitmap = nullptr;
  DC *screen = nullptr;
  int displayOverride = 0;
  int screenWidthOverride = 0;
  int screenHeightOverride = 0;
  std::function<void(HWND)> listener;
  std::vector<HWND> pending;  // windows whose frame changed, told when the call ends
};

// Declared before a call takes the lock: tells the listener about changed frames after
// the lock is released, so that it may read them.
struct Notifier {
  Notifier() = default;
  Notifier(const Notifier &) = delete;
  Notifier &operator=(const Notifier &) = delete;
  ~Notifier();
};

State &Gdi();
// Live object of the wanted kind behind a handle, or nullptr (stale or foreign handle).
Object *Find(const void *handle, Kind kind);
// The 20 static colours of the default palette at their system indexes (0-9, 246-255).
const std::array<PALETTEENTRY, 20> &StaticColors();
bool IsStaticIndex(UINT use, int index);
int NearestSystemIndex(const State &s, uint32_t rgb);
void TouchAllSurfaces(State &s);

}  // namespace w9x::gdi::internal
