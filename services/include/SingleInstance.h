#pragma once

#include "CAtlStringA.h"

#include <string>

// Keeps a second copy of a program from running for the same user: an flock
// on a file of mode 0600 in the user's own runtime folder ($XDG_RUNTIME_DIR
// when it is this user's private folder, else "mosaiq" in the user's state
// folder), named after the program's path and a one-character id. Only that
// user can open the file, so another user can neither hold the guard nor be
// turned away by it. The kernel drops the lock when its holder ends in any
// way, so a crashed holder does not lock others out; a holder that ends
// normally removes the file.
class SingleInstance {
public:
    SingleInstance(const CAtlStringA& path, char id);
    ~SingleInstance();

    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    bool IsHeld() const { return m_held; }

    // The lock file for the program path and id; empty when the path does
    // not exist or no private folder can be had.
    static std::string LockFilePath(const CAtlStringA& path, char id);

    // Sets a System V semaphore set's semaphore to 0, then raises it by 1
    // with undo on exit.
    static bool LockSemaphore(int semaphoreSetId);

private:
    bool m_held = false;
    int m_fd = -1;
    std::string m_file;
};
