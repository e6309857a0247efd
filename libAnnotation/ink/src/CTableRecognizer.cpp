/*
 * Turns pen strokes into a table annotation. AddLine reduces strokes to upright and level lines in
 * m_VLines and m_HLines, joining those that continue one another. Recognize then sorts the lists,
 * drops lines outside the grid, moves line ends onto crossing lines, writes the cells it finds as
 * XML and has an annotation made from that text. These steps change the two shared lists in place,
 * so their order matters and the strokes' own positions are not kept. The outline tests read the
 * same lists to tell whether another object lies along a cell edge.
 */
#include "CTableRecognizer.h"

#include "CAnnotationManipulator.h"
#include "CShapeRecognizer.h"
#include "CXMLAnnotationHelper.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4Table.h"
#include "IORVANXMLWriter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Vertical line and horizontal line meet at a corner.
bool TableRecognizerMeet(const CTableRecognizer::CVLine& v, const CTableRecognizer::CHLine& h)
{
    // Both tests allow for a gap of less than 1, so a row that stops just short of a column still
    // makes a corner with it.
    return IsIntersected(v.x, h.x1, h.x2) && IsIntersected(h.y, v.y1, v.y2);
}

// The lines keep() holds, in their order, in one pass.
template <class Line, class Keep>
void TableRecognizerKeep(CAtlArray<boost::shared_ptr<Line>>& lines, Keep keep)
{
    // Kept lines are moved down over dropped ones, so a sorted list stays sorted. kept is at most
    // i, so no line is overwritten before it has been tested.
    size_t kept = 0;
    for (size_t i = 0; i < lines.GetCount(); ++i) {
        if (keep(*lines[i]))
            lines[kept++] = lines[i];
    }
    lines.SetCount(kept);
}

template <class Line, class Compare>
void TableRecognizerSort(CAtlArray<boost::shared_ptr<Line>>& lines, Compare compare)
{
    // The sort works on a copy of the pointers because std::sort needs iterators; the line objects
    // themselves stay where they are.
    std::vector<boost::shared_ptr<Line>> sorted;
    for (size_t i = 0; i < lines.GetCount(); ++i)
        sorted.push_back(lines[i]);
    std::sort(sorted.begin(), sorted.end(),
        [compare](const boost::shared_ptr<Line>& a, const boost::shared_ptr<Line>& b) {
            return compare(a, b) < 0;
        });
    for (size_t i = 0; i < sorted.size(); ++i)
        lines[i] = sorted[i];
}

// Orders by position and, where that is equal, by the first end, so pieces on one position come in
// order along it.
int TableRecognizerCompare(float positionA, float endA, float positionB, float endB)
{
    if (positionA != positionB)
        return positionA < positionB ? -1 : 1;
    if (endA != endB)
        return endA < endB ? -1 : 1;
    return 0;
}

// The tolerance is inclusive and a little wider than the one in IsIntersected, which needs a
// distance below 1.
bool TableRecognizerNear(float value, float edge)
{
    return std::fabs(value - edge) <= 1.1f;
}

// Ranges that merely touch count as overlapping: 0..50 and 50..90 do, 0..50 and 51..90 do not.
// Both ranges must be given smaller end first.
bool TableRecognizerOverlap(float a1, float a2, float b1, float b2)
{
    return a1 <= b2 && b1 <= a2;
}

void TableRecognizerWriteCell(IORVANXMLWriter* writer, float x, float y, float width, float height)
{
    writer->startElement("svg");
    writer->WriteTextAttribute("class", "cell");
    writer->WriteBOOLAttribute("st_cellshow", true);
    writer->WriteFloatAttribute("x", x);
    writer->WriteFloatAttribute("y", y);
    writer->WriteFloatAttribute("width", width);
    writer->WriteFloatAttribute("height", height);
    writer->endElement("svg");
}

