// The profile (INI) rules of Windows on a host file: machine.ini, tools.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace w9x::ini {

// The same rules on a host file (machine.ini, tools). Reads throw Error when the
// file exists but cannot be read; writes throw Error and leave the file unchanged.
std::optional<std::string> Read(const std::filesystem::path &file, std::string_view section,
                                std::string_view key);
std::vector<std::string> Keys(const std::filesystem::path &file, std::string_view section);
std::vector<std::string> Sections(const std::filesystem::path &file);
// Every key of a section with its value, in file order (first of duplicates).
std::vector<std::pair<std::string, std::string>> Values(const std::filesystem::path &file,
                                                        std::string_view section);
// No value deletes the key; no key deletes the section.
void Write(const std::filesystem::path &file, std::string_view section,
           std::optional<std::string_view> key, std::optional<std::string_view> value);

}  // namespace w9x::ini
