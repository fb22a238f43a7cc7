/*
 * Describes the nine kinds of item the program handles in one constant table, which ties each kind
 * to its store list, button, file mask, captions and the setting keys taken from kCategories.
 * Callers reach a row either by the enum value, which serves directly as the index, or by the name
 * of the store list, which is searched for. Row order is therefore part of the contract: it has to
 * follow TCategory, and each row takes its keys from the kCategories entry with the same index.
 */
#include "frontend/Categories.h"

#include "common/Layout.h"

using common::layout::kCategories;

// The picture types plus *.sys, since Windows keeps its boot logos as bitmaps under that
// extension.
const char *const LogoMask = "*.bmp;*.sys;*.jpg;*.jpeg;*.gif;*.dib;*.wmf;*.emf;*.udf";
const char *const PictureMask = "*.bmp;*.jpg;*.jpeg;*.gif;*.dib;*.wmf;*.emf;*.udf";
const char *const SoundMask = "*.wav;*.mp3;*.mid;*.snd;*.rmi";

const char *ScheduleWord(TScheduleKind Kind) {
  switch (Kind) {
  case skBoot: return "Boot";
  case skDay: return "Day";
  case skWeek: return "Week";
  case skMonth: return "Month";
  case skHour: return "Hour";
  }
  // Reached only by a value outside the five enumerators, so callers get an empty word and never a
  // null pointer.
  return "";
}

const std::array<TCategoryInfo, CategoryCount> &CategoryTable() {
  // Built once, on the first call, and kept until the program ends, so references and pointers to
  // its rows stay valid. A new kind needs its row at the position of its enum value, here and in
  // the arrays the main window indexes the same way.
  static const std::array<TCategoryInfo, CategoryCount> table = {{
      {catStartupLogo, "KVZlists1", "Speedbutton1", LogoMask, "Randomize Logo Every", false, false, kCategories[0].listSectionRead, kCategories[0].randomizeKey,
       kCategories[0].kindKeyWritten, kCategories[0].kindKeyRead, kCategories[0].dateKey, "Set Item As Startup Logo", "View Item"},
      {catWaitLogo, "KVZlists2", "Speedbutton2", LogoMask, "Randomize Logo Every", false, false, kCategories[1].listSectionRead, kCategories[1].randomizeKey,
       kCategories[1].kindKeyWritten, kCategories[1].kindKeyRead, kCategories[1].dateKey, "Set Item As Wait Logo", "View Item"},
      {catShutdownLogo, "KVZlists3", "Speedbutton3", LogoMask, "Randomize Logo Every", false, false, kCategories[2].listSectionRead, kCategories[2].randomizeKey,
       kCategories[2].kindKeyWritten, kCategories[2].kindKeyRead, kCategories[2].dateKey, "Set Item As Shutdown Logo", "View Item"},
      {catWallpaper, "KVZlists4", "Speedbutton4", PictureMask, "Randomize Wall Every", false, true, kCategories[3].listSectionRead, kCategories[3].randomizeKey,
       kCategories[3].kindKeyWritten, kCategories[3].kindKeyRead, kCategories[3].dateKey, "Set Item As Wallpaper", "View Item"},
      {catScreenSaver, "KVZlists5", "Speedbutton9", "*.scr", "Randomize Scr Every", false, true, kCategories[4].listSectionRead, kCategories[4].randomizeKey,
       kCategories[4].kindKeyWritten, kCategories[4].kindKeyRead, kCategories[4].dateKey, "Set Item As Screen Saver", "View Item"},
      {catIE5Skin, "KVZlists6", "SpeedButton8", PictureMask, "Randomize Logo Every", false, true, kCategories[5].listSectionRead, kCategories[5].randomizeKey,
       kCategories[5].kindKeyWritten, kCategories[5].kindKeyRead, kCategories[5].dateKey, "Set Item As IE5 Skin", "View Item"},
      {catStartSound, "KVZlists7", "Speedbutton5", SoundMask, "Randomize Sound Every", true, false, kCategories[6].listSectionRead, kCategories[6].randomizeKey,
       kCategories[6].kindKeyWritten, kCategories[6].kindKeyRead, kCategories[6].dateKey, "Set Item As Star Sound", "Play Item"},
      {catExitSound, "KVZlists8", "Speedbutton6", SoundMask, "Randomize Sound Every", true, false, kCategories[7].listSectionRead, kCategories[7].randomizeKey,
       kCategories[7].kindKeyWritten, kCategories[7].kindKeyRead, kCategories[7].dateKey, "Set Item As Exit Sound", "Play Item"},
      {catTheme, "KVZlists9", "SpeedButton10", "*.theme", "Randomize Theme Every", false, false, kCategories[8].listSectionRead, kCategories[8].randomizeKey,
       kCategories[8].kindKeyWritten, kCategories[8].kindKeyRead, kCategories[8].dateKey, "Set Item As Theme(Not Available)", "View Item"},
  }};
  return table;
}

// The index is not checked, so Category must be a real enumerator below CategoryCount.
const TCategoryInfo &CategoryInfo(TCategory Category) { return CategoryTable()[static_cast<int>(Category)]; }

const TCategoryInfo *CategoryByStoreName(const std::string &Name) {
  // Returns a pointer into the static table, which the caller must not delete, or null when no row
  // has that name; callers have to test for null.
  for (const auto &info : CategoryTable())
    if (Name == info.StoreName) // exact, with case
      return &info;
  return nullptr;
}
