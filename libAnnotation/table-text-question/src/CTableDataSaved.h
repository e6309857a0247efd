#pragma once

#include "CHorizontalSeperator.h"
#include "CTableCell.h"
#include "CTableData.h"
#include "CVerticalSeperator.h"
#include "GXBrush.h"

#include <algorithm>
#include <boost/shared_ptr.hpp>
#include <cmath>
#include <unordered_set>
#include <vector>

// The grid as it was before an edit that moves lines: lists, positions,
// bounds, sides, selection and drawing caches, to put back when the edit
// would turn a cell inside out.
class CTableDataSaved {
public:
    explicit CTableDataSaved(const CTableData& table)
    {
        for (size_t i = 0; i < table.m_VerticalSeperators.GetCount(); ++i) {
            const boost::shared_ptr<CVerticalSeperator>& v = table.m_VerticalSeperators[i];
            m_Verticals.push_back(VerticalState { v, v->m_Position, v->GetStartBound(), v->GetEndBound() });
        }
        for (size_t i = 0; i < table.m_HorizontalSeperators.GetCount(); ++i) {
            const boost::shared_ptr<CHorizontalSeperator>& h = table.m_HorizontalSeperators[i];
            m_Horizontals.push_back(
                HorizontalState { h, h->m_Position, h->GetStartBound(), h->GetEndBound() });
        }
        for (size_t i = 0; i < table.m_Cells.GetCount(); ++i) {
            const boost::shared_ptr<CTableCell>& c = table.m_Cells[i];
            float x, y, w, h;
            c->QueryBoundingBox(x, y, w, h);
            m_Cells.push_back(CellState { c, c->m_LeftSeperator, c->m_TopSeperator, c->m_RightSeperator,
                c->m_BottomSeperator, w > 0 && h > 0, c->IsSelected() });
        }
        m_Disjoint = Disjoint(table);
        for (size_t i = 0; i < table.m_BrushConfigs.GetCount(); ++i)
            m_BrushConfigs.push_back(table.m_BrushConfigs[i]);
        for (size_t i = 0; i < table.m_Brushes.GetCount(); ++i)
            m_Brushes.push_back(table.m_Brushes[i]);
    }

    void Restore(CTableData& table) const
    {
        table.m_VerticalSeperators.RemoveAll();
        for (const VerticalState& v : m_Verticals) {
            v.line->m_Position = v.position;
            v.line->SetStartBound(v.start);
            v.line->SetEndBound(v.end);
            table.m_VerticalSeperators.Add(v.line);
        }
        table.m_HorizontalSeperators.RemoveAll();
        for (const HorizontalState& h : m_Horizontals) {
            h.line->m_Position = h.position;
            h.line->SetStartBound(h.start);
            h.line->SetEndBound(h.end);
            table.m_HorizontalSeperators.Add(h.line);
        }
        table.m_Cells.RemoveAll();
        for (const CellState& c : m_Cells) {
            c.cell->m_LeftSeperator = c.left;
            c.cell->m_TopSeperator = c.top;
            c.cell->m_RightSeperator = c.right;
            c.cell->m_BottomSeperator = c.bottom;
            c.cell->SetSelected(c.selected);
            table.m_Cells.Add(c.cell);
        }
        table.m_BrushConfigs.RemoveAll();
        for (const GXBrushConfigure& b : m_BrushConfigs)
            table.m_BrushConfigs.Add(b);
        table.m_Brushes.RemoveAll();
        for (const boost::shared_ptr<GXBrush>& b : m_Brushes)
            table.m_Brushes.Add(b);
    }

