// The sound panel: the player chosen by extension, the idle-time display against the test clocks,
// Next and Previous, Stop, and the volume slider on mixers described in machine.ini.
#include <QImage>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vcl/qt/Controls.h"
#include "w9x/testing.h"
#include "fake_state.h"
#include "frontend/PLR.h"
#include "frontend/Unit1.h"
#include "support/tessivar_fixture.h"
#include "testing/pixels.h"
#include "vcl/Forms.h"
#include "vcl/Testing.h"
#include "win/libloader.h"
#include "win/mmsystem.h"
#include "win/sysinfo.h"
#include "testing/sounds.h"

namespace {

namespace fs = std::filesystem;

// One card: a stereo master line with volume, mute and a peak meter, and one source line.
const char kCard[] = R"(
[Mixer]
Software=no
Devices=1
[Mixer.0]
Name=Card One
Destinations=1
[Mixer.0.D0]
Name=Master Out
Channels=2
Sources=1
Controls=3
[Mixer.0.D0.C0]
Type=volume
Min=0
Max=65535
Values=1000,2000
[Mixer.0.D0.C1]
Type=mute
Values=1
[Mixer.0.D0.C2]
Type=peakmeter
Name=Master Meter
Values=0,0
[Mixer.0.D0.S0]
Name=Wave Source
Channels=2
)";

// Plays sounds through the main window under clocks that the test moves itself. A fake decoder
// library, shared by window and fixture, records its calls in fake_ and takes its answers from
// there, while machine.ini describes the mixers. Describe has to run before StartSounds, as the
// windows look for mixers when they are created. After Play, a test moves a clock or the fake
// position, runs an idle pass and reads the display.
class SoundPanelTest : public TessivarFixture {
protected:
  void SetUp() override {
    TessivarFixture::SetUp();
    w9x::testing::UseAudioTestClock();
    w9x::testing::SetTickCount(100000);
    // Found by the library search order (the Windows system folder) when the window loads it.
    machine_->InstallProgram(FRONTEND_FAKE_MPEGDLL, "C:\\WINDOWS\\SYSTEM\\mpegdll.dll");
    // Loading the library here as well holds a reference of the fixture's own, so fake_ stays
    // valid even if the window releases the library. Both see the same state because a process
    // loads a module once.
    module_ = LoadLibraryA("C:\\WINDOWS\\SYSTEM\\mpegdll.dll");
    ASSERT_NE(module_, nullptr);
    auto get = reinterpret_cast<FakeMpegState *(*)()>(GetProcAddress(module_, "FakeMpegGetState"));
    ASSERT_NE(get, nullptr);
    fake_ = get();
    *fake_ = FakeMpegState();
  }
  // Open MCI devices are closed first, still under the test clock. The library is released only
  // after the base teardown, so code running there can still call it, and the null test covers a
  // SetUp that ended early.
  void TearDown() override {
    mciSendCommandA(MCI_ALL_DEVICE_ID, MCI_CLOSE, 0, 0);
    TessivarFixture::TearDown();
    if (module_)
      FreeLibrary(module_);
    w9x::testing::UseRealClock();
  }

  // The text is appended, so the existing settings stay. The file time is moved on by a second so
  // that the change shows even when both writes fall within one time stamp.
  void Describe(const std::string &ini) const {
    const fs::path file = machine_->Root() / "machine.ini";
    std::ofstream(file, std::ios::app) << ini;
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(1));
  }
  // The windows, with the start sound category shown.
  void StartSounds() {
    StartUp();
    Main->Speedbutton5->Click();
  }
  // One idle pass of the message loop, the tick count moved past the meter's throttle first.
  bool Idle() {
    w9x::testing::AdvanceTickCount(20);
    // The result is false when the idle handler asks to be run again at once.
    return Application->RunIdlePass();
  }
  std::string Led() const { return Main->SoundPosition->Caption(); }
  // The timer's tag holds the kind of the last started play: 0 for a wave or MIDI file in
  // MediaPlayer1, 1 for the MPEG player.
  int Kind() const { return Main->soundtimer->Tag(); }
  // The calls appear in order, each ended by a semicolon, so one string comparison checks a whole
  // sequence.
  std::string Log() const { return fake_->log; }

  HMODULE module_ = nullptr;
  FakeMpegState *fake_ = nullptr;
};

