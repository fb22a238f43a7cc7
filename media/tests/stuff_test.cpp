// The mixer tree, volume and mute walks, and the level meter, on the machine's software mixer
// and on devices described in the machine's settings.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "w9x/testing.h"
#include "media/Stuff.h"
#include "vcl/Forms.h"
#include "vcl/Registry.h"
#include "vcl/Testing.h"
#include "testing/setup_machine.h"
#include "win/mmsystem.h"
#include "win/sysinfo.h"

namespace {

namespace fs = std::filesystem;

// Checks the mixer tree, its volume and mute access, and the level meter against mixer devices
// written as text into a test machine's settings. A test calls Describe before it creates a
// TAudioMixer or TStuff, because the lines and controls are collected when a device is opened. The
// mixer tests then compare list positions and values read back after a write. The meter tests let
// playsound fill the table, change a level in the driver, advance the tick count and poll. Audio
// time and ticks are simulated, so each test decides how much time passes.
class MixerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    VclTest::ResetApplication();
    // Must run before the machine is built, as the constructor takes options_. A derived fixture
    // can override it to change them.
    TestMachineOptions();
    machine_ = std::make_unique<w9x::TestMachine>(options_);
    w9x::testing::UseAudioTestClock();
    // TStuff starts with LastPoll at 0, so a large first tick count puts the first poll well
    // beyond the 10 ms limit.
    w9x::testing::SetTickCount(100000);
  }
  void TearDown() override {
    // Components belonging to the owner go first, while the machine and its mixer devices still
    // exist.
    owner_.reset();
    w9x::testing::UseRealClock();
    machine_.reset();
  }
  virtual void TestMachineOptions() { options_.install = false; }

  // Describes mixer devices in the machine's settings (read again on the next query).
  void Describe(const std::string &ini) {
    const fs::path file = machine_->Root() / "machine.ini";
    // Appends, so the settings the machine already has stay in place. The temporary stream closes
    // at the end of this statement, which has to happen before the time stamp is changed.
    std::ofstream(file, std::ios::app) << ini;
    // A write soon after the file was created could leave the same time stamp. Moving it on by one
    // second makes the change noticeable.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(1));
  }
  // Created on first use. A mixer on a test's stack is destroyed before TearDown and leaves its
  // owner's list by then, so it is not freed twice.
  TComponent *Owner() {
    if (!owner_) owner_ = std::make_unique<TComponent>(nullptr);
    return owner_.get();
  }

  w9x::TestMachine::Options options_;
  std::unique_ptr<w9x::TestMachine> machine_;
  // Declared after machine_, so it is also destroyed before it if TearDown has not run.
  std::unique_ptr<TComponent> owner_;
};

// One card: a master destination with a uniform volume, a MIXER control and a meter; sources with
// and without their own controls; a destination and a source the driver does not answer.
const char kCard[] = R"(
[Mixer]
Software=no
Devices=2
[Mixer.0]
Name=Card One
Destinations=3
[Mixer.0.D0]
Name=Skipped Out
Fail=yes
[Mixer.0.D1]
Name=Master
Channels=2
Sources=4
Controls=4
[Mixer.0.D1.C0]
Type=volume
Values=1000,2000
[Mixer.0.D1.C1]
Type=mute
Values=1
[Mixer.0.D1.C2]
Type=mixer
Flags=multiple
Items=3
Values=1,0,1,1,0,1
[Mixer.0.D1.C3]
Type=peakmeter
Name=Master Meter
Values=-32768,1999
[Mixer.0.D1.S0]
Name=Broken
Fail=yes
[Mixer.0.D1.S1]
Name=CD Audio
Channels=2
Controls=3
[Mixer.0.D1.S1.C0]
Type=volume
Flags=multiple
Items=2
Values=7,7,7,7
[Mixer.0.D1.S1.C1]
Type=volume
Flags=uniform
Values=300
[Mixer.0.D1.S1.C2]
Type=peakmeter
Flags=disabled
Name=CD Meter
Values=4000,-6000
[Mixer.0.D1.S2]
Name=Line In
Channels=1
Controls=2
[Mixer.0.D1.S2.C0]
Type=volume
Flags=disabled
Values=5
[Mixer.0.D1.S2.C1]
Type=signedmeter
Name=Line Meter
Values=-2000
[Mixer.0.D1.S3]
Name=Quiet
Controls=2
ControlsFail=yes
[Mixer.0.D2]
Name=Recording
Channels=2
Sources=2
Controls=1
[Mixer.0.D2.C0]
Type=mux
Flags=multiple uniform
Items=2
Values=1,0
[Mixer.0.D2.S0]
Name=Mic
Channels=1
[Mixer.0.D2.S1]
Name=Line
Channels=1
[Mixer.1]
Name=Card Two
Destinations=1
[Mixer.1.D0]
Name=Phones
Channels=2
Controls=1
[Mixer.1.D0.C0]
Type=peakmeter
Name=Phones Meter
Values=0,0
)";

