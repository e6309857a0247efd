// Drawing of the table model, read back from pixels (antialiasing off).

#include "CTableData.h"

#include "CBrushConfigureProp.h"
#include "CColorProp.h"
#include "CLongProp.h"
#include "CStringProp.h"
#include "CTableCell.h"
#include "CTextHelper.h"
#include "CVerticalSeperator.h"
#include "CoAnnotationText.h"
#include "GXBrush.h"
#include "GXTestCanvas.h"
#include "RecordingResource.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using mosaiq::test::GXTestCanvas;

// Draws the table onto a fresh canvas and returns the pixels. The shift by 10 leaves a margin
// around a 200 x 100 table on the default 220 x 120 canvas, so drawing beyond the table's edge can
// be seen too. Smoothing is off because most checks compare exact colours.
QImage CTableDataDrawTestDraw(CTableData& table, float scale = 1, int width = 220, int height = 120)
{
    GXTestCanvas canvas(width, height);
    canvas.gc->SetSmoothingMode(GXSmoothingModeNone);
    canvas.gc->TranslateTransform(10, 10);
    table.Draw(canvas.gc, false, scale);
    return canvas.finish();
}

// Page point (x, y) of a table drawn by CTableDataDrawTestDraw.
QRgb CTableDataDrawTestPixel(const QImage& image, int x, int y)
{
    return mosaiq::test::pixelAt(image, x + 10, y + 10);
}

// Compares channel by channel, alpha included, and the tolerance itself still passes: with 2, a
// red of 225 matches 227 but not 228. Meant for blended or graded colours, where rounding may
// differ.
bool CTableDataDrawTestNear(QRgb a, QRgb b, int tolerance = 2)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

// Builds a real text annotation with words in it. The shaded cell test needs one that leaves marks
// when drawn, as an empty object would look the same whether it was drawn or not.
CComPtr<IAnnotation4Base> CTableDataDrawTestText(const wchar_t* words)
{
    RegisterTextTableQuestionAnnotations();
    CComPtr<IAnnotation4Base> object = CoAnnotationText::CreateInstance(nullptr);
    CAtlString text(words);
    CFontInfo font(CAtlString(L"Arial"), 0, 28, true, false, false, 0);
    CTextHelper::SetText(object, text, &font, 0, 1000, false);
    return object;
}

// Opaque red to opaque blue. Mode 0 runs from left to right, which is why the gradient test reads
// both ends at the same height.
GXBrushConfigure CTableDataDrawTestGradient()
{
    GXBrushConfigure gradient;
    gradient.m_BrushType = GXBrushConfigure::LinearGradient;
    gradient.m_LinearGradientBrush.m_Color1 = Color(0xFFFF0000u);
    gradient.m_LinearGradientBrush.m_Color2 = Color(0xFF0000FFu);
    gradient.m_LinearGradientBrush.m_Mode = 0;
    gradient.ResetID();
    return gradient;
}

