/*
 * Holds one command as an ordered list of undo bits, together with the selection and page heights
 * from before and after it. A record starts with the selection before the command, takes bits
 * through AddUndoBit, which notes page heights as they arrive, and is closed by Finish, which
 * takes the heights and selection after. Undo then runs the bits backwards and Redo runs them
 * forwards; both put page heights right next and select annotations last. Changes to the bits or
 * the type raise a revision count, by which a stack summary can tell that what it gathered is
 * stale.
 */
#include "CUndoRedoRecord.h"

#include "CScrivPageController.h"
#include "CScrivletDocument.h"
#include "CScrivletThemeApplied.h"
#include "CUndoBit.h"
#include "CUndoBitOnOnePage.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4Table.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"
#include "IScrivPageSelection.h"

#include <algorithm>
#include <atomic>

CUndoRedoRecord::CUndoRedoRecord(tagUNDOREDOTYPE type,
    const boost::shared_ptr<IScrivPageSelection>& selection, CScrivletDocument* document, CAtlString text)
    : m_type(type)
    , m_selectionBefore(selection)
    , m_dynamicString(text)
    , m_document(document)
{
    // With a null selection nothing is kept to select again, and Undo returns right after the bits
    // and page heights.
    if (selection) {
        selection->GetSelection(m_selectedBefore);
        m_tableBefore = selection->GetTableSelection(&m_tableCellsBefore);
    }
}

CUndoRedoRecord::CUndoRedoRecord(tagUNDOREDOTYPE type,
    const boost::shared_ptr<IScrivPageSelection>& selection, CScrivletDocument* document,
    const CAtlArray<ANNOTATION_ID>& ids)
    : m_type(type)
    , m_selectionBefore(selection)
    , m_document(document)
{
    // The given ids take the place of those the selection would report, while the table part still
    // comes from the selection itself. With a null selection the ids are not kept either.
    if (selection) {
        m_selectedBefore.Copy(ids);
        m_tableBefore = selection->GetTableSelection(&m_tableCellsBefore);
    }
}

CUndoRedoRecord::~CUndoRedoRecord() = default;

tagUNDOREDOTYPE CUndoRedoRecord::GetType()
{
    return m_type;
}

CAtlString CUndoRedoRecord::GetCustomUndoRedoString()
{
    return m_customString;
}

bool CUndoRedoRecord::IsDownloadInRecord(long download)
{
    // Every bit is asked, even after one said yes.
    bool found = false;
    for (size_t i = 0; i < m_bits.GetCount(); ++i) {
        if (m_bits[i] && m_bits[i]->IsDownloadInBit(download))
            found = true;
    }
    return found;
}

void CUndoRedoRecord::ChangeCommand(tagUNDOREDOTYPE type)
{
    m_type = type;
    // CUndoStackSummary gathers record types, so a new type has to count as a revision or HasType
    // would go on answering for the old one.
    Revise();
}

bool CUndoRedoRecord::HasMultiPageBits()
{
    // A null entry fails the cast as well and so gives true.
    for (size_t i = 0; i < m_bits.GetCount(); ++i) {
        if (!dynamic_cast<CUndoBitOnOnePage*>(m_bits[i].get()))
            return true;
    }
    return false;
}

void CUndoRedoRecord::SetRecordType(tagUNDOREDOTYPE type)
{
    m_type = type;
    Revise();
}

void CUndoRedoRecord::SetCustomUndoRedoString(const CAtlString& text)
{
    m_customString = text;
}

void CUndoRedoRecord::SetSelectionSet(const CAtlArray<ANNOTATION_ID>& ids)
{
    // Replaces only the ids from before the command. No revision is raised, because the stack
    // summary holds nothing about selections.
    m_selectedBefore.Copy(ids);
}

void CUndoRedoRecord::GetSelectionSet(CAtlArray<ANNOTATION_ID>& ids) const
{
    ids.Copy(m_selectedBefore);
}

CAtlString CUndoRedoRecord::GetDynamicString() const
{
    return m_dynamicString;
}

int CUndoRedoRecord::GetRedoClass() const
{
    return m_redoClass;
}

void CUndoRedoRecord::SetRedoClass(int redoClass)
{
    m_redoClass = redoClass;
}

int64_t CUndoRedoRecord::GetSequence() const
{
    return m_sequence;
}

void CUndoRedoRecord::SetSequence(int64_t sequence)
{
    m_sequence = sequence;
}

boost::shared_ptr<IScrivPageSelection> CUndoRedoRecord::GetInitialSelection() const
{
    return m_selectionBefore;
}

