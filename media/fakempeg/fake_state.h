// A decoder library for tests: the 19 entry points of mpegdll.dll whose answers a test sets.
#pragma once

#include <cstdint>

enum FakeCall { fcInit, fcOpen, fcPause, fcRestart, fcStop, fcSetPriority, fcSetOutputDevice, fcPlay, fcClose,
                fcGetCurrentPos, fcGetLength, fcCallCount };

struct FakeMpegState {
  bool initResult = true;
  int32_t errorFor[fcCallCount] = {};  // what LastError reports after each kind of call
  int32_t playResult = 0;
  int32_t currentPos = 0;
  int32_t length = 0;
  volatile bool *ended = nullptr;      // the flag the player gave to Play
  void *user = nullptr;                // the user data given to Open
  void *callbacks[6] = {};             // open, close, restart, read, seek, size
  int32_t lastError = 0;
  int32_t calls[fcCallCount] = {};
  char log[4096] = {};                 // "Open(x.mp3,0);SetPriority(15);..."
};

// The state shared with the test; reset by the test before each use.
extern "C" FakeMpegState *FakeMpegGetState();
