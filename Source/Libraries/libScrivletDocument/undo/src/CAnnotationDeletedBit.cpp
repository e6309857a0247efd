/*
 * Puts a deleted object back on its page on undo and takes it off again on redo, the reverse of
 * the added bit. The constructor already fetches the parent, so the first undo can insert the
 * object without a redo having run before it. Each redo then refreshes parent and place for the
 * undo that follows.
 */
#include "CAnnotationDeletedBit.h"

#include "CAnnotationAddedBit.h"
#include "CAnnotationManipulator.h"
#include "CScrivletDocument.h"
#include "IAnnotation4Base.h"
#include "IScrivPageController.h"

CAnnotationDeletedBit::CAnnotationDeletedBit(CScrivletDocument* document,
    const boost::shared_ptr<IScrivPageController>& controller, ANNOTATION_ID id, unsigned zIndex)
    : CUndoBitOnOnePage(controller, id)
    , m_zIndex(zIndex)
    , m_id(id)
    , m_document(document)
{
    // The parent is looked up now, while the deletion is fresh.
    if (m_controller && m_document) {
        CComPtr<IAnnotation4Base> object = m_document->FindAnnotation(m_id);
        m_controller->RemoveAnnotationFromParentIfOnGraph(object, m_parent);
    }
}

CAnnotationDeletedBit::~CAnnotationDeletedBit() = default;

bool CAnnotationDeletedBit::Undo()
{
    if (!m_controller || !m_document)
        return false;
    CComPtr<IAnnotation4Base> object = m_document->FindAnnotation(m_id);
    // When the download cannot be taken up again the undo fails here, with the object still off
    // the page.
    if (CAnnotationManipulator::IsDownloadAnnotation(object.p)
        && !CAnnotationManipulator::HandleRedoDownload(object.p))
        return false;
    m_controller->InsertAnnotationToParentIfOnGraph(object, m_parent);
    m_controller->AddToForeground(m_id, m_zIndex, nullptr, POINTER_ID());
    return true;
}

bool CAnnotationDeletedBit::Redo()
{
    if (!m_controller || !m_document)
        return false;
    CComPtr<IAnnotation4Base> object = m_document->FindAnnotation(m_id);
    if (CAnnotationManipulator::IsDownloadAnnotation(object.p)
        && !CAnnotationManipulator::ConfirmDownloadCancellation(object.p))
        return false;
    // Has to come before the removal, while the object still has a place to find. An object
    // deleted at 2, brought back and then raised to 6 is noted at 6, and the next undo inserts it
    // there.
    m_zIndex = CAnnotationAddedBit::PlaceOnPage(m_document, m_controller, m_id, m_zIndex);
    m_controller->RemoveAnnotationFromParentIfOnGraph(object, m_parent);
    RemoveRecordedObject(m_id);
    m_controller->RemoveSelection(m_id, SELECTION_ID());
    return true;
}

bool CAnnotationDeletedBit::IsDownloadInBit(long download)
{
    return CAnnotationAddedBit::IsDownloadOf(m_document, m_id, download);
}
