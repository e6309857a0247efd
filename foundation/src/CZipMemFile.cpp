/*
 * Keeps a file's contents in one growing heap block, with a read and write position as in a file
 * on disk. Write() and SetLength() get room through Reserve(); Detach() gives the block away, and
 * Close() frees it.
 */
#include "CZipMemFile.h"

#include <cstdlib>
#include <cstring>
#include <new>

CZipMemFile::CZipMemFile(size_t growBy)
    : m_growBy(growBy ? growBy : 1024)
{
}

CZipMemFile::~CZipMemFile()
{
    Close();
}

void CZipMemFile::Reserve(size_t capacity)
{
    if (capacity <= m_capacity)
        return;
    // Grow in whole steps, but at least double, so that large entries do not
    // cost a reallocation per kilobyte.
    size_t steps = (capacity + m_growBy - 1) / m_growBy;
    size_t newCapacity = steps * m_growBy;
    // With steps of 1024 and a capacity of 4096, a request for 4097 gives 5120, which is raised to
    // 8192.
    if (newCapacity < m_capacity * 2)
        newCapacity = (m_capacity * 2 + m_growBy - 1) / m_growBy * m_growBy;
    void* block = realloc(m_data, newCapacity);
    if (!block)
        throw std::bad_alloc();
    m_data = static_cast<unsigned char*>(block);
    m_capacity = newCapacity;
}

void CZipMemFile::Write(const void* data, size_t size)
{
    if (size == 0)
        return;
    Reserve(m_position + size);
    // Seek() may go past the end; the gap is zeroed so that no uninitialised bytes become content.
    if (m_position > m_length)
        memset(m_data + m_length, 0, m_position - m_length);
    memcpy(m_data + m_position, data, size);
    m_position += size;
    if (m_position > m_length)
        m_length = m_position;
}

size_t CZipMemFile::Read(void* data, size_t size)
{
    if (m_position >= m_length)
        return 0;
    size_t count = m_length - m_position < size ? m_length - m_position : size;
    memcpy(data, m_data + m_position, count);
    m_position += count;
    return count;
}

long long CZipMemFile::Seek(long long offset, int from)
{
    long long base = from == current ? (long long)m_position : from == end ? (long long)m_length : 0;
    if (base + offset < 0)
        return -1;
    m_position = size_t(base + offset);
    return (long long)m_position;
}

void CZipMemFile::SetLength(size_t length)
{
    Reserve(length);
    if (length > m_length)
        memset(m_data + m_length, 0, length - m_length);
    m_length = length;
    if (m_position > m_length)
        m_position = m_length;
}

// The caller takes over the block and must free() it. The object is empty afterwards and can be
// used again.
void* CZipMemFile::Detach()
{
    void* block = m_data;
    m_data = nullptr;
    m_length = m_capacity = m_position = 0;
    return block;
}

void CZipMemFile::Close()
{
    free(Detach());
}
