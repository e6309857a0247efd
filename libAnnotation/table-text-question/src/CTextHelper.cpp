/*
 * Builds and reshapes rich text by passing it through an off-screen QTextEdit. Text or a stored
 * record is loaded into the control, the control wraps it, and a CTextProperties record is read
 * back from the result. SetText, AppendText and CreateTextAnnotationFromRTF trim that record and
 * put it on an annotation object, while Reformat and Rewrap return a new record that the caller
 * must delete. The remaining functions test spans for overlap and convert between a bounding
 * rectangle and the edit rectangle inside it.
 */
#include "CTextHelper.h"

#include "AnnotationFactory.h"
#include "CFontInfo.h"
#include "CFontInfoProp.h"
#include "CParagraph.h"
#include "CSpanLines.h"
#include "CTSpan.h"
#include "CTextProperties.h"
#include "CTextPropertiesPtr.h"
#include "GXFont.h"
#include "HiddenRichEdit.h"
#include "IAnnotation4Base.h"
#include "RichEditBridge.h"

#include <QFontMetrics>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Hands rich text to the object (code 25); the object keeps a copy.
HRESULT TextHelperPutText(IAnnotation4Base* object, CTextProperties* text)
{
    if (!object)
        return E_POINTER;
    CTextPropertiesPtr record(text);
    return object->PutProperty(record);
}

} // namespace

// The object is returned even when SetText fails: a null font, for example, gives an object to
// which no text was put. The result is null only when the factory gives none.
CComPtr<IAnnotation4Base> CTextHelper::CreateTextAnnotation(
    CAtlString& text, CFontInfo* font, ITempFileManager* workingSet, int maxWidth, int maxHeight, bool wrap)
{
    CComPtr<IAnnotation4Base> object = CreateAnnotationObject(ANNOTATION_TEXT, workingSet);
    if (object)
        SetText(object, text, font, maxWidth, maxHeight, wrap);
    return object;
}

HRESULT CTextHelper::SetText(CComPtr<IAnnotation4Base> object, CAtlString& text, CFontInfo* font,
    int maxWidth, int maxHeight, bool wrap)
{
    if (!font)
        return E_POINTER;
    std::unique_ptr<QTextEdit> edit(new QTextEdit);
    edit->setAttribute(Qt::WA_DontShowOnScreen);
    CTSpan span;
    span.m_Font = *font;
    span.m_Text = text;
    span.AddToEditControl(RichEditHandle(edit.get()), 0, font, 1.0f);

    edit->setMaximumSize(
        HiddenRichEditExtent(maxWidth == 0 ? 800 : maxWidth), HiddenRichEditExtent(maxHeight));
    // The maximum size only caps the control, so w and h can be smaller than the limits passed in.
    const int w = edit->width();
    const int h = edit->height();

    // A nonzero script size takes the place of the normal size, so superscript or subscript text
    // is measured as small as it is drawn.
    const float size = font->m_ScriptSize != 0 ? font->m_ScriptSize : font->m_Size;
    int style = 0;
    if (font->m_Bold)
        style |= 1;
    if (font->m_Italic)
        style |= 2;
    if (font->m_Underline)
        style |= 4;
    const GXFont drawing(font->m_Face, size, eGXFontStyle(style), GXUnitPixel);
    // No word-wrap flag is passed, so lines break only where the text itself breaks, and the
    // result is the width of the longest line.
    const int textWidth = QFontMetrics(*drawing.GetRawFont())
                              .boundingRect(QRect(0, 0, w, h),
                                  Qt::TextExpandTabs | Qt::TextIncludeTrailingSpaces, QString(text))
                              .width();

    // Eight pixels of slack are added, within the control's width: with w at 640, a text 120 wide
    // asks for 128, and one 700 wide asks for 640.
    const int width = HiddenRichEditExtent(std::min(double(w), double(textWidth) + 8));
    edit->resize(width, h);
    if (wrap) {
        edit->setLineWrapMode(QTextEdit::FixedPixelWidth);
        edit->setLineWrapColumnOrWidth(width);
    } else {
        edit->setLineWrapMode(QTextEdit::NoWrap);
    }

    std::unique_ptr<CTextProperties> captured(new CTextProperties);
    captured->CreateFromRichEditControl(RichEditHandle(edit.get()), 1.0f);
    captured->TrimControlWidth();
    edit.reset();
    return TextHelperPutText(object, captured.get());
}

