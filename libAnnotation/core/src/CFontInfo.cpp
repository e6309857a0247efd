/*
 * Describes a font as a set of fields plus m_Mask, whose bits tell which fields are known. Combine
 * clears the bits of fields that differ from another font, so folding in several fonts leaves just
 * the common fields marked. MakeCF2 and FromCF2 carry the fields to and from Qt's character
 * format.
 */
#include "CFontInfo.h"

#include <QBrush>
#include <QColor>
#include <QTextCharFormat>
#include <cmath>

CFontInfo::CFontInfo(const CAtlString& face, unsigned char charset, float size, bool bold, bool italic,
    bool underline, unsigned int color)
    : m_Mask(FIM_ALL)
    , m_Size(size)
    , m_Face(face)
    , m_Color(color)
    , m_Bold(bold)
    , m_Italic(italic)
    , m_Underline(underline)
    , m_Charset(charset)
{
}

void CFontInfo::ResetValidFields(bool valid)
{
    m_Mask = valid ? FIM_ALL : 0;
}

// Values stay as they are and bits are only cleared: combining size 10 with 12 and then with 10
// keeps m_Size at 10 but leaves FIM_SIZE off.
void CFontInfo::Combine(const CFontInfo& other)
{
    if (m_Color != other.m_Color)
        m_Mask &= ~FIM_COLOR;
    if (m_Italic != other.m_Italic)
        m_Mask &= ~FIM_ITALIC;
    if (m_Underline != other.m_Underline)
        m_Mask &= ~FIM_UNDERLINE;
    if (m_Strikeout != other.m_Strikeout)
        m_Mask &= ~FIM_STRIKEOUT;
    if (m_Bold != other.m_Bold)
        m_Mask &= ~FIM_BOLD;
    // The charset goes with the face: a different face makes both unknown.
    if (m_Face.Compare(other.m_Face) != 0)
        m_Mask &= ~(FIM_FACE | FIM_CHARSET);
    if (std::fabs(m_Size - other.m_Size) >= 0.01f)
        m_Mask &= ~FIM_SIZE;
    if (m_Superscript != other.m_Superscript)
        m_Mask &= ~FIM_SUPERSCRIPT;
    if (m_Subscript != other.m_Subscript)
        m_Mask &= ~FIM_SUBSCRIPT;
}

// Looser than operator==: sizes less than 0.01 apart count as equal, and the mask, the charset and
// the script size fields are not compared.
bool CFontInfo::IsEqual(const CFontInfo* other) const
{
    if (!other)
        return false;
    return std::fabs(m_Size - other->m_Size) < 0.01f && m_Bold == other->m_Bold && m_Color == other->m_Color
        && m_Italic == other->m_Italic && m_Underline == other->m_Underline
        && m_Strikeout == other->m_Strikeout && m_Face.Compare(other->m_Face) == 0
        && m_Superscript == other->m_Superscript && m_Subscript == other->m_Subscript;
}

CAtlString CFontInfo::GetFontString() const
{
    CAtlString text;
    // The size is cut, not rounded: 11.5 is shown as 11.
    text.Format(L"%s - %i", m_Face.GetString(), static_cast<int>(m_Size));
    return text;
}

unsigned int CFontInfo::GetFontColor() const
{
    // 0xFFFFFFFE stands for an unknown colour. It differs from 0xFFFFFFFF, which MakeCF2 turns
    // into a transparent brush.
    return (m_Mask & FIM_COLOR) ? m_Color : 0xFFFFFFFEu;
}

bool operator==(const CFontInfo& a, const CFontInfo& b)
{
    return a.m_Mask == b.m_Mask && a.m_CaptureScriptSize == b.m_CaptureScriptSize
        && a.m_ScriptSize == b.m_ScriptSize && a.m_ScriptShift == b.m_ScriptShift && a.m_Size == b.m_Size
        && a.m_Face.Compare(b.m_Face) == 0 && a.m_Color == b.m_Color && a.m_Bold == b.m_Bold
        && a.m_Italic == b.m_Italic && a.m_Underline == b.m_Underline && a.m_Strikeout == b.m_Strikeout
        && a.m_Charset == b.m_Charset && a.m_Subscript == b.m_Subscript && a.m_Superscript == b.m_Superscript;
}

bool operator!=(const CFontInfo& a, const CFontInfo& b)
{
    return !(a == b);
}

QTextCharFormat CFontInfo::MakeCF2() const
{
    QTextCharFormat format;
    format.setProperty(QTextFormat::FontPointSize, double(m_Size));
    format.setProperty(QTextFormat::FontItalic, m_Italic);
    format.setProperty(QTextFormat::TextUnderlineStyle, m_Underline ? 1 : 0);
    format.setProperty(QTextFormat::FontStrikeOut, m_Strikeout);
    // Subscript wins if both flags are set, since the format holds a single alignment.
    if (m_Subscript)
        format.setProperty(QTextFormat::TextVerticalAlignment, 2);
    else if (m_Superscript)
        format.setProperty(QTextFormat::TextVerticalAlignment, 1);
    // FromCF2 takes a weight above 62 as bold, so 75 comes back as bold and 0 as regular.
    format.setProperty(QTextFormat::FontWeight, m_Bold ? 75 : 0);
    QColor colour(0, 0, 0, 0);
    // The low byte is red: 0x000000FF becomes opaque red and 0x00FF0000 opaque blue.
    if (m_Color != 0xFFFFFFFFu)
        colour = QColor(int(m_Color & 0xFF), int((m_Color >> 8) & 0xFF), int((m_Color >> 16) & 0xFF), 255);
    format.setProperty(QTextFormat::ForegroundBrush, QBrush(colour));
    format.setProperty(QTextFormat::FontFamily, QString(m_Face));
    return format;
}

void CFontInfo::FromCF2(const QTextCharFormat* format)
{
    if (!format)
        return;
    // Bits are added, so those already set stay set. m_Charset is not read from the format and
    // keeps its value.
    m_Mask |= 0xE003000Fu;
    m_Face = format->stringProperty(QTextFormat::FontFamily);
    m_Italic = format->boolProperty(QTextFormat::FontItalic);
    m_Underline = format->fontUnderline();
    m_Strikeout = format->boolProperty(QTextFormat::FontStrikeOut);
    m_Bold = format->intProperty(QTextFormat::FontWeight) > 62;
    const QColor colour = format->brushProperty(QTextFormat::ForegroundBrush).color();
    m_Color = uint32_t(colour.red()) | (uint32_t(colour.green()) << 8) | (uint32_t(colour.blue()) << 16);
    m_Size = float(format->doubleProperty(QTextFormat::FontPointSize));
    // Both are cleared first so that neither flag survives from an earlier format.
    m_Subscript = false;
    m_Superscript = false;
    const int alignment = format->intProperty(QTextFormat::TextVerticalAlignment);
    if (alignment == 2)
        m_Subscript = true;
    else if (alignment == 1)
        m_Superscript = true;
}
