/*
 * Keeps a pen stroke as one list of points that several inks draw over one another, and erases,
 * resamples, copies and saves it. For pen type 3 the points come from filtered pointer moves laid
 * out at an even spacing; for other types the base class gathers and erases them. A point's
 * connected flag says whether a line runs on to the next point, so capture, erasing and drawing
 * must agree on it. m_fCachedPenWidth records the width the inks were last set for, and
 * UpdateCachedPen passes a changed width on to them.
 */
#include "CoAnnotationFancyPen.h"

#include "CInkNumberText.h"
#include "CMatrixRestore.h"
#include "COrvanGeometry.h"
#include "CPenInk.h"
#include "CPointFilterChain.h"
#include "CRect.h"
#include "CStringProp.h"
#include "CXMLAnnotationHelper.h"
#include "GXBrush.h"
#include "GXGraphicsContext.h"
#include "GXPen.h"
#include "GXRegion.h"
#include "GXTextureBrush.h"
#include "IORVANXMLWriter.h"
#include "InkStrokeSupport.h"
#include "PathNameFunctions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <tinyxml.h>
#include <vector>

namespace {

// Boxes that overlap by no more than this in either direction miss.
constexpr float kFancyPenOverlap = 1.1920929e-07f;

// Boxes that merely share an edge miss: a right edge at 10 against a left edge at 10 gives 0,
// which is not above the limit. Boxes that lie apart give a negative number and miss too.
bool FancyPenOverlaps(float l1, float t1, float r1, float b1, float l2, float t2, float r2, float b2)
{
    return std::min(r1, r2) - std::max(l1, l2) > kFancyPenOverlap
        && std::min(b1, b2) - std::max(t1, t2) > kFancyPenOverlap;
}

// The rectangle grown by d on every side, held within the integer range.
void FancyPenGrow(CRect* rect, double d)
{
    using InkStrokeSupport::WholeInt32;
    rect->SetRect(WholeInt32(rect->left - d), WholeInt32(rect->top - d), WholeInt32(rect->right + d),
        WholeInt32(rect->bottom + d));
}

// The cast to long long makes the argument match %lld on platforms where int64_t is a plain long.
CAtlStringA FancyPenNumber(int64_t value)
{
    CAtlStringA text;
    CInkNumberText::Format(text, "%lld", static_cast<long long>(value));
    return text;
}

} // namespace

// Shared by all strokes. SaveToXML takes a number from it for each ink of a web export, so the
// numbering runs on from one stroke to the next instead of restarting at 0.
int CoAnnotationFancyPen::iInkCounter_g = 0;
const CAtlString CoAnnotationFancyPen::XMLDescriptionPenType(
    L"Fancy Pen annotation's pentype attribute, specifies the pen type of fancy pen.");
const CAtlString CoAnnotationFancyPen::XMLDescriptionImageSize(
    L"Fancy Pen annotation's image_size attribute, specifies the iamge size used in the fancy pen.");

CoAnnotationFancyPen::CoAnnotationFancyPen(ITempFileManager* workingSet)
    : CAnnotationInkbased(workingSet)
{
    m_nLineWidth = 3;
    m_fThicknessFactor = 1.0f;
    m_bBeingCreated = false;
    m_bFixedRatio = false;
}

CoAnnotationFancyPen::~CoAnnotationFancyPen()
{
    ReleaseInks();
}

// The array holds plain pointers that own one reference each, so that reference has to be given
// back by hand before the entries are dropped.
void CoAnnotationFancyPen::ReleaseInks()
{
    for (size_t i = 0; i < m_Inks.GetCount(); ++i)
        m_Inks[i]->Release();
    m_Inks.RemoveAll();
}

CComPtr<IAnnotation4Base> CoAnnotationFancyPen::CreateInstance(ITempFileManager* workingSet)
{
    CComPtr<IAnnotation4Base> made;
    // Attach takes over the reference the new object is born with; assigning the pointer instead
    // would add a second one and leak the object.
    made.Attach(new CoAnnotationFancyPen(workingSet));
    return made;
}

// Properties

