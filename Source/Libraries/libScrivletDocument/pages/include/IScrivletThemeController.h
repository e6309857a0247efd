#pragma once

// The themes of a lesson: applying, undoing, saving and restoring them.

#include "LessonDeclarations.h"

class IScrivletThemeController {
public:
    virtual ~IScrivletThemeController() = default;
    // 0 when applied; E_INVALIDARG, and nothing changes, when the path names
    // no theme package (missing, a folder, another kind of item).
    virtual long UseThemeFromGalleryFile(COrvanFilePath galleryFile, eThemeScope scope) = 0;
    virtual long UndoTheme(CUndoRedoThemeInfo* info) = 0;
    virtual long UndoDeletedTheme(CUndoRedoThemeInfo* info) = 0;
    virtual long RedoTheme(CUndoRedoThemeInfo* info) = 0;
    virtual long RedoDeletedTheme(CUndoRedoThemeInfo* info) = 0;
    virtual long SaveThemes(COrvanDirectoryPath folder) = 0;
    virtual long Update(PAGE_ID page) = 0;
    virtual long LoadThemeOnFileOpen(COrvanDirectoryPath folder, CAtlMap<CAtlString, CAtlString>& groupThemes,
        CAtlMap<CAtlString, CAtlString>& pageThemes)
        = 0;
    virtual long UseThemeOnNewPage(PAGE_ID page, tagGROUPID group) = 0;
    virtual long UseThemeOnNewGroup(tagGROUPID group) = 0;
    virtual void GetThemeSaveInfoToWriteInManifest(
        CAtlMap<CAtlString, CAtlString>& groupThemes, CAtlMap<CAtlString, CAtlString>& pageThemes)
        = 0;
    virtual long RemoveTheme(PAGE_ID page, bool fromRedo) = 0;
    virtual boost::shared_ptr<CScrivletTheme> GetThemeFromThemeID(tagTHEMEID id) const = 0;
};
