#pragma once

// The outline of a table (and the line property each cell keeps a copy of).

#include "GXEnums.h"

#include <boost/shared_ptr.hpp>
#include <cstdint>

class GXCustomLineCap;
class IORVANXMLWriter;
class TiXmlElement;

class CBasicLineProperty {
public:
    CBasicLineProperty() = default;
    // The custom caps are rebuilt, never shared between two records.
    CBasicLineProperty(const CBasicLineProperty& other);
    CBasicLineProperty& operator=(const CBasicLineProperty& other);

    int64_t GetLineThickness() const { return m_LineThickness; }
    eGXDashStyle GetDashStyle() const { return m_DashStyle; }
    eGXLineCap GetLineCap() const { return m_LineCap; }
    unsigned int GetColor() const { return m_Color; }
    boost::shared_ptr<GXCustomLineCap> GetCustomeStartCap() const { return m_CustomStartCap; }
    boost::shared_ptr<GXCustomLineCap> GetCustomeEndCap() const { return m_CustomEndCap; }

    void SetLineThickness(long thickness) { m_LineThickness = thickness; }
    void SetDashStyle(eGXDashStyle style) { m_DashStyle = style; }
    void SetLineCap(eGXLineCap cap);
    void SetColor(unsigned int colour) { m_Color = colour; }
    // Start and end cap become new custom caps of the line cap (empty for
    // caps that are not anchors).
    void CheckLineCap();

    // "stroke", "stroke-width", "stroke-linecap", "marker-start",
    // "stroke-dasharray" on the writer's open element.
    void SavePropertyToXML(IORVANXMLWriter* writer) const;
    // Missing attributes keep their values; a missing "marker-start" sets
    // the plain cap without rebuilding the custom caps.
    void LoadFromXML(TiXmlElement* element);

    bool operator==(const CBasicLineProperty& other) const;
    bool operator!=(const CBasicLineProperty& other) const { return !(*this == other); }

private:
    int64_t m_LineThickness = 3;
    eGXDashStyle m_DashStyle = GXDashStyleSolid;
    eGXLineCap m_LineCap = GXLineCapNoAnchor;
    boost::shared_ptr<GXCustomLineCap> m_CustomStartCap;
    boost::shared_ptr<GXCustomLineCap> m_CustomEndCap;
    unsigned int m_Color = 0;
};
