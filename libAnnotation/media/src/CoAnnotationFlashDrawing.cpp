// Drawing, geometry and hit testing of the Flash object. Decoration lengths
// are screen pixels divided by the zoom, so they keep their size on screen.

#include "CMatrixRestore.h"
#include "CoAnnotationFlash.h"
#include "GXBitmap.h"
#include "GXFont.h"
#include "GXGraphicsContext.h"
#include "GXLinearGradientBrush.h"
#include "GXPen.h"
#include "GXSolidBrush.h"
#include "GXStringFormat.h"
#include "IAnnotationResource.h"
#include "IFlashInterface.h"
#include "IRedrawAdvise.h"
#include "OrvanDrawImageHelper.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cfloat>

namespace {
// Limits the bounds in page units, and in AdjustBoundingRectToSelectionRect also the size of the
// Flash control in screen pixels.
constexpr float FlashDrawingMaxSide = 2400.0f;
constexpr float FlashDrawingPageWidth = 800.0f;
// A context button location with this value in both coordinates means there is no button to hit.
constexpr float FlashDrawingNoButton = -9999.9f;
// A capture larger than this a side is scaled to fit: a tiny movie header
// would otherwise ask for gigabytes.
constexpr int FlashDrawingMaxCaptureSide = 4096;
} // namespace

// Brings the bounds into range, takes over a new zoom and then paints either the live movie or the
// gallery picture. A call without a context still does the first two steps and returns S_OK.
HRESULT CoAnnotationFlash::DrawAnnotation(
    const Context& context, RectF clip, bool galleryThumbnail, float zoom)
{
    // The members themselves are corrected, not a copy, so hit testing and later drawing see the
    // same size. A width of 3000 becomes 2400, and zero or a negative width becomes 1, which keeps
    // later sizes above zero.
    if (m_rcBounds.Width > FlashDrawingMaxSide)
        m_rcBounds.Width = FlashDrawingMaxSide;
    else if (m_rcBounds.Width <= 0.0f)
        m_rcBounds.Width = 1.0f;
    if (m_rcBounds.Height > FlashDrawingMaxSide)
        m_rcBounds.Height = FlashDrawingMaxSide;
    else if (m_rcBounds.Height <= 0.0f)
        m_rcBounds.Height = 1.0f;
    // Each call starts with the whole bounds as the area to paint, whatever AdviseInvalidateRect
    // has gathered before.
    m_rcInvalid = m_rcBounds;

    if (!galleryThumbnail) {
        if (IsOutsideRedrawRect(clip))
            return S_OK;
        // A zoom of -1 means that none was given and keeps the stored ratio. The control is
        // resized when the zoom changes, and in no-scale mode on every pass, because there its
        // pixel size matters even at an unchanged zoom. Bounds of 200 x 100 at zoom 1.5 ask for
        // 300 x 150 pixels.
        if (zoom != -1.0f && m_pFlashInterface
            && (zoom != m_fZoomRatio || m_pFlashInterface->IsScaleModeSetToNoScale())) {
            m_fZoomRatio = zoom;
            m_pFlashInterface->ResizeInternalFlashControlToScreenPixels(
                CSize(int(m_rcBounds.Width * zoom), int(m_rcBounds.Height * zoom)));
        } else if (zoom != -1.0f && !m_pFlashInterface) {
            m_fZoomRatio = zoom;
        }
    }
    if (!context)
        return S_OK;

    CMatrixRestore restore(context);
    ApplyInteriorDrawingMatrix(context, &clip);
    if (galleryThumbnail) {
        DrawGalleryThumbnail(context);
    } else {
        if (m_pFlashInterface)
            m_pFlashInterface->DrawBitmapIntoGraphics(
                context, m_rcBounds, m_rcInvalid, int(m_nOpacity), false);
        // Once painted, the area shrinks to a token unit square, which AdviseInvalidateRect
        // enlarges again with the next change.
        m_rcInvalid = RectF(0, 0, 1, 1);
    }
    return S_OK;
}

