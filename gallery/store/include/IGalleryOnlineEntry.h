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
    virtual CAtlString GetName() const = 0;
    virtual void SetName(const CAtlString& name) = 0;
    // The page address the host shows: empty while it is being worked out
    // (the observers are told when it is ready), "about:blank" after a
    // failure. Starts the work when needed; never blocks on it.
    virtual CAtlString GetUrl() = 0;
    virtual void Cancel() = 0;
    virtual void Join() = 0;
};
