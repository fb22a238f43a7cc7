// Seams for tests: clocks set by hand, the audio test clock, the desktop opener, the
// program's own path, the attribute store. The programs never include this.
#pragma once

#include <cstdint>
#include <string_view>

#include "win/sysinfo.h"

namespace w9x::testing {

// Fixes the tick count at ticks; it then moves only by AdvanceTickCount and Sleep.
void SetTickCount(DWORD ticks);
void AdvanceTickCount(DWORD milliseconds);
// Fixes the local date and time (wDayOfWeek is computed); it moves on with
// AdvanceTickCount and Sleep.
void SetLocalTime(const SYSTEMTIME &localTime);
// Back to the real clocks.
void UseRealClock();

// Forces the silent sink and drives it by hand. Must come before the output's
// first use (later calls throw w9x::Error when the sound card was chosen).
// From then on the output plays exactly what AdvanceAudioClock allows.
void UseAudioTestClock();
// Plays milliseconds of sound through the silent sink, at once, waiting for producers
// that are still filling their streams (never for wall time).
void AdvanceAudioClock(uint32_t milliseconds);
// Milliseconds the test clock has advanced since UseAudioTestClock.
uint64_t AudioClockMillis();
// While set, WaveOut::Open fails as on a machine without any wave device.
void SetWaveOutUnavailable(bool unavailable);

// The host program used in place of xdg-open (tests record what would be opened).
// Empty restores the default lookup of xdg-open on PATH.
void SetDesktopOpener(const char *hostProgram);

// The program path GetModuleFileNameA(NULL) gives when neither W9X_PROGRAM nor the
// program's own place names one. Empty restores the default.
void SetModuleFileName(std::string_view winPath);

// Keeps hidden, system and archive in the machine's attribute store even where
// the file system has extended attributes.
void ForceAttributeStore(bool on);

}  // namespace w9x::testing
