#pragma once

// The face of calligraphic ink that tells a host which area erasing changed
// since it last asked, so that the host repaints the whole width of the nib.

#include "IUnknown.h"
#include "RectF.h"

// {3C6A41D2-8E57-4B0F-9A1C-5D27E80B6F93}
inline constexpr _GUID UUID_IAnnotation4Calligraphic
    = { 0x3C6A41D2, 0x8E57, 0x4B0F, { 0x9A, 0x1C, 0x5D, 0x27, 0xE8, 0x0B, 0x6F, 0x93 } };

class IAnnotation4Calligraphic : public IUnknown {
public:
    ~IAnnotation4Calligraphic() override = default;
    HRESULT QueryInterface(const _GUID& iid, void** object) override = 0;
    ULONG AddRef() override = 0;
    ULONG Release() override = 0;

    // Forgets the area.
    virtual void ResetCalligRedrawRect() = 0;
    // The area erasing changed since the last reset; (0, 0, 0, 0) if none.
    virtual RectF QueryCalligRedrawRect() = 0;
};
