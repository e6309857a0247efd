/*
 * Keeps one cell record and one outline record and forwards nearly every call to one of them.
 * Font, fill and transparency calls go to the cell record; thickness, dash, cap and colour calls
 * go to the outline. The record getters return copies, so an edited copy must be handed back
 * through its setter.
 */
#pragma once

// The look of a whole table: the cells' font and fill, and the outline.

#include "CBasicCellProperty.h"
#include "CBasicLineProperty.h"

class CBasicTableProperty {
public:
    CBasicCellProperty GetCellProperty() const { return m_CellProperty; }
    CBasicLineProperty GetOutLineProperty() const { return m_OutLineProperty; }
    // Shares the stored cap object itself, whereas the copy from GetOutLineProperty carries
    // rebuilt caps.
    boost::shared_ptr<GXCustomLineCap> GetOutLineStartCap() const
    {
        return m_OutLineProperty.GetCustomeStartCap();
    }
    boost::shared_ptr<GXCustomLineCap> GetOutLineEndCap() const
    {
        return m_OutLineProperty.GetCustomeEndCap();
    }
    void SetOutLineProperty(const CBasicLineProperty& line) { m_OutLineProperty = line; }
    // Uses Set, not assignment, so a fill differing only in brush id gets a new id.
    void SetCellProperty(const CBasicCellProperty& cell) { m_CellProperty.Set(cell); }
    void Set(const CBasicTableProperty& other);

    void SetFont(const CFontInfo& font) { m_CellProperty.SetFont(font); }
    void SetBkBrush(const GXBrushConfigure& brush) { m_CellProperty.SetBkBrush(brush); }
    // Affects the fill alone; the outline's colour is untouched.
    void SetTransparency(unsigned char alpha) { m_CellProperty.SetTransparency(alpha); }
    void SetSolidFillBackground(unsigned int colorref) { m_CellProperty.SetSolidFillBackground(colorref); }
    void SetLineThickness(long thickness) { m_OutLineProperty.SetLineThickness(thickness); }
    void SetDashStyle(eGXDashStyle style) { m_OutLineProperty.SetDashStyle(style); }
    void SetLineCap(eGXLineCap cap) { m_OutLineProperty.SetLineCap(cap); }
    void SetColor(unsigned int colour) { m_OutLineProperty.SetColor(colour); }
    unsigned char GetTransparency() const { return m_CellProperty.GetTransparency(); }
    void QueryBrushProperty(const GXBrushConfigure** out) const { m_CellProperty.QueryBrushProperty(out); }

    void SaveBrushToXML(IORVANXMLWriter* writer) const { m_CellProperty.SaveBrushToXML(writer); }
    // The "st_tableset" attributes: outline, then fill and font.
    void SavePropertyToXML(IORVANXMLWriter* writer) const;
    void LoadFromXML(TiXmlElement* element);

    bool operator==(const CBasicTableProperty& other) const
    {
        return m_CellProperty == other.m_CellProperty && m_OutLineProperty == other.m_OutLineProperty;
    }
    bool operator!=(const CBasicTableProperty& other) const { return !(*this == other); }

private:
    // Held by value, so assigning a whole table record copies the brush id, unlike
    // SetCellProperty.
    CBasicCellProperty m_CellProperty;
    CBasicLineProperty m_OutLineProperty;
};