// Draws the current snapshot scaled into the bounds, or the generic picture when there is no
// snapshot. Without the resource object nothing is drawn and the result is still S_OK, while a
// missing context or Flash interface is reported as an invalid argument.
HRESULT CoAnnotationFlash::DrawGalleryThumbnail(const boost::shared_ptr<GXGraphicsContext>& context)
{
    if (!context)
        return E_INVALIDARG;
    if (!pAnnotationResource_G)
        return S_OK;
    if (!m_pFlashInterface)
        return E_INVALIDARG;
    boost::shared_ptr<GXBitmap> picture = m_pFlashInterface->GetFlashSnapshotAsGXBitmapPtr(false);
    // For this type the first thumbnail is always the generic picture, even if a snapshot exists.
    // The flag is cleared on use, so the next call shows the snapshot.
    if (m_type == ANNOTATION_TYPE(11) && m_bFirstVideoThumbnail) {
        m_bFirstVideoThumbnail = false;
        picture = pAnnotationResource_G->GetGenericFlashBitmap();
    }
    if (!picture)
        picture = pAnnotationResource_G->GetGenericFlashBitmap();
    if (!picture)
        return E_FAIL;
    return context->DrawImage(picture, m_rcBounds, 0.0f, 0.0f, float(picture->GetWidth()),
        float(picture->GetHeight()), GXUnitPixel, nullptr);
}

// Prefers the live snapshot and falls back to the generic picture. The result can be an empty
// pointer, so callers have to test it.
boost::shared_ptr<GXBitmap> CoAnnotationFlash::GetThumbnail()
{
    if (m_pFlashInterface) {
        boost::shared_ptr<GXBitmap> picture = m_pFlashInterface->GetFlashSnapshotAsGXBitmapPtr(false);
        if (picture)
            return picture;
    }
    if (pAnnotationResource_G)
        return GetGenericFlashBMP();
    return {};
}

boost::shared_ptr<GXBitmap> CoAnnotationFlash::GetGenericFlashBMP()
{
    if (!pAnnotationResource_G)
        return {};
    return pAnnotationResource_G->GetGenericFlashBitmap();
}

// Renders one area of the movie into a new temporary PNG and hands its path back in file. The path
// is set only after the drawing has succeeded; on the earlier failures file keeps its old value.
HRESULT CoAnnotationFlash::GetFlashScreenCapture(RectF area, COrvanFilePath& file, float zoom)
{
    MarkDirty();
    if (!m_pFlashInterface)
        return E_FAIL;
    const boost::shared_ptr<GXBitmap> snapshot = m_pFlashInterface->GetFlashSnapshotAsGXBitmapPtr(false);
    if (!snapshot)
        return E_FAIL;
    float scaleX = zoom;
    float scaleY = zoom;
    // When the movie scales with its object, area is in movie units and has to be stretched by the
    // ratio of bounds to movie size. In no-scale mode only the zoom applies. The lower limit of 1
    // prevents a division by zero.
    if (!m_pFlashInterface->IsScaleModeSetToNoScale()) {
        scaleX = m_rcBounds.Width / float(std::max(1L, long(m_movieSize.cx))) * zoom;
        scaleY = m_rcBounds.Height / float(std::max(1L, long(m_movieSize.cy))) * zoom;
    }
    double width = double(area.Width) * scaleX;
    double height = double(area.Height) * scaleY;
    double fit = 1.0;
    const double larger = std::max(width, height);
    // One factor serves both sides, so the proportions stay. An area of 512 x 256 at a scale of 16
    // would be 8192 x 4096; fit becomes 0.5 and the bitmap 4096 x 2048.
    if (larger > FlashDrawingMaxCaptureSide)
        fit = FlashDrawingMaxCaptureSide / larger;
    // The lower limit keeps a side that truncates to 0 at one pixel, since a bitmap needs a size
    // above zero.
    const int bitmapWidth = std::max(1, std::min(FlashDrawingMaxCaptureSide, int(width * fit)));
    const int bitmapHeight = std::max(1, std::min(FlashDrawingMaxCaptureSide, int(height * fit)));
    const auto bitmap = boost::make_shared<GXBitmap>(bitmapWidth, bitmapHeight);
    {
        // The painter ends with the context, before the picture is saved.
        const boost::shared_ptr<GXGraphicsContext> context = GXGraphicsContext::FromImage(bitmap);
        if (!context)
            return E_FAIL;
        // The snapshot is shifted left and up by the area's origin, so that the wanted part lands
        // at (0, 0) and the bitmap's edges cut off the rest. The shift takes the same fit as the
        // size, otherwise the picture would slide out of place.
        const float x = float(-int(area.X * scaleX) * fit);
        const float y = float(-int(area.Y * scaleY) * fit);
        HRESULT hr;
        if (fit == 1.0)
            hr = context->DrawImage(snapshot, int(x), int(y));
        else
            hr = context->DrawImage(
                snapshot, RectF(x, y, float(snapshot->GetWidth() * fit), float(snapshot->GetHeight() * fit)));
        if (FAILED(hr))
            return E_FAIL;
    }
    file = COrvanFilePath::CreateTempFileName(L".png", L"");
    const HRESULT hr = OrvanDrawImageHelper::OrvanDrawImageSave(bitmap, file.GetFilePathString());
    // Positive success codes are reduced to S_OK, and failures pass through unchanged.
    return hr > 0 ? S_OK : hr;
}

