// Table grid lines and cells: point tests, attaching, neighbours, fitting
// the content, passing the look on, links and copies.

#include "CTableCell.h"

#include "CFontInfoProp.h"
#include "CHorizontalSeperator.h"
#include "CLongProp.h"
#include "CStringProp.h"
#include "CTextHelper.h"
#include "CVerticalSeperator.h"
#include "CoAnnotationPen.h"
#include "CoAnnotationText.h"
#include "IORVANXMLWriter.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"

#include <QImage>
#include <QTemporaryDir>
#include <boost/weak_ptr.hpp>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <tinyxml.h>
#include <vector>

namespace {

// A grid line pair: a vertical line at x from y0 to y1 and its two bounds.
struct CTableCellTestVertical {
    // The line is built before its bounds have positions. That works because it refers to the
    // bound objects and reads their positions when asked, so moving a bound later also moves the
    // end of the line.
    CTableCellTestVertical(float x, float y0, float y1, float thickness = 3)
        : top(new CHorizontalSeperator)
        , bottom(new CHorizontalSeperator)
        , line(new CVerticalSeperator(x, top, bottom))
    {
        top->m_Position = y0;
        bottom->m_Position = y1;
        line->m_Thickness = thickness;
    }
    // Members are initialised in the order of declaration, and line is built from top and bottom,
    // so these two must stay declared before it.
    boost::shared_ptr<CHorizontalSeperator> top;
    boost::shared_ptr<CHorizontalSeperator> bottom;
    boost::shared_ptr<CVerticalSeperator> line;
};

struct CTableCellTestPointCase {
    float thickness;
    float x;
    float y;
    bool on;
};

// The cases pin a half-open band around the line. At thickness 4 it runs from 7.5 before to just
// under 7.5 past, so 92.5 hits and 107.5 misses; the ends in y reach out equally, from -7.5 to
// just under 57.5. At thickness 20 half the thickness takes over: 90 hits, 110 misses. At 20.9 the
// point 110 still misses, although 20.9 / 2 = 10.45 would reach it, so the fraction of the
// thickness does not count.
TEST(CTableCellSeperatorTest, PointOnLineTolerance)
{
    const CTableCellTestPointCase cases[] = {
        { 4, 105, 25, true },
        { 4, 92.5f, 25, true },
        { 4, 107.5f, 25, false },
        { 4, 110, 25, false },
        { 4, 100, -7.5f, true },
        { 4, 100, 57.5f, false },
        { 20, 109, 25, true },
        { 20, 110, 25, false },
        { 20, 90, 25, true },
        { 20.9f, 110, 25, false },
    };
    for (const CTableCellTestPointCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.thickness << " (" << c.x << ", " << c.y << ")");
        CTableCellTestVertical v(100, 0, 50, c.thickness);
        EXPECT_EQ(c.on, v.line->PointOnLine(PointF(c.x, c.y)));
        // The same line turned on its side.
        boost::shared_ptr<CVerticalSeperator> left(new CVerticalSeperator);
        boost::shared_ptr<CVerticalSeperator> right(new CVerticalSeperator);
        // The other bound keeps its default position, which has to be 0 for the turned line to
        // cover the same 0 to 50.
        right->m_Position = 50;
        CHorizontalSeperator h(100, left, right);
        h.m_Thickness = c.thickness;
        // The point's coordinates are swapped along with the line, so the same expectation holds
        // for both directions.
        EXPECT_EQ(c.on, h.PointOnLine(PointF(c.y, c.x)));
    }
}