// ---------------------------------------------------------------- playing by extension

struct PlayCase {
  const char *file;
  // PrintTo uses these values as indexes into its name table, so the order here and there must
  // match.
  enum { Nothing, Wave, Midi, Mpeg } player;
};

void PrintTo(const PlayCase &c, std::ostream *os) {
  static const char *const players[] = {"nothing", "wave", "midi", "mpeg"};
  *os << "{" << ::testing::PrintToString(std::string_view(c.file)) << ", " << players[c.player] << "}";
}

class PlayTableTest : public SoundPanelTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(PlayTableTest, ExtensionAndLetterCaseChooseThePlayer) {
  const PlayCase &c = GetParam();
  const std::string path = std::string("C:\\SOUNDS\\") + c.file;
  // Apart from the MIDI cases, each file holds valid wave data, even a.txt and a.Mp3. If one is
  // not played, its name is the reason and not its content.
  if (c.player == PlayCase::Midi)
    WriteText(path, w9x::test::OneSecondSong());
  else
    WriteText(path, w9x::test::MakeWave(8000, 1, 1000));
  fake_->length = 100000;
  StartSounds();
  // The idle handler does not exist until the first play installs it.
  EXPECT_FALSE(Application->OnIdle);
  // The opposite kind beforehand, so that both a change and no change show.
  Main->soundtimer->SetTag(c.player == PlayCase::Mpeg ? 0 : 1);
  // The log is a C string, so a zero in its first character empties it and hides the calls made
  // during start-up.
  fake_->log[0] = 0;
  const std::string fileBefore = Main->MediaPlayer1->FileName();

  Main->Play(path);

  EXPECT_TRUE(Application->OnIdle) << "the idle handler is installed whatever was played";
  switch (c.player) {
  case PlayCase::Wave:
  case PlayCase::Midi:
    EXPECT_EQ(Main->MediaPlayer1->DeviceType(), c.player == PlayCase::Wave ? dtWaveAudio : dtSequencer);
    EXPECT_EQ(Main->MediaPlayer1->FileName(), path);
    EXPECT_EQ(Main->MediaPlayer1->Mode(), mpPlaying);
    EXPECT_EQ(Kind(), 0);
    EXPECT_EQ(fake_->calls[fcOpen], 0);
    break;
  case PlayCase::Mpeg:
    // The exact sequence matters: the decoder is opened before priority and output device are set,
    // and play comes last.
    EXPECT_EQ(Log(), "Open(" + path + ",0);SetPriority(15);SetOutputDevice(0,c:\\);Play(0,0);");
    EXPECT_EQ(Kind(), 1);
    // An MP3 must leave the other player's file name alone, just as a wave must not open the
    // decoder.
    EXPECT_EQ(Main->MediaPlayer1->FileName(), fileBefore);
    break;
  case PlayCase::Nothing:
    EXPECT_EQ(Main->MediaPlayer1->FileName(), fileBefore);
    EXPECT_EQ(Main->MediaPlayer1->Mode(), mpNotReady);
    EXPECT_EQ(fake_->calls[fcOpen], 0);
    EXPECT_EQ(Kind(), 1) << "the play kind stays";
    break;
  }
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
}

