#pragma once

// A growable in-memory file that entries can be extracted into. The block is
// malloc'ed: whoever detaches it frees it with free().

#include <cstddef>

class CZipMemFile {
public:
    enum SeekFrom { begin = 0, current = 1, end = 2 };

    explicit CZipMemFile(size_t growBy = 1024);
    CZipMemFile(const CZipMemFile&) = delete;
    CZipMemFile& operator=(const CZipMemFile&) = delete;
    ~CZipMemFile();

    // Writes at the current position, growing the block in steps of growBy.
    void Write(const void* data, size_t size);
    // Reads up to size bytes from the current position; returns the count read.
    size_t Read(void* data, size_t size);
    // Moves the position; returns the new position, or -1 when it would be negative.
    long long Seek(long long offset, int from = begin);

    size_t GetLength() const { return m_length; }
    size_t GetPosition() const { return m_position; }
    void SetLength(size_t length);
    const unsigned char* GetData() const { return m_data; }

    // Hands the block to the caller (null when nothing was ever written) and
    // leaves the file empty.
    void* Detach();
    // Frees the block and empties the file.
    void Close();

private:
    void Reserve(size_t capacity);

    unsigned char* m_data = nullptr;
    size_t m_length = 0;
    size_t m_capacity = 0;
    size_t m_position = 0;
    size_t m_growBy;
};