// Draws the frame, the title bar and the context button around a selected object. Bit 2 of
// m_nLockFlags suppresses the title bar unless the object is a cloner, and bit 0x40 of mask is
// needed for the context button.
HRESULT CoAnnotationFlash::DrawAnnotationSelectionStuff(
    const Context& context, float zoom, unsigned long long mask, bool selectedLook, Color)
{
    if (!m_bShowBorder || !context)
        return S_OK;
    DrawAnnotationWithShiftedBorder(context, zoom, mask, selectedLook);
    // The frame above was drawn under the selection matrix, which its own function scopes; the bar
    // and button need the interior matrix, so a second restore scope starts here.
    CMatrixRestore restore(context);
    RectF page(0, 0, 10000, 10000);
    ApplyInteriorDrawingMatrix(context, &page);
    const bool titleBarRule = m_bCloner || !(m_nLockFlags & 2);
    if (m_bCloner || (!(m_nLockFlags & 2) && (mask & 0x40)))
        DrawMoveRect(context, zoom, selectedLook);
    if (IsBigEnoughForRecognition(zoom) && (mask & 0x40)) {
        PointF location = GetContextButtonLocation(zoom);
        if (titleBarRule) {
            location.Y -= m_fTitleBarHeight / zoom;
            if (m_bShowTitleBar)
                location.Y -= 6.5f / zoom;
        }
        CAnnotationBase::DrawButton(context, zoom, location, false);
    }
    return S_OK;
}