TEST(CTableDataDrawTest, ShadedCellIsGreyWithAMarkAndNoContent)
{
    const float scales[] = { 1, 2 };
    for (float scale : scales) {
        SCOPED_TRACE(scale);
        CTableData table(nullptr, 200, 100, 2, 2); // cells 100 x 50
        table.GetCell(0)->SetContent(CTableDataDrawTestText(L"Verdeckt"));
        // Moves the text into the cell before it is hidden. Were it lying elsewhere, the grey cell
        // would prove nothing about the content being skipped.
        table.GetCell(0)->AdjustContentPosition();
        table.GetCell(0)->SetShow(false);
        const QImage image = CTableDataDrawTestDraw(table, scale);
        // Centre (50, 25); mark radius 5 x scale.
        const int radius = int(5 * scale);
        // At scale 1 the radius is 5, so 43 and 56 must be grey and 47 and 53 must belong to the
        // mark. At scale 2 it is 10, and the same holds for 38 and 61 against 42 and 58.
        EXPECT_EQ(0xFFA4A4A4u, CTableDataDrawTestPixel(image, 50 - radius - 2, 25));
        EXPECT_EQ(0xFFA4A4A4u, CTableDataDrawTestPixel(image, 50 + radius + 1, 25));
        EXPECT_NE(0xFFA4A4A4u, CTableDataDrawTestPixel(image, 50 - radius + 2, 25));
        EXPECT_NE(0xFFA4A4A4u, CTableDataDrawTestPixel(image, 50 + radius - 2, 25));
        // Dark at the top-left of the mark, light at its bottom-right.
        EXPECT_LT(qRed(CTableDataDrawTestPixel(image, 50 - radius / 2, 25 - radius / 2)),
            qRed(CTableDataDrawTestPixel(image, 50 + radius / 2, 25 + radius / 2)));
        // The content is not drawn: the cell away from the mark is all grey.
        int other = 0;
        // Stays 3 pixels inside the 100 x 50 cell to keep clear of the grid lines, and skips a
        // square around the mark that is one pixel larger than its radius.
        for (int y = 3; y < 47; ++y) {
            for (int x = 3; x < 97; ++x) {
                if (std::abs(x - 50) > radius + 1 || std::abs(y - 25) > radius + 1)
                    other += CTableDataDrawTestPixel(image, x, y) != 0xFFA4A4A4u;
            }
        }
        EXPECT_EQ(0, other);
    }
}

TEST(CTableDataDrawTest, ContentIsClippedToItsCellWithItsMarks)
{
    auto provider = boost::make_shared<RecordingResource>();
    // Replaces the global resource provider so that the icon calls are recorded. The local pointer
    // keeps the recorder alive after the global one is reset, and its calls are read then.
    pAnnotationResource_G = provider;
    CTableData table(nullptr, 200, 100, 2, 2);
    CComPtr<IAnnotation4Base> box;
    // Attach takes over the reference the new object starts with; a plain assignment would add a
    // second one and leak the box.
    box.Attach(new TestBox);
    // Reaching far out of cell 0 on every side.
    box->put_RawPosition(RectF(-40, -40, 300, 300));
    box->PutProperty(CStringProp(PROPERTYID(9), CAtlString(L"https://orvan.example/")));
    box->PutProperty(CStringProp(PROPERTYID(12), CAtlString(L"klang.mp3")));
    table.GetCell(0)->SetContent(box);
    const QImage image = CTableDataDrawTestDraw(table);
    // Reset straight after drawing, ahead of the checks, so that later tests do not draw through
    // this recorder.
    pAnnotationResource_G.reset();

    EXPECT_EQ(1, static_cast<TestBox*>(box.p)->DrawCount());
    EXPECT_EQ(0xFF000000u, CTableDataDrawTestPixel(image, 50, 25));
    // One point in the cell to the right, one in the cell below and one outside the table: all
    // must have stayed white.
    EXPECT_EQ(0xFFFFFFFFu, CTableDataDrawTestPixel(image, 150, 25));
    EXPECT_EQ(0xFFFFFFFFu, CTableDataDrawTestPixel(image, 50, 75));
    EXPECT_EQ(0xFFFFFFFFu, CTableDataDrawTestPixel(image, -5, -5));
    std::vector<std::string> calls;
    for (const RecordingResource::Call& call : provider->calls())
        calls.push_back(call.name);
    // The names are searched for without regard to order, so other calls may come before, between
    // or after the two icons.
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "DrawSoundIcon"));
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "DrawWebLinkIcon"));
}

