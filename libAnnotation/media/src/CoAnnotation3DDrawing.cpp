// Drawing of the 3-D object: the cached snapshot on the page, the live
// drawing through a GPU render context (none on this platform), the bounds
// kept in step with the model and the rotation handles of the selection.

#include "CoAnnotation3D.h"

#include "CRect.h"
#include "GXBitmap.h"
#include "GXGraphicsContext.h"
#include "GXImage.h"
#include "GXMatrix.h"
#include "GXPen.h"
#include "GXSolidBrush.h"
#include "IGPURenderContext.h"
#include "IGraphics3DUtil.h"
#include "IObject3DPool.h"
#include "ITempFileManager.h"

namespace {

// Restores a context's transform when the drawing is done.
class Annotation3DTransformKeeper {
public:
    // Takes the transform on construction and puts it back on every way out of the scope. The
    // context must not be null, as it is used at once.
    explicit Annotation3DTransformKeeper(const IAnnotation4Base::Context& context)
        : m_context(context)
        , m_saved(new GXMatrix())
    {
        m_context->GetTransform(m_saved);
    }
    ~Annotation3DTransformKeeper() { m_context->SetTransform(m_saved); }
    // A copy would set the saved transform a second time, at the end of its own life, and undo
    // changes made in between.
    Annotation3DTransformKeeper(const Annotation3DTransformKeeper&) = delete;
    Annotation3DTransformKeeper& operator=(const Annotation3DTransformKeeper&) = delete;

private:
    // A reference, not a shared pointer of its own: the caller's context variable has to outlive
    // the keeper.
    const IAnnotation4Base::Context& m_context;
    boost::shared_ptr<GXMatrix> m_saved;
};

} // namespace

HRESULT CoAnnotation3D::DrawAnnotation(const Context& context, RectF clip, bool thumbnail, float zoom)
{
    // The disguise comes first so that a hidden model's snapshot is not painted. The result is
    // E_UNEXPECTED although the disguise has been drawn.
    if (CanDisguise() && IsDisguised()) {
        DrawDisguise(context, clip, thumbnail, zoom);
        return E_UNEXPECTED;
    }
    if (!IsEngineReady())
        return E_UNEXPECTED;
    if (m_pCachedImage) {
        // The snapshot in memory is preferred. If drawing it does not give S_OK and a stored image
        // exists, that one is tried; without a token the first result is returned as it is.
        const HRESULT drawn = DrawCacheImageByImage(context, clip, thumbnail, zoom);
        if (m_strImageToken.IsEmpty() || drawn == S_OK)
            return drawn;
        return DrawCacheImageByFileToken(context, clip, thumbnail, zoom);
    }
    if (m_strImageToken.IsEmpty())
        return E_UNEXPECTED;
    return DrawCacheImageByFileToken(context, clip, thumbnail, zoom);
}

HRESULT CoAnnotation3D::DrawCacheImage(const Context& context, const boost::shared_ptr<GXImage>& image)
{
    // Tested before the keeper is built, because its constructor already uses the context.
    if (!context)
        return E_INVALIDARG;
    Annotation3DTransformKeeper keeper(context);
    ApplyInteriorDrawingMatrix(context, nullptr);
    RectF rect;
    if (FAILED(get_RawPosition(&rect)))
        rect = RectF(0, 0, 100, 0);
    PointF corners[4];
    Transform2dRectangle(rect, corners);
    // The middle of corners 0 and 3 is where the picture is centred, at its unrotated size. For a
    // rectangle at (10, 20), 100 by 50, with unchanged corners (10, 20) and (110, 70), the middle
    // is (60, 45) and the picture starts at (10, 20) again.
    const PointF middle((corners[0].X + corners[3].X) / 2, (corners[0].Y + corners[3].Y) / 2);
    if (!image)
        return E_UNEXPECTED;
    context->DrawImage(
        image, RectF(middle.X - rect.Width / 2, middle.Y - rect.Height / 2, rect.Width, rect.Height));
    return S_OK;
}

HRESULT CoAnnotation3D::DrawCacheImageByImage(const Context& context, RectF clip, bool thumbnail, float zoom)
{
    return DrawCacheImage(context, m_pCachedImage);
}

