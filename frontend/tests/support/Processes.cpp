/*
 * Looks up programs running on the test machine by name, reads the command line one was given, and
 * waits until one is gone. The pids from Running serve as input to the other two functions.
 */
#include "w9x/process.h"
#include "support/Processes.h"

#include <strings.h>

#include <fstream>
#include <iterator>

#include "testing/setup_machine.h"
#include "win/process.h"

namespace processes {

std::vector<DWORD> Running(const std::string &program) {
  std::vector<DWORD> pids;
  for (const auto &p : w9x::MachineProcesses())
    if (strcasecmp(p.program.c_str(), program.c_str()) == 0)
      pids.push_back(p.pid);
  return pids;
}

std::string CommandLine(DWORD pid) {
  // The layer hands a machine program its Windows command line in its environment.
  std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string key = "W9X_CMDLINE=";
  // Entries are separated by NUL bytes and matched only at their start: in A=1, NUL,
  // W9X_CMDLINE=x, the search moves from 0 to 4 and returns x.
  for (size_t at = 0; at < all.size();) {
    size_t end = all.find('\0', at);
    if (end == std::string::npos)
      end = all.size();
    if (all.compare(at, key.size(), key) == 0)
      return all.substr(at + key.size(), end - at - key.size());
    at = end + 1;
  }
  return "";
}

// A pid that is not listed at all counts as ended at once.
bool Ends(DWORD pid) {
  return w9x::TestMachine::WaitUntil([&] {
    for (const auto &p : w9x::MachineProcesses())
      if (p.pid == pid)
        return false;
    return true;
  });
}

}  // namespace processes