// The extension wav plays in mixed case too, while snd, mp3 and mid are refused when only the
// first letter is a capital. The last two names have no extension: "wav" lacks the dot, and in
// "a.wav.d\b" the dots belong to the folder.
INSTANTIATE_TEST_SUITE_P(Table, PlayTableTest,
                         ::testing::Values(PlayCase{"a.wav", PlayCase::Wave}, PlayCase{"a.Wav", PlayCase::Wave},
                                           PlayCase{"a.WAV", PlayCase::Wave}, PlayCase{"a.wAV", PlayCase::Wave},
                                           PlayCase{"a.snd", PlayCase::Wave}, PlayCase{"a.SND", PlayCase::Wave},
                                           PlayCase{"a.Snd", PlayCase::Nothing}, PlayCase{"a.mp3", PlayCase::Mpeg},
                                           PlayCase{"a.MP3", PlayCase::Mpeg}, PlayCase{"a.Mp3", PlayCase::Nothing},
                                           PlayCase{"a.mid", PlayCase::Midi}, PlayCase{"a.MID", PlayCase::Midi},
                                           PlayCase{"a.rmi", PlayCase::Midi}, PlayCase{"a.RMI", PlayCase::Midi},
                                           PlayCase{"a.Mid", PlayCase::Nothing}, PlayCase{"a.txt", PlayCase::Nothing},
                                           PlayCase{"wav", PlayCase::Nothing},
                                           PlayCase{"a.wav.d\\b", PlayCase::Nothing}));

TEST_F(SoundPanelTest, PlayerErrorsAreSwallowed) {
  StartSounds();
  Main->soundtimer->SetTag(1);
  Main->Play("C:\\SOUNDS\\MISSING.WAV");
  EXPECT_EQ(Kind(), 1) << "the kind changes only after a play that started";
  // This makes the fake's open call fail with code 3, so the second play fails inside the decoder
  // and not for want of a file.
  fake_->errorFor[fcOpen] = 3;
  Main->Play("C:\\SOUNDS\\BROKEN.mp3");
  EXPECT_EQ(Kind(), 1);
  // The idle handler keeps running after a failed play, so its passes must stay quiet as well.
  for (int i = 0; i < 5; ++i)
    Idle();
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
}

// ---------------------------------------------------------------- the idle-time display

TEST_F(SoundPanelTest, LedShowsTheLeadingDigitsOfThePosition) {
  fake_->length = 100000000;
  StartSounds();
  EXPECT_EQ(Led(), "00:00");
  Main->Play("C:\\SOUNDS\\SONG.mp3");
  // The last digit of the position is dropped, the rest padded to four digits and the first four
  // shown: 5432 gives 543, then "05:43", and 123456 gives 12345, then "12:34". Below 10 the text
  // is left as it was, so the rows depend on their order: 7 still shows the "00:54" of 543.
  const struct {
    int position;  // milliseconds: the decoder reports a hundred times as much
    const char *led;
  } cases[] = {{54, "00:05"},    {543, "00:54"},    {7, "00:54"},     {5432, "05:43"}, {12345, "12:34"},
               {123456, "12:34"}, {10000, "10:00"}, {1000, "01:00"}, {100, "00:10"},  {10, "00:01"},
               {9, "00:01"},      {0, "00:01"}};
  for (const auto &c : cases) {
    // The added 99 shows that the division by a hundred cuts off: 5499 still counts as 54. The
    // largest value stays below the stream length, so the end is never reached.
    fake_->currentPos = c.position * 100 + 99;
    EXPECT_FALSE(Idle()) << "the handler asks to run again at once";
    EXPECT_EQ(Led(), c.led) << c.position;
    // The second label shows the full number, also when the LED keeps its old text.
    EXPECT_EQ(Main->SoundPosition1->Caption(), std::to_string(c.position));
  }
}

TEST_F(SoundPanelTest, WaveFollowsTheTestClockAndItsEndHoldsTheBarsAtZero) {
  // The software mixer's meters show what the wave output plays.
  WriteText("C:\\SOUNDS\\LOUD.WAV", w9x::test::MakeWave(44100, 2, 500, 20000, true));
  StartSounds();
  Main->Play("C:\\SOUNDS\\LOUD.WAV");
  // 250 milliseconds lose their last digit and become "00:25".
  w9x::testing::AdvanceAudioClock(250);
  Idle();
  EXPECT_EQ(Led(), "00:25");
  EXPECT_EQ(Main->SoundPosition1->Caption(), "250");
  EXPECT_EQ(Main->left->Position(), 10);
  EXPECT_EQ(Main->right->Position(), 10);
  // The clock now stands at 650, past the end of the 500 millisecond wave, so the position stops
  // at 500 and the bars drop to zero.
  w9x::testing::AdvanceAudioClock(400);
  Idle();
  EXPECT_EQ(Main->MediaPlayer1->Position(), 500);
  EXPECT_EQ(Led(), "00:25") << "the end keeps the last text";
  EXPECT_EQ(Main->left->Position(), 0);
  EXPECT_EQ(Main->right->Position(), 0);
}

