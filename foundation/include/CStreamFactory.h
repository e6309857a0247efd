#pragma once

// Creates the streams. Every pointer handed out holds the only reference; a
// stream that could not be opened is never handed out (the pointer is empty).

#include "CComPtr.h"
#include "COrvanFilePath.h"
#include "IStreamOnBuffer.h"

class CStreamFactory {
public:
    static void CreateWritableBufferStream(IStreamOnBuffer** out);
    static CComPtr<IStream> CreateReadableStreamOnFile(const COrvanFilePath& path);
    static CComPtr<IStream> CreateReadableStreamOnFile(const COrvanFilePath& path, _LARGE_INTEGER start);
    static CComPtr<IStream> CreateWritableFileStream(const COrvanFilePath& path);
    static CComPtr<IStream> CreateWritableFileStream(const COrvanFilePath& path, _LARGE_INTEGER start);
    static CComPtr<IStream> CreateWritableCompressedFileStream(const COrvanFilePath& path);
    static CComPtr<IStream> CreateWritableCompressedFileStream(
        const COrvanFilePath& path, _LARGE_INTEGER start);
};
