#pragma once

// Writes a file from the start. The bytes go to a temporary file beside the
// target, which replaces the target at Commit only, and only when every write
// succeeded. Released without Commit, or after Discard, the stream leaves the
// old file byte for byte and no temporary file behind: a save that stopped
// half way is never mistaken for a finished one.

#include "COrvanFilePath.h"
#include "CStreamBase.h"

#include <memory>

class CAtomicFile;

class CWritableFileStream : public CStreamBase<IStream> {
public:
    CWritableFileStream(const COrvanFilePath& path, LONGLONG start);

    bool IsOpened() const { return m_opened; }

    // E_FAIL unless all count bytes were written.
    HRESULT Write(const void* data, unsigned int count, unsigned int* written) override;
    HRESULT Read(void* buffer, unsigned int count, unsigned int* read) override;
    // Forward only: the offset's low 32 bits are taken as unsigned.
    HRESULT Seek(_LARGE_INTEGER offset, unsigned int origin, _ULARGE_INTEGER* newPosition) override;
    // Flushes, syncs and puts the file in place. E_FAIL, with the old file
    // kept, when any write or this step failed. Later writes fail.
    HRESULT Commit(unsigned int flags) override;
    // Drops what was written (Discard); S_OK.
    HRESULT Revert() override;

    // Drops what was written; the old file stays. Later writes and Commit fail.
    void Discard();

private:
    ~CWritableFileStream() override;

    // Hands the gathered bytes to the file; false (the file marked failed)
    // when they could not all be written.
    bool Flush();

    // Writers send many pieces of a few bytes each: they are gathered here
    // and reach the file in large blocks.
    static constexpr size_t BufferSize = 64 * 1024;
    std::unique_ptr<char[]> m_buffer;
    size_t m_buffered = 0;
    std::unique_ptr<CAtomicFile> m_file;
    LONGLONG m_counter = 0;
    COrvanFilePath m_path;
    bool m_opened = false;
    bool m_committed = false;
    HRESULT m_commitResult = E_FAIL;
};
