// Cutting a circle into equal slices or a rectangle into equal strips for
// fraction lessons, and the fraction label drawn on each part.

#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CInkNumberText.h"
#include "CMyAngle.h"
#include "COrvanGeometry.h"
#include "CXMLAnnotationHelper.h"
#include "CoAnnotationShape.h"
#include "GXFont.h"
#include "GXGraphicsContext.h"
#include "GXMatrix.h"
#include "GXSolidBrush.h"
#include "GXStringFormat.h"
#include "IORVANXMLWriter.h"

#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <limits>

namespace {

// The label of the parts: n, or the shape's own label times n. False when
// that leaves the range of a long (the product of huge labels).
bool ShapeDivisionPartLabel(const CAtlString& own, unsigned int n, long long& label)
{
    // A shape without a label counts as the whole, 1. A strip labelled 3 that is cut into 4 gives
    // parts labelled 12.
    long long base = 1;
    if (!own.IsEmpty())
        base = std::wcstoll(own.GetString(), nullptr, 10);
    // The range is checked in floating point, because multiplying a huge label as integers could
    // overflow before any check. The limit is 32 bits, the size of long on Windows, to which the
    // callers convert the label.
    const long double product = (long double)(base) * (long double)(n);
    if (product > (long double)(std::numeric_limits<int32_t>::max())
        || product < (long double)(std::numeric_limits<int32_t>::min()))
        return false;
    label = base * (long long)(n);
    return true;
}

} // namespace

bool CoAnnotationShape::IsShapeDivisionAllowed()
{
    // Only a circle can be cut into equal slices by angle, so width and height have to agree to
    // within 0.0001.
    if (m_nKind == KindEllipse)
        return std::fabs(m_rcBounds.Width - m_rcBounds.Height) < 0.0001f;
    if (m_nKind != KindPolygon || GetOutlineCount() != 1 || GetOutlinePointCount(0) != 4)
        return false;
    PointF p[4];
    for (int v = 0; v < 4; ++v)
        p[v] = GetUnrotatedPolygonPoint(0, v);
    for (int v = 0; v < 4; ++v) {
        // Measures the corner between its two neighbours; adding 3 instead of subtracting 1 keeps
        // the index from going negative, so corner 0 looks back to corner 3. Rounding lets 89.6
        // degrees pass and 89.4 fail.
        const CMyAngle angle(p[(v + 3) % 4], p[v], p[(v + 1) % 4]);
        if (std::round(angle.getInteriorAngle()) != 90)
            return false;
    }
    return true;
}

void CoAnnotationShape::DivideShape(unsigned int parts, CAtlArray<CComPtr<IAnnotation4Base>>& pieces)
{
    // Each part is a whole object made from text: millions would hang the
    // page and exhaust memory.
    if (parts == 0 || parts > MaxDivisionParts || !IsShapeDivisionAllowed())
        return;
    // Parts are appended to pieces; what the caller already had in it stays.
    if (m_nKind == KindPolygon)
        DivideRetangle(parts, pieces);
    else if (m_nKind == KindEllipse)
        DivideCircle(parts, pieces);
}

CComPtr<IORVANXMLWriter> CoAnnotationShape::StartDivisionPart()
{
    // Returns an empty pointer when no writer can be made, and the callers then stop dividing.
    IORVANXMLWriter* raw = nullptr;
    CComPtr<IORVANXMLWriter> writer;
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriterOnString(&raw)) || !raw)
        return writer;
    writer.Attach(raw);
    const int type = m_FillStyle.GetActiveBrushType();
    // These fills need a definition of their own, written before the caller starts the path
    // element that uses it.
    if (type == GXBrushConfigure::Texture || type == GXBrushConfigure::LinearGradient
        || type == GXBrushConfigure::Hatch)
        m_FillStyle.GenerateSVG(writer);
    return writer;
}