using MixerTest = MixerFixture;

TEST_F(MixerTest, TreeSkipsUnansweredLinesAndKeepsEmptyControlLists) {
  Describe(kCard);
  TAudioMixer mixer(Owner());
  EXPECT_EQ(mixer.MixerCount, 2);
  EXPECT_EQ(mixer.MixerID(), 0);
  ASSERT_NE(mixer.Destinations, nullptr);
  // Three destinations are described but the first does not answer, so "Master" has list position
  // 0 although the driver knows it as number 1. Sources move up in the same way.
  ASSERT_EQ(mixer.Destinations->Count(), 2);
  TMixerDestination *master = mixer.Destinations->Get(0);
  EXPECT_STREQ(master->LineInfo.szName, "Master");
  EXPECT_EQ(master->Controls->Count(), 4);
  ASSERT_EQ(master->Connections->Count(), 3);
  EXPECT_STREQ(master->Connections->Get(0)->LineInfo.szName, "CD Audio");
  EXPECT_STREQ(master->Connections->Get(2)->LineInfo.szName, "Quiet");
  // The line answered but its control query failed. It stays in the tree with an empty list, which
  // keeps the positions of the lines right.
  EXPECT_EQ(master->Connections->Get(2)->Controls->Count(), 0);
  EXPECT_STREQ(mixer.Destinations->Get(1)->LineInfo.szName, "Recording");
  EXPECT_THROW(mixer.Destinations->Get(2), EListError);
  try {
    master->Connections->Get(3);
  } catch (const EListError &e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (3)");
  }
}

TEST_F(MixerTest, MixerIDClampsClosesAndReopens) {
  Describe(kCard);
  TAudioMixer mixer(Owner());
  mixer.SetMixerID(5);
  // There are two devices, so 5 is reduced to the last index, 1.
  EXPECT_EQ(mixer.MixerID(), 1);
  ASSERT_NE(mixer.Destinations, nullptr);
  EXPECT_STREQ(mixer.Destinations->Get(0)->LineInfo.szName, "Phones");
  mixer.SetMixerID(-1);
  EXPECT_EQ(mixer.MixerID(), -1);
  EXPECT_EQ(mixer.Destinations, nullptr);
  // Left unset on purpose: with no device open both calls return false, and the values are not
  // looked at.
  int l, r, m;
  bool vd, md;
  EXPECT_FALSE(mixer.GetVolume(0, -1, l, r, m, vd, md));
  EXPECT_FALSE(mixer.SetVolume(0, -1, 1, 1, 0));
  mixer.SetMixerID(0);
  TMixerDestinations *first = mixer.Destinations;
  mixer.SetMixerID(0);
  EXPECT_EQ(mixer.MixerID(), 0);
  EXPECT_NE(mixer.Destinations, nullptr);
  // Setting the same number again still closes and reopens the device. Pointers into the tree must
  // therefore be fetched again after each SetMixerID.
  EXPECT_NE(mixer.Destinations, first);
}

