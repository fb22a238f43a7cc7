// MCI wave-audio and sequencer devices, played into the silent sink by the test clock.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "w9x/sound.h"
#include "w9x/testing.h"
#include "testing/machine_test.h"
#include "testing/needed_libraries.h"
#include "win/windows.h"
#include "testing/sounds.h"
#include "win/mmsystem.h"
#include "win/winuser.h"

using namespace w9x;
using namespace w9x::test;

namespace {

// Drives wave-audio and sequencer devices through mciSendCommandA: a test writes a sound into the
// machine's files, opens it by its DOS path, plays it and asks for mode and position. Plays get on
// when a test calls AdvanceAudioClock. MciTest sets up that clock, wraps the common commands and
// closes what a test leaves open; MciAnswersTest adds a window whose queue collects the
// notification outcomes. Device ids and loaded libraries belong to the process, so the id checks
// depend on that closing, and the synthesizer test skips itself once the library is in.
class MciTest : public MachineFilesTest {
 protected:
  void SetUp() override {
    MachineFilesTest::SetUp();
    // From here on sound time stands still between calls of AdvanceAudioClock, which is why
    // positions can be checked to within a millisecond or two.
    w9x::testing::UseAudioTestClock();
  }
  void TearDown() override {
    // Device ids are handed out per process, and a later test expects its first open to give 1, so
    // nothing may stay open after a test. The close runs before the base class takes down what
    // SetUp built.
    mciSendCommandA(MCI_ALL_DEVICE_ID, MCI_CLOSE, 0, 0);
    MachineFilesTest::TearDown();
  }
  // Without a type the MCI_OPEN_TYPE flag is left out and the device follows from the file's
  // extension. The id is copied back whatever the result, so a failed open overwrites the caller's
  // value too.
  MCIERROR Open(const char *path, const char *type, MCIDEVICEID &id) {
    MCI_OPEN_PARMSA p{};
    p.lpstrDeviceType = type;
    p.lpstrElementName = path;
    MCIERROR e = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT | (type ? MCI_OPEN_TYPE : 0), DWORD_PTR(&p));
    id = p.wDeviceID;
    return e;
  }
  // A refused status call marks the test as failed but lets it go on; the block starts zeroed, so
  // the result is then 0 unless the call wrote something.
  DWORD Status(MCIDEVICEID id, DWORD item) {
    MCI_STATUS_PARMS s{};
    s.dwItem = item;
    EXPECT_EQ(mciSendCommandA(id, MCI_STATUS, MCI_STATUS_ITEM, DWORD_PTR(&s)), 0u);
    return DWORD(s.dwReturn);
  }
  // For commands that need neither flags nor arguments. The callback field stays zero and
  // MCI_NOTIFY is not passed, so no notice is asked for.
  MCIERROR Send(MCIDEVICEID id, UINT msg) {
    MCI_GENERIC_PARMS g{};
    return mciSendCommandA(id, msg, 0, DWORD_PTR(&g));
  }
  static std::string Text(MCIERROR e) {
    char buf[256];
    mciGetErrorStringA(e, buf, sizeof buf);
    return buf;
  }
};

// The sound libraries, and the codecs and sound servers they pull in, are opened when a sound
// is first decoded or played, not with the layer.
TEST(SoundLibrariesTest, AreNotLoadedWithTheLayer) {
  // The address of mciSendCommandA picks the module to inspect, so the test looks at the library
  // that really holds the MCI code, whatever its file is called.
  std::vector<std::string> needed = NeededLibraries(FileHolding(reinterpret_cast<const void *>(&mciSendCommandA)));
  // With an empty list the loop below would pass without having checked anything.
  ASSERT_FALSE(needed.empty());
  for (const std::string &lib : needed)
    for (const char *late : {"sndfile", "asound", "fluidsynth"}) EXPECT_EQ(lib.find(late), std::string::npos) << lib;
}

