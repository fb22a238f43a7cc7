// The MP3 player against a decoder library whose answers the test sets, and against ours.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "w9x/testing.h"
#include "fake_state.h"
#include "media/MPEGPlay.h"
#include "vcl/Forms.h"
#include "vcl/Testing.h"
#include "w9x/setup.h"
#include "testing/setup_machine.h"
#include "win/libloader.h"
#include "win/mmsystem.h"

namespace {

namespace fs = std::filesystem;

// Plays TMPEGPlayer against a decoder library that answers from a state block shared with the
// test. The fixture loads the same library path as the player, so what a test writes through
// state_ is what the player's calls receive, and what they do comes back in the log. A typical
// test loads the library, clears the log, sets a result or error, calls the player, and compares
// the log, the raised error or the player's fields. The player must be deleted before the module
// is released. The final test leaves the fixture aside and plays a real MP3 on a hand-driven audio
// clock.
class MPEGTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VclTest::ResetApplication();
    w9x::TestMachine::Options o;
    o.install = false;
    machine_ = std::make_unique<w9x::TestMachine>(o);
    machine_->InstallProgram(fs::path(MEDIA_FAKE_DIR) / "fake" / "mpegdll.dll", "C:\\FAKE\\mpegdll.dll");
    // This second library sits in its own directory because the player is pointed at a directory,
    // not at a file. LoadFailures expects it to be refused with a different message from that of a
    // missing library.
    machine_->InstallProgram(fs::path(MEDIA_FAKE_DIR) / "fake_noseek" / "mpegdll.dll", "C:\\NOSEEK\\mpegdll.dll");
    // The same module the player will load: its state is the test's handle on the answers.
    module_ = LoadLibraryA("C:\\FAKE\\mpegdll.dll");
    // Loading a path that is already loaded gives the same module with one more reference, so the
    // player and the test share one set of globals.
    ASSERT_NE(module_, nullptr);
    auto get = reinterpret_cast<FakeMpegState *(*)()>(GetProcAddress(module_, "FakeMpegGetState"));
    ASSERT_NE(get, nullptr);
    state_ = get();
    *state_ = FakeMpegState();
    // A raw pointer, so that a test can delete the player itself and look at what its destructor
    // did.
    player_ = new TMPEGPlayer(nullptr);
    player_->SetPathToDLL("C:\\FAKE");
    player_->SetPlayerPriority(TimeCritical);
    player_->SetOutFilename("c:\\");
    player_->SetOutputDevice(wavemapper);
  }
  void TearDown() override {
    // The order matters: the destructor can still call Stop and Close in the library, so the
    // player goes before the module, and the module before the machine that holds its file.
    // Deleting a null player_ does nothing.
    delete player_;
    FreeLibrary(module_);
    machine_.reset();
  }
  std::string Log() const { return state_->log; }
  // Log() reads up to the first zero byte, so a zero at the front is enough to empty it.
  void ClearLog() const { state_->log[0] = 0; }
  // Drops whatever loading wrote to the log, so the expected strings begin with the test's own
  // actions. Settings that loading must see, such as the timer or stream mode, are made before
  // this call.
  void Loaded() {
    player_->LoadDLL();
    ClearLog();
  }
  // Returns the message and code of a TMPEGError. With no error the code is -1, which no expected
  // pair uses; another exception type passes through and fails the test.
  template <class F> static std::pair<std::string, int> Raised(F f) {
    try {
      f();
    } catch (const TMPEGError &e) {
      return {e.Message(), e.ErrorCode};
    }
    return {"<nothing>", -1};
  }

  std::unique_ptr<w9x::TestMachine> machine_;
  HMODULE module_ = nullptr;
  FakeMpegState *state_ = nullptr;
  TMPEGPlayer *player_ = nullptr;
};

