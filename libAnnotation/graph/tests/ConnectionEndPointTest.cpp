/*
 * Checks how connection end points and connectors work together: listing, enabling, routing of
 * data and ranges, and disconnecting in the middle of a notification. Most tests join test end
 * points with a connector, enable it, send something, and then read what the end points recorded.
 * Connecting and enabling are separate steps, and a connector carries data only after both.
 * Connectors are disconnected again at the end of these tests.
 */
#include "CAnnotationArray.h"
#include "GraphTestObjects.h"
#include "TableDataSet.h"

#include <gtest/gtest.h>

namespace {

// The table has no points because the routing tests look only at the GUID and at which object
// arrives.
boost::shared_ptr<IMathDataSet> DataWithGuid(const CAtlString& guid)
{
    boost::shared_ptr<IMathDataSet> data(new TableDataSet({}, CAtlString(), CAtlString()));
    data->setConnectionGuid(guid);
    return data;
}

// Raw pointers let a test compare identity, order and repeats in one vector. They are borrowed
// from the array.
std::vector<IAnnotation4Base*> Listed(const CAnnotationArray& array)
{
    std::vector<IAnnotation4Base*> objects;
    for (size_t i = 0; i < array.GetCount(); ++i)
        objects.push_back(array[i].p);
    return objects;
}

// An end point whose connector disconnects itself when told of a move.
class SelfDisconnecting : public CoAnnotationConnection {
public:
    SelfDisconnecting()
        : CoAnnotationConnection(nullptr)
    {
    }
    void UpdatePosition(IAnnotationConnectionEndPoint* endPoint, const CFloatBox& box) override
    {
        // Calls are counted on both paths, armed or not.
        ++m_updates;
        // This runs while the end point is still going through its connectors, so the list changes
        // under that walk.
        if (m_armed)
            Disconnect();
        else
            CoAnnotationConnection::UpdatePosition(endPoint, box);
    }
    bool m_armed = false;
    int m_updates = 0;
};

} // namespace

TEST(ConnectionEndPointTest, StaticsFindTheFace)
{
    auto end = NewEndPoint();
    // Held by a raw pointer, so the test itself must release it at the end.
    TestBox* plain = new TestBox;
    EXPECT_EQ(static_cast<IAnnotationConnectionEndPoint*>(end.get()),
        CAnnotationConnectionEndPoint::MakeConnectionEndPoint(end));
    EXPECT_TRUE(CAnnotationConnectionEndPoint::IsConnectionEndPoint(end));
    EXPECT_EQ(nullptr, CAnnotationConnectionEndPoint::MakeConnectionEndPoint(plain));
    EXPECT_FALSE(CAnnotationConnectionEndPoint::IsConnectionEndPoint(plain));
    EXPECT_EQ(nullptr, CAnnotationConnectionEndPoint::MakeConnectionEndPoint(nullptr));
    EXPECT_FALSE(CAnnotationConnectionEndPoint::IsConnectionEndPoint(nullptr));
    // Borrowed: no reference is left behind.
    EXPECT_EQ(2u, plain->AddRef());
    // AddRef returns the new count, so 2 means that only the owner's reference existed before the
    // call.
    EXPECT_EQ(2u, end->AddRef());
    end->Release();
    // One release undoes the AddRef above, and the other gives up the reference from new.
    plain->Release();
    plain->Release();
}

TEST(ConnectionEndPointTest, DisabledConnectionsCountOnlyWhenAskedFor)
{
    auto a = NewEndPoint();
    auto b = NewEndPoint();
    auto c = NewConnector();
    ASSERT_EQ(S_OK, c->Connect(a, b));
    // Connect alone leaves the connector disabled. It is listed at both ends, but found only where
    // the flag asks for disabled ones too.
    EXPECT_FALSE(a->IsConnected());
    EXPECT_TRUE(a->IsConnectedTo(b, true));
    EXPECT_FALSE(a->IsConnectedTo(b, false));
    EXPECT_EQ(nullptr, a->GetConnection(b, false).p);
    EXPECT_EQ(static_cast<IAnnotation4Base*>(c.get()), a->GetConnection(b, true).p);
    CAnnotationArray ends, connections;
    a->GetEndPoints(ends, false);
    a->GetConnections(connections, false);
    // The sum is zero only if both arrays are empty.
    EXPECT_EQ(0u, ends.GetCount() + connections.GetCount());

    c->Enable();
    EXPECT_TRUE(a->IsConnected());
    EXPECT_TRUE(b->IsConnectedTo(a, false));
    // Being an end of the connector does not make an object its own partner.
    EXPECT_FALSE(a->IsConnectedTo(a, true));
    EXPECT_FALSE(a->IsConnectedTo(nullptr, true));
    a->GetConnections(connections, false);
    EXPECT_EQ(std::vector<IAnnotation4Base*> { c.get() }, Listed(connections));
    c->Disconnect();
}

