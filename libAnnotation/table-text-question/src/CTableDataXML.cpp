// The table's page form: one "svg" element of class "cell" per cell inside
// the table's "g". Grid lines are not saved; reading rebuilds them from the
// cell rectangles and attaches the cells to them again.

#include "CTableData.h"

#include "CHorizontalSeperator.h"
#include "CTableCell.h"
#include "CTableDataSaved.h"
#include "CVerticalSeperator.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"
#include "IAnnotation4Base.h"
#include "IORVANXMLWriter.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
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
// every order and tolerance test of the rebuild.
bool TableDataXMLReadRectangle(TiXmlElement* element, float& left, float& top, float& right, float& bottom)
{
    static const char* const names[] = { "x", "y", "width", "height" };
    for (const char* name : names) {
        float value = 0;
        if (FAILED(CXMLElementReader::GetFloatAttributeFromNode(element, name, &value, CAtlString()))
            || !std::isfinite(value))
            return false;
    }
    return CXMLAnnotationHelper::LoadBoundingBoxFromXML(element, left, top, right, bottom);
}

struct TableDataXMLRun {
    float position;
    float from;
    float to;
};

// Joins collinear records that meet into runs. The records are sorted by
// position, so the scan ends at the first record beyond the tolerance.
std::vector<TableDataXMLRun> TableDataXMLMerge(std::vector<TableDataXMLRun> records)
{
    std::vector<TableDataXMLRun> runs;
    std::vector<char> used(records.size(), 0);
    for (size_t i = 0; i < records.size(); ++i) {
        if (used[i])
            continue;
        used[i] = 1;
        const float x = records[i].position;
        float lo = records[i].from;
        float hi = records[i].to;
        for (size_t j = i + 1; j < records.size(); ++j) {
            if (used[j])
                continue;
            const TableDataXMLRun& r = records[j];
            if (!TableDataXMLNear(r.position, x))
                break;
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

// Indices of a sorted list whose positions lie within the window around p,
// as a half-open range.
template <typename T>
std::pair<size_t, size_t> TableDataXMLWindowOf(const CAtlArray<boost::shared_ptr<T>>& list, float p)
{
    const boost::shared_ptr<T>* begin = list.GetData();
    const boost::shared_ptr<T>* end = begin + list.GetCount();
    const auto low = std::lower_bound(begin, end, p - kTableDataXMLWindow,
        [](const boost::shared_ptr<T>& s, float v) { return s->m_Position < v; });
    const auto high = std::upper_bound(low, end, p + kTableDataXMLWindow,
        [](float v, const boost::shared_ptr<T>& s) { return v < s->m_Position; });
    return std::make_pair(size_t(low - begin), size_t(high - begin));
}

// The union of the windows around two positions, in list order.
template <typename T>
std::vector<size_t> TableDataXMLCandidates(const CAtlArray<boost::shared_ptr<T>>& list, float a, float b)
{
    const std::pair<size_t, size_t> first = TableDataXMLWindowOf(list, a);
    const std::pair<size_t, size_t> second = TableDataXMLWindowOf(list, b);
    std::vector<size_t> indices;
    for (size_t i = first.first; i < first.second; ++i)
        indices.push_back(i);
    for (size_t i = second.first; i < second.second; ++i) {
        if (i < first.first || i >= first.second)
            indices.push_back(i);
    }
    std::sort(indices.begin(), indices.end());
    return indices;
}

} // namespace

HRESULT CTableData::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer)
{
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
    size_t cellElements = 0;
    for (size_t i = 0; i < elements.GetCount(); ++i) {
        if (TableDataXMLIsCell(elements[i]))
            ++cellElements;
    }
    if (cellElements > s_MaxCells)
        return E_INVALIDARG;

    std::vector<SEPCOORDV> verticals;
    std::vector<SEPCOORDH> horizontals;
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

        boost::shared_ptr<CTableCell> cell(new CTableCell(workingSet, left, top, right, bottom));
        cell->SetShow(shown);
        m_Cells.Add(cell);
        InsertBrushCache(m_BrushConfigs.GetCount(), *cell);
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
    AdjustCells();
    ApplyDefaultLineProperty();
    return S_OK;
}

HRESULT CTableData::RebuildSeperatorsFromRecords(
    std::vector<SEPCOORDV>& verticalRecords, std::vector<SEPCOORDH>& horizontalRecords, bool check)
{
    std::vector<TableDataXMLRun> verticals;
    std::vector<TableDataXMLRun> horizontals;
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

    for (const TableDataXMLRun& run : TableDataXMLMerge(std::move(verticals))) {
        boost::shared_ptr<CVerticalSeperator> line(new CVerticalSeperator);
        line->m_Position = run.position;
        line->m_Thickness = 3;
        line->m_ExtentFrom = run.from;
        line->m_ExtentTo = run.to;
        m_VerticalSeperators.Add(line);
    }
    for (const TableDataXMLRun& run : TableDataXMLMerge(std::move(horizontals))) {
        boost::shared_ptr<CHorizontalSeperator> line(new CHorizontalSeperator);
        line->m_Position = run.position;
        line->m_Thickness = 3;
        line->m_ExtentFrom = run.from;
        line->m_ExtentTo = run.to;
        m_HorizontalSeperators.Add(line);
    }
    Sort();

    // Bounds: a line ends at the perpendicular line that crosses it at one
    // end of its extent. Every pair that could match lies in the windows
    // around the ends; later matches (in list order) replace earlier ones.
    for (size_t v = 0; v < m_VerticalSeperators.GetCount(); ++v) {
        const boost::shared_ptr<CVerticalSeperator>& V = m_VerticalSeperators[v];
        for (size_t h : TableDataXMLCandidates(m_HorizontalSeperators, V->m_ExtentFrom, V->m_ExtentTo)) {
            const boost::shared_ptr<CHorizontalSeperator>& H = m_HorizontalSeperators[h];
            const bool xInH = TableDataXMLWithin(V->m_Position, H->m_ExtentFrom, H->m_ExtentTo);
            if (TableDataXMLNear(V->m_ExtentFrom, H->m_Position) && xInH)
                V->SetStartBound(H);
            else if (TableDataXMLNear(V->m_ExtentTo, H->m_Position) && xInH)
                V->SetEndBound(H);
        }
    }
    for (size_t h = 0; h < m_HorizontalSeperators.GetCount(); ++h) {
        const boost::shared_ptr<CHorizontalSeperator>& H = m_HorizontalSeperators[h];
        for (size_t v : TableDataXMLCandidates(m_VerticalSeperators, H->m_ExtentFrom, H->m_ExtentTo)) {
            const boost::shared_ptr<CVerticalSeperator>& V = m_VerticalSeperators[v];
            const bool yInV = TableDataXMLWithin(H->m_Position, V->m_ExtentFrom, V->m_ExtentTo);
            if (TableDataXMLNear(H->m_ExtentFrom, V->m_Position) && yInV)
                H->SetStartBound(V);
            else if (TableDataXMLNear(H->m_ExtentTo, V->m_Position) && yInV)
                H->SetEndBound(V);
        }
    }
    for (size_t v = 0; check && v < m_VerticalSeperators.GetCount(); ++v) {
        if (!m_VerticalSeperators[v]->GetStartBound() || !m_VerticalSeperators[v]->GetEndBound())
            return E_INVALIDARG;
    }
    for (size_t h = 0; check && h < m_HorizontalSeperators.GetCount(); ++h) {
        if (!m_HorizontalSeperators[h]->GetStartBound() || !m_HorizontalSeperators[h]->GetEndBound())
            return E_INVALIDARG;
    }

    // Attaching: each cell takes, per side, the last line in list order
    // that fits it; only lines near its edges can.
    for (size_t c = 0; c < m_Cells.GetCount(); ++c) {
        const boost::shared_ptr<CTableCell>& cell = m_Cells[c];
        float x, y, width, height;
        cell->QueryBoundingBox(x, y, width, height);
        for (size_t v : TableDataXMLCandidates(m_VerticalSeperators, x, x + width)) {
            if (!cell->AttachLeftSeparator(m_VerticalSeperators[v]))
                cell->AttachRightSeparator(m_VerticalSeperators[v]);
        }
        for (size_t h : TableDataXMLCandidates(m_HorizontalSeperators, y, y + height)) {
            if (!cell->AttachTopSeparator(m_HorizontalSeperators[h]))
                cell->AttachBottomSeparator(m_HorizontalSeperators[h]);
        }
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
