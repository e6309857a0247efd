#pragma once

// The table recogniser: each stroke becomes an axis-parallel line (a
// rectangle its four sides), pieces of one line that overlap and end near
// each other merge, lines beside the grid are dropped, line ends snap onto
// the crossing lines, and every closed cell becomes a cell of a table made
// from its XML by the page-object factory. One recogniser serves one table
// gesture; Recognize changes the lines and does not clear them.

#include "ITableRecognizer.h"
#include "RectF.h"

#include <boost/shared_ptr.hpp>

class CAtlStringA;
class ITempFileManager;

class CTableRecognizer : public ITableRecognizer {
public:
    struct CVLine {
        float x;
        float y1;
        float y2;
    };
    struct CHLine {
        float y;
        float x1;
        float x2;
    };
    typedef CAtlArray<boost::shared_ptr<CVLine>> VLineArray;
    typedef CAtlArray<boost::shared_ptr<CHLine>> HLineArray;

    explicit CTableRecognizer(ITempFileManager* workingSet);
    ~CTableRecognizer() override;
    CTableRecognizer(const CTableRecognizer&) = delete;
    CTableRecognizer& operator=(const CTableRecognizer&) = delete;

    // Strokes of one point, dots and strokes with a coordinate that is not
    // finite are ignored.
    void AddLine(const CAtlArray<tagPenPointF>& stroke) override;
    bool CanBeRecognizeAsOutline(CComPtr<IAnnotation4Base>& object) override;
    // Empty without two lines of each direction, without a closed cell, or
    // when the factory makes no table from the cells.
    CComPtr<IAnnotation4Base> Recognize() override;

    // The box lies along an edge of a cell the current lines close.
    bool IsIntersectWithOutline(float left, float top, float right, float bottom);
    // Sorts the lines; false without two lines of each direction.
    bool GetBoundingBox(float& left, float& top, float& right, float& bottom);
    bool GetBoundingBox(RectF& box);
    bool RemoveOutBoundaryLines();
    bool AdjustPoints();
    // The "g" of class "table" with one "svg" cell per closed top-left
    // corner; true when a cell was written.
    bool CreateXML2(CAtlStringA& xml);
    // Cells between neighbouring lines that cover half their sides.
    bool CreateXML(CAtlStringA& xml);
    void Clear();

    // -1, 0 or 1 by position, then by first end; empty pointers compare
    // equal to anything.
    static int SortVLine(const boost::shared_ptr<CVLine>& a, const boost::shared_ptr<CVLine>& b);
    static int SortHLine(const boost::shared_ptr<CHLine>& a, const boost::shared_ptr<CHLine>& b);

    const VLineArray& GetVLines() const { return m_VLines; }
    const HLineArray& GetHLines() const { return m_HLines; }

private:
    void AddVertical(float x, float y1, float y2);
    void AddHorizontal(float y, float x1, float x2);
    void SortLines();

    VLineArray m_VLines;
    HLineArray m_HLines;
    ITempFileManager* m_pTempFileManager;
};

// a when |a| < |b|, else b.
float GetSmallOne(float a, float b);
// value within [a, b], one unit of tolerance at each end.
bool IsIntersected(float value, float a, float b);
