/*
 * Drives a graph object through connecting, disconnecting, assessing and sending data, and reads
 * the outcome from a recording engine. Data sets and connected objects find each other by GUID: an
 * empty GUID marks a set not yet tied to a source, and a single space marks the merge data set.
 * The fixture creates the graph after registering the recording factory, because the graph takes
 * its engine from there. Most cases put tables into the engine, act on the graph or a connector,
 * then compare the GUID list in order and the points held.
 */
#include "AnnotationFactory.h"
#include "CAnnotationArray.h"
#include "CAnnotationManipulator.h"
#include "CTextHelper.h"
#include "ClearDataSet.h"
#include "CoAnnotation2DGraph.h"
#include "CoAnnotation2DGraphPrivate.h"
#include "GraphAnnotations.h"
#include "GraphDataSet.h"
#include "GraphTestObjects.h"
#include "IDataMutator.h"
#include "MergeData.h"
#include "RecordingGraphEngine.h"
#include "RecordingGraphFactory.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TableDataSet.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

typedef IAnnotation4Graph2D::LabelType_t GraphDataKind;
typedef std::vector<std::pair<double, double>> GraphDataXY;

// Builds a table whose points get consecutive row numbers from row on. Merging and rebuilding set
// rows to -1, so real numbers here make that change visible.
boost::shared_ptr<TableDataSet> GraphDataTable(const CAtlString& guid, const GraphDataXY& xy, int row = 1)
{
    TableDataSet::Points points;
    for (const auto& p : xy) {
        IMathDataSet::DataPoint point;
        point.x = p.first;
        point.y = p.second;
        point.tableRow = row++;
        points.push_back(point);
    }
    boost::shared_ptr<TableDataSet> table(new TableDataSet(points, CAtlString(), CAtlString()));
    table->setConnectionGuid(guid);
    return table;
}

// A curve without segments and with default ranges is enough here, since the cases look at its
// kind, its GUID and its identity.
boost::shared_ptr<IMathDataSet> GraphDataCurve(const CAtlString& guid)
{
    IMathDataSet::Range range;
    boost::shared_ptr<IMathDataSet> curve(new GraphDataSet(GraphDataSet::Segments(), range, range));
    curve->setConnectionGuid(guid);
    return curve;
}

// Gives an empty list for a curve or a null pointer, because the dynamic_cast then yields null. An
// empty result therefore does not prove that a table was found.
GraphDataXY GraphDataPointsOf(const boost::shared_ptr<IMathDataSet>& data)
{
    GraphDataXY xy;
    const TableDataSet* table = dynamic_cast<const TableDataSet*>(data.get());
    if (table)
        for (const IMathDataSet::DataPoint& p : table->points())
            xy.emplace_back(p.x, p.y);
    return xy;
}

std::vector<int> GraphDataRowsOf(const boost::shared_ptr<IMathDataSet>& data)
{
    std::vector<int> rows;
    if (const TableDataSet* table = dynamic_cast<const TableDataSet*>(data.get()))
        for (const IMathDataSet::DataPoint& p : table->points())
            rows.push_back(p.tableRow);
    return rows;
}