TEST_F(MciTest, WaveAudioPlaysStopsAndEndsAtItsLength) {
  // The arguments are sample rate, channels and milliseconds: one second of 8000 Hz mono.
  Put("Sounds/ding.wav", MakeWave(8000, 1, 1000));
  MCIDEVICEID id = 0;
  // The file was stored as Sounds/ding.wav, so this open also shows that paths match without
  // regard to case.
  ASSERT_EQ(Open("C:\\SOUNDS\\DING.WAV", "waveaudio", id), 0u);
  EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 1000u);
  EXPECT_EQ(Status(id, MCI_STATUS_MODE), DWORD(MCI_MODE_STOP));
  ASSERT_EQ(Send(id, MCI_PLAY), 0u);
  EXPECT_EQ(Status(id, MCI_STATUS_MODE), DWORD(MCI_MODE_PLAY));
  w9x::testing::AdvanceAudioClock(250);
  EXPECT_NEAR(double(Status(id, MCI_STATUS_POSITION)), 250, 1);
  ASSERT_EQ(Send(id, MCI_STOP), 0u);
  // The position is read once after the stop and then compared exactly: the clock may run on by
  // 100 ms, but a stopped device must not move.
  DWORD at = Status(id, MCI_STATUS_POSITION);
  w9x::testing::AdvanceAudioClock(100);
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), at);
  // Play goes on from the stopped position.
  ASSERT_EQ(Send(id, MCI_PLAY), 0u);
  w9x::testing::AdvanceAudioClock(250);
  // Two plays of 250 ms add up to 500, since a play without MCI_FROM starts where the device
  // stands.
  EXPECT_NEAR(double(Status(id, MCI_STATUS_POSITION)), 500, 2);
  ASSERT_EQ(Send(id, MCI_PAUSE), 0u);
  EXPECT_EQ(Status(id, MCI_STATUS_MODE), DWORD(MCI_MODE_PAUSE));
  ASSERT_EQ(Send(id, MCI_RESUME), 0u);
  // 500 + 600 would be 1100 ms, past the end of the sound. The position must stop at the length,
  // 1000, and the mode go back to stop without any command.
  w9x::testing::AdvanceAudioClock(600);
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 1000u);
  EXPECT_EQ(Status(id, MCI_STATUS_MODE), DWORD(MCI_MODE_STOP));
  MCI_SEEK_PARMS seek{};
  // The device stands at its end after playing out, so a position of 0 can come only from the
  // seek.
  ASSERT_EQ(mciSendCommandA(id, MCI_SEEK, MCI_SEEK_TO_START, DWORD_PTR(&seek)), 0u);
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 0u);
  ASSERT_EQ(Send(id, MCI_CLOSE), 0u);
  // A closed id is refused as invalid, which tells it from a device that is merely stopped.
  EXPECT_EQ(Send(id, MCI_PLAY), DWORD(MCIERR_INVALID_DEVICE_ID));
}

TEST_F(MciTest, WaveAudioShowsOnTheWaveMeter) {
  // The 20000 is the level of the samples, and the meters below must give back exactly that
  // number.
  Put("loud.wav", MakeWave(44100, 2, 500, 20000, true));
  MCIDEVICEID id = 0;
  ASSERT_EQ(Open("c:\\loud.wav", nullptr, id), 0u);
  Send(id, MCI_PLAY);
  w9x::testing::AdvanceAudioClock(50);
  // One side is read from the wave line and the other from the default line, so the sound is shown
  // to reach both.
  EXPECT_EQ(WaveOut::CurrentPeaks(WaveOut::Line::Wave).left, 20000);
  EXPECT_EQ(WaveOut::CurrentPeaks().right, 20000);
  // 50 + 500 ms goes past the 500 ms of sound, so the peak has to fall back to 0 instead of
  // holding its last value.
  w9x::testing::AdvanceAudioClock(500);
  EXPECT_EQ(WaveOut::CurrentPeaks().left, 0);
}

TEST_F(MciTest, PlayFromAndToInMilliseconds) {
  Put("a.wav", MakeWave(8000, 2, 2000));
  MCIDEVICEID id = 0;
  ASSERT_EQ(Open("C:\\a.wav", "waveaudio", id), 0u);
  MCI_PLAY_PARMS p{};
  p.dwFrom = 500;
  p.dwTo = 800;
  // The flags say which fields of the block count; dwFrom and dwTo mean nothing without MCI_FROM
  // and MCI_TO.
  ASSERT_EQ(mciSendCommandA(id, MCI_PLAY, MCI_FROM | MCI_TO, DWORD_PTR(&p)), 0u);
  w9x::testing::AdvanceAudioClock(100);
  EXPECT_NEAR(double(Status(id, MCI_STATUS_POSITION)), 600, 1);
  // The play stands at 600 and would reach 900, but it has to end at dwTo, exactly 800, although
  // the sound goes on to 2000.
  w9x::testing::AdvanceAudioClock(300);
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 800u);
  // 2500 lies past the 2000 ms of the file, so the start itself is out of range and no end is
  // needed to refuse it.
  p.dwFrom = 2500;
  EXPECT_EQ(mciSendCommandA(id, MCI_PLAY, MCI_FROM, DWORD_PTR(&p)), DWORD(MCIERR_OUTOFRANGE));
  MCI_SET_PARMS set{};
  set.dwTimeFormat = 3;
  EXPECT_EQ(mciSendCommandA(id, MCI_SET, MCI_SET_TIME_FORMAT, DWORD_PTR(&set)), DWORD(MCIERR_BAD_TIME_FORMAT));
}

