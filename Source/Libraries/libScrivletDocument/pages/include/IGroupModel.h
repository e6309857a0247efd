/*
 * Works in page ids, not page models, so a caller that needs a page's content takes the id to
 * IPageListModel. Indexes count within this group, and pages of other groups do not enter into
 * them.
 */
#pragma once

// One page group: its title, theme and pages in order.

#include "LessonDeclarations.h"

class IGroupModel {
public:
    virtual ~IGroupModel() = default;
    virtual void AddPage(PAGE_ID page, unsigned index) = 0;
    virtual void RemovePage(PAGE_ID page) = 0;
    virtual void MovePage(PAGE_ID page, unsigned index) = 0;
    virtual tagGROUPID GetUniqueGroupID() const = 0;
    virtual void SetTitle(const CAtlString& title) = 0;
    virtual CAtlString GetTitle() const = 0;
    virtual void AddPageList(CAtlArray<PAGE_ID>& pages) = 0;
    virtual void GetPageIDs(CAtlArray<PAGE_ID>& pages) = 0;
    virtual int GetDisplayIndex(PAGE_ID page) = 0;
    virtual PAGE_ID GetIDFromIndex(unsigned index) = 0;
    virtual unsigned GetNumberOfPages() const = 0;
    virtual tagTHEMEID GetGroupTheme() = 0;
    virtual void SetGroupTheme(tagTHEMEID theme) = 0;
    virtual bool IsThemeAppliedOnAGroup() = 0;
    // Hands back one cover page through the pointer, while the overload below fills an array of
    // pages. Both need the document, since a group holds ids only.
    virtual bool IsGroupQuestion(const IScrivletDocument* document, const PAGE_ID& page, PAGE_ID* cover) = 0;
    virtual bool IsGroupQuestion(
        const IScrivletDocument* document, const PAGE_ID& page, CAtlArray<PAGE_ID>& pages)
        = 0;
};