// Owns one graph with a recording engine, plus the connectors made during a test. A test's own end
// points are locals and go before TearDown runs, while the connectors stay in m_links until they
// are disconnected there.
class GraphDataExchangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterInkAnnotations();
        RegisterTextTableQuestionAnnotations();
        RegisterGraphAnnotations();
        // Has to come before the graph is created, or the cast to RecordingGraphEngine below would
        // be applied to some other engine.
        CAnnotationManipulator::RegisterGraphFactory(
            boost::shared_ptr<IAnnotationGraphFactory>(new mosaiq::test::RecordingGraphFactory));
        m_object = CreateAnnotationObject(ANNOTATION_2DGRAPH, nullptr);
        ASSERT_TRUE(m_object);
        m_graph = dynamic_cast<CoAnnotation2DGraph*>(m_object.p);
        m_engine = static_cast<mosaiq::test::RecordingGraphEngine*>(m_graph->GetGraphObject().get());
    }
    void TearDown() override
    {
        // Connectors are disconnected while the graph still exists, since disconnecting changes
        // the graph's data sets. The factory goes last, after the graph that used it.
        for (const CComPtr<IAnnotation4Base>& link : m_links)
            if (IAnnotationConnection* connector = CoAnnotationConnection::MakeConnection(link))
                connector->Disconnect();
        m_links.clear();
        m_object.Release();
        CAnnotationManipulator::ReleaseGraphFactory();
    }

    // An enabled connector from source to the graph.
    IAnnotationConnection* Join(IAnnotation4Base* source, IAnnotation4Base* sink = nullptr)
    {
        CComPtr<IAnnotation4Base> link;
        // Attach takes over the new object's pointer without another AddRef, so link becomes the
        // owner.
        link.Attach(static_cast<IAnnotation4Base*>(new CoAnnotationConnection(nullptr)));
        IAnnotationConnection* connector = CoAnnotationConnection::MakeConnection(link);
        EXPECT_EQ(connector->Connect(source, sink ? sink : m_object.p), S_OK);
        // The graph reacts to an enabled connector: adoption of an untied data set is visible
        // right after Join returns.
        connector->Enable();
        // Keeps the connector alive, so the raw pointer returned here stays usable until TearDown.
        m_links.push_back(link);
        return connector;
    }
    // Keeps the engine's own order, so comparisons against this list also check where a data set
    // was placed.
    std::vector<std::wstring> Guids()
    {
        std::vector<std::wstring> guids;
        for (const auto& data : m_engine->GetDataSets())
            guids.push_back(data->GetConnectionGuid().GetString());
        return guids;
    }
    void Empty()
    {
        // Adding a ClearDataSet removes the held set with the same GUID. Guids() returns a copy,
        // so the loop is not disturbed by the list shrinking under it.
        for (const std::wstring& guid : Guids()) {
            boost::shared_ptr<IMathDataSet> clear(new ClearDataSet);
            clear->setConnectionGuid(CAtlString(guid.c_str()));
            m_engine->AddDataSet(clear);
        }
        ASSERT_TRUE(m_engine->GetDataSets().empty());
    }
    boost::shared_ptr<IMathDataSet> Held(const CAtlString& guid)
    {
        return GetDataSetFromListbyGuid(guid, m_engine->GetDataSets());
    }
    void SetXLabel(const wchar_t* words)
    {
        CAtlString text(words);
        CFontInfo font(CAtlString(L"Arial"), 1, 12, false, false, false, 0);
        // Kind 1 is the x axis: its words come back through labelFor(IMathDataSet::X).
        m_graph->SetLabel(
            CTextHelper::CreateTextAnnotation(text, &font, nullptr, 250, 50, true), GraphDataKind { 1 });
    }

    // The one owning reference to the graph. m_graph and m_engine are plain pointers into it and
    // are valid only as long as it is held.
    CComPtr<IAnnotation4Base> m_object;
    CoAnnotation2DGraph* m_graph = nullptr;
    mosaiq::test::RecordingGraphEngine* m_engine = nullptr;
    std::vector<CComPtr<IAnnotation4Base>> m_links;
};

