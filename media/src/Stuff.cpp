/*
 * Reads and sets mixer lines through the Windows mixer API and shows their meters in a list.
 * Opening a device builds a tree of destinations, their source lines and the controls of each;
 * closing it frees the tree. Volume calls find a line by its positions in that tree and exchange
 * values through Details. The meter component opens up to ten devices and adds a row per meter
 * control with its tree positions, which PollMeters uses to read the level again. Rows hold
 * positions, not pointers, so they fit only the tree they were made from.
 */
#include "media/Stuff.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "vcl/SysUtils.h"
#include "win/sysinfo.h"
#include "win/winuser.h"

namespace {

// Detail values of one request: one per channel and item, however many the line has.
struct Details {
  MIXERCONTROLDETAILS request{};
  std::vector<DWORD> values;

  // The vector has at least one value even for zero channels, so values[0] can always be read. Two
  // channels with three items give six values, the items of channel 0 first.
  Details(const MIXERCONTROL &control, DWORD channels, DWORD items) {
    request.cbStruct = sizeof(MIXERCONTROLDETAILS);
    request.dwControlID = control.dwControlID;
    request.cChannels = channels;
    request.cMultipleItems = items;
    request.cbDetails = sizeof(DWORD);
    values.assign(static_cast<size_t>(channels ? channels : 1) * (items ? items : 1), 0);
  }
  bool Read(const TAudioMixer *mixer) {
    // Set here and not in the constructor, so that a copied or moved Details points at its own
    // vector.
    request.paDetails = values.data();
    return mixerGetControlDetails(mixer->Object(), &request,
                                  MIXER_GETCONTROLDETAILSF_VALUE | MIXER_OBJECTF_HMIXER) == MMSYSERR_NOERROR;
  }
  void Write(const TAudioMixer *mixer) {
    request.paDetails = values.data();
    mixerSetControlDetails(mixer->Object(), &request, MIXER_SETCONTROLDETAILSF_VALUE | MIXER_OBJECTF_HMIXER);
  }
};

bool Uniform(const MIXERCONTROL &c) { return (c.fdwControl & MIXERCONTROL_CONTROLF_UNIFORM) != 0; }
bool Multiple(const MIXERCONTROL &c) { return (c.fdwControl & MIXERCONTROL_CONTROLF_MULTIPLE) != 0; }
bool Disabled(const MIXERCONTROL &c) { return (c.fdwControl & MIXERCONTROL_CONTROLF_DISABLED) != 0; }
bool IsVolume(const MIXERCONTROL &c) { return c.dwControlType == MIXERCONTROL_CONTROLTYPE_VOLUME; }
bool IsMute(const MIXERCONTROL &c) { return c.dwControlType == MIXERCONTROL_CONTROLTYPE_MUTE; }
bool IsMixerOrMux(const MIXERCONTROL &c) {
  return c.dwControlType == MIXERCONTROL_CONTROLTYPE_MIXER || c.dwControlType == MIXERCONTROL_CONTROLTYPE_MUX;
}

// The line a volume operation works on: the destination itself (Conn -1) or one of its sources.
struct Line {
  TMixerDestination *destination;
  TMixerControls *controls;
  MIXERLINE info;
};

Line FindLine(TAudioMixer *mixer, int Dest, int Conn) {
  TMixerDestination *d = mixer->Destinations->Get(Dest);
  if (Conn == -1) return {d, d->Controls, d->LineInfo};
  TMixerConnection *c = d->Connections->Get(Conn);
  return {d, c->Controls, c->LineInfo};
}

// The items of a MIXER or MUX control stand for the destination's sources in list order.
bool HasItem(const Details &details, int Conn) {
  // A control without the multiple flag is asked with an item count of 0; the number of values
  // held is then the limit.
  const size_t bound = details.request.cMultipleItems ? details.request.cMultipleItems : details.values.size();
  return Conn >= 0 && static_cast<size_t>(Conn) < bound;
}

Details ItemRequest(const MIXERCONTROL &control, const MIXERLINE &destination) {
  return Details(control, destination.cChannels, Multiple(control) ? control.cMultipleItems : 0);
}

}  // namespace

// ---------------------------------------------------------------- TPointerList

TPointerList::TPointerList() : List(std::make_unique<TList>()) {}

TPointerList::~TPointerList() { Clear(); }

