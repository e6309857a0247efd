/*
 * Owns a heap block of characters and keeps its length beside it. Constructors and assignment get
 * memory through Allocate and copy the bytes in, so two objects do not share a block.
 */
#include "CZipAutoBuffer.h"

#include <cstring>

CZipAutoBuffer::CZipAutoBuffer(size_t size)
{
    Allocate(size);
}

CZipAutoBuffer::CZipAutoBuffer(const char* bytes, size_t size)
{
    Allocate(size);
    if (size)
        memcpy(m_buffer, bytes, size);
}

CZipAutoBuffer::CZipAutoBuffer(const CZipAutoBuffer& other)
{
    if (other.m_buffer) {
        Allocate(other.m_size);
        memcpy(m_buffer, other.m_buffer, m_size);
    }
}

CZipAutoBuffer& CZipAutoBuffer::operator=(const CZipAutoBuffer& other)
{
    if (this != &other) {
        // Without the self-check above, this would free the source before it is copied.
        Release();
        if (other.m_buffer) {
            Allocate(other.m_size);
            memcpy(m_buffer, other.m_buffer, m_size);
        }
    }
    return *this;
}

CZipAutoBuffer::~CZipAutoBuffer()
{
    Release();
}

char* CZipAutoBuffer::Allocate(size_t size)
{
    // Constructors come through here too, so m_buffer must already be null or an owned block.
    Release();
    // One spare zero byte so that the content can be read as a C string.
    m_buffer = new char[size + 1]();
    m_size = size;
    return m_buffer;
}

void CZipAutoBuffer::Release()
{
    delete[] m_buffer;
    m_buffer = nullptr;
    m_size = 0;
}
