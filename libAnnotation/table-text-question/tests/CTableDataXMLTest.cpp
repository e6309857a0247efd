// The table's page form: cell elements written and read, the grid lines
// rebuilt from the cell rectangles, refusals, and the selected cells as a
// table of their own.

#include "CTableData.h"

#include "AnnotationFactory.h"
#include "CHorizontalSeperator.h"
#include "CTableCell.h"
#include "CTextHelper.h"
#include "CVerticalSeperator.h"
#include "CXMLAnnotationHelper.h"
#include "CoAnnotationText.h"
#include "GermanProcessLocale.h"
#include "IORVANXMLWriter.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <string>

namespace {

// An EXPECT does not stop the run, so after a failed save the caller still gets whatever the
// writer holds. Tests that expect a failing save call SaveToXML themselves.
std::string CTableDataXMLTestSave(CTableData& table, XSAVE flavour = XSAVE_DEFAULT)
{
    CComPtr<IORVANXMLWriter> writer;
    IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer);
    EXPECT_EQ(S_OK, table.SaveToXML(flavour, writer));
    const CAtlStringA text = writer->get_output();
    return std::string(text.GetString(), size_t(text.GetLength()));
}

// The cells need one root element around them, so they are wrapped in a "g" whose class is given
// by kind. The check for a root matters: LoadFromXML returns S_OK for a null element, so a typing
// error in a test's XML would otherwise pass as an empty table. The parsed document ends with this
// function, so what a test reads afterwards has to be held by the table itself.
HRESULT CTableDataXMLTestLoad(CTableData& table, const std::string& cells, const char* kind = "table")
{
    TiXmlDocument document;
    const std::string text = std::string("<g class=\"") + kind + "\">" + cells + "</g>";
    document.Parse(text.c_str());
    EXPECT_TRUE(document.RootElement()) << text;
    return table.LoadFromXML(document.RootElement(), nullptr);
}

// Three decimals are needed for the tolerance tests: with two, 100.004 and 100.00 would be written
// alike. snprintf follows the C locale's decimal sign, which is why the decimal comma test spells
// out its element by hand instead of calling this.
std::string CTableDataXMLTestCell(
    float x, float y, float width, float height, const std::string& inner = "<st_cellset/>")
{
    char text[200];
    std::snprintf(text, sizeof text,
        "<svg class=\"cell\" x=\"%.3f\" y=\"%.3f\" width=\"%.3f\" height=\"%.3f\">", x, y, width, height);
    return text + inner + "</svg>";
}

// Compares the pointers, not the positions, so a second line object at the same place does not
// count as listed.
template <typename T>
bool CTableDataXMLTestListed(const CAtlArray<boost::shared_ptr<T>>& list, const boost::shared_ptr<T>& line)
{
    for (size_t i = 0; i < list.GetCount(); ++i) {
        if (list[i] == line)
            return true;
    }
    return false;
}

// Every cell's four lines are in the lists and every line has both bounds.
void CTableDataXMLTestConsistent(const CTableData& table)
{
    // A cell must share the very line objects in the table's lists. One that kept its own copy at
    // the same position would fail here.
    for (int i = 0; i < table.GetCellCount(); ++i) {
        const boost::shared_ptr<CTableCell> cell = table.GetCell(i);
        EXPECT_TRUE(CTableDataXMLTestListed(table.m_VerticalSeperators, cell->m_LeftSeperator)) << i;
        EXPECT_TRUE(CTableDataXMLTestListed(table.m_VerticalSeperators, cell->m_RightSeperator)) << i;
        EXPECT_TRUE(CTableDataXMLTestListed(table.m_HorizontalSeperators, cell->m_TopSeperator)) << i;
        EXPECT_TRUE(CTableDataXMLTestListed(table.m_HorizontalSeperators, cell->m_BottomSeperator)) << i;
    }
    for (size_t i = 0; i < table.m_VerticalSeperators.GetCount(); ++i) {
        EXPECT_TRUE(table.m_VerticalSeperators[i]->GetStartBound()) << i;
        EXPECT_TRUE(table.m_VerticalSeperators[i]->GetEndBound()) << i;
    }
    for (size_t i = 0; i < table.m_HorizontalSeperators.GetCount(); ++i) {
        EXPECT_TRUE(table.m_HorizontalSeperators[i]->GetStartBound()) << i;
        EXPECT_TRUE(table.m_HorizontalSeperators[i]->GetEndBound()) << i;
    }
}

