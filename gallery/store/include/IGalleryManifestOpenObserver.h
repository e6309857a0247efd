#pragma once

// Told how far the opening of a manifest has come; a negative answer
// cancels the open.

#include "WinTypes.h"

class IGalleryManifestOpenObserver {
public:
    virtual ~IGalleryManifestOpenObserver() = default;
    virtual HRESULT NotifyOpenProgress(float fraction) = 0;
};
