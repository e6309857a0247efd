#pragma once

// Working folders under shared places such as /tmp: a folder whose name
// anyone can predict is used only when it is a real directory (not a link)
// owned by this user, and it is kept at mode 0700. Otherwise the process
// falls back to a fresh folder made by mkdtemp next to it.

#include <string>

// The UTF-8 path of a private folder for wanted: wanted itself when it is
// missing (then created 0700) or already a safe directory, else a folder
// "<wanted>-XXXXXX" made once per process. Empty when neither can be had.
std::string EnsurePrivateDirectory(const std::string& wanted);
