/*
 * Paints a page 800 units wide onto a graphics context: first the background, then the protected
 * layer, then the page's objects, so that later steps cover earlier ones. The protected layer is a
 * one-off piece in the top-left corner plus a second piece repeated over the remaining area by
 * moving a single annotation around. Overloads taking a target rectangle set up translation and
 * scale, then hand over to the overload that draws in page units. DrawPageHelper fills with a
 * plain colour, while DrawPageHelper2 takes a configurable brush and reapplies the transform
 * before each object. RectangleDropShadow stands apart and draws a soft border out of nested
 * outlines.
 */
#include "drawpagehelper.h"

#include "CMatrixRestore.h"
#include "GXBrush.h"
#include "GXBrushConfigure.h"
#include "GXEnums.h"
#include "GXGraphicsContext.h"
#include "GXMatrix.h"
#include "GXPen.h"
#include "GXSolidBrush.h"
#include "IAnnotation4Base.h"
#include "IAnnotationPropertyRender.h"
#include "xmlpage.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

struct DrawPageHelperSize {
    float width = 0;
    float height = 0;
};

// A null piece or a failed position query gives 0 x 0. Callers rely on this: a zero size shifts
// nothing when used as an offset and is refused as a tile step.
DrawPageHelperSize DrawPageHelperPieceSize(IAnnotation4Base* piece)
{
    DrawPageHelperSize size;
    float left = 0, top = 0, right = 0, bottom = 0;
    if (piece && SUCCEEDED(piece->get_RawPosition(&left, &top, &right, &bottom))) {
        size.width = right - left;
        size.height = bottom - top;
    }
    return size;
}

bool DrawPageHelperTileable(float size)
{
    // The tiling loops advance by this size, so a zero, negative or NaN step would never reach the
    // limit. The minimum of one unit also keeps the number of steps bounded.
    return std::isfinite(size) && size >= 1.0f;
}

// Moves the one repeating piece from tile to tile and puts it back at the
// end, so tiling allocates nothing per tile.
class DrawPageHelperTiler {
public:
    // The piece must not be null, since even the destructor uses it. The clip is kept as a
    // pointer, so the rectangle has to outlive the tiler; a null clip means drawing unclipped.
    DrawPageHelperTiler(const boost::shared_ptr<GXGraphicsContext>& context, IAnnotation4Base* piece,
        bool draw, const CRect* clip, bool integerClip)
        : m_context(context)
        , m_piece(piece)
        , m_draw(draw)
        , m_clip(clip)
        , m_integerClip(integerClip)
    {
    }
    ~DrawPageHelperTiler() { m_piece->OffsetBoundingRect(-m_dx, -m_dy); }
    // A copy would shift the shared piece back a second time on destruction.
    DrawPageHelperTiler(const DrawPageHelperTiler&) = delete;
    DrawPageHelperTiler& operator=(const DrawPageHelperTiler&) = delete;

    // x and y are measured from where the piece stood at construction, not from its last tile.
    // Only the difference is applied: Tile(0, 100) followed by Tile(0, 350) moves it by 100, then
    // by 250, and the destructor moves it by -350.
    void Tile(float x, float y)
    {
        m_piece->OffsetBoundingRect(x - m_dx, y - m_dy);
        m_dx = x;
        m_dy = y;
        if (!m_clip) {
            m_piece->DrawAnnotation(m_context, static_cast<tagRECT*>(nullptr), m_draw, 1.0f);
        } else if (m_integerClip) {
            // DrawAnnotation takes a pointer to a modifiable rectangle, so each tile gets its own
            // copy and the caller's clip stays as it was.
            CRect update(*m_clip);
            m_piece->DrawAnnotation(m_context, &update, m_draw, 1.0f);
        } else {
            m_piece->DrawAnnotation(m_context,
                RectF(
                    float(m_clip->left), float(m_clip->top), float(m_clip->Width()), float(m_clip->Height())),
                m_draw, 1.0f);
        }
    }