TEST(CTableCellSeperatorTest, PointsKindCloneAndSavedForm)
{
    CTableCellTestVertical v(100, 10, 50);
    PointF first, second;
    v.line->GetPoints(first, second);
    EXPECT_EQ(PointF(100, 10), first);
    EXPECT_EQ(PointF(100, 50), second);
    EXPECT_TRUE(v.line->IsVertical());

    // Both values differ from those expected of the copy below, so the test shows that Clone
    // resets thickness to 3 and extent to 0 while it keeps the position and shares the bound
    // objects.
    v.line->m_Thickness = 40;
    v.line->m_ExtentFrom = 3;
    const boost::shared_ptr<CVerticalSeperator> copy = v.line->Clone();
    EXPECT_NE(v.line, copy);
    EXPECT_EQ(v.top, copy->GetStartBound());
    EXPECT_EQ(v.bottom, copy->GetEndBound());
    EXPECT_EQ(3.0f, copy->m_Thickness);
    EXPECT_EQ(0.0f, copy->m_ExtentFrom);
    EXPECT_EQ(100.0f, copy->m_Position);

    // This line was never given bounds, so cloning has to work without them too.
    const boost::shared_ptr<CHorizontalSeperator> h = v.top->Clone();
    EXPECT_FALSE(h->IsVertical());

    CComPtr<IORVANXMLWriter> writer;
    ASSERT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer));
    v.line->SaveToXML(writer);
    // Coordinates are written with two decimals. The thickness of 40 and the extent of 3 set above
    // do not show up in the saved line.
    EXPECT_EQ("<line x1=\"100.00\" y1=\"10.00\" x2=\"100.00\" y2=\"50.00\" stroke-linecap=\"round\"/>",
        std::string(writer->get_output().GetString()));
}

// A grid of rows x columns cells 10 wide and 10 high, lines shared.
struct CTableCellTestGrid {
    // Vertical and horizontal lines bound each other, so neither kind can be built complete first.
    // The verticals are made bare, the horizontals get the outer verticals as bounds, and then the
    // verticals receive their positions and the outer horizontals.
    CTableCellTestGrid(int rows, int columns)
    {
        for (int c = 0; c <= columns; ++c)
            verticals.emplace_back(new CVerticalSeperator);
        for (int r = 0; r <= rows; ++r) {
            horizontals.emplace_back(
                new CHorizontalSeperator(float(r * 10), verticals.front(), verticals.back()));
        }
        for (int c = 0; c <= columns; ++c) {
            verticals[c]->m_Position = float(c * 10);
            verticals[c]->SetStartBound(horizontals.front());
            verticals[c]->SetEndBound(horizontals.back());
        }
        // Cells are stored row by row, so the cell at row r and column c has the index r * columns
        // + c.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                cells.emplace_back(new CTableCell(
                    nullptr, verticals[c], horizontals[r], verticals[c + 1], horizontals[r + 1]));
    }
    std::vector<boost::shared_ptr<CVerticalSeperator>> verticals;
    std::vector<boost::shared_ptr<CHorizontalSeperator>> horizontals;
    std::vector<boost::shared_ptr<CTableCell>> cells;
};

// The outer lines refer to each other as bounds, and cells refer to lines. Weak pointers outlive
// the grid and show that no cycle of owning pointers keeps a line or cell alive.
TEST(CTableCellGeometryTest, GridReleasedFreesEveryObject)
{
    std::vector<boost::weak_ptr<CSeperator>> lines;
    std::vector<boost::weak_ptr<CTableCell>> cells;
    {
        // The inner block ends the grid's life before the weak pointers are checked.
        CTableCellTestGrid grid(10, 10);
        for (const auto& v : grid.verticals)
            lines.emplace_back(v);
        for (const auto& h : grid.horizontals)
            lines.emplace_back(h);
        for (const auto& c : grid.cells)
            cells.emplace_back(c);
        float x, y, w, h;
        // With 10 columns, index 23 is row 2, column 3, which gives x = 30, y = 20 and the centre
        // (35, 25).
        grid.cells[23]->QueryBoundingBox(x, y, w, h);
        EXPECT_EQ(30.0f, x);
        EXPECT_EQ(20.0f, y);
        EXPECT_EQ(10.0f, w);
        EXPECT_EQ(10.0f, h);
        EXPECT_EQ(PointF(35, 25), grid.cells[23]->GetBoundingBoxCenter());
    }
    for (const auto& line : lines)
        EXPECT_TRUE(line.expired());
    for (const auto& cell : cells)
        EXPECT_TRUE(cell.expired());
}

