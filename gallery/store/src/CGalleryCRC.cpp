/*
 * Keeps a running CRC that each added block extends, so data fed in parts gives the same value as
 * data fed whole. A stream is read in pieces from its current position to its end through the same
 * block method, then set back to where it stood.
 */
#include "CGalleryCRC.h"

#include "CGallery.h"
#include "CGallerySerializationStream.h"

#include <new>
#include <zlib.h>

namespace {

constexpr unsigned long kStreamPiece = 4096;

} // namespace

HRESULT CGalleryCRC::CreateInstance(CGalleryCRC** out)
{
    // A pointer already in use is refused, since overwriting it would lose the object it holds.
    if (!out || *out)
        return E_INVALIDARG;
    *out = new (std::nothrow) CGalleryCRC;
    if (!*out)
        return E_OUTOFMEMORY;
    (*out)->Initialize();
    return S_OK;
}

void CGalleryCRC::DeleteInstance(CGalleryCRC** p)
{
    if (!p || !*p)
        return;
    (*p)->Finalize();
    if (!CGallery::IsManagedMemory(*p))
        delete *p;
    *p = nullptr;
}

void CGalleryCRC::Initialize()
{
    m_crc = static_cast<uint32_t>(crc32_z(0, Z_NULL, 0));
}

void CGalleryCRC::Add(const unsigned char* data, unsigned long length)
{
    if (!data || length == 0)
        return;
    m_crc = static_cast<uint32_t>(crc32_z(m_crc, data, length));
}

HRESULT CGalleryCRC::Add(CGallerySerializationStream* stream)
{
    if (!stream)
        return E_INVALIDARG;
    const unsigned long start = stream->GetPosition();
    unsigned char piece[kStreamPiece];
    HRESULT readResult = S_OK;
    for (;;) {
        unsigned long got = 0;
        readResult = stream->Read(piece, sizeof piece, &got, false);
        if (FAILED(readResult) || got == 0)
            break;
        Add(piece, got);
    }
    const HRESULT seekResult = stream->Seek(start);
    // A read error outranks a seek error; pieces read before it stay in the CRC.
    return FAILED(readResult) ? readResult : seekResult;
}
