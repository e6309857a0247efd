#pragma once

// Link-aware checks shared by the path and manipulator classes: the tree
// walks look at entries themselves, never at what a link points to.

namespace pathsystem {

// An entry of that name exists, links included (dangling ones too).
bool entryExists(const char* path);
bool isSymbolicLink(const char* path);

} // namespace pathsystem
