// Tables on a page: the controller's table operations and what they report
// for undo, a selection's cell selection, its queries and table commands,
// with real tables, texts and the test graph table.

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CBasicCellProperty.h"
#include "CFontInfoProp.h"
#include "CLongProp.h"
#include "CScrivPageController.h"
#include "CScrivPageSelection.h"
#include "CScrivletNotifier.h"
#include "CTableCellProperties.h"
#include "CTableShadeProp.h"
#include "CTextHelper.h"
#include "ClearDataSet.h"
#include "CoAnnotationTable.h"
#include "EditingTestPage.h"
#include "GraphAnnotations.h"
#include "IAnnotation4Table.h"
#include "IAnnotationConnection.h"
#include "IAnnotationConnectionEndPoint.h"
#include "IORVANXMLWriter.h"
#include "IUndoRedoManager.h"
#include "RecordingDownloadHelper.h"
#include "RecordingGraphFactory.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"
#include "TestEndPoint.h"
#include "TestGraphTable.h"
#include "tagCONTEXT_MENU_TABLESHOW_SETTINGS.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <locale>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <tinyxml.h>
#include <vector>

namespace {

using TableLines = std::vector<std::string>;

// Stands for no object. Passed as the new content it empties a cell, and Name writes it as -1.
const ANNOTATION_ID kTablesNoId = 0xFFFFFFFFu;
const unsigned kTablesWhite = 0xFFFFFFu;
// Red sits in the lowest byte, as in a Windows COLORREF, so red is written as ff and green as
// ff00.
const unsigned kTablesRed = 0x0000FFu;
const unsigned kTablesGreen = 0x00FF00u;

// Writes no leading zeros, which the expected lines rely on: 0x00FF00 becomes "ff00" and not
// "00ff00".
std::string TablesHex(unsigned colour)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", colour);
    return text;
}

// The blank goes before every number but the first. An empty list gives an empty text, so the
// event of a selection without cells reads "cells " with the blank at its end.
std::string TablesCells(const CAtlArray<int>& cells)
{
    std::string text;
    for (size_t i = 0; i < cells.GetCount(); ++i)
        text += (i ? " " : "") + std::to_string(cells[i]);
    return text;
}

// Returns the array it was given, so that a call can refill and pass it in one expression.
// Whatever the array held before is lost, and tests with many cases share a single one.
CAtlArray<int>& TablesFill(CAtlArray<int>& cells, const std::vector<int>& values)
{
    cells.RemoveAll();
    for (int value : values)
        cells.Add(value);
    return cells;
}

// A table that cannot be written out, so that no copy of it can be made.
class TablesUncopyable : public CoAnnotationTable {
public:
    // The size is fixed at 2 by 2, so one inserted row makes 3.
    explicit TablesUncopyable(ITempFileManager* workingSet)
        : CoAnnotationTable(workingSet, 2, 2)
    {
    }
    HRESULT SaveToXML(XSAVE, IORVANXMLWriter*, long) override { return E_FAIL; }
};

// Fixture that writes every notifier event it listens to as one line of text into events, in the
// order they arrive. Changes() gives those lines without the redraw requests, so tests can compare
// the recorded changes exactly and treat redraws separately. Objects are addressed by the names
// the tests gave them, and the layout events' snapshots are kept for restoring and for counting
// references.
class PageTablesTest : public ::testing::Test, public editingtest::Page<> {
protected:
    PageTablesTest()
        : Page(L"Tables")
    {
        RegisterTextTableQuestionAnnotations();
        RegisterGraphAnnotations();
        CScrivletNotifier* notifier = document->GetNotifier();
        notifier->PageAreaChanged +=
            [this](PAGE_ID, tagRECT area) { events.push_back(editingtest::AreaText(area)); };
        // The area may be null, so it is written as "content null" and not dereferenced.
        notifier->PageRegionInvalidated += [this](PAGE_ID, CRect* area) {
            events.push_back(area ? "content " + editingtest::RectText(*area) : "content null");
        };
        // Keeps both snapshots of every layout event, so befores[i], afters[i] and heights[i]
        // belong to the same event. emplace_back makes a CComPtr that holds a reference, which
        // SnapshotsReleased later allows for.
        notifier->TableCellLayoutChanged += [this](PAGE_ID page, ANNOTATION_ID id, IUnknown* before,
                                                IUnknown* after, const POINTER_ID& pointer) {
            EXPECT_EQ(model->GetUniquePageID(), page);
            EXPECT_TRUE(before && after);
            befores.emplace_back(before);
            afters.emplace_back(after);
            // The height is read while the event runs and not afterwards, which lets a test see
            // that a table shrank between two layout events.
            CComPtr<IAnnotation4Base> object = model->FindInMasterList(id);
            RectF raw;
            if (object)
                object->get_RawPosition(&raw);
            heights.push_back(raw.Height);
            events.push_back("layout " + Name(id) + " " + std::to_string(int(pointer.GetValue())));
        };
        notifier->TableCellColorChanged +=
            [this](PAGE_ID, ANNOTATION_ID id, int cell, unsigned before, unsigned after) {
                events.push_back("colour " + Name(id) + " " + std::to_string(cell) + " " + TablesHex(before)
                    + " " + TablesHex(after));
            };
        // The table comes first in the line although it is passed late. "cell t 1 in picture -1 5"
        // says that cell 1 of t gave up the picture for nothing, in place, by pointer 5; drops are
        // reported as "out".
        notifier->TableAnnotationReplaced += [this](PAGE_ID, int cell, bool inPlace, ANNOTATION_ID before,
                                                 ANNOTATION_ID after, ANNOTATION_ID table,
                                                 const POINTER_ID& pointer) {
            events.push_back("cell " + Name(table) + " " + std::to_string(cell) + (inPlace ? " in " : " out ")
                + Name(before) + " " + Name(after) + " " + std::to_string(int(pointer.GetValue())));
        };
        notifier->AnnotationInserted +=
            [this](PAGE_ID, ANNOTATION_ID id) { events.push_back("created " + Name(id)); };
        notifier->AnnotationRemoved +=
            [this](PAGE_ID, ANNOTATION_ID id) { events.push_back("removed " + Name(id)); };
        notifier->AnnotationReplaced +=
            [this](PAGE_ID, ANNOTATION_ID before, ANNOTATION_ID after, ANNOTATION_ID, const POINTER_ID&) {
                events.push_back("replaced " + Name(before) + " " + Name(after));
            };
        notifier->TableSelectionChanged +=
            [this](PAGE_ID, const CAtlArray<int>& cells) { events.push_back("cells " + TablesCells(cells)); };
        notifier->SelectionChanged += [this](PAGE_ID) { events.push_back("selection"); };
        notifier->PropertyChanged += [this](PAGE_ID, ANNOTATION_ID id, const CAnnProp* before,
                                         const CAnnProp* after, const POINTER_ID& pointer) {
            events.push_back("property " + Name(id) + " " + std::to_string(int(after->m_ID)) + " "
                + std::to_string(int(pointer.GetValue())));
            // Only a property with this id is a CTableShadeProp, so the check has to come before
            // the casts. The vectors hold one flag for each cell and are overwritten by the next
            // such event.
            if (after->m_ID == PROPERTYID(88)) {
                shadeBefore = static_cast<const CTableShadeProp*>(before)->m_Show;
                shadeAfter = static_cast<const CTableShadeProp*>(after)->m_Show;
            }
        };
        notifier->CommandStarted +=
            [this](tagUNDOREDOTYPE type) { events.push_back("start " + std::to_string(int(type))); };
        notifier->CommandFinishing += [this] { events.push_back("finish"); };
    }

