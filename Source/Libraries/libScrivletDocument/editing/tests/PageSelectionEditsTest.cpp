// The selection commands that make or take away objects: connecting an
// equation to a graph, connection objects following their ends into the
// selection, deleting (graphs first, download placeholders that refuse, web
// views) and duplicating.

#include "AnnotationFactory.h"
#include "BrowserTestObjects.h"
#include "CAnnotationManipulator.h"
#include "CColorProp.h"
#include "CLongProp.h"
#include "COrvanFeatureEnabler.h"
#include "CScrivPageSelection.h"
#include "CScrivletNotifier.h"
#include "EditingTestPage.h"
#include "GraphAnnotations.h"
#include "IAnnotation4Parent.h"
#include "IAnnotationConnection.h"
#include "IDocumentUIState.h"
#include "MakeTestLesson.h"
#include "RecordingBrowserDelegate.h"
#include "RecordingDownloadHelper.h"
#include "RecordingGraphFactory.h"
#include "RegisterInkAnnotations.h"
#include "TestBox.h"
#include "TestEndPoint.h"
#include "TestGraphTable.h"

#include <boost/make_shared.hpp>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using EditsLines = std::vector<std::string>;

// The one pointer the tests select with. Select adds to this pointer's set and Pen reads the same
// set, so both have to name the same pointer.
const POINTER_ID kEditsPen(1);
const long kEditsDownloadTag = 7301;

// Fixture that turns page state into text. A test places objects with Show, picks them with
// Select, runs a command on Pen() and compares Shown, Selected and Heard with strings of names.
// Notifier handlers fill heard and cloned while the command runs. Names are looked up only when a
// string is built, so an object made by the command has to be named before the strings are
// compared.
class PageSelectionEditsTest : public ::testing::Test, public editingtest::Tools, public editingtest::Page<> {
protected:
    PageSelectionEditsTest()
        : Page(L"Selection edits")
    {
        // Graph and Stroke create their objects through CreateAnnotationObject, so the types are
        // registered before a test body runs.
        RegisterInkAnnotations();
        RegisterGraphAnnotations();
        // The factory is registered through a static call and so outlives the fixture unless it is
        // released, which the destructor does.
        CAnnotationManipulator::RegisterGraphFactory(
            boost::shared_ptr<IAnnotationGraphFactory>(new mosaiq::test::RecordingGraphFactory));
        CScrivletNotifier* notifier = document->GetNotifier();
        notifier->AnnotationInserted += [this](PAGE_ID page, ANNOTATION_ID id) {
            EXPECT_EQ(model->GetUniquePageID(), page);
            // The id is stored, not the name: an object inserted by a command has no name yet when
            // this event arrives.
            heard.push_back({ "inserted", { id }, false });
        };
        notifier->AnnotationRemoved += [this](PAGE_ID page, ANNOTATION_ID id) {
            EXPECT_EQ(model->GetUniquePageID(), page);
            heard.push_back({ "removed", { id }, false });
        };
        // Same kind as the single removal but marked as a list, so a test can tell "removed a"
        // from "removed [a]". The ids are copied out of the caller's array, and an empty array
        // gives an event with no ids.
        notifier->AnnotationsRemoved += [this](PAGE_ID page, CAtlArray<ANNOTATION_ID>& ids) {
            EXPECT_EQ(model->GetUniquePageID(), page);
            heard.push_back({ "removed",
                std::vector<ANNOTATION_ID>(ids.GetData(), ids.GetData() + ids.GetCount()), true });
        };
        notifier->AnnotationCloned +=
            [this](CAtlString path, CAtlString page, CAtlString source, CAtlString copy) {
                cloned.push_back({ path, page, source, copy });
            };
    }
    // Connections go first, while model still points at the page that holds them. Then the
    // download state of each placeholder is undone, and last the process-wide settings are put
    // back for the next test.
    ~PageSelectionEditsTest() override
    {
        LetConnectionsGo();
        for (IAnnotation4Base* placeholder : placeholders) {
            // The count is run down to zero before the properties are cleared. A test may leave it
            // above zero, since a refused delete keeps the placeholder.
            while (CAnnotationManipulator::GetDownloadRefCount(placeholder) > 0)
                CAnnotationManipulator::DecrementDownloadRefCount(placeholder);
            // The properties were set up with the address of helper, a member of this class. The
            // page belongs to a base class and is destroyed later than helper, so the tie is cut
            // here.
            CAnnotationManipulator::ClearDownloadProperties(placeholder);
        }
        // The switch sits on a singleton, so a test that ends with it on would otherwise change
        // the ones that follow.
        COrvanFeatureEnabler::Instance()->SetEnabled(CAtlString(L"browser"), false, boost::any());
        CAnnotationManipulator::ReleaseGraphFactory();
    }

