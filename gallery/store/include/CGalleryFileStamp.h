#pragma once

// A file's modification time in whole seconds since 1970 (UTC). The
// manifest keeps one to tell whether its XML file changed since it was
// read; the browse view and the online access keep them too.
//
// Record of the binary cache, 8 bytes: the value reference. A stamp is never
// restored from a cache; its owner makes a new one.

#include "WinTypes.h"

#include <cstdint>

#pragma pack(push, 4)
class CGalleryFileStamp {
public:
    // Holding the current time. E_POINTER for a null out, E_INVALIDARG for
    // one already set.
    static HRESULT CreateInstance(CGalleryFileStamp** out);
    // Finalize, then free unless in managed memory; *p becomes null.
    static void DeleteInstance(CGalleryFileStamp** p);

    HRESULT Initialize();
    void Finalize();

    // A new stamp of the same time (see CreateInstance for the results).
    HRESULT Clone(CGalleryFileStamp** out) const;
    // -1, 0 or 1 as this time is before, equal to or after the other's; -1
    // for null.
    int Compare(const CGalleryFileStamp* other) const;
    // The file's modification time (links followed). E_INVALIDARG for null,
    // E_FAIL when the file cannot be examined; the value is then unchanged.
    HRESULT GetStampFromFile(const wchar_t* path);
    // Sets the file's access and modification times to this time. E_FAIL
    // when that fails.
    HRESULT SetStampOfFile(const wchar_t* path) const;
    // Adds the seconds truncated toward zero (within 32 bits).
    void Increment(double seconds);

    int64_t GetSeconds() const { return m_pValue ? *m_pValue : 0; }
    void SetSeconds(int64_t seconds)
    {
        if (m_pValue)
            *m_pValue = seconds;
    }

    bool PerformSanityChecks(bool deep) const;

private:
    friend struct GalleryRecordLayout;
    CGalleryFileStamp() = default;

    int64_t* m_pValue;
};
#pragma pack(pop)