// Lookup takes the first match whatever its kind, and compares case: "a" gives the curve at index
// 0 although a table with the same GUID follows, while "A" gives index 3.
TEST(GraphDataSetsTest, LookupsByGuidAndKind)
{
    const MathDataSetList list = { GraphDataCurve(L"a"), GraphDataTable(L" ", {}), GraphDataTable(L"a", {}),
        GraphDataTable(L"A", {}) };
    EXPECT_EQ(GetDataSetFromListbyGuid(CAtlString(L"a"), list), list[0]);
    EXPECT_EQ(GetDataSetFromListbyGuid(CAtlString(L"A"), list), list[3]);
    EXPECT_FALSE(GetDataSetFromListbyGuid(CAtlString(L"b"), list));
    EXPECT_FALSE(isTableDataSet(list[0]));
    // The single space as GUID is what makes a table the merge data set. The table named "a" is an
    // ordinary one.
    EXPECT_TRUE(isMergeTableDataSet(list[1]));
    EXPECT_FALSE(isMergeTableDataSet(list[2]));
    EXPECT_FALSE(isTableDataSet(boost::shared_ptr<IMathDataSet>()));

    auto first = NewEndPoint(ANNOTATION_GRAPHTABLE);
    auto second = NewEndPoint(ANNOTATION_GRAPHTABLE);
    CAnnotationArray objects;
    // A null entry at the front shows that the search passes over it and still reaches the second
    // end point.
    objects.Add(CComPtr<IAnnotation4Base>());
    objects.Add(first.get());
    objects.Add(second.get());
    EXPECT_EQ(GetConnectionAnnotationFromListbyGuid(second->Guid(), objects).p, second.get());
    // An empty GUID names nobody, not an object without an id.
    EXPECT_FALSE(GetConnectionAnnotationFromListbyGuid(CAtlString(), objects));
    EXPECT_FALSE(findNonGraphEndPoint(nullptr));
}

// Walks GetData through its answers in order: nothing held, only a curve, a loose table, and
// finally the table of a connected source. The steps build on each other, as the engine is not
// emptied in between.
TEST_F(GraphDataExchangeTest, GetDataAnswers)
{
    EXPECT_FALSE(m_graph->GetData(nullptr, false));
    m_engine->AddDataSet(GraphDataCurve(L"curve"));
    EXPECT_FALSE(m_graph->GetData(nullptr, false));

    // Without a table source connected: the first table, untouched.
    const boost::shared_ptr<TableDataSet> loose = GraphDataTable(L"x1", { { 1, 2 } });
    m_engine->AddDataSet(loose);
    SetXLabel(L"time");
    // The same pointer comes back, and it carries no label although the graph has an x label by
    // now.
    EXPECT_EQ(m_graph->GetData(nullptr, false), loose);
    EXPECT_TRUE(loose->labelFor(IMathDataSet::X).IsEmpty());

    // A table source's own data set, labelled and tied to it.
    auto table = NewEndPoint(ANNOTATION_GRAPHTABLE);
    // The empty GUID leaves this table open for adoption by the next table source that connects.
    const boost::shared_ptr<TableDataSet> its = GraphDataTable(L"", { { 3, 4 } });
    m_engine->AddDataSet(its);
    Join(table.get());
    EXPECT_EQ(its->GetConnectionGuid(), table->Guid()) << "the untied data set is adopted";
    // The loose table comes first in the engine's list, yet the connected source's table wins.
    EXPECT_EQ(m_graph->GetData(nullptr, false), its);
    EXPECT_TRUE(its->labelFor(IMathDataSet::X) == CAtlString(L"time"));
    // The overload that takes two ranges gives nothing, even though a connected table is held at
    // this point.
    EXPECT_FALSE(m_graph->GetData(nullptr, IMathDataSet::Range(), IMathDataSet::Range()));
}

// Covers which data set has to leave when a new one arrives. The connected source owns none of the
// GUIDs used below, so the tables named here count as orphans.
TEST_F(GraphDataExchangeTest, SetDataCases)
{
    auto source = NewEndPoint(ANNOTATION_GRAPHTABLE);
    Join(source.get());
    struct Case {
        const char* name;
        std::vector<std::wstring> before;
        const wchar_t* arriving;
        std::vector<std::wstring> after;
    };
    // Trace of the third case: gone1 and gone2 are held and new arrives. The first orphan, gone1,
    // is removed, gone2 stays and new is appended, giving gone2, new. In the fourth case the GUID
    // is already held, so its table is replaced in place and the orphan is left alone.
    const Case cases[] = {
        { "no orphan: added", {}, L"new", { L"new" } },
        { "an orphan makes room", { L"gone" }, L"new", { L"new" } },
        { "only the first orphan goes", { L"gone1", L"gone2" }, L"new", { L"gone2", L"new" } },
        { "a known GUID replaces its own", { L"gone", L"new" }, L"new", { L"gone", L"new" } },
    };
    for (const Case& c : cases) {
        // The cases share one graph, so leftovers of the previous case would count as orphans in
        // the next.
        Empty();
        for (const std::wstring& guid : c.before)
            m_engine->AddDataSet(GraphDataTable(CAtlString(guid.c_str()), { { 0, 0 } }));
        m_graph->SetData(GraphDataTable(CAtlString(c.arriving), { { 1, 1 } }), false);
        EXPECT_EQ(Guids(), c.after) << c.name;
    }
}