    // Connections and their ends hold each other: the page's are let go.
    void LetConnectionsGo()
    {
        // The objects are first gathered into an array that holds a reference to each, so
        // disconnecting does not disturb the walk.
        CAtlArray<CComPtr<IAnnotation4Base>> objects;
        model->GetAllAnnotations(objects);
        for (size_t i = 0; i < objects.GetCount(); ++i) {
            CComPtr<IAnnotationConnection> face;
            // The result code is not looked at: face stays null for an object that is not a
            // connection, and that is what the next test reads. Declaring face inside the loop
            // gives every query a null pointer to start from.
            if (objects[i])
                objects[i]->QueryInterface(UUID_IAnnotationConnection, reinterpret_cast<void**>(&face.p));
            if (face)
                face->Disconnect();
        }
    }
    // Starts a clean page between the cases of one test. The order matters: LetConnectionsGo walks
    // the page that model refers to, so it has to run before NewPage.
    void Fresh()
    {
        LetConnectionsGo();
        NewPage();
    }

    // The events heard, named as the objects are named now.
    EditsLines Heard() const
    {
        // An id keeps its name after its object has left the page, so a removed object can still
        // be printed.
        EditsLines lines;
        for (const Event& event : heard) {
            CAtlArray<ANNOTATION_ID> ids;
            for (ANNOTATION_ID id : event.ids)
                ids.Add(id);
            // A single event for a prints as "removed a", a list event for a and b as "removed [a
            // b]", and an empty list as "removed []".
            lines.push_back(event.kind + (event.list ? " [" + Names(ids) + "]" : " " + Names(ids)));
        }
        return lines;
    }
    // Held by the caller: a pointer's set goes from the controller once empty.
    boost::shared_ptr<CScrivPageSelection> Pen()
    {
        // The cast is not checked at run time; it relies on the controller's sets being
        // CScrivPageSelection objects.
        return boost::static_pointer_cast<CScrivPageSelection>(controller->GetPageSelection(kEditsPen));
    }
    // Adds to what is already selected and never replaces it, so Select({ e }) followed by
    // Select({ g }) leaves both selected. Loops over a vector call it once per id.
    void Select(std::initializer_list<ANNOTATION_ID> ids)
    {
        for (ANNOTATION_ID id : ids)
            controller->AddSelection(id, kEditsPen, SELECTION_ID(), false);
    }
    std::string Selected()
    {
        CAtlArray<ANNOTATION_ID> ids;
        Pen()->GetSelection(ids);
        return Names(ids);
    }
    // Places and names an object, then forgets the events so far, so that Heard reports only what
    // the command under test does. Calling it after a command would wipe that command's events.
    ANNOTATION_ID Show(CComPtr<IAnnotation4Base> object, const std::string& name)
    {
        const ANNOTATION_ID id = Place(object, name);
        heard.clear();
        return id;
    }
    // A 20 by 20 object with its top at 10: left 40 gives 40 to 60 across. Its copy comes back
    // empty, so it suits tests of deleting and of failed copies, not of successful ones.
    CComPtr<IAnnotation4Base> Box(ANNOTATION_TYPE type, float left)
    {
        CComPtr<IAnnotation4Base> box = editingtest::Own(new TestBox(type));
        box->put_RawPosition(left, 10, left + 20, 30, true);
        return box;
    }
    CComPtr<IAnnotation4Base> EndPoint(ANNOTATION_TYPE type)
    {
        return editingtest::Own(new TestEndPoint(type));
    }
    // A graph from the real factory, which can be copied. It spans 200 to 400 both ways, leaving
    // room for a child inside it.
    CComPtr<IAnnotation4Base> Graph()
    {
        CComPtr<IAnnotation4Base> graph = CreateAnnotationObject(ANNOTATION_2DGRAPH, nullptr);
        EXPECT_TRUE(graph);
        graph->put_RawPosition(200, 200, 400, 400, true);
        return graph;
    }
    // A two-point pen stroke from (left, 50) to (left + 40, 90). It comes from the real factory,
    // so cloning it gives a usable copy.
    CComPtr<IAnnotation4Base> Stroke(float left)
    {
        CComPtr<IAnnotation4Base> stroke = CreateAnnotationObject(ANNOTATION_PEN, nullptr);
        CAtlArray<PointF> points;
        points.Add(PointF(left, 50));
        points.Add(PointF(left + 40, 90));
        stroke->InitializeAnnotationFromVectorList(points);
        return stroke;
    }
    // Connects the two ends and places the connection on the page as an object of its own, above
    // what is there. A failed connection is marked with EXPECT, because a fatal ASSERT cannot be
    // used in a function that returns a value, and 0xFFFFFFFF is returned in place of an id.
    ANNOTATION_ID Join(IAnnotation4Base* source, IAnnotation4Base* sink, const std::string& name)
    {
        CComPtr<IAnnotation4Base> connection = CAnnotationManipulator::Connect(source, sink);
        EXPECT_TRUE(connection);
        return connection ? Show(connection, name) : 0xFFFFFFFFu;
    }
    // The page's foreground, bottom first.
    std::string Shown() const
    {
        CAtlArray<ANNOTATION_ID> ids;
        for (ANNOTATION_ID id : Foreground())
            ids.Add(id);
        return Names(ids);
    }
    // Names each object shown that has none yet.
    void NameNew(const std::string& name)
    {
        // All unnamed objects get the same name, so this is clear only when one is left. With
        // several new objects, the others are named first.
        for (ANNOTATION_ID id : Foreground()) {
            if (!names.count(id))
                names[id] = name;
        }
    }
    // A box tied to the recording helper by its download properties. It is also kept in
    // placeholders, so the destructor can reach it even when the page has dropped it.
    CComPtr<IAnnotation4Base> Placeholder()
    {
        CComPtr<IAnnotation4Base> placeholder = Box(ANNOTATION_RASTERIMAGE, 500);
        CAnnotationManipulator::InitializeDownloadProperties(placeholder, kEditsDownloadTag, &helper, true);
        placeholders.push_back(placeholder);
        return placeholder;
    }
    // The id has to be one the page still knows, because the object found is used without a null
    // test.
    RectF Bounds(ANNOTATION_ID id)
    {
        RectF bounds;
        model->FindInMasterList(id)->get_RawPosition(&bounds);
        return bounds;
    }