HRESULT CoAnnotationFancyPen::PutProperty(const CAnnProp& property)
{
    // These five properties are refused here and in GetProperty alike, before the base class sees
    // them.
    switch (int(property.m_ID)) {
    case 1:
    case 4:
    case 19:
    case 20:
    case 21:
        return E_NOTIMPL;
    default:
        break;
    }
    // A property may alter the pen width, so the inks are brought up to date once the base class
    // has accepted it. UpdateCachedPen returns at once when the width is unchanged.
    const HRESULT hr = CAnnotationInkbased::PutProperty(property);
    if (SUCCEEDED(hr))
        UpdateCachedPen(false);
    return hr;
}

HRESULT CoAnnotationFancyPen::GetProperty(CAnnProp* property)
{
    if (!property)
        return E_POINTER;
    switch (int(property->m_ID)) {
    case 1:
    case 4:
    case 19:
    case 20:
    case 21:
        return E_NOTIMPL;
    // Answers with the XML of the first ink's annotation. With no inks the record is left as it
    // came and the call still succeeds; a first ink without an annotation falls back to the base
    // class.
    case 85: {
        if (m_Inks.IsEmpty())
            return S_OK;
        CComPtr<IAnnotation4Base> first = m_Inks[0]->GetAnnotation();
        if (!first)
            return CAnnotationInkbased::GetProperty(property);
        CStringProp* text = InkStrokeSupport::RecordAs<CStringProp>(property);
        if (!text)
            return E_INVALIDARG;
        CAtlStringA xml;
        const HRESULT hr = CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(first, xml, XSAVE_DEFAULT);
        if (FAILED(hr))
            return hr;
        text->m_Value = MakeWideStringFromUTF8String(xml);
        return S_OK;
    }
    default:
        return CAnnotationInkbased::GetProperty(property);
    }
}

// Pens

void CoAnnotationFancyPen::UpdateCachedPen(bool refreshCaches)
{
    // The exact comparison works because the cached value is normally a copy of an earlier result
    // of this same getter. Passing true skips the shortcut and makes the inks rebuild even at an
    // equal width.
    const float w = GetAdjustedPenWidth();
    if (w == m_fCachedPenWidth && !refreshCaches)
        return;
    for (size_t i = 0; i < m_Inks.GetCount(); ++i)
        m_Inks[i]->UpdatePen(w, refreshCaches);
    m_fCachedPenWidth = w;
}

void CoAnnotationFancyPen::AdjustBoundingRectToSelectionRect(RectF& rect, float scale)
{
    // The base class runs first, so that a width it changes along the way is the one the inks
    // receive.
    CAnnotationInkbased::AdjustBoundingRectToSelectionRect(rect, scale);
    UpdateCachedPen(false);
}

void CoAnnotationFancyPen::AdjustSelectionRectToBoundingRect(RectF& rect, float scale)
{
    CAnnotationInkbased::AdjustSelectionRectToBoundingRect(rect, scale);
    UpdateCachedPen(false);
}

// Resampled capture (pen type 3)

void CoAnnotationFancyPen::InterpolateControlPoints(float x, float y, float)
{
    // The spacing is the same sum DrawAnnotation hands to SizeInk, so stamps are as far apart as
    // they are large: image size 20 and width 3 give 23. It is never below 1, which keeps the
    // point count bounded by the distance.
    const float spacing = float(m_nImageSize) + GetAdjustedPenWidth();
    InterpolateWithStep(x, y, spacing > 1 ? spacing : 1);
}

