// The first icon of a program file, for icon pickers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace packs {

// The first icon group of a Windows program file (PE resources), as the bytes of an
// .ico file. nullopt when the data is not a PE file, has no icon or is damaged; every
// offset of the file is checked against its size.
std::optional<std::vector<uint8_t>> FirstIconOfPE(const uint8_t *data, size_t size);

// The first icon of the program at a Windows path of the machine: of a Windows program
// file its first icon resource; of a host program the .ico file beside it with the same
// name (any letter case); nullopt when there is none or the file does not exist.
std::optional<std::vector<uint8_t>> FirstIconOfProgram(const std::string &windowsPath);

}  // namespace packs