// Gets the element by saving a real text object, so escaping and layout attributes come from the
// writer and not from the test. The registration also serves the callers, which read the element
// back without registering the makers themselves.
std::string CTableDataXMLTestTextElement(const wchar_t* words)
{
    RegisterTextTableQuestionAnnotations();
    CComPtr<IAnnotation4Base> object = CoAnnotationText::CreateInstance(nullptr);
    CAtlString text(words);
    CFontInfo font(CAtlString(L"Arial"), 0, 12, false, false, false, 0);
    CTextHelper::SetText(object, text, &font, 0, 1000, false);
    CAtlStringA xml;
    EXPECT_EQ(S_OK, CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(object, xml, XSAVE_DEFAULT));
    return std::string(xml.GetString(), size_t(xml.GetLength()));
}

// A null pointer and an object that is not a text both give an empty string, because the
// dynamic_cast yields null for either. A comparison with non-empty words therefore fails instead
// of crashing.
std::wstring CTableDataXMLTestPlainText(IAnnotation4Base* object)
{
    const CoAnnotationText* text = dynamic_cast<const CoAnnotationText*>(object);
    if (!text)
        return std::wstring();
    std::wstring plain(text->getPlainText().GetString());
    // Line breaks at the end are cut so that a closing paragraph break does not disturb the
    // comparison; breaks inside the text stay.
    while (!plain.empty() && (plain.back() == L'\n' || plain.back() == L'\r'))
        plain.pop_back();
    return plain;
}

TEST(CTableDataXMLTest, TheCellOfTheTwoByTwoExample)
{
    CTableData table(nullptr, 560, 80, 2, 2);
    // The id is read from the cell and built into the expected text, so the test does not depend
    // on which number the brush was given. Cell 1 is the first row's second cell: 560 / 2 = 280
    // gives x and width, 80 / 2 = 40 the height.
    const int id = table.GetCell(1)->GetFillBrush().m_ID;
    CComPtr<IORVANXMLWriter> writer;
    IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer);
    EXPECT_EQ(S_OK, table.GetCell(1)->SaveToXML(XSAVE_DEFAULT, writer));
    const CAtlStringA text = writer->get_output();
    EXPECT_EQ(
        "<svg class=\"cell\" st_cellshow=\"1\" x=\"280.00\" y=\"0.00\" width=\"280.00\" height=\"40.00\">"
        "<st_cellset st_cellfill=\"none\" st_id=\""
            + std::to_string(id)
            + "\" font-family=\"Times New Roman\" font-size=\"26.67\" fill=\"#000000\"/></svg>",
        std::string(text.GetString()));
    // A null writer is accepted and counts as success.
    EXPECT_EQ(S_OK, table.GetCell(1)->SaveToXML(XSAVE_DEFAULT, nullptr));
}

TEST(CTableDataXMLTest, SharedEdgesWithinTheTolerance)
{
    // The first cell ends at x = 100. A second cell at 100.004 joins that line, giving lines at 0,
    // 100 and about 200. At 100.02 the distance is beyond the tolerance, so 0, 100, 100.02 and
    // 200.02 stay four lines. That small gap still loads, whereas an overlap of the same size is
    // refused.
    struct Case {
        float secondX;
        size_t lines;
        bool shared;
    } const cases[] = { { 100.004f, 3, true }, { 100.0f, 3, true }, { 100.02f, 4, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondX);
        CTableData table(nullptr, 0, 0, 0, 0);
        ASSERT_EQ(S_OK,
            CTableDataXMLTestLoad(
                table, CTableDataXMLTestCell(0, 0, 100, 40) + CTableDataXMLTestCell(c.secondX, 0, 100, 40)));
        ASSERT_EQ(2, table.GetCellCount());
        EXPECT_EQ(c.lines, table.m_VerticalSeperators.GetCount());
        EXPECT_EQ(c.shared, table.GetCell(0)->m_RightSeperator == table.GetCell(1)->m_LeftSeperator);
        CTableDataXMLTestConsistent(table);
    }
}

