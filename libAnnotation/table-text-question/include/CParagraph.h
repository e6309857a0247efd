#pragma once

// One paragraph of rich text: its visual lines (owned), its justification
// and whether it is bulleted. A bulleted paragraph carries its bullet as an
// ordinary first span (U+00B7 in "Symbol") of its first line.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "CFontInfo.h"
#include "LineJustification.h"
#include "PointF.h"
#include "RectF.h"
#include "WinTypes.h"

#include <boost/shared_ptr.hpp>

class CSpanLines;
struct HWND__;
class GXGraphicsContext;
class IORVANXMLWriter;
class TiXmlElement;

class CParagraph {
public:
    CParagraph() = default;
    // Deletes the lines, last first.
    ~CParagraph();
    CParagraph(const CParagraph&) = delete;
    CParagraph& operator=(const CParagraph&) = delete;

    // A deep copy owned by the caller.
    CParagraph* Clone() const;

    int GetLineCount() const;
    // Whether trimming must keep the width: more than one line, or not
    // aligned to the side the text hangs from (right when allRight).
    bool WidthIsImportant(bool allRight) const;
    // The width the only line needs; -1 when the width is important.
    float GetTrimWidth(bool allRight, bool vertical) const;
    // Horizontal: the last line's height. Vertical: the tallest column.
    float GetControlHeight(bool vertical) const;
    CAtlString GetPlainText() const;
    // "<p align='...'>" around the lines; empty for no lines or a
    // justification that has no name.
    CAtlString GetHTMLText() const;

    HRESULT GenerateSVG(IORVANXMLWriter* writer, bool vertical) const;
    // An unknown "justification" reads as left.
    HRESULT FromXML(TiXmlElement* element, bool vertical);

    void ShiftLeft(float dx);
    void ShiftTop(float dy);
    void ResetBasicFontInfo(const CFontInfo* font);
    void SetColorForPrinting(unsigned int color);
    CFontInfo GetFontInfo() const;
    // The first line answer other than 1 ("on no span"), else 1.
    int HitTestAgainstSpans(PointF point) const;
    bool IsHit(PointF point, float scale, bool vertical);
    void Render(const boost::shared_ptr<GXGraphicsContext>& context, const RectF& clip, float width,
        float maxBaseline, long alpha, float greekingSize, bool vertical) const;

    // Edit control (RichEditBridge.h): the lines, the paragraph format and,
    // when addParagraphEnd, a line feed; the control's cursor position.
    int AddToEditControl(HWND__* edit, int start, bool addParagraphEnd, CFontInfo* font, float scale);
    // The paragraph from start; the position after it, or -1 when no line
    // could be read there.
    int CreateFromRichEditControl(HWND__* edit, int start, float scale);

    CAtlArray<CSpanLines*> m_Lines;
    LINEJUSTIFICATION m_Justification = JUSTIFY_LEFT;
    bool m_Bullet = false;
};