// A null data set is turned into a curve with an empty GUID, whose x and y ranges are copied from
// the engine's visible range.
TEST_F(GraphDataExchangeTest, SetDataOfNothingGivesAnEmptyCurveOverTheView)
{
    m_graph->SetData(boost::shared_ptr<IMathDataSet>(), true);
    ASSERT_EQ(m_engine->GetDataSets().size(), 1u);
    const boost::shared_ptr<IMathDataSet> curve = m_engine->GetDataSets().front();
    EXPECT_EQ(curve->getType(), IMathDataSet::GRAPH);
    EXPECT_TRUE(curve->GetConnectionGuid().IsEmpty());
    IMathDataSet::Range x, y;
    curve->rangeFor(IMathDataSet::X, x);
    curve->rangeFor(IMathDataSet::Y, y);
    const IGraphEngine::Rect view = m_engine->GetVisibleRange();
    EXPECT_EQ(x.minimum, view.min.x);
    EXPECT_EQ(x.maximum, view.max.x);
    EXPECT_EQ(y.minimum, view.min.y);
    EXPECT_EQ(y.maximum, view.max.y);
    // SetData was called with true, and the pending counter still stands at 0.
    EXPECT_EQ(m_graph->Private()->PendingDataUpdates(), 0) << "the flag is not read";
}

// While updates are pending, SetData goes through UpdateDataSet and the zoom step survives.
// Otherwise it goes through AddDataSet and the zoom returns to 0.
TEST_F(GraphDataExchangeTest, PendingUpdatesKeepTheViewAndCountDown)
{
    m_graph->Zoom(3);
    // Two data updates and no view update are pending. One SetData lowers both counters, giving 1
    // and -1, so the view counter does go below zero.
    m_graph->Private()->SetPendingUpdates(2, 0);
    m_graph->SetData(GraphDataTable(L"a", { { 1, 1 } }), false);
    EXPECT_EQ(m_graph->Private()->PendingDataUpdates(), 1);
    EXPECT_EQ(m_graph->Private()->PendingViewUpdates(), -1);
    EXPECT_EQ(m_engine->Calls("UpdateDataSet"), 1);
    EXPECT_EQ(m_engine->Calls("AddDataSet"), 0);
    EXPECT_EQ(m_graph->Private()->Zoom()->Step(), 3);

    // Either counter above 0 keeps the view.
    m_graph->SetData(GraphDataTable(L"a", { { 2, 2 } }), false);
    EXPECT_EQ(m_engine->Calls("UpdateDataSet"), 2);
    EXPECT_EQ(m_graph->Private()->PendingDataUpdates(), 0);
    // The data counter reached 0 and the view counter is below it, so this third call takes the
    // AddDataSet path and resets the zoom from 3 to 0.
    m_graph->SetData(GraphDataTable(L"a", { { 3, 3 } }), false);
    EXPECT_EQ(m_engine->Calls("AddDataSet"), 1);
    EXPECT_EQ(m_graph->Private()->Zoom()->Step(), 0);
}