    // Gives each case a page of its own. Names in tables are gone afterwards, so a case has to
    // place its table again before it calls Table or Id.
    void Reset()
    {
        NewPage();
        events.clear();
        befores.clear();
        afters.clear();
        heights.clear();
        tables.clear();
    }
    // Objects the test did not name read "#" and their number.
    std::string Name(ANNOTATION_ID id) const override
    {
        auto found = names.find(id);
        // A given name wins; the two fallbacks keep "no object" apart from an object the test
        // never named, such as a copy made by the controller.
        return found != names.end() ? found->second
                                    : (id == kTablesNoId ? "-1" : "#" + std::to_string(int(id)));
    }
    // Clears the log after placing, so that the object's arrival does not show among the changes
    // under test. Cases that place further objects halfway rely on this too.
    ANNOTATION_ID Show(IAnnotation4Base* object, const std::string& name)
    {
        const ANNOTATION_ID id = Place(object, name);
        events.clear();
        return id;
    }
    // Makes either an ordinary table or the test graph table, and files it under its name before
    // showing it, so Table and Id find it from then on.
    ANNOTATION_ID PlaceTable(
        const std::string& name, unsigned rows = 2, unsigned columns = 2, bool graph = false)
    {
        CComPtr<IAnnotation4Base> table = graph
            ? editingtest::Own(
                new mosaiq::test::TestGraphTable(document->GetTempFileManager().get(), rows, columns))
            : CreateTableAnnotation(document->GetTempFileManager(), rows, columns);
        // A function that returns a value cannot use ASSERT, so a missing table is only noted here
        // and the test goes on.
        EXPECT_TRUE(table);
        tables[name] = table;
        return Show(table, name);
    }
    CComPtr<IAnnotation4Table> Table(const std::string& name)
    {
        // The map's operator[] adds a null entry for an unknown name, so a misspelt name shows up
        // as a null table rather than as an error here.
        return CAnnotationManipulator::MakeTable(tables[name]);
    }
    // Asked of the object at every call and not remembered, because an operation may give the
    // object another id, as the font change below does with the old text.
    ANNOTATION_ID Id(const std::string& name) { return GetAnnotationIDForAnn(tables[name]); }
    CComPtr<IAnnotation4Base> Text(const wchar_t* words)
    {
        CFontInfo font(CAtlString(L"Arial"), 1, 20, false, false, false, 0);
        CAtlString text(words);
        return CTextHelper::CreateTextAnnotation(
            text, &font, document->GetTempFileManager().get(), 200, 0, false);
    }
    CComPtr<IAnnotation4Base> Box(ANNOTATION_TYPE type = ANNOTATION_RASTERIMAGE)
    {
        CComPtr<IAnnotation4Base> box;
        // Attach adopts the reference the new object starts with; assigning it would add a second
        // one and leak the box.
        box.Attach(new TestBox(type));
        box->put_RawPosition(RectF(10, 10, 20, 10));
        return box;
    }
    // Registers the object and puts it into the cell, as a saved page holds it.
    ANNOTATION_ID Put(const std::string& table, int cell, IAnnotation4Base* object, const std::string& name)
    {
        const ANNOTATION_ID id = Register(object, name);
        // The content goes straight into the table, past the controller, so nothing is reported
        // for undo. Clearing the log then drops whatever registering may have raised.
        Table(table)->SetCellContent(cell, object);
        events.clear();
        return id;
    }
    unsigned CellColour(const std::string& table, int cell)
    {
        CTableCellProperties read(nullptr, cell);
        tables[table]->GetProperty(&read);
        // When the table fills in no cell property the result is 0xDEAD, which equals none of the
        // expected colours and so fails the comparison instead of crashing.
        return read.m_pCellProperty ? read.m_pCellProperty->GetBkBrush().Pseudo_GetColor() : 0xDEADu;
    }
    CComPtr<IAnnotation4Base> CellContent(const std::string& table, int cell)
    {
        IAnnotation4Base* content = nullptr;
        Table(table)->GetCellContent(cell, &content);
        // The table only lends the pointer: nothing is released here, and the CComPtr returned
        // takes a reference of its own. An empty cell gives null.
        return content;
    }
    // Whether only the test's listener still holds each snapshot.
    bool SnapshotsReleased() const
    {
        // Both lists are walked, since a leak may sit on either side. Without any layout event
        // there is nothing to check and the answer is true.
        for (const auto* list : { &befores, &afters }) {
            for (const CComPtr<IUnknown>& snapshot : *list) {
                IUnknown* p = snapshot.p;
                // AddRef returns the new count, so the probe itself is included. A snapshot that
                // two events share is held twice by the lists and must read 3 here; a 4 means that
                // someone else still keeps it.
                const ULONG count = p->AddRef();
                p->Release();
                // Shared before-snapshots appear once per event.
                size_t held = 0;
                // Counts how often this very object stands in the two lists together, as each
                // entry owns one reference.
                for (const auto* other : { &befores, &afters })
                    for (const CComPtr<IUnknown>& s : *other)
                        held += s.p == p;
                if (count != held + 1)
                    return false;
            }
        }
        return true;
    }
    // Fetched anew at each call, so a test that goes on after Reset asks the controller the
    // fixture has by then.
    boost::shared_ptr<IScrivPageSelection> Everyone() { return controller->GetAllUsersPageSelection(); }

    std::vector<CComPtr<IUnknown>> befores;
    std::vector<CComPtr<IUnknown>> afters;
    std::vector<float> heights;
    std::vector<bool> shadeBefore;
    std::vector<bool> shadeAfter;
    std::map<std::string, CComPtr<IAnnotation4Base>> tables;
};

