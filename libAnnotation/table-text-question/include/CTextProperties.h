#pragma once

// The rich text of every page object that shows formatted text: paragraphs
// of visual lines of spans, all owned, with the size of the edit control the
// text was laid out in. The layout is not computed here: it comes from the
// edit control or the page file and is stored, measured, drawn, hit-tested
// and saved as it is. Edits build a new CTextProperties.
//
// Saved inside the owner's "text" element: the owner opens the element and
// writes its own attributes, GenerateSVG adds the control size and one
// "tspan" per paragraph (holding one per line, holding one per span).

#include "CAtlArray.h"
#include "CAtlString.h"
#include "CFontInfo.h"
#include "LineJustification.h"
#include "PointF.h"
#include "RectF.h"
#include "WinTypes.h"

#include <boost/shared_ptr.hpp>

class CParagraph;
struct HWND__;
class GXGraphicsContext;
class IORVANXMLWriter;
class TiXmlElement;

class CTextProperties {
public:
    // No paragraphs, control width 800, height 0.
    CTextProperties();
    // Deletes the paragraphs, last first.
    ~CTextProperties();
    CTextProperties(const CTextProperties&) = delete;
    CTextProperties& operator=(const CTextProperties&) = delete;

    // A deep copy owned by the caller.
    CTextProperties* Clone() const;

    // "editwidth", "editheight", "forcewidth", "textdirection" on the open
    // element, then the paragraphs. S_OK.
    HRESULT GenerateSVG(IORVANXMLWriter* writer) const;
    // Replaces the paragraphs with those of the element. A missing, empty
    // or non-finite "editwidth" fails before any paragraph changes; a
    // paragraph that fails is dropped and its failure returned, those
    // before it kept. Without a stored control size the size is measured.
    HRESULT LoadFromSVG(TiXmlElement* textElement);

    // Paragraphs joined by "\n".
    CAtlString GetPlainText() const;
    // The paragraphs' HTML, without an enclosing document.
    CAtlString GetHTMLText() const;

    float GetControlWidth() const { return m_ControlWidth; }
    float GetControlHeight() const { return m_ControlHeight; }
    // Forces the width (trimming then leaves it); ignored below 0.0001.
    void SetControlWidthForNewEditObject(float width);
    // Narrows the control to the widest single line, for text whose width
    // does not matter; never widens it, never below 10.
    void TrimControlWidth();
    // Horizontal text: the last line's lowest baseline plus half its size.
    // Vertical text: shrinks to the tallest column, unless the width matters.
    void CalculateControlHeight();
    bool WidthIsImportant() const;
    // Every paragraph right-aligned; true for none.
    bool IsRightJustified() const;
    void SetAlignment(bool alignLeft);
    // Const like the edit bridge that calls it: it changes the paragraphs,
    // not the text's own fields.
    void SetJustification(LINEJUSTIFICATION justification) const;
    int GetTotalLineCount() const;
    void ResetBasicFontInfo(const CFontInfo* font);
    void SetColorForPrinting(unsigned int color);
    // m_CachedFont becomes the paragraphs' fonts combined; unchanged
    // without paragraphs.
    void GenerateCachedFontInfo();

    // The first span hit ends the search.
    bool IsHit(PointF point, float scale);
    // 2 on a span or when no hit box can tell, 1 on none (and for no
    // paragraphs).
    int HitTestAgainstSpans(PointF point) const;
    // Spans at or below maxBaseline end their line. width is not used.
    void Render(const boost::shared_ptr<GXGraphicsContext>& context, const RectF& clip, float width,
        float maxBaseline, long alpha, float greekingSize) const;

    // Edit control (RichEditBridge.h): the paragraphs into an empty control,
    // sizes times scale. S_OK. font and the last argument are not used.
    HRESULT SendToRichEditControl(HWND__* edit, CFontInfo* font, float scale, int unused);
    // The paragraphs are replaced by what the control shows, divided by
    // scale; control width from the control, then trimmed and measured.
    // S_OK; an empty control gives no paragraphs.
    HRESULT CreateFromRichEditControl(HWND__* edit, float scale);

    CAtlArray<CParagraph*> m_Paragraphs;
    float m_ControlWidth;
    float m_ControlHeight;
    bool m_ForceWidth;
    // What the owner reports as the text's font: attributes that differ
    // anywhere are not valid.
    CFontInfo m_CachedFont;
    // The owner keeps its size when it receives this text.
    bool m_KeepObjectSize;
    // Top-to-bottom columns.
    bool m_Vertical;

private:
    void DeleteParagraphs();
};