// The rows and the columns are adjusted alike with the axes swapped: a line
// lies at pos from end1 to end2; a line across it at at from from to to.
template <class Line, class Across> struct TableRecognizerAxis {
    // Pointers to members, so one template serves both directions. For rows pos is y and the ends
    // are x1 and x2, while at is the x of a column and from and to are its y1 and y2.
    float Line::*pos;
    float Line::*end1;
    float Line::*end2;
    float Across::*at;
    float Across::*from;
    float Across::*to;
};

// The line and the line across meet at a corner.
template <class Line, class Across>
bool TableRecognizerMeets(
    const Line& line, const Across& across, const TableRecognizerAxis<Line, Across>& axis)
{
    return IsIntersected(across.*axis.at, line.*axis.end1, line.*axis.end2)
        && IsIntersected(line.*axis.pos, across.*axis.from, across.*axis.to);
}

// Each end onto the nearest position of a line across.
template <class Line, class Across>
void TableRecognizerSnapEnds(const CAtlArray<boost::shared_ptr<Line>>& lines,
    const CAtlArray<boost::shared_ptr<Across>>& across, const TableRecognizerAxis<Line, Across>& axis)
{
    // For each end the smallest signed distance to a crossing line is gathered, then added. An end
    // at 12 with crossing lines at 10 and 50 sees -2 and 38, and moves to 10. An end already on a
    // crossing line stays put. AdjustPoints has made sure there are crossing lines to choose from.
    for (size_t j = 0; j < lines.GetCount(); ++j) {
        Line& line = *lines[j];
        bool exact1 = false, exact2 = false;
        float offset1 = 10000, offset2 = 10000;
        for (size_t i = 0; i < across.GetCount() && !(exact1 && exact2); ++i) {
            const float at = across[i].get()->*axis.at;
            if (!exact1) {
                if (at == line.*axis.end1)
                    exact1 = true;
                else
                    offset1 = GetSmallOne(at - line.*axis.end1, offset1);
            }
            if (!exact2) {
                if (at == line.*axis.end2)
                    exact2 = true;
                else
                    offset2 = GetSmallOne(at - line.*axis.end2, offset2);
            }
        }
        if (!exact1)
            line.*axis.end1 += offset1;
        if (!exact2)
            line.*axis.end2 += offset2;
    }
}

// An end on a line across that does not reach it moves to the next line
// across that does.
template <class Line, class Across>
void TableRecognizerMoveEnds(const CAtlArray<boost::shared_ptr<Line>>& lines,
    const CAtlArray<boost::shared_ptr<Across>>& across, const TableRecognizerAxis<Line, Across>& axis)
{
    // Needs the crossing lines sorted by position, since the next one that fits is found by
    // walking the list. Ends are matched to positions by exact equality, which is why the ends are
    // snapped beforehand.
    const size_t n = across.GetCount();
    for (size_t j = 0; j < lines.GetCount(); ++j) {
        Line& line = *lines[j];
        bool firstDone = false, secondDone = false;
        for (size_t k = 0; k < n; ++k) {
            const Across& a = *across[k];
            if (!firstDone && a.*axis.at == line.*axis.end1) {
                if (IsIntersected(line.*axis.pos, a.*axis.from, a.*axis.to)) {
                    firstDone = true;
                } else {
                    // Looks inwards from the first end. A row at y 50 from x 0 to 100 starts on a
                    // column at x 0 that covers y 0..20 and so misses it; if the next column, at x
                    // 40, covers 0..100, the row now starts at 40.
                    for (size_t m = k + 1; m < n; ++m) {
                        if (TableRecognizerMeets(line, *across[m], axis)) {
                            firstDone = true;
                            // The end moves only while it stays before the other one, so a line is
                            // not shrunk to nothing or turned round.
                            if (across[m].get()->*axis.at < line.*axis.end2)
                                line.*axis.end1 = across[m].get()->*axis.at;
                            break;
                        }
                    }
                }
            }
            if (!secondDone && a.*axis.at == line.*axis.end2) {
                if (IsIntersected(line.*axis.pos, a.*axis.from, a.*axis.to)) {
                    secondDone = true;
                } else {
                    // The second end looks inwards too, so it walks back towards lower positions.
                    // It is held against end1 as it now stands, which may have moved already.
                    for (size_t m = k; m-- > 0;) {
                        if (TableRecognizerMeets(line, *across[m], axis)) {
                            secondDone = true;
                            if (across[m].get()->*axis.at > line.*axis.end1)
                                line.*axis.end2 = across[m].get()->*axis.at;
                            break;
                        }
                    }
                }
            }
        }
    }
}

