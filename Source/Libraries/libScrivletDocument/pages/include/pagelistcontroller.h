#pragma once

// Page operations of a lesson.

#include "IPageListController.h"
#include "LessonDeclarations.h"

#include <boost/shared_ptr.hpp>
#include <vector>

class CPageListController : public IPageListController {
public:
    CPageListController(CScrivletDocument* document, const boost::shared_ptr<CPageListModel>& model);
    ~CPageListController() override;

    CPageListController(const CPageListController&) = delete;
    CPageListController& operator=(const CPageListController&) = delete;

    // The document is ending; a holder that keeps this past it finds no
    // document instead of a destroyed one.
    void DetachDocument() { m_document = nullptr; }

    // IPageListController
    PAGE_ID AddPage(unsigned index) override;
    PAGE_ID AddQuizCoverPage(unsigned index, const CAtlString& title) override;
    PAGE_ID AddQuizCoverPage(const tagGROUPID& group, const PAGE_ID& page, const CAtlString& title,
        const CAtlString& second, const CAtlString& third, const CAtlString& fourth,
        const boost::function<void()>& done) override;
    int DeletePage(PAGE_ID page) override;
    void MovePage(PAGE_ID page, unsigned index, bool after) override;
    void MovePage(PAGE_ID page, tagGROUPID from, tagGROUPID to, unsigned index) override;
    int AddPageFromTemplateInfo(unsigned index, const boost::shared_ptr<CTemplateInfo>& description,
        bool replaceEmpty, bool firstFlag, bool secondFlag) override;
    int AddPageFromTemplateInfo(tagGROUPID group, unsigned index,
        const boost::shared_ptr<CTemplateInfo>& description, bool replaceEmpty, bool firstFlag,
        bool secondFlag) override;
    int UpdatePageFromTemplateInfo(
        PAGE_ID page, const boost::shared_ptr<CTemplateInfo>& description) override;
    boost::shared_ptr<IScrivPageController> GetPageController(PAGE_ID page) override;
    bool RenumberQuestions() override;
    PAGE_ID FindQuizTitlePage() override;
    bool RecalculateQuizCoverPages() override;
    void UpdateQuizCoverPage(PAGE_ID cover) override;
    PAGE_ID AddPageWithGroup(tagGROUPID group, unsigned index, bool makeCurrent) override;
    bool GetLastGroupId(tagGROUPID& group) override;
    bool IsLastPageInGroup(PAGE_ID page, tagGROUPID group) override;
    bool PageIsInGroup(PAGE_ID page, tagGROUPID& group) override;
    bool FindPageById(PAGE_ID page, tagGROUPID& group, unsigned& groupIndex, unsigned& pagesBefore,
        unsigned& indexInGroup) override;
    bool FindPageByIndex(unsigned index, PAGE_ID& page, tagGROUPID& group, unsigned& groupIndex,
        unsigned& pagesBefore, unsigned& indexInGroup) override;
    void MoveMultiplePages(CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>>& records) override;
    void RestoreMoveMultiplePages(
        const CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>>& records) override;
    void DeleteMultiplePages(CAtlArray<boost::shared_ptr<PageDeleteRecord>>& records) override;
    void RestoreDeleteMultiplePages(const CAtlArray<boost::shared_ptr<PageDeleteRecord>>& records) override;
    bool IsPageDeletable(PAGE_ID page) override;

    // As DeletePage; without refill a group the page empties stays empty.
    // Undo and redo replay deletions so: the fresh page that took an emptied
    // group's place was recorded as a change of its own.
    int DeletePage(PAGE_ID page, bool refill);
    // As MovePage by groups; without deleteEmptied a group the page empties
    // stays. Undo and redo replay moves so: a group the move deleted was
    // recorded as a change of its own.
    void MovePage(PAGE_ID page, tagGROUPID from, tagGROUPID to, unsigned index, bool deleteEmptied);
    // As MoveMultiplePages; without deleteEmptied the groups the moves
    // empty stay, as for MovePage above.
    void MoveMultiplePages(CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>>& records, bool deleteEmptied);
    int DeletePageInGroup(tagGROUPID group, PAGE_ID page, unsigned index, unsigned displayIndex);
    void RestoreExistingPage(tagGROUPID group, PAGE_ID page, unsigned index);
    bool HandleRedoDownload(PAGE_ID page);
    // Puts the grouped pages of the display order in the order of the
    // lesson's page sequence; pages of no group keep their places.
    void FollowGroupsInDisplayOrder() const;
    bool HandleDownloadCancellationConfirmation(PAGE_ID page);

    // One question page of a cover page's summary: its id, its question's
    // label and the summary text of its results panel (empty for none).
    struct QuizSummaryEntry {
        PAGE_ID page;
        CAtlString label;
        CAtlString responses;
    };
    // The cover page's summary of its questions; labels and page ids are
    // written as attribute text.
    static CAtlString QuizCoverSummary(const std::vector<QuizSummaryEntry>& entries);

private:
    boost::shared_ptr<IGroupListModel> Groups() const;
    // The registered group, null for the empty id or an id that names none.
    boost::shared_ptr<IGroupModel> Group(const tagGROUPID& group) const;
    CScrivletNotifier* Notifier() const;
    // Rebuilds the lesson's page sequence from the groups and puts the
    // grouped pages of the display order in that sequence.
    void RefreshGroups() const;
    // Whether the display order lists exactly the lesson's page sequence.
    bool DisplayOrderIsSequence() const;
    // Moves a listed page in the display order, keeping it findable by GUID.
    void MoveListedPage(const PAGE_ID& page, unsigned position) const;
    // Announces that the page's response metadata goes, then removes it.
    void DropPageRdf(const PAGE_ID& page) const;
    // Deletes an emptied group through the group list controller.
    void DeleteEmptiedGroup(const tagGROUPID& group) const;

    boost::shared_ptr<CPageListModel> m_model;
    CScrivletDocument* m_document; // not owned
};
