#pragma once

// The geometry of an elliptical arc or pie slice: the ellipse it lies on,
// its start angle and its sweep, in degrees clockwise on the page from the
// positive x axis. The shape object reads and writes the members directly
// and calls generatePieBoundingRectangle after changing them.

#include "AnnotationTypes.h"
#include "PointF.h"
#include "RectF.h"

class CPie {
public:
    // Stores the values and computes the derived members.
    CPie(RectF rect, float start, float sweep);

    PointF getEllipseCenter() const;
    // The point where the ray from the centre at the angle meets the
    // ellipse. Any angle is taken modulo 360, so huge ones answer at once.
    PointF getPointOnEllipse(float angle) const;
    // Centre, start and end point and the box of the slice: centre, both
    // end points and the axis points inside the swept range (all four for a
    // sweep of a full turn or more).
    void generatePieBoundingRectangle();
    // HITTEST_NONE, HITTEST_BODY or HITTEST_INTERIOR; the interior is told
    // from the body with a tolerance of at least 15.
    HITTEST hitTestBody(PointF point, bool reportInterior, float tolerance, bool testRadii) const;
    void offsetPie(float dx, float dy);
    // Rescales the ellipse to rect's width (keeping its aspect) and moves
    // the slice's box to rect's top left. A box narrower than 0.0001 cannot
    // be scaled: it is only moved.
    void updatePieWithConstrain(RectF rect);

    RectF m_EllipseRect;
    float m_fStartAngle;
    float m_fSweepAngle;
    // Height / width of the ellipse; 1 when either is not positive.
    float m_fAspectRatio;
    PointF m_ptCenter;
    PointF m_ptStart;
    PointF m_ptEnd;
    RectF m_BoundingRect;
};
