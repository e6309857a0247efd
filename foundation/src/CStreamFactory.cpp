/*
 * Implements COM-style streams over memory, plain files and compressed files, with the factory
 * functions that create them. The readable file stream holds no file open between calls: reading,
 * seeking and copying reopen the path and go to the remembered position. The writable file stream
 * gathers small writes in a buffer and passes them to a CAtomicFile, which takes the target's name
 * only on Commit. The compressed stream writes through such a file stream into a temporary file
 * and compresses that into its own target on Commit. The file factories return an empty pointer
 * when a stream cannot be opened.
 */
#include "CStreamFactory.h"

#include "CAtomicFile.h"
#include "CReadableStreamOnFile.h"
#include "CWritableCompressedFileStream.h"
#include "CWritableFileStream.h"
#include "CWriteableBufferStream.h"
#include "PathSystem.h"
#include "Win32File.h"
#include "ZlibFileInternal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/types.h>
#include <unistd.h>

// ---- memory stream ----

CWriteableBufferStream::~CWriteableBufferStream()
{
    // Pairs with the realloc in Write; after a detach the pointer is null and free does nothing.
    std::free(m_buffer);
}

HRESULT CWriteableBufferStream::Write(const void* data, unsigned int count, unsigned int* written)
{
    // Cleared first, so that every early return below reports zero bytes.
    if (written)
        *written = 0;
    if (count == 0)
        return S_OK;
    if (!data)
        return E_POINTER;
    // Summed in 64 bits, because two 32-bit values could wrap round and pass the capacity check.
    const uint64_t needed = static_cast<uint64_t>(m_size) + count;
    if (needed > m_capacity) {
        if (needed > 0xFFFFFFFFu)
            return E_OUTOFMEMORY;
        // Doubling keeps many small writes linear; near the 4 GiB limit,
        // or when the doubled block cannot be had, only what is needed.
        const uint64_t doubled = std::max<uint64_t>(needed + 4000, uint64_t(m_capacity) * 2);
        // A first write of 10 bytes gets 4010 bytes of capacity; a further 5000 need 5010 and get
        // max(9010, 8020) = 9010.
        uint64_t capacity = std::min<uint64_t>(doubled, 0xFFFFFFFFu);
        // Nobody else holds the buffer before it is detached, so it may move:
        // realloc grows large blocks without copying them.
        void* grown = std::realloc(m_buffer, static_cast<size_t>(capacity));
        // A failed realloc leaves the old block valid, so a second, smaller request can start from
        // the same pointer.
        if (!grown && capacity > needed) {
            capacity = needed;
            grown = std::realloc(m_buffer, static_cast<size_t>(capacity));
        }
        // Size, capacity and block are still unchanged here, so the stream keeps what was written
        // before.
        if (!grown)
            return E_OUTOFMEMORY;
        m_buffer = static_cast<unsigned char*>(grown);
        m_capacity = static_cast<unsigned int>(capacity);
    }
    std::memcpy(m_buffer + m_size, data, count);
    m_size = static_cast<unsigned int>(needed);
    if (written)
        *written = count;
    return S_OK;
}

// Passes the block on with free as its deleter, to match realloc. The stream is left empty and can
// be written to again; if it held no block, the result is an empty pointer.
boost::shared_ptr<unsigned char> CWriteableBufferStream::DetachBufferPointer()
{
    // Given up before the owner is made: when making it fails, the owner
    // frees the block itself and the stream must not free it again.
    unsigned char* const taken = m_buffer;
    m_buffer = nullptr;
    m_capacity = 0;
    m_size = 0;
    boost::shared_ptr<unsigned char> buffer;
    if (taken)
        buffer.reset(taken, [](unsigned char* p) { std::free(p); });
    return buffer;
}

// The terminator is written like any other data, so that the block can be read as a C string. The
// result therefore ends at the first zero byte in the data, and the stream is empty afterwards.
CAtlStringA CWriteableBufferStream::DetachBufferAsString()
{
    const char nul = 0;
    Write(&nul, 1, nullptr);
    const boost::shared_ptr<unsigned char> buffer = DetachBufferPointer();
    return CAtlStringA(buffer ? reinterpret_cast<const char*>(buffer.get()) : "");
}

// ---- readable file stream ----

