// Dragging grid lines, joining lines that have come to lie end to end, and
// even spacing.

#include "CTableData.h"

#include "CHorizontalSeperator.h"
#include "CTableCell.h"
#include "CTableDataSaved.h"
#include "CVerticalSeperator.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// How far a line may be dragged from where it was grabbed, and the least
// width or height a cell beside it keeps.
constexpr float kTableDataSeperatorsReach = 300;
constexpr float kTableDataSeperatorsMinimumGap = 20;
// Parallel lines closer than this are one line for joining.
constexpr float kTableDataSeperatorsJoinDistance = 5;
constexpr float kTableDataSeperatorsTouch = 0.0001f;
// Cells sharing an edge overlap by nothing; a hundredth both ways is an
// overlap (as the undo of line moves counts it).
constexpr float kTableDataSeperatorsOverlap = 0.01f;
constexpr float kTableDataSeperatorsSameSpacing = 0.011f;

bool TableDataSeperatorsFinite(PointF p)
{
    return std::isfinite(p.X) && std::isfinite(p.Y);
}

// One pass of the join over a list; Replace redirects the references.
// Keeps tells whether the cells on q stay sized when they take r's place:
// with rows or columns thinner than the join distance, a line may lie
// beyond a parallel line that bounds its own cells.
template <typename T, typename Keeps, typename Replace, typename Remove>
void TableDataSeperatorsCombine(
    CAtlArray<boost::shared_ptr<T>>& list, Keeps keeps, Replace replace, Remove remove)
{
    for (size_t d = 0; d + 1 < list.GetCount(); ++d) {
        for (size_t l = d + 1; l < list.GetCount(); ++l) {
            const boost::shared_ptr<T> q = list[d];
            const boost::shared_ptr<T> r = list[l];
            if (!(std::fabs(r->m_Position - q->m_Position) < kTableDataSeperatorsJoinDistance))
                continue;
            if (!q->GetStartBound() || !q->GetEndBound() || !r->GetStartBound() || !r->GetEndBound())
                continue;
            if (!keeps(q, r))
                continue;
            if (std::fabs(r->GetStartBound()->m_Position - q->GetEndBound()->m_Position)
                < kTableDataSeperatorsTouch) {
                r->SetStartBound(q->GetStartBound());
                replace(q, r);
                remove(d);
            } else if (std::fabs(r->GetEndBound()->m_Position - q->GetStartBound()->m_Position)
                < kTableDataSeperatorsTouch) {
                r->SetEndBound(q->GetEndBound());
                replace(q, r);
                remove(d);
            }
        }
    }
}

template <typename T>
bool TableDataSeperatorsEvenlySpaced(const CAtlArray<boost::shared_ptr<T>>& list, float extent)
{
    if (list.IsEmpty())
        return false;
    if (list.GetCount() <= 2)
        return true;
    const float step = extent / float(list.GetCount() - 1);
    for (size_t i = 1; i < list.GetCount(); ++i) {
        if (!(std::fabs(list[i]->m_Position - list[i - 1]->m_Position - step)
                <= kTableDataSeperatorsSameSpacing))
            return false;
    }
    return true;
}

// Each line after the first distance past the one before it. Partial lines
// count as row and column lines too; spacing them may turn a cell inside
// out, and is then undone.
template <class Separator>
void TableDataSpaceLines(
    CTableData& table, CAtlArray<boost::shared_ptr<Separator>>& lines, float distance, bool adjust)
{
    if (!std::isfinite(distance) || lines.IsEmpty()
        || !std::isfinite(lines[0]->m_Position + distance * float(lines.GetCount() - 1)))
        return;
    const CTableDataSaved saved(table);
    for (size_t i = 1; i < lines.GetCount(); ++i)
        lines[i]->m_Position = lines[i - 1]->m_Position + distance;
    if (!saved.StillSound(table)) {
        saved.Restore(table);
        return;
    }
    if (adjust)
        table.AdjustCells();
}

} // namespace

