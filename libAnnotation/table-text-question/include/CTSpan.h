#pragma once

// One run of characters in one font at a fixed place: the leaf of rich text
// (CTextProperties > CParagraph > CSpanLines > CTSpan). Positions and widths
// come from the edit control or the page file; the span stores them and
// draws, hit-tests and saves itself with them.
//
// Horizontal text: m_X is the left edge, m_Y the baseline, m_Width the
// advance. Vertical text: m_X is the column's left edge, m_Y the span's top
// in it, m_VerticalLength its extent down the column.

#include "CAtlString.h"
#include "CFontInfo.h"
#include "PointF.h"
#include "RectF.h"
#include "WinTypes.h"

#include <boost/shared_ptr.hpp>

struct HWND__;
class GXGraphicsContext;
class IORVANXMLWriter;
class TiXmlElement;

class CTSpan {
public:
    // The character of a bullet span (in the face "Symbol").
    static constexpr wchar_t BulletChar = 0x00B7;

    // At (0, 0), no font, no text, no source position, lengths 0, no hit box.
    CTSpan();
    CTSpan(const CTSpan&) = delete;
    CTSpan& operator=(const CTSpan&) = delete;

    // A copy owned by the caller; its font metrics are measured afresh.
    CTSpan* Clone() const;

    // Face, charset, bold, italic, size, colour and mask of font; the rest
    // stays. Nothing for null.
    void ResetBasicFontInfo(const CFontInfo* font);
    // White text (0x00FFFFFF) takes color, so that it shows on paper.
    void SetColorForPrinting(unsigned int color);
    bool IsBulletChar() const;
    // Every character is a tab; true for no text.
    bool IsAllTabs() const;
    // Same look (CFontInfo::IsEqual), and a run of tabs only ever grows by a
    // single tab.
    bool CanCombineSpans(const CTSpan* next) const;
    // The GXFont style bits: 1 bold, 2 italic, 4 underline.
    int CalculateFontStyle() const;
    // Fills m_Ascent and m_Descent (negated) from the drawing font.
    void UpdateFontMetrics();
    // The size the span is drawn in: the script size when there is one.
    float GetDrawingSize() const;

    // One "tspan" element, with "x" and "y" when placed (a reader puts a
    // span without them right after the one before).
    HRESULT GenerateSVG(IORVANXMLWriter* writer, bool placed, bool vertical) const;
    // Never fails: every attribute has a default.
    HRESULT FromXML(TiXmlElement* element, bool vertical);

    // The point in object units times scale; 5 units of slack on each side.
    // Measures the font once, on the first horizontal test.
    bool IsHit(PointF point, float scale, bool vertical);
    // Draws the text stretched to its stored width, or a bar of half the
    // alpha when it is smaller than greekingSize. The context's transform
    // is left as it was.
    void Render(const boost::shared_ptr<GXGraphicsContext>& context, const RectF& clip, long alpha,
        float greekingSize, bool vertical) const;

    // Edit control (RichEditBridge.h). Inserts the text at the control's
    // cursor in this span's font, the size times scale (10 points when
    // that is not above 0); position plus the text's length. font is not
    // used.
    int AddToEditControl(HWND__* edit, int position, CFontInfo* font, float scale);
    // This span becomes the one character at position, in model units.
    void CreateFromRichEditControl(HWND__* edit, int position, float scale);

    bool HasHitBox() const;
    void ResetHitBox();

    float m_X;
    float m_Y;
    CFontInfo m_Font;
    CAtlString m_Text;
    // Where in the edit control the span was captured from; -1 for none.
    int32_t m_SourcePosition;
    float m_Width;
    float m_VerticalLength;
    // Left, top, width, height; NaN when unset. Filled by the edit bridge.
    RectF m_HitBox;
    float m_Ascent;
    // Stored negated.
    float m_Descent;
    bool m_MetricsValid;
};
