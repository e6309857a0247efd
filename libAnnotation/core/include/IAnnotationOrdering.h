#pragma once

// The face of an ordering-question piece, implemented by the question
// library: the piece on the other side of a pair (its partner).

#include "CComPtr.h"
#include "IUnknown.h"

// {2903058D-DD25-4665-87B3-885238928C35}
inline constexpr _GUID UUID_IAnnotationOrdering
    = { 0x2903058D, 0xDD25, 0x4665, { 0x87, 0xB3, 0x88, 0x52, 0x38, 0x92, 0x8C, 0x35 } };

class IAnnotationOrdering : public IUnknown {
public:
    ~IAnnotationOrdering() override = default;
    HRESULT QueryInterface(const _GUID& iid, void** object) override = 0;
    ULONG AddRef() override = 0;
    ULONG Release() override = 0;
    // An empty pointer clears the partner.
    virtual void SetMatch(CComPtr<IAnnotationOrdering> partner) = 0;
    virtual CComPtr<IAnnotationOrdering> GetMatch() = 0;
};
