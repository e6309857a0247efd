/*
 * Holds the geometry, fill and properties of a drawn shape that is an ellipse, an arc, a pie or a
 * polygon. Polygon vertices stay in the coordinates they were entered in, and GetPoint maps them
 * from m_OutlineBounds to m_rcBounds, so a move or resize changes the box and not the vertices.
 * Code that replaces vertices must therefore recompute m_OutlineBounds and then set the position.
 * The fill sits in m_FillStyle, and changing it through PutProperty drops the cached brushes. Arcs
 * and pies keep their geometry in m_pPie, which the positioning methods move along with the box.
 */
#include "CoAnnotationShape.h"

#include "CBoolProp.h"
#include "CBrushConfigureProp.h"
#include "CColorProp.h"
#include "CFloatProp.h"
#include "CLongProp.h"
#include "COrvanGeometry.h"
#include "CStringProp.h"
#include "GXBrush.h"
#include "GXBrushHelper.h"
#include "InkStrokeSupport.h"

#include <algorithm>
#include <cmath>

namespace {

// Packs red into the low byte and drops alpha: R 0x12, G 0x34, B 0x56 gives 0x00563412. The top
// byte is always zero, so no real colour can equal the 0xFFFFFFFF used for "no fill".
uint32_t ShapeColorRefOf(const Color& c)
{
    return uint32_t(c.GetR()) | (uint32_t(c.GetG()) << 8) | (uint32_t(c.GetB()) << 16);
}

Color ShapeColorWithAlpha(const Color& c, int alpha)
{
    return Color(uint8_t(alpha), c.GetR(), c.GetG(), c.GetB());
}

// The new coordinate of a point kept at the same place relative to a range
// that moved and changed size; a range without size keeps the offset.
float ShapeKeepRelative(float value, float oldOrigin, float oldSize, float newOrigin, float newSize)
{
    // Guards the division below. With an old range of 10 to 30, the value 15 lies a quarter of the
    // way in, so a new origin of 100 and size of 40 puts it at 110; with an old size of 0 it would
    // land at 105.
    if (oldSize == 0)
        return newOrigin + (value - oldOrigin);
    return (value - oldOrigin) / oldSize * newSize + newOrigin;
}

} // namespace

const uint32_t CoAnnotationShape::ANNOTATION_HATCHCOLOR1 = 0xFF000000u;
const uint32_t CoAnnotationShape::ANNOTATION_HATCHCOLOR2 = 0xFFD3D3D3u;
const wchar_t* const CoAnnotationShape::LabelFont = L"Arial";

CoAnnotationShape::CoAnnotationShape(ITempFileManager* workingSet)
    : CAnnotationLinebased(workingSet)
{
    // A new shape starts transparent; the white below is only stored in the solid brush.
    m_FillStyle.m_BrushType = GXBrushConfigure::Transparent;
    m_FillStyle.m_SolidBrush.m_Color = Color(0xFFFFFFFFu);
    m_FillStyle.AttachTempFileManager(workingSet);
}

CoAnnotationShape::~CoAnnotationShape()
{
    // m_Polygons holds raw pointers that this object owns, so they have to be deleted by hand.
    ClearOutlines();
}

CComPtr<IAnnotation4Base> CoAnnotationShape::CreateInstance(ITempFileManager* workingSet)
{
    CComPtr<IAnnotation4Base> made;
    // Attach takes the pointer without an AddRef, so the returned pointer owns the reference the
    // object was created with.
    made.Attach(new CoAnnotationShape(workingSet));
    return made;
}

// Outlines

void CoAnnotationShape::ClearOutlines()
{
    for (size_t i = 0; i < m_Polygons.GetCount(); ++i)
        delete m_Polygons[i];
    // RemoveAll frees only the array slots, which is why the polygons are deleted first. The
    // bounds are emptied too, so that they don't describe vertices that are gone.
    m_Polygons.RemoveAll();
    m_OutlineBounds.Empty();
}

void CoAnnotationShape::AddOutline(const CAtlArray<PointF>& points)
{
    // The unique_ptr owns the polygon until Add has succeeded; if Add throws for lack of memory,
    // nothing leaks. m_OutlineBounds is not touched here, so the caller has to run
    // RecomputeOutlineBounds afterwards.
    std::unique_ptr<CMyPolygon> outline(new CMyPolygon);
    outline->m_Points.Copy(points);
    m_Polygons.Add(outline.get());
    outline.release();
}