namespace {

// Regular files only: a FIFO or a device under the name would block or never end.
FILE* openForReading(const COrvanFilePath& path)
{
    const int fd = pathsystem::openRegularFile(path.GetFilePathStringA_UTF8().GetString());
    if (fd < 0)
        return nullptr;
    // fdopen takes over the descriptor only when it succeeds; otherwise it still has to be closed
    // here.
    FILE* file = ::fdopen(fd, "rb");
    if (!file)
        ::close(fd);
    return file;
}

// Positions are taken as their low 32 bits: files of 4 GiB or more are not supported.
bool seekLow32(FILE* file, LONGLONG position)
{
    // For example, position 4294967301 (4 GiB + 5) seeks to 5.
    return ::fseeko(file, static_cast<off_t>(static_cast<uint32_t>(position)), SEEK_SET) == 0;
}

} // namespace

CReadableStreamOnFile::CReadableStreamOnFile(const COrvanFilePath& path, LONGLONG start)
    : m_size(path.GetFileSize())
    , m_position(start)
    , m_path(path)
{
    // Opened once only to learn whether the file can be read. The size taken above is the one Seek
    // and Stat go by, even if the file changes later.
    if (FILE* file = openForReading(m_path)) {
        m_opened = true;
        std::fclose(file);
    }
}

