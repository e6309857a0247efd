/*
 * Holds a list of points in space together with an on/off flag, and writes and reads both as XML.
 * The add and remove overloads work on that list, which keeps duplicates and the order of adding.
 * The overlay picture is not part of an object's state: it comes from one utility pointer that all
 * instances share and that the attach function sets.
 */
#include "MixedRealityHotspot.h"

#include "IGraphics3DUtil.h"
#include "IORVANXMLWriter.h"

#include <cstdlib>
#include <tinyxml.h>

// Attached by the host before any page asks for an overlay; not guarded.
static IGraphics3DUtil* _pGraphics3DUtil = nullptr;

CMixedRealityHotspot::CMixedRealityHotspot() = default;

CMixedRealityHotspot::CMixedRealityHotspot(const CMixedRealityHotspot& other)
    : m_bEnable(other.m_bEnable)
    , m_Hotspots(other.m_Hotspots)
{
}

CMixedRealityHotspot& CMixedRealityHotspot::operator=(const CMixedRealityHotspot& other)
{
    if (this != &other) {
        m_bEnable = other.m_bEnable;
        m_Hotspots = other.m_Hotspots;
    }
    return *this;
}

CMixedRealityHotspot::~CMixedRealityHotspot() = default;

void CMixedRealityHotspot::SetEnable(bool enable)
{
    m_bEnable = enable;
}

bool CMixedRealityHotspot::IsEnable() const
{
    return m_bEnable;
}

void CMixedRealityHotspot::AddHotspot(float x, float y, float z)
{
    m_Hotspots.push_back(new CHotspot(x, y, z));
}

void CMixedRealityHotspot::AddHotspot(const float* xyz)
{
    // Null is ignored; otherwise three floats must be readable.
    if (xyz)
        AddHotspot(xyz[0], xyz[1], xyz[2]);
}

void CMixedRealityHotspot::AddHotspot(const CHotspot& hotspot)
{
    m_Hotspots.push_back(new CHotspot(hotspot));
}

void CMixedRealityHotspot::RemoveHotspot(float x, float y, float z)
{
    // Just the first match goes, so a point added twice takes two removals. Returning at once also
    // avoids using the iterator after the erase.
    for (auto it = m_Hotspots.begin(); it != m_Hotspots.end(); ++it) {
        if (it->IsEqual(x, y, z)) {
            m_Hotspots.erase(it);
            return;
        }
    }
}

void CMixedRealityHotspot::RemoveHotspot(const float* xyz)
{
    if (xyz)
        RemoveHotspot(xyz[0], xyz[1], xyz[2]);
}

void CMixedRealityHotspot::RemoveHotspot(const CHotspot& hotspot)
{
    for (auto it = m_Hotspots.begin(); it != m_Hotspots.end(); ++it) {
        if (*it == hotspot) {
            m_Hotspots.erase(it);
            return;
        }
    }
}

int CMixedRealityHotspot::GetHotspotNumber() const
{
    return int(m_Hotspots.size());
}

CHotspot CMixedRealityHotspot::GetHotspot(int index) const
{
    // An index outside the list yields a default hotspot instead of failing.
    if (index < 0 || index >= GetHotspotNumber())
        return CHotspot();
    return m_Hotspots[size_t(index)];
}

long CMixedRealityHotspot::SaveToXML(IORVANXMLWriter* writer) const
{
    if (!writer)
        return 1;
    writer->startElement("mixedreality_hotspot");
    writer->WriteTextAttribute("hotspot_enable", m_bEnable ? "1" : "0");
    for (const CHotspot& hotspot : m_Hotspots)
        hotspot.SaveToXML(writer);
    writer->endElement("mixedreality_hotspot");
    return 1;
}

bool CMixedRealityHotspot::LoadFromXML(TiXmlElement* element)
{
    if (!element)
        return false;
    const char* enable = element->Attribute("hotspot_enable");
    // A missing or empty attribute leaves the flag as it was; "0" or text without a leading number
    // switches it off.
    if (enable && *enable)
        m_bEnable = std::strtol(enable, nullptr, 10) != 0;
    // Loading adds to the hotspots already held. The result tells whether at least one was read,
    // so an element that carries the flag alone returns false although the flag was taken over.
    bool appended = false;
    for (TiXmlElement* child = element->FirstChildElement("hotspot"); child;
         child = child->NextSiblingElement("hotspot")) {
        CHotspot hotspot;
        if (hotspot.LoadFromXML(child)) {
            AddHotspot(hotspot);
            appended = true;
        }
    }
    return appended;
}

boost::shared_ptr<GXImage> CMixedRealityHotspot::GetOverlayImage() const
{
    if (!_pGraphics3DUtil)
        return {};
    return _pGraphics3DUtil->GetOverlayImage();
}

void AttachGraphics3DUtilToMixedRealityHotspot(IGraphics3DUtil* utility)
{
    // The pointer is kept without ownership, so the utility must live as long as overlays are
    // asked for; null makes them empty.
    _pGraphics3DUtil = utility;
}