TEST_F(SoundPanelTest, MpegEndHoldsTheBarsAtZeroWhileTheMeterMoves) {
  Describe(kCard);
  fake_->length = 300000;
  StartSounds();
  // The card's peak meter is the only one, and the lambda below depends on that card's control
  // order.
  ASSERT_EQ(Main->Stuff1->MeterTable->Items()->Count(), 1);
  Main->Play("C:\\SOUNDS\\SONG.MP3");
  ASSERT_EQ(Main->MPEGPlayer1->StreamLength, 300000);
  // Sets the peak meter, third control of the card, to one value per channel. cbDetails is the
  // size of a single value, so the array must hold as many as cChannels says. The assertion leaves
  // only the lambda, and the test goes on after it fails.
  auto meter = [&](int32_t l, int32_t r) {
    TMixerDestination *d = Main->AudioMixer1->Destinations->Get(0);
    int32_t values[2] = {l, r};
    MIXERCONTROLDETAILS req{};
    req.cbStruct = 24;
    req.dwControlID = d->Controls->Get(2)->dwControlID;
    req.cChannels = 2;
    req.cbDetails = 4;
    req.paDetails = values;
    ASSERT_EQ(mixerSetControlDetails(Main->AudioMixer1->Object(), &req, MIXER_OBJECTF_HMIXER),
              MMRESULT(MMSYSERR_NOERROR));
  };
  // Half of the stream: 150000 is 1500 milliseconds, shown as "01:50". The right channel's -8000
  // still gives level 4, so the sign does not count.
  fake_->currentPos = 150000;
  meter(30000, -8000);
  Idle();
  EXPECT_EQ(Led(), "01:50");
  EXPECT_EQ(Main->left->Position(), 15) << "level 15 on a bar of 0 to 15";
  EXPECT_EQ(Main->right->Position(), 4);
  // A position equal to the stream length means the end. The meter is loud again, yet the bars
  // must stay at zero on each of the three passes and not just on the first.
  fake_->currentPos = 300000;
  meter(20000, 20000);
  for (int i = 0; i < 3; ++i) {
    Idle();
    EXPECT_EQ(Main->left->Position(), 0);
    EXPECT_EQ(Main->right->Position(), 0);
  }
  EXPECT_EQ(Led(), "01:50");
  EXPECT_EQ(Main->Stuff1->LeftChannel(), 10) << "the meter is still polled";
}

TEST_F(SoundPanelTest, AfterStopTheLedStaysAndTheBarsFollowTheMeter) {
  WriteText("C:\\SOUNDS\\LOUD.WAV", w9x::test::MakeWave(44100, 2, 1000, 20000, true));
  fake_->length = 500000;
  StartSounds();
  // The song is started first, so both players have been used and Stop has something to stop in
  // each.
  Main->Play("C:\\SOUNDS\\SONG.MP3");
  Main->Play("C:\\SOUNDS\\LOUD.WAV");
  w9x::testing::AdvanceAudioClock(300);
  Idle();
  EXPECT_EQ(Led(), "00:30");
  EXPECT_EQ(Main->left->Position(), 10) << "the wave plays at 20000 of 32767";
  Main->Stop1->Click();
  EXPECT_EQ(Main->MediaPlayer1->Mode(), mpStopped);
  EXPECT_NE(Log().find("Stop;"), std::string::npos) << "both players are stopped";
  // At 600 of 1000 milliseconds the wave would still be sounding, so the bars are at zero because
  // of Stop and not because the end was reached.
  w9x::testing::AdvanceAudioClock(300);
  Idle();
  EXPECT_EQ(Led(), "00:30");
  EXPECT_EQ(Main->left->Position(), 0);
  // Stopping what is already stopped raises inside; nothing is shown.
  Main->Stop1->Click();
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
}

