#pragma once

// A snap target along the horizontal segment from (x1, y) to (x2, y)
// ("snaplinex").

#include "CSnap.h"

class CHLineSnap : public CSnap {
public:
    CHLineSnap(const char* hints, float x1, float x2, float y, float distance);

    bool IsInSnapRadius(PointF point, float* distanceSquared, PointF& snapped) override;
    long SaveToXML(IORVANXMLWriter* writer) override;
    void DebugShowSnapTo(const boost::shared_ptr<GXGraphicsContext>& gc) override;

private:
    float m_x1, m_x2, m_y;
};
