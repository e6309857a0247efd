/*
 * Draws, stores and splits a pen stroke with opacity, dash style and optional line caps.
 * DrawAnnotation paints the finished look: the points are cut into joined runs, and an opaque
 * solid stroke gets a half-transparent rim under a slightly narrower core. IntermediateDraw adds
 * just the newest segment while the stroke grows, so it needs a call for each new point.
 * CreateMatchingSegment hands the stroke's properties to a piece of it, with a cap going to the
 * piece that holds that end.
 */
#include "CoAnnotationPen.h"

#include "AnnotationFactory.h"
#include "CColorProp.h"
#include "CDashStyleProp.h"
#include "CFloatProp.h"
#include "CLineCapProp.h"
#include "CLongProp.h"
#include "GXCustomLineCap.h"
#include "GXGraphicsContext.h"
#include "GXMatrix.h"
#include "GXPen.h"
#include "GXSolidBrush.h"
#include "IORVANXMLWriter.h"
#include "InkPolylineSave.h"
#include "InkStrokeSupport.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A copy of the stroke's cap sized for a pen of penWidth drawing a line w
// wide; the stroke's own cap stays as it is.
std::unique_ptr<GXCustomLineCap> ScaledCapCopy(
    eGXLineCap kind, const GXCustomLineCap& cap, float w, float penWidth)
{
    std::unique_ptr<GXCustomLineCap> copy(CreateLineCap(kind));
    // A custom cap grows with its pen, so the factor makes up for a pen that is not w wide. A cap
    // scale of 2 at w = 10 on a pen of 8 becomes 2.5, and 2.5 times 8 is again 20. The callers'
    // penWidth is at least 1, which keeps the division defined.
    if (copy)
        copy->SetWidthScale(cap.GetWidthScale() * w / penWidth);
    return copy;
}

} // namespace

CoAnnotationPen::CoAnnotationPen(ITempFileManager* workingSet)
    : CAnnotationInkbased(workingSet)
{
}

CoAnnotationPen::~CoAnnotationPen() = default;

CComPtr<IAnnotation4Base> CoAnnotationPen::CreateInstance(ITempFileManager* workingSet)
{
    CComPtr<IAnnotation4Base> made;
    made.Attach(new CoAnnotationPen(workingSet));
    return made;
}

HRESULT CoAnnotationPen::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    // Two callbacks: the first writes the stroke's attributes, the second its markers. Both refer
    // to this call's arguments and must run before SaveStroke returns.
    return InkPolylineSave::SaveStroke(
        *this, m_rcBounds, m_Color, flavour, writer, index,
        [&] {
            if (m_DashStyle == GXDashStyleSolid) {
                writer->WriteTextAttribute("stroke-linecap", "round");
                writer->WriteTextAttribute("stroke-linejoin", "round");
            }
            CAnnotationInkbased::AddAttributes(flavour, writer);
        },
        [&] { return WriteMarkersIfNeeded(flavour, writer); });
}

