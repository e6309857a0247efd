/*
 * Handles one line of text as an array of owned CTSpan pieces: reads and writes them as nested
 * tspan elements, turns them into plain text or HTML, draws and hit-tests them, moves them and can
 * put a bullet in front. FromXML and GenerateSVG share one rule: a span without a place of its own
 * stands where the span before it ends. A change to the running position in one needs the same
 * change in the other. Text, drawing and output follow array order, not the x positions.
 */
#include "CSpanLines.h"

#include "CCLocaleScope.h"
#include "CTSpan.h"
#include "CXMLElementReader.h"
#include "GXGraphicsContext.h"
#include "IORVANXMLWriter.h"
#include "OwnedArray.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

namespace {

// A number as the page gets it back: written to two places, then read.
float SpanLinesAsRead(float value)
{
    char text[64];
    // 64 characters are enough: the largest float, about 3.4e38, takes 39 digits, a sign, a point
    // and two decimals, 43 in all. Both calls ignore the locale, so 12.346 becomes "12.35" and
    // reads back as 12.35 everywhere.
    const std::to_chars_result written
        = std::to_chars(text, text + sizeof text, double(value), std::chars_format::fixed, 2);
    float read = 0;
    std::from_chars(text, written.ptr, read);
    return read;
}

// "&", "<" and ">" as entities: span text from a page file must not become
// markup in the HTML handed to other programs.
CAtlString EscapeHtmlText(const CAtlString& text)
{
    // Built as a new string in one pass over the source, so the "&" of an entity just added is not
    // escaped again. Text that already reads "&lt;" comes out as "&amp;lt;" and shows as typed.
    CAtlString escaped;
    for (int i = 0; i < text.GetLength(); ++i) {
        const wchar_t c = text[i];
        if (c == L'&')
            escaped += L"&amp;";
        else if (c == L'<')
            escaped += L"&lt;";
        else if (c == L'>')
            escaped += L"&gt;";
        else
            escaped += c;
    }
    return escaped;
}

// The face sits inside face='...': quotes must not end the attribute either.
CAtlString EscapeHtmlAttribute(const CAtlString& text)
{
    CAtlString escaped;
    for (int i = 0; i < text.GetLength(); ++i) {
        const wchar_t c = text[i];
        if (c == L'&')
            escaped += L"&amp;";
        else if (c == L'<')
            escaped += L"&lt;";
        else if (c == L'>')
            escaped += L"&gt;";
        else if (c == L'\'')
            escaped += L"&#39;";
        else if (c == L'"')
            escaped += L"&quot;";
        else
            escaped += c;
    }
    return escaped;
}

// "%f" with a decimal point whatever the process locale.
CAtlString FormatSize(float size)
{
    CCLocaleScope cLocale;
    CAtlString text;
    text.Format(L"%f", double(size));
    return text;
}

// colorRef holds red in its low byte, while HTML wants red first, so the bytes are written from
// the low end up: 0x00332211 gives "#112233". The caller must close the tag with </font>.
CAtlString FontTag(float size, const CAtlString& face, unsigned int colorRef)
{
    CAtlString color;
    color.Format(L"%02x%02x%02x", colorRef & 0xFFu, colorRef >> 8 & 0xFFu, colorRef >> 16 & 0xFFu);
    CAtlString tag(L"<font size='");
    tag += FormatSize(size);
    tag += L"' face='";
    tag += EscapeHtmlAttribute(face);
    tag += L"' color = '#";
    tag += color;
    tag += L"'>";
    return tag;
}

} // namespace

// The line owns its spans: the array holds bare pointers, and they are freed here.
CSpanLines::~CSpanLines()
{
    for (size_t i = m_Spans.GetCount(); i > 0; --i)
        delete m_Spans[i - 1];
}

CSpanLines* CSpanLines::Clone() const
{
    // Held by a unique_ptr until the end, so that an exception halfway frees the copy and, through
    // its destructor, the spans it already holds.
    std::unique_ptr<CSpanLines> copy(new CSpanLines);
    for (size_t i = 0; i < m_Spans.GetCount(); ++i) {
        std::unique_ptr<CTSpan> span(m_Spans[i]->Clone());
        AppendOwnedOrThrow(copy->m_Spans, span);
    }
    return copy.release();
}

CAtlString CSpanLines::GetPlainText() const
{
    CAtlString text;
    for (size_t i = 0; i < m_Spans.GetCount(); ++i)
        text += m_Spans[i]->m_Text;
    return text;
}

