// The table object: construction, the face's pass-throughs and re-syncs,
// page points, hit tests, property routing, the saved form and loading,
// redraw requests through the table, and the places that walk a table's
// cells.

#include "CoAnnotationTable.h"

#include "AnnotationFactory.h"
#include "CAnnotationArray.h"
#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CColorProp.h"
#include "CFakeAnnotation4List.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CTableCell.h"
#include "CTableData.h"
#include "CTableRecognizer.h"
#include "CXMLAnnotationHelper.h"
#include "GXTestCanvas.h"
#include "GermanProcessLocale.h"
#include "IAnnotationConnectionEndPoint.h"
#include "IORVANXMLWriter.h"
#include "IRedrawAdvise.h"
#include "RegisterInkAnnotations.h"
#include "RichTextBuilder.h"
#include "TableContentProbes.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

namespace {

// Makes a table with no file manager (the null first argument). A size that is refused gives a
// null pointer, so a caller that passes unusual sizes must check before use.
CComPtr<IAnnotation4Base> CoAnnotationTableTestMake(unsigned rows, unsigned columns)
{
    return CoAnnotationTable::CreateSizedInstance(nullptr, rows, columns);
}

// The pointer returned is borrowed and adds no reference, so the smart pointer passed in has to
// outlive it. A null object, or one of another class, gives null.
CoAnnotationTable* CoAnnotationTableTestOf(const CComPtr<IAnnotation4Base>& object)
{
    return dynamic_cast<CoAnnotationTable*>(object.p);
}

// Turns the four edges into the position and size that RectF takes. The width is a difference of
// two floats, so exact comparisons hold between tables measured through this same helper.
RectF CoAnnotationTableTestRect(IAnnotation4Base* object)
{
    float left, top, right, bottom;
    object->get_RawPosition(&left, &top, &right, &bottom);
    return RectF(left, top, right - left, bottom - top);
}

// Saves into a string. Without a result pointer a failed save is reported here as a non-fatal
// failure; with one, the caller judges the code. Either way the text written so far is returned.
std::string CoAnnotationTableTestSave(IAnnotation4Base* object, XSAVE flavour, HRESULT* result = nullptr)
{
    CComPtr<IORVANXMLWriter> writer;
    IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer);
    const HRESULT saved = object->SaveToXML(flavour, writer, 0);
    if (result)
        *result = saved;
    else
        EXPECT_EQ(S_OK, saved);
    const CAtlStringA text = writer->get_output();
    // The length is passed along, so the copy does not depend on finding a terminating zero.
    return std::string(text.GetString(), size_t(text.GetLength()));
}

// Parses the text and hands its root element to the object. The element belongs to the local
// document and dies with it on return, so the object must have copied what it needs by then.
// Malformed text is reported, but the load is still tried.
HRESULT CoAnnotationTableTestLoad(IAnnotation4Base* object, const std::string& xml)
{
    TiXmlDocument document;
    document.Parse(xml.c_str());
    EXPECT_FALSE(document.Error()) << xml;
    return object->LoadFromXML(document.RootElement());
}

// Refills the caller's list and returns that same list, so a call can stand directly as an
// argument. Each use replaces what the list held before, so two argument lists in one call would
// need two variables.
CAtlArray<int>& CoAnnotationTableTestList(CAtlArray<int>& list, std::initializer_list<int> cells)
{
    list.RemoveAll();
    for (const int c : cells)
        list.Add(c);
    return list;
}

// Records redraw requests in place of the application: ids in order of arrival, rectangles as a
// count, so that the two overloads can be told apart.
class CoAnnotationTableTestAdvise : public IRedrawAdvise {
public:
    void RequestRedraw(unsigned int id) override { ids.push_back(id); }
    void RequestRedraw(tagRECT) override { ++rects; }
    std::vector<unsigned int> ids;
    int rects = 0;
};

// A content whose save fails, as one nested too deep does.
class CoAnnotationTableTestUnsaved : public TestBox {
public:
    HRESULT SaveToXML(XSAVE, IORVANXMLWriter* writer, long) override
    {
        // The element is opened and closed before the failure is returned, so the content leaves
        // the writer balanced. Any element still open after the save is then the table's.
        writer->startElement("broken");
        writer->endElement("broken");
        return CXMLAnnotationHelper::NestedTooDeep;
    }
};

// A content with a sound file (property 14).
class CoAnnotationTableTestSounding : public TestBox {
public:
    HRESULT GetProperty(CAnnProp* property) override
    {
        // The null check comes first because the id is read from the property. The cast then keeps
        // the path from being written into a property of another kind, which falls through to the
        // base like other ids do.
        if (property && property->m_ID == 14) {
            if (CStringProp* path = dynamic_cast<CStringProp*>(property)) {
                path->m_Value = L"/nonexistent/bell.wav";
                return S_OK;
            }
        }
        return TestBox::GetProperty(property);
    }
};

} // namespace

class CoAnnotationTableFixture : public ::testing::Test {
protected:
    // Runs before each test, so both registrations are repeated when several tests share a process
    // and have to tolerate that.
    void SetUp() override
    {
        RegisterInkAnnotations();
        RegisterTextTableQuestionAnnotations();
    }
};