TEST_F(MciTest, OpenFailsWithTheMciTexts) {
  Put("fake.snd", "this is no sound");
  // The true data size is 1600 bytes: 800 frames of 2 bytes for 100 ms at 8000 Hz. The field is
  // little-endian from byte 40, so setting its two low bytes to 0xFF makes it claim 65535.
  std::string lying = MakeWave(8000, 1, 100);
  lying[40] = char(0xFF);  // data chunk size beyond the file
  lying[41] = char(0xFF);
  Put("lying.wav", lying);
  Put("empty.wav", "");
  Put("song.mid", OneSecondSong());
  // A sound RIFF container with a song inside, under a wave name: the wave device has to judge it
  // by its content, since the extension and the RIFF header both look right.
  Put("riff.wav", WrapRmid(OneSecondSong()));
  struct Case {
    const char *path;
    const char *type;
    MCIERROR error;
  };
  // With a type given, the content decides: a song is an invalid file for the wave device, as
  // plain text is for the sequencer. With no type the extension has to lead to a device, and .snd
  // does not. A path that climbs above the drive's root with .. is answered like a missing file.
  const Case cases[] = {
      {"C:\\missing.wav", "waveaudio", MCIERR_FILE_NOT_FOUND},
      {"Q:\\nodrive.wav", "waveaudio", MCIERR_FILE_NOT_FOUND},
      {"C:\\..\\..\\etc\\passwd", "waveaudio", MCIERR_FILE_NOT_FOUND},
      {"C:\\fake.snd", "waveaudio", MCIERR_INVALID_FILE},
      {"C:\\lying.wav", "waveaudio", MCIERR_INVALID_FILE},
      {"C:\\empty.wav", "waveaudio", MCIERR_INVALID_FILE},
      {"C:\\song.mid", "waveaudio", MCIERR_INVALID_FILE},
      {"C:\\riff.wav", "waveaudio", MCIERR_INVALID_FILE},
      {"C:\\fake.snd", "sequencer", MCIERR_INVALID_FILE},
      {"C:\\fake.snd", nullptr, MCIERR_EXTENSION_NOT_FOUND},
      {"C:\\song.mid", "cdaudio", MCIERR_INVALID_DEVICE_NAME},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    MCIDEVICEID id = 77;
    EXPECT_EQ(Open(c.path, c.type, id), c.error);
  }
  EXPECT_EQ(Text(MCIERR_INVALID_FILE),
            "The specified file cannot be played on the specified MCI device. The file may be corrupt, or not in the "
            "correct format.");
  EXPECT_EQ(Text(MCIERR_FILE_NOT_FOUND), "Cannot find the specified file. Make sure the path and filename are correct.");
  // Eight bytes hold seven characters and the terminator, so the text is cut to "Cannot " with its
  // trailing space. The call still reports success.
  char small[8];
  EXPECT_TRUE(mciGetErrorStringA(MCIERR_FILE_NOT_FOUND, small, sizeof small));
  EXPECT_STREQ(small, "Cannot ");
  // The flags promise an element name but there is no block to read it from; this has to come back
  // as an error code, not a crash.
  EXPECT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT, 0), DWORD(MCIERR_NULL_PARAMETER_BLOCK));
}

TEST_F(MciTest, SequencerPlaysMidiAndRmidByTheTempoMap) {
  MidiTrack t;
  // The first argument counts ticks from the event before. At 480 ticks a beat, the first 480 last
  // one beat of 500000 microseconds and the next 960 two beats of 250000. Data that contains a
  // zero byte is given with an explicit length, because a plain literal would end at that byte.
  t.Tempo(0, 500000).Ev(0, std::string("\xC0\x00", 2)).Ev(0, "\x90\x3C\x7F").Tempo(480, 250000).Ev(960, std::string("\x80\x3C\x00", 3));
  std::string smf = MakeMidi(0, 480, {t});  // 0.5 s, then two beats at 0.25 s: 1 s
  Put("tune.mid", smf);
  Put("tune.rmi", WrapRmid(smf));
  // The same song is played bare and inside a RIFF wrapper, and both must give the same times. No
  // type is passed, so both extensions have to lead to the sequencer.
  for (const char *path : {"C:\\tune.mid", "C:\\TUNE.RMI"}) {
    SCOPED_TRACE(path);
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open(path, nullptr, id), 0u);
    EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 1000u);
    ASSERT_EQ(Send(id, MCI_PLAY), 0u);
    w9x::testing::AdvanceAudioClock(300);
    EXPECT_NEAR(double(Status(id, MCI_STATUS_POSITION)), 300, 2);
    // The synthesizer's level can be checked only where a SoundFont is found; the timing checks
    // around it hold with or without one.
    if (SoundFontPath()) {
      EXPECT_GT(WaveOut::CurrentPeaks(WaveOut::Line::Synth).left, 0);
    }
    // A song sounds on the synth line, so the wave line's meter has to stay at 0 while it plays.
    EXPECT_EQ(WaveOut::CurrentPeaks(WaveOut::Line::Wave).left, 0);
    // 300 + 800 ms runs past the one second of the song, so the position is held at the length.
    w9x::testing::AdvanceAudioClock(800);
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 1000u);
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), DWORD(MCI_MODE_STOP));
    ASSERT_EQ(Send(id, MCI_CLOSE), 0u);
  }
}

TEST_F(MciTest, SequencerRefusesLyingMidi) {
  Put("many.mid", MakeMidi(1, 96, {MidiTrack{}}, 4000));
  std::string cut = OneSecondSong();
  // Cutting the last six bytes shortens the track's data but leaves the length in its header as it
  // was, so the track claims more than the file holds.
  Put("cut.mid", cut.substr(0, cut.size() - 6));
  MCIDEVICEID id = 0;
  // The refusal has to come at the open already, before there is a device that could play the
  // damaged song.
  EXPECT_EQ(Open("C:\\many.mid", "sequencer", id), DWORD(MCIERR_INVALID_FILE));
  EXPECT_EQ(Open("C:\\cut.mid", "sequencer", id), DWORD(MCIERR_INVALID_FILE));
}