// Gives an empty pointer when no writer can be made, which the callers test for. Attach takes over
// the reference handed out through raw without adding another.
CComPtr<IORVANXMLWriter> TableRecognizerWriter()
{
    IORVANXMLWriter* raw = nullptr;
    CComPtr<IORVANXMLWriter> writer;
    if (SUCCEEDED(IORVANXMLWriter::CreateORVANXMLWriterOnString(&raw)) && raw)
        writer.Attach(raw);
    return writer;
}

} // namespace

// Compares sizes without sign but returns the signed value, so the result can be added as an
// offset. On a tie b wins, which in the snapping keeps the crossing line found earlier.
float GetSmallOne(float a, float b)
{
    return std::fabs(a) < std::fabs(b) ? a : b;
}

bool IsIntersected(float value, float a, float b)
{
    return std::fabs(value - a) < 1 || std::fabs(value - b) < 1 || (a <= value && value <= b);
}

CTableRecognizer::CTableRecognizer(ITempFileManager* workingSet)
    : m_pTempFileManager(workingSet)
{
}

CTableRecognizer::~CTableRecognizer()
{
    Clear();
    m_pTempFileManager = nullptr;
}

void CTableRecognizer::Clear()
{
    m_VLines.RemoveAll();
    m_HLines.RemoveAll();
}

int CTableRecognizer::SortVLine(const boost::shared_ptr<CVLine>& a, const boost::shared_ptr<CVLine>& b)
{
    if (!a || !b)
        return 0;
    return TableRecognizerCompare(a->x, a->y1, b->x, b->y1);
}

int CTableRecognizer::SortHLine(const boost::shared_ptr<CHLine>& a, const boost::shared_ptr<CHLine>& b)
{
    if (!a || !b)
        return 0;
    return TableRecognizerCompare(a->y, a->x1, b->y, b->x1);
}

// Strokes

void CTableRecognizer::AddLine(const CAtlArray<tagPenPointF>& stroke)
{
    if (stroke.GetCount() < 2)
        return;
    // From here on a stroke is judged by its bounding box. One coordinate that is not finite
    // discards the whole stroke, before the recognizer or the lists see it.
    float minX = stroke[0].x, maxX = minX, minY = stroke[0].y, maxY = minY;
    for (size_t i = 0; i < stroke.GetCount(); ++i) {
        if (!std::isfinite(stroke[i].x) || !std::isfinite(stroke[i].y))
            return;
        minX = std::min(minX, stroke[i].x);
        maxX = std::max(maxX, stroke[i].x);
        minY = std::min(minY, stroke[i].y);
        maxY = std::max(maxY, stroke[i].y);
    }
    CShapeRecognizer recognizer(stroke);
    // Only a square answer changes the course; with other answers, SHAPE_NONE included, the stroke
    // goes on as a single line.
    if (recognizer.Recognize() == CShapeRecognizer::SHAPE_SQUARE) {
        // The sides are taken from the bounding box, not from the drawn corners, so they are
        // exactly upright or level and meet exactly.
        const PointF sides[4][2] = { { { minX, minY }, { maxX, minY } }, { { maxX, minY }, { maxX, maxY } },
            { { maxX, maxY }, { minX, maxY } }, { { minX, maxY }, { minX, minY } } };
        for (const auto& side : sides) {
            CAtlArray<tagPenPointF> line;
            for (const PointF& p : side) {
                tagPenPointF pen;
                pen.x = p.X;
                pen.y = p.Y;
                pen.connected = 1;
                line.Add(pen);
            }
            // The recursion ends one level down. A side of some length has its ends too far apart
            // to count as enclosed, and one of no length is minuscule, so neither can come back as
            // a square.
            AddLine(line);
        }
        return;
    }
    // A dot gives no direction. Both sides of the box must be tiny, so a short but real line still
    // passes.
    if (std::fabs(maxX - minX) < 0.011f && std::fabs(maxY - minY) < 0.011f)
        return;
    // The longer side of the box decides the direction, and the line runs through the middle of
    // the shorter one. A box of x 10..14 and y 0..100 becomes an upright line at x 12 from 0 to
    // 100. Equal sides count as level.
    if (maxY - minY > maxX - minX)
        AddVertical((minX + maxX) / 2, minY, maxY);
    else
        AddHorizontal((minY + maxY) / 2, minX, maxX);
}

