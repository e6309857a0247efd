#pragma once

// What the measuring tools (ruler, set square, compass, protractor) share:
// their two protocol interfaces, the host's stored values 114 and 115, the
// grip layout keys and the union of redraw rectangles.

#include "CAnnotationBase.h"
#include "CLongProp.h"
#include "IAnnotation4ActiveContent.h"
#include "IAnnotation4Constraining.h"
#include "InkStrokeSupport.h"
#include "WinGeometry.h"

#include <algorithm>
#include <cstdint>

namespace MeasuringToolSupport {

// IAnnotation4ActiveContent and IAnnotation4Constraining of the tool, else
// the common base's answer.
template <class Tool> HRESULT QueryInterface(Tool* tool, const _GUID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == UUID_IAnnotation4ActiveContent) {
        *object = static_cast<IAnnotation4ActiveContent*>(tool);
        tool->AddRef();
        return S_OK;
    }
    if (iid == UUID_IAnnotation4Constraining) {
        *object = static_cast<IAnnotation4Constraining*>(tool);
        tool->AddRef();
        return S_OK;
    }
    return tool->CAnnotationBase::QueryInterface(iid, object);
}

// Values 114 and 115 are only stored for the host. True when the code is
// one of them; result then holds the answer.
inline bool PutHostValue(const CAnnProp& property, int64_t& first, int64_t& second, HRESULT& result)
{
    const int code = int(property.m_ID);
    if (code != 114 && code != 115)
        return false;
    result = InkStrokeSupport::PutRecord<CLongProp>(property, code == 114 ? first : second);
    return true;
}

inline bool GetHostValue(CAnnProp* property, int64_t first, int64_t second, HRESULT& result)
{
    const int code = int(property->m_ID);
    if (code != 114 && code != 115)
        return false;
    result = InkStrokeSupport::GetRecord<CLongProp>(property, code == 114 ? first : second);
    return true;
}

// The grip layout a key selects: F6, F2, F3 and F5 give layouts 1 to 4;
// any other key keeps the current one.
inline int GripLayoutForKey(unsigned int key, int current)
{
    switch (key) {
    case 0x01000035u: // F6
        return 1;
    case 0x01000031u: // F2
        return 2;
    case 0x01000032u: // F3
        return 3;
    case 0x01000034u: // F5
        return 4;
    default:
        return current;
    }
}

inline tagRECT RectUnion(const tagRECT& a, const tagRECT& b)
{
    return { std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
        std::max(a.bottom, b.bottom) };
}

} // namespace MeasuringToolSupport
