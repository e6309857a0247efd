/*
 * Maps hatch styles to Qt brush patterns and offers a shorter catalogue of styles that stand for
 * the rest. A brush gets its pattern from qtPattern when it is built. The static methods work on
 * kCatalogue instead: GetCompatibleStyleIndex folds a style into a table position, and
 * GetCompatibleStyle and GetStyle turn a position back into a style. The switch in qtPattern, the
 * table and the index switch must be changed together.
 */
#include "GXHatchBrush.h"

#include "GXQtConversions.h"

#include <QBrush>
#include <iterator>

namespace {

// The catalogue, index by index.
constexpr eGXHatchStyle kCatalogue[] = {
    GXHatchStyleHorizontal,
    GXHatchStyleVertical,
    GXHatchStyleForwardDiagonal,
    GXHatchStyleBackwardDiagonal,
    GXHatchStyleCross,
    GXHatchStyle05Percent,
    GXHatchStyle20Percent,
    GXHatchStyle30Percent,
    GXHatchStyle50Percent,
    GXHatchStyle70Percent,
    GXHatchStyle80Percent,
    GXHatchStyle90Percent,
    GXHatchStyleLightDownwardDiagonal,
    GXHatchStyleSolid,
};

// Qt numbers its dense patterns from the fullest, Dense1, to the sparsest, Dense7, so the numbers
// fall as the percentages rise. Neighbouring percentages share a pattern, in the same pairs as in
// GetCompatibleStyleIndex.
Qt::BrushStyle qtPattern(eGXHatchStyle style)
{
    switch (style) {
    case GXHatchStyleHorizontal:
        return Qt::HorPattern;
    case GXHatchStyleVertical:
        return Qt::VerPattern;
    case GXHatchStyleForwardDiagonal:
        return Qt::FDiagPattern;
    case GXHatchStyleBackwardDiagonal:
        return Qt::BDiagPattern;
    case GXHatchStyleCross:
        return Qt::CrossPattern;
    case GXHatchStyle05Percent:
    case GXHatchStyle10Percent:
        return Qt::Dense7Pattern;
    case GXHatchStyle20Percent:
    case GXHatchStyle25Percent:
        return Qt::Dense6Pattern;
    case GXHatchStyle30Percent:
    case GXHatchStyle40Percent:
        return Qt::Dense5Pattern;
    case GXHatchStyle50Percent:
    case GXHatchStyle60Percent:
        return Qt::Dense4Pattern;
    case GXHatchStyle70Percent:
    case GXHatchStyle75Percent:
        return Qt::Dense3Pattern;
    case GXHatchStyle80Percent:
        return Qt::Dense2Pattern;
    case GXHatchStyle90Percent:
        return Qt::Dense1Pattern;
    case GXHatchStyleSolid:
        return Qt::SolidPattern;
    default:
        // The range test relies on GXHatchStyleSolid having a higher value than the patterned
        // styles. Values outside it give NoBrush, which paints nothing.
        return style >= GXHatchStyleDiagonalCross && style < GXHatchStyleSolid ? Qt::DiagCrossPattern
                                                                               : Qt::NoBrush;
    }
}

} // namespace

GXHatchBrush::GXHatchBrush(eGXHatchStyle style, const Color& foreColor, const Color&)
    : GXBrush(QBrush(ConvertColorToQColor(foreColor), qtPattern(style)))
{
}

GXHatchBrush::GXHatchBrush(const QBrush& brush)
    : GXBrush(brush)
{
}

HRESULT GXHatchBrush::SetColor(const Color&)
{
    return E_FAIL;
}

// S_FALSE passes a SUCCEEDED test, so callers go on although the pattern has not moved.
HRESULT GXHatchBrush::TranslateTransform(float, float)
{
    return S_FALSE;
}

eGXBrushType GXHatchBrush::GetBrushType() const
{
    return GXBrushTypeHatchFill;
}

int GXHatchBrush::GetSupportPatterns()
{
    return static_cast<int>(std::size(kCatalogue));
}

// Gives the catalogue style that stands for the one asked: 25 percent has index 6, which holds 20
// percent. A style without an index becomes solid.
eGXHatchStyle GXHatchBrush::GetCompatibleStyle(eGXHatchStyle style)
{
    const int index = GetCompatibleStyleIndex(style);
    return index < 0 ? GXHatchStyleSolid : kCatalogue[index];
}

int GXHatchBrush::GetCompatibleStyleIndex(eGXHatchStyle style)
{
    switch (style) {
    case GXHatchStyleHorizontal:
    case GXHatchStyleVertical:
    case GXHatchStyleForwardDiagonal:
    case GXHatchStyleBackwardDiagonal:
    case GXHatchStyleCross:
        // The enum value itself serves as the index, so these five styles must keep the values 0
        // to 4, in table order.
        return style;
    case GXHatchStyle05Percent:
    case GXHatchStyle10Percent:
        // From here on the numbers are positions in kCatalogue; inserting an entry before them
        // shifts them all.
        return 5;
    case GXHatchStyle20Percent:
    case GXHatchStyle25Percent:
        return 6;
    case GXHatchStyle30Percent:
    case GXHatchStyle40Percent:
        return 7;
    case GXHatchStyle50Percent:
    case GXHatchStyle60Percent:
        return 8;
    case GXHatchStyle70Percent:
    case GXHatchStyle75Percent:
        return 9;
    case GXHatchStyle80Percent:
        return 10;
    case GXHatchStyle90Percent:
        return 11;
    case GXHatchStyleSolid:
        return 13;
    default:
        // The diagonal cross and the further patterned styles share the
        // last patterned entry.
        return style >= GXHatchStyleDiagonalCross && style < GXHatchStyleSolid ? 12 : -1;
    }
}

eGXHatchStyle GXHatchBrush::GetStyle(int index)
{
    // Valid indices run from 0 to 13; -1 or 14 gives the solid style instead of reading outside
    // the table.
    return index >= 0 && index < GetSupportPatterns() ? kCatalogue[index] : GXHatchStyleSolid;
}