    // No cell that had a width and a height lost one (cells that came
    // without are not held against the edit).
    bool StillSound() const
    {
        for (const CellState& c : m_Cells) {
            if (!c.sized)
                continue;
            float x, y, w, h;
            c.cell->QueryBoundingBox(x, y, w, h);
            if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h))
                return false;
        }
        return true;
    }
    // StillSound, and no two cells overlap unless some already did: lines
    // moved by list order, or spaced evenly, may part collinear pieces.
    bool StillSound(const CTableData& table) const
    {
        return StillSound() && (!m_Disjoint || Disjoint(table));
    }

    // Both line lists ascending: edits that move lines by list order (and
    // every index lookup after them) rely on it.
    static bool InOrder(const CTableData& table)
    {
        for (size_t i = 1; i < table.m_HorizontalSeperators.GetCount(); ++i) {
            if (!(table.m_HorizontalSeperators[i - 1]->m_Position
                    <= table.m_HorizontalSeperators[i]->m_Position))
                return false;
        }
        for (size_t i = 1; i < table.m_VerticalSeperators.GetCount(); ++i) {
            if (!(table.m_VerticalSeperators[i - 1]->m_Position <= table.m_VerticalSeperators[i]->m_Position))
                return false;
        }
        return true;
    }

    // Every listed line ends at listed lines. Bounds are weak, but lines
    // dropped from the lists stay alive while this record holds them, so
    // a bound is looked up in the lists rather than tested for null.
    static bool LinesBounded(const CTableData& table)
    {
        std::unordered_set<const void*> horizontals, verticals;
        for (size_t i = 0; i < table.m_HorizontalSeperators.GetCount(); ++i)
            horizontals.insert(table.m_HorizontalSeperators[i].get());
        for (size_t i = 0; i < table.m_VerticalSeperators.GetCount(); ++i)
            verticals.insert(table.m_VerticalSeperators[i].get());
        for (size_t i = 0; i < table.m_VerticalSeperators.GetCount(); ++i) {
            const CVerticalSeperator& v = *table.m_VerticalSeperators[i];
            if (!horizontals.count(v.GetStartBound().get()) || !horizontals.count(v.GetEndBound().get()))
                return false;
        }
        for (size_t i = 0; i < table.m_HorizontalSeperators.GetCount(); ++i) {
            const CHorizontalSeperator& h = *table.m_HorizontalSeperators[i];
            if (!verticals.count(h.GetStartBound().get()) || !verticals.count(h.GetEndBound().get()))
                return false;
        }
        return true;
    }

    // No two cells overlap by more than a hundredth both ways, measured on
    // their lines.
    static bool Disjoint(const CTableData& table)
    {
        struct Box {
            float left, top, right, bottom;
        };
        std::vector<Box> boxes;
        boxes.reserve(table.m_Cells.GetCount());
        for (size_t i = 0; i < table.m_Cells.GetCount(); ++i) {
            const CTableCell& c = *table.m_Cells[i];
            if (!c.m_LeftSeperator || !c.m_TopSeperator || !c.m_RightSeperator || !c.m_BottomSeperator)
                return false;
            boxes.push_back(Box { c.m_LeftSeperator->m_Position, c.m_TopSeperator->m_Position,
                c.m_RightSeperator->m_Position, c.m_BottomSeperator->m_Position });
        }
        std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.left < b.left; });
        constexpr float overlap = 0.01f;
        for (size_t i = 0; i < boxes.size(); ++i) {
            for (size_t j = i + 1; j < boxes.size() && boxes[j].left < boxes[i].right - overlap; ++j) {
                const float w = std::min(boxes[i].right, boxes[j].right) - boxes[j].left;
                const float h
                    = std::min(boxes[i].bottom, boxes[j].bottom) - std::max(boxes[i].top, boxes[j].top);
                if (w > overlap && h > overlap)
                    return false;
            }
        }
        return true;
    }

private:
    struct VerticalState {
        boost::shared_ptr<CVerticalSeperator> line;
        float position;
        boost::shared_ptr<CHorizontalSeperator> start, end;
    };
    struct HorizontalState {
        boost::shared_ptr<CHorizontalSeperator> line;
        float position;
        boost::shared_ptr<CVerticalSeperator> start, end;
    };
    struct CellState {
        boost::shared_ptr<CTableCell> cell;
        boost::shared_ptr<CVerticalSeperator> left;
        boost::shared_ptr<CHorizontalSeperator> top;
        boost::shared_ptr<CVerticalSeperator> right;
        boost::shared_ptr<CHorizontalSeperator> bottom;
        bool sized;
        bool selected;
    };
    std::vector<VerticalState> m_Verticals;
    std::vector<HorizontalState> m_Horizontals;
    std::vector<CellState> m_Cells;
    bool m_Disjoint = true;
    std::vector<GXBrushConfigure> m_BrushConfigs;
    std::vector<boost::shared_ptr<GXBrush>> m_Brushes;
};
