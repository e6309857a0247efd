// Hand-drawn tables placed with what was drawn in them, handwritten numbers
// read into a graph table, and graph tables and graphs made for each other.

#include "AnnotationFactory.h"
#include "CAnnotationInkbased.h"
#include "CAnnotationManipulator.h"
#include "CBasicLayoutManager.h"
#include "CFontInfo.h"
#include "CFontInfoProp.h"
#include "CHWRManager.h"
#include "CLongProp.h"
#include "COrvanDirectoryPath.h"
#include "CScrivPageController.h"
#include "CScrivPageSelection.h"
#include "CScrivletNotifier.h"
#include "CTableRecognizer.h"
#include "CTextHelper.h"
#include "CoAnnotationPen.h"
#include "CoAnnotationTable.h"
#include "EditingTestPage.h"
#include "FreshProcess.h"
#include "GraphAnnotations.h"
#include "IAnnotation4Graph2D.h"
#include "IAnnotation4List.h"
#include "IAnnotation4Table.h"
#include "IGraphEngine.h"
#include "IScrivPageSelection.h"
#include "IUndoRedoManager.h"
#include "MyScriptTestInstall.h"
#include "PenPointF.h"
#include "RecordingDownloadHelper.h"
#include "RecordingGraphEngine.h"
#include "RecordingGraphFactory.h"
#include "RegisterInkAnnotations.h"
#include "RegisterMediaAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"
#include "TestEndPoint.h"
#include "TestGraphTable.h"

#include <QImage>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Stroke = std::vector<PointF>;

// A 3 by 3 grid of 100-unit cells with its top left corner at (100, 100):
// four lines across, then four down.
std::vector<Stroke> RecognitionGrid()
{
    // Each line has its two ends and its middle. For k = 2 the first loop gives the line across
    // from (100, 300) to (400, 300) and the second the line down from (300, 100) to (300, 400).
    std::vector<Stroke> lines;
    for (int k = 0; k < 4; ++k)
        lines.push_back({ { 100, 100.f + 100 * k }, { 250, 100.f + 100 * k }, { 400, 100.f + 100 * k } });
    for (int k = 0; k < 4; ++k)
        lines.push_back({ { 100.f + 100 * k, 100 }, { 100.f + 100 * k, 250 }, { 100.f + 100 * k, 400 } });
    return lines;
}

// The centre of the grid's cell in the row and column.
PointF GridCentre(int row, int column)
{
    // Rows go down and columns go right, both from 0. Row 0 and column 2 give (350, 150). The
    // recognised table numbers its cells row by row, so that point lies in cell 0 * 3 + 2 = 2.
    return PointF(150.f + 100 * column, 150.f + 100 * row);
}

// Handwriting: a zigzag of four steep strokes around the centre, far from
// any table line.
Stroke Scribble(PointF centre)
{
    // The points span 30 units across and 20 down. Around (150, 150) they run from (135, 160) to
    // (165, 140), which leaves at least 35 units to the borders of a grid cell.
    return { { centre.X - 15, centre.Y + 10 }, { centre.X - 5, centre.Y - 10 },
        { centre.X + 5, centre.Y + 10 }, { centre.X + 15, centre.Y - 10 } };
}

// A real pen stroke through the points.
CComPtr<IAnnotation4Base> Pen(const Stroke& stroke, uint32_t colour = 0)
{
    // This member is static and shared by the ink objects of the process. Setting it before each
    // stroke keeps the result independent of what ran earlier. It also means that strokes should
    // be made on one thread, as the test with four threads does before it starts them.
    CAnnotationInkbased::m_iAvgPoint = 0;
    CComPtr<IAnnotation4Base> pen = CoAnnotationPen::CreateInstance(nullptr);
    const IAnnotation4Base::Context none;
    // Goes through the steps of drawing by hand: the first point presses the pen, the inner points
    // move it and the last point lifts it. The stroke therefore needs at least one point.
    pen->OnCreateButtonDown(none, stroke.front().X, stroke.front().Y, 0, 1);
    // The loop stops before the last point, which belongs to the button-up call below. A grid line
    // of three points makes one move.
    for (size_t i = 1; i + 1 < stroke.size(); ++i) {
        tagRECT redraw;
        pen->OnCreateMouseMove(none, stroke[i].X, stroke[i].Y, 0, 1, &redraw);
    }
    pen->OnCreateButtonUp(none, stroke.back().X, stroke.back().Y, 1);
    // The colour is set on the finished stroke. The tests that read numbers look for it again in
    // the number that replaces the ink.
    pen->PutProperty(CColorProp(PROPERTYID(1), colour));
    return pen;
}

std::string Type(IAnnotation4Base* object)
{
    // The numeric code is used as text so that it can stand next to "empty" and "5(2)" in one list
    // of expected cell contents.
    return object ? std::to_string(int(object->GetAnnotationType())) : "none";
}

// What a cell holds: "empty", the content's type code, or "5(n)" for a
// group of n objects.
std::string CellText(IAnnotation4Table* table, int cell)
{
    IAnnotation4Base* content = nullptr;
    // A failed call and a cell without content both count as empty, so the caller cannot tell them
    // apart.
    if (!table->GetCellContent(cell, &content) || !content)
        return "empty";
    // MakeList gives null for an object that is no group, and then the plain type code is
    // returned. The count matters in the tests because it shows how many objects of a cell were
    // gathered.
    if (CComPtr<IAnnotation4List> group = CAnnotationManipulator::MakeList(content))
        return "5(" + std::to_string(group->GetCount()) + ")";
    return Type(content);
}

