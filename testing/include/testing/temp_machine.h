// A machine in a fresh temporary folder for one test or benchmark: made current and named in
// W9X_MACHINE (for the programs it starts); at the end its processes are ended, the folder
// removed and W9X_MACHINE restored.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "testing/wait_until.h"
#include "win/windef.h"

namespace w9x::test {

// The build's programs for tests (W9X_BUILD_DIR when set, else the build that made the test).
std::filesystem::path BuildDir();
std::filesystem::path TestProgram();  // w9x_testprog, a long-running machine program
std::filesystem::path TestLibrary();  // w9x_testlib.so, a loadable library
std::filesystem::path ToolProgram();  // w9x

// Where a temporary folder lies: the host's temporary folder, or a memory-backed one when the
// host has it (for runs that sync every write).
enum class Backing { Disk, Memory };

// A fresh temporary folder, removed with all it holds (read-only parts too) at the end.
class TempFolder {
 public:
  explicit TempFolder(std::string_view prefix = "w9x-test", Backing backing = Backing::Disk);
  ~TempFolder();
  TempFolder(const TempFolder &) = delete;
  TempFolder &operator=(const TempFolder &) = delete;
  const std::filesystem::path &Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class TempMachine {
 public:
  // Makes the machine at root (which does not exist yet).
  using Maker = std::function<void(const std::filesystem::path &root)>;

  // The machine that make makes (without one: an empty skeleton, w9x::Machine::Create) at place,
  // relative to the temporary folder.
  explicit TempMachine(const Maker &make = {}, const std::filesystem::path &place = "machine",
                       Backing backing = Backing::Disk);
  virtual ~TempMachine();
  TempMachine(const TempMachine &) = delete;
  TempMachine &operator=(const TempMachine &) = delete;

  // The temporary folder: the machine is in it (Dir()/machine unless placed elsewhere), the
  // rest is room for host files outside it.
  const std::filesystem::path &Dir() const { return folder_.Path(); }
  const std::filesystem::path &Root() const { return root_; }
  // Host folder of drive C:.
  std::filesystem::path C() const { return root_ / "drives" / "c"; }
  // Host path of a Windows path of this machine (need not exist).
  std::filesystem::path Host(std::string_view winPath) const;
  // Writes a host file at winPath, making its folders.
  void WriteFile(std::string_view winPath, std::string_view data) const;
  // Copies a host program to winPath (folders made as needed), the layer's library beside it.
  void InstallProgram(const std::filesystem::path &hostFile, std::string_view winPath) const;

  // Starts the test program by commandLine (WinExec) with "--ready FILE" added and waits
  // (bounded) until it runs; its process id, or 0 when it did not start.
  DWORD StartReady(const std::string &commandLine) const;

  // Kept as members so that tests can name them through the machine they use.
  static std::filesystem::path BuildDir() { return test::BuildDir(); }
  static std::filesystem::path TestProgram() { return test::TestProgram(); }
  static std::filesystem::path ToolProgram() { return test::ToolProgram(); }
  static bool WaitUntil(const std::function<bool()> &condition, int timeoutMs = 10000) {
    return test::WaitUntil(condition, timeoutMs);
  }

 private:
  void RestoreMachineEnv() const;

  TempFolder folder_;
  std::filesystem::path root_;
  std::string oldMachineEnv_;
  bool hadMachineEnv_ = false;
};

// Writes data to a host file, making its folders; reads a whole host file ("" when missing).
void WriteHostFile(const std::filesystem::path &file, std::string_view data);
std::string ReadHostFile(const std::filesystem::path &file);

}  // namespace w9x::test