// Each span becomes a font element of its own. bulletParagraph alone decides that the first span
// is treated as the bullet; its text is not looked at.
CAtlString CSpanLines::GetHTMLText(bool bulletParagraph) const
{
    CAtlString html;
    for (size_t i = 0; i < m_Spans.GetCount(); ++i) {
        const CTSpan& span = *m_Spans[i];
        const CFontInfo& font = span.m_Font;
        const bool bullet = bulletParagraph && i == 0;
        if (bullet) {
            // The symbol face does not travel to other programs.
            html += FontTag(font.m_Size + 1, CAtlString(L"Georgia"), font.m_Color);
            html += L"<b>";
        } else {
            html += FontTag(font.m_Size, font.m_Face, font.m_Color);
        }
        if (font.m_Bold)
            html += L"<b>";
        if (font.m_Italic)
            html += L"<i>";
        if (font.m_Underline)
            html += L"<u>";
        // The closing tags below run in the reverse order of the opening ones, the bullet's own
        // <b> outermost, so the elements stay properly nested even for a bullet that is bold
        // itself.
        html += EscapeHtmlText(span.m_Text);
        if (font.m_Underline)
            html += L"</u>";
        if (font.m_Italic)
            html += L"</i>";
        if (font.m_Bold)
            html += L"</b>";
        if (bullet)
            html += L"</b>";
        html += L"</font>";
    }
    return html;
}

// Compares neighbours by x only. Equal values count as in order, so a vertical line whose spans
// share one x passes.
bool CSpanLines::HasOutOfOrderSpans() const
{
    for (size_t i = 1; i < m_Spans.GetCount(); ++i) {
        if (m_Spans[i]->m_X < m_Spans[i - 1]->m_X)
            return true;
    }
    return false;
}

// Writes the line as an outer tspan with one tspan for each span, leaving out x and y where
// FromXML would work out the same place. After a span at x 10 that is 30 wide, the next one at
// 40.004 reads back as 40.00 and needs no place, but one at 40.01 does.
HRESULT CSpanLines::GenerateSVG(IORVANXMLWriter* writer, bool vertical) const
{
    if (!writer)
        return E_INVALIDARG;
    writer->startElement("tspan");
    const bool outOfOrder = HasOutOfOrderSpans();
    // Where the reader puts a span written without "x" and "y": right
    // after the one before, as that one reads back. Only a span standing
    // exactly there leaves its place out, so that a read gives it back.
    PointF running;
    for (size_t i = 0; i < m_Spans.GetCount(); ++i) {
        const CTSpan& span = *m_Spans[i];
        const CTSpan* previous = i == 0 ? nullptr : m_Spans[i - 1];
        // Places are compared as they will be read back, not as held in memory; otherwise
        // differences below a hundredth would force a place onto spans that do not need it.
        const PointF written(SpanLinesAsRead(span.m_X), SpanLinesAsRead(span.m_Y));
        const bool placed = !previous || outOfOrder || previous->IsAllTabs() || previous->IsBulletChar()
            || written.X != SpanLinesAsRead(running.X) || written.Y != SpanLinesAsRead(running.Y);
        span.GenerateSVG(writer, placed, vertical);
        // From here on the loop plays the reader. FromXML takes 0, 0 on a later span as "no place
        // given" and uses the running position, so the same must happen here or the spans that
        // follow would be judged against the wrong point.
        PointF read = placed ? written : running;
        if (previous && read.X == 0 && read.Y == 0)
            read = running;
        running = vertical ? PointF(read.X, read.Y + SpanLinesAsRead(span.m_VerticalLength))
                           : PointF(read.X + SpanLinesAsRead(span.m_Width), read.Y);
    }
    writer->endElement("tspan");
    return S_OK;
}

// Adds the spans to those already in the line. On failure it returns at once and the spans read so
// far stay in m_Spans.
HRESULT CSpanLines::FromXML(TiXmlElement* element, bool vertical)
{
    CAtlArray<TiXmlElement*> children;
    CXMLElementReader::GetNamedChildNodes(element, children, "/tspan");
    PointF running;
    for (size_t i = 0; i < children.GetCount(); ++i) {
        std::unique_ptr<CTSpan> span(new CTSpan);
        const HRESULT hr = span->FromXML(children[i], vertical);
        if (FAILED(hr))
            return hr;
        // Only the first span of a plain line carries its position.
        if (i > 0 && span->m_X == 0 && span->m_Y == 0) {
            span->m_X = running.X;
            span->m_Y = running.Y;
        }
        // The end of this span, along the direction of writing, is where the next one goes if it
        // has no place. With x 10, y 20 and a width of 30, that is 40, 20. It has to be worked out
        // after the fallback above, so that several spans without a place follow one another.
        running = vertical ? PointF(span->m_X, span->m_Y + span->m_VerticalLength)
                           : PointF(span->m_X + span->m_Width, span->m_Y);
        if (!AppendOwned(m_Spans, span))
            return E_OUTOFMEMORY;
    }
    return S_OK;
}

