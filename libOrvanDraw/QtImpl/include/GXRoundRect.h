#pragma once

// A rectangle with rounded corners as a path; the bottom corners may stay
// square. The rectangle is kept moved in by 1 on every side. When the box is
// too small for its radii, both radii become half its smaller side.

#include "GXGraphicsPath.h"

#include <boost/shared_ptr.hpp>

class GXBrush;
class GXGraphicsContext;
class GXPen;

class GXRoundRect : public GXGraphicsPath {
public:
    // Bottom corners rounded when bottomRadius is above 0.
    GXRoundRect(const RectF& rect, int radius, int bottomRadius);
    // Bottom corners rounded with the same radius, or square.
    GXRoundRect(const RectF& rect, int radius, bool roundBottom);
    ~GXRoundRect() override;

    void CreatePath();
    // The outline used for frames: arcs one pixel in, radii not clamped.
    void CreateFramePath();
    // Strokes the path as last built. E_INVALIDARG without a context.
    HRESULT FrameIt(const boost::shared_ptr<GXGraphicsContext>& context, const boost::shared_ptr<GXPen>& pen,
        bool unused);
    // Rebuilds the rounded path and fills it.
    HRESULT FillIt(
        const boost::shared_ptr<GXGraphicsContext>& context, const boost::shared_ptr<GXBrush>& brush);
    // The rectangle in the frame brush with the fill brush 2 pixels inside,
    // so a band of the frame stays around the fill.
    HRESULT FillAndFrameIt(const boost::shared_ptr<GXGraphicsContext>& context,
        const boost::shared_ptr<GXBrush>& frameBrush, const boost::shared_ptr<GXBrush>& fillBrush);

    const RectF& GetRect() const { return m_rect; }

private:
    int m_radius;
    int m_bottomRadius;
    bool m_bottomRounded;
    RectF m_rect;
};
