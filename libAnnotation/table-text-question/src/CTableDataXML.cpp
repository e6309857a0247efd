// The table's page form: one "svg" element of class "cell" per cell inside
// the table's "g". Grid lines are not saved; reading rebuilds them from the
// cell rectangles and attaches the cells to them again.

#include "CTableData.h"

#include "CCLocaleScope.h"
#include "CHorizontalSeperator.h"
#include "CTableCell.h"
#include "CTableDataSaved.h"
#include "CVerticalSeperator.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"
#include "IAnnotation4Base.h"
#include "IORVANXMLWriter.h"

#include <boost/make_shared.hpp>
#include <tinyxml.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

const CAtlString XMLDescriptionTableCellShow = L"Whether the cell is shown (1) or shaded (0).";

namespace {

// Edges of neighbouring cells written apart by less than this share a line.
constexpr float kTableDataXMLTolerance = 0.011f;
// Wider than the tolerance at every magnitude: the window of candidate
// lines around a position; the exact test is made inside it.
constexpr float kTableDataXMLWindow = 0.02f;

bool TableDataXMLNear(float a, float b)
{
    return std::fabs(a - b) < kTableDataXMLTolerance;
}

// v lies on the extent from..to: near one of its ends or between them.
bool TableDataXMLWithin(float v, float from, float to)
{
    return TableDataXMLNear(v, from) || TableDataXMLNear(v, to) || (from <= v && v <= to);
}

bool TableDataXMLIsCell(TiXmlElement* element)
{
    const char* kind = element ? element->Attribute("class") : nullptr;
    return kind && std::strcmp(kind, "cell") == 0;
}

// The four rectangle values must all be finite: a NaN position would break
// every order and tolerance test of the rebuild. Each is read once and held
// within the page's coordinate range as any object's box is. The far edges
// are summed before they are rounded to single precision: a neighbour's
// near edge, written as the same number, then reads as the same position.
bool TableDataXMLReadRectangle(TiXmlElement* element, float& left, float& top, float& right, float& bottom)
{
    static const char* const names[] = { "x", "y", "width", "height" };
    const double limit = double(CXMLAnnotationHelper::MaxCoordinate);
    double values[4] = {};
    for (int i = 0; i < 4; ++i) {
        const char* text = element->Attribute(names[i]);
        if (!text || !*text)
            return false;
        const double value = strtod_l(text, nullptr, CCLocaleScope::CLocale());
        if (!std::isfinite(float(value)))
            return false;
        values[i] = std::clamp(value, -limit, limit);
    }
    left = float(values[0]);
    top = float(values[1]);
    right = float(values[0] + values[2]);
    bottom = float(values[1] + values[3]);
    return true;
}

// Plain fills that draw the same (their identifiers aside): the brush made
// from one is the brush of the other.
bool TableDataXMLSameSolid(const GXBrushConfigure& a, const GXBrushConfigure& b)
{
    return a.m_BrushType == GXBrushConfigure::Solid && b.m_BrushType == GXBrushConfigure::Solid
        && a.m_Transparency == b.m_Transparency && a.m_SolidBrush.m_Color == b.m_SolidBrush.m_Color;
}

struct TableDataXMLRun {
    float position;
    float from;
    float to;
};

// Joins collinear records that meet into runs. The records are sorted by
// position, then by where they start, so the scan ends at the first record
// beyond the tolerance, and it passes over the rest of a position's records
// once they start beyond the run (all of them forwards): none of them can
// reach back to it. Without that, a position holding many records apart
// (a table of cells that share no edge) is scanned record by record for
// every record.
std::vector<TableDataXMLRun> TableDataXMLMerge(std::vector<TableDataXMLRun> records)
{
    const size_t count = records.size();
    // For each record, one past the last record at exactly its position,
    // and whether every record there runs forwards.
    std::vector<size_t> blockEnd(count);
    std::vector<char> forward(count);
    for (size_t begin = 0; begin < count;) {
        size_t end = begin;
        bool forwards = true;
        for (; end < count && records[end].position == records[begin].position; ++end)
            forwards = forwards && records[end].from <= records[end].to;
        for (size_t k = begin; k < end; ++k) {
            blockEnd[k] = end;
            forward[k] = forwards;
        }
        begin = end;
    }
    std::vector<TableDataXMLRun> runs;
    runs.reserve(count);
    std::vector<char> used(count, 0);
    for (size_t i = 0; i < count; ++i) {
        if (used[i])
            continue;
        used[i] = 1;
        const float x = records[i].position;
        float lo = records[i].from;
        float hi = records[i].to;
        for (size_t j = i + 1; j < count; ++j) {
            if (used[j])
                continue;
            const TableDataXMLRun& r = records[j];
            if (!TableDataXMLNear(r.position, x))
                break;
            if (forward[j] && lo <= hi && r.from > hi && !TableDataXMLNear(r.from, hi)) {
                j = blockEnd[j] - 1;
                continue;
            }
            if (TableDataXMLWithin(r.from, lo, hi) || TableDataXMLWithin(r.to, lo, hi)) {
                used[j] = 1;
                lo = std::min(r.from, lo);
                hi = std::max(r.to, hi);
            }
        }
        runs.push_back(TableDataXMLRun { x, lo, hi });
    }
    return runs;
}

// A line as the rebuild tests it: its position and the extent it runs
// over, read once into one array rather than through its pointers (and
// its bounds' weak pointers) for every pair tested. The same record as a
// run, so that the runs can become the lines' array as they are.
using TableDataXMLSpan = TableDataXMLRun;

// The lines of one direction for the queries of the rebuild: lines at
// each position sorted by where they start. Collinear lines read from a
// page do not overlap, so at one position only the lines just before a
// value can hold it, found by a binary search instead of a walk through
// every line at that position (100 for a 100-row table of cells that
// share no edge). Positions whose lines do overlap are walked.
class TableDataXMLIndex {
public:
    explicit TableDataXMLIndex(std::vector<TableDataXMLSpan> lines)
        : m_Lines(std::move(lines))
    {
        m_Order.resize(m_Lines.size());
        for (size_t i = 0; i < m_Order.size(); ++i)
            m_Order[i] = i;
        const auto before = [this](size_t a, size_t b) {
            const TableDataXMLSpan& x = m_Lines[a];
            const TableDataXMLSpan& y = m_Lines[b];
            if (x.position != y.position)
                return x.position < y.position;
            if (x.from != y.from)
                return x.from < y.from;
            return a < b;
        };
        // Lines made from sorted runs mostly come in order already.
        if (!std::is_sorted(m_Order.begin(), m_Order.end(), before))
            std::sort(m_Order.begin(), m_Order.end(), before);
        for (size_t i = 0; i < m_Order.size();) {
            Group group { m_Lines[m_Order[i]].position, i, i, true };
            while (group.end < m_Order.size() && m_Lines[m_Order[group.end]].position == group.position)
                ++group.end;
            for (size_t k = group.begin; k < group.end && group.apart; ++k) {
                const TableDataXMLSpan& line = m_Lines[m_Order[k]];
                group.apart
                    = line.from <= line.to && (k + 1 == group.end || line.to < m_Lines[m_Order[k + 1]].from);
            }
            m_Groups.push_back(group);
            i = group.end;
        }
    }