HRESULT CoAnnotationPen::DrawAnnotation(const Context& context, RectF rect, bool preview, float scale)
{
    using InkStrokeSupport::ColorFromColorRef;
    if (!context)
        return S_OK;
    if (!preview && IsOutsideRedrawRect(rect))
        return S_OK;
    const int count = GetNumberOfPoints();
    if (count == 0)
        return S_OK;

    boost::shared_ptr<GXMatrix> saved(new GXMatrix);
    // Saved after the early exits, so from here on the one way out is the end of the method, where
    // it is put back.
    context->GetTransform(saved);
    ApplyInteriorDrawingMatrix(context, &rect);

    std::vector<PointF> points(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        points[size_t(i)] = GetPoint(i);

    const int opacity = int(m_nOpacity);
    // The rim is left out for a see-through stroke, where it would show through the core, and for
    // dashes, where its unbroken line would fill the gaps.
    const bool outline = opacity == 255 && m_DashStyle == GXDashStyleSolid && !preview;
    const float w = GetAdjustedPenWidth();
    // One device pixel in stroke units; a scale of zero or less counts as 1.
    const float d = scale > 0 ? 1 / scale : 1;
    const Color outerColour = ColorFromColorRef(m_Color, opacity == 255 ? 128 : opacity);
    const Color innerColour = ColorFromColorRef(m_Color, opacity);
    // At w = 5 and scale 2, d is 0.5: the rim is 5.5 wide and the core 4.5, which leaves a soft
    // edge of a quarter pixel inside and outside the true border, measured in pixels as half of
    // one each.
    const float outerWidth = std::max(1.0f, w + d);
    float innerWidth = outline ? std::max(1.0f, w - d) : std::max(1.0f, w);
    // A preview is at least 13 wide, however thin the stroke.
    if (preview)
        innerWidth = std::max(13.0f, innerWidth);

    if (count == 1) {
        RectF r = m_rcBounds;
        AdjustBoundingRectToSelectionRect(r, scale);
        // The smaller side keeps the dot round when the bounds are not square.
        const float side = std::min(r.Width, r.Height);
        GXSolidBrush brush(innerColour);
        context->FillEllipse(&brush, r.X, r.Y, side, side);
    } else {
        int first = 0;
        for (int i = 0; i < count; ++i) {
            // Goes on until the run's last point: one that is not joined to the next, or the end
            // of the stroke.
            if (i + 1 < count && m_Points[size_t(i)].connected)
                continue;
            const int last = i;
            // Fresh pens for each run: a pen cannot let go of a drawable cap.
            GXPen outer(outerColour, outerWidth, false);
            outer.SetLineJoin(GXLineJoinRound);
            outer.SetStartCap(GXLineCapRound);
            outer.SetEndCap(GXLineCapRound);
            GXPen inner(innerColour, innerWidth, false);
            inner.SetStartCap(GXLineCapRound);
            inner.SetEndCap(GXLineCapRound);
            inner.SetLineJoin(GXLineJoinRound);
            if (m_DashStyle != GXDashStyleSolid)
                inner.SetDashStyle(m_DashStyle);

            // The pens get bare pointers to these caps, so the caps must outlive the DrawLines
            // calls below.
            std::unique_ptr<GXCustomLineCap> startCap;
            std::unique_ptr<GXCustomLineCap> endCap;
            // Of several runs, just the one that begins at point 0 can carry the start cap, and
            // the one that reaches the last point the end cap. While the stroke is being created
            // its last point is not final, so the end cap waits.
            if (first == 0 && m_pStartCustomCap && !m_bStartErased)
                startCap = ScaledCapCopy(m_StartCap, *m_pStartCustomCap, w, innerWidth);
            if (m_pEndCustomCap && !m_bBeingCreated && last == count - 1)
                endCap = ScaledCapCopy(m_EndCap, *m_pEndCustomCap, w, innerWidth);
            if (startCap)
                inner.SetCustomStartCap(startCap.get());
            if (endCap)
                inner.SetCustomEndCap(endCap.get());

            const int length = last - first + 1;
            if (outline)
                context->DrawLines(&outer, &points[size_t(first)], length);
            context->DrawLines(&inner, &points[size_t(first)], length);
            first = i + 1;
        }
    }
    context->SetTransform(saved);
    return S_OK;
}

void CoAnnotationPen::IntermediateDraw(const Context& context, float scale)
{
    using InkStrokeSupport::ColorFromColorRef;
    const int count = GetNumberOfPoints();
    if (!context || count == 0)
        return;
    const float width = float(m_nLineWidth);
    const float d = scale > 0 ? 1 / scale : 1;
    GXPen outer(ColorFromColorRef(m_Color, 128), std::max(1.0f, width + d), false);
    // Successive segments meet end to end. Round ends on this half-transparent pen would overlap
    // at each joint and show as darker spots; the core's round ends close the joints instead.
    outer.SetStartCap(GXLineCapFlat);
    outer.SetEndCap(GXLineCapFlat);
    GXPen inner(ColorFromColorRef(m_Color, int(m_nOpacity)), std::max(1.0f, width - d), false);
    inner.SetStartCap(GXLineCapRound);
    inner.SetEndCap(GXLineCapRound);
    PointF from;
    PointF to;
    if (count == 1) {
        from = GetPoint(0);
        // Gives a lone point a direction, so that the round caps have a line to sit on.
        to = PointF(from.X + 0.001f, from.Y);
    } else {
        from = GetPoint(count - 2);
        to = GetPoint(count - 1);
    }
    context->DrawLine(&outer, from, to);
    context->DrawLine(&inner, from, to);
}

CComPtr<IAnnotation4Base> CoAnnotationPen::CreateMatchingSegment(
    CAtlArray<PointF>& points, bool first, bool last)
{
    CComPtr<IAnnotation4Base> made = CreateAnnotationObject(GetAnnotationType(), GetTempFileManager());
    if (!made)
        return made;
    made->InitializeAnnotationFromVectorList(points);
    made->PutProperty(CColorProp(PROPERTYID(1), m_Color));
    made->PutProperty(CLongProp(PROPERTYID(3), m_nLineWidth));
    made->PutProperty(CLongProp(PROPERTYID(4), m_nOpacity));
    made->PutProperty(CDashStyleProp(PROPERTYID(21), m_DashStyle));
    // The piece keeps the width the stroke is drawn at.
    made->PutProperty(CFloatProp(PROPERTYID(22), GetMinRatio() * m_fThicknessFactor));
    // A cut in the middle must not grow caps: the start cap goes to the first piece and the end
    // cap to the last, and neither to an end that has been erased.
    if (first && !m_bStartErased && m_StartCap != GXLineCapNoAnchor)
        made->PutProperty(CLineCapProp(PROPERTYID(19), m_StartCap));
    if (last && !m_bEndErased && m_EndCap != GXLineCapNoAnchor)
        made->PutProperty(CLineCapProp(PROPERTYID(20), m_EndCap));
    return made;
}
