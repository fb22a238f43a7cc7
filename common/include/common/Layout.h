// The installation's names: registry keys and values, fixed files, and the sections and keys of
// Listfiles.ini and config.ini. Both programs write some of them in different letter cases;
// Windows treats those as one, and each program keeps its own spelling.
#pragma once

#include <cstddef>

namespace common::layout {

// ---- registry (HKLM unless said otherwise); key paths begin with "\" (from the root) ----

inline constexpr char kSystemRootKey[] = "\\software\\microsoft\\windows\\currentversion";
inline constexpr char kSystemRootValue[] = "systemroot";

inline constexpr char kInstallPathValue[] = "Kestrove Vendrasil";  // under the maker's key

inline constexpr char kStartupEntryValue[] = "KestroveVendrasil";
// The start-up command: InstallDir (with its trailing separator) followed by this text.
inline constexpr char kStartupCommandSuffix[] = "\\run.exe /P";

inline constexpr char kUninstallKey[] = "\\software\\microsoft\\windows\\currentversion\\Uninstall";
inline constexpr char kUninstallEntry[] = "KestroveVendrasil";  // subkey of kUninstallKey

// HKCU.
inline constexpr char kIEToolbarKey[] = "\\software\\microsoft\\internet explorer\\toolbar";
inline constexpr char kBackBitmapIE5Value[] = "BackBitmapIE5";
inline constexpr char kDesktopKey[] = "\\Control Panel\\Desktop";
inline constexpr char kWallpaperValue[] = "Wallpaper";
inline constexpr char kShellFoldersKey[] =
    "\\software\\microsoft\\windows\\currentversion\\Explorer\\Shell Folders";
inline constexpr char kProgramsValue[] = "Programs";

// ---- fixed files, as joined to InstallDir or to the Windows folder (leading separator) ----

inline constexpr char kMainProgramFile[] = "\\Tessivar.exe";
inline constexpr char kListsFile[] = "\\Listfiles.ini";
inline constexpr char kConfigFile[] = "\\config.ini";
inline constexpr char kMpegDllName[] = "mpegdll.dll";  // loaded by its bare name
inline constexpr char kWallpaperCopyFile[] = "\\KVZWall.bmp";
inline constexpr char kIE5SkinCopyFile[] = "\\KVZIE5.bmp";
inline constexpr char kScreenSaverCopyTarget[] = "\\KVZScr.scr";  // only as the copy's target
inline constexpr char kScreenSaverFile[] = "\\KVZscr.scr";        // everywhere else
inline constexpr char kScreenSaverName[] = "KVZscr.scr";
inline constexpr char kStartupLogoPath[] = "c:\\Logo.sys";
inline constexpr char kStartupLogoReadPath[] = "c:\\logo.sys";  // as the current view loads it
inline constexpr char kWaitLogoFile[] = "\\Logow.sys";
inline constexpr char kWaitLogoReadFile[] = "\\logow.sys";  // as the current view loads it
inline constexpr char kShutdownLogoFile[] = "\\Logos.sys";
inline constexpr char kWaitLogoBackupFile[] = "\\Logow.old";
inline constexpr char kShutdownLogoBackupFile[] = "\\Logos.old";
inline constexpr char kSystemIniFile[] = "\\system.ini";
inline constexpr char kSystemIniBootSection[] = "boot";
inline constexpr char kScreenSaverIniKey[] = "SCRNSAVE.EXE";
inline constexpr char kControlPanelAppletFile[] = "\\system\\KVZCPL.cpl";
inline constexpr char kWininitFile[] = "wininit.ini";
// StartMenuGroup: the "Programs" folder followed by this.
inline constexpr char kStartMenuGroupSuffix[] = "\\Kestrove\\Vendrasil";
inline constexpr char kMainShortcutFile[] = "\\Tessivar.lnk";
inline constexpr char kUninstallShortcutFile[] = "\\Uninstall.lnk";
inline constexpr char kMainProgramName[] = "Tessivar.exe";
inline constexpr char kRunProgramName[] = "Run.exe";
inline constexpr char kUninstallProgramName[] = "Uninstall.exe";

// ---- config.ini ----

inline constexpr char kColorsSection[] = "Colors";
inline constexpr char kBackgroundKey[] = "Background";  // in "Colors" and in "Images"
inline constexpr char kButtonsColorKeyWritten[] = "buttons";
inline constexpr char kButtonsColorKeyRead[] = "Buttons";
inline constexpr char kImagesSection[] = "Images";
inline constexpr char kButtonImageKey[] = "button";        // written, and loaded at start
inline constexpr char kButtonImageTestKey[] = "Button";    // tested for the file at start
inline constexpr char kGeneralSection[] = "General";
inline constexpr char kShowPreviewKey[] = "Showpreview";
inline constexpr char kTrayIconSection[] = "TrayIcon";
inline constexpr char kTrayIconSectionAlt[] = "Trayicon";  // the same section, written a second time
inline constexpr char kTrayEnabledKey[] = "Enabled";
inline constexpr char kTrayNameKey[] = "Name";  // in "Trayicon"
inline constexpr char kNumberRandomizedSection[] = "numberRandomized";
inline constexpr char kRandomizeSection[] = "Randomize";
inline constexpr char kRandomizeOnSection[] = "Randomizeon";

inline constexpr char kTrue[] = "true";
inline constexpr char kFalse[] = "false";

// Schedule kinds (TScheduleKind) as stored, and the fixed date stamps.
inline constexpr char kKindBoot[] = "Boot";
inline constexpr char kKindDay[] = "Day";
inline constexpr char kKindWeek[] = "Week";
inline constexpr char kKindMonth[] = "Month";
inline constexpr char kKindHour[] = "Hour";
inline constexpr char kBootDateStamp[] = "Boot";
inline constexpr char kHourDateStamp[] = "60";

// ---- per category, in TCategory order ----

enum class Offered { LogoKinds, PictureKinds, None };  // Boot/Day/Week/Month, Boot/Day/Week/Hour, none

struct CategoryNames {
  const char *listSectionWritten;  // Listfiles.ini
  const char *listSectionRead;
  const char *listValue;           // the value word of every key
  const char *randomizeKey;        // config.ini "Randomize"
  const char *kindKeyWritten;      // config.ini "Randomizeon"; nullptr: none
  const char *kindKeyRead;
  const char *dateKey;
  const char *countKey;            // config.ini "numberRandomized"; nullptr: none
  Offered kinds;
};

inline constexpr std::size_t kCategoryCount = 9;
inline constexpr CategoryNames kCategories[kCategoryCount] = {
    {"Startup", "Startup", "Logo", "startup", "Startup", "startup", "SturtupDate", "Startup", Offered::LogoKinds},
    {"Wait", "Wait", "Logo", "wait", "wait", "wait", "waitDate", "Wait", Offered::LogoKinds},
    {"Shutdown", "Shutdown", "Logo", "shutdown", "shutdown", "shutdown", "ShutdownDate", "Shutdown",
     Offered::LogoKinds},
    {"wallpaper", "wallpaper", "wallpaper", "wallpaper", "Wallpaper", "wallpaper", "WallpaperDate", "Wallpaper",
     Offered::PictureKinds},
    {"screensaver", "screensaver", "ScreenSaver", "screensaver", "screensaver", "screensaver", "screensaverdate",
     "Screensaver", Offered::PictureKinds},
    {"IE5Skins", "IE5Skins", "IE5Skins", "IE5Skins", "ie5", "ie5", "ie5Date", "IE5", Offered::PictureKinds},
    {"Startsound", "Startsound", "Sound", "start", nullptr, nullptr, nullptr, "Startsound", Offered::None},
    {"Exitsound", "exitsound", "Sound", "exit", nullptr, nullptr, nullptr, "Exitsound", Offered::None},
    {"Themes", "Themes", "PlusThemes", "theme", "Theme", "theme", "Themedate", nullptr, Offered::LogoKinds},
};

// ---- spellings that differ between the two programs ----

namespace tessivar {
inline constexpr char kMakerKey[] = "\\software\\Kestrove";
inline constexpr char kStartupEntryKey[] = "\\software\\microsoft\\windows\\currentversion\\runServices";
inline constexpr char kRunProgramFile[] = "\\run.exe";
}  // namespace tessivar

namespace uninstall {
inline constexpr char kMakerKey[] = "\\software\\kestrove";
inline constexpr char kStartupEntryKey[] = "\\software\\microsoft\\windows\\currentversion\\RunServices";
inline constexpr char kRunProgramFile[] = "\\Run.exe";
inline constexpr char kMpegDllFile[] = "\\Mpegdll.dll";
inline constexpr char kWallpaperCopyFile[] = "\\KVZwall.bmp";
// Step 5 removes a key of this name under the maker's key and leaves the value of that name.
inline constexpr char kProductKey[] = "Kestrove Vendrasil";
}  // namespace uninstall

}  // namespace common::layout