HRESULT CTableData::GetSeperatorLimits(
    PointF point, PointF& first, PointF& second, PointF& minimum, PointF& maximum)
{
    if (!TableDataSeperatorsFinite(point))
        return E_INVALIDARG;
    const boost::shared_ptr<CSeperator> hit = HitTest(point);
    if (!hit)
        return E_INVALIDARG;
    hit->GetPoints(first, second);
    if (hit->IsVertical()) {
        const boost::shared_ptr<CVerticalSeperator> s = boost::static_pointer_cast<CVerticalSeperator>(hit);
        minimum = PointF(point.X - kTableDataSeperatorsReach, point.Y);
        maximum = PointF(point.X + kTableDataSeperatorsReach, point.Y);
        if (!s->GetStartBound() || !s->GetEndBound())
            return S_OK;
        const float from = s->GetStartBound()->m_Position;
        const float to = s->GetEndBound()->m_Position;
        for (size_t i = 0; i < m_VerticalSeperators.GetCount(); ++i) {
            const CVerticalSeperator& j = *m_VerticalSeperators[i];
            if (m_VerticalSeperators[i] == s || !j.GetStartBound() || !j.GetEndBound())
                continue;
            if (!(j.GetStartBound()->m_Position < to && j.GetEndBound()->m_Position > from))
                continue;
            if (j.m_Position > s->m_Position)
                maximum.X = std::min(maximum.X, j.m_Position - kTableDataSeperatorsMinimumGap);
            else
                minimum.X = std::max(minimum.X, j.m_Position + kTableDataSeperatorsMinimumGap);
        }
        return S_OK;
    }
    minimum = PointF(point.X, point.Y - kTableDataSeperatorsReach);
    maximum = PointF(point.X, point.Y + kTableDataSeperatorsReach);
    // The reference is the first line below the pointer less 5; when the
    // pointer is further below the lowest line, the line it hit.
    boost::shared_ptr<CHorizontalSeperator> r = boost::static_pointer_cast<CHorizontalSeperator>(hit);
    for (size_t i = 0; i < m_HorizontalSeperators.GetCount(); ++i) {
        if (m_HorizontalSeperators[i]->m_Position > point.Y - kTableDataSeperatorsJoinDistance) {
            r = m_HorizontalSeperators[i];
            break;
        }
    }
    if (!r->GetStartBound() || !r->GetEndBound())
        return S_OK;
    const float from = r->GetStartBound()->m_Position;
    const float to = r->GetEndBound()->m_Position;
    for (size_t i = 0; i < m_HorizontalSeperators.GetCount(); ++i) {
        const CHorizontalSeperator& j = *m_HorizontalSeperators[i];
        if (m_HorizontalSeperators[i] == r || !j.GetStartBound() || !j.GetEndBound())
            continue;
        if (!(j.GetStartBound()->m_Position < to && j.GetEndBound()->m_Position > from))
            continue;
        if (j.m_Position > r->m_Position)
            maximum.Y = std::min(maximum.Y, j.m_Position - kTableDataSeperatorsMinimumGap);
        else
            minimum.Y = std::max(minimum.Y, j.m_Position + kTableDataSeperatorsMinimumGap);
    }
    return S_OK;
}

void CTableData::MoveSeperator(PointF from, PointF to)
{
    if (!TableDataSeperatorsFinite(from) || !TableDataSeperatorsFinite(to))
        return;
    const boost::shared_ptr<CSeperator> hit = HitTest(from);
    if (!hit)
        return;
    // The caller clamps to the limits, but they only look at lines beside
    // the grabbed one: a move that would turn a cell inside out (a partial
    // line dragged past its neighbours, rows below a cut line) is undone.
    const CTableDataSaved saved(*this);
    if (hit->IsVertical()) {
        const boost::shared_ptr<CVerticalSeperator> line
            = boost::static_pointer_cast<CVerticalSeperator>(hit);
        line->m_Position = to.X;
        CombineRelatedSeperators();
        Sort();
        if (!saved.StillSound(*this)) {
            saved.Restore(*this);
            return;
        }
        RecalculateCellHeightsAfterSeperatorMove(line);
        // Rows fitted to their text move the cells below them: back in
        // order before the contents follow.
        Sort();
        MoveCellContents();
        return;
    }
    const boost::shared_ptr<CHorizontalSeperator> line
        = boost::static_pointer_cast<CHorizontalSeperator>(hit);
    const float dy = to.Y - line->m_Position;
    // Everything below moves by dy: none of it may leave the finite range.
    if (!std::isfinite(dy)
        || !std::isfinite(m_HorizontalSeperators[m_HorizontalSeperators.GetCount() - 1]->m_Position + dy)
        || !std::isfinite(m_HorizontalSeperators[0]->m_Position + dy))
        return;
    CombineRelatedSeperators();
    ShiftDown(line, dy);
    Sort();
    if (!saved.StillSound(*this)) {
        saved.Restore(*this);
        return;
    }
    MoveCellContents();
}

