/*
 * Switches an object between two kept orientations through its page controller, addressing it by
 * id; without a controller nothing is sent and the result is false.
 */
#include "CAnnotation3DRotateBit.h"

#include "IScrivPageController.h"

CAnnotation3DRotateBit::CAnnotation3DRotateBit(const boost::shared_ptr<IScrivPageController>& controller,
    ANNOTATION_ID id, const CAtlStringA& oldOrientation, const CAtlStringA& newOrientation)
    : CUndoBitOnOnePage(controller, id)
    , m_id(id)
    , m_oldOrientation(oldOrientation)
    , m_newOrientation(newOrientation)
{
}

CAnnotation3DRotateBit::~CAnnotation3DRotateBit() = default;

bool CAnnotation3DRotateBit::Undo()
{
    if (!m_controller)
        return false;
    // The kept orientation is sent whole, not as a difference from the current one.
    m_controller->Put3DRotation(m_id, m_oldOrientation);
    return true;
}

bool CAnnotation3DRotateBit::Redo()
{
    if (!m_controller)
        return false;
    m_controller->Put3DRotation(m_id, m_newOrientation);
    return true;
}
