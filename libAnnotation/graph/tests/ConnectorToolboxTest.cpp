/*
 * Runs the toolbox's static calls against real connectors: which types may be joined, connecting
 * and disconnecting, passing data along, and moving connections to another object. The toolbox
 * gets its connectors from the annotation factory, so a ConnectorMaker has to be alive wherever
 * one is to be made. A fresh connector is disabled and doesn't count as a connection until
 * EnableConnection. Ends and connectors hold each other, so tests disconnect before they finish,
 * and disabled connectors have to be disconnected one by one.
 */
#include "AnnotationFactory.h"
#include "CAnnotationArray.h"
#include "CAnnotationManipulator.h"
#include "GraphAnnotations.h"
#include "GraphTestObjects.h"
#include "TableDataSet.h"

#include <gtest/gtest.h>

namespace {

typedef CAnnotationManipulator Toolbox;

// The factory makes real connectors for the scope.
struct ConnectorMaker {
    ConnectorMaker() { RegisterGraphAnnotations(); }
    ~ConnectorMaker() { RegisterAnnotationMaker(ANNOTATION_CONNECTION, nullptr); }
};

// Gives a borrowed pointer, or null for any other kind of object. The caller's own handle has to
// keep the connector alive.
CoAnnotationConnection* ConnectorOf(IAnnotation4Base* object)
{
    return dynamic_cast<CoAnnotationConnection*>(object);
}

// Each call builds a new set, so comparing the shared pointers later shows which end's data
// arrived, not merely equal contents.
boost::shared_ptr<IMathDataSet> Points(int count)
{
    return boost::shared_ptr<IMathDataSet>(
        new TableDataSet(TableDataSet::Points(size_t(count)), CAtlString(), CAtlString()));
}

} // namespace

TEST(ConnectorToolboxTest, CanConnectWithRealConnectors)
{
    ConnectorMaker maker;
    struct Case {
        ANNOTATION_TYPE first;
        ANNOTATION_TYPE second;
        bool allowed;
    };
    // Order matters: a graph table may feed a graph but not the other way round, while an equation
    // and a graph may be named in either order.
    const Case cases[] = {
        { ANNOTATION_GRAPHTABLE, ANNOTATION_2DGRAPH, true },
        { ANNOTATION_EQUATION, ANNOTATION_2DGRAPH, true },
        { ANNOTATION_2DGRAPH, ANNOTATION_EQUATION, true },
        { ANNOTATION_2DGRAPH, ANNOTATION_GRAPHTABLE, false },
        { ANNOTATION_2DGRAPH, ANNOTATION_2DGRAPH, false },
        { ANNOTATION_TABLE, ANNOTATION_2DGRAPH, false },
    };
    for (const Case& c : cases) {
        auto a = NewEndPoint(c.first);
        auto b = NewEndPoint(c.second);
        EXPECT_EQ(c.allowed, Toolbox::CanConnect(a, b)) << c.first << " -> " << c.second;
    }

    // Joined pairs and graphs with two partners refuse more.
    auto graph = NewEndPoint();
    auto t1 = NewEndPoint(ANNOTATION_GRAPHTABLE);
    auto t2 = NewEndPoint(ANNOTATION_GRAPHTABLE);
    auto t3 = NewEndPoint(ANNOTATION_GRAPHTABLE);
    CComPtr<IAnnotation4Base> l1 = Toolbox::Connect(t1, graph);
    CComPtr<IAnnotation4Base> l2 = Toolbox::Connect(t2, graph);
    ASSERT_TRUE(l1 && l2);
    // Disabled connectors do not count yet.
    EXPECT_TRUE(Toolbox::CanConnect(t1, graph));
    Toolbox::EnableConnection(l1);
    Toolbox::EnableConnection(l2);
    // Refused because this pair is already joined. The next check refuses t3, which has no
    // connection of its own, because the graph already has two partners.
    EXPECT_FALSE(Toolbox::CanConnect(t1, graph));
    EXPECT_FALSE(Toolbox::CanConnect(t3, graph));
    // DisconnectAll hands back the connectors it dropped. The tests that ignore them still need an
    // array to pass.
    CAnnotationArray scratch;
    Toolbox::DisconnectAll(graph, scratch);
}