void CTableData::RecalculateCellHeightsAfterSeperatorMove(boost::shared_ptr<CVerticalSeperator> seperator)
{
    // Text beside the line is rewrapped to the new width; each row whose
    // text no longer fits its height is made as tall as its tallest text.
    std::vector<int> changed;
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        if (m_Cells[i]->m_LeftSeperator != seperator && m_Cells[i]->m_RightSeperator != seperator)
            continue;
        bool rowHeightChanged = false;
        RewrapCellContent(int(i), &rowHeightChanged);
        if (rowHeightChanged)
            changed.push_back(int(i));
    }
    for (const int a : changed) {
        const boost::shared_ptr<CTableCell> cell = m_Cells[size_t(a)];
        if (!cell->m_BottomSeperator)
            continue;
        float text = 0;
        GetMaxRowHeightByTextContent(unsigned(a), text);
        const float needed = cell->m_BottomSeperator->m_Thickness + text;
        const RectF r = GetCellRect(a);
        const float dy = needed - r.Height;
        if (!std::isfinite(dy) || dy == 0)
            continue;
        // A row spanning shorter rows must not shrink past them, nor its
        // bottom line past lines listed before it (beside a hole the cells
        // would stay apart, but the list would be out of order).
        const CTableDataSaved before(*this);
        ShiftDown(cell->m_BottomSeperator, dy);
        if (!before.StillSound(*this) || !CTableDataSaved::InOrder(*this))
            before.Restore(*this);
    }
}

void CTableData::CombineRelatedSeperators()
{
    // The cells on the dropped line, moved to the survivor, keep a width
    // and a height (if they had them) and overlap no other cell (if none
    // did): a line of the other piece, or a hole, may lie between the two.
    const auto keeps = [this](const void* q, float to) {
        struct Box {
            float left, top, right, bottom;
        };
        const auto boxOf = [q, to](const CTableCell& c) {
            return Box { c.m_LeftSeperator.get() == q ? to : c.m_LeftSeperator->m_Position,
                c.m_TopSeperator.get() == q ? to : c.m_TopSeperator->m_Position,
                c.m_RightSeperator.get() == q ? to : c.m_RightSeperator->m_Position,
                c.m_BottomSeperator.get() == q ? to : c.m_BottomSeperator->m_Position };
        };
        const auto on = [q](const CTableCell& c) {
            return c.m_LeftSeperator.get() == q || c.m_TopSeperator.get() == q
                || c.m_RightSeperator.get() == q || c.m_BottomSeperator.get() == q;
        };
        for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
            const CTableCell& cell = *m_Cells[i];
            if (!on(cell))
                continue;
            const Box was { cell.m_LeftSeperator->m_Position, cell.m_TopSeperator->m_Position,
                cell.m_RightSeperator->m_Position, cell.m_BottomSeperator->m_Position };
            const Box a = boxOf(cell);
            if (was.left < was.right && was.top < was.bottom && !(a.left < a.right && a.top < a.bottom))
                return false;
            for (size_t j = 0; j < m_Cells.GetCount(); ++j) {
                if (j == i)
                    continue;
                const CTableCell& other = *m_Cells[j];
                const Box b = boxOf(other);
                const Box before { other.m_LeftSeperator->m_Position, other.m_TopSeperator->m_Position,
                    other.m_RightSeperator->m_Position, other.m_BottomSeperator->m_Position };
                const auto overlap = [](const Box& x, const Box& y) {
                    return std::min(x.right, y.right) - std::max(x.left, y.left) > kTableDataSeperatorsOverlap
                        && std::min(x.bottom, y.bottom) - std::max(x.top, y.top)
                        > kTableDataSeperatorsOverlap;
                };
                if (overlap(a, b) && !overlap(was, before))
                    return false;
            }
        }
        return true;
    };
    const auto keepsRows
        = [&keeps](const boost::shared_ptr<CHorizontalSeperator>& q,
              const boost::shared_ptr<CHorizontalSeperator>& r) { return keeps(q.get(), r->m_Position); };
    const auto keepsColumns
        = [&keeps](const boost::shared_ptr<CVerticalSeperator>& q,
              const boost::shared_ptr<CVerticalSeperator>& r) { return keeps(q.get(), r->m_Position); };
    TableDataSeperatorsCombine(
        m_HorizontalSeperators, keepsRows,
        [this](const boost::shared_ptr<CHorizontalSeperator>& q,
            const boost::shared_ptr<CHorizontalSeperator>& r) { ReplaceHorizontalLine(q, r); },
        [this](size_t d) { m_HorizontalSeperators.RemoveAt(d); });
    TableDataSeperatorsCombine(
        m_VerticalSeperators, keepsColumns,
        [this](const boost::shared_ptr<CVerticalSeperator>& q,
            const boost::shared_ptr<CVerticalSeperator>& r) { ReplaceVerticalLine(q, r); },
        [this](size_t d) { m_VerticalSeperators.RemoveAt(d); });
}

