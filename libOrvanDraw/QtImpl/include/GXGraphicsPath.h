#pragma once

// A path of lines, arcs, rectangles, ellipses and polygons over a
// QPainterPath, which the drawing context draws, fills and clips to.
//
// Angles are degrees in the GDI+ sense: 0 along +x, positive turning
// clockwise on the y-down surface (Qt counts the other way).

#include "GXEnums.h"
#include "PointF.h"
#include "RectF.h"
#include "WinTypes.h"

#include <memory>

class QPainterPath;

class GXGraphicsPath {
public:
    GXGraphicsPath();
    // A copy of the given path; an empty path for null.
    explicit GXGraphicsPath(const QPainterPath* path);
    GXGraphicsPath(const GXGraphicsPath&) = delete;
    GXGraphicsPath& operator=(const GXGraphicsPath&) = delete;

    // The path itself, for QPainter and the brushes.
    virtual QPainterPath* GetRawPath() const;
    virtual ~GXGraphicsPath();

    // A new subpath through the points, closed when filled. Null points or a
    // negative count give E_INVALIDARG.
    virtual HRESULT AddPolygon(const PointF* points, int count);
    virtual HRESULT AddRectangle(const RectF& rect);
    virtual HRESULT AddEllipse(float x, float y, float width, float height);
    // Starts at the arc's beginning on an empty path; otherwise Qt joins the
    // current point to it with a line.
    virtual HRESULT AddArc(float x, float y, float width, float height, float startAngle, float sweepAngle);
    // A new subpath from the first point to the second.
    virtual HRESULT AddLine(float x1, float y1, float x2, float y2);
    virtual HRESULT AddLine(int x1, int y1, int x2, int y2);
    // A new subpath through the points; count 0 adds nothing, count 1 a lone
    // move. Null points or a negative count give E_INVALIDARG.
    virtual HRESULT AddLines(const PointF* points, int count);
    // An invalid mode is logged and replaced by alternate.
    virtual HRESULT SetFillMode(eGXFillMode mode);
    virtual RectF GetBounds() const;
    // Continue the current subpath with lines to both points.
    virtual HRESULT AppendLine(float x1, float y1, float x2, float y2);
    // Continue the current subpath with the arc, joined by a line.
    virtual HRESULT AppendArc(
        float x, float y, float width, float height, float startAngle, float sweepAngle);
    // An empty path with the odd-even fill rule.
    virtual HRESULT Reset();

private:
    std::unique_ptr<QPainterPath> m_path;
};