TEST_F(SoundPanelTest, MpegWithoutTheDecoderLibraryShowsNoErrorOnIdlePasses) {
  // The file is removed before the windows are created, so their own attempt to load it fails and
  // start-up shows its box.
  DeleteFileA("C:\\WINDOWS\\SYSTEM\\mpegdll.dll");
  StartSounds();
  ASSERT_EQ(createBoxes_.size(), 1u);
  EXPECT_EQ(createBoxes_[0].Text, "MPEG Dll Not Fond Mp3 Will not Be played");
  Main->Play("C:\\SOUNDS\\SONG.MP3");
  EXPECT_EQ(Kind(), 1);
  // An error raised by each idle pass would flood the user with boxes, hence the many passes.
  for (int i = 0; i < 50; ++i)
    EXPECT_FALSE(Idle());
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
  EXPECT_EQ(Led(), "00:00");
  // A wave played afterwards is shown again.
  WriteText("C:\\SOUNDS\\A.WAV", w9x::test::MakeWave(8000, 1, 1000));
  Main->Play("C:\\SOUNDS\\A.WAV");
  w9x::testing::AdvanceAudioClock(120);
  Idle();
  EXPECT_EQ(Led(), "00:12");
}

TEST_F(SoundPanelTest, PositionErrorOfTheDecoderIsNotAskedAgainUntilTheNextPlay) {
  fake_->length = 500000;
  StartSounds();
  Main->Play("C:\\SOUNDS\\SONG.MP3");
  // 12300 is 123 milliseconds, shown as "00:12".
  fake_->currentPos = 12300;
  Idle();
  EXPECT_EQ(Led(), "00:12");
  fake_->errorFor[fcGetCurrentPos] = 1;
  const int asked = fake_->calls[fcGetCurrentPos];
  for (int i = 0; i < 20; ++i)
    Idle();
  // Twenty passes make a single further call: the first error ends the polling until another play
  // starts.
  EXPECT_EQ(fake_->calls[fcGetCurrentPos], asked + 1);
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
  fake_->errorFor[fcGetCurrentPos] = 0;
  fake_->currentPos = 45600;
  // A new play starts the polling again, and 45600 is shown as "00:45".
  Main->Play("C:\\SOUNDS\\SONG.MP3");
  Idle();
  EXPECT_EQ(Led(), "00:45");
}

TEST_F(SoundPanelTest, NothingOpenShowsNoErrorOnIdlePasses) {
  StartSounds();
  // The name is not playable, but the call still installs the idle handler, so the passes run with
  // no device open.
  Main->Play("C:\\SOUNDS\\README.TXT");
  for (int i = 0; i < 20; ++i)
    Idle();
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
  EXPECT_EQ(Led(), "00:00");
}

TEST_F(SoundPanelTest, LookOfThePanelWhileAWavePlays) {
  WriteText("C:\\SOUNDS\\LOUD.WAV", w9x::test::MakeWave(44100, 2, 3000, 24000, true));
  StartSounds();
  Main->Show();
  Main->Play("C:\\SOUNDS\\LOUD.WAV");
  // 1370 milliseconds read as "01:37", digits whose lit segments are counted below.
  w9x::testing::AdvanceAudioClock(1370);
  Idle();
  ASSERT_EQ(Led(), "01:37");
  ASSERT_EQ(Main->left->Position(), 12);
  // The preview area: the LED panel with its bars and buttons, and the slider below it.
  QImage image = vcl::qt::WidgetOf(Main->Panel4)->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The points sampled below are fixed pixel positions, so the size is checked before they are
  // read.
  ASSERT_EQ(image.size(), QSize(122, 142));
  const QColor lit(0, 255, 0), unlit(0, 0x30, 0);
  // Inside the panel's one-pixel frame, each bar 84 high holds 20 blocks of 3 with 1 between,
  // lit from the bottom: level 12 of 15 lights 16 of them.
  auto litBlocks = [&](int x) {
    int n = 0;
    for (int i = 0; i < 20; ++i) {
      // Counts blocks from the bottom in steps of 4 pixels: block 0 is read at row 86 and block 19
      // at row 10.
      const QColor c = image.pixelColor(x, 1 + 4 + 81 - 4 * i);
      if (c == lit) {
        ++n;
      } else {
        EXPECT_EQ(c, unlit) << "block " << i;
      }
    }
    return n;
  };
  // Columns 10 and 112 lie five pixels inside the left and the right bar.
  EXPECT_EQ(litBlocks(1 + 4 + 5), 16) << "left";
  EXPECT_EQ(litBlocks(1 + 106 + 5), 16) << "right: the wave is as loud on both channels";
  // "01:37" on the LED: 16 segments of 6 x 2 pixels and a colon of two 2 x 2 dots are lit.
  EXPECT_EQ(pixels::CountOf(image, QRect(1 + 20, 1 + 8, 80, 30), lit), 16 * 12 + 2 * 4);
  const fs::path out = fs::path(W9X_BUILD_DIR) / "look";
  fs::create_directories(out);
  EXPECT_TRUE(image.save(QString::fromStdString((out / "sound-panel.png").string())));
}