// Draws the dashed frame and the round resize handle. Where a title bar is allowed, the frame's
// top edge moves up and its height grows by the same amount, so the bottom edge stays where it
// was.
void CoAnnotationFlash::DrawAnnotationWithShiftedBorder(
    const Context& context, float zoom, unsigned long long mask, bool selectedLook)
{
    CMatrixRestore restore(context);
    ApplySelectionDrawingMatrix(context);
    PointF resize, rotate;
    RectF frame;
    CAnnotationBase::MakeResizeHandles(zoom, resize, frame, rotate);
    if (m_bCloner || !(m_nLockFlags & 2)) {
        frame.Y -= m_fTitleBarHeight / zoom;
        frame.Height += m_fTitleBarHeight / zoom;
    }
    uint32_t colour = 0xFF000000u;
    // A selected object that is locked or a cloner gets the same blue at a quarter of the opacity
    // (alpha 0x40 instead of 0xFF).
    if (selectedLook)
        colour = (m_nLockFlags != 0 || m_bCloner) ? 0x400000FFu : 0xFF0000FFu;
    GXPen dashed(Color(colour), 1.0f / zoom, false);
    dashed.SetDashStyle(GXDashStyleDash);
    context->DrawRectangle(&dashed, frame);
    // Lock bit 4 removes the resize handle even if the mask asks for it.
    if (!(m_nLockFlags & 4) && (mask & 0x10)) {
        // The circle is 14 screen pixels across, so its radius of 7 matches the reach that
        // HitTestResizeHandles starts from.
        const RectF handle(resize.X - 7.0f / zoom, resize.Y - 7.0f / zoom, 14.0f / zoom, 14.0f / zoom);
        GXSolidBrush white(Color(0xFFFFFFFFu));
        GXPen outline(Color(0xFF000000u), 1.0f / zoom, false);
        context->FillEllipse(&white, handle);
        context->DrawEllipse(&outline, handle);
    }
}

void CoAnnotationFlash::DrawMoveRect(const Context& context, float zoom, bool selectedLook)
{
    if (!m_bShowTitleBar || !(m_bCloner || !(m_nLockFlags & 2)))
        return;
    const RectF bar = CalculateMoveRect(zoom);
    const bool outOfPage = IsTitlebarOutOfPageScope(bar);
    const Color top(selectedLook ? 0xFF4876FFu : 0xFF767676u);
    const Color bottom(selectedLook ? 0xFF7EC0EEu : 0xFFC0C0C0u);
    GXLinearGradientBrush fill(bar, top, bottom, GXLinearGradientModeVertical);
    context->FillRectangle(&fill, bar);
    // The second bar below the object is an addition: the normal one is still painted, but
    // HitTestBody then answers only to the second.
    if (outOfPage) {
        const RectF alt = CalculateAltMoveRect(zoom);
        GXLinearGradientBrush altFill(alt, top, bottom, GXLinearGradientModeVertical);
        context->FillRectangle(&altFill, alt);
    }
    DrawFlashTitle(context, zoom, bar);
    // Remembers the bar height for HitTestBody, which moves the body area up by it while
    // m_bSelectedSent is set. Until a bar has been drawn, the member keeps its earlier value.
    m_fTitleBarOffset = bar.Height;
}

void CoAnnotationFlash::DrawFlashTitle(const Context& context, float zoom, RectF bar)
{
    if (m_strTitle.IsEmpty())
        return;
    GXFont font(CAtlString(L"Arial"), 15.0f / zoom, GXFontStyleBold, GXUnitPixel);
    GXSolidBrush white(Color(0xFFFFFFFFu));
    GXStringFormat format(GXSFTypeDefault);
    const RectF layout(bar.X + 8.0f / zoom, bar.Y + 4.0f / zoom, bar.Width, bar.Height - 4.0f / zoom);
    context->DrawString(m_strTitle, m_strTitle.GetLength(), &font, layout, &format, &white);
}

// Places the bar above the bounds, widened by the selection margin on both sides, and never above
// the page's top edge. With bounds starting at Y 100, a margin of 4 and zoom 2, the top is 100 -
// 14 + 2 - 4 = 84 and the height 12, so the bar ends at 96, the margin's distance from the object.
RectF CoAnnotationFlash::CalculateMoveRect(float zoom)
{
    const float a = m_fSelectionMargin;
    return RectF(m_rcBounds.X - 0.5f / zoom - a, std::max(0.0f, m_rcBounds.Y - 28.0f / zoom + a / zoom - a),
        m_rcBounds.Width + 2 * a, 24.0f / zoom);
}