TEST(ConnectorToolboxTest, BothConnectFormsAndTheirRefusals)
{
    auto equation = NewEndPoint(ANNOTATION_EQUATION);
    auto graph = NewEndPoint();
    auto plain = Owned<TestBox>(new TestBox);
    // Has to come before the maker below: with none registered the factory yields nothing, and
    // Connect returns null.
    EXPECT_EQ(nullptr, Toolbox::Connect(equation, graph).p);
    ConnectorMaker maker;

    CComPtr<IAnnotation4Base> made = Toolbox::Connect(equation, graph);
    ASSERT_NE(nullptr, made.p);
    EXPECT_EQ(ANNOTATION_CONNECTION, made->GetAnnotationType());
    EXPECT_FALSE(ConnectorOf(made)->IsEnabled());
    Toolbox::EnableConnection(made);
    EXPECT_TRUE(Toolbox::IsConnectedTo(equation, graph));
    EXPECT_TRUE(Toolbox::IsConnected(graph));
    CAtlString first, second;
    EXPECT_TRUE(Toolbox::GetConnectionGuids(made, first, second));
    EXPECT_EQ(equation->Guid(), first);
    EXPECT_EQ(graph->Guid(), second);
    // Returns the connector that joined the two, so the caller can keep it after the ends have let
    // go.
    EXPECT_EQ(made.p, Toolbox::Disconnect(equation, graph).p);
    EXPECT_FALSE(Toolbox::IsConnected(graph));
    // Both counts are unsigned, so a sum of zero means that each is zero.
    EXPECT_EQ(0u, equation->ListedConnections() + graph->ListedConnections());

    // A second that is no end point: the connector refuses, nothing is
    // made and the first is left alone.
    EXPECT_EQ(nullptr, Toolbox::Connect(equation, plain).p);
    EXPECT_EQ(0u, equation->ListedConnections());

    // This form takes a connector the caller already has and answers with a bool. The same
    // connector is refused once and then accepted, so a refusal must leave it usable.
    auto connector = NewConnector();
    EXPECT_FALSE(Toolbox::Connect(connector, equation, plain));
    EXPECT_TRUE(Toolbox::Connect(connector, equation, graph));
    connector->Enable();
    auto again = NewConnector();
    // The pair is named the other way round, and the enabled connector between them still blocks a
    // second one.
    EXPECT_FALSE(Toolbox::Connect(again, graph, equation));
    Toolbox::DisableConnection(connector, true);
    EXPECT_FALSE(connector->IsEnabled());
    EXPECT_FALSE(Toolbox::IsConnected(graph));
    // Disabling ends the connection as the toolbox sees it, but this last step is still needed to
    // make the ends and the connector let go of each other.
    connector->Disconnect();
}

TEST(ConnectorToolboxTest, DisconnectAllWithThreeConnectors)
{
    ConnectorMaker maker;
    auto graph = NewEndPoint();
    auto s1 = NewEndPoint(ANNOTATION_EQUATION);
    auto s2 = NewEndPoint(ANNOTATION_EQUATION);
    auto s3 = NewEndPoint(ANNOTATION_EQUATION);
    std::vector<CComPtr<IAnnotation4Base>> made;
    for (TestEndPoint* source : { s1.get(), s2.get(), s3.get() }) {
        made.push_back(Toolbox::Connect(source, graph));
        Toolbox::EnableConnection(made.back());
    }
    CAnnotationArray connectors;
    Toolbox::DisconnectAll(graph, connectors);
    ASSERT_EQ(3u, connectors.GetCount());
    // The connectors come back in the order in which they were joined to the graph. Removing
    // entries while walking the graph's list must not skip one, which three connectors would
    // reveal.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(made[i].p, connectors[i].p);
    EXPECT_FALSE(Toolbox::IsConnected(graph));
    EXPECT_EQ(0u,
        graph->ListedConnections() + s1->ListedConnections() + s2->ListedConnections()
            + s3->ListedConnections());
    CAnnotationArray ends;
    Toolbox::GetEndPoints(made[0], ends, true);
    EXPECT_EQ(0u, ends.GetCount());
}

