#pragma once

// How the browse view files an item and how the item is used when it goes
// into a lesson, read from the item's format text such as
// "application/x-orvanco-galleryitem;x-original-type=image/png".

#include <cstdint>

class COrvanFilePath;

class CGalleryFormatInfo {
public:
    enum eGalleryFormatInfoCategoryType : int32_t {
        eGalleryFormatInfoCategoryNone = 0,
        eGalleryFormatInfoCategoryFolders = 1,
        eGalleryFormatInfoCategoryPictures = 2,
        eGalleryFormatInfoCategoryInteractive = 3,
        eGalleryFormatInfoCategoryScrivletFiles = 4,
        eGalleryFormatInfoCategoryLessonActivities = 5,
        eGalleryFormatInfoCategoryWebsites = 6,
        eGalleryFormatInfoCategoryBackgrounds = 8,
        eGalleryFormatInfoCategory3DObjects = 9,
    };
    enum eUsage : int32_t {
        UsageNone = 0,
        UsageObject = 1,
        UsageBackground = 2,
        UsageSound = 3,
        UsageTemplate = 4
    };
    enum eContentKind : int32_t {
        ContentOrdinary = 0,
        ContentBackgroundPage = 1,
        ContentTemplatePage = 2,
        ContentAnimation = 3,
        ContentLessonDocument = 4,
    };
    enum eLinkKind : int32_t { LinkNone = 0, LinkPage = 1, LinkWeb = 2, LinkShortcut = 3 };

    CGalleryFormatInfo() = default;
    explicit CGalleryFormatInfo(const wchar_t* format);
    // The format from the package's "metadata.xml"; "application/octet-stream"
    // when the package has none that can be read.
    explicit CGalleryFormatInfo(const COrvanFilePath& package);

    // Members the format does not speak about keep their values.
    void Initialize(const wchar_t* format);

    int32_t m_usage = UsageNone;
    int32_t m_contentKind = ContentOrdinary;
    int32_t m_linkKind = LinkNone;
    eGalleryFormatInfoCategoryType m_category = eGalleryFormatInfoCategoryNone;
    bool m_flash = false;
    bool m_sound = false;
    bool m_3DObject = false;
};
