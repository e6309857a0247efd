/*
 * Swaps the objects a page had before an erasure with the pieces left after it, and back. Undo and
 * redo both go through Replay, which clears the selection, rebuilds the foreground order and hands
 * the matching erase records to the controller. Each undo also notes the whole order of the page
 * in m_orderAfter, and the next redo brings that order back, less the objects that have gone
 * since.
 */
#include "CAnnotationsErasedBit.h"

#include "IScrivPageController.h"
#include "IScrivPageSelection.h"

namespace {

bool ErasedBitHolds(const CAtlArray<ANNOTATION_ID>& ids, ANNOTATION_ID id)
{
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        if (ids[i] == id)
            return true;
    }
    return false;
}

} // namespace

CAnnotationsErasedBit::CAnnotationsErasedBit(const boost::shared_ptr<IScrivPageController>& controller,
    const CAtlArray<ANNOTATION_ID>& idsBefore, const CAtlArray<ANNOTATION_ID>& idsAfter,
    const CAtlArray<tagErasedAnnotationInfo>& recordsBefore,
    const CAtlArray<tagErasedAnnotationInfo>& recordsAfter, const CAtlArray<ANNOTATION_ID>* orderBefore)
    : CUndoBitOnOnePage(controller, idsBefore)
{
    // The pieces are named too: what is made on them depends on this bit.
    for (size_t i = 0; i < idsAfter.GetCount(); ++i)
        m_annIds.insert(idsAfter[i]);
    if (orderBefore)
        m_orderBefore.Copy(*orderBefore);
    m_idsBefore.Copy(idsBefore);
    m_idsAfter.Copy(idsAfter);
    m_recordsBefore.Copy(recordsBefore);
    m_recordsAfter.Copy(recordsAfter);
    // With no pieces left the objects are gone entirely, so they are dropped from the selections
    // of all users. If there are pieces, the selections are left alone here.
    if (m_controller && m_idsAfter.IsEmpty() && !m_idsBefore.IsEmpty()) {
        if (const boost::shared_ptr<IScrivPageSelection> everyone
            = m_controller->GetAllUsersPageSelection()) {
            for (size_t i = 0; i < m_idsBefore.GetCount(); ++i)
                everyone->RemoveSelection(m_idsBefore[i], SELECTION_ID());
        }
    }
}

CAnnotationsErasedBit::~CAnnotationsErasedBit() = default;

bool CAnnotationsErasedBit::Undo()
{
    if (m_controller) {
        // Merged into nothing, every object of the page keeps its own place:
        // the whole order.
        m_orderAfter.RemoveAll();
        m_controller->MergeForegroundAnnotations(CAtlArray<ANNOTATION_ID>(), m_orderAfter);
    }
    // Without a recorded page order only the erased objects themselves are the target of the
    // merge.
    return Replay(m_idsAfter, m_orderBefore.IsEmpty() ? m_idsBefore : m_orderBefore, m_recordsBefore);
}

bool CAnnotationsErasedBit::Redo()
{
    // An empty order means that no undo has noted one, so the pieces alone are the target.
    if (!m_controller || m_orderAfter.IsEmpty())
        return Replay(m_idsBefore, m_idsAfter, m_recordsAfter);
    CAtlArray<ANNOTATION_ID> now;
    m_controller->MergeForegroundAnnotations(CAtlArray<ANNOTATION_ID>(), now);
    // Only a bit that was given a whole order keeps one. It is renewed here so that the next undo
    // returns to the page as this redo found it.
    if (!m_orderBefore.IsEmpty())
        m_orderBefore.Copy(now);
    // The order the undo found, less what left the page since: only the
    // pieces come back with it.
    CAtlArray<ANNOTATION_ID> order;
    // With m_orderAfter 1, 7, 8, 3, pieces 7 and 8, and 1 and 2 on the page now, 3 is dropped and
    // the order becomes 1, 7, 8.
    for (size_t i = 0; i < m_orderAfter.GetCount(); ++i) {
        if (ErasedBitHolds(now, m_orderAfter[i]) || ErasedBitHolds(m_idsAfter, m_orderAfter[i]))
            order.Add(m_orderAfter[i]);
    }
    return Replay(m_idsBefore, order, m_recordsAfter);
}

bool CAnnotationsErasedBit::Replay(const CAtlArray<ANNOTATION_ID>& from,
    const CAtlArray<ANNOTATION_ID>& target, const CAtlArray<tagErasedAnnotationInfo>& records)
{
    if (!m_controller)
        return false;
    // The merge writes its result into its second argument, so it works on a copy: the target may
    // be a member that later steps need unchanged.
    CAtlArray<ANNOTATION_ID> ids;
    ids.Copy(target);
    if (!from.IsEmpty()) {
        if (const boost::shared_ptr<IScrivPageSelection> selection = m_controller->GetPageSelection(from[0]))
            selection->UnselectAll(true);
    }
    m_controller->MergeForegroundAnnotations(from, ids);
    m_controller->PutAnnotationsErased(ids, records);
    return true;
}
