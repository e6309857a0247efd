/*
 * Owns an optional heap record of a range's first position and length; it is null after default
 * construction, and copies are deep.
 */
#include "GXCharacterRange.h"

GXCharacterRange::GXCharacterRange() = default;

GXCharacterRange::GXCharacterRange(int first, int length)
    : m_range(new GXCharacterRangeData { first, length })
{
}

GXCharacterRange::GXCharacterRange(const GXCharacterRange& other)
    : m_range(other.m_range ? new GXCharacterRangeData(*other.m_range) : nullptr)
{
}

GXCharacterRange& GXCharacterRange::operator=(const GXCharacterRange& other)
{
    if (this == &other)
        return *this;
    // An existing record is overwritten in place, so pointers from GetRawCR survive unless the
    // source is empty.
    if (!other.m_range) {
        delete m_range;
        m_range = nullptr;
    } else if (m_range) {
        *m_range = *other.m_range;
    } else {
        m_range = new GXCharacterRangeData(*other.m_range);
    }
    return *this;
}

GXCharacterRange::~GXCharacterRange()
{
    delete m_range;
}

GXCharacterRangeData* GXCharacterRange::GetRawCR() const
{
    return m_range;
}