// For a horizontal line this is the lowest reach measured from y 0, not from the line's own top: a
// baseline at 100 with size 20 gives 110. A vertical line is measured from its topmost span: y 10,
// length 50 and size 12 give 72 - 10 = 62.
float CSpanLines::GetControlHeight(bool vertical) const
{
    if (vertical) {
        float bottom = 0;
        float top = 10000;
        for (size_t i = 0; i < m_Spans.GetCount(); ++i) {
            const CTSpan& span = *m_Spans[i];
            bottom = std::max(bottom, span.m_Y + span.m_VerticalLength + span.m_Font.m_Size);
            top = std::min(top, span.m_Y);
        }
        return bottom - top;
    }
    float height = 0;
    for (size_t i = 0; i < m_Spans.GetCount(); ++i) {
        const CTSpan& span = *m_Spans[i];
        height = std::max(height, span.m_Y + 0.5f * span.m_Font.m_Size);
    }
    return height;
}

// Returns -1 for a line without spans. A vertical line is as wide as its largest font. A
// horizontal one runs from the leftmost x to the furthest right end plus that span's font size:
// spans at 10 and 40, 30 and 20 wide, both of size 12, give 72 - 10 = 62.
float CSpanLines::GetTrimWidth(bool vertical) const
{
    if (m_Spans.IsEmpty())
        return -1;
    if (vertical) {
        float widest = -10000;
        for (size_t i = 0; i < m_Spans.GetCount(); ++i)
            widest = std::max(widest, m_Spans[i]->m_Font.m_Size);
        return widest;
    }
    float right = 0;
    float left = 10000;
    for (size_t i = 0; i < m_Spans.GetCount(); ++i) {
        const CTSpan& span = *m_Spans[i];
        right = std::max(right, span.m_X + span.m_Width + span.m_Font.m_Size);
        left = std::min(left, span.m_X);
    }
    return right - left;
}

// The x of the first span in the array, which need not be the smallest x when the spans are out of
// order.
float CSpanLines::GetLeft() const
{
    return m_Spans.IsEmpty() ? 0.0f : m_Spans[0]->m_X;
}

// Each span is tested on its own and moves only if it stays right of 0. With dx 10, a span at 30
// goes to 20, while one at 10 stays.
void CSpanLines::ShiftLeft(float dx)
{
    for (size_t i = 0; i < m_Spans.GetCount(); ++i) {
        CTSpan& span = *m_Spans[i];
        if (span.m_X - dx > 0)
            span.m_X -= dx;
    }
}

void CSpanLines::ShiftTop(float dy)
{
    for (size_t i = 0; i < m_Spans.GetCount(); ++i) {
        CTSpan& span = *m_Spans[i];
        if (span.m_Y - dy > 0) {
            span.m_Y -= dy;
            // The stored box still describes the old height on the page, so it is dropped.
            span.ResetHitBox();
        }
    }
}

void CSpanLines::ResetBasicFontInfo(const CFontInfo* font)
{
    for (size_t i = 0; i < m_Spans.GetCount(); ++i)
        m_Spans[i]->ResetBasicFontInfo(font);
}

void CSpanLines::SetColorForPrinting(unsigned int color)
{
    for (size_t i = 0; i < m_Spans.GetCount(); ++i)
        m_Spans[i]->SetColorForPrinting(color);
}

// Bullets are skipped so that their symbol face does not mix into the font of the text. The first
// other span sets the result and later ones are combined into it; with no such span, a default
// CFontInfo comes back.
CFontInfo CSpanLines::GetFontInfo() const
{
    CFontInfo combined;
    bool first = true;
    for (size_t i = 0; i < m_Spans.GetCount(); ++i) {
        const CTSpan& span = *m_Spans[i];
        if (span.IsBulletChar())
            continue;
        if (first) {
            combined = span.m_Font;
            first = false;
        } else {
            combined.Combine(span.m_Font);
        }
    }
    return combined;
}

