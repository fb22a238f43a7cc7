/*
 * Gives a test its own machine in a temporary folder and takes it away again at the end. The
 * constructor points W9X_MACHINE and the current machine at the new folder, then creates the
 * machine and, if asked, installs into it. The helpers place files by their Windows paths and
 * start programs, waiting for a ready file instead of a fixed time. The destructor kills the
 * machine's processes, deletes the folder and restores the variable. Both the variable and the
 * current machine are process-wide, so two of these objects should not be in use at once.
 */
#include "w9x/files.h"
#include "w9x/machine.h"
#include "w9x/process.h"
#include "w9x/testmachine.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "win/windows.h"

namespace fs = std::filesystem;

namespace w9x {

fs::path TestMachine::BuildDir() { return setup::InstallOptions::DefaultBuildDir(); }
fs::path TestMachine::TestProgram() { return BuildDir() / "bin" / "w9x_testprog"; }
fs::path TestMachine::ToolProgram() { return BuildDir() / "bin" / "w9x"; }

TestMachine::TestMachine() : TestMachine(Options{}) {}

TestMachine::TestMachine(const Options &options) {
  fs::path base = fs::temp_directory_path() / "w9x-test-XXXXXX";
  // mkdtemp replaces the six X characters in place, so it needs a writable string and not the path
  // itself.
  std::string tmpl = base.string();
  if (!::mkdtemp(tmpl.data())) throw Error("cannot make a temporary folder for a test machine");
  root_ = tmpl;
  if (const char *old = std::getenv("W9X_MACHINE")) {
    hadMachineEnv_ = true;
    // Copied into a string because the setenv below may invalidate the pointer from getenv.
    oldMachineEnv_ = old;
  }
  ::setenv("W9X_MACHINE", root_.c_str(), 1);
  try {
    setup::MachineOptions mo;
    mo.colors = options.colors;
    mo.homeDrive = fs::path();  // tests never see the user's home folder
    setup::CreateMachine(root_, mo);
    if (options.install) {
      setup::InstallOptions io;
      io.programs = options.programs;
      // Lets the tests install from a build that lacks some programs; the library still has to be
      // built.
      io.standInForMissing = true;
      setup::Install(root_, io);
    }
    Machine::SetCurrent(root_);
  } catch (...) {
    // No destructor runs for a half-made machine: leave nothing behind.
    std::error_code ec;
    fs::remove_all(root_, ec);
    if (hadMachineEnv_)
      ::setenv("W9X_MACHINE", oldMachineEnv_.c_str(), 1);
    else
      ::unsetenv("W9X_MACHINE");
    // Passed on after the clean-up, so the test sees the original reason.
    throw;
  }
}

TestMachine::~TestMachine() {
  // Processes of this machine must not outlive the test.
  try {
    // Selects the machine whose processes are listed next. Exceptions are caught because one
    // leaving a destructor would end the test program.
    Machine::SetCurrent(root_);
  } catch (const std::exception &) {
  }
  // The test process may itself be in the list, so its own id is skipped. Killing comes before the
  // deletion, so that no process writes into the folder while it is removed.
  for (const auto &p : MachineProcesses())
    if (p.pid != static_cast<DWORD>(::getpid())) ::kill(static_cast<pid_t>(p.pid), SIGKILL);
  std::error_code ec;
  fs::remove_all(root_, ec);
  if (hadMachineEnv_)
    ::setenv("W9X_MACHINE", oldMachineEnv_.c_str(), 1);
  else
    ::unsetenv("W9X_MACHINE");
}

fs::path TestMachine::Host(std::string_view winPath) const {
  auto host = ToHost(winPath);
  if (!host) throw Error("not a path of the test machine: " + std::string(winPath));
  return *host;
}

void TestMachine::InstallProgram(const fs::path &hostFile, std::string_view winPath) const {
  fs::path target = Host(winPath);
  fs::create_directories(target.parent_path());
  fs::copy_file(hostFile, target, fs::copy_options::overwrite_existing);
  fs::permissions(target, fs::perms(0755));
  fs::path lib = BuildDir() / "platform" / "win" / "libw9xwin.so";
  std::error_code ec;
  // Puts the library beside the program unless a copy is there. An error here is ignored, unlike
  // one in copying the program.
  if (fs::exists(lib, ec) && !fs::exists(target.parent_path() / "libw9xwin.so", ec))
    fs::copy_file(lib, target.parent_path() / "libw9xwin.so", ec);
}

void TestMachine::WriteFile(std::string_view winPath, std::string_view data) const {
  fs::path target = Host(winPath);
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  if (!out) throw Error("cannot write " + target.string());
}

// Returns the process id that the program wrote to its ready file, or 0 if it did not start or the
// file did not appear in time.
DWORD TestMachine::StartReady(const std::string &commandLine) const {
  // A new number for each start keeps an older ready file from ending the wait too early.
  static unsigned count = 0;
  const fs::path ready = root_ / ("ready-" + std::to_string(++count));
  const std::string line = commandLine + " --ready " + ready.string();
  // WinExec reports success with a value above 31; lower values are errors.
  if (WinExec(line.c_str(), SW_SHOWNORMAL) <= 31) return 0;
  if (!WaitUntil([&] { return fs::exists(ready); })) return 0;
  // The test program writes the file under another name and renames it, so once it exists it is
  // complete.
  std::ifstream in(ready);
  DWORD pid = 0;
  in >> pid;
  return pid;
}

// Tests the condition before the clock, so it is tried at least once even with a timeout of 0,
// then again about every 2 ms.
bool TestMachine::WaitUntil(const std::function<bool()> &condition, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace w9x
