#pragma once

// The memory stream: appends every write to one growing buffer, which at
// least doubles when it must grow.

#include "CStreamBase.h"
#include "IStreamOnBuffer.h"

class CWriteableBufferStream : public CStreamBase<IStreamOnBuffer> {
public:
    CWriteableBufferStream() = default;

    // Always succeeds for a buffer below 4 GiB; E_OUTOFMEMORY past that.
    HRESULT Write(const void* data, unsigned int count, unsigned int* written) override;

    unsigned int GetSize() override { return m_size; }
    unsigned int GetCapacity() const { return m_capacity; }
    boost::shared_ptr<unsigned char> DetachBufferPointer() override;
    CAtlStringA DetachBufferAsString() override;

private:
    ~CWriteableBufferStream() override;

    unsigned char* m_buffer = nullptr; // owned; handed to a shared owner on detach
    unsigned int m_capacity = 0;
    unsigned int m_size = 0;
};
