/*
 * Lets tests ask about the machine's processes: Listed and Running each take a new
 * MachineProcesses() list, Ends polls Listed, and CommandLine searches a process's environment
 * under /proc.
 */
#include "testing/machine_processes.h"

#include <strings.h>

#include "testing/temp_machine.h"
#include "w9x/process.h"

namespace w9x::test {

bool Listed(DWORD pid) {
  for (const auto &p : MachineProcesses())
    if (p.pid == pid) return true;
  return false;
}

bool Ends(DWORD pid) {
  // False when the process is still listed after WaitUntil's default ten seconds.
  return WaitUntil([&] { return !Listed(pid); });
}

std::vector<DWORD> Running(const std::string &program) {
  std::vector<DWORD> pids;
  for (const auto &p : MachineProcesses())
    if (strcasecmp(p.program.c_str(), program.c_str()) == 0) pids.push_back(p.pid);
  return pids;
}

std::string CommandLine(DWORD pid) {
  // The layer hands a machine program its Windows command line in its environment.
  const std::string all = ReadHostFile("/proc/" + std::to_string(pid) + "/environ");
  const std::string key = "W9X_CMDLINE=";
  for (size_t at = 0; at < all.size();) {
    size_t end = all.find('\0', at);
    // Entries end in a NUL; a last one without it runs to the end of the data.
    if (end == std::string::npos) end = all.size();
    if (all.compare(at, key.size(), key) == 0) return all.substr(at + key.size(), end - at - key.size());
    at = end + 1;
  }
  return "";
}

}  // namespace w9x::test
