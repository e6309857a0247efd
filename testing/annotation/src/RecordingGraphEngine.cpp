/*
 * Models a graph engine with plain arithmetic, counting many of its calls by name so that they can
 * be checked later. The view is held as a base rectangle, a zoom scale and a pan offset;
 * GetVisibleRange combines them, and the conversions between graph and pixel coordinates combine
 * that range with the plot rectangle cut from the bounds. Properties feed the view only when
 * ResetView is called, while the snap steps are read at each query. Data sets are kept in a list
 * keyed by connection GUID and do not affect the geometry.
 */
#include "RecordingGraphEngine.h"

#include "CAtlString.h"
#include "GraphPropertyKeys.h"
#include "IMathDataSet.h"
#include "IORVANXMLWriter.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <tinyxml.h>

namespace mosaiq::test {

namespace {

// Keys listed here are stored as double by SetProperty, the one type that Number can read back.
bool RecordingGraphEngineIsNumberKey(const icu::UnicodeString& key)
{
    return key == GRAPH_XMIN || key == GRAPH_XMAX || key == GRAPH_YMIN || key == GRAPH_YMAX
        || key == GRAPH_XSTEP || key == GRAPH_YSTEP;
}

// Accepts two opposite corners in either order, so the result has no negative width or height: (5,
// 1) and (2, 8) give min (2, 1) and max (5, 8).
IGraphEngine::Rect RecordingGraphEngineOrdered(double x1, double y1, double x2, double y2)
{
    return IGraphEngine::Rect::FromCorners(
        std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

const char* const kRecordingGraphEngineXmlNames[4] = { "testXMin", "testXMax", "testYMin", "testYMax" };

} // namespace

RecordingGraphEngine::RecordingGraphEngine(int serial)
    : m_serial(serial)
{
    m_base = Rect::FromCorners(-10, -10, 10, 10);
    m_bounds = Rect::FromCorners(0, 0, 300, 300);
}

int RecordingGraphEngine::Calls(const std::string& operation) const
{
    // Uses find rather than operator[], which would insert an entry and cannot be used on the map
    // in a const method.
    auto it = m_calls.find(operation);
    return it == m_calls.end() ? 0 : it->second;
}

double RecordingGraphEngine::Number(const icu::UnicodeString& key, double fallback) const
{
    auto it = m_properties.find(key);
    if (it == m_properties.end())
        return fallback;
    // The pointer form of any_cast yields null on a type mismatch instead of throwing, so a value
    // of another type gives the fallback.
    if (const double* d = boost::any_cast<double>(&it->second))
        return *d;
    return fallback;
}

void RecordingGraphEngine::SetProperty(const icu::UnicodeString& key, const boost::any& value)
{
    Count("SetProperty");
    // any_cast needs the exact type, hence one attempt per accepted type. A number key set with
    // anything else, such as a long or a string, keeps its former value.
    if (RecordingGraphEngineIsNumberKey(key)) {
        // Set as float, read as double.
        if (const float* f = boost::any_cast<float>(&value))
            m_properties[key] = double(*f);
        else if (const double* d = boost::any_cast<double>(&value))
            m_properties[key] = *d;
        else if (const int* i = boost::any_cast<int>(&value))
            m_properties[key] = double(*i);
        return;
    }
    m_properties[key] = value;
}

boost::any RecordingGraphEngine::GetProperty(const icu::UnicodeString& key)
{
    Count("GetProperty");
    auto it = m_properties.find(key);
    return it == m_properties.end() ? boost::any() : it->second;
}

// The four bounds come in the order max x, min x, max y, min y, from the zoomed and panned range
// rather than the base rectangle.
double RecordingGraphEngine::GetRangeBound0()
{
    return GetVisibleRange().max.x;
}
double RecordingGraphEngine::GetRangeBound1()
{
    return GetVisibleRange().min.x;
}
double RecordingGraphEngine::GetRangeBound2()
{
    return GetVisibleRange().max.y;
}
double RecordingGraphEngine::GetRangeBound3()
{
    return GetVisibleRange().min.y;
}
double RecordingGraphEngine::GetXMargin()
{
    return m_xMargin;
}
double RecordingGraphEngine::GetYMargin()
{
    return m_yMargin;
}

void RecordingGraphEngine::Pan(double dx, double dy)
{
    Count("Pan");
    const Rect plot = GetPlotRect();
    const Rect range = GetVisibleRange();
    // An empty plot would cause a division by zero below, so the pan is counted but has no effect.
    if (plot.width <= 0 || plot.height <= 0)
        return;
    // Dragging the plane right shows what lies left of it; y grows upwards.
    m_panX -= dx * range.width / plot.width;
    // Pixel y grows downwards, so the sign is the reverse of the x case. With a plot 200 pixels
    // high showing a range of 20, dy = 50 adds 5 to m_panY.
    m_panY += dy * range.height / plot.height;
}

void RecordingGraphEngine::SetZoomScale(double scale)
{
    Count("SetZoomScale");
    // The scale replaces the former one and does not multiply it. Zero, negative, infinite and NaN
    // values are ignored, which keeps the visible range finite and not inverted.
    if (scale > 0 && std::isfinite(scale))
        m_scale = scale;
}

void RecordingGraphEngine::SetVisibleRect(const Rect& graphRect, bool, bool)
{
    Count("SetVisibleRect");
    // The new rectangle becomes the base, so scale and pan must be cleared with it; otherwise the
    // visible range would differ from the one asked for.
    m_base = RecordingGraphEngineOrdered(graphRect.min.x, graphRect.min.y, graphRect.max.x, graphRect.max.y);
    m_scale = 1;
    m_panX = m_panY = 0;
}

// Keeps at most one entry per GUID on insertion: a match is replaced in place, so its position in
// the list is kept, and a new GUID goes to the end.
void RecordingGraphEngine::StoreDataSet(const boost::shared_ptr<IMathDataSet>& data)
{
    if (!data)
        return;
    const CAtlString guid = data->GetConnectionGuid();
    auto same = std::find_if(m_dataSets.begin(), m_dataSets.end(),
        [&guid](const boost::shared_ptr<IMathDataSet>& kept) { return kept->GetConnectionGuid() == guid; });
    // A data set of type CLEAR is a removal order for its GUID and is never stored; with no match
    // it does nothing.
    if (data->getType() == IMathDataSet::CLEAR) {
        if (same != m_dataSets.end())
            m_dataSets.erase(same);
        return;
    }
    if (same != m_dataSets.end())
        *same = data;
    else
        m_dataSets.push_back(data);
}

void RecordingGraphEngine::AddDataSet(const boost::shared_ptr<IMathDataSet>& data)
{
    Count("AddDataSet");
    StoreDataSet(data);
    // Adding returns to the base view, whereas UpdateDataSet leaves the user's zoom and pan alone.
    // This happens even when data is null or a CLEAR.
    m_scale = 1;
    m_panX = m_panY = 0;
}

void RecordingGraphEngine::UpdateDataSet(const boost::shared_ptr<IMathDataSet>& data)
{
    Count("UpdateDataSet");
    StoreDataSet(data);
}

std::vector<boost::shared_ptr<IMathDataSet>> RecordingGraphEngine::GetDataSets()
{
    return m_dataSets;
}

void RecordingGraphEngine::ChangeDataSetGuid(const CAtlString& oldGuid, const CAtlString& newGuid)
{
    Count("ChangeDataSetGuid");
    // Relabels the shared data set objects themselves, so other holders of the same pointers see
    // the new GUID too.
    for (const auto& data : m_dataSets) {
        if (data->GetConnectionGuid() == oldGuid)
            data->setConnectionGuid(newGuid);
    }
}

void RecordingGraphEngine::DataSetsChanged()
{
    Count("DataSetsChanged");
}

void RecordingGraphEngine::SetBounds(const Rect& pixelRect)
{
    Count("SetBounds");
    m_bounds
        = RecordingGraphEngineOrdered(pixelRect.min.x, pixelRect.min.y, pixelRect.max.x, pixelRect.max.y);
}

IGraphEngine::Rect RecordingGraphEngine::GetPlotRect()
{
    const double left = m_bounds.min.x + kPlotLeft;
    const double top = m_bounds.min.y + kPlotTop;
    // When the bounds are smaller than the margins, the right edge stops at the left one. The
    // width is then 0 instead of negative, a case the conversions check for.
    const double right = std::max(left, m_bounds.max.x - kPlotRight);
    const double bottom = std::max(top, m_bounds.max.y - kPlotBottom);
    return Rect::FromCorners(left, top, right, bottom);
}

IGraphEngine::Rect RecordingGraphEngine::GetGraphRect()
{
    return m_bounds;
}

// The scale works about the panned centre. With a base of -10 to 10, scale 0.5 and pan 3, x runs
// from 3 - 5 = -2 to 3 + 5 = 8; a scale above 1 shows more of the plane.
IGraphEngine::Rect RecordingGraphEngine::GetVisibleRange()
{
    const double cx = (m_base.min.x + m_base.max.x) / 2 + m_panX;
    const double cy = (m_base.min.y + m_base.max.y) / 2 + m_panY;
    const double hw = m_base.width / 2 * m_scale;
    const double hh = m_base.height / 2 * m_scale;
    return Rect::FromCorners(cx - hw, cy - hh, cx + hw, cy + hh);
}

IGraphEngine::Point RecordingGraphEngine::GraphToPixel(const Point& graph)
{
    const Rect plot = GetPlotRect();
    const Rect range = GetVisibleRange();
    Point pixel;
    pixel.x = range.width > 0 ? plot.min.x + (graph.x - range.min.x) / range.width * plot.width : plot.min.x;
    // Measured up from the bottom edge because pixel y grows downwards. For a plot from 100 to 200
    // and a range of -10 to 10, y = 5 gives 200 - 15 / 20 * 100 = 125.
    pixel.y
        = range.height > 0 ? plot.max.y - (graph.y - range.min.y) / range.height * plot.height : plot.max.y;
    return pixel;
}

IGraphEngine::Point RecordingGraphEngine::PixelToGraph(const Point& pixel)
{
    const Rect plot = GetPlotRect();
    const Rect range = GetVisibleRange();
    Point graph;
    graph.x = plot.width > 0 ? range.min.x + (pixel.x - plot.min.x) / plot.width * range.width : range.min.x;
    // Inverse of GraphToPixel; an empty plot maps every pixel to the low end of the range.
    graph.y
        = plot.height > 0 ? range.min.y + (plot.max.y - pixel.y) / plot.height * range.height : range.min.y;
    return graph;
}

IGraphEngine::Rect RecordingGraphEngine::PixelRectToGraphRect(const Rect& pixelRect)
{
    const Point a = PixelToGraph(pixelRect.min);
    const Point b = PixelToGraph(pixelRect.max);
    // The top pixel edge maps to the larger graph y, so the corners must be put in order again.
    return RecordingGraphEngineOrdered(a.x, a.y, b.x, b.y);
}

void RecordingGraphEngine::WriteXML(IORVANXMLWriter* writer)
{
    Count("WriteXML");
    if (!writer)
        return;
    // Only the base rectangle is saved, not zoom or pan. Seventeen significant digits are enough
    // for a double to survive the trip through text.
    const double values[4] = { m_base.min.x, m_base.max.x, m_base.min.y, m_base.max.y };
    for (int i = 0; i < 4; ++i)
        writer->WriteTextAttribute(
            kRecordingGraphEngineXmlNames[i], QString::number(values[i], 'g', 17).toUtf8().constData());
}

void RecordingGraphEngine::ReadXML(TiXmlElement* element)
{
    Count("ReadXML");
    if (!element)
        return;
    // Starts from the current base, so an attribute that is missing, malformed or not finite
    // leaves its own side unchanged.
    double values[4] = { m_base.min.x, m_base.max.x, m_base.min.y, m_base.max.y };
    for (int i = 0; i < 4; ++i) {
        double v = 0;
        if (element->QueryDoubleAttribute(kRecordingGraphEngineXmlNames[i], &v) == TIXML_SUCCESS
            && std::isfinite(v))
            values[i] = v;
    }
    // The array holds both x values first, then both y values, so the indexes are crossed to form
    // corners. Scale and pan are not reset here.
    m_base = RecordingGraphEngineOrdered(values[0], values[2], values[1], values[3]);
}

void RecordingGraphEngine::GetSnapPoints(const PointF& pixel, CAtlArray<PointF>& points, bool)
{
    Count("GetSnapPoints");
    const double xStep = Number(GRAPH_XSTEP, 1);
    const double yStep = Number(GRAPH_YSTEP, 1);
    // Written as a negated comparison so that NaN is rejected along with zero and negative steps.
    if (!(xStep > 0) || !(yStep > 0))
        return;
    const Point graph = PixelToGraph({ pixel.X, pixel.Y, 1 });
    // Rounds to the nearest grid crossing: with a step of 2, x = 4.7 gives round(2.35) * 2 = 4.
    // The distance check is then made in pixels, so the snapping reach does not vary with zoom.
    const Point crossing { std::round(graph.x / xStep) * xStep, std::round(graph.y / yStep) * yStep, 1 };
    const Point snapped = GraphToPixel(crossing);
    if (std::hypot(snapped.x - pixel.X, snapped.y - pixel.Y) <= kSnapRadius)
        points.Add(PointF(float(snapped.x), float(snapped.y)));
}

void RecordingGraphEngine::HighlightSnapLine(bool on)
{
    m_snapLine = on;
}
void RecordingGraphEngine::SetHighlightPoint(const Point& graph)
{
    m_highlight = graph;
}

void RecordingGraphEngine::SetPanMode(bool on)
{
    Count("SetPanMode");
    m_panMode = on;
}

bool RecordingGraphEngine::IsPanMode()
{
    return m_panMode;
}

void RecordingGraphEngine::ResetView()
{
    Count("ResetView");
    // Takes the limits from the properties, with -10 to 10 for those not set; reversed limits are
    // put in order.
    m_base = RecordingGraphEngineOrdered(
        Number(GRAPH_XMIN, -10), Number(GRAPH_YMIN, -10), Number(GRAPH_XMAX, 10), Number(GRAPH_YMAX, 10));
    m_scale = 1;
    m_panX = m_panY = 0;
}

bool RecordingGraphEngine::GetDecimalPlaces(int& xPlaces, int& yPlaces)
{
    Count("GetDecimalPlaces");
    if (!m_hasPlaces)
        return false;
    xPlaces = m_xPlaces;
    yPlaces = m_yPlaces;
    return true;
}

} // namespace mosaiq::test