TEST(ConnectionEndPointTest, TheSameObjectTwiceIsListedTwice)
{
    auto graph = NewEndPoint();
    auto table = NewEndPoint(ANNOTATION_GRAPHTABLE);
    auto first = NewConnector();
    auto second = NewConnector();
    first->Connect(table, graph);
    second->Connect(table, graph);
    first->Enable();
    second->Enable();
    CAnnotationArray ends;
    graph->GetEndPoints(ends, false);
    EXPECT_EQ((std::vector<IAnnotation4Base*> { table.get(), table.get() }), Listed(ends));
    // With two connectors between the same pair, the one connected first is returned.
    EXPECT_EQ(static_cast<IAnnotation4Base*>(first.get()), graph->GetConnection(table, false).p);

    // One connector listed twice goes wholly with one Disconnect.
    graph->Connect(first.get());
    // First is now listed twice and second once. Disconnecting first removes both of its entries,
    // which leaves 1.
    EXPECT_EQ(3u, graph->ListedConnections());
    graph->Disconnect(first.get());
    EXPECT_EQ(1u, graph->ListedConnections());
    // A repeated Disconnect finds nothing to remove and leaves the other connector alone.
    graph->Disconnect(first.get());
    EXPECT_EQ(1u, graph->ListedConnections());
    // The graph has already dropped this connector, but the table still lists it until the
    // connector itself disconnects.
    first->Disconnect();
    second->Disconnect();
    EXPECT_EQ(0u, table->ListedConnections());
}

TEST(ConnectionEndPointTest, DistributeDataFollowsTheGuidUnlessToAll)
{
    auto source = NewEndPoint(ANNOTATION_EQUATION);
    auto graph = NewEndPoint();
    auto other = NewEndPoint();
    auto toGraph = NewConnector();
    auto toOther = NewConnector();
    toGraph->Connect(source, graph);
    toOther->Connect(source, other);
    toGraph->Enable();
    toOther->Enable();

    struct Case {
        CAtlString guid;
        bool toAll;
        size_t graphGets;
        size_t otherGets;
    };
    // A GUID picks the connectors that have it at either end, so the graph's reaches only the
    // graph. With toAll set the GUID plays no part, and even an empty one reaches both.
    const Case cases[] = {
        { CAtlString(), false, 0, 0 },
        { CAtlString(L"nobody"), false, 0, 0 },
        // The sender's own GUID is on every connector it has.
        { source->Guid(), false, 1, 1 },
        { graph->Guid(), false, 1, 0 },
        { CAtlString(), true, 1, 1 },
    };
    for (const Case& c : cases) {
        // The end points keep adding to these lists, so each case has to start with empty ones.
        graph->m_received.clear();
        other->m_received.clear();
        const boost::shared_ptr<IMathDataSet> data = DataWithGuid(c.guid);
        source->DistributeData(data, c.toAll);
        EXPECT_EQ(c.graphGets, graph->m_received.size());
        EXPECT_EQ(c.otherGets, other->m_received.size());
        if (!graph->m_received.empty()) {
            // Comparing shared pointers checks that the same object arrives, not a copy with equal
            // content.
            EXPECT_EQ(data, graph->m_received[0]);
            EXPECT_FALSE(graph->m_receivedFlags[0]);
        }
    }
    // An empty data set and a disabled connector send nothing.
    source->DistributeData(boost::shared_ptr<IMathDataSet>(), true);
    // Only this connector is switched off; it stays connected, so the missing delivery is due to
    // its state.
    toOther->Disable(false);
    other->m_received.clear();
    source->DistributeData(DataWithGuid(CAtlString()), true);
    EXPECT_EQ(0u, other->m_received.size());
    toGraph->Disconnect();
    toOther->Disconnect();
}

TEST(ConnectionEndPointTest, SendDataAsksForEachPartnerAndSkipsEmptyAnswers)
{
    auto source = NewEndPoint(ANNOTATION_GRAPHTABLE);
    auto graph = NewEndPoint();
    auto c = NewConnector();
    c->Connect(source, graph);
    c->Enable();
    // The source has no data yet. It is still asked on behalf of the graph, but the empty answer
    // is not passed on.
    source->SendData(true);
    EXPECT_EQ(std::vector<IAnnotation4Base*> { graph.get() }, source->m_askedBy);
    EXPECT_TRUE(graph->m_received.empty());

    source->m_data = DataWithGuid(CAtlString());
    source->SendData(false);
    ASSERT_EQ(1u, graph->m_received.size());
    EXPECT_EQ(source->m_data, graph->m_received[0]);
    // And back from the sink to the source.
    graph->m_data = DataWithGuid(CAtlString());
    // Data flows against the direction of Connect as well, so the order of its arguments does not
    // limit who may send.
    graph->SendData(false);
    ASSERT_EQ(1u, source->m_received.size());
    EXPECT_EQ(graph->m_data, source->m_received[0]);
    c->Disconnect();
}

