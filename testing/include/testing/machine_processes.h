// The current machine's running programs as the tests look at them.
#pragma once

#include <string>
#include <vector>

#include "win/windef.h"

namespace w9x::test {

// Whether the machine's process table lists pid.
bool Listed(DWORD pid);
// Waits (bounded) until the machine no longer lists pid; false when it still does.
bool Ends(DWORD pid);
// The live processes started from this Windows program (the path compared without regard to
// case), oldest first.
std::vector<DWORD> Running(const std::string &program);
// The Windows command line a machine process was started with ("" when it cannot be read).
std::string CommandLine(DWORD pid);

}  // namespace w9x::test