// Follows two connected tables through both disconnects and a later connection. The first table
// let go becomes the merge data set, the second is merged into it and removed, and a newly joined
// table source takes the result over.
TEST_F(GraphDataExchangeTest, DisconnectsMakeAndFeedTheMergeDataSet)
{
    auto first = NewEndPoint(ANNOTATION_GRAPHTABLE);
    auto second = NewEndPoint(ANNOTATION_GRAPHTABLE);
    IAnnotationConnection* firstLink = Join(first.get());
    IAnnotationConnection* secondLink = Join(second.get());
    // The points are out of order and share (1, 1) with the other table, so sorting and dropping
    // of duplicates both show in the result.
    const boost::shared_ptr<TableDataSet> a = GraphDataTable(first->Guid(), { { 2, 2 }, { 1, 1 } });
    const boost::shared_ptr<TableDataSet> b = GraphDataTable(second->Guid(), { { 1, 1 }, { 0, 5 } });
    // Each table is finer on one axis. The merged set ends with the larger value of each: 1 for x
    // and 3 for y.
    a->setPrecision(1, 0);
    b->setPrecision(0, 3);
    m_engine->AddDataSet(a);
    m_engine->AddDataSet(b);

    firstLink->Disconnect();
    EXPECT_EQ(a->GetConnectionGuid(), CAtlString(L" "));
    EXPECT_EQ(GraphDataRowsOf(a), (std::vector<int> { -1, -1, -1 }));
    // The merge data set also took b's points it lacked, sorted.
    EXPECT_EQ(GraphDataPointsOf(a), (GraphDataXY { { 0, 5 }, { 1, 1 }, { 2, 2 } }));
    // The second table has given its points but keeps its own entry, because its source is still
    // connected.
    EXPECT_EQ(Guids(), (std::vector<std::wstring> { L" ", second->Guid().GetString() }));

    // This point arrives after the first merge, so it can reach the merge data set only if the
    // second disconnect merges again.
    b->mutator()->append({ 7, 7, 0, 3, false });
    secondLink->Disconnect();
    EXPECT_EQ(Guids(), (std::vector<std::wstring> { L" " }));
    EXPECT_EQ(GraphDataPointsOf(a), (GraphDataXY { { 0, 5 }, { 1, 1 }, { 2, 2 }, { 7, 7 } }));
    EXPECT_EQ(a->getPrecision(IMathDataSet::X), 1);
    EXPECT_EQ(a->getPrecision(IMathDataSet::Y), 3);
    EXPECT_FALSE(m_graph->IsConnected());

    // Only a table source adopts the merge data set.
    auto equation = NewEndPoint(ANNOTATION_EQUATION);
    Join(equation.get());
    EXPECT_EQ(a->GetConnectionGuid(), CAtlString(L" "));
    auto table = NewEndPoint(ANNOTATION_GRAPHTABLE);
    Join(table.get());
    EXPECT_EQ(a->GetConnectionGuid(), table->Guid());
    // The data set's GUID changed twice during this test, to the single space and then to the new
    // source's GUID, yet the engine recorded one such call.
    EXPECT_EQ(m_engine->Calls("ChangeDataSetGuid"), 1);
}

TEST_F(GraphDataExchangeTest, ConnectorsBetweenGraphsAreIgnored)
{
    CComPtr<IAnnotation4Base> other = CreateAnnotationObject(ANNOTATION_2DGRAPH, nullptr);
    // An empty GUID is what a table source would adopt, so an unchanged list shows that joining
    // another graph adopts nothing.
    m_engine->AddDataSet(GraphDataTable(L"", { { 1, 1 } }));
    IAnnotationConnection* link = Join(other, m_object);
    EXPECT_FALSE(m_graph->IsConnected());
    EXPECT_EQ(Guids(), (std::vector<std::wstring> { L"" }));
    link->Disconnect();
    EXPECT_EQ(Guids(), (std::vector<std::wstring> { L"" }));
    // The single call is the one made by the test itself: neither connecting nor disconnecting
    // added anything.
    EXPECT_EQ(m_engine->Calls("AddDataSet"), 1);
}