TEST(CTableCellGeometryTest, CornerConstructorAndLines)
{
    // The corners are given in reverse and come back sorted: x from 10 to 30 and y from 0 to 40,
    // hence 20 wide and 40 high.
    CTableCell cell(nullptr, 30, 40, 10, 0);
    float x, y, w, h;
    cell.QueryBoundingBox(x, y, w, h);
    EXPECT_EQ(RectF(10, 0, 20, 40), RectF(x, y, w, h));

    // With all four lines the lines count, unsorted.
    CTableCellTestVertical left(50, 0, 40);
    CTableCellTestVertical right(20, 0, 40);
    // The left line is at 50 and the right one at 20, so the width is 20 - 50 = -30. Callers can
    // therefore meet a negative width here, unlike with the corner constructor.
    CTableCell lines(nullptr, left.line, left.top, right.line, left.bottom);
    lines.QueryBoundingBox(x, y, w, h);
    EXPECT_EQ(RectF(50, 0, -30, 40), RectF(x, y, w, h));
}

struct CTableCellTestAttachCase {
    const char* name;
    float cellX;
    float cellY;
    float lineX;
    float lineY0;
    float lineY1;
    bool attaches;
};

// An edge attaches when it lies on the line and within its ends, with a small tolerance: 0.005 off
// passes and 0.02 off fails. In the last case the cell runs from 40 to 60 while the line ends at
// 50, so an overlap alone is not enough.
TEST(CTableCellGeometryTest, AttachingLines)
{
    // Cells 10 x 20 at (cellX, cellY); a vertical line at lineX.
    const CTableCellTestAttachCase cases[] = {
        { "on the line", 0, 0, 0, 0, 20, true },
        { "0.005 off", 0.005f, 0, 0, 0, 20, true },
        { "0.02 off", 0.02f, 0, 0, 0, 20, false },
        { "upper y 0.005 above the end", 0, -0.005f, 0, 0, 20, true },
        { "upper y 0.02 above the end", 0, -0.02f, 0, 0, 20, false },
        { "inside a longer line", 0, 10, 0, 0, 50, true },
        { "lower y beyond", 0, 40, 0, 0, 50, false },
    };
    for (const CTableCellTestAttachCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTableCellTestVertical v(c.lineX, c.lineY0, c.lineY1);
        CTableCell cell(nullptr, c.cellX, c.cellY, c.cellX + 10, c.cellY + 20);
        EXPECT_EQ(c.attaches, cell.AttachLeftSeparator(v.line));
        EXPECT_EQ(c.attaches, cell.m_LeftSeperator == v.line);
        // The right edge is 10 away from this line, so attaching there fails in each case, even
        // when the left edge fits.
        EXPECT_FALSE(cell.AttachRightSeparator(v.line));

        CTableCellTestVertical r(c.lineX + 10, c.lineY0, c.lineY1);
        EXPECT_EQ(c.attaches, cell.AttachRightSeparator(r.line));

        // The same turned on its side.
        boost::shared_ptr<CVerticalSeperator> from(new CVerticalSeperator);
        boost::shared_ptr<CVerticalSeperator> to(new CVerticalSeperator);
        from->m_Position = c.lineY0;
        to->m_Position = c.lineY1;
        boost::shared_ptr<CHorizontalSeperator> top(new CHorizontalSeperator(c.lineX, from, to));
        boost::shared_ptr<CHorizontalSeperator> bottom(new CHorizontalSeperator(c.lineX + 10, from, to));
        // Swapping x and y in both corners makes the cell 20 wide and 10 high, so its top and
        // bottom edges meet the turned lines as the left and right edges did before.
        CTableCell turned(nullptr, c.cellY, c.cellX, c.cellY + 20, c.cellX + 10);
        EXPECT_EQ(c.attaches, turned.AttachTopSeparator(top));
        EXPECT_EQ(c.attaches, turned.AttachBottomSeparator(bottom));
        // The top line is 10 away from the bottom edge and must be refused, whether or not the
        // right line was attached just before.
        EXPECT_FALSE(turned.AttachBottomSeparator(top));
    }
}

