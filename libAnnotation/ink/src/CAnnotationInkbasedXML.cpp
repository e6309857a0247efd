// The ink strokes' element attributes (the width as drawn and the points)
// and Ink Serialized Format input.

#include "CAnnotationInkbased.h"
#include "CInkNumberText.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"
#include "IORVANXMLWriter.h"
#include "InkStrokeSupport.h"
#include "InkXMLDescriptions.h"

#include <cmath>

HRESULT CAnnotationInkbased::AddAttributes(XSAVE flavour, IORVANXMLWriter* writer)
{
    if (!writer)
        return E_INVALIDARG;
    const float multiplier = GetMinRatio() * m_fThicknessFactor;
    if (multiplier == 1.0f)
        return CAnnotationLinebased::AddAttributes(flavour, writer);
    // Other readers take "stroke-width" as drawn; this one gets the line
    // width and the factor back from the first two.
    CAtlStringA original;
    CInkNumberText::Format(original, "%lld", static_cast<long long>(m_nLineWidth));
    writer->WriteTextAttribute("OrigWidth", original.GetString());
    writer->WriteFloatAttribute("thicknessMultiplier", multiplier);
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
        float multiplier = 0;
        if (SUCCEEDED(CXMLElementReader::GetFloatAttributeFromNode(
                element, "thicknessMultiplier", &multiplier, XMLDescriptionPenWidthMultiplier)))
            m_fThicknessFactor = multiplier;
        else
            m_fThicknessFactor = float(double(m_nLineWidth) / double(original));
        m_nLineWidth = InkStrokeSupport::WholeInt64(original);
    }
    // A factor of 0, below or not a number would draw nothing or nonsense.
    if (!(m_fThicknessFactor > 0) || !std::isfinite(m_fThicknessFactor))
        m_fThicknessFactor = 1.0f;

    RebuildFromPoints(points);
    return S_OK;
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