// The outcome depends on how many tables have no connected owner and on how many tables there are
// in all. The curve added to each case also has no owner and is dropped every time.
TEST_F(GraphDataExchangeTest, AssessOrphanDataSetsByCount)
{
    auto kept = NewEndPoint(ANNOTATION_GRAPHTABLE);
    auto kept2 = NewEndPoint(ANNOTATION_GRAPHTABLE);
    Join(kept.get());
    Join(kept2.get());
    const std::wstring k = kept->Guid().GetString(), k2 = kept2->Guid().GetString();
    struct Case {
        const char* name;
        std::vector<std::wstring> tables;
        std::vector<std::wstring> after;
        bool merged;
    };
    // With two tables a single orphan is renamed to "orphan"; with three it becomes the merge data
    // set. Two orphans are merged into one set at the end of the list, so gone1, k, gone2 turns
    // into k and the merge set. Three orphans are left as they are.
    const Case cases[] = {
        { "one orphan among two", { k, L"gone" }, { k, L"orphan" }, false },
        { "one orphan among three", { k, k2, L"gone" }, { k, k2, L" " }, false },
        { "two orphans merge", { L"gone1", k, L"gone2" }, { k, L" " }, true },
        { "three orphans stay", { L"g1", L"g2", L"g3" }, { L"g1", L"g2", L"g3" }, false },
    };
    for (const Case& c : cases) {
        Empty();
        // The tables of a case hold the same two points, so a merge of two gives two points and
        // not four.
        for (const std::wstring& guid : c.tables)
            m_engine->AddDataSet(GraphDataTable(CAtlString(guid.c_str()), { { 1, 1 }, { 0, 2 } }));
        m_engine->AddDataSet(GraphDataCurve(L"curve-gone"));
        m_graph->AssessOrphanDataSets();
        EXPECT_EQ(Guids(), c.after) << c.name;
        if (!c.merged)
            continue;
        // The merged pair keeps one of each point, without table rows.
        const boost::shared_ptr<IMathDataSet> merged = Held(CAtlString(L" "));
        ASSERT_TRUE(merged);
        EXPECT_EQ(GraphDataPointsOf(merged), (GraphDataXY { { 0, 2 }, { 1, 1 } }));
        EXPECT_EQ(GraphDataRowsOf(merged), (std::vector<int> { -1, -1 }));
    }
}

// Both tables lack a connected owner, so assessing merges them into one. The array passed in holds
// just the graph.
TEST_F(GraphDataExchangeTest, RegeneratingConnectionsAssessesEveryGraph)
{
    m_engine->AddDataSet(GraphDataTable(L"old1", { { 1, 1 } }));
    m_engine->AddDataSet(GraphDataTable(L"old2", { { 1, 1 }, { 2, 2 } }));
    EXPECT_EQ(m_graph->NumberOfTableDataSets(), 2);
    CAnnotationArray objects;
    objects.Add(m_object);
    CAnnotationManipulator::RegenerateDataConnections(objects);
    EXPECT_EQ(Guids(), (std::vector<std::wstring> { L" " }));
    EXPECT_EQ(m_graph->NumberOfTableDataSets(), 1);
}

// Changing a GUID that no data set carries alters nothing and sends no change notice to the
// engine.
TEST_F(GraphDataExchangeTest, DataGuidsRepointOnlyKnownOnes)
{
    m_engine->AddDataSet(GraphDataTable(L"old", { { 1, 1 } }));
    m_graph->SetDataGuid(CAtlString(L"unknown"), CAtlString(L"new"));
    EXPECT_EQ(Guids(), (std::vector<std::wstring> { L"old" }));
    EXPECT_EQ(m_engine->Calls("DataSetsChanged"), 0);

    // A saved connection tied again to an object with a new id.
    auto source = NewEndPoint(ANNOTATION_GRAPHTABLE);
    CComPtr<IAnnotation4Base> link;
    link.Attach(static_cast<IAnnotation4Base*>(new CoAnnotationConnection(nullptr)));
    // Registered before connecting, so TearDown disconnects it even if the assertion below ends
    // the test early.
    m_links.push_back(link);
    IAnnotationConnection* connector = CoAnnotationConnection::MakeConnection(link);
    // This overload also takes the GUIDs both ends had when saved. The table stored under "old"
    // moves to the source's present GUID, and the engine is told once.
    ASSERT_EQ(connector->Connect(source.get(), CAtlString(L"old"), m_object, CAtlString(L"graph-old")), S_OK);
    EXPECT_EQ(Guids(), (std::vector<std::wstring> { source->Guid().GetString() }));
    EXPECT_EQ(m_engine->Calls("DataSetsChanged"), 1);
}

