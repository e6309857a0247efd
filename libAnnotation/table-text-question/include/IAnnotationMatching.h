#pragma once

// The face of a matching-question piece: its row height and the piece on
// the other side of the pair (its partner).

#include "CComPtr.h"
#include "IUnknown.h"
#include "RectF.h"

// {780477EB-B809-46A3-92AC-766946F1F651}
inline constexpr _GUID UUID_IAnnotationMatching
    = { 0x780477EB, 0xB809, 0x46A3, { 0x92, 0xAC, 0x76, 0x69, 0x46, 0xF1, 0xF6, 0x51 } };

class IAnnotationMatching : public IUnknown {
public:
    ~IAnnotationMatching() override = default;
    HRESULT QueryInterface(const _GUID& iid, void** object) override = 0;
    ULONG AddRef() override = 0;
    ULONG Release() override = 0;
    // The piece takes the rectangle's top and height; left and width stay.
    virtual HRESULT SetPuzzleHeight(RectF rect) = 0;
    // The piece back to 35 above and below the content; rect receives it.
    virtual HRESULT RestorePuzzleHeight(RectF& rect) = 0;
    // An empty pointer clears the partner.
    virtual void SetMatch(CComPtr<IAnnotationMatching> partner) = 0;
    virtual CComPtr<IAnnotationMatching> GetMatch() = 0;
};