void CoAnnotationFancyPen::InterpolateWithStep(float x, float y, float step)
{
    // This sum differs from the plain pen width whenever the image size is not 0. With image size
    // 20 and line width 3 the cache holds 23, so the next UpdateCachedPen at width 3 updates the
    // inks.
    m_fCachedPenWidth = float(double(m_nImageSize) + double(m_nLineWidth));
    const Context none;
    // The first point goes in as it is. It has no successor yet, so its flag is cleared.
    if (m_Points.IsEmpty()) {
        AddPoint(none, PointF(x, y), false, false, 1.0f);
        if (!m_Points.IsEmpty())
            m_Points[m_Points.GetCount() - 1].connected = 0;
        return;
    }
    // The reference is read only before the loop, because AddPoint can move the array's storage.
    // The loop fetches its own reference on each turn for the same reason.
    const tagPenPointF& last = m_Points[m_Points.GetCount() - 1];
    const float dx = x - last.x;
    const float dy = y - last.y;
    const double squared = double(dx) * dx + double(dy) * dy;
    const double dist = squared < 0.000001 ? 0.001 : std::sqrt(squared);
    if (!std::isfinite(dist) || !std::isfinite(step))
        return;
    float sx = 0;
    float sy = 0;
    if (dx != 0) {
        // The arctangent of a quotient loses the quadrant, so the sizes come from the absolute
        // cosine and sine and the signs from dx and dy. With dx = -3, dy = 4 and step 10 the
        // result is (-6, 8). A vertical move is handled apart, as it would divide by zero.
        const double a = std::atan(double(dy) / double(dx));
        sx = float((dx < 0 ? -1 : 1) * double(step) * std::fabs(std::cos(a)));
        sy = float((dy < 0 ? -1 : 1) * double(step) * std::fabs(std::sin(a)));
    } else {
        sy = dy < 0 ? -step : step;
    }
    // Counted once: subtracting the step from a large float distance can
    // leave it unchanged, which would never end.
    const double fit = std::floor(dist / double(step));
    // The limit is applied while the value is still a double, since converting one too large for a
    // long is undefined. A distance of 50 at step 23 gives two points, at 23 and 46; the remaining
    // 4 are not lost, because the next call measures from the last point added.
    const long count = fit < double(MaxPointsPerInterpolation) ? long(fit) : MaxPointsPerInterpolation;
    for (long k = 0; k < count; ++k) {
        const size_t n = m_Points.GetCount();
        tagPenPointF& from = m_Points[n - 1];
        // The former last point is linked before its successor is added, and the new last point is
        // then unlinked, so the list ends in a cleared flag after each turn.
        from.connected = 1;
        const PointF next(from.x + sx, from.y + sy);
        AddPoint(none, next, false, false, 1.0f);
        m_Points[m_Points.GetCount() - 1].connected = 0;
    }
}

HRESULT CoAnnotationFancyPen::OnCreateButtonDown(
    const Context& context, float x, float y, unsigned int flags, float scale)
{
    // Only pen type 3 is captured here; the move, release and erase methods divide the work with
    // the base class in the same way.
    if (m_nPenType != 3)
        return CAnnotationInkbased::OnCreateButtonDown(context, x, y, flags, scale);
    m_fThicknessFactor = 1.0f;
    m_Points.RemoveAll();
    m_rcPointSpace.Width = 0;
    m_rcPointSpace.Height = 0;
    m_bBeingCreated = true;
    if (m_pFilterChain) {
        // The pressed point is added directly below, so whatever the filter puts out for it is
        // thrown away; otherwise the first move would feed it in again.
        m_pFilterChain->StartFilter(x, y);
        m_pFilterChain->ClearOutputBuffer();
    }
    AddPoint(context, PointF(x, y), false, false, scale);
    if (!m_Points.IsEmpty())
        m_Points[0].connected = 0;
    return S_OK;
}

HRESULT CoAnnotationFancyPen::OnCreateMouseMove(
    const Context& context, float x, float y, unsigned int flags, float scale, tagRECT* invalid)
{
    if (m_nPenType != 3)
        return CAnnotationInkbased::OnCreateMouseMove(context, x, y, flags, scale, invalid);
    if (!invalid)
        return E_INVALIDARG;
    using InkStrokeSupport::WholeInt32;
    if (m_pFilterChain)
        m_pFilterChain->MoveFilter(x, y);
    CRect area(0, 0, 0, 0);
    if (!m_Points.IsEmpty()) {
        // The area starts from the last point before new ones are added, so the redraw also covers
        // the line that joins the old end to the new points.
        const PointF last = GetPoint(GetNumberOfPoints() - 1);
        area.SetRect(WholeInt32(last.X), WholeInt32(last.Y), WholeInt32(last.X), WholeInt32(last.Y));
    }
    if (m_pFilterChain) {
        // The filter may put out none, one or several points for a move. They are copied, used and
        // then cleared, so the next event does not see them again.
        const std::vector<PointF> out = m_pFilterChain->GetOutputBuffer();
        for (const PointF& p : out) {
            InterpolateControlPoints(p.X, p.Y, scale);
            area.left = std::min<LONG>(area.left, WholeInt32(p.X));
            area.top = std::min<LONG>(area.top, WholeInt32(p.Y));
            area.right = std::max<LONG>(area.right, WholeInt32(p.X));
            area.bottom = std::max<LONG>(area.bottom, WholeInt32(p.Y));
        }
        m_pFilterChain->ClearOutputBuffer();
    }
    // A start cap other than NoAnchor gets a wider margin, as it can reach past the line: width 3
    // grows the area by 5 without an anchor and by 18 with one.
    const double grow = m_StartCap == GXLineCapNoAnchor ? double(m_nLineWidth) + 2 : double(m_nLineWidth) * 6;
    FancyPenGrow(&area, grow);
    *invalid = area;
    return S_OK;
}

