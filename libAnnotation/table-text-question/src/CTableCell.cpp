/*
 * Places an annotation inside a table cell whose edges are either four separator lines, possibly
 * shared with other cells, or a plain stored rectangle. While all four lines are set,
 * QueryBoundingBox reads their current positions, and the neighbour test and content fitting build
 * on that. The Attach methods compare against the stored rectangle instead, which
 * SetBoundingBoxBySeperator refreshes from the lines. Content is scaled to fit and centred, and
 * cell properties are pushed to it separately. Cloning shares the lines but rebuilds the content
 * through XML.
 */
#include "CTableCell.h"

#include "CAnnotationInkbased.h"
#include "CAnnotationManipulator.h"
#include "CFontInfoProp.h"
#include "CHorizontalSeperator.h"
#include "CLongProp.h"
#include "CStringProp.h"
#include "CVerticalSeperator.h"
#include "CXMLAnnotationHelper.h"
#include "GXImage.h"

#include <algorithm>
#include <cmath>

namespace {

// Positions are saved with two decimals, so a line one step away (10.01 against 10.00) still
// attaches, while one at 10.02 does not.
constexpr float kTableCellAttachTolerance = 0.011f;

// v lies on the span a..b: at one of its ends or between them.
bool TableCellWithinSpan(float v, float a, float b)
{
    return std::fabs(v - a) < kTableCellAttachTolerance || std::fabs(v - b) < kTableCellAttachTolerance
        || (a <= v && v <= b);
}

bool TableCellRangesMeet(float a, float aLength, float b, float bLength)
{
    // The ends are inclusive: 0..10 and 10..20 meet, so cells touching only at a corner of a
    // shared line pass.
    return a <= b + bLength && b <= a + aLength;
}

} // namespace

float GetMinF(float a, float b)
{
    if (b >= a)
        return a;
    if (a > b)
        return b;
    // Reached only when a or b is NaN, as both comparisons are then false; 1 leaves a size
    // unscaled.
    return 1.0f;
}

CTableCell::CTableCell(ITempFileManager* workingSet, boost::shared_ptr<CVerticalSeperator> left,
    boost::shared_ptr<CHorizontalSeperator> top, boost::shared_ptr<CVerticalSeperator> right,
    boost::shared_ptr<CHorizontalSeperator> bottom)
    : m_TopSeperator(std::move(top))
    , m_BottomSeperator(std::move(bottom))
    , m_LeftSeperator(std::move(left))
    , m_RightSeperator(std::move(right))
    , m_TempFileManager(workingSet)
{
    SetBoundingBoxBySeperator();
}

// The corners may come in any order: (30, 5) and (10, 25) give x 10, y 5, width 20, height 20.
CTableCell::CTableCell(ITempFileManager* workingSet, float x1, float y1, float x2, float y2)
    : m_X(std::min(x1, x2))
    , m_Y(std::min(y1, y2))
    , m_Width(std::fabs(x2 - x1))
    , m_Height(std::fabs(y2 - y1))
    , m_TempFileManager(workingSet)
{
}

CTableCell::~CTableCell() = default;

bool CTableCell::HasAllSeperators() const
{
    return m_LeftSeperator && m_RightSeperator && m_TopSeperator && m_BottomSeperator;
}

void CTableCell::QueryBoundingBox(float& x, float& y, float& width, float& height) const
{
    // A moved line shows up here at once, before the stored rectangle is refreshed.
    if (HasAllSeperators()) {
        x = m_LeftSeperator->m_Position;
        y = m_TopSeperator->m_Position;
        width = m_RightSeperator->m_Position - x;
        height = m_BottomSeperator->m_Position - y;
        return;
    }
    x = m_X;
    y = m_Y;
    width = m_Width;
    height = m_Height;
}