boost::shared_ptr<IScrivPageSelection> CUndoRedoRecord::GetFinalSelection() const
{
    return m_selectionAfter;
}

namespace {

// Records are made and changed on the document's thread; the count is
// atomic all the same, as several documents may be open.
std::atomic<unsigned> g_undoRedoRecordRevisions { 0 };

} // namespace

unsigned CUndoRedoRecord::GetAnyRevision()
{
    // Relaxed order is enough, as the number is only compared with an earlier reading and guards
    // no other data. A change in another document merely costs a summary one extra look at its
    // records.
    return g_undoRedoRecordRevisions.load(std::memory_order_relaxed);
}

void CUndoRedoRecord::Revise()
{
    // The record's own count rises whether it is watched or not, so a summary can compare each
    // record with the value it saw.
    ++m_revision;
    // Bits go into open records all the time; only a summarised record's
    // change makes the summaries look at their records again.
    if (m_watched)
        g_undoRedoRecordRevisions.fetch_add(1, std::memory_order_relaxed);
}

void CUndoRedoRecord::AddUndoBit(boost::shared_ptr<CUndoBit> bit)
{
    // Heights have to be noted while the command is still open; after Finish the page may already
    // have its final height, which would be wrong as a height before. A null bit is still added
    // below, so loops over the bits test each entry.
    if (bit && !m_finished)
        NotePageHeights(*bit);
    m_bits.Add(bit);
    Revise();
}

long CUndoRedoRecord::PageHeight(const PAGE_ID& page) const
{
    // Gives 0 when the document, its page list or the page cannot be reached, and callers take 0
    // to mean that no height is known.
    const boost::shared_ptr<IPageListModel> models = m_document ? m_document->GetPageListModel() : nullptr;
    const boost::shared_ptr<IScrivPageModel> model = models ? models->GetPageModel(page) : nullptr;
    return model ? model->GetPageHeight() : 0;
}

void CUndoRedoRecord::NotePageHeights(CUndoBit& bit)
{
    // The first change of a page comes before the page grows for it.
    CAtlArray<PAGE_ID> pages;
    bit.GetChangedPages(pages);
    for (size_t i = 0; i < pages.GetCount(); ++i) {
        // The first height noted for a page stays. If a page is 800 high at its first bit and 1000
        // at its second, the height before remains 800.
        if (pages[i].IsEmpty() || m_pageHeights.count(pages[i]))
            continue;
        // An unknown height makes no entry, so PutPageHeights leaves that page alone. The height
        // after starts equal to the one before, until Finish measures it.
        if (const long height = PageHeight(pages[i]))
            m_pageHeights[pages[i]] = PageHeights { height, height };
    }
}

void CUndoRedoRecord::PutPageHeights(bool undoing, const std::map<PAGE_ID, long>& started)
{
    const boost::shared_ptr<IPageListController> controllers
        = m_document ? m_document->GetPageListController() : nullptr;
    // A command rolled back before it finished has no height after.
    if (!controllers || (!undoing && !m_finished))
        return;
    for (auto& [page, heights] : m_pageHeights) {
        // RestorePageHeight is called on the concrete controller, so a page whose controller is
        // absent or of another class is skipped and keeps its noted heights.
        const auto controller
            = boost::dynamic_pointer_cast<CScrivPageController>(controllers->GetPageController(page));
        if (!controller)
            continue;
        if (undoing) {
            controller->RestorePageHeight(heights.before);
            continue;
        }
        // Redone where its undo left the page, the height it had after;
        // redone after other changes grew the page, at least that.
        const auto found = started.find(page);
        const long start = found != started.end() ? found->second : heights.before;
        const long now = PageHeight(page);
        // Take a page noted as 800 before and 1000 after. Redone from 800 it becomes 1000. If it
        // had meanwhile grown to 1200 and the bits leave it there, it stays at max(1200, 1000) =
        // 1200.
        controller->RestorePageHeight(start == heights.before ? heights.after : std::max(now, heights.after));
        // The pair is rewritten so that the next undo returns to where this redo started: in the
        // case of the grown page 1200, not 800. This must follow the comparison above, which needs
        // the old value.
        heights.before = start;
        heights.after = PageHeight(page);
    }
}

void CUndoRedoRecord::RemoveUndoBit(boost::shared_ptr<CUndoBit> bit)
{
    // Bits are matched by address and only the first match goes. The revision rises only if
    // something was removed, and heights already noted for the bit's pages stay.
    for (size_t i = 0; i < m_bits.GetCount(); ++i) {
        if (m_bits[i].get() == bit.get()) {
            m_bits.RemoveAt(i);
            Revise();
            return;
        }
    }
}