HRESULT CoAnnotationFancyPen::OnCreateButtonUp(const Context& context, float x, float y, float scale)
{
    if (m_nPenType != 3)
        return CAnnotationInkbased::OnCreateButtonUp(context, x, y, scale);
    if (m_pFilterChain) {
        // Ending the filter can yield further points, which are resampled like those of a move so
        // that the stroke keeps its even spacing to the end.
        m_pFilterChain->EndFilter(x, y);
        const std::vector<PointF> out = m_pFilterChain->GetOutputBuffer();
        for (const PointF& p : out)
            InterpolateControlPoints(p.X, p.Y, scale);
        m_pFilterChain->ClearOutputBuffer();
    }
    return S_OK;
}

HRESULT CoAnnotationFancyPen::InitializeAnnotationFromVectorList(CAtlArray<PointF>& points)
{
    // Replaces the present points. The last one has its flag cleared because nothing follows it;
    // an empty list leaves the stroke empty.
    m_Points.RemoveAll();
    const Context none;
    for (size_t i = 0; i < points.GetCount(); ++i)
        AddPoint(none, points[i], false, false, 1.0f);
    if (!m_Points.IsEmpty())
        m_Points[m_Points.GetCount() - 1].connected = 0;
    return S_OK;
}

void CoAnnotationFancyPen::RegenerateControlPoints(float)
{
    CAtlArray<tagPenPointF> taken;
    // The points are taken aside first, since InterpolateWithStep appends to m_Points and measures
    // from its last entry.
    taken.Copy(m_Points);
    m_Points.RemoveAll();
    // The whole way first: a stroke longer than the budget at this spacing
    // is resampled more coarsely instead of running on.
    double length = 0;
    for (size_t i = 1; i < taken.GetCount(); ++i) {
        const double d = std::hypot(double(taken[i].x) - taken[i - 1].x, double(taken[i].y) - taken[i - 1].y);
        // A distance that is not finite would spoil the total, so it is left out;
        // InterpolateWithStep adds nothing for such a point either.
        if (std::isfinite(d))
            length += d;
    }
    const float spacing = float(m_nImageSize) + GetAdjustedPenWidth();
    double step = spacing > 1 ? spacing : 1;
    // The step grows just enough to fit: a length of three times MaxPointsPerStroke at step 1 is
    // resampled at step 3.
    if (std::isfinite(step) && length / step > double(MaxPointsPerStroke))
        step = length / double(MaxPointsPerStroke);
    for (size_t i = 0; i < taken.GetCount(); ++i)
        InterpolateWithStep(taken[i].x, taken[i].y, float(step));
}

void CoAnnotationFancyPen::Reset()
{
    // Returns to the constructor's width and factor and empties the stroke. The inks, the image
    // size and the pen type stay as they are.
    m_nLineWidth = 3;
    m_fThicknessFactor = 1.0f;
    m_Points.RemoveAll();
    m_rcPointSpace.Width = 0;
    m_rcPointSpace.Height = 0;
    m_bHandleMoved = false;
}

// Resizing

HRESULT CoAnnotationFancyPen::PositionHandle(
    HITTEST handle, float scale, int x, int y, bool proportional, float* distance, PointF* corner)
{
    const HRESULT hr
        = CAnnotationInkbased::PositionHandle(handle, scale, x, y, proportional, distance, corner);
    // Moving the handle merely leaves a note here. OnLButtonUp does the full refresh, so it runs
    // once per drag and not on each move.
    if (SUCCEEDED(hr) && handle == HITTEST_RESIZE)
        m_bHandleMoved = true;
    return hr;
}

HRESULT CoAnnotationFancyPen::OnLButtonUp(unsigned int, PointF, float, boost::any)
{
    if (m_bHandleMoved) {
        m_bHandleMoved = false;
        // True forces the refresh even if the drag ended at the width the inks already have.
        UpdateCachedPen(true);
    }
    return S_OK;
}

