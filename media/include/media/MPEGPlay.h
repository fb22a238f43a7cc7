// The MP3 player component: drives the outside decoder library mpegdll.dll.
#pragma once

#include <cstdint>
#include <functional>

#include "vcl/Classes.h"
#include "vcl/ExtCtrls.h"
#include "vcl/SysUtils.h"
#include "win/windef.h"

class TMPEGError : public Exception {
 public:
  explicit TMPEGError(const String &Msg) : Exception(Msg) {}
  TMPEGError(const String &Msg, uint8_t Code) : Exception(Msg), ErrorCode(Code) {}
  // Stays 0 when only a message is given. It holds 0 to 255, narrower than the int32_t codes used
  // by the player.
  uint8_t ErrorCode = 0;
};

enum TPlayPriority { Idle, Lowest, BelowNormal, Normal, AboveNormal, Highest, TimeCritical };
enum TOutputDevice { wavemapper, pcmfile };

using TOpenStreamEvent = std::function<void(bool &Nonseekable, void *&Context)>;
using TCloseStreamEvent = std::function<void(void *Context)>;
using TRestartStreamEvent = std::function<void(void *Context, bool &res)>;
using TGetStreamSizeEvent = std::function<void(void *Context, int32_t &res)>;
using TSeekStreamEvent = std::function<void(void *Context, int32_t numbytes, int32_t MoveMethod, int32_t &res)>;
using TReadStreamEvent = std::function<void(void *Context, void *read_buffer, int32_t nNumberOfBytesToRead,
                                            int32_t &nNumberOfBytesRead, bool &res)>;
using TPosUpdateEvent = std::function<void(int32_t Pos, int32_t Len)>;

// Settings with inline setters are merely stored, so changing one does not by itself reach the
// decoder library. The public state fields can be written directly, bypassing the setters, so code
// that changes them must keep them in step with the open stream.
class TMPEGPlayer : public TComponent {
 public:
  explicit TMPEGPlayer(TComponent *AOwner);
  // Stops and closes an open stream first, so the library never writes into a freed player.
  ~TMPEGPlayer() override;

  void LoadDLL();
  void Open();
  void Play();
  void Pause(bool Value);
  void Stop();
  void Restart();
  void Close();
  int32_t GetCurrentPos();
  int32_t GetLength();
  // Virtual, so a derived player can replace what happens on a tick.
  virtual void TimerTick(TObject *Sender);

  // Properties.
  bool Seekable() const { return FSeekable; }
  void SetSeekable(bool v) { FSeekable = v; }
  bool FromStream() const { return FFromStream; }
  void SetFromStream(bool v) { FFromStream = v; }
  TPlayPriority PlayerPriority() const;
  void SetPlayerPriority(TPlayPriority Value);
  bool UseTimer() const { return FUseTimer; }
  void SetUseTimer(bool v) { FUseTimer = v; }
  int32_t TimerFreq() const { return FTimerFreq; }
  void SetTimerFreq(int32_t Value);
  bool AutoPlay() const { return FAutoPlay; }
  void SetAutoPlay(bool v) { FAutoPlay = v; }
  String StreamName() const { return FStreamName; }
  void SetStreamName(const String &Value);
  // Derived from DeviceCode rather than stored separately: any nonzero code reads as pcmfile, and
  // writing that public field changes this property too.
  TOutputDevice OutputDevice() const { return DeviceCode != 0 ? pcmfile : wavemapper; }
  void SetOutputDevice(TOutputDevice Value);
  String OutFilename() const { return FOutFilename; }
  void SetOutFilename(const String &Value) { FOutFilename = Value; }
  String PathToDLL() const { return FPathToDLL; }
  void SetPathToDLL(const String &v) { FPathToDLL = v; }
  int32_t StartPos() const { return FStartPos; }
  void SetStartPos(int32_t v) { FStartPos = v; }
  int32_t EndPos() const { return FEndPos; }
  void SetEndPos(int32_t v) { FEndPos = v; }
  int32_t PlayedXTimes() const { return FPlayedXTimes; }

  // The open handler receives Context by reference and can set it; the other stream handlers take
  // it by value. An unassigned std::function throws std::bad_function_call when called, so each
  // must be tested before use.
  TOpenStreamEvent OnOpenStream;
  TCloseStreamEvent OnCloseStream;
  TRestartStreamEvent OnRestartStream;
  TGetStreamSizeEvent OnGetStreamSize;
  TSeekStreamEvent OnSeekStream;
  TReadStreamEvent OnReadStream;
  TPosUpdateEvent OnPosUpdate;
  TNotifyEvent OnPlayEnd;

  // State read by the sound panel and by tests.
  HMODULE LibHandle = nullptr;
  int32_t DeviceCode = 0;
  bool Opened = false;
  bool Playing = false;
  bool Paused = false;
  // volatile makes each check read memory again, but it gives no ordering between threads: seeing
  // true does not prove that other data written by that thread is visible. The flag must stay at
  // the same address while the library holds a pointer to it.
  volatile bool Ended = false;  // written by the library's play thread
  int32_t PriorityNumber = 0;
  // Null until a timer is assigned, so test it before use.
  TTimer *Timer = nullptr;
  int32_t StreamLength = 0;
  int32_t LastCode = 0;

  // The message of a library code (the fixed table, or our own text past it).
  static String MessageOf(int32_t Code);

 private:
  // Only declared here, which keeps the table's layout out of code that includes this header. Its
  // members can be used only where the full definition is visible.
  struct Entries;
  void CheckLoaded() const;
  void CallAndTest();
  // Must throw on every path: callers are compiled as if it never comes back, and returning would
  // be undefined behaviour.
  [[noreturn]] void Raise(int32_t Code) const;

  bool FSeekable = false;
  bool FFromStream = false;
  bool FUseTimer = false;
  int32_t FTimerFreq = 0;
  bool FAutoPlay = false;
  String FStreamName;
  String FOutFilename;
  String FPathToDLL;
  int32_t FStartPos = 0;
  int32_t FEndPos = 0;
  int32_t FPlayedXTimes = 0;
  // A raw pointer, so destroying the player's members does not free what it points to.
  Entries *entries_ = nullptr;
};
