#include "CHotspot.h"

#include "CAtlStringA.h"
#include "CCLocaleScope.h"
#include "CMathUtilities.h"
#include "IORVANXMLWriter.h"

#include <cmath>
#include <tinyxml.h>

CHotspot::CHotspot(const float* xyz)
    : m_fX(xyz[0])
    , m_fY(xyz[1])
    , m_fZ(xyz[2])
{
}

CHotspot::CHotspot(float x, float y, float z)
    : m_fX(x)
    , m_fY(y)
    , m_fZ(z)
{
}

bool CHotspot::IsEqual(float x, float y, float z) const
{
    return m_fX == x && m_fY == y && m_fZ == z;
}

bool CHotspot::IsEqual(const float* xyz) const
{
    return xyz && IsEqual(xyz[0], xyz[1], xyz[2]);
}

long CHotspot::SaveToXML(IORVANXMLWriter* writer) const
{
    if (!writer)
        return 1;
    writer->startElement("hotspot");
    // CAtlStringA from wide text pointers encodes UTF-8.
    if (!m_strComment.IsEmpty())
        writer->WriteTextAttribute("comment", CAtlStringA(m_strComment.GetString()).GetString());
    if (!m_strSoundLink.IsEmpty())
        writer->WriteTextAttribute("soundlink", CAtlStringA(m_strSoundLink.GetString()).GetString());
    if (!m_strLink.IsEmpty())
        writer->WriteTextAttribute("link", CAtlStringA(m_strLink.GetString()).GetString());
    CAtlStringA coordinates;
    {
        // Data, not display: always '.' as the decimal mark.
        CCLocaleScope cLocale;
        coordinates.Format("%f,%f,%f", double(m_fX), double(m_fY), double(m_fZ));
    }
    writer->WriteEscapedElementContents(coordinates.GetString());
    writer->endElement("hotspot");
    return 1;
}

static CAtlString HotspotTextAttribute(const TiXmlElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value ? CAtlString(value) : CAtlString();
}

bool CHotspot::LoadFromXML(TiXmlElement* element)
{
    if (!element || element->ValueStr() != "hotspot")
        return false;
    m_strComment = HotspotTextAttribute(element, "comment");
    m_strSoundLink = HotspotTextAttribute(element, "soundlink");
    m_strLink = HotspotTextAttribute(element, "link");
    const char* text = element->GetText();
    if (!text)
        return false;
    float xyz[3] = { 0, 0, 0 };
    if (!CMathUtilities::StringToFloats(CAtlStringA(text), xyz, 3))
        return false;
    // "nan" or "1e39" (infinite as a float) is no place: it would be written
    // back as "nan" or "inf" and drawn nowhere.
    if (!std::isfinite(xyz[0]) || !std::isfinite(xyz[1]) || !std::isfinite(xyz[2]))
        return false;
    m_fX = xyz[0];
    m_fY = xyz[1];
    m_fZ = xyz[2];
    return true;
}

bool operator==(const CHotspot& a, const CHotspot& b)
{
    return a.IsEqual(b.m_fX, b.m_fY, b.m_fZ) && a.m_strComment == b.m_strComment
        && a.m_strSoundLink == b.m_strSoundLink && a.m_strLink == b.m_strLink;
}

bool operator!=(const CHotspot& a, const CHotspot& b)
{
    return !(a == b);
}
