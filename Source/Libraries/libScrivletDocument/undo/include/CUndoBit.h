#pragma once

// One recorded change inside an undoable command: what undo needs to put
// the lesson back and redo needs to make the change again, the pages it
// touched, and the identifiers that pruning of the history looks for.

#include "LessonDeclarations.h"

#include <set>

class CUndoBit {
public:
    CUndoBit();
    explicit CUndoBit(const ANNOTATION_ID& id);
    explicit CUndoBit(const CAtlArray<ANNOTATION_ID>& ids);
    explicit CUndoBit(const boost::shared_ptr<IScrivPageController>& controller);
    CUndoBit(const boost::shared_ptr<IScrivPageController>& controller, const ANNOTATION_ID& id);
    CUndoBit(const boost::shared_ptr<IScrivPageController>& controller, const ANNOTATION_ID& first,
        const ANNOTATION_ID& second);
    CUndoBit(const boost::shared_ptr<IScrivPageController>& controller, const CAtlArray<ANNOTATION_ID>& ids);

    CUndoBit(const CUndoBit&) = delete;
    CUndoBit& operator=(const CUndoBit&) = delete;

    // Each adds the bit's set to the caller's, which is not cleared.
    virtual void GetGroupIds(std::set<CAtlString>& groups);
    virtual void GetPageGuids(std::set<CAtlString>& guids);
    virtual void GetAnnIds(std::set<unsigned>& ids);
    virtual void GetGroupAnnIds(std::set<unsigned>& ids);
    // True when the change was replayed, false when the bit could not act.
    virtual bool Undo() = 0;
    virtual bool Redo() = 0;
    // Adds the pages the change touched; none here.
    virtual void GetChangedPages(CAtlArray<PAGE_ID>& pages);
    virtual ~CUndoBit();
    virtual bool ValidateUndoSequence(int mode, int record, int bit);
    virtual bool IsDownloadInBit(long download);

    // Keeps a page once, moving one that is added again to the front, so
    // that the page changed last is shown first.
    void AddChangedPage(CAtlArray<PAGE_ID>& pages, PAGE_ID page);

protected:
    std::set<CAtlString> m_pageGuids;
    std::set<unsigned> m_annIds;
    std::set<CAtlString> m_groupIds;
    // Group objects holding an object of the change.
    std::set<unsigned> m_groupAnnIds;
};