void CoAnnotationShape::RecomputeOutlineBounds()
{
    // Starts from empty because AddPoints extends the box; without this the bounds could grow but
    // not shrink.
    m_OutlineBounds.Empty();
    for (size_t i = 0; i < m_Polygons.GetCount(); ++i)
        m_OutlineBounds.AddPoints(m_Polygons[i]->m_Points);
}

int CoAnnotationShape::GetOutlinePointCount(int outline) const
{
    // A negative index turns into a huge size_t and so falls outside the range like any other
    // index that is too large.
    return int(m_Polygons.GetAt(size_t(outline))->m_Points.GetCount());
}

PointF CoAnnotationShape::GetPoint(int outline, int vertex, bool transformed, bool raw)
{
    // With raw set, the vertex keeps its stored coordinates; otherwise it is scaled from the
    // outline bounds into m_rcBounds. For example, x = 5 in bounds from 0 to 10 becomes 120 in a
    // box at 100 with width 40.
    const PointF stored = m_Polygons.GetAt(size_t(outline))->m_Points.GetAt(size_t(vertex));
    PointF p = stored;
    if (!raw) {
        const float bw = m_OutlineBounds.GetWidth();
        const float bh = m_OutlineBounds.GetHeight();
        const float dx = stored.X - m_OutlineBounds.GetMinX();
        const float dy = stored.Y - m_OutlineBounds.GetMinY();
        // A vertical or horizontal line has no extent on one axis; there the plain offset is used
        // instead of dividing by zero.
        p.X = m_rcBounds.X + (bw != 0 ? dx * m_rcBounds.Width / bw : dx);
        p.Y = m_rcBounds.Y + (bh != 0 ? dy * m_rcBounds.Height / bh : dy);
    }
    if (transformed) {
        // Mirroring comes before rotation; swapping the two would turn a flipped shape the wrong
        // way.
        MirrorPointIfNeeded(p);
        TransformAroundPoint(p, GetCenterPoint());
    }
    return p;
}

void CoAnnotationShape::CheckAndSetClockwisePolygonPoints(CAtlArray<PointF>& points)
{
    if (points.IsEmpty())
        return;
    // The checks run from the most degenerate case down: a dot, then a line, and only what is left
    // has an orientation worth testing. The array is changed in place and may end up with fewer
    // points.
    if (COrvanGeometry::IsTinyPolygon(&points, 0.1f)) {
        COrvanGeometry::ReplacePolygonWithDot(&points);
    } else if (points.GetCount() < 3 || COrvanGeometry::IsPolygonInline(&points)) {
        COrvanGeometry::ReplacePolygonWithEndPoints(&points);
    } else if (!COrvanGeometry::IsPolygonClockwise(&points)) {
        const size_t n = points.GetCount();
        // Reverses the order by swapping from both ends; with 5 points two pairs are swapped and
        // the middle one stays. The former last vertex becomes vertex 0.
        for (size_t i = 0; i < n / 2; ++i)
            std::swap(points[i], points[n - 1 - i]);
    }
}