TEST_F(CoAnnotationTableFixture, ConstructionAndMakers)
{
    CComPtr<IAnnotation4Base> table = CoAnnotationTableTestMake(3, 4);
    EXPECT_EQ(ANNOTATION_TABLE, table->GetAnnotationType());
    const RectF r = CoAnnotationTableTestRect(table);
    EXPECT_EQ(0, r.X);
    EXPECT_EQ(0, r.Y);
    EXPECT_EQ(560, r.Width);
    // A sized table is 560 wide whatever its column count, and starts 40 high per row: 3 rows give
    // 120.
    EXPECT_EQ(120, r.Height);
    CComPtr<IAnnotation4Table> face = CAnnotationManipulator::MakeTable(table);
    ASSERT_TRUE(face);
    EXPECT_EQ(12, face->GetCellCount());
    EXPECT_EQ(3, face->GetRawRows());
    EXPECT_EQ(4, face->GetRawColumns());
    EXPECT_FALSE(table->AllowRotate());
    EXPECT_FALSE(table->CanBeDroppedIntoTable());
    // The call reports success and yet the angle stays 0, so a caller cannot learn from the result
    // that a table does not turn.
    EXPECT_EQ(S_OK, table->put_Rotation(30, nullptr));
    EXPECT_EQ(0, table->get_Rotation());
    EXPECT_TRUE(table->HasMoveHandle());

    CComPtr<IAnnotation4Base> made = CreateAnnotationObject(ANNOTATION_TABLE, nullptr);
    ASSERT_TRUE(made);
    // Made by type alone, the table has 2 rows and 2 columns: 2 rows of 40 give the height 80, and
    // there are 4 cells.
    EXPECT_EQ(80, CoAnnotationTableTestRect(made).Height);
    EXPECT_EQ(4, CAnnotationManipulator::MakeTable(made)->GetCellCount());
    // An empty file manager pointer is enough to make a table by size.
    CComPtr<IAnnotation4Base> sized = CreateTableAnnotation(boost::shared_ptr<ITempFileManager>(), 1, 5);
    ASSERT_TRUE(sized);
    EXPECT_EQ(5, CAnnotationManipulator::MakeTable(sized)->GetCellCount());
}

TEST_F(CoAnnotationTableFixture, QueryInterfaceAnswersItsFacesOnly)
{
    CComPtr<IAnnotation4Base> table = CoAnnotationTableTestMake(2, 2);
    struct Case {
        _GUID iid;
        HRESULT expected;
    } cases[] = {
        { IID_IUnknown, S_OK },
        { UUID_IAnnotation4Base, S_OK },
        { UUID_IAnnotation4Table, S_OK },
        { UUID_IAnnotation4ActiveContent, S_OK },
        { UUID_IAnnotationConnectionEndPoint, E_NOINTERFACE },
        { UUID_IAnnotation4List, E_NOINTERFACE },
    };
    for (const Case& c : cases) {
        // Starts as a non-null dummy so that a refused query is seen to reset it to null. The
        // dummy is not dereferenced.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(c.expected, table->QueryInterface(c.iid, &out));
        EXPECT_EQ(c.expected == S_OK, out != nullptr);
        if (out)
            static_cast<IUnknown*>(out)->Release();
    }
}

TEST_F(CoAnnotationTableFixture, GetCellsAndSplitting)
{
    CComPtr<IAnnotation4Base> table = CoAnnotationTableTestMake(2, 2);
    CComPtr<IAnnotation4Table> face = CAnnotationManipulator::MakeTable(table);
    CAtlArray<int> cells;
    // A point outside the table gives a list with the single entry -1, not an empty list, so
    // callers must test the value and not just the count.
    face->GetCells(PointF(900, 900), PointF(900, 900), cells);
    ASSERT_EQ(1u, cells.GetCount());
    EXPECT_EQ(-1, cells[0]);
    cells.RemoveAll();
    // Cells are 280 by 40 and numbered row by row. The point lies in column 1 (300 is past 280) of
    // row 1 (50 is past 40), so the index is 1 * 2 + 1 = 3.
    face->GetCells(PointF(300, 50), PointF(300, 50), cells);
    ASSERT_EQ(1u, cells.GetCount());
    EXPECT_EQ(3, cells[0]);
    cells.RemoveAll();
    // The corners are given from bottom right to top left: the range must be put in order first,
    // or it would come out empty and not cover all four cells.
    face->GetCells(PointF(500, 60), PointF(10, 10), cells);
    EXPECT_EQ(4u, cells.GetCount());

    CAtlArray<int> list;
    // Of no cell, one cell and two cells, just the single one can be split; two neighbouring cells
    // would have to be merged first.
    EXPECT_FALSE(face->CanSplitCells(CoAnnotationTableTestList(list, {})));
    EXPECT_TRUE(face->CanSplitCells(CoAnnotationTableTestList(list, { 2 })));
    EXPECT_FALSE(face->CanSplitCells(CoAnnotationTableTestList(list, { 0, 1 })));
    // The result is white and not the colour being passed in, so it cannot be read as an echo of
    // the argument.
    EXPECT_EQ(0x00FFFFFFu, face->SetCellFillColor(0, 0x0000FF));
}

TEST_F(CoAnnotationTableFixture, IndicesOutsideTheTableChangeNothing)
{
    CComPtr<IAnnotation4Base> table = CoAnnotationTableTestMake(2, 2);
    CComPtr<IAnnotation4Table> face = CAnnotationManipulator::MakeTable(table);
    CAtlArray<int> list;
    // A 2 by 2 table has cells 0 to 3, so these are the value just below the range, the one just
    // above it and one far beyond.
    for (const int bad : { -1, 4, 1000 }) {
        // The valid cell 0 goes in front of the bad index: the whole list has to be refused, and
        // not worked through up to the first bad entry.
        CoAnnotationTableTestList(list, { 0, bad });
        EXPECT_EQ(E_INVALIDARG, face->MergeCells(list));
        EXPECT_EQ(E_INVALIDARG, face->SelectCells(list));
        EXPECT_EQ(E_INVALIDARG, face->DeleteRow(list));
        EXPECT_EQ(E_INVALIDARG, face->InsertColumn(list));
        EXPECT_EQ(E_INVALIDARG, face->RemoveCells(list));
        EXPECT_FALSE(face->IsRectangular(list));
        EXPECT_FALSE(face->IsRow(list));
        EXPECT_FALSE(face->CanMergeCells(list));
        EXPECT_FALSE(face->CanDeleteColumn(list));
        EXPECT_FALSE(face->CanRemoveCells(list));
        EXPECT_EQ(E_INVALIDARG, face->SplitCell(bad, 2, 2));
        // The calls report a bad index in different ways: list operations and the split with
        // E_INVALIDARG, content queries by index with -1 or false.
        EXPECT_EQ(-1, face->SetCellContent(bad, TableProbeBox()));
        EXPECT_EQ(-1, face->GetCellContentType(bad));
        float x, y, w, h;
        EXPECT_FALSE(face->GetCellBoundingBox(bad, x, y, w, h));
        IAnnotation4Base* content = nullptr;
        EXPECT_FALSE(face->GetCellContent(bad, &content));
        CAnnotationArray objects;
        objects.Add(TableProbeBox());
        CAtlArray<CTableDropUndo> undo;
        CAtlArray<int> changed;
        // A drop on a cell that does not exist is no error. It returns S_OK, and the empty list of
        // changed cells is what tells the caller that nothing was placed.
        EXPECT_EQ(S_OK, face->DropAnnotationsAt(bad, objects, undo, &changed));
        EXPECT_EQ(0u, changed.GetCount());
    }
    // Checked after all three rounds, so a change made by any one of the refused calls would show
    // here, including a selection of cell 0.
    EXPECT_EQ(4, face->GetCellCount());
    EXPECT_EQ(0, face->GetSelCount());
}