TEST_F(MciTest, OpenPlayStopAtOnceLeavesNothingPlaying) {
  Put("x.wav", MakeWave(22050, 2, 3000));
  // No clock step lies between play, stop and close. Each sound is 3000 ms long, so a stream that
  // survived any of the twenty rounds would still be sounding afterwards.
  for (int i = 0; i < 20; ++i) {
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open("C:\\x.wav", "waveaudio", id), 0u);
    ASSERT_EQ(Send(id, MCI_PLAY), 0u);
    ASSERT_EQ(Send(id, MCI_STOP), 0u);
    ASSERT_EQ(Send(id, MCI_CLOSE), 0u);
  }
  // The clock has to move once after the last close, or a stream left behind would have had no
  // chance to show on the meter.
  w9x::testing::AdvanceAudioClock(20);
  EXPECT_EQ(WaveOut::CurrentPeaks().left, 0);
}

}  // namespace

namespace {

// The window exists only to own a queue for posted messages, so it handles none itself.
LRESULT QuietProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

TEST_F(MciTest, NotifyPostsTheOutcomeToTheWindow) {
  Put("n.wav", MakeWave(8000, 1, 200));
  WNDCLASSA wc{};
  wc.lpfnWndProc = QuietProc;
  wc.lpszClassName = "MciNotifyTest";
  RegisterClassA(&wc);
  HWND wnd = CreateWindowExA(0, "MciNotifyTest", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(wnd, nullptr);
  MCIDEVICEID id = 0;
  ASSERT_EQ(Open("C:\\n.wav", "waveaudio", id), 0u);
  MCI_PLAY_PARMS p{};
  // With MCI_NOTIFY in the flags, the callback field holds the window that gets MM_MCINOTIFY.
  p.dwCallback = reinterpret_cast<DWORD_PTR>(wnd);
  ASSERT_EQ(mciSendCommandA(id, MCI_PLAY, MCI_NOTIFY, DWORD_PTR(&p)), 0u);
  MSG msg{};
  // The clock has not moved since the play began, so the sound cannot have ended and no notice may
  // be waiting.
  EXPECT_FALSE(PeekMessageA(&msg, wnd, MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE));
  // A second play with notify supersedes the first.
  ASSERT_EQ(mciSendCommandA(id, MCI_PLAY, MCI_NOTIFY, DWORD_PTR(&p)), 0u);
  // The notice of the first play is posted by the second play command itself, without a clock
  // step. Its wParam carries the outcome and its lParam the device id.
  ASSERT_TRUE(PeekMessageA(&msg, wnd, MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE));
  EXPECT_EQ(msg.wParam, WPARAM(MCI_NOTIFY_SUPERSEDED));
  EXPECT_EQ(msg.lParam, LPARAM(id));
  // 300 ms outlasts the 200 ms sound, and this notice belongs to the second play.
  w9x::testing::AdvanceAudioClock(300);
  ASSERT_TRUE(PeekMessageA(&msg, wnd, MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE));
  EXPECT_EQ(msg.wParam, WPARAM(MCI_NOTIFY_SUCCESSFUL));
  // Stopped before the end: aborted.
  MCI_SEEK_PARMS seek{};
  // The device stands at its end, 200 ms. Without going back to the start there would be nothing
  // left for the stop to interrupt.
  mciSendCommandA(id, MCI_SEEK, MCI_SEEK_TO_START, DWORD_PTR(&seek));
  ASSERT_EQ(mciSendCommandA(id, MCI_PLAY, MCI_NOTIFY, DWORD_PTR(&p)), 0u);
  Send(id, MCI_STOP);
  ASSERT_TRUE(PeekMessageA(&msg, wnd, MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE));
  EXPECT_EQ(msg.wParam, WPARAM(MCI_NOTIFY_ABORTED));
  Send(id, MCI_CLOSE);
  DestroyWindow(wnd);
}

}  // namespace

namespace {

TEST_F(MciTest, ASecondSequencerPlayEndsTheFirst) {
  Put("one.mid", OneSecondSong());
  Put("two.mid", OneSecondSong());
  MCIDEVICEID a = 0, b = 0;
  ASSERT_EQ(Open("C:\\one.mid", "sequencer", a), 0u);
  ASSERT_EQ(Open("C:\\two.mid", "sequencer", b), 0u);
  ASSERT_EQ(Send(a, MCI_PLAY), 0u);
  w9x::testing::AdvanceAudioClock(200);
  // Starting the second song ends the first, although the two are separate devices with separate
  // files.
  ASSERT_EQ(Send(b, MCI_PLAY), 0u);
  w9x::testing::AdvanceAudioClock(300);
  EXPECT_EQ(Status(a, MCI_STATUS_MODE), DWORD(MCI_MODE_STOP));
  // The first song had played just 200 ms, yet it reads 1000: a play ended this way leaves its
  // device at the end of the song, not where the sound broke off.
  EXPECT_EQ(Status(a, MCI_STATUS_POSITION), 1000u);
  EXPECT_EQ(Status(b, MCI_STATUS_MODE), DWORD(MCI_MODE_PLAY));
  // The second song began at its own start, so its position counts the 300 ms since then and not
  // the 500 since the first play.
  EXPECT_NEAR(double(Status(b, MCI_STATUS_POSITION)), 300, 30);
}

}  // namespace

namespace {

// A window that collects MM_MCINOTIFY codes, in order.
class MciAnswersTest : public MciTest {
 protected:
  void SetUp() override {
    MciTest::SetUp();
    WNDCLASSA wc{};
    wc.lpfnWndProc = QuietProc;
    wc.lpszClassName = "MciAnswersTest";
    RegisterClassA(&wc);
    wnd_ = CreateWindowExA(0, "MciAnswersTest", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can count
    // on wnd_ being a window.
    ASSERT_NE(wnd_, nullptr);
  }
  void TearDown() override {
    DestroyWindow(wnd_);
    MciTest::TearDown();
  }
  // Takes the notices out of the queue, so a call returns those posted since the call before. Only
  // outcomes are kept; a test with two devices cannot tell here which one a notice came from.
  std::vector<WPARAM> Notices() {
    std::vector<WPARAM> got;
    MSG msg{};
    while (PeekMessageA(&msg, wnd_, MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE)) got.push_back(msg.wParam);
    return got;
  }
  // from and to take effect only if flags contains MCI_FROM or MCI_TO. The block is gone when this
  // returns, while the notice may be posted much later.
  MCIERROR PlayNotify(MCIDEVICEID id, DWORD flags = 0, DWORD from = 0, DWORD to = 0) {
    MCI_PLAY_PARMS p{};
    p.dwCallback = DWORD_PTR(wnd_);
    p.dwFrom = from;
    p.dwTo = to;
    return mciSendCommandA(id, MCI_PLAY, MCI_NOTIFY | flags, DWORD_PTR(&p));
  }
  HWND wnd_ = nullptr;
};

using Notes = std::vector<WPARAM>;

TEST_F(MciAnswersTest, ARefusedPlayLeavesTheRunningPlayAlone) {
  Put("a.wav", MakeWave(8000, 1, 1000));
  MCIDEVICEID id = 0;
  ASSERT_EQ(Open("C:\\a.wav", "waveaudio", id), 0u);
  ASSERT_EQ(PlayNotify(id), 0u);
  w9x::testing::AdvanceAudioClock(400);
  struct Case {
    DWORD flags, from, to;
  };
  const Case refused[] = {
      {MCI_FROM, 2500, 0},           // starts past the end
      {MCI_TO, 0, 3000},             // ends past the end
      {MCI_FROM | MCI_TO, 600, 300},  // backwards
      {MCI_TO, 0, 100},              // ends before the position
  };
  // The play stands at 400 of 1000 ms for all four cases, as the clock does not move in the loop.
  // That is what makes an end at 100 lie behind the position.
  for (const Case &c : refused) {
    SCOPED_TRACE(::testing::Message() << c.flags << " " << c.from << " " << c.to);
    EXPECT_EQ(PlayNotify(id, c.flags, c.from, c.to), DWORD(MCIERR_OUTOFRANGE));
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), DWORD(MCI_MODE_PLAY));
    // An accepted command with notify would post a superseded notice here. A refused one must post
    // nothing and leave the earlier notification pending.
    EXPECT_EQ(Notices(), Notes{});
  }
  EXPECT_NEAR(double(Status(id, MCI_STATUS_POSITION)), 400, 1);
  // 400 + 700 ms passes the end, and exactly one notice arrives: the success of the play started
  // before the refusals.
  w9x::testing::AdvanceAudioClock(700);
  EXPECT_EQ(Notices(), Notes{MCI_NOTIFY_SUCCESSFUL});
}

TEST_F(MciAnswersTest, ACommandWithNotifySupersedesThePendingNotification) {
  Put("a.wav", MakeWave(8000, 1, 1000));
  char text[64];
  MCI_STATUS_PARMS status{};
  status.dwItem = MCI_STATUS_POSITION;
  MCI_SET_PARMS set{};
  MCI_GETDEVCAPS_PARMS caps{};
  caps.dwItem = MCI_GETDEVCAPS_CAN_PLAY;
  MCI_INFO_PARMSA info{0, text, sizeof text};
  MCI_GENERIC_PARMS generic{};
  struct Case {
    const char *name;
    UINT msg;
    DWORD flags;
    // The blocks differ in type, but each MCI block begins with dwCallback, so the loop can set
    // the window through this one pointer type.
    MCI_GENERIC_PARMS *parms;
  };
  const Case cases[] = {
      {"status", MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<MCI_GENERIC_PARMS *>(&status)},
      {"set", MCI_SET, 0, reinterpret_cast<MCI_GENERIC_PARMS *>(&set)},
      {"capability", MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM, reinterpret_cast<MCI_GENERIC_PARMS *>(&caps)},
      {"info", MCI_INFO, MCI_INFO_PRODUCT, reinterpret_cast<MCI_GENERIC_PARMS *>(&info)},
      {"pause", MCI_PAUSE, 0, &generic},
      {"stop", MCI_STOP, 0, &generic},
  };
  MCIDEVICEID id = 0;
  ASSERT_EQ(Open("C:\\a.wav", "waveaudio", id), 0u);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MCI_SEEK_PARMS seek{};
    // The round before left the device stopped at some position. Starting over gives each play its
    // full 1000 ms, so it is still running when the command arrives.
    ASSERT_EQ(mciSendCommandA(id, MCI_SEEK, MCI_SEEK_TO_START, DWORD_PTR(&seek)), 0u);
    ASSERT_EQ(PlayNotify(id), 0u);
    c.parms->dwCallback = DWORD_PTR(wnd_);
    ASSERT_EQ(mciSendCommandA(id, c.msg, c.flags | MCI_NOTIFY, DWORD_PTR(c.parms)), 0u);
    // Order counts: the command first supersedes the play's notification, then posts its own
    // success, since it is done when the call returns.
    EXPECT_EQ(Notices(), (Notes{MCI_NOTIFY_SUPERSEDED, MCI_NOTIFY_SUCCESSFUL}));
    // Nothing is left to end as aborted.
    Send(id, MCI_STOP);
    // 1100 ms is longer than the sound, so a late success notice would have had time to arrive,
    // just as an aborted one would have from the stop.
    w9x::testing::AdvanceAudioClock(1100);
    EXPECT_EQ(Notices(), Notes{});
  }
  // A pause without notify keeps the play's notification for the resumed play; a
  // sequencer's pause ends it.
  ASSERT_EQ(PlayNotify(id), 0u);
  ASSERT_EQ(Send(id, MCI_PAUSE), 0u);
  EXPECT_EQ(Notices(), Notes{});
  ASSERT_EQ(Send(id, MCI_RESUME), 0u);
  // The resumed play still has the whole second ahead of it, because the pause came without a
  // clock step.
  w9x::testing::AdvanceAudioClock(1100);
  EXPECT_EQ(Notices(), Notes{MCI_NOTIFY_SUCCESSFUL});
  Put("s.mid", OneSecondSong());
  MCIDEVICEID seq = 0;
  ASSERT_EQ(Open("C:\\s.mid", "sequencer", seq), 0u);
  ASSERT_EQ(PlayNotify(seq), 0u);
  ASSERT_EQ(Send(seq, MCI_PAUSE), 0u);
  EXPECT_EQ(Notices(), Notes{MCI_NOTIFY_ABORTED});
}

