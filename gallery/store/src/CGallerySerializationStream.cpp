/*
 * Reads and writes cache files made of padded blocks and fields that hold file offsets. While
 * writing, everything goes to a buffer in memory, so earlier fields can be filled in later; Close
 * sends the buffer to the stream and commits it, and Discard throws it away. While reading, calls
 * go straight to the stream. Open comes first, since without a stream reads, writes and seeks
 * fail. The Serialize methods build on Write, Seek and GetPosition to link a record to its data.
 */
#include "CGallerySerializationStream.h"

#include "CDirectoryManipulator.h"
#include "CGallery.h"
#include "COrvanFilePath.h"
#include "CStreamFactory.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <new>

static_assert(sizeof(wchar_t) == 4, "cache strings are UTF-32 code units");

namespace {

// The stream interface counts in unsigned int: larger blocks go in pieces.
constexpr unsigned long kPiece = 1ul << 30;

} // namespace

HRESULT CGallerySerializationStream::CreateInstance(CGallerySerializationStream** out)
{
    if (!out || *out)
        return E_INVALIDARG;
    *out = new (std::nothrow) CGallerySerializationStream;
    return *out ? S_OK : E_OUTOFMEMORY;
}

// An object in managed memory is left alone, neither closed nor deleted. For others the result of
// Close is lost here, so a caller that must know whether the file was saved calls Close itself.
void CGallerySerializationStream::DeleteInstance(CGallerySerializationStream** p)
{
    if (!p || !*p || CGallery::IsManagedMemory(*p))
        return;
    (*p)->Close();
    delete *p;
    *p = nullptr;
}

// Does not call Close, so output still in the buffer is dropped.
CGallerySerializationStream::~CGallerySerializationStream() = default;

// A missing file opened for reading gives S_FALSE, which SUCCEEDED accepts, so callers have to
// compare with S_OK before they read.
HRESULT CGallerySerializationStream::Open(const COrvanFilePath& path, bool forWriting)
{
    // Ends any earlier use first, which for a writer means writing out and committing its file.
    Close();
    if (forWriting) {
        if (!CDirectoryManipulator::CreateDirectory(path.GetDirectoryPath()))
            return E_FAIL;
        m_stream = CStreamFactory::CreateWritableFileStream(path);
        m_buffer.clear();
        m_position = 0;
    } else {
        if (!path.FileExists())
            return S_FALSE;
        m_stream = CStreamFactory::CreateReadableStreamOnFile(path);
    }
    if (!m_stream)
        return E_FAIL;
    m_writing = forWriting;
    return S_OK;
}

HRESULT CGallerySerializationStream::Close()
{
    if (!m_stream)
        return S_OK;
    HRESULT hr = S_OK;
    if (m_writing) {
        const unsigned char* bytes = m_buffer.data();
        size_t left = m_buffer.size();
        // A buffer of 2.5 GiB goes out as two pieces of 1 GiB and one of 0.5 GiB; an empty one
        // skips the loop and commits an empty file.
        while (SUCCEEDED(hr) && left > 0) {
            const unsigned int piece = static_cast<unsigned int>(std::min<size_t>(left, kPiece));
            unsigned int written = 0;
            hr = m_stream->Write(bytes, piece, &written);
            // A stream may take fewer bytes and still report success; that counts as a failure
            // here, so a cut-off file is not committed.
            if (SUCCEEDED(hr) && written != piece)
                hr = E_FAIL;
            bytes += piece;
            left -= piece;
        }
        // Only a complete file is committed; anything less keeps the old one.
        if (SUCCEEDED(hr))
            hr = m_stream->Commit(0);
        else
            m_stream->Revert();
        if (FAILED(hr))
            hr = E_FAIL;
    }
    m_stream.Release();
    m_writing = false;
    // Swapping with an empty vector gives the memory back, where clear() could keep it.
    std::vector<unsigned char>().swap(m_buffer);
    m_position = 0;
    return hr;
}

HRESULT CGallerySerializationStream::Discard()
{
    if (m_stream && m_writing)
        m_stream->Revert();
    m_stream.Release();
    m_writing = false;
    std::vector<unsigned char>().swap(m_buffer);
    m_position = 0;
    return S_OK;
}

unsigned long CGallerySerializationStream::GetPosition()
{
    // Nothing reaches the stream before Close, so a writer's position is its own counter and only
    // a reader asks the stream. A result of 0 can also mean no stream or a failed seek.
    if (m_stream && m_writing)
        return static_cast<uint32_t>(m_position);
    _ULARGE_INTEGER position = MakeULargeInteger(0);
    if (!m_stream || FAILED(m_stream->Seek(MakeLargeInteger(0), STREAM_SEEK_CUR, &position)))
        return 0;
    return static_cast<uint32_t>(position.QuadPart);
}

unsigned long CGallerySerializationStream::GetLength()
{
    if (!m_stream)
        return 0;
    if (m_writing)
        return static_cast<uint32_t>(m_buffer.size());
    // Asking the stream for its length moves it to the end, so the position is kept and restored.
    const unsigned long position = GetPosition();
    _ULARGE_INTEGER end = MakeULargeInteger(0);
    if (FAILED(m_stream->Seek(MakeLargeInteger(0), STREAM_SEEK_END, &end)))
        end.QuadPart = 0;
    Seek(position);
    return static_cast<uint32_t>(end.QuadPart);
}

