#pragma once

// A snap target along the vertical segment from (x, y1) to (x, y2)
// ("snapliney").

#include "CSnap.h"

class CVLineSnap : public CSnap {
public:
    CVLineSnap(const char* hints, float x, float y1, float y2, float distance);

    bool IsInSnapRadius(PointF point, float* distanceSquared, PointF& snapped) override;
    long SaveToXML(IORVANXMLWriter* writer) override;
    void DebugShowSnapTo(const boost::shared_ptr<GXGraphicsContext>& gc) override;

private:
    float m_x, m_y1, m_y2;
};