TEST_F(MciAnswersTest, RefusalsGiveTheCodesOfWindows) {
  Put("a.wav", MakeWave(8000, 1, 1000));
  MCI_OPEN_PARMSA open{};
  open.lpstrDeviceType = "waveaudio";
  open.lpstrElementName = "C:\\a.wav";
  open.lpstrAlias = "tune";
  // Open has no parameter for an alias, so this test fills in the block itself.
  ASSERT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_OPEN_ALIAS, DWORD_PTR(&open)), 0u);
  MCIDEVICEID id = open.wDeviceID;
  MCI_OPEN_PARMSA again = open;
  // The copy differs from the first open only in the case of the alias, and must still count as a
  // duplicate.
  again.lpstrAlias = "TUNE";
  MCI_STATUS_PARMS status{};
  status.dwItem = MCI_STATUS_MODE;
  MCI_SEEK_PARMS seek{};
  MCI_GETDEVCAPS_PARMS caps{};
  char tiny[4];
  MCI_INFO_PARMSA info{0, tiny, sizeof tiny};
  MCI_GENERIC_PARMS g{};
  struct Case {
    const char *name;
    MCIDEVICEID device;
    UINT msg;
    DWORD flags;
    void *parms;
    MCIERROR error;
  };
  // The cases share one device that has not played yet, and the refusals of resume and pause
  // depend on that. A case that started it would change the answers after it; the mode is checked
  // after the loop for this reason.
  const Case cases[] = {
      {"alias in use", 0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_OPEN_ALIAS, &again, MCIERR_DUPLICATE_ALIAS},
      {"status of all", MCI_ALL_DEVICE_ID, MCI_STATUS, MCI_STATUS_ITEM, &status, MCIERR_CANNOT_USE_ALL},
      {"resume when stopped", id, MCI_RESUME, 0, &g, MCIERR_NONAPPLICABLE_FUNCTION},
      {"pause never played", id, MCI_PAUSE, 0, &g, MCIERR_NONAPPLICABLE_FUNCTION},
      {"seek to start and to", id, MCI_SEEK, MCI_SEEK_TO_START | MCI_TO, &seek, MCIERR_FLAGS_NOT_COMPATIBLE},
      {"seek to start and end", id, MCI_SEEK, MCI_SEEK_TO_START | MCI_SEEK_TO_END, &seek, MCIERR_FLAGS_NOT_COMPATIBLE},
      {"seek nowhere", id, MCI_SEEK, 0, &seek, MCIERR_MISSING_PARAMETER},
      {"capability without item", id, MCI_GETDEVCAPS, 0, &caps, MCIERR_MISSING_PARAMETER},
      {"info without item", id, MCI_INFO, 0, &info, MCIERR_MISSING_PARAMETER},
      {"info too long", id, MCI_INFO, MCI_INFO_FILE, &info, MCIERR_PARAM_OVERFLOW},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mciSendCommandA(c.device, c.msg, c.flags, DWORD_PTR(c.parms)), c.error);
  }
  EXPECT_STREQ(tiny, "C:\\");
  EXPECT_EQ(Status(id, MCI_STATUS_MODE), DWORD(MCI_MODE_STOP));
  // Once played to its end, a wave device has nothing to pause either.
  ASSERT_EQ(Send(id, MCI_PLAY), 0u);
  // The sound has played out after 1000 ms, so the device is as stopped as before its first play.
  w9x::testing::AdvanceAudioClock(1100);
  EXPECT_EQ(Send(id, MCI_PAUSE), DWORD(MCIERR_NONAPPLICABLE_FUNCTION));
  EXPECT_EQ(Text(MCIERR_CANNOT_USE_ALL), "The device name \"all\" is not allowed for this command.");
}

