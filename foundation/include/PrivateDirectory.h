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

// The per-user temporary folder "<base>/<login>", made private as above, for
// the first base that gives one: $TMPDIR when it names an absolute folder
// other than the root, then the system's temporary folder. Empty when none
// does: callers test for that and never put the empty path to use, since
// as a path it would name the root.
std::string PrivateTemporaryDirectory();

// Replaces the system's temporary folder ("/tmp") that
// PrivateTemporaryDirectory falls back to; empty restores it. For tests
// that need the temporary folder to be unobtainable.
void SetSystemTemporaryDirectory(const std::string& folder);