TEST_F(CoAnnotationTableFixture, RectangleFollowsTheModel)
{
    CComPtr<IAnnotation4Base> table = CoAnnotationTableTestMake(3, 2);
    CComPtr<IAnnotation4Table> face = CAnnotationManipulator::MakeTable(table);
    CTableData* model = CoAnnotationTableTestOf(table)->GetTableData();
    CAtlArray<int> column;
    // With two columns, the left one holds cells 0, 2 and 4.
    CoAnnotationTableTestList(column, { 0, 2, 4 });
    face->SelectCells(column);
    ASSERT_TRUE(face->CanDeleteColumn(column));
    EXPECT_EQ(S_OK, face->DeleteColumn(column));
    EXPECT_EQ(3, face->GetCellCount());
    const RectF after = CoAnnotationTableTestRect(table);
    // The table object keeps a rectangle beside the model's own, and the two have to agree after
    // each edit that changes the grid.
    const RectF expected = model->GetBoundingRect();
    EXPECT_EQ(expected.X, after.X);
    EXPECT_EQ(expected.Width, after.Width);
    // Deleting the left column does not slide the rest over: the right column keeps its place at
    // 280 and its width of 280.
    EXPECT_EQ(280, after.X);
    EXPECT_EQ(280, after.Width);
    EXPECT_EQ(S_OK, table->OffsetBoundingRect(10, 20));
    // Moving goes the other way, from the object into the model: 280 + 10 = 290.
    EXPECT_EQ(290, model->GetBoundingRect().X);
    EXPECT_EQ(20, CoAnnotationTableTestRect(table).Y);
    // Setting a rectangle rescales the model too. The three remaining rows, 120 high together, are
    // squeezed into 40.
    EXPECT_EQ(S_OK, table->put_RawPosition(RectF(0, 0, 280, 40)));
    EXPECT_EQ(280, model->GetBoundingRect().Width);
    EXPECT_EQ(40, CoAnnotationTableTestRect(table).Height);
}