// The text shown is the font's own description from GetFontString, so the object displays the font
// it is set in.
HRESULT CTextHelper::SetTextToFont(
    CComPtr<IAnnotation4Base> object, CFontInfo* font, int maxWidth, int maxHeight)
{
    if (!font)
        return E_POINTER;
    CAtlString text = font->GetFontString();
    return SetText(object, text, font, maxWidth, maxHeight, true);
}

HRESULT CTextHelper::SetTextToFont(CComPtr<IAnnotation4Base> object, int maxWidth, int maxHeight)
{
    if (!object)
        return E_POINTER;
    CFontInfoProp record;
    object->GetProperty(&record);
    return SetTextToFont(object, &record.m_Value, maxWidth, maxHeight);
}

HRESULT CTextHelper::AppendText(
    CComPtr<IAnnotation4Base> object, CAtlString& text, CFontInfo* font, float width)
{
    if (!object || !font)
        return E_POINTER;
    // A usable width gets a tenth more room as long as the result stays below 800: 700 becomes
    // 770, but 750 would become 825 and so stays 750. The values 0, -1 and NaN mean no width was
    // given and leave 800.
    double wrapWidth = 800;
    if (width != -1 && width != 0 && !std::isnan(width))
        wrapWidth = double(width) * 1.1 < 800 ? double(width) * 1.1 : double(width);
    std::unique_ptr<QTextEdit> edit = MakeHiddenRichEdit(wrapWidth, 1600, true);
    HWND__* handle = RichEditHandle(edit.get());

    CTextPropertiesPtr current;
    if (SUCCEEDED(object->GetProperty(&current)) && current.m_pTextProperties) {
        // The unique_ptr takes over the record that GetProperty filled in and frees it once the
        // control holds the text.
        std::unique_ptr<CTextProperties> owned(current.m_pTextProperties);
        owned->SendToRichEditControl(handle, nullptr, 1.0f, 0);
    }

    CTSpan span;
    span.m_Font = *font;
    // An empty text is added as one space, so that there is still a span to carry the font.
    span.m_Text = text.IsEmpty() ? CAtlString(L" ") : text;
    QTextCursor cursor = edit->textCursor();
    // The cursor goes to the end so that its position is the offset just after the existing text,
    // where the new span is inserted.
    cursor.movePosition(QTextCursor::End);
    edit->setTextCursor(cursor);
    span.AddToEditControl(handle, cursor.position(), font, 1.0f);

    std::unique_ptr<CTextProperties> captured(new CTextProperties);
    captured->CreateFromRichEditControl(handle, 1.0f);
    captured->TrimControlWidth();
    edit.reset();
    TextHelperPutText(object, captured.get());
    return S_OK;
}