void CTableRecognizer::AddVertical(float x, float y1, float y2)
{
    for (size_t i = 0; i < m_VLines.GetCount(); ++i) {
        CVLine& v = *m_VLines[i];
        if (std::fabs(v.x - x) < 10 && TableRecognizerOverlap(v.y1, v.y2, y1, y2)
            && (std::fabs(v.y1 - y1) < 10 || std::fabs(v.y2 - y1) < 10 || std::fabs(v.y1 - y2) < 10
                || std::fabs(v.y2 - y2) < 10)) {
            v.y1 = std::min(v.y1, y1);
            v.y2 = std::max(v.y2, y2);
            return;
        }
    }
    m_VLines.Add(boost::shared_ptr<CVLine>(new CVLine { x, y1, y2 }));
}

void CTableRecognizer::AddHorizontal(float y, float x1, float x2)
{
    // The rule of AddVertical with the axes swapped: y must be close, the x ranges must overlap,
    // and the stored line keeps its own y.
    for (size_t i = 0; i < m_HLines.GetCount(); ++i) {
        CHLine& h = *m_HLines[i];
        if (std::fabs(h.y - y) < 10 && TableRecognizerOverlap(h.x1, h.x2, x1, x2)
            && (std::fabs(h.x1 - x1) < 10 || std::fabs(h.x2 - x1) < 10 || std::fabs(h.x1 - x2) < 10
                || std::fabs(h.x2 - x2) < 10)) {
            h.x1 = std::min(h.x1, x1);
            h.x2 = std::max(h.x2, x2);
            return;
        }
    }
    m_HLines.Add(boost::shared_ptr<CHLine>(new CHLine { y, x1, x2 }));
}

// The grid

void CTableRecognizer::SortLines()
{
    TableRecognizerSort(m_HLines, &CTableRecognizer::SortHLine);
    TableRecognizerSort(m_VLines, &CTableRecognizer::SortVLine);
}

bool CTableRecognizer::GetBoundingBox(float& left, float& top, float& right, float& bottom)
{
    // Sorting happens even when the answer is false. Later steps, such as the moving of ends and
    // the pairing of neighbouring lines, rely on this order.
    SortLines();
    if (m_HLines.GetCount() < 2 || m_VLines.GetCount() < 2)
        return false;
    // The box comes from line positions alone: the sides from the columns' x, top and bottom from
    // the rows' y. Ends that stick out do not widen it, which lets RemoveOutBoundaryLines measure
    // lines against it.
    left = right = m_VLines[0]->x;
    for (size_t i = 0; i < m_VLines.GetCount(); ++i) {
        left = std::min(left, m_VLines[i]->x);
        right = std::max(right, m_VLines[i]->x);
    }
    top = bottom = m_HLines[0]->y;
    for (size_t i = 0; i < m_HLines.GetCount(); ++i) {
        top = std::min(top, m_HLines[i]->y);
        bottom = std::max(bottom, m_HLines[i]->y);
    }
    return true;
}

