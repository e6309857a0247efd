#pragma once

// Holds the gallery lock for a scope; a lock that failed is not unlocked.

#include "CGallery.h"

class GalleryLocker {
public:
    GalleryLocker() { m_locked = SUCCEEDED(CGallery::Lock()); }
    ~GalleryLocker()
    {
        if (m_locked)
            CGallery::Unlock();
    }
    GalleryLocker(const GalleryLocker&) = delete;
    GalleryLocker& operator=(const GalleryLocker&) = delete;

private:
    bool m_locked = false;
};
