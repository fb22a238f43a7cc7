// Ends every running process whose program file is ExePath.
#pragma once

#include <string>

namespace common {

// ExePath is a full path or a bare file name. A process matches when the file-name part of its
// reported executable (after the last "\" or ":"), or else the whole reported text, equals
// ExePath; both compared exactly after upper-casing a to z. Every match is terminated with exit
// code 0, in snapshot order, the caller included. Never raises; reports nothing.
void KillProcessByExe(const std::string &ExePath);

}  // namespace common
