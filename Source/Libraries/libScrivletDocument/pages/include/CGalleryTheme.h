#pragma once

// The content of a theme: background fill, background picture and the font
// of its text style object, read from or written to a theme gallery item.

#include "CComPtr.h"
#include "CFontInfo.h"
#include "COrvanDirectoryPath.h"
#include "GXBrushConfigure.h"
#include "LessonDeclarations.h"

#include <memory>

class GalleryScratchFolder;
class IAnnotation4Base;

class CGalleryTheme {
public:
    CGalleryTheme();
    // The working folder goes with the record.
    ~CGalleryTheme();

    CGalleryTheme(const CGalleryTheme&) = delete;
    CGalleryTheme& operator=(const CGalleryTheme&) = delete;

    // A fresh private folder of this record's own replaces the earlier one;
    // empty when none can be made.
    void NewWorkingFolder();

    GXBrushConfigure m_backgroundBrush;
    CAtlString m_fontName;
    unsigned int m_fontColor = 0;
    CAtlString m_themeName;
    IScrivletDocument* m_document = nullptr;
    PAGE_ID m_pageId;
    CComPtr<IAnnotation4Base> m_backgroundPicture;
    COrvanDirectoryPath m_workingFolder;
    CFontInfo m_themeFont;

private:
    // Made with mkdtemp, so no other record or process shares it.
    std::unique_ptr<GalleryScratchFolder> m_folder;
};