bool CTableRecognizer::GetBoundingBox(RectF& box)
{
    float left = 0, top = 0, right = 0, bottom = 0;
    // On failure box keeps what the caller had in it.
    if (!GetBoundingBox(left, top, right, bottom))
        return false;
    box = RectF(left, top, right - left, bottom - top);
    return true;
}

bool CTableRecognizer::RemoveOutBoundaryLines()
{
    float left = 0, top = 0, right = 0, bottom = 0;
    if (!GetBoundingBox(left, top, right, bottom))
        return false;
    // Touching the edge is not enough to stay. With outer columns at 0 and 100, a row from 100 to
    // 150 goes and one from 90 to 150 stays. Both filters use the box measured beforehand, so
    // dropping rows does not change which columns go.
    TableRecognizerKeep(
        m_HLines, [left, right](const CHLine& h) { return !(h.x1 >= right || h.x2 <= left); });
    TableRecognizerKeep(
        m_VLines, [top, bottom](const CVLine& v) { return !(v.y1 >= bottom || v.y2 <= top); });
    return true;
}

bool CTableRecognizer::AdjustPoints()
{
    float left = 0, top = 0, right = 0, bottom = 0;
    // Measured again because removing lines may have left fewer than two in one direction. The
    // call also sorts the lists for the steps below; the box itself is not used.
    if (!GetBoundingBox(left, top, right, bottom))
        return false;
    const TableRecognizerAxis<CHLine, CVLine> rows { &CHLine::y, &CHLine::x1, &CHLine::x2, &CVLine::x,
        &CVLine::y1, &CVLine::y2 };
    const TableRecognizerAxis<CVLine, CHLine> columns { &CVLine::x, &CVLine::y1, &CVLine::y2, &CHLine::y,
        &CHLine::x1, &CHLine::x2 };
    // Both directions are snapped before any end is moved, because moving rows depends on the
    // columns' ends as well as their positions. The columns are moved last, against the rows as
    // already shortened.
    TableRecognizerSnapEnds(m_HLines, m_VLines, rows);
    TableRecognizerSnapEnds(m_VLines, m_HLines, columns);
    TableRecognizerMoveEnds(m_HLines, m_VLines, rows);
    TableRecognizerMoveEnds(m_VLines, m_HLines, columns);
    return true;
}

// Cells

bool CTableRecognizer::CreateXML2(CAtlStringA& xml)
{
    CComPtr<IORVANXMLWriter> writer = TableRecognizerWriter();
    if (!writer)
        return false;
    writer->startElement("g");
    writer->WriteTextAttribute("class", "table");
    int cells = 0;
    const size_t nV = m_VLines.GetCount();
    const size_t nH = m_HLines.GetCount();
    // Written as j + 1 < nH because the counts are unsigned: with an empty list nH - 1 would wrap
    // round to a huge number.
    for (size_t j = 0; j + 1 < nH; ++j) {
        const CHLine& top = *m_HLines[j];
        for (size_t i = 0; i + 1 < nV; ++i) {
            const CVLine& left = *m_VLines[i];
            // A cell needs a real corner at its top left, so a column that does not reach this row
            // starts none here.
            if (!TableRecognizerMeet(left, top))
                continue;
            bool written = false;
            // Tries right sides from the nearest outwards and, for each, bottoms from the nearest
            // down; the first pair with all four corners is the cell. With columns at 0, 40 and
            // 80, full rows at 0 and 100, and a row at 50 from 40 to 80, the cell at the top left
            // skips row 50, which column 0 does not meet, and becomes 40 wide and 100 high.
            for (size_t r = i + 1; r < nV && !written; ++r) {
                const CVLine& right = *m_VLines[r];
                if (!TableRecognizerMeet(right, top))
                    continue;
                for (size_t k = j + 1; k < nH; ++k) {
                    const CHLine& bottom = *m_HLines[k];
                    if (TableRecognizerMeet(right, bottom) && TableRecognizerMeet(left, bottom)) {
                        TableRecognizerWriteCell(writer, left.x, top.y, right.x - left.x, bottom.y - top.y);
                        ++cells;
                        // Stops the search over right sides as well, so one top left corner yields
                        // at most one cell.
                        written = true;
                        break;
                    }
                }
            }
        }
    }
    writer->endElement("g");
    xml = writer->get_output();
    // The text is handed over even without cells; the result tells whether it describes a table.
    return cells > 0;
}

