// The ink strokes' element attributes (the width as drawn and the points)
// and Ink Serialized Format input.

#include "CAnnotationInkbased.h"
#include "CInkNumberText.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"
#include "IORVANXMLWriter.h"
#include "InkPolylineSave.h"
#include "InkStrokeSupport.h"
#include "InkXMLDescriptions.h"

#include <algorithm>
#include <cmath>
#include <tinyxml.h>

namespace {

// Points the next stroke read on this thread takes instead of reading its
// "points": set only while CopyStroke reads its copy.
thread_local const CAtlArray<PointF>* t_handedPoints = nullptr;

class HandedPoints {
public:
    explicit HandedPoints(const CAtlArray<PointF>& points)
        : m_before(t_handedPoints)
    {
        t_handedPoints = &points;
    }
    ~HandedPoints() { t_handedPoints = m_before; }
    HandedPoints(const HandedPoints&) = delete;
    HandedPoints& operator=(const HandedPoints&) = delete;
    bool Taken() const { return t_handedPoints == nullptr; }

private:
    const CAtlArray<PointF>* m_before;
};

// What reading a finite coordinate written with six decimals gives: at
// least 16 from zero the decimals' error stays below half a float's spacing
// and the float itself comes back (held at the page range); nearer, the
// millionths rounded half to even as the text rounds them (exact in a
// double: 24 bits of the float times 20 of a million).
float FiniteAsRead(float value)
{
    const float size = std::fabs(value);
    if (size >= 16.0f) {
        const double most = double(CXMLAnnotationHelper::MaxCoordinate);
        return size <= CXMLAnnotationHelper::MaxCoordinate ? value
                                                           : float(std::clamp(double(value), -most, most));
    }
    const double scaled = double(value) * 1e6;
    double whole = std::floor(scaled);
    const double rest = scaled - whole;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0))
        whole += 1;
    // "-0.000000" reads as minus zero.
    if (whole == 0)
        return std::copysign(0.0f, value);
    return float(whole / 1e6);
}

// The points of stroke as reading its written "points" gives them.
void PointsAsRead(CAnnotationInkbased& stroke, CAtlArray<PointF>& points)
{
    const int count = stroke.GetNumberOfPoints();
    points.SetCount(size_t(count));
    bool finite = true;
    for (int i = 0; i < count && finite; ++i) {
        const PointF p = stroke.GetPoint(i);
        finite = std::isfinite(p.X) && std::isfinite(p.Y);
        points[size_t(i)] = PointF(FiniteAsRead(p.X), FiniteAsRead(p.Y));
    }
    if (finite)
        return;
    // An infinity or not a number: through the text itself.
    TiXmlElement element("polyline");
    element.SetAttribute("points", InkPolylineSave::PointsText(stroke).GetString());
    points.RemoveAll();
    CXMLAnnotationHelper::GetPointsAttributeFromNode(&element, points);
}

} // namespace

CComPtr<IAnnotation4Base> CAnnotationInkbased::CopyStroke(
    IAnnotation4Base* source, ITempFileManager* workingSet)
{
    CAnnotationInkbased* stroke = dynamic_cast<CAnnotationInkbased*>(source);
    if (!stroke)
        return {};
    // Everything but the points goes the way of a written and read copy;
    // the points, nearly all of the text, are handed over as read.
    CAtlArray<PointF> points;
    PointsAsRead(*stroke, points);
    CAtlStringA text;
    {
        InkPolylineSave::PointsLeftOut leftOut;
        if (FAILED(CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(source, text, XSAVE_DEFAULT)))
            return {};
    }
    IAnnotation4Base* made = nullptr;
    HRESULT read = E_FAIL;
    bool taken = false;
    {
        HandedPoints handed(points);
        read = CXMLAnnotationHelper::CreateAnnotationFromXMLText(text.GetString(), workingSet, &made, false);
        taken = handed.Taken();
    }
    CComPtr<IAnnotation4Base> copy;
    copy.Attach(made);
    // Read as something that did not take the points: not a copy.
    if (FAILED(read) || !copy || !taken)
        return {};
    return copy;
}

HRESULT CAnnotationInkbased::AddAttributes(XSAVE flavour, IORVANXMLWriter* writer)
{
    if (!writer)
        return E_INVALIDARG;
    // The factor of the width as drawn, so that it reads back to that width.
    const float drawnWidth = GetAdjustedPenWidth();
    const float multiplier = m_nLineWidth > 0 ? float(double(drawnWidth) / double(m_nLineWidth))
                                              : GetMinRatio() * m_fThicknessFactor;
    if (multiplier == 1.0f || !std::isfinite(multiplier))
        return CAnnotationLinebased::AddAttributes(flavour, writer);
    // Other readers take "stroke-width" as drawn; this one gets the line
    // width and the factor back from the first two.
    CAtlStringA original;
    CInkNumberText::Format(original, "%lld", static_cast<long long>(m_nLineWidth));
    writer->WriteTextAttribute("OrigWidth", original.GetString());
    // Two decimals as usual; all the digits when two would change the width
    // (a factor of 0.001 would read back as none at all).
    CAtlStringA factor;
    CInkNumberText::Format(factor, "%.2f", double(multiplier));
    if (CInkNumberText::ToFloat(factor.GetString()) != multiplier)
        CInkNumberText::Format(factor, "%.9g", double(multiplier));
    writer->WriteTextAttribute("thicknessMultiplier", factor.GetString());
    int64_t drawn = InkStrokeSupport::WholeInt64(std::round(double(GetAdjustedPenWidth())));
    if (drawn < 1)
        drawn = 1;
    return CAnnotationLinebased::AddAttributes(flavour, writer, drawn);
}

