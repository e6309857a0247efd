#include "CDecompressedFileWrapper.h"

#include "ZlibFile.h"
#include "ZlibFileInternal.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Whether the file starts as a zlib stream can: deflate, a window zlib
// takes, no preset dictionary, and the header check. Anything else fails to
// inflate at its first two bytes, so such a file (every page, which is XML)
// costs no temporary file and no second read.
bool decompressedWrapperMayInflate(const COrvanFilePath& path)
{
    const int fd = ::open(path.GetFilePathStringA_UTF8().GetString(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    unsigned char head[2] = { 0, 0 };
    const bool read = ::read(fd, head, sizeof head) == ssize_t(sizeof head);
    ::close(fd);
    return read && (head[0] & 0x0F) == 8 && (head[0] >> 4) <= 7 && (head[1] & 0x20) == 0
        && ((head[0] << 8) | head[1]) % 31 == 0;
}

} // namespace

CDecompressedFileWrapper::CDecompressedFileWrapper(const COrvanFilePath& path)
    : m_fileName(path)
{
    if (!decompressedWrapperMayInflate(path))
        return;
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