// ---------------------------------------------------------------- Play, Next and Previous

class SourceTest : public SoundPanelTest {
protected:
  void SetUp() override {
    SoundPanelTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
    // here before going on.
    if (HasFatalFailure())
      return;
    for (const char *name : {"A.WAV", "B.WAV", "C.WAV"})
      WriteText(std::string("C:\\SOUNDS\\") + name, w9x::test::MakeWave(8000, 1, 200));
    StartSounds();
    // The entries are added to the list directly, with no click, so no play source is set yet.
    for (const char *name : {"A.WAV", "B.WAV", "C.WAV"})
      Main->MainList->Items()->Add(std::string("C:\\SOUNDS\\") + name);
  }
  // The main list as the play source, as a click on entry `index` leaves it.
  void FromMainList(int index) {
    // This tag names the play source: 0 for none, 1 for the file browser, 2 for the main list.
    // SoundLast is the last valid index, 2 for three entries, and is where Next stops.
    Main->MPEGPlayer1->SetTag(2);
    Main->SoundIndex = index;
    Main->SoundLast = Main->MainList->Items()->Count() - 1;
  }
  std::string Playing() const { return Main->MediaPlayer1->FileName(); }
};

TEST_F(SourceTest, NextAndPreviousStepWithoutWrapping) {
  FromMainList(0);
  Main->Button1->Click();
  EXPECT_EQ(Playing(), "C:\\SOUNDS\\B.WAV");
  Main->Button1->Click();
  EXPECT_EQ(Playing(), "C:\\SOUNDS\\C.WAV");
  EXPECT_EQ(Main->SoundIndex, 2);
  // Closing the player first makes the later mpPlaying proof of a new start, not a remnant of the
  // previous one.
  Main->MediaPlayer1->Close();
  Main->Button1->Click();
  EXPECT_EQ(Main->SoundIndex, 2);
  EXPECT_EQ(Playing(), "C:\\SOUNDS\\C.WAV");
  EXPECT_EQ(Main->MediaPlayer1->Mode(), mpPlaying) << "the last entry starts again";
  // The handler is called without a sender and must not depend on one. Two calls step from 2 to 0.
  Main->RevClick(nullptr);
  Main->RevClick(nullptr);
  EXPECT_EQ(Playing(), "C:\\SOUNDS\\A.WAV");
  Main->MediaPlayer1->Close();
  Main->Rev->Click();
  EXPECT_EQ(Main->SoundIndex, 0);
  EXPECT_EQ(Main->MediaPlayer1->Mode(), mpPlaying) << "the first entry starts again";
  EXPECT_EQ(Main->MainList->ItemIndex(), -1) << "the selection does not move";
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
}

TEST_F(SourceTest, WithNoSelectionNextStartsTheFirstAndPreviousFails) {
  FromMainList(-1);
  // Next adds one to -1 and so reaches entry 0.
  Main->Button1->Click();
  EXPECT_EQ(Playing(), "C:\\SOUNDS\\A.WAV");
  FromMainList(-1);
  Main->MediaPlayer1->Close();
  // Previous has nothing to step back to from -1, so it reads the list at -1, and the list's error
  // is shown to the user.
  Main->Rev->Click();
  ASSERT_EQ(VclTest::AskedBoxes().size(), 1u);
  EXPECT_EQ(VclTest::AskedBoxes()[0].Text, "List index out of bounds (-1)");
  EXPECT_EQ(Main->MediaPlayer1->Mode(), mpNotReady) << "nothing is played";
}