// Drawing

void CoAnnotationFancyPen::IntermediateDraw(const Context& context, float)
{
    // Draws just the newest piece of the stroke, from the last point but one to the last, so the
    // cost of a move does not grow with the stroke. Inks of kind 3 are passed over here and appear
    // with DrawAnnotation.
    const int count = GetNumberOfPoints();
    if (!context || count == 0)
        return;
    const PointF p1 = GetPoint(count - 1);
    const PointF p0 = count > 1 ? GetPoint(count - 2) : p1;
    if (count > 1 && p0 == p1)
        return;
    const float w = GetAdjustedPenWidth();
    m_fCachedPenWidth = w;
    for (size_t i = 0; i < m_Inks.GetCount(); ++i) {
        CPenInk* ink = m_Inks[i];
        if (ink->GetKind() != 1 && ink->GetKind() != 2)
            continue;
        GXPen* pen = ink->GetPen(w);
        if (pen)
            context->DrawLine(pen, p0, p1);
    }
}

HRESULT CoAnnotationFancyPen::DrawAnnotation(const Context& context, RectF rect, bool preview, float scale)
{
    using InkStrokeSupport::WholeInt32;
    if (!context)
        return S_OK;
    // A preview is drawn in full, without regard to the area being redrawn.
    if (!preview && IsOutsideRedrawRect(rect))
        return S_OK;
    CMatrixRestore keep(context);
    // The rectangle is passed by address, so the stamp test further down uses it as this call
    // leaves it.
    ApplyInteriorDrawingMatrix(context, &rect);
    const int count = GetNumberOfPoints();
    // A negative count would turn into a huge size_t, hence the lower limit of 0. The points are
    // fetched once and shared by all inks.
    std::vector<PointF> points(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        points[size_t(i)] = GetPoint(i);
    UpdateCachedPen(false);
    const float w = GetAdjustedPenWidth();

    // The square of a single point's selection rectangle.
    RectF dot(0, 0, 0, 0);
    if (count == 1) {
        // The shorter side is used for both directions, so a dot is round even in an uneven
        // rectangle: 10 by 14 becomes 10 by 10 with the same top left corner.
        dot = m_rcBounds;
        AdjustBoundingRectToSelectionRect(dot, scale);
        const float side = std::min(dot.Width, dot.Height);
        dot.Width = side;
        dot.Height = side;
    }

    // Inks are drawn in array order, so a later one covers an earlier one.
    for (size_t k = 0; k < m_Inks.GetCount() && count > 0; ++k) {
        CPenInk* ink = m_Inks[k];
        const int64_t kind = ink->GetKind();
        if (kind == 1 || kind == 2) {
            GXPen* pen = ink->GetPen(w);
            if (!pen)
                continue;
            if (kind == 2) {
                // The pattern starts where the stroke does.
                GXBrush* brush = pen->GetBrush();
                if (!brush || brush->GetBrushType() != GXBrushTypeTextureFill)
                    continue;
                // The shift adds to the brush's transform, so ResetTransform below has to undo it
                // before the next draw. Both the dot and the line branch reach that call.
                brush->TranslateTransform(points[0].X, points[0].Y);
                pen->SetBrush(brush);
            }
            if (count == 1) {
                // A lone point is drawn as a very short line, so the pen's caps make the dot. Its
                // length shrinks with magnification, 0.0025 at scale 4, to stay unnoticeable. If
                // the line fails, a filled ellipse takes its place.
                const float d = 0.01f / (scale > 1 ? scale : 1);
                const PointF p0 = points[0];
                if (FAILED(context->DrawLine(pen, p0, PointF(p0.X + d, p0.Y + d)))) {
                    GXBrush* fill = pen->GetBrush();
                    if (fill)
                        context->FillEllipse(fill, dot);
                }
            } else {
                // Each run of connected points becomes one DrawLines call. Five points with flags
                // 1, 1, 0, 1, 0 are drawn as 0 to 2 and 3 to 4. The last point ends its run
                // whatever its flag says, and a run of a single point draws nothing.
                int first = 0;
                for (int i = 0; i < count; ++i) {
                    if (i + 1 < count && m_Points[size_t(i)].connected)
                        continue;
                    if (i > first)
                        context->DrawLines(pen, &points[size_t(first)], i - first + 1);
                    first = i + 1;
                }
            }
            ink->ResetTransform();
        } else if (kind == 3) {
            if (count == 1) {
                const float s = dot.Width;
                // The stamp is centred in the dot's square and kept at least 1 wide.
                ink->SizeInk(0, std::max(s, 1.0f));
                ink->DrawAnnoAt(0, dot.X + s / 2, dot.Y + s / 2, 0, context, false);
                continue;
            }
            const float spacing = float(m_nImageSize) + w;
            ink->SizeInk(0, spacing > 1 ? spacing : 1);
            for (int i = 0; i < count; ++i) {
                const PointF p = points[size_t(i)];
                // A point equal to the one before is stamped once. CleanUpPoints doubles lone
                // points, and a translucent stamp laid twice would come out darker.
                if (i > 0 && p == points[size_t(i) - 1])
                    continue;
                const float x = float(WholeInt32(p.X));
                const float y = float(WholeInt32(p.Y));
                // Only stamps whose square meets the area being drawn.
                if (!FancyPenOverlaps(x - w / 2, y - w / 2, x + w / 2, y + w / 2, rect.X, rect.Y,
                        rect.X + rect.Width, rect.Y + rect.Height))
                    continue;
                ink->DrawAnnoAt(0, p.X, p.Y, 0, context, false);
            }
        }
    }
    return S_OK;
}

// Erasing whole points (pen type 3)

void CoAnnotationFancyPen::RemovePointForErase(int index, CRect* rect)
{
    // The redraw area is taken first, while the index still refers to the point. Clearing the
    // previous point's flag then keeps a line from bridging the gap. Afterwards the index names
    // the following point, which is why the erase loops do not advance after a removal.
    AddEraserRedrawRect(index, rect);
    RemoveEntireSegment(index);
    if (index > 0)
        m_Points[size_t(index - 1)].connected = 0;
}

void CoAnnotationFancyPen::CleanUpPoints()
{
    // Into a new array in one pass rather than an insertion (and a shift
    // of the rest) per lone point.
    const size_t count = m_Points.GetCount();
    // A lone point has no link in either direction, and line drawing would skip it, so it is
    // doubled into a connected pair. Flags 1, 0, 0 become 1, 0, 1, 0, with the last two entries at
    // the same place. A second pass finds nothing left to double.
    size_t lone = 0;
    for (size_t i = 0; i < count; ++i)
        lone += !m_Points[i].connected && (i == 0 || !m_Points[i - 1].connected);
    if (lone == 0)
        return;
    CAtlArray<tagPenPointF> points;
    // The new array is sized in full up front, and m_Points stays untouched if that fails.
    if (!points.SetCount(count + lone))
        throw std::bad_alloc();
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!m_Points[i].connected && (i == 0 || !m_Points[i - 1].connected)) {
            points[at] = m_Points[i];
            points[at++].connected = 1;
        }
        points[at++] = m_Points[i];
    }
    m_Points.Copy(points);
}

