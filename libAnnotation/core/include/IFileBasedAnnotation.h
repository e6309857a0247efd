#pragma once

// Page objects backed by one file of the working set (a picture, a movie):
// the host asks them for a copy of that file, for instance for the clipboard.

#include "COrvanFilePath.h"
#include "IUnknown.h"

// {F723129F-7EFA-030A-1AE7-10309388EFAA}
inline constexpr _GUID UUID_IFileBasedAnnotation
    = { 0xF723129F, 0x7EFA, 0x030A, { 0x1A, 0xE7, 0x10, 0x30, 0x93, 0x88, 0xEF, 0xAA } };

class IFileBasedAnnotation : public IUnknown {
public:
    ~IFileBasedAnnotation() override = default;
    HRESULT QueryInterface(const _GUID& iid, void** object) override = 0;
    ULONG AddRef() override = 0;
    ULONG Release() override = 0;

    // Copies the backing file into a new temporary file.
    virtual HRESULT CreateCopyOfTempFile(COrvanFilePath* file) = 0;
};