// Sets up a page whose notifier writes insertions and commands into one list of events. A typical
// test draws a grid, selects it, has the recogniser make a table, clears the events and then
// places the table, so that the list holds just what the placement did.
class PageSelectionRecognitionTest : public ::testing::Test,
                                     public editingtest::Tools,
                                     public editingtest::Page<> {
protected:
    PageSelectionRecognitionTest()
        : Page(L"Recognition")
    {
        RegisterInkAnnotations();
        RegisterMediaAnnotations();
        RegisterTextTableQuestionAnnotations();
        RegisterGraphAnnotations();
        CScrivletNotifier* notifier = document->GetNotifier();
        // Both handlers append to the same list, so a comparison also checks the order, for
        // instance that the command starts before the table is announced.
        notifier->AnnotationInserted +=
            [this](PAGE_ID, ANNOTATION_ID id) { events.push_back("inserted " + Name(id)); };
        notifier->CommandStarted +=
            [this](tagUNDOREDOTYPE type) { events.push_back("command " + std::to_string(int(type))); };
    }

    // Fetched through the controller on each call, so a test that has moved on to a new page gets
    // that page's selection.
    IScrivPageSelection& Selection() { return *controller->GetAllUsersPageSelection(); }
    // Adds to what is already selected and clears nothing. A test that selects twice on one page
    // has to call UnselectAll in between unless it wants both.
    void Select(const std::vector<ANNOTATION_ID>& ids)
    {
        CAtlArray<ANNOTATION_ID> list;
        for (ANNOTATION_ID id : ids)
            list.Add(id);
        Selection().AddSelection(list, SELECTION_ID(), false);
    }
    std::vector<ANNOTATION_ID> Selected()
    {
        CAtlArray<ANNOTATION_ID> ids;
        Selection().GetSelection(ids);
        // Keeps the order in which the selection reports its ids, and the tests compare it as it
        // stands. An empty selection gives an empty vector.
        return std::vector<ANNOTATION_ID>(ids.GetData(), ids.GetData() + ids.GetCount());
    }
    // The model answers with the largest 32-bit value when the object is not in the foreground.
    bool Shown(ANNOTATION_ID id) const { return model->GetForegroundAnnotationIndex(id) != 0xFFFFFFFFu; }

    // The grid's strokes on the page, and the table a recogniser makes of them.
    std::vector<ANNOTATION_ID> DrawGrid()
    {
        std::vector<ANNOTATION_ID> ids;
        // A new recogniser for each grid, so lines of an earlier drawing cannot end up in the next
        // table.
        recognizer.reset(CAnnotationManipulator::CreateTableRecognizer(document->GetTempFileManager().get()));
        // The recogniser does not look at the page. It gets the same points as the strokes, which
        // is why the table it makes fits over the ink and GridCentre finds its cells.
        for (const Stroke& line : RecognitionGrid()) {
            ids.push_back(Place(Pen(line), "line"));
            CAtlArray<tagPenPointF> points;
            for (const PointF& p : line) {
                tagPenPointF point;
                point.x = p.X;
                point.y = p.Y;
                point.connected = 1;
                points.Add(point);
            }
            recognizer->AddLine(points);
        }
        return ids;
    }
    CComPtr<IAnnotation4Base> Recognize()
    {
        // Reports a missing table but still returns it, since a function with a result cannot end
        // the test. Callers therefore follow up with ASSERT_TRUE before using the table.
        CComPtr<IAnnotation4Base> table = recognizer->Recognize();
        EXPECT_TRUE(table);
        return table;
    }

    // A picture of the size, centred on the point, registered and shown.
    ANNOTATION_ID Picture(PointF centre, const std::string& name, float side = 40)
    {
        // The name is also the file name, so two pictures that are needed at the same time should
        // have different names.
        const QString path = pictures.filePath(QString::fromStdString(name) + ".png");
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::blue);
        EXPECT_TRUE(image.save(path, "PNG"));
        CComPtr<IAnnotation4Base> box;
        box.Attach(new TestBox(ANNOTATION_PEN));
        // The rectangle is built around the centre: (350, 150) with side 40 starts at (330, 130).
        // A side of 20 leaves room for two pictures in one cell of 100 units.
        box->put_RawPosition(RectF(centre.X - side / 2, centre.Y - side / 2, side, side));
        const ANNOTATION_ID boxId = Place(box, name);
        // A plain box gives the position, and the controller replaces it by a picture read from
        // the file. The returned id is the one to select, so the name is registered for it as
        // well.
        const ANNOTATION_ID id = controller->ReplaceImageFile(boxId, COrvanFilePath(CAtlString(path)));
        EXPECT_EQ(ANNOTATION_RASTERIMAGE, int(model->FindInMasterList(id)->GetAnnotationType()));
        names[id] = name;
        return id;
    }

    // A graph table of three rows and two columns (cells 0 and 1 head it)
    // on the page and held by the set.
    ANNOTATION_ID PlaceGraphTable(editingtest::Page<>& page, CComPtr<IAnnotation4Table>& cells)
    {
        // The page is a parameter because the test with four threads fills pages other than the
        // fixture's own. The cells come back through the second argument as another interface of
        // the same table.
        CComPtr<IAnnotation4Base> table;
        table.Attach(static_cast<CoAnnotationTable*>(
            new mosaiq::test::TestGraphTable(page.document->GetTempFileManager().get(), 3, 2)));
        table->put_RawPosition(RectF(100, 100, 300, 240));
        const ANNOTATION_ID id = page.Place(table, "table");
        cells = CAnnotationManipulator::MakeTable(table);
        // Without this step the recognition of cell contents has no table to write into and fails,
        // even if the table is among the selected objects.
        page.controller->GetAllUsersPageSelection()->SetTableSelection(cells, -1);
        return id;
    }
    static PointF CellCentre(IAnnotation4Table* cells, int cell)
    {
        float x = 0, y = 0, width = 0, height = 0;
        EXPECT_TRUE(cells->GetCellBoundingBox(cell, x, y, width, height));
        const PointF centre(x + width / 2, y + height / 2);
        // Asks the table for the cell at the computed point. If the layout put the point
        // elsewhere, the ink would land in the wrong cell, and this line reports it before the
        // real check does.
        EXPECT_EQ(cell, cells->FindCell(centre));
        return centre;
    }
    static std::string PlainText(IAnnotation4Table* cells, int cell)
    {
        IAnnotation4Base* content = nullptr;
        // A cell without content reads as an empty string, the same as a cell with blank text. The
        // trimming below removes white space around a number so that it can be compared directly.
        if (!cells->GetCellContent(cell, &content) || !content)
            return "";
        return QString(content->getPlainText()).trimmed().toStdString();
    }
    // The process's handwriting engine: the stand-in, named by the
    // preference, with language data read from it.
    static void UseEngine(const MyScriptTestInstall& install, const QString& path = QString())
    {
        // A failed assertion leaves this helper but not the test that called it.
        ASSERT_TRUE(install.IsValid());
        // The path has to be set before InitInstance below, which starts the handwriting manager
        // for the whole process.
        ASSERT_TRUE(install.UseAsInstallPath(path));
        CAtlArray<unsigned int> board;
        board.Add(1033);
        CHWRManager::InitInstance(board);
    }
    // The bodies of the two tests that start the engine. They are run in a process of their own,
    // so the engine and its settings do not reach the other tests.
    void ReadNumbersIntoCells();
    void ReadOnFourThreads();

    // Belongs to the latest DrawGrid. Recognize makes the table from it, and
    // DoPlaceRecognizedTable needs the same recogniser next to that table.
    boost::shared_ptr<ITableRecognizer> recognizer;
    // Pages read pictures only from the program's private temporary folder.
    QTemporaryDir pictures { static_cast<QString>(
                                 COrvanDirectoryPath::GetTempFileDirectoryPath().GetDirectoryPathString())
        + "/recognition-XXXXXX" };
};