TEST(CTableDataXMLTest, PiecesOfAMergedCellsEdgeBecomeOneLine)
{
    CTableData table(nullptr, 0, 0, 0, 0);
    ASSERT_EQ(S_OK,
        CTableDataXMLTestLoad(table,
            CTableDataXMLTestCell(0, 0, 100, 80) + CTableDataXMLTestCell(100, 0, 100, 40)
                + CTableDataXMLTestCell(100, 40, 100, 40)));
    // The tall cell's right edge runs from 0 to 80, the left edges of its neighbours from 0 to 40
    // and from 40 to 80. All three pieces lie at x = 100 and must end up as one line beside the
    // borders at 0 and 200.
    ASSERT_EQ(3u, table.m_VerticalSeperators.GetCount());
    const boost::shared_ptr<CVerticalSeperator> middle = table.m_VerticalSeperators[1];
    EXPECT_EQ(100.0f, middle->m_Position);
    EXPECT_EQ(0.0f, middle->m_ExtentFrom);
    EXPECT_EQ(80.0f, middle->m_ExtentTo);
    // The bounds of a vertical line are the horizontal lines it ends on, here the top border at 0
    // and the bottom border at 80. The line at y = 40 merely meets it and does not divide it.
    EXPECT_EQ(0.0f, middle->GetStartBound()->m_Position);
    EXPECT_EQ(80.0f, middle->GetEndBound()->m_Position);
    // Cell order: the merged cell, then the right column top to bottom.
    EXPECT_EQ(middle, table.GetCell(0)->m_RightSeperator);
    EXPECT_EQ(middle, table.GetCell(1)->m_LeftSeperator);
    EXPECT_EQ(middle, table.GetCell(2)->m_LeftSeperator);
    // The line at y = 40 reaches from the middle line to the right border.
    EXPECT_EQ(table.GetCell(1)->m_BottomSeperator, table.GetCell(2)->m_TopSeperator);
    EXPECT_EQ(middle, table.GetCell(1)->m_BottomSeperator->GetStartBound());
    CTableDataXMLTestConsistent(table);
    // The arguments are column, then row. The slot in column 0, row 1 has no cell of its own and
    // is covered by the merged cell 0.
    EXPECT_EQ(0, table.CheckLeftTopPointInCell(0, 1));
}

TEST(CTableDataXMLTest, CellElementsReadBack)
{
    const std::string text = CTableDataXMLTestTextElement(L"Second");
    CTableData table(nullptr, 0, 0, 0, 0);
    ASSERT_EQ(S_OK,
        CTableDataXMLTestLoad(table,
            // The content as the first child is taken for the look.
            CTableDataXMLTestCell(0, 0, 100, 40, CTableDataXMLTestTextElement(L"First"))
                // Two contents: the second wins.
                + CTableDataXMLTestCell(100, 0, 100, 40,
                    "<st_cellset st_cellfill=\"#00ff00\"/>" + CTableDataXMLTestTextElement(L"First") + text)
                // A content no maker reads leaves the cell empty.
                + CTableDataXMLTestCell(0, 40, 100, 40, "<st_cellset/><unknownthing/>")
                + "<svg class=\"cell\" st_cellshow=\"0\" x=\"100\" y=\"40\" width=\"100\" height=\"40\"/>"
                // Another class, and none, are skipped.
                + "<svg class=\"Cell\" x=\"0\" y=\"80\" width=\"100\" height=\"40\"/>"
                + "<svg x=\"0\" y=\"80\" width=\"100\" height=\"40\"/>",
            "TABLE"));
    // Six "svg" elements go in and four cells come out. The cell class is matched with its case,
    // so "Cell" is skipped, while the outer class written as "TABLE" does not stop the load.
    ASSERT_EQ(4, table.GetCellCount());
    // The text element stood first and was used up as the look, so no content is left for the
    // cell. It also brings no font of its own into the cell: the property keeps the default one.
    EXPECT_FALSE(table.GetCell(0)->GetContent());
    EXPECT_EQ(CBasicCellProperty().GetFont(), table.GetCell(0)->GetProperty()->GetFont());
    ASSERT_TRUE(table.GetCell(1)->GetContent());
    EXPECT_EQ(L"Second", CTableDataXMLTestPlainText(table.GetCell(1)->GetContent()));
    EXPECT_EQ(0x00FF00u, table.GetCell(1)->GetFillBrush().Pseudo_GetColor());
    EXPECT_FALSE(table.GetCell(2)->GetContent());
    // A missing st_cellshow means shown; cell 3 carries "0" and is hidden, yet it still counts as
    // a cell.
    EXPECT_TRUE(table.GetCell(0)->GetShow());
    EXPECT_TRUE(table.GetCell(2)->GetShow());
    EXPECT_FALSE(table.GetCell(3)->GetShow());
    CTableDataXMLTestConsistent(table);
    // The content was fitted into its cell.
    RectF box;
    table.GetCell(1)->GetContent()->get_RawPosition(&box);
    // The cell spans x from 100 to 200. The hundredth on either side leaves room for rounding in
    // the float layout.
    EXPECT_GE(box.X, 100 - 0.01);
    EXPECT_LE(box.GetRight(), 200 + 0.01);
}

