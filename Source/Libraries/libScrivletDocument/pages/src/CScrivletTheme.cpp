#include "CScrivletTheme.h"

CScrivletTheme::CScrivletTheme(tagTHEMEID id, IScrivletDocument* document)
{
    // not built yet
}

CScrivletTheme::~CScrivletTheme() = default;

long CScrivletTheme::UseThemeOnAPage(PAGE_ID page)
{
    // not built yet
    return E_NOTIMPL;
}

void CScrivletTheme::LoadThemeFromGalleryObject(COrvanFilePath galleryItem)
{
    // not built yet
}

void CScrivletTheme::LoadThemeFromScrivlet(COrvanDirectoryPath folder)
{
    // not built yet
}

CAtlStringA CScrivletTheme::GetFontName()
{
    // not built yet
    return {};
}

unsigned CScrivletTheme::GetFontColor()
{
    // not built yet
    return 0;
}

tagTHEMEID CScrivletTheme::GetThemeID()
{
    // not built yet
    return {};
}

COrvanFilePath CScrivletTheme::GetThemeFilePath()
{
    // not built yet
    return {};
}

CAtlString CScrivletTheme::GetThemeSaveName()
{
    // not built yet
    return {};
}

bool CScrivletTheme::IsThemeBackgroundImage()
{
    // not built yet
    return false;
}

CFontInfo CScrivletTheme::GetThemeFont() const
{
    // not built yet
    return {};
}

long CScrivletTheme::SaveTheme(COrvanDirectoryPath folder)
{
    // not built yet
    return E_NOTIMPL;
}