// SendData matches data sets to connected objects by GUID. The equation owns no data set and
// receives nothing, and the table named "nobody" has no receiver.
TEST_F(GraphDataExchangeTest, SendDataGoesToTheOwnersOnly)
{
    auto owner = NewEndPoint(ANNOTATION_GRAPHTABLE);
    auto stranger = NewEndPoint(ANNOTATION_EQUATION);
    Join(owner.get());
    Join(stranger.get());
    SetXLabel(L"t");
    const boost::shared_ptr<TableDataSet> mine = GraphDataTable(owner->Guid(), { { 1, 1 } });
    m_engine->AddDataSet(mine);
    m_engine->AddDataSet(GraphDataTable(L"nobody", { { 2, 2 } }));
    m_graph->SendData(false);
    ASSERT_EQ(owner->m_received.size(), 1u);
    EXPECT_EQ(owner->m_received[0], mine);
    EXPECT_TRUE(mine->labelFor(IMathDataSet::X) == CAtlString(L"t"));
    EXPECT_TRUE(stranger->m_received.empty());

    // Rebuilding sends a sorted copy to the engine and leaves the data set.
    mine->mutator()->append({ 0, 9, 0, 4, true });
    // The source table now holds (1, 1) before (0, 9). The copy in the engine is sorted and has
    // its rows set to -1, while the source keeps its order.
    m_graph->SendData(true);
    const boost::shared_ptr<IMathDataSet> copy = Held(owner->Guid());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, mine);
    EXPECT_EQ(GraphDataPointsOf(copy), (GraphDataXY { { 0, 9 }, { 1, 1 } }));
    EXPECT_EQ(GraphDataRowsOf(copy), (std::vector<int> { -1, -1 }));
    EXPECT_EQ(GraphDataPointsOf(mine), (GraphDataXY { { 1, 1 }, { 0, 9 } }));
}

// Unlike a table, a curve is not replaced by a copy when rebuilding: the engine still holds the
// same pointer, and the equation receives one data set.
TEST_F(GraphDataExchangeTest, RebuildingACurveKeepsIt)
{
    auto equation = NewEndPoint(ANNOTATION_EQUATION);
    Join(equation.get());
    const boost::shared_ptr<IMathDataSet> curve = GraphDataCurve(equation->Guid());
    m_engine->AddDataSet(curve);
    m_graph->SendData(true);
    EXPECT_EQ(Held(equation->Guid()), curve);
    ASSERT_EQ(equation->m_received.size(), 1u);
}

// Uses MergeData as a function object over several data sets in turn. Points already in the target
// are skipped, including the repeated (2, 2) within one source. Merging the target into itself or
// passing a curve changes nothing.
TEST(GraphMergeDataTest, MergesTablesOnlyAndKeepsRaisedPrecisions)
{
    const boost::shared_ptr<TableDataSet> target = GraphDataTable(L" ", { { 1, 1 } });
    // Starts at zero so that the raise to 2 and 1 by the first table shows. The later merges leave
    // those values standing.
    target->setPrecision(0, 0);
    MergeData merge(target, 0, 0);
    const boost::shared_ptr<TableDataSet> first = GraphDataTable(L"a", { { 1, 1 }, { 2, 2 }, { 2, 2 } });
    first->setPrecision(2, 1);
    merge(first);
    const boost::shared_ptr<TableDataSet> second = GraphDataTable(L"b", { { 3, 3 } });
    merge(second);
    merge(target);
    merge(GraphDataCurve(L"c"));
    EXPECT_EQ(GraphDataPointsOf(target), (GraphDataXY { { 1, 1 }, { 2, 2 }, { 3, 3 } }));
    EXPECT_EQ(target->getPrecision(IMathDataSet::X), 2);
    EXPECT_EQ(target->getPrecision(IMathDataSet::Y), 1);
    EXPECT_EQ(merge.xPrecision(), 2);
}

} // namespace