// Returns null when opening or seeking fails; otherwise the caller must close the file.
FILE* CReadableStreamOnFile::OpenAtPosition() const
{
    FILE* file = openForReading(m_path);
    if (file && !seekLow32(file, m_position)) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

// Reads at m_position and advances it by the bytes obtained, so that the next call continues there
// although the file is closed in between. A short read is still S_OK; no bytes at all gives
// S_FALSE, whether from the end of the file, a zero count or a failed seek.
HRESULT CReadableStreamOnFile::Read(void* buffer, unsigned int count, unsigned int* read)
{
    if (!buffer || !read)
        return E_FAIL;
    FILE* file = openForReading(m_path);
    if (!file)
        return E_FAIL;
    size_t got = 0;
    if (seekLow32(file, m_position))
        got = std::fread(buffer, 1, count, file);
    std::fclose(file);
    *read = static_cast<unsigned int>(got);
    m_position += static_cast<LONGLONG>(got);
    return got ? S_OK : S_FALSE;
}

HRESULT CReadableStreamOnFile::Seek(_LARGE_INTEGER offset, unsigned int origin, _ULARGE_INTEGER* newPosition)
{
    LONGLONG position = 0;
    bool overflow = false;
    switch (origin) {
    case STREAM_SEEK_SET:
        position = offset.QuadPart;
        break;
    case STREAM_SEEK_CUR:
        // The builtin returns true when the sum does not fit in 64 bits, where plain signed
        // addition would be undefined.
        overflow = __builtin_add_overflow(m_position, offset.QuadPart, &position);
        break;
    case STREAM_SEEK_END:
        overflow = __builtin_sub_overflow(m_size, offset.QuadPart, &position);
        break;
    default:
        return STG_E_INVALIDFUNCTION;
    }
    // An offset too large to add lies outside the file like any other.
    if (overflow || position < 0 || position > m_size) {
        // One past the end is a position no successful seek can give. Reads from there find
        // nothing while the file keeps its size, instead of returning data from the old position.
        m_position = m_size + 1;
        return STG_E_INVALIDFUNCTION;
    }
    // Stored before the file is tried, so the new position stands even when the open below fails.
    m_position = position;
    if (newPosition)
        newPosition->QuadPart = static_cast<ULONGLONG>(position);
    FILE* file = openForReading(m_path);
    if (!file)
        return E_UNEXPECTED;
    if (!seekLow32(file, position)) {
        std::fclose(file);
        return E_INVALIDARG;
    }
    if (newPosition) {
        const off_t reported = ::ftello(file);
        newPosition->QuadPart = reported < 0 ? 0 : static_cast<ULONGLONG>(reported);
    }
    std::fclose(file);
    return S_OK;
}

// Copies in chunks through a single open file. The file must supply the full count: reaching its
// end early gives E_FAIL, though the target keeps the chunks it has already received.
HRESULT CReadableStreamOnFile::CopyTo(
    IStream* target, _ULARGE_INTEGER count, _ULARGE_INTEGER* /*read*/, _ULARGE_INTEGER* written)
{
    if (!target)
        return E_POINTER;
    FILE* file = OpenAtPosition();
    if (!file)
        return E_FAIL;
    std::unique_ptr<unsigned char[]> chunk(new unsigned char[20000]);
    ULONGLONG copied = 0;
    ULONGLONG total = 0;
    HRESULT result = S_OK;
    while (copied < count.QuadPart) {
        // A count of 50000 goes over in chunks of 20000, 20000 and 10000.
        const size_t want = static_cast<size_t>(std::min<ULONGLONG>(20000, count.QuadPart - copied));
        const size_t got = std::fread(chunk.get(), 1, want, file);
        if (got == 0) {
            result = E_FAIL;
            break;
        }
        unsigned int chunkWritten = 0;
        const HRESULT hr = target->Write(chunk.get(), static_cast<unsigned int>(got), &chunkWritten);
        total += chunkWritten;
        copied += got;
        // A target that could not take the bytes must not look like a copy.
        if (FAILED(hr)) {
            result = hr;
            break;
        }
    }
    std::fclose(file);
    // The caller's total is set only on success; after a failure it is left as it was.
    if (SUCCEEDED(result) && written)
        written->QuadPart = total;
    return result;
}

HRESULT CReadableStreamOnFile::Stat(tagSTATSTG* statstg, unsigned int flags)
{
    if (!statstg)
        return E_POINTER;
    std::memset(statstg, 0, sizeof *statstg);
    statstg->type = STGTY_STREAM;
    statstg->cbSize.QuadPart = static_cast<ULONGLONG>(m_size);
    // Unless the caller declines a name, it gets an empty string from CoTaskMemAlloc, which it
    // must release with CoTaskMemFree.
    if (!(flags & STATFLAG_NONAME)) {
        statstg->pwcsName = static_cast<wchar_t*>(CoTaskMemAlloc(sizeof(wchar_t)));
        if (statstg->pwcsName)
            statstg->pwcsName[0] = 0;
    }
    return S_OK;
}

// The clone starts at the current position; from then on the two move independently.
HRESULT CReadableStreamOnFile::Clone(IStream** out)
{
    if (!out)
        return E_POINTER;
    *out = new CReadableStreamOnFile(m_path, m_position);
    return S_OK;
}

// ---- writable file stream ----

CWritableFileStream::CWritableFileStream(const COrvanFilePath& path, LONGLONG start)
    : m_file(new CAtomicFile)
    , m_counter(start)
    , m_path(path)
{
    // With an empty path or a failed open, m_opened stays false and Write, Read, Seek and Commit
    // all return E_FAIL.
    m_opened = !path.IsEmptyPath() && m_file->Open(path.GetFilePathStringA_UTF8().GetString());
}

// Only Commit publishes: released without it, the unique_ptr drops the
// unfinished temporary file and the old file stays.
CWritableFileStream::~CWritableFileStream() = default;

// Ends the stream without publishing. Setting m_committed makes later writes fail and later
// commits return the stored E_FAIL; after a real Commit this does nothing.
void CWritableFileStream::Discard()
{
    if (!m_opened || m_committed)
        return;
    m_committed = true;
    m_commitResult = E_FAIL;
    m_buffered = 0;
    m_file->Discard();
}

HRESULT CWritableFileStream::Revert()
{
    Discard();
    return S_OK;
}

// Collects small pieces in the buffer. A piece that does not fit first forces the buffer out, then
// is either buffered in the emptied block or, if too large for it, written directly. That order
// keeps the bytes in sequence.
HRESULT CWritableFileStream::Write(const void* data, unsigned int count, unsigned int* written)
{
    if (written)
        *written = 0;
    if (!m_opened || m_committed)
        return E_FAIL;
    if (count == 0)
        return S_OK;
    if (!data) {
        // The failure is recorded on the file so that a later Commit cannot publish it with this
        // piece missing.
        m_file->SetFailed();
        return E_POINTER;
    }
    // Without memory for the buffer every piece goes to the file as it comes.
    if (!m_buffer)
        m_buffer.reset(new (std::nothrow) char[BufferSize]);
    // With 10 bytes free, a 10-byte piece still fits, while one of 11 bytes causes a flush.
    if (m_buffer && count <= BufferSize - m_buffered) {
        std::memcpy(m_buffer.get() + m_buffered, data, count);
        m_buffered += count;
        if (written)
            *written = count;
        return S_OK;
    }
    if (!Flush())
        return E_FAIL;
    // Recurses once at most: the buffer is now empty and the piece is smaller than it, so the copy
    // above must succeed.
    if (m_buffer && count < BufferSize)
        return Write(data, count, written);
    const size_t done = std::fwrite(data, 1, count, m_file->File());
    if (written)
        *written = static_cast<unsigned int>(done);
    if (done != count) {
        m_file->SetFailed();
        return E_FAIL;
    }
    return S_OK;
}

bool CWritableFileStream::Flush()
{
    if (m_buffered == 0)
        return true;
    const size_t count = m_buffered;
    // Reset before writing, so a block that failed part way is not written a second time.
    m_buffered = 0;
    if (std::fwrite(m_buffer.get(), 1, count, m_file->File()) != count) {
        m_file->SetFailed();
        return false;
    }
    return true;
}

HRESULT CWritableFileStream::Read(void* buffer, unsigned int count, unsigned int* read)
{
    if (!buffer || !read)
        return E_FAIL;
    *read = 0;
    // Buffered bytes must reach the file first, or the read would start from a position that does
    // not count them.
    if (!m_opened || m_committed || !Flush())
        return E_FAIL;
    const size_t got = std::fread(buffer, 1, count, m_file->File());
    *read = static_cast<unsigned int>(got);
    m_counter += static_cast<LONGLONG>(got);
    return got ? S_OK : S_FALSE;
}

HRESULT CWritableFileStream::Seek(_LARGE_INTEGER offset, unsigned int origin, _ULARGE_INTEGER* newPosition)
{
    // Flushed before moving, since the buffered bytes belong at the old position.
    if (!m_opened || m_committed || !Flush())
        return E_FAIL;
    // Any origin other than current or end is treated as the start.
    const int whence = origin == STREAM_SEEK_CUR ? SEEK_CUR : origin == STREAM_SEEK_END ? SEEK_END : SEEK_SET;
    FILE* file = m_file->File();
    if (::fseeko(file, static_cast<off_t>(offset.u.LowPart), whence) != 0)
        return E_FAIL;
    if (newPosition) {
        const off_t position = ::ftello(file);
        newPosition->QuadPart = position < 0 ? 0 : static_cast<ULONGLONG>(position);
    }
    return S_OK;
}

// The first call decides the outcome; later calls return the same result without touching the
// file.
HRESULT CWritableFileStream::Commit(unsigned int flags)
{
    if (!m_opened)
        return E_FAIL;
    if (!m_committed) {
        // A block that cannot be written marks the file failed, which the
        // commit then refuses.
        Flush();
        m_committed = true;
        // Syncing is the default, and only STREAM_COMMIT_UNSYNCED turns it off.
        m_file->SetSynced((flags & STREAM_COMMIT_UNSYNCED) == 0);
        m_commitResult = m_file->Commit() ? S_OK : E_FAIL;
    }
    return m_commitResult;
}

// ---- compressed file stream ----

CWritableCompressedFileStream::CWritableCompressedFileStream()
    : m_target(new CAtomicFile)
{
}

CWritableCompressedFileStream::~CWritableCompressedFileStream()
{
    // Does nothing after Commit or Revert; otherwise it drops the target and removes the raw file.
    Discard();
}

bool CWritableCompressedFileStream::InitializeStream(const COrvanFilePath& path, LONGLONG start)
{
    m_start = start;
    m_path = path;
    m_written = false;
    // Stays false until everything is in place. Discard ignores a stream that is not initialised,
    // so each failure below has to undo its own steps.
    m_initialised = false;
    if (path.IsEmptyPath() || !path.CanFileBeWrittenTo())
        return false;
    if (!m_target->Open(path.GetFilePathStringA_UTF8().GetString()))
        return false;
    // The raw stream only puts its file in place at the end, so the name is
    // reserved now: a second stream must not be handed the same one.
    m_rawPath = ReserveTempFile(CAtlString(L".rawstream"));
    if (m_rawPath.IsEmptyPath()) {
        m_target->Discard();
        return false;
    }
    m_raw = CStreamFactory::CreateWritableFileStream(m_rawPath, MakeLargeInteger(start));
    m_initialised = m_raw != nullptr;
    if (!m_initialised) {
        m_target->Discard();
        std::remove(m_rawPath.GetFilePathStringA_UTF8().GetString());
    }
    return m_initialised;
}

HRESULT CWritableCompressedFileStream::Write(const void* data, unsigned int count, unsigned int* written)
{
    if (!m_raw)
        return E_INVALIDARG;
    const HRESULT hr = m_raw->Write(data, count, written);
    if (FAILED(hr)) {
        // Remembered for good: even if later writes succeed, CompressFile refuses data with a gap
        // in it.
        m_writeFailed = true;
        return E_INVALIDARG;
    }
    m_written = true;
    return hr;
}

// Commits the raw stream, reads its file back whole and compresses it into the target. The raw
// data is thus held in memory at once, and its length must fit an unsigned int.
bool CWritableCompressedFileStream::CompressFile()
{
    if (!m_raw)
        return false;
    // Committing puts the raw file under its name, which ReadWholeFile needs; it also flushes what
    // is still buffered.
    const HRESULT rawResult = m_raw->Commit(0);
    m_raw.Release();
    if (FAILED(rawResult) || m_writeFailed || !m_path.CanFileBeWrittenTo()) {
        m_target->Discard();
        return false;
    }
    unsigned char* raw = nullptr;
    unsigned int length = 0;
    // Without a successful write nothing is read, and an empty buffer (null, length 0) is
    // compressed.
    if (m_written && !ReadWholeFile(m_rawPath, raw, length)) {
        m_target->Discard();
        return false;
    }
    // Frees the block from ReadWholeFile with delete[] on return; a null pointer is fine too.
    std::unique_ptr<unsigned char[]> owner(raw);
    return CompressBufferIntoFile(raw, length, *m_target);
}

HRESULT CWritableCompressedFileStream::Commit(unsigned int /*flags*/)
{
    if (!m_initialised)
        return E_FAIL;
    // Finish runs its work only once, so a repeated Commit reports the first result, and one after
    // Revert reports failure.
    Finish();
    return m_result ? S_OK : E_FAIL;
}

HRESULT CWritableCompressedFileStream::Revert()
{
    Discard();
    return S_OK;
}

void CWritableCompressedFileStream::Finish()
{
    if (!m_initialised || m_finished)
        return;
    // Set before the work starts, so that neither a second Commit nor the destructor's Discard
    // acts on the target again.
    m_finished = true;
    m_result = CompressFile();
    // The raw file is removed whether or not compression succeeded.
    std::remove(m_rawPath.GetFilePathStringA_UTF8().GetString());
    m_raw.Release();
}

void CWritableCompressedFileStream::Discard()
{
    if (!m_initialised || m_finished)
        return;
    m_finished = true;
    m_result = false;
    if (m_raw) {
        // Reverting first makes the raw stream drop its own unfinished file; the name reserved for
        // it is removed at the end.
        m_raw->Revert();
        m_raw.Release();
    }
    m_target->Discard();
    std::remove(m_rawPath.GetFilePathStringA_UTF8().GetString());
}

// ---- factory ----

void CStreamFactory::CreateWritableBufferStream(IStreamOnBuffer** out)
{
    // The caller receives the new object's reference and must release it; a null out is ignored.
    if (out)
        *out = new CWriteableBufferStream;
}

CComPtr<IStream> CStreamFactory::CreateReadableStreamOnFile(const COrvanFilePath& path)
{
    return CreateReadableStreamOnFile(path, MakeLargeInteger(0));
}

CComPtr<IStream> CStreamFactory::CreateReadableStreamOnFile(const COrvanFilePath& path, _LARGE_INTEGER start)
{
    CComPtr<IStream> result;
    CReadableStreamOnFile* stream = new CReadableStreamOnFile(path, start.QuadPart);
    // Attach takes over the reference the object was created with, without adding one. A stream
    // that did not open is released here, which leaves the result empty.
    if (stream->IsOpened())
        result.Attach(stream);
    else
        stream->Release();
    return result;
}

CComPtr<IStream> CStreamFactory::CreateWritableFileStream(const COrvanFilePath& path)
{
    return CreateWritableFileStream(path, MakeLargeInteger(0));
}

CComPtr<IStream> CStreamFactory::CreateWritableFileStream(const COrvanFilePath& path, _LARGE_INTEGER start)
{
    CComPtr<IStream> result;
    // A non-null result means the atomic file is open; the target itself is not replaced until the
    // caller commits.
    CWritableFileStream* stream = new CWritableFileStream(path, start.QuadPart);
    if (stream->IsOpened())
        result.Attach(stream);
    else
        stream->Release();
    return result;
}

CComPtr<IStream> CStreamFactory::CreateWritableCompressedFileStream(const COrvanFilePath& path)
{
    return CreateWritableCompressedFileStream(path, MakeLargeInteger(0));
}

CComPtr<IStream> CStreamFactory::CreateWritableCompressedFileStream(
    const COrvanFilePath& path, _LARGE_INTEGER start)
{
    CComPtr<IStream> result;
    CWritableCompressedFileStream* stream = new CWritableCompressedFileStream;
    // Opening happens in InitializeStream, not in the constructor, so its return value decides
    // whether the caller gets the stream.
    if (stream->InitializeStream(path, start.QuadPart))
        result.Attach(stream);
    else
        stream->Release();
    return result;
}
