/*
 * Snaps points to a horizontal line segment: the nearest spot on it is found and accepted if it is
 * closer than m_fDistance. The element and attribute names written by SaveToXML are those that
 * CSnap::CreateSnapFromXML reads back.
 */
#include "CHLineSnap.h"

#include "GXGraphicsContext.h"
#include "GXPen.h"
#include "IORVANXMLWriter.h"

#include <algorithm>

CHLineSnap::CHLineSnap(const char* hints, float x1, float x2, float y, float distance)
    : CSnap(hints, distance)
    , m_x1(x1)
    , m_x2(x2)
    , m_y(y)
{
}

bool CHLineSnap::IsInSnapRadius(PointF point, float* distanceSquared, PointF& snapped)
{
    // Needs m_x1 <= m_x2. For a line from 10 to 50 at y 20 with distance 5, (52,21) snaps to
    // (50,20) with squared distance 5, while (53,24) gives 25 and is refused.
    const float cx = std::min(std::max(point.X, m_x1), m_x2);
    const float dx = point.X - cx;
    const float dy = point.Y - m_y;
    const float d2 = dx * dx + dy * dy;
    // Written as a negation so that a NaN distance is refused as well.
    if (!(m_fDistance * m_fDistance > d2))
        return false;
    if (distanceSquared)
        *distanceSquared = d2;
    snapped = PointF(cx, m_y);
    return true;
}

long CHLineSnap::SaveToXML(IORVANXMLWriter* writer)
{
    if (!writer)
        return 0;
    writer->startElement("snaplinex");
    WriteCommonAttributes(writer);
    writer->WriteFloatAttribute("x1", m_x1);
    writer->WriteFloatAttribute("x2", m_x2);
    writer->WriteFloatAttribute("y", m_y);
    writer->endElement("snaplinex");
    return 0;
}

void CHLineSnap::DebugShowSnapTo(const boost::shared_ptr<GXGraphicsContext>& gc)
{
    if (!gc)
        return;
    GXPen pen(Color(0xFFFF0000u), 3.0f, false);
    gc->DrawLine(&pen, m_x1, m_y, m_x2, m_y);
    DrawDebugName(gc, (m_x1 + m_x2) / 2, m_y);
}
