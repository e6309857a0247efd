#pragma once

// The face through which a download placeholder image takes the progress
// of its download. The media library's placeholder implements it.

#include "IUnknown.h"

#include <cstdint>

// {3C0D6B52-8E4A-4F17-9B1E-52A7C4D9E610}
inline constexpr _GUID UUID_IAnnotationDownloadProgress
    = { 0x3C0D6B52, 0x8E4A, 0x4F17, { 0x9B, 0x1E, 0x52, 0xA7, 0xC4, 0xD9, 0xE6, 0x10 } };

class IAnnotationDownloadProgress : public IUnknown {
public:
    ~IAnnotationDownloadProgress() override = default;
    HRESULT QueryInterface(const _GUID& iid, void** object) override = 0;
    ULONG AddRef() override = 0;
    ULONG Release() override = 0;

    virtual void SetDownloadProgress(int64_t progress) = 0;
};
