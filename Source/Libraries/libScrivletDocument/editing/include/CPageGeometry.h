#pragma once

// The one check of the geometry that page editing hands to objects:
// positions, sizes, points, angles, offsets and scale factors, from callers,
// from property records and from undo. A value that is not finite (NaN, an
// infinity, a double too large for a float) would stay in the object for
// good and spread through every later sum, minimum and comparison, so the
// entries that take geometry ask here first and refuse (E_INVALIDARG), the
// object unchanged. Finite values are taken however large: objects read
// from files may lie far off the page.

#include "CAtlArray.h"

#include <initializer_list>

class CAnnProp;
class IAnnotation4Base;
class PointF;
class RectF;

class CPageGeometry {
public:
    CPageGeometry() = delete;

    // Every value finite.
    static bool Accepts(std::initializer_list<float> values);
    static bool Accepts(const PointF& point);
    // The corner, the size and the far edges.
    static bool Accepts(const RectF& bounds);
    // A factor that sizes are divided by (a zoom): finite and above zero.
    static bool AcceptsScale(float scale);
    // The bounds moved by (dx, dy).
    static bool AcceptsOffset(const RectF& bounds, float dx, float dy);
    // The bounds turned by the angle (degrees) about the pivot: everything
    // they may reach stays finite.
    static bool AcceptsTurn(const RectF& bounds, const PointF& pivot, float angle);
    // The numbers and points of property records, named records included;
    // records of other kinds hold no geometry. Null entries pass.
    static bool Accepts(const CAnnProp& property);
    static bool Accepts(const CAtlArray<CAnnProp*>& properties);
    // The object's edges and size as editing reads them; false for no object.
    static bool HasFiniteBounds(IAnnotation4Base* object);
};