TEST_F(MPEGTest, LoadFailures) {
  player_->SetPathToDLL("C:\\NOWHERE\\");
  EXPECT_EQ(Raised([&] { player_->LoadDLL(); }), std::make_pair(std::string("Can't load MPEG library"), 0));
  // A failed load must leave the handle null, since the operations below are expected to answer as
  // not loaded.
  EXPECT_EQ(player_->LibHandle, nullptr);

  player_->SetPathToDLL("C:\\NOSEEK");
  EXPECT_EQ(Raised([&] { player_->LoadDLL(); }), std::make_pair(std::string("MPEG library not loaded"), 0));
  EXPECT_EQ(player_->LibHandle, nullptr);

  player_->SetPathToDLL("C:\\FAKE");
  // Initialisation fails twice: with code 5 the error carries the text for that code, and with
  // code 0, where the library gives no reason, the general "not loaded" text is used.
  state_->initResult = false;
  state_->errorFor[fcInit] = 5;
  EXPECT_EQ(Raised([&] { player_->LoadDLL(); }), std::make_pair(std::string("Output device failure"), 5));
  EXPECT_EQ(player_->LibHandle, nullptr);
  state_->errorFor[fcInit] = 0;
  EXPECT_EQ(Raised([&] { player_->LoadDLL(); }), std::make_pair(std::string("MPEG library not loaded"), 0));

  // Not loaded: every operation raises, Stop tests its mode first.
  EXPECT_EQ(Raised([&] { player_->Play(); }).first, "MPEG library not loaded");
  EXPECT_EQ(Raised([&] { player_->Stop(); }), std::make_pair(std::string("Incorrect mode"), 2));
}

TEST_F(MPEGTest, FirstPlayThenStopThenRestart) {
  Loaded();
  state_->length = 1234;
  player_->SetStreamName("C:\\music\\song.mp3");
  player_->Play();
  // TimeCritical is sent as 15, the Windows thread priority value, and wavemapper as device 0.
  // Priority and output must reach the library before Play.
  EXPECT_EQ(Log(), "Open(C:\\music\\song.mp3,0);SetPriority(15);SetOutputDevice(0,c:\\);Play(0,0);");
  EXPECT_TRUE(player_->Opened);
  EXPECT_TRUE(player_->Playing);
  // Opening counts as 1 and the first start raises it to 2. The restart below makes it 3, and
  // closing the stream sets it back to 0.
  EXPECT_EQ(player_->PlayedXTimes(), 2);
  EXPECT_EQ(player_->StreamLength, 1234);
  // The library gets the address of the player's own field, so a write through state_->ended is
  // seen by the player at once.
  EXPECT_EQ(state_->ended, &player_->Ended);
  player_->Play();  // playing: nothing
  ClearLog();
  player_->Stop();
  EXPECT_FALSE(player_->Playing);
  EXPECT_TRUE(player_->Opened);
  player_->Play();  // after a stop: the library's Restart, nothing sent again
  EXPECT_EQ(Log(), "Stop;Restart;");
  EXPECT_EQ(player_->PlayedXTimes(), 3);
  // Writing the name closes the stream, even the same name.
  ClearLog();
  player_->SetStreamName("C:\\music\\song.mp3");
  EXPECT_EQ(Log(), "Close;");
  EXPECT_FALSE(player_->Opened);
  EXPECT_EQ(player_->PlayedXTimes(), 0);
}

TEST_F(MPEGTest, PauseAndEndedRules) {
  Loaded();
  // Without a playing stream Stop and Pause(true) are refused, while Pause(false) is accepted
  // without an error.
  EXPECT_EQ(Raised([&] { player_->Stop(); }), std::make_pair(std::string("Incorrect mode"), 2));
  EXPECT_EQ(Raised([&] { player_->Pause(true); }), std::make_pair(std::string("Incorrect mode"), 2));
  player_->Pause(false);  // quiet
  player_->SetStreamName("C:\\a.mp3");
  player_->Play();
  ClearLog();
  player_->Pause(true);
  EXPECT_TRUE(player_->Paused);
  player_->Play();  // resumes through Pause(1)
  // The library's argument runs opposite to the player's: 0 pauses and 1 resumes.
  EXPECT_EQ(Log(), "Pause(0);Pause(1);");
  EXPECT_FALSE(player_->Paused);
  player_->Pause(true);
  *state_->ended = true;  // the play reached its end meanwhile
  ClearLog();
  player_->Play();
  // Once the end flag is set, Play calls nothing in the library and just drops the paused state.
  // Stop is refused too, so Restart is the way on, and it clears the flag.
  EXPECT_EQ(Log(), "");
  EXPECT_FALSE(player_->Paused);
  EXPECT_EQ(Raised([&] { player_->Stop(); }).first, "Incorrect mode");
  player_->Restart();
  EXPECT_FALSE(player_->Ended);
  EXPECT_EQ(Log(), "Restart;");
}