TEST(ConnectorToolboxTest, DataIsPulledAndSentAlongEnabledConnectors)
{
    ConnectorMaker maker;
    auto graph = NewEndPoint();
    auto first = NewEndPoint(ANNOTATION_GRAPHTABLE);
    auto empty = NewEndPoint(ANNOTATION_GRAPHTABLE);
    auto last = NewEndPoint(ANNOTATION_GRAPHTABLE);
    auto off = NewEndPoint(ANNOTATION_GRAPHTABLE);
    first->m_data = Points(1);
    last->m_data = Points(3);
    off->m_data = Points(9);
    std::vector<CComPtr<IAnnotation4Base>> made;
    for (TestEndPoint* source : { first.get(), empty.get(), last.get(), off.get() })
        made.push_back(Toolbox::Connect(source, graph));
    // Stops before the fourth, so the source named off stays joined but disabled.
    for (size_t i = 0; i < 3; ++i)
        Toolbox::EnableConnection(made[i]);

    Toolbox::GetDataFromConnections(graph);
    // The end without data is asked once like the others but delivers nothing, so three enabled
    // sources give two received sets.
    EXPECT_EQ(std::vector<IAnnotation4Base*> { graph.get() }, empty->m_askedBy);
    EXPECT_TRUE(off->m_askedBy.empty());
    ASSERT_EQ(2u, graph->m_received.size());
    // Sources are asked in the order they were joined, so the set with three points arrives after
    // the one with one point.
    EXPECT_EQ(last->m_data, graph->m_received.back());

    // Cleared so that the count below comes from sending alone and not from the pull above.
    graph->m_received.clear();
    Toolbox::DistributeDataToConnections(first, true);
    ASSERT_EQ(1u, graph->m_received.size());
    EXPECT_EQ(first->m_data, graph->m_received[0]);

    boost::shared_ptr<IMathDataSet> data;
    Toolbox::GetDataFromEndPoint(last, data);
    EXPECT_EQ(last->m_data, data);
    CAnnotationArray scratch;
    Toolbox::DisconnectAll(graph, scratch);
    // DisconnectAll passes over disabled connectors, so this one would otherwise stay listed at
    // the graph.
    ConnectorOf(made[3])->Disconnect();
    EXPECT_EQ(0u, graph->ListedConnections());
}

TEST(ConnectorToolboxTest, OneSidedConnectorsHaveNoOtherEnd)
{
    ConnectorMaker maker;
    auto equation = NewEndPoint(ANNOTATION_EQUATION);
    equation->m_data = Points(2);
    // A null second is accepted, unlike an object that can't be an end, so the result is a
    // connector with a source and no sink.
    CComPtr<IAnnotation4Base> made = Toolbox::Connect(equation, nullptr);
    ASSERT_NE(nullptr, made.p);
    Toolbox::EnableConnection(made);
    EXPECT_TRUE(Toolbox::IsConnected(equation));
    CAnnotationArray partners, ends;
    Toolbox::GetEndPoints(equation, partners, true);
    EXPECT_EQ(0u, partners.GetCount());
    Toolbox::GetEndPoints(made, ends, false);
    ASSERT_EQ(1u, ends.GetCount());
    // The cast gives both sides of the comparison the same base pointer type.
    EXPECT_EQ(static_cast<IAnnotation4Base*>(equation.get()), ends[0].p);
    CoAnnotationConnection* connector = ConnectorOf(made);
    // Asking for the end opposite the source gives null here, so callers have to check before they
    // use it.
    EXPECT_EQ(nullptr, connector->GetEndPoint(static_cast<IAnnotation4Base*>(equation)).p);
    EXPECT_FALSE(connector->GetData(equation, false));
    // Nothing to send to, nothing sent, nothing asked.
    equation->SendData(false);
    equation->DistributeData(equation->m_data, true);
    // One request is on record and its asker is null, so it did not come from a partner.
    EXPECT_EQ(std::vector<IAnnotation4Base*> { nullptr }, equation->m_askedBy);
    EXPECT_TRUE(equation->m_received.empty());
    CAtlString first, second;
    Toolbox::GetConnectionGuids(made, first, second);
    EXPECT_EQ(equation->Guid(), first);
    EXPECT_TRUE(second.IsEmpty());
    CAnnotationArray scratch;
    // The connector itself is passed here instead of an end, and its source must be released all
    // the same.
    Toolbox::DisconnectAll(made, scratch);
    EXPECT_EQ(0u, equation->ListedConnections());
}

