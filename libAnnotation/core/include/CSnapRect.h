#pragma once

// The target of a matching or ordering piece: the rectangle catches, the
// point is where the dragged item lands. Never saved with a page.

#include "CSnapPoint.h"
#include "QuestionTypes.h"
#include "RectF.h"

class CSnapRect : public CSnapPoint {
public:
    CSnapRect() = default;
    CSnapRect(const char* hints, RectF rect, PointF point, E_POSITION side, float distance);

    using CSnap::DoesHandleSnapHint;
    // A point inside the rectangle; the radius is not used.
    bool IsInSnapRadius(PointF point, float* distanceSquared, PointF& snapped) override;
    // A dragged rectangle overlapping this one, for left and right pieces only.
    bool IsInSnapRadius(RectF rect, PointF point, float* distanceSquared, PointF& snapped);
    bool DoesHandleSnapHint(
        const char* hint, RectF rect, PointF point, float* distanceSquared, PointF& snapped);
    long SaveToXML(IORVANXMLWriter* writer) override { return 0; }
    void DebugShowSnapTo(const boost::shared_ptr<GXGraphicsContext>& gc) override;

    RectF Rect() const { return m_Rect; }
    E_POSITION Side() const { return m_Side; }
    // The pieces that own a target recompute it as they move.
    void SetRect(RectF rect) { m_Rect = rect; }
    void SetPoint(PointF point) { m_Point = point; }
    void SetSide(E_POSITION side) { m_Side = side; }

private:
    RectF m_Rect;
    E_POSITION m_Side = E_POSITION(0);
};
