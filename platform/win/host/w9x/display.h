// The machine's display for the class library: colour depth, screen size, and what
// GDI has drawn into each window.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "win/wingdi.h"

namespace w9x::gdi {

// Bits per pixel of the machine's display (8, 16, 24 or 32).
int DisplayBits();
// Overrides the machine's setting for this process (0: back to the machine's).
void SetDisplayBitsOverride(int bits);
// The screen's size in pixels: the real screen's while the window system reports one
// (SetDisplaySizeOverride), else the machine's setting, which headless runs keep.
struct DisplaySize {
  int width = 800;
  int height = 600;
};
DisplaySize ScreenSize();
// The window system's screen size for this process (0, 0: back to the machine's setting).
void SetDisplaySizeOverride(int width, int height);

// What a window shows now: width x height pixels 0xAARRGGBB (alpha 0xFF), top row first,
// palette indexes resolved through the current system palette. False when the window has
// never been drawn into through GDI.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};
bool ReadWindowFrame(HWND hwnd, Frame &out);
// Changes whenever what the window shows may have changed (a blit, or a palette animation
// on an 8-bit display); a painter polls it to know when to repaint.
uint64_t WindowFrameSerial(HWND hwnd);
// Called (on the calling thread, outside gdi32's lock) for each window whose frame changed
// during a blit or a palette change; the window's owner repaints it. Empty: nobody.
void SetFrameListener(std::function<void(HWND)> listener);
// The size of a window's surface; blits are clipped to it. Called by the window's owner.
void SetWindowSurfaceSize(HWND hwnd, int width, int height);
// Forgets a window's surface (its window is destroyed).
void ForgetWindow(HWND hwnd);

// The current system palette (256 entries, flags cleared).
std::vector<PALETTEENTRY> SystemPalette();
// Number of live GDI objects and DCs made by this process (for leak checks).
int LiveObjectCount();

}  // namespace w9x::gdi
