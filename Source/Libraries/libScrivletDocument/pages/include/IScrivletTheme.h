#pragma once

// One theme of a lesson: background, patterns and font from a theme
// gallery item.

#include "LessonDeclarations.h"

class IScrivletTheme {
public:
    virtual ~IScrivletTheme() = default;
    virtual long UseThemeOnAPage(PAGE_ID page) = 0;
    virtual void LoadThemeFromGalleryObject(COrvanFilePath galleryItem) = 0;
    virtual void LoadThemeFromScrivlet(COrvanDirectoryPath folder) = 0;
    virtual CAtlStringA GetFontName() = 0;
    virtual unsigned GetFontColor() = 0;
    virtual tagTHEMEID GetThemeID() = 0;
    virtual COrvanFilePath GetThemeFilePath() = 0;
    virtual CAtlString GetThemeSaveName() = 0;
    virtual bool IsThemeBackgroundImage() = 0;
    virtual CFontInfo GetThemeFont() const = 0;
};
