#pragma once

// A file written as one zlib stream: the bytes collect in a raw temporary
// file (".rawstream") and are compressed into the target at Commit. Until
// then the target keeps its old content; a failed write or compression, a
// Discard, or a release without Commit leaves it untouched and removes the
// temporary files.

#include "CComPtr.h"
#include "COrvanFilePath.h"
#include "CStreamBase.h"

#include <memory>

class CAtomicFile;

class CWritableCompressedFileStream : public CStreamBase<IStream> {
public:
    CWritableCompressedFileStream();

    // False when the target may not be written or a file cannot be created.
    bool InitializeStream(const COrvanFilePath& path, LONGLONG start);
    bool IsInitialized() const { return m_initialised; }

    // E_INVALIDARG when the raw file could not take the bytes.
    HRESULT Write(const void* data, unsigned int count, unsigned int* written) override;
    // Compresses into the target now; E_FAIL when anything failed.
    HRESULT Commit(unsigned int flags) override;
    // Drops what was written (Discard); S_OK.
    HRESULT Revert() override;

    // Drops what was written; the old file stays. Later writes and Commit fail.
    void Discard();

    bool CompressFile();

private:
    ~CWritableCompressedFileStream() override;
    void Finish();

    LONGLONG m_start = 0;
    std::unique_ptr<CAtomicFile> m_target;
    bool m_initialised = false;
    COrvanFilePath m_path;
    COrvanFilePath m_rawPath;
    CComPtr<IStream> m_raw;
    bool m_written = false;
    bool m_writeFailed = false;
    bool m_finished = false;
    bool m_result = false;
};