void CTableData::ReplaceHorizontalLine(
    const boost::shared_ptr<CHorizontalSeperator>& from, const boost::shared_ptr<CHorizontalSeperator>& to)
{
    // Copies: the arguments may be list entries that change below.
    const boost::shared_ptr<CHorizontalSeperator> oldLine = from;
    const boost::shared_ptr<CHorizontalSeperator> newLine = to;
    for (size_t i = 0; i < m_VerticalSeperators.GetCount(); ++i) {
        CVerticalSeperator& line = *m_VerticalSeperators[i];
        if (line.GetStartBound() == oldLine)
            line.SetStartBound(newLine);
        if (line.GetEndBound() == oldLine)
            line.SetEndBound(newLine);
    }
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        CTableCell& cell = *m_Cells[i];
        if (cell.m_TopSeperator == oldLine)
            cell.m_TopSeperator = newLine;
        if (cell.m_BottomSeperator == oldLine)
            cell.m_BottomSeperator = newLine;
    }
}

void CTableData::ReplaceVerticalLine(
    const boost::shared_ptr<CVerticalSeperator>& from, const boost::shared_ptr<CVerticalSeperator>& to)
{
    const boost::shared_ptr<CVerticalSeperator> oldLine = from;
    const boost::shared_ptr<CVerticalSeperator> newLine = to;
    for (size_t i = 0; i < m_HorizontalSeperators.GetCount(); ++i) {
        CHorizontalSeperator& line = *m_HorizontalSeperators[i];
        if (line.GetStartBound() == oldLine)
            line.SetStartBound(newLine);
        if (line.GetEndBound() == oldLine)
            line.SetEndBound(newLine);
    }
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        CTableCell& cell = *m_Cells[i];
        if (cell.m_LeftSeperator == oldLine)
            cell.m_LeftSeperator = newLine;
        if (cell.m_RightSeperator == oldLine)
            cell.m_RightSeperator = newLine;
    }
}

void CTableData::RemoveSeperator(const boost::shared_ptr<CHorizontalSeperator>& seperator)
{
    const int index = FindSeperatorIndex(seperator);
    if (index < 0)
        return;
    m_HorizontalSeperators.RemoveAt(size_t(index));
    Sort();
}

void CTableData::RemoveSeperator(const boost::shared_ptr<CVerticalSeperator>& seperator)
{
    const int index = FindSeperatorIndex(seperator);
    if (index < 0)
        return;
    m_VerticalSeperators.RemoveAt(size_t(index));
    Sort();
}

void CTableData::SetHorizontalLineSameDistance(float distance, bool adjust)
{
    TableDataSpaceLines(*this, m_HorizontalSeperators, distance, adjust);
}

void CTableData::SetVerticalLineSameDistance(float distance, bool adjust)
{
    TableDataSpaceLines(*this, m_VerticalSeperators, distance, adjust);
}

void CTableData::MakeAllCellsSameHeight()
{
    if (m_HorizontalSeperators.GetCount() > 2)
        SetHorizontalLineSameDistance(
            GetBoundingRect().Height / float(m_HorizontalSeperators.GetCount() - 1), true);
}

void CTableData::MakeAllCellsSameWidth()
{
    if (m_VerticalSeperators.GetCount() > 2)
        SetVerticalLineSameDistance(
            GetBoundingRect().Width / float(m_VerticalSeperators.GetCount() - 1), true);
}

void CTableData::MakeAllCellsSameSize()
{
    if (m_HorizontalSeperators.IsEmpty() || m_VerticalSeperators.IsEmpty())
        return;
    const RectF bounds = GetBoundingRect();
    if (m_HorizontalSeperators.GetCount() > 2) {
        SetHorizontalLineSameDistance(bounds.Height / float(m_HorizontalSeperators.GetCount() - 1), false);
        if (m_VerticalSeperators.GetCount() < 3) {
            AdjustCells();
            return;
        }
    } else if (m_VerticalSeperators.GetCount() <= 2) {
        return;
    }
    SetVerticalLineSameDistance(bounds.Width / float(m_VerticalSeperators.GetCount() - 1), false);
    AdjustCells();
}

bool CTableData::IsAllCellsSameHeight() const
{
    return TableDataSeperatorsEvenlySpaced(m_HorizontalSeperators, GetBoundingRect().Height);
}

bool CTableData::IsAllCellsSameWidth() const
{
    return TableDataSeperatorsEvenlySpaced(m_VerticalSeperators, GetBoundingRect().Width);
}
