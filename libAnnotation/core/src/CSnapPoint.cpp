/*
 * Snaps to a single point when the given position lies closer to it than m_fDistance. The element
 * and attribute names in SaveToXML must match those that CSnap::CreateSnapFromXML looks for.
 */
#include "CSnapPoint.h"

#include "GXGraphicsContext.h"
#include "GXPen.h"
#include "IORVANXMLWriter.h"

CSnapPoint::CSnapPoint(const char* hints, PointF point, float distance)
    : CSnap(hints, distance)
    , m_Point(point)
{
}

bool CSnapPoint::IsInSnapRadius(PointF point, float* distanceSquared, PointF& snapped)
{
    const float dx = point.X - m_Point.X;
    const float dy = point.Y - m_Point.Y;
    const float d2 = dx * dx + dy * dy;
    // Squares are compared, which saves a root. With distance 5, an offset of (3,3) gives 18 and
    // is caught; (3,4) gives 25 and is not.
    if (!(m_fDistance * m_fDistance > d2))
        return false;
    if (distanceSquared)
        *distanceSquared = d2;
    snapped = m_Point;
    return true;
}

long CSnapPoint::SaveToXML(IORVANXMLWriter* writer)
{
    if (!writer)
        return 0;
    writer->startElement("snappoint");
    WriteCommonAttributes(writer);
    writer->WriteFloatAttribute("x", m_Point.X);
    writer->WriteFloatAttribute("y", m_Point.Y);
    writer->endElement("snappoint");
    return 0;
}

void CSnapPoint::DebugShowSnapTo(const boost::shared_ptr<GXGraphicsContext>& gc)
{
    if (!gc)
        return;
    GXPen pen(Color(0xFFFF0000u), 3.0f, false);
    const float r = m_fDistance;
    gc->DrawEllipse(&pen, m_Point.X - r / 2, m_Point.Y - r / 2, r, r);
    DrawDebugName(gc, m_Point.X, m_Point.Y);
}
