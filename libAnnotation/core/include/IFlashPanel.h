#pragma once

// The face of the Flash panel object that shows a question's results. The
// media library implements it and adds its operations here, in the order of
// their virtual slots; the lesson library passes panels along.

#include "IUnknown.h"

// {5D1B37CF-3527-4A1E-BC62-A4D0C639166C}
inline constexpr _GUID UUID_IFlashPanel
    = { 0x5D1B37CF, 0x3527, 0x4A1E, { 0xBC, 0x62, 0xA4, 0xD0, 0xC6, 0x39, 0x16, 0x6C } };

class IFlashPanel : public IUnknown {
public:
    ~IFlashPanel() override = default;
    HRESULT QueryInterface(const _GUID& iid, void** object) override = 0;
    ULONG AddRef() override = 0;
    ULONG Release() override = 0;
};
