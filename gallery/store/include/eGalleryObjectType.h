#pragma once

// The kind of a gallery tree node, the second field of every node's prefix
// (CGalleryObject). Stored as 32 bits in the binary cache.

#include <cstdint>

enum eGalleryObjectType : uint32_t {
    eGalleryObjectTypeNone = 0,
    eGalleryObjectTypeFile = 1, // an item
    eGalleryObjectTypeActivity = 2, // a folder
    eGalleryObjectTypeOrganization = 3,
    eGalleryObjectTypeManifest = 4,
    eGalleryObjectTypeSearchResults = 5,
    eGalleryObjectTypeOldScrivletContent = 6,
    eGalleryObjectTypeRepository = 8,
    eGalleryObjectTypeOnlineResources = 9,
    // A team-content collection whose file cannot be reached, and its folder.
    eGalleryObjectTypeDisconnectedManifest = 10,
    eGalleryObjectTypeDisconnectedActivity = 11,
    eGalleryObjectTypeThemeFolder = 12,
    eGalleryObjectTypeOnlineMarketplace = 14,
    eGalleryObjectTypeWebSite = 15,
};

static_assert(sizeof(eGalleryObjectType) == 4, "stored as 32 bits");
