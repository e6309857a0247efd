/*
 * Holds one run of text in a single font, with its place, its extent along the line and an
 * optional hit box, and reads, writes, draws and hit-tests it. Sizes are kept in points and
 * converted to pixels only in the XML, so FromXML and GenerateSVG have to stay exact opposites,
 * including the flipped sign of the script shift. In horizontal text m_Y is the baseline, which is
 * why drawing and hit-testing subtract the ascent. Ascent and descent are measured on the first
 * hit test that needs them and then kept.
 */
#include "CTSpan.h"

#include "CFontSizeList.h"
#include "Color.h"
#include "GXFont.h"
#include "GXFontFamily.h"
#include "GXGraphicsContext.h"
#include "GXMatrix.h"
#include "GXSolidBrush.h"
#include "GXStringFormat.h"
#include "IORVANXMLWriter.h"
#include "PathNameFunctions.h"
#include "RichTextReading.h"
#include "XmlEscape.h"

#include <QFontMetricsF>
#include <QRectF>
#include <QString>
#include <cmath>
#include <cstdint>
#include <cwctype>
#include <limits>

namespace {

// What each attribute of a span means, handed to the attribute readers.
const CAtlString XMLdescriptionX(L"The x coordinate of the span.");
const CAtlString XMLdescriptionY(L"The y coordinate of the span.");
const CAtlString XMLdescriptionSpanHeight(L"The height or width of the span.");
const CAtlString XMLdescriptionFontInfo(L"The font name of the text.");
const CAtlString XMLdescriptionFontSize(L"The font size of the text.");
const CAtlString XMLdescriptionSuperSub(L"The font size of subscript or superscript text.");
const CAtlString XMLdescriptionBaselineShift(L"Whether the text is subscript or superscript.");
const CAtlString XMLdescriptionDecoration(L"Whether the text is underlined.");
const CAtlString XMLdescriptionBold(L"Whether the text is bold.");
const CAtlString XMLdescriptionStyle(L"Whether the text is italic.");
const CAtlString XMLdescriptionColor(L"The fill colour of the text.");

// Points to the page file's pixels (96 / 72) as the float the files have
// always been written with, so that sizes keep their hundredths.
const float PixelsPerPoint = 1.3333334f;

// 0x00BBGGRR to the drawing library's 0x00RRGGBB.
uint32_t RgbOf(unsigned int colorRef)
{
    // Red and blue change places and green stays: 0x000000FF, pure red, gives 0x00FF0000. The top
    // byte comes out as 0, which lets Render put the opacity there.
    return (colorRef & 0xFFu) << 16 | (colorRef & 0xFF00u) | (colorRef >> 16 & 0xFFu);
}

// Characters XML cannot carry (read from a file that holds them anyway)
// as U+FFFD, as every writer writes them: the text read is then the text
// a save and a reopen give back, and lays out the same. A UTF-16 pair
// that reached wide text whole stays.
void TSpanAsXmlCarries(CAtlString& text)
{
    // One character is replaced by one, so the length and the index stay valid during the loop.
    for (int i = 0; i < text.GetLength(); ++i) {
        const uint32_t c = uint32_t(text[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.GetLength() && uint32_t(text[i + 1]) >= 0xDC00
            && uint32_t(text[i + 1]) <= 0xDFFF) {
            // Steps over the second half of the pair, which would fail the check below if looked
            // at alone. A half without its partner does not get here and goes to that check.
            ++i;
            continue;
        }
        if (!IsXmlCharacter(c))
            text.SetAt(i, wchar_t(0xFFFD));
    }
}

// Not empty, and nothing but the characters XML parsers count as white
// space.
bool IsXmlWhiteSpaceOnly(const CAtlStringA& text)
{
    // Empty text has nothing to preserve, so GenerateSVG sends it down the ordinary path instead
    // of writing an empty CDATA section.
    if (text.IsEmpty())
        return false;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text[i];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f')
            return false;
    }
    return true;
}

bool EqualsNoCase(const CAtlStringA& value, const char* word)
{
    return value.CompareNoCase(word) == 0;
}

} // namespace