bool CTableRecognizer::CreateXML(CAtlStringA& xml)
{
    CComPtr<IORVANXMLWriter> writer = TableRecognizerWriter();
    if (!writer)
        return false;
    writer->startElement("g");
    writer->WriteTextAttribute("class", "table");
    int cells = 0;
    const size_t nV = m_VLines.GetCount();
    const size_t nH = m_HLines.GetCount();
    // More tolerant than CreateXML2: corners need not meet, as long as lines cover enough of a
    // cell's sides. It takes neighbouring columns as pairs and does not sort, so the lists must be
    // in order beforehand.
    for (size_t i = 0; i + 1 < nH; ++i) {
        const CHLine& upper = *m_HLines[i];
        for (size_t j = i + 1; j < nH; ++j) {
            const CHLine& lower = *m_HLines[j];
            // More than an end point in common, or the same range.
            const bool shared = (upper.x1 < lower.x2 && lower.x1 < upper.x2)
                || (upper.x1 == lower.x1 && upper.x2 == lower.x2);
            if (!shared)
                continue;
            int found = 0;
            for (size_t k = 0; k + 1 < nV; ++k) {
                const CVLine& a = *m_VLines[k];
                const CVLine& b = *m_VLines[k + 1];
                // Despite its name this asks only that the column touches the band between the two
                // rows; how much of it is covered is measured below. The same goes for reaches and
                // the rows.
                const auto spans = [&](const CVLine& v) { return v.y1 <= lower.y && v.y2 >= upper.y; };
                const auto reaches = [&](const CHLine& h) { return b.x >= h.x1 && a.x <= h.x2; };
                if (!spans(a) || !spans(b) || !reaches(upper) || !reaches(lower))
                    continue;
                const float W = b.x - a.x;
                const float Ht = lower.y - upper.y;
                // The part of h between a and b, with an end outside the pair cut off at the
                // column. For columns at 0 and 40, a row from 15 to 100 covers 40 - 15 = 25. A row
                // wholly to one side would count as full width, so reaches has to be tested first.
                const auto widthCovered = [&](const CHLine& h) {
                    return ((a.x < h.x2 && h.x2 < b.x) ? h.x2 : b.x)
                        - ((a.x < h.x1 && h.x1 < b.x) ? h.x1 : a.x);
                };
                const auto heightCovered = [&](const CVLine& v) {
                    return ((upper.y < v.y2 && v.y2 < lower.y) ? v.y2 : lower.y)
                        - ((upper.y < v.y1 && v.y1 < lower.y) ? v.y1 : upper.y);
                };
                // Two opposite sides, each at least half covered, are enough: both columns or both
                // rows. In a cell 40 wide, rows covering 25 and 20 pass even if the columns are
                // short.
                if ((heightCovered(a) >= Ht / 2 && heightCovered(b) >= Ht / 2)
                    || (widthCovered(upper) >= W / 2 && widthCovered(lower) >= W / 2)) {
                    TableRecognizerWriteCell(writer, a.x, upper.y, W, Ht);
                    ++found;
                }
            }
            cells += found;
            // The nearest lower row that gives a cell closes this upper row, so taller cells
            // overlapping those just written are not added.
            if (found > 0)
                break;
        }
    }
    writer->endElement("g");
    xml = writer->get_output();
    return cells > 0;
}

