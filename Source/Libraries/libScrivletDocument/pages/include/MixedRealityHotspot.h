#pragma once

// The 3-D hotspots of a page and the flag that switches them on. A new list
// is empty and disabled; a copy is independent of its source.

#include "CHotspot.h"
#include "LessonDeclarations.h"

#include <boost/ptr_container/ptr_vector.hpp>

class IGraphics3DUtil;

class CMixedRealityHotspot {
public:
    CMixedRealityHotspot();
    CMixedRealityHotspot(const CMixedRealityHotspot& other);
    CMixedRealityHotspot& operator=(const CMixedRealityHotspot& other);
    ~CMixedRealityHotspot();

    void SetEnable(bool enable);
    bool IsEnable() const;

    // Appends; equal hotspots may repeat.
    void AddHotspot(float x, float y, float z);
    void AddHotspot(const float* xyz);
    void AddHotspot(const CHotspot& hotspot);
    // Deletes the first hotspot at exactly these coordinates, if any.
    void RemoveHotspot(float x, float y, float z);
    void RemoveHotspot(const float* xyz);
    // Deletes the first hotspot equal by operator==, if any.
    void RemoveHotspot(const CHotspot& hotspot);

    int GetHotspotNumber() const;
    // A default hotspot for an index out of range.
    CHotspot GetHotspot(int index) const;

    // "mixedreality_hotspot" with its hotspots; 1.
    long SaveToXML(IORVANXMLWriter* writer) const;
    // Reads the flag (kept when missing) and appends the hotspots with three
    // coordinates; true when any was appended.
    bool LoadFromXML(TiXmlElement* element);

    // Null unless a 3-D utility is attached.
    boost::shared_ptr<GXImage> GetOverlayImage() const;

    bool m_bEnable = false;
    boost::ptr_vector<CHotspot> m_Hotspots;
};

// The host's 3-D utility for every page of the process; null detaches it.
void AttachGraphics3DUtilToMixedRealityHotspot(IGraphics3DUtil* utility);