TEST(CTableCellGeometryTest, Neighbours)
{
    // The top row holds cells 0 to 2 and the bottom row cells 3 to 5.
    CTableCellTestGrid grid(2, 3);
    // Shares a line and an edge.
    EXPECT_TRUE(grid.cells[0]->IsMyNeighbor(grid.cells[1]));
    EXPECT_TRUE(grid.cells[0]->IsMyNeighbor(grid.cells[3]));
    // Diagonal on a shared line, touching at a corner.
    EXPECT_TRUE(grid.cells[0]->IsMyNeighbor(grid.cells[4]));
    // Cells 0 and 5 lie on opposite sides of the same middle line, but their x ranges, 0 to 10 and
    // 20 to 30, do not meet. Sharing a line object is not enough.
    EXPECT_FALSE(grid.cells[0]->IsMyNeighbor(grid.cells[5]));
    // These two share their top and bottom lines but have cell 1 between them.
    EXPECT_FALSE(grid.cells[0]->IsMyNeighbor(grid.cells[2]));
    EXPECT_FALSE(grid.cells[0]->IsMyNeighbor(boost::shared_ptr<CTableCell>()));

    // Touching at one point along a shared line: x [0, 10] and [10, 20].
    CTableCellTestVertical a(0, 0, 10);
    CTableCellTestVertical b(10, 0, 10);
    CTableCellTestVertical c(20, 0, 10);
    boost::shared_ptr<CHorizontalSeperator> shared(new CHorizontalSeperator(10, a.line, c.line));
    boost::shared_ptr<CHorizontalSeperator> lower(new CHorizontalSeperator(20, a.line, c.line));
    boost::shared_ptr<CTableCell> upper(new CTableCell(nullptr, a.line, a.top, b.line, shared));
    boost::shared_ptr<CTableCell> corner(new CTableCell(nullptr, b.line, shared, c.line, lower));
    EXPECT_TRUE(upper->IsMyNeighbor(corner));
    EXPECT_TRUE(corner->IsMyNeighbor(upper));

    // Edges that touch without a shared line object.
    boost::shared_ptr<CHorizontalSeperator> twin(new CHorizontalSeperator(10, a.line, c.line));
    // This cell lies right below the upper one, yet its top is another line object at the same
    // position 10. The two also share a.line and b.line, but each is on the same side of both
    // cells, and that does not make them neighbours.
    boost::shared_ptr<CTableCell> apart(new CTableCell(nullptr, a.line, twin, b.line, lower));
    EXPECT_FALSE(upper->IsMyNeighbor(apart));
}

// The first rectangle is the one to grow, the second the obstacle, and out the room left. As out
// is carried from call to call, each obstacle cuts a further side: the right to 40, the bottom to
// 50, then the left to 5, which leaves a width of 40 - 5 = 35.
TEST(CTableCellGeometryTest, ExpandRectangleStopsAtTheOther)
{
    RectF out(0, 0, 100, 100);
    CTableCell::ExpandRectangle(RectF(10, 10, 10, 10), RectF(40, 0, 10, 30), out);
    EXPECT_EQ(RectF(0, 0, 40, 100), out);
    CTableCell::ExpandRectangle(RectF(10, 10, 10, 10), RectF(0, 50, 30, 10), out);
    EXPECT_EQ(RectF(0, 0, 40, 50), out);
    CTableCell::ExpandRectangle(RectF(10, 10, 10, 10), RectF(0, 0, 5, 30), out);
    EXPECT_EQ(RectF(5, 0, 35, 50), out);
}

