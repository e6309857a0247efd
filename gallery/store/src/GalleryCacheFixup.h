#pragma once

// Turns the offsets of a binary manifest cache, read whole into one memory
// block, back into pointers where the records lie. The block comes from disk
// and may be damaged or hostile, so every reference goes through the checks
// of GalleryCacheImage and more: blocks are claimed in the order the writer
// wrote them (depth first), each wholly inside and starting at or past the
// end of the block claimed before it, so no record is used twice, overlaps
// another or is reached through a cycle; the back references (a folder's or
// item's parent, a folder's organization) must name exactly the node that
// encloses them.

#include "GalleryCacheImage.h"
#include "WinTypes.h"

#include <cstdint>
#include <cstring>

class CGalleryActivity;
class CGalleryOrganization;

class GalleryCacheFixup {
public:
    // base points at the whole file (header included), length its size.
    GalleryCacheFixup(unsigned char* base, unsigned long length);

    const GalleryCacheImage& Image() const { return m_image; }
    uint64_t OffsetOf(const void* p) const { return static_cast<const unsigned char*>(p) - m_base; }

    // The record at offset as the next block: null when it does not lie
    // wholly inside, at a multiple of 4, past every block claimed so far.
    template <class T> T* Claim(uint64_t offset, uint64_t size = sizeof(T))
    {
        return static_cast<T*>(ClaimBytes(offset, size));
    }
    // A pointer field still holding its file offset, claimed as above. Zero
    // gives null and true only when allowNull is set.
    template <class T> bool Forward(T* stored, T** out, bool allowNull, uint64_t size = sizeof(T))
    {
        *out = nullptr;
        const uint64_t offset = reinterpret_cast<uintptr_t>(stored);
        if (offset == 0)
            return allowNull;
        *out = Claim<T>(offset, size);
        return *out != nullptr;
    }
    // A string field: zero gives EmptyString; otherwise a zero-ended string
    // claimed whole.
    bool String(const wchar_t* stored, wchar_t** out);
    // The text block of a keyed or language collection: zero gives
    // EmptyString; otherwise key and value strings in pairs up to a zero
    // unit in place of a key, claimed whole.
    bool PackedBlock(const wchar_t* stored, wchar_t** out);
    // A back reference: the stored offset must be exactly that of expected
    // (zero for null).
    bool Back(const void* stored, const void* expected) const
    {
        const uint64_t offset = reinterpret_cast<uintptr_t>(stored);
        return expected ? offset == OffsetOf(expected) : offset == 0;
    }

    // A one-byte flag as stored: only 0 and 1 may be read as a bool.
    static bool IsFlag(const void* p)
    {
        unsigned char byte = 0;
        std::memcpy(&byte, p, 1);
        return byte <= 1;
    }

    // The enclosing organization and folder while the tree is walked.
    CGalleryOrganization* organization = nullptr;
    CGalleryActivity* folder = nullptr;
    unsigned depth = 0;

private:
    void* ClaimBytes(uint64_t offset, uint64_t size)
    {
        if (offset < m_cursor || !m_image.IsInside(offset, size))
            return nullptr;
        m_cursor = offset + size;
        return m_base + offset;
    }

    GalleryCacheImage m_image;
    unsigned char* m_base;
    uint64_t m_cursor;
};
