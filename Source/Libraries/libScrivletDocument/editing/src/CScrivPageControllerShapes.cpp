// Geometry features of shapes: a shape divided into pieces that replace it,
// and the shape's on-screen measurements switched on and off.

#include "CScrivPageController.h"

#include "CAutoUndoCommand.h"
#include "CScrivPageModel.h"
#include "CScrivletDocument.h"
#include "IAnnotation4Base.h"
#include "IScrivPageSelection.h"

#include <algorithm>

namespace {

using ShapesToggle = void (IAnnotation4Base::*)();

} // namespace

long CScrivPageController::DivideShape(CAtlArray<ANNOTATION_ID>& ids, unsigned parts)
{
    const POINTER_ID nobody(0xFFFFFFFFu);
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        const ANNOTATION_ID id = ids[i];
        CComPtr<IAnnotation4Base> shape = m_model->FindInMasterList(id);
        if (!shape || !shape->IsShapeDivisionAllowed())
            continue;
        CAtlArray<CComPtr<IAnnotation4Base>> pieces;
        if (parts > 0)
            shape->DivideShape(parts, pieces);
        // Without a piece to stand in for it the shape stays, and no step
        // that changes nothing is recorded.
        if (pieces.IsEmpty())
            continue;

        // One undo step per shape, whoever asked.
        CAutoUndoCommand command(m_document, UNDOREDO_SHAPEDIVISION, nobody, 0);
        // A shape that gives fewer pieces than asked has the ones given placed.
        const size_t count = std::min<size_t>(parts, pieces.GetCount());
        for (size_t p = 0; p < count; ++p) {
            if (!pieces[p])
                continue;
            const ANNOTATION_ID piece = AddToMasterList(pieces[p], true);
            static_cast<IScrivPageController*>(this)->AddToForeground(piece, 0xFFFFFFFFu, nullptr, nobody);
            RedrawAnnotation(piece);
        }
        if (boost::shared_ptr<IScrivPageSelection> selection = GetAllUsersPageSelection())
            selection->RemoveSelection(id, SELECTION_ID(0xFFFFFFFFu));
        static_cast<IScrivPageController*>(this)->RemoveFromForeground(id, nobody);
        RedrawAnnotation(id);
    }
    return S_OK;
}

namespace {

long ShapesToggleEach(CScrivPageController& controller, IScrivPageModel& model, CAtlArray<ANNOTATION_ID>& ids,
    ShapesToggle toggle)
{
    // Only how the shape draws itself changes: no event for undo, and the
    // page is not marked changed.
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        CComPtr<IAnnotation4Base> object = model.FindInMasterList(ids[i]);
        if (!object)
            continue;
        controller.RedrawAnnotation(ids[i]);
        (object.p->*toggle)();
        controller.RedrawAnnotation(ids[i]);
    }
    return S_OK;
}

} // namespace

long CScrivPageController::ToggleInteriorAngleDisplay(CAtlArray<ANNOTATION_ID>& ids)
{
    return ShapesToggleEach(*this, *m_model, ids, &IAnnotation4Base::ToggleInteriorAngleDisplay);
}

long CScrivPageController::ToggleSideLengthsDisplay(CAtlArray<ANNOTATION_ID>& ids)
{
    return ShapesToggleEach(*this, *m_model, ids, &IAnnotation4Base::ToggleSideLengthsDisplay);
}

long CScrivPageController::ToggleVertexDisplay(CAtlArray<ANNOTATION_ID>& ids)
{
    return ShapesToggleEach(*this, *m_model, ids, &IAnnotation4Base::ToggleVertexDisplay);
}

long CScrivPageController::ToggleVertexPointDisplay(CAtlArray<ANNOTATION_ID>& ids)
{
    return ShapesToggleEach(*this, *m_model, ids, &IAnnotation4Base::ToggleVertexPointDisplay);
}
