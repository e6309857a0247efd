/*
 * Snaps points to a vertical line segment, taking the nearest spot on it when that is closer than
 * m_fDistance. SaveToXML writes the names that CSnap::CreateSnapFromXML reads for "snapliney".
 */
#include "CVLineSnap.h"

#include "GXGraphicsContext.h"
#include "GXPen.h"
#include "IORVANXMLWriter.h"

#include <algorithm>

CVLineSnap::CVLineSnap(const char* hints, float x, float y1, float y2, float distance)
    : CSnap(hints, distance)
    , m_x(x)
    , m_y1(y1)
    , m_y2(y2)
{
}

bool CVLineSnap::IsInSnapRadius(PointF point, float* distanceSquared, PointF& snapped)
{
    // Needs m_y1 <= m_y2. For a line at x 20 from 10 to 50 with distance 5, (18,6) is held to y
    // 10, gives 4 + 16 = 20 and snaps to (20,10).
    const float cy = std::min(std::max(point.Y, m_y1), m_y2);
    const float dx = point.X - m_x;
    const float dy = point.Y - cy;
    const float d2 = dx * dx + dy * dy;
    // The limit itself is outside: a squared distance equal to the squared limit is refused.
    if (!(m_fDistance * m_fDistance > d2))
        return false;
    if (distanceSquared)
        *distanceSquared = d2;
    snapped = PointF(m_x, cy);
    return true;
}

long CVLineSnap::SaveToXML(IORVANXMLWriter* writer)
{
    if (!writer)
        return 0;
    writer->startElement("snapliney");
    WriteCommonAttributes(writer);
    writer->WriteFloatAttribute("y1", m_y1);
    writer->WriteFloatAttribute("y2", m_y2);
    writer->WriteFloatAttribute("x", m_x);
    writer->endElement("snapliney");
    return 0;
}

void CVLineSnap::DebugShowSnapTo(const boost::shared_ptr<GXGraphicsContext>& gc)
{
    if (!gc)
        return;
    GXPen pen(Color(0xFFFF0000u), 3.0f, false);
    gc->DrawLine(&pen, m_x, m_y1, m_x, m_y2);
    DrawDebugName(gc, m_x, (m_y1 + m_y2) / 2);
}