// Each operation of the controller, on a fresh page: what it reports.
TEST_F(PageTablesTest, ControllerOperationsReportWhatUndoNeeds)
{
    // One operation with the exact lines it must write, in order, and whether it must also ask for
    // a redraw.
    struct Case {
        const char* what;
        std::function<void()> act;
        TableLines changes;
        bool redraws;
    };
    CAtlArray<int> cells;
    // The lambdas run only in the loop below, after the page has been renewed, so Id("t") and
    // Table("t") mean the table of that case and not one from the moment this list is built.
    const Case cases[] = {
        { "a cell's own colour again", [&] { controller->SetCellFillColor(Id("t"), 1, kTablesWhite); }, {},
            false },
        { "a new colour", [&] { controller->SetCellFillColor(Id("t"), 1, kTablesGreen); },
            { "colour t 1 ffffff ff00" }, true },
        { "a colour for an id that is no table",
            [&] { controller->SetCellFillColor(Show(Box(), "box"), 1, kTablesGreen); }, {}, false },
        { "a colour for a cell outside the table",
            [&] { controller->SetCellFillColor(Id("t"), 9, kTablesGreen); }, {}, false },
        { "the same height for all, with the caller's pointer",
            [&] { controller->MakeAllCellsSameHeight(Table("t"), POINTER_ID(7)); }, { "layout t 7" }, true },
        { "the same size for all", [&] { controller->MakeAllCellsSameSize(Table("t")); }, { "layout t -1" },
            true },
        { "the same width for all", [&] { controller->MakeAllCellsSameWidth(Table("t")); }, { "layout t -1" },
            true },
        { "a column", [&] { controller->InsertTableColumn(Table("t"), TablesFill(cells, { 0 })); },
            { "layout t -1" }, true },
        { "a refused merge still records the layout",
            [&] {
                // In a 2 by 2 table cells 0 and 3 lie diagonally and form no block. The event
                // comes all the same, so callers cannot take it as proof of a merge.
                controller->MergeTableCells(Table("t"), TablesFill(cells, { 0, 3 }));
            },
            { "layout t -1" }, true },
        { "a row in place", [&] { controller->InsertTableRow(Table("t"), TablesFill(cells, { 0 }), true); },
            { "layout t -1" }, true },
        { "a null table",
            [&] {
                // A null table ends the operation early: no event and no redraw.
                controller->MergeTableCells(nullptr, TablesFill(cells, { 0, 1 }));
            },
            {}, false },
        { "restoring an absent id", [&] { controller->RestoreTableLayout(Id("t") + 50, nullptr); }, {},
            false },
        { "putting back the content a cell holds",
            [&] {
                // Put has already placed the picture in cell 1, so the replacement names what is
                // there, and neither an event nor a redraw may follow.
                const ANNOTATION_ID picture = Put("t", 1, Box(), "picture");
                controller->ReplaceTableContent(Id("t"), picture, 1, true, POINTER_ID(5));
            },
            {}, false },
        { "emptying a cell that held a picture",
            [&] {
                Put("t", 1, Box(), "picture");
                // The removal is followed by "created -1": the pair of messages is sent even
                // though no new object exists.
                controller->ReplaceTableContent(Id("t"), kTablesNoId, 1, true, POINTER_ID(5));
            },
            { "cell t 1 in picture -1 5", "removed picture", "created -1" }, true },
        { "emptying a cell that held text",
            [&] {
                // Unlike the picture above, text leaving a cell is recorded as a layout change and
                // not as a swap of contents; undo then works from the snapshots.
                Put("t", 1, Text(L"Words"), "text");
                controller->ReplaceTableContent(Id("t"), kTablesNoId, 1, true, POINTER_ID(5));
            },
            { "layout t 5", "removed text", "created -1" }, true },
        { "a picture into an empty cell",
            [&] {
                // Register gives the picture an id by which the controller can find it; an id that
                // is not found is refused, as the next case shows.
                const ANNOTATION_ID picture = Register(Box(), "picture");
                controller->ReplaceTableContent(Id("t"), picture, 2, true, POINTER_ID(5));
            },
            { "cell t 2 in -1 picture 5", "created picture" }, true },
        { "content that is not on the page",
            [&] { controller->ReplaceTableContent(Id("t"), Id("t") + 50, 2, true, POINTER_ID(5)); }, {},
            false },
        { "content into a cell outside the table",
            [&] {
                const ANNOTATION_ID picture = Register(Box(), "picture");
                // Cells of a 2 by 2 table run from 0 to 3, so 4 is the first number outside. The
                // call has to leave everything alone.
                controller->ReplaceTableContent(Id("t"), picture, 4, true, POINTER_ID(5));
            },
            {}, false },
        { "a text dropped on a cell",
            [&] {
                CAnnotationArray objects;
                objects.Add(CComPtr<IAnnotation4Base>(Text(L"Dropped")));
                Register(objects[0], "text");
                // The point (10, 5) lies in cell 0, as the picture cases below report. A drop
                // records its change but asks for no redraw, hence the false.
                controller->DropOnTable(Table("t"), PointF(10, 5), objects, nullptr, POINTER_ID(4));
            },
            { "layout t 4" }, false },
        { "a picture dropped on an empty cell",
            [&] {
                CAnnotationArray objects;
                objects.Add(Box());
                Register(objects[0], "picture");
                controller->DropOnTable(Table("t"), PointF(10, 5), objects, nullptr, POINTER_ID(4));
            },
            { "cell t 0 out -1 picture 4" }, false },
        { "a picture dropped on a cell that held one",
            [&] {
                // Fills the cell first, so the event must name the old content as what was
                // replaced, where the case before had -1.
                Put("t", 0, Box(), "old");
                CAnnotationArray objects;
                objects.Add(Box());
                Register(objects[0], "picture");
                controller->DropOnTable(Table("t"), PointF(10, 5), objects, nullptr, POINTER_ID(4));
            },
            { "cell t 0 out old picture 4" }, false },
        { "a player among the objects dropped on a theme page",
            [&] {
                document->SetThemeDesignMode(true);
                CAnnotationArray objects;
                objects.Add(Box());
                // On a theme page a single player turns down the whole drop: the box beside it
                // stays out too, and cell 0 remains empty.
                objects.Add(Box(ANNOTATION_FLASH));
                controller->DropOnTable(Table("t"), PointF(10, 5), objects, nullptr, POINTER_ID(4));
                // The mode belongs to the document, which the later cases go on using, so it has
                // to be switched back here.
                document->SetThemeDesignMode(false);
                EXPECT_FALSE(CellContent("t", 0));
            },
            {}, false },
        { "a picture replaced by another through the page",
            [&] {
                const ANNOTATION_ID old = Put("t", 3, Box(), "old");
                const ANNOTATION_ID picture = Register(Box(), "picture");
                // Given the table's id, the page's own replacement goes to the cell and reports a
                // cell change, not a "replaced" line.
                controller->ReplaceAnnotation(old, picture, Id("t"), true, POINTER_ID(2));
                EXPECT_EQ(GetAnnotationIDForAnn(CellContent("t", 3)), picture);
            },
            { "cell t 3 in old picture 2" }, true },
        { "a replacement of content the table does not hold",
            [&] {
                const ANNOTATION_ID old = Register(Box(), "old");
                const ANNOTATION_ID picture = Register(Box(), "picture");
                // Failing HRESULTs are negative, so this accepts any failure without fixing which
                // one.
                EXPECT_GT(0, controller->ReplaceInTable(Table("t"), old, picture, POINTER_ID(2)));
            },
            {}, false },
        { "a replacement by no object empties the cell",
            [&] {
                const ANNOTATION_ID old = Put("t", 3, Box(), "old");
                // Emptying by this way writes only the cell line; the "removed" and "created"
                // lines come with ReplaceTableContent.
                EXPECT_EQ(S_OK, controller->ReplaceInTable(Table("t"), old, kTablesNoId, POINTER_ID(2)));
                EXPECT_FALSE(CellContent("t", 3));
            },
            { "cell t 3 in old -1 2" }, true },
        { "a replacement by an absent id",
            [&] {
                const ANNOTATION_ID old = Put("t", 3, Box(), "old");
                // The old picture does sit in the cell, so it is the missing replacement alone
                // that makes this fail, and no change may be reported.
                EXPECT_GT(0, controller->ReplaceInTable(Table("t"), old, old + 50, POINTER_ID(2)));
            },
            {}, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        PlaceTable("t");
        c.act();
        EXPECT_EQ(c.changes, Changes());
        // Changes() leaves out the redraw lines, so the two sizes differ exactly when at least one
        // redraw was asked for.
        EXPECT_EQ(c.redraws, Changes().size() != events.size());
        EXPECT_TRUE(SnapshotsReleased());
    }
}

// The layout events' snapshots put the table back and forward again, and a
// table feeding a graph sends its data along once more.
TEST_F(PageTablesTest, LayoutSnapshotsRestoreTheTableAndSendItsData)
{
    CComPtr<IAnnotation4Base> graph = editingtest::Own(new TestEndPoint(ANNOTATION_2DGRAPH));
    Show(graph, "graph");
    const ANNOTATION_ID id = PlaceTable("t", 2, 2, true);
    // The cast is valid only because PlaceTable was told to make a graph table.
    auto* source = static_cast<mosaiq::test::TestGraphTable*>(tables["t"].p);
    // A data set made here lets the test compare pointers later and so recognise this very object
    // at the other end.
    source->m_data = boost::make_shared<ClearDataSet>();
    CComPtr<IAnnotation4Base> connection = CAnnotationManipulator::Connect(tables["t"], graph);
    ASSERT_TRUE(connection);
    Show(connection, "connection");
    auto* sink = static_cast<TestEndPoint*>(graph.p);

    CAtlArray<int> cells;
    controller->InsertTableColumn(Table("t"), TablesFill(cells, { 0 }));
    ASSERT_EQ(3, Table("t")->GetRawColumns());
    ASSERT_EQ(1u, befores.size());
    // Connecting and inserting the column may have sent data already. Emptying the list leaves
    // only what the restoring sends.
    sink->m_received.clear();
    events.clear();

    // The snapshot from before the insertion takes the table from 3 columns back to 2, and the one
    // from after it, used below, brings it to 3 again.
    controller->RestoreTableLayout(id, befores[0]);
    EXPECT_EQ(2, Table("t")->GetRawColumns());
    ASSERT_FALSE(sink->m_received.empty());
    EXPECT_EQ(source->m_data, sink->m_received.back());
    // Redrawn before and after; nothing is recorded.
    EXPECT_TRUE(Changes().empty());
    // Each redraw writes an area line and a content line, so two redraws make four.
    EXPECT_EQ(4u, events.size());

    controller->RestoreTableLayout(id, afters[0]);
    EXPECT_EQ(3, Table("t")->GetRawColumns());
    CComPtr<IAnnotationConnection> face;
    connection->QueryInterface(UUID_IAnnotationConnection, reinterpret_cast<void**>(&face.p));
    // A connection holds its two ends. Letting go of them here breaks that tie, so the objects can
    // be freed after the test.
    face->Disconnect();
}

// Content put into a graph table marks text that is no number; heading cells
// and ordinary tables keep their colour.
TEST_F(PageTablesTest, GraphTableCellsShowWhetherTheirTextIsANumber)
{
    // Cells 0 and 1 are the heading row of the 2 by 2 table, 2 and 3 its data. check is the flag
    // handed to the controller: with it off, "abc" is not marked even in a data cell.
    struct Case {
        bool graph;
        int cell;
        const wchar_t* words;
        bool check;
        unsigned colour;
    };
    const Case cases[] = {
        { true, 2, L"abc", true, kTablesRed },
        { true, 2, L"12", true, kTablesWhite },
        { true, 3, L"-1.5", true, kTablesWhite },
        { true, 2, L"abc", false, kTablesWhite },
        { true, 2, nullptr, true, kTablesWhite },
        // Not painted red: the cell keeps what the table's own content call left.
        { true, 0, L"abc", true, kTablesWhite },
        { true, 1, L"abc", true, kTablesWhite },
        { false, 2, L"abc", true, kTablesWhite },
    };
    // Also with a decimal comma as the program's locale.
    const std::locale saved = std::locale::global(std::locale::classic());
    for (int run = 0; run < 2; ++run) {
        if (run == 1) {
            // Not every machine has this locale, and std::locale throws when it is missing. The
            // second run is then left out and the classic locale stays in force.
            try {
                std::locale::global(std::locale("de_DE.UTF-8"));
            } catch (const std::runtime_error&) {
                break;
            }
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(run) + " " + std::to_string(c.graph) + " " + std::to_string(c.cell)
                + " " + (c.words ? QString::fromWCharArray(c.words).toStdString() : "none"));
            Reset();
            PlaceTable("t", 2, 2, c.graph);
            // Every cell starts green, a colour no case expects, so a white result proves that the
            // call painted the cell and did not merely leave it.
            for (int cell = 0; cell < 4; ++cell)
                Table("t")->SetCellFillColor(cell, kTablesGreen);
            // Without words the call gets the id for no object, which empties a cell that is empty
            // already.
            const ANNOTATION_ID content = c.words ? Register(Text(c.words), "text") : kTablesNoId;
            controller->ReplaceTableContent(Id("t"), content, c.cell, c.check, POINTER_ID(0));
            EXPECT_EQ(TablesHex(c.colour), TablesHex(CellColour("t", c.cell)));
            // A text coming in re-lays the cell out.
            if (c.words) {
                EXPECT_EQ(TableLines({ "layout t 0", "created text" }), Changes());
            }
            // Putting the same text back paints the cell again and reports nothing.
            if (c.words && c.graph && c.cell > 1) {
                // Green again, to show that the colour is worked out anew even when the content
                // stays the same. Only data cells of a graph table are tried, since only those are
                // judged by their text.
                Table("t")->SetCellFillColor(c.cell, kTablesGreen);
                events.clear();
                controller->ReplaceTableContent(Id("t"), content, c.cell, c.check, POINTER_ID(0));
                EXPECT_EQ(TablesHex(c.colour), TablesHex(CellColour("t", c.cell)));
                EXPECT_TRUE(events.empty());
            }
            EXPECT_TRUE(SnapshotsReleased());
        }
    }
    // The global locale belongs to the whole process, so later tests would otherwise run with a
    // decimal comma.
    std::locale::global(saved);
}