    // Tiles at (x, top), (x, top + h), ... while above limit.
    void Column(float x, float top, float h, float limit)
    {
        if (!DrawPageHelperTileable(h))
            return;
        // The last tile may reach past the limit, as only its top edge is tested. With top 100, h
        // 250 and limit 600, tiles land at 100 and 350.
        for (float y = top; y < limit; y += h)
            Tile(x, y);
    }

private:
    boost::shared_ptr<GXGraphicsContext> m_context;
    IAnnotation4Base* m_piece;
    bool m_draw;
    const CRect* m_clip;
    bool m_integerClip;
    // Offset currently applied to the piece, which is what the destructor has to undo.
    float m_dx = 0;
    float m_dy = 0;
};

// The rectangle's extent, held to the largest page.
float DrawPageHelperLimit(int extent)
{
    // Together with the one-unit minimum for tiles, this cap bounds the work for a very large
    // area.
    return std::min(float(extent), kTemplateInfoMaxPageExtent);
}

const CRect* DrawPageHelperClipOrNull(const CRect& clip)
{
    return clip.IsRectEmpty() ? nullptr : &clip;
}

void DrawPageHelperObjects(const boost::shared_ptr<GXGraphicsContext>& context, bool draw, bool keepPlayers,
    CAnnotationArray& objects, IAnnotationPropertyRender* render, float scale, tagRECT* update,
    const boost::shared_ptr<GXMatrix>& transform)
{
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        IAnnotation4Base* object = objects[i];
        // The first null entry ends the whole loop, so objects after it are not drawn either.
        if (!object)
            break;
        // Set anew for each object, so a transform changed while drawing one does not carry over
        // to the next. An empty pointer leaves the context's transform alone.
        if (transform)
            context->SetTransform(transform);
        const ANNOTATION_TYPE type = object->GetAnnotationType();
        // Players keep their size when the page is drawn elsewhere.
        const float objectScale = keepPlayers && (type == 8 || type == 11) ? -1.0f : scale;
        object->DrawAnnotation(context, update, draw, objectScale);
        // The property render gets the real scale even where the object itself was given -1.
        if (render)
            render->RenderAnnotationProperties(objects[i], context, scale);
    }
}

float DrawPageHelperFitScale(const CRect& target, long pageHeight)
{
    // The smaller ratio wins, so the whole page fits and keeps its proportions. A 400 x 450 target
    // and a page height of 600 give 0.5 and 0.75, hence 0.5.
    return std::min(float(target.Width()) / 800.0f, float(target.Height()) / float(pageHeight));
}

} // namespace

void DrawProtectedLayerHelper(const boost::shared_ptr<GXGraphicsContext>& context, CRect& area,
    IAnnotation4Base* nonRepeating, IAnnotation4Base* repeating, bool draw, const CRect& clip)
{
    float x0 = 0;
    float y0 = 0;
    if (nonRepeating) {
        nonRepeating->DrawAnnotation(context, static_cast<tagRECT*>(nullptr), draw, 1.0f);
        const DrawPageHelperSize corner = DrawPageHelperPieceSize(nonRepeating);
        x0 = corner.width;
        y0 = corner.height;
    }
    if (!repeating)
        return;
    const DrawPageHelperSize piece = DrawPageHelperPieceSize(repeating);
    if (!DrawPageHelperTileable(piece.width))
        return;

    // Fills the column below the corner piece, starting at x = 0; the loop below covers what lies
    // to the right of it. This call's tiler has put the piece back before the next one is created,
    // so both measure from the same position.
    DrawProtectedLayerHeightHelper(context, area, nonRepeating, repeating, draw, clip);
    const float right = DrawPageHelperLimit(area.Width());
    const float bottom = DrawPageHelperLimit(area.Height());
    DrawPageHelperTiler tiler(context, repeating, draw, DrawPageHelperClipOrNull(clip), false);
    // Each pass fills one column from y0 down, then adds the tile beside the corner piece at y =
    // 0. With a 200 x 100 corner, 300 x 250 tiles and an 800 x 600 area, columns start at x = 200
    // and 500, with tiles at y = 100, 350 and 0.
    for (float x = x0; x < right; x += piece.width) {
        tiler.Column(x, y0, piece.height, bottom);
        tiler.Tile(x, 0);
    }
}

