// gdi32: logical palettes, their realization into the system palette, and animation.
#include <algorithm>

#include "w9x/display.h"
#include "gdi32/objects.h"

using namespace w9x::gdi::internal;

namespace {

// Maps logical palettes onto the 256-entry system palette and keeps the windows' contents in step
// with it. A palette is created, selected into a device context and then realized; realization
// fills system slots and records in the palette's map which slot an entry got. AnimatePalette
// later follows that map to recolour slots in place, without a new blit. Handles are looked up in
// the state from Gdi() while its recursive mutex is held. Changing the palette's entries or the
// system palette use drops the map, so RealizePalette has to run again.
bool PaletteDisplay() { return w9x::gdi::DisplayBits() <= 8; }

uint32_t Rgb(const PALETTEENTRY &e) { return (uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue; }

// Forgets every realization: a new foreground palette owns the free system entries.
void UnrealizeAll(State &s) {
  for (Object *o : s.live)
    if (o->kind == Kind::Palette) {
      auto *p = static_cast<Palette *>(o);
      p->realized = false;
      p->map.clear();
    }
}

}  // namespace

HPALETTE CreatePalette(const LOGPALETTE *lplgpl) {
  // The count is checked before the entries are copied, because the copy trusts palNumEntries for
  // its length.
  if (!lplgpl || lplgpl->palVersion != 0x300 || lplgpl->palNumEntries == 0 || lplgpl->palNumEntries > 1024)
    return nullptr;
  auto &s = Gdi();
  std::lock_guard lock(s.mutex);
  auto *p = new Palette;
  p->entries.assign(lplgpl->palPalEntry, lplgpl->palPalEntry + lplgpl->palNumEntries);
  // Find accepts only objects in the live set, so the handle is of no use until this insertion.
  s.live.insert(p);
  return reinterpret_cast<HPALETTE>(p);
}

HPALETTE GetStockPalette() { return reinterpret_cast<HPALETTE>(Gdi().stockPalette); }

HPALETTE SelectPalette(HDC hdc, HPALETTE hpal, BOOL bForceBackground) {
  auto &s = Gdi();
  std::lock_guard lock(s.mutex);
  auto *dc = static_cast<DC *>(Find(hdc, Kind::DC));
  auto *pal = static_cast<Palette *>(Find(hpal, Kind::Palette));
  // Both handles are checked before the DC is touched, so a refused call leaves its selection as
  // it was. Selecting alone changes no system colour; that waits for RealizePalette.
  if (!dc || !pal) return nullptr;
  Palette *old = dc->palette;
  dc->palette = pal;
  dc->background = bForceBackground != 0;
  return reinterpret_cast<HPALETTE>(old);
}

UINT RealizePalette(HDC hdc) {
  // Locals are destroyed in reverse order, so the lock taken below is released before this
  // object's destructor runs.
  Notifier notify;
  auto &s = Gdi();
  std::lock_guard lock(s.mutex);
  auto *dc = static_cast<DC *>(Find(hdc, Kind::DC));
  if (!dc) return GDI_ERROR;
  Palette &pal = *dc->palette;
  if (!PaletteDisplay()) return 0;  // a true-colour display has no system palette to fill
  if (pal.stock) return 0;
  if (dc->background) {
    // Background: map onto the system palette as it is, change nothing.
    pal.map.assign(pal.entries.size(), 0);
    for (size_t i = 0; i < pal.entries.size(); ++i) pal.map[i] = NearestSystemIndex(s, Rgb(pal.entries[i]));
    pal.realized = true;
    return 0;
  }
  // Other palettes' maps point at slots that are about to be overwritten. Left in place, they
  // would let AnimatePalette recolour slots that now belong to this palette.
  UnrealizeAll(s);
  std::array<bool, 256> taken{};
  // Static slots start as taken: they are never overwritten here, but the exact match below can
  // still share them.
  for (int i = 0; i < 256; ++i) taken[i] = IsStaticIndex(s.systemUse, i);
  // -1 marks an entry without a slot yet; the second pass handles just those.
  pal.map.assign(pal.entries.size(), -1);
  UINT changed = 0;
  // Counts a slot only if its colour really differs, so realizing the same palette twice in a row
  // returns 0 and leaves the surfaces alone.
  auto take = [&](size_t i, int slot) {
    const auto &e = pal.entries[i];
    if (Rgb(s.system[slot]) != Rgb(e)) ++changed;
    s.system[slot] = {e.peRed, e.peGreen, e.peBlue, 0};
    taken[slot] = true;
    pal.map[i] = slot;
  };
  // Entries that keep their own slot first (the index itself when it is free), so that a
  // palette made for the whole system palette lands at the same indexes.
  for (size_t i = 0; i < pal.entries.size() && i < 256; ++i)
    if (!taken[i]) take(i, int(i));
  // Places what the first pass could not. With static indexes 0-9 and 246-255, a 256-entry palette
  // keeps 10-245 in place; its other 20 entries find no free slot and must share one.
  for (size_t i = 0; i < pal.entries.size(); ++i) {
    if (pal.map[i] >= 0) continue;
    // Such an entry asks for a slot of its own, since animating a shared slot would also recolour
    // the entries that share it.
    bool own = pal.entries[i].peFlags & (PC_RESERVED | PC_NOCOLLAPSE);
    int exact = -1;
    if (!own)
      for (int k = 0; k < 256; ++k)
        if (taken[k] && Rgb(s.system[k]) == Rgb(pal.entries[i])) {
          exact = k;
          break;
        }
    if (exact >= 0) {
      pal.map[i] = exact;
      continue;
    }
    int free = -1;
    for (int k = 0; k < 256; ++k)
      if (!taken[k]) {
        free = k;
        break;
      }
    if (free >= 0) take(i, free);
    else pal.map[i] = NearestSystemIndex(s, Rgb(pal.entries[i]));
  }
  pal.realized = true;
  // Indexed surfaces store slot numbers, so their visible colours change although no pixel was
  // written.
  if (changed) TouchAllSurfaces(s);
  return changed;
}

BOOL UnrealizeObject(HGDIOBJ h) {
  auto &s = Gdi();
  std::lock_guard lock(s.mutex);
  auto *pal = static_cast<Palette *>(Find(h, Kind::Palette));
  if (!pal) return FALSE;
  // The system colours stay as they are, but animation no longer reaches them until the palette is
  // realized again.
  pal->realized = false;
  pal->map.clear();
  return TRUE;
}

BOOL AnimatePalette(HPALETTE hpal, UINT iStartIndex, UINT cEntries, const PALETTEENTRY *ppe) {
  Notifier notify;
  auto &s = Gdi();
  std::lock_guard lock(s.mutex);
  auto *pal = static_cast<Palette *>(Find(hpal, Kind::Palette));
  if (!pal || !ppe) return FALSE;
  bool shown = false;
  for (UINT k = 0; k < cEntries; ++k) {
    // ppe counts from 0 while the palette counts from iStartIndex: with a start of 10, ppe[0] goes
    // to entry 10.
    UINT i = iStartIndex + k;
    if (i >= pal->entries.size()) break;
    auto &e = pal->entries[i];
    if (!(e.peFlags & PC_RESERVED)) continue;  // only entries made animatable change
    // Only the colour is copied. The entry keeps its own flags, so it stays animatable even when
    // ppe carries flags of 0.
    e.peRed = ppe[k].peRed;
    e.peGreen = ppe[k].peGreen;
    e.peBlue = ppe[k].peBlue;
    // The realized slot changes at once on a palette display: what is shown changes.
    if (pal->realized && i < pal->map.size() && pal->map[i] >= 0 && PaletteDisplay() &&
        !IsStaticIndex(s.systemUse, pal->map[i])) {
      s.system[pal->map[i]] = {e.peRed, e.peGreen, e.peBlue, 0};
      shown = true;
    }
  }
  if (shown) TouchAllSurfaces(s);
  return TRUE;
}

UINT SetSystemPaletteUse(HDC hdc, UINT use) {
  Notifier notify;
  auto &s = Gdi();
  std::lock_guard lock(s.mutex);
  if (!Find(hdc, Kind::DC) || !PaletteDisplay()) return SYSPAL_ERROR;
  if (use != SYSPAL_STATIC && use != SYSPAL_NOSTATIC && use != SYSPAL_NOSTATIC256) return SYSPAL_ERROR;
  UINT old = s.systemUse;
  s.systemUse = use;
  // Entries that become static again get their standard colours back.
  const auto &st = StaticColors();
  for (int i = 0; i < 20; ++i) {
    // Positions 0-9 map to themselves and 10-19 to the top end: 10 gives 246, 19 gives 255.
    int slot = i < 10 ? i : 236 + i;
    if (IsStaticIndex(use, slot)) s.system[slot] = st[i];
  }
  if (use != old) {
    UnrealizeAll(s);
    TouchAllSurfaces(s);
  }
  return old;
}

UINT GetSystemPaletteUse(HDC hdc) {
  auto &s = Gdi();
  std::lock_guard lock(s.mutex);
  if (!Find(hdc, Kind::DC) || !PaletteDisplay()) return SYSPAL_ERROR;
  return s.systemUse;
}

UINT GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, PALETTEENTRY *pPalEntries) {
  auto &s = Gdi();
  std::lock_guard lock(s.mutex);
  auto *pal = static_cast<Palette *>(Find(hpal, Kind::Palette));
  if (!pal) return 0;
  // A null buffer asks for the number of entries instead of a copy.
  if (!pPalEntries) return UINT(pal->entries.size());
  UINT n = 0;
  for (; n < cEntries && iStart + n < pal->entries.size(); ++n) pPalEntries[n] = pal->entries[iStart + n];
  return n;
}

