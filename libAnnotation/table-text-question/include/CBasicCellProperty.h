#pragma once

// The font and background fill of a table cell, or of a table as a whole.

#include "CFontInfo.h"
#include "GXBrushConfigure.h"

class IORVANXMLWriter;
class TiXmlElement;

class CBasicCellProperty {
public:
    // The default table font and a solid opaque white fill with a new id.
    CBasicCellProperty();
    // Font and fill copied; the copied font's validity mask is cleared.
    CBasicCellProperty(const CFontInfo& font, const GXBrushConfigure& brush);
    CBasicCellProperty(const CBasicCellProperty& other);
    // Whole copy, validity mask and brush id included.
    CBasicCellProperty& operator=(const CBasicCellProperty& other);
    virtual ~CBasicCellProperty();

    CFontInfo GetFont() const { return m_Font; }
    GXBrushConfigure GetBkBrush() const { return m_BkBrush; }
    unsigned char GetTransparency() const { return m_BkBrush.m_Transparency; }

    // The validity mask becomes the union of both masks.
    void SetFont(const CFontInfo& font);
    void SetBkBrush(const GXBrushConfigure& brush);
    void SetTransparency(unsigned char alpha) { m_BkBrush.m_Transparency = alpha; }
    // A solid fill of the COLORREF; a new brush id when the fill changes.
    void SetSolidFillBackground(unsigned int colorref);
    // The font whole; the fill copied when its settings differ, and given a
    // new id when only the id differs.
    void Set(const CBasicCellProperty& other);

    CBasicCellProperty* Clone() const;
    void QueryBrushProperty(const GXBrushConfigure** out) const;

    // The brush's definition, once per brush id and save (gradients,
    // hatches, textures).
    void SaveBrushToXML(IORVANXMLWriter* writer) const;
    // Fill as "st_cellfill", then the font.
    void SavePropertyToXML(IORVANXMLWriter* writer) const;
    void SaveBackroundFillToXML(IORVANXMLWriter* writer, bool asFill) const;
    void SaveFontToXML(IORVANXMLWriter* writer) const;
    void LoadFromXML(TiXmlElement* element);
    void LoadBrushFromXML(TiXmlElement* element);
    void LoadFontFromXML(TiXmlElement* element);

    bool operator==(const CBasicCellProperty& other) const;
    bool operator!=(const CBasicCellProperty& other) const { return !(*this == other); }

private:
    CFontInfo m_Font;
    GXBrushConfigure m_BkBrush;
};