TEST_F(SourceTest, PlayStartsTheSelectedEntryAndLeavesTheIndex) {
  FromMainList(0);
  Main->MainList->SetItemIndex(1);
  Main->Play1->Click();
  EXPECT_EQ(Playing(), "C:\\SOUNDS\\B.WAV");
  // Play goes by the selected row and leaves the stored index alone, so a following Next would
  // still step from entry 0.
  EXPECT_EQ(Main->SoundIndex, 0);
  Main->MainList->SetItemIndex(-1);
  Main->Play1->Click();
  ASSERT_EQ(VclTest::AskedBoxes().size(), 1u);
  EXPECT_EQ(VclTest::AskedBoxes()[0].Text, "List index out of bounds (-1)");
}

TEST_F(SourceTest, NoSourceYetPlaysNothing) {
  ASSERT_EQ(Main->MPEGPlayer1->Tag(), 0);
  Main->MainList->SetItemIndex(1);
  for (TLMD3DShapeLabelButton *b : {Main->Play1, Main->Button1, Main->Rev})
    b->Click();
  EXPECT_EQ(Main->MediaPlayer1->Mode(), mpNotReady);
  // With no source the buttons do not even reach Play, which would have installed the idle
  // handler.
  EXPECT_FALSE(Application->OnIdle);
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
}

TEST_F(SourceTest, BrowserEntriesPlayByTheirBareNamesInTheBrowsedFolder) {
  // Selecting the folder also makes it the current one, which is how the bare names are found.
  Main->DirectoryListBox1->SetDirectory("C:\\SOUNDS");
  TFileListBox *browser = Main->FileListBox1;
  ASSERT_EQ(browser->Items()->Count(), 3);
  // The name is read from the list, so the test does not rely on the order in which the browser
  // shows the files.
  const std::string second = browser->Items()->Strings(1);
  Main->MPEGPlayer1->SetTag(1);
  Main->SoundIndex = 0;
  Main->SoundLast = 2;
  Main->Button1->Click();
  EXPECT_EQ(Playing(), second);
  EXPECT_EQ(Main->MediaPlayer1->Mode(), mpPlaying) << "found in the current folder";
  // Play takes the browser's selection, not the entry Next started.
  browser->SetItemIndex(2);
  browser->SetSelected(2, true);
  Main->Play1->Click();
  EXPECT_EQ(Playing(), browser->FileName());
  EXPECT_EQ(Main->MediaPlayer1->Mode(), mpPlaying);
  // After a change of folder the stored index may lie outside the new list.
  Main->DirectoryListBox1->SetDirectory("C:\\");
  // With index and last both 5, Next stays on 5 and reads the shorter list there.
  Main->SoundIndex = 5;
  Main->SoundLast = 5;
  Main->Button1->Click();
  ASSERT_EQ(VclTest::AskedBoxes().size(), 1u);
  // Only the start of the message is compared, leaving the reported number open.
  EXPECT_EQ(VclTest::AskedBoxes()[0].Text.rfind("List index out of bounds (", 0), 0u);
}

// ---------------------------------------------------------------- the volume slider

class VolumeTest : public SoundPanelTest {
protected:
  // The -1 defaults mark values that were not read. Equality covers both channels and mute, so a
  // test can check the whole line at once.
  struct Line {
    int left = -1, right = -1, mute = -1;
    bool operator==(const Line &) const = default;
  };
  // Connection -1 stands for the destination itself and not one of its sources; the two flags the
  // call also fills are ignored.
  Line Read(int conn = -1) const {
    Line l;
    bool vd = false, md = false;
    Main->AudioMixer1->GetVolume(0, conn, l.left, l.right, l.mute, vd, md);
    return l;
  }
  // A drag on the slider: press at x0, move through the others, release at the last.
  void Drag(std::vector<int> xs) {
    TVrTracker *v = Main->volume;
    const int y = v->Height() / 2;
    VclTest::UserMouseDown(v, mbLeft, {ssLeft}, xs.front(), y);
    for (size_t i = 1; i < xs.size(); ++i)
      VclTest::UserMouseMove(v, {ssLeft}, xs[i], y);
    VclTest::UserMouseUp(v, mbLeft, {}, xs.back(), y);
  }
};

