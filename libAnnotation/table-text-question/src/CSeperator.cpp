/*
 * Tests whether a point lies near a separator's segment, and writes a line with round ends as an
 * XML element.
 */
#include "CSeperator.h"

#include "COrvanGeometry.h"
#include "IORVANXMLWriter.h"

CSeperator::~CSeperator() = default;

bool CSeperator::PointOnSegment(PointF point) const
{
    PointF first;
    PointF second;
    GetPoints(first, second);
    // The tolerance is at least 15, so thin lines stay easy to hit: thickness 4 gives 15,
    // thickness 20 gives 20.
    const int tolerance = m_Thickness > 15 ? static_cast<int>(m_Thickness) : 15;
    return COrvanGeometry::PointOnLine(point, first, second, tolerance);
}

void CSeperator::WriteSeperator(IORVANXMLWriter* writer, float x1, float y1, float x2, float y2)
{
    if (!writer)
        return;
    writer->startElement("line");
    writer->WriteFloatAttribute("x1", x1);
    writer->WriteFloatAttribute("y1", y1);
    writer->WriteFloatAttribute("x2", x2);
    writer->WriteFloatAttribute("y2", y2);
    writer->WriteTextAttribute("stroke-linecap", "round");
    writer->endElement("line");
}
