#pragma once

// The saved web links shown in the gallery tree. The online library
// implements it.

#include "CAtlArray.h"

class CGalleryObject;

class IGalleryWebSiteCollection {
public:
    virtual ~IGalleryWebSiteCollection() = default;
    // Reads the saved links from the preferences.
    virtual void LoadSites() = 0;
    // Appends the sites' tree nodes in collection order.
    virtual void GetSites(CAtlArray<CGalleryObject*>& out) = 0;
    // Removes one site and tells the observers; false for a foreign node.
    virtual bool Erase(CGalleryObject* site) = 0;
};
