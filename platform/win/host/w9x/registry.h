// Host-side registry helpers: string values in one call, and what is wrong with a hive.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "win/winreg.h"

namespace w9x {

// Convenience for host-side code: a string value (REG_SZ or REG_EXPAND_SZ) of
// root\subKey, or nullopt when the key or value is missing or not a string.
std::optional<std::string> RegReadString(HKEY root, std::string_view subKey,
                                         std::string_view valueName);
// Creates the key as needed and writes a REG_SZ value; false on failure.
bool RegWriteString(HKEY root, std::string_view subKey, std::string_view valueName,
                    std::string_view value);

// Why a hive cannot be used ("<file>:<line>: <what>"), or nullopt when it can.
// Calls on a damaged hive fail with ERROR_BADDB and the file is left as it is.
std::optional<std::string> RegHiveProblem(HKEY root);
// The first damaged hive of the machine, as "the registry hive <root> is damaged: <file>:<line>: <what>".
std::optional<std::string> RegistryProblem();

}  // namespace w9x
