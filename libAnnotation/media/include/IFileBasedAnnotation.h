#pragma once

// Page objects backed by one file (a picture, a movie): the host asks them
// for a copy of that file, for instance to put it on the clipboard.

#include "COrvanFilePath.h"
#include "IUnknown.h"

// {6E0B3A71-54C2-4D8E-A1F9-3B7C20E4D915}
inline constexpr _GUID UUID_IFileBasedAnnotation
    = { 0x6E0B3A71, 0x54C2, 0x4D8E, { 0xA1, 0xF9, 0x3B, 0x7C, 0x20, 0xE4, 0xD9, 0x15 } };

class IFileBasedAnnotation : public IUnknown {
public:
    ~IFileBasedAnnotation() override = default;
    HRESULT QueryInterface(const _GUID& iid, void** object) override = 0;
    ULONG AddRef() override = 0;
    ULONG Release() override = 0;

    // Copies the backing file into a new temporary file named in out.
    virtual HRESULT CreateCopyOfTempFile(COrvanFilePath* out) = 0;
};