HRESULT CoAnnotationFancyPen::EraseRegion(GXRegion& region, CRect* changed)
{
    if (m_nPenType != 3)
        return CAnnotationInkbased::EraseRegion(region, changed);
    CRect local;
    CRect* rect = changed ? changed : &local;
    rect->SetRectEmpty();
    // The state is saved before the first removal, as the loop changes the points in place.
    SaveOriginalStateBeforeErase();
    int i = 0;
    while (i < GetNumberOfPoints()) {
        if (region.IsVisible(GetPoint(i, true)))
            RemovePointForErase(i, rect);
        else
            ++i;
    }
    // The rectangle began empty and grows with erased points, so an empty one here means that
    // nothing was hit.
    if (rect->IsRectEmpty())
        return S_OK;
    PurgeEraserStrokes();
    FancyPenGrow(rect, double(m_nImageSize) * 2);
    return S_OK;
}

HRESULT CoAnnotationFancyPen::EraseCircle(tagPOINT centre, int radius, CRect* changed)
{
    if (m_nPenType != 3)
        return CAnnotationInkbased::EraseCircle(centre, radius, changed);
    CRect local;
    CRect* rect = changed ? changed : &local;
    if (m_Points.IsEmpty()) {
        rect->SetRectEmpty();
        return S_OK;
    }
    // A rectangle without size counts as empty, so the margins below are added only after an
    // erased point has widened it.
    rect->SetRect(centre.x, centre.y, centre.x, centre.y);
    // Measured on the page: a stroke resized unevenly or turned would make
    // the circle an ellipse in point space.
    const double r2 = double(radius) * radius;
    int i = 0;
    while (i < GetNumberOfPoints()) {
        const PointF p = GetPoint(i, true);
        const double dx = double(p.X) - centre.x;
        const double dy = double(p.Y) - centre.y;
        // A point exactly on the circle stays: offsets 3 and 4 at radius 5 give 25, which is not
        // less than 25. Radius 0 therefore erases nothing.
        if (dx * dx + dy * dy < r2) {
            SaveOriginalStateBeforeErase();
            RemovePointForErase(i, rect);
        } else {
            ++i;
        }
    }
    CleanUpPoints();
    if (!rect->IsRectEmpty()) {
        FancyPenGrow(rect, double(m_nImageSize) * 2);
        FancyPenGrow(rect, 40);
    }
    return S_OK;
}