// The zero ascent and descent are only placeholders: m_MetricsValid is false until IsHit has
// measured the font.
CTSpan::CTSpan()
    : m_X(0)
    , m_Y(0)
    , m_SourcePosition(-1)
    , m_Width(0)
    , m_VerticalLength(0)
    , m_Ascent(0)
    , m_Descent(0)
    , m_MetricsValid(false)
{
    ResetHitBox();
}

// Copies member by member, so a new member has to be added here by hand. The metrics and their
// flag are left out on purpose: the copy starts with the flag false and measures for itself when
// needed.
CTSpan* CTSpan::Clone() const
{
    CTSpan* copy = new CTSpan;
    copy->m_X = m_X;
    copy->m_Y = m_Y;
    copy->m_Font = m_Font;
    copy->m_Text = m_Text;
    copy->m_SourcePosition = m_SourcePosition;
    copy->m_Width = m_Width;
    copy->m_VerticalLength = m_VerticalLength;
    copy->m_HitBox = m_HitBox;
    return copy;
}

// One NaN part is enough for the whole box to count as unset.
bool CTSpan::HasHitBox() const
{
    return !std::isnan(m_HitBox.X) && !std::isnan(m_HitBox.Y) && !std::isnan(m_HitBox.Width)
        && !std::isnan(m_HitBox.Height);
}

void CTSpan::ResetHitBox()
{
    // NaN marks "not set" because 0 is a perfectly good coordinate or size.
    const float unset = std::numeric_limits<float>::quiet_NaN();
    m_HitBox = RectF(unset, unset, unset, unset);
}

// Takes over face, charset, weight, slant, size, colour and mask. Underline and the superscript
// and subscript settings keep the span's own values. A null font changes nothing.
void CTSpan::ResetBasicFontInfo(const CFontInfo* font)
{
    if (!font)
        return;
    m_Font.m_Face = font->m_Face;
    m_Font.m_Charset = font->m_Charset;
    m_Font.m_Bold = font->m_Bold;
    m_Font.m_Italic = font->m_Italic;
    m_Font.m_Size = font->m_Size;
    m_Font.m_Color = font->m_Color;
    m_Font.m_Mask = font->m_Mask;
}

// Only pure white text changes, as it would not show on white paper; other colours stay as they
// are.
void CTSpan::SetColorForPrinting(unsigned int color)
{
    if (m_Font.m_Color == 0x00FFFFFFu)
        m_Font.m_Color = color;
}

// True only when the bullet is the whole text. A span such as a bullet followed by a word does not
// count.
bool CTSpan::IsBulletChar() const
{
    return m_Text.GetLength() == 1 && m_Text[0] == BulletChar;
}

// Empty text counts as all tabs. Render therefore draws nothing for it, and
// CSpanLines::GenerateSVG gives the span after it an explicit place.
bool CTSpan::IsAllTabs() const
{
    for (int i = 0; i < m_Text.GetLength(); ++i) {
        if (m_Text[i] != L'\t')
            return false;
    }
    return true;
}

// Fonts must match, and tabs must not mix with words: a run of tabs takes one more tab, "ab" takes
// "c", but "ab" does not take a single tab.
bool CTSpan::CanCombineSpans(const CTSpan* next) const
{
    if (!next || !m_Font.IsEqual(&next->m_Font))
        return false;
    const bool nextIsOneTab = next->m_Text.GetLength() == 1 && next->m_Text[0] == L'\t';
    return IsAllTabs() == nextIsOneTab;
}

int CTSpan::CalculateFontStyle() const
{
    int style = GXFontStyleRegular;
    if (m_Font.m_Bold)
        style |= GXFontStyleBold;
    if (m_Font.m_Italic)
        style |= GXFontStyleItalic;
    if (m_Font.m_Underline)
        style |= GXFontStyleUnderline;
    return style;
}

// A script size of 0 means there is no reduced size. Text of size 12 with script size 7 is drawn
// at 7, while m_Size stays 12.
float CTSpan::GetDrawingSize() const
{
    return m_Font.m_ScriptSize != 0 ? m_Font.m_ScriptSize : m_Font.m_Size;
}

