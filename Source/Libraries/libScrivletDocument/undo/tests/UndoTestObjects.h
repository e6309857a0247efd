#pragma once

// The page objects the undo tests put on their lessons: pen strokes drawn
// as a pen draws them, texts, and pictures of any bounds.

#include "CAnnotationInkbased.h"
#include "CColorProp.h"
#include "CScrivletDocument.h"
#include "CTextHelper.h"
#include "CoAnnotationPen.h"
#include "GXBrushConfigure.h"
#include "TestBox.h"

#include <vector>

namespace undotest {

// Page fills: one colour, and a linear gradient between two.
inline GXBrushConfigure SolidFill(uint32_t argb)
{
    GXBrushConfigure brush;
    brush.m_BrushType = GXBrushConfigure::Solid;
    brush.m_SolidBrush.m_Color = Color(argb);
    return brush;
}
inline GXBrushConfigure GradientFill(uint32_t from, uint32_t to)
{
    GXBrushConfigure brush;
    brush.m_BrushType = GXBrushConfigure::LinearGradient;
    brush.m_LinearGradientBrush.m_Color1 = Color(from);
    brush.m_LinearGradientBrush.m_Color2 = Color(to);
    return brush;
}

// A pen stroke through the points; a colour of -1 keeps the pen's own.
inline CComPtr<IAnnotation4Base> Stroke(const std::vector<PointF>& points, long long colour = -1)
{
    CAnnotationInkbased::m_iAvgPoint = 0;
    CComPtr<IAnnotation4Base> pen = CoAnnotationPen::CreateInstance(nullptr);
    const IAnnotation4Base::Context none;
    pen->OnCreateButtonDown(none, points.front().X, points.front().Y, 0, 1);
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        tagRECT redraw;
        pen->OnCreateMouseMove(none, points[i].X, points[i].Y, 0, 1, &redraw);
    }
    pen->OnCreateButtonUp(none, points.back().X, points.back().Y, 1);
    if (colour >= 0)
        pen->PutProperty(CColorProp(PROPERTYID(1), unsigned(colour)));
    return pen;
}

// A straight stroke from (left, y), 200 long, a point every 10.
inline CComPtr<IAnnotation4Base> Line(float left, float y, unsigned colour = 0)
{
    std::vector<PointF> points;
    for (int x = 0; x <= 200; x += 10)
        points.emplace_back(left + float(x), y);
    return Stroke(points, colour);
}

// A text of the lesson's working set, 200 wide and 40 high at (left, top).
inline CComPtr<IAnnotation4Base> Text(
    CScrivletDocument& document, const wchar_t* words, float left, float top)
{
    CAtlString text(words);
    CFontInfo font(CAtlString(L"Arial"), 1, 20, false, false, false, 0);
    CComPtr<IAnnotation4Base> object
        = CTextHelper::CreateTextAnnotation(text, &font, document.GetTempFileManager().get(), 400, 0, false);
    if (object)
        object->put_RawPosition(left, top, left + 200, top + 40, true);
    return object;
}

// A picture-typed test object with the given bounds.
inline CComPtr<IAnnotation4Base> Box(RectF bounds = RectF(10, 10, 20, 10))
{
    CComPtr<IAnnotation4Base> box;
    box.Attach(new TestBox(ANNOTATION_RASTERIMAGE));
    box->put_RawPosition(bounds);
    return box;
}

} // namespace undotest
