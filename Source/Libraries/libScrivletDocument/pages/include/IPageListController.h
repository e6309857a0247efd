/*
 * Changes the lesson's page list on behalf of callers, covering single pages, pages made from
 * templates, quiz covers and batches of pages. Searches translate between a page id, a lesson-wide
 * index and a place inside a group. Batch moves and deletions work through record arrays that the
 * matching restore calls take back.
 */
#pragma once

// Page operations of a lesson that fire the document's page events.

#include "LessonDeclarations.h"

class IPageListController {
public:
    virtual ~IPageListController() = default;
    virtual PAGE_ID AddPage(unsigned index) = 0;
    virtual PAGE_ID AddQuizCoverPage(unsigned index, const CAtlString& title) = 0;
    // The callback has no parameters, so it cannot receive the new page's id from the call.
    virtual PAGE_ID AddQuizCoverPage(const tagGROUPID& group, const PAGE_ID& page, const CAtlString& title,
        const CAtlString& second, const CAtlString& third, const CAtlString& fourth,
        const boost::function<void()>& done)
        = 0;
    virtual int DeletePage(PAGE_ID page) = 0;
    virtual void MovePage(PAGE_ID page, unsigned index, bool after) = 0;
    virtual void MovePage(PAGE_ID page, tagGROUPID from, tagGROUPID to, unsigned index) = 0;
    // Returns an int, not the PAGE_ID that AddPage gives, so a caller that needs the new page must
    // look it up, for example with FindPageByIndex.
    virtual int AddPageFromTemplateInfo(unsigned index, const boost::shared_ptr<CTemplateInfo>& description,
        bool replaceEmpty, bool firstFlag, bool secondFlag)
        = 0;
    virtual int AddPageFromTemplateInfo(tagGROUPID group, unsigned index,
        const boost::shared_ptr<CTemplateInfo>& description, bool replaceEmpty, bool firstFlag,
        bool secondFlag)
        = 0;
    virtual int UpdatePageFromTemplateInfo(PAGE_ID page, const boost::shared_ptr<CTemplateInfo>& description)
        = 0;
    virtual boost::shared_ptr<IScrivPageController> GetPageController(PAGE_ID page) = 0;
    virtual bool RenumberQuestions() = 0;
    virtual PAGE_ID FindQuizTitlePage() = 0;
    virtual bool RecalculateQuizCoverPages() = 0;
    virtual void UpdateQuizCoverPage(PAGE_ID cover) = 0;
    virtual PAGE_ID AddPageWithGroup(tagGROUPID group, unsigned index, bool makeCurrent) = 0;
    virtual bool GetLastGroupId(tagGROUPID& group) = 0;
    virtual bool IsLastPageInGroup(PAGE_ID page, tagGROUPID group) = 0;
    virtual bool PageIsInGroup(PAGE_ID page, tagGROUPID& group) = 0;
    // Read the references only after a true result. With 3 pages in the groups before and an index
    // of 1 inside the group, the lesson-wide index is 3 + 1 = 4.
    virtual bool FindPageById(
        PAGE_ID page, tagGROUPID& group, unsigned& groupIndex, unsigned& pagesBefore, unsigned& indexInGroup)
        = 0;
    virtual bool FindPageByIndex(unsigned index, PAGE_ID& page, tagGROUPID& group, unsigned& groupIndex,
        unsigned& pagesBefore, unsigned& indexInGroup)
        = 0;
    // The array is not const, so the call can write to it. Keep the same records for
    // RestoreMoveMultiplePages.
    virtual void MoveMultiplePages(CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>>& records) = 0;
    virtual void RestoreMoveMultiplePages(const CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>>& records)
        = 0;
    virtual void DeleteMultiplePages(CAtlArray<boost::shared_ptr<PageDeleteRecord>>& records) = 0;
    virtual void RestoreDeleteMultiplePages(const CAtlArray<boost::shared_ptr<PageDeleteRecord>>& records)
        = 0;
    virtual bool IsPageDeletable(PAGE_ID page) = 0;
};