HRESULT CoAnnotationFancyPen::ErasePolygon(const PointF* corners, CRect* changed)
{
    if (m_nPenType != 3)
        return CAnnotationInkbased::ErasePolygon(corners, changed);
    // The pointer must lead to four corners, since all four are read below.
    if (!corners)
        return E_INVALIDARG;
    CRect local;
    CRect* rect = changed ? changed : &local;
    using InkStrokeSupport::WholeInt32;
    rect->SetRect(WholeInt32(corners[0].X), WholeInt32(corners[0].Y), WholeInt32(corners[0].X),
        WholeInt32(corners[0].Y));
    if (m_Points.IsEmpty())
        return S_OK;
    PointF q[4];
    // The corners are carried into point space once, so the stored points can be tested without
    // converting each of them to the page.
    for (int k = 0; k < 4; ++k)
        q[k] = PagePointToPointSpace(corners[k]);
    float left = q[0].X, top = q[0].Y, right = q[0].X, bottom = q[0].Y;
    for (int k = 1; k < 4; ++k) {
        left = std::min(left, q[k].X);
        top = std::min(top, q[k].Y);
        right = std::max(right, q[k].X);
        bottom = std::max(bottom, q[k].Y);
    }
    const RectF& s = m_rcPointSpace;
    // A quick test of the surrounding boxes. It comes before the state is saved, so an eraser that
    // passes by leaves the stroke and its saved state alone.
    if (!FancyPenOverlaps(left, top, right, bottom, s.X, s.Y, s.X + s.Width, s.Y + s.Height))
        return S_OK;
    SaveOriginalStateBeforeErase();
    int i = 0;
    while (i < GetNumberOfPoints()) {
        const PointF p(m_Points[size_t(i)].x, m_Points[size_t(i)].y);
        if (COrvanGeometry::IsInPolygon(q[0], q[1], q[2], q[3], p, false))
            RemovePointForErase(i, rect);
        else
            ++i;
    }
    CleanUpPoints();
    if (!rect->IsRectEmpty())
        FancyPenGrow(rect, double(2 * WholeInt32(GetAdjustedPenWidth())));
    return S_OK;
}

CComPtr<IAnnotation4Base> CoAnnotationFancyPen::CreateMatchingSegment(CAtlArray<PointF>& points, bool, bool)
{
    CoAnnotationFancyPen* piece = new CoAnnotationFancyPen(GetTempFileManager());
    CComPtr<IAnnotation4Base> made;
    // From here on the smart pointer owns the piece, so it is released if a later step throws.
    made.Attach(piece);
    piece->m_nPenType = m_nPenType;
    piece->m_fCachedPenWidth = m_fCachedPenWidth;
    piece->m_nLineWidth = m_nLineWidth;
    piece->m_nImageSize = m_nImageSize;
    const float w = GetAdjustedPenWidth();
    // The piece gets inks of its own, built from this stroke's inks at the present width, so that
    // releasing either stroke leaves the other's inks in place.
    for (size_t i = 0; i < m_Inks.GetCount(); ++i)
        piece->m_Inks.Add(new CPenInk(m_Inks[i], w));
    piece->InitializeAnnotationFromVectorList(points);
    // This stroke's resize ratio is folded into the piece's factor: ratio 2 and factor 1.5 give 3.
    piece->m_fThicknessFactor = GetMinRatio() * m_fThicknessFactor;
    return made;
}

