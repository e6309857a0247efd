/*
 * Collects text settings in a QTextOption, which GetRawSF hands out, and keeps beside it the
 * flags, trimming and character ranges that a QTextOption cannot return. Near and far are stored
 * as left or right according to the text direction at that moment, so the direction has to be set
 * before the alignment. SetFormatFlags and SetTrimming can both change the wrap mode, and the
 * later call wins.
 */
#include "GXStringFormat.h"

#include "GXCharacterRange.h"

#include <QList>
#include <QTextOption>

GXStringFormat::GXStringFormat(eGXSFType)
    : m_option(new QTextOption)
{
    // A QTextOption starts with AlignLeft. The alignment setters add to the flags already there,
    // and GetAlignment looks for left first, so a leftover left flag would hide a right or centred
    // one.
    m_option->setAlignment(Qt::Alignment());
}

GXStringFormat::GXStringFormat(eGXStringFormatFlags flags)
    : m_option(new QTextOption)
{
    SetFormatFlags(flags);
}

GXStringFormat::~GXStringFormat() = default;

// The option stays owned here, and changes made through the pointer show in the getters that read
// it.
QTextOption* GXStringFormat::GetRawSF() const
{
    return m_option.get();
}

HRESULT GXStringFormat::SetLineAlignment(eGXStringAlignment alignment)
{
    Qt::Alignment flag;
    switch (alignment) {
    case GXStringAlignmentCenter:
        flag = Qt::AlignVCenter;
        break;
    case GXStringAlignmentFar:
        flag = Qt::AlignBottom;
        break;
    default:
        flag = Qt::AlignTop;
        break;
    }
    // Horizontal and vertical flags share one value, so storing the new flag alone would drop the
    // horizontal alignment.
    m_option->setAlignment(m_option->alignment() | flag);
    return S_OK;
}

eGXStringAlignment GXStringFormat::GetLineAlignment() const
{
    const Qt::Alignment alignment = m_option->alignment();
    // Top outranks centre, and centre outranks bottom, when several flags are set.
    if (alignment & Qt::AlignTop)
        return GXStringAlignmentNear;
    if (alignment & Qt::AlignVCenter)
        return GXStringAlignmentCenter;
    // Without a vertical flag Qt draws from the top, and callers that set
    // nothing expect the text to hang from its point.
    if (alignment & Qt::AlignBottom)
        return GXStringAlignmentFar;
    return GXStringAlignmentNear;
}

HRESULT GXStringFormat::SetAlignment(eGXStringAlignment alignment)
{
    // In right-to-left text a line starts at the right, so near means right and far means left.
    const bool rtl = m_option->textDirection() == Qt::RightToLeft;
    Qt::Alignment flag;
    switch (alignment) {
    case GXStringAlignmentNear:
        flag = rtl ? Qt::AlignRight : Qt::AlignLeft;
        break;
    case GXStringAlignmentCenter:
        flag = Qt::AlignHCenter;
        break;
    case GXStringAlignmentFar:
        flag = rtl ? Qt::AlignLeft : Qt::AlignRight;
        break;
    default:
        // An unknown value goes left whatever the direction.
        flag = Qt::AlignLeft;
        break;
    }
    m_option->setAlignment(m_option->alignment() | flag);
    return S_OK;
}

eGXStringAlignment GXStringFormat::GetAlignment() const
{
    const bool rtl = m_option->textDirection() == Qt::RightToLeft;
    const Qt::Alignment alignment = m_option->alignment();
    // Undoes the swap made by SetAlignment: near in right-to-left text is stored as AlignRight and
    // read back as near.
    if (alignment & Qt::AlignLeft)
        return rtl ? GXStringAlignmentFar : GXStringAlignmentNear;
    // Centre is the answer whenever neither side flag is set.
    if (!(alignment & Qt::AlignRight))
        return GXStringAlignmentCenter;
    return rtl ? GXStringAlignmentNear : GXStringAlignmentFar;
}

HRESULT GXStringFormat::SetTabStops(float firstTabOffset, int count, const float* tabStops)
{
    if (!tabStops || count < 0)
        return E_INVALIDARG;
    // The offset goes in front of the stops in a single list, which GetTabStops splits again:
    // offset 5 with stops 20 and 40 is kept as 5, 20, 40.
    QList<qreal> positions;
    positions.reserve(count + 1);
    positions.append(firstTabOffset);
    for (int i = 0; i < count; ++i)
        positions.append(tabStops[i]);
    m_option->setTabArray(positions);
    return S_OK;
}

HRESULT GXStringFormat::GetTabStops(float* firstTabOffset, int* count, float** tabStops) const
{
    if (!firstTabOffset || !count)
        return E_INVALIDARG;
    const QList<qreal> positions = m_option->tabArray();
    // Must return before first(), which needs a list with at least one entry.
    if (positions.isEmpty()) {
        *firstTabOffset = 0;
        *count = 0;
        return S_OK;
    }
    *firstTabOffset = static_cast<float>(positions.first());
    *count = positions.size() - 1;
    // The array is optional, so a caller can ask for the count first and then come back with
    // enough room. It holds one pointer for each stop, null entries are passed over, and the
    // incoming count is not read as a limit.
    if (tabStops) {
        for (int i = 1; i < positions.size(); ++i) {
            if (tabStops[i - 1])
                *tabStops[i - 1] = static_cast<float>(positions.at(i));
        }
    }
    return S_OK;
}

eGXStringFormatFlags GXStringFormat::GetFormatFlags() const
{
    return m_flags;
}

HRESULT GXStringFormat::SetFormatFlags(eGXStringFormatFlags flags)
{
    m_flags = flags;
    // The whole value is compared, so a flag acts on the option when it stands by itself. Other
    // values are only kept for GetFormatFlags.
    switch (static_cast<int>(flags)) {
    case GXStringFormatFlagsDirectionRightToLeft:
        m_option->setTextDirection(Qt::RightToLeft);
        break;
    case GXStringFormatFlagsNoWrap:
        m_option->setWrapMode(QTextOption::NoWrap);
        break;
    case GXStringFormatFlagsLineLimit:
        m_option->setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        break;
    default:
        break;
    }
    return S_OK;
}

HRESULT GXStringFormat::SetTrimming(eGXStringTrimming trimming)
{
    m_trimming = trimming;
    // Trimming reaches Qt only as a wrap mode. The ellipsis kinds share theirs with the plain
    // ones, so the difference survives in m_trimming alone.
    switch (static_cast<int>(trimming)) {
    case GXStringTrimmingNone:
        m_option->setWrapMode(QTextOption::NoWrap);
        break;
    case GXStringTrimmingCharacter:
    case GXStringTrimmingEllipsisCharacter:
        m_option->setWrapMode(QTextOption::WrapAnywhere);
        break;
    case GXStringTrimmingWord:
    case GXStringTrimmingEllipsisWord:
    case GXStringTrimmingEllipsisPath:
        m_option->setWrapMode(QTextOption::WordWrap);
        break;
    default:
        break;
    }
    return S_OK;
}

eGXStringTrimming GXStringFormat::GetTrimming() const
{
    return m_trimming;
}

HRESULT GXStringFormat::SetMeasurableCharacterRanges(int count, const GXCharacterRange* ranges)
{
    if (count < 0 || (count > 0 && !ranges))
        return E_INVALIDARG;
    // Replaces the earlier ranges. A count of zero with a null pointer is allowed and empties the
    // list.
    m_ranges.assign(ranges, ranges + count);
    return S_OK;
}

int GXStringFormat::GetMeasurableCharacterRangeCount() const
{
    return static_cast<int>(m_ranges.size());
}