UINT SetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, const PALETTEENTRY *pPalEntries) {
  auto &s = Gdi();
  std::lock_guard lock(s.mutex);
  auto *pal = static_cast<Palette *>(Find(hpal, Kind::Palette));
  if (!pal || pal->stock || !pPalEntries) return 0;
  UINT n = 0;
  for (; n < cEntries && iStart + n < pal->entries.size(); ++n) pal->entries[iStart + n] = pPalEntries[n];
  // The recorded slots still hold the old colours, so the map is dropped. Flags are replaced too,
  // which can make entries animatable or fixed.
  pal->realized = false;
  pal->map.clear();
  return n;
}

UINT GetSystemPaletteEntries(HDC hdc, UINT iStart, UINT cEntries, PALETTEENTRY *pPalEntries) {
  auto &s = Gdi();
  std::lock_guard lock(s.mutex);
  if (!Find(hdc, Kind::DC) || !PaletteDisplay()) return 0;
  if (!pPalEntries) return 256;
  UINT n = 0;
  for (; n < cEntries && iStart + n < 256; ++n) pPalEntries[n] = s.system[iStart + n];
  return n;
}

UINT GetNearestPaletteIndex(HPALETTE hpal, COLORREF cr) {
  auto &s = Gdi();
  std::lock_guard lock(s.mutex);
  auto *pal = static_cast<Palette *>(Find(hpal, Kind::Palette));
  if (!pal) return CLR_INVALID;
  UINT best = 0;
  long bestD = -1;
  for (UINT i = 0; i < pal->entries.size(); ++i) {
    const auto &e = pal->entries[i];
    long dr = long(e.peRed) - GetRValue(cr), dg = long(e.peGreen) - GetGValue(cr), db = long(e.peBlue) - GetBValue(cr);
    long d = dr * dr + dg * dg + db * db;
    // A negative bestD means no candidate yet. The strict comparison keeps the lowest index on a
    // tie: for red 10 against reds 0 and 20, both distances are 100 and the first entry wins.
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}