TEST(CTableCellGeometryTest, GetMinF)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(1.0f, GetMinF(nan, 1));
    // A NaN does not simply make the other argument win: the result is 1 here, not 2. The case
    // above cannot show this, because its other argument is 1 itself.
    EXPECT_EQ(1.0f, GetMinF(2, nan));
    EXPECT_EQ(2.0f, GetMinF(2, 4));
    EXPECT_EQ(-1.0f, GetMinF(3, -1));
}

// A box whose image file and link properties the test sets.
class CTableCellTestBox : public TestBox {
public:
    explicit CTableCellTestBox(ANNOTATION_TYPE type)
        : TestBox(type)
    {
    }
    HRESULT GetProperty(CAnnProp* property) override
    {
        // An empty path falls through to the base class, so a test can take the image file away
        // again by clearing imagePath. The cast below relies on this identifier being asked for
        // with a CStringProp.
        if (property && property->m_ID == PROPERTYID(38) && !imagePath.IsEmpty()) {
            static_cast<CStringProp*>(property)->m_Value = imagePath;
            return S_OK;
        }
        return TestBox::GetProperty(property);
    }
    CAtlString imagePath;
};

// The optional raw pointer gives the test access to the box's own members. It owns nothing and is
// valid only while some reference to the content is held.
CComPtr<IAnnotation4Base> CTableCellTestContent(
    RectF box, CTableCellTestBox** raw = nullptr, ANNOTATION_TYPE type = ANNOTATION_SHAPE)
{
    CTableCellTestBox* made = new CTableCellTestBox(type);
    made->put_RawPosition(box);
    if (raw)
        *raw = made;
    CComPtr<IAnnotation4Base> content;
    // Attach takes over the reference from new without adding one; a plain assignment would add a
    // second that nobody releases.
    content.Attach(made);
    return content;
}

RectF CTableCellTestBoxOf(IAnnotation4Base* object)
{
    RectF r;
    object->get_RawPosition(&r);
    return r;
}

void CTableCellTestExpectRect(const RectF& expected, const RectF& actual)
{
    EXPECT_NEAR(expected.X, actual.X, 0.01);
    EXPECT_NEAR(expected.Y, actual.Y, 0.01);
    EXPECT_NEAR(expected.Width, actual.Width, 0.01);
    EXPECT_NEAR(expected.Height, actual.Height, 0.01);
}

struct CTableCellTestFitCase {
    const char* name;
    RectF content;
    RectF cell; // as two corners: x, y, x2, y2
    RectF fitted;
};

// The content keeps its proportions and takes the smaller of the two scales. In the first case
// min(200 / 100, 200 / 50) = 2 gives 200 x 100, centred at y = (200 - 100) / 2 = 50. In the
// second, the cell is 100 x 50 and min(100 / 400, 50 / 400) = 0.125 gives 50 x 50 at x = 10 + 25 =
// 35. Content without extent stays 0 x 0 and goes to the centre, despite the division by zero that
// a scale would mean.
TEST(CTableCellContentTest, ContentFillsTheCellCentred)
{
    const CTableCellTestFitCase cases[] = {
        { "grows", RectF(500, 500, 100, 50), RectF(0, 0, 200, 200), RectF(0, 50, 200, 100) },
        { "shrinks", RectF(0, 0, 400, 400), RectF(10, 10, 110, 60), RectF(35, 10, 50, 50) },
        { "no extent", RectF(7, 8, 0, 0), RectF(0, 0, 20, 20), RectF(10, 10, 0, 0) },
    };
    for (const CTableCellTestFitCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTableCell cell(nullptr, c.cell.X, c.cell.Y, c.cell.Width, c.cell.Height);
        // The cell has no content yet, and the call has to cope with that.
        cell.AdjustContentPosition();
        cell.SetContent(CTableCellTestContent(c.content));
        EXPECT_EQ(int(ANNOTATION_SHAPE), cell.GetCellContentType());
        EXPECT_FALSE(cell.IsTextContent());
        cell.AdjustContentPosition();
        CTableCellTestExpectRect(c.fitted, CTableCellTestBoxOf(cell.GetContent()));
    }
}