void CTableCell::SetBoundingBoxBySeperator()
{
    // With any line missing, the previous rectangle stays in force.
    if (!HasAllSeperators())
        return;
    const float left = m_LeftSeperator->m_Position;
    const float right = m_RightSeperator->m_Position;
    const float top = m_TopSeperator->m_Position;
    const float bottom = m_BottomSeperator->m_Position;
    // Lines that have crossed still give a non-negative size: left at 50 and right at 20 yield x
    // 20, width 30.
    m_X = std::min(left, right);
    m_Y = std::min(top, bottom);
    m_Width = std::fabs(right - left);
    m_Height = std::fabs(bottom - top);
}

PointF CTableCell::GetBoundingBoxCenter() const
{
    float x, y, width, height;
    QueryBoundingBox(x, y, width, height);
    return PointF(x + width * 0.5f, y + height * 0.5f);
}

// Takes the line only if it lies on the cell's stored left edge and spans the edge's full height.
// For a cell from y 10 to 30, a line from 0 to 40 fits, but one ending at 20 does not. On false
// the previous separator is kept. If lines have moved, refresh the stored rectangle first.
bool CTableCell::AttachLeftSeparator(const boost::shared_ptr<CVerticalSeperator>& line)
{
    if (!line || std::fabs(m_X - line->m_Position) >= kTableCellAttachTolerance)
        return false;
    PointF first, second;
    line->GetPoints(first, second);
    if (!TableCellWithinSpan(m_Y, first.Y, second.Y)
        || !TableCellWithinSpan(m_Y + m_Height, first.Y, second.Y))
        return false;
    m_LeftSeperator = line;
    return true;
}

bool CTableCell::AttachRightSeparator(const boost::shared_ptr<CVerticalSeperator>& line)
{
    if (!line || std::fabs(m_X + m_Width - line->m_Position) >= kTableCellAttachTolerance)
        return false;
    PointF first, second;
    line->GetPoints(first, second);
    if (!TableCellWithinSpan(m_Y, first.Y, second.Y)
        || !TableCellWithinSpan(m_Y + m_Height, first.Y, second.Y))
        return false;
    m_RightSeperator = line;
    return true;
}

bool CTableCell::AttachTopSeparator(const boost::shared_ptr<CHorizontalSeperator>& line)
{
    // For horizontal lines the axes swap: the position is matched in y and the span must cover the
    // cell's width.
    if (!line || std::fabs(m_Y - line->m_Position) >= kTableCellAttachTolerance)
        return false;
    PointF first, second;
    line->GetPoints(first, second);
    if (!TableCellWithinSpan(m_X, first.X, second.X)
        || !TableCellWithinSpan(m_X + m_Width, first.X, second.X))
        return false;
    m_TopSeperator = line;
    return true;
}

bool CTableCell::AttachBottomSeparator(const boost::shared_ptr<CHorizontalSeperator>& line)
{
    if (!line || std::fabs(m_Y + m_Height - line->m_Position) >= kTableCellAttachTolerance)
        return false;
    PointF first, second;
    line->GetPoints(first, second);
    if (!TableCellWithinSpan(m_X, first.X, second.X)
        || !TableCellWithinSpan(m_X + m_Width, first.X, second.X))
        return false;
    m_BottomSeperator = line;
    return true;
}

bool CTableCell::IsMyNeighbor(const boost::shared_ptr<CTableCell>& other) const
{
    if (!other)
        return false;
    float x, y, w, h, ox, oy, ow, oh;
    QueryBoundingBox(x, y, w, h);
    other->QueryBoundingBox(ox, oy, ow, oh);
    // Neighbours must hold the same separator object; two lines at equal positions do not count.
    // One long line can border many cells, so the ranges along it must meet as well.
    if ((m_TopSeperator && m_TopSeperator == other->m_BottomSeperator)
        || (m_BottomSeperator && m_BottomSeperator == other->m_TopSeperator))
        return TableCellRangesMeet(x, w, ox, ow);
    if ((m_LeftSeperator && other->m_RightSeperator == m_LeftSeperator)
        || (m_RightSeperator && other->m_LeftSeperator == m_RightSeperator))
        return TableCellRangesMeet(y, h, oy, oh);
    return false;
}