// Builds the single outline from clicked points and returns true while the polygon is still open,
// false once the clicks have closed it. Empty input returns true and leaves the shape as it was.
bool CoAnnotationShape::GenerateIrregularPolygonPath(CAtlArray<PointF>& points)
{
    size_t n = points.GetCount();
    if (n == 0)
        return true;
    // Trimming is done on a copy, so the caller's list of clicks stays complete.
    CAtlArray<PointF> kept;
    kept.Copy(points);
    bool closed = false;
    if (n > 2) {
        const PointF& last = kept[n - 1];
        const PointF& before = kept[n - 2];
        // The last two clicks are compared by straight distance. With clicks at (0,0), (50,0) and
        // (52,1) the distance is about 2.2, so the third is dropped and the path counts as closed.
        if (std::hypot(last.X - before.X, last.Y - before.Y) <= 4) {
            // A double click.
            kept.RemoveAt(n - 1);
            closed = true;
        }
        // The index is taken from the shortened array, because the double click test may already
        // have removed a point. This test works per axis, so an offset of (4, 4) closes the path
        // although its distance is about 5.7.
        const size_t a = kept.GetCount() - 1;
        if (std::fabs(kept[a].X - kept[0].X) <= 4 && std::fabs(kept[a].Y - kept[0].Y) <= 4) {
            kept.RemoveAt(a);
            closed = true;
        }
    } else if (n == 2) {
        if (std::fabs(kept[1].X - kept[0].X) <= 4 && std::fabs(kept[1].Y - kept[0].Y) <= 4) {
            kept.RemoveAt(1);
            closed = true;
        }
    }
    ClearOutlines();
    AddOutline(kept);
    // ClearOutlines ran just before, so the outline added is at index 0.
    CMyPolygon* outline = m_Polygons[0];
    if (outline->m_Points.GetCount() == 1) {
        RecomputeOutlineBounds();
        const PointF p = outline->m_Points[0];
        // A single point has no extent, so it gets a box of 8 by 8: a point at (50, 50) gives 46
        // to 54 on both axes.
        put_RawPosition(p.X - 4, p.Y - 4, p.X + 4, p.Y + 4, true);
        return !closed;
    }
    outline->RemoveDuplicates();
    // Only a closed path is simplified and made clockwise; an open one keeps the order in which it
    // was clicked, so the next click still continues from its end.
    if (closed && outline->m_Points.GetCount() >= 3)
        CheckAndSetClockwisePolygonPoints(outline->m_Points);
    // Has to follow the clean-up above, which can remove or replace vertices.
    RecomputeOutlineBounds();
    RectF box = m_OutlineBounds.GetRectF();
    // A line that runs almost straight along an axis would have a box with next to no width or
    // height. A vertical line at x = 20 gets a box from 16 to 24.
    if (outline->m_Points.GetCount() == 2) {
        if (box.Width < 8) {
            box.X -= 4;
            box.Width += 8;
        }
        if (box.Height < 8) {
            box.Y -= 4;
            box.Height += 8;
        }
    }
    // This also carries the rotation centre along to the new box.
    put_RawPosition(box.X, box.Y, box.X + box.Width, box.Y + box.Height, true);
    return !closed;
}

// Fill

bool CoAnnotationShape::IsFilled() const
{
    // Texture, gradient and hatch fills report 0xFFFFFFFF as their legacy colour, so they have to
    // be named one by one to count as filled.
    const int type = m_FillStyle.GetActiveBrushType();
    return GetLegacyFillCOLORREF() != 0xFFFFFFFFu || type == GXBrushConfigure::Texture
        || type == GXBrushConfigure::LinearGradient || type == GXBrushConfigure::Hatch;
}

uint32_t CoAnnotationShape::GetLegacyFillCOLORREF() const
{
    if (m_FillStyle.GetActiveBrushType() != GXBrushConfigure::Solid)
        return 0xFFFFFFFFu;
    const Color& c = m_FillStyle.m_SolidBrush.m_Color;
    const uint32_t ref = ShapeColorRefOf(c);
    // The alpha of the brush colour and m_nOpacity are separate values. If either shows that the
    // colour was really set, it is returned as it is, white included.
    if (c.GetA() != 255 || m_nOpacity != 0)
        return ref;
    // Opaque white on an invisible object stands for "no fill".
    return ref == 0x00FFFFFFu ? 0xFFFFFFFFu : ref;
}

Color CoAnnotationShape::GetLegacyFillColor() const
{
    // Texture and transparent fills have no single colour and come out as white; a gradient gives
    // its first colour and a hatch its foreground. The alpha is then replaced by the shape's
    // opacity.
    Color part(0xFFFFFFFFu);
    switch (m_FillStyle.GetActiveBrushType()) {
    case GXBrushConfigure::Solid:
        part = m_FillStyle.m_SolidBrush.m_Color;
        break;
    case GXBrushConfigure::LinearGradient:
        part = m_FillStyle.m_LinearGradientBrush.m_Color1;
        break;
    case GXBrushConfigure::Hatch:
        part = m_FillStyle.m_HatchBrush.m_ForeColor;
        break;
    default:
        break;
    }
    return ShapeColorWithAlpha(part, int(m_nOpacity));
}