TEST(CTableDataXMLTest, WebExportHoldsTheCellsHtmlForm)
{
    CTableData table(nullptr, 200, 40, 1, 2);
    CAtlStringA xml(CTableDataXMLTestTextElement(L"Hidden").c_str());
    CComPtr<IAnnotation4Base> content;
    ASSERT_EQ(
        S_OK, CXMLAnnotationHelper::CreateAnnotationFromXMLText(xml.GetString(), nullptr, &content, false));
    // The cell gets the content directly, not through a load, so this test covers the export
    // alone.
    table.GetCell(0)->SetContent(content);
    table.GetCell(1)->SetShow(false);
    const std::string web = CTableDataXMLTestSave(table, XSAVE_WEBEXPORT);
    // No "st_cellset": a "rect" of the cell with the content inside.
    EXPECT_EQ(0u,
        web.find("<svg class=\"cell\" st_cellshow=\"1\"><rect x=\"0.00\" y=\"0.00\" width=\"100.00\" "
                 "height=\"40.00\""));
    EXPECT_EQ(std::string::npos, web.find("st_cellset"));
    EXPECT_NE(std::string::npos, web.find("Hidden"));
    // A hidden cell is still exported with its rectangle, and just the flag tells it apart. Its x
    // is 100 because the width of 200 is shared by two columns.
    EXPECT_NE(std::string::npos, web.find("<svg class=\"cell\" st_cellshow=\"0\"><rect x=\"100.00\""));
    EXPECT_NE(std::string::npos, CTableDataXMLTestSave(table).find("Hidden"));
}

// A content that cannot be written (nested too deep, say).
class CTableDataXMLTestUnsaved : public TestBox {
public:
    // Fails without touching the writer, so whatever the output holds was written by the table and
    // its cells.
    HRESULT SaveToXML(XSAVE, IORVANXMLWriter*, long) override { return CXMLAnnotationHelper::NestedTooDeep; }
};

TEST(CTableDataXMLTest, AContentThatCannotBeWrittenFailsTheSave)
{
    CTableData table(nullptr, 200, 40, 1, 2);
    CComPtr<IAnnotation4Base> content;
    // Attach adds no reference: the pointer takes over the one the new object starts with. Plain
    // assignment would count one more and leak the object.
    content.Attach(new CTableDataXMLTestUnsaved);
    table.GetCell(0)->SetContent(content);
    CComPtr<IORVANXMLWriter> writer;
    IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer);
    // The content's own error code must come out unchanged, not turned into a general failure.
    EXPECT_EQ(CXMLAnnotationHelper::NestedTooDeep, table.SaveToXML(XSAVE_DEFAULT, writer));
    // The web-page export writes the content too, and passes its failure on
    // with every element closed.
    CComPtr<IORVANXMLWriter> web;
    IORVANXMLWriter::CreateORVANXMLWriterOnString(&web);
    EXPECT_EQ(CXMLAnnotationHelper::NestedTooDeep, table.SaveToXML(XSAVE_WEBEXPORT, web));
    const CAtlStringA text = web->get_output();
    TiXmlDocument parsed;
    // The output is a row of cell elements without a common root, so it is wrapped before parsing.
    // An element left open by the failed save would then show up as a parse error.
    parsed.Parse((std::string("<g>") + text.GetString() + "</g>").c_str());
    EXPECT_FALSE(parsed.Error()) << text.GetString();
}

TEST(CTableDataXMLTest, MergedAndRemovedSlotsRoundTrip)
{
    // Lines at x = 0, 100, 200, 300 and y = 0, 40, 80, 120 make a 3 x 3 grid. Cell 0 covers two
    // columns of the top row, cell 2 covers two rows of the first column, and the slot from (200,
    // 80) to (300, 120) has no cell.
    const std::string cells = CTableDataXMLTestCell(0, 0, 200, 40)
        + CTableDataXMLTestCell(200, 0, 100, 40, "<st_cellset st_cellfill=\"#ff0000\" st_id=\"77\"/>")
        + CTableDataXMLTestCell(
            0, 40, 100, 80, "<st_cellset/>" + CTableDataXMLTestTextElement(L"a < b & \"c\""))
        + CTableDataXMLTestCell(100, 40, 100, 40) + CTableDataXMLTestCell(200, 40, 100, 40)
        + CTableDataXMLTestCell(100, 80, 100, 40);
    CTableData first(nullptr, 0, 0, 0, 0);
    ASSERT_EQ(S_OK, CTableDataXMLTestLoad(first, cells));
    ASSERT_EQ(6, first.GetCellCount());
    CTableDataXMLTestConsistent(first);
    // Column 2, row 2 is the slot without a cell, which gives -1. Column 1, row 0 lies under the
    // wide cell 0, so the covering cell's index is returned.
    EXPECT_EQ(-1, first.CheckLeftTopPointInCell(2, 2));
    EXPECT_EQ(0, first.CheckLeftTopPointInCell(1, 0));
    const std::string saved = CTableDataXMLTestSave(first);

    CTableData second(nullptr, 0, 0, 0, 0);
    ASSERT_EQ(S_OK, CTableDataXMLTestLoad(second, saved));
    CTableDataXMLTestConsistent(second);
    // The saved text is compared with a second save, not with the input, because the input has
    // three decimals and fewer attributes than the writer produces. Equal texts show that nothing
    // is lost or shifted by going through the page form again.
    EXPECT_EQ(saved, CTableDataXMLTestSave(second));
    EXPECT_EQ(first.m_VerticalSeperators.GetCount(), second.m_VerticalSeperators.GetCount());
    EXPECT_EQ(first.m_HorizontalSeperators.GetCount(), second.m_HorizontalSeperators.GetCount());
    ASSERT_TRUE(second.GetCell(2)->GetContent());
    EXPECT_EQ(L"a < b & \"c\"", CTableDataXMLTestPlainText(second.GetCell(2)->GetContent()));
    EXPECT_EQ(77, second.GetCell(1)->GetFillBrush().m_ID);
}