// A refreshing row insertion replaces the table by a copy everywhere.
TEST_F(PageTablesTest, RowInsertionRefreshesTheTableByACopy)
{
    const ANNOTATION_ID id = PlaceTable("t");
    // The table is selected as an object so that the test can follow the selection from the table
    // to its copy.
    Everyone()->AddSelection(id, SELECTION_ID());
    events.clear();
    CAtlArray<int> cells;
    // The last argument decides: true changes the table in place, as in the list of operations
    // above, while false also puts a copy with a new id in its stead.
    controller->InsertTableRow(Table("t"), TablesFill(cells, { 0 }), false);

    CAtlArray<ANNOTATION_ID> selected;
    Everyone()->GetSelection(selected);
    ASSERT_EQ(1u, selected.GetCount());
    const ANNOTATION_ID copy = selected[0];
    EXPECT_NE(id, copy);
    EXPECT_EQ(std::vector<ANNOTATION_ID>({ copy }), Foreground());
    EXPECT_EQ(3, CAnnotationManipulator::MakeTable(model->FindInMasterList(copy))->GetRawRows());
    // The table is reported gone once its copy stands in its place.
    const TableLines changes = Changes();
    // The layout, replaced, removed and created lines are the least there must be. Others may come
    // between them, so only the first and the last two places are fixed.
    ASSERT_LE(4u, changes.size());
    EXPECT_EQ("layout t -1", changes.front());
    EXPECT_EQ("removed t", changes[changes.size() - 2]);
    EXPECT_EQ("created " + Name(copy), changes.back());
    const auto replaced = std::find(changes.begin(), changes.end(), "replaced t " + Name(copy));
    // With four lines the replacement must stand at place 0 or 1, ahead of "removed". A missing
    // line fails as well, because find then gives the end, which lies beyond that limit.
    EXPECT_LT(replaced - changes.begin(), std::ptrdiff_t(changes.size() - 2));
    EXPECT_TRUE(SnapshotsReleased());
}

// A table that cannot be copied keeps its place: its new layout is recorded
// and nothing else changes.
TEST_F(PageTablesTest, ATableWithoutACopyStaysWhereItIs)
{
    CComPtr<IAnnotation4Base> table
        = editingtest::Own(new TablesUncopyable(document->GetTempFileManager().get()));
    // Entered by hand, since PlaceTable makes only its own two kinds of table.
    tables["t"] = table;
    const ANNOTATION_ID id = Show(table, "t");
    Everyone()->AddSelection(id, SELECTION_ID());
    events.clear();
    CAtlArray<int> cells;
    // The call fails because no copy can be made, but the row is already in the table by then: the
    // count below is 3. Callers must not read the failure as an unchanged table.
    EXPECT_EQ(E_FAIL, controller->InsertTableRow(Table("t"), TablesFill(cells, { 0, 1 }), false));
    EXPECT_EQ(TableLines({ "layout t -1" }), Changes());
    EXPECT_EQ(std::vector<ANNOTATION_ID>({ id }), Foreground());
    EXPECT_TRUE(Everyone()->IsSelected(id));
    EXPECT_EQ(3, Table("t")->GetRawRows());

    // The selection's row deletion likewise keeps the table it holds.
    Everyone()->SetTableSelection(Table("t"), TablesFill(cells, { 2, 3 }));
    // Cells 2 and 3 are the second of the three rows, so the deletion brings the table back to 2.
    events.clear();
    Everyone()->DeleteTableRow();
    EXPECT_EQ(TableLines({ "layout t -1" }), Changes());
    EXPECT_EQ(std::vector<ANNOTATION_ID>({ id }), Foreground());
    CAtlArray<int> held;
    EXPECT_EQ(Table("t").p, Everyone()->GetTableSelection(&held).p);
    // The table stays held but no cell stays selected, because the old numbers could mean other
    // cells once a row is gone.
    EXPECT_EQ(0u, held.GetCount());
    EXPECT_EQ(2, Table("t")->GetRawRows());
}

// A font change on a text inside a cell puts the clone into the cell.
TEST_F(PageTablesTest, FontChangeOfACellTextGoesThroughTheTable)
{
    PlaceTable("t");
    const ANNOTATION_ID text = Put("t", 2, Text(L"Cell"), "text");
    // This reference keeps the old text alive after the cell has let go of it, so that its new id
    // can still be asked for below.
    CComPtr<IAnnotation4Base> before = CellContent("t", 2);
    ANNOTATION_ID newId = kTablesNoId;
    EXPECT_EQ(S_OK,
        controller->PutAnnotationPropertyInTable(Table("t"), text,
            CFontInfoProp(CFontInfo(CAtlString(L"Arial"), 1, 40, true, false, false, 0)), &newId,
            POINTER_ID(3)));
    CComPtr<IAnnotation4Base> after = CellContent("t", 2);
    ASSERT_TRUE(after);
    EXPECT_NE(before.p, after.p);
    // The clone took over the text's id; the old object has a new one.
    EXPECT_EQ(text, GetAnnotationIDForAnn(after));
    // The old text shows as "#" and its new number, while the clone reads "text": names go by id,
    // and the id has moved to the clone.
    EXPECT_EQ(TableLines({ "cell t 2 in " + Name(GetAnnotationIDForAnn(before)) + " text 3" }), Changes());
}

