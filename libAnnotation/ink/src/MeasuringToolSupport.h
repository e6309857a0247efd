#pragma once

// What the measuring tools (ruler, set square, compass, protractor) share
// beside their base CMeasuringTool: making them, the host's stored values 114
// and 115, the geometry attributes of their elements, the clip test before
// drawing, the arcs they hand to a drawing tool, the grip layout keys and
// the union of redraw rectangles.

#include "CAnnotationBase.h"
#include "CLongProp.h"
#include "IAnnotation4ActiveContent.h"
#include "IAnnotation4Constraining.h"
#include "InkStrokeSupport.h"
#include "WinGeometry.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

class GXBrush;
class IORVANXMLWriter;
class TiXmlElement;

namespace MeasuringToolSupport {

// A new tool as the factory hands it out.
template <class Tool, class... Args> CComPtr<IAnnotation4Base> Make(Args... args)
{
    CComPtr<IAnnotation4Base> made;
    made.Attach(static_cast<CAnnotationBase*>(new Tool(args...)));
    return made;
}

// Values 114 and 115 are only stored for the host. True when the code is
// one of them; result then holds the answer.
inline bool PutHostValue(const CAnnProp& property, int64_t& first, int64_t& second, HRESULT& result)
{
    const int code = int(property.m_ID);
    if (code != 114 && code != 115)
        return false;
    result = InkStrokeSupport::PutRecord<CLongProp>(property, code == 114 ? first : second);
    return true;
}

inline bool GetHostValue(CAnnProp* property, int64_t first, int64_t second, HRESULT& result)
{
    const int code = int(property->m_ID);
    if (code != 114 && code != 115)
        return false;
    result = InkStrokeSupport::GetRecord<CLongProp>(property, code == 114 ? first : second);
    return true;
}

// The grip layout a key selects: F6, F2, F3 and F5 give layouts 1 to 4;
// any other key keeps the current one.
inline int GripLayoutForKey(unsigned int key, int current)
{
    switch (key) {
    case 0x01000035u: // F6
        return 1;
    case 0x01000031u: // F2
        return 2;
    case 0x01000032u: // F3
        return 3;
    case 0x01000034u: // F5
        return 4;
    default:
        return current;
    }
}

// Puts the layout a key selects into layout; true when that changed it.
inline bool TakeGripLayoutKey(unsigned int key, int32_t& layout)
{
    const int selected = GripLayoutForKey(key, layout);
    if (selected == layout)
        return false;
    layout = selected;
    return true;
}

// The resize cursor for a pointer at page seen from centre: 18 along x,
// 19 along y, 15 or 23 on the diagonals.
inline int ResizeCursorToward(const PointF& page, const PointF& centre)
{
    const long dx = long(InkStrokeSupport::WholeInt32(double(page.X) - centre.X));
    const long dy = long(InkStrokeSupport::WholeInt32(double(page.Y) - centre.Y));
    if (std::labs(dy) < std::labs(dx) / 2)
        return 18;
    if (std::labs(dx) < std::labs(dy) / 2)
        return 19;
    if (dx * dy < 1)
        return 23;
    return 15;
}

// Float attributes of an element, the geometry ("pointx", "pointy",
// "width", "height") first: each must be there and a finite coordinate.
// With sized, the width and height must be at least 0.01: the tools'
// units divide by both, and a smaller one would be saved as "0.00", which
// reads back as none.
HRESULT ReadFloatAttributes(TiXmlElement* element, const char* const* names,
    const CAtlString* const* descriptions, float* values, int count, bool sized);

// The right and bottom of geometry read so; false when a size is too small
// to survive being added to its coordinate.
bool GeometryEdges(const float* values, float& right, float& bottom);

// The tool's sized rectangle ("pointx", "pointy", "width", "height") as its
// left, top, right and bottom in edges: as ReadFloatAttributes, then
// E_INVALIDARG where GeometryEdges refuses the sizes.
HRESULT ReadGeometry(TiXmlElement* element, const CAtlString* const* descriptions, float* edges);

// "pointx", "pointy", "width" and "height" of the tool's rectangle.
void WriteGeometry(IORVANXMLWriter* writer, const RectF& bounds);

// True when a drawing that is not forced would fall wholly outside the
// clip.
bool OutsideClip(IAnnotation4Base* tool, const RectF& clip, bool force);

// A shape read from an "arc" element's text; null when it does not read.
CComPtr<IAnnotation4Base> ArcFromText(const CAtlStringA& xml, ITempFileManager* workingSet);

// A half-turn arc from 180 degrees in the given ellipse rectangle, black,
// 3 wide, with round ends; null when it does not read.
CComPtr<IAnnotation4Base> HalfTurnArc(
    double x, double y, double width, double height, ITempFileManager* workingSet);

// The drawing tool's colour, width and dash, those it has, on the arc, and
// an identity of its own; a semicircle's arc is marked so.
void TakeDrawingToolLine(IAnnotation4Base* arc, IAnnotation4Base* drawingTool, bool semiCircle);

// The arrows on a handle being turned: one tilted by tilt degrees and
// offset along it, the other turned on by turn degrees and offset alike.
void FillTurnArrows(
    const IAnnotation4Base::Context& context, const GXBrush* brush, float tilt, float offset, float turn);

// The arrows on a handle being stretched: one 10 out along the x axis, the
// other 10 out the opposite way.
void FillStretchArrows(const IAnnotation4Base::Context& context, const GXBrush* brush);

inline tagRECT RectUnion(const tagRECT& a, const tagRECT& b)
{
    return { std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
        std::max(a.bottom, b.bottom) };
}

} // namespace MeasuringToolSupport