CTextProperties* CTextHelper::Reformat(CTextProperties* text, CFontInfo* font)
{
    if (!text)
        return nullptr;
    // An important width is used as it is, without its fraction; any other is raised to at least
    // 800 so that lines do not break early. For example, 300.7 gives 300 when important and 800
    // when not, and 950.4 gives 950 either way.
    const bool important = text->WidthIsImportant();
    double w = 800;
    if (important)
        w = std::trunc(double(text->GetControlWidth()));
    else if (std::trunc(double(text->GetControlWidth())) > 800)
        w = std::trunc(double(text->GetControlWidth()));
    double h = 5000;
    if (std::trunc(double(text->GetControlHeight())) > 5000)
        h = std::trunc(double(text->GetControlHeight()));
    std::unique_ptr<QTextEdit> edit = MakeHiddenRichEdit(w, h, true);
    HWND__* handle = RichEditHandle(edit.get());
    text->SendToRichEditControl(handle, nullptr, 1.0f, 0);

    // Only the attributes named in the font's mask go into the change, and mergeCharFormat leaves
    // the others as each run has them. Without a font the text is only laid out again.
    if (font) {
        QTextCursor all(edit->document());
        all.select(QTextCursor::Document);
        QTextCharFormat change;
        const uint32_t mask = font->m_Mask;
        if (mask & FIM_COLOR)
            change.setProperty(
                QTextFormat::ForegroundBrush, font->MakeCF2().property(QTextFormat::ForegroundBrush));
        if (mask & (FIM_FACE | FIM_CHARSET))
            change.setProperty(QTextFormat::FontFamily, QString(font->m_Face));
        // A size of zero or less is replaced by 10 points.
        if (mask & FIM_SIZE)
            change.setProperty(QTextFormat::FontPointSize, double(font->m_Size > 0 ? font->m_Size : 10));
        if (mask & FIM_BOLD)
            change.setProperty(QTextFormat::FontWeight, font->m_Bold ? 75 : 50);
        if (mask & FIM_UNDERLINE)
            change.setProperty(QTextFormat::TextUnderlineStyle, font->m_Underline ? 1 : 0);
        if (mask & FIM_ITALIC)
            change.setProperty(QTextFormat::FontItalic, font->m_Italic);
        all.mergeCharFormat(change);
    }
    // The new formats can move line breaks, so the layout is brought up to date before the lines
    // are read back.
    HiddenRichEditForceLayout(edit.get());

    CTextProperties* captured = new CTextProperties;
    captured->CreateFromRichEditControl(handle, 1.0f);
    edit.reset();
    // The record gets the width the text was wrapped at. It is narrowed afterwards only if the
    // source's width did not matter, judged before the round trip.
    captured->m_ControlWidth = float(HiddenRichEditExtent(w));
    if (!important)
        captured->TrimControlWidth();
    return captured;
}

CTextProperties* CTextHelper::Rewrap(CTextProperties* text, float width, bool unused)
{
    (void)unused;
    if (!text)
        return nullptr;
    const int k = HiddenRichEditExtent(double(width) + 0.5);
    std::unique_ptr<QTextEdit> edit = MakeHiddenRichEdit(k, 400, true);
    HWND__* handle = RichEditHandle(edit.get());
    text->SendToRichEditControl(handle, nullptr, 1.0f, 0);
    CTextProperties* captured = new CTextProperties;
    // This also marks the width as forced, so a later TrimControlWidth leaves it alone; a width of
    // almost zero is ignored. A NaN or infinite width is replaced by the control's own extent.
    captured->SetControlWidthForNewEditObject(std::isfinite(width) ? width : float(k));
    captured->CreateFromRichEditControl(handle, 1.0f);
    return captured;
}

// The text is laid out at scale 1 in a control the size of the rectangle; the scale is applied
// only when the lines are read back.
CTextProperties* CTextHelper::Rewrap(CTextProperties* text, CRect& rect, float scale)
{
    if (!text)
        return nullptr;
    std::unique_ptr<QTextEdit> edit = MakeHiddenRichEdit(rect.Width(), rect.Height(), true);
    edit->move(rect.left, rect.top);
    HWND__* handle = RichEditHandle(edit.get());
    text->SendToRichEditControl(handle, nullptr, 1.0f, 0);
    HiddenRichEditForceLayout(edit.get());
    CTextProperties* captured = new CTextProperties;
    captured->CreateFromRichEditControl(handle, scale);
    return captured;
}

