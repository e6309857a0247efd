/*
 * Draws, stores and splits a highlighter stroke, a list of points in which each point says whether
 * it is joined to the next. IntermediateDraw repaints the end of a stroke that is still growing,
 * while DrawAnnotation paints the whole of it. Both cut the points into joined runs and choose
 * between a highlighter pen and a translucent one by what the context can do. Opacity, line caps
 * and dash style are refused as properties, since the pens here have fixed alpha values and round
 * ends.
 */
#include "CoAnnotationHilighter.h"

#include "AnnotationFactory.h"
#include "CColorProp.h"
#include "CFloatProp.h"
#include "CLongProp.h"
#include "CMatrixRestore.h"
#include "GXGraphicsContext.h"
#include "GXPen.h"
#include "IORVANXMLWriter.h"
#include "InkPolylineSave.h"
#include "InkStrokeSupport.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The drawing library's highlighter pen of the stroke's colour.
void HilighterPreparePen(GXPen& pen, bool join)
{
    pen.SetStartCap(GXLineCapRound);
    pen.SetEndCap(GXLineCapRound);
    if (join)
        pen.SetLineJoin(GXLineJoinRound);
}

} // namespace

CoAnnotationHilighter::CoAnnotationHilighter(ITempFileManager* workingSet)
    : CAnnotationInkbased(workingSet)
{
    m_nOpacity = 128;
}

CoAnnotationHilighter::~CoAnnotationHilighter() = default;

CComPtr<IAnnotation4Base> CoAnnotationHilighter::CreateInstance(ITempFileManager* workingSet)
{
    CComPtr<IAnnotation4Base> made;
    // Attach adds no reference, so the caller ends up owning the one the new object came with.
    made.Attach(new CoAnnotationHilighter(workingSet));
    return made;
}

HRESULT CoAnnotationHilighter::PutProperty(const CAnnProp& property)
{
    // CoAnnotationPen uses these ids for opacity (4), start and end cap (19, 20) and dash style
    // (21). GetProperty refuses the same set, and the two lists have to stay alike.
    switch (int(property.m_ID)) {
    case 4:
    case 19:
    case 20:
    case 21:
        return E_NOTIMPL;
    default:
        return CAnnotationInkbased::PutProperty(property);
    }
}

HRESULT CoAnnotationHilighter::GetProperty(CAnnProp* property)
{
    if (!property)
        return E_POINTER;
    switch (int(property->m_ID)) {
    case 4:
    case 19:
    case 20:
    case 21:
        return E_NOTIMPL;
    default:
        return CAnnotationInkbased::GetProperty(property);
    }
}

void CoAnnotationHilighter::AdjustBoundingRectToSelectionRect(RectF& rect, float)
{
    // With a line width of 10 and a selection margin of 4, each side moves out by 9. A stroke of
    // fewer than two points has no line to measure from and takes the pen inflation;
    // DrawAnnotation relies on that for the size of a single dot.
    const float margin
        = GetNumberOfPoints() < 2 ? GetPenInflation() : float(m_nLineWidth) * 0.5f + m_fSelectionMargin;
    rect.X -= margin;
    rect.Y -= margin;
    rect.Width += 2 * margin;
    rect.Height += 2 * margin;
}

HRESULT CoAnnotationHilighter::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    // The callback refers to this call's arguments, so it must run before SaveStroke returns.
    return InkPolylineSave::SaveStroke(*this, m_rcBounds, m_Color, flavour, writer, index, [&] {
        writer->WriteTextAttribute("stroke-linecap", "round");
        writer->WriteTextAttribute("stroke-linejoin", "round");
        writer->WriteTextAttribute("hilighter", "1");
        CAnnotationInkbased::AddAttributes(flavour, writer);
    });
}

