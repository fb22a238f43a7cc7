/*
 * Stands in for the decoder library without decoding anything: entry points return canned answers
 * and record how they were called. Everything goes through one global state, which a test reaches
 * with FakeMpegGetState to set answers beforehand and inspect calls afterwards. Calls routed
 * through Answer are counted, load the error chosen for their kind and may add text to the log.
 * LastError then reports the error of the latest such call, so it must be read before the next one
 * replaces it.
 */
#include <cstdio>
#include <cstring>

#include "fake_state.h"

namespace {
FakeMpegState g_state;

void Log(const char *text) {
  // strncat's limit excludes the terminator, hence the extra 1. Once the log is full the limit is
  // 0 and further text is dropped.
  std::strncat(g_state.log, text, sizeof g_state.log - std::strlen(g_state.log) - 1);
}
// Returns 0 even when an error is set for the call; the caller learns of it through LastError.
int32_t Answer(FakeCall call, const char *entry) {
  ++g_state.calls[call];
  g_state.lastError = g_state.errorFor[call];
  Log(entry);
  return 0;
}
}  // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT FakeMpegState *FakeMpegGetState() { return &g_state; }

EXPORT bool init() {
  Answer(fcInit, "init;");
  return g_state.initResult;
}
EXPORT void deinit() {}
EXPORT int32_t Open(const char *name, int32_t mode, void *a, void *b, void *c, void *d, void *e, void *f,
                    void *user) {
  char text[600];
  std::snprintf(text, sizeof text, "Open(%s,%d);", name ? name : "nil", mode);
  g_state.user = user;
  void *cbs[6] = {a, b, c, d, e, f};
  std::memcpy(g_state.callbacks, cbs, sizeof cbs);
  return Answer(fcOpen, text);
}
EXPORT int32_t Pause(int32_t value) {
  // Only the low byte is logged, so an argument of 0x101 reads as Pause(1).
  char text[32];
  std::snprintf(text, sizeof text, "Pause(%d);", value & 0xFF);
  return Answer(fcPause, text);
}
EXPORT int32_t Restart() { return Answer(fcRestart, "Restart;"); }
EXPORT int32_t Stop() { return Answer(fcStop, "Stop;"); }
EXPORT int32_t SetPriority(int32_t p) {
  char text[32];
  std::snprintf(text, sizeof text, "SetPriority(%d);", p);
  return Answer(fcSetPriority, text);
}
EXPORT int32_t SetOutputDevice(int32_t device, const char *file) {
  char text[300];
  std::snprintf(text, sizeof text, "SetOutputDevice(%d,%s);", device, file ? file : "nil");
  return Answer(fcSetOutputDevice, text);
}
EXPORT int32_t Play(int32_t start, int32_t end, volatile bool *ended) {
  char text[64];
  std::snprintf(text, sizeof text, "Play(%d,%d);", start, end);
  // The flag is only remembered; the end of playback comes when the test sets it through this
  // pointer.
  g_state.ended = ended;
  Answer(fcPlay, text);
  return g_state.playResult;
}
EXPORT int32_t Close() { return Answer(fcClose, "Close;"); }
EXPORT int32_t GetFrequency() { return 44100; }
EXPORT int32_t GetBitrate() { return 128; }
EXPORT int32_t GetLayer() { return 3; }
EXPORT int32_t GetPlayerMode() { return 0; }
EXPORT int32_t GetCurrentPos() {
  // Empty text keeps position polls out of the log, though they still count and replace the last
  // error.
  Answer(fcGetCurrentPos, "");
  return g_state.currentPos;
}
EXPORT int32_t GetLength() {
  Answer(fcGetLength, "");
  return g_state.length;
}
EXPORT int32_t ResetPlayerMode() { return 0; }
#ifndef FAKE_WITHOUT_SEEK
EXPORT int32_t Seek(int32_t) { return 0; }
#endif
EXPORT int32_t LastError() { return g_state.lastError; }