void CTableCell::ExpandRectangle(RectF a, RectF b, RectF& out)
{
    if (a.GetBottom() > b.Y && b.GetBottom() > a.Y) {
        if (b.X >= a.GetRight()) {
            out.Width = std::min(out.GetRight(), b.X) - out.X;
        } else if (a.X >= b.GetRight()) {
            // The right edge has to be saved before X changes, since it is derived from X and
            // Width.
            const float right = out.GetRight();
            out.X = std::max(out.X, b.GetRight());
            out.Width = right - out.X;
        }
    }
    if (a.GetRight() > b.X && b.GetRight() > a.X) {
        if (b.Y >= a.GetBottom()) {
            out.Height = std::min(out.GetBottom(), b.Y) - out.Y;
        } else if (a.Y >= b.GetBottom()) {
            const float bottom = out.GetBottom();
            out.Y = std::max(out.Y, b.GetBottom());
            out.Height = bottom - out.Y;
        }
    }
}

bool CTableCell::IsTextContent() const
{
    return m_Content && CAnnotationManipulator::IsTextAnnotation(m_Content.p);
}

bool CTableCell::IsTextInShapeContent() const
{
    return m_Content && CAnnotationManipulator::IsTextInShapeAnnotation(m_Content.p);
}

int CTableCell::GetCellContentType() const
{
    return m_Content ? int(m_Content->GetAnnotationType()) : -1;
}

RectF CTableCell::ContentBoxInCell() const
{
    if (!m_Content)
        return RectF();
    float cx, cy, cw, ch;
    QueryBoundingBox(cx, cy, cw, ch);

    float w = 0;
    float h = 0;
    bool sized = false;
    // A raster image is measured from its file, so its proportions do not depend on the frame it
    // currently has; without a path the current position is used.
    if (CAnnotationManipulator::IsRasterImageAnnotation(m_Content.p)) {
        CStringProp path(PROPERTYID(38));
        if (SUCCEEDED(m_Content->GetProperty(&path)) && !path.m_Value.IsEmpty()) {
            GXImage image(path.m_Value, false);
            w = float(image.GetWidth());
            h = float(image.GetHeight());
            sized = true;
        }
    }
    if (!sized) {
        float left = 0, top = 0, right = 0, bottom = 0;
        m_Content->get_RawPosition(&left, &top, &right, &bottom);
        w = right - left;
        h = bottom - top;
    }

    // Stays 0 unless the content is ink based, which selects the plain scaling below.
    float pen = 0;
    AdjustWidthIfInkBased(pen);
    float sx, sy;
    if (pen == 0) {
        // A zero extent cannot be divided by, so that axis asks for scale 1. Content of 200 x 100
        // in a 100 x 100 cell gives sx 0.5 and sy 1, hence 100 x 50.
        sx = w == 0 ? 1.0f : cw / w;
        sy = h == 0 ? 1.0f : ch / h;
    } else if (pen > cw * 0.5f) {
        // When the pen is wider than half the cell, the pen width alone sets the scale.
        sx = cw / pen;
        sy = ch / pen;
    } else {
        // Using at least the pen width limits enlargement of thin strokes: w 1 with pen 4 in a
        // cell 100 wide scales by 25, not 100.
        sx = w == 0 ? 1.0f : cw / std::max(w, pen);
        sy = h == 0 ? 1.0f : ch / std::max(h, pen);
    }
    const float s = GetMinF(sx, sy);
    float width = w * s;
    float height = h * s;
    // The side that fills the cell takes the cell's extent as it is, not
    // w * (cw / w): the same cell then gives the same box whatever size
    // the content had before, after an edit as after a reopen.
    if (pen == 0 && w > 0 && h > 0) {
        // GetMinF returns one of its arguments unchanged, so the exact comparison reliably finds
        // the limiting side.
        if (s == sx)
            width = cw;
        else
            height = ch;
    }
    return RectF(cx + cw * 0.5f - width * 0.5f, cy + ch * 0.5f - height * 0.5f, width, height);
}