void CoAnnotationHilighter::IntermediateDraw(const Context& context, float)
{
    using InkStrokeSupport::ColorFromColorRef;
    const int count = GetNumberOfPoints();
    if (!context || count == 0)
        return;
    const bool transparent = context->IsTransparent();
    // A lone point is drawn here just on a transparent context; elsewhere it waits for a second
    // one.
    if (count == 1 && !transparent)
        return;
    const float w = float(m_nLineWidth);
    PointF p0;
    PointF p1;
    if (count == 1) {
        p0 = GetPoint(0, true);
        // A line of almost no length, which the round caps turn into a dot.
        p1 = PointF(p0.X + 0.001f, p0.Y);
    } else {
        p0 = GetPoint(count - 2, true);
        p1 = GetPoint(count - 1, true);
    }
    if (transparent) {
        GXPen pen(ColorFromColorRef(m_Color, 150), std::max(1.0f, GetAdjustedPenWidth()), false);
        HilighterPreparePen(pen, false);
        context->DrawLine(&pen, p0, p1);
        return;
    }
    GXPen highlighter(ColorFromColorRef(m_Color, 255), std::max(1.0f, w), true);
    HilighterPreparePen(highlighter, false);
    const float left = std::min(p0.X, p1.X) - w;
    const float top = std::min(p0.Y, p1.Y) - w;
    // Whole runs are drawn below, but the clip limits the paint to the newest segment's box plus
    // one line width. From (10, 10) to (30, 20) at width 5 that is 30 by 20 starting at (5, 5).
    context->SetClip(RectF(left, top, std::fabs(p1.X - p0.X) + 2 * w, std::fabs(p1.Y - p0.Y) + 2 * w));
    std::vector<PointF> run;
    for (int i = 0; i < count; ++i) {
        run.push_back(GetPoint(i, true));
        if (i + 1 < count && m_Points[size_t(i)].connected)
            continue;
        if (run.size() > 1)
            context->DrawLines(&highlighter, run.data(), int(run.size()));
        run.clear();
    }
    context->ResetClip();
}

HRESULT CoAnnotationHilighter::DrawAnnotation(const Context& context, RectF rect, bool preview, float)
{
    using InkStrokeSupport::ColorFromColorRef;
    if (!context)
        return S_OK;
    if (!preview && IsOutsideRedrawRect(rect))
        return S_OK;
    const int count = GetNumberOfPoints();
    if (count == 0)
        return S_OK;
    // Must stand before the interior matrix is applied and live until the return; nothing else
    // here puts the transform back.
    CMatrixRestore keep(context);
    ApplyInteriorDrawingMatrix(context, &rect);

    const float w = std::fabs(float(m_nLineWidth));
    GXPen highlighter(ColorFromColorRef(m_Color, 255), std::max(1.0f, w), true);
    HilighterPreparePen(highlighter, true);
    if (count == 1) {
        RectF r = m_rcBounds;
        AdjustBoundingRectToSelectionRect(r, 1.0f);
        return context->DrawHighlighterForSinglePoint(&highlighter, r);
    }

    const bool transparent = context->IsTransparent();
    const bool plain = preview || context->GetUseNonROP2Highlighter();
    GXPen translucent(ColorFromColorRef(m_Color, 150),
        transparent ? std::max(1.0f, GetAdjustedPenWidth()) : std::max(1.0f, w), false);
    HilighterPreparePen(translucent, !transparent);
    // A transparent context gets the translucent pen at the adjusted width, a preview or a context
    // without the ROP2 highlighter gets it at the plain width, and the rest get the highlighter
    // pen.
    const GXPen* pen = transparent ? &translucent : plain ? &translucent : &highlighter;

    std::vector<PointF> run;
    for (int i = 0; i < count; ++i) {
        run.push_back(GetPoint(i));
        // The flag belongs to the point before the gap. Of five points with the third unconnected,
        // 0 to 2 and 3 to 4 become separate lines; a run of one point is dropped.
        if (i + 1 < count && m_Points[size_t(i)].connected)
            continue;
        if (run.size() > 1)
            context->DrawLines(pen, run.data(), int(run.size()));
        run.clear();
    }
    return S_OK;
}

CComPtr<IAnnotation4Base> CoAnnotationHilighter::CreateMatchingSegment(CAtlArray<PointF>& points, bool, bool)
{
    CComPtr<IAnnotation4Base> made = CreateAnnotationObject(GetAnnotationType(), GetTempFileManager());
    if (!made)
        return made;
    made->InitializeAnnotationFromVectorList(points);
    made->PutProperty(CColorProp(PROPERTYID(1), m_Color));
    made->PutProperty(CLongProp(PROPERTYID(3), m_nLineWidth));
    // The ratio is folded into the factor, so the new piece, which starts from its own points,
    // keeps the thickness of this stroke.
    made->PutProperty(CFloatProp(PROPERTYID(22), GetMinRatio() * m_fThicknessFactor));
    return made;
}