TEST_F(MciAnswersTest, CapabilitiesAndInformation) {
  Put("a.wav", MakeWave(8000, 1, 500));
  Put("s.mid", OneSecondSong());
  MCIDEVICEID wave = 0, seq = 0;
  ASSERT_EQ(Open("C:\\a.wav", nullptr, wave), 0u);
  ASSERT_EQ(Open("C:\\s.mid", nullptr, seq), 0u);
  struct Case {
    DWORD item;
    DWORD wave, seq;
  };
  const Case cases[] = {
      {MCI_GETDEVCAPS_DEVICE_TYPE, MCI_DEVTYPE_WAVEFORM_AUDIO, MCI_DEVTYPE_SEQUENCER},
      {MCI_GETDEVCAPS_HAS_AUDIO, TRUE, TRUE},
      {MCI_GETDEVCAPS_HAS_VIDEO, FALSE, FALSE},
      {MCI_GETDEVCAPS_USES_FILES, TRUE, TRUE},
      {MCI_GETDEVCAPS_COMPOUND_DEVICE, TRUE, TRUE},
      {MCI_GETDEVCAPS_CAN_PLAY, TRUE, TRUE},
      {MCI_GETDEVCAPS_CAN_EJECT, FALSE, FALSE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.item);
    MCI_GETDEVCAPS_PARMS p{};
    p.dwItem = c.item;
    // The marker shows that the call wrote its answer: an untouched zero would look like a true
    // FALSE.
    p.dwReturn = 0xFEEDABAD;
    ASSERT_EQ(mciSendCommandA(wave, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM, DWORD_PTR(&p)), 0u);
    EXPECT_EQ(p.dwReturn, c.wave);
    // Set again, or the wave device's answer left in the block could pass for the sequencer's.
    p.dwReturn = 0xFEEDABAD;
    ASSERT_EQ(mciSendCommandA(seq, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM, DWORD_PTR(&p)), 0u);
    EXPECT_EQ(p.dwReturn, c.seq);
  }
  MCI_GETDEVCAPS_PARMS outs{};
  outs.dwItem = MCI_WAVE_GETDEVCAPS_OUTPUTS;
  ASSERT_EQ(mciSendCommandA(wave, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM, DWORD_PTR(&outs)), 0u);
  // The wave device has to agree with the waveOut functions, whatever number of outputs they
  // report.
  EXPECT_EQ(outs.dwReturn, waveOutGetNumDevs());
  char buf[128];
  MCI_INFO_PARMSA info{0, buf, sizeof buf};
  ASSERT_EQ(mciSendCommandA(wave, MCI_INFO, MCI_INFO_FILE, DWORD_PTR(&info)), 0u);
  EXPECT_STREQ(buf, "C:\\a.wav");
  ASSERT_EQ(mciSendCommandA(seq, MCI_INFO, MCI_INFO_PRODUCT, DWORD_PTR(&info)), 0u);
  EXPECT_GT(std::strlen(buf), 0u);
}