TEST_F(MixerTest, NoMixerOpensNothing) {
  Describe("\n[Mixer]\nSoftware=no\nDevices=0\n");
  TAudioMixer mixer(Owner());
  EXPECT_EQ(mixer.MixerCount, 0);
  mixer.SetMixerID(0);
  // With a count of 0 the highest index is -1, so a request for 0 ends up as "none open".
  EXPECT_EQ(mixer.MixerID(), -1);
  EXPECT_EQ(mixer.Destinations, nullptr);
}

// One line and the values expected for it. A conn of -1 means the destination itself; -1 in left,
// right or mute means that the line has no such value.
struct VolumeCase {
  const char *name;
  int dest, conn;
  int left, right, mute;
  bool volDisabled, muteDisabled;
};

// GoogleTest finds this by argument type and prints the case name in failures instead of the raw
// bytes of the struct.
void PrintTo(const VolumeCase &c, std::ostream *os) { *os << c.name; }

// MixerFixture is a plain fixture, so the parameter support is added as a second base.
class GetVolumeTest : public MixerFixture, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(GetVolumeTest, ReadsTheLine) {
  Describe(kCard);
  TAudioMixer mixer(Owner());
  const VolumeCase &c = GetParam();
  // 99 is not an expected result, so a -1 found afterwards was really written by GetVolume.
  int l = 99, r = 99, m = 99;
  bool vd = false, md = false;
  ASSERT_TRUE(mixer.GetVolume(c.dest, c.conn, l, r, m, vd, md));
  EXPECT_EQ(l, c.left);
  EXPECT_EQ(r, c.right);
  EXPECT_EQ(m, c.mute);
  EXPECT_EQ(vd, c.volDisabled);
  EXPECT_EQ(md, c.muteDisabled);
}

