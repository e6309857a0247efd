#pragma once

// One straight grid line of a table. A line knows the two perpendicular
// lines it starts and ends at only weakly: the table model's lists and the
// cells own separators, so lines that end at each other never keep a grid
// alive. A line whose bound is gone reads that end at 0.

#include "PointF.h"

class IORVANXMLWriter;

class CSeperator {
public:
    CSeperator() = default;
    CSeperator(const CSeperator&) = delete;
    CSeperator& operator=(const CSeperator&) = delete;
    virtual ~CSeperator();

    // Within the tolerance (the thickness when above 15, else 15) of the
    // segment.
    virtual bool PointOnLine(PointF point) const = 0;
    // The upper or left end first.
    virtual void GetPoints(PointF& first, PointF& second) const = 0;
    virtual bool IsVertical() const = 0;
    // An SVG "line" element of the segment.
    virtual void SaveToXML(IORVANXMLWriter* writer) const = 0;

    static void WriteSeperator(IORVANXMLWriter* writer, float x1, float y1, float x2, float y2);

    float m_Thickness = 3;
    float m_Position = 0;
    float m_ExtentFrom = 0;
    float m_ExtentTo = 0;

protected:
    bool PointOnSegment(PointF point) const;
};
