/*
 * Drives an MPEG audio decoder library through entry points looked up by name at run time. LoadDLL
 * binds and initialises it, Open hands it a file name or a set of stream callbacks, and Play
 * starts it with a pointer to Ended, through which the library reports the end. A positive code
 * from LastError becomes a TMPEGError. Opened, Playing, Paused, Ended and FPlayedXTimes together
 * decide what the next call does, while timer ticks report positions and notice the end.
 */
#include "media/MPEGPlay.h"

#include <cstring>
#include <vector>

#include "win/libloader.h"

namespace {

// The library's entry points as our mpegdll.dll and compatible ones export them.
using InitFn = bool (*)();
using VoidFn = void (*)();
using OpenFn = int32_t (*)(const char *, int32_t, void *, void *, void *, void *, void *, void *, void *);
using IntFn = int32_t (*)();
using IntArgFn = int32_t (*)(int32_t);
using OutputFn = int32_t (*)(int32_t, const char *);
using PlayFn = int32_t (*)(int32_t, int32_t, volatile bool *);

const char *const kMessages[] = {"MPEG library not loaded", "Internal decoder error", "Incorrect mode",
                                 "Input stream error",      "Input stream is non-seekable",
                                 "Output device failure"};

// Indexed by TPlayPriority, so the order must follow the enum from Idle to TimeCritical:
// BelowNormal, for one, gives -1.
constexpr int32_t kPriorityNumbers[] = {-15, -2, -1, 0, 1, 2, 15};

// The stream callbacks: the user data is the player; they forward to its events.
TMPEGPlayer *Player(void *user) { return static_cast<TMPEGPlayer *>(user); }

void OpenStreamCallback(void *user, bool *nonseekable, void **context) {
  TMPEGPlayer *p = Player(user);
  if (p->OnOpenStream)
    p->OnOpenStream(*nonseekable, *context);
  else
    *context = nullptr;
}
void CloseStreamCallback(void *user, void *context) {
  if (Player(user)->OnCloseStream) Player(user)->OnCloseStream(context);
}
void RestartStreamCallback(void *user, void *context, bool *res) {
  if (Player(user)->OnRestartStream)
    Player(user)->OnRestartStream(context, *res);
  else
    *res = false;
}
// Without a handler the read fails through res, and the count in read is left untouched.
void ReadStreamCallback(void *user, void *context, void *buffer, int32_t toRead, int32_t *read, bool *res) {
  if (Player(user)->OnReadStream)
    Player(user)->OnReadStream(context, buffer, toRead, *read, *res);
  else
    *res = false;
}
void SeekStreamCallback(void *user, void *context, int32_t numbytes, int32_t moveMethod, int32_t *res) {
  if (Player(user)->OnSeekStream)
    Player(user)->OnSeekStream(context, numbytes, moveMethod, *res);
  else
    *res = -1;
}
void GetStreamSizeCallback(void *user, void *context, int32_t *res) {
  if (Player(user)->OnGetStreamSize)
    Player(user)->OnGetStreamSize(context, *res);
  else
    *res = -1;
}

template <class F> void *Fn(F f) { return reinterpret_cast<void *>(f); }

// A NUL-terminated copy in a buffer of the given size; a longer name is cut to fit.
std::vector<char> Buffer(const String &s, size_t size) {
  std::vector<char> b(size, '\0');
  // At most size - 1 characters are copied, so the last zero stays as terminator: a buffer of 512
  // holds 511 characters of the name.
  std::memcpy(b.data(), s.data(), std::min(s.size(), size - 1));
  return b;
}

}  // namespace

struct TMPEGPlayer::Entries {
  InitFn init = nullptr;
  VoidFn deinit = nullptr;
  OpenFn Open = nullptr;
  IntArgFn Pause = nullptr;
  IntFn Restart = nullptr;
  IntFn Stop = nullptr;
  IntArgFn SetPriority = nullptr;
  OutputFn SetOutputDevice = nullptr;
  PlayFn Play = nullptr;
  IntFn Close = nullptr;
  FARPROC GetFrequency = nullptr, GetBitrate = nullptr, GetLayer = nullptr, GetPlayerMode = nullptr;
  IntFn GetCurrentPos = nullptr;
  IntFn GetLength = nullptr;
  FARPROC ResetPlayerMode = nullptr, Seek = nullptr;
  IntFn LastError = nullptr;
};

TMPEGPlayer::TMPEGPlayer(TComponent *AOwner) : TComponent(AOwner), entries_(new Entries) {}

TMPEGPlayer::~TMPEGPlayer() {
  if (LibHandle) {
    // The library holds the address of Ended and, in stream mode, this player.
    try {
      // Stop raises once Ended is set, hence the test. Stop and Close have separate try blocks, so
      // a failed stop does not keep the stream from being closed.
      if (Playing && !Ended) Stop();
    } catch (const Exception &) {
    }
    try {
      if (Opened) Close();
    } catch (const Exception &) {
    }
  }
  delete entries_;
}

