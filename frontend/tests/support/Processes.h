// The machine's running programs as the tests look at them: which processes a program has and
// the command line each was started with.
#pragma once

#include <string>
#include <vector>

#include "win/windef.h"

namespace processes {

// The live processes of the current machine started from this Windows program (the path
// compared without regard to case), oldest first.
std::vector<DWORD> Running(const std::string &program);
// The Windows command line a machine process was started with ("" when it cannot be read).
std::string CommandLine(DWORD pid);
// Waits (bounded) until the process has ended; false when it never did.
bool Ends(DWORD pid);

}  // namespace processes