// Items are freed while the list still holds them. Without OnFreeItem the pointers are only
// dropped, as with controls that lie inside a Block.
void TPointerList::Clear() {
  if (OnFreeItem)
    for (int i = 0; i < List->Count(); ++i) OnFreeItem(List->Items(i));
  List->Clear();
}

// ---------------------------------------------------------------- the line tree

TMixerControls::TMixerControls(TAudioMixer *Mixer, MIXERLINE Line) : List(std::make_unique<TPointerList>()) {
  // The list points into Block, so Block must keep its size from here on.
  Block.resize(Line.cControls);
  if (Block.empty()) return;
  MIXERLINECONTROLS request{};
  request.cbStruct = sizeof(MIXERLINECONTROLS);
  request.dwLineID = Line.dwLineID;
  request.cControls = Line.cControls;
  request.cbmxctrl = sizeof(MIXERCONTROL);
  request.pamxctrl = Block.data();
  // On failure the list stays empty although Block has its full size, so callers must go by Count.
  if (mixerGetLineControls(Mixer->Object(), &request, MIXER_GETLINECONTROLSF_ALL | MIXER_OBJECTF_HMIXER) !=
      MMSYSERR_NOERROR)
    return;
  for (auto &control : Block) List->Add(&control);
}

TMixerControls::~TMixerControls() { List.reset(); }

TMixerConnection::TMixerConnection(TAudioMixer *AMixer, const MIXERLINE &Line)
    : Mixer(AMixer), LineInfo(Line), Controls(new TMixerControls(AMixer, Line)) {}

TMixerConnection::~TMixerConnection() { delete Controls; }

TMixerConnections::TMixerConnections(TAudioMixer *AMixer, const MIXERLINE &Destination)
    : Mixer(AMixer), List(std::make_unique<TPointerList>()) {
  // The handler calls a method of this object, so the destructor resets List itself while the
  // object is still whole.
  List->OnFreeItem = [this](void *item) { FreeItem(item); };
  MIXERLINE request{};
  request.cbStruct = sizeof(MIXERLINE);
  request.dwDestination = Destination.dwDestination;
  for (DWORD i = 0; i < Destination.cConnections; ++i) {
    // A source that cannot be queried is skipped, so its successors move up: if source 1 of 0 to 2
    // fails, source 2 stands at position 1. The line's real number is in LineInfo.dwSource.
    request.dwSource = i;
    if (mixerGetLineInfo(AMixer->Object(), &request, MIXER_GETLINEINFOF_SOURCE | MIXER_OBJECTF_HMIXER) ==
        MMSYSERR_NOERROR)
      List->Add(new TMixerConnection(AMixer, request));
  }
}

TMixerConnections::~TMixerConnections() { List.reset(); }

void TMixerConnections::FreeItem(void *Item) { delete static_cast<TMixerConnection *>(Item); }

TMixerDestination::TMixerDestination(TAudioMixer *AMixer, const MIXERLINE &Line)
    : Mixer(AMixer), LineInfo(Line), Controls(nullptr), Connections(new TMixerConnections(AMixer, Line)) {
  Controls = new TMixerControls(AMixer, Line);
}

TMixerDestination::~TMixerDestination() {
  delete Controls;
  delete Connections;
}

TMixerDestinations::TMixerDestinations(TAudioMixer *Mixer) : List(std::make_unique<TPointerList>()) {
  List->OnFreeItem = [this](void *item) { FreeItem(item); };
  for (DWORD i = 0; i < Mixer->MixerCaps.cDestinations; ++i) {
    MIXERLINE line{};
    line.cbStruct = sizeof(MIXERLINE);
    line.dwDestination = i;
    if (mixerGetLineInfo(Mixer->Object(), &line, MIXER_GETLINEINFOF_DESTINATION | MIXER_OBJECTF_HMIXER) ==
        MMSYSERR_NOERROR)
      List->Add(new TMixerDestination(Mixer, line));
  }
}

TMixerDestinations::~TMixerDestinations() { List.reset(); }

void TMixerDestinations::FreeItem(void *Item) { delete static_cast<TMixerDestination *>(Item); }

// ---------------------------------------------------------------- TAudioMixer

