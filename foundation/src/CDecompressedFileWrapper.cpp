#include "CDecompressedFileWrapper.h"

#include "ZlibFile.h"

#include <cstdio>

CDecompressedFileWrapper::CDecompressedFileWrapper(const COrvanFilePath& path)
    : m_fileName(path)
{
    const COrvanFilePath expanded = COrvanFilePath::CreateTempFileName(CAtlString(L".expand"), CAtlString());
    if (decompressFile(path, expanded, m_compressedSize)) {
        m_compressed = true;
        m_fileName = expanded;
    }
}

CDecompressedFileWrapper::~CDecompressedFileWrapper()
{
    if (m_compressed)
        std::remove(m_fileName.GetFilePathStringA_UTF8().GetString());
}
