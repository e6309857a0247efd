// Drawing of the table model: cells first, grid lines last.

#include "CTableData.h"

#include "CHorizontalSeperator.h"
#include "CTableCell.h"
#include "CVerticalSeperator.h"
#include "GXBrush.h"
#include "GXCustomLineCap.h"
#include "GXGraphicsContext.h"
#include "GXLinearGradientBrush.h"
#include "GXPen.h"
#include "GXSolidBrush.h"
#include "IAnnotation4Base.h"

#include <cmath>

namespace {

// These colours are ARGB with alpha in the top byte, so the first four grey and blue values differ
// in how much of the cell below they let through.
constexpr uint32_t kTableDataDrawShade = 0xFFA4A4A4u;
constexpr uint32_t kTableDataDrawShadeMarkDark = 0xFF3C3C3Cu;
constexpr uint32_t kTableDataDrawShadeMarkLight = 0xFFE6E6E6u;
// Its alpha is 0x1E, 30 of 255, so the blue laid over a selected cell leaves the content readable.
constexpr uint32_t kTableDataDrawSelectionTint = 0x1E0000FFu;
constexpr uint32_t kTableDataDrawDropFrame = 0xFF0000FFu;
constexpr float kTableDataDrawShadeMarkSize = 10.0f;

// The comparison is exact, with no tolerance: the smallest change of position or size counts as a
// move and makes DrawCell rebuild the gradient.
bool TableDataDrawSameRect(const RectF& a, const RectF& b)
{
    return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height;
}

} // namespace

// The context goes down twice, by reference for the drawing done here and as the shared pointer
// that the cell content's own drawing calls take. Lines follow the cells so that no fill covers
// them.
void CTableData::Draw(const boost::shared_ptr<GXGraphicsContext>& context, bool flag, float scale)
{
    if (!context)
        return;
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        if (m_Cells[i])
            DrawCell(*context, context, int(i), flag, scale);
    }
    DrawGridLines(*context, flag);
}

void CTableData::DrawCell(GXGraphicsContext& context, const boost::shared_ptr<GXGraphicsContext>& shared,
    int index, bool flag, float scale)
{
    CTableCell& cell = *m_Cells[size_t(index)];
    const RectF rect = GetCellRect(index);
    const size_t i = size_t(index);

    if (cell.GetShow()) {
        // This may append or replace the records read below. It adds nothing when the lists are
        // too short for this index, hence the two count tests that follow.
        UpdateCachedBrush(index);
        if (i < m_BrushConfigs.GetCount() && i < m_Brushes.GetCount()) {
            GXBrushConfigure& c = m_BrushConfigs[i];
            // Gradients span their cell: rebuilt only when the cell moved or
            // was resized.
            if (c.m_BrushType == GXBrushConfigure::LinearGradient
                && !TableDataDrawSameRect(c.m_LinearGradientBrush.m_Bounds, rect)) {
                // c refers to the cached record, so the box set here is still there for the
                // comparison at the next draw unless UpdateCachedBrush has replaced the record.
                c.SetBoundingBox(rect);
                m_Brushes[i].reset(c.GetBrush(c.m_Transparency, false, nullptr));
            }
            if (c.m_BrushType == GXBrushConfigure::Texture || c.m_BrushType == GXBrushConfigure::Hatch) {
                // Patterns lie on white at the cell's opacity.
                const GXSolidBrush white(Color(uint32_t(c.m_Transparency) * 0x1000000u + 0xFFFFFFu));
                context.FillRectangle(&white, rect);
                if (c.m_BrushType == GXBrushConfigure::Texture)
                    c.SetBoundingBox(RectF(0, 0, rect.Width, rect.Height));
            }
            if (m_Brushes[i])
                context.FillRectangle(m_Brushes[i].get(), rect);
        }
        if (IAnnotation4Base* content = cell.GetContent()) {
            // The clip is intersected with the one already set, and the restore takes it off
            // again. Without that pair the next cell would be clipped to this one as well.
            context.SaveContext();
            context.SetClip(rect, GXCombineModeIntersect);
            // Content is drawn at a fixed 1.0. The scale argument of this method only sizes the
            // mark of a cell that is not shown.
            content->DrawAnnotation(shared, static_cast<tagRECT*>(nullptr), flag, 1.0f);
            content->DrawLink(shared, 1.0f);
            content->DrawSound(shared, 1.0f);
            context.RestoreContext();
        }
    } else {
        // A cell that is not shown gets this opaque shade instead of its fill and content.
        const GXSolidBrush shade { Color(kTableDataDrawShade) };
        context.FillRectangle(&shade, rect);
        const float size = kTableDataDrawShadeMarkSize * scale;
        // A scale that gives no real size draws no mark.
        if (std::isfinite(size) && size > 0) {
            // The mark is centred in the cell: with X 100, width 60 and size 10 it starts at 100 +
            // 30 - 5 = 125 and ends at 135.
            const RectF mark(rect.X + rect.Width * 0.5f - size * 0.5f,
                rect.Y + rect.Height * 0.5f - size * 0.5f, size, size);
            const GXLinearGradientBrush gradient(mark, Color(kTableDataDrawShadeMarkDark),
                Color(kTableDataDrawShadeMarkLight), eGXLinearGradientMode(2));
            context.FillEllipse(&gradient, mark);
        }
    }

    // Tint and drop frame come after both branches, so they lie on top of the content and also
    // appear on cells that are not shown.
    if (cell.IsSelected()) {
        const GXSolidBrush tint { Color(kTableDataDrawSelectionTint) };
        context.FillRectangle(&tint, rect);
    }
    if (index == m_DropFeedbackCell) {
        // The frame runs 2 units inside each edge, so both dimensions lose 4: a 100 by 40 cell
        // gets a 96 by 36 frame.
        GXPen frame(Color(kTableDataDrawDropFrame), 3.0f, false);
        context.DrawRectangle(&frame, rect.X + 2, rect.Y + 2, rect.Width - 4, rect.Height - 4);
    }
}

