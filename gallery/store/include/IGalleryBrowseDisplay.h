#pragma once

// The browse view's layout of a folder's contents, as the store sees it:
// the store asks it for the order in which a view shows items, to pick the
// neighbour of an item that went away. The browse view implements it.

#include "CAtlString.h"

class CGalleryActivityCollection;
class CGalleryFileCollection;
class CGalleryObject;

class IGalleryBrowseDisplay {
public:
    virtual ~IGalleryBrowseDisplay() = default;
    // The lists stay the caller's.
    virtual void SetDisplayInfo(CGalleryActivityCollection* folders, CGalleryFileCollection* items) = 0;
    // Calls back for every laid-out item in display order until the callback
    // returns non-zero.
    virtual void EnumItems(
        unsigned long context, int (*callback)(unsigned long context, CGalleryObject* item))
        = 0;
};