// Measures at the size actually drawn, so superscript and subscript use their reduced size. The
// descent is stored with its sign flipped: 3 below the baseline becomes -3. Setting m_MetricsValid
// is left to the caller.
void CTSpan::UpdateFontMetrics()
{
    const GXFont font(m_Font.m_Face, GetDrawingSize(), eGXFontStyle(CalculateFontStyle()), GXUnitPixel);
    const QFontMetricsF metrics(*font.GetRawFont());
    m_Ascent = static_cast<float>(metrics.ascent());
    m_Descent = -static_cast<float>(metrics.descent());
}

// placed is decided by the line, which knows whether a reader can work out this span's position
// from the one before. The attributes have to be written before the text, since they belong to the
// start tag.
HRESULT CTSpan::GenerateSVG(IORVANXMLWriter* writer, bool placed, bool vertical) const
{
    if (!writer)
        return E_INVALIDARG;
    writer->startElement("tspan");
    if (placed) {
        writer->WriteFloatAttribute("x", m_X);
        writer->WriteFloatAttribute("y", m_Y);
    }
    writer->WriteFloatAttribute("textLength", vertical ? m_VerticalLength : m_Width);
    writer->WriteTextAttributeW("font-family", m_Font.m_Face.GetString());
    // For raised or lowered text "font-size" carries the reduced size and the text's own size goes
    // into an attribute of its own. Size 12, script size 7.5 and shift -4 are written as 16 for
    // the original, 10 for "font-size" and 4 for the shift, which XML counts upwards while y grows
    // downwards.
    if (m_Font.m_Superscript || m_Font.m_Subscript) {
        writer->WriteFloatAttribute("supersuboriginalfont", m_Font.m_Size * 96.0f / 72.0f);
        writer->WriteFloatAttribute("baseline-shift", -m_Font.m_ScriptShift);
        writer->WriteFloatAttribute("font-size", m_Font.m_ScriptSize * PixelsPerPoint);
    } else {
        writer->WriteFloatAttribute("font-size", m_Font.m_Size * PixelsPerPoint);
    }
    if (m_Font.m_Bold)
        writer->WriteTextAttribute("font-weight", "bold");
    if (m_Font.m_Italic)
        writer->WriteTextAttribute("font-style", "italic");
    if (m_Font.m_Underline)
        writer->WriteTextAttribute("text-decoration", "underline");
    writer->WriteColorAttribute("fill", m_Font.m_Color);
    // Converted first, because the white space test below works on the UTF-8 bytes. A no-break
    // space is two other bytes there, so it counts as ordinary text.
    const CAtlStringA text = MakeUTF8StringWithReplacement(m_Text);
    // XML parsers drop text that is only white space, and with it a tab
    // run or a space in a font of its own; a CDATA section keeps it.
    if (IsXmlWhiteSpaceOnly(text))
        writer->WriteCDATAElement(text.GetString());
    else
        writer->WriteEscapedElementContents(text.GetString());
    writer->endElement("tspan");
    return S_OK;
}

