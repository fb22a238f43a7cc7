// Libraries by the Windows search order, opened with dlopen and looked up by exact name.
#include <fstream>

#include "w9x/testing.h"
#include "support/process_fixture.h"

namespace {

using proctest::ProcessTest;

// Fixture that places copies of one real test library on the drive, under whatever names and
// folders a test needs.
class ModuleTest : public ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so without this check the
    // setup would go on with a half-built machine.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(std::filesystem::exists(w9x::test::TestLibrary())) << "build the target w9x_testlib first";
  }
  void Put(const std::string &relUnderC) {
    std::filesystem::create_directories(C(relUnderC).parent_path());
    std::filesystem::copy_file(w9x::test::TestLibrary(), C(relUnderC), std::filesystem::copy_options::overwrite_existing);
  }
  static std::string PathOf(HMODULE h) {
    // Zeroed so that a failed call yields an empty string and not leftover bytes.
    char buf[MAX_PATH] = {};
    GetModuleFileNameA(h, buf, sizeof buf);
    return buf;
  }
};

TEST_F(ModuleTest, SearchesProgramFolderThenCurrentThenSystemThenWindows) {
  std::vector<std::pair<std::string, std::string>> places = {
      {"Apps/Player/mpegdll.dll", "C:\\Apps\\Player\\mpegdll.dll"},
      {"Work/mpegdll.dll", "C:\\Work\\mpegdll.dll"},
      {"WINDOWS/SYSTEM/mpegdll.dll", "C:\\WINDOWS\\SYSTEM\\mpegdll.dll"},
      {"WINDOWS/mpegdll.dll", "C:\\WINDOWS\\mpegdll.dll"},
  };
  // All four copies exist before the first load, so each round has to choose among those still
  // there.
  for (const auto &p : places) Put(p.first);
  w9x::testing::SetModuleFileName("C:\\Apps\\Player\\Player.exe");
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\Work"));
  for (const auto &p : places) {
    HMODULE h = LoadLibraryA("MPEGDLL.DLL");
    ASSERT_NE(h, nullptr) << p.second;
    EXPECT_EQ(PathOf(h), p.second);
    // Freed before its file is removed, so that the next round searches again; Windows answers
    // with the loaded module when the name is already in memory.
    EXPECT_TRUE(FreeLibrary(h));
    std::filesystem::remove(C(p.first));
  }
  // The loop has removed every copy by now, so the search runs through all its places and finds
  // nothing.
  EXPECT_EQ(LoadLibraryA("mpegdll.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(ModuleTest, AddsDllToANameWithoutExtensionAndLooksNamesUpExactly) {
  Put("WINDOWS/testlib.dll");
  HMODULE h = LoadLibraryA("testlib");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(PathOf(h), "C:\\WINDOWS\\testlib.dll");
  EXPECT_EQ(GetModuleHandleA("testlib"), h);
  using Fn = int (*)();
  auto fn = reinterpret_cast<Fn>(GetProcAddress(h, "W9xTestLibValue"));
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(fn(), 4711);
  // Unlike the file name, an export's name must match in letter case, and the decorated form "@0"
  // isn't reduced to the plain one.
  EXPECT_EQ(GetProcAddress(h, "w9xtestlibvalue"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(GetProcAddress(h, "W9xTestLibValue@0"), nullptr);
  // Names of the libraries it depends on are not its exports.
  EXPECT_EQ(GetProcAddress(h, "open"), nullptr);
  EXPECT_EQ(GetProcAddress(h, "malloc"), nullptr);
  EXPECT_TRUE(FreeLibrary(h));
  // GetModuleHandleA added no reference, so the first FreeLibrary gave up the only one and the
  // handle is no longer valid.
  EXPECT_FALSE(FreeLibrary(h));
}

TEST_F(ModuleTest, AFileThatIsNoLibraryFailsCleanly) {
  std::filesystem::create_directories(C("WINDOWS"));
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // load. The file is found but can't be opened as a library, hence ERROR_BAD_EXE_FORMAT and not
  // ERROR_MOD_NOT_FOUND.
  std::ofstream(C("WINDOWS/broken.dll")) << "MZ this is not a shared object";
  EXPECT_EQ(LoadLibraryA("broken.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
  EXPECT_EQ(LoadLibraryA(""), nullptr);
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
}

TEST_F(ModuleTest, TheProgramItselfAndItsName) {
  EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
  w9x::testing::SetModuleFileName("C:\\Program Files\\Kestrove\\Vendrasil\\Uninstall.exe");
  char buf[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
  EXPECT_EQ(std::string(buf, n), "C:\\Program Files\\Kestrove\\Vendrasil\\Uninstall.exe");
  char small[8];
  // Eight bytes hold seven characters and the terminator; the return value counts the characters
  // alone.
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 7u);  // cut and terminated
  EXPECT_STREQ(small, "C:\\Prog");
  ::setenv("W9X_PROGRAM", "C:\\WINDOWS\\Given.exe", 1);
  // W9X_PROGRAM takes precedence over the name set through SetModuleFileName above. It's unset
  // right after the call so that later tests don't inherit it.
  n = GetModuleFileNameA(nullptr, buf, sizeof buf);
  ::unsetenv("W9X_PROGRAM");
  EXPECT_EQ(std::string(buf, n), "C:\\WINDOWS\\Given.exe");
}

TEST_F(ModuleTest, AProgramInTheDrivesKnowsItsOwnWindowsPath) {
  // Started by the host without W9X_PROGRAM: its file's place on the drives names it.
  Install("Program Files/Kestrove/Vendrasil/Tessivar.exe");
  auto report = Outside("self-report");
  w9x::test::Process p(C("Program Files/Kestrove/Vendrasil/Tessivar.exe"),
                       {"--report", report.string(), "--exit", "0"}, OnlyTheMachine());
  // The exit has to be awaited before the report is read, and a failed run stops here with the
  // program's output as the message.
  ASSERT_EQ(p.Wait(std::chrono::seconds(10)), 0) << p.Output();
  EXPECT_EQ(ReportValue(w9x::test::ReadHostFile(report), "program"),
            "C:\\Program Files\\Kestrove\\Vendrasil\\Tessivar.exe");
}

}  // namespace
