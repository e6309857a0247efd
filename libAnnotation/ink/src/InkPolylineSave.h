#pragma once

// The save the pen, the highlighter and calligraphic ink share: the same
// elements, told apart only by a few attributes of the polyline.

#include "AnnotationTypes.h"
#include "CAtlStringA.h"
#include "RectF.h"
#include "WinTypes.h"

#include <cstdint>
#include <functional>

class CAnnotationInkbased;
class IORVANXMLWriter;

namespace InkPolylineSave {

// Inside the link tags (a legacy flavour goes to the legacy save): one
// point in the web export as a filled circle, anything else as a
// "polyline" of its points (always a decimal point) followed by what
// writeStyle adds. afterElement, when given, writes after the element; its
// failure ends the save there. bounds and colour are the stroke's own.
HRESULT SaveStroke(CAnnotationInkbased& stroke, const RectF& bounds, uint32_t colour, XSAVE flavour,
    IORVANXMLWriter* writer, long index, const std::function<void()>& writeStyle,
    const std::function<HRESULT()>& afterElement = nullptr);

// The "points" text of the stroke as SaveStroke writes it.
CAtlStringA PointsText(CAnnotationInkbased& stroke);

// While one lives, SaveStroke on this thread writes a polyline without its
// "points": for a copy that is handed its points directly.
class PointsLeftOut {
public:
    PointsLeftOut();
    ~PointsLeftOut();
    PointsLeftOut(const PointsLeftOut&) = delete;
    PointsLeftOut& operator=(const PointsLeftOut&) = delete;

private:
    bool m_before;
};

} // namespace InkPolylineSave