void CoAnnotationShape::FinishDivisionPart(IORVANXMLWriter* writer, const char* element, bool clearFlips,
    CAtlArray<CComPtr<IAnnotation4Base>>& pieces)
{
    // The caller must have started the element and written its geometry; this adds the shared
    // attributes, closes it and turns the text into a new object.
    if (m_bPicFill)
        writer->WriteLongAttribute("PicFill", 1);
    WriteFillAttributes(writer);
    // Written with the shape's identity; the part gets its own below, so
    // the shape keeps the id its connectors and files refer to.
    CAnnotationLinebased::AddAttributes(XSAVE_DEFAULT, writer);
    writer->endElement(element);
    const CAtlStringA text = writer->get_output();
    CComPtr<IAnnotation4Base> part;
    if (FAILED(CXMLAnnotationHelper::CreateAnnotationFromXMLText(
            text.GetString(), m_pTempFileManager, &part.p, false))
        || !part)
        return; // A part that cannot be made is skipped.
    part->GenerateGUID();
    // The part was written with the shape's rotation, which would turn it about its own centre. It
    // is set to zero here and applied again below about the centre of the whole shape, so the
    // parts still fit together.
    part->put_Rotation(0, nullptr);
    if (clearFlips) {
        part->PutProperty(CBoolProp(PROPERTYID(50), false));
        part->PutProperty(CBoolProp(PROPERTYID(51), false));
    }
    if (m_fRotation != 0)
        CAnnotationManipulator::RotateAnnotationAroundPoint(part, GetCenter(), m_fRotation, true);
    pieces.Add(part);
}

void CoAnnotationShape::DivideRetangle(unsigned int n, CAtlArray<CComPtr<IAnnotation4Base>>& pieces)
{
    if (m_nKind != KindPolygon)
        return;
    long long label = 0;
    // If the label doesn't fit, no part is made at all.
    if (!ShapeDivisionPartLabel(m_strDivisionLabel, n, label))
        return;
    PointF p0 = GetUnrotatedPolygonPoint(0, 0);
    PointF p1 = GetUnrotatedPolygonPoint(0, 1);
    const PointF p2 = GetUnrotatedPolygonPoint(0, 2);
    // The cuts run parallel to the side p0 to p1 and advance along p1 to p2. With p1 at (0, 10),
    // p2 at (40, 10) and 4 parts, the step is (10, 0). IsShapeDivisionAllowed has checked the
    // right angles that make one step valid for both sides.
    const PointF step((p2.X - p1.X) / float(n), (p2.Y - p1.Y) / float(n));
    PointF q1(p1.X + step.X, p1.Y + step.Y);
    PointF q0(p0.X + step.X, p0.Y + step.Y);
    for (unsigned int k = 0; k < n; ++k) {
        CComPtr<IORVANXMLWriter> writer = StartDivisionPart();
        if (!writer)
            return;
        writer->startElement("path");
        writer->WriteTextAttribute("fill-rule", "evenodd");
        CAtlStringA d;
        CInkNumberText::Format(d, "M%.2f %.2f L%.2f %.2f L%.2f %.2f L%.2f %.2f z", double(p0.X), double(p0.Y),
            double(p1.X), double(p1.Y), double(q1.X), double(q1.Y), double(q0.X), double(q0.Y));
        writer->WriteTextAttribute("d", d.GetString());
        writer->WriteLongAttribute("shapename", ShapeNamePolygon);
        writer->WriteLongAttribute("shapeDivisionLabel", long(label));
        FinishDivisionPart(writer, "path", false, pieces);
        // The far edge of this strip becomes the near edge of the next, so neighbours share the
        // same coordinates and leave no gap.
        p0 = q0;
        p1 = q1;
        q0 = PointF(q0.X + step.X, q0.Y + step.Y);
        q1 = PointF(q1.X + step.X, q1.Y + step.Y);
    }
}