// The selection's cell selection, its queries and commands, one table of
// cases on a fresh page each.
TEST_F(PageTablesTest, CellSelectionOfASet)
{
    // act works on the set for all users. Afterwards the recorded lines, the table held and the
    // selected cells are compared, so a case states the full outcome and not only the events.
    struct Case {
        const char* what;
        std::function<void(IScrivPageSelection&)> act;
        TableLines changes;
        const char* held; // the held table's name, "" for none
        const char* cells; // the set's cells afterwards
    };
    CAtlArray<int> cells;
    const Case cases[] = {
        { "two cells",
            [&](IScrivPageSelection& s) {
                s.SetTableSelection(Table("t"), TablesFill(cells, { 1, 2 }));
            },
            { "cells 1 2", "selection" }, "t", "1 2" },
        { "the same cells again",
            [&](IScrivPageSelection& s) {
                s.SetTableSelection(Table("t"), TablesFill(cells, { 1, 2 }));
                // Drops the lines of the first selection, so only the second call is judged: the
                // same list in the same order must stay silent.
                events.clear();
                s.SetTableSelection(Table("t"), TablesFill(cells, { 1, 2 }));
            },
            {}, "t", "1 2" },
        { "the same cells in another order",
            [&](IScrivPageSelection& s) {
                s.SetTableSelection(Table("t"), TablesFill(cells, { 1, 2 }));
                events.clear();
                // The order of the cells is part of the selection, so 2 1 after 1 2 counts as a
                // change and is kept as given.
                s.SetTableSelection(Table("t"), TablesFill(cells, { 2, 1 }));
            },
            { "cells 2 1", "selection" }, "t", "2 1" },
        { "no cell", [&](IScrivPageSelection& s) { s.SetTableSelection(Table("t"), -1); },
            { "cells ", "selection" }, "t", "" },
        { "one cell", [&](IScrivPageSelection& s) { s.SetTableSelection(Table("t"), 3); },
            { "cells 3", "selection" }, "t", "3" },
        { "a table among the set's objects leaves the set",
            [&](IScrivPageSelection& s) {
                // A table cannot be one of the selected objects and the held table at once.
                // Leaving the objects writes two "selection" lines before the usual pair for the
                // new cells.
                s.AddSelection(Id("t"), SELECTION_ID());
                events.clear();
                s.SetTableSelection(Table("t"), 0);
                EXPECT_EQ(0u, s.GetCount());
            },
            { "selection", "selection", "cells 0", "selection" }, "t", "0" },
        { "no table", [&](IScrivPageSelection& s) { s.SetTableSelection(nullptr, 1); }, { "cells 1" }, "",
            "1" },
        { "reset to the table's own marks",
            [&](IScrivPageSelection& s) {
                s.SetTableSelection(Table("t"), 0);
                // Changes the marks in the table without the set knowing. The reset takes them
                // over from the table, without an event, and cell 0 is forgotten.
                Table("t")->SelectCells(TablesFill(cells, { 1, 3 }));
                events.clear();
                s.ResetTableSection();
            },
            {}, "t", "1 3" },
        { "deselected",
            [&](IScrivPageSelection& s) {
                s.SetTableSelection(Table("t"), TablesFill(cells, { 0, 1 }));
                events.clear();
                s.DeselectTable();
                // Letting go also clears the marks inside the table; otherwise its cells would
                // still look selected.
                EXPECT_EQ(0, Table("t")->GetSelCount());
            },
            {}, "", "" },
        { "one table among the objects is held",
            [&](IScrivPageSelection& s) {
                // The box does not count. What matters is that there is a single table among the
                // objects.
                s.AddSelection(Show(Box(), "box"), SELECTION_ID());
                s.AddSelection(Id("t"), SELECTION_ID());
                events.clear();
                s.EnsureTableSelection();
            },
            {}, "t", "" },
        { "two tables among the objects hold none",
            [&](IScrivPageSelection& s) {
                PlaceTable("u");
                s.AddSelection(Id("t"), SELECTION_ID());
                s.AddSelection(Id("u"), SELECTION_ID());
                events.clear();
                s.EnsureTableSelection();
            },
            {}, "", "" },
        { "a third table is held again",
            [&](IScrivPageSelection& s) {
                PlaceTable("u");
                PlaceTable("v");
                s.AddSelection(Id("t"), SELECTION_ID());
                s.AddSelection(Id("u"), SELECTION_ID());
                s.AddSelection(Id("v"), SELECTION_ID());
                events.clear();
                s.EnsureTableSelection();
            },
            {}, "v", "" },
        { "a merge keeps the first cell",
            [&](IScrivPageSelection& s) {
                // Cells 3, 4 and 7 form an angle in a 3 by 3 table and no rectangle. The merge is
                // recorded once, and of the three the set keeps only the first.
                PlaceTable("n", 3, 3);
                s.SetTableSelection(Table("n"), TablesFill(cells, { 3, 4, 7 }));
                events.clear();
                s.MergeTableCells();
            },
            { "layout n -1" }, "n", "3" },
        { "a column goes",
            [&](IScrivPageSelection& s) {
                // Cells 1 and 3 are the right column. Numbers run along the rows, so removing it
                // renumbers what remains, and the set keeps no cell.
                s.SetTableSelection(Table("t"), TablesFill(cells, { 1, 3 }));
                events.clear();
                s.DeleteTableColumn();
                EXPECT_EQ(1, Table("t")->GetRawColumns());
            },
            { "layout t -1" }, "t", "" },
        { "a column comes",
            [&](IScrivPageSelection& s) {
                s.SetTableSelection(Table("t"), TablesFill(cells, { 1 }));
                events.clear();
                s.InsertTableColumn();
                EXPECT_EQ(3, Table("t")->GetRawColumns());
            },
            { "layout t -1" }, "t", "" },
        { "cells removed",
            [&](IScrivPageSelection& s) {
                s.SetTableSelection(Table("t"), TablesFill(cells, { 1 }));
                events.clear();
                s.RemoveTableCells();
            },
            { "layout t -1" }, "t", "" },
        { "all the same size",
            [&](IScrivPageSelection& s) {
                // Each of the three commands records a layout change of its own, and the table is
                // still held at the end, with no cell selected.
                s.SetTableSelection(Table("t"), TablesFill(cells, { 1 }));
                events.clear();
                s.MakeAllCellsSameSize();
                s.MakeAllCellsSameWidth();
                s.MakeAllCellsSameHeight();
            },
            { "layout t -1", "layout t -1", "layout t -1" }, "t", "" },
        { "a split of the first cell",
            [&](IScrivPageSelection& s) {
                s.SetTableSelection(Table("t"), TablesFill(cells, { 0, 3 }));
                events.clear();
                // Only the first selected cell, 0, is split, into 1 by 2: four cells less one plus
                // two make 5. Cell 3 counts for nothing.
                s.SplitTableCell(1, 2);
                EXPECT_EQ(5, Table("t")->GetCellCount());
            },
            { "layout t -1" }, "t", "" },
        { "a split without a cell",
            [&](IScrivPageSelection& s) {
                // The number -1 holds the table without any cell, so the split has nothing to work
                // on and must not record a layout.
                s.SetTableSelection(Table("t"), -1);
                events.clear();
                s.SplitTableCell(1, 2);
            },
            {}, "t", "" },
        { "commands without a table",
            [&](IScrivPageSelection& s) {
                // The table is on the page but not held. Each command has to pass quietly, without
                // an event and without starting an undo command.
                s.MergeTableCells();
                s.DeleteTableRow();
                s.InsertTableRow();
                s.SetTableShow(false);
                s.SetTableCellColor(kTablesRed);
            },
            {}, "", "" },
        { "the selected cells coloured",
            [&](IScrivPageSelection& s) {
                // The colour lines follow the order of selection, 3 before 0, and the cells stay
                // selected because their numbers do not change.
                s.SetTableSelection(Table("t"), TablesFill(cells, { 3, 0 }));
                events.clear();
                s.SetTableCellColor(kTablesRed);
            },
            { "colour t 3 ffffff ff", "colour t 0 ffffff ff" }, "t", "3 0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        PlaceTable("t");
        c.act(*Everyone());
        EXPECT_EQ(c.changes, Changes());
        CAtlArray<int> held;
        CComPtr<IAnnotation4Table> table = Everyone()->GetTableSelection(&held);
        EXPECT_EQ(*c.held != 0, Everyone()->IsTableSelection());
        // The empty name is caught before Table is called, which would otherwise add a null entry
        // to the map.
        EXPECT_EQ(*c.held ? Table(c.held).p : nullptr, table.p);
        EXPECT_EQ(c.cells, TablesCells(held));
        EXPECT_TRUE(SnapshotsReleased());
    }
}

TEST_F(PageTablesTest, QueriesOfTheHeldTable)
{
    IScrivPageSelection& set = *Everyone();
    // Nothing held: no answer, the flags untouched.
    bool heights = true, widths = true;
    EXPECT_FALSE(set.QueryTableAdjustableState(heights, widths));
    EXPECT_TRUE(heights && widths);
    tagCONTEXT_MENU_TABLESHOW_SETTINGS settings;
    // None of the queries answers 9, so the 0 afterwards shows that the query itself wrote it,
    // although nothing is held.
    settings.value = 9;
    set.QueryTableShowState(settings);
    EXPECT_EQ(0u, settings.value);
    settings.value = 9;
    EXPECT_FALSE(set.QueryTableSelCellsShowState(settings));
    EXPECT_EQ(0u, settings.value);
    bool a = false, b = false, c = false;
    EXPECT_FALSE(set.QuerySelectedCellsFlashContentState(a, b, c));
    EXPECT_FALSE(set.IsTableSelectionCopyable());

    PlaceTable("t");
    CAtlArray<int> cells;
    // Copyable: some cells of the four, not none and not all.
    const std::vector<std::pair<std::vector<int>, bool>> copyable = { { {}, false }, { { 0 }, true },
        { { 0, 1 }, true }, { { 0, 1, 2 }, true }, { { 0, 1, 2, 3 }, false } };
    for (const auto& row : copyable) {
        set.SetTableSelection(Table("t"), TablesFill(cells, row.first));
        EXPECT_EQ(row.second, set.IsTableSelectionCopyable()) << cells.GetCount();
    }

    // The shade as menus see it.
    struct Shade {
        // The cells hidden before the query and the answer expected for the whole table: 1 when
        // all are shown, 2 when all are hidden and 3 for a mixture.
        std::vector<int> hidden;
        uint32_t whole;
    };
    const Shade shades[] = { { {}, 1 }, { { 0, 1, 2, 3 }, 2 }, { { 2 }, 3 } };
    for (const Shade& shade : shades) {
        // Shows every cell again, as the round before may have hidden some; only then are this
        // round's cells hidden.
        Table("t")->SetShow(true);
        Table("t")->SelectCells(TablesFill(cells, shade.hidden));
        if (!cells.IsEmpty())
            Table("t")->SetSelCellsShow(false);
        // Cell 2 is hidden in the second and third rounds, so the question about selected cells
        // gives 2 both times, while the whole table gives 2 and then 3.
        set.SetTableSelection(Table("t"), TablesFill(cells, { 2 }));
        set.QueryTableShowState(settings);
        EXPECT_EQ(shade.whole, settings.value);
        EXPECT_TRUE(set.QueryTableSelCellsShowState(settings));
        EXPECT_EQ(shade.whole == 1 ? 1u : 2u, settings.value);
    }

    set.SetTableSelection(Table("t"), 0);
    // A new table has equal rows and equal columns, so there is nothing to even out and both flags
    // turn from true to false.
    EXPECT_TRUE(set.QueryTableAdjustableState(heights, widths));
    EXPECT_FALSE(heights);
    EXPECT_FALSE(widths);
    // Drags the border between the columns from x 280 to 200. The columns now differ by 160 in
    // width while the rows stay equal, so only the width flag may turn on.
    controller->MoveTableSeperator(Table("t"), PointF(280, 10), PointF(200, 10));
    EXPECT_TRUE(set.QueryTableAdjustableState(heights, widths));
    EXPECT_TRUE(widths);
    EXPECT_FALSE(heights);
}

// The shade of a whole table or of its selected cells is one command, with
// the shade before and after as its change.
TEST_F(PageTablesTest, ShadeChangesAreOneCommand)
{
    PlaceTable("t");
    IScrivPageSelection& set = *Everyone();
    CAtlArray<int> cells;
    set.SetTableSelection(Table("t"), TablesFill(cells, { 1, 2 }));
    events.clear();
    // Acts on the whole table: all four flags turn off, although only cells 1 and 2 are selected.
    set.SetTableShow(false);
    EXPECT_EQ(TableLines({ "start 87", "property t 88 -1", "finish" }), Changes());
    EXPECT_EQ(std::vector<bool>({ true, true, true, true }), shadeBefore);
    EXPECT_EQ(std::vector<bool>({ false, false, false, false }), shadeAfter);
    EXPECT_EQ(-1, document->GetUndoRedoManager()->GetStatusCommand(POINTER_ID()));

    events.clear();
    // The selection has outlasted the command before, and only its cells are shown again: off, on,
    // on, off.
    set.SetTableSelCellsShow(true);
    EXPECT_EQ(TableLines({ "start 87", "property t 88 -1", "finish" }), Changes());
    EXPECT_EQ(std::vector<bool>({ false, true, true, false }), shadeAfter);
}

// A row of a graph table goes with its height; the set then holds the copy.
TEST_F(PageTablesTest, GraphTableRowDeletionLowersTheTable)
{
    const ANNOTATION_ID id = PlaceTable("g", 3, 2, true);
    // A height of 60 over three rows makes each row 20 high, the amount the table has to lose with
    // one row. The check below makes sure the rows really are that high.
    tables["g"]->put_RawPosition(RectF(0, 0, 560, 60));
    float x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(Table("g")->GetCellBoundingBox(0, x, y, width, height));
    ASSERT_EQ(20.0f, height);
    IScrivPageSelection& set = *Everyone();
    set.AddSelection(id, SELECTION_ID());
    CAtlArray<int> cells;
    // Two columns, so cells 2 and 3 are the middle row.
    set.SetTableSelection(Table("g"), TablesFill(cells, { 2, 3 }));
    events.clear();
    set.DeleteTableRow();

    // The second layout change equalises the cells of a table already 20 lower.
    ASSERT_EQ(2u, heights.size());
    CComPtr<IAnnotation4Base> copy = set.GetAt(0);
    ASSERT_TRUE(copy);
    const ANNOTATION_ID copyId = GetAnnotationIDForAnn(copy);
    EXPECT_NE(id, copyId);
    const TableLines changes = Changes();
    // Two layout lines, then the removal and the creation at the end; what is reported between
    // them is left open.
    ASSERT_GE(changes.size(), 4u);
    EXPECT_EQ("layout g -1", changes[0]);
    EXPECT_EQ("layout g -1", changes[1]);
    EXPECT_EQ("removed g", changes[changes.size() - 2]);
    EXPECT_EQ("created " + Name(copyId), changes.back());
    CAtlArray<int> held;
    // The set has followed the replacement and holds the copy, not the table that was taken off
    // the page, with no cell selected.
    EXPECT_EQ(CAnnotationManipulator::MakeTable(copy).p, set.GetTableSelection(&held).p);
    EXPECT_EQ(0u, held.GetCount());
    EXPECT_TRUE(SnapshotsReleased());

    // Both heights were noted during the events, so this shows the table being lowered after the
    // first layout event and before the second.
    EXPECT_EQ(heights[0] - 20.0f, heights[1]);

    // An ordinary table is not lowered nor equalised.
    Reset();
    PlaceTable("t", 3, 2);
    Everyone()->SetTableSelection(Table("t"), TablesFill(cells, { 2, 3 }));
    events.clear();
    Everyone()->DeleteTableRow();
    // One layout event instead of two: the step that evens out the cells is kept to graph tables.
    EXPECT_EQ(1u, heights.size());
}

TEST_F(PageTablesTest, DeselectingTheCellsOfAPage)
{
    // A page without tables: nothing at all.
    Show(Box(), "box");
    // Not even a redraw is asked for when the page has no table.
    controller->DeselectSelectedTableCells();
    EXPECT_TRUE(events.empty());

    PlaceTable("t");
    PlaceTable("u");
    CAtlArray<int> cells;
    Everyone()->SetTableSelection(Table("t"), TablesFill(cells, { 0, 1 }));
    // The marks of u are set in the table alone and the set knows nothing of them. Both ways of
    // marking cells have to be cleared by the one call.
    Table("u")->SelectCells(TablesFill(cells, { 2 }));
    events.clear();
    controller->DeselectSelectedTableCells();
    EXPECT_EQ(0, Table("t")->GetSelCount());
    EXPECT_EQ(0, Table("u")->GetSelCount());
    EXPECT_FALSE(Everyone()->IsTableSelection());
    // Only the last two lines, one redraw, are compared; the number of redraws before it is left
    // open. The size is checked first because size() - 2 would wrap around on a shorter list.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ("area 0 0 800 6000", events[events.size() - 2]);
    EXPECT_EQ("content null", events.back());
}

// The held table and its cells change only under the selection mutex.
TEST_F(PageTablesTest, HeldCellsWaitForTheSelectionMutex)
{
    PlaceTable("t");
    CAtlArray<int> cells;
    using Step = std::function<void()>;
    const std::vector<std::pair<const char*, Step>> steps = {
        { "the page's cells deselected", [&] { controller->DeselectSelectedTableCells(); } },
        { "the set's table deselected", [&] { Everyone()->DeselectTable(); } },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.first);
        // Selected again for each step, since the step before has let go of the table.
        Everyone()->SetTableSelection(Table("t"), TablesFill(cells, { 0, 1 }));
        // The mutex is recursive, so a step on this same thread would simply pass. It needs a
        // thread of its own, which launch::async makes sure of.
        std::unique_lock<std::recursive_mutex> hold(controller->GetSelectionMutex());
        std::future<void> done = std::async(std::launch::async, step.second);
        // Still unfinished after 100 milliseconds means the step is waiting. One that changed the
        // selection without the mutex would be ready by now.
        EXPECT_EQ(std::future_status::timeout, done.wait_for(std::chrono::milliseconds(100)));
        // Has to come before get(), or this thread would wait for the step and the step for this
        // thread.
        hold.unlock();
        done.get();
        EXPECT_FALSE(Everyone()->IsTableSelection());
    }
}

