#pragma once

// The browse view's shared display resources as the store sees them: the
// translated display strings and the thumbnail cache. The browse view
// implements it; CGallery::DisplayResources holds the one object.

#include "CAtlString.h"

#include <cstdint>

class CGalleryActivity;
class CGalleryFile;

// Identifiers of the display strings; 0 and anything above 38 give "".
enum eGalleryString : uint32_t {
    eGalleryStringDidYouMean = 1,
    eGalleryStringSeeAlso = 2,
    eGalleryStringNoItems = 3,
    eGalleryStringSearchResultsFor = 4,
    eGalleryStringSearchOnline = 5,
    eGalleryStringTipsAndTricks = 6,
    eGalleryStringHelpTopic = 7,
    eGalleryStringCouldNotConnect = 8,
    eGalleryStringCheckConnection = 9,
    eGalleryStringMyContent = 10,
    eGalleryStringConvertOldContent = 11,
    eGalleryStringConvertNow = 12,
    eGalleryStringItemCount = 13,
    eGalleryStringRelatedFolders = 14,
    eGalleryStringPictures = 15,
    eGalleryStringInteractive = 16,
    eGalleryStringLessonActivities = 17,
    eGalleryStringLessonFiles = 18,
    eGalleryStringWebsites = 19,
    eGalleryStringOneItem = 20,
    eGalleryStringOnlineResources = 21,
    eGalleryStringUntitled = 22,
    eGalleryStringAddLinksHint = 23,
    eGalleryStringEarlierContent = 24,
    eGalleryStringAttachmentsLost = 25,
    eGalleryStringError = 26,
    eGalleryStringOK = 27,
    eGalleryStringCancel = 28,
    eGalleryStringUsername = 29,
    eGalleryStringPassword = 30,
    eGalleryStringPasswordRequired = 31,
    eGalleryStringPasswordExplanation = 32,
    eGalleryStringNotConnected = 33,
    eGalleryStringBackgroundsAndThemes = 34,
    eGalleryStringSearchOnlineLink = 35,
    eGalleryStringMarketplace = 36,
    eGalleryStringStockGallery = 37,
    eGalleryString3DObjects = 38,
};

class IGalleryDisplayResources {
public:
    virtual ~IGalleryDisplayResources() = default;
    virtual CAtlString GetString(eGalleryString id) = 0;
    // Drop cached thumbnails of an item, or of every item of a folder.
    virtual void DeleteFileThumbnail(CGalleryFile* file) = 0;
    virtual void DeleteActivityThumbnails(CGalleryActivity* folder) = 0;
};