TEST_F(CoAnnotationTableFixture, BodyHitTest)
{
    CComPtr<IAnnotation4Base> table = CoAnnotationTableTestMake(2, 2);
    CComPtr<IAnnotation4Table> face = CAnnotationManipulator::MakeTable(table);
    CComPtr<IAnnotation4Base> picture = TableProbeBox();
    face->SetCellContent(1, picture);
    CAtlArray<int> list;
    face->SelectCells(CoAnnotationTableTestList(list, { 2 }));
    // Left and top edges belong to the table, right and bottom do not: (0, 0) hits while (560, 10)
    // and (10, 80) miss. The code 0x4000 comes for the selected cell 2 and for the middle of cell
    // 1, where the box sits; the codes 0x1000 and 0x800 come on the inner lines at x 280 and y 40,
    // with a mask given.
    struct Case {
        PointF point;
        unsigned long long mask;
        HITTEST expected;
    } cases[] = {
        { PointF(560, 10), 0, HITTEST_NONE },
        { PointF(10, 80), 0, HITTEST_NONE },
        { PointF(-0.01f, 10), 0, HITTEST_NONE },
        { PointF(559.9f, 10), 0, 0x2000 },
        { PointF(420, 20), 0, 0x4000 },
        { PointF(280, 20), 0x1000, 0x1000 },
        { PointF(100, 40), 0x1000, 0x800 },
        { PointF(100, 20), 0, 0x2000 },
        { PointF(100, 60), 0, 0x4000 },
        { PointF(0, 0), 0, 0x2000 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, table->HitTestBody(c.point, 1, c.mask)) << c.point.X << "," << c.point.Y;
    CAtlString target;
    // Even with all bits of the mask set, a point inside the table never reports a rotate handle,
    // in keeping with AllowRotate.
    EXPECT_EQ(0u, table->HitTestAnnotationAgainstPoint(PointF(100, 20), 1, ~0ULL, target) & HITTEST_ROTATE);
    // Mirrored left to right, the selected cell 2 is drawn on the right.
    table->PutProperty(CBoolProp(PROPERTYID(50), true));
    // The point is mirrored about x 280 before the lookup: 560 - 460 = 100, which lies in the
    // selected cell 2.
    EXPECT_EQ(HITTEST(0x4000), table->HitTestBody(PointF(460, 60), 1, 0));
    // Here 560 - 100 = 460, so the same spot that hit the selected cell before now falls in the
    // unselected cell 3.
    EXPECT_EQ(HITTEST(0x2000), table->HitTestBody(PointF(100, 60), 1, 0));
}

TEST_F(CoAnnotationTableFixture, PropertyRouting)
{
    CComPtr<IAnnotation4Base> table = CoAnnotationTableTestMake(2, 2);
    CTableData* model = CoAnnotationTableTestOf(table)->GetTableData();
    // Code 2 is the model's when put, the page object's when read.
    EXPECT_EQ(S_OK, table->PutProperty(CColorProp(PROPERTYID(2), 0x0000FF)));
    // The colour passed in has red in its lowest byte, while the brush holds alpha, red, green,
    // blue from the top. So 0x0000FF becomes 0xFFFF0000. Cell 0 takes it although nothing is
    // selected.
    EXPECT_EQ(0xFFFF0000u, model->GetCell(0)->GetFillBrush().m_SolidBrush.m_Color.GetValue());
    CColorProp read(PROPERTYID(2), 0x12345678);
    table->GetProperty(&read);
    // Just a difference from the model's colour is required, since the value comes from the page
    // object and not from the cells.
    EXPECT_NE(0x0000FFu, read.m_Value);
    CColorProp fromModel(PROPERTYID(2));
    // Asked directly, the model does return the colour that was put, which shows that the put
    // reached it.
    EXPECT_EQ(S_OK, model->GetProperty(&fromModel));
    EXPECT_EQ(0x0000FFu, fromModel.m_Value);

    CStringAProp html(PROPERTYID(85));
    EXPECT_EQ(S_OK, table->GetProperty(&html));
    // Position 0 means the text starts with the clipboard header itself, with nothing in front of
    // it.
    EXPECT_EQ(0, html.m_Value.Find("Version:0.9\r\n"));
    EXPECT_NE(-1, html.m_Value.Find("<TABLE border=\"3\""));
    EXPECT_EQ(S_OK, table->GetProperty(nullptr));
    CComPtr<IAnnotation4Table> face = CAnnotationManipulator::MakeTable(table);
    // The same null argument is success on the table's own GetProperty and a failure here, so the
    // two are not interchangeable for a caller that may pass null.
    EXPECT_EQ(E_FAIL, face->GetSelectedItemsProperty(nullptr));
    CColorProp selected(PROPERTYID(2));
    // With no cell selected the query still succeeds and gives the fill colour put on the table
    // above.
    EXPECT_EQ(S_OK, face->GetSelectedItemsProperty(&selected));
    EXPECT_EQ(0x0000FFu, selected.m_Value);
}

TEST_F(CoAnnotationTableFixture, SavedFormAndLoading)
{
    CComPtr<IAnnotation4Base> table = CoAnnotationTableTestMake(2, 2);
    CComPtr<IAnnotation4Table> face = CAnnotationManipulator::MakeTable(table);
    // The text holds characters that XML reserves, so the comparison of the two saves below also
    // covers their escaping.
    face->SetCellContent(3, TableProbeText(L"inside <b>bold</b> & more"));
    const std::string saved = CoAnnotationTableTestSave(table, XSAVE_DEFAULT);
    // The table element is the very start of the output: no declaration or wrapper precedes it, so
    // the text can be placed inside a larger document.
    EXPECT_EQ(0u, saved.find("<g class=\"table\""));
    EXPECT_NE(std::string::npos, saved.find("<st_tableset"));
    // The web export leaves out the table settings element, so tests of loading use the default
    // form.
    EXPECT_EQ(std::string::npos, CoAnnotationTableTestSave(table, XSAVE_WEBEXPORT).find("st_tableset"));

    // Starts at one cell, so that the four cells found after loading must have come from the saved
    // text and not from the table they were loaded into.
    CComPtr<IAnnotation4Base> again = CoAnnotationTableTestMake(1, 1);
    ASSERT_EQ(S_OK, CoAnnotationTableTestLoad(again, saved));
    CComPtr<IAnnotation4Table> loaded = CAnnotationManipulator::MakeTable(again);
    EXPECT_EQ(4, loaded->GetCellCount());
    EXPECT_TRUE(loaded->IsTextContent(3));
    EXPECT_EQ(saved, CoAnnotationTableTestSave(again, XSAVE_DEFAULT));
    EXPECT_EQ(80, CoAnnotationTableTestRect(again).Height);

    // Through the core's reader, by the element alone.
    CComPtr<IAnnotation4Base> read;
    ASSERT_EQ(S_OK, CXMLAnnotationHelper::CreateAnnotationFromXMLText(saved.c_str(), nullptr, &read, false));
    EXPECT_EQ(4, CAnnotationManipulator::MakeTable(read)->GetCellCount());
}

TEST_F(CoAnnotationTableFixture, LoadingChecksTheClass)
{
    // One cell, whereas the table loaded into has four. The cell count afterwards tells a load
    // that replaced the model (1) from one that was refused (4).
    const std::string cells = "<svg class=\"cell\" x=\"0\" y=\"0\" width=\"100\" height=\"30\"/>";
    struct Case {
        const char* open;
        bool ok;
    } cases[] = {
        { "<g class=\"TABLE\">", true },
        { "<g class=\"table\">", true },
        { "<g class=\"cell\">", false },
        { "<g>", false },
    };
    for (const Case& c : cases) {
        CComPtr<IAnnotation4Base> table = CoAnnotationTableTestMake(2, 2);
        const HRESULT result = CoAnnotationTableTestLoad(table, c.open + cells + "</g>");
        // The class is compared without regard to case: TABLE and table both load.
        EXPECT_EQ(c.ok, SUCCEEDED(result)) << c.open;
        // A class that is present but wrong must give exactly E_INVALIDARG; for a missing class
        // any failure code will do.
        if (std::string(c.open).find("cell") != std::string::npos) {
            EXPECT_EQ(E_INVALIDARG, result);
        }
        EXPECT_EQ(c.ok ? 1 : 4, CAnnotationManipulator::MakeTable(table)->GetCellCount()) << c.open;
    }
    EXPECT_EQ(E_INVALIDARG, CoAnnotationTableTestMake(1, 1)->LoadFromXML(nullptr));
}

TEST_F(CoAnnotationTableFixture, BrokenTableLoadedOverAGoodOneLeavesIt)
{
    CComPtr<IAnnotation4Base> table = CoAnnotationTableTestMake(2, 3);
    CComPtr<IAnnotation4Base> picture = TableProbeBox();
    // In a table of three columns, cell 4 is the middle one of the second row: 1 * 3 + 1.
    CAnnotationManipulator::MakeTable(table)->SetCellContent(4, picture);
    const std::string before = CoAnnotationTableTestSave(table, XSAVE_DEFAULT);
    // A cell that leaves a line without both ends (the grid does not close),
    // no cells, another class, overlapping cells.
    const char* broken[] = {
        "<g class=\"table\"><svg class=\"cell\" x=\"0\" y=\"0\" width=\"100\" height=\"0\"/></g>",
        "<g class=\"table\"><st_tableset stroke-width=\"9\"/></g>",
        // Cells whose rectangles are all unreadable: no table at all.
        "<g class=\"table\"><svg class=\"cell\" x=\"nan\" y=\"0\" width=\"100\" height=\"30\"/>"
        "<svg class=\"cell\" x=\"0\" y=\"0\" height=\"30\"/></g>",
        "<g class=\"chart\"><svg class=\"cell\" x=\"0\" y=\"0\" width=\"100\" height=\"30\"/></g>",
        // Two cells overlapping by half.
        "<g class=\"table\"><svg class=\"cell\" x=\"0\" y=\"0\" width=\"100\" height=\"30\"/>"
        "<svg class=\"cell\" x=\"50\" y=\"0\" width=\"100\" height=\"30\"/></g>",
    };
    // One table takes all the broken texts in turn, so damage left by an earlier one would also
    // fail the checks of those after it.
    for (const char* xml : broken) {
        EXPECT_TRUE(FAILED(CoAnnotationTableTestLoad(table, xml))) << xml;
        EXPECT_EQ(before, CoAnnotationTableTestSave(table, XSAVE_DEFAULT));
        // Compares the pointer, not the look: the content must be the very same object, not a copy
        // rebuilt after the failed load.
        EXPECT_EQ(picture.p, CoAnnotationTableTestOf(table)->GetTableData()->GetCell(4)->GetContent());
    }
}

TEST_F(CoAnnotationTableFixture, FailedContentSaveStillClosesTheTable)
{
    CComPtr<IAnnotation4Base> table = CoAnnotationTableTestMake(1, 2);
    CComPtr<IAnnotation4Base> content;
    content.Attach(new CoAnnotationTableTestUnsaved);
    // Set straight on the model, so the failing content is in place without passing through the
    // face.
    CoAnnotationTableTestOf(table)->GetTableData()->GetCell(0)->SetContent(content);
    table->PutProperty(CStringProp(PROPERTYID(9), CAtlString(L"https://orvan.example/")));
    CComPtr<IORVANXMLWriter> writer;
    IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer);
    // An outer element is opened around the table so that the nesting after the failed save can be
    // inspected.
    writer->startElement("page");
    // The content's own code must come back unchanged, so that the caller can tell why the save
    // failed.
    EXPECT_EQ(CXMLAnnotationHelper::NestedTooDeep, table->SaveToXML(XSAVE_DEFAULT, writer, 0));
    // If the failed save left the table's element open, this one would be nested inside it and
    // would not be the last child of the page, as checked at the end.
    writer->startElement("next");
    writer->endElement("next");
    writer->endElement("page");
    const CAtlStringA text = writer->get_output();
    TiXmlDocument document;
    document.Parse(text.GetString());
    // Fatal, because the lines after it walk the parsed tree.
    ASSERT_FALSE(document.Error()) << text.GetString();
    // The page's next element is the page's, not the table's.
    TiXmlElement* last = document.RootElement()->LastChild()->ToElement();
    ASSERT_TRUE(last);
    EXPECT_STREQ("next", last->Value()) << text.GetString();
}