// The MIXER control holds its values channel by channel: 1,0,1 for the left and 1,0,1 for the
// right. List positions 0, 1 and 2 therefore read 1, 0 and 1. The case names become part of the
// test names, so they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Lines, GetVolumeTest,
    ::testing::Values(
        // The destination itself: its own volume (two channels) and mute; no fallback.
        VolumeCase{"Destination", 0, -1, 1000, 2000, 1, false, false},
        // A multiple volume is passed over; the uniform one gives one channel. Mute from the
        // MIXER control's item at the source's list position (0).
        VolumeCase{"UniformVolumeAndMixerItem", 0, 0, 300, -1, 1, false, false},
        // A disabled volume gives no value; mute from item 1 of the MIXER control.
        VolumeCase{"DisabledVolume", 0, 1, -1, -1, 0, true, false},
        // No controls: item 2 of the MIXER control.
        VolumeCase{"NoControls", 0, 2, -1, -1, 1, true, false},
        // The MUX of the recording destination, as its sources' items.
        VolumeCase{"MuxItem", 1, 1, -1, -1, 0, true, false},
        VolumeCase{"MuxFirstItem", 1, 0, -1, -1, 1, true, false},
        // No mute source at all on a destination without mute control.
        VolumeCase{"RecordingDestination", 1, -1, -1, -1, -1, true, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MixerTest, OutOfRangePositionsRaiseListIndexErrors) {
  Describe(kCard);
  TAudioMixer mixer(Owner());
  int l, r, m;
  bool vd, md;
  // Two destinations are listed, so 2 is one past the end; likewise 3 for the three sources of the
  // first destination.
  EXPECT_THROW(mixer.GetVolume(2, -1, l, r, m, vd, md), EListError);
  EXPECT_THROW(mixer.SetVolume(0, 3, 1, 1, 0), EListError);
}

TEST_F(MixerTest, SetVolumeWritesBothChannelsAndMuteOrTheMixerItem) {
  Describe(kCard);
  TAudioMixer mixer(Owner());
  int l, r, m;
  bool vd, md;
  // A drag: RightVol -1 and Mute 0.
  ASSERT_TRUE(mixer.SetVolume(0, -1, 40000, -1, 0));
  mixer.GetVolume(0, -1, l, r, m, vd, md);
  EXPECT_EQ(l, 40000);
  EXPECT_EQ(r, 40000);
  EXPECT_EQ(m, 0);
  // A source without mute control: its MIXER item is written.
  ASSERT_TRUE(mixer.SetVolume(0, 0, 123, -1, 0));
  mixer.GetVolume(0, 0, l, r, m, vd, md);
  EXPECT_EQ(l, 123);
  EXPECT_EQ(m, 0);
  mixer.GetVolume(0, 2, l, r, m, vd, md);
  EXPECT_EQ(m, 1);  // the other items stay
  // A MUX: Mute 1 selects only that source.
  ASSERT_TRUE(mixer.SetVolume(1, 1, -1, -1, 1));
  mixer.GetVolume(1, 0, l, r, m, vd, md);
  EXPECT_EQ(m, 0);
  mixer.GetVolume(1, 1, l, r, m, vd, md);
  EXPECT_EQ(m, 1);
  // Mute 0 on a MUX leaves no item selected.
  ASSERT_TRUE(mixer.SetVolume(1, 1, -1, -1, 0));
  mixer.GetVolume(1, 1, l, r, m, vd, md);
  EXPECT_EQ(m, 0);
  mixer.GetVolume(1, 0, l, r, m, vd, md);
  EXPECT_EQ(m, 0);
}

TEST_F(MixerTest, SoftwareMixerVolumeActsAndNotifies) {
  // Nothing is described here, so the machine's own software mixer is the single device.
  TAudioMixer mixer(Owner());
  ASSERT_EQ(mixer.MixerCount, 1);
  ASSERT_NE(mixer.Destinations, nullptr);
  TMixerDestination *speakers = mixer.Destinations->Get(0);
  ASSERT_EQ(speakers->Connections->Count(), 2);
  EXPECT_STREQ(speakers->Connections->Get(0)->LineInfo.szName, "Wave");
  int changes = 0;
  mixer.OnControlChange = [&](TObject *sender, int, int) {
    EXPECT_EQ(sender, &mixer);
    ++changes;
  };
  ASSERT_TRUE(mixer.SetVolume(0, 0, 20000, -1, 0));
  // The change is announced by a window message, so the queue has to be processed before the
  // handler can have run.
  Application->ProcessMessages();
  // Volume and mute are separate controls, so the exact number of notifications is left open.
  EXPECT_GT(changes, 0);
  int l, r, m;
  bool vd, md;
  ASSERT_TRUE(mixer.GetVolume(0, 0, l, r, m, vd, md));
  EXPECT_EQ(l, 20000);
  EXPECT_EQ(r, 20000);
  EXPECT_EQ(m, 0);
  EXPECT_FALSE(vd);
  EXPECT_FALSE(md);
}

TEST_F(MixerTest, OtherMessagesGoToTheDefaultProcedure) {
  TAudioMixer mixer(Owner());
  // The result starts at 77, so the 0 checked below shows that the message was answered and not
  // just ignored.
  TMessage msg{WM_USER + 5, 1, 2, 77};
  mixer.MixerWndProc(msg);
  EXPECT_EQ(msg.Result, 0);
  int lines = 0;
  mixer.OnLineChange = [&](TObject *, int h, int id) {
    EXPECT_EQ(h, 11);
    EXPECT_EQ(id, 22);
    ++lines;
  };
  // The message carries the mixer handle first and the line ID second, and the handler must
  // receive them in that order. The result is reset from 5 to 0 here as well.
  TMessage line{MM_MIXM_LINE_CHANGE, 11, 22, 5};
  mixer.MixerWndProc(line);
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(line.Result, 0);
}

// ---------------------------------------------------------------- the level meter

class StuffTest : public MixerFixture {
 protected:
  // TStuff starts inactive, and then polling would update the table but not LeftChannel and
  // RightChannel. The owner frees the object in TearDown.
  TStuff *Make() {
    stuff_ = new TStuff(Owner());
    stuff_->SetActive(true);
    return stuff_;
  }
  // Moves a described meter.
  static void SetMeter(TStuff *s, int row, std::vector<int32_t> values) {
    // Sub-items 0 and 1 are the levels. Items 2 to 5 locate the meter: mixer, destination,
    // connection (-1 for the destination's own control) and control, all as list positions.
    TStrings *sub = s->MeterTable->Items()->Item(row)->SubItems();
    TAudioMixer *mixer = s->Mixers[StrToInt(sub->Strings(2))];
    TMixerDestination *d = mixer->Destinations->Get(StrToInt(sub->Strings(3)));
    const int k = StrToInt(sub->Strings(4));
    const MIXERLINE &line = k == -1 ? d->LineInfo : d->Connections->Get(k)->LineInfo;
    TMixerControls *controls = k == -1 ? d->Controls : d->Connections->Get(k)->Controls;
    MIXERCONTROLDETAILS req{};
    req.cbStruct = 24;
    req.dwControlID = controls->Get(StrToInt(sub->Strings(5)))->dwControlID;
    req.cChannels = line.cChannels;
    req.cbDetails = 4;
    // The driver reads one 4-byte value for each channel of the line, so the list is cut or filled
    // with zeros to that length. This must come before data(), since growing the vector can move
    // its storage.
    values.resize(line.cChannels);
    req.paDetails = values.data();
    // A fatal failure in a helper returns from the helper alone; the calling test would still go
    // on.
    ASSERT_EQ(mixerSetControlDetails(mixer->Object(), &req, MIXER_OBJECTF_HMIXER), MMRESULT(MMSYSERR_NOERROR));
  }
  // The caption comes first, so the indexes are one higher than those of the sub-items: 1 and 2
  // are the levels, 3 is the mixer.
  static std::vector<std::string> Row(TStuff *s, int row) {
    TListItem *item = s->MeterTable->Items()->Item(row);
    std::vector<std::string> v{item->Caption()};
    for (int i = 0; i < item->SubItems()->Count(); ++i) v.push_back(item->SubItems()->Strings(i));
    return v;
  }
  TStuff *stuff_ = nullptr;
};

TEST_F(StuffTest, TableListsEveryMeterInOrderAndThePollReadsThem) {
  Describe(kCard);
  TStuff *s = Make();
  s->playsound(nullptr);
  // Rows follow mixer, then destination, with a destination's own meters before those of its
  // sources. "Recording" has no meter and adds no row.
  ASSERT_EQ(s->MeterTable->Items()->Count(), 4);
  using V = std::vector<std::string>;
  // playsound polls once: levels 16 and 0, then the disabled CD meter (2, 3), the line meter 1.
  EXPECT_EQ(Row(s, 0), (V{"Master Meter", "16", "0", "0", "0", "-1", "3"}));
  EXPECT_EQ(Row(s, 1), (V{"Disabled : CD Meter", "2", "3", "0", "0", "0", "2"}));
  // The line has one channel, so the right level stays an empty string and not 0.
  EXPECT_EQ(Row(s, 2), (V{"Line Meter", "1", "", "0", "0", "1", "1"}));
  EXPECT_EQ(Row(s, 3), (V{"Phones Meter", "0", "0", "1", "0", "-1", "0"}));
  // The last row whose level changed: the phones meter went from "" to 0.
  EXPECT_EQ(s->LeftChannel(), 0);
  EXPECT_EQ(s->RightChannel(), 0);
}

TEST_F(StuffTest, PollIsThrottledAndFollowsTheLastChangedRow) {
  Describe(kCard);
  TStuff *s = Make();
  s->playsound(nullptr);
  SetMeter(s, 0, {32767, -32768});
  // One millisecond short of the limit: the driver already holds the new values, but the table
  // must still show the old ones.
  w9x::testing::AdvanceTickCount(9);
  s->PollMeters();
  EXPECT_EQ(Row(s, 0)[1], "16");
  EXPECT_EQ(Row(s, 0)[2], "0");  // 9 ms: nothing read
  w9x::testing::AdvanceTickCount(1);
  // Now 10 ms have passed since the last real read; the refused poll did not start the wait again.
  s->PollMeters();
  EXPECT_EQ(Row(s, 0)[2], "16");
  EXPECT_EQ(s->RightChannel(), 16);
  // A one-channel meter changes only the left level.
  SetMeter(s, 2, {-9999});
  w9x::testing::AdvanceTickCount(10);
  s->PollMeters();
  // The sign is dropped and the division truncates: 9999 / 2000 gives 4.
  EXPECT_EQ(s->LeftChannel(), 4);
  EXPECT_EQ(s->RightChannel(), 16);
  EXPECT_EQ(Row(s, 2)[2], "");
  // Inactive: the table follows, the properties stay.
  s->SetActive(false);
  SetMeter(s, 3, {8000, 12000});
  w9x::testing::AdvanceTickCount(10);
  s->PollMeters();
  // 8000 / 2000 = 4 and 12000 / 2000 = 6.
  EXPECT_EQ(Row(s, 3)[1], "4");
  EXPECT_EQ(Row(s, 3)[2], "6");
  EXPECT_EQ(s->LeftChannel(), 4);
  EXPECT_EQ(s->RightChannel(), 16);
}

TEST_F(StuffTest, LevelsFromPeakValues) {
  Describe(kCard);
  TStuff *s = Make();
  s->playsound(nullptr);
  // A level is the magnitude divided by 2000 without rounding: 1999 gives 0, 2000 gives 1 and 4001
  // gives 2. The largest magnitude, 32768, gives 16, the top of the scale.
  const std::pair<int32_t, const char *> cases[] = {{-32768, "16"}, {32767, "16"}, {-1999, "0"}, {1999, "0"},
                                                    {2000, "1"},    {-4001, "2"},  {0, "0"}};
  for (auto [value, level] : cases) {
    SetMeter(s, 3, {value, value});
    // Each round needs its own 10 ms, or the poll would be skipped and the row would keep the
    // previous level.
    w9x::testing::AdvanceTickCount(10);
    s->PollMeters();
    EXPECT_EQ(Row(s, 3)[1], level) << value;
    EXPECT_EQ(Row(s, 3)[2], level) << value;
  }
}

TEST_F(StuffTest, TwelveMixersGiveRowsForTheFirstTenOnly) {
  std::string ini = "\n[Mixer]\nSoftware=no\nDevices=12\n";
  for (int i = 0; i < 12; ++i) {
    const std::string n = "[Mixer." + std::to_string(i);
    ini += n + "]\nName=Card " + std::to_string(i) + "\nDestinations=1\n" + n +
           ".D0]\nChannels=2\nControls=1\n" + n + ".D0.C0]\nType=peakmeter\nName=Meter " + std::to_string(i) +
           "\n";
  }
  Describe(ini);
  TStuff *s = Make();
  s->playsound(nullptr);
  ASSERT_EQ(s->MeterTable->Items()->Count(), 10);
  EXPECT_EQ(Row(s, 9)[0], "Meter 9");
  // Column 3 is the mixer index, so the last row comes from the tenth device and the two beyond
  // kMaxMixers add nothing.
  EXPECT_EQ(Row(s, 9)[3], "9");
  for (int i = 0; i < 10; ++i) EXPECT_NE(s->Mixers[i], nullptr);
}

TEST_F(StuffTest, NoMixerLeavesTheTableEmpty) {
  Describe("\n[Mixer]\nSoftware=no\nDevices=0\n");
  TStuff *s = Make();
  s->playsound(nullptr);
  EXPECT_EQ(s->MeterTable->Items()->Count(), 0);
  EXPECT_EQ(s->Mixers[0], nullptr);
  w9x::testing::AdvanceTickCount(20);
  // 20 ms is past the limit, so this poll really runs, with no rows to read.
  s->PollMeters();
  EXPECT_EQ(s->LeftChannel(), 0);
}

TEST_F(StuffTest, SoftwareMixerMetersShowTheWaveOutput) {
  TStuff *s = Make();
  s->playsound(nullptr);
  // Speakers, Wave and SW Synth each have a two-channel peak meter.
  ASSERT_EQ(s->MeterTable->Items()->Count(), 3);
  EXPECT_EQ(s->LeftChannel(), 0);

  // A 200 ms square tone of amplitude 20000 on the left, 8000 on the right, at full volume.
  ASSERT_EQ(waveOutSetVolume(nullptr, 0xFFFFFFFF), MMRESULT(MMSYSERR_NOERROR));
  WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16, 0};
  HWAVEOUT out = nullptr;
  ASSERT_EQ(waveOutOpen(&out, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMRESULT(MMSYSERR_NOERROR));
  // 44100 / 5 = 8820 frames make 200 ms, and two channels make 17640 samples.
  std::vector<int16_t> tone(44100 / 5 * 2);
  for (size_t i = 0; i < tone.size(); i += 2) {
    // i / 2 is the frame, and the sign changes every 50 frames, so one full period takes 100
    // frames.
    const bool high = (i / 2 / 50) % 2;
    tone[i] = high ? 20000 : -20000;
    tone[i + 1] = high ? 8000 : -8000;
  }
  WAVEHDR header{};
  // The header points into the vector's storage, so tone must not be resized or destroyed until
  // the device has finished with it.
  header.lpData = reinterpret_cast<LPSTR>(tone.data());
  header.dwBufferLength = DWORD(tone.size() * sizeof(int16_t));
  ASSERT_EQ(waveOutPrepareHeader(out, &header, sizeof header), MMRESULT(MMSYSERR_NOERROR));
  ASSERT_EQ(waveOutWrite(out, &header, sizeof header), MMRESULT(MMSYSERR_NOERROR));
  // Both clocks move together: audio time plays the sound, and the tick count lets the poll
  // through its limit.
  auto poll = [&](uint32_t millis) {
    w9x::testing::AdvanceAudioClock(millis);
    w9x::testing::AdvanceTickCount(millis);
    s->PollMeters();
  };
  using V = std::vector<std::string>;
  poll(50);
  // 20000 / 2000 = 10 on the left and 8000 / 2000 = 4 on the right.
  EXPECT_EQ((V{Row(s, 0)[1], Row(s, 0)[2]}), (V{"10", "4"})) << "the speakers";
  EXPECT_EQ((V{Row(s, 1)[1], Row(s, 1)[2]}), (V{"10", "4"})) << "the wave line";
  EXPECT_EQ((V{Row(s, 2)[1], Row(s, 2)[2]}), (V{"0", "0"})) << "the synthesizer plays nothing";
  // The wave line is the last row that changed. The synthesizer's row comes after it but stays at
  // 0, so it does not replace these levels.
  EXPECT_EQ(s->LeftChannel(), 10);
  EXPECT_EQ(s->RightChannel(), 4);
  // The tone ends: the meters fall back to nothing.
  poll(300);
  // 350 ms have passed in all, well beyond the 200 ms of the tone.
  EXPECT_EQ((V{Row(s, 0)[1], Row(s, 0)[2]}), (V{"0", "0"})) << "the speakers";
  EXPECT_EQ((V{Row(s, 1)[1], Row(s, 1)[2]}), (V{"0", "0"})) << "the wave line";
  EXPECT_EQ(s->LeftChannel(), 0);
  EXPECT_EQ(s->RightChannel(), 0);
  // The buffer has been played to its end by now, so it can be released, and this comes before the
  // device is closed.
  waveOutUnprepareHeader(out, &header, sizeof header);
  EXPECT_EQ(waveOutClose(out), MMRESULT(MMSYSERR_NOERROR));
}

TEST_F(StuffTest, SettingTheWallpaperRecordsIt) {
  TStuff *s = Make();
  s->SetSetWallpaper("C:\\WINDOWS\\KVZWall.bmp");
  EXPECT_EQ(s->SetWallpaper(), "C:\\WINDOWS\\KVZWall.bmp");
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  // False means that the key is not created, so it has to exist already. The value is read back
  // through a separate registry object, not from the property.
  reg.OpenKey("\\Control Panel\\Desktop", false);
  EXPECT_EQ(reg.ReadString("Wallpaper"), "C:\\WINDOWS\\KVZWall.bmp");
}

}  // namespace