void CoAnnotationShape::DivideCircle(unsigned int n, CAtlArray<CComPtr<IAnnotation4Base>>& pieces)
{
    if (m_nKind != KindEllipse)
        return;
    long long label = 0;
    // A circle is always a whole, so its own label is not used: 8 slices are each labelled 8.
    if (!ShapeDivisionPartLabel(CAtlString(), n, label))
        return;
    const RectF r = m_rcBounds;
    const float step = 360.0f / float(n);
    for (unsigned int k = 0; k < n; ++k) {
        CComPtr<IORVANXMLWriter> writer = StartDivisionPart();
        if (!writer)
            return;
        // The start angle is multiplied out for each slice, so rounding errors don't add up around
        // the circle. With 8 parts, slice 3 starts at 135 degrees and sweeps 45.
        const CPie slice(r, float(k) * step, step);
        writer->startElement("path");
        writer->WriteTextAttribute("d", MakePiePathDataOf(slice).GetString());
        // This is the rectangle of the full circle, not of the slice; the two angles below pick
        // the slice out of it.
        writer->WriteFloatAttribute("ellipsRectX", r.X);
        writer->WriteFloatAttribute("ellipsRectY", r.Y);
        writer->WriteFloatAttribute("ellipsRectWidth", r.Width);
        writer->WriteFloatAttribute("ellipsRectHeight", r.Height);
        writer->WriteFloatAttribute("startAngle", float(k) * step);
        writer->WriteFloatAttribute("sweepAngle", step);
        writer->WriteLongAttribute("shapename", ShapeNamePie);
        writer->WriteLongAttribute("shapeDivisionLabel", long(label));
        FinishDivisionPart(writer, "path", true, pieces);
    }
}

void CoAnnotationShape::ShowShapeDivisionLabel(const Context& context)
{
    if (!context || m_strDivisionLabel.IsEmpty())
        return;
    PointF anchor;
    float scale = 0;
    if (m_nKind == KindPolygon) {
        anchor = GetCenter();
        // The smaller ratio decides, so the text fits both ways: a box of 200 by 300 gives a scale
        // of 5. Below 20 wide or 30 high the scale falls under 0.5 and no label is drawn.
        scale = std::min(m_rcBounds.Width / 20, m_rcBounds.Height / 30) * 0.5f;
    } else if (m_nKind == KindPie && m_pPie) {
        const CPie& pie = *m_pPie;
        // Narrow slices have no room for text: 12 slices of 30 degrees are labelled, 13 are not.
        if (pie.m_fSweepAngle < 30)
            return;
        // Turning the start point by half the sweep gives the middle of the arc; the anchor then
        // lies a quarter of the way from there to the centre.
        PointF m = pie.m_ptStart;
        COrvanGeometry::RotatePointAroundPoint(m, pie.m_ptCenter, pie.m_fSweepAngle / 2);
        anchor = PointF(m.X + (pie.m_ptCenter.X - m.X) * 0.25f, m.Y + (pie.m_ptCenter.Y - m.Y) * 0.25f);
        scale = pie.m_EllipseRect.Height / 30 * 0.125f;
    } else {
        return;
    }
    // Written as a negated comparison so that NaN is rejected too; infinity needs the second test.
    if (!(scale >= 0.5f) || !std::isfinite(scale))
        return;
    GXFont font(CAtlString(L"Arial"), 14, GXFontStyleRegular, GXUnitWorld);
    GXSolidBrush red(Color(0xFFFF0000u));
    GXStringFormat format;
    format.SetAlignment(GXStringAlignmentCenter);
    format.SetLineAlignment(GXStringAlignmentNear);
    format.SetTrimming(GXStringTrimmingNone);
    context->SetTextRenderingHint(GXTextRenderingHintAntiAlias);
    boost::shared_ptr<GXMatrix> saved(new GXMatrix);
    // The transform is saved so that the last line can restore it; otherwise later drawing would
    // be turned and scaled with the label.
    context->GetTransform(saved);
    TransformGraphicsOnTextCenter(
        context, anchor, -m_fRotation, m_bFlippedHorizontally, m_bFlippedVertically, scale, scale);
    // The fraction is stacked around the anchor: the 1 starts 7 units above it, the bar at it and
    // the label 8 units below.
    context->DrawString(CAtlString(L"1"), -1, &font, PointF(anchor.X, anchor.Y - 7), &format, &red);
    context->DrawString(CAtlString(L"\u2015"), -1, &font, anchor, &format, &red);
    context->DrawString(m_strDivisionLabel, -1, &font, PointF(anchor.X, anchor.Y + 8), &format, &red);
    context->SetTransform(saved);
}
