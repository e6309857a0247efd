#pragma once

// One page group: an ordered list of page ids with a title, a theme and a
// fixed id. It only keeps data; the group-list controller makes the edits
// that record undo and notify.

#include "CAtlArray.h"
#include "CPageSequence.h"
#include "IGroupModel.h"
#include "LessonDeclarations.h"

#include <vector>

class CGroupModel : public IGroupModel {
public:
    explicit CGroupModel(tagGROUPID group);
    ~CGroupModel() override;

    CGroupModel(const CGroupModel&) = delete;
    CGroupModel& operator=(const CGroupModel&) = delete;

    // IGroupModel
    void AddPage(PAGE_ID page, unsigned index) override;
    void RemovePage(PAGE_ID page) override;
    void MovePage(PAGE_ID page, unsigned index) override;
    tagGROUPID GetUniqueGroupID() const override;
    void SetTitle(const CAtlString& title) override;
    CAtlString GetTitle() const override;
    void AddPageList(CAtlArray<PAGE_ID>& pages) override;
    void GetPageIDs(CAtlArray<PAGE_ID>& pages) override;
    int GetDisplayIndex(PAGE_ID page) override;
    PAGE_ID GetIDFromIndex(unsigned index) override;
    unsigned GetNumberOfPages() const override;
    tagTHEMEID GetGroupTheme() override;
    void SetGroupTheme(tagTHEMEID theme) override;
    bool IsThemeAppliedOnAGroup() override;
    bool IsGroupQuestion(const IScrivletDocument* document, const PAGE_ID& page, PAGE_ID* cover) override;
    bool IsGroupQuestion(
        const IScrivletDocument* document, const PAGE_ID& page, CAtlArray<PAGE_ID>& pages) override;

    void Clear();
    // The pages in order, without a copy.
    const CAtlArray<PAGE_ID>& Pages() const { return m_pages.Pages(); }
    // Replaces the count pages from position at by the given ones.
    void ReplacePages(size_t at, size_t count, const std::vector<PAGE_ID>& pages);
    // Moves the page at one position to another, the pages between closing up.
    void MovePageAt(size_t from, size_t to);

private:
    // The cover position of the page's question set, -1 when there is none;
    // 'end' receives the position after the page.
    int FindCoverPosition(const IScrivletDocument* document, const PAGE_ID& page, size_t& end);
    int PageKind(const IScrivletDocument* document, const PAGE_ID& page);

    CPageSequence m_pages;
    CAtlString m_title;
    tagGROUPID m_id;
    tagTHEMEID m_theme;
};
