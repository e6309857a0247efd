#pragma once

#include "CAtlStringA.h"

// Keeps a second copy of a program from running: a System V semaphore named
// by a file path and a one-character id. The kernel gives the guard back when
// its holder ends in any way, so a crashed holder does not lock others out.
class SingleInstance {
public:
    SingleInstance(const CAtlStringA& path, char id);
    ~SingleInstance();

    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    bool IsHeld() const { return m_held; }

    // Sets the set's semaphore to 0, then raises it by 1 with undo on exit.
    static bool LockSemaphore(int semaphoreSetId);

private:
    bool m_held = false;
    int m_semaphoreSetId = -1;
};