TEST_F(MciAnswersTest, ADeviceTypeAloneOpensAnEmptyDeviceAndIdsAreReused) {
  Put("a.wav", MakeWave(8000, 1, 500));
  MCI_OPEN_PARMSA byId{};
  // MCI_OPEN_TYPE_ID makes the name field carry a device type number in place of a string pointer.
  byId.lpstrDeviceType = reinterpret_cast<LPCSTR>(uintptr_t(MCI_DEVTYPE_WAVEFORM_AUDIO));
  ASSERT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID, DWORD_PTR(&byId)), 0u);
  // This holds only while no device is open from an earlier test, which the fixture's TearDown
  // sees to.
  EXPECT_EQ(byId.wDeviceID, 1u);
  MCI_OPEN_PARMSA empty{};
  empty.lpstrDeviceType = "sequencer";
  empty.lpstrElementName = "";
  ASSERT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, DWORD_PTR(&empty)), 0u);
  EXPECT_EQ(empty.wDeviceID, 2u);
  for (MCIDEVICEID id : {byId.wDeviceID, empty.wDeviceID}) {
    // A device without a file can be asked for its state like any other: it has length 0 and is
    // stopped.
    EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 0u);
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), DWORD(MCI_MODE_STOP));
    char buf[32];
    MCI_INFO_PARMSA info{0, buf, sizeof buf};
    // There is no file whose name could be given, and that is a different error from a missing
    // parameter.
    EXPECT_EQ(mciSendCommandA(id, MCI_INFO, MCI_INFO_FILE, DWORD_PTR(&info)), DWORD(MCIERR_NONAPPLICABLE_FUNCTION));
  }
  // Ids are the lowest free ones.
  ASSERT_EQ(Send(1, MCI_CLOSE), 0u);
  MCIDEVICEID id = 0;
  ASSERT_EQ(Open("C:\\a.wav", nullptr, id), 0u);
  // Device 2 is still open, so the new device fills the gap at 1 instead of becoming 3.
  EXPECT_EQ(id, 1u);
  ASSERT_EQ(mciSendCommandA(MCI_ALL_DEVICE_ID, MCI_CLOSE, 0, 0), 0u);
  ASSERT_EQ(Open("C:\\a.wav", nullptr, id), 0u);
  // With every device closed, the numbering starts at 1 again.
  EXPECT_EQ(id, 1u);
}