void CoAnnotationShape::SetLegacyFillColor(uint32_t colour)
{
    // c is a reference, so the assignments below write straight into the solid brush. Setting the
    // colour it already has updates only the alpha and keeps the fill's identifier.
    Color& c = m_FillStyle.m_SolidBrush.m_Color;
    if (m_FillStyle.GetActiveBrushType() == GXBrushConfigure::Solid && ShapeColorRefOf(c) == colour) {
        c = ShapeColorWithAlpha(c, int(m_nOpacity));
        return;
    }
    // A changed colour makes a different fill definition, so it must not go on using the old
    // identifier.
    m_FillStyle.ResetID();
    c = Color(uint8_t(m_nOpacity), uint8_t(colour & 0xFF), uint8_t((colour >> 8) & 0xFF),
        uint8_t((colour >> 16) & 0xFF));
}

// Properties

HRESULT CoAnnotationShape::PutProperty(const CAnnProp& property)
{
    using namespace InkStrokeSupport;
    // Cases that end in break go on to ClearCachedFillBrushes; cases that return at once skip it.
    // A new property that affects how the fill is painted has to use break.
    HRESULT result = S_OK;
    switch (int(property.m_ID)) {
    case 2: {
        const CColorProp* record = RecordAs<CColorProp>(property);
        if (!record)
            return E_INVALIDARG;
        SetLegacyFillColor(record->m_Value);
        break;
    }
    case 4:
        // The base class goes first, because m_nOpacity is copied into the fill afterwards. On
        // failure the fill stays unchanged.
        result = CAnnotationLinebased::PutProperty(property);
        if (FAILED(result))
            return result;
        m_FillStyle.m_Transparency = uint8_t(m_nOpacity);
        break;
    case 35:
        result = PutRecord<CBoolProp>(property, m_bPicFill);
        break;
    case 52:
        return PutRecord<CBoolProp>(property, m_bSelectionMark);
    case 53:
        // Cases 53, 54 and 56 ignore the value passed in and set m_bHatchMark from the shape's
        // current state, so the order of calls matters: 54 sees m_bPicFill as the last 35 left it.
        m_bHatchMark = true;
        break;
    case 54:
        m_bHatchMark = m_bPicFill;
        break;
    case 55: {
        const CColorProp* record = RecordAs<CColorProp>(property);
        if (!record)
            return E_INVALIDARG;
        m_bHatchMark = record->m_Value == GetLegacyFillCOLORREF();
        break;
    }
    case 56:
        m_bHatchMark = m_bSelectionMark;
        break;
    case 58:
        m_bStoreHatchOnSave = true;
        return S_OK;
    case 81: {
        const CBrushConfigureProp* record = RecordAs<CBrushConfigureProp>(property);
        if (!record)
            return E_INVALIDARG;
        const GXBrushConfigure& style = record->m_Value;
        // A style with another identifier is taken over together with that identifier. One with
        // the same identifier and the same settings leaves the fill alone, apart from the
        // transparency below.
        if (style.m_ID != m_FillStyle.m_ID) {
            m_FillStyle = style;
            m_FillStyle.m_ID = style.m_ID;
        } else if (!style.IsSame(m_FillStyle)) {
            // The same identifier with other settings would write two
            // different definitions under one name.
            m_FillStyle = style;
            m_FillStyle.ResetID();
        }
        // The shape's own opacity overrides the transparency that came with the style.
        m_FillStyle.m_Transparency = uint8_t(m_nOpacity);
        break;
    }
    case 116:
        return S_OK;
    case 144:
        return PutRecord<CBoolProp>(property, m_bMarker);
    case 145:
        return PutRecord<CBoolProp>(property, m_bConstrain);
    case 146:
        return PutRecord<CBoolProp>(property, m_bIrregularPolygonMode);
    case 147:
        return PutRecord<CStringProp>(property, m_strDivisionLabel);
    case 172: {
        const CLongProp* record = RecordAs<CLongProp>(property);
        if (!record)
            return E_INVALIDARG;
        if (record->m_Value != m_FillStyle.m_BrushType)
            m_FillStyle.m_BrushType = int(WholeInt32(double(record->m_Value)));
        break;
    }
    case 149:
        return PutSideLengthProperty(property);
    default:
        return CAnnotationLinebased::PutProperty(property);
    }
    if (SUCCEEDED(result))
        ClearCachedFillBrushes();
    return result;
}

