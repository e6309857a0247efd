#pragma once

// Item files and uninstall copies are put in place by copying them to a
// temporary name beside their final one and renaming that over it: a
// process killed at any moment leaves either the old file or the new one
// whole, never a truncated one, and a link standing at the name is replaced,
// never written through. The temporary files are the atomic writer's kind
// (CAtomicTemporary: ".<name>.XXXXXXXX.tmp", locked while written), so its
// clean-up and the installer's know them. Nothing is synced per file: a
// caller that copies many syncs the file system once when done.

#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"

#include <string>
#include <vector>

namespace GalleryStagedCopy {

// A whole new file under a temporary name beside its target, waiting to be
// put in place (Publish) or dropped (Drop).
struct Staged {
    std::string target; // as the file system names it
    std::string temp; // the temporary file, in the target's folder
};

// Copies from to a temporary file beside to. False, with nothing left
// behind, on any failure (noted, see LastFailure).
bool Stage(const COrvanFilePath& from, const COrvanFilePath& to, Staged& staged);
// Stage for paths as the file system names them.
bool StageBytes(const std::string& source, const std::string& target, Staged& staged);
// For a file of the caller's own scratch folder (see Move): renamed to a
// temporary name beside to, with the mode and time a copy would get; staged
// as a copy where it cannot be renamed.
bool StageMove(const COrvanFilePath& from, const COrvanFilePath& to, Staged& staged);
// Renames the staged file over its target (a link there is replaced).
bool Publish(const Staged& staged);
// Removes the staged file.
void Drop(const Staged& staged);

// Why the first failed write, copy, rename or removal of this thread since
// the last call (which clears it) failed, as "could not write <path>:
// <reason>"; empty when none was noted.
std::string TakeLastFailure();
// Notes a failure to write (or what is done) path with the errno value error.
void NoteFailure(const std::string& path, int error, const char* what = "write");
// Notes why a collection was refused before anything was written, as
// "could not place <href>: <why>".
void NoteRefusal(const std::string& href, const char* why);

// Copies from over to, replacing whatever stands at to. False, with to
// unchanged and no temporary file left, on any failure.
bool Copy(const COrvanFilePath& from, const COrvanFilePath& to);

// For a file of the caller's own scratch folder, which it would delete
// after the copy anyway: renamed to to where both are on one file system,
// with the mode and time a copy would get (0666 less the umask, now), and
// copied as Copy does elsewhere. The rename puts a whole file in place at
// once, as the copy's does. False, with to unchanged, on any failure.
bool Move(const COrvanFilePath& from, const COrvanFilePath& to);
// Whether a file moved into folder ends up as a new one would: not where
// new files take the folder's group (set-group-ID) or its default ACL.
bool MayMoveInto(const COrvanDirectoryPath& folder);

// Flushes what was written to the file system that holds folder.
void SyncFileSystem(const COrvanDirectoryPath& folder);
// The same for a folder as the file system names it; touches no state of
// the calling thread, so a worker may run it.
void SyncFileSystemAt(const std::string& folder);

} // namespace GalleryStagedCopy