TAudioMixer::TAudioMixer(TComponent *AOwner) : TComponent(AOwner) {
  Destinations = nullptr;
  // The window must exist before SetMixerID, which passes it to mixerOpen for the change messages.
  // MixerCount must be known by then too, or SetMixerID would return at once.
  NotifyWindow = AllocateHWnd([this](TMessage &m) { MixerWndProc(m); });
  MixerCount = static_cast<int>(mixerGetNumDevs());
  FMixerID = -1;
  SetMixerID(0);
}

TAudioMixer::~TAudioMixer() {
  CloseMixer();
  if (NotifyWindow) DeallocateHWnd(NotifyWindow);
}

HMIXEROBJ TAudioMixer::Object() const { return reinterpret_cast<HMIXEROBJ>(MixerHandle); }

void TAudioMixer::SetMixerID(int Value) {
  if (MixerCount == 0) return;
  // Too high a number is drawn back to the last device: 5 with two devices opens 1. A negative one
  // closes the current device and opens none.
  if (Value >= MixerCount) Value = MixerCount - 1;
  CloseMixer();
  if (Value < 0) return;
  if (mixerOpen(&MixerHandle, static_cast<UINT>(Value), reinterpret_cast<DWORD_PTR>(NotifyWindow), 0,
                CALLBACK_WINDOW) != MMSYSERR_NOERROR)
    return;
  // Set only after a successful open, since CloseMixer takes a number of 0 or more as the sign
  // that there is a handle to close.
  FMixerID = Value;
  // The capabilities come before the tree, whose constructor reads the number of destinations from
  // them.
  mixerGetDevCaps(static_cast<UINT_PTR>(Value), &MixerCaps, sizeof(MIXERCAPS));
  Destinations = new TMixerDestinations(this);
}

// May be called with nothing open. Destinations becomes null, by which GetVolume and SetVolume
// tell that there is no device.
void TAudioMixer::CloseMixer() {
  if (FMixerID >= 0) {
    mixerClose(MixerHandle);
    FMixerID = -1;
  }
  delete Destinations;
  Destinations = nullptr;
}

void TAudioMixer::MixerWndProc(TMessage &Msg) {
  if (Msg.Msg == MM_MIXM_LINE_CHANGE) {
    if (OnLineChange) OnLineChange(this, static_cast<int>(Msg.WParam), static_cast<int>(Msg.LParam));
    Msg.Result = 0;
  } else if (Msg.Msg == MM_MIXM_CONTROL_CHANGE) {
    if (OnControlChange) OnControlChange(this, static_cast<int>(Msg.WParam), static_cast<int>(Msg.LParam));
    Msg.Result = 0;
  } else {
    Msg.Result = DefWindowProcA(NotifyWindow, Msg.Msg, Msg.WParam, Msg.LParam);
  }
}

bool TAudioMixer::GetVolume(int Dest, int Conn, int &LeftVol, int &RightVol, int &Mute, bool &VolDisabled,
                            bool &MuteDisabled) {
  if (!Destinations) return false;
  const Line line = FindLine(this, Dest, Conn);
  LeftVol = RightVol = Mute = -1;

  for (int i = 0; i < line.controls->Count() && (LeftVol == -1 || Mute == -1); ++i) {
    const MIXERCONTROL &c = *line.controls->Get(i);
    if ((!IsVolume(c) && !IsMute(c)) || Multiple(c)) continue;
    // A uniform control is read as one channel, so RightVol stays -1 for it, as it does for a line
    // with one channel.
    Details details(c, Uniform(c) ? 1 : line.info.cChannels, 0);
    if (!details.Read(this)) continue;
    if (IsVolume(c) && LeftVol == -1) {
      // A disabled control yields no value, so the search goes on to a later control of the same
      // type.
      VolDisabled = Disabled(c);
      if (!VolDisabled) {
        LeftVol = static_cast<int>(details.values[0]);
        if (details.request.cChannels > 1) RightVol = static_cast<int>(details.values[1]);
      }
    } else if (IsMute(c) && Mute == -1) {
      MuteDisabled = Disabled(c);
      if (!MuteDisabled) Mute = details.values[0] != 0 ? 1 : 0;
    }
  }

  // A source line that gave no mute value of its own is looked up in the destination's MIXER or
  // MUX control, where item Conn stands for it. The item's value is passed on unchanged.
  if (Mute == -1 && Conn != -1) {
    TMixerControls *own = line.destination->Controls;
    for (int i = 0; i < own->Count() && Mute == -1; ++i) {
      const MIXERCONTROL &c = *own->Get(i);
      if (!IsMixerOrMux(c)) continue;
      Details details = ItemRequest(c, line.destination->LineInfo);
      // A source past the control's items has no item to report.
      if (!HasItem(details, Conn) || !details.Read(this)) continue;
      Mute = static_cast<int>(details.values[static_cast<size_t>(Conn)]);
    }
  }

  if (LeftVol == -1) VolDisabled = true;
  if (Mute == -1) MuteDisabled = true;
  return true;
}