TEST(CTableDataDrawTest, ShadedSelectedDropTargetShowsAllThree)
{
    CTableData table(nullptr, 200, 100, 2, 2);
    table.GetCell(3)->SetShow(false);
    table.GetCell(3)->SetSelected(true);
    table.m_DropFeedbackCell = 3;
    const QImage image = CTableDataDrawTestDraw(table);
    // Grey under a 30/255 blue tint.
    const QRgb tinted = qRgb(145, 145, 175);
    // The shading grey is 164. A tint of 30/255 leaves 225/255 of it, about 145, and adds 30 to
    // blue alone, about 175. The tint therefore lies over the grey and does not replace it.
    EXPECT_TRUE(CTableDataDrawTestNear(tinted, CTableDataDrawTestPixel(image, 130, 60)))
        << std::hex << CTableDataDrawTestPixel(image, 130, 60);
    // The frame: width 3 along the rectangle inset by 2.
    EXPECT_EQ(0xFF0000FFu, CTableDataDrawTestPixel(image, 102, 75));
    // Cell 3 spans 100 to 200 and 50 to 100, so the inset frame runs along 102 and 198 across and
    // along 52 and 98 down. Pixels 197 and 97 fall within its width of 3.
    EXPECT_EQ(0xFF0000FFu, CTableDataDrawTestPixel(image, 197, 75));
    EXPECT_EQ(0xFF0000FFu, CTableDataDrawTestPixel(image, 150, 52));
    EXPECT_EQ(0xFF0000FFu, CTableDataDrawTestPixel(image, 150, 97));
    // Just inside the frame the tint shows again, so the frame is an outline and not a filled
    // rectangle.
    EXPECT_TRUE(CTableDataDrawTestNear(tinted, CTableDataDrawTestPixel(image, 106, 75)));
    // A shown selected cell is tinted white.
    table.GetCell(3)->SetShow(true);
    // -1 stands for no drop target, which takes the frame away and leaves the selection tint
    // alone.
    table.m_DropFeedbackCell = -1;
    const QImage shown = CTableDataDrawTestDraw(table);
    EXPECT_TRUE(CTableDataDrawTestNear(qRgb(225, 225, 255), CTableDataDrawTestPixel(shown, 130, 60)))
        << std::hex << CTableDataDrawTestPixel(shown, 130, 60);
    // Cell 2 is not selected and keeps its plain white.
    EXPECT_EQ(0xFFFFFFFFu, CTableDataDrawTestPixel(shown, 30, 60));
}

TEST(CTableDataDrawTest, GridLinesLieOverEveryFill)
{
    CTableData table(nullptr, 200, 100, 2, 2);
    // Lines blue and fill red, to tell them apart by pixel. The top byte of both values is 0, yet
    // they are drawn opaque: opacity is a property of its own and is not read from the colour.
    table.PutProperty(CColorProp(PROPERTYID(2), 0x000000FFu), true);
    table.PutProperty(CColorProp(PROPERTYID(1), 0x00FF0000u), true);
    // Gives the lines different neighbours: grey shading in cell 1, a selection tint in cell 2 and
    // the plain fill in the others. Any of these painted after the grid would cover part of a
    // line.
    table.GetCell(1)->SetShow(false);
    table.GetCell(2)->SetSelected(true);
    const QImage image = CTableDataDrawTestDraw(table);
    const QRgb line = 0xFF0000FFu;
    // Points above and below the crossing at 50, so the vertical line is checked between cells 0
    // and 1 as well as between 2 and 3.
    for (int y : { 10, 40, 60, 90 })
        EXPECT_EQ(line, CTableDataDrawTestPixel(image, 100, y)) << y;
    for (int x : { 10, 60, 150, 190 })
        EXPECT_EQ(line, CTableDataDrawTestPixel(image, x, 50)) << x;
    // The outer border must be drawn too, here on the left and at the bottom.
    EXPECT_EQ(line, CTableDataDrawTestPixel(image, 0, 25));
    EXPECT_EQ(line, CTableDataDrawTestPixel(image, 150, 100));
    EXPECT_EQ(0xFFFF0000u, CTableDataDrawTestPixel(image, 50, 25));

    // The grid's pen takes the table fill's opacity.
    table.GetCell(1)->SetShow(true);
    // Shading and selection are taken off first, since they would still colour the cells once the
    // fill is transparent.
    table.GetCell(2)->SetSelected(false);
    table.PutProperty(CLongProp(PROPERTYID(4), 0), true);
    const QImage clear = CTableDataDrawTestDraw(table);
    // The point lies on the middle line. With a fill opacity of 0 the line disappears along with
    // the fill, and the white canvas shows.
    EXPECT_EQ(0xFFFFFFFFu, CTableDataDrawTestPixel(clear, 100, 25));
}

