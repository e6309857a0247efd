#include "CAnnotationsErasedBit.h"

#include "IScrivPageController.h"
#include "IScrivPageSelection.h"

CAnnotationsErasedBit::CAnnotationsErasedBit(const boost::shared_ptr<IScrivPageController>& controller,
    const CAtlArray<ANNOTATION_ID>& idsBefore, const CAtlArray<ANNOTATION_ID>& idsAfter,
    const CAtlArray<tagErasedAnnotationInfo>& recordsBefore,
    const CAtlArray<tagErasedAnnotationInfo>& recordsAfter)
    : CUndoBitOnOnePage(controller, idsBefore)
{
    m_idsBefore.Copy(idsBefore);
    m_idsAfter.Copy(idsAfter);
    m_recordsBefore.Copy(recordsBefore);
    m_recordsAfter.Copy(recordsAfter);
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
    return Replay(m_idsAfter, m_idsBefore, m_recordsBefore);
}

bool CAnnotationsErasedBit::Redo()
{
    return Replay(m_idsBefore, m_orderAfter.IsEmpty() ? m_idsAfter : m_orderAfter, m_recordsAfter);
}

bool CAnnotationsErasedBit::Replay(const CAtlArray<ANNOTATION_ID>& from,
    const CAtlArray<ANNOTATION_ID>& target, const CAtlArray<tagErasedAnnotationInfo>& records)
{
    if (!m_controller)
        return false;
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
