#pragma once

// A small linear graph engine for tests. Properties answer the last value
// set (range and step keys as double). The plot rectangle is the bounds
// inset by fixed margins; pixels map linearly onto the visible range, which
// is the axis range scaled by the zoom scale about its centre and moved by
// the pan. Snap points are grid crossings; WriteXML/ReadXML keep the axis
// range in "test"-prefixed attributes. Every call is counted by name.

#include "IGraphEngine.h"

#include <map>
#include <string>

namespace mosaiq::test {

class RecordingGraphEngine : public IGraphEngine {
public:
    // Pixels between the bounds and the plot rectangle.
    static constexpr double kPlotLeft = 30;
    static constexpr double kPlotTop = 10;
    static constexpr double kPlotRight = 10;
    static constexpr double kPlotBottom = 30;
    // Pixel distance within which a grid crossing is a snap point.
    static constexpr double kSnapRadius = 8;

    explicit RecordingGraphEngine(int serial);
    int Serial() const { return m_serial; }

    // How often the named operation was called.
    int Calls(const std::string& operation) const;
    double ZoomScale() const { return m_scale; }
    double PanX() const { return m_panX; }
    double PanY() const { return m_panY; }
    bool SnapLineHighlighted() const { return m_snapLine; }
    Point HighlightPoint() const { return m_highlight; }
    // What GetDecimalPlaces answers; until set it gives no answer.
    void SetDecimalPlaces(int x, int y)
    {
        m_hasPlaces = true;
        m_xPlaces = x;
        m_yPlaces = y;
    }
    void SetMargins(double x, double y)
    {
        m_xMargin = x;
        m_yMargin = y;
    }

    void SetProperty(const icu::UnicodeString& key, const boost::any& value) override;
    boost::any GetProperty(const icu::UnicodeString& key) override;
    double GetRangeBound0() override;
    double GetRangeBound1() override;
    double GetRangeBound2() override;
    double GetRangeBound3() override;
    double GetXMargin() override;
    double GetYMargin() override;
    void Pan(double dx, double dy) override;
    void SetZoomScale(double scale) override;
    void SetVisibleRect(const Rect& graphRect, bool keepAspect, bool redraw) override;
    void AddDataSet(const boost::shared_ptr<IMathDataSet>& data) override;
    void UpdateDataSet(const boost::shared_ptr<IMathDataSet>& data) override;
    std::vector<boost::shared_ptr<IMathDataSet>> GetDataSets() override;
    void ChangeDataSetGuid(const CAtlString& oldGuid, const CAtlString& newGuid) override;
    void DataSetsChanged() override;
    void SetBounds(const Rect& pixelRect) override;
    Rect GetPlotRect() override;
    Rect GetGraphRect() override;
    Rect GetVisibleRange() override;
    Point GraphToPixel(const Point& graph) override;
    Point PixelToGraph(const Point& pixel) override;
    Rect PixelRectToGraphRect(const Rect& pixelRect) override;
    void WriteXML(IORVANXMLWriter* writer) override;
    void ReadXML(TiXmlElement* element) override;
    void GetSnapPoints(const PointF& pixel, CAtlArray<PointF>& points, bool gridOnly) override;
    void HighlightSnapLine(bool on) override;
    void SetHighlightPoint(const Point& graph) override;
    void SetPanMode(bool on) override;
    bool IsPanMode() override;
    void ResetView() override;
    bool GetDecimalPlaces(int& xPlaces, int& yPlaces) override;

private:
    void Count(const char* operation) { ++m_calls[operation]; }
    double Number(const icu::UnicodeString& key, double fallback) const;
    void StoreDataSet(const boost::shared_ptr<IMathDataSet>& data);

    int m_serial;
    std::map<std::string, int> m_calls;
    std::map<icu::UnicodeString, boost::any> m_properties;
    std::vector<boost::shared_ptr<IMathDataSet>> m_dataSets;
    // The unscaled range the view centres on.
    Rect m_base;
    Rect m_bounds;
    double m_scale = 1;
    // Graph units the view moved by panning.
    double m_panX = 0;
    double m_panY = 0;
    double m_xMargin = 0;
    double m_yMargin = 0;
    bool m_panMode = false;
    bool m_snapLine = false;
    Point m_highlight;
    bool m_hasPlaces = false;
    int m_xPlaces = 0;
    int m_yPlaces = 0;
};

} // namespace mosaiq::test