CComPtr<IAnnotation4Base> CTextHelper::CreateTextAnnotationFromRTF(
    CAtlString& html, int width, ITempFileManager* workingSet)
{
    std::unique_ptr<QTextEdit> edit = MakeHiddenRichEdit(width == 0 ? 800 : width, 400, true);
    // The string is parsed as HTML, whatever the method's name says.
    edit->document()->setHtml(QString(html));
    std::unique_ptr<CTextProperties> captured(new CTextProperties);
    captured->CreateFromRichEditControl(RichEditHandle(edit.get()), 1.0f);
    captured->TrimControlWidth();
    CComPtr<IAnnotation4Base> object = CreateAnnotationObject(ANNOTATION_TEXT, workingSet);
    if (object)
        TextHelperPutText(object, captured.get());
    return object;
}

bool CTextHelper::AreTspansOverlapping(CTextProperties* text)
{
    if (!text)
        return false;
    // Grows to enclose the spans accepted so far, over all lines and paragraphs. Each new span is
    // compared with this one box and not with every earlier span.
    RectF box;
    for (size_t p = 0; p < text->m_Paragraphs.GetCount(); ++p) {
        const CParagraph* paragraph = text->m_Paragraphs[p];
        for (size_t l = 0; l < paragraph->m_Lines.GetCount(); ++l) {
            const CSpanLines* line = paragraph->m_Lines[l];
            // The range of source positions covered so far in this line; first equal to last means
            // it is still empty.
            int first = 0;
            int last = 0;
            for (size_t s = 0; s < line->m_Spans.GetCount(); ++s) {
                const CTSpan* span = line->m_Spans[s];
                const int source = span->m_SourcePosition;
                if (source == -1 || span->m_Text.IsEmpty())
                    continue;
                // A span that starts inside the covered range is passed over: with 0 to 5 covered,
                // one starting at 3 is skipped and one starting at 5 is tested.
                if (source >= first && source < last)
                    continue;
                if (first == last) {
                    first = source;
                    last = source + span->m_Text.GetLength();
                } else {
                    first = std::min(first, source);
                    last = std::max(last, source + span->m_Text.GetLength());
                }
                // The box rises from m_Y by the font size: m_Y 20 and size 12 give a box from 8 to
                // 20.
                const RectF own(
                    span->m_X, span->m_Y - span->m_Font.m_Size, span->m_Width, span->m_Font.m_Size);
                // The comparisons are strict, so boxes that merely touch along an edge do not
                // overlap.
                if (own.X < box.X + box.Width && box.X < own.X + own.Width && own.Y < box.Y + box.Height
                    && box.Y < own.Y + own.Height)
                    return true;
                // A box without area is replaced, not joined, or the starting point at 0,0 would
                // be drawn into the union.
                if (box.Width <= 1.1920929e-7f || box.Height <= 1.1920929e-7f) {
                    box = own;
                } else {
                    const float left = std::min(box.X, own.X);
                    const float top = std::min(box.Y, own.Y);
                    const float right = std::max(box.X + box.Width, own.X + own.Width);
                    const float bottom = std::max(box.Y + box.Height, own.Y + own.Height);
                    box = RectF(left, top, right - left, bottom - top);
                }
            }
        }
    }
    return false;
}

// The layout holds fractions of the bounds: bounds at 100,50 sized 200 by 100 with layout 0.1,
// 0.2, 0.5, 0.5 give an edit rectangle at 120,70 sized 100 by 50.
RectF CTextHelper::BoundingRectToEditRect(RectF bounds, RectF layout)
{
    return RectF(bounds.X + layout.X * bounds.Width, bounds.Y + layout.Y * bounds.Height,
        bounds.Width * layout.Width, bounds.Height * layout.Height);
}

// Undoes BoundingRectToEditRect: the size comes first, since the offset is a fraction of it. An
// edit rectangle at 120,70 sized 100 by 50 with layout 0.1, 0.2, 0.5, 0.5 gives 200 by 100 at
// 100,50. The layout's width and height must not be zero.
RectF CTextHelper::EditRectToBoundingRect(RectF edit, RectF layout)
{
    const float w = edit.Width / layout.Width;
    const float h = edit.Height / layout.Height;
    return RectF(edit.X - layout.X * w, edit.Y - layout.Y * h, w, h);
}