void CTableData::DrawGridLines(GXGraphicsContext& context, bool flag)
{
    const CBasicLineProperty outline = m_TableProperty.GetOutLineProperty();
    // The line colour keeps red in its low byte, while Color takes alpha, red, green, blue:
    // 0x00336699 becomes red 0x99, green 0x66, blue 0x33.
    const unsigned int colorref = outline.GetColor();
    const Color colour(m_TableProperty.GetTransparency(), uint8_t(colorref & 0xFF),
        uint8_t((colorref >> 8) & 0xFF), uint8_t((colorref >> 16) & 0xFF));
    GXPen pen(colour, float(outline.GetLineThickness()), false);
    // The pen is given raw pointers, so these two locals keep the caps alive until the last line
    // is drawn.
    const boost::shared_ptr<GXCustomLineCap> startCap = outline.GetCustomeStartCap();
    const boost::shared_ptr<GXCustomLineCap> endCap = outline.GetCustomeEndCap();
    // Custom caps are used as a pair or not at all; one missing cap, or the flag, gives flat ends
    // on both sides.
    if (startCap && endCap && !flag) {
        pen.SetCustomStartCap(startCap.get());
        pen.SetCustomEndCap(endCap.get());
    } else {
        pen.SetStartCap(GXLineCapFlat);
        pen.SetEndCap(GXLineCapFlat);
    }
    pen.SetDashStyle(outline.GetDashStyle());

    for (size_t i = 0; i < m_HorizontalSeperators.GetCount(); ++i) {
        const CHorizontalSeperator* line = m_HorizontalSeperators[i].get();
        if (!line)
            continue;
        const boost::shared_ptr<CVerticalSeperator> start = line->GetStartBound();
        const boost::shared_ptr<CVerticalSeperator> end = line->GetEndBound();
        // A horizontal line takes its y from itself and its x range from the vertical lines that
        // bound it. A bound that is gone counts as coordinate 0.
        context.DrawLine(&pen, start ? start->m_Position : 0.0f, line->m_Position,
            end ? end->m_Position : 0.0f, line->m_Position);
    }
    for (size_t i = 0; i < m_VerticalSeperators.GetCount(); ++i) {
        const CVerticalSeperator* line = m_VerticalSeperators[i].get();
        if (!line)
            continue;
        const boost::shared_ptr<CHorizontalSeperator> start = line->GetStartBound();
        const boost::shared_ptr<CHorizontalSeperator> end = line->GetEndBound();
        context.DrawLine(&pen, line->m_Position, start ? start->m_Position : 0.0f, line->m_Position,
            end ? end->m_Position : 0.0f);
    }
}
