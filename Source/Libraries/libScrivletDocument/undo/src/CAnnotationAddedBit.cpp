/*
 * Takes an object that was put on a page off again on undo, and puts the same object back on redo.
 * The object is looked up in the document by its id at each step. The two directions share state:
 * undo fills m_parent and refreshes m_zIndex, and the next redo inserts with both. PlaceOnPage and
 * IsDownloadOf get all they need as arguments, which lets the deletion bit use them too.
 */
#include "CAnnotationAddedBit.h"

#include "CAnnotationManipulator.h"
#include "CScrivPageModel.h"
#include "CScrivletDocument.h"
#include "IAnnotation4Base.h"
#include "IPageListModel.h"
#include "IScrivPageController.h"

CAnnotationAddedBit::CAnnotationAddedBit(CScrivletDocument* document,
    const boost::shared_ptr<IScrivPageController>& controller, ANNOTATION_ID id, unsigned zIndex)
    : CUndoBitOnOnePage(controller, id)
    , m_zIndex(zIndex)
    , m_id(id)
    , m_document(document)
{
}

CAnnotationAddedBit::~CAnnotationAddedBit() = default;

bool CAnnotationAddedBit::Undo()
{
    if (!m_controller || !m_document)
        return false;
    CComPtr<IAnnotation4Base> object = m_document->FindAnnotation(m_id);
    CAnnotationManipulator::DisconnectBrowserDelegate(object.p);
    // A refused cancellation ends the undo before the object's place, parent or selection is
    // touched.
    if (CAnnotationManipulator::IsDownloadAnnotation(object.p)
        && !CAnnotationManipulator::ConfirmDownloadCancellation(object.p))
        return false;
    // Noted now: objects added or taken off since the command would make
    // its own index put the object elsewhere.
    m_zIndex = PlaceOnPage(m_document, m_controller, m_id, m_zIndex);
    m_controller->RemoveAnnotationFromParentIfOnGraph(object, m_parent);
    RemoveRecordedObject(m_id);
    m_controller->RemoveSelection(m_id, SELECTION_ID());
    return true;
}

bool CAnnotationAddedBit::Redo()
{
    if (!m_controller || !m_document)
        return false;
    CComPtr<IAnnotation4Base> object = m_document->FindAnnotation(m_id);
    if (CAnnotationManipulator::IsDownloadAnnotation(object.p)
        && !CAnnotationManipulator::HandleRedoDownload(object.p))
        return false;
    CAnnotationManipulator::ReconnectBrowserDelegate(object.p);
    m_controller->InsertAnnotationToParentIfOnGraph(object, m_parent);
    // The place is the one the last undo noted: an object added at 3 that stood at 5 when undone
    // goes back in at 5.
    m_controller->AddToForeground(m_id, m_zIndex, nullptr, POINTER_ID());
    return true;
}

bool CAnnotationAddedBit::IsDownloadInBit(long download)
{
    return IsDownloadOf(m_document, m_id, download);
}

bool CAnnotationAddedBit::IsDownloadOf(CScrivletDocument* document, ANNOTATION_ID id, long download)
{
    if (!document)
        return false;
    const CComPtr<IAnnotation4Base> object = document->FindAnnotation(id);
    // The order of the tests matters: a tag is read only from an object that was found and is a
    // download.
    return object && CAnnotationManipulator::IsDownloadAnnotation(object.p)
        && CAnnotationManipulator::GetDownloadTag(object.p) == download;
}

unsigned CAnnotationAddedBit::PlaceOnPage(CScrivletDocument* document,
    const boost::shared_ptr<IScrivPageController>& controller, ANNOTATION_ID id, unsigned otherwise)
{
    const boost::shared_ptr<IPageListModel> pages = document ? document->GetPageListModel() : nullptr;
    const boost::shared_ptr<IScrivPageModel> page
        = pages && controller ? pages->GetPageModel(controller->GetUniquePageID()) : nullptr;
    auto* model = dynamic_cast<CScrivPageModel*>(page.get());
    // Each link that may fail (no document, no controller, no page, a page model of another class)
    // ends in the same 0xFFFFFFFF as an id without a place, so the caller gets `otherwise` back.
    // With `otherwise` 2, a found place 4 gives 4 and a failed lookup gives 2.
    const unsigned place = model ? model->GetForegroundPlace(id) : 0xFFFFFFFFu;
    return place == 0xFFFFFFFFu ? otherwise : place;
}
