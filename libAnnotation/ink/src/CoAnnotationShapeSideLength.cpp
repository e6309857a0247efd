// Editing a side length by its label: the label's text as a text object to
// edit, and the number typed there turned into the side-length scale.

#include "CFontInfo.h"
#include "CMathUtilities.h"
#include "CShapeTextHooks.h"
#include "CSideLengthProperty.h"
#include "CoAnnotationShape.h"

#include <cmath>
#include <cstring>

namespace {

// The record's 64-bit value holds the page point's two floats.
PointF ShapeSideLengthPointOf(const CSideLengthProperty& record)
{
    // The bytes are copied rather than read through a float pointer, which the aliasing rules
    // forbid. The first float in memory is X.
    float xy[2];
    static_assert(sizeof(xy) == sizeof(record.m_Point), "a point is two floats");
    std::memcpy(xy, &record.m_Point, sizeof(xy));
    return PointF(xy[0], xy[1]);
}

} // namespace

// The scale is the typed number over the page length: 50 typed on a side 200 long gives 0.25.
// Zero, negative and NaN inputs fail, as does a quotient at or above the limit, and the caller's
// scale is then left alone.
bool CoAnnotationShape::SideLengthScaleFor(double number, float pageLength, float& scale)
{
    if (!(number > 0) || !(pageLength > 0))
        return false;
    const double quotient = number / double(pageLength);
    if (!(quotient < 42949.671875))
        return false;
    scale = float(quotient);
    return true;
}

HRESULT CoAnnotationShape::GetSideLengthProperty(CAnnProp* property)
{
    CSideLengthProperty* record = dynamic_cast<CSideLengthProperty*>(property);
    if (!record)
        return E_INVALIDARG;
    const SideLengthHighLight label = GetSideLengthSideData(ShapeSideLengthPointOf(*record));
    const CShapeTextHooks::MakeTextFunction makeText = CShapeTextHooks::GetMakeText();
    // With no label under the point, or no text maker installed, the base class answers instead.
    if (label.m_Text.IsEmpty() || !makeText)
        return CAnnotationLinebased::GetProperty(property);
    CFontInfo font;
    font.m_Face = CAtlString(LabelFont);
    font.m_Size = 10;
    // Valid for the face and the size only.
    font.m_Mask = 0xA8000000u;
    CAtlString text = label.m_Text;
    record->m_pText = makeText(text, &font, m_pTempFileManager, 800, 400, true);
    return record->m_pText ? S_OK : CAnnotationLinebased::GetProperty(property);
}

// Changes the scale and not the points, so the other sides follow in proportion: after an edit
// that gives 0.25, a side 120 long shows 30. A missing text, an unreadable number or a point off
// the labels changes nothing and still returns S_OK.
HRESULT CoAnnotationShape::PutSideLengthProperty(const CAnnProp& property)
{
    const CSideLengthProperty* record = dynamic_cast<const CSideLengthProperty*>(&property);
    if (!record)
        return E_INVALIDARG;
    const CShapeTextHooks::PlainTextFunction plainText = CShapeTextHooks::GetPlainText();
    if (!plainText || !record->m_pText)
        return S_OK;
    double number = 0;
    if (!CMathUtilities::StringToNumberBasedOnLocale(plainText(record->m_pText), number))
        return S_OK;
    const SideLengthHighLight side = GetSideLengthSideData(ShapeSideLengthPointOf(*record));
    if (side.m_Text.IsEmpty())
        return S_OK;
    float scale = 0;
    if (SideLengthScaleFor(number, side.m_fLength, scale))
        m_fSideLengthScale = scale;
    return S_OK;
}
