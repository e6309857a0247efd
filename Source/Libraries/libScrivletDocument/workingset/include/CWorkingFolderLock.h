#pragma once

// A lesson's hold on its working folder. The working set deletes its folder
// with everything in it when it goes, so the folder must be its alone: made
// 0700 when missing, refused when it is a link, another user's or writable
// by others, and locked (flock on the folder itself, released by the kernel
// when the process dies) for as long as the hold lives, so that a second
// working set on the same folder is refused instead of deleting it under the
// first.

#include "COrvanDirectoryPath.h"

class CWorkingFolderLock {
public:
    enum State {
        Held,
        Busy, // another working set holds the folder
        Refused, // a link, not a folder, another user's, or writable by others
        Unusable, // no path, or the folder cannot be made or opened
    };

    explicit CWorkingFolderLock(const COrvanDirectoryPath& folder);
    ~CWorkingFolderLock();
    CWorkingFolderLock(const CWorkingFolderLock&) = delete;
    CWorkingFolderLock& operator=(const CWorkingFolderLock&) = delete;

    State GetState() const { return m_state; }
    bool IsHeld() const { return m_state == Held; }

private:
    int m_folder = -1;
    State m_state = Unusable;
};