    const TableDataXMLSpan& operator[](size_t i) const { return m_Lines[i]; }

    // Calls visit with (at least) every line within the window of
    // position p whose extent holds v, as TableDataXMLWithin tests it.
    template <typename Visit> void EachHolding(float p, float v, Visit visit) const
    {
        auto group = std::lower_bound(m_Groups.begin(), m_Groups.end(), p - kTableDataXMLWindow,
            [](const Group& g, float value) { return g.position < value; });
        for (; group != m_Groups.end() && group->position <= p + kTableDataXMLWindow; ++group) {
            if (!group->apart) {
                for (size_t k = group->begin; k < group->end; ++k)
                    visit(m_Order[k]);
                continue;
            }
            // The lines starting before v (with slack), walked back while
            // they still reach it.
            const float slack = 2 * kTableDataXMLTolerance;
            size_t k = size_t(std::upper_bound(m_Order.begin() + std::ptrdiff_t(group->begin),
                                  m_Order.begin() + std::ptrdiff_t(group->end), v + slack,
                                  [this](float value, size_t i) { return value < m_Lines[i].from; })
                - m_Order.begin());
            while (k > group->begin && m_Lines[m_Order[k - 1]].to > v - slack) {
                --k;
                visit(m_Order[k]);
            }
        }
    }

private:
    struct Group {
        float position;
        size_t begin;
        size_t end;
        // Every line runs forwards and ends before the next one starts.
        bool apart;
    };
    std::vector<TableDataXMLSpan> m_Lines;
    std::vector<size_t> m_Order;
    std::vector<Group> m_Groups;
};

// Each line's position and extent (from..to), in list order.
template <typename T>
std::vector<TableDataXMLSpan> TableDataXMLExtents(const CAtlArray<boost::shared_ptr<T>>& list)
{
    std::vector<TableDataXMLSpan> lines;
    lines.reserve(list.GetCount());
    for (size_t i = 0; i < list.GetCount(); ++i)
        lines.push_back(TableDataXMLSpan { list[i]->m_Position, list[i]->m_ExtentFrom, list[i]->m_ExtentTo });
    return lines;
}

// What a cell's side at position, running from..to, tests before it takes
// a line (CTableCell's Attach... functions): the same tolerance.
bool TableDataXMLFits(const TableDataXMLSpan& line, float position, float from, float to)
{
    return TableDataXMLNear(line.position, position) && TableDataXMLWithin(from, line.from, line.to)
        && TableDataXMLWithin(to, line.from, line.to);
}

} // namespace

