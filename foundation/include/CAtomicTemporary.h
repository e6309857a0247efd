#pragma once

// The temporary file beside a target that is replaced by renaming: the
// hidden "<folder>/.<name>.XXXXXXXX.tmp" (<name> cut to its first 200 bytes,
// XXXXXXXX eight lower-case hex digits), created with O_EXCL inside an open
// folder and locked (flock) by its writer for as long as its descriptor
// stays open. The lock is what tells a live writer from one that died: the
// clean-up of left temporary files (CAtomicFile::RemoveStaleTemporaryFiles)
// never takes a locked file. The atomic writer and the gallery's staged
// copies both make their files here, so one clean-up knows them all.

#include <string>

class CAtomicTemporary {
public:
    // Creates and locks a new temporary file for the target called name in
    // the folder open as folderFd, opened with access (O_RDWR, O_WRONLY,
    // with O_NOFOLLOW where wanted; O_CREAT, O_EXCL and O_CLOEXEC are
    // added) and made with mode (less the umask; 0600 keeps what is written
    // private until the caller sets the file's final mode). Returns its
    // descriptor and sets created to its name; -1 with errno set on
    // failure, nothing left behind. Where the file system has no locks the
    // file is made unlocked all the same.
    static int Create(
        int folderFd, const std::string& name, int access, std::string& created, int mode = 0666);

    // What every temporary name of the target called name starts with.
    static std::string Stem(const std::string& name);
    // Whether entry is named exactly as Create names the temporary files of
    // the target whose Stem is stem; an empty stem stands for any target.
    static bool IsTemporaryName(const std::string& entry, std::string stem);
};