String TMPEGPlayer::MessageOf(int32_t Code) {
  if (Code >= 0 && Code <= 5) return kMessages[Code];
  // Only the low byte is shown, the same value Raise stores as the error code: 300 gives 44.
  return "MPEG library error " + IntToStr(Code & 0xFF);
}

void TMPEGPlayer::Raise(int32_t Code) const { throw TMPEGError(MessageOf(Code), static_cast<uint8_t>(Code & 0xFF)); }

void TMPEGPlayer::CheckLoaded() const {
  if (!LibHandle) throw TMPEGError(kMessages[0], 0);
}

void TMPEGPlayer::CallAndTest() {
  // Must directly follow the library call it checks, since the code is asked for afterwards. Zero
  // and negative codes pass.
  LastCode = entries_->LastError ? entries_->LastError() : 0;
  if (LastCode > 0) Raise(LastCode);
}

void TMPEGPlayer::LoadDLL() {
  String path = FPathToDLL;
  if (!path.empty() && path.back() != '\\' && path.back() != ':') path += "\\";
  path += "mpegdll.dll";
  LibHandle = LoadLibraryA(path.c_str());
  if (!LibHandle) throw TMPEGError("Can't load MPEG library");

  // Filled aside and copied only when every name was found, so a library with a missing entry
  // leaves entries_ as it was.
  Entries e;
  auto bind = [&](auto &slot, const char *name) {
    FARPROC p = GetProcAddress(LibHandle, name);
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(p);
    return p != nullptr;
  };
  bool all = true;
  all &= bind(e.init, "init");
  all &= bind(e.deinit, "deinit");
  all &= bind(e.Open, "Open");
  all &= bind(e.Pause, "Pause");
  all &= bind(e.Restart, "Restart");
  all &= bind(e.Stop, "Stop");
  all &= bind(e.SetPriority, "SetPriority");
  all &= bind(e.SetOutputDevice, "SetOutputDevice");
  all &= bind(e.Play, "Play");
  all &= bind(e.Close, "Close");
  all &= bind(e.GetFrequency, "GetFrequency");
  all &= bind(e.GetBitrate, "GetBitrate");
  all &= bind(e.GetLayer, "GetLayer");
  all &= bind(e.GetPlayerMode, "GetPlayerMode");
  all &= bind(e.GetCurrentPos, "GetCurrentPos");
  all &= bind(e.GetLength, "GetLength");
  all &= bind(e.ResetPlayerMode, "ResetPlayerMode");
  all &= bind(e.Seek, "Seek");
  all &= bind(e.LastError, "LastError");
  if (!all) {
    FreeLibrary(LibHandle);
    LibHandle = nullptr;
    throw TMPEGError(kMessages[0], 0);
  }
  *entries_ = e;

  if (!entries_->init()) {
    LastCode = entries_->LastError();
    LibHandle = nullptr;
    Raise(LastCode);
  }

  Timer = new TTimer(this);
  Timer->OnTimer = [this](TObject *s) { TimerTick(s); };
  Timer->SetEnabled(false);
  Timer->SetInterval(static_cast<unsigned>(FTimerFreq));
  // Interval 0 marks the timer as off: Play and Restart test it before they enable the timer.
  if (!FUseTimer) Timer->SetInterval(0);
  StreamLength = 0;
}