// XML

bool CoAnnotationFancyPen::NeedsLegacySave(XSAVE flavour) const
{
    return flavour == XSAVE_LEGACY2 || CAnnotationInkbased::NeedsLegacySave(flavour);
}

HRESULT CoAnnotationFancyPen::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    if (!writer)
        return E_INVALIDARG;
    if (NeedsLegacySave(flavour))
        return SaveLegacyAnnotation(writer);
    const int width = InkStrokeSupport::WholeInt32(GetAdjustedPenWidth());
    HRESULT first = S_OK;
    if (flavour == XSAVE_WEBEXPORT) {
        WriteStartLinkTagIfNeeded(flavour, writer, index);
        // A web export has no enclosing element to hold the points, so they are collected in page
        // coordinates and handed to each ink.
        CAtlArray<PointF> points;
        for (int i = 0; i < GetNumberOfPoints(); ++i)
            points.Add(GetPoint(i, true));
        for (size_t i = 0; i < m_Inks.GetCount(); ++i) {
            // A failing ink does not stop the loop, so the remaining inks are written and the link
            // tag is closed; the first failure is returned.
            const HRESULT hr = m_Inks[i]->SaveToXML(flavour, writer, iInkCounter_g++, &points, width);
            if (FAILED(hr) && SUCCEEDED(first))
                first = hr;
        }
        WriteEndLinkTagIfNeeded(flavour, writer, index);
        return first;
    }

    writer->startElement("g");
    writer->WriteTextAttribute("class", "fancypen");
    writer->WriteTextAttribute("pentype", FancyPenNumber(m_nPenType).GetString());
    // A size of 0 is left out, and LoadFromXML reads a missing attribute back as 0.
    if (m_nImageSize != 0)
        writer->WriteTextAttribute("image_size", FancyPenNumber(m_nImageSize).GetString());
    first = CAnnotationInkbased::AddAttributes(flavour, writer);
    // Marks a stroke whose adjusted width differs from its nominal one, for instance 4.5 against
    // 3.
    if (float(m_nLineWidth) != GetAdjustedPenWidth())
        writer->WriteTextAttribute("need_regen", "1");
    CAtlStringA points;
    for (int i = 0; i < GetNumberOfPoints(); ++i) {
        const PointF p = GetPoint(i);
        CInkNumberText::AppendFormat(points, "%.6f,%.6f ", double(p.X), double(p.Y));
    }
    // Attributes have to be written before the inks, as these add child elements to the open tag.
    writer->WriteTextAttribute("points", points.GetString());
    for (size_t i = 0; i < m_Inks.GetCount(); ++i) {
        // Every ink closes what it opened; the first failure is reported.
        const HRESULT hr = m_Inks[i]->SaveToXML(flavour, writer, int(i), nullptr, width);
        if (FAILED(hr) && SUCCEEDED(first))
            first = hr;
    }
    writer->endElement("g");
    return FAILED(first) ? first : S_OK;
}

HRESULT CoAnnotationFancyPen::LoadFromXML(TiXmlElement* element)
{
    if (!element)
        return E_INVALIDARG;
    CAnnotationInkbased::LoadFromXML(element);
    int64_t penType = 0;
    const HRESULT hr = CXMLAnnotationHelper::GetInt64AttributeFromNode(
        element, "pentype", &penType, XMLDescriptionPenType);
    // A stroke without a readable pentype is refused before its present inks are released.
    if (FAILED(hr))
        return hr;
    m_nPenType = penType;
    int64_t imageSize = 0;
    if (FAILED(CXMLAnnotationHelper::GetInt64AttributeFromNode(
            element, "image_size", &imageSize, XMLDescriptionImageSize)))
        imageSize = 0;
    m_nImageSize = imageSize;
    // The cache starts at the nominal width, so UpdateCachedPen updates the loaded inks later if
    // the adjusted width differs.
    m_fCachedPenWidth = float(m_nLineWidth);
    ReleaseInks();
    // Each child element is tried as an ink. One that does not load is released and skipped, and
    // the stroke still loads with the rest.
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        CPenInk* ink = new CPenInk;
        if (SUCCEEDED(ink->LoadFromXML(child)))
            m_Inks.Add(ink);
        else
            ink->Release();
    }
    return S_OK;
}
