#pragma once

// One recorded change inside an undoable command: what undo needs to put
// the lesson back and redo needs to make the change again, the pages it
// touched, and the identifiers that pruning of the history looks for.

#include "LessonDeclarations.h"

#include <set>

class IVoxtalSVManager;
struct MoveMultiplePageRecord;
struct PageDeleteRecord;
namespace Voxtal {
class StringList;
}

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
    // A page is named only when the document and the page list know it.
    CUndoBit(CScrivletDocument* document, const PAGE_ID& page, const ANNOTATION_ID& id);
    CUndoBit(CScrivletDocument* document, const PAGE_ID& page);
    CUndoBit(const boost::shared_ptr<CPageListController>& pages, const PAGE_ID& page);
    // The group is kept even when the page is not known.
    CUndoBit(
        const boost::shared_ptr<CPageListController>& pages, const PAGE_ID& page, const tagGROUPID& group);
    CUndoBit(boost::shared_ptr<IPageListController> pages,
        const CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>>& records);
    // Each record's group is kept, also for a page that has no controller.
    CUndoBit(boost::shared_ptr<IPageListController> pages,
        const CAtlArray<boost::shared_ptr<PageDeleteRecord>>& records);
    // The group only when the group list knows it.
    CUndoBit(boost::shared_ptr<IGroupListController> groups, const tagGROUPID& group);
    // The page only when the manager's lesson knows it.
    CUndoBit(IVoxtalSVManager* manager, const PAGE_ID& page);
    // The subject is a page GUID; the objects of that page whose GUIDs are
    // listed are named too, others are skipped.
    CUndoBit(CScrivletDocument* document, const char16_t* const& subject, const Voxtal::StringList& guids);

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
    void AddPageGuid(IPageListController* pages, const PAGE_ID& page);

    std::set<CAtlString> m_pageGuids;
    std::set<unsigned> m_annIds;
    std::set<CAtlString> m_groupIds;
    // Group objects holding an object of the change.
    std::set<unsigned> m_groupAnnIds;
};
