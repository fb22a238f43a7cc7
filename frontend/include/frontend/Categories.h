// The nine item categories of the main window and how often each is rotated.
#pragma once

#include <array>
#include <string>

enum TCategory {
  catStartupLogo,
  catWaitLogo,
  catShutdownLogo,
  catWallpaper,
  catScreenSaver,
  catIE5Skin,
  catStartSound,
  catExitSound,
  catTheme,
};

constexpr int CategoryCount = 9;

enum TScheduleKind { skBoot, skDay, skWeek, skMonth, skHour };

// The word each kind is stored as in config.ini.
const char *ScheduleWord(TScheduleKind Kind);

// Everything the main window knows per category, in TCategory order.
struct TCategoryInfo {
  TCategory Category;
  const char *StoreName;       // component name of the store list
  const char *ButtonName;      // component name of the category button
  const char *Mask;            // file browser mask
  const char *ScheduleCaption; // Label2 text
  bool Sound;                  // sound panel instead of picture preview
  bool HourlyChoices;          // Boot, Day, Week, Hour instead of Boot, Day, Week, Month
  const char *ListsSection;    // Listfiles.ini section read at start
  const char *RandomizeKey;    // config.ini [Randomize]
  const char *KindKeyWritten;  // config.ini [Randomizeon], as written (nullptr: none)
  const char *KindKeyRead;     // config.ini [Randomizeon], as read at a switch
  const char *DateKey;         // config.ini [Randomizeon] date stamp
  const char *SetItemCaption;  // list menu, first item
  const char *ViewCaption;     // list menu, third item
};

extern const char *const LogoMask;
extern const char *const PictureMask;
extern const char *const SoundMask;

const std::array<TCategoryInfo, CategoryCount> &CategoryTable();
const TCategoryInfo &CategoryInfo(TCategory Category);
// The category whose store has this component name ("KVZlists1".."KVZlists9"), or nullptr.
const TCategoryInfo *CategoryByStoreName(const std::string &Name);