HRESULT CoAnnotationShape::GetProperty(CAnnProp* property)
{
    using namespace InkStrokeSupport;
    if (!property)
        return E_POINTER;
    switch (int(property->m_ID)) {
    case 2: {
        // Only a solid or transparent fill can be told as one colour; transparent reads as
        // 0xFFFFFFFF.
        const int type = m_FillStyle.GetActiveBrushType();
        if (type != GXBrushConfigure::Solid && type != GXBrushConfigure::Transparent)
            return E_NOTIMPL;
        return GetRecord<CColorProp>(property, GetLegacyFillCOLORREF());
    }
    case 4:
        // The fill's transparency is copied back before the base class answers, so this read also
        // updates m_nOpacity.
        m_nOpacity = LONG(m_FillStyle.m_Transparency);
        return CAnnotationLinebased::GetProperty(property);
    case 19:
    case 20:
        return E_NOTIMPL;
    case 35:
        return GetRecord<CBoolProp>(property, m_bPicFill);
    case 49:
        return GetRecord<CLongProp>(property, int64_t(m_nKind));
    case 52:
        return GetRecord<CBoolProp>(property, m_bSelectionMark);
    case 81: {
        CBrushConfigureProp* record = RecordAs<CBrushConfigureProp>(property);
        if (!record)
            return E_INVALIDARG;
        if (!record->m_Value.IsSame(m_FillStyle))
            record->m_Value = m_FillStyle;
        return S_OK;
    }
    case 82: {
        if (m_FillStyle.GetActiveBrushType() != GXBrushConfigure::Texture)
            return E_NOTIMPL;
        CStringProp* record = RecordAs<CStringProp>(property);
        if (!record)
            return E_INVALIDARG;
        record->m_Value = m_FillStyle.m_TextureBrush.GetPathToTempFile().GetFilePathString();
        return S_OK;
    }
    case 140:
        return GetRecord<CFloatProp>(property, float(m_nArcSweep));
    case 144:
        return GetRecord<CBoolProp>(property, m_bMarker);
    case 145:
        return GetRecord<CBoolProp>(property, m_bConstrain);
    case 146:
        return GetRecord<CBoolProp>(property, m_bIrregularPolygonMode);
    case 147:
        return GetRecord<CStringProp>(property, m_strDivisionLabel);
    case 148:
        return GetRecord<CLongProp>(property, int64_t(m_nShapeName));
    case 149:
        return GetSideLengthProperty(property);
    default:
        return CAnnotationLinebased::GetProperty(property);
    }
}

// Display switches

bool CoAnnotationShape::IsVertexDisplayAllowed()
{
    return m_nShapeName == ShapeNamePolygon || m_nShapeName == ShapeNameCountedPolygon;
}

void CoAnnotationShape::ToggleVertexDisplay()
{
    if (IsVertexDisplayAllowed())
        m_bShowVertices = !m_bShowVertices;
}

void CoAnnotationShape::ToggleInteriorAngleDisplay()
{
    if (IsVertexDisplayAllowed())
        m_bShowInteriorAngles = !m_bShowInteriorAngles;
}

void CoAnnotationShape::ToggleSideLengthsDisplay()
{
    if (IsVertexDisplayAllowed())
        m_bShowSideLengths = !m_bShowSideLengths;
}

void CoAnnotationShape::ToggleVertexPointDisplay()
{
    // Unlike the three switches above, this one works for every shape name.
    m_bShowVertexPoints = !m_bShowVertexPoints;
}

// Positioning

HRESULT CoAnnotationShape::put_RawPosition(float left, float top, float right, float bottom, bool flag)
{
    // The old box and rotation centre are copied before the call below overwrites the box. A
    // centre at 25 in a box from 0 to 100 moves to 100 when the box becomes 50 to 250.
    const RectF old = m_rcBounds;
    const PointF rotation = m_ptRotation;
    const HRESULT result = put_RawPositionRotateCenterNotAdjusted(left, top, right, bottom, flag);
    const RectF& now = m_rcBounds;
    m_ptRotation = PointF(ShapeKeepRelative(rotation.X, old.X, old.Width, now.X, now.Width),
        ShapeKeepRelative(rotation.Y, old.Y, old.Height, now.Y, now.Height));
    return result;
}

