/*
 * Gives a test its own folder and machine, plus helpers to put files in it and start programs.
 * TempMachine points W9X_MACHINE at its root, has the machine made there and then makes it
 * current; its destructor kills the machine's processes and restores the variable, after which the
 * TempFolder member deletes the files. The variable and the current machine belong to the whole
 * process, so machines that overlap must end in reverse order.
 */
#include "testing/temp_machine.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "w9x/files.h"
#include "w9x/machine.h"
#include "w9x/process.h"
#include "win/windows.h"

namespace fs = std::filesystem;

namespace w9x::test {

fs::path BuildDir() {
  const char *dir = std::getenv("W9X_BUILD_DIR");
  return dir && *dir ? fs::path(dir) : fs::path(W9X_TESTING_BUILD_DIR);
}
fs::path TestProgram() { return BuildDir() / "bin" / "w9x_testprog"; }
fs::path TestLibrary() { return BuildDir() / "bin" / "w9x_testlib.so"; }
fs::path ToolProgram() { return BuildDir() / "bin" / "w9x"; }

void WriteHostFile(const fs::path &file, std::string_view data) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  if (!out) throw Error("cannot write " + file.string());
}

std::string ReadHostFile(const fs::path &file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TempFolder::TempFolder(std::string_view prefix, Backing backing) {
  std::error_code ec;
  // Falls back to the usual temporary folder when the memory-backed one is missing or not
  // writable.
  fs::path base = backing == Backing::Memory && fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                      ? fs::path("/dev/shm")
                      : fs::temp_directory_path();
  std::string tmpl = (base / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp replaces the X's in place, so tmpl holds the real name afterwards.
  if (!::mkdtemp(tmpl.data())) throw Error("cannot make a temporary folder in " + base.string());
  path_ = tmpl;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // Read-only files and folders must not stop the clean-up.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  // Errors go into ec, since a destructor must not throw.
  fs::remove_all(path_, ec);
}

TempMachine::TempMachine(const Maker &make, const fs::path &place, Backing backing)
    : folder_("w9x-test", backing), root_(folder_.Path() / place) {
  if (const char *old = std::getenv("W9X_MACHINE")) {
    hadMachineEnv_ = true;
    // Copied, because the setenv below may invalidate the pointer from getenv.
    oldMachineEnv_ = old;
  }
  ::setenv("W9X_MACHINE", root_.c_str(), 1);
  try {
    if (make)
      make(root_);
    else
      Machine::Create(root_);
    // Comes after the maker, when the machine exists at root_.
    Machine::SetCurrent(root_);
  } catch (...) {
    // No destructor runs for a half-made machine; the folder goes with its member.
    RestoreMachineEnv();
    throw;
  }
}

TempMachine::~TempMachine() {
  // Processes of this machine must not outlive the test.
  try {
    // The test may have made another machine current; the process list must be this one's.
    Machine::SetCurrent(root_);
    // The test's own process can be in the list and must not kill itself.
    for (const auto &p : MachineProcesses())
      if (p.pid != static_cast<DWORD>(::getpid())) ::kill(static_cast<pid_t>(p.pid), SIGKILL);
  } catch (const std::exception &) {
  }
  RestoreMachineEnv();
}

void TempMachine::RestoreMachineEnv() const {
  // A variable that was set but empty is set again as empty; one that was absent is removed.
  if (hadMachineEnv_)
    ::setenv("W9X_MACHINE", oldMachineEnv_.c_str(), 1);
  else
    ::unsetenv("W9X_MACHINE");
}

fs::path TempMachine::Host(std::string_view winPath) const {
  auto host = ToHost(winPath);
  if (!host) throw Error("not a path of the test machine: " + std::string(winPath));
  return *host;
}

void TempMachine::WriteFile(std::string_view winPath, std::string_view data) const {
  WriteHostFile(Host(winPath), data);
}

void TempMachine::InstallProgram(const fs::path &hostFile, std::string_view winPath) const {
  fs::path target = Host(winPath);
  fs::create_directories(target.parent_path());
  fs::copy_file(hostFile, target, fs::copy_options::overwrite_existing);
  fs::permissions(target, fs::perms(0755));
  fs::path lib = BuildDir() / "platform" / "win" / "libw9xwin.so";
  std::error_code ec;
  // A library already beside the program is kept. A failed copy is not reported, as its error goes
  // into ec.
  if (fs::exists(lib, ec) && !fs::exists(target.parent_path() / "libw9xwin.so", ec))
    fs::copy_file(lib, target.parent_path() / "libw9xwin.so", ec);
}

DWORD TempMachine::StartReady(const std::string &commandLine) const {
  // Shared by all machines in the process, so each start waits for a ready file of its own and not
  // one left by an earlier start.
  static unsigned count = 0;
  const fs::path ready = Dir() / ("ready-" + std::to_string(++count));
  const std::string line = commandLine + " --ready " + ready.string();
  // WinExec reports failure with a value of 31 or less.
  if (WinExec(line.c_str(), SW_SHOWNORMAL) <= 31) return 0;
  if (!WaitUntil([&] { return fs::exists(ready); })) return 0;
  std::ifstream in(ready);
  // Stays 0 when the ready file holds no number.
  DWORD pid = 0;
  in >> pid;
  return pid;
}

}  // namespace w9x::test
