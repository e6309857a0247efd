#pragma once

// Receives the gallery's change notifications. Observers are called on the
// thread that made the change, after the gallery lock was released.

#include "CAtlArray.h"

#include <cstdint>

class CGalleryObject;

enum eGalleryNotificationType : uint32_t {
    eGalleryNotificationObjectsAdded = 1,
    eGalleryNotificationObjectsRemoved = 2,
    eGalleryNotificationObjectsChanged = 3,
    eGalleryNotificationInitialized = 4,
    eGalleryNotificationLanguageChanged = 5,
    eGalleryNotificationSearchHistoryChanged = 6,
    eGalleryNotificationSearchResultsReady = 7,
    // 8 is not used.
    eGalleryNotificationBrowseListReady = 9,
    eGalleryNotificationOnlineResourcesReady = 10,
    eGalleryNotificationManifestReloaded = 11,
    eGalleryNotificationOnlineMarketplaceReady = 12,
};

class IGalleryObserver {
public:
    virtual ~IGalleryObserver() = default;
    virtual void OnGalleryNotification(eGalleryNotificationType type, CAtlArray<CGalleryObject*>& objects)
        = 0;
};