TEST_F(CoAnnotationTableFixture, OnlyTableSnapshotsAreRestored)
{
    CComPtr<IAnnotation4Base> table = CoAnnotationTableTestMake(2, 2);
    CComPtr<IAnnotation4Table> face = CAnnotationManipulator::MakeTable(table);
    // The snapshot comes as a raw pointer that the caller owns; it is released at the end of the
    // test, after the restore.
    IUnknown* snapshot = face->GetTableSnapshot();
    ASSERT_TRUE(snapshot);
    CAtlArray<int> column;
    face->SelectCells(CoAnnotationTableTestList(column, { 0, 2 }));
    face->DeleteColumn(column);
    ASSERT_EQ(2, face->GetCellCount());

    CComPtr<IAnnotation4Base> box = TableProbeBox();
    // An object of another kind and a null are both refused before anything is touched: the checks
    // below still find the two cells at x 280.
    EXPECT_EQ(E_INVALIDARG, face->RestoreTableSnapshot(box));
    EXPECT_EQ(E_INVALIDARG, face->RestoreTableSnapshot(nullptr));
    EXPECT_EQ(2, face->GetCellCount());
    EXPECT_EQ(280, CoAnnotationTableTestRect(table).X);

    EXPECT_EQ(S_OK, face->RestoreTableSnapshot(snapshot));
    EXPECT_EQ(4, face->GetCellCount());
    // Restoring brings back the object's rectangle along with the cells, from x 280 and width 280
    // to x 0 and width 560.
    EXPECT_EQ(0, CoAnnotationTableTestRect(table).X);
    EXPECT_EQ(560, CoAnnotationTableTestRect(table).Width);
    snapshot->Release();
}