// Counterpart of CalculateMoveRect below the object, with the same width and height. DrawMoveRect
// and HitTestBody both use it when the upper bar is off the page, so a change here moves the drawn
// bar and its hit area together.
RectF CoAnnotationFlash::CalculateAltMoveRect(float zoom)
{
    const float a = m_fSelectionMargin;
    return RectF(m_rcBounds.X - 0.5f / zoom - a,
        std::max(0.0f, m_rcBounds.Y + m_rcBounds.Height + 14.0f / zoom - a / zoom - a),
        m_rcBounds.Width + 2 * a, 24.0f / zoom);
}

// Tests the bar's top centre and two of its corners after rotation. The bar counts as off the page
// only if all three points lie left of or above it, or all three lie right of or above it. An
// unrotated bar from X -300 to -50 is off; one from -100 to 150 is not, as its centre is at 25.
bool CoAnnotationFlash::IsTitlebarOutOfPageScope(RectF bar)
{
    PointF points[3];
    points[0] = PointF(bar.X + bar.Width * 0.5f, bar.Y);
    TransformAroundPoint(points[0], GetCenter());
    PointF corners[4];
    Transform2dRectangle(bar, corners);
    points[1] = corners[0];
    points[2] = corners[1];
    bool left = true;
    bool right = true;
    for (const PointF& p : points) {
        left = left && (p.X < 0.0f || p.Y < 0.0f);
        right = right && (p.X > FlashDrawingPageWidth || p.Y < 0.0f);
    }
    return left || right;
}

// Widens the base rectangle so that a redraw also covers the title bar and handles outside the
// bounds. With a title bar height of 5 and zoom 2, it grows by 8 on the left and right and by 15
// at the top and bottom.
tagRECT CoAnnotationFlash::get_RedrawRect(bool extendAbove, float zoom)
{
    tagRECT r = CAnnotationBase::get_RedrawRect(extendAbove, zoom);
    const int dx = int(16.0f / zoom);
    const int dy = int((25.0f + m_fTitleBarHeight) / zoom);
    r.left -= dx;
    r.right += dx;
    r.top -= dy;
    r.bottom += dy;
    return r;
}

HRESULT CoAnnotationFlash::put_RawPosition(float left, float top, float right, float bottom, bool moveOrigin)
{
    float l = 0, t = 0, r = 0, b = 0;
    CAnnotationBase::get_RawPosition(&l, &t, &r, &b);
    // Unchanged corners still go to the base class, because moveOrigin may matter there, but they
    // cause no invalidation and no redraw.
    if (l == left && t == top && r == right && b == bottom) {
        CAnnotationBase::put_RawPosition(left, top, right, bottom, moveOrigin);
        return S_OK;
    }
    CAnnotationBase::put_RawPosition(left, top, right, bottom, moveOrigin);
    if (m_pFlashInterface)
        m_pFlashInterface->ForceInternalInvalidate(
            RectF(0, 0, m_rcBounds.Width * m_fZoomRatio, m_rcBounds.Height * m_fZoomRatio));
    if (m_pRedrawAdvise)
        m_pRedrawAdvise->RequestRedraw(static_cast<unsigned int>(m_nPageId));
    return S_OK;
}

HRESULT CoAnnotationFlash::put_RawPosition(RectF rect)
{
    return put_RawPosition(rect.X, rect.Y, rect.X + rect.Width, rect.Y + rect.Height, true);
}

HRESULT CoAnnotationFlash::OffsetBoundingRect(float dx, float dy)
{
    const HRESULT hr = CAnnotationBase::OffsetBoundingRect(dx, dy);
    // The control is told after the base class has moved the bounds, so that it receives the new
    // position.
    if (m_pFlashInterface)
        m_pFlashInterface->RespondToMove(m_rcBounds);
    return hr;
}

