/*
 * Keeps the look of a table cell, a font and a background brush, and moves both to and from XML
 * attributes. Saving a pattern takes two calls: SaveBrushToXML writes the brush's definition and
 * SavePropertyToXML the attributes that refer to it. Loading finds such a brush by the id in the
 * style text, so GXBrushHelper has to know it before the cell is read. Font sizes are points in
 * memory and pixels, 96 to the inch, in the file.
 */
#include "CBasicCellProperty.h"

#include "CFontSizeList.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"
#include "GXBrushHelper.h"
#include "IORVANXMLWriter.h"
#include "TableDefaultFont.h"

#include <charconv>
#include <cmath>
#include <cstdio>

const CFontInfo& SVDEFAULTFON()
{
    static const CFontInfo font(CAtlString(L"Times New Roman"), 0, 20.0f, false, false, false, 0);
    return font;
}

namespace {

GXBrushConfigure BasicCellPropertyWhiteBrush()
{
    GXBrushConfigure brush;
    brush.m_BrushType = GXBrushConfigure::Solid;
    brush.m_SolidBrush.m_Color = Color(0xFFFFFFFFu);
    brush.m_Transparency = 255;
    brush.m_ID = GXBrushHelper::GetNextAvailableID(false);
    return brush;
}

// A file's number in the C locale; false when absent or not finite.
bool BasicCellPropertyReadFloat(TiXmlElement* element, const char* name, float& value)
{
    float read = 0;
    if (FAILED(CXMLElementReader::GetFloatAttributeFromNode(element, name, &read, CAtlString(name))))
        return false;
    if (!std::isfinite(read))
        return false;
    value = read;
    return true;
}

// A size as text: a number in the C locale with nothing but blanks before
// it; text that does not start with one leaves the size as it was.
bool BasicCellPropertyReadSize(TiXmlElement* element, float& value)
{
    CAtlStringA text;
    if (FAILED(CXMLElementReader::GetTextAttributeFromNode(element, "font-size", text, L"font size")))
        return false;
    const char* begin = text.GetString();
    const char* end = begin + text.GetLength();
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    float read = 0;
    // from_chars skips no blanks itself, hence the loop above, and stops at the first character
    // that is not part of the number: "16px" gives 16.
    const std::from_chars_result r = std::from_chars(begin, end, read);
    if (r.ec != std::errc() || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

} // namespace

CBasicCellProperty::CBasicCellProperty()
    : m_Font(SVDEFAULTFON())
    , m_BkBrush(BasicCellPropertyWhiteBrush())
{
}

CBasicCellProperty::CBasicCellProperty(const CFontInfo& font, const GXBrushConfigure& brush)
    : m_Font(font)
    , m_BkBrush(brush)
{
    m_Font.m_Mask = 0;
}

CBasicCellProperty::CBasicCellProperty(const CBasicCellProperty& other)
    : m_Font(other.m_Font)
    , m_BkBrush(other.m_BkBrush)
{
    m_Font.m_Mask = 0;
}

CBasicCellProperty& CBasicCellProperty::operator=(const CBasicCellProperty& other)
{
    if (this != &other) {
        m_Font = other.m_Font;
        m_BkBrush = other.m_BkBrush;
    }
    return *this;
}

CBasicCellProperty::~CBasicCellProperty() = default;

void CBasicCellProperty::SetFont(const CFontInfo& font)
{
    // The masks are joined before the assignment below, which would otherwise lose the bits
    // gathered so far: masks 1 and 4 leave 5.
    const uint32_t mask = m_Font.m_Mask | font.m_Mask;
    m_Font = font;
    m_Font.m_Mask = mask;
}

void CBasicCellProperty::SetBkBrush(const GXBrushConfigure& brush)
{
    if (&brush != &m_BkBrush)
        m_BkBrush = brush;
}

void CBasicCellProperty::SetSolidFillBackground(unsigned int colorref)
{
    // A brush already solid in this colour keeps its id, so the test must run before type and
    // colour are overwritten. The transparency stays. Red sits in the low byte: 0x00FF8000 gives
    // red 0, green 128 and blue 255.
    if (m_BkBrush.m_BrushType != GXBrushConfigure::Solid
        || m_BkBrush.Pseudo_GetColor() != (colorref & 0xFFFFFFu))
        m_BkBrush.ResetID();
    m_BkBrush.m_BrushType = GXBrushConfigure::Solid;
    m_BkBrush.m_SolidBrush.m_Color = Color(m_BkBrush.m_Transparency, uint8_t(colorref & 0xFF),
        uint8_t((colorref >> 8) & 0xFF), uint8_t((colorref >> 16) & 0xFF));
}

void CBasicCellProperty::Set(const CBasicCellProperty& other)
{
    m_Font = other.m_Font;
    // The settings compared apart from the id.
    GXBrushConfigure probe = other.m_BkBrush;
    probe.m_ID = m_BkBrush.m_ID;
    bool same = false;
    // Different settings bring the other brush over with its id. Equal settings under another id
    // are copied too, but the id is then reset; with equal ids the brush is left alone.
    if (!probe.IsSameSettingWithID(m_BkBrush, same) || !same) {
        m_BkBrush = other.m_BkBrush;
    } else if (other.m_BkBrush.m_ID != m_BkBrush.m_ID) {
        m_BkBrush = other.m_BkBrush;
        m_BkBrush.ResetID();
    }
}

// The caller owns the returned object. It comes from the copy constructor, so its font mask is
// empty.
CBasicCellProperty* CBasicCellProperty::Clone() const
{
    return new CBasicCellProperty(*this);
}

void CBasicCellProperty::QueryBrushProperty(const GXBrushConfigure** out) const
{
    // Hands out a pointer into this object: it is valid only while the object lives, and it shows
    // later changes.
    if (out)
        *out = &m_BkBrush;
}

void CBasicCellProperty::SaveBrushToXML(IORVANXMLWriter* writer) const
{
    if (!writer)
        return;
    // These two kinds are told in full by the cell's own attributes and need no definition.
    const int kind = m_BkBrush.m_BrushType;
    if (kind == GXBrushConfigure::Solid || kind == GXBrushConfigure::Transparent)
        return;
    // Cells may share a brush id; the record of saved ids keeps the definition from being written
    // again.
    if (GXBrushHelper::IsBrushSaved(m_BkBrush.m_ID))
        return;
    m_BkBrush.GenerateSVG(writer);
    GXBrushHelper::AddSavedBrush(m_BkBrush.m_ID);
}

void CBasicCellProperty::SavePropertyToXML(IORVANXMLWriter* writer) const
{
    // The fill goes out as st_cellfill here, since SaveFontToXML writes the text colour under the
    // name fill on the same element.
    SaveBackroundFillToXML(writer, false);
    SaveFontToXML(writer);
}

void CBasicCellProperty::SaveBackroundFillToXML(IORVANXMLWriter* writer, bool asFill) const
{
    if (!writer)
        return;
    const char* name = asFill ? "fill" : "st_cellfill";
    char id[16];
    std::snprintf(id, sizeof id, "%u", unsigned(m_BkBrush.m_ID));
    switch (m_BkBrush.m_BrushType) {
    case GXBrushConfigure::Transparent:
        writer->WriteTextAttribute(name, "none");
        writer->WriteTextAttribute("st_id", id);
        break;
    case GXBrushConfigure::Solid: {
        const Color& c = m_BkBrush.m_SolidBrush.m_Color;
        if (c.GetR() == 255 && c.GetG() == 255 && c.GetB() == 255)
            writer->WriteTextAttribute(name, "none");
        else
            writer->WriteColorAttribute(name, m_BkBrush.Pseudo_GetColor());
        writer->WriteTextAttribute("st_id", id);
        break;
    }
    default: {
        const CAtlStringA alias(m_BkBrush.GetAlias());
        writer->WriteLongTextAttribute("style", "fill:url(#", alias.GetString(), ")");
        break;
    }
    }
    // Left out at 255, because a missing opacity is read back as 255.
    if (m_BkBrush.m_Transparency != 255)
        writer->WriteFloatAttribute("opacity", m_BkBrush.m_Transparency / 255.0f);
}

void CBasicCellProperty::SaveFontToXML(IORVANXMLWriter* writer) const
{
    if (!writer)
        return;
    writer->WriteTextAttributeW("font-family", m_Font.m_Face.GetString());
    float size = m_Font.m_Size;
    // For superscript and subscript, font-size carries the script size and supersuboriginalfont
    // the full one: 24 points with a 12 point script are written as 32 and 16. The shift changes
    // its sign in the file.
    if (m_Font.m_Superscript || m_Font.m_Subscript) {
        writer->WriteFloatAttribute("supersuboriginalfont", m_Font.m_Size * 96.0f / 72.0f);
        writer->WriteFloatAttribute("baseline-shift", -m_Font.m_ScriptShift);
        size = m_Font.m_ScriptSize;
    }
    writer->WriteFloatAttribute("font-size", size * 1.3333334f);
    if (m_Font.m_Bold)
        writer->WriteTextAttribute("font-weight", "bold");
    if (m_Font.m_Italic)
        writer->WriteTextAttribute("font-style", "italic");
    if (m_Font.m_Underline)
        writer->WriteTextAttribute("text-decoration", "underline");
    writer->WriteColorAttribute("fill", m_Font.m_Color);
}

void CBasicCellProperty::LoadFromXML(TiXmlElement* element)
{
    if (!element)
        return;
    LoadBrushFromXML(element);
    LoadFontFromXML(element);
}

void CBasicCellProperty::LoadBrushFromXML(TiXmlElement* element)
{
    if (!element)
        return;
    unsigned int colour = 0;
    if (SUCCEEDED(
            CXMLElementReader::GetColorAttributeFromNode(element, "st_cellfill", &colour, L"cell fill"))) {
        m_BkBrush.m_BrushType = GXBrushConfigure::Solid;
        m_BkBrush.m_SolidBrush.m_Color = Color(
            255, uint8_t(colour & 0xFF), uint8_t((colour >> 8) & 0xFF), uint8_t((colour >> 16) & 0xFF));
        int64_t id = 0;
        // Ids out of range (0 or less, or beyond the registry's counter)
        // take a new one and leave the counter alone.
        if (SUCCEEDED(CXMLAnnotationHelper::GetInt64AttributeFromNode(element, "st_id", &id, L"fill id")))
            m_BkBrush.m_ID = GXBrushHelper::TakeIDFromFile(id);
        else
            m_BkBrush.m_ID = GXBrushHelper::GetNextAvailableID(false);
    } else {
        // Without a plain colour the fill is a reference to a brush already known; one that cannot
        // be found leaves a white cell.
        CAtlString style;
        GXBrushConfigure known;
        if (SUCCEEDED(
                CXMLElementReader::GetTextAttributeFromNodeW(element, "style", style, L"cell fill style"))
            && GXBrushHelper::QueryBrush(GXBrushHelper::GetSVGFillStyleID(style), known))
            m_BkBrush = known;
        else
            m_BkBrush = BasicCellPropertyWhiteBrush();
    }
    // A file's opacity is held to a valid alpha byte.
    float opacity = 1.0f;
    if (BasicCellPropertyReadFloat(element, "opacity", opacity)) {
        // Clamped as a float, since converting an out-of-range value to a byte is undefined: 0.5
        // gives 127, -1 gives 0 and 2 gives 255.
        const float alpha = std::trunc(255.0f * opacity);
        m_BkBrush.m_Transparency = alpha <= 0 ? 0 : alpha >= 255 ? 255 : static_cast<unsigned char>(alpha);
    } else {
        m_BkBrush.m_Transparency = 255;
    }
}

// Missing attributes leave face, size and colour as they were, and the style flags are only
// switched on here, so a font that is already bold stays bold. The shift is replaced in any case,
// by zero when absent.
void CBasicCellProperty::LoadFontFromXML(TiXmlElement* element)
{
    if (!element)
        return;
    CAtlString face;
    if (SUCCEEDED(CXMLElementReader::GetTextAttributeFromNodeW(element, "font-family", face, L"font face")))
        m_Font.m_Face = face;
    float size = 0;
    // Pixels become points and are then moved to a nearby standard size: 20 pixels are 15 points,
    // which lie midway between 14 and 16 and become 14.
    if (BasicCellPropertyReadSize(element, size))
        m_Font.m_Size = adjustFontHeight(size * 72.0f / 96.0f);
    float original = 0;
    if (BasicCellPropertyReadFloat(element, "supersuboriginalfont", original)) {
        // The size just read belongs to the script, so it is moved aside before the full size
        // replaces it. The full size is not fitted to a standard one.
        m_Font.m_ScriptSize = m_Font.m_Size;
        m_Font.m_Size = original * 72.0f / 96.0f;
    }
    float shift = 0;
    BasicCellPropertyReadFloat(element, "baseline-shift", shift);
    // The file counts upward as positive, memory as negative, matching the sign change in
    // SaveFontToXML.
    if (shift > 0)
        m_Font.m_Superscript = true;
    else if (shift < 0)
        m_Font.m_Subscript = true;
    m_Font.m_ScriptShift = -shift;
    CAtlStringA text;
    if (SUCCEEDED(CXMLElementReader::GetTextAttributeFromNode(element, "text-decoration", text, L"underline"))
        && text.CompareNoCase("underline") == 0)
        m_Font.m_Underline = true;
    if (SUCCEEDED(CXMLElementReader::GetTextAttributeFromNode(element, "font-weight", text, L"bold"))
        && text.CompareNoCase("bold") == 0)
        m_Font.m_Bold = true;
    if (SUCCEEDED(CXMLElementReader::GetTextAttributeFromNode(element, "font-style", text, L"italic"))
        && text.CompareNoCase("italic") == 0)
        m_Font.m_Italic = true;
    unsigned int colour = 0;
    if (SUCCEEDED(CXMLElementReader::GetColorAttributeFromNode(element, "fill", &colour, L"font colour")))
        m_Font.m_Color = colour;
}

bool CBasicCellProperty::operator==(const CBasicCellProperty& other) const
{
    return m_Font == other.m_Font && m_BkBrush == other.m_BkBrush;
}
