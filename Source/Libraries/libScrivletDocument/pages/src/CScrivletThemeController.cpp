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
    return 0;
}

long CScrivletThemeController::UndoTheme(CUndoRedoThemeInfo* info)
{
    // not built yet
    return 0;
}

long CScrivletThemeController::UndoDeletedTheme(CUndoRedoThemeInfo* info)
{
    // not built yet
    return 0;
}

long CScrivletThemeController::RedoTheme(CUndoRedoThemeInfo* info)
{
    // not built yet
    return 0;
}

long CScrivletThemeController::RedoDeletedTheme(CUndoRedoThemeInfo* info)
{
    // not built yet
    return 0;
}

long CScrivletThemeController::SaveThemes(COrvanDirectoryPath folder)
{
    // not built yet
    return 0;
}

long CScrivletThemeController::Update(PAGE_ID page)
{
    // not built yet
    return 0;
}

long CScrivletThemeController::LoadThemeOnFileOpen(COrvanDirectoryPath folder,
    CAtlMap<CAtlString, CAtlString>& groupThemes, CAtlMap<CAtlString, CAtlString>& pageThemes)
{
    // not built yet
    return 0;
}

long CScrivletThemeController::UseThemeOnNewPage(PAGE_ID page, tagGROUPID group)
{
    // not built yet
    return 0;
}

long CScrivletThemeController::UseThemeOnNewGroup(tagGROUPID group)
{
    // not built yet
    return 0;
}

void CScrivletThemeController::GetThemeSaveInfoToWriteInManifest(
    CAtlMap<CAtlString, CAtlString>& groupThemes, CAtlMap<CAtlString, CAtlString>& pageThemes)
{
    // not built yet
}

long CScrivletThemeController::RemoveTheme(PAGE_ID page, bool fromRedo)
{
    // not built yet
    return 0;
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
    return 0;
}

long CScrivletThemeController::UseThemeOnPage(PAGE_ID page, tagTHEMEID theme, bool keepPage)
{
    // not built yet
    return 0;
}

long CScrivletThemeController::UndoThemeOnAPage(
    PAGE_ID page, boost::shared_ptr<CUndoRedoThemeInfoForPage> info)
{
    // not built yet
    return 0;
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
