/*
 * Takes one snapshot of the processes and walks it once, comparing each entry's name part and
 * whole text with the wanted text after UpperAZ has been applied to both sides.
 */
#include "common/KillProcessByExe.h"

#include <cstring>

#include "win/windows.h"

namespace common {
namespace {

std::string UpperAZ(std::string s) {
  for (char &c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

void KillProcessByExe(const std::string &ExePath) {
  try {
    const std::string wanted = UpperAZ(ExePath);
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE || snapshot == nullptr) return;
    PROCESSENTRY32 entry;
    std::memset(&entry, 0, sizeof entry);
    // Process32First requires the structure's size here before the call.
    entry.dwSize = sizeof entry;
    BOOL more = Process32First(snapshot, &entry);
    while (more) {
      // The length limit keeps the read inside the array even if no terminator is present.
      std::string exe(entry.szExeFile, strnlen(entry.szExeFile, sizeof entry.szExeFile));
      size_t cut = exe.find_last_of("\\:");
      std::string name = cut == std::string::npos ? exe : exe.substr(cut + 1);
      if (UpperAZ(name) == wanted || UpperAZ(exe) == wanted) {
        HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
        TerminateProcess(process, 0);
        CloseHandle(process);
      }
      more = Process32Next(snapshot, &entry);
    }
    CloseHandle(snapshot);
  } catch (...) {
    // never raises
  }
}

}  // namespace common