    struct Event {
        std::string kind;
        std::vector<ANNOTATION_ID> ids;
        bool list;
    };
    // Filled by the notifier handlers in the order the events arrive, and emptied by Show.
    std::vector<Event> heard;
    // The four strings of one AnnotationCloned event, in the order the notifier passes them.
    struct Cloned {
        CAtlString path;
        CAtlString page;
        CAtlString source;
        CAtlString copy;
    };
    std::vector<Cloned> cloned;
    mosaiq::test::RecordingDownloadHelper helper;
    std::vector<CComPtr<IAnnotation4Base>> placeholders;
};

// Either foreground order: the equation feeds, the graph's copy takes its
// place as the sink, and the new connection joins the selection.
TEST_F(PageSelectionEditsTest, ConnectingAnEquationToAGraphRenewsTheGraph)
{
    for (bool graphFirst : { true, false }) {
        SCOPED_TRACE(graphFirst ? "graph below" : "graph above");
        Fresh();
        heard.clear();
        CComPtr<IAnnotation4Base> equation = EndPoint(ANNOTATION_EQUATION);
        CComPtr<IAnnotation4Base> graph = Graph();
        // Whichever object is shown first lies lower in the foreground, so the flag alone swaps
        // the stacking order.
        const ANNOTATION_ID first = Show(graphFirst ? graph : equation, graphFirst ? "graph" : "equation");
        const ANNOTATION_ID second = Show(graphFirst ? equation : graph, graphFirst ? "equation" : "graph");
        Select({ first, second });
        EXPECT_TRUE(Pen()->CanConnect());

        EXPECT_EQ(S_OK, Pen()->DoConnect());
        CAtlArray<ANNOTATION_ID> shown;
        for (ANNOTATION_ID id : Foreground())
            shown.Add(id);
        ASSERT_EQ(3u, shown.GetCount());
        // The copy has to sit in the old graph's place: index 0 when the graph was below the
        // equation, index 1 when it was above.
        CComPtr<IAnnotation4Base> copy = model->GetForegroundAnnotationByIndex(graphFirst ? 0 : 1);
        ASSERT_TRUE(CAnnotationManipulator::Is2DGraphAnnotation(copy));
        EXPECT_NE(graph.p, copy.p);
        // The copy is named first, so that the connection is the only object left for NameNew.
        Name(copy, "copy");
        NameNew("link");
        EXPECT_EQ(graphFirst ? "copy equation link" : "equation copy link", Shown());
        CAnnotationArray ends;
        CAnnotationManipulator::GetEndPoints(copy, ends, false);
        // One end, and it is the equation: the connection runs from the equation into the copy.
        ASSERT_EQ(1u, ends.GetCount());
        EXPECT_EQ(equation.p, ends[0].p);
        // The old graph object must never have been joined; only its copy is.
        EXPECT_FALSE(CAnnotationManipulator::IsConnected(graph));
        EXPECT_EQ(graphFirst ? "copy equation link" : "equation copy link", Selected());
        // The order is part of the check: the old graph leaves, its copy arrives, and the
        // connection comes last because it needs the copy as its end.
        EXPECT_EQ((EditsLines { "removed graph", "inserted copy", "inserted link" }), Heard());
    }
}