TEST_F(MciAnswersTest, WaveAudioCountsInBytesAndSamples) {
  Put("a.wav", MakeWave(8000, 2, 1000));  // 4 bytes a frame
  MCIDEVICEID id = 0;
  ASSERT_EQ(Open("C:\\a.wav", "waveaudio", id), 0u);
  auto setFormat = [&](MCIDEVICEID dev, DWORD f) {
    MCI_SET_PARMS set{};
    set.dwTimeFormat = f;
    return mciSendCommandA(dev, MCI_SET, MCI_SET_TIME_FORMAT, DWORD_PTR(&set));
  };
  struct Case {
    DWORD format, length, from, to;
  };
  // One second in three units: 8000 frames, 32000 bytes at 4 a frame, 1000 ms. The range is the
  // middle half each time, so 2000 samples, 8000 bytes and 250 ms name the same point.
  const Case cases[] = {
      {MCI_FORMAT_SAMPLES, 8000, 2000, 6000},
      {MCI_FORMAT_BYTES, 32000, 8000, 24000},
      {MCI_FORMAT_MILLISECONDS, 1000, 250, 750},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.format);
    ASSERT_EQ(setFormat(id, c.format), 0u);
    EXPECT_EQ(Status(id, MCI_STATUS_TIME_FORMAT), c.format);
    EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), c.length);
    MCI_PLAY_PARMS p{};
    p.dwFrom = c.from;
    p.dwTo = c.to;
    ASSERT_EQ(mciSendCommandA(id, MCI_PLAY, MCI_FROM | MCI_TO, DWORD_PTR(&p)), 0u);
    // The range lasts 500 ms in any of the units, so 600 ms passes its end and the position can be
    // compared exactly.
    w9x::testing::AdvanceAudioClock(600);
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), c.to);
    // One unit past the length is refused, so the limit is checked in the format now set. dwFrom
    // is still filled in but has no effect without MCI_FROM.
    p.dwTo = c.length + 1;
    EXPECT_EQ(mciSendCommandA(id, MCI_PLAY, MCI_TO, DWORD_PTR(&p)), DWORD(MCIERR_OUTOFRANGE));
  }
  ASSERT_EQ(setFormat(id, MCI_FORMAT_SAMPLES), 0u);
  MCI_SEEK_PARMS seek{};
  seek.dwTo = 4001;
  ASSERT_EQ(mciSendCommandA(id, MCI_SEEK, MCI_TO, DWORD_PTR(&seek)), 0u);
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 4001u);
  ASSERT_EQ(setFormat(id, MCI_FORMAT_MILLISECONDS), 0u);
  // 4001 samples at 8 a millisecond are 500.125 ms, which reads as 500. The format changes how the
  // position is told, not where it is.
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 500u);
  // The sequencer counts in milliseconds only.
  Put("s.mid", OneSecondSong());
  MCIDEVICEID seq = 0;
  ASSERT_EQ(Open("C:\\s.mid", "sequencer", seq), 0u);
  EXPECT_EQ(setFormat(seq, MCI_FORMAT_BYTES), DWORD(MCIERR_BAD_TIME_FORMAT));
  EXPECT_EQ(setFormat(seq, MCI_FORMAT_MILLISECONDS), 0u);
}

}  // namespace

namespace {

// On Linux /proc/self/maps lists the files mapped into this process, so a loaded library shows up
// by its path. If the list cannot be opened, the answer is false.
bool SynthesizerLibraryLoaded() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("libfluidsynth") != std::string::npos) return true;
  return false;
}

TEST_F(MciTest, TheSynthesizerLibraryLoadsAtTheFirstSequencerPlay) {
  // A library that is already in cannot show the moment of its loading, so the test has meaning
  // only before the first song of the process.
  if (SynthesizerLibraryLoaded()) GTEST_SKIP() << "an earlier test of this process played a sequencer";
  // The font has to exist but not to work: the song below must still reach its end on time.
  auto font = Put("font.sf2", "not really a SoundFont");
  Put("a.wav", MakeWave(8000, 1, 200));
  Put("s.mid", OneSecondSong());
  setenv("W9X_SOUNDFONT", font.c_str(), 1);
  MCIDEVICEID wave = 0, seq = 0;
  ASSERT_EQ(Open("C:\\a.wav", nullptr, wave), 0u);
  ASSERT_EQ(Send(wave, MCI_PLAY), 0u);
  ASSERT_EQ(Open("C:\\s.mid", nullptr, seq), 0u);
  w9x::testing::AdvanceAudioClock(300);
  EXPECT_FALSE(SynthesizerLibraryLoaded());  // wave audio and opening a song need none of it
  // The first play of a song, not its open above, is what brings the library in.
  ASSERT_EQ(Send(seq, MCI_PLAY), 0u);
  w9x::testing::AdvanceAudioClock(1100);
  EXPECT_EQ(Status(seq, MCI_STATUS_POSITION), 1000u);
  EXPECT_TRUE(SynthesizerLibraryLoaded());
  unsetenv("W9X_SOUNDFONT");
}

}  // namespace
