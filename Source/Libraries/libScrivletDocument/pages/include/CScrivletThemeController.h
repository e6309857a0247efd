#pragma once

// The themes of a lesson.

#include "IScrivletThemeController.h"
#include "LessonDeclarations.h"

class CScrivletThemeController : public IScrivletThemeController {
public:
    explicit CScrivletThemeController(IScrivletDocument* document);
    ~CScrivletThemeController() override;

    CScrivletThemeController(const CScrivletThemeController&) = delete;
    CScrivletThemeController& operator=(const CScrivletThemeController&) = delete;

    // IScrivletThemeController
    long UseThemeFromGalleryFile(COrvanFilePath galleryFile, eThemeScope scope) override;
    long UndoTheme(CUndoRedoThemeInfo* info) override;
    long UndoDeletedTheme(CUndoRedoThemeInfo* info) override;
    long RedoTheme(CUndoRedoThemeInfo* info) override;
    long RedoDeletedTheme(CUndoRedoThemeInfo* info) override;
    long SaveThemes(COrvanDirectoryPath folder) override;
    long Update(PAGE_ID page) override;
    long LoadThemeOnFileOpen(COrvanDirectoryPath folder, CAtlMap<CAtlString, CAtlString>& groupThemes,
        CAtlMap<CAtlString, CAtlString>& pageThemes) override;
    long UseThemeOnNewPage(PAGE_ID page, tagGROUPID group) override;
    long UseThemeOnNewGroup(tagGROUPID group) override;
    void GetThemeSaveInfoToWriteInManifest(
        CAtlMap<CAtlString, CAtlString>& groupThemes, CAtlMap<CAtlString, CAtlString>& pageThemes) override;
    long RemoveTheme(PAGE_ID page, bool fromRedo) override;
    boost::shared_ptr<CScrivletTheme> GetThemeFromThemeID(tagTHEMEID id) const override;

    tagTHEMEID CreateNewTheme();
    tagTHEMEID CreateNewScrivletTheme(COrvanDirectoryPath folder, CAtlString saveName);
    tagTHEMEID GetUniqueThemeID();
    long UseThemeInScrivlet(COrvanFilePath galleryFile, eThemeScope scope);
    long UseThemeOnPage(PAGE_ID page, tagTHEMEID theme, bool keepPage);
    long UndoThemeOnAPage(PAGE_ID page, boost::shared_ptr<CUndoRedoThemeInfoForPage> info);
    void CreateUndoRedoInfo(tagTHEMEID theme, eThemeScope scope);
    boost::shared_ptr<CUndoRedoThemeInfoForPage> CreateUndoRedoInfoForPage(PAGE_ID page, tagTHEMEID theme);
    void FlushUnRedoInfoForPageMap();
};