// Meant for a freshly built span: bold, italic, underline and the script flags are only ever
// switched on here, so values left from an earlier read would remain.
HRESULT CTSpan::FromXML(TiXmlElement* element, bool vertical)
{
    // Every reader below leaves its default when the attribute is missing,
    // empty or (for numbers) not finite.
    ReadCoordinateAttribute(element, "x", &m_X, XMLdescriptionX);
    ReadCoordinateAttribute(element, "y", &m_Y, XMLdescriptionY);
    // A box from before belongs to the old position and must not outlive it.
    ResetHitBox();
    ReadCoordinateAttribute(
        element, "textLength", vertical ? &m_VerticalLength : &m_Width, XMLdescriptionSpanHeight);
    CXMLElementReader::GetTextAttributeFromNodeW(
        element, "font-family", m_Font.m_Face, XMLdescriptionFontInfo);
    TSpanAsXmlCarries(m_Font.m_Face);

    float pixels = 0;
    ReadFiniteFloatAttribute(element, "font-size", &pixels, XMLdescriptionFontSize);
    m_Font.m_Size = adjustFontHeight(PointsFromPixels(pixels));
    float originalPixels = 0;
    if (SUCCEEDED(ReadFiniteFloatAttribute(
            element, "supersuboriginalfont", &originalPixels, XMLdescriptionSuperSub))) {
        // "font-size" was the reduced size; this one is the text's own.
        m_Font.m_ScriptSize = m_Font.m_Size;
        // Has to follow the copy above, or the reduced size would be lost. Unlike "font-size", the
        // original size does not go through adjustFontHeight.
        m_Font.m_Size = PointsFromPixels(originalPixels);
    }
    float shift = 0;
    ReadFiniteFloatAttribute(element, "baseline-shift", &shift, XMLdescriptionBaselineShift);
    // The sign alone tells the two apart: a shift of 4 means superscript, -4 subscript, and 0 sets
    // neither flag. Below, the sign is flipped, because m_ScriptShift is added to y when drawing
    // and y grows downwards.
    if (shift > 0)
        m_Font.m_Superscript = true;
    else if (shift < 0)
        m_Font.m_Subscript = true;
    m_Font.m_ScriptShift = -shift;

    // Only the exact word counts, in upper or lower case: "Bold" makes the text bold, a numeric
    // weight such as "700" does not.
    CAtlStringA word;
    if (SUCCEEDED(CXMLElementReader::GetTextAttributeFromNode(
            element, "text-decoration", word, XMLdescriptionDecoration))
        && EqualsNoCase(word, "underline"))
        m_Font.m_Underline = true;
    // Emptied before each read so that the word of the previous attribute cannot be compared
    // again.
    word.Empty();
    if (SUCCEEDED(
            CXMLElementReader::GetTextAttributeFromNode(element, "font-weight", word, XMLdescriptionBold))
        && EqualsNoCase(word, "bold"))
        m_Font.m_Bold = true;
    word.Empty();
    if (SUCCEEDED(
            CXMLElementReader::GetTextAttributeFromNode(element, "font-style", word, XMLdescriptionStyle))
        && EqualsNoCase(word, "italic"))
        m_Font.m_Italic = true;
    CXMLElementReader::GetColorAttributeFromNode(element, "fill", &m_Font.m_Color, XMLdescriptionColor);

    CXMLElementReader::GetElementValueW(element, m_Text);
    TSpanAsXmlCarries(m_Text);
    m_Font.m_Mask = FIM_ALL;
    return S_OK;
}

// point is in scaled units, while the span's own place and size are not, so the box is built first
// and scaled afterwards. May store the font metrics, hence not const.
bool CTSpan::IsHit(PointF point, float scale, bool vertical)
{
    // Starts as true, so empty text counts as blank too. Blank spans are never hit; the loop ends
    // at the first visible character.
    bool blank = true;
    for (int i = 0; i < m_Text.GetLength() && blank; ++i)
        blank = std::iswspace(static_cast<wint_t>(m_Text[i])) != 0;
    if (blank)
        return false;

    float left = m_X;
    float top = m_Y;
    float width = 0;
    float height = 0;
    if (vertical) {
        // In vertical text m_Y is the top of the run and not a baseline, so no font metrics are
        // needed: the box is one font size wide and as long as the run.
        width = m_Font.m_Size;
        height = m_VerticalLength;
    } else {
        if (!m_MetricsValid) {
            UpdateFontMetrics();
            m_MetricsValid = true;
        }
        top = m_Y - m_Ascent;
        height = m_Ascent + m_Descent;
        width = m_Width;
        // Raised or lowered text reaches beyond the line's own box.
        if (m_Font.m_Superscript) {
            const float extra = m_Font.m_ScriptSize - m_Font.m_ScriptShift - m_Font.m_Size;
            if (extra > 0) {
                height += extra;
                top -= extra;
            }
        }
        if (m_Font.m_Subscript) {
            // How far lowered text reaches past the normal size: shift 6 and script size 7 in a
            // size of 12 give 1 more at the bottom. Raised text above works the same way with its
            // negative shift, but grows upwards, so the top moves as well.
            const float extra = m_Font.m_ScriptShift + m_Font.m_ScriptSize - m_Font.m_Size;
            if (extra > 0)
                height += extra;
        }
    }
    left *= scale;
    top *= scale;
    width *= scale;
    height *= scale;
    // The margin of 5 on each side is added after scaling and so stays the same at every zoom.
    // Left 20 and width 30 at scale 2 cover 40 to 100 and accept x from 35 up to, but not
    // including, 105.
    return left - 5 <= point.X && point.X < left - 5 + width + 10 && top - 5 <= point.Y
        && point.Y < top - 5 + height + 10;
}