TEST_F(CoAnnotationTableFixture, EditingTextInAMirroredTable)
{
    CComPtr<IAnnotation4Base> table = CoAnnotationTableTestMake(2, 2);
    CComPtr<IAnnotation4Table> face = CAnnotationManipulator::MakeTable(table);
    CAtlArray<int> list;
    face->SelectCells(CoAnnotationTableTestList(list, { 0 }));
    RectF rect;
    // Starts at -1 so that a call that leaves it unset cannot pass for cell 0.
    int cell = -1;
    face->StartEditingText(&rect, &cell);
    EXPECT_EQ(0, cell);
    // The text area is inset by 3 at the left and right of the cell: it starts at 3 and is 280 - 6
    // = 274 wide.
    EXPECT_FLOAT_EQ(3, rect.X);
    EXPECT_FLOAT_EQ(274, rect.Width);
    // Mirrored left to right about the table's centre (x 280), then also
    // top to bottom (y 40).
    ASSERT_EQ(S_OK, table->PutProperty(CBoolProp(PROPERTYID(50), true)));
    face->StartEditingText(&rect, &cell);
    // The text rectangle is mirrored as a whole: its right edge, 3 + 274 = 277, becomes the left
    // one at 560 - 277 = 283. Top and height do not change.
    EXPECT_FLOAT_EQ(283, rect.X);
    EXPECT_FLOAT_EQ(0, rect.Y);
    EXPECT_FLOAT_EQ(274, rect.Width);
    EXPECT_FLOAT_EQ(40, rect.Height);
    ASSERT_EQ(S_OK, table->PutProperty(CBoolProp(PROPERTYID(51), true)));
    face->StartEditingText(&rect, &cell);
    EXPECT_FLOAT_EQ(283, rect.X);
    // In a table 80 high, the bottom edge 40 becomes the top: 80 - 40 = 40. The x of 283 stays, as
    // the two mirrorings are independent.
    EXPECT_FLOAT_EQ(40, rect.Y);
    // Page points are mirrored back into the table: x 500 is cell 0's.
    EXPECT_EQ(0, face->FindCell(PointF(10, 10)));
    CAtlArray<int> hit;
    face->GetCells(PointF(500, 70), PointF(500, 70), hit);
    ASSERT_EQ(1u, hit.GetCount());
    EXPECT_EQ(0, hit[0]);
}

TEST_F(CoAnnotationTableFixture, RedrawRequestsPassThroughTheTable)
{
    CComPtr<IAnnotation4Base> table = CoAnnotationTableTestMake(2, 2);
    CComPtr<IAnnotation4Table> face = CAnnotationManipulator::MakeTable(table);
    TableProbeActive* flash = nullptr;
    // The raw pointer is a second, borrowed view of the content; the cell keeps the object alive
    // while the test looks inside it.
    face->SetCellContent(0, TableProbeMakeActive(ANNOTATION_FLASH, 3, &flash));
    CComPtr<IAnnotation4ActiveContent> active;
    void* raw = nullptr;
    ASSERT_EQ(S_OK, table->QueryInterface(UUID_IAnnotation4ActiveContent, &raw));
    // Attach takes over the reference that the query added. A plain assignment would add another
    // and leak the table.
    active.Attach(static_cast<IAnnotation4ActiveContent*>(raw));
    CoAnnotationTableTestAdvise application;
    active->RegisterAppRequest(&application);
    ASSERT_TRUE(flash->registered);
    // The content is not given the application's object but another one that passes requests on,
    // which lets the table cut the link later without the content knowing.
    EXPECT_NE(static_cast<IRedrawAdvise*>(&application), flash->registered);
    flash->registered->RequestRedraw(7u);
    flash->registered->RequestRedraw(tagRECT { 0, 0, 1, 1 });
    EXPECT_EQ(std::vector<unsigned int> { 7 }, application.ids);
    EXPECT_EQ(1, application.rects);
    active->RegisterAppRequest(nullptr);
    // Unregistering reaches the cells as well, so no content keeps a pointer to an application
    // that has left.
    EXPECT_EQ(nullptr, flash->registered);

    active->RegisterAppRequest(&application);
    table->GoingOutOfScope();
    // The request is made on the table itself after it has gone out of scope. It must be dropped:
    // the recorder may already be gone in real use, and its list still holds just the 7.
    static_cast<IRedrawAdvise*>(CoAnnotationTableTestOf(table))->RequestRedraw(9u);
    EXPECT_EQ(std::vector<unsigned int> { 7 }, application.ids);

    // Its address serves as a distinct non-null value to pass and compare; it is not a real window
    // object, so nothing here may use it as one.
    static int window;
    IAppWindowInformation* info = reinterpret_cast<IAppWindowInformation*>(&window);
    flash->calls.clear();
    face->HookUpControls(info);
    // The content is unregistered and unhooked before it is hooked to the new window, so it is not
    // tied to two at once. With null, below, the sequence stops after the unhook.
    EXPECT_EQ((std::vector<std::string> { "unregister", "unhook", "hook" }), flash->calls);
    EXPECT_EQ(info, flash->hooked);
    flash->calls.clear();
    face->HookUpControls(nullptr);
    EXPECT_EQ((std::vector<std::string> { "unregister", "unhook" }), flash->calls);
}

TEST_F(CoAnnotationTableFixture, DropsGoThroughTheTable)
{
    CComPtr<IAnnotation4Base> table = CoAnnotationTableTestMake(2, 2);
    CComPtr<IAnnotation4Table> face = CAnnotationManipulator::MakeTable(table);
    // Marks the cell under the point, which is cell 3, as the target. The drop that follows has to
    // clear the mark again.
    EXPECT_TRUE(face->ShowDropFeedback(PointF(300, 50)));
    CAnnotationArray objects;
    objects.Add(TableProbeBox(ANNOTATION_RASTERIMAGE, 6));
    CAtlArray<CTableDropUndo> undo;
    CAtlArray<int> changed;
    EXPECT_EQ(S_OK, face->DropAnnotations(PointF(300, 50), objects, undo, &changed));
    // The mark is back at -1, no cell, or the table would go on showing a drop target after the
    // drop is over.
    EXPECT_EQ(-1, CoAnnotationTableTestOf(table)->GetTableData()->m_DropFeedbackCell);
    ASSERT_EQ(1u, undo.GetCount());
    // The undo record names the cell that the point was resolved to, so undoing needs no second
    // lookup by position.
    EXPECT_EQ(3, undo[0].m_Cell);
    EXPECT_EQ(ANNOTATION_RASTERIMAGE, face->GetCellContentType(3));
    CAnnotationArray none;
    // Dropping nothing succeeds and leaves the undo list as it was: the one record from the first
    // drop is neither cleared nor joined by another.
    EXPECT_EQ(S_OK, face->DropAnnotations(PointF(10, 10), none, undo, &changed));
    EXPECT_EQ(S_OK, face->DropAnnotationsAt(0, none, undo, &changed));
    EXPECT_EQ(1u, undo.GetCount());
}