HRESULT CoAnnotation3D::DrawCacheImageByFileToken(
    const Context& context, RectF clip, bool thumbnail, float zoom)
{
    // The snapshot in memory is used only without a manager. With one, its answer replaces the
    // snapshot even when it is null, and DrawCacheImage then returns E_UNEXPECTED.
    boost::shared_ptr<GXImage> image = m_pCachedImage;
    if (m_pTempFileManager) {
        if (thumbnail)
            image = m_pTempFileManager->GetThumbnail(m_strImageToken);
        else
            image = m_pTempFileManager->GetImage(m_strImageToken);
    }
    return DrawCacheImage(context, image);
}

HRESULT CoAnnotation3D::DrawAnnotation3D(
    const boost::shared_ptr<GXGraphicsContext>& context, RectF rect, float zoom)
{
    // A failed object is let through while a reload is pending, since it is about to be replaced
    // below.
    if (!m_bModelPending && m_pObject3D && m_pObject3D->IsFailed())
        return E_FAIL;
    IGPURenderContext* render = GetGPURenderContext();
    if (!render || !render->CanRender() || render->IsRenderingSuspended())
        return E_FAIL;
    if (CanDisguise() && IsDisguised()) {
        if (const boost::shared_ptr<GXGraphicsContext> cover = render->GetDisguiseContext(0))
            DrawDisguise(cover, rect, false, zoom);
    }
    if (!IsEngineReady()) {
        if (m_pObject3D)
            render->RenderObject3D(m_pObject3D.get());
        return E_FAIL;
    }
    // Written as a negation so that NaN is caught together with zero and negative values; the
    // context's default zoom then stands in.
    if (!(zoom > 0)) {
        zoom = render->GetDefaultZoom();
        if (!(zoom > 0))
            return E_FAIL;
    }
    bool created = false;
    float carried[9] = {};
    if (m_bModelPending) {
        // Read before the reset below, which destroys the object holding the rotation; it is set
        // on the new object after the first-draw steps.
        m_pObject3D->GetTransformation(carried);
        IObject3DPool* pool = GetObject3DPool();
        if (!pool || !m_pTempFileManager)
            return E_FAIL;
        const COrvanFilePath path = m_pTempFileManager->CreateAbsoluteFilePathFromToken(m_strModelHref);
        m_pObject3D.reset();
        m_ModelFile = COrvanFilePath();
        // Cleared before the creation is tried, so a model that cannot be made is not requested
        // again at each drawing.
        m_bModelPending = false;
        IObject3D* made = pool->CreateObject3D(path, false, true);
        if (!made)
            return E_FAIL;
        m_pObject3D.reset(made);
        m_ModelFile = path;
        if (made->IsFailed())
            return E_FAIL;
        // The bounds update below overwrites the page rectangle with the extent the engine
        // measures. The rectangle from before the reload is kept here and put back after that
        // update.
        m_rcSaved = m_rcBounds;
        m_bRectSaved = true;
        SetDisguised(IsDisguised());
        created = true;
    }
    if (zoom != m_fLastZoom) {
        // The engine receives both the old and the new zoom, so m_fLastZoom may only be updated
        // after the call.
        m_pObject3D->SetZoom(m_fLastZoom, zoom);
        m_fLastZoom = zoom;
    }
    if (m_bFirstDraw) {
        m_pObject3D->PrepareFirstDraw();
        m_pObject3D->CompleteFirstDraw();
        m_bFirstDraw = false;
    }
    if (created)
        m_pObject3D->SetTransformation(carried);
    if (context) {
        boost::shared_ptr<GXMatrix> view(new GXMatrix());
        context->GetTransform(view);
        // Has to come before the bounds and position updates: both return without doing anything
        // while the object has no view transform.
        m_pObject3D->SetViewTransform(view.get());
    }
    // The order matters. First the engine's extent is measured and becomes the reference, then a
    // saved rectangle is restored, then the scale follows from the two. With a measured width of
    // 200 and a saved width of 100, the model is drawn at half its scale.
    UpdateRedrawRectFrom3DObjectBounds();
    if (m_bRectSaved) {
        CAnnotationBase::put_RawPosition(
            m_rcSaved.X, m_rcSaved.Y, m_rcSaved.X + m_rcSaved.Width, m_rcSaved.Y + m_rcSaved.Height, false);
        m_bRectSaved = false;
    }
    Update3DObjectPositionAndScale();
    render->RenderObject3D(m_pObject3D.get());
    if (!m_strPendingLabelsXML.IsEmpty())
        LoadLabelFromProxyXML();
    m_fPendingMoveX = 0;
    m_fPendingMoveY = 0;
    return S_OK;
}

