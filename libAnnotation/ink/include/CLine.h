#pragma once

// One side of a polygon, for the side-length overlay of the shape object.

#include "CAtlString.h"
#include "IAnnotation4Base.h"
#include "PointF.h"

class IAnnotation4Graph2D;

class CLine {
public:
    CLine(PointF from, PointF to);

    // Beside the midpoint once turned 90 degrees about it: 40 units from the
    // side, more for scales above 1.
    PointF getTextCenter(float scale) const;
    PointF getLineMidPoint() const;
    // Drawn in green at the turned text centre, upright; measured in the
    // graph's units when there is one.
    void showLineLength(const IAnnotation4Base::Context& context, float angle, bool flipH, bool flipV,
        IAnnotation4Graph2D* graph, float scale);
    // The distance of the ends in the graph's units, kept as the length.
    float calculateSideLength(IAnnotation4Graph2D* graph);
    // round(length x scale, one decimal) in the locale's number form, cut
    // after one decimal.
    static CAtlString LengthText(float length, float scale);

    PointF p0, p1;
    float length = 0;
};
