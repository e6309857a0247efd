#pragma once

// The gallery lock for a scope, released on every way out; a lock that
// failed is not unlocked. Release and Retake bracket a notification sent in
// the middle of an operation.

#include "CGallery.h"

class GalleryScopedLock {
public:
    GalleryScopedLock() { m_locked = SUCCEEDED(CGallery::Lock()); }
    ~GalleryScopedLock() { Release(); }
    GalleryScopedLock(const GalleryScopedLock&) = delete;
    GalleryScopedLock& operator=(const GalleryScopedLock&) = delete;

    bool Locked() const { return m_locked; }
    void Release()
    {
        if (m_locked)
            CGallery::Unlock();
        m_locked = false;
    }
    void Retake()
    {
        if (!m_locked)
            m_locked = SUCCEEDED(CGallery::Lock());
    }

private:
    bool m_locked = false;
};
