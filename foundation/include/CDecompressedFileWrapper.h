#pragma once

// Opens a file that may be stored zlib-compressed: when it inflates, the
// inflated copy lives in a temporary ".expand" file for as long as the
// wrapper; otherwise the wrapper names the file itself.

#include "COrvanFilePath.h"

class CDecompressedFileWrapper {
public:
    explicit CDecompressedFileWrapper(const COrvanFilePath& path);
    ~CDecompressedFileWrapper();
    CDecompressedFileWrapper(const CDecompressedFileWrapper&) = delete;
    CDecompressedFileWrapper& operator=(const CDecompressedFileWrapper&) = delete;

    CAtlString GetFileName() const { return m_fileName.GetFilePathString(); }
    bool IsCompressed() const { return m_compressed; }

private:
    bool m_compressed = false;
    COrvanFilePath m_fileName;
    unsigned int m_compressedSize = 0;
};