TEST_F(MPEGTest, LibraryCodesBecomeErrors) {
  Loaded();
  // Code 254 comes from the player itself, as no library call has been given an error here.
  EXPECT_EQ(Raised([&] { player_->Open(); }), std::make_pair(std::string("Can't play non-specified stream"), 254));

  player_->SetStreamName("C:\\broken.mp3");
  state_->errorFor[fcOpen] = 3;
  EXPECT_EQ(Raised([&] { player_->Play(); }), std::make_pair(std::string("Input stream error"), 3));
  // A failed Open leaves the stream closed, so the next Play opens it again.
  EXPECT_FALSE(player_->Opened);
  state_->errorFor[fcOpen] = 0;

  state_->playResult = 1;  // a failed start with no code
  EXPECT_EQ(Raised([&] { player_->Play(); }), std::make_pair(std::string("MPEG library not loaded"), 0));
  EXPECT_TRUE(player_->Opened);
  EXPECT_FALSE(player_->Playing);
  // The open succeeded and the start did not, so the count stays at 1 and a later Play still takes
  // the first-play path.
  EXPECT_EQ(player_->PlayedXTimes(), 1);
  state_->playResult = 0;

  state_->errorFor[fcSetOutputDevice] = 300;  // past the table: our own text, the low byte
  // The code is cut to its low byte: 300 - 256 = 44.
  EXPECT_EQ(Raised([&] { player_->Play(); }), std::make_pair(std::string("MPEG library error 44"), 44));
  state_->errorFor[fcSetOutputDevice] = 0;
  ClearLog();
  player_->Play();  // the whole first-play sequence again
  // Open is missing because the stream stayed open through both failures. Priority and device are
  // sent again, since no start has succeeded yet.
  EXPECT_EQ(Log(), "SetPriority(15);SetOutputDevice(0,c:\\);Play(0,0);");

  // An empty name closes the open stream before it raises.
  player_->SetStreamName("");
  player_->SetStreamName("C:\\x.mp3");
  player_->Open();
  state_->errorFor[fcClose] = 0;
  player_->SetStreamName("");
  EXPECT_EQ(Raised([&] { player_->Open(); }).second, 254);
  EXPECT_FALSE(player_->Opened);
}

TEST_F(MPEGTest, PropertyRules) {
  EXPECT_EQ(player_->PlayerPriority(), TimeCritical);
  player_->SetPlayerPriority(Idle);  // not loaded: stored only
  EXPECT_EQ(Log(), "");
  player_->SetOutFilename("");
  // Output to a file is refused while the file name is empty, so the device keeps its former
  // value. The name has to be set first, as SetUp does too.
  player_->SetOutputDevice(pcmfile);
  EXPECT_EQ(player_->OutputDevice(), wavemapper);
  player_->SetOutFilename("C:\\out.pcm");
  player_->SetOutputDevice(pcmfile);
  EXPECT_EQ(player_->OutputDevice(), pcmfile);
  EXPECT_EQ(player_->DeviceCode, 2);
  player_->SetUseTimer(true);
  // A frequency of 0 switches the timer off, even though it was asked for just before.
  player_->SetTimerFreq(0);
  EXPECT_FALSE(player_->UseTimer());
  player_->LoadDLL();
  ClearLog();
  player_->SetPlayerPriority(BelowNormal);
  EXPECT_EQ(Log(), "SetPriority(-1);");
  player_->PriorityNumber = 7;
  // 7 matches none of the named priorities, and such a number reads back as Normal.
  EXPECT_EQ(player_->PlayerPriority(), Normal);
  player_->SetSeekable(true);
  EXPECT_TRUE(player_->Seekable());
}