void CTableCell::AdjustContentPosition()
{
    if (m_Content)
        m_Content->put_RawPosition(ContentBoxInCell());
}

void CTableCell::AdjustWidthIfInkBased(float& width) const
{
    // Other content, or none, leaves width untouched, so the caller must initialise it.
    if (const CAnnotationInkbased* ink = dynamic_cast<const CAnnotationInkbased*>(m_Content.p))
        width = ink->GetAdjustedPenWidth();
}

void CTableCell::SetContentProperty(bool withFont)
{
    if (!m_Content)
        return;
    if (withFont && CAnnotationManipulator::IsTextAnnotation(m_Content.p))
        m_Content->PutProperty(CFontInfoProp(m_CellProperty.GetFont()));
    m_Content->PutProperty(CLongProp(PROPERTYID(4), m_CellProperty.GetTransparency()));
}

bool CTableCell::QueryCellLink(CAtlString& link, CAtlString& sound, ANNOTATION_ID& id) const
{
    // Only a shown, selected cell with content answers; on false the output arguments are not
    // modified.
    if (!m_Content || !m_Selected || !m_Show)
        return false;
    CStringProp shortcut(PROPERTYID(9));
    CStringProp soundPath(PROPERTYID(14));
    const bool hasLink = SUCCEEDED(m_Content->GetProperty(&shortcut)) && !shortcut.m_Value.IsEmpty();
    const bool hasSound = SUCCEEDED(m_Content->GetProperty(&soundPath)) && !soundPath.m_Value.IsEmpty();
    if (!hasLink && !hasSound)
        return false;
    link = hasLink ? shortcut.m_Value : CAtlString();
    sound = hasSound ? soundPath.m_Value : CAtlString();
    // id is written only when there is a sound, so a caller must not read it for a cell with just
    // a link. It becomes -1 if the property cannot be read.
    if (hasSound) {
        CLongProp identifier(PROPERTYID(7), -1);
        if (FAILED(m_Content->GetProperty(&identifier)))
            identifier.m_Value = -1;
        id = ANNOTATION_ID(identifier.m_Value);
    }
    return true;
}

HRESULT CTableCell::GetProperty(CBasicCellProperty* out) const
{
    if (out)
        *out = m_CellProperty;
    return S_OK;
}

HRESULT CTableCell::PutProperty(const CBasicCellProperty* property, bool withFont)
{
    // A null property changes nothing stored, but the current settings are still applied to the
    // content again.
    if (property)
        m_CellProperty.Set(*property);
    SetContentProperty(withFont);
    return S_OK;
}

boost::shared_ptr<CTableCell> CTableCell::Clone(bool keepIdentifier) const
{
    // The copy points at the same separator objects, so moving a line affects both cells.
    boost::shared_ptr<CTableCell> copy(new CTableCell(
        m_TempFileManager, m_LeftSeperator, m_TopSeperator, m_RightSeperator, m_BottomSeperator));
    if (m_Content) {
        CAtlStringA xml;
        CComPtr<IAnnotation4Base> content;
        // The content is duplicated by writing it to XML and reading it back. If either step
        // fails, the copy is still returned, without content.
        if (SUCCEEDED(CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(m_Content.p, xml, XSAVE_DEFAULT))
            && SUCCEEDED(CXMLAnnotationHelper::CreateAnnotationFromXMLText(
                xml.GetString(), m_TempFileManager, &content, false))
            && content) {
            // The identifier is set explicitly from the source content, with -1 standing in when
            // it cannot be read.
            if (keepIdentifier) {
                CLongProp identifier(PROPERTYID(7), -1);
                if (FAILED(m_Content->GetProperty(&identifier)))
                    identifier.m_Value = -1;
                content->PutProperty(identifier);
            }
            copy->m_Content = content;
        }
    }
    copy->m_OutLineProperty = m_OutLineProperty;
    copy->m_CellProperty = m_CellProperty;
    return copy;
}