TEST(CTableCellContentTest, ImagesByTheirFileSize)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("wide.png");
    // The picture is 4 to 1 while the box is square, so the result tells which of the two sizes
    // was used.
    QImage picture(40, 10, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(path));

    CTableCellTestBox* box = nullptr;
    CTableCell cell(nullptr, 0, 0, 100, 100);
    cell.SetContent(CTableCellTestContent(RectF(0, 0, 10, 10), &box, ANNOTATION_RASTERIMAGE));
    // The box is reached through the raw pointer after its smart pointer has gone, which relies on
    // the cell holding a reference to its content.
    box->imagePath = CAtlString(reinterpret_cast<const wchar_t*>(path.toStdWString().c_str()));
    cell.AdjustContentPosition();
    // The scale is min(100 / 40, 100 / 10) = 2.5, so the image becomes 100 x 25 with (100 - 25) /
    // 2 = 37.5 above it. The box's own 10 x 10 would have filled the cell.
    CTableCellTestExpectRect(RectF(0, 37.5f, 100, 25), CTableCellTestBoxOf(box));

    // Without a readable file the box's own size counts.
    box->imagePath = CAtlString();
    // A box of 10 x 20 gives min(100 / 10, 100 / 20) = 5, hence 50 x 100 with 25 on either side.
    box->put_RawPosition(RectF(0, 0, 10, 20));
    cell.AdjustContentPosition();
    CTableCellTestExpectRect(RectF(25, 0, 50, 100), CTableCellTestBoxOf(box));
}

TEST(CTableCellContentTest, InkWiderThanHalfTheCell)
{
    CAnnotationInkbased::IsAvgPointTurnedOn();
    // This is a static member, so the value also holds for tests that run later in the same
    // process.
    CAnnotationInkbased::m_iAvgPoint = 0;
    CComPtr<IAnnotation4Base> pen;
    pen.Attach(new CoAnnotationPen(nullptr));
    ASSERT_EQ(S_OK, pen->PutProperty(CLongProp(PROPERTYID(3), 30)));
    const IAnnotation4Base::Context none;
    // A stroke needs button down, move and button up in this order; this one runs from (0, 0)
    // through (5, 2) to (10, 4).
    pen->OnCreateButtonDown(none, 0, 0, 0, 1);
    tagRECT invalid;
    pen->OnCreateMouseMove(none, 5, 2, 0, 1, &invalid);
    pen->OnCreateButtonUp(none, 10, 4, 1);
    const RectF before = CTableCellTestBoxOf(pen);
    // With a width of 0 the scaled box expected below would say nothing about the scaling.
    ASSERT_GT(before.Width, 0);

    CTableCell cell(nullptr, 0, 0, 40, 90);
    cell.SetContent(pen);
    float width = 0;
    cell.AdjustWidthIfInkBased(width);
    EXPECT_FLOAT_EQ(30, width);
    cell.AdjustContentPosition();
    // 30 > 40 / 2: scaled by the pen alone, min(40 / 30, 90 / 30).
    const float s = 40.0f / 30.0f;
    // The scale is min(1.33, 3) = 1.33, and the box ends up centred on (20, 45), the middle of the
    // cell. The size of the stroke itself plays no part in the scale.
    CTableCellTestExpectRect(
        RectF(20 - before.Width * s / 2, 45 - before.Height * s / 2, before.Width * s, before.Height * s),
        CTableCellTestBoxOf(pen));

    CTableCell plain(nullptr, 0, 0, 40, 90);
    plain.SetContent(CTableCellTestContent(RectF(0, 0, 1, 1)));
    // Any value other than one the method might set will do; content that is not ink must leave it
    // alone.
    float untouched = 7;
    plain.AdjustWidthIfInkBased(untouched);
    EXPECT_EQ(7.0f, untouched);
}