void DrawProtectedLayerHelper(const boost::shared_ptr<GXGraphicsContext>& context, CRect& area, CRect& clip,
    IAnnotation4Base* nonRepeating, IAnnotation4Base* repeating, bool draw)
{
    float y0 = 0;
    if (nonRepeating) {
        nonRepeating->DrawAnnotation(context, &clip, draw, 1.0f);
        y0 = DrawPageHelperPieceSize(nonRepeating).height;
    }
    if (!repeating)
        return;
    // This overload tiles a single column at x = 0 and passes the clip on even when it is empty,
    // whereas the other one treats an empty clip as none.
    DrawPageHelperTiler tiler(context, repeating, draw, &clip, true);
    tiler.Column(0, y0, DrawPageHelperPieceSize(repeating).height, DrawPageHelperLimit(area.Height()));
}

void DrawProtectedLayerHeightHelper(const boost::shared_ptr<GXGraphicsContext>& context, CRect& area,
    IAnnotation4Base* nonRepeating, IAnnotation4Base* repeating, bool draw, const CRect& clip)
{
    if (!repeating)
        return;
    const float y0 = nonRepeating ? DrawPageHelperPieceSize(nonRepeating).height : 0.0f;
    DrawPageHelperTiler tiler(context, repeating, draw, DrawPageHelperClipOrNull(clip), false);
    tiler.Column(0, y0, DrawPageHelperPieceSize(repeating).height, DrawPageHelperLimit(area.Height()));
}

void DrawPageHelper(const boost::shared_ptr<GXGraphicsContext>& context, bool draw, bool keepPlayers,
    CAnnotationArray& objects, unsigned int background, long pageHeight, IAnnotation4Base* nonRepeating,
    IAnnotation4Base* repeating, IAnnotationPropertyRender* render, float scale)
{
    if (!context)
        return;
    const RectF page(0, 0, 800, float(pageHeight));
    // The lowest byte of background is red, then green, then blue: 0xFF8000 gives red 0, green
    // 128, blue 255. The top byte is ignored and the fill is opaque.
    GXSolidBrush brush(Color(255, uint8_t(background & 0xFF), uint8_t((background >> 8) & 0xFF),
        uint8_t((background >> 16) & 0xFF)));
    context->FillRectangle(&brush, page);
    context->SetClip(page);
    CRect area(0, 0, 800, int(std::min<long>(pageHeight, INT32_MAX)));
    // The empty rectangle stands for no clip; the page clip set above still bounds the tiles.
    DrawProtectedLayerHelper(context, area, nonRepeating, repeating, draw, CRect(0, 0, 0, 0));
    DrawPageHelperObjects(context, draw, keepPlayers, objects, render, scale, nullptr, {});
}

void DrawPageHelper(boost::shared_ptr<GXGraphicsContext> context, CRect target, bool draw, bool keepPlayers,
    CAnnotationArray& objects, unsigned int background, long pageHeight, IAnnotation4Base* nonRepeating,
    IAnnotation4Base* repeating, IAnnotationPropertyRender* render)
{
    if (!context)
        return;
    CMatrixRestore restore(context);
    context->TranslateTransform(float(target.left), float(target.top));
    // k serves twice: it scales the context and is passed on as the scale for the objects.
    const float k = DrawPageHelperFitScale(target, pageHeight);
    context->ScaleTransform(k, k);
    context->SetSmoothingMode(draw ? GXSmoothingModeNone : GXSmoothingModeAntiAlias);
    DrawPageHelper(
        context, draw, keepPlayers, objects, background, pageHeight, nonRepeating, repeating, render, k);
}

