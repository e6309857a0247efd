/*
 * Finds pages by id, by display index or by GUID and hands out shared pointers to their models and
 * controllers. Queries that span the lesson, such as those on links, cover pages and questions,
 * sit here because a single page model cannot answer them. Lists come back through arrays the
 * caller supplies.
 */
#pragma once

// The pages of a lesson in display order, with every page's model and
// controller; deleted pages keep theirs for undo.

#include "LessonDeclarations.h"

class IPageListModel {
public:
    virtual ~IPageListModel() = default;
    virtual unsigned GetNumberOfPages() = 0;
    virtual void GetPageIDs(CAtlArray<PAGE_ID>& ids) = 0;
    virtual bool IsValidPageID(PAGE_ID id) = 0;
    virtual bool VerifyPageIDUniqueness() = 0;
    virtual boost::shared_ptr<IScrivPageModel> GetPageModel(PAGE_ID id) = 0;
    // An index follows the display order and shifts when pages are added, moved or deleted. Hold
    // on to a PAGE_ID, not an index, across such changes.
    virtual boost::shared_ptr<IScrivPageModel> GetPageModel(unsigned index) = 0;
    virtual boost::shared_ptr<IScrivPageController> GetPageController(PAGE_ID id) = 0;
    virtual unsigned GetPageDisplayIndex(PAGE_ID id) = 0;
    virtual PAGE_ID GetIDFromIndex(unsigned index) = 0;
    virtual bool IsPageLinkInDocument(PAGE_ID target) = 0;
    virtual void SetNewPageGuid(const wchar_t* guid, const PAGE_ID& id) = 0;
    virtual bool IsAttachmentLinkInDocument(CAtlArray<CAtlString>& names) = 0;
    virtual void MakeResultsTable(CAtlArray<PAGE_ID>& pages, const CAtlString& text,
        CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
        CAtlArray<boost::shared_ptr<CQuestionAttributes>>& questions)
        = 0;
    // The reverse of GetQuestionsForCoverPage; questions that belong to no cover are listed by
    // GetQuestionsWithNoCoverPage.
    virtual PAGE_ID GetCoverPageForQuestion(PAGE_ID question) = 0;
    virtual void GetQuestionsForCoverPage(PAGE_ID cover, CAtlArray<PAGE_ID>& pages, bool flag) = 0;
    virtual void GetQuestionsWithNoCoverPage(CAtlArray<PAGE_ID>& pages) = 0;
    virtual void FindQuizCoverPages(CAtlArray<PAGE_ID>& pages) = 0;
    virtual void FindQuestions(CAtlArray<CComPtr<IFlashPanel>>& panels, CAtlArray<PAGE_ID>& pages) = 0;
    virtual boost::shared_ptr<IScrivPageModel> GetPageFromGuid(const CAtlString& guid) = 0;
};