CComPtr<IAnnotation4Base> CTableCellTestText()
{
    CComPtr<IAnnotation4Base> object = CoAnnotationText::CreateInstance(nullptr);
    CAtlString words(L"Cell");
    CFontInfo font(CAtlString(L"Arial"), 0, 12, false, false, false, 0);
    CTextHelper::SetText(object, words, &font, 0, 1000, false);
    return object;
}

// The flag of PutProperty decides whether the font goes to the content along with the opacity. The
// first call passes it and the second does not.
TEST(CTableCellContentTest, PropertyPassedOn)
{
    CTableCell cell(nullptr, 0, 0, 100, 40);
    cell.SetContent(CTableCellTestText());
    EXPECT_TRUE(cell.IsTextContent());
    EXPECT_FALSE(cell.IsTextInShapeContent());

    CBasicCellProperty look;
    // GetFont's result is changed as a copy and stored again with SetFont, here and further down.
    CFontInfo font = look.GetFont();
    font.m_Bold = true;
    font.m_Size = 28;
    look.SetFont(font);
    look.SetTransparency(77);
    ASSERT_EQ(S_OK, cell.PutProperty(&look, true));
    CLongProp opacity(PROPERTYID(4));
    ASSERT_EQ(S_OK, cell.GetContent()->GetProperty(&opacity));
    EXPECT_EQ(77, opacity.m_Value);
    CFontInfoProp contentFont;
    ASSERT_EQ(S_OK, cell.GetContent()->GetProperty(&contentFont));
    EXPECT_TRUE(contentFont.m_Value.m_Bold);

    CBasicCellProperty read;
    cell.GetProperty(&read);
    EXPECT_EQ(77, read.GetTransparency());
    EXPECT_EQ(look.GetBkBrush().m_SolidBrush.m_Color, cell.GetFillBrush().m_SolidBrush.m_Color);

    // Without the font only the opacity follows.
    look.SetTransparency(200);
    font.m_Bold = false;
    look.SetFont(font);
    cell.PutProperty(&look, false);
    cell.GetContent()->GetProperty(&opacity);
    EXPECT_EQ(200, opacity.m_Value);
    cell.GetContent()->GetProperty(&contentFont);
    // The look now says not bold, but the content stays bold because the flag was false.
    EXPECT_TRUE(contentFont.m_Value.m_Bold);
    EXPECT_EQ(S_OK, cell.PutProperty(nullptr, false));

    const GXBrushConfigure before = cell.GetFillBrush();
    // A null element is accepted and leaves the fill as it was.
    cell.LoadPropertyFromXML(nullptr);
    EXPECT_EQ(before, cell.GetFillBrush());
    TiXmlDocument document;
    document.Parse("<st_cellset st_cellfill=\"#0000ff\" st_id=\"31\" font-style=\"italic\"/>");
    cell.LoadPropertyFromXML(document.RootElement());
    // The text #0000ff is in the order red, green, blue, while the colour value keeps blue in its
    // high byte, so pure blue reads as 0xFF0000.
    EXPECT_EQ(0xFF0000u, cell.GetFillBrush().Pseudo_GetColor());
    EXPECT_EQ(31, cell.GetFillBrush().m_ID);
    EXPECT_TRUE(cell.GetProperty()->GetFont().m_Italic);
}

