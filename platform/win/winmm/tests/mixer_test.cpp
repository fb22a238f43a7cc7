// The mixer API: the machine's software mixer and devices described in machine.ini.
#include <fstream>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "w9x/ini.h"
#include "w9x/machine.h"
#include "w9x/sound.h"
#include "w9x/testing.h"
#include "testing/machine_test.h"
#include "win/windows.h"
#include "win/mmsystem.h"
#include "win/profile.h"
#include "win/winuser.h"

using namespace w9x;

namespace {

// Checks the mixer functions against two kinds of devices: the software mixer, whose meters and
// volumes act on real wave output, and devices described in machine.ini, which answer with what
// the description says. MixerTest wraps line, control and value queries, each taking an open
// handle or a device number. A test goes from a line to its controls and then to their values.
// Changes are told through callbacks, collected in g_notices or in a window's queue.
struct Notice {
  UINT msg;
  DWORD id;
};
// Global because the mixer callback is a plain function with no fixture to reach; SetUp empties it
// so notices do not carry over between tests.
std::vector<Notice> g_notices;
// The first message parameter is the id of the line or control that changed, and the message
// itself tells which of the two it is.
void CALLBACKFN(HMIXER, UINT msg, DWORD_PTR, DWORD_PTR p1, DWORD_PTR) { g_notices.push_back({msg, DWORD(p1)}); }

class MixerTest : public w9x::test::MachineFilesTest {
 protected:
  void SetUp() override {
    MachineFilesTest::SetUp();
    w9x::testing::UseAudioTestClock();
    g_notices.clear();
  }
  // Reads the line's controls, all at once.
  static std::vector<MIXERCONTROLA> Controls(HMIXEROBJ obj, const MIXERLINEA &line, DWORD flags = 0) {
    // Asking for all controls needs an array of exactly the line's own count; a smaller count is
    // refused, as a test below shows.
    std::vector<MIXERCONTROLA> v(line.cControls);
    MIXERLINECONTROLSA lc{};
    // The 32-bit Windows size of the structure: six fields of four bytes.
    lc.cbStruct = 24;
    lc.dwLineID = line.dwLineID;
    lc.cControls = line.cControls;
    lc.cbmxctrl = 148;
    lc.pamxctrl = v.data();
    // A refusal gives an empty list, so callers that go on to index the result must know that the
    // line has controls.
    if (mixerGetLineControlsA(obj, &lc, MIXER_GETLINECONTROLSF_ALL | flags) != MMSYSERR_NOERROR) return {};
    return v;
  }
  // A negative src asks for the destination line itself, and 0 or more for that source line
  // feeding it. The structure is cleared first, so nothing is left over from an earlier query.
  static MMRESULT Line(HMIXEROBJ obj, DWORD dest, int src, MIXERLINEA &out) {
    std::memset(&out, 0, sizeof out);
    out.cbStruct = 168;
    out.dwDestination = dest;
    out.dwSource = src < 0 ? 0 : DWORD(src);
    return mixerGetLineInfoA(obj, &out, src < 0 ? MIXER_GETLINEINFOF_DESTINATION : MIXER_GETLINEINFOF_SOURCE);
  }
  // Makes room for one value per channel and item, with no items counting as one: 2 channels of 3
  // items give 6 values. The -7 filling shows up where the call wrote nothing.
  static MMRESULT Get(HMIXEROBJ obj, const MIXERCONTROLA &c, DWORD channels, std::vector<int32_t> &out,
                      DWORD items = 0) {
    out.assign(size_t(channels) * std::max<DWORD>(1, items), -7);
    MIXERCONTROLDETAILS d{};
    d.cbStruct = 24;
    d.dwControlID = c.dwControlID;
    d.cChannels = channels;
    d.cMultipleItems = items;
    d.cbDetails = 4;
    d.paDetails = out.data();
    return mixerGetControlDetailsA(obj, &d, MIXER_GETCONTROLDETAILSF_VALUE);
  }
  // The values come by copy, so a test can pass a braced list and the call still gets a writable
  // buffer.
  static MMRESULT Set(HMIXEROBJ obj, const MIXERCONTROLA &c, DWORD channels, std::vector<int32_t> v, DWORD items = 0) {
    MIXERCONTROLDETAILS d{};
    d.cbStruct = 24;
    d.dwControlID = c.dwControlID;
    d.cChannels = channels;
    d.cMultipleItems = items;
    d.cbDetails = 4;
    d.paDetails = v.data();
    return mixerSetControlDetailsA(obj, &d, MIXER_SETCONTROLDETAILSF_VALUE);
  }
  void Describe(const std::string &ini) {
    // Appends, so what the file already says about the machine stays in force.
    std::ofstream(root_ / "machine.ini", std::ios::app) << ini;
    // The device list follows machine.ini; a new time stamp makes it read again.
    auto t = std::filesystem::last_write_time(root_ / "machine.ini");
    // A full second ahead differs from the old stamp even where file times are kept in whole
    // seconds.
    std::filesystem::last_write_time(root_ / "machine.ini", t + std::chrono::seconds(1));
  }
  // The mixer functions take a device number in the same parameter as a handle, so the number
  // travels as a pointer value.
  static HMIXEROBJ Id(UINT i) { return reinterpret_cast<HMIXEROBJ>(uintptr_t(i)); }
};

TEST_F(MixerTest, SoftwareMixerHasSpeakersWithWaveAndSynth) {
  ASSERT_EQ(mixerGetNumDevs(), 1u);
  MIXERCAPSA caps{};
  ASSERT_EQ(mixerGetDevCapsA(0, &caps, sizeof caps), MMRESULT(MMSYSERR_NOERROR));
  EXPECT_EQ(caps.cDestinations, 1u);
  EXPECT_STREQ(caps.szPname, "Machine Software Mixer");
  EXPECT_EQ(mixerGetDevCapsA(1, &caps, sizeof caps), MMRESULT(MMSYSERR_BADDEVICEID));

  HMIXER h = nullptr;
  ASSERT_EQ(mixerOpen(&h, 0, 0, 0, 0), MMRESULT(MMSYSERR_NOERROR));
  auto obj = reinterpret_cast<HMIXEROBJ>(h);
  MIXERLINEA dst;
  ASSERT_EQ(Line(obj, 0, -1, dst), MMRESULT(MMSYSERR_NOERROR));
  EXPECT_STREQ(dst.szName, "Speakers");
  EXPECT_EQ(dst.dwComponentType, DWORD(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS));
  EXPECT_EQ(dst.cChannels, 2u);
  // Connections count the source lines feeding the destination, here the two named further down.
  EXPECT_EQ(dst.cConnections, 2u);
  EXPECT_EQ(dst.cbStruct, 168u);
  auto cs = Controls(obj, dst);
  ASSERT_EQ(cs.size(), 3u);
  EXPECT_EQ(cs[0].dwControlType, DWORD(MIXERCONTROL_CONTROLTYPE_VOLUME));
  EXPECT_EQ(cs[1].dwControlType, DWORD(MIXERCONTROL_CONTROLTYPE_MUTE));
  EXPECT_EQ(cs[2].dwControlType, DWORD(MIXERCONTROL_CONTROLTYPE_PEAKMETER));
  EXPECT_EQ(cs[2].dwControlType & MIXERCONTROL_CT_CLASS_MASK, DWORD(MIXERCONTROL_CT_CLASS_METER));
  // Meters run over the signed 16-bit sample range, whereas a volume goes from 0 up to 65535.
  EXPECT_EQ(cs[2].Bounds.lMinimum, -32768);
  EXPECT_EQ(cs[2].Bounds.lMaximum, 32767);
  const char *names[] = {"Wave", "SW Synth"};
  for (int s = 0; s < 2; ++s) {
    MIXERLINEA src;
    ASSERT_EQ(Line(obj, 0, s, src), MMRESULT(MMSYSERR_NOERROR));
    EXPECT_STREQ(src.szName, names[s]);
    EXPECT_TRUE(src.fdwLine & MIXERLINE_LINEF_SOURCE);
    EXPECT_EQ(Controls(obj, src).size(), 3u);
  }
  MIXERLINEA none;
  // Destination 1 and source 2 are each one past the last, the nearest numbers that must fail.
  EXPECT_EQ(Line(obj, 1, -1, none), MMRESULT(MMSYSERR_INVALPARAM));
  EXPECT_EQ(Line(obj, 0, 2, none), MMRESULT(MMSYSERR_INVALPARAM));
  EXPECT_EQ(mixerClose(h), MMRESULT(MMSYSERR_NOERROR));
  // The first close has to forget the handle, or the second would succeed as well.
  EXPECT_EQ(mixerClose(h), MMRESULT(MMSYSERR_INVALHANDLE));
}

TEST_F(MixerTest, LineQueriesByIdTypeAndOneControl) {
  MIXERLINEA l{};
  l.cbStruct = 168;
  // The query finds the line by what it is, so a program need not know its number.
  l.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER;
  ASSERT_EQ(mixerGetLineInfoA(Id(0), &l, MIXER_GETLINEINFOF_COMPONENTTYPE), MMRESULT(MMSYSERR_NOERROR));
  EXPECT_STREQ(l.szName, "SW Synth");
  MIXERLINEA byId{};
  byId.cbStruct = 168;
  byId.dwLineID = l.dwLineID;
  ASSERT_EQ(mixerGetLineInfoA(Id(0), &byId, MIXER_GETLINEINFOF_LINEID), MMRESULT(MMSYSERR_NOERROR));
  EXPECT_STREQ(byId.szName, "SW Synth");
  // An id that belongs to no line gives MIXERR_INVALLINE, while a line number out of range gives
  // MMSYSERR_INVALPARAM.
  byId.dwLineID = 0x00FF0000;
  EXPECT_EQ(mixerGetLineInfoA(Id(0), &byId, MIXER_GETLINEINFOF_LINEID), MMRESULT(MIXERR_INVALLINE));
  MIXERLINEA small{};
  // 100 is less than the 168 bytes of a line structure; the call must refuse instead of writing
  // past what the caller says it has.
  small.cbStruct = 100;
  EXPECT_EQ(mixerGetLineInfoA(Id(0), &small, 0), MMRESULT(MMSYSERR_INVALPARAM));

  MIXERCONTROLA c{};
  MIXERLINECONTROLSA lc{};
  lc.cbStruct = 24;
  lc.dwLineID = l.dwLineID;
  lc.dwControlType = MIXERCONTROL_CONTROLTYPE_MUTE;
  lc.cControls = 1;
  lc.cbmxctrl = 148;
  lc.pamxctrl = &c;
  ASSERT_EQ(mixerGetLineControlsA(Id(0), &lc, MIXER_GETLINECONTROLSF_ONEBYTYPE), MMRESULT(MMSYSERR_NOERROR));
  EXPECT_EQ(c.dwControlType, DWORD(MIXERCONTROL_CONTROLTYPE_MUTE));
  EXPECT_TRUE(c.fdwControl & MIXERCONTROL_CONTROLF_UNIFORM);
  MIXERCONTROLA again{};
  lc.dwControlID = c.dwControlID;
  // Cleared so that the check below proves the call fills in the line that owns the control.
  lc.dwLineID = 0;
  lc.pamxctrl = &again;
  ASSERT_EQ(mixerGetLineControlsA(Id(0), &lc, MIXER_GETLINECONTROLSF_ONEBYID), MMRESULT(MMSYSERR_NOERROR));
  EXPECT_EQ(lc.dwLineID, l.dwLineID);
  EXPECT_STREQ(again.szName, c.szName);
  lc.dwControlID = 9999;
  EXPECT_EQ(mixerGetLineControlsA(Id(0), &lc, MIXER_GETLINECONTROLSF_ONEBYID), MMRESULT(MIXERR_INVALCONTROL));
  // The line has three controls, and a request for all of them with room for two is refused as a
  // whole, not answered in part.
  lc.cControls = 2;
  lc.dwLineID = l.dwLineID;
  EXPECT_EQ(mixerGetLineControlsA(Id(0), &lc, MIXER_GETLINECONTROLSF_ALL), MMRESULT(MMSYSERR_INVALPARAM));
  // Starts at 7 so that the 0 below must have been written by the call.
  UINT id = 7;
  HMIXER h;
  ASSERT_EQ(mixerOpen(&h, 0, 0, 0, 0), MMRESULT(MMSYSERR_NOERROR));
  EXPECT_EQ(mixerGetID(reinterpret_cast<HMIXEROBJ>(h), &id, MIXER_OBJECTF_HMIXER), MMRESULT(MMSYSERR_NOERROR));
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(mixerClose(h), MMRESULT(MMSYSERR_NOERROR));
  EXPECT_EQ(mixerOpen(&h, 3, 0, 0, 0), MMRESULT(MMSYSERR_BADDEVICEID));
  EXPECT_EQ(mixerGetLineInfoA(reinterpret_cast<HMIXEROBJ>(uintptr_t(0x1234560)), &l, MIXER_OBJECTF_HMIXER),
            MMRESULT(MMSYSERR_INVALHANDLE));
}

TEST_F(MixerTest, VolumeAndMuteActOnTheOutputAndMetersReadIt) {
  HMIXER h;
  ASSERT_EQ(mixerOpen(&h, 0, reinterpret_cast<DWORD_PTR>(&CALLBACKFN), 0, CALLBACK_FUNCTION),
            MMRESULT(MMSYSERR_NOERROR));
  auto obj = reinterpret_cast<HMIXEROBJ>(h);
  MIXERLINEA dst, wave;
  Line(obj, 0, -1, dst);
  Line(obj, 0, 0, wave);
  auto dc = Controls(obj, dst);
  auto wc = Controls(obj, wave);
  std::vector<int32_t> v;
  ASSERT_EQ(Get(obj, dc[0], 2, v), MMRESULT(MMSYSERR_NOERROR));
  EXPECT_EQ(v, (std::vector<int32_t>{65535, 65535}));

  auto s = WaveOut::Open(44100, 2);
  // One second of stereo, far more than the 60 ms the test plays, so the sound does not run out
  // between the checks.
  std::vector<int16_t> pcm(44100 * 2);
  // A square wave that changes sign every 20 values, so any 20 ms stretch has a peak of 30000 on
  // both channels.
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = (i / 20) % 2 ? 30000 : -30000;
  // The writing has a thread of its own, which leaves this one free to move the clock while the
  // sound is being taken.
  std::thread producer([&] { s->Write(pcm.data(), 44100); });
  w9x::testing::AdvanceAudioClock(20);
  ASSERT_EQ(Get(obj, dc[2], 2, v), MMRESULT(MMSYSERR_NOERROR));
  EXPECT_EQ(v, (std::vector<int32_t>{30000, 30000}));
  // Playing made the wave line active.
  ASSERT_EQ(g_notices.size(), 1u);
  EXPECT_EQ(g_notices[0].msg, UINT(MM_MIXM_LINE_CHANGE));
  EXPECT_EQ(g_notices[0].id, wave.dwLineID);
  g_notices.clear();
  // Half volume on the wave line's left channel halves its meter and the speakers'.
  ASSERT_EQ(Set(obj, wc[0], 2, {32768, 65535}), MMRESULT(MMSYSERR_NOERROR));
  ASSERT_EQ(g_notices.size(), 1u);
  EXPECT_EQ(g_notices[0].msg, UINT(MM_MIXM_CONTROL_CHANGE));
  EXPECT_EQ(g_notices[0].id, wc[0].dwControlID);
  // Meters tell of what has played, so the clock has to move before the new volume can show.
  w9x::testing::AdvanceAudioClock(20);
  Get(obj, wc[2], 2, v);
  // 30000 * 32768 / 65535 is about 15000.2, hence the small slack. The right channel stays at full
  // volume and must be exact.
  EXPECT_NEAR(v[0], 15000, 2);
  EXPECT_EQ(v[1], 30000);
  // Mute of the speakers silences the speakers' meter only.
  ASSERT_EQ(Set(obj, dc[1], 1, {1}), MMRESULT(MMSYSERR_NOERROR));
  w9x::testing::AdvanceAudioClock(20);
  Get(obj, dc[2], 2, v);
  EXPECT_EQ(v, (std::vector<int32_t>{0, 0}));
  Get(obj, wc[2], 2, v);
  EXPECT_EQ(v[1], 30000);
  // The same value again changes nothing and tells nobody.
  g_notices.clear();
  Set(obj, dc[1], 1, {1});
  EXPECT_TRUE(g_notices.empty());
  // Meters are read-only.
  EXPECT_EQ(Set(obj, dc[2], 2, {5, 5}), MMRESULT(MMSYSERR_NOTSUPPORTED));
  // waveOutGetVolume reads the wave line.
  DWORD wv = 0;
  waveOutGetVolume(nullptr, &wv);
  // The low word is the left channel and the high word the right: 0x8000 is the 32768 set above
  // and 0xFFFF is 65535.
  EXPECT_EQ(wv, 0xFFFF8000u);
  // Reset has to come before join. Just 60 ms of the second have played, so the producer may still
  // be inside Write, and with the clock standing still join could wait for ever.
  s->Reset();
  producer.join();
  Set(obj, dc[1], 1, {0});
  Set(obj, wc[0], 2, {65535, 65535});
  mixerClose(h);
}

TEST_F(MixerTest, DetailsRequestsAreChecked) {
  MIXERLINEA dst;
  Line(Id(0), 0, -1, dst);
  auto dc = Controls(Id(0), dst);
  std::vector<int32_t> v;
  // A volume on a two-channel line can be asked for one value or two; none, three, or several
  // items per channel do not fit it.
  EXPECT_EQ(Get(Id(0), dc[0], 0, v), MMRESULT(MMSYSERR_INVALPARAM));
  EXPECT_EQ(Get(Id(0), dc[0], 3, v), MMRESULT(MMSYSERR_INVALPARAM));
  EXPECT_EQ(Get(Id(0), dc[0], 2, v, 4), MMRESULT(MMSYSERR_INVALPARAM));
  // The rest of the copy is a real control, so the id alone must cause the refusal.
  MIXERCONTROLA ghost = dc[0];
  ghost.dwControlID = 4242;
  EXPECT_EQ(Get(Id(0), ghost, 2, v), MMRESULT(MIXERR_INVALCONTROL));
  MIXERCONTROLDETAILS d{};
  d.cbStruct = 24;
  d.dwControlID = dc[0].dwControlID;
  d.cChannels = 2;
  d.cbDetails = 4;
  EXPECT_EQ(mixerGetControlDetailsA(Id(0), &d, 0), MMRESULT(MMSYSERR_INVALPARAM));  // no buffer
  EXPECT_EQ(mixerGetControlDetailsA(Id(0), nullptr, 0), MMRESULT(MMSYSERR_INVALPARAM));
  // One channel of a two-channel volume: both channels take the value.
  ASSERT_EQ(Set(Id(0), dc[0], 1, {1000}), MMRESULT(MMSYSERR_NOERROR));
  Get(Id(0), dc[0], 2, v);
  EXPECT_EQ(v, (std::vector<int32_t>{1000, 1000}));
  Set(Id(0), dc[0], 2, {65535, 65535});
}

TEST_F(MixerTest, SoftwareMixerSettingsPersistInTheMachine) {
  MIXERLINEA dst;
  Line(Id(0), 0, -1, dst);
  auto dc = Controls(Id(0), dst);
  ASSERT_EQ(Set(Id(0), dc[0], 2, {1234, 4321}), MMRESULT(MMSYSERR_NOERROR));
  ASSERT_EQ(Set(Id(0), dc[1], 1, {1}), MMRESULT(MMSYSERR_NOERROR));
  // The setting is in the file as soon as the call returns, as left and right value under the
  // line's and the control's name.
  EXPECT_EQ(ini::Read(root_ / "mixer.ini", "Software Mixer", "Speakers.Volume").value_or(""), "1234,4321");
  // Another machine, then this one again: the values come back from the file.
  auto other = dir_ / "other";
  Machine::Create(other);
  // The new machine has no stored settings, so full volume shows that nothing of the first
  // machine's values stays in memory.
  Machine::SetCurrent(other);
  std::vector<int32_t> v;
  Line(Id(0), 0, -1, dst);
  Get(Id(0), Controls(Id(0), dst)[0], 2, v);
  EXPECT_EQ(v, (std::vector<int32_t>{65535, 65535}));
  Machine::SetCurrent(root_);
  Line(Id(0), 0, -1, dst);
  // The control is looked up again after the switch, so the test does not depend on ids staying
  // the same between machines.
  dc = Controls(Id(0), dst);
  Get(Id(0), dc[0], 2, v);
  EXPECT_EQ(v, (std::vector<int32_t>{1234, 4321}));
  Get(Id(0), dc[1], 1, v);
  EXPECT_EQ(v, (std::vector<int32_t>{1}));
  Set(Id(0), dc[1], 1, {0});
  Set(Id(0), dc[0], 2, {65535, 65535});
}

TEST_F(MixerTest, DescribedDevicesAnswerAsConfigured) {
  // Section names give the path: Mixer.0.D0.S0.C0 is control 0 of source 0 of destination 0 of
  // device 0. The Devices, Destinations, Sources and Controls entries say how many there are of
  // each. Software=no takes the software mixer away, which makes Card One device 0.
  Describe(R"(
[Mixer]
Software=no
Devices=2
[Mixer.0]
Name=Card One
Destinations=3
[Mixer.0.D0]
Name=Master Out
Channels=2
Controls=3
Sources=3
[Mixer.0.D0.C0]
Type=volume
Flags=uniform
Values=500
[Mixer.0.D0.C1]
Type=mixer
Flags=multiple
Items=3
Values=1,0,1,0,1,0
ItemNames=CD,Line,Mic
[Mixer.0.D0.C2]
Type=peakmeter
Flags=disabled
Name=Out Meter
Values=-32768,32767
[Mixer.0.D0.S0]
Name=CD Audio
Type=compactdisc
Channels=1
Controls=1
[Mixer.0.D0.S0.C0]
Type=volume
Fail=yes
[Mixer.0.D0.S1]
Name=Broken Line
Fail=yes
[Mixer.0.D0.S2]
Name=Quiet Line
Controls=2
ControlsFail=yes
[Mixer.0.D1]
Name=Skipped
Fail=yes
[Mixer.0.D2]
Name=Recording
Type=wavein
Controls=1
[Mixer.0.D2.C0]
Type=mux
Flags=multiple
Items=2
[Mixer.1]
Name=Card Two
)");
  ASSERT_EQ(mixerGetNumDevs(), 2u);
  MIXERCAPSA caps{};
  mixerGetDevCapsA(1, &caps, sizeof caps);
  EXPECT_STREQ(caps.szPname, "Card Two");
  EXPECT_EQ(caps.cDestinations, 0u);
  mixerGetDevCapsA(0, &caps, sizeof caps);
  // The count includes the destination marked Fail; the failure shows only when that line is asked
  // for, and the one behind it still answers.
  EXPECT_EQ(caps.cDestinations, 3u);

  MIXERLINEA l;
  ASSERT_EQ(Line(Id(0), 0, -1, l), MMRESULT(MMSYSERR_NOERROR));
  EXPECT_STREQ(l.szName, "Master Out");
  EXPECT_EQ(l.cConnections, 3u);
  EXPECT_EQ(Line(Id(0), 1, -1, l), MMRESULT(MIXERR_INVALLINE));
  ASSERT_EQ(Line(Id(0), 2, -1, l), MMRESULT(MMSYSERR_NOERROR));
  EXPECT_EQ(l.dwComponentType, DWORD(MIXERLINE_COMPONENTTYPE_DST_WAVEIN));

  Line(Id(0), 0, -1, l);
  auto cs = Controls(Id(0), l);
  ASSERT_EQ(cs.size(), 3u);
  std::vector<int32_t> v;
  ASSERT_EQ(Get(Id(0), cs[0], 1, v), MMRESULT(MMSYSERR_NOERROR));
  EXPECT_EQ(v, (std::vector<int32_t>{500}));
  // A uniform control asked for every channel answers the same value on each.
  ASSERT_EQ(Get(Id(0), cs[0], 2, v), MMRESULT(MMSYSERR_NOERROR));
  EXPECT_EQ(v, (std::vector<int32_t>{500, 500}));
  EXPECT_EQ(cs[1].cMultipleItems, 3u);
  ASSERT_EQ(Get(Id(0), cs[1], 2, v, 3), MMRESULT(MMSYSERR_NOERROR));
  // Values are laid out channel by channel: the left channel has items 1,0,1 and the right 0,1,0.
  EXPECT_EQ(v, (std::vector<int32_t>{1, 0, 1, 0, 1, 0}));
  EXPECT_EQ(Get(Id(0), cs[1], 2, v), MMRESULT(MMSYSERR_INVALPARAM));  // items missing
  EXPECT_TRUE(cs[2].fdwControl & MIXERCONTROL_CONTROLF_DISABLED);
  EXPECT_STREQ(cs[2].szName, "Out Meter");
  ASSERT_EQ(Get(Id(0), cs[2], 2, v), MMRESULT(MMSYSERR_NOERROR));
  EXPECT_EQ(v, (std::vector<int32_t>{-32768, 32767}));
  // Described devices take any write, meters too, so tests can move them.
  ASSERT_EQ(Set(Id(0), cs[2], 2, {100, -200}), MMRESULT(MMSYSERR_NOERROR));
  Get(Id(0), cs[2], 2, v);
  EXPECT_EQ(v, (std::vector<int32_t>{100, -200}));

  // Two channels of three items need six texts, although the description names three. The names
  // repeat per channel, so index 5 is channel 1, item 2, which is Mic.
  std::vector<MIXERCONTROLDETAILS_LISTTEXTA> texts(6);
  MIXERCONTROLDETAILS d{};
  d.cbStruct = 24;
  d.dwControlID = cs[1].dwControlID;
  d.cChannels = 2;
  d.cMultipleItems = 3;
  d.cbDetails = sizeof(MIXERCONTROLDETAILS_LISTTEXTA);
  d.paDetails = texts.data();
  ASSERT_EQ(mixerGetControlDetailsA(Id(0), &d, MIXER_GETCONTROLDETAILSF_LISTTEXT), MMRESULT(MMSYSERR_NOERROR));
  EXPECT_STREQ(texts[0].szName, "CD");
  EXPECT_STREQ(texts[5].szName, "Mic");

  MIXERLINEA src;
  ASSERT_EQ(Line(Id(0), 0, 0, src), MMRESULT(MMSYSERR_NOERROR));
  EXPECT_EQ(src.cChannels, 1u);
  auto sc = Controls(Id(0), src);
  ASSERT_EQ(sc.size(), 1u);
  // The control is listed as usual and fails only when its value is read, so a program can be
  // tested at that very step.
  EXPECT_EQ(Get(Id(0), sc[0], 1, v), MMRESULT(MIXERR_INVALCONTROL));
  EXPECT_EQ(Line(Id(0), 0, 1, src), MMRESULT(MIXERR_INVALLINE));
  ASSERT_EQ(Line(Id(0), 0, 2, src), MMRESULT(MMSYSERR_NOERROR));
  EXPECT_EQ(src.cControls, 2u);
  // The line still claims two controls but listing them fails, which the helper turns into an
  // empty list.
  EXPECT_TRUE(Controls(Id(0), src).empty());

  Line(Id(0), 2, -1, l);
  auto mux = Controls(Id(0), l);
  ASSERT_EQ(mux.size(), 1u);
  EXPECT_EQ(mux[0].dwControlType, DWORD(MIXERCONTROL_CONTROLTYPE_MUX));
  // On each channel the second of two items is chosen. No values are described for this control,
  // so what is read back comes from this write.
  ASSERT_EQ(Set(Id(0), mux[0], 2, {0, 1, 0, 1}, 2), MMRESULT(MMSYSERR_NOERROR));
  Get(Id(0), mux[0], 2, v, 2);
  EXPECT_EQ(v, (std::vector<int32_t>{0, 1, 0, 1}));
}

TEST_F(MixerTest, TwelveDescribedDevicesBehindTheSoftwareMixer) {
  // Software is not switched off here, so the software mixer stays device 0 and the cards move up
  // by one: 12 devices in all, with Card 10 at number 11. Mixer.10 also shows that two-digit
  // section names are read.
  std::string ini = "\n[Mixer]\nDevices=11\n";
  for (int i = 0; i < 11; ++i) ini += "[Mixer." + std::to_string(i) + "]\nName=Card " + std::to_string(i) + "\n";
  Describe(ini);
  ASSERT_EQ(mixerGetNumDevs(), 12u);
  MIXERCAPSA caps{};
  mixerGetDevCapsA(0, &caps, sizeof caps);
  EXPECT_STREQ(caps.szPname, "Machine Software Mixer");
  mixerGetDevCapsA(11, &caps, sizeof caps);
  EXPECT_STREQ(caps.szPname, "Card 10");
}

}  // namespace