double CTableData::SavedPosition(double position)
{
    // A float times 100 is exact in double; ties go to even as the
    // writer's two decimals do.
    return std::nearbyint(position * 100) / 100;
}

void CTableData::HoldToSavedPositions()
{
    bool moved = false;
    const auto hold = [&moved](CSeperator& line) {
        const float held = float(SavedPosition(line.m_Position));
        // NaN and infinities stay as they are.
        if (held == line.m_Position || !std::isfinite(held))
            return;
        line.m_Position = held;
        moved = true;
    };
    for (size_t i = 0; i < m_VerticalSeperators.GetCount(); ++i)
        hold(*m_VerticalSeperators[i]);
    for (size_t i = 0; i < m_HorizontalSeperators.GetCount(); ++i)
        hold(*m_HorizontalSeperators[i]);
    if (moved)
        AdjustCellContent();
}

HRESULT CTableData::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer)
{
    if (flavour != XSAVE_WEBEXPORT)
        HoldToSavedPositions();
    HRESULT result = S_OK;
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        if (!m_Cells[i])
            continue;
        const HRESULT cell = m_Cells[i]->SaveToXML(flavour, writer);
        if (FAILED(cell) && SUCCEEDED(result))
            result = cell;
    }
    return result;
}

void CTableData::SaveBrushToXML(IORVANXMLWriter* writer) const
{
    if (!writer)
        return;
    m_TableProperty.SaveBrushToXML(writer);
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        if (m_Cells[i])
            m_Cells[i]->SaveBrushToXML(writer);
    }
}

void CTableData::SavePropertyToXML(IORVANXMLWriter* writer) const
{
    if (writer)
        m_TableProperty.SavePropertyToXML(writer);
}

void CTableData::LoadPropertyFromXML(TiXmlElement* element)
{
    if (element)
        m_TableProperty.LoadFromXML(element);
}

