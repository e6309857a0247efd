/*
 * Writes an ink stroke as an SVG-like element between optional link tags. SaveStroke picks the
 * legacy save, a circle or a polyline, and PointsText supplies the coordinates. A guard object
 * sets a per-thread flag that leaves those coordinates out.
 */
#include "InkPolylineSave.h"

#include "CAnnotationInkbased.h"
#include "CInkNumberText.h"
#include "IORVANXMLWriter.h"

#include <algorithm>

namespace InkPolylineSave {

namespace {
// One flag per thread, so a guard on one thread does not strip the points from a save running on
// another.
thread_local bool t_pointsLeftOut = false;
} // namespace

PointsLeftOut::PointsLeftOut()
    : m_before(t_pointsLeftOut)
{
    t_pointsLeftOut = true;
}

PointsLeftOut::~PointsLeftOut()
{
    // Puts back the earlier value instead of false, so an inner guard does not end the effect of
    // an outer one.
    t_pointsLeftOut = m_before;
}

CAtlStringA PointsText(CAnnotationInkbased& stroke)
{
    // Always a decimal point, whatever the user's locale.
    CAtlStringA points;
    const int count = stroke.GetNumberOfPoints();
    for (int i = 0; i < count; ++i) {
        // Every point adds a comma and a trailing blank; a stroke without points gives an empty
        // text.
        const PointF p = stroke.GetPoint(i);
        CInkNumberText::AppendFixed(points, double(p.X), 6);
        points += ',';
        CInkNumberText::AppendFixed(points, double(p.Y), 6);
        points += ' ';
    }
    return points;
}

HRESULT SaveStroke(CAnnotationInkbased& stroke, const RectF& bounds, uint32_t colour, XSAVE flavour,
    IORVANXMLWriter* writer, long index, const std::function<void()>& writeStyle,
    const std::function<HRESULT()>& afterElement)
{
    if (!writer)
        return E_INVALIDARG;
    if (stroke.NeedsLegacySave(flavour))
        return stroke.SaveLegacyAnnotation(writer);
    stroke.WriteStartLinkTagIfNeeded(flavour, writer, index);
    const int count = stroke.GetNumberOfPoints();
    if (flavour == XSAVE_WEBEXPORT && count == 1) {
        RectF r = bounds;
        stroke.AdjustBoundingRectToSelectionRect(r, 1.0f);
        // The shorter side sets the circle, placed from the top left corner: 10 by 12 at (0, 0)
        // gives centre (5, 5) and radius 5.
        const float side = std::min(r.Width, r.Height);
        writer->startElement("ellipse");
        writer->WriteFloatAttribute("cx", r.X + side / 2);
        writer->WriteFloatAttribute("cy", r.Y + side / 2);
        writer->WriteFloatAttribute("rx", side / 2);
        writer->WriteFloatAttribute("ry", side / 2);
        writer->WriteColorAttribute("fill", colour);
        stroke.CAnnotationLinebased::AddAttributes(XSAVE_WEBEXPORT, writer);
        writer->endElement("ellipse");
    } else {
        writer->startElement("polyline");
        // SVG fills a polyline by default.
        writer->WriteTextAttribute("fill", "none");
        if (!t_pointsLeftOut)
            writer->WriteTextAttribute("points", PointsText(stroke).GetString());
        writeStyle();
        writer->endElement("polyline");
    }
    if (afterElement) {
        const HRESULT after = afterElement();
        if (FAILED(after))
            return after;
    }
    stroke.WriteEndLinkTagIfNeeded(flavour, writer, index);
    return S_OK;
}

} // namespace InkPolylineSave