bool TAudioMixer::SetVolume(int Dest, int Conn, int LeftVol, int RightVol, int Mute) {
  if (!Destinations) return false;
  const Line line = FindLine(this, Dest, Conn);
  bool volDone = LeftVol == -1;
  bool muteDone = Mute == -1;

  for (int i = 0; i < line.controls->Count() && (!volDone || !muteDone); ++i) {
    const MIXERCONTROL &c = *line.controls->Get(i);
    if ((!IsVolume(c) && !IsMute(c)) || Multiple(c)) continue;
    Details details(c, Uniform(c) ? 1 : line.info.cChannels, 0);
    if (IsVolume(c) && !volDone) {
      details.values[0] = static_cast<DWORD>(LeftVol);
      // Without a right volume both channels get the left one: 40000 and -1 set 40000 on both.
      if (details.values.size() > 1) details.values[1] = static_cast<DWORD>(RightVol == -1 ? LeftVol : RightVol);
      volDone = true;
      details.Write(this);
    } else if (IsMute(c) && !muteDone) {
      details.values[0] = static_cast<DWORD>(Mute);
      muteDone = true;
      details.Write(this);
    }
  }

  if (muteDone || Conn == -1) return true;

  TMixerControls *own = line.destination->Controls;
  for (int i = 0; i < own->Count(); ++i) {
    const MIXERCONTROL &c = *own->Get(i);
    if (!IsMixerOrMux(c)) continue;
    Details details = ItemRequest(c, line.destination->LineInfo);
    // Read first, because the whole array is written back and the items not meant here must keep
    // their setting.
    if (HasItem(details, Conn) && details.Read(this)) {
      // A MUX selects among its items, so the others are cleared before item Conn is set. With
      // items 1, 0, 0 and Conn 2 set to 1, a MUX gets 0, 0, 1 and a MIXER 1, 0, 1.
      if (c.dwControlType == MIXERCONTROL_CONTROLTYPE_MUX)
        for (DWORD item = 0; item < details.request.cMultipleItems && item < details.values.size(); ++item)
          details.values[item] = 0;
      details.values[static_cast<size_t>(Conn)] = static_cast<DWORD>(Mute);
      details.Write(this);
    }
    break;  // only the first such control is used
  }
  return true;
}

// ---------------------------------------------------------------- TStuff

TStuff::TStuff(TComponent *AOwner) : TComponent(AOwner) {}

TStuff::~TStuff() { delete MeterTable; }

void TStuff::playsound(HWND ParentWnd) {
  MeterTable = TWinControl::CreateParented<TListView>(ParentWnd);
  // The constructor counts the devices and opens device 0, so this mixer sets the loop's limit,
  // and only the later ones need SetMixerID.
  Mixers[0] = new TAudioMixer(this);
  for (int i = 0; i < kMaxMixers && i < Mixers[0]->MixerCount; ++i) {
    if (i > 0) {
      Mixers[i] = new TAudioMixer(this);
      Mixers[i]->SetMixerID(i);
    }
    currentDevice_ = i;
    TMixerDestinations *tree = Mixers[i]->Destinations;
    if (!tree) continue;  // a device that did not open has no lines to list
    for (int d = 0; d < tree->Count(); ++d) {
      TMixerDestination *destination = tree->Get(d);
      for (int c = 0; c < destination->Controls->Count(); ++c) AddMeterItem(d, -1, c);
      for (int k = 0; k < destination->Connections->Count(); ++k) {
        TMixerConnection *connection = destination->Connections->Get(k);
        for (int c = 0; c < connection->Controls->Count(); ++c) AddMeterItem(d, k, c);
      }
    }
  }
  // Deleted only after the loop, whose condition reads the count from this mixer.
  if (Mixers[0]->MixerCount == 0) {
    delete Mixers[0];
    Mixers[0] = nullptr;
  }
  LastPoll = 0;
  PollMeters();
}

