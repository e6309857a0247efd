#include "CScrivletThemeController.h"

#include "CScrivletTheme.h"

CScrivletThemeController::CScrivletThemeController(IScrivletDocument* document)
{
    // not built yet
}

CScrivletThemeController::~CScrivletThemeController() = default;

long CScrivletThemeController::UseThemeFromGalleryFile(COrvanFilePath galleryFile, eThemeScope scope)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivletThemeController::UndoTheme(CUndoRedoThemeInfo* info)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivletThemeController::UndoDeletedTheme(CUndoRedoThemeInfo* info)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivletThemeController::RedoTheme(CUndoRedoThemeInfo* info)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivletThemeController::RedoDeletedTheme(CUndoRedoThemeInfo* info)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivletThemeController::SaveThemes(COrvanDirectoryPath folder)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivletThemeController::Update(PAGE_ID page)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivletThemeController::LoadThemeOnFileOpen(COrvanDirectoryPath folder,
    CAtlMap<CAtlString, CAtlString>& groupThemes, CAtlMap<CAtlString, CAtlString>& pageThemes)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivletThemeController::UseThemeOnNewPage(PAGE_ID page, tagGROUPID group)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivletThemeController::UseThemeOnNewGroup(tagGROUPID group)
{
    // not built yet
    return E_NOTIMPL;
}

void CScrivletThemeController::GetThemeSaveInfoToWriteInManifest(
    CAtlMap<CAtlString, CAtlString>& groupThemes, CAtlMap<CAtlString, CAtlString>& pageThemes)
{
    // not built yet
}

long CScrivletThemeController::RemoveTheme(PAGE_ID page, bool fromRedo)
{
    // not built yet
    return E_NOTIMPL;
}

boost::shared_ptr<CScrivletTheme> CScrivletThemeController::GetThemeFromThemeID(tagTHEMEID id) const
{
    // not built yet
    return {};
}

tagTHEMEID CScrivletThemeController::CreateNewTheme()
{
    // not built yet
    return {};
}

tagTHEMEID CScrivletThemeController::CreateNewScrivletTheme(COrvanDirectoryPath folder, CAtlString saveName)
{
    // not built yet
    return {};
}

tagTHEMEID CScrivletThemeController::GetUniqueThemeID()
{
    // not built yet
    return {};
}

long CScrivletThemeController::UseThemeInScrivlet(COrvanFilePath galleryFile, eThemeScope scope)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivletThemeController::UseThemeOnPage(PAGE_ID page, tagTHEMEID theme, bool keepPage)
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivletThemeController::UndoThemeOnAPage(
    PAGE_ID page, boost::shared_ptr<CUndoRedoThemeInfoForPage> info)
{
    // not built yet
    return E_NOTIMPL;
}

void CScrivletThemeController::CreateUndoRedoInfo(tagTHEMEID theme, eThemeScope scope)
{
    // not built yet
}

boost::shared_ptr<CUndoRedoThemeInfoForPage> CScrivletThemeController::CreateUndoRedoInfoForPage(
    PAGE_ID page, tagTHEMEID theme)
{
    // not built yet
    return {};
}

void CScrivletThemeController::FlushUnRedoInfoForPageMap()
{
    // not built yet
}
