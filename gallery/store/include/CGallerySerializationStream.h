#pragma once

// The stream a binary cache is written and read through. Writing is one
// forward pass: every block is padded with zeros to a multiple of 4, numbers
// are 8 bytes little-endian, and fields that must hold the offset of a later
// record are patched in place (Serialize). A written file is put in place
// only by Close(), atomically; Discard() or a failed write keeps the old
// file byte for byte and leaves no temporary file. Positions are 32-bit, so
// a cache stays below 4 GiB.
//
// A file being written is built in memory and reaches the disk in Close:
// a cache takes hundreds of thousands of patches, and every seek of a file
// stream would flush it.

#include "CComPtr.h"
#include "IStream.h"
#include "WinTypes.h"

#include <vector>

class COrvanFilePath;

class CGallerySerializationStream {
public:
    // E_INVALIDARG when out is null or already holds a stream.
    static HRESULT CreateInstance(CGallerySerializationStream** out);
    // Closes (a written file is committed), frees and nulls; nothing for
    // null or an object inside managed memory.
    static void DeleteInstance(CGallerySerializationStream** p);

    // Closes any open file first. For writing: creates the file's folder
    // (E_FAIL when it cannot) and starts a new file. For reading: S_FALSE,
    // and still closed, when the file does not exist.
    HRESULT Open(const COrvanFilePath& path, bool forWriting);
    // Puts a written file in place and answers whether every byte of it got
    // there (S_OK), else E_FAIL with the old file kept.
    HRESULT Close();
    // Drops a file being written: the old file stays as it was.
    HRESULT Discard();

    // 0 when the stream cannot tell.
    unsigned long GetPosition();
    unsigned long GetLength();
    HRESULT Seek(unsigned long position);

    // The bytes, then zeros up to a multiple of 4. S_OK at once for length
    // 0; E_INVALIDARG for null data.
    HRESULT Write(const void* data, unsigned long length);
    // 8 bytes, little-endian.
    HRESULT Write(unsigned long value);

    // Patch: writes value into the 8-byte field at object + field and
    // returns to where the stream was.
    HRESULT Serialize(unsigned long object, unsigned long field, unsigned long value);
    // Append and link: writes the current end into the field, then the data
    // at that end.
    HRESULT Serialize(unsigned long object, unsigned long field, const void* data, unsigned long length);
    // The same for a string as UTF-32 code units with a zero unit.
    HRESULT Serialize(unsigned long object, unsigned long field, const wchar_t* text);

    // E_INVALIDARG for a null count; *read holds what came. With exact set,
    // fewer bytes than asked give E_FAIL.
    HRESULT Read(void* buffer, unsigned long length, unsigned long* read, bool exact);

    CGallerySerializationStream(const CGallerySerializationStream&) = delete;
    CGallerySerializationStream& operator=(const CGallerySerializationStream&) = delete;

private:
    CGallerySerializationStream() = default;
    ~CGallerySerializationStream();
    HRESULT WriteBytes(const void* data, unsigned long length);

    CComPtr<IStream> m_stream;
    bool m_writing = false;
    std::vector<unsigned char> m_buffer; // the file being written
    size_t m_position = 0; // in m_buffer
};