void CoAnnotation3D::UpdateRedrawRectFrom3DObjectBounds()
{
    // The flag stays set until both calls are done, because CacheAndSaveCached3DImage does nothing
    // once it is clear.
    if (!m_bBoundsDirty)
        return;
    UpdateRectFrom3DObjectBounds();
    CacheAndSaveCached3DImage();
    m_bBoundsDirty = false;
}

void CoAnnotation3D::UpdateRectFrom3DObjectBounds()
{
    IGPURenderContext* render = GetGPURenderContext();
    if (!render || !render->CanRender() || render->IsRenderingSuspended() || !m_pObject3D)
        return;
    const GXMatrix* view = m_pObject3D->GetViewTransform();
    if (!view)
        return;
    CRect bounds;
    PointF anchor;
    // If the engine gives no bounds, the rectangle, the reference and the anchor keep their
    // earlier values.
    if (!m_pObject3D->GetScreenBounds(render, &bounds, &anchor, true))
        return;
    m_pObject3D->GetScale(m_fModelScaleX, m_fModelScaleY);
    const float width = float(bounds.right - bounds.left);
    const float height = float(bounds.bottom - bounds.top);
    // A model without extent keeps its anchor in the middle.
    m_fAnchorFractionX = width != 0 ? (anchor.X - bounds.left) / width : 0.5f;
    m_fAnchorFractionY = height != 0 ? (anchor.Y - bounds.top) / height : 0.5f;
    GXMatrix inverse;
    // The bounds are in screen coordinates while the annotation's rectangle is in page
    // coordinates, so the corners go back through the inverse of the view.
    view->GetInverse(inverse);
    PointF corners[2] = { PointF(float(bounds.left), float(bounds.top)),
        PointF(float(bounds.right), float(bounds.bottom)) };
    inverse.TransformPoints(corners, 2);
    CAnnotationBase::put_RawPosition(corners[0].X, corners[0].Y, corners[1].X, corners[1].Y, false);
    // Taken after the position is put, so that it matches m_fModelScaleX and m_fModelScaleY, read
    // above. Later scales are worked out relative to this pair.
    m_rcBoundsReference = m_rcBounds;
}

void CoAnnotation3D::Update3DObjectPositionAndScale()
{
    if (!m_pObject3D)
        return;
    const GXMatrix* view = m_pObject3D->GetViewTransform();
    if (!view)
        return;
    const RectF& r = m_rcBounds;
    PointF corners[2] = { PointF(r.X, r.Y), PointF(r.X + r.Width, r.Y + r.Height) };
    view->TransformPoints(corners, 2);
    // Before the first bounds update there is no reference: the engine's
    // own scale stands.
    const float scaleX = m_rcBoundsReference.Width != 0 ? r.Width / m_rcBoundsReference.Width * m_fModelScaleX
                                                        : m_fModelScaleX;
    const float scaleY = m_rcBoundsReference.Height != 0
        ? r.Height / m_rcBoundsReference.Height * m_fModelScaleY
        : m_fModelScaleY;
    // Turns the anchor fraction back into a screen position: with corners at 100 and 500 and a
    // fraction of 0.25 the anchor lies at 200. The rectangle itself is passed on in page units.
    m_pObject3D->SetPositionAndScale(corners[0].X + (corners[1].X - corners[0].X) * m_fAnchorFractionX,
        corners[0].Y + (corners[1].Y - corners[0].Y) * m_fAnchorFractionY, r.X, r.Y, r.Width, r.Height,
        scaleX, scaleY);
}

