#pragma once

// An area of the surface, either a set of integer rectangles or a path, that
// page objects hit-test (the eraser, for one). A region made from a rectangle
// leaves its path empty; one made from a path leaves its rectangles empty.

#include "PointF.h"
#include "RectF.h"
#include "WinTypes.h"

#include <boost/shared_ptr.hpp>
#include <memory>

class GXGraphicsContext;
class GXGraphicsPath;
class QPainterPath;
class QRegion;

class GXRegion {
public:
    GXRegion();
    // The rectangle with each value truncated toward zero.
    explicit GXRegion(const RectF& rect);
    explicit GXRegion(const GXGraphicsPath& path);
    GXRegion(const GXRegion& other);
    GXRegion& operator=(const GXRegion& other);
    virtual ~GXRegion();

    HRESULT MakeEmpty();
    // Replaces the path part only; E_INVALIDARG for null.
    HRESULT MakeRegionFromPath(const GXGraphicsPath* path);

    // The context is not used.
    bool IsEmpty(const boost::shared_ptr<GXGraphicsContext>& context = {}) const;
    // With a path, whether the path contains the point; otherwise the point
    // rounded to the nearest pixel (halves up) is tested against the
    // rectangles.
    bool IsVisible(const PointF& point) const;
    // The bounds of the rectangles (the path part is not considered); the
    // context is not used. E_INVALIDARG for a null output.
    virtual HRESULT GetBounds(
        RectF* bounds, const boost::shared_ptr<const GXGraphicsContext>& context = {}) const;

private:
    std::unique_ptr<QRegion> m_region;
    std::unique_ptr<QPainterPath> m_path;
};