size_t CUndoRedoRecord::GetUndoBitCount() const
{
    return m_bits.GetCount();
}

void CUndoRedoRecord::GetChangedPages(CAtlArray<PAGE_ID>& pages)
{
    for (size_t i = 0; i < m_bits.GetCount(); ++i) {
        if (m_bits[i])
            m_bits[i]->GetChangedPages(pages);
    }
}

bool CUndoRedoRecord::IsThemeIdMatching(tagTHEMEID theme)
{
    for (size_t i = 0; i < m_bits.GetCount(); ++i) {
        // The cast gives null for other kinds of bit and for null entries, so both are passed
        // over. Theme ids are compared without regard to case.
        CScrivletThemeApplied* applied = dynamic_cast<CScrivletThemeApplied*>(m_bits[i].get());
        if (applied && applied->GetThemeID().CompareNoCase(theme) == 0)
            return true;
    }
    return false;
}

bool CUndoRedoRecord::ValidateUndoSequence(int mode, int record)
{
    for (size_t i = 0; i < m_bits.GetCount(); ++i) {
        // Each bit is told its position in the list, and null entries still take up a position:
        // with a null at 0, the next bit is checked as 1. The first refusal ends the check.
        if (m_bits[i] && !m_bits[i]->ValidateUndoSequence(mode, record, int(i)))
            return false;
    }
    return true;
}

void CUndoRedoRecord::GetMetadata(std::set<CAtlString>& pageGuids)
{
    for (size_t i = 0; i < m_bits.GetCount(); ++i) {
        if (m_bits[i])
            m_bits[i]->GetPageGuids(pageGuids);
    }
}

void CUndoRedoRecord::GetGroupMetadata(std::set<CAtlString>& groups)
{
    for (size_t i = 0; i < m_bits.GetCount(); ++i) {
        if (m_bits[i])
            m_bits[i]->GetGroupIds(groups);
    }
}

void CUndoRedoRecord::GetMetadata(std::set<unsigned>& ids)
{
    // Nothing here clears the set. CUndoStackSummary::Refresh depends on that, as it passes one
    // set through all the records of a stack.
    for (size_t i = 0; i < m_bits.GetCount(); ++i) {
        if (m_bits[i])
            m_bits[i]->GetAnnIds(ids);
    }
}

void CUndoRedoRecord::GetGroupAnnIds(std::set<unsigned>& ids)
{
    for (size_t i = 0; i < m_bits.GetCount(); ++i) {
        if (m_bits[i])
            m_bits[i]->GetGroupAnnIds(ids);
    }
}

void CUndoRedoRecord::GetMetadata(std::map<std::set<unsigned>, boost::shared_ptr<CUndoBit>>& bits)
{
    for (size_t i = 0; i < m_bits.GetCount(); ++i) {
        if (!m_bits[i])
            continue;
        std::set<unsigned> ids;
        m_bits[i]->GetAnnIds(ids);
        // The whole id set is the key and insert keeps an existing entry, so of two bits that both
        // touch {4, 7} only the earlier is in the map. Bits without ids are left out.
        if (!ids.empty())
            bits.insert(std::make_pair(ids, m_bits[i]));
    }
}

void CUndoRedoRecord::Finish(const boost::shared_ptr<IScrivPageSelection>& selection)
{
    // Only the first Finish measures the heights. A later call just takes a newer selection, as
    // the page may have changed since the command ended. A page whose height is unknown keeps its
    // height before as the one after.
    if (!m_finished) {
        for (auto& [page, heights] : m_pageHeights) {
            if (const long height = PageHeight(page))
                heights.after = height;
        }
    }
    m_finished = true;
    m_selectionAfter = selection;
    // With a null selection the ids of an earlier Finish stay in place, but Redo tests
    // m_selectionAfter first and does not use them.
    if (selection) {
        m_selectedAfter.RemoveAll();
        selection->GetSelection(m_selectedAfter);
        m_tableCellsAfter.RemoveAll();
        m_tableAfter = selection->GetTableSelection(&m_tableCellsAfter);
    }
}