TEST_F(MPEGTest, AutoPlayOpensStartsAndRestarts) {
  Loaded();
  player_->SetAutoPlay(true);
  player_->SetStreamName("C:\\a.mp3");
  player_->Play();
  // One Play call gives the full start sequence and then a Restart. Opening, start and restart
  // each add one to the count, which makes 3.
  EXPECT_EQ(Log(), "Open(C:\\a.mp3,0);SetPriority(15);SetOutputDevice(0,c:\\);Play(0,0);Restart;");
  EXPECT_EQ(player_->PlayedXTimes(), 3);
}

TEST_F(MPEGTest, TimerReportsPositionsAndTheEnd) {
  // Both timer settings come before loading, because the Timer object is expected to exist right
  // after it.
  player_->SetUseTimer(true);
  player_->SetTimerFreq(50);
  Loaded();
  ASSERT_NE(player_->Timer, nullptr);
  EXPECT_EQ(player_->Timer->Interval(), 50u);
  std::vector<std::pair<int, int>> updates;
  int ends = 0;
  player_->OnPosUpdate = [&](int32_t pos, int32_t len) { updates.emplace_back(pos, len); };
  player_->OnPlayEnd = [&](TObject *s) {
    EXPECT_EQ(s, player_);
    ++ends;
  };
  state_->length = 1000;
  state_->currentPos = 2000;  // past the length: reported as 0
  player_->SetStreamName("C:\\a.mp3");
  player_->Play();
  EXPECT_TRUE(player_->Timer->Enabled());
  // Play reports a position at once, before the timer has fired. That position of 2000 is past the
  // length of 1000 and becomes 0, whereas 1000 below equals the length and is passed on unchanged.
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0], std::make_pair(0, 1000));
  state_->currentPos = 1000;
  *state_->ended = true;
  // Fired by hand, so the test does not wait for real time. This single tick reports the last
  // position, raises OnPlayEnd once, clears both flags and stops the timer.
  player_->Timer->Fire();
  EXPECT_EQ(updates.back(), std::make_pair(1000, 1000));
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(player_->Ended);
  EXPECT_FALSE(player_->Playing);
  EXPECT_FALSE(player_->Timer->Enabled());
}