void DrawPageHelper2(const boost::shared_ptr<GXGraphicsContext>& context, bool draw, bool keepPlayers,
    CAnnotationArray& objects, GXBrushConfigure& background, long pageHeight, IAnnotation4Base* nonRepeating,
    IAnnotation4Base* repeating, IAnnotationPropertyRender* render, float scale)
{
    if (!context)
        return;
    const RectF page(0, 0, 800, float(pageHeight));
    // Written into the caller's configuration, and needed before GetBrush so that a gradient spans
    // the page.
    background.m_LinearGradientBrush.m_Bounds = page;
    if (background.m_BrushType == GXBrushConfigure::Texture
        || background.m_BrushType == GXBrushConfigure::Hatch) {
        // Textures and hatches can have see-through parts; the white underlay keeps earlier
        // surface content from showing there.
        GXSolidBrush white(Color(255, 255, 255, 255));
        context->FillRectangle(&white, page);
    }
    if (std::unique_ptr<GXBrush> brush { background.GetBrush(255, context->NeedHandleFlip(), nullptr) })
        context->FillRectangle(brush.get(), page);
    context->SetClip(page);
    CRect area(0, 0, 800, int(std::min<long>(pageHeight, INT32_MAX)));
    DrawProtectedLayerHelper(context, area, nonRepeating, repeating, draw, CRect(0, 0, 0, 0));

    const boost::shared_ptr<GXMatrix> saved(new GXMatrix);
    // Captured after the caller's translation and scaling, so restoring it for each object keeps
    // the page in place.
    context->GetTransform(saved);
    CRect update(area);
    DrawPageHelperObjects(context, draw, keepPlayers, objects, render, scale, &update, saved);
    context->ResetClip();
}

void DrawPageHelper2(const boost::shared_ptr<GXGraphicsContext>& context, CRect target, bool draw,
    bool keepPlayers, CAnnotationArray& objects, GXBrushConfigure& background, long pageHeight,
    IAnnotation4Base* nonRepeating, IAnnotation4Base* repeating, IAnnotationPropertyRender* render)
{
    if (!context)
        return;
    CMatrixRestore restore(context);
    context->TranslateTransform(float(target.left), float(target.top));
    const float k = DrawPageHelperFitScale(target, pageHeight);
    context->ScaleTransform(k, k);
    context->SetSmoothingMode(draw ? GXSmoothingModeNone : GXSmoothingModeAntiAlias);
    DrawPageHelper2(
        context, draw, keepPlayers, objects, background, pageHeight, nonRepeating, repeating, render, k);
}

void RectangleDropShadow(
    const boost::shared_ptr<GXGraphicsContext>& context, RectF rect, Color colour, float size, int step)
{
    // Written as negations so that a NaN size is refused too.
    if (!context || !(size > 0) || !(size < 1000))
        return;
    const int rings = int(size);
    // A size below 1 truncates to zero rings, which would also be the divisor below.
    if (rings <= 0)
        return;
    RectF ring(rect.X - size, rect.Y - size, rect.Width + 2 * size, rect.Height + 2 * size);
    for (int i = 0; i < rings; ++i) {
        // Opacity grows inwards from zero: size 4 and step 100 give 0, 25, 50, 75. The result is
        // held to 0..255, and the alpha of colour itself is not used.
        const long opacity = std::min<long>(long(i) * step / rings, 255);
        const GXPen pen(
            Color(uint8_t(std::max<long>(opacity, 0)), colour.GetR(), colour.GetG(), colour.GetB()), 1.0f,
            false);
        context->DrawRectangle(&pen, ring);
        // Moves each side in by one unit. For size 4 the rings lie 4, 3, 2 and 1 units outside
        // rect.
        ring = RectF(ring.X + 1, ring.Y + 1, ring.Width - 2, ring.Height - 2);
    }
}