HRESULT CAnnotationInkbased::LoadFromXML(TiXmlElement* element)
{
    if (!element)
        return E_INVALIDARG;
    // Taken first, so that nothing read on the way takes them instead.
    const CAtlArray<PointF>* handed = t_handedPoints;
    t_handedPoints = nullptr;
    // Without "stroke-width" the points still load.
    CAnnotationLinebased::LoadFromXML(element);

    CAtlArray<PointF> read;
    // Read in the C locale; pairs that are not numbers are left out.
    if (!handed)
        CXMLAnnotationHelper::GetPointsAttributeFromNode(element, read);
    const CAtlArray<PointF>& points = handed ? *handed : read;

    float original = 0;
    if (SUCCEEDED(CXMLElementReader::GetFloatAttributeFromNode(
            element, "OrigWidth", &original, XMLDescriptionOriginalWidth))
        && std::isfinite(original) && original > 0) {
        // A line width below 1 would be saved as 0 and then lost.
        const double lineWidth = std::clamp<double>(std::trunc(double(original)), 1, MaxDrawnWidth);
        float multiplier = 0;
        if (SUCCEEDED(CXMLElementReader::GetFloatAttributeFromNode(
                element, "thicknessMultiplier", &multiplier, XMLDescriptionPenWidthMultiplier)))
            m_fThicknessFactor = multiplier;
        else
            m_fThicknessFactor = float(double(m_nLineWidth) / lineWidth);
        m_nLineWidth = int64_t(lineWidth);
    }
    // A factor of 0, below or not a number would draw nothing or nonsense.
    if (!(m_fThicknessFactor > 0) || !std::isfinite(m_fThicknessFactor))
        m_fThicknessFactor = 1.0f;
    if (double(m_nLineWidth) > double(MaxDrawnWidth))
        m_nLineWidth = int64_t(MaxDrawnWidth);
    // Held so that the width as drawn stays in its range and is saved as it
    // was read.
    if (m_nLineWidth > 0) {
        const double lineWidth = double(m_nLineWidth);
        m_fThicknessFactor = float(std::clamp<double>(
            m_fThicknessFactor, double(MinDrawnWidth) / lineWidth, double(MaxDrawnWidth) / lineWidth));
    }

    RebuildFromPoints(points);
    TakeBackPadding(element);
    return S_OK;
}

void CAnnotationInkbased::TakeBackPadding(TiXmlElement* element)
{
    // Along an axis where the points have no extent the box is padded to
    // one unit, and a resize scales that padding. The centre written is the
    // one of the box the stroke turns about: the padding comes back from
    // it, or the reopened stroke would turn about another point.
    PointF centre;
    if (m_Points.IsEmpty() || !CXMLAnnotationHelper::GetRotationCentreFromNode(element, centre))
        return;
    float minX = m_Points[0].x, maxX = minX, minY = m_Points[0].y, maxY = minY;
    for (size_t i = 1; i < m_Points.GetCount(); ++i) {
        minX = std::min(minX, m_Points[i].x);
        maxX = std::max(maxX, m_Points[i].x);
        minY = std::min(minY, m_Points[i].y);
        maxY = std::max(maxY, m_Points[i].y);
    }
    const auto refit = [](float start, float& extent, float pointsExtent, float middle) {
        // Within what the written digits carry, the padding is as read.
        if (!(pointsExtent < 1) || std::fabs(double(middle) - (double(start) + extent / 2.0)) <= 0.006)
            return false;
        const float padded = float(2.0 * (double(middle) - double(start)));
        if (!(padded > 0) || !(padded >= pointsExtent) || !std::isfinite(start + padded))
            return false;
        extent = padded;
        return true;
    };
    RectF space = m_rcPointSpace;
    const bool wide = refit(space.X, space.Width, maxX - minX, centre.X);
    const bool high = refit(space.Y, space.Height, maxY - minY, centre.Y);
    if (!wide && !high)
        return;
    m_rcPointSpace = space;
    SyncBoundsToPointSpace();
}

HRESULT CAnnotationInkbased::LoadFromISF(
    long* coordinates, int count, long colour, float width, long transparency)
{
    if (count <= 0)
        return E_FAIL;
    if (!coordinates)
        return E_INVALIDARG;
    CAtlArray<PointF> points;
    for (int i = 0; i < count; ++i)
        points.Add(PointF(float(coordinates[2 * i]), float(coordinates[2 * i + 1])));
    RebuildFromPoints(points);
    return CAnnotationLinebased::LoadFromISF(coordinates, count, colour, width, transparency);
}
