/*
 * Adds a single position to the hints, distance and reference count kept by CSnap.
 */
#pragma once

// A snap target at one point ("snappoint").

#include "CSnap.h"

class CSnapPoint : public CSnap {
public:
    CSnapPoint() = default;
    CSnapPoint(const char* hints, PointF point, float distance);

    bool IsInSnapRadius(PointF point, float* distanceSquared, PointF& snapped) override;
    long SaveToXML(IORVANXMLWriter* writer) override;
    void DebugShowSnapTo(const boost::shared_ptr<GXGraphicsContext>& gc) override;

    PointF Point() const { return m_Point; }

protected:
    // Protected rather than private because CSnapRect::SetPoint writes it directly as its piece
    // moves.
    PointF m_Point;
};
