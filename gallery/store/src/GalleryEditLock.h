#pragma once

// The gallery lock for one editing operation, released on every way out;
// Release and Retake bracket a notification sent in the middle of one.

#include "CGallery.h"

class GalleryEditLock {
public:
    GalleryEditLock() { m_locked = SUCCEEDED(CGallery::Lock()); }
    ~GalleryEditLock() { Release(); }
    GalleryEditLock(const GalleryEditLock&) = delete;
    GalleryEditLock& operator=(const GalleryEditLock&) = delete;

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