TEST_F(MPEGTest, StreamModeForwardsTheCallbacks) {
  player_->SetFromStream(true);
  Loaded();
  player_->Open();
  // In stream mode no name is needed: the library gets nil and a 1.
  EXPECT_EQ(Log(), "Open(nil,1);");
  // The callbacks are plain functions, so the player's address travels as user data and comes back
  // as their first argument.
  EXPECT_EQ(state_->user, player_);
  using OpenCb = void (*)(void *, bool *, void **);
  using ReadCb = void (*)(void *, void *, void *, int32_t, int32_t *, bool *);
  using SeekCb = void (*)(void *, void *, int32_t, int32_t, int32_t *);
  using SizeCb = void (*)(void *, void *, int32_t *);
  using RestartCb = void (*)(void *, void *, bool *);
  for (void *cb : state_->callbacks) ASSERT_NE(cb, nullptr);
  // Unassigned events: the defaults.
  void *context = &context;
  bool nonseekable = true;
  reinterpret_cast<OpenCb>(state_->callbacks[0])(player_, &nonseekable, &context);
  EXPECT_EQ(context, nullptr);
  EXPECT_TRUE(nonseekable);
  bool res = true;
  reinterpret_cast<RestartCb>(state_->callbacks[2])(player_, nullptr, &res);
  EXPECT_FALSE(res);
  int32_t read = 5;
  res = true;
  char buffer[8];
  reinterpret_cast<ReadCb>(state_->callbacks[3])(player_, nullptr, buffer, 8, &read, &res);
  EXPECT_FALSE(res);
  // The default read reports failure and leaves the byte count as it was, so a caller has to test
  // the result before using the count.
  EXPECT_EQ(read, 5);
  int32_t r = 0;
  reinterpret_cast<SeekCb>(state_->callbacks[4])(player_, nullptr, 1, 0, &r);
  // Without an event, seek and size answer -1, which differs from the 0 set beforehand.
  EXPECT_EQ(r, -1);
  r = 0;
  reinterpret_cast<SizeCb>(state_->callbacks[5])(player_, nullptr, &r);
  EXPECT_EQ(r, -1);
  // Assigned: forwarded with the context.
  int data = 0;
  player_->OnReadStream = [&](void *ctx, void *buf, int32_t n, int32_t &got, bool &ok) {
    EXPECT_EQ(ctx, &data);
    std::memset(buf, 'x', static_cast<size_t>(n));
    got = n;
    ok = true;
  };
  player_->OnGetStreamSize = [&](void *, int32_t &size) { size = 4321; };
  reinterpret_cast<ReadCb>(state_->callbacks[3])(player_, &data, buffer, 8, &read, &res);
  EXPECT_TRUE(res);
  EXPECT_EQ(read, 8);
  EXPECT_EQ(buffer[7], 'x');
  reinterpret_cast<SizeCb>(state_->callbacks[5])(player_, &data, &r);
  EXPECT_EQ(r, 4321);
}

TEST_F(MPEGTest, DestroyingAPlayingPlayerStopsAndClosesFirst) {
  Loaded();
  player_->SetStreamName("C:\\a.mp3");
  player_->Play();
  ClearLog();
  delete player_;
  // Keeps TearDown from deleting the player again. The log is still readable because module_ holds
  // its own reference to the library.
  player_ = nullptr;
  EXPECT_EQ(Log(), "Stop;Close;");
}

// Our decoder library, installed by setup, playing a short MP3 into the silent output.
TEST(MPEGRealLibrary, PlaysToTheEndAndThePositionReachesTheLength) {
  VclTest::ResetApplication();
  w9x::TestMachine machine;
  // From here audio time moves only through AdvanceAudioClock, so positions do not depend on the
  // speed of the machine running the test.
  w9x::testing::UseAudioTestClock();
  machine.WriteFile("C:\\sine.mp3", [] {
    std::ifstream in(MEDIA_MP3_FILE, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }());
  TMPEGPlayer player(nullptr);
  player.SetPathToDLL(w9x::setup::kInstallDir);
  player.SetPlayerPriority(TimeCritical);
  player.SetOutFilename("c:\\");
  player.LoadDLL();
  player.SetStreamName("C:\\sine.mp3");
  player.Play();
  EXPECT_GT(player.StreamLength, 90000);  // about one second in 10 microsecond units
  w9x::testing::AdvanceAudioClock(500);
  // After 500 ms the position is near 50000, about half of the length.
  EXPECT_LT(player.GetCurrentPos(), player.StreamLength);
  w9x::testing::AdvanceAudioClock(1000);
  // 1500 ms have now passed for about one second of sound, so the position must stop at the length
  // and not run past it.
  EXPECT_EQ(player.GetCurrentPos(), player.StreamLength);
  EXPECT_TRUE(player.Playing);  // the main window finds the end by the position
  EXPECT_THROW(player.Stop(), TMPEGError);  // ended: "Incorrect mode"

  // A file that is not MPEG audio cannot be played.
  machine.WriteFile("C:\\noise.mp3", std::string(3000, '\x55'));
  player.SetStreamName("C:\\noise.mp3");
  // The error may come from either call: Play can refuse the data, or Stop can find that nothing
  // is playing.
  EXPECT_THROW(
      {
        player.Play();
        player.Stop();
      },
      TMPEGError);
}

}  // namespace
