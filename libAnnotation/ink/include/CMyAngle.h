#pragma once

// One vertex angle of a polygon: the vertex O with its previous vertex A and
// next vertex B (page points of the unturned frame), for the interior-angle
// overlay of the shape object.

#include "IAnnotation4Base.h"
#include "PointF.h"
#include "RectF.h"

class CMyAngle {
public:
    CMyAngle(PointF a, PointF o, PointF b);

    // Degrees, 0 to 360, measured inside a clockwise outline.
    float getInteriorAngle() const { return m_fInterior; }
    // A right-angle mark for angles of 89.95 to 90.04 degrees, else an arc
    // of radius stroke + 30; nothing when that does not fit the rectangle.
    void showAngleArc(const IAnnotation4Base::Context& context, float strokeWidth, const RectF& rect) const;
    // The value on the bisector, in the locale's number form with one
    // decimal, upright whatever the object's rotation and flips.
    void showAngleMeasurement(const IAnnotation4Base::Context& context, float angle, bool flipH, bool flipV,
        float strokeWidth, const RectF& rect) const;
    // The label point at distance d from O along the first leg.
    PointF labelPoint(float d) const;

    PointF A, O, B;
    PointF AO, BO;
    float m_fInterior = 0;
    float m_fStart = 0;
    float m_fSweep = 0;

private:
    void calculateVectorsAOandBO();
    void calculateInteriorAngle();
    void calculateStartAngleAndSweepAngleForArc();
};
