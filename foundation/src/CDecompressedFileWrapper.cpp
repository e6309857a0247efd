#include "CDecompressedFileWrapper.h"

#include "ZlibFile.h"
#include "ZlibFileInternal.h"

#include <cstdio>

CDecompressedFileWrapper::CDecompressedFileWrapper(const COrvanFilePath& path)
    : m_fileName(path)
{
    // Reserved, not only tested for: wrappers on other threads must never
    // inflate into the same copy.
    const COrvanFilePath expanded = ReserveTempFile(CAtlString(L".expand"));
    if (expanded.IsEmptyPath())
        return;
    if (decompressFile(path, expanded, m_compressedSize)) {
        m_compressed = true;
        m_fileName = expanded;
    } else {
        std::remove(expanded.GetFilePathStringA_UTF8().GetString());
    }
}

CDecompressedFileWrapper::~CDecompressedFileWrapper()
{
    if (m_compressed)
        std::remove(m_fileName.GetFilePathStringA_UTF8().GetString());
}