// Follows one picture in the top right cell through the placement. The grid's strokes and the
// original picture leave the page, the table takes their place, and the cell holds a copy under
// another id.
TEST_F(PageSelectionRecognitionTest, APictureInACellIsCopiedThereAndOnlyTheTableStaysSelected)
{
    std::vector<ANNOTATION_ID> selected = DrawGrid();
    const ANNOTATION_ID picture = Picture(GridCentre(0, 2), "picture");
    selected.push_back(picture);
    Select(selected);
    EXPECT_TRUE(Selection().CanRecognizeTable());
    CComPtr<IAnnotation4Base> table = Recognize();
    ASSERT_TRUE(table);
    CComPtr<IAnnotation4Table> cells = CAnnotationManipulator::MakeTable(table);
    // Makes sure the picture lies in cell 2 of this very table before the placement is judged by
    // that cell.
    ASSERT_EQ(2, cells->FindCell(GridCentre(0, 2)));
    // Drawing the grid and the picture has filled the list already, and those entries would hide
    // what the placement adds.
    events.clear();

    EXPECT_EQ(1, Selection().DoPlaceRecognizedTable(table, recognizer));

    const ANNOTATION_ID tableId = GetAnnotationIDForAnn(table);
    EXPECT_TRUE(Shown(tableId));
    // The list holds the eight grid lines and the picture, and none of them may remain beside the
    // new table.
    for (ANNOTATION_ID id : selected)
        EXPECT_FALSE(Shown(id)) << Name(id);
    EXPECT_EQ(std::vector<ANNOTATION_ID> { tableId }, Selected());
    std::vector<std::string> contents;
    for (int cell = 0; cell < cells->GetCellCount(); ++cell)
        contents.push_back(CellText(cells, cell));
    const std::string copied = std::to_string(ANNOTATION_RASTERIMAGE);
    EXPECT_EQ((std::vector<std::string> {
                  "empty", "empty", copied, "empty", "empty", "empty", "empty", "empty", "empty" }),
        contents);
    IAnnotation4Base* copy = nullptr;
    ASSERT_TRUE(cells->GetCellContent(2, &copy));
    // The content is a new object with its own id, so the cell does not share the object that was
    // on the page.
    EXPECT_NE(picture, GetAnnotationIDForAnn(copy));
    // One command, and the new table is announced once.
    EXPECT_EQ((std::vector<std::string> { "command 63", "inserted " + Name(tableId) }), Changes());
}