TEST(CTableDataDrawTest, GradientFollowsItsCell)
{
    CTableData table(nullptr, 200, 100, 2, 2);
    CAtlArray<int> first;
    first.Add(0);
    // The brush goes to the selected cell only, so cell 0 alone gets the gradient. The selection
    // is lifted again before drawing, as its tint would shift the colours.
    table.SelectCells(first);
    table.PutProperty(CBrushConfigureProp(CTableDataDrawTestGradient()), true);
    table.UnselectAll();
    const QImage before = CTableDataDrawTestDraw(table);
    // At 3 of 100 the colour is already 3 percent on its way, about 8 off in red and blue, hence
    // the wider tolerance of 12.
    EXPECT_TRUE(CTableDataDrawTestNear(0xFFFF0000u, CTableDataDrawTestPixel(before, 3, 25), 12));
    EXPECT_TRUE(CTableDataDrawTestNear(0xFF0000FFu, CTableDataDrawTestPixel(before, 97, 25), 12));
    // Kept only to compare addresses; it is not dereferenced, as the cache may delete the brush on
    // a later draw.
    GXBrush* const brush = table.m_Brushes[0].get();
    CTableDataDrawTestDraw(table);
    EXPECT_EQ(brush, table.m_Brushes[0].get());

    // Moves the line between the columns from 100 to 160, which widens cell 0 without touching its
    // fill.
    table.m_VerticalSeperators[1]->m_Position = 160;
    const QImage after = CTableDataDrawTestDraw(table);
    EXPECT_TRUE(CTableDataDrawTestNear(0xFF0000FFu, CTableDataDrawTestPixel(after, 157, 25), 12))
        << std::hex << CTableDataDrawTestPixel(after, 157, 25);
    // 97 was the blue end before. In a cell 160 wide it is about 61 percent along, with red still
    // near 100, so it must be clearly off blue.
    EXPECT_FALSE(CTableDataDrawTestNear(0xFF0000FFu, CTableDataDrawTestPixel(after, 97, 25), 40));
    // The fill is the same but the cell's rectangle is not, and that alone must give a new brush.
    EXPECT_NE(brush, table.m_Brushes[0].get());
}

TEST(CTableDataDrawTest, CachedBrushIsKeptUntilTheFillChanges)
{
    CTableData table(nullptr, 200, 100, 2, 2);
    // The brushes exist as soon as the table is built, before the first draw.
    GXBrush* const brush = table.m_Brushes[2].get();
    ASSERT_TRUE(brush);
    CTableDataDrawTestDraw(table);
    CTableDataDrawTestDraw(table);
    EXPECT_EQ(brush, table.m_Brushes[2].get());

    // A fill changed behind the cache's back is picked up by the next draw.
    std::unique_ptr<CBasicCellProperty> property(table.GetCell(2)->GetProperty()->Clone());
    property->SetSolidFillBackground(0x0000FF00u);
    // Puts the fill straight into the cell, bypassing the table, so the cached brush is still the
    // old one until a draw compares the two.
    table.GetCell(2)->PutProperty(property.get(), false);
    EXPECT_EQ(brush, table.m_Brushes[2].get());
    const QImage image = CTableDataDrawTestDraw(table);
    EXPECT_NE(brush, table.m_Brushes[2].get());
    EXPECT_EQ(0xFF00FF00u, CTableDataDrawTestPixel(image, 50, 75));
    GXBrush* const green = table.m_Brushes[2].get();
    CTableDataDrawTestDraw(table);
    // Once refreshed, the new brush is kept as well; rebuilding it on each draw would fail here.
    EXPECT_EQ(green, table.m_Brushes[2].get());

    // A cache one short grows; one further short is left alone.
    table.m_BrushConfigs.RemoveAt(3);
    // The two arrays run in parallel, one configuration per brush, so an entry has to go from
    // both.
    table.m_Brushes.RemoveAt(3);
    // With three entries left, index 3 is the next free place, and the missing entry is appended.
    table.UpdateCachedBrush(3);
    EXPECT_EQ(4u, table.m_BrushConfigs.GetCount());
    EXPECT_TRUE(table.m_Brushes[3]);
    // Removes two entries starting at index 2, leaving two. Index 3 would now leave a gap at 2, so
    // the update does nothing.
    table.m_BrushConfigs.RemoveAt(2, 2);
    table.m_Brushes.RemoveAt(2, 2);
    table.UpdateCachedBrush(3);
    // Neither -1 nor 4 names a cell of this table, so the cache must not grow for them.
    table.UpdateCachedBrush(-1);
    table.UpdateCachedBrush(4);
    EXPECT_EQ(2u, table.m_BrushConfigs.GetCount());
}

