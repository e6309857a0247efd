#pragma once

// Link-aware checks shared by the path and manipulator classes: the tree
// walks look at entries themselves, never at what a link points to. Paths
// here are the bytes a name has on disk.

#include <string>

namespace pathsystem {

// An entry of that name exists, links included (dangling ones too).
bool entryExists(const char* path);
bool isSymbolicLink(const char* path);

// Resolves path as the kernel does when it opens it: links followed (at most
// 40 of them), "." and ".." applied to the real folder they stand in, the
// result absolute. From the first missing component on, the rest is applied
// by its text, so a name about to be created can be checked too. False when
// the path cannot be resolved: a link loop, a folder that cannot be
// searched, a component that is not a folder.
bool resolveRealPath(const std::string& path, std::string& resolved);

// Whether path lies in directory or is it, both resolved as above: byte for
// byte, whole components only, or the same folder (device and inode) as one
// of path's existing ancestors. False when either cannot be resolved.
bool realPathContains(const std::string& directory, const std::string& path);

// "Can this user create files here", asked of the file system by creating
// and removing a file: access() and mode bits answer wrongly for root, for
// ACLs and for read-only mounts.
bool canCreateFileIn(const std::string& directory);

// Opens path for reading when it is a regular file (or a link to one); -1
// otherwise. O_NONBLOCK keeps a FIFO from stalling the open; the descriptor
// is handed back in blocking mode.
int openRegularFile(const char* path);

} // namespace pathsystem