HRESULT CoAnnotationFlash::PositionHandle(
    HITTEST handle, float zoom, int x, int y, bool proportional, float* distance, PointF* corner)
{
    // The rotate handle is not passed to the base class here, so it leaves the bounds alone. The
    // Flash control is still notified.
    if (handle != HITTEST_ROTATE)
        CAnnotationBase::PositionHandle(handle, zoom, x, y, proportional, distance, corner);
    if (m_pFlashInterface)
        m_pFlashInterface->RespondToMove(m_rcBounds);
    return S_OK;
}

// In no-scale mode the rectangle grows by the margin on every side;
// AdjustSelectionRectToBoundingRect takes the same amount off again, so the two have to change
// together. A 100 x 80 rectangle with a margin of 4 becomes 108 x 88.
void CoAnnotationFlash::AdjustBoundingRectToSelectionRect(RectF& rect, float)
{
    if (!m_pFlashInterface)
        return;
    const float a = m_fSelectionMargin;
    if (m_pFlashInterface->IsScaleModeSetToNoScale()) {
        rect.X -= a;
        rect.Y -= a;
        rect.Width += 2 * a;
        rect.Height += 2 * a;
    }
    // Keeps the control between 1 and 2400 pixels a side, so a tiny or negative rectangle never
    // asks for an empty control.
    const int width = std::clamp(int(rect.Width * m_fZoomRatio), 1, int(FlashDrawingMaxSide));
    const int height = std::clamp(int(rect.Height * m_fZoomRatio), 1, int(FlashDrawingMaxSide));
    m_pFlashInterface->ResizeInternalFlashControlToScreenPixels(CSize(width, height));
}

void CoAnnotationFlash::AdjustSelectionRectToBoundingRect(RectF& rect, float)
{
    if (!m_pFlashInterface)
        return;
    const float a = m_fSelectionMargin;
    if (m_pFlashInterface->IsScaleModeSetToNoScale()) {
        rect.X += a;
        rect.Y += a;
        rect.Width -= 2 * a;
        rect.Height -= 2 * a;
    }
    m_pFlashInterface->ResizeInternalFlashControlToScreenPixels(
        CSize(int(rect.Width * m_fZoomRatio), int(rect.Height * m_fZoomRatio)));
}

// Joins the given rectangle with the area already waiting, or takes the whole bounds when rect is
// null. A waiting area from (10, 10) to (30, 30) and a new one from (50, 50) to (70, 80) give (10,
// 10) to (70, 80). The redraw request itself names the page, not the area.
HRESULT CoAnnotationFlash::AdviseInvalidateRect(const tagRECT* rect, bool)
{
    if (rect) {
        const RectF given(float(rect->left), float(rect->top), float(rect->right - rect->left),
            float(rect->bottom - rect->top));
        const float left = std::min(given.X, m_rcInvalid.X);
        const float top = std::min(given.Y, m_rcInvalid.Y);
        const float right = std::max(given.X + given.Width, m_rcInvalid.X + m_rcInvalid.Width);
        const float bottom = std::max(given.Y + given.Height, m_rcInvalid.Y + m_rcInvalid.Height);
        const RectF joined(left, top, right - left, bottom - top);
        if (joined.Width <= FLT_EPSILON || joined.Height <= FLT_EPSILON)
            m_rcInvalid = given;
        else
            m_rcInvalid = joined;
    } else {
        m_rcInvalid = m_rcBounds;
    }
    if (m_pRedrawAdvise)
        m_pRedrawAdvise->RequestRedraw(static_cast<unsigned int>(m_nPageId));
    return S_OK;
}