HRESULT CGallerySerializationStream::Seek(unsigned long position)
{
    if (!m_stream)
        return E_FAIL;
    if (m_writing) {
        // Not checked against the buffer: a later write past its end fills the gap with zeros, and
        // a read there finds nothing.
        m_position = position;
        return S_OK;
    }
    const HRESULT hr
        = m_stream->Seek(MakeLargeInteger(static_cast<LONGLONG>(position)), STREAM_SEEK_SET, nullptr);
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CGallerySerializationStream::WriteBytes(const void* data, unsigned long length)
{
    if (!m_stream)
        return E_FAIL;
    if (m_writing) {
        // Positions are 32-bit: a file must stay below 4 GiB.
        if (length > UINT32_MAX - m_position)
            return E_FAIL;
        // The buffer grows only when the write passes its end: with 100 bytes held, 8 bytes at 96
        // make it 104, while 8 bytes at 16 overwrite and leave it at 100.
        const size_t end = m_position + length;
        try {
            if (end > m_buffer.size())
                m_buffer.resize(end);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        std::memcpy(m_buffer.data() + m_position, data, length);
        m_position = end;
        return S_OK;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    while (length > 0) {
        const unsigned long piece = std::min(length, kPiece);
        unsigned int written = 0;
        const HRESULT hr = m_stream->Write(bytes, static_cast<unsigned int>(piece), &written);
        if (FAILED(hr))
            return hr;
        bytes += piece;
        length -= piece;
    }
    return S_OK;
}

HRESULT CGallerySerializationStream::Write(const void* data, unsigned long length)
{
    if (length == 0)
        return S_OK;
    if (!data)
        return E_INVALIDARG;
    if (const HRESULT hr = WriteBytes(data, length); FAILED(hr))
        return hr;
    static const unsigned char zeros[4] = { 0, 0, 0, 0 };
    // Fills the block up to a multiple of four: 5 bytes get (4 - 1) % 4 = 3 zeros, 8 bytes get 4 %
    // 4 = 0. Positions that start on a multiple of four thus stay on one. Read does not skip these
    // zeros.
    const unsigned long padding = (4 - length % 4) % 4;
    if (padding == 0)
        return S_OK;
    return WriteBytes(zeros, padding);
}

// Stored as eight bytes, lowest first, whatever the machine's byte order: 258 becomes 2, 1 and six
// zeros.
HRESULT CGallerySerializationStream::Write(unsigned long value)
{
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(static_cast<uint64_t>(value) >> (8 * i));
    return Write(bytes, sizeof bytes);
}

// Fills in a field at a known place and returns to where the stream stood. With object 64 and
// field 16 the value lands in bytes 80 to 87. After a failure the position is not restored.
HRESULT CGallerySerializationStream::Serialize(unsigned long object, unsigned long field, unsigned long value)
{
    const unsigned long position = GetPosition();
    HRESULT hr = Seek(object + field);
    if (SUCCEEDED(hr))
        hr = Write(value);
    if (SUCCEEDED(hr))
        hr = Seek(position);
    return hr;
}

// The field receives the offset at which the data is then written. At position 200, 5 bytes for
// object 64 and field 16 put 200 into bytes 80 to 87 and the data at 200, and the padding ends at
// 208. The position must already lie behind the field, or the data would overwrite it.
HRESULT CGallerySerializationStream::Serialize(
    unsigned long object, unsigned long field, const void* data, unsigned long length)
{
    const unsigned long position = GetPosition();
    HRESULT hr = Serialize(object, field, position);
    if (SUCCEEDED(hr))
        hr = Write(data, length);
    return hr;
}

// The terminating zero is stored too, so "ab" takes (2 + 1) * 4 = 12 bytes. Null is written as an
// empty string of 4 bytes, so the field still leads to a string.
HRESULT CGallerySerializationStream::Serialize(unsigned long object, unsigned long field, const wchar_t* text)
{
    static const wchar_t empty = 0;
    if (!text)
        text = &empty;
    return Serialize(object, field, text, (std::wcslen(text) + 1) * sizeof(wchar_t));
}

// The count in *read is valid even when exact turns a short read into E_FAIL; without exact,
// reaching the end is no error.
HRESULT CGallerySerializationStream::Read(void* buffer, unsigned long length, unsigned long* read, bool exact)
{
    if (!read)
        return E_INVALIDARG;
    *read = 0;
    if (length == 0)
        return S_OK;
    if (!buffer)
        return E_INVALIDARG;
    if (!m_stream)
        return E_FAIL;
    // A writer reads back from its own buffer, and the next write continues after the bytes read.
    if (m_writing) {
        const size_t available = m_position < m_buffer.size() ? m_buffer.size() - m_position : 0;
        *read = static_cast<unsigned long>(std::min<size_t>(length, available));
        if (*read > 0)
            std::memcpy(buffer, m_buffer.data() + m_position, *read);
        m_position += *read;
        return exact && *read < length ? E_FAIL : S_OK;
    }
    unsigned char* bytes = static_cast<unsigned char*>(buffer);
    while (*read < length) {
        const unsigned long piece = std::min(length - *read, kPiece);
        unsigned int got = 0;
        const HRESULT hr = m_stream->Read(bytes + *read, static_cast<unsigned int>(piece), &got);
        if (FAILED(hr))
            return hr;
        *read += std::min<unsigned long>(got, piece);
        // Fewer bytes than asked for are taken as the end of the data.
        if (got < piece)
            break;
    }
    return exact && *read < length ? E_FAIL : S_OK;
}