bool CTableRecognizer::IsIntersectWithOutline(float left, float top, float right, float bottom)
{
    // The box is treated as a line along its longer side, and is compared with the cell sides
    // running the same way.
    const bool vertical = bottom - top > right - left;
    const float cx = (left + right) / 2;
    const float cy = (top + bottom) / 2;
    const size_t nV = m_VLines.GetCount();
    const size_t nH = m_HLines.GetCount();
    // Goes through each pair of rows with each pair of columns, not just neighbours or the outer
    // frame, so inner cell edges count too. Pairs whose four corners do not meet are passed over.
    for (size_t i = 0; i < nH; ++i) {
        for (size_t J = i + 1; J < nH; ++J) {
            for (size_t k = 0; k < nV; ++k) {
                for (size_t m = k + 1; m < nV; ++m) {
                    const CVLine& a = *m_VLines[k];
                    const CVLine& b = *m_VLines[m];
                    const CHLine& p = *m_HLines[i];
                    const CHLine& q = *m_HLines[J];
                    if (!TableRecognizerMeet(a, p) || !TableRecognizerMeet(b, p) || !TableRecognizerMeet(a, q)
                        || !TableRecognizerMeet(b, q))
                        continue;
                    // Lines not yet sorted may come in either order.
                    const float L = std::min(a.x, b.x), R = std::max(a.x, b.x);
                    const float T = std::min(p.y, q.y), B = std::max(p.y, q.y);
                    if (vertical) {
                        // Either side of the box or its centre may lie on the edge, which allows
                        // for thickness. A box from x 99 to 103 fits an edge at 100, since 99 is
                        // within 1.1 of it. It must also share some height with the rectangle.
                        const bool onEdge = TableRecognizerNear(cx, L) || TableRecognizerNear(cx, R)
                            || TableRecognizerNear(left, L) || TableRecognizerNear(left, R)
                            || TableRecognizerNear(right, L) || TableRecognizerNear(right, R);
                        if (onEdge && ((cy >= T && cy <= B) || TableRecognizerOverlap(top, bottom, T, B)))
                            return true;
                    } else {
                        const bool onEdge = TableRecognizerNear(cy, T) || TableRecognizerNear(cy, B)
                            || TableRecognizerNear(top, T) || TableRecognizerNear(top, B)
                            || TableRecognizerNear(bottom, T) || TableRecognizerNear(bottom, B);
                        if (onEdge && ((cx >= L && cx <= R) || TableRecognizerOverlap(left, right, L, R)))
                            return true;
                    }
                }
            }
        }
    }
    return false;
}

bool CTableRecognizer::CanBeRecognizeAsOutline(CComPtr<IAnnotation4Base>& object)
{
    if (!CAnnotationManipulator::CanRecognizedAsTableOutLine(object))
        return false;
    // The position is compared with the stored lines without conversion, so both must be in the
    // same coordinates.
    float left = 0, top = 0, right = 0, bottom = 0;
    if (FAILED(object->get_RawPosition(&left, &top, &right, &bottom)))
        return false;
    return IsIntersectWithOutline(left, top, right, bottom);
}

CComPtr<IAnnotation4Base> CTableRecognizer::Recognize()
{
    if (m_HLines.GetCount() < 2 || m_VLines.GetCount() < 2)
        return CComPtr<IAnnotation4Base>();
    // Neither result is tested: if too few lines remain, CreateXML2 finds no cell and returns
    // false. The lists stay trimmed and adjusted afterwards, so later calls work on the changed
    // lines.
    RemoveOutBoundaryLines();
    AdjustPoints();
    CAtlStringA xml;
    if (!CreateXML2(xml))
        return CComPtr<IAnnotation4Base>();
    IAnnotation4Base* raw = nullptr;
    if (FAILED(CXMLAnnotationHelper::CreateAnnotationFromXMLText(
            xml.GetString(), m_pTempFileManager, &raw, false))
        || !raw)
        return CComPtr<IAnnotation4Base>();
    CComPtr<IAnnotation4Base> made;
    // Takes over the reference in raw, so the early return below releases the object when it does
    // not become a table.
    made.Attach(raw);
    // Only a table object is an answer; whether its cells form one block
    // is the table's to tell once it is registered.
    if (!CAnnotationManipulator::MakeTable(made))
        return CComPtr<IAnnotation4Base>();
    return made;
}