void CTSpan::Render(const boost::shared_ptr<GXGraphicsContext>& context, const RectF& clip, long alpha,
    float greekingSize, bool) const
{
    if (!context || IsAllTabs())
        return;
    const float size = m_Font.m_Size;
    // Treats the text as a box from one font size above the baseline down to the baseline, and
    // skips it when that box lies wholly outside the clip.
    const bool visible = clip.X + clip.Width > m_X && clip.Y + clip.Height > m_Y - size
        && m_X + m_Width > clip.X && m_Y > clip.Y;
    if (!visible)
        return;

    // Kept so that the move and stretch below can be undone at the end; otherwise they would add
    // up from one span to the next.
    const boost::shared_ptr<GXMatrix> saved(new GXMatrix);
    context->GetTransform(saved);
    const uint32_t rgb = RgbOf(m_Font.m_Color);
    if (size < greekingSize) {
        // Too small to read at this zoom: a bar where the text would be.
        const uint32_t barAlpha = static_cast<uint32_t>((alpha >> 1) & 0x7F);
        const GXSolidBrush brush(Color(barAlpha << 24 | rgb));
        // The bar stands on the baseline at half the opacity, 127 for an alpha of 255. With size 4
        // and a baseline at 100 it covers 97 to 100.
        context->FillRectangle(&brush, RectF(m_X, m_Y - 0.75f * size, m_Width, 0.75f * size));
    } else {
        const eGXFontStyle style = eGXFontStyle(CalculateFontStyle());
        const GXFont font(m_Font.m_Face, GetDrawingSize(), style, GXUnitPixel);
        // Trailing spaces are counted here and in the measurement below, because the stored width
        // is compared with the measured one; leaving them out would stretch text that ends in
        // spaces too far.
        GXStringFormat format(GXStringFormatFlagsMeasureTrailingSpaces);
        // The origin is the text's top-left corner.
        format.SetAlignment(GXStringAlignmentNear);
        format.SetLineAlignment(GXStringAlignmentNear);
        const QRectF layout(clip.X, clip.Y, clip.Width, clip.Height);
        const double measured
            = QFontMetricsF(*font.GetRawFont())
                  .boundingRect(layout, Qt::TextExpandTabs | Qt::TextIncludeTrailingSpaces, QString(m_Text))
                  .width();
        // The origin moves to the span's left edge and the text is drawn at x 0, so the stretch
        // works from that edge. Drawn at x 100 instead, a stretch of 1.1 would also push the text
        // to 110.
        context->TranslateTransform(m_X, 0);
        // The text is drawn exactly as wide as the layout stored. Qt measures
        // text at absurd sizes (1e12 points, NaN) as 0 wide; stretching by
        // that would make the transform infinite, so such text is drawn as
        // it comes.
        if (m_Width != 0 && measured > 0 && std::isfinite(measured)) {
            const double stretch = double(m_Width) / measured;
            // A stored width of 66 against a measured 60 gives 1.1. The quotient is checked as a
            // double, since one too large for a float could not be converted to a usable scale.
            if (std::isfinite(stretch) && std::fabs(stretch) <= double(std::numeric_limits<float>::max()))
                context->ScaleTransform(static_cast<float>(stretch), 1);
        }
        GXFontFamily family;
        family.Init(&font);
        // DrawString gets the top of the text, so the ascent is taken off the baseline. With y
        // 100, ascent 11 and shift -4 the text starts at 85, raised by 4.
        const float ascent = static_cast<float>(family.GetCellAscent(style));
        const GXSolidBrush brush(Color(static_cast<uint32_t>(alpha & 0xFF) << 24 | rgb));
        context->DrawString(
            m_Text, -1, &font, PointF(0, m_Y - ascent + m_Font.m_ScriptShift), &format, &brush);
    }
    // Reached by both the bar and the text, so the context goes back with the transform it came
    // with.
    context->SetTransform(saved);
}