HRESULT CoAnnotationShape::put_RawPositionRotateCenterNotAdjusted(
    float left, float top, float right, float bottom, bool flag)
{
    if ((m_nKind == KindArc || m_nKind == KindPie) && m_pPie) {
        // The pie may settle on a box other than the one requested, so its result is what goes on
        // to the base class.
        m_pPie->updatePieWithConstrain(RectF(left, top, right - left, bottom - top));
        const RectF& box = m_pPie->m_BoundingRect;
        left = box.X;
        top = box.Y;
        right = box.X + box.Width;
        bottom = box.Y + box.Height;
    } else if (m_nShapeName == ShapeNameCircle && (m_bCreating || m_bMarker)) {
        // Replaces the requested position with the current one, so a circle that is being created
        // or is a marker keeps its box here.
        left = m_rcBounds.X;
        top = m_rcBounds.Y;
        right = m_rcBounds.X + m_rcBounds.Width;
        bottom = m_rcBounds.Y + m_rcBounds.Height;
    }
    // Gradient brushes depend on the box they fill, so cached ones would be out of place after a
    // move or resize.
    if (m_FillStyle.GetActiveBrushType() == GXBrushConfigure::LinearGradient)
        ClearCachedFillBrushes();
    return CAnnotationLinebased::put_RawPosition(left, top, right, bottom, flag);
}

HRESULT CoAnnotationShape::OffsetBoundingRect(float dx, float dy)
{
    // The pie stores its own coordinates and has to be moved too. Polygon vertices need no such
    // step, as GetPoint places them by m_rcBounds.
    if ((m_nKind == KindArc || m_nKind == KindPie) && m_pPie)
        m_pPie->offsetPie(dx, dy);
    const HRESULT result = CAnnotationLinebased::OffsetBoundingRect(dx, dy);
    if (m_FillStyle.GetActiveBrushType() == GXBrushConfigure::LinearGradient)
        ClearCachedFillBrushes();
    return result;
}

HRESULT CoAnnotationShape::PositionHandle(
    HITTEST handle, float scale, int x, int y, bool proportional, float* distance, PointF* corner)
{
    // Resizing a part removes its fraction label, after which ShowShapeDivisionLabel draws nothing
    // for it. Other handles keep the label.
    if (handle == HITTEST_RESIZE)
        m_strDivisionLabel.Empty();
    return CAnnotationLinebased::PositionHandle(handle, scale, x, y, proportional, distance, corner);
}

void CoAnnotationShape::AdjustBoundingRectToSelectionRect(RectF& rect, float scale)
{
    // With line width 4 and a margin of 3 each side grows by 5, so a width of 100 becomes 110.
    // AdjustSelectionRectToBoundingRect undoes exactly this, so the two must be changed together.
    const float grow = float(m_nLineWidth) / 2 + m_fSelectionMargin;
    rect = RectF(rect.X - grow, rect.Y - grow, rect.Width + 2 * grow, rect.Height + 2 * grow);
}

void CoAnnotationShape::AdjustSelectionRectToBoundingRect(RectF& rect, float scale)
{
    const float grow = float(m_nLineWidth) / 2 + m_fSelectionMargin;
    rect = RectF(rect.X + grow, rect.Y + grow, rect.Width - 2 * grow, rect.Height - 2 * grow);
}

void CoAnnotationShape::SetPie(std::unique_ptr<CPie> pie, int kind)
{
    // Takes ownership and frees any earlier pie. m_rcBounds is left alone until the position is
    // next set.
    m_pPie = std::move(pie);
    m_nKind = kind;
}