// A k of -1 means the destination's own controls. Sub-items 0 and 1 take the left and right
// levels, 2 to 5 the device, d, k and c, an order PollMeters relies on.
void TStuff::AddMeterItem(int d, int k, int c) {
  TMixerDestination *destination = Mixers[currentDevice_]->Destinations->Get(d);
  TMixerControls *controls = k == -1 ? destination->Controls : destination->Connections->Get(k)->Controls;
  const MIXERCONTROL &control = *controls->Get(c);
  // Only the class bits are compared, so each kind of meter passes, while a volume control, which
  // is a fader, is left out.
  if ((control.dwControlType & MIXERCONTROL_CT_CLASS_MASK) != MIXERCONTROL_CT_CLASS_METER) return;
  TListItem *row = MeterTable->Items()->Add();
  // The name may fill the field without a terminator, so its length is bounded by the field's
  // size.
  String name(control.szName, strnlen(control.szName, sizeof control.szName));
  row->SetCaption(Disabled(control) ? "Disabled : " + name : name);
  TStrings *sub = row->SubItems();
  sub->Add("");
  sub->Add("");
  sub->Add(IntToStr(currentDevice_));
  sub->Add(IntToStr(d));
  sub->Add(IntToStr(k));
  sub->Add(IntToStr(c));
}

namespace {
// The sign is dropped, since a peak meter swings both ways: -32768 and 32768 both give 16, and
// anything below 2000 gives 0. The 64-bit type keeps the absolute value of the lowest LONG from
// overflowing.
int Level(DWORD raw) {
  const int64_t level = std::llabs(static_cast<int64_t>(static_cast<LONG>(raw))) / 2000;
  return level > 0 ? static_cast<int>(level) : 0;
}
}  // namespace

void TStuff::PollMeters() {
  const DWORD now = GetTickCount();
  // The tick count wraps; compare as the 32-bit signed numbers they are.
  if (static_cast<int32_t>(static_cast<uint32_t>(LastPoll) + 10u) > static_cast<int32_t>(now)) return;
  LastPoll = static_cast<int>(now);
  if (!MeterTable) return;

  const int rows = MeterTable->Items()->Count();
  for (int r = 0; r < rows; ++r) {
    TListItem *row = MeterTable->Items()->Item(r);
    TStrings *sub = row->SubItems();
    const int m = StrToInt(sub->Strings(2)), d = StrToInt(sub->Strings(3)), k = StrToInt(sub->Strings(4)),
              c = StrToInt(sub->Strings(5));
    TAudioMixer *mixer = Mixers[static_cast<size_t>(m)];
    TMixerDestination *destination = mixer->Destinations->Get(d);
    const bool own = k == -1;
    TMixerConnection *connection = own ? nullptr : destination->Connections->Get(k);
    const MIXERLINE &line = own ? destination->LineInfo : connection->LineInfo;
    const MIXERCONTROL &control = *(own ? destination->Controls : connection->Controls)->Get(c);
    const DWORD channels = line.cChannels;

    Details details(control, channels, Multiple(control) ? control.cMultipleItems : 0);
    if (!details.Read(mixer)) continue;

    const int left = Level(details.values[0]);
    // The text and the channel value change only when the level differs from the one shown. The
    // rows share FLeftChannel, so with several meters the last one that changed sets it.
    if (IntToStr(left) != sub->Strings(0)) {
      sub->SetStrings(0, IntToStr(left));
      if (FActive) FLeftChannel = left;
    }
    if (channels > 1) {
      const int right = Level(details.values[1]);
      if (IntToStr(right) != sub->Strings(1)) {
        if (FActive) FRightChannel = right;
        sub->SetStrings(1, IntToStr(right));
      }
    }
  }
}

void TStuff::SetSetWallpaper(const String &Value) {
  FSetWallpaper = Value;
  // The call takes a writable pointer, so a copy is handed over. SPIF_UPDATEINIFILE also stores
  // the setting in the user profile.
  String path = Value;
  path.push_back('\0');
  SystemParametersInfoA(SPI_SETDESKWALLPAPER, 1, path.data(), SPIF_UPDATEINIFILE);
}