namespace {

// The window only has to own a message queue, so all handling is left to the system.
LRESULT QuietProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

TEST_F(MixerTest, ChangesArePostedToTheCallbackWindow) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = QuietProc;
  wc.lpszClassName = "MixerNotifyTest";
  RegisterClassA(&wc);
  HWND wnd = CreateWindowExA(0, "MixerNotifyTest", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(wnd, nullptr);
  HMIXER h = nullptr;
  ASSERT_EQ(mixerOpen(&h, 0, reinterpret_cast<DWORD_PTR>(wnd), 0, CALLBACK_WINDOW), MMRESULT(MMSYSERR_NOERROR));
  auto obj = reinterpret_cast<HMIXEROBJ>(h);
  MIXERLINEA dst, wave;
  Line(obj, 0, -1, dst);
  Line(obj, 0, 0, wave);
  // The line must be inactive now, or opening a stream below would be no change to report.
  EXPECT_FALSE(wave.fdwLine & MIXERLINE_LINEF_ACTIVE);
  auto dc = Controls(obj, dst);
  ASSERT_EQ(Set(obj, dc[0], 2, {100, 200}), MMRESULT(MMSYSERR_NOERROR));
  MSG msg{};
  // The two message numbers are neighbours, so this range lets both kinds through, and a wrong or
  // extra one would be noticed.
  ASSERT_TRUE(PeekMessageA(&msg, wnd, MM_MIXM_LINE_CHANGE, MM_MIXM_CONTROL_CHANGE, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT(MM_MIXM_CONTROL_CHANGE));
  // wParam names the mixer handle, so a window with several mixers open can tell them apart;
  // lParam has the line or control id.
  EXPECT_EQ(msg.wParam, reinterpret_cast<WPARAM>(h));
  EXPECT_EQ(DWORD(msg.lParam), dc[0].dwControlID);
  // A wave stream makes the wave line active, and its end inactive again: two line changes.
  { auto s = WaveOut::Open(22050, 1); }
  for (int change = 0; change < 2; ++change) {
    ASSERT_TRUE(PeekMessageA(&msg, wnd, MM_MIXM_LINE_CHANGE, MM_MIXM_CONTROL_CHANGE, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(MM_MIXM_LINE_CHANGE));
    EXPECT_EQ(DWORD(msg.lParam), wave.dwLineID);
  }
  EXPECT_FALSE(PeekMessageA(&msg, wnd, MM_MIXM_LINE_CHANGE, MM_MIXM_CONTROL_CHANGE, PM_REMOVE));
  mixerClose(h);
  // A closed handle hears nothing more.
  Set(Id(0), dc[0], 2, {65535, 65535});
  EXPECT_FALSE(PeekMessageA(&msg, wnd, MM_MIXM_LINE_CHANGE, MM_MIXM_CONTROL_CHANGE, PM_REMOVE));
  DestroyWindow(wnd);
}

}  // namespace

namespace {

TEST_F(MixerTest, OpenAndLineInfoRefuseAsWindows98Does) {
  struct OpenCase {
    const char *name;
    DWORD_PTR callback;
    DWORD flags;
    MMRESULT result;
  };
  // A window callback may lack its window, but a function callback needs its function. Thread and
  // event are known types that mixers do not support, and a type that does not exist counts as a
  // bad flag.
  const OpenCase opens[] = {
      {"no callback", 0, CALLBACK_NULL, MMSYSERR_NOERROR},
      {"window callback without a window", 0, CALLBACK_WINDOW, MMSYSERR_NOERROR},
      {"function", reinterpret_cast<DWORD_PTR>(&CALLBACKFN), CALLBACK_FUNCTION, MMSYSERR_NOERROR},
      {"function without a function", 0, CALLBACK_FUNCTION, MMSYSERR_NOTSUPPORTED},
      {"thread", 1234, CALLBACK_THREAD, MMSYSERR_NOTSUPPORTED},
      {"event", 1234, CALLBACK_EVENT, MMSYSERR_NOTSUPPORTED},
      {"unknown callback type", 0, 0x00070000, MMSYSERR_INVALFLAG},
  };
  for (const OpenCase &c : opens) {
    SCOPED_TRACE(c.name);
    HMIXER h = nullptr;
    EXPECT_EQ(mixerOpen(&h, 0, c.callback, 0, c.flags), c.result);
    // Only an open that succeeded has a handle to close.
    if (c.result == MMSYSERR_NOERROR) EXPECT_EQ(mixerClose(h), MMRESULT(MMSYSERR_NOERROR));
  }
  struct InfoCase {
    DWORD flags;
    MMRESULT result;
  };
  // Flag bits without a meaning are refused, not ignored, even next to a valid query, and so is a
  // query kind that does not exist.
  const InfoCase infos[] = {
      {MIXER_GETLINEINFOF_DESTINATION, MMSYSERR_NOERROR},
      {MIXER_GETLINEINFOF_DESTINATION | MIXER_OBJECTF_MIXER, MMSYSERR_NOERROR},
      {MIXER_GETLINEINFOF_DESTINATION | 0x100, MMSYSERR_INVALFLAG},
      {MIXER_GETLINEINFOF_DESTINATION | 0x00010000, MMSYSERR_INVALFLAG},
      {0x5, MMSYSERR_INVALFLAG},
  };
  for (const InfoCase &c : infos) {
    SCOPED_TRACE(c.flags);
    MIXERLINEA l{};
    // The line structure is otherwise zero and so names destination 0, which exists; any refusal
    // must therefore come from the flags.
    l.cbStruct = sizeof l;
    EXPECT_EQ(mixerGetLineInfoA(Id(0), &l, c.flags), c.result);
  }
}

}  // namespace