TEST_F(CoAnnotationTableFixture, DrawingAndBadInput)
{
    CComPtr<IAnnotation4Base> table = CoAnnotationTableTestMake(2, 2);
    TestBox* box = new TestBox;
    CComPtr<IAnnotation4Base> content;
    // Attach takes over the reference the new object starts with. The raw pointer stays usable
    // while this smart pointer holds it.
    content.Attach(box);
    CAnnotationManipulator::MakeTable(table)->SetCellContent(0, content);
    // A context without a canvas is refused before the cells are drawn; the count of 1 after the
    // next draw includes none from this call.
    EXPECT_EQ(
        E_INVALIDARG, table->DrawAnnotation(IAnnotation4Base::Context(), RectF(0, 0, 600, 100), false, 1));
    mosaiq::test::GXTestCanvas canvas(600, 100);
    EXPECT_EQ(S_OK, table->DrawAnnotation(canvas.gc, RectF(0, 0, 600, 100), false, 1));
    EXPECT_EQ(1, box->DrawCount());
    const QImage image = canvas.finish();
    // The grid's outer line is drawn at the table's left edge.
    EXPECT_NE(qRgba(0, 0, 0, 0), image.pixel(0, 50));
}

TEST_F(CoAnnotationTableFixture, SubObjectsAndDependenciesWalkTheCells)
{
    CComPtr<IAnnotation4Base> table = CoAnnotationTableTestMake(2, 2);
    CComPtr<IAnnotation4Table> face = CAnnotationManipulator::MakeTable(table);
    CComPtr<IAnnotation4Base> first = TableProbeBox();
    CComPtr<IAnnotation4Base> last = TableProbeText(L"words");
    // Cells are filled last one first, so the order found below can come from the cell numbers
    // alone and not from the order of filling. The empty cells 0 and 2 leave no gaps in the list.
    face->SetCellContent(3, last);
    face->SetCellContent(1, first);
    CComPtr<IAnnotation4List> cells;
    CAnnotationManipulator::GetSubAnnotationInTable(table, cells);
    ASSERT_TRUE(cells);
    ASSERT_EQ(2u, cells->GetCount());
    EXPECT_EQ(first.p, cells->GetSubAnnotationByIndex(0).p);
    EXPECT_EQ(last.p, cells->GetSubAnnotationByIndex(1).p);
    // A null argument is accepted and does nothing that fails.
    EXPECT_EQ(S_OK, face->QuerySubAnnotations(nullptr));

    // A sound of a cell's content is found through the table.
    CComPtr<IAnnotation4Base> sounding;
    sounding.Attach(new CoAnnotationTableTestSounding);
    face->SetCellContent(2, sounding);
    // One list for each kind of file; the sound is looked for in its own list.
    COrvanFilePathArray images, sounds, flash, video, attachments, models, widgets, metadata;
    EXPECT_EQ(S_OK,
        CAnnotationManipulator::GetDependenciesForAnnotation(table,
            COrvanDirectoryPath(CAtlString(L"/nonexistent")), images, sounds, flash, video, attachments,
            models, widgets, metadata));
    // Exactly one entry, although the file does not exist: the path is collected from the
    // property, without the file having to be there.
    ASSERT_EQ(1u, sounds.GetCount());
    EXPECT_EQ(CAtlString(L"/nonexistent/bell.wav"), sounds[0].GetFilePathString());
}

TEST_F(CoAnnotationTableFixture, StrokesRecognisedIntoATable)
{
    CTableRecognizer recognizer(nullptr);
    // Three horizontal lines at y 0, 50 and 100 cross three vertical ones at x 0, 100 and 200,
    // which bounds a grid of 2 by 2 cells, each 100 by 50.
    const std::vector<std::vector<PointF>> strokes = {
        { { 0, 0 }, { 200, 0 } },
        { { 0, 50 }, { 200, 50 } },
        { { 0, 100 }, { 200, 100 } },
        { { 0, 0 }, { 0, 100 } },
        { { 100, 0 }, { 100, 100 } },
        { { 200, 0 }, { 200, 100 } },
    };
    for (const auto& stroke : strokes) {
        CAtlArray<tagPenPointF> points;
        for (const PointF& p : stroke) {
            tagPenPointF pen;
            pen.x = p.X;
            pen.y = p.Y;
            pen.connected = 1;
            points.Add(pen);
        }
        recognizer.AddLine(points);
    }
    CComPtr<IAnnotation4Base> made = recognizer.Recognize();
    ASSERT_TRUE(made);
    EXPECT_EQ(ANNOTATION_TABLE, made->GetAnnotationType());
    CComPtr<IAnnotation4Table> face = CAnnotationManipulator::MakeTable(made);
    ASSERT_EQ(4, face->GetCellCount());
    EXPECT_TRUE(face->IsCellUnited());
    // Left, top, width and height of the cells, row by row, the same numbering that tables made by
    // size use.
    const float expected[4][4]
        = { { 0, 0, 100, 50 }, { 100, 0, 100, 50 }, { 0, 50, 100, 50 }, { 100, 50, 100, 50 } };
    for (int i = 0; i < 4; ++i) {
        float x, y, w, h;
        ASSERT_TRUE(face->GetCellBoundingBox(i, x, y, w, h));
        EXPECT_FLOAT_EQ(expected[i][0], x) << i;
        EXPECT_FLOAT_EQ(expected[i][1], y) << i;
        EXPECT_FLOAT_EQ(expected[i][2], w) << i;
        EXPECT_FLOAT_EQ(expected[i][3], h) << i;
    }
    const RectF r = CoAnnotationTableTestRect(made);
    // The table takes its extent from the strokes, not from the width of 560 that a table made by
    // size starts with.
    EXPECT_EQ(200, r.Width);
    EXPECT_EQ(100, r.Height);
}

