// Windows known across the machine, message queues, WM_QUIT to another process, desktop settings.
#include <poll.h>

#include "w9x/display.h"
#include "w9x/machine.h"
#include "w9x/registry.h"
#include "w9x/windows.h"
#include "support/process_fixture.h"
#include "win/wingdi.h"

namespace {

using proctest::ProcessTest;
using w9x::test::WaitUntil;

// Exercises the window registry that programs on one machine share, together with the message
// queue, the desktop settings and the screen size. Make registers a window for the test's own
// process and notes its handle, so that TearDown can remove it. Tests across processes start the
// installed test program with a --ready file and wait for that file before they look for its
// window. Settings tests write through one interface and read back through another, such as the
// registry.
class WindowTest : public ProcessTest {
 protected:
  void TearDown() override {
    for (HWND h : mine_) w9x::UnregisterTopLevelWindow(h);
    MSG m;
    // The queue belongs to the process and not to one test, so messages left over here would turn
    // up in the next test.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    ProcessTest::TearDown();
  }
  HWND Make(const char *cls, const char *title) {
    HWND h = w9x::RegisterTopLevelWindow(cls, title);
    // This is an EXPECT because ASSERT macros return without a value and cannot be used in a
    // function that returns a handle.
    EXPECT_NE(h, nullptr);
    mine_.push_back(h);
    return h;
  }
  std::vector<HWND> mine_;
};

TEST_F(WindowTest, FindsByClassAndTitleWithoutRegardToCase) {
  HWND cp = Make("CabinetWClass", "Control Panel");
  HWND other = Make("TForm5", "Uninstall");
  // A null class or title matches anything, and a title must match in full, so "Control" and
  // "Control Panel " with its trailing blank both miss. With both null, the window registered
  // first is expected.
  struct Case {
    const char *cls;
    const char *title;
    HWND want;
  } cases[] = {
      {nullptr, "Control Panel", cp}, {nullptr, "control panel", cp}, {"cabinetwclass", nullptr, cp},
      {"TForm5", "Uninstall", other}, {"TForm5", "Control Panel", nullptr}, {nullptr, "Control", nullptr},
      {nullptr, "Control Panel ", nullptr}, {"NoSuchClass", nullptr, nullptr}, {nullptr, nullptr, cp},
  };
  for (const auto &c : cases)
    EXPECT_EQ(FindWindowA(c.cls, c.title), c.want) << (c.cls ? c.cls : "NULL") << " / " << (c.title ? c.title : "NULL");
  EXPECT_NE(cp, other);
}

TEST_F(WindowTest, TitleTextAndItsChanges) {
  HWND h = Make("TMain", "Kestrove Vendrasil 2000");
  EXPECT_TRUE(IsWindow(h));
  char buf[64];
  EXPECT_EQ(GetWindowTextA(h, buf, sizeof buf), 23);
  EXPECT_STREQ(buf, "Kestrove Vendrasil 2000");
  // The size counts the terminator: a buffer of 9 takes the 8 letters of "Kestrove" and a zero.
  // The returned length leaves the zero out.
  EXPECT_EQ(GetWindowTextA(h, buf, 9), 8);
  EXPECT_STREQ(buf, "Kestrove");
  EXPECT_EQ(GetWindowTextLengthA(h), 23);
  EXPECT_TRUE(SetWindowTextA(h, "Renamed"));
  EXPECT_EQ(FindWindowA(nullptr, "Renamed"), h);
  EXPECT_EQ(FindWindowA(nullptr, "Kestrove Vendrasil 2000"), nullptr);
  DWORD pid = 0;
  // The return value is the thread and the out parameter is the process, both as the host numbers
  // them.
  EXPECT_EQ(GetWindowThreadProcessId(h, &pid), static_cast<DWORD>(::gettid()));
  EXPECT_EQ(pid, static_cast<DWORD>(::getpid()));
  EXPECT_TRUE(w9x::UnregisterTopLevelWindow(h));
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(GetWindowTextA(h, buf, sizeof buf), 0);
  EXPECT_FALSE(SetWindowTextA(h, "x"));
  EXPECT_FALSE(IsWindow(nullptr));
}

TEST_F(WindowTest, PostedMessagesWaitInOrderAndWakeTheQueueDescriptor) {
  HWND h = Make("TForm1", "Splash");
  int fd = w9x::MessageQueueFd();
  ASSERT_GE(fd, 0);
  pollfd p{fd, POLLIN, 0};
  // A timeout of zero only asks for the present state, which shows that the descriptor is not
  // readable while the queue is empty.
  EXPECT_EQ(::poll(&p, 1, 0), 0);
  EXPECT_TRUE(PostMessageA(h, WM_USER + 1, 10, -20));
  EXPECT_TRUE(PostMessageA(h, WM_TIMER, 1, 0));
  EXPECT_EQ(::poll(&p, 1, 1000), 1);  // readable now
  MSG m;
  // The filter looks past the WM_USER message ahead of it, and PM_NOREMOVE leaves the timer
  // message queued, so the drain below still hands out two.
  EXPECT_TRUE(PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
  std::vector<MSG> got;
  EXPECT_EQ(w9x::DrainMessages([&](const MSG &msg) { got.push_back(msg); }), 2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].hwnd, h);
  EXPECT_EQ(got[0].message, static_cast<UINT>(WM_USER + 1));
  EXPECT_EQ(got[0].wParam, 10u);
  EXPECT_EQ(got[0].lParam, -20);
  EXPECT_EQ(got[1].message, static_cast<UINT>(WM_TIMER));
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, GetMessageEndsOnQuitWhateverTheFilter) {
  HWND h = Make("TForm1", "Splash");
  PostMessageA(h, WM_USER, 0, 0);
  PostQuitMessage(3);
  MSG m;
  EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
  // The filter admits only WM_TIMER, yet WM_QUIT must still come through with a result of FALSE;
  // otherwise a filtered loop would wait forever. The 3 given to PostQuitMessage arrives in
  // wParam.
  EXPECT_EQ(GetMessageA(&m, nullptr, WM_TIMER, WM_TIMER), FALSE);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 3u);
}