RectF CoAnnotationShape::get_RedrawRectF(bool flag)
{
    const float s = float(m_nLineWidth);
    if (m_nKind == KindEllipse || m_nKind == KindArc || m_nKind == KindPie) {
        const float a = m_rcBounds.Width / 2;
        const float b = m_rcBounds.Height / 2;
        const float theta = m_fRotation * 3.1415927f / 180.0f;
        const float c = std::cos(theta);
        const float sn = std::sin(theta);
        // Half the width and height of the box around a rotated ellipse. With a = 50, b = 20 and a
        // rotation of 90 degrees, rx is 20 and ry is 50; a line width of 4 then gives a box of 44
        // by 104.
        const float rx = std::sqrt(a * a * c * c + b * b * sn * sn);
        const float ry = std::sqrt(a * a * sn * sn + b * b * c * c);
        const float h = float(InkStrokeSupport::WholeInt64(double(m_nLineWidth)) / 2);
        const PointF centre = GetCenter();
        return RectF(centre.X - (rx + h), centre.Y - (ry + h), 2 * rx + s, 2 * ry + s);
    }
    if (m_nKind != KindPolygon || m_Polygons.IsEmpty() || m_Polygons[0]->m_Points.IsEmpty())
        return RectF(0, 0, 0, 0);
    // Every outline: the others are drawn too and must be redrawn with it.
    CPointBounds box;
    for (int o = 0; o < GetOutlineCount(); ++o)
        for (int v = 0; v < GetOutlinePointCount(o); ++v)
            box.AddPoint(GetPoint(o, v, true, false));
    RectF r = box.GetRectF();
    // With flag set the bare box of the vertices is returned; otherwise half the line width is
    // added on each side.
    if (!flag)
        r = RectF(r.X - s / 2, r.Y - s / 2, r.Width + s, r.Height + s);
    return r;
}

// Exchange of points

HRESULT CoAnnotationShape::GetAnnotationAsVectorList(
    bool transformed, CAtlArray<tagPenPointF>& points, bool raw)
{
    // An ellipse is passed on as two opposite corners, the form InitializeAnnotationFromVectorList
    // reads back. Points are appended to the caller's array, and arcs and pies add none but still
    // return S_OK.
    if (m_nKind == KindEllipse) {
        PointF corners[2] = { PointF(m_rcBounds.X, m_rcBounds.Y),
            PointF(m_rcBounds.X + m_rcBounds.Width, m_rcBounds.Y + m_rcBounds.Height) };
        for (PointF& p : corners) {
            if (transformed) {
                MirrorPointIfNeeded(p);
                TransformAroundPoint(p, GetCenterPoint());
            }
            tagPenPointF pen;
            pen.x = p.X;
            pen.y = p.Y;
            pen.connected = 0;
            pen.extra = -1;
            points.Add(pen);
        }
    } else if (m_nKind == KindPolygon) {
        for (int o = 0; o < GetOutlineCount(); ++o) {
            for (int v = 0; v < GetOutlinePointCount(o); ++v) {
                const PointF p = GetPoint(o, v, transformed, raw);
                tagPenPointF pen;
                pen.x = p.X;
                pen.y = p.Y;
                pen.connected = 1;
                pen.extra = -1;
                points.Add(pen);
            }
        }
    }
    return S_OK;
}

HRESULT CoAnnotationShape::InitializeAnnotationFromVectorList(CAtlArray<PointF>& points)
{
    if (m_nKind == KindArc || m_nKind == KindPie)
        return E_NOTIMPL;
    if (m_nKind == KindEllipse) {
        if (points.GetCount() < 2)
            return E_INVALIDARG;
        const PointF a = points[0];
        const PointF b = points[1];
        // The two corners may come in any order: (30, 40) and (10, 5) give left 10, top 5, right
        // 30, bottom 40.
        return put_RawPosition(
            std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y), true);
    }
    if (m_bIrregularPolygonMode) {
        // Whether the path is closed doesn't matter here, so the result is dropped. In this mode
        // an empty list succeeds without any change, while the normal path below rejects it.
        GenerateIrregularPolygonPath(points);
        return S_OK;
    }
    if (points.IsEmpty())
        return E_INVALIDARG;
    ClearOutlines();
    AddOutline(points);
    RecomputeOutlineBounds();
    CheckAndSetClockwisePolygonPoints(m_Polygons[0]->m_Points);
    const RectF r = SyncRectTransformWithBoundingRec(m_OutlineBounds.GetRectF());
    return put_RawPosition(r.X, r.Y, r.X + r.Width, r.Y + r.Height, true);
}
