#pragma once

// One online entry of the gallery tree (the online resources and the
// marketplace): a node that fills itself on a worker thread. The online
// library implements it; the facade owns the two entries.

#include "CAtlString.h"

class CGalleryObject;

class IGalleryOnlineEntry {
public:
    virtual ~IGalleryOnlineEntry() = default;
    // The entry's node in the gallery tree.
    virtual CGalleryObject* GetGalleryObject() = 0;
    virtual void SetName(const CAtlString& name) = 0;
    virtual void Cancel() = 0;
    virtual void Join() = 0;
};