TEST(CTableDataXMLTest, RefusalsAndSkips)
{
    // A height of 0 puts the top and bottom edge on one line, and a width of 0.005 does the same
    // to left and right, since it is within the tolerance. In the last case -1e39 is beyond the
    // range of a float, so that cell is skipped like those with "nan" and "inf", and the two good
    // cells still form a table.
    struct Case {
        const char* name;
        std::string cells;
        HRESULT result;
        // Counts the cells in the table after the call, also when it is refused. A refusal over
        // the lines comes after the cells were made and leaves them there, unlike the refusal of
        // overlapping cells, which empties the table.
        int cellsMade;
    } const cases[] = {
        { "no cell element", "<st_tableset/><rect/>", E_INVALIDARG, 0 },
        { "a line without both bounds", CTableDataXMLTestCell(0, 0, 100, 0), E_INVALIDARG, 1 },
        { "a cell short of a side",
            CTableDataXMLTestCell(0, 0, 100, 40) + CTableDataXMLTestCell(0, 0, 0.005f, 40), E_INVALIDARG, 2 },
        // A table of no cells writes what no read takes: refused here.
        { "every cell element skipped", "<svg class=\"cell\" x=\"1\"/><svg class=\"row\"/>", E_INVALIDARG,
            0 },
        { "no rectangle readable",
            "<svg class=\"cell\" x=\"nan\" y=\"0\" width=\"10\" height=\"10\"/>"
            "<svg class=\"cell\" x=\"0\" y=\"0\" width=\"inf\" height=\"10\"/>",
            E_INVALIDARG, 0 },
        { "not finite",
            CTableDataXMLTestCell(0, 0, 100, 40)
                + "<svg class=\"cell\" x=\"nan\" y=\"0\" width=\"100\" height=\"40\"/>"
                + "<svg class=\"cell\" x=\"100\" y=\"0\" width=\"inf\" height=\"40\"/>"
                + "<svg class=\"cell\" x=\"100\" y=\"-1e39\" width=\"10\" height=\"40\"/>"
                + "<svg class=\"cell\" x=\"100\" y=\"0\" width=\"10\" height=\"NaN\"/>"
                + CTableDataXMLTestCell(100, 0, 100, 40),
            S_OK, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTableData table(nullptr, 0, 0, 0, 0);
        EXPECT_EQ(c.result, CTableDataXMLTestLoad(table, c.cells));
        EXPECT_EQ(c.cellsMade, table.GetCellCount());
        // A refused table may hold lines that lack a bound, so the check applies to loaded tables
        // alone.
        if (c.result == S_OK)
            CTableDataXMLTestConsistent(table);
    }
    CTableData table(nullptr, 0, 0, 0, 0);
    // No element at all is a success with nothing read, while an element without usable cells is
    // refused.
    EXPECT_EQ(S_OK, table.LoadFromXML(nullptr, nullptr));
    EXPECT_EQ(0, table.GetCellCount());
}

// The model's edits assume cells never overlap: a table whose cells do is
// refused whole, while cells that touch (on one line, or within a
// hundredth of each other) read.
TEST(CTableDataXMLTest, OverlappingCellsRefusedTouchingCellsRead)
{
    const std::string left = CTableDataXMLTestCell(0, 0, 100, 40);
    // The limit is the same hundredth that joins lines: 100.008 and 100.005 against 100 pass,
    // 100.02 does not. Overlaps give E_FAIL, which keeps them apart from the E_INVALIDARG of
    // unusable input. The cases that load have two cells each, and the loop below relies on that.
    const struct {
        const char* name;
        std::string cells;
        HRESULT result;
    } cases[] = {
        { "side by side", left + CTableDataXMLTestCell(100, 0, 100, 40), S_OK },
        { "one above the other", left + CTableDataXMLTestCell(0, 40, 100, 40), S_OK },
        { "edges within the line tolerance",
            CTableDataXMLTestCell(0, 0, 100.008f, 40) + CTableDataXMLTestCell(100, 0, 100, 40), S_OK },
        { "less than a hundredth over",
            CTableDataXMLTestCell(0, 0, 100.005f, 40) + CTableDataXMLTestCell(100, 0, 100, 40), S_OK },
        { "half over", left + CTableDataXMLTestCell(50, 0, 100, 40), E_FAIL },
        { "two hundredths over",
            CTableDataXMLTestCell(0, 0, 100.02f, 40) + CTableDataXMLTestCell(100, 0, 100, 40), E_FAIL },
        { "the same cell twice", left + left, E_FAIL },
        { "a cell inside another", left + CTableDataXMLTestCell(25, 10, 50, 20), E_FAIL },
        { "a row over a 2 x 1 grid",
            left + CTableDataXMLTestCell(100, 0, 100, 40) + CTableDataXMLTestCell(0, 20, 200, 40), E_FAIL },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTableData table(nullptr, 0, 0, 0, 0);
        EXPECT_EQ(c.result, CTableDataXMLTestLoad(table, c.cells));
        if (c.result == S_OK) {
            EXPECT_EQ(2, table.GetCellCount());
            CTableDataXMLTestConsistent(table);
        } else {
            // Nothing half-built is left behind.
            EXPECT_EQ(0, table.GetCellCount());
            // Lines and brushes are checked too, because a count of the cells alone would miss
            // leftovers in these lists.
            EXPECT_TRUE(table.m_VerticalSeperators.IsEmpty());
            EXPECT_TRUE(table.m_HorizontalSeperators.IsEmpty());
            EXPECT_TRUE(table.m_Brushes.IsEmpty());
            EXPECT_TRUE(table.m_BrushConfigs.IsEmpty());
        }
    }
}

TEST(CTableDataXMLTest, TooManyCellElementsRefusedBeforeAnyIsMade)
{
    std::string many;
    // The cells are laid out 101 to a row: 99 full rows make 9999, and the last two stand at y =
    // 99. They touch without overlapping, so the number is the one reason for the refusal.
    for (int i = 0; i < 10001; ++i)
        many += "<svg class=\"cell\" x=\"" + std::to_string(i % 101) + "\" y=\"" + std::to_string(i / 101)
            + "\" width=\"1\" height=\"1\"/>";
    CTableData table(nullptr, 0, 0, 0, 0);
    EXPECT_EQ(E_INVALIDARG, CTableDataXMLTestLoad(table, many));
    EXPECT_EQ(0, table.GetCellCount());
    EXPECT_TRUE(table.m_VerticalSeperators.IsEmpty());

    // The limit is shared by all tables of the process. Checking the default with an ASSERT before
    // changing it ensures that the value put back at the end is the one found here.
    ASSERT_EQ(10000u, CTableData::GetMaxCells());
    CTableData::SetMaxCells(2);
    CTableData three(nullptr, 0, 0, 0, 0);
    EXPECT_EQ(E_INVALIDARG,
        CTableDataXMLTestLoad(three,
            CTableDataXMLTestCell(0, 0, 1, 1) + CTableDataXMLTestCell(1, 0, 1, 1)
                + CTableDataXMLTestCell(2, 0, 1, 1)));
    CTableData two(nullptr, 0, 0, 0, 0);
    // Two cells under a limit of two load: the limit itself is still allowed, and three are
    // refused above.
    EXPECT_EQ(S_OK,
        CTableDataXMLTestLoad(two, CTableDataXMLTestCell(0, 0, 1, 1) + CTableDataXMLTestCell(1, 0, 1, 1)));
    // Only cell elements count: other elements beside them do not tip a
    // table within the limit over it.
    CTableData mixed(nullptr, 0, 0, 0, 0);
    EXPECT_EQ(S_OK,
        CTableDataXMLTestLoad(mixed,
            "<svg class=\"note\"/>" + CTableDataXMLTestCell(0, 0, 1, 1) + "<svg/>"
                + CTableDataXMLTestCell(1, 0, 1, 1)));
    EXPECT_EQ(2, mixed.GetCellCount());
    // The same limit holds for a new grid.
    EXPECT_EQ(0, CTableData(nullptr, 300, 300, 3, 1).GetCellCount());
    // Must be put back for the tests that follow in the same process. The 2 x 3 grid of the
    // selection test, for one, would come out with no cells under a limit of 2. The checks since
    // the change are EXPECTs, so a failed one does not skip this line.
    CTableData::SetMaxCells(10000);
}

TEST(CTableDataXMLTest, NumbersInTheCLocaleUnderADecimalComma)
{
    // Declared for the whole test so that load and save both run under the decimal comma. A reader
    // that followed the locale would stop at the point and take "100.25" for 100.
    GermanProcessLocale german(GermanProcessLocale::CppGlobal);
    if (!german.available())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    CTableData table(nullptr, 0, 0, 0, 0);
    ASSERT_EQ(S_OK,
        CTableDataXMLTestLoad(table,
            "<svg class=\"cell\" x=\"0.5\" y=\"0\" width=\"100.25\" height=\"40\"><st_cellset "
            "opacity=\"0.50\"/></svg>"));
    ASSERT_EQ(1, table.GetCellCount());
    // Both 0.5 and 100.25 are exact in binary, so the rectangles can be compared without a
    // tolerance.
    EXPECT_EQ(RectF(0.5f, 0, 100.25f, 40), table.GetCellRect(0));
    const std::string saved = CTableDataXMLTestSave(table);
    EXPECT_NE(std::string::npos, saved.find("x=\"0.50\" y=\"0.00\" width=\"100.25\"")) << saved;
    EXPECT_NE(std::string::npos, saved.find("opacity=\"0.50\"")) << saved;
}

// A table object of the tests: reads its element into a model.
class CTableDataXMLTestTable : public TestBox {
public:
    CTableDataXMLTestTable()
        : TestBox(ANNOTATION_TABLE)
    {
    }
    // The look is a child of the table element and is read before the cells; without one the model
    // keeps its defaults. A null element passes through to the model, which accepts it.
    HRESULT LoadFromXML(TiXmlElement* element) override
    {
        if (TiXmlElement* look = element ? element->FirstChildElement("st_tableset") : nullptr)
            model.LoadPropertyFromXML(look);
        return model.LoadFromXML(element, nullptr);
    }
    // Starts without rows or columns, so the cells found after a load all come from the element.
    // It is public so that the tests can look inside the object a maker returned.
    CTableData model { nullptr, 0, 0, 0, 0 };
};

// Has the form RegisterAnnotationMaker takes; the file manager is not needed. Once registered, it
// decides which object stands for a table element, both for selections and for tables nested in
// cells.
CComPtr<IAnnotation4Base> CTableDataXMLTestMakeTable(ITempFileManager*)
{
    CComPtr<IAnnotation4Base> table;
    table.Attach(new CTableDataXMLTestTable);
    return table;
}

TEST(CTableDataXMLTest, SelectedCellsAsATable)
{
    CTableData table(nullptr, 300, 80, 2, 3);
    CAtlStringA xml(CTableDataXMLTestTextElement(L"Inside").c_str());
    CComPtr<IAnnotation4Base> content;
    ASSERT_EQ(
        S_OK, CXMLAnnotationHelper::CreateAnnotationFromXMLText(xml.GetString(), nullptr, &content, false));
    // Cells are counted row by row, so in this grid of three columns index 4 is the middle cell of
    // the second row, at (100, 40) and 100 x 40 in size.
    table.GetCell(4)->SetContent(content);

    IAnnotation4Base* result = nullptr;
    // With nothing selected the call succeeds and hands out null, and so it does below for a
    // single selected cell that is empty. Callers have to test the pointer as well as the result.
    EXPECT_EQ(S_OK, table.CloneSelectedAsTable(&result, nullptr));
    EXPECT_FALSE(result);
    table.GetCell(0)->SetSelected(true);
    EXPECT_EQ(S_OK, table.CloneSelectedAsTable(&result, nullptr));
    EXPECT_FALSE(result);
    table.GetCell(0)->SetSelected(false);
    table.GetCell(4)->SetSelected(true);
    EXPECT_EQ(S_OK, table.CloneSelectedAsTable(&result, nullptr));
    // One selected cell with content gives that very object, not a table and not a copy. The
    // result carries a reference of its own, so it is released here even though content still
    // holds the object.
    EXPECT_EQ(content.p, result);
    if (result)
        result->Release();
    // Cleared so that the next check cannot pass on the pointer just released.
    result = nullptr;

    // From two selected cells on, a table object is made through the registered maker, so the
    // test's own class has to stand in before the call.
    RegisterAnnotationMaker(ANNOTATION_TABLE, CTableDataXMLTestMakeTable);
    table.GetCell(5)->SetSelected(true);
    // A thickness set on the source, so that finding 7 in the new table shows the look was carried
    // over and not just the cells.
    table.m_TableProperty.SetLineThickness(7);
    EXPECT_EQ(S_OK, table.CloneSelectedAsTable(&result, nullptr));
    ASSERT_TRUE(result);
    CTableDataXMLTestTable* made = dynamic_cast<CTableDataXMLTestTable*>(result);
    ASSERT_TRUE(made);
    ASSERT_EQ(2, made->model.GetCellCount());
    // The cells keep their rectangles from the source table, at x = 100 and 200 and y = 40; they
    // are not moved to the origin.
    EXPECT_EQ(table.GetCellRect(4), made->model.GetCellRect(0));
    EXPECT_EQ(table.GetCellRect(5), made->model.GetCellRect(1));
    EXPECT_TRUE(made->model.GetCell(0)->GetContent());
    EXPECT_EQ(7, made->model.m_TableProperty.GetOutLineProperty().GetLineThickness());
    result->Release();
    // The registry outlives the test, so the test's maker is taken out and the usual ones are
    // registered again.
    RegisterAnnotationMaker(ANNOTATION_TABLE, nullptr);
    RegisterTextTableQuestionAnnotations();

    // The saved form of the selection: a bare table element with its look.
    CComPtr<IORVANXMLWriter> writer;
    IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer);
    table.SaveSelectedCellsToXMLAsTable(XSAVE_WEBEXPORT, writer);
    const std::string text = writer->get_output().GetString();
    EXPECT_EQ(0u, text.find("<g class=\"table\"><st_tableset stroke=\"#000000\" stroke-width=\"7\"")) << text;
    size_t cells = 0;
    // Searching on from one character past the last hit finds each later cell element once. The
    // two selected cells must appear and the other four must not.
    for (size_t at = text.find("<svg class=\"cell\""); at != std::string::npos;
         at = text.find("<svg class=\"cell\"", at + 1))
        ++cells;
    EXPECT_EQ(2u, cells);
    // There is no result to check: the call has to return without using the null writer.
    table.SaveSelectedCellsToXMLAsTable(XSAVE_WEBEXPORT, nullptr);
}

