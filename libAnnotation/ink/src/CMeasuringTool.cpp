/*
 * Answers requests for two further interfaces, leaves other ids to CAnnotationBase, and forwards
 * redraw requests for its page while a redraw adviser is set.
 */
#include "CMeasuringTool.h"

#include "IRedrawAdvise.h"

CMeasuringTool::CMeasuringTool(ITempFileManager* workingSet)
    : CAnnotationBase(workingSet)
{
}

HRESULT CMeasuringTool::QueryInterface(const _GUID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    // Casting before the store in a void* gives the caller the address of that interface's own
    // part of the object.
    if (iid == UUID_IAnnotation4ActiveContent) {
        *object = static_cast<IAnnotation4ActiveContent*>(this);
        AddRef();
        return S_OK;
    }
    if (iid == UUID_IAnnotation4Constraining) {
        *object = static_cast<IAnnotation4Constraining*>(this);
        AddRef();
        return S_OK;
    }
    return CAnnotationBase::QueryInterface(iid, object);
}

void CMeasuringTool::RequestRedraw()
{
    if (m_pRedrawAdvise)
        m_pRedrawAdvise->RequestRedraw(unsigned(m_nPageId));
}
