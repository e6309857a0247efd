#include "CFontSizeList.h"

#include "TruncateSaturated.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

const int m_OriginalFontSizes[] = { 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72 };

// Truncation toward zero that stays defined for any zoom: beyond the int
// range the value saturates, and NaN gives 0.
int TruncateToInt(double value)
{
    return TruncateSaturated<int>(value);
}

int FindIn(const CAtlArray<int>& sizes, int size)
{
    for (size_t i = 0; i < sizes.GetCount(); ++i) {
        if (sizes[i] == size)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

CFontSizeList::CFontSizeList(float scale)
    : m_Scale(scale)
{
    for (int standard : m_OriginalFontSizes) {
        int shown = TruncateToInt(double(standard) * double(m_Scale) + 0.5);
        if (shown == 0)
            shown = 1;
        // Displayed sizes never decrease, so comparing with the last entry
        // keeps each displayed size once.
        if (!m_ScaledSizes.IsEmpty() && m_ScaledSizes[m_ScaledSizes.GetCount() - 1] == shown)
            continue;
        m_ScaledSizes.Add(shown);
        m_StandardSizes.Add(standard);
    }
}

int CFontSizeList::GetCount() const
{
    return static_cast<int>(m_StandardSizes.GetCount());
}

int CFontSizeList::GetOriginalFontSize(int index) const
{
    return m_StandardSizes[static_cast<size_t>(index)];
}

int CFontSizeList::GetScaledFontSize(int index) const
{
    return m_ScaledSizes[static_cast<size_t>(index)];
}

int CFontSizeList::FindScaledIndex(int size) const
{
    return FindIn(m_ScaledSizes, size);
}

int CFontSizeList::FindUnscaledIndex(int size) const
{
    return FindIn(m_StandardSizes, size);
}

int CFontSizeList::UnScaleFontSize(int displayedSize) const
{
    const int index = FindScaledIndex(displayedSize);
    return index < 0 ? -1 : GetOriginalFontSize(index);
}

bool CFontSizeList::ManuallyAddFontSize(int size)
{
    if (size <= 0 || FindScaledIndex(size) >= 0)
        return false;
    m_ScaledSizes.Add(size);
    m_StandardSizes.Add(size);
    return true;
}

float adjustFontHeight(float size)
{
    // A size from a file may be "nan" or "inf"; converting it to an int is
    // undefined, and no standard size is near it anyway.
    if (!std::isfinite(size))
        return size;
    // Every standard size is 1000 or more away from sizes this large, and
    // beyond them the int conversions below would overflow.
    if (std::fabs(size) >= 1.0e9f)
        return size;

    static const CFontSizeList standard(1.0f);
    const int rounded = static_cast<int>(size + 0.5f);
    if (standard.FindUnscaledIndex(rounded) >= 0)
        return float(rounded);

    const int truncated = static_cast<int>(size);
    int nearest = -1;
    int nearestDistance = INT_MAX;
    for (int i = 0; i < standard.GetCount(); ++i) {
        const int candidate = standard.GetOriginalFontSize(i);
        const int distance = std::abs(candidate - truncated);
        // Strictly nearer only: on a tie the smaller size, met first, stays.
        if (distance < nearestDistance) {
            nearest = candidate;
            nearestDistance = distance;
        }
    }
    if (nearestDistance >= 1000)
        return size;
    return float(nearest);
}