// Returns 2 when the point lies in a span's box, 1 when there are usable boxes but none holds it,
// and 2 again when no box is usable, so that a line without boxes is not ruled out.
int CSpanLines::HitTestAgainstSpans(PointF point) const
{
    bool usable = false;
    for (size_t i = 0; i < m_Spans.GetCount(); ++i) {
        const CTSpan& span = *m_Spans[i];
        // HasHitBox has to be asked as well: an unset box is made of NaN, and NaN passes both size
        // tests because it is not <= 0.
        if (!span.HasHitBox() || span.m_HitBox.Width <= 0 || span.m_HitBox.Height <= 0)
            continue;
        usable = true;
        const RectF& box = span.m_HitBox;
        // Left and top edges belong to the box, right and bottom do not: X 10 with Width 20 takes
        // 10 but not 30, so touching boxes never both claim a point.
        if (box.X <= point.X && point.X < box.X + box.Width && box.Y <= point.Y
            && point.Y < box.Y + box.Height)
            return 2;
    }
    return usable ? 1 : 2;
}

// Not const, because CTSpan::IsHit may measure and store font metrics on first use.
bool CSpanLines::IsHit(PointF point, float scale, bool vertical)
{
    for (size_t i = 0; i < m_Spans.GetCount(); ++i) {
        if (m_Spans[i]->IsHit(point, scale, vertical))
            return true;
    }
    return false;
}

void CSpanLines::Render(const boost::shared_ptr<GXGraphicsContext>& context, const RectF& clip, float,
    float maxBaseline, long alpha, float greekingSize, bool vertical) const
{
    for (size_t i = 0; i < m_Spans.GetCount(); ++i) {
        const CTSpan& span = *m_Spans[i];
        // Stops the whole line, not just this span: later spans are not drawn even if their
        // baselines are higher up. The negated test also stops at a NaN baseline.
        if (!(span.m_Y < maxBaseline))
            break;
        span.Render(context, clip, alpha, greekingSize, vertical);
    }
}

// The bullet takes the largest font size in the line and the first span's colour. With right or
// centre justification the text stays put and the bullet goes one size before it: first x 100 and
// size 12 put it at 88, with a width of 6.
void CSpanLines::InsertBulletAtStart(LINEJUSTIFICATION justification, bool vertical)
{
    // Nothing to put a bullet before, nor a first span to place it by.
    if (m_Spans.IsEmpty())
        return;
    const CTSpan& first = *m_Spans[0];
    float largest = 0;
    for (size_t i = 0; i < m_Spans.GetCount(); ++i)
        largest = std::max(largest, m_Spans[i]->m_Font.m_Size);

    std::unique_ptr<CTSpan> bullet(new CTSpan);
    bullet->m_Text = CAtlString(CTSpan::BulletChar, 1);
    bullet->m_Font = CFontInfo(CAtlString(L"Symbol"), 0, largest, false, false, false, first.m_Font.m_Color);
    if (justification == JUSTIFY_RIGHT || justification == JUSTIFY_CENTER) {
        if (vertical) {
            bullet->m_X = first.m_X;
            bullet->m_Y = first.m_Y - largest;
            bullet->m_VerticalLength = 0.5f * largest;
        } else {
            bullet->m_X = first.m_X - largest;
            bullet->m_Y = first.m_Y;
            bullet->m_Width = 0.5f * largest;
        }
    } else if (vertical) {
        bullet->m_X = first.m_X;
        bullet->m_Y = 0;
        bullet->m_VerticalLength = 0.5f * largest;
    } else {
        // The bullet stands at the left edge; the text starts two sizes in.
        bullet->m_X = 0;
        // Taken before the loop, which changes first.m_X too. With the first span at 50 and size
        // 12, the move is 26 and the text starts at 24; from 10 the move is -14 and the text goes
        // right to 24.
        const float move = first.m_X - 2 * largest;
        if (move != 0) {
            for (size_t i = 0; i < m_Spans.GetCount(); ++i)
                m_Spans[i]->m_X -= move;
        }
        bullet->m_Y = first.m_Y;
        bullet->m_Width = 0.5f * largest;
    }
    if (!first.m_Text.IsEmpty() && first.m_Text[0] == CTSpan::BulletChar)
        return;
    // Insert first, release after: if the insertion throws, the unique_ptr still owns the bullet
    // and frees it.
    m_Spans.InsertAt(0, bullet.get());
    bullet.release();
}
