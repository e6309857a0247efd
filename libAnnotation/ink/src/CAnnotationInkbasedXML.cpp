// The ink strokes' element attributes (the width as drawn and the points)
// and Ink Serialized Format input.

#include "CAnnotationInkbased.h"
#include "CInkNumberText.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"
#include "IORVANXMLWriter.h"
#include "InkStrokeSupport.h"
#include "InkXMLDescriptions.h"

#include <algorithm>
#include <cmath>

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
    // Without "stroke-width" the points still load.
    CAnnotationLinebased::LoadFromXML(element);

    CAtlArray<PointF> points;
    // Read in the C locale; pairs that are not numbers are left out.
    CXMLAnnotationHelper::GetPointsAttributeFromNode(element, points);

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