TEST(CTableDataXMLTest, TablesNestedInCellsStopAtTheReadingDepth)
{
    RegisterAnnotationMaker(ANNOTATION_TABLE, CTableDataXMLTestMakeTable);
    // Forty levels more than the reader accepts, so the limit must be reached before the text runs
    // out.
    const int levels = CXMLAnnotationHelper::MaxLoadDepth + 40;
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "<svg class=\"cell\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"><st_cellset/><g "
                "class=\"table\">";
    text += CTableDataXMLTestCell(0, 0, 10, 10);
    // Each level opened a cell and then a table inside it, so they are closed in the reverse
    // order.
    for (int i = 0; i < levels; ++i)
        text += "</g></svg>";
    CTableData table(nullptr, 0, 0, 0, 0);
    // Reaching the depth limit does not fail the load: the outer levels are kept and the deeper
    // ones left out.
    ASSERT_EQ(S_OK, CTableDataXMLTestLoad(table, text));
    int depth = 0;
    // Walks down through the single cell of each table until one has no content. The type is
    // asserted before the step down, since the next level is the model inside that object.
    for (const CTableData* level = &table; level && level->GetCellCount() == 1;) {
        IAnnotation4Base* content = nullptr;
        if (!level->GetCellContent(0, &content))
            break;
        const CTableDataXMLTestTable* inner = dynamic_cast<const CTableDataXMLTestTable*>(content);
        ASSERT_TRUE(inner);
        level = &inner->model;
        ++depth;
    }
    // The lower bound matters as well: a reader that dropped every nested table would meet the
    // upper one.
    EXPECT_GT(depth, 0);
    EXPECT_LE(depth, CXMLAnnotationHelper::MaxLoadDepth);
    RegisterAnnotationMaker(ANNOTATION_TABLE, nullptr);
    RegisterTextTableQuestionAnnotations();
}