HITTEST CoAnnotationFlash::HitTestBody(PointF point, float zoom, unsigned long long mask)
{
    // The title bar is tested before the body because it lies outside it. It needs the border, the
    // bar and both mask bits; whichever bar is in use is the one tested.
    if (m_bShowBorder && m_bShowTitleBar && (mask & 0x40) && (mask & 0x02)) {
        RectF bar = CalculateMoveRect(zoom);
        if (IsTitlebarOutOfPageScope(bar))
            bar = CalculateAltMoveRect(zoom);
        if (point.X >= bar.X && point.Y >= bar.Y && point.X < bar.X + bar.Width
            && point.Y < bar.Y + bar.Height)
            return HITTEST_BODY;
    }
    RectF body = m_rcBounds;
    if (m_bSelectedSent)
        body.Y -= m_fTitleBarOffset;
    // The left and top edges belong to the body, the right and bottom ones do not, so a point on
    // the border between two touching objects hits one of them.
    if (point.X < body.X || point.Y < body.Y || point.X >= body.X + body.Width
        || point.Y >= body.Y + body.Height)
        return HITTEST_NONE;
    if (IsClickThrough(point))
        return HITTEST_NONE;
    // This bit wins over 0x80: when both are set the caller gets 0x400, not HITTEST_BODY. A point
    // inside with neither bit set hits nothing.
    if (mask & 0x400)
        return 0x400;
    if (mask & 0x80)
        return HITTEST_BODY;
    return HITTEST_NONE;
}

HITTEST CoAnnotationFlash::HitTestResizeHandles(PointF point, float zoom, unsigned long long mask)
{
    if (!m_bShowBorder)
        return HITTEST_NONE;
    // The handle's place is calculated for the unrotated object, so the point is turned back about
    // the centre before the two are compared.
    UntransformAroundPoint(point, GetCenter());
    float half = 7.0f / zoom;
    // Doubling enlarges only the touch area, not the drawn circle: at zoom 2 the reach goes from
    // 3.5 to 7 page units either way.
    if (IsBigEnoughForClickFunnel(zoom))
        half *= 2.0f;
    PointF resize, rotate;
    RectF selection;
    CAnnotationBase::MakeResizeHandles(zoom, resize, selection, rotate);
    const bool inside = resize.X >= point.X - half && resize.X <= point.X + half && resize.Y >= point.Y - half
        && resize.Y <= point.Y + half;
    return (inside && (mask & 0x10)) ? HITTEST_RESIZE : HITTEST_NONE;
}

HITTEST CoAnnotationFlash::HitTestContextButton(PointF point, float zoom)
{
    if (!IsBigEnoughForRecognition(zoom))
        return HITTEST_NONE;
    PointF location = GetContextButtonLocation(zoom);
    // The comparison has to come before the title bar shift below, which would change the marker
    // value and make a missing button look like a real one.
    if (location.X == FlashDrawingNoButton && location.Y == FlashDrawingNoButton)
        return HITTEST_NONE;
    if (m_bCloner || !(m_nLockFlags & 2))
        location.Y -= m_fTitleBarHeight / zoom;
    float side = 16.0f / zoom;
    if (IsBigEnoughForClickFunnel(zoom))
        side *= 2.0f;
    // The area is centred on the location: at zoom 2 it is 8 units wide and reaches 4 to each
    // side, or 8 when doubled. Points exactly on the edge count as hits.
    const float half = side / 2.0f;
    if (point.X >= location.X - half && point.X <= location.X + half && point.Y >= location.Y - half
        && point.Y <= location.Y + half)
        return HITTEST_CONTEXTMENU;
    return HITTEST_NONE;
}

bool CoAnnotationFlash::IsPixelTransparent(PointF point)
{
    if (!m_pFlashInterface)
        return false;
    const PointF pixel = ConvertDocPointToFlashCoordinate(point, m_fZoomRatio);
    // Negative coordinates are not looked up and count as opaque, as does every point when there
    // is no Flash interface, so clicks there stay with the object.
    if (pixel.X < 0.0f || pixel.Y < 0.0f)
        return false;
    return m_pFlashInterface->IsPixelTransparent(pixel);
}

bool CoAnnotationFlash::IsClickThrough(PointF point)
{
    // The pixel lookup comes last, so it runs only when the movie has asked for click-through and
    // the object is transparent. A true result makes HitTestBody report no hit at that point.
    return m_bClickThrough && IsTransparent() && IsPixelTransparent(point);
}