void CUndoRedoRecord::Reselect(
    const std::map<boost::shared_ptr<IScrivPageController>, std::vector<ANNOTATION_ID>>& map)
{
    // One selection set per page, as the user had made it.
    for (const auto& entry : map) {
        if (!entry.first)
            continue;
        // Old selections of these ids are removed before the new set is opened, so that the
        // removal cannot take out what is added under the new set.
        const boost::shared_ptr<IScrivPageSelection> all = entry.first->GetAllUsersPageSelection();
        if (all) {
            for (ANNOTATION_ID id : entry.second)
                all->RemoveSelection(id, SELECTION_ID(-1));
        }
        const SELECTION_ID set = entry.first->MarqueeSelectBegin();
        if (all) {
            for (ANNOTATION_ID id : entry.second)
                all->AddSelection(id, set);
        }
        // The set is ended even when there was no selection object to fill, so each begin has its
        // end.
        entry.first->MarqueeSelectEnd(set);
    }
}

bool CUndoRedoRecord::Undo()
{
    // Newest first; every bit runs whatever the others answered.
    bool done = false;
    // The index is unsigned, so it is tested before it is lowered: three bits are visited as 2, 1,
    // 0, and an empty list runs no step.
    for (size_t i = m_bits.GetCount(); i-- > 0;) {
        if (m_bits[i] && m_bits[i]->Undo())
            done = true;
    }
    // Heights are put back after the bits have run, so that the noted height stands over whatever
    // the bits did to the page.
    PutPageHeights(true, {});
    if (!m_selectionBefore)
        return done;
    if (!m_selectedBefore.IsEmpty()) {
        CAtlArray<PAGE_ID> pages;
        // Only pages changed by the bits are searched for the selected ids. When the bits name no
        // page the map stays empty and no annotation is selected again.
        GetChangedPages(pages);
        std::map<boost::shared_ptr<IScrivPageController>, std::vector<ANNOTATION_ID>> map;
        MapPagesWithAnnotationsOnIt(m_selectedBefore, pages, map);
        Reselect(map);
    }
    // The table selection comes back on its own account, even if no annotation ids were noted.
    if (m_tableBefore)
        m_selectionBefore->SetTableSelection(m_tableBefore, m_tableCellsBefore);
    return done;
}

bool CUndoRedoRecord::Redo()
{
    // These heights must be read before any bit runs, since a bit may grow the page and
    // PutPageHeights needs the height the redo started from.
    std::map<PAGE_ID, long> started;
    for (const auto& entry : m_pageHeights)
        started[entry.first] = PageHeight(entry.first);
    bool done = false;
    for (size_t i = 0; i < m_bits.GetCount(); ++i) {
        if (m_bits[i] && m_bits[i]->Redo())
            done = true;
    }
    PutPageHeights(false, started);
    CAtlArray<PAGE_ID> pages;
    GetChangedPages(pages);
    std::map<boost::shared_ptr<IScrivPageController>, std::vector<ANNOTATION_ID>> before;
    // The selection from before the command is taken off first, also when there is no selection
    // after it to put in its place.
    MapPagesWithAnnotationsOnIt(m_selectedBefore, pages, before);
    for (const auto& entry : before) {
        if (!entry.first || entry.second.empty())
            continue;
        const boost::shared_ptr<IScrivPageSelection> all = entry.first->GetAllUsersPageSelection();
        if (!all)
            continue;
        for (ANNOTATION_ID id : entry.second)
            all->RemoveSelection(id, SELECTION_ID(-1));
    }
    if (m_selectionAfter) {
        if (!m_selectedAfter.IsEmpty()) {
            std::map<boost::shared_ptr<IScrivPageController>, std::vector<ANNOTATION_ID>> after;
            MapPagesWithAnnotationsOnIt(m_selectedAfter, pages, after);
            Reselect(after);
        }
        if (m_tableAfter)
            m_selectionAfter->SetTableSelection(m_tableAfter, m_tableCellsAfter);
    }
    return done;
}