TEST_F(WindowTest, PostingToAMissingWindowFails) {
  EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7777777)), WM_QUIT, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

// A window procedure that adds up the wParam of each WM_USER and returns the total. The total is
// static and lasts between calls, so the first message with 5 makes DispatchMessageA return 5.
LRESULT CALLBACK_Counter(HWND, UINT msg, WPARAM w, LPARAM) {
  static int count = 0;
  if (msg == WM_USER) count += static_cast<int>(w);
  return count;
}

TEST_F(WindowTest, ClassesWindowsAndDispatch) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = CALLBACK_Counter;
  wc.lpszClassName = "CounterClass";
  ASSERT_NE(RegisterClassA(&wc), 0);
  // A second registration under the same name must fail.
  EXPECT_EQ(RegisterClassA(&wc), 0);
  // The class was registered as "CounterClass"; the lower case name here checks that the lookup
  // ignores case.
  HWND h = CreateWindowExA(0, "counterclass", "Counter", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 10, 10,
                           nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(FindWindowA("CounterClass", "Counter"), h);
  PostMessageA(h, WM_USER, 5, 0);
  MSG m;
  ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
  EXPECT_EQ(DispatchMessageA(&m), 5);
  EXPECT_TRUE(DestroyWindow(h));
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(CreateWindowExA(0, "Unknown", "x", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WindowTest, QuitPostedToAnotherProgramsWindowEndsItsLoop) {
  Install("WINDOWS/Control.exe");
  auto marker = Outside("quit-marker");
  auto ready = Outside("ready");
  std::string line = "C:\\WINDOWS\\Control.exe --window \"Control Panel\" --quit-marker " + marker.string() +
                     " --ready " + ready.string();
  STARTUPINFOA si{};
  PROCESS_INFORMATION pi{};
  // CreateProcessA takes a writable command line, hence data() on a string that is not const.
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  // The window is made by another process, so searching before the ready file exists would be a
  // race.
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(ready); }));
  HWND h = FindWindowA(nullptr, "Control Panel");
  ASSERT_NE(h, nullptr);
  DWORD owner = 0;
  GetWindowThreadProcessId(h, &owner);
  EXPECT_EQ(owner, pi.dwProcessId);
  EXPECT_TRUE(PostMessageA(h, WM_QUIT, 0, 0));
  // The marker and the exit code are read only after the process has ended, when both are final.
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(w9x::test::ReadHostFile(marker), "WM_QUIT 0\n");
  // Starts at a value other than the expected 0, so that a call that fails to fill it in cannot
  // pass for a clean exit.
  DWORD code = 99;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 0u);
  // Its window went with it.
  EXPECT_EQ(FindWindowA(nullptr, "Control Panel"), nullptr);
  EXPECT_FALSE(IsWindow(h));
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

TEST_F(WindowTest, AKilledProgramsWindowIsForgotten) {
  Install("WINDOWS/Control.exe");
  auto ready = Outside("ready");
  std::string line = "C:\\WINDOWS\\Control.exe --window \"Control Panel\" --ready " + ready.string();
  ASSERT_GT(WinExec(line.c_str(), SW_SHOWNORMAL), 31u);
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(ready); }));
  // The ready file holds the program's process id as decimal text; WinExec itself returns no id.
  DWORD pid = static_cast<DWORD>(std::stoul(w9x::test::ReadHostFile(ready)));
  HWND h = FindWindowA(nullptr, "Control Panel");
  ASSERT_NE(h, nullptr);
  HANDLE p = OpenProcess(PROCESS_TERMINATE, FALSE, pid);
  ASSERT_TRUE(TerminateProcess(p, 0));
  CloseHandle(p);
  // There is no wait after the kill: the search itself must no longer find a window whose program
  // was terminated, though that program had no chance to unregister it.
  EXPECT_EQ(FindWindowA(nullptr, "Control Panel"), nullptr);
  EXPECT_FALSE(PostMessageA(h, WM_QUIT, 0, 0));
}

