// Mixer access (TAudioMixer and its line tree) and the level meter (TStuff).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/ComCtrls.h"
#include "vcl/Messages.h"
#include "win/mmsystem.h"

class TAudioMixer;

// A list of untyped pointers that may own its items through OnFreeItem.
class TPointerList : public TObject {
 public:
  using TFreeItemEvent = std::function<void(void *Item)>;

  TPointerList();
  ~TPointerList() override;
  int Add(void *Item) { return List->Add(Item); }
  // Raises EListError outside 0 .. Count - 1.
  void *Get(int Index) const { return List->Items(Index); }
  int Count() const { return List->Count(); }
  void Clear();

  TFreeItemEvent OnFreeItem;
  std::unique_ptr<TList> List;
};

// The controls of one line, in the driver's order.
class TMixerControls : public TObject {
 public:
  TMixerControls(TAudioMixer *Mixer, MIXERLINE Line);
  ~TMixerControls() override;
  MIXERCONTROL *Get(int Index) const { return static_cast<MIXERCONTROL *>(List->Get(Index)); }
  int Count() const { return List->Count(); }

  std::vector<MIXERCONTROL> Block;
  std::unique_ptr<TPointerList> List;
};

class TMixerConnection : public TObject {
 public:
  TMixerConnection(TAudioMixer *AMixer, const MIXERLINE &Line);
  ~TMixerConnection() override;

  TAudioMixer *Mixer;
  MIXERLINE LineInfo;
  TMixerControls *Controls;
};

class TMixerConnections : public TObject {
 public:
  TMixerConnections(TAudioMixer *AMixer, const MIXERLINE &Destination);
  ~TMixerConnections() override;
  TMixerConnection *Get(int Index) const { return static_cast<TMixerConnection *>(List->Get(Index)); }
  int Count() const { return List->Count(); }
  void FreeItem(void *Item);

  TAudioMixer *Mixer;
  std::unique_ptr<TPointerList> List;
};

class TMixerDestination : public TObject {
 public:
  TMixerDestination(TAudioMixer *AMixer, const MIXERLINE &Line);
  ~TMixerDestination() override;

  TAudioMixer *Mixer;
  MIXERLINE LineInfo;
  TMixerControls *Controls;
  TMixerConnections *Connections;
};

class TMixerDestinations : public TObject {
 public:
  explicit TMixerDestinations(TAudioMixer *Mixer);
  ~TMixerDestinations() override;
  TMixerDestination *Get(int Index) const { return static_cast<TMixerDestination *>(List->Get(Index)); }
  int Count() const { return List->Count(); }
  void FreeItem(void *Item);

  std::unique_ptr<TPointerList> List;
};

using TMixerChange = std::function<void(TObject *Sender, int MixerH, int ID)>;

class TAudioMixer : public TComponent {
 public:
  explicit TAudioMixer(TComponent *AOwner);
  ~TAudioMixer() override;

  int MixerID() const { return FMixerID; }
  void SetMixerID(int Value);
  void CloseMixer();
  void MixerWndProc(TMessage &Msg);

  // Dest: position in the destination list; Conn: position in its connection list, or -1 for
  // the destination line itself. -1 values mean none. False when no device is open.
  bool GetVolume(int Dest, int Conn, int &LeftVol, int &RightVol, int &Mute, bool &VolDisabled,
                 bool &MuteDisabled);
  bool SetVolume(int Dest, int Conn, int LeftVol, int RightVol, int Mute);

  HWND NotifyWindow = nullptr;
  TMixerDestinations *Destinations = nullptr;
  int MixerCount = 0;
  HMIXER MixerHandle = nullptr;
  MIXERCAPS MixerCaps{};
  TMixerChange OnLineChange;
  TMixerChange OnControlChange;

  // The handle as the query functions take it.
  HMIXEROBJ Object() const;

 private:
  int FMixerID = -1;
};

// Lists every meter control of up to ten mixers and keeps the current levels, 0 to 16.
class TStuff : public TComponent {
 public:
  static constexpr int kMaxMixers = 10;

  explicit TStuff(TComponent *AOwner);
  ~TStuff() override;

  void playsound(HWND ParentWnd);
  void PollMeters();
  void AddMeterItem(int d, int k, int c);

  int LeftChannel() const { return FLeftChannel; }
  void SetLeftChannel(int Value) { FLeftChannel = Value; }
  int RightChannel() const { return FRightChannel; }
  void SetRightChannel(int Value) { FRightChannel = Value; }
  bool Active() const { return FActive; }
  void SetActive(bool Value) { FActive = Value; }
  String SetWallpaper() const { return FSetWallpaper; }
  void SetSetWallpaper(const String &Value);

  std::array<TAudioMixer *, kMaxMixers> Mixers{};
  int LastPoll = 0;
  TListView *MeterTable = nullptr;

 private:
  int currentDevice_ = 0;
  int FLeftChannel = 0;
  int FRightChannel = 0;
  bool FActive = false;
  String FSetWallpaper;
};