// A cell has one content object. A single picture goes in as it is, while two are wrapped into a
// group, which CellText shows as "5(2)".
TEST_F(PageSelectionRecognitionTest, PicturesOfOneCellGoThereAsOneGroup)
{
    struct Case {
        const char* name;
        std::vector<PointF> centres;
        std::string cell4;
    };
    // The middle cell covers 200 to 300 in both directions. The shifted centres are (230, 230) and
    // (270, 270), and with side 20 the pictures cover 220 to 240 and 260 to 280, so both lie fully
    // inside and apart. Row 1 and column 1 give cell 1 * 3 + 1 = 4.
    const Case cases[] = {
        { "one picture", { GridCentre(1, 1) }, std::to_string(ANNOTATION_RASTERIMAGE) },
        { "two pictures", { GridCentre(1, 1) - PointF(20, 20), GridCentre(1, 1) + PointF(20, 20) }, "5(2)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewPage();
        std::vector<ANNOTATION_ID> selected = DrawGrid();
        for (size_t i = 0; i < c.centres.size(); ++i)
            selected.push_back(Picture(c.centres[i], "picture" + std::to_string(i), 20));
        Select(selected);
        CComPtr<IAnnotation4Base> table = Recognize();
        ASSERT_TRUE(table);
        EXPECT_EQ(1, Selection().DoPlaceRecognizedTable(table, recognizer));
        CComPtr<IAnnotation4Table> cells = CAnnotationManipulator::MakeTable(table);
        EXPECT_EQ(c.cell4, CellText(cells, 4));
        // Two neighbours and two corners are checked to show that nothing spilled out of the
        // middle cell.
        for (int cell : { 0, 3, 5, 8 })
            EXPECT_EQ("empty", CellText(cells, cell));
    }
}

TEST_F(PageSelectionRecognitionTest, AGroupHalfInACellLeavesItsOutsideStrokesOnThePageOneByOne)
{
    std::vector<ANNOTATION_ID> selected = DrawGrid();
    // Row 2 and column 0 give (150, 350), which is cell 6. The first two strokes lie 20 units
    // above and below it and stay between 300 and 400. The other two are at x = 600, far to the
    // right of the grid.
    const PointF inside = GridCentre(2, 0);
    CComPtr<IAnnotation4Base> writing
        = editingtest::Group({ Pen(Scribble(inside - PointF(0, 20))), Pen(Scribble(inside + PointF(0, 20))),
            Pen(Scribble(PointF(600, 150))), Pen(Scribble(PointF(600, 450))) });
    const ANNOTATION_ID group = Place(writing, "writing");
    selected.push_back(group);
    Select(selected);
    CComPtr<IAnnotation4Base> table = Recognize();
    ASSERT_TRUE(table);
    const size_t before = model->GetForegroundAnnotationCount();

    EXPECT_EQ(1, Selection().DoPlaceRecognizedTable(table, recognizer));

    CComPtr<IAnnotation4Table> cells = CAnnotationManipulator::MakeTable(table);
    EXPECT_EQ("5(2)", CellText(cells, 6));
    EXPECT_FALSE(Shown(group));
    // The table and the two outside strokes replace the grid and the group.
    EXPECT_EQ(before - selected.size() + 3, model->GetForegroundAnnotationCount());
    std::vector<float> rescued;
    for (ANNOTATION_ID id : Foreground()) {
        CComPtr<IAnnotation4Base> object = model->FindInMasterList(id);
        // The grid's strokes have left the page, so the pen strokes still found are the two from
        // outside the table. Their vertical centres tell them apart and show that they kept their
        // places and their order.
        if (int(object->GetAnnotationType()) == ANNOTATION_PEN) {
            RectF r;
            object->get_RawPosition(&r);
            rescued.push_back(r.Y + r.Height / 2);
        }
    }
    EXPECT_EQ((std::vector<float> { 150, 450 }), rescued);
}

TEST_F(PageSelectionRecognitionTest, AnObjectItsHelperWillNotLetGoStaysOnThePage)
{
    std::vector<ANNOTATION_ID> selected = DrawGrid();
    mosaiq::test::RecordingDownloadHelper helper;
    CComPtr<IAnnotation4Base> placeholder;
    placeholder.Attach(new TestBox(ANNOTATION_RASTERIMAGE));
    placeholder->put_RawPosition(RectF(600, 600, 40, 40));
    const ANNOTATION_ID kept = Place(placeholder, "placeholder");
    // The placeholder is tied to the download helper after it is on the page. The placement still
    // succeeds and clears the grid, but it leaves this object where it is.
    CAnnotationManipulator::InitializeDownloadProperties(placeholder, 9901, &helper, true);
    selected.push_back(kept);
    Select(selected);
    CComPtr<IAnnotation4Base> table = Recognize();
    ASSERT_TRUE(table);

    EXPECT_EQ(1, Selection().DoPlaceRecognizedTable(table, recognizer));

    EXPECT_TRUE(Shown(kept));
    // The loop stops before the last entry, which is the placeholder itself.
    for (size_t i = 0; i + 1 < selected.size(); ++i)
        EXPECT_FALSE(Shown(selected[i]));
    // The helper is local to this test while the fixture's page lives longer. The tie has to be
    // cut here, or the object would keep a pointer to a helper that is gone.
    CAnnotationManipulator::ClearDownloadProperties(placeholder);
}

TEST_F(PageSelectionRecognitionTest, WhatCannotBeCopiedOrIsGoneAlreadyDoesNotStopThePlacement)
{
    std::vector<ANNOTATION_ID> selected = DrawGrid();
    // The tests' box has no saved form, so it cannot be copied.
    CComPtr<IAnnotation4Base> box;
    box.Attach(new TestBox(ANNOTATION_RASTERIMAGE));
    const PointF centre = GridCentre(1, 2);
    // The centre is (350, 250), so a successful copy would show up in cell 5.
    box->put_RawPosition(RectF(centre.X - 10, centre.Y - 10, 20, 20));
    selected.push_back(Place(box, "box"));
    // Selected, but already off the page.
    const ANNOTATION_ID gone = Place(Pen(Scribble(PointF(700, 700))), "gone");
    selected.push_back(gone);
    Select(selected);
    // Done after the selection, so the set still names an object that the foreground no longer
    // has. The placement has to pass over such an id.
    model->RemoveFromForeground(gone);
    CComPtr<IAnnotation4Base> table = Recognize();
    ASSERT_TRUE(table);

    EXPECT_EQ(1, Selection().DoPlaceRecognizedTable(table, recognizer));

    CComPtr<IAnnotation4Table> cells = CAnnotationManipulator::MakeTable(table);
    // The failed copy leaves its cell empty, and the call above still reports 1. One object that
    // cannot be carried over does not undo the table.
    for (int cell = 0; cell < cells->GetCellCount(); ++cell)
        EXPECT_EQ("empty", CellText(cells, cell)) << cell;
    EXPECT_EQ(std::vector<ANNOTATION_ID> { GetAnnotationIDForAnn(table) }, Selected());
}

TEST_F(PageSelectionRecognitionTest, PlacementsAreOneUndoableCommandEach)
{
    IUndoRedoManager& undo = *document->GetUndoRedoManager();
    const POINTER_ID everyone(0xFFFFFFFFu);
    // Whether the all-pointers command is open as each object arrives.
    document->GetNotifier()->AnnotationInserted += [&](PAGE_ID, ANNOTATION_ID) {
        events.push_back(undo.GetStatusCommand(everyone) != -1 ? "open" : "closed");
    };
    // The second round runs on the same page and shows that the first one closed its command,
    // since a new one can start.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        Select(DrawGrid());
        CComPtr<IAnnotation4Base> table = Recognize();
        ASSERT_TRUE(table);
        events.clear();
        EXPECT_EQ(1, Selection().DoPlaceRecognizedTable(table, recognizer));
        EXPECT_EQ((std::vector<std::string> {
                      "command 63", "inserted " + Name(GetAnnotationIDForAnn(table)), "open" }),
            Changes());
        // The command was open while the table arrived and has to be closed again when the call
        // returns, which -1 stands for.
        EXPECT_EQ(-1, undo.GetStatusCommand(everyone));
        // Select only adds, so the placed table would otherwise stay in the set of the next round.
        Selection().UnselectAll(true);
    }
}

TEST_F(PageSelectionRecognitionTest, WhatIsNoTableOrHasNoWorkingSetChangesNothing)
{
    std::vector<ANNOTATION_ID> selected = DrawGrid();
    Select(selected);
    const std::vector<ANNOTATION_ID> shown = Foreground();
    events.clear();

    // The stroke is never placed on the page. It is a valid object, but no table, and the next
    // call passes no object at all. Both return 0 without an event, so no command was opened for
    // them either.
    CComPtr<IAnnotation4Base> stroke = Pen(Scribble(PointF(50, 50)));
    EXPECT_EQ(0, Selection().DoPlaceRecognizedTable(stroke, recognizer));
    CComPtr<IAnnotation4Base> none;
    EXPECT_EQ(0, Selection().DoPlaceRecognizedTable(none, recognizer));
    EXPECT_EQ(shown, Foreground());
    EXPECT_EQ(selected, Selected());
    EXPECT_TRUE(Changes().empty());

    // A lesson that was never set up has no working set.
    boost::shared_ptr<CScrivletDocument> bare = CreateScrivletDocument(mosaiq::test::MakeTestLessonFolder(),
        COrvanDirectoryPath(), CAtlString(L"Untitled"), nullptr, COrvanFilePath(), COrvanFilePath(), 100);
    ASSERT_FALSE(bare->GetTempFileManager());
    // Model and controller are put together by hand here, because the document has not been set up
    // like the fixture's.
    boost::shared_ptr<CScrivPageModel> bareModel(
        new CScrivPageModel(bare.get(), PAGE_ID(L"bare.svg"), L"Bare"));
    boost::shared_ptr<CScrivPageController> bareController
        = boost::make_shared<CScrivPageController>(bare.get(), bareModel);
    CComPtr<IAnnotation4Base> strokeOnBare = Pen(RecognitionGrid()[0]);
    // The object has to be in the master list before it can be shown, and shown before it is
    // selected. With a selected stroke the set is not empty, so the refusal below comes from the
    // document without a temporary file manager.
    const ANNOTATION_ID strokeId = bareController->AddToMasterList(strokeOnBare, true);
    bareController->AddToForeground(strokeId, 0xFFFFFFFFu, nullptr, POINTER_ID(0));
    bareController->GetAllUsersPageSelection()->AddSelection(strokeId, SELECTION_ID());
    // The table itself is sound, as it comes from the recogniser on the fixture's document. The
    // refusal does not depend on the table.
    CComPtr<IAnnotation4Base> table = Recognize();
    ASSERT_TRUE(table);
    EXPECT_EQ(0, bareController->GetAllUsersPageSelection()->DoPlaceRecognizedTable(table, recognizer));
    EXPECT_EQ(1u, bareModel->GetForegroundAnnotationCount());
    // The stroke is still the single object shown, and the table was not added beside it.
    EXPECT_EQ(0xFFFFFFFFu, bareModel->GetForegroundAnnotationIndex(GetAnnotationIDForAnn(table)));
}