HRESULT CTableData::LoadFromXML(TiXmlElement* table, ITempFileManager* workingSet)
{
    if (!table)
        return S_OK;
    CAtlArray<TiXmlElement*> elements;
    CXMLElementReader::GetNamedChildNodes(table, elements, "/svg");
    if (elements.IsEmpty())
        return E_INVALIDARG;
    // Only a list longer than the cell limit needs its cells counted
    // first; otherwise each element is looked at once, in the read itself.
    size_t cellElements = elements.GetCount();
    if (cellElements > s_MaxCells) {
        cellElements = 0;
        for (size_t i = 0; i < elements.GetCount(); ++i) {
            if (TableDataXMLIsCell(elements[i]))
                ++cellElements;
        }
        if (cellElements > s_MaxCells)
            return E_INVALIDARG;
    }

    std::vector<SEPCOORDV> verticals;
    std::vector<SEPCOORDH> horizontals;
    verticals.reserve(2 * cellElements);
    horizontals.reserve(2 * cellElements);
    // One allocation per list rather than growing by at most 1,024
    // elements at a time (each step copying every large look record).
    const int reserve = int(cellElements);
    m_Cells.SetCount(m_Cells.GetCount(), reserve);
    m_BrushConfigs.SetCount(m_BrushConfigs.GetCount(), reserve);
    m_Brushes.SetCount(m_Brushes.GetCount(), reserve);
    size_t sharedFill = SIZE_MAX;
    boost::shared_ptr<GXBrush> sharedBrush;
    for (size_t i = 0; i < elements.GetCount(); ++i) {
        TiXmlElement* element = elements[i];
        if (!TableDataXMLIsCell(element))
            continue;
        bool shown = true;
        long show = 0;
        if (SUCCEEDED(CXMLElementReader::GetLongAttributeFromNode(
                element, "st_cellshow", &show, XMLDescriptionTableCellShow)))
            shown = show != 0;
        float left = 0, top = 0, right = 0, bottom = 0;
        if (!TableDataXMLReadRectangle(element, left, top, right, bottom))
            continue;
        // A negative width or height names the same rectangle; lines built
        // from it unturned would run backwards and meet lines they cross.
        if (right < left)
            std::swap(left, right);
        if (bottom < top)
            std::swap(top, bottom);

        // One allocation for the cell and its count (the same for the lines).
        const boost::shared_ptr<CTableCell> cell
            = boost::make_shared<CTableCell>(workingSet, left, top, right, bottom);
        cell->SetShow(shown);
        m_Cells.Add(cell);
        // Cached brushes are replaced, never changed in place: cells of the
        // same plain fill share one, instead of one brush each.
        const GXBrushConfigure fill = cell->GetFillBrush();
        if (sharedFill == SIZE_MAX || !TableDataXMLSameSolid(fill, m_BrushConfigs[sharedFill])) {
            sharedBrush.reset(fill.GetBrush(fill.m_Transparency, false, nullptr));
            sharedFill = m_BrushConfigs.GetCount();
        }
        m_BrushConfigs.Add(fill);
        m_Brushes.Add(sharedBrush);
        verticals.push_back(SEPCOORDV { left, top, bottom });
        verticals.push_back(SEPCOORDV { right, top, bottom });
        horizontals.push_back(SEPCOORDH { top, left, right });
        horizontals.push_back(SEPCOORDH { bottom, left, right });

        if (TiXmlElement* look = CXMLElementReader::GetNamedChildNode(element, "st_cellset"))
            cell->LoadPropertyFromXML(look);
        // The first child is the look whatever its name; the others are
        // content, the last one read winning.
        TiXmlElement* first = element->FirstChildElement();
        if (first && first->NextSiblingElement()) {
            for (TiXmlElement* content = first->NextSiblingElement(); content;
                 content = content->NextSiblingElement())
                cell->LoadContentFromXML(content, workingSet);
            cell->SetContentProperty(false);
        }
    }

    m_Cells.SetCount(m_Cells.GetCount(), 0);
    m_BrushConfigs.SetCount(m_BrushConfigs.GetCount(), 0);
    m_Brushes.SetCount(m_Brushes.GetCount(), 0);
    // Every cell element skipped: a table of no cells would be written as
    // an element no read takes, and the object lost at the next save.
    if (verticals.empty())
        return E_INVALIDARG;

    const HRESULT rebuilt = RebuildSeperatorsFromRecords(verticals, horizontals, true);
    if (FAILED(rebuilt))
        return rebuilt;
    // Every edit assumes that no two cells overlap: such a table is refused
    // whole rather than handed on half usable.
    if (!CTableDataSaved::Disjoint(*this)) {
        m_Cells.RemoveAll();
        m_VerticalSeperators.RemoveAll();
        m_HorizontalSeperators.RemoveAll();
        m_BrushConfigs.RemoveAll();
        m_Brushes.RemoveAll();
        return E_FAIL;
    }
    for (size_t c = 0; c < m_Cells.GetCount(); ++c)
        m_Cells[c]->SetContentProperty(false);
    // Sorted again: the rebuild sorted the cells by their rectangles as
    // read, before they took their lines' positions.
    AdjustCells();
    ApplyDefaultLineProperty();
    return S_OK;
}

