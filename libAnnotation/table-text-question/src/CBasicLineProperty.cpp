/*
 * Keeps the look of an outline, its thickness, dashes, cap and colour, and maps it to SVG stroke
 * attributes. The custom cap objects are derived from the cap value, not copied: the copy
 * constructor, assignment and SetLineCap go through CheckLineCap, which makes new ones, so a copy
 * does not share them with its source.
 */
#include "CBasicLineProperty.h"

#include "CAtlString.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"
#include "GXCustomLineCap.h"
#include "IORVANXMLWriter.h"

#include <algorithm>
#include <climits>

namespace {

// The dash pattern is written as three times the thickness in an int: a
// thickness beyond this would overflow it.
constexpr long kBasicLinePropertyMaxThickness = INT_MAX / 3;

} // namespace

CBasicLineProperty::CBasicLineProperty(const CBasicLineProperty& other)
    : m_LineThickness(other.m_LineThickness)
    , m_DashStyle(other.m_DashStyle)
    , m_LineCap(other.m_LineCap)
    , m_Color(other.m_Color)
{
    CheckLineCap();
}

CBasicLineProperty& CBasicLineProperty::operator=(const CBasicLineProperty& other)
{
    if (this == &other)
        return *this;
    m_LineThickness = other.m_LineThickness;
    m_DashStyle = other.m_DashStyle;
    m_LineCap = other.m_LineCap;
    m_Color = other.m_Color;
    CheckLineCap();
    return *this;
}

void CBasicLineProperty::SetLineCap(eGXLineCap cap)
{
    m_LineCap = cap;
    CheckLineCap();
}

void CBasicLineProperty::CheckLineCap()
{
    // Most lines have no custom cap: an empty pointer then, rather than a
    // counter block owning null made for every copy of the record.
    GXCustomLineCap* start = CreateLineCap(m_LineCap);
    if (!start) {
        m_CustomStartCap.reset();
        m_CustomEndCap.reset();
        return;
    }
    // Start and end each get an object of their own; giving one raw pointer to both owners would
    // delete it twice.
    m_CustomStartCap.reset(start);
    m_CustomEndCap.reset(CreateLineCap(m_LineCap));
}

void CBasicLineProperty::SavePropertyToXML(IORVANXMLWriter* writer) const
{
    if (!writer)
        return;
    writer->WriteColorAttribute("stroke", m_Color);
    writer->WriteLongAttribute("stroke-width", long(m_LineThickness));
    writer->WriteTextAttribute("stroke-linecap", m_DashStyle != GXDashStyleSolid ? "round" : "butt");
    // No attribute stands for no cap: LoadFromXML falls back to GXLineCapNoAnchor when it reads no
    // marker.
    if (m_LineCap != GXLineCapNoAnchor) {
        CAtlStringA markerId;
        CXMLAnnotationHelper::WriteMarkerAttribute(writer, "marker-start", m_LineCap, markerId);
    }
    // The limit is INT_MAX / 3 = 715827882; three times that is 2147483646, which still fits an
    // int. A solid line writes no dash attribute.
    if (m_DashStyle != GXDashStyleSolid)
        CXMLAnnotationHelper::WriteDashStyleAttribute(writer, "stroke-dasharray", m_DashStyle,
            int(std::clamp<int64_t>(
                m_LineThickness, -kBasicLinePropertyMaxThickness, kBasicLinePropertyMaxThickness)));
}

void CBasicLineProperty::LoadFromXML(TiXmlElement* element)
{
    if (!element)
        return;
    long thickness = 0;
    // The same bounds as in saving, so a thickness taken from a file can be tripled for the dash
    // pattern without overflow. Thickness and colour keep their values when the attribute cannot
    // be read.
    if (SUCCEEDED(CXMLAnnotationHelper::GetLongAttributeInRange(element, "stroke-width", &thickness,
            -kBasicLinePropertyMaxThickness, kBasicLinePropertyMaxThickness, L"outline thickness")))
        m_LineThickness = thickness;
    unsigned int colour = 0;
    if (SUCCEEDED(
            CXMLElementReader::GetColorAttributeFromNode(element, "stroke", &colour, L"outline colour")))
        m_Color = colour;
    eGXLineCap cap = GXLineCapNoAnchor;
    if (SUCCEEDED(CXMLAnnotationHelper::GetLineCapFromNode(element, "marker-start", &cap, L"outline cap")))
        SetLineCap(cap);
    else
        m_LineCap = GXLineCapNoAnchor;
    eGXDashStyle dash = GXDashStyleSolid;
    if (SUCCEEDED(CXMLAnnotationHelper::GetDashStyleAttributeFromElement(
            element, "stroke-dasharray", &dash, L"outline dashes")))
        m_DashStyle = dash;
}

bool CBasicLineProperty::operator==(const CBasicLineProperty& other) const
{
    // The cap objects are left out: each record has its own, so comparing pointers would make
    // equal records differ.
    return m_LineThickness == other.m_LineThickness && m_DashStyle == other.m_DashStyle
        && m_LineCap == other.m_LineCap && m_Color == other.m_Color;
}
