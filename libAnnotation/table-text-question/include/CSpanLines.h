#pragma once

// One visual line of rich text: its spans in reading order, each owned by
// the line. A line has out-of-order spans when a span starts left of the one
// before it (mixed writing directions); such lines save every position.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "CFontInfo.h"
#include "LineJustification.h"
#include "PointF.h"
#include "RectF.h"
#include "WinTypes.h"

#include <boost/shared_ptr.hpp>

class CTSpan;
struct HWND__;
class GXGraphicsContext;
class IORVANXMLWriter;
class TiXmlElement;

class CSpanLines {
public:
    CSpanLines() = default;
    // Deletes the spans, last first.
    ~CSpanLines();
    CSpanLines(const CSpanLines&) = delete;
    CSpanLines& operator=(const CSpanLines&) = delete;

    // A deep copy owned by the caller.
    CSpanLines* Clone() const;

    CAtlString GetPlainText() const;
    // The spans as font-tagged HTML; with bulletParagraph the first span is
    // the paragraph's bullet and is written in Georgia, one point larger.
    CAtlString GetHTMLText(bool bulletParagraph) const;
    bool HasOutOfOrderSpans() const;

    HRESULT GenerateSVG(IORVANXMLWriter* writer, bool vertical) const;
    // Spans without a position of their own follow the span before them.
    HRESULT FromXML(TiXmlElement* element, bool vertical);

    // Horizontal: the lowest baseline plus half its size (0 for no spans).
    // Vertical: the column's extent (-10000 for no spans).
    float GetControlHeight(bool vertical) const;
    // The width the line needs, its font size added as a margin; the
    // widest size for vertical text; -1 for a line without spans.
    float GetTrimWidth(bool vertical) const;
    // The first span's left edge; 0 for no spans.
    float GetLeft() const;
    // Moves every span whose edge stays right of 0 (below 0) by dx (dy).
    void ShiftLeft(float dx);
    void ShiftTop(float dy);
    void ResetBasicFontInfo(const CFontInfo* font);
    void SetColorForPrinting(unsigned int color);
    // The fonts of the spans combined, bullets left out; nothing valid for
    // a line of bullets only or no spans.
    CFontInfo GetFontInfo() const;
    // 2 when the point is on a span's hit box or no box can tell, 1 when
    // it is on none.
    int HitTestAgainstSpans(PointF point) const;
    bool IsHit(PointF point, float scale, bool vertical);
    // Draws the spans whose baseline lies above maxBaseline, stopping at the
    // first that does not. width is not used.
    void Render(const boost::shared_ptr<GXGraphicsContext>& context, const RectF& clip, float width,
        float maxBaseline, long alpha, float greekingSize, bool vertical) const;
    // Puts a bullet span (U+00B7 in "Symbol", the line's largest size)
    // before the line, moving the line to make room for it when it is not
    // right-aligned or centred. A line that already starts with a bullet
    // character keeps it and gets none; an empty line gets none.
    void InsertBulletAtStart(LINEJUSTIFICATION justification, bool vertical);

    // Edit control (RichEditBridge.h): the spans but bullets, in order;
    // the position after the last.
    int AddToEditControl(HWND__* edit, int position, CFontInfo* font, float scale);
    // One visual line from start, spans merged as they may; the line's end,
    // or -1 when no line starts there. paragraphEnded when the line ends
    // its paragraph.
    int CreateFromRichEditControl(HWND__* edit, int start, bool& paragraphEnded, float scale);
    // The end of the visual line holding position (at least position + 1),
    // or -1 past the text.
    static int FindLineExtent(HWND__* edit, int position);
    // Measures each span's width and gives all the line's lowest baseline.
    void AdjustBaselines(HWND__* edit);

    CAtlArray<CTSpan*> m_Spans;
};
