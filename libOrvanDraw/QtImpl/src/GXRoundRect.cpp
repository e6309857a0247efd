/*
 * Builds the outline of a rectangle with rounded corners in its own path and passes itself to the
 * graphics context to be drawn or filled. The constructors shrink the given rectangle by one unit
 * on each side, and later steps start from that smaller one. Both outlines begin at the lower end
 * of the left edge and go up, across the top, down the right and back along the bottom. FrameIt
 * draws whichever outline was built last, while FillIt first rebuilds the plain one.
 */
#include "GXRoundRect.h"

#include "GXGraphicsContext.h"

#include <algorithm>

namespace {

// A rectangle at (0, 0) sized 100 x 50 becomes (1, 1) sized 98 x 48.
RectF insetByOne(const RectF& rect)
{
    return RectF(rect.X + 1, rect.Y + 1, rect.Width - 2, rect.Height - 2);
}

} // namespace

GXRoundRect::GXRoundRect(const RectF& rect, int radius, int bottomRadius)
    : m_radius(radius)
    , m_bottomRadius(bottomRadius)
    , m_bottomRounded(bottomRadius > 0)
    , m_rect(insetByOne(rect))
{
    CreatePath();
}

// The type of the third argument picks the constructor: true repeats the top radius at the bottom,
// whereas the number 1 means a bottom radius of 1.
GXRoundRect::GXRoundRect(const RectF& rect, int radius, bool roundBottom)
    : m_radius(radius)
    , m_bottomRadius(roundBottom ? radius : 0)
    , m_bottomRounded(roundBottom)
    , m_rect(insetByOne(rect))
{
    CreatePath();
}

GXRoundRect::~GXRoundRect() = default;

void GXRoundRect::CreatePath()
{
    const float l = m_rect.X;
    const float t = m_rect.Y;
    const float r = m_rect.X + m_rect.Width;
    const float b = m_rect.Y + m_rect.Height;
    float rt = static_cast<float>(m_radius);
    float rb = static_cast<float>(m_bottomRadius);
    const float smaller = static_cast<float>(std::min(m_radius, m_bottomRadius));
    // The limit is tested with the smaller radius and then sets both. A 98 x 18 rectangle with
    // radii of 10 has 18 <= 20, so both become 9 and the side lines shrink to nothing.
    if (m_rect.Width <= 2 * smaller || m_rect.Height <= 2 * smaller)
        rt = rb = std::min(m_rect.Width, m_rect.Height) / 2;

    // Without this, each rebuild would add another outline to the old one.
    Reset();
    AddLine(l, b - rb, l, t + rt);
    // An arc is given by the box of its full circle, hence the doubled radius. Angle 180 is the
    // circle's leftmost point, (l, t + rt), where the line before it ended.
    AppendArc(l, t, 2 * rt, 2 * rt, 180, 90);
    AppendLine(l + rt, t, r - rt, t);
    AppendArc(r - 2 * rt, t, 2 * rt, 2 * rt, 270, 90);
    AppendLine(r, t + rt, r, b - rb);
    if (!m_bottomRounded) {
        // With rb at 0 this ends at (l, b), where the outline began.
        AppendLine(r, b, l, b);
        return;
    }
    AppendArc(r - 2 * rb, b - 2 * rb, 2 * rb, 2 * rb, 0, 90);
    AppendLine(r - rb, b, l + rb, b);
    AppendArc(l, b - 2 * rb, 2 * rb, 2 * rb, 90, 90);
}

// Differs from CreatePath in that the corner boxes sit one unit further in and the radii are used
// as given, without the limit for small rectangles.
void GXRoundRect::CreateFramePath()
{
    const float l = m_rect.X;
    const float t = m_rect.Y;
    const float r = m_rect.X + m_rect.Width;
    const float b = m_rect.Y + m_rect.Height;
    const float rt = static_cast<float>(m_radius);
    const float rb = static_cast<float>(m_bottomRadius);

    Reset();
    AddLine(l, b - rb, l, t + rt);
    AppendArc(l + 1, t + 1, 2 * rt, 2 * rt, 180, 90);
    AppendLine(l + rt, t, r - rt, t);
    // Sweep 89 on the right-hand corners keeps the frames as they always
    // looked.
    AppendArc(r - 2 * rt - 1, t + 1, 2 * rt, 2 * rt, 270, 89);
    AppendLine(r, t + rt, r, b - rb);
    if (m_bottomRadius != 0) {
        AppendArc(r - 2 * rb - 1, b - 2 * rb - 1, 2 * rb, 2 * rb, 0, 89);
        AppendLine(r - rb, b, l + rb, b);
        AppendArc(l + 1, b - 2 * rb - 1, 2 * rb, 2 * rb, 90, 90);
    } else {
        AppendLine(r, b, l, b);
    }
}

HRESULT GXRoundRect::FrameIt(
    const boost::shared_ptr<GXGraphicsContext>& context, const boost::shared_ptr<GXPen>& pen, bool)
{
    if (!context)
        return E_INVALIDARG;
    return context->DrawPath(pen.get(), this);
}

HRESULT GXRoundRect::FillIt(
    const boost::shared_ptr<GXGraphicsContext>& context, const boost::shared_ptr<GXBrush>& brush)
{
    if (!context)
        return E_INVALIDARG;
    // Replaces an outline left by CreateFramePath, and a later FrameIt will draw this one.
    CreatePath();
    return context->FillPath(brush.get(), this);
}

HRESULT GXRoundRect::FillAndFrameIt(const boost::shared_ptr<GXGraphicsContext>& context,
    const boost::shared_ptr<GXBrush>& frameBrush, const boost::shared_ptr<GXBrush>& fillBrush)
{
    if (!context)
        return E_INVALIDARG;
    // Each temporary shrinks its rectangle once more. From m_rect (1, 1, 98, 48), outer covers (2,
    // 2, 96, 46) and inner (4, 4, 92, 42), so a band two units wide stays visible as the frame.
    // This object's own path is not touched.
    GXRoundRect outer(m_rect, m_radius, m_bottomRounded);
    const HRESULT result = outer.FillIt(context, frameBrush);
    // The inside is not painted when the frame failed.
    if (result != S_OK)
        return result;
    GXRoundRect inner(
        RectF(m_rect.X + 2, m_rect.Y + 2, m_rect.Width - 4, m_rect.Height - 4), m_radius, m_bottomRounded);
    return inner.FillIt(context, fillBrush);
}
