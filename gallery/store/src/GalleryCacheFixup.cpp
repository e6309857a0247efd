/*
 * Claims the text blocks of a cache in ascending file order. String and PackedBlock test the
 * offset against m_cursor and move it only on success, so callers must ask in the order of the
 * file.
 */
#include "GalleryCacheFixup.h"

#include "CGallery.h"
#include "GalleryContentRevision.h"

// m_cursor starts from m_image, which must therefore stay declared before it.
GalleryCacheFixup::GalleryCacheFixup(unsigned char* base, unsigned long length)
    : m_image(base, length)
    , m_base(base)
    , m_cursor(m_image.ObjectAreaOffset())
{
    // Records are rewritten in place.
    GalleryContentRevision::Advance();
}

bool GalleryCacheFixup::String(const wchar_t* stored, wchar_t** out)
{
    *out = const_cast<wchar_t*>(CGallery::EmptyString);
    const uint64_t offset = reinterpret_cast<uintptr_t>(stored);
    if (offset == 0)
        return true;
    uint64_t end = 0;
    if (offset < m_cursor || !m_image.IsString(offset, &end))
        return false;
    m_cursor = end;
    *out = reinterpret_cast<wchar_t*>(m_base + offset);
    return true;
}

bool GalleryCacheFixup::PackedBlock(const wchar_t* stored, wchar_t** out)
{
    *out = const_cast<wchar_t*>(CGallery::EmptyString);
    const uint64_t offset = reinterpret_cast<uintptr_t>(stored);
    if (offset == 0)
        return true;
    if (offset < m_cursor)
        return false;
    uint64_t at = offset;
    for (;;) {
        if (!m_image.IsInside(at, 4))
            return false;
        if (m_image.ReadUInt32(at) == 0)
            break;
        uint64_t value = 0;
        if (!m_image.IsString(at, &value) || !m_image.IsString(value, &at))
            return false;
    }
    // The loop leaves at on the closing zero unit, so an empty list at 200 claims 200 to 204.
    m_cursor = at + 4;
    *out = reinterpret_cast<wchar_t*>(m_base + offset);
    return true;
}