TEST(ConnectionEndPointTest, UpdateMyDataAsksEnabledPartnersForRanges)
{
    auto graph = NewEndPoint();
    auto first = NewEndPoint(ANNOTATION_EQUATION);
    auto second = NewEndPoint(ANNOTATION_EQUATION);
    auto c1 = NewConnector();
    auto c2 = NewConnector();
    c1->Connect(first, graph);
    c2->Connect(second, graph);
    c1->Enable();
    // The second equation would answer true, but its connector is still disabled. The false result
    // below shows that it was not asked.
    second->m_rangeAnswer = true;
    const IMathDataSet::Range range;
    EXPECT_FALSE(graph->UpdateMyData(graph, range, range));
    EXPECT_EQ(std::vector<IAnnotation4Base*> { graph.get() }, first->m_rangesAskedBy);
    EXPECT_TRUE(second->m_rangesAskedBy.empty());
    c2->Enable();
    // The first partner still answers false, so one true answer is enough for the whole call.
    EXPECT_TRUE(graph->UpdateMyData(graph, range, range));
    c1->Disconnect();
    c2->Disconnect();
}

TEST(ConnectionEndPointTest, AConnectorDisconnectingItselfDoesNotStopTheWalk)
{
    auto end = NewEndPoint();
    auto a = NewEndPoint();
    auto b = NewEndPoint();
    Owned<SelfDisconnecting> quitter(new SelfDisconnecting);
    auto stayer = NewConnector();
    // Connected before the other, so the connector that leaves comes ahead of the one that must
    // still be told.
    quitter->Connect(end, a);
    stayer->Connect(end, b);
    quitter->Enable();
    stayer->Enable();
    // Armed only after the setup, so that position updates during connecting and enabling take the
    // normal path.
    quitter->m_armed = true;
    // Only the page's reference is left besides the ends'.
    end->SetBox(500, 0, 10, 10, true);
    // The connector has let go of its ends, and the moved end point has dropped it from its list.
    EXPECT_EQ(nullptr, quitter->GetEndPoint(static_cast<IAnnotation4Base*>(a)).p);
    EXPECT_EQ(1u, end->ListedConnections());
    // The new X shows that the second connector was still told of the move after the first had
    // left the list.
    EXPECT_FLOAT_EQ(500, stayer->GetLineStart().X);
    stayer->Disconnect();
}

TEST(ConnectionEndPointTest, ForeignObjectsGetNothing)
{
    auto source = NewEndPoint(ANNOTATION_EQUATION);
    auto graph = NewEndPoint();
    // This end point is never connected, so the connector must treat it as unknown.
    auto stranger = NewEndPoint();
    auto c = NewConnector();
    c->Connect(source, graph);
    c->Enable();
    source->m_data = DataWithGuid(CAtlString());
    // Unknown and null requesters get an empty answer in both forms of GetData. The source's empty
    // record below shows that it was not even asked on their behalf.
    EXPECT_FALSE(c->GetData(stranger, false));
    EXPECT_FALSE(c->GetData(nullptr, false));
    EXPECT_FALSE(c->GetData(stranger, IMathDataSet::Range(), IMathDataSet::Range()));
    EXPECT_TRUE(source->m_askedBy.empty());
    // Data from a sender that is not an end is dropped, and neither end receives it.
    c->SetData(stranger.get(), source->m_data);
    c->SetData(nullptr, source->m_data);
    EXPECT_TRUE(graph->m_received.empty());
    EXPECT_TRUE(source->m_received.empty());
    // The ends themselves are routed.
    EXPECT_EQ(source->m_data, c->GetData(graph, true));
    // Both forms of the other end: by object and by end-point face.
    typedef IAnnotationConnectionEndPoint Face;
    // GetEndPoint is overloaded, and the casts choose the form under test. Given one end, it
    // returns the other.
    EXPECT_EQ(
        static_cast<IAnnotation4Base*>(source.get()), c->GetEndPoint(static_cast<Face*>(graph.get())).p);
    EXPECT_EQ(
        static_cast<IAnnotation4Base*>(graph.get()), c->GetEndPoint(static_cast<Face*>(source.get())).p);
    EXPECT_EQ(nullptr, c->GetEndPoint(static_cast<Face*>(stranger.get())).p);
    // The null needs a type, because a bare nullptr would fit both pointer overloads.
    EXPECT_EQ(nullptr, c->GetEndPoint(static_cast<Face*>(nullptr)).p);
    EXPECT_EQ(nullptr, c->GetEndPoint(static_cast<IAnnotation4Base*>(stranger)).p);
    c->Disconnect();
}
