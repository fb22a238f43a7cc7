// Faults that lose data: short names that renumber, attributes dropped by a rewrite,
// writers in two processes, a killed writer's leftovers, a move that could not remove
// its source.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <functional>

#include "w9x/files.h"
#include "w9x/machine.h"
#include "w9x/testing.h"
#include "testing/machine_test.h"
#include "win/windows.h"

namespace fs = std::filesystem;
using w9x::test::MachineFilesTest;

namespace {

std::string ShortPath(const std::string &longPath) {
  char buf[MAX_PATH];
  DWORD n = GetShortPathNameA(longPath.c_str(), buf, sizeof buf);
  return n ? std::string(buf, n) : "<error " + std::to_string(GetLastError()) + ">";
}

// Runs f in a second process (its own caches, its own locks); returns its exit code.
int InChild(const std::function<bool()> &f) {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(f() ? 0 : 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class DataLossTest : public MachineFilesTest {};

// A short name handed out once (say into wininit.ini) names the same file after
// siblings that sort before it come and go, also when another program made them.
TEST_F(DataLossTest, ShortNamesStayWithTheirFiles) {
  Put("Program Files/Kestrove/Vendrasil/Uninstall.exe", "the uninstaller");
  Put("Program Files/Kestrove/Vendrasil/Uninstaller Notes.txt", "notes");
  const std::string uninstall = "C:\\Program Files\\Kestrove\\Vendrasil\\Uninstall.exe";
  const std::string before = ShortPath(uninstall);
  EXPECT_EQ(before, "C:\\PROGRA~1\\KESTROVE\\VENDRA~1\\UNINST~1.EXE");
  const std::string notes = ShortPath("C:\\Program Files\\Kestrove\\Vendrasil\\Uninstaller Notes.txt");

  // Siblings that sort first: a new folder, a new file made by another program, a renamed one.
  ASSERT_TRUE(CreateDirectoryA("C:\\Program Data", nullptr));
  ASSERT_EQ(InChild([] {
              std::ofstream(w9x::ToHost("C:\\Program Files\\Kestrove\\Vendrasil\\Uninstall Helper.exe").value()) << "h";
              return ShortPath("C:\\Program Files\\Kestrove\\Vendrasil\\Uninstall Helper.exe") ==
                     "C:\\PROGRA~1\\KESTROVE\\VENDRA~1\\UNINST~2.EXE";
            }),
            0);
  ASSERT_TRUE(MoveFileA("C:\\Program Files\\Kestrove\\Vendrasil\\Uninstaller Notes.txt",
                        "C:\\Program Files\\Kestrove\\Vendrasil\\Uninstall Alpha.txt"));
  Put("Program Files/Kestrove/Vendrasil/Uninstall Beta.exe", "b");

  EXPECT_EQ(ShortPath(uninstall), before);
  auto host = w9x::ToHost(before, true);
  ASSERT_TRUE(host);
  EXPECT_EQ(Slurp(*host), "the uninstaller");
  EXPECT_EQ(ShortPath("C:\\Program Data"), "C:\\PROGRA~2");
  EXPECT_EQ(ShortPath("C:\\Program Files\\Kestrove\\Vendrasil\\Uninstall Beta.exe"),
            "C:\\PROGRA~1\\KESTROVE\\VENDRA~1\\UNINST~3.EXE");
  EXPECT_NE(ShortPath("C:\\Program Files\\Kestrove\\Vendrasil\\Uninstall Alpha.txt"), "<error 2>");
  (void)notes;
  // Deleting the file by its short name deletes that file and no other.
  EXPECT_TRUE(DeleteFileA(before.c_str()));
  EXPECT_FALSE(fs::exists(c_ / "Program Files/Kestrove/Vendrasil/Uninstall.exe"));
  EXPECT_TRUE(fs::exists(c_ / "Program Files/Kestrove/Vendrasil/Uninstall Helper.exe"));
  EXPECT_TRUE(fs::exists(c_ / "Program Files/Kestrove/Vendrasil/Uninstall Beta.exe"));
}

class KeptAttributeTest : public DataLossTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    DataLossTest::SetUp();
    w9x::testing::ForceAttributeStore(GetParam());
  }
  void TearDown() override {
    w9x::testing::ForceAttributeStore(false);
    DataLossTest::TearDown();
  }
};

// Every kind of profile write keeps the hidden and system bits (a rewrite makes a new host file).
TEST_P(KeptAttributeTest, ProfileRewritesKeepHiddenAndSystem) {
  Put("WINDOWS/kept.ini", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
  const DWORD bits = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  ASSERT_TRUE(SetFileAttributesA("C:\\WINDOWS\\kept.ini", bits));
  ASSERT_TRUE(WritePrivateProfileStringA("A", "x", "changed", "C:\\WINDOWS\\kept.ini"));
  EXPECT_EQ(GetFileAttributesA("C:\\WINDOWS\\kept.ini"), bits);
  ASSERT_TRUE(WritePrivateProfileSectionA("A", "z=3\0", "C:\\WINDOWS\\kept.ini"));
  EXPECT_EQ(GetFileAttributesA("C:\\WINDOWS\\kept.ini"), bits);
  ASSERT_TRUE(WritePrivateProfileStringA("B", "w", "4", "C:\\WINDOWS\\kept.ini"));
  EXPECT_EQ(GetFileAttributesA("C:\\WINDOWS\\kept.ini"), bits);
  EXPECT_EQ(Slurp(c_ / "WINDOWS" / "kept.ini"), "[A]\r\nz=3\r\n[B]\r\ny=2\r\nw=4\r\n");
}

INSTANTIATE_TEST_SUITE_P(Storage, KeptAttributeTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Store" : "ExtendedAttribute"; });

class TwoWritersTest : public DataLossTest, public ::testing::WithParamInterface<bool> {};

// Two programs writing one file at the same time lose none of each other's keys. Each
// writes into both sections in turn, so most writes rewrite the whole file. The second
// may be a fork of the first after it wrote the file (and so holds it open).
TEST_P(TwoWritersTest, TwoWriterProcessesLoseNothing) {
  Put("shared.ini", "[First]\r\nstart=1\r\n[Second]\r\nstart=1\r\n");
  if (GetParam()) {
    for (const char *v : {"1", "2"}) ASSERT_TRUE(WritePrivateProfileStringA("Second", "early", v, "C:\\shared.ini"));
  }
  constexpr int kKeys = 300;
  auto writer = [](const char *who) {
    bool ok = true;
    for (int i = 0; i < kKeys; ++i) {
      std::string key = std::string(who) + std::to_string(i);
      ok &= WritePrivateProfileStringA(i % 2 ? "First" : "Second", key.c_str(), "v", "C:\\shared.ini") != FALSE;
    }
    return ok;
  };
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(writer("child") ? 0 : 1);
  const bool parentOk = writer("parent");
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(parentOk);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  int lost = 0;
  for (const char *who : {"parent", "child"})
    for (int i = 0; i < kKeys; ++i) {
      char buf[8];
      std::string key = std::string(who) + std::to_string(i);
      GetPrivateProfileStringA(i % 2 ? "First" : "Second", key.c_str(), "", buf, sizeof buf, "C:\\shared.ini");
      lost += std::string(buf) != "v";
    }
  EXPECT_EQ(lost, 0);
}

INSTANTIATE_TEST_SUITE_P(Start, TwoWritersTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "AfterAWrite" : "Fresh"; });

// A writer killed half-way leaves its temporary file: nobody lists it, and the next
// write in that folder removes it.
TEST_F(DataLossTest, AKilledWritersTemporaryFileIsClearedAway) {
  Put("WINDOWS/big.ini", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
  Put("WINDOWS/other.ini", "[S]\r\n");
  const int code = InChild([] {
    // Writing past the size limit kills the writer (SIGXFSZ) in the middle of its rewrite.
    rlimit lim{64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    rlimit core{0, 0};
    ::setrlimit(RLIMIT_CORE, &core);
    std::signal(SIGXFSZ, SIG_DFL);
    std::string huge(1 << 20, 'v');
    WritePrivateProfileStringA("A", "x", huge.c_str(), "C:\\WINDOWS\\big.ini");
    return true;
  });
  ASSERT_EQ(code, 128 + SIGXFSZ);
  auto leftovers = [&] {
    int n = 0;
    for (const auto &e : fs::directory_iterator(c_ / "WINDOWS")) n += e.path().filename().string().ends_with(".tmp");
    return n;
  };
  ASSERT_EQ(leftovers(), 1) << "the killed writer left nothing to clear";
  WIN32_FIND_DATAA d;
  HANDLE h = FindFirstFileA("C:\\WINDOWS\\*", &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  std::vector<std::string> listed;
  do listed.push_back(d.cFileName);
  while (FindNextFileA(h, &d));
  FindClose(h);
  EXPECT_EQ(listed, (std::vector<std::string>{".", "..", "big.ini", "other.ini"}));
  EXPECT_EQ(Slurp(c_ / "WINDOWS" / "big.ini"), "[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
  ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "v", "C:\\WINDOWS\\other.ini"));
  EXPECT_EQ(leftovers(), 0);
}

// A move between devices copies, then removes the source; when the source stays,
// the move failed and says so, and no copy is left behind.
TEST_F(DataLossTest, ACrossDeviceMoveThatKeepsItsSourceFails) {
  char tmpl[] = "/dev/shm/w9x-other-XXXXXX";
  if (!::mkdtemp(tmpl)) GTEST_SKIP() << "no second file system";
  const fs::path other = tmpl;
  struct stat a {}, b {};
  ::stat(c_.c_str(), &a);
  ::stat(other.c_str(), &b);
  if (a.st_dev == b.st_dev) {
    fs::remove_all(other);
    GTEST_SKIP() << "/dev/shm is on the same device";
  }
  w9x::Machine::Current().SetDrive('D', other);
  Put("dir/f.txt", "data");
  // The source's folder lets nothing go: append-only for root, read-only for others.
  const fs::path folder = c_ / "dir";
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  int flags = 0;
  bool locked = false;
  if (::geteuid() == 0) {
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      int on = flags | FS_APPEND_FL;
      locked = ::ioctl(fd, FS_IOC_SETFLAGS, &on) == 0;
    }
  } else {
    locked = ::chmod(folder.c_str(), 0555) == 0;
  }
  if (!locked) {
    ::close(fd);
    fs::remove_all(other);
    GTEST_SKIP() << "cannot make a folder keep its files here";
  }
  const BOOL moved = MoveFileA("C:\\dir\\f.txt", "D:\\f.txt");
  const DWORD err = GetLastError();
  if (::geteuid() == 0)
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  else
    ::chmod(folder.c_str(), 0755);
  ::close(fd);
  EXPECT_FALSE(moved);
  EXPECT_EQ(err, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(Slurp(folder / "f.txt"), "data");
  EXPECT_FALSE(fs::exists(other / "f.txt"));
  // Without the lock the same move works.
  EXPECT_TRUE(MoveFileA("C:\\dir\\f.txt", "D:\\f.txt"));
  EXPECT_EQ(Slurp(other / "f.txt"), "data");
  EXPECT_FALSE(fs::exists(folder / "f.txt"));
  fs::remove_all(other);
}

}  // namespace