// Cells read from a page start out sharing one cached brush for the plain
// fill they are made with: each still draws its own fill, and a change to
// one leaves the others as they were.
TEST(CTableDataDrawTest, CellsReadFromAPageDrawTheirOwnFills)
{
    // One row of three cells, each 60 x 50. Only the first names a fill; the other two keep the
    // default white.
    const char* const page
        = "<g class=\"table\">"
          "<svg class=\"cell\" x=\"0\" y=\"0\" width=\"60\" height=\"50\"><st_cellset "
          "st_cellfill=\"#FF0000\"/></svg>"
          "<svg class=\"cell\" x=\"60\" y=\"0\" width=\"60\" height=\"50\"><st_cellset/></svg>"
          "<svg class=\"cell\" x=\"120\" y=\"0\" width=\"60\" height=\"50\"><st_cellset/></svg></g>";
    TiXmlDocument document;
    document.Parse(page);
    // Starts without rows or columns, as the cells come from the page.
    CTableData table(nullptr, 0, 0, 0, 0);
    ASSERT_EQ(S_OK, table.LoadFromXML(document.RootElement(), nullptr));
    // Stops here if a cell is missing, since the code below uses cell 1 without a check.
    ASSERT_EQ(3, table.GetCellCount());
    QImage image = CTableDataDrawTestDraw(table);
    EXPECT_EQ(0xFFFF0000u, CTableDataDrawTestPixel(image, 30, 25));
    EXPECT_EQ(0xFFFFFFFFu, CTableDataDrawTestPixel(image, 90, 25));
    EXPECT_EQ(0xFFFFFFFFu, CTableDataDrawTestPixel(image, 150, 25));

    // Clone returns a copy that the caller owns. Editing the copy and putting it back changes cell
    // 1 alone.
    std::unique_ptr<CBasicCellProperty> property(table.GetCell(1)->GetProperty()->Clone());
    property->SetSolidFillBackground(0x0000FF00u);
    table.GetCell(1)->PutProperty(property.get(), false);
    image = CTableDataDrawTestDraw(table);
    // Red and white to either side show that the green brush went into cell 1's own place and not
    // into a shared one.
    EXPECT_EQ(0xFFFF0000u, CTableDataDrawTestPixel(image, 30, 25));
    EXPECT_EQ(0xFF00FF00u, CTableDataDrawTestPixel(image, 90, 25));
    EXPECT_EQ(0xFFFFFFFFu, CTableDataDrawTestPixel(image, 150, 25));
}

TEST(CTableDataDrawTest, HostileScaleAndLineWidthDraw)
{
    CTableData table(nullptr, 200, 100, 2, 2);
    // Hides a cell so that its mark is drawn as well. Its radius is 5 times the scale, so the odd
    // scales below reach the mark's geometry.
    table.GetCell(0)->SetShow(false);
    ASSERT_EQ(S_OK, table.PutProperty(CLongProp(PROPERTYID(3), 715827882), true));
    // Not a number, both infinities, a negative, zero and two huge finite values. For 3e38 the
    // radius would be 1.5e39, beyond the range of a float, so a finite scale can still turn
    // infinite on the way.
    for (float scale : { std::nanf(""), INFINITY, -INFINITY, -2.0f, 0.0f, 1e30f, 3e38f }) {
        SCOPED_TRACE(scale);
        const QImage image = CTableDataDrawTestDraw(table, scale);
        // No pixels are checked, because there is no sensible picture for such scales. The test
        // asks only that drawing returns and leaves an image.
        EXPECT_FALSE(image.isNull());
    }
}

} // namespace