TEST(ConnectorToolboxTest, PropagateConnectionsReusesAConnectorTheNewObjectHas)
{
    ConnectorMaker maker;
    auto oldGraph = NewEndPoint();
    auto newGraph = NewEndPoint();
    auto equation = NewEndPoint(ANNOTATION_EQUATION);
    CComPtr<IAnnotation4Base> oldLink = Toolbox::Connect(equation, oldGraph);
    Toolbox::EnableConnection(oldLink);
    // Disabled, but the new graph's already.
    CComPtr<IAnnotation4Base> kept = Toolbox::Connect(equation, newGraph);

    CAnnotationArray removed, added;
    Toolbox::PropagateConnections(oldGraph, newGraph, removed, added);
    ASSERT_EQ(1u, removed.GetCount());
    EXPECT_EQ(oldLink.p, removed[0].p);
    ASSERT_EQ(1u, added.GetCount());
    // The existing connector is reported as added although it was there before. The list still has
    // one entry, so no second connector was made for the same pair.
    EXPECT_EQ(kept.p, added[0].p);
    EXPECT_EQ(1u, newGraph->ListedConnections());
    // The equation learns that its partner's GUID changed from the old graph's to the new one's,
    // and data labelled with the old GUID can follow.
    ASSERT_EQ(1u, equation->m_guidChanges.size());
    EXPECT_EQ(std::wstring(oldGraph->Guid().GetString()), equation->m_guidChanges[0].first);
    EXPECT_EQ(std::wstring(newGraph->Guid().GetString()), equation->m_guidChanges[0].second);

    // Without one, a new connector joins them.
    auto third = NewEndPoint();
    CAnnotationArray removed2, added2;
    // Works from the old graph once more: the link reported as removed above is still in place
    // there, so it is found again. The caller has to disconnect it, as the loop below does.
    Toolbox::PropagateConnections(oldGraph, third, removed2, added2);
    ASSERT_EQ(1u, added2.GetCount());
    EXPECT_NE(kept.p, added2[0].p);
    EXPECT_EQ(1u, third->ListedConnections());

    // Disabled connectors are not among an end's: each goes by itself.
    for (IAnnotation4Base* link : { oldLink.p, kept.p, added2[0].p })
        ConnectorOf(link)->Disconnect();
    EXPECT_EQ(0u, oldGraph->ListedConnections() + newGraph->ListedConnections() + third->ListedConnections());
}

TEST(ConnectorToolboxTest, FixUpRelabelsTheDataOfRenamedEnds)
{
    ConnectorMaker maker;
    auto source = NewEndPoint(ANNOTATION_EQUATION);
    auto graph = NewEndPoint();
    auto connector = NewConnector();
    // The GUIDs saved with the connector name the ends as they were.
    EXPECT_EQ(S_OK, connector->Connect(source, CAtlString(L"old-source"), graph, CAtlString(L"old-graph")));
    ASSERT_EQ(1u, source->m_guidChanges.size());
    // Each end is told of the other's new name, not its own: the source hears that old-graph is
    // now the graph's current GUID, and the graph hears the same about old-source.
    EXPECT_EQ(L"old-graph", source->m_guidChanges[0].first);
    EXPECT_EQ(std::wstring(graph->Guid().GetString()), source->m_guidChanges[0].second);
    ASSERT_EQ(1u, graph->m_guidChanges.size());
    EXPECT_EQ(L"old-source", graph->m_guidChanges[0].first);
    EXPECT_EQ(std::wstring(source->Guid().GetString()), graph->m_guidChanges[0].second);
    connector->Disconnect();
}