namespace {

// Sizes past the cell limit (or of no cells) make no table: they used to
// give an object without cells, or a float far outside int converted.
TEST_F(CoAnnotationTableFixture, SizesAreBoundedBeforeAnythingIsMade)
{
    // The limit is 10000 cells in all: 100 by 100 and 10000 by 1 just fit, 10001 by 1 does not.
    // 65536 by 65536 is 2 to the 32nd, which wraps to 0 in a 32-bit product, so a check of the
    // bare product would misjudge it.
    const struct {
        unsigned rows;
        unsigned columns;
        bool made;
    } cases[] = {
        { 1000, 1000, false },
        { 4294967295u, 1, false },
        { 1, 4294967295u, false },
        { 65536, 65536, false },
        { 10001, 1, false },
        { 0, 3, false },
        { 3, 0, false },
        { 100, 100, true },
        { 10000, 1, true },
        { 2, 3, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.columns));
        CComPtr<IAnnotation4Base> table = CoAnnotationTableTestMake(c.rows, c.columns);
        EXPECT_EQ(c.made, bool(table));
        // The public maker has to agree with the direct one for each size, so neither way can get
        // round the limit.
        CComPtr<IAnnotation4Base> viaFactory
            = CreateTableAnnotation(boost::shared_ptr<ITempFileManager>(), c.rows, c.columns);
        EXPECT_EQ(c.made, bool(viaFactory));
        if (!table)
            continue;
        // Only accepted sizes get this far, so the product is at most 10000 and neither the
        // multiplication nor the cast can overflow.
        EXPECT_EQ(int(c.rows * c.columns), CoAnnotationTableTestOf(table)->GetTableData()->GetCellCount());
        const RectF r = CoAnnotationTableTestRect(table);
        EXPECT_EQ(560, r.Width);
        EXPECT_GT(r.Height, 0);
        // The height is checked as a range and not as 40 per row, because the largest tables have
        // to stay within the coordinate limit.
        EXPECT_LE(r.Height, CXMLAnnotationHelper::MaxCoordinate);
    }
}

} // namespace

namespace {

// A cell's text is wrapped through the edit control: whole characters
// stay whole through the wrap, a save and a read.
TEST_F(CoAnnotationTableFixture, CellTextKeepsWholeCharacters)
{
    for (const ttqtest::WholeCharacterText& c : ttqtest::kWholeCharacterTexts) {
        SCOPED_TRACE(c.name);
        CComPtr<IAnnotation4Base> table = CoAnnotationTableTestMake(1, 2);
        CAnnotationManipulator::MakeTable(table)->SetCellContent(1, TableProbeText(c.text));
        CComPtr<IAnnotation4Base> again = CoAnnotationTableTestMake(1, 1);
        ASSERT_EQ(S_OK, CoAnnotationTableTestLoad(again, CoAnnotationTableTestSave(table, XSAVE_DEFAULT)));
        // Checks the text in the original first and then in the reloaded table, so a failure in
        // the wrap can be told from one in saving or reading.
        for (IAnnotation4Base* object : { table.p, again.p }) {
            IAnnotation4Base* content = nullptr; // borrowed
            ASSERT_TRUE(CAnnotationManipulator::MakeTable(object)->GetCellContent(1, &content));
            ASSERT_TRUE(content);
            EXPECT_EQ(std::wstring(c.text), std::wstring(content->getPlainText().GetString()));
        }
    }
}

} // namespace

// A table of six texts whose edges no hundredth holds (thirds, sevenths,
// positions at a half hundredth): saved, reopened and saved again, it writes
// what it read: no cell edge, extent or turning centre a hundredth off.
TEST_F(CoAnnotationTableFixture, AReopenedTableWritesWhatItRead)
{
    // Under a decimal comma too, where one is installed.
    GermanProcessLocale german(GermanProcessLocale::CppGlobal);
    // Divided over three columns, a width of 200 already gives cells of 66.666..., which two
    // decimals cannot hold. The largest width also strains the precision of a float.
    const float widths[] = { 200, 133.33f, 100, 333.333f, 400.01f, 77.777f, 1000.0f / 7, 12345.678f };
    for (const float width : widths) {
        for (const float at : { 0.0f, 10.005f, 33.333f }) {
            SCOPED_TRACE(std::to_string(width) + " at " + std::to_string(at));
            CComPtr<IAnnotation4Base> table = CoAnnotationTableTestMake(2, 3);
            CComPtr<IAnnotation4Table> face = CAnnotationManipulator::MakeTable(table);
            for (int c = 0; c < 6; ++c)
                face->SetCellContent(c, TableProbeText(L"Six"));
            // The texts go in before the resize, so their own extents are scaled with the cells
            // and are part of what has to survive the save.
            table->put_RawPosition(RectF(at, at, width, width / 3));
            const std::string saved = CoAnnotationTableTestSave(table, XSAVE_DEFAULT);
            CComPtr<IAnnotation4Base> reopened = CoAnnotationTableTestMake(1, 1);
            ASSERT_EQ(S_OK, CoAnnotationTableTestLoad(reopened, saved));
            // The whole texts are compared, so a difference of one hundredth in any number written
            // would show.
            EXPECT_EQ(saved, CoAnnotationTableTestSave(reopened, XSAVE_DEFAULT));
            // Saving held the table to what the page holds: it moved by
            // less than the hundredths it is written in.
            const RectF held = CoAnnotationTableTestRect(table);
            // Rounding to hundredths moves a value by at most 0.005; the last 0.0001 is slack for
            // the float arithmetic.
            EXPECT_NEAR(at, held.X, 0.0051f);
            // The slack grows with the width because floats do: near 12345 neighbouring values are
            // about 0.001 apart, more than the fixed slack covers.
            EXPECT_NEAR(at + width, held.GetRight(), 0.0051f + width * 1e-6f);
            // Exact equality, not nearness: after its save the first table must hold the same
            // numbers that the reopened one read.
            EXPECT_EQ(held.X, CoAnnotationTableTestRect(reopened).X);
            EXPECT_EQ(held.Width, CoAnnotationTableTestRect(reopened).Width);
        }
    }
}