HRESULT CTableData::RebuildSeperatorsFromRecords(
    std::vector<SEPCOORDV>& verticalRecords, std::vector<SEPCOORDH>& horizontalRecords, bool check)
{
    std::vector<TableDataXMLRun> verticals;
    std::vector<TableDataXMLRun> horizontals;
    verticals.reserve(verticalRecords.size());
    horizontals.reserve(horizontalRecords.size());
    for (const SEPCOORDV& r : verticalRecords)
        verticals.push_back(TableDataXMLRun { r.m_LineX, r.m_TopY, r.m_BottomY });
    for (const SEPCOORDH& r : horizontalRecords)
        horizontals.push_back(TableDataXMLRun { r.m_LineY, r.m_LeftX, r.m_RightX });
    m_VerticalSeperators.RemoveAll();
    m_HorizontalSeperators.RemoveAll();

    const auto vless = [](const TableDataXMLRun& a, const TableDataXMLRun& b) {
        return SEPCOORDVLESS(SEPCOORDV { a.position, a.from, a.to }, SEPCOORDV { b.position, b.from, b.to });
    };
    const auto hless = [](const TableDataXMLRun& a, const TableDataXMLRun& b) {
        return SEPCOORDHLESS(SEPCOORDH { a.position, a.from, a.to }, SEPCOORDH { b.position, b.from, b.to });
    };
    std::stable_sort(verticals.begin(), verticals.end(), vless);
    std::stable_sort(horizontals.begin(), horizontals.end(), hless);

    std::vector<TableDataXMLRun> verticalRuns = TableDataXMLMerge(std::move(verticals));
    std::vector<TableDataXMLRun> horizontalRuns = TableDataXMLMerge(std::move(horizontals));
    // Each list allocated once: growing one step at a time copies every
    // line pointer (a reference count each) again and again.
    m_VerticalSeperators.SetCount(0, int(std::min<size_t>(verticalRuns.size(), INT_MAX)));
    m_HorizontalSeperators.SetCount(0, int(std::min<size_t>(horizontalRuns.size(), INT_MAX)));
    for (const TableDataXMLRun& run : verticalRuns) {
        const auto line = boost::make_shared<CVerticalSeperator>();
        line->m_Position = run.position;
        line->m_Thickness = 3;
        line->m_ExtentFrom = run.from;
        line->m_ExtentTo = run.to;
        m_VerticalSeperators.Add(line);
    }
    for (const TableDataXMLRun& run : horizontalRuns) {
        const auto line = boost::make_shared<CHorizontalSeperator>();
        line->m_Position = run.position;
        line->m_Thickness = 3;
        line->m_ExtentFrom = run.from;
        line->m_ExtentTo = run.to;
        m_HorizontalSeperators.Add(line);
    }
    m_VerticalSeperators.SetCount(m_VerticalSeperators.GetCount(), 0);
    m_HorizontalSeperators.SetCount(m_HorizontalSeperators.GetCount(), 0);
    // The runs come out by position, and sorting leaves a list already in
    // order as it is (the same test as below): the runs then serve as the
    // lines' extents without reading every line through its pointer; the
    // lists are read should they not.
    const auto byPosition = [](const std::vector<TableDataXMLRun>& runs) {
        for (size_t k = 1; k < runs.size(); ++k) {
            if (runs[k].position < runs[k - 1].position)
                return false;
        }
        return true;
    };
    const bool inRunOrder = byPosition(verticalRuns) && byPosition(horizontalRuns);
    Sort();

    // Bounds: a line ends at the perpendicular line that crosses it at one
    // end of its extent. Every pair that could match lies in the windows
    // around the ends; later matches (in list order) replace earlier ones.
    // The last match in list order is the one kept; a line matching at
    // both ends takes it as its start only.
    const TableDataXMLIndex verticalExtents(
        inRunOrder ? std::move(verticalRuns) : TableDataXMLExtents(m_VerticalSeperators));
    const TableDataXMLIndex horizontalExtents(
        inRunOrder ? std::move(horizontalRuns) : TableDataXMLExtents(m_HorizontalSeperators));
    // Each line's position and the positions of the lines it ends at (0
    // for none), as a cell attaching to it reads them.
    std::vector<TableDataXMLSpan> verticalBounded;
    std::vector<TableDataXMLSpan> horizontalBounded;
    verticalBounded.reserve(m_VerticalSeperators.GetCount());
    horizontalBounded.reserve(m_HorizontalSeperators.GetCount());
    bool unbounded = false;
    {
        const TableDataXMLIndex& vertical = verticalExtents;
        const TableDataXMLIndex& horizontal = horizontalExtents;
        for (size_t v = 0; v < m_VerticalSeperators.GetCount(); ++v) {
            const TableDataXMLSpan& V = vertical[v];
            size_t start = SIZE_MAX;
            size_t end = SIZE_MAX;
            const auto take = [&](size_t h) {
                const TableDataXMLSpan& H = horizontal[h];
                if (!TableDataXMLWithin(V.position, H.from, H.to))
                    return;
                if (TableDataXMLNear(V.from, H.position)) {
                    if (start == SIZE_MAX || h > start)
                        start = h;
                } else if (TableDataXMLNear(V.to, H.position)) {
                    if (end == SIZE_MAX || h > end)
                        end = h;
                }
            };
            horizontal.EachHolding(V.from, V.position, take);
            horizontal.EachHolding(V.to, V.position, take);
            if (start != SIZE_MAX)
                m_VerticalSeperators[v]->SetStartBound(m_HorizontalSeperators[start]);
            if (end != SIZE_MAX)
                m_VerticalSeperators[v]->SetEndBound(m_HorizontalSeperators[end]);
            verticalBounded.push_back(
                TableDataXMLSpan { V.position, start != SIZE_MAX ? horizontal[start].position : 0.0f,
                    end != SIZE_MAX ? horizontal[end].position : 0.0f });
            unbounded = unbounded || start == SIZE_MAX || end == SIZE_MAX;
        }
        for (size_t h = 0; h < m_HorizontalSeperators.GetCount(); ++h) {
            const TableDataXMLSpan& H = horizontal[h];
            size_t start = SIZE_MAX;
            size_t end = SIZE_MAX;
            const auto take = [&](size_t v) {
                const TableDataXMLSpan& V = vertical[v];
                if (!TableDataXMLWithin(H.position, V.from, V.to))
                    return;
                if (TableDataXMLNear(H.from, V.position)) {
                    if (start == SIZE_MAX || v > start)
                        start = v;
                } else if (TableDataXMLNear(H.to, V.position)) {
                    if (end == SIZE_MAX || v > end)
                        end = v;
                }
            };
            vertical.EachHolding(H.from, H.position, take);
            vertical.EachHolding(H.to, H.position, take);
            if (start != SIZE_MAX)
                m_HorizontalSeperators[h]->SetStartBound(m_VerticalSeperators[start]);
            if (end != SIZE_MAX)
                m_HorizontalSeperators[h]->SetEndBound(m_VerticalSeperators[end]);
            horizontalBounded.push_back(
                TableDataXMLSpan { H.position, start != SIZE_MAX ? vertical[start].position : 0.0f,
                    end != SIZE_MAX ? vertical[end].position : 0.0f });
            unbounded = unbounded || start == SIZE_MAX || end == SIZE_MAX;
        }
    }
    if (check && unbounded)
        return E_INVALIDARG;

    // Attaching: each cell takes, per side, the last line in list order
    // that fits it; only lines near its edges can. The cell's own test
    // runs only for lines that pass the same test on the arrays.
    const TableDataXMLIndex vertical(std::move(verticalBounded));
    const TableDataXMLIndex horizontal(std::move(horizontalBounded));
    for (size_t c = 0; c < m_Cells.GetCount(); ++c) {
        const boost::shared_ptr<CTableCell>& cell = m_Cells[c];
        float x, y, width, height;
        cell->QueryBoundingBox(x, y, width, height);
        size_t left = SIZE_MAX, right = SIZE_MAX, top = SIZE_MAX, bottom = SIZE_MAX;
        const auto latest = [](size_t& kept, size_t i) {
            if (kept == SIZE_MAX || i > kept)
                kept = i;
        };
        const auto takeVertical = [&](size_t v) {
            if (TableDataXMLFits(vertical[v], x, y, y + height))
                latest(left, v);
            else if (TableDataXMLFits(vertical[v], x + width, y, y + height))
                latest(right, v);
        };
        vertical.EachHolding(x, y, takeVertical);
        vertical.EachHolding(x + width, y, takeVertical);
        const auto takeHorizontal = [&](size_t h) {
            if (TableDataXMLFits(horizontal[h], y, x, x + width))
                latest(top, h);
            else if (TableDataXMLFits(horizontal[h], y + height, x, x + width))
                latest(bottom, h);
        };
        horizontal.EachHolding(y, x, takeHorizontal);
        horizontal.EachHolding(y + height, x, takeHorizontal);
        if (left != SIZE_MAX)
            cell->AttachLeftSeparator(m_VerticalSeperators[left]);
        if (right != SIZE_MAX)
            cell->AttachRightSeparator(m_VerticalSeperators[right]);
        if (top != SIZE_MAX)
            cell->AttachTopSeparator(m_HorizontalSeperators[top]);
        if (bottom != SIZE_MAX)
            cell->AttachBottomSeparator(m_HorizontalSeperators[bottom]);
    }
    if (check) {
        for (size_t c = 0; c < m_Cells.GetCount(); ++c) {
            const boost::shared_ptr<CTableCell>& cell = m_Cells[c];
            if (!cell->m_LeftSeperator || !cell->m_RightSeperator || !cell->m_TopSeperator
                || !cell->m_BottomSeperator)
                return E_INVALIDARG;
        }
    }
    return S_OK;
}