TEST(CTableDataXMLTest, BlankSlotStyle)
{
    CTableData table(nullptr, 200, 80, 2, 2);
    // Taking the cell out of the list directly leaves the grid lines as they were, so slot (0, 0)
    // becomes blank inside an otherwise whole 2 x 2 grid.
    table.m_Cells.RemoveAt(0);
    CComPtr<IORVANXMLWriter> writer;
    IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer);
    writer->startElement("td");
    // Writes attributes and no element, so it has to come between startElement and the first child
    // or the end. The slots to the right and below still have cells, hence just the left and top
    // borders are styled.
    table.WriteBlankAreaAttribute(0, 0, writer);
    writer->endElement("td");
    EXPECT_EQ(
        "<td style='vertical-align:top;border-left-style:none;border-left-width:0px;border-left-color:white;"
        "border-top-style:none;border-top-width:0px;border-top-color:white'/>",
        std::string(writer->get_output().GetString()));

    // A slot with blank neighbours on the right and below too.
    CTableData lone(nullptr, 100, 40, 1, 1);
    CComPtr<IORVANXMLWriter> other;
    IORVANXMLWriter::CreateORVANXMLWriterOnString(&other);
    other->startElement("td");
    lone.WriteBlankAreaAttribute(1, 1, other);
    other->endElement("td");
    const std::string text = other->get_output().GetString();
    for (const char* side : { "left", "top", "bottom", "right" })
        EXPECT_NE(std::string::npos, text.find(std::string("border-") + side + "-color:white")) << side;
    table.WriteBlankAreaAttribute(0, 0, nullptr);
}

} // namespace
