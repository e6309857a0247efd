#pragma once

// One 3-D hotspot of a page: a point with an optional comment, sound link
// and link.

#include "CAtlString.h"

class IORVANXMLWriter;
class TiXmlElement;

class CHotspot {
public:
    CHotspot() = default;
    explicit CHotspot(const float* xyz);
    CHotspot(float x, float y, float z);
    CHotspot(const CHotspot& other) = default;
    CHotspot& operator=(const CHotspot& other) = default;

    // Exact comparison of the coordinates: no tolerance, NaN never equal.
    bool IsEqual(float x, float y, float z) const;
    bool IsEqual(const float* xyz) const;

    // One "hotspot" element; 1.
    long SaveToXML(IORVANXMLWriter* writer) const;
    // True when the element is a "hotspot" with three coordinates. The
    // texts are read even when the coordinates are missing.
    bool LoadFromXML(TiXmlElement* element);

    float m_fX = 0;
    float m_fY = 0;
    float m_fZ = 0;
    CAtlString m_strComment;
    CAtlString m_strSoundLink;
    CAtlString m_strLink;
};

// Coordinates exactly equal and the three texts equal, case-sensitive.
bool operator==(const CHotspot& a, const CHotspot& b);
bool operator!=(const CHotspot& a, const CHotspot& b);
