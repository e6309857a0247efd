#pragma once

// One vertex angle of a polygon: the vertex O with its previous vertex A and
// next vertex B (page points of the unturned frame), for the interior-angle
// overlay of the shape object.

#include "CAtlString.h"
#include "IAnnotation4Base.h"
#include "PointF.h"
#include "RectF.h"

class IAnnotation4Graph2D;

class CMyAngle {
public:
    CMyAngle(PointF a, PointF o, PointF b);

    // Degrees, 0 to 360, measured inside a clockwise outline.
    float getInteriorAngle() const { return m_fInterior; }
    // The same measured in the graph's units (its y axis points up); the
    // page angle without a graph.
    float getInteriorAngle(IAnnotation4Graph2D* graph) const;
    // A right-angle mark for angles of 89.95 to 90.04 degrees, else an arc
    // of radius stroke + 30; nothing when that does not fit the rectangle.
    void showAngleArc(const IAnnotation4Base::Context& context, float strokeWidth, const RectF& rect) const;
    // The value on the bisector, in the locale's number form with one
    // decimal, upright whatever the object's rotation and flips.
    void showAngleMeasurement(const IAnnotation4Base::Context& context, float angle, bool flipH, bool flipV,
        float strokeWidth, const RectF& rect, IAnnotation4Graph2D* graph = nullptr) const;
    // The vertex's graph coordinates outside the polygon on the bisector of
    // the outer angle, in black; further out when angles are shown too.
    // rect is the shape's rectangle, whose centre lines the flips mirror
    // about.
    void showGraphPoint(const IAnnotation4Base::Context& context, float angle, bool flipH, bool flipV,
        float strokeWidth, const RectF& rect, IAnnotation4Graph2D* graph, bool showInteriorAngles) const;
    // The vertex's label point for showGraphPoint; false when it does not
    // fit the rectangle.
    bool graphPointLabelPoint(float strokeWidth, const RectF& rect, bool showInteriorAngles, PointF& p) const;
    // "(x , y)" rounded to one more decimal than the graph shows (an
    // engine that does not say counts as 0; at most 15), in the locale's
    // number form without grouping.
    static CAtlString GraphPointText(PointF graphPoint, int xPlaces, int yPlaces);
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
