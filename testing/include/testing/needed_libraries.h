// The libraries a program or library file asks the loader for at its start (its DT_NEEDED
// entries), read from the file itself.
#pragma once

#include <string>
#include <vector>

namespace w9x::test {

// Empty when the file is not a 64-bit ELF file with a dynamic section.
std::vector<std::string> NeededLibraries(const std::string &file);
// The file of the loaded library (or program) that holds address.
std::string FileHolding(const void *address);

}  // namespace w9x::test