// The conditions are added one at a time: content, then a link, then selection, then being shown.
// The query succeeds once all of them hold.
TEST(CTableCellContentTest, LinkOnlyForSelectedShownCells)
{
    CTableCell cell(nullptr, 0, 0, 100, 40);
    CAtlString link, sound;
    // The identifier starts at 5 so that the check after the successful query can show it was not
    // written.
    ANNOTATION_ID id = 5;
    EXPECT_FALSE(cell.QueryCellLink(link, sound, id));
    cell.SetContent(CTableCellTestContent(RectF(0, 0, 10, 10)));
    ASSERT_EQ(S_OK,
        cell.GetContent()->PutProperty(CStringProp(PROPERTYID(9), CAtlString(L"https://orvan.example/"))));
    EXPECT_FALSE(cell.QueryCellLink(link, sound, id)) << "unselected";
    cell.SetSelected(true);
    cell.SetShow(false);
    EXPECT_FALSE(cell.QueryCellLink(link, sound, id)) << "shaded";
    cell.SetShow(true);
    ASSERT_TRUE(cell.QueryCellLink(link, sound, id));
    EXPECT_EQ(CAtlString(L"https://orvan.example/"), link);
    EXPECT_TRUE(sound.IsEmpty());
    EXPECT_EQ(5u, id) << "no sound, no identifier";

    // This cell is selected and has content, but the content carries no link, so the query still
    // fails.
    CTableCell empty(nullptr, 0, 0, 100, 40);
    empty.SetSelected(true);
    empty.SetContent(CTableCellTestContent(RectF(0, 0, 10, 10)));
    EXPECT_FALSE(empty.QueryCellLink(link, sound, id));
}

TEST(CTableCellContentTest, CloneIsShownUnselectedWithTheSameIdentifier)
{
    // Clone makes the content again from its saved form, which needs the annotation types to be
    // registered first.
    RegisterTextTableQuestionAnnotations();
    CTableCellTestGrid grid(1, 1);
    const boost::shared_ptr<CTableCell> cell = grid.cells[0];
    cell->SetContent(CTableCellTestText());
    ASSERT_EQ(S_OK, cell->GetContent()->PutProperty(CLongProp(PROPERTYID(7), 4242)));
    // Hidden and selected are the opposite of what the copy must show, so the checks prove that
    // Clone resets both.
    cell->SetShow(false);
    cell->SetSelected(true);
    cell->GetProperty()->SetSolidFillBackground(0x00FF00u);
    CBasicLineProperty outline;
    outline.SetLineThickness(9);
    cell->SetOutLineProperty(outline);

    for (bool keep : { true, false }) {
        SCOPED_TRACE(keep);
        const boost::shared_ptr<CTableCell> copy = cell->Clone(keep);
        EXPECT_TRUE(copy->GetShow());
        EXPECT_FALSE(copy->IsSelected());
        // The copy refers to the same line objects as the original, so moving such a line affects
        // both cells. The content, in contrast, is a separate object.
        EXPECT_EQ(cell->m_LeftSeperator, copy->m_LeftSeperator);
        EXPECT_EQ(cell->m_BottomSeperator, copy->m_BottomSeperator);
        ASSERT_TRUE(copy->GetContent());
        EXPECT_NE(cell->GetContent(), copy->GetContent());
        EXPECT_TRUE(copy->IsTextContent());
        CLongProp id(PROPERTYID(7));
        copy->GetContent()->GetProperty(&id);
        // The identifier is compared only when it was to be kept; for the other case the test
        // makes no claim about its value.
        if (keep) {
            EXPECT_EQ(4242, id.m_Value);
        }
        CBasicCellProperty look;
        copy->GetProperty(&look);
        EXPECT_EQ(*cell->GetProperty(), look);
        EXPECT_EQ(outline, copy->GetOutLineProperty());
    }

    // Content that cannot be made again from its saved form is dropped.
    cell->SetContent(CTableCellTestContent(RectF(0, 0, 10, 10)));
    // The clone itself is still returned, so callers must be ready for a copy without content.
    EXPECT_FALSE(cell->Clone(true)->GetContent());
}

} // namespace