void TMPEGPlayer::Open() {
  CheckLoaded();
  if (Opened) Close();
  Opened = false;
  if (FFromStream) {
    entries_->Open(nullptr, 1, Fn(&OpenStreamCallback), Fn(&CloseStreamCallback), Fn(&RestartStreamCallback),
                   Fn(&ReadStreamCallback), Fn(&SeekStreamCallback), Fn(&GetStreamSizeCallback), this);
    LastCode = entries_->LastError();
  } else {
    if (FStreamName.empty()) throw TMPEGError("Can't play non-specified stream", 254);
    std::vector<char> name = Buffer(FStreamName, 512);
    entries_->Open(name.data(), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    LastCode = entries_->LastError();
  }
  if (LastCode > 0) Raise(LastCode);
  Opened = true;
  // 1 means opened but not yet started. Each start adds one, and Play takes a count above 1 as the
  // cue for Restart.
  FPlayedXTimes = 1;
  StreamLength = GetLength();
  if (FAutoPlay) Play();
}

void TMPEGPlayer::Play() {
  CheckLoaded();
  // If the play ended while paused, Pause(false) only clears the flag, and a further Play is
  // needed to start again.
  if (Paused) {
    Pause(false);
    return;
  }
  if (Playing) return;
  if (!Opened) Open();
  if (!Opened) return;
  // Priority and output device went out with the first start and are not sent again. This is also
  // reached when FAutoPlay made Open start the play already.
  if (FPlayedXTimes > 1) {
    Restart();
    return;
  }
  entries_->SetPriority(PriorityNumber);
  CallAndTest();
  {
    std::vector<char> out = Buffer(FOutFilename, 260);
    entries_->SetOutputDevice(DeviceCode, out.data());
  }
  CallAndTest();
  const int32_t r = entries_->Play(FStartPos, FEndPos, &Ended);
  LastCode = entries_->LastError();
  // Play reports failure by its result too. Raising here leaves FPlayedXTimes at 1, so the next
  // Play goes through the whole start again.
  if (LastCode > 0 || r != 0) Raise(LastCode);
  Playing = true;
  ++FPlayedXTimes;
  if (FUseTimer && Timer->Interval() != 0) {
    Timer->SetEnabled(true);
    // Reports the first position at once instead of one interval later.
    TimerTick(Timer);
  }
}

void TMPEGPlayer::Pause(bool Value) {
  CheckLoaded();
  if (!Playing || Ended) {
    Paused = false;
    if (Value) throw TMPEGError(kMessages[2], 2);
    return;
  }
  // The library's argument runs the other way: 0 pauses, 1 resumes.
  entries_->Pause(Value ? 0 : 1);
  CallAndTest();
  Paused = Value;
}

void TMPEGPlayer::Stop() {
  // The mode is tested before the library, so Stop on an unloaded player raises code 2, not 0.
  if (!Playing || Ended) throw TMPEGError(kMessages[2], 2);
  CheckLoaded();
  entries_->Stop();
  CallAndTest();
  Playing = false;
  Paused = false;
}

void TMPEGPlayer::Restart() {
  CheckLoaded();
  if (!Opened) throw TMPEGError(kMessages[2], 2);
  Ended = false;
  entries_->Restart();
  CallAndTest();
  Playing = true;
  ++FPlayedXTimes;
  if (FUseTimer && Timer->Interval() != 0) {
    Timer->SetEnabled(true);
    TimerTick(Timer);
  }
}

void TMPEGPlayer::Close() {
  CheckLoaded();
  // The flags change first, so the player counts as closed even when the library's Close reports
  // an error. The timer is left to TimerTick, which disables it when nothing is playing.
  Opened = Paused = Playing = false;
  FPlayedXTimes = 0;
  entries_->Close();
  CallAndTest();
}

int32_t TMPEGPlayer::GetCurrentPos() {
  CheckLoaded();
  const int32_t r = entries_->GetCurrentPos();
  CallAndTest();
  return r;
}

int32_t TMPEGPlayer::GetLength() {
  CheckLoaded();
  const int32_t r = entries_->GetLength();
  CallAndTest();
  return r;
}

void TMPEGPlayer::TimerTick(TObject *) {
  if (!Opened || !Playing) {
    if (Timer) Timer->SetEnabled(false);
    return;
  }
  int32_t pos = GetCurrentPos();
  const int32_t len = StreamLength;
  // A position past the length is reported as the start: 2000 of 1000 becomes 0.
  if (pos > len) pos = 0;
  if (OnPosUpdate) OnPosUpdate(pos, len);
  if (Ended) {
    Timer->SetEnabled(false);
    Playing = false;
    if (OnPlayEnd) {
      // Playing and Ended are reset before the handler runs, so it can start a new play, and
      // nothing here touches the player afterwards.
      Ended = false;
      OnPlayEnd(this);
    }
  }
}

TPlayPriority TMPEGPlayer::PlayerPriority() const {
  for (int i = 0; i <= TimeCritical; ++i)
    if (kPriorityNumbers[i] == PriorityNumber) return static_cast<TPlayPriority>(i);
  return Normal;
}

void TMPEGPlayer::SetPlayerPriority(TPlayPriority Value) {
  if (Value >= Idle && Value <= TimeCritical) PriorityNumber = kPriorityNumbers[Value];
  if (LibHandle) {
    entries_->SetPriority(PriorityNumber);
    CallAndTest();
  }
}

void TMPEGPlayer::SetTimerFreq(int32_t Value) {
  FTimerFreq = Value;
  if (Value == 0) FUseTimer = false;
}

void TMPEGPlayer::SetStreamName(const String &Value) {
  // Stored before Close, so the new name is kept even when closing raises. An unchanged name
  // closes the stream as well.
  FStreamName = Value;
  if (Opened) Close();
}

void TMPEGPlayer::SetOutputDevice(TOutputDevice Value) {
  // The file device needs a name, so FOutFilename must be set first; without one the choice falls
  // back to code 0.
  DeviceCode = (Value == pcmfile && !FOutFilename.empty()) ? 2 : 0;
}
