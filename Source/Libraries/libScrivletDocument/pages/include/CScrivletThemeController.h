#pragma once

// The themes of a lesson.

#include "CAppliedThemeInfo.h"
#include "CUndoRedoThemeInfo.h"
#include "IScrivletThemeController.h"
#include "LessonDeclarations.h"

class CScrivletThemeController : public IScrivletThemeController {
public:
    CScrivletThemeController();
    explicit CScrivletThemeController(IScrivletDocument* document);
    ~CScrivletThemeController() override;

    CScrivletThemeController(const CScrivletThemeController&) = delete;
    CScrivletThemeController& operator=(const CScrivletThemeController&) = delete;

    // The document is ending: the controller and every theme it made let go
    // of it, so a holder that keeps them past it finds no document.
    void DetachDocument();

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

private:
    boost::shared_ptr<CAppliedThemeInfo> Record(const tagTHEMEID& theme) const;
    boost::shared_ptr<IScrivPageModel> PageModel(const PAGE_ID& page) const;
    PAGE_ID CurrentPage() const;
    void RedrawCurrentPage();

    // Page id to the id of the theme last applied to that page.
    CAtlMap<CAtlString, CAtlString> m_pageThemes;
    // Every theme made for the lesson, kept for its life: undo and redo
    // reach themes through these records.
    CAtlMap<CAtlString, boost::shared_ptr<CAppliedThemeInfo>> m_appliedThemes;
    // The most recent application or removal, handed to the undo manager.
    CUndoRedoThemeInfo m_lastChange;
    IScrivletDocument* m_document = nullptr;
};

// Group themes of a document. An empty group id, or one that names no
// group, sets nothing.
void SetThemeForAGroup(IScrivletDocument* document, tagTHEMEID theme, tagGROUPID group);
// The lesson-wide group model first, then every group.
void SetThemeForAllGroups(IScrivletDocument* document, tagTHEMEID theme);
// The group that holds the page; empty when none does.
tagGROUPID GetGroupForAPage(PAGE_ID page, IScrivletDocument* document);
// The pages of the current page's group, replacing the array's content;
// left alone when the current page is in no group.
void GetAllPagesIdsInCurrentGroup(IScrivletDocument* document, CAtlArray<PAGE_ID>& pages);
// The pages of every group in lesson order, replacing the array's content.
void GetAllPagesIdsInAllGroups(IScrivletDocument* document, CAtlArray<PAGE_ID>& pages);
void GetAllPagesForThemeScope(IScrivletDocument* document, eThemeScope scope, CAtlArray<PAGE_ID>& pages);
// True when the array holds the id already; else appends it.
bool InsertUniqueThemeIDInArray(tagTHEMEID theme, CAtlArray<tagTHEMEID>& themes);