// Here a table's copy comes back as a graph table, as a graph table's own
// copy does, and graphs are copied through the test graph engine.
class TablesGraphTableCopies {
public:
    TablesGraphTableCopies()
    {
        // Whatever is created as an ordinary table from now on is a test graph table, copies
        // included. This holds for the whole process until the destructor runs.
        RegisterAnnotationMaker(ANNOTATION_TABLE, &Make);
        CAnnotationManipulator::RegisterGraphFactory(
            boost::shared_ptr<IAnnotationGraphFactory>(new mosaiq::test::RecordingGraphFactory));
    }
    ~TablesGraphTableCopies()
    {
        CAnnotationManipulator::ReleaseGraphFactory();
        // Registering the usual makers once more puts the ordinary table back in place of Make, so
        // that later tests get real tables.
        RegisterTextTableQuestionAnnotations();
    }

private:
    static CComPtr<IAnnotation4Base> Make(ITempFileManager* workingSet)
    {
        return editingtest::Own(new mosaiq::test::TestGraphTable(workingSet, 2, 2));
    }
};

TEST_F(PageTablesTest, AGraphTableCopyRenewsTheGraphsItFeeds)
{
    // Declared first, so that the graph factory is there when the graph is made below, and
    // destroyed last, after the other locals.
    TablesGraphTableCopies copies;
    CComPtr<IAnnotation4Base> graph = CreateAnnotationObject(ANNOTATION_2DGRAPH, nullptr);
    ASSERT_TRUE(graph);
    graph->put_RawPosition(RectF(600, 0, 200, 200));
    const ANNOTATION_ID graphId = Show(graph, "graph");
    PlaceTable("g", 3, 2, true);
    CComPtr<IAnnotation4Base> connection = CAnnotationManipulator::Connect(tables["g"], graph);
    ASSERT_TRUE(connection);
    Show(connection, "connection");
    CAtlArray<int> cells;
    Everyone()->SetTableSelection(Table("g"), TablesFill(cells, { 2, 3 }));
    // Deleting a row replaces a graph table by a copy, and the graph it feeds has to be replaced
    // along with it.
    Everyone()->DeleteTableRow();

    CComPtr<IAnnotation4Base> copy = CAnnotationManipulator::MakeBase(Everyone()->GetTableSelection(nullptr));
    ASSERT_TRUE(copy);
    EXPECT_NE(tables["g"].p, copy.p);
    EXPECT_EQ(ANNOTATION_GRAPHTABLE, copy->GetAnnotationType());
    CAnnotationArray ends;
    CAnnotationManipulator::GetEndPoints(copy, ends, false);
    // The copy feeds exactly one object, a 2D graph that is not the original one. The old graph
    // has left the page and the new one stands on it.
    ASSERT_EQ(1u, ends.GetCount());
    EXPECT_TRUE(CAnnotationManipulator::Is2DGraphAnnotation(ends[0]));
    EXPECT_NE(graph.p, ends[0].p);
    EXPECT_FALSE(model->IsInForegroundList(graphId));
    EXPECT_TRUE(model->IsInForegroundList(GetAnnotationIDForAnn(ends[0])));
    // Connections, disabled ones too, hold their ends: the test lets go of
    // every one the ends still know.
    for (IAnnotation4Base* end : { copy.p, ends[0].p, graph.p, tables["g"].p }) {
        CComPtr<IAnnotationConnectionEndPoint> point;
        end->QueryInterface(UUID_IAnnotationConnectionEndPoint, reinterpret_cast<void**>(&point.p));
        CAnnotationArray held;
        // The connections are gathered in a list of the test's own, so Disconnect may change what
        // the ends know while the loop runs.
        if (point)
            point->GetConnections(held, true);
        for (size_t i = 0; i < held.GetCount(); ++i) {
            // A new pointer for each round: QueryInterface writes straight into it, and a
            // reference left from the round before would be lost.
            CComPtr<IAnnotationConnection> face;
            held[i]->QueryInterface(UUID_IAnnotationConnection, reinterpret_cast<void**>(&face.p));
            if (face)
                face->Disconnect();
        }
    }
}