TEST_F(VolumeTest, CreationListsTheFirstDestinationAndShowsItsVolume) {
  Describe(kCard);
  StartSounds();
  ASSERT_EQ(Main->ComboBox11->Items()->Count(), 1);
  EXPECT_EQ(Main->ComboBox11->Items()->Strings(0), "Master Out");
  // The second box lists the destination first and then its sources, two lines for this card.
  ASSERT_EQ(Main->ComboBox22->Items()->Count(), 2);
  EXPECT_EQ(Main->ComboBox22->Items()->Strings(0), "Master Out");
  EXPECT_EQ(Main->ComboBox22->Items()->Strings(1), "Wave Source");
  EXPECT_EQ(Main->ComboBox22->ItemIndex(), 0);
  // The channels stand at 1000 and 2000, and the slider shows the left one.
  EXPECT_EQ(Main->volume->Position(), 1000);
}

TEST_F(VolumeTest, DragSetsBothChannelsAndUnmutesTheLine) {
  Describe(kCard);
  StartSounds();
  ASSERT_EQ(Read(), (Line{1000, 2000, 1}));
  TVrTracker *v = Main->volume;
  // Moving without a button down changes nothing.
  VclTest::UserMouseMove(v, {}, v->Width() / 2, v->Height() / 2);
  EXPECT_EQ(Read(), (Line{1000, 2000, 1}));
  EXPECT_FALSE(Main->VolumeDragging);

  Drag({v->Width() / 4, v->Width() / 2});
  EXPECT_FALSE(Main->VolumeDragging);
  // The expected value comes from the slider's own mapping of pixel to position, so the test does
  // not depend on its width.
  const int at = v->PositionAt(v->Width() / 2, 0);
  EXPECT_EQ(v->Position(), at);
  // A drag gives both channels the same value, so their earlier difference is lost, and mute goes
  // from 1 to 0.
  EXPECT_EQ(Read(), (Line{at, at, 0}));
  // The press alone does not write; each move does, with the slider's position.
  Drag({v->Width() - 1});
  EXPECT_EQ(Read(), (Line{at, at, 0}));
  Drag({0, v->Width() - 1});
  // The last pixel maps to the maximum of the card's volume control.
  EXPECT_EQ(Read(), (Line{65535, 65535, 0}));
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
}

TEST_F(VolumeTest, NoMixerOrNoDestinationLeavesTheSliderWithoutEffect) {
  const fs::path settings = machine_->Root() / "machine.ini";
  std::string original;
  {
    // The file is read in its own block so that it is closed before the loop rewrites it.
    std::ifstream in(settings, std::ios::binary);
    original.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  for (const char *ini : {"\n[Mixer]\nSoftware=no\nDevices=0\n",
                          "\n[Mixer]\nSoftware=no\nDevices=1\n[Mixer.0]\nName=Empty\nDestinations=0\n"}) {
    SCOPED_TRACE(ini);
    // Each description is added to the original text, so the second round does not inherit the
    // first one's mixer.
    std::ofstream(settings, std::ios::binary | std::ios::trunc) << original;
    Describe(ini);
    StartSounds();
    EXPECT_EQ(Main->ComboBox11->Items()->Count(), 0);
    EXPECT_EQ(Main->ComboBox22->Items()->Count(), 0);
    EXPECT_EQ(Main->volume->Position(), 0);
    TVrTracker *v = Main->volume;
    Drag({1, v->Width() / 3, v->Width() / 2, v->Width() - 1});
    EXPECT_TRUE(VclTest::AskedBoxes().empty());
    // The windows must be rebuilt in each round, since they look for mixers only when created.
    DestroyForms();
    VclTest::ClearAsked();
  }
}

}  // namespace
