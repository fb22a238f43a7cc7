// Files dropped on a control as the desktop's file manager drops them: a drag of host file
// URIs (text/uri-list) that enters, moves and drops, offering copy and link.
#pragma once

#include <filesystem>
#include <vector>

class TWinControl;

// Returns whether the drop was accepted.
bool DropHostFiles(TWinControl *target, const std::vector<std::filesystem::path> &files);