// CanConnect is checked for every row. DoConnect runs only for the rows with three, one or no
// objects, where it has to answer S_OK and change nothing.
TEST_F(PageSelectionEditsTest, ConnectingNeedsExactlyTwoJoinableObjects)
{
    struct Case {
        const char* name;
        std::vector<ANNOTATION_TYPE> types;
        bool joinable;
    };
    const std::vector<Case> cases = {
        { "equation and graph", { ANNOTATION_EQUATION, ANNOTATION_2DGRAPH }, true },
        { "three objects", { ANNOTATION_EQUATION, ANNOTATION_2DGRAPH, ANNOTATION_EQUATION }, false },
        { "two equations", { ANNOTATION_EQUATION, ANNOTATION_EQUATION }, false },
        { "one graph", { ANNOTATION_2DGRAPH }, false },
        { "nothing", {}, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        std::vector<ANNOTATION_ID> ids;
        // The names count up from the ids gathered so far: o0, o1, o2.
        for (ANNOTATION_TYPE type : c.types)
            ids.push_back(Show(EndPoint(type), "o" + std::to_string(ids.size())));
        for (ANNOTATION_ID id : ids)
            Select({ id });
        EXPECT_EQ(c.joinable, Pen()->CanConnect());
        // Two objects are joined as they are: callers ask first.
        if (c.types.size() == 2)
            continue;
        const std::string before = Shown();
        EXPECT_EQ(S_OK, Pen()->DoConnect());
        EXPECT_EQ(before, Shown());
        EXPECT_TRUE(Heard().empty());
    }
}

// The link is never selected directly. It joins the selection once both its ends are in, and it
// stays when the equation leaves, though the selection then no longer holds a whole connection.
TEST_F(PageSelectionEditsTest, ConnectionObjectsFollowBothEndsInAndStayWhenOneLeaves)
{
    CComPtr<IAnnotation4Base> equation = EndPoint(ANNOTATION_EQUATION);
    CComPtr<IAnnotation4Base> graph = EndPoint(ANNOTATION_2DGRAPH);
    const ANNOTATION_ID e = Show(equation, "equation");
    const ANNOTATION_ID g = Show(graph, "graph");
    Join(equation, graph, "link");

    Select({ e });
    EXPECT_EQ("equation", Selected());
    EXPECT_FALSE(Pen()->WholeConnectionsInSelection());
    Select({ g });
    EXPECT_EQ("equation graph link", Selected());
    EXPECT_TRUE(Pen()->WholeConnectionsInSelection());
    controller->RemoveSelection(e, SELECTION_ID());
    EXPECT_EQ("graph link", Selected());
    EXPECT_FALSE(Pen()->WholeConnectionsInSelection());
}

// Uses a real graph, since the command needs a copy it can read. The link goes off the page with
// the old graph, leaving the equation unjoined and the copy selected in the graph's place.
TEST_F(PageSelectionEditsTest, DisconnectingReplacesTheObjectWithAnUnjoinedCopy)
{
    CComPtr<IAnnotation4Base> equation = EndPoint(ANNOTATION_EQUATION);
    CComPtr<IAnnotation4Base> graph = Graph();
    const ANNOTATION_ID e = Show(equation, "equation");
    const ANNOTATION_ID g = Show(graph, "graph");
    Join(equation, graph, "link");
    Select({ g });
    ASSERT_TRUE(Pen()->CanDisconnect());

    EXPECT_EQ(S_OK, Pen()->DoDisconnect());
    NameNew("copy");
    EXPECT_EQ("equation copy", Shown());
    EXPECT_EQ("copy", Selected());
    EXPECT_FALSE(CAnnotationManipulator::IsConnected(model->FindInMasterList(e)));
    EXPECT_FALSE(Pen()->CanDisconnect());
    EXPECT_FALSE(model->IsInForegroundList(g));
}

// A test end point does not read back: a graph whose copy comes back empty
// is neither renewed nor replaced, and nothing is added for it.
TEST_F(PageSelectionEditsTest, AGraphWhoseCopyComesBackEmptyIsLeftAsItIs)
{
    // Connecting starts from two unjoined objects, both selected. Disconnecting needs a link first
    // and only the graph selected.
    for (bool connect : { true, false }) {
        SCOPED_TRACE(connect ? "connect" : "disconnect");
        Fresh();
        CComPtr<IAnnotation4Base> equation = EndPoint(ANNOTATION_EQUATION);
        CComPtr<IAnnotation4Base> graph = EndPoint(ANNOTATION_2DGRAPH);
        const ANNOTATION_ID e = Show(equation, "equation");
        const ANNOTATION_ID g = Show(graph, "graph");
        if (connect) {
            Select({ e, g });
        } else {
            Join(equation, graph, "link");
            Select({ g });
        }
        // Taken before the command, so that a failure can be shown to leave both the page and the
        // selection unchanged.
        const std::string shown = Shown();
        const std::string selected = Selected();
        EXPECT_EQ(E_FAIL, connect ? Pen()->DoConnect() : Pen()->DoDisconnect());
        EXPECT_EQ(shown, Shown());
        EXPECT_EQ(selected, Selected());
        EXPECT_TRUE(Heard().empty());
        // Failing must not alter the joining either: the graph is still unjoined after a failed
        // connect and still joined after a failed disconnect.
        EXPECT_EQ(!connect, CAnnotationManipulator::IsConnected(graph));
    }
}

// No graph is split from a source here, so a selected graph just leaves
// the selection.
TEST_F(PageSelectionEditsTest, DisconnectingAGraphFromASourceUnselectsIt)
{
    CComPtr<IAnnotation4Base> equation = EndPoint(ANNOTATION_EQUATION);
    CComPtr<IAnnotation4Base> graph = EndPoint(ANNOTATION_2DGRAPH);
    CComPtr<IAnnotation4Base> box = Box(ANNOTATION_SHAPE, 0);
    Show(equation, "equation");
    const ANNOTATION_ID g = Show(graph, "graph");
    const ANNOTATION_ID b = Show(box, "box");
    Join(equation, graph, "link");
    Select({ g, b });
    // The box is selected but is no graph fed by the equation, so the call leaves the selection as
    // it is.
    Pen()->DisconnectGraphFrom(box, equation);
    EXPECT_EQ("graph box", Selected());
    Pen()->DisconnectGraphFrom(graph, equation);
    EXPECT_EQ("box", Selected());
    // Only the selection changed: the graph, the link and the joining all remain.
    EXPECT_EQ("equation graph box link", Shown());
    EXPECT_TRUE(CAnnotationManipulator::IsConnectedTo(equation, graph));
}

// What a delete takes off the page, what it reports and what stays selected.
TEST_F(PageSelectionEditsTest, DeleteTable)
{
    // One row: how to fill the page, and then what the page, the selection and the events have to
    // be after DoDelete.
    struct Case {
        const char* name;
        // Places the objects and answers those to select.
        std::function<std::vector<ANNOTATION_ID>()> setUp;
        std::string shownAfter;
        std::string selectedAfter;
        EditsLines events;
    };
    const std::vector<Case> cases = {
        { "two graphs and a shape: the graphs first",
            [&] {
                // A braced list is evaluated from left to right, so the foreground is g1, shape,
                // g2. The final list still has both graphs ahead of the shape, and the graphs
                // raise no single removal event of their own.
                return std::vector<ANNOTATION_ID> { Show(EndPoint(ANNOTATION_2DGRAPH), "g1"),
                    Show(Box(ANNOTATION_SHAPE, 0), "shape"), Show(EndPoint(ANNOTATION_2DGRAPH), "g2") };
            },
            "", "", { "removed shape", "removed [g1 g2 shape]" } },
        { "an equation feeding an unselected graph",
            [&] {
                // The link leaves with the equation, though neither event names it. The graph it
                // fed was not selected and stays.
                CComPtr<IAnnotation4Base> equation = EndPoint(ANNOTATION_EQUATION);
                CComPtr<IAnnotation4Base> graph = EndPoint(ANNOTATION_2DGRAPH);
                const ANNOTATION_ID e = Show(equation, "equation");
                Show(graph, "graph");
                Join(equation, graph, "link");
                return std::vector<ANNOTATION_ID> { e };
            },
            "graph", "", { "removed equation", "removed [equation]" } },
        { "a placeholder whose helper refuses",
            [&] {
                // A refusal holds back only the placeholder, which stays on the page and selected.
                // The shape is still deleted, and the list names just the shape.
                return std::vector<ANNOTATION_ID> { Show(Placeholder(), "placeholder"),
                    Show(Box(ANNOTATION_SHAPE, 0), "shape") };
            },
            "placeholder", "placeholder", { "removed shape", "removed [shape]" } },
        { "an id the page no longer knows",
            [&] {
                // The row selects the box itself, because that has to happen before the page is
                // emptied, and returns no ids. The stale id stays selected after the delete.
                Select({ Show(Box(ANNOTATION_SHAPE, 0), "gone") });
                model->EmptyModel();
                return std::vector<ANNOTATION_ID> {};
            },
            "", "gone", { "removed []" } },
        { "nothing selected",
            [&] {
                // The list event is raised even when nothing was deleted.
                Show(Box(ANNOTATION_SHAPE, 0), "shape");
                return std::vector<ANNOTATION_ID> {};
            },
            "shape", "", { "removed []" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        helper.ClearCalls();
        // setUp runs here, after Fresh, so its objects land on this case's page.
        for (ANNOTATION_ID id : c.setUp())
            Select({ id });
        // Show clears the events too, but a row may do more after its last Show, such as emptying
        // the model.
        heard.clear();
        EXPECT_EQ(S_OK, Pen()->DoDelete());
        EXPECT_EQ(c.shownAfter, Shown());
        EXPECT_EQ(c.selectedAfter, Selected());
        EXPECT_EQ(c.events, Heard());
    }
    // The refusing helper was asked once, with the placeholder's id.
    Fresh();
    helper.ClearCalls();
    const ANNOTATION_ID id = Show(Placeholder(), "placeholder");
    Select({ id });
    EXPECT_FALSE(Pen()->ConfirmDeleteIfNecessary(id));
    ASSERT_EQ(1u, helper.Calls().size());
    EXPECT_EQ("ConfirmDelete", helper.Calls()[0].operation);
    EXPECT_EQ(int32_t(id), helper.Calls()[0].id);
}

TEST_F(PageSelectionEditsTest, DeletingAWebObjectDetachesItsViewOnlyWithTheSwitchOn)
{
    for (bool on : { false, true }) {
        SCOPED_TRACE(on ? "switch on" : "switch off");
        Fresh();
        COrvanFeatureEnabler::Instance()->SetEnabled(CAtlString(L"browser"), on, boost::any());
        CComPtr<IAnnotation4Base> browser = editingtest::Own(new mosaiq::test::TestBrowser);
        auto view = boost::make_shared<mosaiq::test::RecordingBrowserDelegate>();
        // The test keeps its own reference to the object, so the view can still be looked up after
        // the delete has taken the object off the page.
        CAnnotationManipulator::SetBrowserDelegate(browser, view);
        ASSERT_EQ(view, CAnnotationManipulator::GetBrowserDelegate(browser));
        Select({ Show(browser, "web") });
        Pen()->DoDelete();
        EXPECT_EQ("", Shown());
        // With the switch on the view has to be gone; with it off the view has to be still
        // attached.
        EXPECT_EQ(on, !CAnnotationManipulator::GetBrowserDelegate(browser));
        // In the switch-off round the view is still attached here, so it is let go by hand.
        CAnnotationManipulator::SetBrowserDelegate(browser, nullptr);
    }
}

TEST_F(PageSelectionEditsTest, CloningCopiesEachSourceOnceThirtyRightAndDown)
{
    CComPtr<IAnnotation4Base> first = Stroke(10);
    CComPtr<IAnnotation4Base> second = Stroke(100);
    const ANNOTATION_ID a = Show(first, "a");
    const ANNOTATION_ID b = Show(second, "b");
    Select({ a, b });
    const RectF before = Bounds(a);

    EXPECT_EQ(S_OK, Pen()->DoClone(document->GetTempFileManager()));
    // Bottom first this is a, b, a', b': the copies go on top, in the order of their sources.
    std::vector<ANNOTATION_ID> shown = Foreground();
    ASSERT_EQ(4u, shown.size());
    names[shown[2]] = "a'";
    names[shown[3]] = "b'";
    EXPECT_EQ("a' b'", Selected());
    const RectF after = Bounds(a);
    EXPECT_EQ(before.X, after.X);
    EXPECT_EQ(before.Y, after.Y);
    // The copy is held against the source's bounds as measured before cloning, so the check does
    // not depend on how a stroke's bounds follow from its points.
    const RectF copied = Bounds(shown[2]);
    EXPECT_FLOAT_EQ(before.X + 30, copied.X);
    EXPECT_FLOAT_EQ(before.Y + 30, copied.Y);
    EXPECT_FLOAT_EQ(before.Width, copied.Width);
    EXPECT_EQ((EditsLines { "inserted a'", "inserted b'" }), Heard());
    ASSERT_EQ(2u, cloned.size());
    const CAtlString page = document->GetDocUIState()->GetCurrentPage().GetText();
    // Round 0 pairs a with shown[2], round 1 pairs b with shown[3]. Each event has to carry the
    // two objects' own guids, and these have to differ.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(cloned[i].path == document->GetFileName().GetFilePathString());
        EXPECT_TRUE(cloned[i].page == page);
        EXPECT_TRUE(cloned[i].source == editingtest::Guid(model->FindInMasterList(i ? b : a)));
        EXPECT_TRUE(cloned[i].copy == editingtest::Guid(model->FindInMasterList(shown[2 + i])));
        EXPECT_FALSE(cloned[i].copy == cloned[i].source);
    }
}

TEST_F(PageSelectionEditsTest, AGraphClonedWithItsSelectedChildGivesOneCopy)
{
    CComPtr<IAnnotation4Base> graph = Graph();
    CComPtr<IAnnotation4Base> point = CreateAnnotationObject(ANNOTATION_SHAPE, nullptr);
    CAtlArray<PointF> corners;
    // A 10 by 10 square that lies inside the graph's 200 to 400 area.
    for (const PointF& corner : { PointF(250, 250), PointF(260, 250), PointF(260, 260), PointF(250, 260) })
        corners.Add(corner);
    point->InitializeAnnotationFromVectorList(corners);
    CComPtr<IAnnotation4Parent> parent = CAnnotationManipulator::MakeParent(graph);
    ASSERT_TRUE(parent);
    ASSERT_EQ(S_OK, parent->InsertAnnotation(point, -1));
    ASSERT_TRUE(point->HasAnnotationParent());
    const ANNOTATION_ID g = Show(graph, "graph");
    // The point is a child of the graph and is not placed through Show, so it is given its name
    // directly.
    Name(point, "point");
    Select({ g, GetAnnotationIDForAnn(point) });
    ASSERT_EQ("graph point", Selected());

    Pen()->DoClone(document->GetTempFileManager());
    // The child is selected as well, yet only the graph is cloned: the child travels inside its
    // parent's copy, and a second copy of it would show up here.
    EXPECT_EQ(1u, cloned.size());
    CAtlArray<ANNOTATION_ID> selected;
    Pen()->GetSelection(selected);
    ASSERT_EQ(1u, selected.GetCount());
    EXPECT_TRUE(CAnnotationManipulator::Is2DGraphAnnotation(model->FindInMasterList(selected[0])));
    EXPECT_NE(g, selected[0]);
    CComPtr<IAnnotation4Parent> copy
        = CAnnotationManipulator::MakeParent(model->FindInMasterList(selected[0]));
    ASSERT_TRUE(copy);
    // The child came along exactly once.
    EXPECT_EQ(1u, copy->GetCount());
    parent->RemoveAll();
    copy->RemoveAll();
}

TEST_F(PageSelectionEditsTest, ACopiedCompassTakesTheToolColour)
{
    tools->SetToolProperty(1, CColorProp(PROPERTYID(1), 0x00336699u));
    CComPtr<IAnnotation4Base> compass = CreateAnnotationObject(ANNOTATION_COMPASS, nullptr);
    ASSERT_TRUE(compass);
    // The compass gets a colour unlike the tool's, so the test can tell which of the two the copy
    // took.
    compass->PutProperty(CColorProp(PROPERTYID(1), 0x00FF0000u));
    Select({ Show(compass, "compass") });
    Pen()->DoClone(document->GetTempFileManager());
    CAtlArray<ANNOTATION_ID> selected;
    Pen()->GetSelection(selected);
    ASSERT_EQ(1u, selected.GetCount());
    // Starts at 0, which is neither expected colour, so a read that fills in nothing would fail
    // the check.
    CColorProp colour(PROPERTYID(1), 0);
    model->FindInMasterList(selected[0])->GetProperty(&colour);
    EXPECT_EQ(0x00336699u, colour.m_Value);
    compass->GetProperty(&colour);
    EXPECT_EQ(0x00FF0000u, colour.m_Value);
}

// A graph table renews the 2-D graphs it feeds; a graph whose copy comes
// back empty (a test end point does not read back) stays as it is.
TEST_F(PageSelectionEditsTest, AGraphTableRenewsTheGraphsItFeeds)
{
    CComPtr<IAnnotation4Base> table
        = editingtest::Own(new mosaiq::test::TestGraphTable(document->GetTempFileManager().get(), 2, 2));
    CComPtr<IAnnotation4Base> graph = Graph();
    CComPtr<IAnnotation4Base> stubborn = EndPoint(ANNOTATION_2DGRAPH);
    Show(table, "table");
    const ANNOTATION_ID g = Show(graph, "graph");
    Show(stubborn, "stubborn");
    Join(table, graph, "toGraph");
    Join(table, stubborn, "toStubborn");
    // Only the graph is selected, so the selection shows whether its copy takes over that place
    // too.
    Select({ g });

    // Asked of a graph instead of the table, the command changes nothing.
    Pen()->CloneConnected(stubborn);
    EXPECT_EQ("table graph stubborn toGraph toStubborn", Shown());
    Pen()->CloneConnected(table);
    std::vector<ANNOTATION_ID> shown = Foreground();
    ASSERT_EQ(5u, shown.size());
    // The copy takes over the old graph's slot, index 1. Naming it leaves the new connection as
    // the only unnamed object.
    names[shown[1]] = "copy";
    NameNew("link");
    // toGraph went with the old graph and its replacement lies on top. toStubborn stays because
    // its graph was not renewed.
    EXPECT_EQ("table copy stubborn toStubborn link", Shown());
    EXPECT_EQ("copy", Selected());
    EXPECT_TRUE(CAnnotationManipulator::IsConnectedTo(table, model->FindInMasterList(shown[1])));
    EXPECT_TRUE(CAnnotationManipulator::IsConnectedTo(table, stubborn));
}

// The tests' box does not read back: its copy comes back empty.
TEST_F(PageSelectionEditsTest, ASourceWhoseCopyComesBackEmptyStaysAndAddsNothing)
{
    const ANNOTATION_ID box = Show(Box(ANNOTATION_SHAPE, 10), "box");
    const ANNOTATION_ID a = Show(Stroke(100), "a");
    Select({ box, a });
    const RectF before = Bounds(box);
    Pen()->DoClone(document->GetTempFileManager());
    // Just one unnamed object is expected, the stroke's copy; a copy of the box would also be
    // named a' and show up in the next check.
    NameNew("a'");
    EXPECT_EQ("box a a'", Shown());
    EXPECT_EQ("a'", Selected());
    EXPECT_EQ(before.X, Bounds(box).X);
    EXPECT_EQ(before.Y, Bounds(box).Y);
    EXPECT_EQ((EditsLines { "inserted a'" }), Heard());
    EXPECT_EQ(1u, cloned.size());

    // Nothing selected: nothing copied.
    Pen()->UnselectAll(true);
    // Drops the earlier "inserted a'", so that the last check sees only the second DoClone.
    heard.clear();
    Pen()->DoClone(document->GetTempFileManager());
    EXPECT_EQ("box a a'", Shown());
    EXPECT_TRUE(Heard().empty());
}

} // namespace

namespace {

// A listener that unselects everything when told of a removal: the delete
// walk asks for the count again and ends cleanly.
TEST_F(PageSelectionEditsTest, ADeleteSurvivesAListenerThatUnselectsEverything)
{
    const ANNOTATION_ID a = Show(Box(ANNOTATION_SHAPE, 0), "a");
    const ANNOTATION_ID b = Show(Box(ANNOTATION_SHAPE, 40), "b");
    const ANNOTATION_ID c = Show(Box(ANNOTATION_SHAPE, 80), "c");
    Select({ a, b, c });
    // Held here and by the listener, so the selection object lives on when the listener empties it
    // in the middle of DoDelete.
    const boost::shared_ptr<CScrivPageSelection> pen = Pen();
    document->GetNotifier()->AnnotationRemoved += [pen](PAGE_ID, ANNOTATION_ID) { pen->UnselectAll(true); };
    pen->DoDelete();
    // a is removed first and its event empties the selection, so the walk never reaches b and c.
    // The closing list names only a.
    EXPECT_EQ("b c", Shown());
    EXPECT_EQ("", Selected());
    EXPECT_EQ((EditsLines { "removed a", "removed [a]" }), Heard());
}

// Two lessons open at once: editing one tells nothing to the other.
TEST_F(PageSelectionEditsTest, EditingOneLessonLeavesAnotherAlone)
{
    boost::shared_ptr<CScrivletDocument> other = mosaiq::test::MakeTestLesson();
    boost::shared_ptr<CScrivPageModel> otherModel(
        new CScrivPageModel(other.get(), PAGE_ID(L"page1.svg"), CAtlString(L"Other")));
    auto otherController = boost::make_shared<CScrivPageController>(other.get(), otherModel);
    const ANNOTATION_ID kept = otherController->AddToMasterList(Stroke(10), true);
    // The other lesson gets its stroke before the counters are attached, so this set-up is not
    // counted.
    otherController->AddToForeground(kept, 0xFFFFFFFFu, nullptr, POINTER_ID(0));
    int heardThere = 0;
    CScrivletNotifier* notifier = other->GetNotifier();
    notifier->AnnotationInserted += [&](PAGE_ID, ANNOTATION_ID) { ++heardThere; };
    notifier->AnnotationRemoved += [&](PAGE_ID, ANNOTATION_ID) { ++heardThere; };
    notifier->AnnotationsRemoved += [&](PAGE_ID, CAtlArray<ANNOTATION_ID>&) { ++heardThere; };
    notifier->AnnotationCloned += [&](CAtlString, CAtlString, CAtlString, CAtlString) { ++heardThere; };

    const ANNOTATION_ID a = Show(Stroke(10), "a");
    Select({ a });
    Pen()->DoClone(document->GetTempFileManager());
    // After cloning only the copy is selected, so the delete takes the copy and leaves a on the
    // page. That one pass raises all four kinds of event on this lesson's notifier.
    Pen()->DoDelete();
    EXPECT_EQ(0, heardThere);
    EXPECT_EQ(1u, otherModel->GetForegroundAnnotationCount());
    EXPECT_EQ(kept, GetAnnotationIDForAnn(otherModel->GetForegroundAnnotationByIndex(0)));
    EXPECT_EQ("a", Shown());
}

} // namespace
