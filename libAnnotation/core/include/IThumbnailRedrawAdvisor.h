#pragma once

// Objects that tell the page when its thumbnail is out of date. The
// callback is kept without a reference.

#include "IUnknown.h"

class IThumbnailRedrawAdvise;

// {06F0568B-BA69-4795-A77D-202414986E1A}
inline constexpr _GUID UUID_IThumbnailRedrawAdvisor
    = { 0x06F0568B, 0xBA69, 0x4795, { 0xA7, 0x7D, 0x20, 0x24, 0x14, 0x98, 0x6E, 0x1A } };

class IThumbnailRedrawAdvisor : public IUnknown {
public:
    ~IThumbnailRedrawAdvisor() override = default;
    HRESULT QueryInterface(const _GUID& iid, void** object) override = 0;
    ULONG AddRef() override = 0;
    ULONG Release() override = 0;

    virtual void SetThumbnailRedrawAdvise(IThumbnailRedrawAdvise* advise) = 0;
    virtual void UnsetThumbnailRedrawAdvise() = 0;
};
