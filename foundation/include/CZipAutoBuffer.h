#pragma once

// A byte buffer that frees itself: the stored form of entry names.

#include <cstddef>

class CZipAutoBuffer {
public:
    CZipAutoBuffer() = default;
    explicit CZipAutoBuffer(size_t size);
    CZipAutoBuffer(const char* bytes, size_t size);
    CZipAutoBuffer(const CZipAutoBuffer& other);
    CZipAutoBuffer& operator=(const CZipAutoBuffer& other);
    ~CZipAutoBuffer();

    // Replaces the content by size zero bytes; returns the block.
    char* Allocate(size_t size);
    void Release();

    bool IsAllocated() const { return m_buffer != nullptr; }
    size_t GetSize() const { return m_size; }
    char* GetBuffer() { return m_buffer; }
    const char* GetBuffer() const { return m_buffer; }
    operator char*() { return m_buffer; }
    operator const char*() const { return m_buffer; }

private:
    char* m_buffer = nullptr;
    size_t m_size = 0;
};