// Listeners run with no selection lock held: one that asks another thread
// about the cell selection gets its answer.
TEST_F(PageTablesTest, CellSelectionListenersMayAskFromAnotherThread)
{
    PlaceTable("t");
    std::string heard;
    document->GetNotifier()->TableSelectionChanged += [&](PAGE_ID, const CAtlArray<int>&) {
        // A thread of its own, so that a wait that never ends fails the test
        // instead of hanging it.
        auto set = Everyone();
        // The set is captured by value, so the detached thread keeps it alive even if the test has
        // given up waiting.
        std::packaged_task<std::string()> ask([set] {
            CAtlArray<int> cells;
            set->GetTableSelection(&cells);
            return TablesCells(cells);
        });
        std::future<std::string> asked = ask.get_future();
        // Detached on purpose: the future of std::async would wait in its destructor for a thread
        // that is stuck, and the test would hang with it.
        std::thread(std::move(ask)).detach();
        // On a timeout the assertion only leaves the listener. heard then stays empty, and the
        // comparison at the end fails too.
        ASSERT_EQ(std::future_status::ready, asked.wait_for(std::chrono::seconds(20)));
        heard = asked.get();
    };
    CAtlArray<int> cells;
    Everyone()->SetTableSelection(Table("t"), TablesFill(cells, { 3, 1 }));
    EXPECT_EQ("3 1", heard);
}

// A second lesson open beside the first hears nothing of its tables.
TEST_F(PageTablesTest, TwoLessonsKeepTheirTableEventsApart)
{
    boost::shared_ptr<CScrivletDocument> other = mosaiq::test::MakeTestLesson();
    ASSERT_TRUE(other);
    // Counts events of the other lesson alone; the first lesson's go to the fixture's own log.
    int heard = 0;
    CScrivletNotifier* notifier = other->GetNotifier();
    notifier->TableCellLayoutChanged +=
        [&](PAGE_ID, ANNOTATION_ID, IUnknown*, IUnknown*, const POINTER_ID&) { ++heard; };
    notifier->TableCellColorChanged += [&](PAGE_ID, ANNOTATION_ID, int, unsigned, unsigned) { ++heard; };
    notifier->TableSelectionChanged += [&](PAGE_ID, const CAtlArray<int>&) { ++heard; };
    notifier->PropertyChanged +=
        [&](PAGE_ID, ANNOTATION_ID, const CAnnProp*, const CAnnProp*, const POINTER_ID&) { ++heard; };

    PlaceTable("t");
    CAtlArray<int> cells;
    // From here on everything happens in the first lesson, in a way that would touch each of the
    // four events counted above.
    Everyone()->SetTableSelection(Table("t"), TablesFill(cells, { 0, 1 }));
    Everyone()->SetTableCellColor(kTablesRed);
    Everyone()->SetTableShow(false);
    Everyone()->MergeTableCells();
    EXPECT_EQ(0, heard);
    // Proves that the commands really ran, without which the count of 0 would say nothing.
    EXPECT_EQ(TableLines({ "cells 0 1", "selection", "colour t 0 ffffff ff", "colour t 1 ffffff ff",
                  "start 87", "property t 88 -1", "finish", "layout t -1" }),
        Changes());
}