void CTableData::SaveSelectedCellsToXMLAsTable(XSAVE flavour, IORVANXMLWriter* writer)
{
    if (!writer)
        return;
    SaveBrushToXML(writer);
    writer->startElement("g");
    writer->WriteTextAttribute("class", "table");
    writer->startElement("st_tableset");
    SavePropertyToXML(writer);
    writer->endElement("st_tableset");
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        if (m_Cells[i] && m_Cells[i]->IsSelected())
            m_Cells[i]->SaveToXML(flavour, writer);
    }
    writer->endElement("g");
}

HRESULT CTableData::CloneSelectedAsTable(IAnnotation4Base** result, ITempFileManager* workingSet)
{
    const int selected = CountSelectedCells();
    if (selected == 0)
        return S_OK;
    if (selected == 1) {
        for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
            if (!m_Cells[i] || !m_Cells[i]->IsSelected())
                continue;
            IAnnotation4Base* content = m_Cells[i]->GetContent();
            if (content && result) {
                content->AddRef();
                *result = content;
            }
            break;
        }
        return S_OK;
    }
    CComPtr<IORVANXMLWriter> writer;
    HRESULT hr = IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer);
    if (FAILED(hr) || !writer)
        return FAILED(hr) ? hr : E_FAIL;
    SaveSelectedCellsToXMLAsTable(XSAVE_DEFAULT, writer);
    const CAtlStringA text = writer->get_output();
    return CXMLAnnotationHelper::CreateAnnotationFromXMLText(text.GetString(), workingSet, result, false);
}

void CTableData::WriteBlankAreaAttribute(unsigned column, unsigned row, IORVANXMLWriter* writer)
{
    if (!writer)
        return;
    CAtlArray<CAtlStringA> items;
    items.Add("vertical-align:top");
    const struct {
        const char* side;
        unsigned column;
        unsigned row;
    } neighbours[] = {
        { "left", column - 1, row },
        { "top", column, row - 1 },
        { "bottom", column, row + 1 },
        { "right", column + 1, row },
    };
    for (const auto& n : neighbours) {
        if (CheckLeftTopPointInCell(n.column, n.row) != -1)
            continue;
        CAtlStringA style;
        style.Format("border-%s-style:none", n.side);
        items.Add(style);
        style.Format("border-%s-width:0px", n.side);
        items.Add(style);
        style.Format("border-%s-color:white", n.side);
        items.Add(style);
    }
    writer->WriteSemiColonSeperatedArrayAttribute("style", items);
}
