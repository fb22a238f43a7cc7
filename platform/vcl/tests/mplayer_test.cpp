// TMediaPlayer over the machine's MCI devices, played by the audio test clock.
#include <gtest/gtest.h>

#include "w9x/machine.h"
#include "w9x/sound.h"
#include "w9x/testing.h"
#include "testing/sounds.h"
#include "testing/machine_test.h"
#include "vcl/MPlayer.h"

namespace {

using w9x::test::MakeWave;
using w9x::test::OneSecondSong;

// Gives each test its own machine files and the audio test clock, so the tests move time with
// AdvanceAudioClock instead of waiting for real sound.
class MediaPlayerTest : public w9x::test::MachineFilesTest {
 protected:
  void SetUp() override {
    MachineFilesTest::SetUp();
    w9x::testing::UseAudioTestClock();
  }
  // Returns the text of the error that Open raises, or an empty string if it succeeds. A
  // comparison with an expected text therefore fails for an unexpected success too. Exceptions of
  // other types pass through.
  static std::string ErrorOf(TMediaPlayer &mp) {
    try {
      mp.Open();
    } catch (const EMCIDeviceError &e) {
      return e.Message();
    }
    return "";
  }
};

TEST_F(MediaPlayerTest, OpenPlayStopAsTheListCheckDoes) {
  Put("Media/chord.wav", MakeWave(11025, 2, 800));
  TMediaPlayer mp(nullptr);
  EXPECT_EQ(mp.Mode(), mpNotReady);
  mp.SetDeviceType(dtWaveAudio);
  // The file was stored as Media/chord.wav; the other case in this path must still find it.
  mp.SetFileName("C:\\MEDIA\\CHORD.WAV");
  mp.Open();
  EXPECT_NE(mp.DeviceID(), 0u);
  // Lengths and positions are in milliseconds here, matching the 800 given to MakeWave.
  EXPECT_EQ(mp.Length(), 800);
  EXPECT_EQ(mp.Mode(), mpStopped);
  mp.Play();
  EXPECT_EQ(mp.Mode(), mpPlaying);
  mp.Stop();
  EXPECT_EQ(mp.Mode(), mpStopped);
  EXPECT_EQ(mp.Error(), 0u);
}

TEST_F(MediaPlayerTest, PositionReachesTheLengthAtTheEnd) {
  Put("tune.mid", OneSecondSong());
  TMediaPlayer mp(nullptr);
  mp.SetDeviceType(dtSequencer);
  mp.SetFileName("c:\\tune.mid");
  mp.Open();
  ASSERT_EQ(mp.Length(), 1000);
  mp.Play();
  w9x::testing::AdvanceAudioClock(400);
  EXPECT_NEAR(mp.Position(), 400, 2);
  mp.Pause();
  EXPECT_EQ(mp.Mode(), mpPaused);
  // The clock runs on while the player is paused, but the position must stay at about 400.
  w9x::testing::AdvanceAudioClock(300);
  EXPECT_NEAR(mp.Position(), 400, 2);
  mp.Pause();  // a paused player resumes
  EXPECT_EQ(mp.Mode(), mpPlaying);
  // 400 + 700 goes 100 past the end of the 1000 millisecond song. The position must stop at the
  // length and the mode change to stopped without a call to Stop.
  w9x::testing::AdvanceAudioClock(700);
  EXPECT_EQ(mp.Position(), mp.Length());
  EXPECT_EQ(mp.Mode(), mpStopped);
  // At the end, Play starts from the beginning again.
  mp.Play();
  w9x::testing::AdvanceAudioClock(100);
  EXPECT_NEAR(mp.Position(), 100, 2);
  mp.Rewind();
  EXPECT_EQ(mp.Position(), 0);
  mp.SetPosition(750);
  EXPECT_EQ(mp.Position(), 750);
}

TEST_F(MediaPlayerTest, OpenClosesWhatWasOpenFirst) {
  Put("a.wav", MakeWave(8000, 1, 500));
  Put("b.wav", MakeWave(8000, 1, 300));
  TMediaPlayer mp(nullptr);
  mp.SetDeviceType(dtWaveAudio);
  mp.SetFileName("C:\\a.wav");
  mp.Open();
  MCIDEVICEID first = mp.DeviceID();
  // The first file is left playing, so opening the second has to end a running sound as well as
  // close an idle device.
  mp.Play();
  mp.SetFileName("C:\\b.wav");
  mp.Open();
  // The first device is gone: its id, the lowest free one, is handed out again.
  EXPECT_EQ(mp.DeviceID(), first);
  EXPECT_EQ(mp.Length(), 300);
  EXPECT_EQ(mp.Mode(), mpStopped);
  MCI_GENERIC_PARMS g{};
  // Had the first device stayed open, the second would have got this next id. The error shows that
  // no device is behind it.
  EXPECT_EQ(mciSendCommandA(first + 1, MCI_STOP, 0, DWORD_PTR(&g)), DWORD(MCIERR_INVALID_DEVICE_ID));
  // A failed open leaves nothing open, so the last file is closed too.
  mp.SetFileName("C:\\none.wav");
  EXPECT_THROW(mp.Open(), EMCIDeviceError);
  EXPECT_EQ(mp.DeviceID(), 0u);
  EXPECT_EQ(mp.Mode(), mpNotReady);
}

TEST_F(MediaPlayerTest, FailuresRaiseWithTheMciTexts) {
  Put("notes.snd", "plain text, no sound");
  Put("song.mid", OneSecondSong());
  std::string cut = OneSecondSong();
  // Without its last seven bytes the song breaks off before its end.
  Put("cut.mid", cut.substr(0, cut.size() - 7));
  TMediaPlayer mp(nullptr);
  const std::string invalid =
      "The specified file cannot be played on the specified MCI device. The file may be corrupt, or not in the "
      "correct format.";
  struct Case {
    TMPDeviceTypes type;
    const char *file;
    std::string text;
  };
  // The second case is a sound file that is valid but given to the wrong device type, and it gets
  // the same text as broken data. The last fails by its extension alone, before any device is
  // chosen.
  const Case cases[] = {
      {dtWaveAudio, "C:\\notes.snd", invalid},
      {dtWaveAudio, "C:\\song.mid", invalid},
      {dtSequencer, "C:\\cut.mid", invalid},
      {dtSequencer, "C:\\notes.snd", invalid},
      {dtWaveAudio, "C:\\nothere.wav", "Cannot find the specified file. Make sure the path and filename are correct."},
      {dtAutoSelect, "C:\\notes.snd", "Cannot determine the device type from the given filename extension."},
  };
  // One player serves all cases in turn, so a failed open must leave it ready for the next file.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    mp.SetDeviceType(c.type);
    mp.SetFileName(c.file);
    EXPECT_EQ(ErrorOf(mp), c.text);
    EXPECT_NE(mp.Error(), 0u);
  }
  TMediaPlayer closed(nullptr);
  EXPECT_THROW(closed.Play(), EMCIDeviceError);
  EXPECT_THROW(closed.Stop(), EMCIDeviceError);
  EXPECT_THROW(closed.Position(), EMCIDeviceError);
  // Needs no failure branch for a call that returns, as the check above already showed that Stop
  // raises here. This block compares the text only.
  try {
    closed.Stop();
  } catch (const EMCIDeviceError &e) {
    EXPECT_EQ(e.Message(), "No MCI device open");
  }
  closed.Close();  // nothing open: nothing to do
}

TEST_F(MediaPlayerTest, AutoSelectByExtensionAndFreedWhilePlaying) {
  Put("x.WAV", MakeWave(8000, 1, 1000, 20000, true));
  auto *mp = new TMediaPlayer(nullptr);
  // No device type is set, so the player has to find it from the extension, here in upper case.
  mp->SetFileName("C:\\x.WAV");
  mp->Open();
  mp->Play();
  w9x::testing::AdvanceAudioClock(50);
  // Shows that sound is really coming out; without it the zero after the deletion would prove
  // nothing.
  EXPECT_GT(w9x::WaveOut::CurrentPeaks().left, 0);
  delete mp;  // closes the device: the sound stops
  w9x::testing::AdvanceAudioClock(50);
  EXPECT_EQ(w9x::WaveOut::CurrentPeaks().left, 0);
}

}  // namespace
