// The mixer API over the machine's mixer devices: the software mixer of the wave
// output (device 0 by default) and devices described in machine.ini for tests.
#include "w9x/ini.h"
#include "w9x/machine.h"
#include "w9x/sound.h"
#include "win/mmsystem.h"
#include "win/profile.h"
#include "win/winuser.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

// Posting needs the window layer; a build without it simply posts nothing.
extern BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) __attribute__((weak));

namespace w9x {
namespace {

using Values = std::vector<int32_t>;  // [channel * items + item]

// Ties a control to the wave output. Controls read from machine.ini keep None, so they are plain
// stored values; Volume and Mute are pushed out by ApplySoftware, and Peak is read from the output
// on demand by LiveValue.
enum class Binding { None, Volume, Mute, Peak };
enum class Target { Master, Wave, Synth };

struct Control {
  // The record callers receive as it stands. Its fdwControl and cMultipleItems also decide how
  // values is laid out, so changing either after MakeControl would leave the array with the wrong
  // size.
  MIXERCONTROLA rec{};
  Values values;  // stored channels x max(1, items)
  std::vector<std::string> itemNames;
  // Makes reading or setting the control's details fail with MIXERR_INVALCONTROL. The control is
  // still listed by mixerGetLineControlsA.
  bool fail = false;
  Binding bind = Binding::None;
  Target target = Target::Master;
  // 1 for a uniform control, otherwise the channel count of the line. StoredValue and
  // mixerSetControlDetails use it to map the channels of a request onto the stored ones.
  int storedChannels = 1;
  int Items() const { return (rec.fdwControl & MIXERCONTROL_CONTROLF_MULTIPLE) ? int(rec.cMultipleItems) : 1; }
};

struct Line {
  MIXERLINEA rec{};
  // Fails line info and control listing with MIXERR_INVALLINE, and details requests for the line's
  // controls with MIXERR_INVALCONTROL.
  bool fail = false;
  // Fails only the listing of controls; line info and control details still work.
  bool controlsFail = false;
  std::vector<Control> controls;
};

struct Destination {
  Line line;
  std::vector<Line> sources;
};

struct Device {
  MIXERCAPSA caps{};
  std::vector<Destination> dests;
  bool software = false;
  std::filesystem::path stateFile;  // where the software mixer keeps its settings
};

// What an HMIXER points to. Holding the Device by shared_ptr keeps it alive when Refresh rebuilds
// the list, so an open handle goes on using the device it was opened on, under the number it had
// then.
struct Handle {
  std::shared_ptr<Device> dev;
  UINT id = 0;
  DWORD callbackType = CALLBACK_NULL;
  DWORD_PTR callback = 0;
  DWORD_PTR instance = 0;
};

// Guards the device list, the handles and all control values. Notify runs function callbacks while
// it is held; because the mutex is recursive, a callback can call mixer functions again on the
// same thread.
std::recursive_mutex g_mu;
std::vector<std::shared_ptr<Device>> g_devices;
std::string g_key;  // which machine settings g_devices came from
// Open handles, owned here from mixerOpen until mixerClose. A value from a caller is looked up in
// this set before it is dereferenced, so an unknown one is refused without touching memory.
std::set<Handle *> g_handles;

// Cuts the text to cap - 1 bytes and zeroes the rest, so the result is terminated; cap must be at
// least 1.
void CopyName(char *dst, size_t cap, std::string_view s) {
  std::memset(dst, 0, cap);
  std::memcpy(dst, s.data(), std::min(cap - 1, s.size()));
}

std::string Lower(std::string s) {
  for (auto &c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// ---- building lines and controls ----

Control MakeControl(DWORD type, std::string_view name, int lineChannels, DWORD flags = 0, DWORD items = 0) {
  Control c;
  c.rec.cbStruct = sizeof(MIXERCONTROLA);
  c.rec.dwControlType = type;
  c.rec.fdwControl = flags;
  c.rec.cMultipleItems = (flags & MIXERCONTROL_CONTROLF_MULTIPLE) ? items : 0;
  CopyName(c.rec.szShortName, sizeof c.rec.szShortName, name.substr(0, 15));
  CopyName(c.rec.szName, sizeof c.rec.szName, name);
  switch (type & MIXERCONTROL_CT_UNITS_MASK) {
    case MIXERCONTROL_CT_UNITS_SIGNED:
      c.rec.Bounds.lMinimum = -32768;
      c.rec.Bounds.lMaximum = 32767;
      break;
    case MIXERCONTROL_CT_UNITS_BOOLEAN:
      c.rec.Bounds.dwMinimum = 0;
      c.rec.Bounds.dwMaximum = 1;
      break;
    default:
      c.rec.Bounds.dwMinimum = 0;
      c.rec.Bounds.dwMaximum = 65535;
      c.rec.Metrics.cSteps = 65535;
  }
  if (type == MIXERCONTROL_CONTROLTYPE_VOLUME) c.rec.Metrics.cSteps = 65535;
  c.storedChannels = (flags & MIXERCONTROL_CONTROLF_UNIFORM) ? 1 : std::max(1, lineChannels);
  c.values.assign(size_t(c.storedChannels) * size_t(c.Items()), 0);
  return c;
}

// Assigns IDs, indexes and counts from the positions in the vectors, so it must run after all
// lines and controls are in place. Control IDs run through the whole device from 1, a
// destination's own controls before those of its sources. In the software mixer, Speakers gets 1
// to 3, Wave 4 to 6 and SW Synth 7 to 9.
void NumberDevice(Device &d) {
  DWORD nextControl = 1;
  for (size_t di = 0; di < d.dests.size(); ++di) {
    auto &dst = d.dests[di];
    dst.line.rec.dwDestination = DWORD(di);
    dst.line.rec.dwSource = 0;
    dst.line.rec.dwLineID = DWORD(di);
    dst.line.rec.cConnections = DWORD(dst.sources.size());
    dst.line.rec.cControls = DWORD(dst.line.controls.size());
    for (auto &c : dst.line.controls) c.rec.dwControlID = nextControl++;
    for (size_t si = 0; si < dst.sources.size(); ++si) {
      auto &src = dst.sources[si];
      src.rec.dwDestination = DWORD(di);
      src.rec.dwSource = DWORD(si);
      // The high word is the source index plus one, so that zero there can mean the destination
      // itself. Source 1 of destination 0 gets 0x20000; FindLine takes this apart again.
      src.rec.dwLineID = DWORD(((si + 1) << 16) | di);
      src.rec.fdwLine |= MIXERLINE_LINEF_SOURCE;
      src.rec.cConnections = 0;
      src.rec.cControls = DWORD(src.controls.size());
      for (auto &c : src.controls) c.rec.dwControlID = nextControl++;
    }
  }
  d.caps.cDestinations = DWORD(d.dests.size());
}

Line MakeLine(std::string_view name, DWORD componentType, int channels, DWORD targetType = 0) {
  Line l;
  l.rec.cbStruct = sizeof(MIXERLINEA);
  l.rec.fdwLine = MIXERLINE_LINEF_ACTIVE;
  l.rec.dwComponentType = componentType;
  l.rec.cChannels = DWORD(channels);
  CopyName(l.rec.szShortName, sizeof l.rec.szShortName, name.substr(0, 15));
  CopyName(l.rec.szName, sizeof l.rec.szName, name);
  l.rec.Target.dwType = targetType;
  CopyName(l.rec.Target.szPname, sizeof l.rec.Target.szPname, "Machine Wave Output");
  return l;
}

// ---- the software mixer ----

void AddSoftwareControls(Line &l, Target t) {
  auto vol = MakeControl(MIXERCONTROL_CONTROLTYPE_VOLUME, "Volume", 2);
  vol.bind = Binding::Volume;
  vol.target = t;
  // Full volume until saved settings say otherwise. Two entries are required, since ApplySoftware
  // reads values[0] and values[1] as left and right.
  vol.values = {65535, 65535};
  auto mute = MakeControl(MIXERCONTROL_CONTROLTYPE_MUTE, "Mute", 2, MIXERCONTROL_CONTROLF_UNIFORM);
  mute.bind = Binding::Mute;
  mute.target = t;
  auto peak = MakeControl(MIXERCONTROL_CONTROLTYPE_PEAKMETER, "Peak Meter", 2);
  peak.bind = Binding::Peak;
  peak.target = t;
  // Volume must stay first: SoftwareMixerWaveVolume takes controls[0] of the wave line as its
  // volume.
  l.controls = {vol, mute, peak};
}

const char *TargetKey(Target t) { return t == Target::Master ? "Speakers" : t == Target::Wave ? "Wave" : "Synth"; }

// Pushes volume and mute of all three lines to the wave output, whichever one changed. Call it
// only for the software mixer, as it relies on one destination with the wave source first and the
// synth source second.
void ApplySoftware(const Device &d) {
  for (auto *l : {&d.dests[0].line, &d.dests[0].sources[0], &d.dests[0].sources[1]}) {
    uint16_t vl = 0xFFFF, vr = 0xFFFF;
    bool mute = false;
    Target t = Target::Master;
    for (auto &c : l->controls) {
      t = c.target;
      // The stored value is read as unsigned before clamping, so 70000 becomes 65535, and so does
      // -1.
      auto clamp16 = [](int32_t v) { return uint16_t(std::clamp<int64_t>(uint32_t(v), 0, 0xFFFF)); };
      if (c.bind == Binding::Volume) {
        vl = clamp16(c.values[0]);
        vr = clamp16(c.values[1]);
      } else if (c.bind == Binding::Mute) {
        mute = c.values[0] != 0;
      }
    }
    if (t == Target::Master)
      WaveOut::SetMasterVolume(vl, vr, mute);
    else
      WaveOut::SetLineVolume(t == Target::Wave ? WaveOut::Line::Wave : WaveOut::Line::Synth, vl, vr, mute);
  }
}

// Overwrites the default values with those saved under keys such as "Wave.Volume". Each entry
// stands alone: "30000,70000" loads as 30000 and 65535, while "30000" changes only the left
// channel and text that is no number leaves its channel as it was.
void LoadSoftwareState(Device &d) {
  if (d.stateFile.empty()) return;
  for (auto *l : {&d.dests[0].line, &d.dests[0].sources[0], &d.dests[0].sources[1]}) {
    for (auto &c : l->controls) {
      // Meter readings come from the output and are not saved, so there is nothing to load.
      if (c.bind == Binding::Peak) continue;
      std::optional<std::string> v;
      try {
        v = ini::Read(d.stateFile, "Software Mixer",
                      std::string(TargetKey(c.target)) + (c.bind == Binding::Volume ? ".Volume" : ".Mute"));
      } catch (const std::exception &) {
        // An unreadable settings file leaves the defaults.
      }
      if (!v) continue;
      std::stringstream ss(*v);
      std::string part;
      for (size_t i = 0; i < c.values.size() && std::getline(ss, part, ','); ++i) {
        try {
          long long n = std::stoll(part);
          c.values[i] = c.bind == Binding::Mute ? (n != 0) : int32_t(std::clamp<long long>(n, 0, 65535));
        } catch (const std::exception &) {
        }
      }
    }
  }
}

// Writes one control as a comma-separated list that LoadSoftwareState can read back, for example
// "30000,65535" under "Wave.Volume". An empty stateFile, as when there is no machine, means
// nothing is kept.
void SaveSoftwareControl(const Device &d, const Control &c) {
  if (d.stateFile.empty() || c.bind == Binding::Peak || c.bind == Binding::None) return;
  std::string text;
  for (size_t i = 0; i < c.values.size(); ++i) text += (i ? "," : "") + std::to_string(uint32_t(c.values[i]));
  try {
    ini::Write(d.stateFile, "Software Mixer",
               std::string(TargetKey(c.target)) + (c.bind == Binding::Volume ? ".Volume" : ".Mute"), text);
  } catch (const std::exception &) {
    // The machine folder is read-only: the setting holds for this run only.
  }
}

std::shared_ptr<Device> MakeSoftwareMixer(const std::filesystem::path &stateFile) {
  auto d = std::make_shared<Device>();
  d->software = true;
  d->stateFile = stateFile;
  d->caps.wMid = 1;
  d->caps.wPid = 1;
  d->caps.vDriverVersion = 0x0400;
  CopyName(d->caps.szPname, sizeof d->caps.szPname, "Machine Software Mixer");
  Destination dst;
  dst.line = MakeLine("Speakers", MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, 2);
  AddSoftwareControls(dst.line, Target::Master);
  Line wave = MakeLine("Wave", MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 2, MIXERLINE_TARGETTYPE_WAVEOUT);
  wave.rec.fdwLine = 0;  // active while something plays
  AddSoftwareControls(wave, Target::Wave);
  Line synth = MakeLine("SW Synth", MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER, 2, MIXERLINE_TARGETTYPE_MIDIOUT);
  synth.rec.fdwLine = 0;
  AddSoftwareControls(synth, Target::Synth);
  // The order is fixed: ApplySoftware, SoftwareMixerWaveVolume and WaveLineActivity reach wave as
  // sources[0] and synth as sources[1].
  dst.sources = {wave, synth};
  d->dests.push_back(dst);
  NumberDevice(*d);
  // Loading comes before applying, so the output receives the saved levels straight away instead
  // of full volume first.
  LoadSoftwareState(*d);
  ApplySoftware(*d);
  return d;
}

// ---- devices described in machine.ini ----

using Settings = std::function<std::optional<std::string>(const std::string &, const std::string &)>;

// Parses with base 0, so "0x10" is 16 and "010" is 8. Missing or unparsable text gives def, while
// a number outside the range is moved to the nearer end: "20" for Channels, limited to 1..8, gives
// 8.
int ToInt(const std::optional<std::string> &v, int def, int lo, int hi) {
  if (!v) return def;
  try {
    return int(std::clamp<long long>(std::stoll(*v, nullptr, 0), lo, hi));
  } catch (const std::exception &) {
    return def;
  }
}

// Missing text and words other than these four count as false, in any letter case; "2" is false
// too.
bool ToBool(const std::optional<std::string> &v) {
  if (!v) return false;
  std::string s = Lower(*v);
  return s == "1" || s == "yes" || s == "true" || s == "on";
}

// Destination and source types are counted from separate bases, which is why "speakers" and
// "synthesizer" can share offset 4. A name is not checked against the kind of line: "speakers" on
// a source gives the synthesizer type. Other text is read as a full type number, falling back to
// the base.
DWORD LineType(const std::optional<std::string> &v, bool source) {
  static const std::map<std::string, DWORD> names = {
      {"undefined", 0},       {"digital", 1},     {"line", 2},          {"monitor", 3},     {"speakers", 4},
      {"headphones", 5},      {"telephone", 6},   {"wavein", 7},        {"voicein", 8},     {"microphone", 3},
      {"synthesizer", 4},     {"compactdisc", 5}, {"pcspeaker", 7},     {"waveout", 8},     {"auxiliary", 9},
      {"analog", 10}};
  DWORD base = source ? MIXERLINE_COMPONENTTYPE_SRC_FIRST : MIXERLINE_COMPONENTTYPE_DST_FIRST;
  if (!v) return source ? MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED : MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
  auto it = names.find(Lower(*v));
  if (it != names.end()) return base + it->second;
  return DWORD(ToInt(v, int(base), 0, 0x7FFFFFFF));
}

DWORD ControlType(const std::optional<std::string> &v) {
  static const std::map<std::string, DWORD> names = {
      {"volume", MIXERCONTROL_CONTROLTYPE_VOLUME},
      {"mute", MIXERCONTROL_CONTROLTYPE_MUTE},
      {"peakmeter", MIXERCONTROL_CONTROLTYPE_PEAKMETER},
      {"signedmeter", MIXERCONTROL_CONTROLTYPE_SIGNEDMETER},
      {"unsignedmeter", MIXERCONTROL_CONTROLTYPE_UNSIGNEDMETER},
      {"booleanmeter", MIXERCONTROL_CONTROLTYPE_BOOLEANMETER},
      {"mixer", MIXERCONTROL_CONTROLTYPE_MIXER},
      {"mux", MIXERCONTROL_CONTROLTYPE_MUX},
      {"singleselect", MIXERCONTROL_CONTROLTYPE_SINGLESELECT},
      {"multipleselect", MIXERCONTROL_CONTROLTYPE_MULTIPLESELECT},
      {"onoff", MIXERCONTROL_CONTROLTYPE_ONOFF},
      {"boolean", MIXERCONTROL_CONTROLTYPE_BOOLEAN},
      {"loudness", MIXERCONTROL_CONTROLTYPE_LOUDNESS},
      {"bass", MIXERCONTROL_CONTROLTYPE_BASS},
      {"treble", MIXERCONTROL_CONTROLTYPE_TREBLE},
      {"fader", MIXERCONTROL_CONTROLTYPE_FADER},
      {"pan", MIXERCONTROL_CONTROLTYPE_PAN},
      {"slider", MIXERCONTROL_CONTROLTYPE_SLIDER},
  };
  if (!v) return MIXERCONTROL_CONTROLTYPE_VOLUME;
  auto it = names.find(Lower(*v));
  if (it != names.end()) return it->second;
  // Text that is not a listed name may be a raw type number, which allows types missing from the
  // table; anything unparsable becomes the custom type.
  return DWORD(ToInt(v, int(MIXERCONTROL_CONTROLTYPE_CUSTOM), INT32_MIN, INT32_MAX));
}

// Trims blanks and tabs around each entry but keeps empty ones, so later entries hold their
// positions: "a, ,b" gives "a", "" and "b". An empty string gives an empty list.
std::vector<std::string> SplitList(const std::string &s) {
  std::vector<std::string> out;
  std::stringstream ss(s);
  std::string part;
  while (std::getline(ss, part, ',')) {
    size_t a = part.find_first_not_of(" \t"), b = part.find_last_not_of(" \t");
    out.push_back(a == std::string::npos ? std::string() : part.substr(a, b - a + 1));
  }
  return out;
}

constexpr int kMaxDescribed = 64;   // devices, lines and controls per level
constexpr int kMaxItems = 256;

// Reads one line and its controls from section sec. Controls have their own sections, numbered
// from 0 below it, so the third control of the second source is at "Mixer.0.D0.S1.C2". IDs and
// counts stay unset until NumberDevice runs on the finished device.
Line ReadLine(const Settings &get, const std::string &sec, bool source) {
  int channels = ToInt(get(sec, "Channels"), 2, 1, 8);
  std::string name = get(sec, "Name").value_or(sec);
  Line l = MakeLine(name, LineType(get(sec, "Type"), source), channels, DWORD(ToInt(get(sec, "Target"), 0, 0, 4)));
  if (auto s = get(sec, "ShortName")) CopyName(l.rec.szShortName, sizeof l.rec.szShortName, *s);
  if (ToBool(get(sec, "Disconnected"))) l.rec.fdwLine = (l.rec.fdwLine & ~DWORD(MIXERLINE_LINEF_ACTIVE)) | MIXERLINE_LINEF_DISCONNECTED;
  l.fail = ToBool(get(sec, "Fail"));
  l.controlsFail = ToBool(get(sec, "ControlsFail"));
  int n = ToInt(get(sec, "Controls"), 0, 0, kMaxDescribed);
  for (int i = 0; i < n; ++i) {
    std::string cs = sec + ".C" + std::to_string(i);
    std::string flagsText = Lower(get(cs, "Flags").value_or(""));
    DWORD flags = 0;
    // Flags are found by substring, so the separator between them does not matter.
    if (flagsText.find("uniform") != std::string::npos) flags |= MIXERCONTROL_CONTROLF_UNIFORM;
    if (flagsText.find("multiple") != std::string::npos) flags |= MIXERCONTROL_CONTROLF_MULTIPLE;
    if (flagsText.find("disabled") != std::string::npos) flags |= MIXERCONTROL_CONTROLF_DISABLED;
    DWORD items = DWORD(ToInt(get(cs, "Items"), 0, 0, kMaxItems));
    Control c = MakeControl(ControlType(get(cs, "Type")), get(cs, "Name").value_or(cs), channels, flags, items);
    if (auto s = get(cs, "ShortName")) CopyName(c.rec.szShortName, sizeof c.rec.szShortName, *s);
    // Min and Max replace only the bound that is given; the other keeps the default for the
    // control's type.
    if (auto v = get(cs, "Min")) c.rec.Bounds.lMinimum = ToInt(v, 0, INT32_MIN, INT32_MAX);
    if (auto v = get(cs, "Max")) c.rec.Bounds.lMaximum = ToInt(v, 0, INT32_MIN, INT32_MAX);
    if (auto v = get(cs, "Values")) {
      auto parts = SplitList(*v);
      // Values follow the storage order, all items of channel 0 first. For a stereo control with
      // two items, "1,2,3,4" gives 1 and 2 to the left and 3 and 4 to the right. Surplus entries
      // are ignored and missing ones stay 0.
      for (size_t k = 0; k < parts.size() && k < c.values.size(); ++k)
        c.values[k] = ToInt(parts[k], 0, INT32_MIN, INT32_MAX);
    }
    if (auto v = get(cs, "ItemNames")) c.itemNames = SplitList(*v);
    c.fail = ToBool(get(cs, "Fail"));
    l.controls.push_back(std::move(c));
  }
  return l;
}

// Builds a device from "Mixer.<index>". Its software flag stays false, so setting its controls
// changes stored values and sends notifications without reaching the wave output or the settings
// file. With the software mixer present, "Mixer.0" is device 1.
std::shared_ptr<Device> ReadDevice(const Settings &get, int index) {
  std::string sec = "Mixer." + std::to_string(index);
  auto d = std::make_shared<Device>();
  CopyName(d->caps.szPname, sizeof d->caps.szPname, get(sec, "Name").value_or("Mixer " + std::to_string(index)));
  d->caps.wMid = 1;
  d->caps.wPid = WORD(100 + index);
  d->caps.vDriverVersion = 0x0100;
  int nd = ToInt(get(sec, "Destinations"), 0, 0, kMaxDescribed);
  for (int i = 0; i < nd; ++i) {
    std::string ds = sec + ".D" + std::to_string(i);
    Destination dst;
    dst.line = ReadLine(get, ds, false);
    int ns = ToInt(get(ds, "Sources"), 0, 0, kMaxDescribed);
    for (int s = 0; s < ns; ++s) dst.sources.push_back(ReadLine(get, ds + ".S" + std::to_string(s), true));
    d->dests.push_back(std::move(dst));
  }
  NumberDevice(*d);
  return d;
}

// Brings the device list up to date with the process's machine. Under g_mu.
void Refresh() {
  std::filesystem::path root, settings;
  std::string key;
  try {
    Machine &m = Machine::Current();
    root = m.Root();
    settings = m.SettingsFile();
    std::error_code ec;
    auto t = std::filesystem::last_write_time(settings, ec);
    // The key joins the root path and the write time of the settings file, so switching machines
    // or saving the file leads to a rebuild. If the time can't be read, 0 stands in for it.
    key = root.string() + "|" + std::to_string(ec ? 0 : t.time_since_epoch().count());
  } catch (const std::exception &) {
    key = "|no machine";
  }
  // An empty list is rebuilt on each call, even when the key has not changed.
  if (key == g_key && !g_devices.empty()) return;
  g_key = key;
  // Handles opened earlier keep their old Device objects. The new ones start from the settings
  // again, so values set on a described device are not carried over.
  g_devices.clear();
  Settings get = [&](const std::string &sec, const std::string &k) -> std::optional<std::string> {
    if (settings.empty()) return std::nullopt;
    try {
      return Machine::Current().Setting(sec, k);
    } catch (const std::exception &) {
      return std::nullopt;
    }
  };
  // The software mixer is there unless the setting exists and is not true, which also covers
  // running without a machine.
  bool software = !get("Mixer", "Software") || ToBool(get("Mixer", "Software"));
  if (software) g_devices.push_back(MakeSoftwareMixer(root.empty() ? std::filesystem::path() : root / "mixer.ini"));
  int n = ToInt(get("Mixer", "Devices"), 0, 0, kMaxDescribed);
  for (int i = 0; i < n; ++i) g_devices.push_back(ReadDevice(get, i));
}

// ---- lookups ----

std::shared_ptr<Device> DeviceOf(HMIXEROBJ obj, DWORD flags, UINT *idOut = nullptr) {
  auto value = reinterpret_cast<uintptr_t>(obj);
  DWORD kind = flags & 0xF0000000;
  if (kind == MIXER_OBJECTF_HMIXER || kind == MIXER_OBJECTF_HANDLE) {
    auto *h = reinterpret_cast<Handle *>(obj);
    if (!g_handles.count(h)) return nullptr;
    if (idOut) *idOut = h->id;
    return h->dev;
  }
  if (kind == MIXER_OBJECTF_MIXER || kind == MIXER_OBJECTF_WAVEOUT) {
    // As on Windows, an open handle passes for a device here too. Handles are heap
    // addresses, never as small as a device number; asking them first spares the meter
    // poll a look at machine.ini.
    auto *h = reinterpret_cast<Handle *>(obj);
    if (kind == MIXER_OBJECTF_MIXER && g_handles.count(h)) {
      if (idOut) *idOut = h->id;
      return h->dev;
    }
    Refresh();
    // The wave mapper counts as wave output 0, so both lead to mixer device 0. Other wave output
    // numbers are taken as mixer numbers unchanged.
    if (kind == MIXER_OBJECTF_WAVEOUT) value = value == 0 || value == UINT(WAVE_MAPPER) ? 0 : value;
    if (value < g_devices.size()) {
      if (idOut) *idOut = UINT(value);
      return g_devices[value];
    }
  }
  return nullptr;
}

// Picks the error by how the caller named the object: a failed handle lookup and a failed number
// lookup have different codes.
MMRESULT BadObject(HMIXEROBJ obj, DWORD flags) {
  return (flags & MIXER_OBJECTF_HANDLE) ? MMSYSERR_INVALHANDLE : MMSYSERR_BADDEVICEID;
}

// Reverses the numbering of NumberDevice: 0x20000 splits into destination 0 and source word 2,
// which is sources[1]. The destination is handed out for source lines too, and
// mixerGetControlDetailsA relies on that to name list items.
Line *FindLine(Device &d, DWORD lineId, Destination **dstOut = nullptr) {
  DWORD di = lineId & 0xFFFF, si = lineId >> 16;
  if (di >= d.dests.size()) return nullptr;
  auto &dst = d.dests[di];
  if (dstOut) *dstOut = &dst;
  if (si == 0) return &dst.line;
  if (si - 1 >= dst.sources.size()) return nullptr;
  return &dst.sources[si - 1];
}

// Control IDs are unique within a device, so no line is needed to search. Numbering starts at 1,
// so ID 0 finds nothing.
Control *FindControl(Device &d, DWORD id, Line **lineOut) {
  for (auto &dst : d.dests) {
    for (Line *l = &dst.line;; ) {
      for (auto &c : l->controls)
        if (c.rec.dwControlID == id) {
          *lineOut = l;
          return &c;
        }
      break;
    }
    for (auto &src : dst.sources)
      for (auto &c : src.controls)
        if (c.rec.dwControlID == id) {
          *lineOut = &src;
          return &c;
        }
  }
  return nullptr;
}

// Copies the whole record but puts back the caller's own cbStruct.
void FillLine(MIXERLINEA *out, const Line &l) {
  DWORD cb = out->cbStruct;
  *out = l.rec;
  out->cbStruct = cb;
}

// Tells all handles open on this device, including the one that made the change. Window messages
// are posted and arrive later, whereas function callbacks run here on the calling thread with g_mu
// held. Callers store the new state first, so a callback that reads it back sees the change.
void Notify(const std::shared_ptr<Device> &dev, UINT msg, DWORD id) {
  for (Handle *h : g_handles) {
    if (h->dev != dev) continue;
    auto hmx = reinterpret_cast<WPARAM>(h);
    if (h->callbackType == CALLBACK_WINDOW && h->callback && PostMessageA)
      PostMessageA(reinterpret_cast<HWND>(h->callback), msg, hmx, LPARAM(id));
    else if (h->callbackType == CALLBACK_FUNCTION && h->callback)
      reinterpret_cast<void (*)(HMIXER, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR)>(h->callback)(
          reinterpret_cast<HMIXER>(h), msg, h->instance, id, 0);
  }
}

}  // namespace

namespace detail {
// Reads or sets the volume of the wave line through left and right, sharing the value that the
// mixer API shows. Without a software mixer, reading reports full volume and setting does nothing.
void SoftwareMixerWaveVolume(uint16_t *left, uint16_t *right, bool set) {
  std::lock_guard lock(g_mu);
  Refresh();
  std::shared_ptr<Device> soft;
  for (auto &d : g_devices)
    if (d->software) soft = d;
  if (!soft) {
    if (!set) *left = *right = 0xFFFF;
    return;
  }
  Control &vol = soft->dests[0].sources[0].controls[0];
  if (!set) {
    *left = uint16_t(std::clamp<int64_t>(uint32_t(vol.values[0]), 0, 0xFFFF));
    *right = uint16_t(std::clamp<int64_t>(uint32_t(vol.values[1]), 0, 0xFFFF));
    return;
  }
  // Setting the same volume again must neither rewrite the settings file nor send a notification.
  if (uint32_t(vol.values[0]) == *left && uint32_t(vol.values[1]) == *right) return;
  vol.values = {*left, *right};
  ApplySoftware(*soft);
  SaveSoftwareControl(*soft, vol);
  Notify(soft, MM_MIXM_CONTROL_CHANGE, vol.rec.dwControlID);
}

// Marks the wave or synth line active or inactive. Only a real change of the flag sends
// MM_MIXM_LINE_CHANGE, so repeated calls with the same state stay silent.
void WaveLineActivity(WaveOut::Line line, bool active) {
  std::lock_guard lock(g_mu);
  Refresh();
  for (auto &d : g_devices) {
    if (!d->software) continue;
    Line &l = d->dests[0].sources[line == WaveOut::Line::Wave ? 0 : 1];
    DWORD flags = (l.rec.fdwLine & ~DWORD(MIXERLINE_LINEF_ACTIVE)) | (active ? MIXERLINE_LINEF_ACTIVE : 0);
    if (flags == l.rec.fdwLine) continue;
    l.rec.fdwLine = flags;
    Notify(d, MM_MIXM_LINE_CHANGE, l.rec.dwLineID);
  }
}
}  // namespace detail
}  // namespace w9x

using namespace w9x;

UINT mixerGetNumDevs() {
  std::lock_guard lock(g_mu);
  Refresh();
  return UINT(g_devices.size());
}

MMRESULT mixerOpen(LPHMIXER phmx, UINT uMxId, DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen) {
  std::lock_guard lock(g_mu);
  DWORD cbType = fdwOpen & CALLBACK_TYPEMASK;
  // Mixers notify a window or a function; threads and events are not offered, and a
  // function callback needs the function.
  if (cbType == CALLBACK_THREAD || cbType == CALLBACK_EVENT || (cbType == CALLBACK_FUNCTION && !dwCallback))
    return MMSYSERR_NOTSUPPORTED;
  // The callback type is checked before the device is looked up, and the device before phmx, which
  // decides the error when several arguments are wrong. On any failure *phmx is left untouched.
  if (cbType != CALLBACK_NULL && cbType != CALLBACK_WINDOW && cbType != CALLBACK_FUNCTION) return MMSYSERR_INVALFLAG;
  UINT id = 0;
  auto dev = DeviceOf(reinterpret_cast<HMIXEROBJ>(uintptr_t(uMxId)), fdwOpen & 0xF0000000, &id);
  if (!dev) return BadObject(nullptr, fdwOpen & 0xF0000000);
  if (!phmx) return MMSYSERR_INVALPARAM;
  auto *h = new Handle{dev, id, cbType, dwCallback, dwInstance};
  g_handles.insert(h);
  *phmx = reinterpret_cast<HMIXER>(h);
  return MMSYSERR_NOERROR;
}

MMRESULT mixerClose(HMIXER hmx) {
  std::lock_guard lock(g_mu);
  auto *h = reinterpret_cast<Handle *>(hmx);
  // Erasing from the set doubles as the validity test: only a pointer that was in it gets deleted.
  if (!g_handles.erase(h)) return MMSYSERR_INVALHANDLE;
  delete h;
  return MMSYSERR_NOERROR;
}

MMRESULT mixerGetDevCapsA(UINT_PTR uMxId, LPMIXERCAPSA pmxcaps, UINT cbmxcaps) {
  std::lock_guard lock(g_mu);
  if (!pmxcaps) return MMSYSERR_INVALPARAM;
  auto dev = DeviceOf(reinterpret_cast<HMIXEROBJ>(uMxId), MIXER_OBJECTF_MIXER);
  if (!dev) return MMSYSERR_BADDEVICEID;
  // A smaller buffer gets just the start of the record, and a larger one is left unchanged past
  // its end.
  std::memcpy(pmxcaps, &dev->caps, std::min<size_t>(cbmxcaps, sizeof(MIXERCAPSA)));
  return MMSYSERR_NOERROR;
}

MMRESULT mixerGetID(HMIXEROBJ hmxobj, UINT *puMxId, DWORD fdwId) {
  std::lock_guard lock(g_mu);
  if (!puMxId) return MMSYSERR_INVALPARAM;
  UINT id = 0;
  if (!DeviceOf(hmxobj, fdwId, &id)) return BadObject(hmxobj, fdwId);
  *puMxId = id;
  return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineInfoA(HMIXEROBJ hmxobj, LPMIXERLINEA pmxl, DWORD fdwInfo) {
  std::lock_guard lock(g_mu);
  if (!pmxl || pmxl->cbStruct < sizeof(MIXERLINEA)) return MMSYSERR_INVALPARAM;
  // Only the object kind in the top four bits and the query type are allowed; any other bit is
  // refused before the device lookup.
  if (fdwInfo & ~DWORD(0xF0000000 | MIXER_GETLINEINFOF_QUERYMASK)) return MMSYSERR_INVALFLAG;
  auto dev = DeviceOf(hmxobj, fdwInfo);
  if (!dev) return BadObject(hmxobj, fdwInfo);
  const Line *found = nullptr;
  switch (fdwInfo & MIXER_GETLINEINFOF_QUERYMASK) {
    case MIXER_GETLINEINFOF_DESTINATION:
      if (pmxl->dwDestination >= dev->dests.size()) return MMSYSERR_INVALPARAM;
      found = &dev->dests[pmxl->dwDestination].line;
      break;
    case MIXER_GETLINEINFOF_SOURCE: {
      if (pmxl->dwDestination >= dev->dests.size()) return MMSYSERR_INVALPARAM;
      auto &dst = dev->dests[pmxl->dwDestination];
      if (pmxl->dwSource >= dst.sources.size()) return MMSYSERR_INVALPARAM;
      found = &dst.sources[pmxl->dwSource];
      break;
    }
    case MIXER_GETLINEINFOF_LINEID:
      found = FindLine(*dev, pmxl->dwLineID);
      if (!found) return MIXERR_INVALLINE;
      break;
    case MIXER_GETLINEINFOF_COMPONENTTYPE:
    case MIXER_GETLINEINFOF_TARGETTYPE: {
      bool byType = (fdwInfo & MIXER_GETLINEINFOF_QUERYMASK) == MIXER_GETLINEINFOF_COMPONENTTYPE;
      auto match = [&](const Line &l) {
        return byType ? l.rec.dwComponentType == pmxl->dwComponentType
                      : l.rec.Target.dwType == pmxl->Target.dwType && l.rec.Target.dwType != 0;
      };
      // The first match wins, trying each destination before its own sources. Asking the software
      // mixer for the wave output component type passes over Speakers and returns Wave. A target
      // type of 0 matches no line, since it means the line has no target.
      for (auto &dst : dev->dests) {
        if (!found && match(dst.line)) found = &dst.line;
        for (auto &s : dst.sources)
          if (!found && match(s)) found = &s;
      }
      if (!found) return MIXERR_INVALLINE;
      break;
    }
    default:
      return MMSYSERR_INVALFLAG;
  }
  if (found->fail) return MIXERR_INVALLINE;
  FillLine(pmxl, *found);
  return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineControlsA(HMIXEROBJ hmxobj, LPMIXERLINECONTROLSA pmxlc, DWORD fdwControls) {
  std::lock_guard lock(g_mu);
  if (!pmxlc || pmxlc->cbStruct < sizeof(MIXERLINECONTROLSA)) return MMSYSERR_INVALPARAM;
  if (pmxlc->cbmxctrl < sizeof(MIXERCONTROLA) || !pmxlc->pamxctrl) return MMSYSERR_INVALPARAM;
  auto dev = DeviceOf(hmxobj, fdwControls);
  if (!dev) return BadObject(hmxobj, fdwControls);
  auto *out = reinterpret_cast<uint8_t *>(pmxlc->pamxctrl.get());
  // Records are spaced by the caller's cbmxctrl, which may be larger than the record itself, so
  // indexing as a plain MIXERCONTROLA array would miss the slots.
  auto put = [&](size_t i, const Control &c) {
    auto *rec = reinterpret_cast<MIXERCONTROLA *>(out + i * pmxlc->cbmxctrl);
    *rec = c.rec;
  };
  switch (fdwControls & MIXER_GETLINECONTROLSF_QUERYMASK) {
    case MIXER_GETLINECONTROLSF_ALL: {
      Line *l = FindLine(*dev, pmxlc->dwLineID);
      if (!l || l->fail || l->controlsFail) return MIXERR_INVALLINE;
      // The count must match exactly: the Wave line needs cControls to be 3. A line without
      // controls fails here, whatever count is given.
      if (pmxlc->cControls == 0 || pmxlc->cControls != l->controls.size()) return MMSYSERR_INVALPARAM;
      for (size_t i = 0; i < l->controls.size(); ++i) put(i, l->controls[i]);
      return MMSYSERR_NOERROR;
    }
    case MIXER_GETLINECONTROLSF_ONEBYID: {
      Line *l = nullptr;
      Control *c = FindControl(*dev, pmxlc->dwControlID, &l);
      if (!c) return MIXERR_INVALCONTROL;
      if (l->fail || l->controlsFail) return MIXERR_INVALLINE;
      // A lookup by ID needs no line from the caller, so the one that owns the control is reported
      // back.
      pmxlc->dwLineID = l->rec.dwLineID;
      put(0, *c);
      return MMSYSERR_NOERROR;
    }
    case MIXER_GETLINECONTROLSF_ONEBYTYPE: {
      Line *l = FindLine(*dev, pmxlc->dwLineID);
      if (!l || l->fail || l->controlsFail) return MIXERR_INVALLINE;
      for (auto &c : l->controls)
        if (c.rec.dwControlType == pmxlc->dwControlType) {
          put(0, c);
          return MMSYSERR_NOERROR;
        }
      return MIXERR_INVALCONTROL;
    }
    default:
      return MMSYSERR_INVALFLAG;
  }
}

namespace {

// Checks a details request against the control; on success gives channels and items.
MMRESULT CheckDetails(const MIXERCONTROLDETAILS *d, const Control &c, const Line &l, DWORD cbNeeded, int &channels,
                      int &items) {
  // A request may ask for fewer channels than the line has, but not zero or more. cMultipleItems
  // must equal the item count for a MULTIPLE control and be 0 for others. cbDetails may exceed
  // cbNeeded, as callers use it as the spacing between entries.
  if (d->cChannels == 0 || d->cChannels > std::max<DWORD>(1, l.rec.cChannels)) return MMSYSERR_INVALPARAM;
  bool multiple = c.rec.fdwControl & MIXERCONTROL_CONTROLF_MULTIPLE;
  if (multiple ? d->cMultipleItems != c.rec.cMultipleItems : d->cMultipleItems != 0) return MMSYSERR_INVALPARAM;
  if (d->cbDetails < cbNeeded || !d->paDetails) return MMSYSERR_INVALPARAM;
  channels = int(d->cChannels);
  items = c.Items();
  return MMSYSERR_NOERROR;
}

// Channels past the stored ones read the last stored one, so a uniform mute asked for two channels
// returns the same value twice.
int32_t StoredValue(const Control &c, int ch, int item) {
  int sc = std::min(ch, c.storedChannels - 1);
  return c.values[size_t(sc) * size_t(c.Items()) + size_t(item)];
}

// Peak meters are read from the output at each call; other controls return their stored value.
// Asked for one channel, a meter gives the louder side: 1200 left and 3400 right give 3400.
int32_t LiveValue(const Control &c, int ch, int channels) {
  if (c.bind != Binding::Peak) return StoredValue(c, ch, 0);
  WaveOut::Peaks p = c.target == Target::Master ? WaveOut::CurrentPeaks()
                     : WaveOut::CurrentPeaks(c.target == Target::Wave ? WaveOut::Line::Wave : WaveOut::Line::Synth);
  if (channels == 1) return std::max(p.left, p.right);
  return ch == 0 ? p.left : p.right;
}

}  // namespace

MMRESULT mixerGetControlDetailsA(HMIXEROBJ hmxobj, LPMIXERCONTROLDETAILS pmxcd, DWORD fdwDetails) {
  std::lock_guard lock(g_mu);
  if (!pmxcd || pmxcd->cbStruct < sizeof(MIXERCONTROLDETAILS)) return MMSYSERR_INVALPARAM;
  auto dev = DeviceOf(hmxobj, fdwDetails);
  if (!dev) return BadObject(hmxobj, fdwDetails);
  Line *l = nullptr;
  Control *c = FindControl(*dev, pmxcd->dwControlID, &l);
  if (!c || c->fail || l->fail) return MIXERR_INVALCONTROL;
  int channels = 0, items = 0;
  auto *out = reinterpret_cast<uint8_t *>(pmxcd->paDetails.get());
  switch (fdwDetails & MIXER_GETCONTROLDETAILSF_QUERYMASK) {
    case MIXER_GETCONTROLDETAILSF_VALUE: {
      if (MMRESULT r = CheckDetails(pmxcd, *c, *l, 4, channels, items)) return r;
      for (int ch = 0; ch < channels; ++ch)
        for (int it = 0; it < items; ++it) {
          int32_t v = items == 1 && !(c->rec.fdwControl & MIXERCONTROL_CONTROLF_MULTIPLE) ? LiveValue(*c, ch, channels)
                                                                                            : StoredValue(*c, ch, it);
          // Entries go channel by channel, cbDetails bytes apart. With 3 items and cbDetails 4,
          // channel 1, item 2 lands at (1 * 3 + 2) * 4 = 20. Copying bytes also works when the
          // spacing leaves entries unaligned.
          std::memcpy(out + (size_t(ch) * items + it) * pmxcd->cbDetails, &v, 4);
        }
      return MMSYSERR_NOERROR;
    }
    case MIXER_GETCONTROLDETAILSF_LISTTEXT: {
      if (!(c->rec.fdwControl & MIXERCONTROL_CONTROLF_MULTIPLE)) return MMSYSERR_INVALPARAM;
      if (MMRESULT r = CheckDetails(pmxcd, *c, *l, sizeof(MIXERCONTROLDETAILS_LISTTEXTA), channels, items)) return r;
      // One text per item (and channel); an item names the source line it stands for.
      Destination *dst = nullptr;
      // Called only for the destination it hands out, whose sources supply names and parameters
      // for the items.
      FindLine(*dev, l->rec.dwLineID, &dst);
      for (int ch = 0; ch < channels; ++ch)
        for (int it = 0; it < items; ++it) {
          MIXERCONTROLDETAILS_LISTTEXTA t{};
          // A name from ItemNames comes first, then the source at the same position, then "Item
          // n". The parameters below come from that source even when the name does not.
          std::string name = size_t(it) < c->itemNames.size() ? c->itemNames[size_t(it)]
                             : dst && size_t(it) < dst->sources.size()
                                 ? std::string(dst->sources[size_t(it)].rec.szName)
                                 : "Item " + std::to_string(it);
          if (dst && size_t(it) < dst->sources.size()) {
            t.dwParam1 = dst->sources[size_t(it)].rec.dwLineID;
            t.dwParam2 = dst->sources[size_t(it)].rec.dwComponentType;
          }
          CopyName(t.szName, sizeof t.szName, name);
          std::memcpy(out + (size_t(ch) * items + it) * pmxcd->cbDetails, &t, sizeof t);
        }
      return MMSYSERR_NOERROR;
    }
    default:
      return MMSYSERR_INVALFLAG;
  }
}

MMRESULT mixerSetControlDetails(HMIXEROBJ hmxobj, LPMIXERCONTROLDETAILS pmxcd, DWORD fdwDetails) {
  std::lock_guard lock(g_mu);
  if (!pmxcd || pmxcd->cbStruct < sizeof(MIXERCONTROLDETAILS)) return MMSYSERR_INVALPARAM;
  auto dev = DeviceOf(hmxobj, fdwDetails);
  if (!dev) return BadObject(hmxobj, fdwDetails);
  if ((fdwDetails & MIXER_SETCONTROLDETAILSF_QUERYMASK) != MIXER_SETCONTROLDETAILSF_VALUE) return MMSYSERR_NOTSUPPORTED;
  Line *l = nullptr;
  Control *c = FindControl(*dev, pmxcd->dwControlID, &l);
  if (!c || c->fail || l->fail) return MIXERR_INVALCONTROL;
  if (c->bind == Binding::Peak) return MMSYSERR_NOTSUPPORTED;  // the output sets these
  int channels = 0, items = 0;
  if (MMRESULT r = CheckDetails(pmxcd, *c, *l, 4, channels, items)) return r;
  const auto *in = reinterpret_cast<const uint8_t *>(pmxcd->paDetails.get());
  // Changes are made on a copy, so the comparison below can tell whether anything differs before
  // the output, the settings file and other handles are involved.
  Values next = c->values;
  bool isBool = (c->rec.dwControlType & MIXERCONTROL_CT_UNITS_MASK) == MIXERCONTROL_CT_UNITS_BOOLEAN;
  for (int sc = 0; sc < c->storedChannels; ++sc)
    for (int it = 0; it < items; ++it) {
      // One channel given sets every channel alike.
      int ch = channels == 1 ? 0 : std::min(sc, channels - 1);
      int32_t v = 0;
      std::memcpy(&v, in + (size_t(ch) * items + it) * pmxcd->cbDetails, 4);
      // Any nonzero value becomes 1, so 5 and 1 compare equal and setting one after the other
      // counts as no change.
      if (isBool) v = v != 0;
      next[size_t(sc) * items + it] = v;
    }
  // A single-select list keeps exactly what was asked; Windows drivers would pick one.
  if (next == c->values) return MMSYSERR_NOERROR;
  c->values = std::move(next);
  if (dev->software) {
    ApplySoftware(*dev);
    SaveSoftwareControl(*dev, *c);
  }
  Notify(dev, MM_MIXM_CONTROL_CHANGE, c->rec.dwControlID);
  return MMSYSERR_NOERROR;
}
