// The shared wave output, driven by the test clock through the silent sink.
#include <gtest/gtest.h>

#include <cstddef>
#include <thread>

#include "w9x/machine.h"
#include "w9x/sound.h"
#include "w9x/testing.h"
#include "testing/machine_test.h"
#include "win/windows.h"
#include "win/mmsystem.h"
#include "win/winuser.h"

using namespace w9x;

namespace {

// Puts the process-wide output into a known state before each test: time moves only through
// AdvanceAudioClock, and both lines and the master play at full volume. The output outlives the
// single tests, so what one test sets would otherwise reach the next.
class WaveOutTest : public w9x::test::MachineFilesTest {
 protected:
  void SetUp() override {
    MachineFilesTest::SetUp();
    // This comes before a stream is opened, because Open would otherwise choose between the sound
    // card and the silent sink and start the worker thread.
    w9x::testing::UseAudioTestClock();
    // PeaksFollowWhatPlaysAndTheVolumes leaves the wave line muted and the master lowered, so the
    // volumes are restored here.
    WaveOut::SetMasterVolume(0xFFFF, 0xFFFF, false);
    WaveOut::SetLineVolume(WaveOut::Line::Wave, 0xFFFF, 0xFFFF, false);
    WaveOut::SetLineVolume(WaveOut::Line::Synth, 0xFFFF, 0xFFFF, false);
  }
  // The sign flips every ten frames, starting negative, while the magnitude stays at amp. Any
  // stretch of the wave therefore has the same peak, whatever the pass boundaries are.
  static std::vector<int16_t> Square(size_t frames, int channels, int16_t amp) {
    std::vector<int16_t> v(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i)
      for (int c = 0; c < channels; ++c) v[i * size_t(channels) + size_t(c)] = (i / 10) % 2 ? amp : int16_t(-amp);
    return v;
  }
};

TEST_F(WaveOutTest, ThePositionFollowsTheTestClockOnly) {
  EXPECT_FALSE(WaveOut::UsesSoundCard());
  auto s = WaveOut::Open(8000, 1);
  auto pcm = Square(800, 1, 1000);  // 100 ms
  // 100 ms fit in the half-second queue, so Write returns without the clock having to move.
  ASSERT_TRUE(s->Write(pcm.data(), 800));
  s->EndOfData();
  EXPECT_EQ(s->PlayedFrames(), 0u);
  w9x::testing::AdvanceAudioClock(50);
  // 50 ms at 8000 Hz are 400 source frames; the tolerance covers rounding between the two rates.
  EXPECT_NEAR(double(s->PlayedFrames()), 400, 2);
  EXPECT_FALSE(s->Finished());
  w9x::testing::AdvanceAudioClock(60);
  EXPECT_TRUE(s->Finished());
  // A finished stream reports exactly the frames it accepted, so no tolerance is needed here.
  EXPECT_EQ(s->PlayedFrames(), 800u);
}

TEST_F(WaveOutTest, ResamplesToTheOutputRate) {
  auto s = WaveOut::Open(22050, 2);
  auto pcm = Square(22050, 2, 1000);
  // One second is more than the queue holds, so Write blocks until the clock drains it. On the
  // test's own thread it would never return, since that thread also moves the clock.
  std::thread producer([&] {
    s->Write(pcm.data(), 22050);
    s->EndOfData();
  });
  w9x::testing::AdvanceAudioClock(500);
  EXPECT_NEAR(double(s->PlayedFrames()), 11025, 30);
  // The extra 20 ms carry the clock past the end of the data, so the stream runs dry and finishes.
  w9x::testing::AdvanceAudioClock(520);
  producer.join();
  EXPECT_TRUE(s->Finished());
  EXPECT_EQ(s->PlayedFrames(), 22050u);
}

TEST_F(WaveOutTest, PeaksFollowWhatPlaysAndTheVolumes) {
  auto s = WaveOut::Open(44100, 2);
  auto pcm = Square(44100, 2, 20000);
  std::thread producer([&] { s->Write(pcm.data(), 44100); });
  w9x::testing::AdvanceAudioClock(20);
  EXPECT_EQ(WaveOut::CurrentPeaks().left, 20000);
  EXPECT_EQ(WaveOut::CurrentPeaks(WaveOut::Line::Wave).right, 20000);
  EXPECT_EQ(WaveOut::CurrentPeaks(WaveOut::Line::Synth).left, 0);
  // 0x8000 of 0xFFFF is about one half: 20000 * 32768 / 65535 gives 10000 on the left, while the
  // right stays at full volume.
  WaveOut::SetMasterVolume(0x8000, 0xFFFF, false);
  w9x::testing::AdvanceAudioClock(20);
  EXPECT_NEAR(WaveOut::CurrentPeaks().left, 10000, 2);
  EXPECT_EQ(WaveOut::CurrentPeaks().right, 20000);
  WaveOut::SetLineVolume(WaveOut::Line::Wave, 0xFFFF, 0xFFFF, true);
  w9x::testing::AdvanceAudioClock(20);
  EXPECT_EQ(WaveOut::CurrentPeaks().left, 0);
  // The producer is still blocked on a full queue, and Reset is what lets the join below return.
  s->Reset();
  producer.join();
  w9x::testing::AdvanceAudioClock(20);
  EXPECT_EQ(WaveOut::CurrentPeaks().right, 0);
}

TEST_F(WaveOutTest, PauseHoldsThePositionAndResetReleasesAWriter) {
  auto s = WaveOut::Open(44100, 1);
  auto pcm = Square(88200, 1, 100);  // 2 s, more than the queue takes
  // Starts as true so that the false checked below can only have come from Write. It is read after
  // the join, when the producer no longer touches it.
  bool result = true;
  std::thread producer([&] { result = s->Write(pcm.data(), 88200); });
  w9x::testing::AdvanceAudioClock(100);
  uint64_t at = s->PlayedFrames();
  EXPECT_NEAR(double(at), 4410, 2);
  s->Pause(true);
  w9x::testing::AdvanceAudioClock(100);
  // The clock moved another 100 ms, but a paused stream gives up no frames.
  EXPECT_EQ(s->PlayedFrames(), at);
  s->Reset();
  producer.join();
  EXPECT_FALSE(result);
  // Reset stops the stream and keeps its position; Rearm is the step that sets the position to
  // zero.
  s->Rearm();
  EXPECT_EQ(s->PlayedFrames(), 0u);
}

TEST_F(WaveOutTest, FinishedCallbackRunsOnce) {
  auto s = WaveOut::Open(8000, 1);
  int calls = 0;
  // With the test clock the callback runs inside AdvanceAudioClock on this thread, so the counter
  // needs no lock.
  s->OnFinished([&] { ++calls; });
  auto pcm = Square(80, 1, 100);
  s->Write(pcm.data(), 80);
  s->EndOfData();
  w9x::testing::AdvanceAudioClock(30);
  // The first advance already finished the 10 ms of data; this one shows that later passes do not
  // report it again.
  w9x::testing::AdvanceAudioClock(30);
  EXPECT_EQ(calls, 1);
}

TEST_F(WaveOutTest, RefusesFormatsItCannotPlay) {
  EXPECT_THROW(WaveOut::Open(44100, 3), Error);
  EXPECT_THROW(WaveOut::Open(10, 1), Error);
}

TEST_F(WaveOutTest, WaveOutFunctionsPlayBuffers) {
  EXPECT_EQ(waveOutGetNumDevs(), 1u);
  WAVEFORMATEX fmt{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
  WAVEFORMATEX bad = fmt;
  bad.wBitsPerSample = 12;
  HWAVEOUT h = nullptr;
  EXPECT_EQ(waveOutOpen(&h, WAVE_MAPPER, &bad, 0, 0, CALLBACK_NULL), MMRESULT(WAVERR_BADFORMAT));
  // A format query opens nothing, so it accepts a null handle pointer.
  EXPECT_EQ(waveOutOpen(nullptr, 0, &fmt, 0, 0, WAVE_FORMAT_QUERY), MMRESULT(MMSYSERR_NOERROR));
  EXPECT_EQ(waveOutOpen(&h, 5, &fmt, 0, 0, CALLBACK_NULL), MMRESULT(MMSYSERR_BADDEVICEID));
  ASSERT_EQ(waveOutOpen(&h, WAVE_MAPPER, &fmt, 0, 0, CALLBACK_NULL), MMRESULT(MMSYSERR_NOERROR));
  std::vector<int16_t> pcm(800, 1000);
  WAVEHDR hdr{};
  hdr.lpData = reinterpret_cast<LPSTR>(pcm.data());
  hdr.dwBufferLength = DWORD(pcm.size() * 2);
  EXPECT_EQ(waveOutWrite(h, &hdr, sizeof hdr), MMRESULT(WAVERR_UNPREPARED));
  ASSERT_EQ(waveOutPrepareHeader(h, &hdr, sizeof hdr), MMRESULT(MMSYSERR_NOERROR));
  ASSERT_EQ(waveOutWrite(h, &hdr, sizeof hdr), MMRESULT(MMSYSERR_NOERROR));
  // The writer thread may not have run yet. waveOutWrite marks the stream as being fed, which
  // makes the clock wait for the data.
  w9x::testing::AdvanceAudioClock(50);
  MMTIME t{};
  t.wType = TIME_MS;
  ASSERT_EQ(waveOutGetPosition(h, &t, sizeof t), MMRESULT(MMSYSERR_NOERROR));
  EXPECT_NEAR(double(t.u.ms), 50, 1);
  t.wType = TIME_SAMPLES;
  waveOutGetPosition(h, &t, sizeof t);
  EXPECT_NEAR(double(t.u.sample), 400, 2);
  ASSERT_EQ(waveOutReset(h), MMRESULT(MMSYSERR_NOERROR));
  // Half of the buffer was still unplayed; a reset gives it back as done all the same.
  EXPECT_TRUE(hdr.dwFlags & WHDR_DONE);
  waveOutGetPosition(h, &t, sizeof t);
  EXPECT_EQ(t.u.sample, 0u);
  DWORD vol = 0;
  // The low word is the left channel, 0x2000, and the high word the right, 0x4000.
  EXPECT_EQ(waveOutSetVolume(h, 0x40002000), MMRESULT(MMSYSERR_NOERROR));
  EXPECT_EQ(waveOutGetVolume(h, &vol), MMRESULT(MMSYSERR_NOERROR));
  EXPECT_EQ(vol, 0x40002000u);
  EXPECT_EQ(waveOutClose(h), MMRESULT(MMSYSERR_NOERROR));
  // The handle has left the list of open handles, so the second close is answered without touching
  // the freed record.
  EXPECT_EQ(waveOutClose(h), MMRESULT(MMSYSERR_INVALHANDLE));
}

}  // namespace

namespace {

// A wave message as read from the window's queue: wParam carries the device handle and lParam the
// header, which is null for open and close.
struct WaveNotice {
  UINT msg;
  WPARAM handle;
  LPARAM header;
};

LRESULT WaveQuietProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

class WaveOutAnswersTest : public WaveOutTest {
 protected:
  WAVEFORMATEX fmt_{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
  std::vector<int16_t> pcm_ = std::vector<int16_t>(800, 1000);  // 100 ms
  // The header points into pcm_, which lives as long as the fixture. The device keeps the header's
  // address, so the test's copy must stay in place until it is done.
  WAVEHDR Header() {
    WAVEHDR h{};
    h.lpData = reinterpret_cast<LPSTR>(pcm_.data());
    h.dwBufferLength = DWORD(pcm_.size() * 2);
    return h;
  }
  DWORD Samples(HWAVEOUT h) {
    MMTIME t{};
    t.wType = TIME_SAMPLES;
    EXPECT_EQ(waveOutGetPosition(h, &t, sizeof t), MMRESULT(MMSYSERR_NOERROR));
    return t.u.sample;
  }
};

TEST_F(WaveOutAnswersTest, RecordsHaveTheir32BitSizes) {
  // Ordinary alignment would round the 18 bytes up to 20, so this holds only while the record is
  // packed.
  EXPECT_EQ(sizeof(WAVEFORMATEX), 18u);
  EXPECT_EQ(offsetof(WAVEFORMATEX, cbSize), 16u);
  EXPECT_EQ(sizeof(MMTIME), 12u);
  EXPECT_EQ(offsetof(MMTIME, u), 4u);
}

TEST_F(WaveOutAnswersTest, AQueuedHeaderIsNotQueuedTwice) {
  HWAVEOUT h = nullptr;
  ASSERT_EQ(waveOutOpen(&h, WAVE_MAPPER, &fmt_, 0, 0, CALLBACK_NULL), MMRESULT(MMSYSERR_NOERROR));
  WAVEHDR hdr = Header();
  ASSERT_EQ(waveOutPrepareHeader(h, &hdr, sizeof hdr), MMRESULT(MMSYSERR_NOERROR));
  ASSERT_EQ(waveOutWrite(h, &hdr, sizeof hdr), MMRESULT(MMSYSERR_NOERROR));
  // The clock has not moved since the first write, so the header is certain to be in the queue for
  // all of these calls.
  EXPECT_EQ(waveOutWrite(h, &hdr, sizeof hdr), MMRESULT(WAVERR_STILLPLAYING));
  EXPECT_EQ(waveOutPrepareHeader(h, &hdr, sizeof hdr), MMRESULT(WAVERR_STILLPLAYING));
  EXPECT_EQ(waveOutUnprepareHeader(h, &hdr, sizeof hdr), MMRESULT(WAVERR_STILLPLAYING));
  // Closing while it plays is refused too.
  EXPECT_EQ(waveOutClose(h), MMRESULT(WAVERR_STILLPLAYING));
  w9x::testing::AdvanceAudioClock(300);
  // 300 ms would have been enough to play the buffer twice, which would show as 1600.
  EXPECT_EQ(Samples(h), 800u);  // played once
  // Closing collects played buffers itself, so this does not depend on the writer thread having
  // noticed the end.
  ASSERT_EQ(waveOutClose(h), MMRESULT(MMSYSERR_NOERROR));
  EXPECT_EQ(hdr.dwFlags & (WHDR_DONE | WHDR_INQUEUE), DWORD(WHDR_DONE));
}

TEST_F(WaveOutAnswersTest, PreparingLeavesOnlyThePreparedFlag) {
  HWAVEOUT h = nullptr;
  ASSERT_EQ(waveOutOpen(&h, WAVE_MAPPER, &fmt_, 0, 0, CALLBACK_NULL), MMRESULT(MMSYSERR_NOERROR));
  // None of these carries the prepared or the in-queue flag, since both would make
  // waveOutPrepareHeader return before it rewrites the flags.
  for (DWORD before : {DWORD(0), DWORD(WHDR_DONE), DWORD(WHDR_DONE | WHDR_BEGINLOOP | WHDR_ENDLOOP), DWORD(0x1000)}) {
    SCOPED_TRACE(before);
    WAVEHDR hdr = Header();
    hdr.dwFlags = before;
    ASSERT_EQ(waveOutPrepareHeader(h, &hdr, sizeof hdr), MMRESULT(MMSYSERR_NOERROR));
    EXPECT_EQ(hdr.dwFlags, DWORD(WHDR_PREPARED));
    ASSERT_EQ(waveOutUnprepareHeader(h, &hdr, sizeof hdr), MMRESULT(MMSYSERR_NOERROR));
  }
  EXPECT_EQ(waveOutClose(h), MMRESULT(MMSYSERR_NOERROR));
}

TEST_F(WaveOutAnswersTest, AWindowCallbackGetsOpenDoneAndClose) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = WaveQuietProc;
  wc.lpszClassName = "WaveOutAnswersTest";
  RegisterClassA(&wc);
  HWND wnd = CreateWindowExA(0, "WaveOutAnswersTest", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(wnd, nullptr);
  // The close message's number lies between those of open and done, so this one range collects all
  // three kinds in the order they were posted.
  auto drain = [&] {
    std::vector<WaveNotice> got;
    MSG msg{};
    while (PeekMessageA(&msg, wnd, MM_WOM_OPEN, MM_WOM_DONE, PM_REMOVE)) got.push_back({msg.message, msg.wParam, msg.lParam});
    return got;
  };
  HWAVEOUT h = nullptr;
  ASSERT_EQ(waveOutOpen(&h, WAVE_MAPPER, &fmt_, DWORD_PTR(wnd), 0, CALLBACK_WINDOW), MMRESULT(MMSYSERR_NOERROR));
  WAVEHDR hdr = Header();
  ASSERT_EQ(waveOutPrepareHeader(h, &hdr, sizeof hdr), MMRESULT(MMSYSERR_NOERROR));
  ASSERT_EQ(waveOutWrite(h, &hdr, sizeof hdr), MMRESULT(MMSYSERR_NOERROR));
  w9x::testing::AdvanceAudioClock(300);
  ASSERT_EQ(waveOutClose(h), MMRESULT(MMSYSERR_NOERROR));
  auto got = drain();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].msg, UINT(MM_WOM_OPEN));
  EXPECT_EQ(got[1].msg, UINT(MM_WOM_DONE));
  EXPECT_EQ(got[1].header, reinterpret_cast<LPARAM>(&hdr));
  EXPECT_EQ(got[2].msg, UINT(MM_WOM_CLOSE));
  for (auto &n : got) EXPECT_EQ(n.handle, reinterpret_cast<WPARAM>(h));
  DestroyWindow(wnd);
}

}  // namespace