TEST_F(PageSelectionRecognitionTest, WhileATableIsHeldNoTableIsRecognisedOrPlaced)
{
    CComPtr<IAnnotation4Base> held = CreateTableAnnotation(document->GetTempFileManager(), 2, 2);
    ASSERT_TRUE(held);
    Place(held, "held");
    // From here on the set holds this table. The same grid that offers recognition in other tests
    // is now turned down, both when asked and when the placement is called directly.
    Selection().SetTableSelection(CAnnotationManipulator::MakeTable(held), 0);
    const std::vector<ANNOTATION_ID> grid = DrawGrid();
    Select(grid);
    EXPECT_FALSE(Selection().CanRecognizeTable());
    CComPtr<IAnnotation4Base> table = Recognize();
    ASSERT_TRUE(table);
    const std::vector<ANNOTATION_ID> shown = Foreground();
    events.clear();

    EXPECT_EQ(0, Selection().DoPlaceRecognizedTable(table, recognizer));

    EXPECT_EQ(shown, Foreground());
    // The held table does not appear among the selected ids. Holding a table for its cells and
    // selecting objects are kept apart.
    EXPECT_EQ(grid, Selected());
    EXPECT_TRUE(Changes().empty());
}

// One usable table line is enough, even with handwriting beside it. The same line with lock flag 2
// no longer counts, and an empty selection offers nothing.
TEST_F(PageSelectionRecognitionTest, OnlyOutlineStrokesOfferTableRecognition)
{
    struct Case {
        const char* name;
        std::vector<std::string> objects;
        bool expected;
    };
    const Case cases[] = {
        { "a table line", { "line" }, true },
        { "handwriting and a line", { "scribble", "line" }, true },
        { "handwriting", { "scribble" }, false },
        { "a picture", { "picture" }, false },
        { "a locked table line", { "locked" }, false },
        { "nothing", {}, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The page is not renewed between cases, so objects of earlier cases remain on it. They
        // must not be selected any more, because the answer depends on the selection alone.
        Selection().UnselectAll(true);
        std::vector<ANNOTATION_ID> ids;
        for (const std::string& kind : c.objects) {
            if (kind == "line" || kind == "locked") {
                CComPtr<IAnnotation4Base> line = Pen(RecognitionGrid()[0]);
                if (kind == "locked")
                    line->PutProperty(CLongProp(PROPERTYID(5), 2));
                ids.push_back(Place(line, kind));
            } else if (kind == "scribble") {
                ids.push_back(Place(Pen(Scribble(PointF(500, 500))), kind));
            } else {
                ids.push_back(Picture(PointF(500, 500), kind));
            }
        }
        Select(ids);
        EXPECT_EQ(c.expected, Selection().CanRecognizeTable());
    }
}

TEST_F(PageSelectionRecognitionTest, MathInkAndMathActionsAreOnlyAsked)
{
    // The empty set allows ink recognition, and a pen stroke keeps it allowed. One picture added
    // to the stroke is enough to withdraw it.
    IScrivPageSelection& set = Selection();
    EXPECT_TRUE(set.CanRecognizeMathInk());
    Select({ Place(Pen(Scribble(PointF(50, 50))), "scribble") });
    EXPECT_TRUE(set.CanRecognizeMathInk());
    EXPECT_FALSE(set.CanDoMathAction(1));
    const ANNOTATION_ID picture = Picture(PointF(300, 300), "picture");
    Select({ picture });
    EXPECT_FALSE(set.CanRecognizeMathInk());
    EXPECT_FALSE(set.CanGenerateGraph());
    const std::vector<ANNOTATION_ID> shown = Foreground();
    // Both calls return without touching the page. The results differ in kind: the first is a
    // count of 0, the second a success code.
    EXPECT_EQ(0, set.RecognizeMathInk(true));
    EXPECT_EQ(S_OK, set.PerformMathAction(1));
    EXPECT_EQ(shown, Foreground());
    // The stroke and the picture are both still selected, since the second Select added to the
    // first.
    EXPECT_EQ(2u, set.GetCount());
}

// A graph may have one partner at most, and that partner must not be a graph table. Two equations
// are refused although one equation alone is accepted.
TEST_F(PageSelectionRecognitionTest, ATableIsOfferedForAGraphThatNoGraphTableFeeds)
{
    struct Case {
        const char* name;
        std::vector<ANNOTATION_TYPE> partners;
        bool expected;
    };
    const Case cases[] = {
        { "unconnected", {}, true },
        { "fed by an equation", { ANNOTATION_EQUATION }, true },
        { "connected to a graph table", { ANNOTATION_GRAPHTABLE }, false },
        { "two partners", { ANNOTATION_EQUATION, ANNOTATION_EQUATION }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewPage();
        CComPtr<IAnnotation4Base> graph;
        graph.Attach(new TestEndPoint(ANNOTATION_2DGRAPH));
        const ANNOTATION_ID graphId = Place(graph, "graph");
        for (ANNOTATION_TYPE type : c.partners) {
            CComPtr<IAnnotation4Base> partner;
            partner.Attach(new TestEndPoint(type));
            Place(partner, "partner");
            // Both ends are on the page before they are joined, and the connection then becomes an
            // object of the page as well. It is not selected, so the graph stays the single
            // selected object.
            CComPtr<IAnnotation4Base> connection = CAnnotationManipulator::Connect(partner, graph);
            ASSERT_TRUE(connection);
            Place(connection, "connection");
        }
        Select({ graphId });
        EXPECT_EQ(c.expected, Selection().CanGenerateTable());
        // Connected objects hold each other.
        CAnnotationArray connections;
        CAnnotationManipulator::DisconnectAll(graph, connections);
    }
    // Anything but one 2-D graph.
    CComPtr<IAnnotation4Base> equation;
    equation.Attach(new TestEndPoint(ANNOTATION_EQUATION));
    // The graph of the last case is still selected, and the equation is to be asked alone.
    Selection().UnselectAll(true);
    Select({ Place(equation, "equation") });
    EXPECT_FALSE(Selection().CanGenerateTable());
}

TEST_F(PageSelectionRecognitionTest, GeneratingATableTurnsAutoScalingOffAroundIt)
{
    boost::shared_ptr<mosaiq::test::RecordingGraphFactory> factory(new mosaiq::test::RecordingGraphFactory);
    CAnnotationManipulator::RegisterGraphFactory(factory);
    CComPtr<IAnnotation4Base> graph = CreateAnnotationObject(ANNOTATION_2DGRAPH, nullptr);
    // The factory is needed just while the graph is created. Releasing it at once keeps it out of
    // other tests, and the graph keeps the engine it was given.
    CAnnotationManipulator::ReleaseGraphFactory();
    ASSERT_TRUE(graph);
    CComPtr<IAnnotation4Graph2D> face;
    // The call stores a counted reference directly in the smart pointer, which was empty before
    // and releases it later.
    graph->QueryInterface(UUID_IAnnotation4Graph2D, reinterpret_cast<void**>(&face.p));
    ASSERT_TRUE(face);
    auto engine = boost::dynamic_pointer_cast<mosaiq::test::RecordingGraphEngine>(face->GetGraphObject());
    ASSERT_TRUE(engine);
    const ANNOTATION_ID graphId = Place(graph, "graph");
    Select({ graphId });
    const std::vector<ANNOTATION_ID> shown = Foreground();
    // Creating and placing the graph may have set properties already, so the test counts from
    // here.
    const int setsBefore = engine->Calls("SetProperty");
    events.clear();

    EXPECT_EQ(S_OK, Selection().DoGenerateTable());

    // No graph table can be made here, so the page stays as it was.
    EXPECT_EQ(setsBefore + 2, engine->Calls("SetProperty"));
    EXPECT_TRUE(boost::any_cast<bool>(engine->GetProperty(icu::UnicodeString(u"AutoScaling"))));
    EXPECT_EQ(shown, Foreground());
    EXPECT_EQ(std::vector<ANNOTATION_ID> { graphId }, Selected());
    EXPECT_TRUE(Changes().empty());
}

TEST_F(PageSelectionRecognitionTest, AGraphTableGetsAConnectedGraphBesideIt)
{
    boost::shared_ptr<mosaiq::test::RecordingGraphFactory> factory(new mosaiq::test::RecordingGraphFactory);
    CAnnotationManipulator::RegisterGraphFactory(factory);
    CComPtr<IAnnotation4Base> table;
    table.Attach(static_cast<CoAnnotationTable*>(
        new mosaiq::test::TestGraphTable(document->GetTempFileManager().get(), 3, 2)));
    table->put_RawPosition(RectF(100, 100, 200, 150));
    const ANNOTATION_ID tableId = Place(table, "table");
    Select({ tableId });
    events.clear();

    // The graph is made inside this call, so the factory has to stay registered until it has
    // returned.
    EXPECT_EQ(S_OK, Selection().DoGenerateGraph());
    CAnnotationManipulator::ReleaseGraphFactory();

    const std::vector<ANNOTATION_ID> shown = Foreground();
    // The objects lie in the order they were added: the table at 0, the graph at 1 and the
    // connection at 2. The lines below rely on these positions.
    ASSERT_EQ(3u, shown.size());
    CComPtr<IAnnotation4Base> graph = model->FindInMasterList(shown[1]);
    CComPtr<IAnnotation4Base> connection = model->FindInMasterList(shown[2]);
    EXPECT_EQ(ANNOTATION_2DGRAPH, int(graph->GetAnnotationType()));
    EXPECT_TRUE(CAnnotationManipulator::IsConnectionAnnotation(connection));
    EXPECT_TRUE(CAnnotationManipulator::IsConnectedTo(table, graph));
    // Graph and connection are each announced once, in that order, and no command is reported.
    EXPECT_EQ(
        (std::vector<std::string> { "inserted " + Name(shown[1]), "inserted " + Name(shown[2]) }), Changes());
    EXPECT_TRUE(Selected().empty());
    // Beside the table, not over it.
    RectF placed;
    graph->get_RawPosition(&placed);
    // The table covers 100 to 300 across. The graph has to end at or before 100 or begin at or
    // after 300, so either side is accepted.
    EXPECT_TRUE(placed.X + placed.Width <= 100 || placed.X >= 300);

    // A second object in the set, or handwriting, makes no graph.
    for (const std::vector<ANNOTATION_ID>& set :
        { std::vector<ANNOTATION_ID> { tableId, Place(Pen(Scribble(PointF(50, 50))), "scribble") },
            std::vector<ANNOTATION_ID> { Place(Pen(Scribble(PointF(60, 60))), "scribble") } }) {
        Selection().UnselectAll(true);
        Select(set);
        const size_t count = model->GetForegroundAnnotationCount();
        EXPECT_EQ(S_OK, Selection().DoGenerateGraph());
        EXPECT_EQ(count, model->GetForegroundAnnotationCount());
    }
    // Connected objects hold each other.
    CAnnotationArray connections;
    CAnnotationManipulator::DisconnectAll(table, connections);
}

void PageSelectionRecognitionTest::ReadNumbersIntoCells()
{
    MyScriptTestInstall install;
    UseEngine(install);

    // Without a held graph table nothing happens.
    const ANNOTATION_ID loose = Place(Pen(Scribble(PointF(500, 500))), "loose");
    Select({ loose });
    // The set holds ink but no table. The call fails and the stroke stays, as it does further down
    // with a plain table, which is held but is no graph table.
    EXPECT_EQ(E_FAIL, Selection().DoGraphTableContentRecognition());
    CComPtr<IAnnotation4Base> plain = CreateTableAnnotation(document->GetTempFileManager(), 2, 2);
    ASSERT_TRUE(plain);
    Select({ Place(plain, "plain") });
    Selection().SetTableSelection(CAnnotationManipulator::MakeTable(plain), -1);
    EXPECT_EQ(E_FAIL, Selection().DoGraphTableContentRecognition());
    EXPECT_TRUE(Shown(loose));

    struct Case {
        const char* name;
        QStringList candidates;
        std::vector<int> inked;
        std::vector<std::string> texts; // cells 0 to 5
        bool strokesStay;
    };
    // In "lO" the letter l is taken as 1 and O as 0, so cell 2 gets 10 and the later candidate 7
    // is not used. With "a", "S", "7" the first is no number, S reads as 5 and wins. When no
    // candidate is a number the ink stays. In the heading cells the strokes go, yet no text
    // appears.
    const Case cases[] = {
        { "letters that look like digits", { "lO", "7" }, { 2 }, { "", "", "10", "", "", "" }, false },
        { "the first number among the candidates", { "a", "S", "7" }, { 5 }, { "", "", "", "", "", "5" },
            false },
        { "no number", { "a", "xy" }, { 3 }, { "", "", "", "", "", "" }, true },
        { "no candidate", {}, { 3 }, { "", "", "", "", "", "" }, true },
        { "the heading cells", { "4" }, { 0, 1 }, { "", "", "", "", "", "" }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewPage();
        CComPtr<IAnnotation4Table> cells;
        const ANNOTATION_ID tableId = PlaceGraphTable(*this, cells);
        std::vector<ANNOTATION_ID> selected { tableId };
        for (int cell : c.inked) {
            const PointF centre = CellCentre(cells, cell);
            // The colour has three different non-zero parts, so a mix-up of them would show.
            selected.push_back(Place(Pen(Scribble(centre), 0x00C02010u), "ink"));
        }
        Select(selected);
        // The offer does not depend on what the ink will read as, so it is true in every case
        // here, even for the heading cells and for ink that turns out to be no number.
        EXPECT_TRUE(Selection().CanRecognizeContent2GraphTable());
        install.SetCandidates(c.candidates);

        EXPECT_EQ(S_OK, Selection().DoGraphTableContentRecognition());

        std::vector<std::string> texts;
        for (int cell = 0; cell < 6; ++cell)
            texts.push_back(PlainText(cells, cell));
        EXPECT_EQ(c.texts, texts);
        // Starts at 1 because entry 0 is the table, which stays in all cases and is checked
        // separately. The selection is emptied even when nothing could be read.
        for (size_t i = 1; i < selected.size(); ++i)
            EXPECT_EQ(c.strokesStay, Shown(selected[i]));
        EXPECT_TRUE(Shown(tableId));
        EXPECT_TRUE(Selected().empty());
    }

    // A group of ink is broken up first: each cell reads its own strokes.
    {
        SCOPED_TRACE("a group over two cells");
        NewPage();
        CComPtr<IAnnotation4Table> cells;
        const ANNOTATION_ID tableId = PlaceGraphTable(*this, cells);
        // The group as a whole lies over two cells. Each cell gets its own 3, and in the end the
        // table is alone on the page, so neither the group nor its strokes remain.
        Select({ tableId,
            Place(editingtest::Group(
                      { Pen(Scribble(CellCentre(cells, 2))), Pen(Scribble(CellCentre(cells, 5))) }),
                "group") });
        install.SetCandidates({ "3" });
        EXPECT_EQ(S_OK, Selection().DoGraphTableContentRecognition());
        EXPECT_EQ("3", PlainText(cells, 2));
        EXPECT_EQ("3", PlainText(cells, 5));
        EXPECT_EQ(std::vector<ANNOTATION_ID> { tableId }, Foreground());
    }

    // Without a text tool the number is Arial 28 in the strokes' colour;
    // with one it takes the tool's font and still the strokes' colour.
    for (bool withTool : { false, true }) {
        SCOPED_TRACE(withTool ? "text tool" : "no text tool");
        NewPage();
        CComPtr<IAnnotation4Base> tool;
        if (withTool) {
            CAtlString sample(L"x");
            // Face, size and colour all differ from the values used without a tool. The checks
            // below can therefore tell which source each one came from.
            CFontInfo font(CAtlString(L"Courier"), 1, 40, false, true, false, 0x000000FFu);
            tool = CTextHelper::CreateTextAnnotation(
                sample, &font, document->GetTempFileManager().get(), 800, 400, true);
            ASSERT_TRUE(tool);
        }
        // In the first round this sets an empty tool, so the result does not depend on a tool from
        // elsewhere.
        tools->SetTextToolObject(tool);
        CComPtr<IAnnotation4Table> cells;
        const ANNOTATION_ID tableId = PlaceGraphTable(*this, cells);
        Select({ tableId, Place(Pen(Scribble(CellCentre(cells, 4)), 0x00C02010u), "ink") });
        install.SetCandidates({ "12" });
        EXPECT_EQ(S_OK, Selection().DoGraphTableContentRecognition());
        IAnnotation4Base* number = nullptr;
        ASSERT_TRUE(cells->GetCellContent(4, &number) && number);
        CFontInfoProp font;
        number->GetProperty(&font);
        EXPECT_EQ(withTool ? "Courier" : "Arial", QString(font.m_Value.m_Face).toStdString());
        EXPECT_EQ(withTool ? 40.f : 28.f, font.m_Value.m_Size);
        // The tool's own colour is 0x000000FF and has to lose against that of the ink in both
        // rounds.
        EXPECT_EQ(0x00C02010u, font.m_Value.m_Color);
    }
    tools->SetTextToolObject(CComPtr<IAnnotation4Base>());
    // All recognitions of this test, the failed ones included, went through a single engine.
    EXPECT_EQ(1, install.Calls().filter("voCreateEngine").size());
}

TEST_F(PageSelectionRecognitionTest, HandwrittenNumbersGoIntoTheirCells)
{
    MOSAIQ_EXPECT_IN_FRESH_PROCESS(ReadNumbersIntoCells());
}

TEST_F(PageSelectionRecognitionTest, WithoutAHandwritingEngineNothingChanges)
{
    // The install path points to an empty folder, so no engine can be started. The call has to
    // fail before it touches anything: ink, selection and cell stay as they were, and no event is
    // recorded.
    MOSAIQ_EXPECT_IN_FRESH_PROCESS({
        MyScriptTestInstall install;
        QTemporaryDir empty;
        UseEngine(install, empty.path());
        CComPtr<IAnnotation4Table> cells;
        const ANNOTATION_ID tableId = PlaceGraphTable(*this, cells);
        const ANNOTATION_ID ink = Place(Pen(Scribble(CellCentre(cells, 2))), "ink");
        Select({ tableId, ink });
        const std::vector<ANNOTATION_ID> shown = Foreground();
        events.clear();
        EXPECT_EQ(E_FAIL, Selection().DoGraphTableContentRecognition());
        EXPECT_EQ(shown, Foreground());
        EXPECT_EQ((std::vector<ANNOTATION_ID> { tableId, ink }), Selected());
        EXPECT_EQ("", PlainText(cells, 2));
        EXPECT_TRUE(Changes().empty());
    });
}

void PageSelectionRecognitionTest::ReadOnFourThreads()
{
    MyScriptTestInstall install;
    UseEngine(install);
    // The ink reads as no number, so the threads meet only in the engine:
    // placing numbers is shown on one thread above.
    install.SetCandidates({ "a" });
    struct Lesson {
        std::unique_ptr<editingtest::Page<>> page;
        CComPtr<IAnnotation4Table> cells;
        ANNOTATION_ID ink = 0;
    };
    // Sized once and never resized, so the threads can use their elements by index while they run.
    std::vector<Lesson> lessons(4);
    for (Lesson& lesson : lessons) {
        // Each lesson has a page of its own. Placing the table, drawing the ink and selecting are
        // done on this thread, so the other threads run nothing but the recognition.
        lesson.page.reset(new editingtest::Page<>(L"Thread"));
        const ANNOTATION_ID tableId = PlaceGraphTable(*lesson.page, lesson.cells);
        lesson.ink = lesson.page->Place(Pen(Scribble(CellCentre(lesson.cells, 3))), "ink");
        CAtlArray<ANNOTATION_ID> ids;
        ids.Add(tableId);
        ids.Add(lesson.ink);
        lesson.page->controller->GetAllUsersPageSelection()->AddSelection(ids, SELECTION_ID(), false);
    }
    // The host sets its interface language up before any lesson runs.
    CBasicLayoutManager::InitLayoutManager(nullptr);
    // Every thread counts itself down and waits for zero, so the four calls begin as close
    // together as possible. Without this the first thread could finish before the last one starts,
    // and the engine would hardly be shared.
    std::atomic<int> waiting { int(lessons.size()) };
    // The starting value is an error, so a thread that never stored its result is seen as a
    // failure.
    std::vector<long> results(lessons.size(), E_UNEXPECTED);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < lessons.size(); ++i) {
        // The index is copied because the loop goes on changing it. The rest is held by reference
        // and outlives the threads, which are joined below. Each thread writes its own element, so
        // no lock is needed.
        threads.emplace_back([&, i] {
            --waiting;
            while (waiting.load() > 0)
                std::this_thread::yield();
            results[i]
                = lessons[i].page->controller->GetAllUsersPageSelection()->DoGraphTableContentRecognition();
        });
    }
    // The results and the recorded calls may be read only after every thread has ended.
    for (std::thread& thread : threads)
        thread.join();
    for (size_t i = 0; i < lessons.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(S_OK, results[i]);
        // The candidate "a" is no number, so the cell remains empty and the ink stays on the page,
        // although the call itself succeeds.
        EXPECT_EQ("", PlainText(lessons[i].cells, 3));
        EXPECT_NE(0xFFFFFFFFu, lessons[i].page->model->GetForegroundAnnotationIndex(lessons[i].ink));
    }
    // One engine, and each lesson's session on it.
    EXPECT_EQ(1, install.Calls().filter("voCreateEngine").size());
    EXPECT_EQ(int(lessons.size()), install.Calls().filter(QRegularExpression("^163\\.1 ")).size());
}

TEST_F(PageSelectionRecognitionTest, LessonsOnFourThreadsShareOneEngine)
{
    MOSAIQ_EXPECT_IN_FRESH_PROCESS(ReadOnFourThreads());
}

TEST_F(PageSelectionRecognitionTest, GraphTableInkIsOfferedOnlyWhenAllOfItLiesInCells)
{
    // An object is written as a word with the cells it touches, or as "out". A group has two
    // places, and one of them outside the table is enough to refuse the whole selection.
    struct Case {
        const char* name;
        std::vector<std::string> objects; // "ink 3": a stroke in cell 3; "out": a stroke outside
        bool expected;
    };
    const Case cases[] = {
        { "ink in a cell", { "ink 3" }, true },
        { "ink in a heading cell", { "ink 0" }, true },
        { "a stroke outside every cell", { "ink 3", "out" }, false },
        { "a picture in a cell", { "picture 3" }, false },
        { "a group of ink in cells", { "group 2 5" }, true },
        { "a group with a stroke outside", { "group 2 out" }, false },
        { "the table alone", {}, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewPage();
        CComPtr<IAnnotation4Table> cells;
        std::vector<ANNOTATION_ID> selected { PlaceGraphTable(*this, cells) };
        // The table covers 100 to 400 across and 100 to 340 down, so (700, 700) is in no cell. The
        // function reads the cells by reference and may be used once the table has been placed.
        auto where = [&](const std::string& token) {
            return token == "out" ? PointF(700, 700) : CellCentre(cells, std::stoi(token));
        };
        for (const std::string& object : c.objects) {
            // "ink 3" splits into the kind "ink" and the rest " 3". For "out" there is no blank,
            // so the kind is the whole word and the rest is empty.
            const std::string kind = object.substr(0, object.find(' '));
            const std::string rest = object.substr(kind.size());
            if (kind == "picture") {
                selected.push_back(Picture(where(rest.substr(1)), "picture", 20));
            } else if (kind == "group") {
                // For "group 2 out" the rest is " 2 out" and the second blank is at 2. The first
                // place is then the one character from 1, "2", and the second is what follows the
                // blank, "out".
                const size_t split = rest.find(' ', 1);
                selected.push_back(Place(editingtest::Group({ Pen(Scribble(where(rest.substr(1, split - 1)))),
                                             Pen(Scribble(where(rest.substr(split + 1)))) }),
                    "group"));
            } else {
                // The word "out" is handled before the rest is cut, because asking an empty string
                // for its part from position 1 would throw.
                selected.push_back(Place(Pen(Scribble(where(kind == "out" ? "out" : rest.substr(1)))), kind));
            }
        }
        Select(selected);
        EXPECT_EQ(c.expected, Selection().CanRecognizeContent2GraphTable());
    }
}

} // namespace
