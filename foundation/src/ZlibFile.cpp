/*
 * Packs and unpacks files as zlib streams that are held in memory as a whole. compressFile reads
 * its source with ReadWholeFile and hands the bytes to CompressBufferIntoFile, which writes and
 * commits the target. decompressFile inflates into a growing buffer and opens its target only once
 * the stream has proved complete. ReserveTempFile stands apart and returns the name of a file it
 * has already created.
 */
#include "ZlibFile.h"

#include "CAtomicFile.h"
#include "CFileManipulator.h"
#include "ZlibFileInternal.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>
#include <zlib.h>

int zlib1_compress(
    unsigned char* dest, unsigned int* destLength, const unsigned char* source, unsigned int sourceLength)
{
    // uLongf can be wider than unsigned int, so the length goes through a local: capacity on the
    // way in, bytes written on the way out.
    uLongf length = *destLength;
    const int result = compress(dest, &length, source, sourceLength);
    *destLength = static_cast<unsigned int>(length);
    return result;
}

int zlib1_uncompress(
    unsigned char* dest, unsigned int* destLength, const unsigned char* source, unsigned int sourceLength)
{
    uLongf length = *destLength;
    const int result = uncompress(dest, &length, source, sourceLength);
    *destLength = static_cast<unsigned int>(length);
    return result;
}

bool CompressBufferIntoFile(const unsigned char* data, size_t length, CAtomicFile& file)
{
    // Empty input may come with a null pointer. This gives compress a valid address, and the file
    // still receives a complete zlib stream.
    static const unsigned char kNothing = 0;
    uLongf packedLength = compressBound(static_cast<uLong>(length));
    std::vector<unsigned char> packed(packedLength);
    if (compress(packed.data(), &packedLength, length ? data : &kNothing, static_cast<uLong>(length))
        != Z_OK) {
        file.Discard();
        return false;
    }
    if (!file.Write(packed.data(), packedLength)) {
        file.Discard();
        return false;
    }
    return file.Commit();
}

COrvanFilePath ReserveTempFile(const CAtlString& extension)
{
    // The candidate is only a name not taken when it was made: another
    // thread may be handed the same one until the first creates it.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const COrvanFilePath candidate = COrvanFilePath::CreateTempFileName(extension, CAtlString());
        if (candidate.IsEmptyPath())
            break;
        const int fd = ::open(candidate.GetFilePathStringA_UTF8().GetString(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        // Only a name already taken is worth another try; a missing folder, for one, would fail
        // the same way again.
        if (errno != EEXIST)
            break;
    }
    return COrvanFilePath();
}

bool ReadWholeFile(const COrvanFilePath& path, unsigned char*& buffer, unsigned int& length)
{
    buffer = nullptr;
    length = 0;
    const uint32_t size = path.GetFileSize();
    if (size == 0xFFFFFFFFu)
        return false;
    length = CFileManipulator::ReadFileIntoBuffer(path, &buffer);
    // A difference means a short read or a file that changed after its size was taken. An empty
    // file passes with length 0. On success the caller owns the buffer and frees it with delete[].
    if (length != size) {
        delete[] buffer;
        buffer = nullptr;
        length = 0;
        return false;
    }
    return true;
}

int compressFile(const COrvanFilePath& source, const COrvanFilePath& target, int /*level*/)
{
    unsigned char* raw = nullptr;
    unsigned int length = 0;
    if (!ReadWholeFile(source, raw, length))
        return Z_ERRNO;
    std::unique_ptr<unsigned char[]> owner(raw);
    CAtomicFile file;
    if (target.IsEmptyPath() || !file.Open(target.GetFilePathStringA_UTF8().GetString()))
        return Z_ERRNO;
    return CompressBufferIntoFile(raw, length, file) ? Z_OK : Z_ERRNO;
}

// size receives the number of compressed bytes read from the source, not the inflated length.
bool decompressFile(const COrvanFilePath& source, const COrvanFilePath& target, unsigned int& size,
    unsigned int maxInflatedSize)
{
    unsigned char* raw = nullptr;
    size = CFileManipulator::ReadFileIntoBuffer(source, &raw);
    std::unique_ptr<unsigned char[]> owner(raw);
    if (size == 0 || !raw)
        return false;

    // Grow by doubling from twice the input, never past the cap.
    const uint64_t cap = std::max(maxInflatedSize, 1u);
    std::vector<unsigned char> out(static_cast<size_t>(std::min<uint64_t>(2ull * size, cap)));
    z_stream zs {};
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = raw;
    zs.avail_in = size;
    size_t produced = 0;
    int result = Z_OK;
    for (;;) {
        // With 100 bytes of input and a cap of 1000 the buffer grows through 200, 400, 800 and
        // 1000; a stream that needs more ends here.
        if (produced == out.size()) {
            if (out.size() >= cap) {
                result = Z_MEM_ERROR;
                break;
            }
            out.resize(static_cast<size_t>(std::min<uint64_t>(2ull * out.size(), cap)));
        }
        // resize may have moved the buffer, so the pointer is set anew in each round.
        zs.next_out = out.data() + produced;
        zs.avail_out = static_cast<uInt>(out.size() - produced);
        result = inflate(&zs, Z_NO_FLUSH);
        produced = out.size() - zs.avail_out;
        if (result == Z_STREAM_END)
            break;
        // Z_BUF_ERROR means that no progress was possible. With room left the input must have run
        // out; with a full buffer the loop goes round and enlarges it.
        if (result == Z_BUF_ERROR && zs.avail_out != 0) {
            result = Z_DATA_ERROR; // the input ended before the stream did
            break;
        }
        if (result != Z_OK && result != Z_BUF_ERROR)
            break;
        if (zs.avail_in == 0 && zs.avail_out != 0) {
            result = Z_DATA_ERROR;
            break;
        }
    }
    inflateEnd(&zs);
    if (result != Z_STREAM_END)
        return false;

    CAtomicFile file;
    if (target.IsEmptyPath() || !file.Open(target.GetFilePathStringA_UTF8().GetString()))
        return false;
    if (!file.Write(out.data(), produced))
        return false;
    return file.Commit();
}
