/*
 * Computes the box that encloses the objects of an array, as integers or floats and with a choice
 * of which rectangle of each object counts. The methods ask the objects for their rectangles and
 * join them edge by edge. An empty array gives an empty rectangle at the origin. Entries must not
 * be null except in the variant that takes a bounds kind, which goes through GetAnnotationBounds.
 */
#include "CAnnotationArray.h"

#include "CRect.h"
#include "IAnnotation4Base.h"

#include <algorithm>

namespace {

void grow(CRect& bounds, const tagRECT& rect)
{
    bounds.left = std::min(bounds.left, rect.left);
    bounds.top = std::min(bounds.top, rect.top);
    bounds.right = std::max(bounds.right, rect.right);
    bounds.bottom = std::max(bounds.bottom, rect.bottom);
}

// Truncates toward zero; what no int can hold is held at the int range
// (not a number as 0) instead of being undefined.
int truncated(float value)
{
    // Not-a-number is the one value that differs from itself.
    if (!(value == value))
        return 0;
    // As a float, 2147483647 is rounded up to 2147483648, so the comparison has to include
    // equality.
    if (value >= 2147483647.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return int(value);
}

} // namespace

CRect CAnnotationArray::GetArrayBoundingRect(float scale) const
{
    if (IsEmpty())
        return CRect(0, 0, 0, 0);
    // Starts inside out, so that the first rectangle lying within plus or minus 10000 sets all
    // four edges.
    CRect bounds(10000, 10000, -10000, -10000);
    for (size_t i = 0; i < GetCount(); ++i)
        grow(bounds, GetAt(i)->get_RedrawRect(true, scale));
    return bounds;
}

CRect CAnnotationArray::GetArrayBoundingRect() const
{
    return GetArrayBoundingRect(1.0f);
}

CRect CAnnotationArray::GetTightArrayBoundingRect() const
{
    if (IsEmpty())
        return CRect(0, 0, 0, 0);
    // Starting from the first object's rectangle needs no limits, so the result holds at any
    // coordinates.
    CRect bounds(GetAt(0)->get_RedrawRect(false, 1.0f));
    for (size_t i = 1; i < GetCount(); ++i)
        grow(bounds, GetAt(i)->get_RedrawRect(false, 1.0f));
    return bounds;
}

CRect CAnnotationArray::GetArrayBoundingRect(AnnotationsBoundsEnum kind, float scale) const
{
    if (IsEmpty())
        return CRect(0, 0, 0, 0);
    CRect bounds = GetAnnotationBounds(GetAt(0), kind, scale);
    for (size_t i = 1; i < GetCount(); ++i)
        grow(bounds, GetAnnotationBounds(GetAt(i), kind, scale));
    return bounds;
}

RectF CAnnotationArray::GetTightArrayBoundingRectF() const
{
    if (IsEmpty())
        return RectF(0, 0, 0, 0);
    float left = 10000, top = 10000, right = -10000, bottom = -10000;
    for (size_t i = 0; i < GetCount(); ++i) {
        const RectF r = GetAt(i)->get_RedrawRectF(true);
        left = std::min(left, r.GetLeft());
        top = std::min(top, r.GetTop());
        right = std::max(right, r.GetRight());
        bottom = std::max(bottom, r.GetBottom());
    }
    return RectF(left, top, right - left, bottom - top);
}

CRect CAnnotationArray::GetAnnotationBounds(IAnnotation4Base* object, AnnotationsBoundsEnum kind, float scale)
{
    if (!object)
        return CRect(0, 0, 0, 0);
    switch (kind) {
    case AnnotationsBoundsRedrawExtended:
        return object->get_RedrawRect(true, scale);
    case AnnotationsBoundsRedraw:
        return object->get_RedrawRect(false, scale);
    case AnnotationsBoundsRawPosition: {
        float left = 0, top = 0, right = 0, bottom = 0;
        object->get_RawPosition(&left, &top, &right, &bottom);
        CRect rect(truncated(left), truncated(top), truncated(right), truncated(bottom));
        // A line or point still gets one unit of extent: 10.2 and 10.9 both truncate to 10, so
        // right becomes 11. At the top of the int range nothing is added, as that would overflow.
        if (rect.right == rect.left && rect.right < 2147483647)
            rect.right += 1;
        if (rect.bottom == rect.top && rect.bottom < 2147483647)
            rect.bottom += 1;
        return rect;
    }
    }
    return CRect(0, 0, 0, 0);
}
