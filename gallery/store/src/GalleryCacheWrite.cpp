/*
 * Appends record images to the stream and links earlier fields to its end, with a process-wide
 * countdown that can make record writes fail.
 */
#include "GalleryCacheWrite.h"

#include <atomic>

namespace GalleryCacheWrite {

namespace {

std::atomic<long> g_recordsUntilFailure { -1 };

} // namespace

HRESULT Record::Write(CGallerySerializationStream* stream, unsigned long* position) const
{
    if (!stream)
        return E_INVALIDARG;
    long left = g_recordsUntilFailure.load(std::memory_order_relaxed);
    // Starting from 2, two writes pass and leave 0; later ones fail too, because 0 is not counted
    // down further.
    if (left >= 0) {
        if (left == 0)
            return E_FAIL;
        g_recordsUntilFailure.store(left - 1, std::memory_order_relaxed);
    }
    *position = stream->GetPosition();
    return stream->Write(m_bytes, m_size);
}

HRESULT Link(CGallerySerializationStream* stream, unsigned long position, unsigned long field)
{
    return stream->Serialize(position, field, stream->GetPosition());
}

void FailAfterRecordsForTesting(long records)
{
    g_recordsUntilFailure.store(records, std::memory_order_relaxed);
}

} // namespace GalleryCacheWrite
