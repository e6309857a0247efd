/*
 * Reference-counted assignment of COM pointers, either directly or through an interface query.
 */
#include "CComPtr.h"

IUnknown* AtlComPtrAssign(IUnknown** target, IUnknown* object)
{
    // Taken first, so self-assignment cannot free the object.
    if (object)
        object->AddRef();
    if (*target)
        (*target)->Release();
    *target = object;
    return object;
}

IUnknown* AtlComQIPtrAssign(IUnknown** target, IUnknown* object, const _GUID& iid)
{
    IUnknown* old = *target;
    *target = nullptr;
    if (object)
        object->QueryInterface(iid, reinterpret_cast<void**>(target));
    // Released last, since object may be the old pointer itself.
    if (old)
        old->Release();
    return *target;
}