HRESULT CoAnnotation3D::DrawAnnotationSelectionStuff(
    const Context& context, float zoom, unsigned long long mask, bool active, Color color)
{
    IGraphics3DUtil* util = GetGraphics3DUtil();
    // These cases return S_OK with nothing drawn, not even the selection of the base class.
    if ((m_pObject3D && m_pObject3D->IsInSceneExplorationMode()) || !util || m_nActiveRotationHandle != 4
        || !m_bSelectionShown)
        return S_OK;
    if (CanDisguise())
        DrawDisguiseIcon(context, zoom);
    if (FAILED(CAnnotationBase::DrawAnnotationSelectionStuff(context, zoom, mask, active, color)))
        return E_FAIL;
    IGPURenderContext* render = GetGPURenderContext();
    // From here on only the rotation handles and the disc are left out; the ordinary selection is
    // already on the page and the result stays S_OK.
    if (!render || render->IsOverlaySuppressed() || (m_nLockFlags & 0x8) || IsDisguised() || !context)
        return S_OK;
    RectF handles[3];
    PointF centre;
    float radius = 0;
    if (!MakeRotationHandles(handles, centre, radius, zoom))
        return S_OK;
    {
        // The block ends the keeper's life before the centre disc is drawn, so the disc uses the
        // transform the context had on entry, not the selection matrix.
        Annotation3DTransformKeeper keeper(context);
        ApplySelectionDrawingMatrix(context);
        const uint32_t colours[3] = { 0xFFFF0000u, 0xFF0000FFu, 0xFF00C400u };
        // Counts down so that handle 0 is painted last and lies on top where handles overlap.
        for (int index = 2; index >= 0; --index) {
            const RectF& rect = handles[index];
            const boost::shared_ptr<GXImage> picture = util->GetRotationHandleImage(index);
            if (picture && !m_bCompactHandles) {
                context->DrawImage(picture, rect);
                continue;
            }
            // Without a picture, or with compact handles, a white ellipse is drawn with a coloured
            // one inset by 2 on each side: a handle 12 wide gets a filling 8 wide, which leaves a
            // white rim.
            GXSolidBrush white(Color(0xFFFFFFFFu));
            context->FillEllipse(&white, rect);
            GXSolidBrush fill { Color(colours[index]) };
            context->FillEllipse(&fill, RectF(rect.X + 2, rect.Y + 2, rect.Width - 4, rect.Height - 4));
        }
    }
    if (m_bCentreDiscShown) {
        const float cx = centre.X;
        const float cy = centre.Y;
        const float r = radius;
        GXSolidBrush disc(Color(0x80808080u));
        context->FillEllipse(&disc, RectF(cx - r, cy - r, 2 * r, 2 * r));
        // Widths are divided by the zoom so that lines look equally thick at each zoom: at zoom 2
        // the pen is 2 units wide, which shows as 4. The wide white lines go first and form an
        // edge around the thin coloured ones drawn over them.
        GXPen wide(Color(0xFFFFFFFFu), 4 / zoom, false);
        context->DrawEllipse(&wide, RectF(cx - r, cy - r, 2 * r, 2 * r));
        // The two arcs lie on narrow ellipses, r / 2 across, one upright and one flat. Each sweeps
        // 200 degrees, from 80 to 280 and from -10 to 190, a little over half, which makes the
        // disc look like a ball. The coloured arcs below must use the same numbers to stay on the
        // white ones.
        context->DrawArc(&wide, cx - r / 4, cy - r, r / 2, 2 * r, 80, 200);
        context->DrawArc(&wide, cx - r, cy - r / 4, 2 * r, r / 2, -10, 200);
        GXPen green(Color(0xFF008000u), 1 / zoom, false);
        context->DrawEllipse(&green, RectF(cx - r, cy - r, 2 * r, 2 * r));
        GXPen red(Color(0xFFFF0000u), 1 / zoom, false);
        context->DrawArc(&red, cx - r / 4, cy - r, r / 2, 2 * r, 80, 200);
        GXPen blue(Color(0xFF0000FFu), 1 / zoom, false);
        context->DrawArc(&blue, cx - r, cy - r / 4, 2 * r, r / 2, -10, 200);
    }
    return S_OK;
}
