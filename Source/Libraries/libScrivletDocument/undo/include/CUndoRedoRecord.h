#pragma once

// One undoable command: the changes recorded while it was open, in the
// order they happened, and what was selected before and after it, so that
// undo and redo can put the selection back.

#include "LessonDeclarations.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class CUndoBit;

class CUndoRedoRecord {
public:
    // Takes what the selection holds as the objects selected before.
    CUndoRedoRecord(tagUNDOREDOTYPE type, const boost::shared_ptr<IScrivPageSelection>& selection,
        CScrivletDocument* document, CAtlString text);
    // Takes the given ids as the objects selected before instead.
    CUndoRedoRecord(tagUNDOREDOTYPE type, const boost::shared_ptr<IScrivPageSelection>& selection,
        CScrivletDocument* document, const CAtlArray<ANNOTATION_ID>& ids);

    CUndoRedoRecord(const CUndoRedoRecord&) = delete;
    CUndoRedoRecord& operator=(const CUndoRedoRecord&) = delete;

    virtual ~CUndoRedoRecord();
    virtual tagUNDOREDOTYPE GetType();
    virtual CAtlString GetCustomUndoRedoString();
    virtual bool IsDownloadInRecord(long download);
    virtual void ChangeCommand(tagUNDOREDOTYPE type);
    // Whether some change is not tied to a single page.
    virtual bool HasMultiPageBits();

    void SetRecordType(tagUNDOREDOTYPE type);
    void SetCustomUndoRedoString(const CAtlString& text);
    void SetSelectionSet(const CAtlArray<ANNOTATION_ID>& ids);
    void GetSelectionSet(CAtlArray<ANNOTATION_ID>& ids) const;
    CAtlString GetDynamicString() const;
    // 0, or the class of redo records that starting it dropped: 1 for
    // table commands, 2 for the second class.
    int GetRedoClass() const;
    void SetRedoClass(int redoClass);
    // The order in which finished commands were stamped; 0 until then.
    int64_t GetSequence() const;
    void SetSequence(int64_t sequence);
    boost::shared_ptr<IScrivPageSelection> GetInitialSelection() const;
    boost::shared_ptr<IScrivPageSelection> GetFinalSelection() const;

    void AddUndoBit(boost::shared_ptr<CUndoBit> bit);
    // Removes the bit itself (not an equal one); nothing when absent.
    void RemoveUndoBit(boost::shared_ptr<CUndoBit> bit);
    // Changes with every bit added or removed and every change of type, so
    // that a summary of a stack can tell that it is out of date.
    unsigned GetRevision() const { return m_revision; }
    // Changes whenever the revision of a watched record changes: while it
    // stands still, no watched record needs to be asked for its own.
    static unsigned GetAnyRevision();
    // Called by a summary that relies on this record's revision.
    void WatchRevision() const { m_watched = true; }
    size_t GetUndoBitCount() const;
    // Appends what every bit changed, in order; duplicates stay.
    void GetChangedPages(CAtlArray<PAGE_ID>& pages);
    bool IsThemeIdMatching(tagTHEMEID theme);
    bool ValidateUndoSequence(int mode, int record);

    // Unions of the bits' identifier sets, added to the caller's.
    void GetMetadata(std::set<CAtlString>& pageGuids);
    void GetGroupMetadata(std::set<CAtlString>& groups);
    void GetMetadata(std::set<unsigned>& ids);
    void GetGroupAnnIds(std::set<unsigned>& ids);
    // Each bit that names objects, under its set of ids; the first bit
    // with a given set keeps its place.
    void GetMetadata(std::map<std::set<unsigned>, boost::shared_ptr<CUndoBit>>& bits);

    void Finish(const boost::shared_ptr<IScrivPageSelection>& selection);
    bool Undo();
    bool Redo();

    // Which page controller reselects which of the ids: all of them on a
    // single page; otherwise each on the page that holds it, the others
    // dropped.
    void MapPagesWithAnnotationsOnIt(const CAtlArray<ANNOTATION_ID>& ids, const CAtlArray<PAGE_ID>& pages,
        std::map<boost::shared_ptr<IScrivPageController>, std::vector<ANNOTATION_ID>>& map);
    // Hands the bits that concern the page (or no page) to onPage and the
    // others to elsewhere, with the selected objects of each side.
    void SplitUndoRecordForPage(const PAGE_ID& page, boost::shared_ptr<CUndoRedoRecord>& onPage,
        boost::shared_ptr<CUndoRedoRecord>& elsewhere);

private:
    void Reselect(const std::map<boost::shared_ptr<IScrivPageController>, std::vector<ANNOTATION_ID>>& map);
    // Each changed page's height before the command (noted with its first
    // change, as the page grows after it) and after it, noted again at
    // every redo: objects placed low grow a page, and only this brings it
    // back.
    struct PageHeights {
        long before = 0;
        long after = 0;
    };
    void NotePageHeights(CUndoBit& bit);
    // `started`: the heights as the redo found them.
    void PutPageHeights(bool undoing, const std::map<PAGE_ID, long>& started);
    long PageHeight(const PAGE_ID& page) const;
    std::map<PAGE_ID, PageHeights> m_pageHeights;
    bool m_finished = false;

    tagUNDOREDOTYPE m_type;
    CAtlString m_customString;
    int m_redoClass = 0;
    CAtlArray<boost::shared_ptr<CUndoBit>> m_bits;
    boost::shared_ptr<IScrivPageSelection> m_selectionBefore;
    CAtlArray<ANNOTATION_ID> m_selectedBefore;
    CAtlArray<int> m_tableCellsBefore;
    CComPtr<IAnnotation4Table> m_tableBefore;
    boost::shared_ptr<IScrivPageSelection> m_selectionAfter;
    CAtlArray<ANNOTATION_ID> m_selectedAfter;
    CAtlArray<int> m_tableCellsAfter;
    CComPtr<IAnnotation4Table> m_tableAfter;
    CAtlString m_dynamicString;
    CScrivletDocument* m_document = nullptr;
    int64_t m_sequence = 0;
    unsigned m_revision = 0;
    mutable bool m_watched = false;
    void Revise();
};

void GetVectorFromAtlArray(const CAtlArray<ANNOTATION_ID>& ids, std::vector<ANNOTATION_ID>& out);