void CUndoRedoRecord::MapPagesWithAnnotationsOnIt(const CAtlArray<ANNOTATION_ID>& ids,
    const CAtlArray<PAGE_ID>& pages,
    std::map<boost::shared_ptr<IScrivPageController>, std::vector<ANNOTATION_ID>>& map)
{
    if (!m_document || pages.IsEmpty())
        return;
    const boost::shared_ptr<IPageListController> controllers = m_document->GetPageListController();
    if (pages.GetCount() == 1) {
        // On a single page every id goes there, also one no page holds now.
        std::vector<ANNOTATION_ID> all;
        GetVectorFromAtlArray(ids, all);
        // The key is null when there is no controller list; Reselect and Redo both skip null keys.
        map[controllers ? controllers->GetPageController(pages[0]) : nullptr] = all;
        return;
    }
    const boost::shared_ptr<IPageListModel> models = m_document->GetPageListModel();
    std::vector<ANNOTATION_ID> remaining;
    GetVectorFromAtlArray(ids, remaining);
    // Each id goes to the first page that holds it and is then no longer looked for. With ids 1,
    // 2, 3, page A holding 1 and page B holding 2, A gets 1, B gets 2, and 3 is dropped. The loop
    // ends early once no id remains.
    for (size_t i = 0; i < pages.GetCount() && !remaining.empty(); ++i) {
        const boost::shared_ptr<IScrivPageModel> model = models ? models->GetPageModel(pages[i]) : nullptr;
        const boost::shared_ptr<IScrivPageController> controller
            = controllers ? controllers->GetPageController(pages[i]) : nullptr;
        std::vector<ANNOTATION_ID> here;
        std::vector<ANNOTATION_ID> rest;
        for (ANNOTATION_ID id : remaining) {
            if (model && model->FindInMasterList(id))
                here.push_back(id);
            else
                rest.push_back(id);
        }
        map[controller] = here;
        remaining.swap(rest);
    }
}

void CUndoRedoRecord::SplitUndoRecordForPage(const PAGE_ID& page, boost::shared_ptr<CUndoRedoRecord>& onPage,
    boost::shared_ptr<CUndoRedoRecord>& elsewhere)
{
    bool elsewhereHasBits = false;
    for (size_t i = 0; i < m_bits.GetCount(); ++i) {
        CAtlArray<PAGE_ID> pages;
        if (m_bits[i])
            m_bits[i]->GetChangedPages(pages);
        // A bit that names no page counts as belonging to this page, and so does one that changes
        // this page among others. Splitting {A}, {B}, {A, B} for page A sends the first and third
        // to onPage and the second elsewhere. This record keeps its bits, which the new records
        // share.
        bool concernsPage = pages.IsEmpty();
        for (size_t k = 0; k < pages.GetCount() && !concernsPage; ++k)
            concernsPage = pages[k] == page;
        if (concernsPage) {
            if (onPage)
                onPage->AddUndoBit(m_bits[i]);
        } else if (elsewhere) {
            elsewhere->AddUndoBit(m_bits[i]);
            elsewhereHasBits = true;
        }
    }

    const boost::shared_ptr<IPageListModel> models = m_document ? m_document->GetPageListModel() : nullptr;
    const boost::shared_ptr<IScrivPageModel> model = models ? models->GetPageModel(page) : nullptr;
    CAtlArray<ANNOTATION_ID> onPageIds;
    CAtlArray<ANNOTATION_ID> elsewhereIds;
    for (size_t i = 0; i < m_selectedBefore.GetCount(); ++i) {
        // Ids are sorted by what the page model holds at the moment of the split. Those not found
        // on the page are dropped unless some bit went elsewhere.
        if (model && model->FindInMasterList(m_selectedBefore[i]))
            onPageIds.Add(m_selectedBefore[i]);
        else if (elsewhereHasBits)
            elsewhereIds.Add(m_selectedBefore[i]);
    }
    if (onPage)
        onPage->SetSelectionSet(onPageIds);
    // Only the part left elsewhere stays on a stack as a finished command.
    if (elsewhereHasBits) {
        elsewhere->SetSelectionSet(elsewhereIds);
        elsewhere->Finish(m_selectionAfter);
    }
    // Each side takes the heights of its pages as this record noted them,
    // not as they are now.
    for (const boost::shared_ptr<CUndoRedoRecord>& side : { onPage, elsewhere }) {
        if (!side)
            continue;
        // AddUndoBit noted present heights while the sides were still open, so these are cleared
        // first. Marking the sides finished stops later bits from noting more and lets Redo apply
        // the heights copied in below.
        side->m_pageHeights.clear();
        side->m_finished = true;
    }
    for (const auto& [noted, heights] : m_pageHeights) {
        const boost::shared_ptr<CUndoRedoRecord>& side = noted == page ? onPage : elsewhere;
        if (side)
            side->m_pageHeights[noted] = heights;
    }
}

void GetVectorFromAtlArray(const CAtlArray<ANNOTATION_ID>& ids, std::vector<ANNOTATION_ID>& out)
{
    // Appends to what the vector already holds, so room is kept for both: 2 present and 3 new make
    // 5.
    out.reserve(out.size() + ids.GetCount());
    for (size_t i = 0; i < ids.GetCount(); ++i)
        out.push_back(ids[i]);
}