TEST_F(WindowTest, HandlesAreUniqueAcrossTheMachine) {
  Install("WINDOWS/Other.exe");
  auto ready = Outside("ready");
  std::string line = "C:\\WINDOWS\\Other.exe --window Other --ready " + ready.string();
  ASSERT_GT(WinExec(line.c_str(), SW_SHOWNORMAL), 31u);
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(ready); }));
  HWND a = Make("Mine", "Mine");
  HWND b = FindWindowA(nullptr, "Other");
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  // Another program's window can be found, but only its owner may remove or rename it.
  EXPECT_FALSE(w9x::UnregisterTopLevelWindow(b));  // not ours
  EXPECT_FALSE(SetWindowTextA(b, "Stolen"));
}

TEST_F(WindowTest, WallpaperIsRecordedWhereWindowsKeepsIt) {
  char path[] = "C:\\WINDOWS\\KVZWall.bmp";
  EXPECT_TRUE(SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, path, SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE));
  EXPECT_EQ(w9x::RegReadString(HKEY_CURRENT_USER, "Control Panel\\Desktop", "Wallpaper"),
            std::optional<std::string>("C:\\WINDOWS\\KVZWall.bmp"));
  char got[MAX_PATH];
  EXPECT_TRUE(SystemParametersInfoA(SPI_GETDESKWALLPAPER, sizeof got, got, 0));
  EXPECT_STREQ(got, "C:\\WINDOWS\\KVZWall.bmp");
  // Without SPIF_UPDATEINIFILE only this session sees the change.
  char other[] = "C:\\other.bmp";
  // With no flags the new path is kept for the session: reading gives "C:\other.bmp", while the
  // registry still holds the path saved before.
  EXPECT_TRUE(SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, other, 0));
  EXPECT_TRUE(SystemParametersInfoA(SPI_GETDESKWALLPAPER, sizeof got, got, 0));
  EXPECT_STREQ(got, "C:\\other.bmp");
  EXPECT_EQ(w9x::RegReadString(HKEY_CURRENT_USER, "Control Panel\\Desktop", "Wallpaper"),
            std::optional<std::string>("C:\\WINDOWS\\KVZWall.bmp"));
  EXPECT_FALSE(SystemParametersInfoA(0x9999, 0, nullptr, 0));
}

TEST_F(WindowTest, ScreenSizeComesFromTheMachine) {
  // The values are colour depth, width and height, in that order.
  w9x::Machine::Current().SetDisplay({8, 1024, 768});
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
  EXPECT_TRUE(MessageBeep(MB_OK));
}

// With a display the window system's screen size wins; the colour depth stays the machine's.
TEST_F(WindowTest, ScreenSizeFollowsTheRealScreenWhileThereIsOne) {
  w9x::Machine::Current().SetDisplay({8, 800, 600});
  w9x::gdi::SetDisplaySizeOverride(1920, 1080);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
  EXPECT_EQ(GetDeviceCaps(nullptr, HORZRES), 1920);
  EXPECT_EQ(GetDeviceCaps(nullptr, VERTRES), 1080);
  // The override changes only the size, so the depth is still the 8 set on the machine.
  EXPECT_EQ(GetDeviceCaps(nullptr, BITSPIXEL), 8);
  // Zero by zero lifts the override, and the machine's own 800 by 600 shows again.
  w9x::gdi::SetDisplaySizeOverride(0, 0);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  EXPECT_EQ(GetDeviceCaps(nullptr, VERTRES), 600);
}

}  // namespace

namespace {

TEST_F(WindowTest, TheQueueDescriptorOutlivesAChangeOfMachine) {
  int fd = w9x::MessageQueueFd();
  ASSERT_GE(fd, 0);
  auto other = root_ / "second-machine";
  w9x::Machine::Create(other);
  w9x::Machine::SetCurrent(other);
  HWND h = w9x::RegisterTopLevelWindow("TForm", "There");
  ASSERT_NE(h, nullptr);
  // A caller that already polls the old descriptor must go on being woken after the machine
  // changes, so the number has to stay the same.
  EXPECT_EQ(w9x::MessageQueueFd(), fd);
  EXPECT_TRUE(PostMessageA(h, WM_USER, 1, 0));
  pollfd p{fd, POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 1000), 1);
  EXPECT_EQ(w9x::DrainMessages([](const MSG &) {}), 1);
  // The window was registered on the second machine without Make, so it is removed here while that
  // machine is still current. The first machine is then put back for TearDown.
  w9x::UnregisterTopLevelWindow(h);
  w9x::Machine::SetCurrent(root_);
}

}  // namespace