// Deleting with cells selected empties the cells whose objects let go; a
// download placeholder refuses and keeps its cell.
TEST_F(PageTablesTest, DeletingSelectedCellsEmptiesOnlyTheCellsThatAgree)
{
    PlaceTable("t");
    const ANNOTATION_ID first = Put("t", 0, Box(), "first");
    mosaiq::test::RecordingDownloadHelper helper;
    CComPtr<IAnnotation4Base> placeholder = Box();
    // Turns the plain box into a download placeholder, which refuses to be deleted.
    CAnnotationManipulator::InitializeDownloadProperties(placeholder, 7302, &helper, true);
    const ANNOTATION_ID waiting = Put("t", 1, placeholder, "placeholder");
    // Cell 2 is filled but not selected, to show that the deletion keeps to the selected cells.
    Put("t", 2, Box(), "third");
    CAtlArray<int> cells;
    Everyone()->SetTableSelection(Table("t"), TablesFill(cells, { 0, 1 }));
    events.clear();

    Everyone()->DoDelete();
    EXPECT_EQ(TableLines({ "cell t 0 in first -1 -1" }), Changes());
    EXPECT_FALSE(CellContent("t", 0));
    EXPECT_EQ(waiting, GetAnnotationIDForAnn(CellContent("t", 1)));
    EXPECT_TRUE(CellContent("t", 2));
    // Out of the cell, but still in the master list, where an undo can find it again.
    EXPECT_TRUE(model->FindInMasterList(first));
    // The table still holds the placeholder, while helper is a local of this test. The download
    // references and the properties made with its address have to go before it does.
    while (CAnnotationManipulator::GetDownloadRefCount(placeholder) > 0)
        CAnnotationManipulator::DecrementDownloadRefCount(placeholder);
    CAnnotationManipulator::ClearDownloadProperties(placeholder);
}

// A held table stands in for the selection in queries and property commands.
TEST_F(PageTablesTest, HeldTableAnswersForTheSelection)
{
    // The same question is asked twice, first with nothing held and then with the table held, and
    // both answers are given as text.
    struct Case {
        const char* what;
        std::function<std::string(IScrivPageSelection&)> ask;
        std::string without; // nothing held
        std::string with; // cells 1 and 2 of a table locked with flag 4 held
    };
    const Case cases[] = {
        { "locked", [](IScrivPageSelection& s) { return std::to_string(s.IsLockedSelection(30, false)); },
            "0", "1" },
        { "locked exactly by another flag",
            [](IScrivPageSelection& s) { return std::to_string(s.IsLockedSelection(2, true)); }, "0", "0" },
        { "the lock read through the selection",
            [](IScrivPageSelection& s) {
                // The value -7 is a marker: "0 -7" shows that the failed read left the property
                // untouched, "1 4" that it was filled from the table.
                CLongProp lock(PROPERTYID(5), -7);
                const HRESULT read = s.GetSelectedItemsProperty(&lock);
                return std::to_string(SUCCEEDED(read)) + " " + std::to_string(lock.m_Value);
            },
            "0 -7", "1 4" },
        { "the types of the selected objects",
            [](IScrivPageSelection& s) {
                CAtlArray<ANNOTATION_TYPE> types;
                s.GetSelectedAnnotationTypes(types);
                std::string text;
                // A blank follows every type, so "15 " stands for exactly one object: two selected
                // cells still count as a single table.
                for (size_t i = 0; i < types.GetCount(); ++i)
                    text += std::to_string(int(types[i])) + " ";
                return text;
            },
            "", "15 " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        PlaceTable("t");
        // The 4 is contained in 30, which is 16 + 8 + 4 + 2, so the loose question finds the lock,
        // while the exact one for 2 does not.
        tables["t"]->PutProperty(CLongProp(PROPERTYID(5), 4));
        EXPECT_EQ(c.without, c.ask(*Everyone()));
        CAtlArray<int> cells;
        Everyone()->SetTableSelection(Table("t"), TablesFill(cells, { 1, 2 }));
        EXPECT_EQ(c.with, c.ask(*Everyone()));
    }

    // A property put on the selection reaches the held table.
    Reset();
    PlaceTable("t");
    CAtlArray<int> cells;
    Everyone()->SetTableSelection(Table("t"), TablesFill(cells, { 0 }));
    events.clear();
    CLongProp put(PROPERTYID(5), 2);
    CAtlArray<CAnnProp*> properties;
    // The array stores only the address, so put has to live until the call below is over.
    properties.Add(&put);
    Everyone()->DoPutSelectedItemsProperties(properties, POINTER_ID(3));
    CLongProp lock(PROPERTYID(5), -7);
    tables["t"]->GetProperty(&lock);
    EXPECT_EQ(2, lock.m_Value);
    // One change, under the number of the pointer that was passed in.
    EXPECT_EQ(TableLines({ "property t 5 3" }), Changes());
}

// A table laid out after an edit is the table a reopen gives: the other
// cells' texts where the read puts them, and the page read back unchanged
// writes what it read.
TEST_F(PageTablesTest, AnEditedTableReopensAsItWasLaidOut)
{
    PlaceTable("t", 2, 3);
    // Columns a third of a whole width: edges that no hundredth holds.
    tables["t"]->put_RawPosition(RectF(10.5f, 20.25f, 500, 100));
    // 500 over three columns gives 166.67, a width that is rounded when written, which is where a
    // reopened table could drift from the edited one.
    const wchar_t* const words[] = { L"One", L"Two", L"Three", L"Four", L"Five", L"Six" };
    for (int c = 0; c < 6; ++c)
        Put("t", c, Text(words[c]), "text" + std::to_string(c));
    const ANNOTATION_ID longer
        = Register(Text(L"A longer text that takes several lines in its cell once wrapped"), "longer");
    // The longer text takes the place of "Two" through the controller, as an edit would, so the
    // table is laid out again around the other five texts.
    ASSERT_EQ(S_OK, controller->ReplaceTableContent(Id("t"), longer, 1, false, POINTER_ID(0)));

    // Gives the table's rectangle first and then one for each cell in order. An empty cell adds an
    // empty rectangle, so that the places in two such lists always match.
    const auto layout = [](IAnnotation4Base* table) {
        std::vector<RectF> rects;
        RectF r;
        table->get_RawPosition(&r);
        rects.push_back(r);
        CComPtr<IAnnotation4Table> face = CAnnotationManipulator::MakeTable(table);
        for (int c = 0; c < face->GetCellCount(); ++c) {
            IAnnotation4Base* content = nullptr;
            face->GetCellContent(c, &content);
            RectF box;
            if (content)
                content->get_RawPosition(&box);
            rects.push_back(box);
        }
        return rects;
    };
    const auto write = [this] {
        CComPtr<IORVANXMLWriter> writer;
        IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer);
        EXPECT_EQ(0, model->WritePageToXML(writer, XSAVE_DEFAULT, 1));
        const CAtlStringA text = writer->get_output();
        // Built with the length the writer reports, so the later comparisons cover the whole
        // output.
        return std::string(text.GetString(), size_t(text.GetLength()));
    };
    const auto reopen = [this](const std::string& saved) {
        // Reading into a new page makes sure that nothing of the edited table can stand in for
        // what the saved text lacks.
        NewPage();
        TiXmlDocument xml;
        xml.Parse(saved.c_str());
        EXPECT_EQ(S_OK, controller->ReadPageFromXML(xml.RootElement()));
        EXPECT_EQ(1u, model->GetForegroundAnnotationCount());
        return model->GetForegroundAnnotationByIndex(0);
    };
    // Measured and written before the page is replaced: reopen drops the page on which the edited
    // table lies.
    const std::vector<RectF> edited = layout(tables["t"]);
    const std::string saved = write();
    CComPtr<IAnnotation4Base> table = reopen(saved);
    ASSERT_TRUE(CAnnotationManipulator::MakeTable(table));
    const std::vector<RectF> reopened = layout(table);
    // Seven rectangles each, the table and its six cells. It must hold before the loop, which uses
    // one index for both lists.
    ASSERT_EQ(edited.size(), reopened.size());
    // Positions are written to hundredths.
    for (size_t i = 0; i < edited.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(edited[i].X, reopened[i].X, 0.01f);
        EXPECT_NEAR(edited[i].Y, reopened[i].Y, 0.01f);
        EXPECT_NEAR(edited[i].Width, reopened[i].Width, 0.01f);
        EXPECT_NEAR(edited[i].Height, reopened[i].Height, 0.01f);
    }
    // Stricter than the comparison above: what was read has to write the very same text, so saving
    // and opening again cannot move anything further.
    EXPECT_EQ(saved, write());
    const std::string again = write();
    // A second round, to show that the text has settled and does not merely agree once.
    reopen(again);
    EXPECT_EQ(again, write());
}

} // namespace
