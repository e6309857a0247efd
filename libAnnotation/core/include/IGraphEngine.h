#pragma once

// The host's graph engine behind one 2-D graph object: it computes what the
// graph shows (axes, grid, numbers, curves, points, zoom and pan). "Pixel"
// means page pixels, "graph" means axis units. Property names are in
// GraphPropertyKeys.h: the range and step keys are set as float and read as
// double, the switches are bool and the axis labels CAtlString; a read
// answers the last value set. Operations stand in the order of their
// virtual slots.

#include "CAtlArray.h"
#include "EwfRectangle.h"
#include "PointF.h"

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>
#include <unicode/unistr.h>
#include <vector>

class CAtlString;
class IMathDataSet;
class IORVANXMLWriter;
class TiXmlElement;

class IGraphEngine {
public:
    using Point = platform::data_types::ewf_point_t<double>;
    using Rect = platform::data_types::ewf_rectangle_t<double>;

    virtual ~IGraphEngine() = default;

    virtual void SetProperty(const icu::UnicodeString& key, const boost::any& value) = 0;
    // Empty when the key was never set.
    virtual boost::any GetProperty(const icu::UnicodeString& key) = 0;
    // 0 x max, 1 x min, 2 y max, 3 y min of the visible range.
    virtual double GetRangeBound0() = 0;
    virtual double GetRangeBound1() = 0;
    virtual double GetRangeBound2() = 0;
    virtual double GetRangeBound3() = 0;
    // Graph-unit margins kept around a zoom-to-fit range.
    virtual double GetXMargin() = 0;
    virtual double GetYMargin() = 0;
    virtual void Pan(double dx, double dy) = 0;
    virtual void SetZoomScale(double scale) = 0;
    virtual void SetVisibleRect(const Rect& graphRect, bool keepAspect, bool redraw) = 0;
    // Replaces the data set with the same connection GUID or adds it; a
    // clear data set removes that GUID's. Resets the view.
    virtual void AddDataSet(const boost::shared_ptr<IMathDataSet>& data) = 0;
    // As AddDataSet, keeping the view.
    virtual void UpdateDataSet(const boost::shared_ptr<IMathDataSet>& data) = 0;
    virtual std::vector<boost::shared_ptr<IMathDataSet>> GetDataSets() = 0;
    virtual void ChangeDataSetGuid(const CAtlString& oldGuid, const CAtlString& newGuid) = 0;
    virtual void DataSetsChanged() = 0;
    // The graph's pixel rectangle; given on every change and draw.
    virtual void SetBounds(const Rect& pixelRect) = 0;
    virtual Rect GetPlotRect() = 0;
    virtual Rect GetGraphRect() = 0;
    virtual Rect GetVisibleRange() = 0;
    virtual Point GraphToPixel(const Point& graph) = 0;
    virtual Point PixelToGraph(const Point& pixel) = 0;
    virtual Rect PixelRectToGraphRect(const Rect& pixelRect) = 0;
    virtual void WriteXML(IORVANXMLWriter* writer) = 0;
    virtual void ReadXML(TiXmlElement* element) = 0;
    // Appends the pixel points near pixel that a drag may snap to.
    virtual void GetSnapPoints(const PointF& pixel, CAtlArray<PointF>& points, bool gridOnly) = 0;
    virtual void HighlightSnapLine(bool on) = 0;
    virtual void SetHighlightPoint(const Point& graph) = 0;
    virtual void SetPanMode(bool on) = 0;
    virtual bool IsPanMode() = 0;
    // The view from the range keys again, at scale 1.
    virtual void ResetView() = 0;
    // The decimal places the axes' numbers are shown with; false (and
    // nothing set) for an engine that does not say, which callers count as 0.
    virtual bool GetDecimalPlaces(int& xPlaces, int& yPlaces) { return false; }
};
