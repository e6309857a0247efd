#pragma once

// Reads a file without holding it open: every call opens the file, moves to
// the stream's position and closes it again, so a file replaced between calls
// is read from its new content. Files of 4 GiB or more are not supported.

#include "COrvanFilePath.h"
#include "CStreamBase.h"

class CReadableStreamOnFile : public CStreamBase<IStream> {
public:
    CReadableStreamOnFile(const COrvanFilePath& path, LONGLONG start);

    bool IsOpened() const { return m_opened; }

    // S_FALSE when nothing was read.
    HRESULT Read(void* buffer, unsigned int count, unsigned int* read) override;
    // A position outside the file leaves the stream at size + 1 and gives
    // STG_E_INVALIDFUNCTION.
    HRESULT Seek(_LARGE_INTEGER offset, unsigned int origin, _ULARGE_INTEGER* newPosition) override;
    // Copies count bytes from the position in chunks; the position stays.
    HRESULT CopyTo(
        IStream* target, _ULARGE_INTEGER count, _ULARGE_INTEGER* read, _ULARGE_INTEGER* written) override;
    HRESULT Stat(tagSTATSTG* statstg, unsigned int flags) override;
    HRESULT Clone(IStream** out) override;

private:
    ~CReadableStreamOnFile() override = default;
    FILE* OpenAtPosition() const;

    LONGLONG m_size = 0;
    LONGLONG m_position = 0;
    COrvanFilePath m_path;
    bool m_opened = false;
};
