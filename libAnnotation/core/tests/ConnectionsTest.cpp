#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "IAnnotationConnection.h"
#include "IAnnotationMathController.h"
#include "IAnnotationMathControllerHost.h"
#include "ProbeBoxes.h"

#include <gtest/gtest.h>

namespace {

typedef CAnnotationManipulator M;

// Empty data set whose tag is its whole identity: the checks read it to tell which of several sets
// was passed on, for example 3 for the one from the last source.
class DataSet : public IMathDataSet {
public:
    explicit DataSet(int tag)
        : m_tag(tag)
    {
    }
    CAtlString labelFor(Axis) override { return CAtlString(); }
    void setLabel(Axis, const CAtlString&) override { }
    void rangeFor(Axis, Range&) override { }
    boost::shared_ptr<ISegmentIterator> segmentIterator() override { return {}; }
    boost::shared_ptr<IDataIterator> iterator() override { return {}; }
    boost::shared_ptr<IDataMutator> mutator() override { return {}; }
    Type getType() override { return TABLE; }
    void setPrecision(int, int) override { }
    int getPrecision(Axis) override { return -1; }
    int m_tag;
};

// Gives one fixed answer to AllowsConnection, so a test can set consent or refusal for each end
// separately.
class Controller : public IAnnotationMathController {
public:
    explicit Controller(bool allows)
        : m_allows(allows)
    {
    }
    void Reserved1() override { }
    void Reserved2() override { }
    void Reserved3() override { }
    bool AllowsConnection() override { return m_allows; }
    bool m_allows;
};

// An end point that keeps a list of partners; optionally a controller host.
class Node : public EndPointBox, public IAnnotationMathControllerHost {
public:
    explicit Node(ANNOTATION_TYPE type, bool host = false)
        : EndPointBox(type)
        , m_host(host)
    {
    }
    // Offers the host interface only when the node was built with host set. A node without it
    // still inherits the class, but looks like a non-host to callers that ask through
    // QueryInterface.
    HRESULT QueryInterface(const _GUID& iid, void** object) override
    {
        if (object && m_host && iid == UUID_IAnnotationMathControllerHost) {
            *object = static_cast<IAnnotationMathControllerHost*>(this);
            // The caller receives a counted reference and has to release it, as COM requires.
            AddRef();
            return S_OK;
        }
        return EndPointBox::QueryInterface(iid, object);
    }
    // Both base interfaces declare AddRef and Release; forwarding to EndPointBox makes them share
    // one count, whichever interface pointer is used.
    ULONG AddRef() override { return EndPointBox::AddRef(); }
    ULONG Release() override { return EndPointBox::Release(); }

    // Keeps a counted reference to the connector and does not look for duplicates, so connecting
    // the same one twice would list it twice.
    void Connect(IAnnotationConnection* c) override { m_connections.Add(CComPtr<IAnnotationConnection>(c)); }
    void Disconnect(IAnnotationConnection* c) override
    {
        // Runs from the end because RemoveAt shifts later entries down; with 3 entries it visits
        // 2, 1, 0 and skips none. The decrement sits in the condition, so the unsigned index never
        // has to drop below zero while the loop runs. Each match is removed, not just the first.
        for (size_t i = m_connections.GetCount(); i-- > 0;)
            if (m_connections[i].p == c)
                m_connections.RemoveAt(i);
    }
    bool IsConnected() override { return m_connections.GetCount() > 0; }
    void GetConnections(CAnnotationArray& out, bool) override;
    void GetEndPoints(CAnnotationArray& out, bool) override;
    // Asks the connectors for their far ends through GetEndPoints and compares raw interface
    // pointers, so the other object must be passed as the same IAnnotation4Base pointer it was
    // connected with.
    bool IsConnectedTo(IAnnotation4Base* other, bool) override
    {
        CAnnotationArray partners;
        GetEndPoints(partners, false);
        for (size_t i = 0; i < partners.GetCount(); ++i)
            if (partners[i].p == other)
                return true;
        return false;
    }
    CComPtr<IAnnotation4Base> GetConnection(IAnnotation4Base* other, bool) override;
    boost::shared_ptr<IMathDataSet> GetData(IAnnotation4Base* requester, bool) override
    {
        // Noted before answering, so a node with no data still shows that it was asked. The
        // pointers are not counted and serve for comparison only.
        m_askedBy.push_back(requester);
        return m_data;
    }
    using EndPointBox::GetData;
    void SetData(const boost::shared_ptr<IMathDataSet>& data, bool) override { m_received.push_back(data); }
    void SendData(bool flag) override { m_sent.push_back(flag); }

    void SetController(const boost::shared_ptr<IAnnotationMathController>& c) override { m_controller = c; }
    boost::shared_ptr<IAnnotationMathController> GetController() override { return m_controller; }

    bool m_host;
    CAtlArray<CComPtr<IAnnotationConnection>> m_connections;
    boost::shared_ptr<IMathDataSet> m_data;
    std::vector<IAnnotation4Base*> m_askedBy;
    std::vector<boost::shared_ptr<IMathDataSet>> m_received;
    std::vector<bool> m_sent;
    boost::shared_ptr<IAnnotationMathController> m_controller;
};

// A connector of type 35 between a source and a sink.
class Link : public TestBox, public IAnnotationConnection {
public:
    Link()
        : TestBox(ANNOTATION_CONNECTION)
    {
    }
    HRESULT QueryInterface(const _GUID& iid, void** object) override
    {
        if (object && iid == UUID_IAnnotationConnection) {
            *object = static_cast<IAnnotationConnection*>(this);
            AddRef();
            return S_OK;
        }
        return TestBox::QueryInterface(iid, object);
    }
    ULONG AddRef() override { return TestBox::AddRef(); }
    ULONG Release() override { return TestBox::Release(); }

    // Stores both ends first, then registers itself with each end that answers as a connection end
    // point. An end that does not is still kept as source or sink, it just holds no entry for this
    // link. From here on link and end point own each other until Disconnect.
    HRESULT Connect(IAnnotation4Base* source, IAnnotation4Base* sink) override
    {
        m_source = source;
        m_sink = sink;
        for (IAnnotation4Base* end : { source, sink }) {
            void* face = nullptr;
            if (end && SUCCEEDED(end->QueryInterface(UUID_IAnnotationConnectionEndPoint, &face))) {
                static_cast<IAnnotationConnectionEndPoint*>(face)->Connect(this);
                // Gives back the reference QueryInterface handed out; the lasting one is held by
                // m_source or m_sink.
                static_cast<IAnnotationConnectionEndPoint*>(face)->Release();
            }
        }
        return S_OK;
    }
    HRESULT Connect(
        IAnnotation4Base* source, const CAtlString&, IAnnotation4Base* sink, const CAtlString&) override
    {
        // The two strings are ignored; only the objects matter here.
        return Connect(source, sink);
    }
    void Enable() override { m_enabled = true; }
    bool IsEnabled() override { return m_enabled; }
    void Disable(bool) override { m_enabled = false; }
    void Disconnect() override
    {
        // Counted on each call, so a test can tell one disconnect from several.
        ++m_disconnects;
        // The ends drop their references to this link inside the loop, and one of those may be the
        // last. Without this extra reference the link could be destroyed while its own method is
        // still running.
        CComPtr<IAnnotationConnection> self(this);
        for (IAnnotation4Base* end : { m_source.p, m_sink.p }) {
            void* face = nullptr;
            if (end && SUCCEEDED(end->QueryInterface(UUID_IAnnotationConnectionEndPoint, &face))) {
                static_cast<IAnnotationConnectionEndPoint*>(face)->Disconnect(this);
                static_cast<IAnnotationConnectionEndPoint*>(face)->Release();
            }
        }
        // Released after the loop, since the loop works on uncounted copies of these pointers.
        // Both become null, so a second call finds no ends to visit and merely raises the counter.
        m_source.Release();
        m_sink.Release();
    }
    // Answers with the opposite end: given the source it returns the sink, given the sink the
    // source, and for a stranger an empty pointer. The match is by pointer identity.
    CComPtr<IAnnotation4Base> GetEndPoint(IAnnotation4Base* object) override
    {
        if (object == m_source.p)
            return m_sink;
        if (object == m_sink.p)
            return m_source;
        return {};
    }
    CComPtr<IAnnotation4Base> GetEndPoint(IAnnotationConnectionEndPoint*) override { return {}; }
    void GetEndPoints(CAnnotationArray& out, bool) override
    {
        if (m_source)
            out.Add(m_source);
        if (m_sink)
            out.Add(m_sink);
    }
    void GetGuids(CAtlString& a, CAtlString& b) override
    {
        a = L"source";
        b = L"sink";
    }
    CAtlString GetConnectionGuid() override { return CAtlString(); }
    void UpdatePosition(IAnnotationConnectionEndPoint*, const CFloatBox&) override { }
    boost::shared_ptr<IMathDataSet> GetData(IAnnotation4Base*, bool) override { return {}; }
    bool GetData(IAnnotation4Base*, const IMathDataSet::Range&, const IMathDataSet::Range&) override
    {
        return false;
    }
    void SetData(IAnnotationConnectionEndPoint*, const boost::shared_ptr<IMathDataSet>&) override { }

    CComPtr<IAnnotation4Base> m_source;
    CComPtr<IAnnotation4Base> m_sink;
    bool m_enabled = true;
    int m_disconnects = 0;
};

// The cast goes down to Link before going up to IAnnotation4Base, because the connection interface
// alone does not lead there. It is valid only while each connector in the list is a Link, and it
// needs the complete class, hence the definition after it.
void Node::GetConnections(CAnnotationArray& out, bool)
{
    for (size_t i = 0; i < m_connections.GetCount(); ++i)
        out.Add(CComPtr<IAnnotation4Base>(static_cast<Link*>(m_connections[i].p)));
}

// Returns the first connector whose far end is the wanted object. For an equation linked to a
// graph, the equation's link answers GetEndPoint(equation) with the graph, so asking for the graph
// yields that link.
CComPtr<IAnnotation4Base> Node::GetConnection(IAnnotation4Base* other, bool)
{
    for (size_t i = 0; i < m_connections.GetCount(); ++i)
        if (m_connections[i]->GetEndPoint(static_cast<IAnnotation4Base*>(this)).p == other)
            return CComPtr<IAnnotation4Base>(static_cast<Link*>(m_connections[i].p));
    return {};
}

void Node::GetEndPoints(CAnnotationArray& out, bool)
{
    for (size_t i = 0; i < m_connections.GetCount(); ++i) {
        CComPtr<IAnnotation4Base> other = m_connections[i]->GetEndPoint(static_cast<IAnnotation4Base*>(this));
        // A link without a far end contributes nothing, so the output holds no null entries from
        // here.
        if (other)
            out.Add(other);
    }
}

CComPtr<IAnnotation4Base> MakeLink(ITempFileManager*)
{
    CComPtr<IAnnotation4Base> link;
    // Attach takes the new object over without calling AddRef, so the returned pointer carries the
    // reference the object started with.
    link.Attach(new Link);
    return link;
}

// Registers the test connector for the code's maker while it lives.
struct LinkMaker {
    LinkMaker() { RegisterAnnotationMaker(ANNOTATION_CONNECTION, MakeLink); }
    ~LinkMaker() { RegisterAnnotationMaker(ANNOTATION_CONNECTION, nullptr); }
};

BoxPtr<Node> MakeNode(ANNOTATION_TYPE type, bool host = false)
{
    return BoxPtr<Node>(new Node(type, host));
}

} // namespace

// Runs the same calls on null, on a plain box and on a box that has the connector's type code but
// is not a Link. The last one shows that a type code alone does not make an object a connector.
TEST(ConnectionsTest, NullAndPlainObjectsAreLeftAlone)
{
    auto plain = MakeBox();
    auto connectorType = MakeBox(ANNOTATION_CONNECTION);
    for (IAnnotation4Base* object :
        { static_cast<IAnnotation4Base*>(nullptr), static_cast<IAnnotation4Base*>(plain.get()),
            static_cast<IAnnotation4Base*>(connectorType.get()) }) {
        EXPECT_FALSE(M::IsConnectionEndPoint(object));
        EXPECT_FALSE(M::IsConnected(object));
        EXPECT_FALSE(M::IsMathControllerHost(object));
        EXPECT_FALSE(M::GetMathController(object));
        M::SetMathController(object, boost::shared_ptr<IAnnotationMathController>(new Controller(true)));
        EXPECT_EQ(nullptr, M::Connect(object, plain.get()).p);
        EXPECT_FALSE(M::Connect(object, plain.get(), plain.get()));
        EXPECT_EQ(nullptr, M::Disconnect(object, plain.get()).p);
        EXPECT_FALSE(M::CanConnect(object, plain.get()));
        EXPECT_FALSE(M::IsConnectedTo(object, plain.get()));
        CAnnotationArray list;
        M::DisconnectAll(object, list);
        M::GetEndPoints(object, list, true);
        M::GetConnections(object, list);
        // The one list went through three calls, so a single entry added by any of them would show
        // here.
        EXPECT_EQ(0u, list.GetCount());
        M::EnableConnection(object);
        M::DisableConnection(object, true);
        M::DistributeDataToConnections(object, true);
        M::SetDataOnEndPoint(object, boost::shared_ptr<IMathDataSet>(new DataSet(1)), false);
        M::GetDataFromConnections(object);
        boost::shared_ptr<IMathDataSet> data(new DataSet(2));
        M::GetDataFromEndPoint(object, data);
        // The set goes in with tag 2 and must come out with tag 2: an object that is no end point
        // leaves the caller's pointer as it was.
        EXPECT_EQ(2, static_cast<DataSet&>(*data).m_tag);
        // A non-connector: false, and both strings untouched.
        CAtlString first(L"one"), second(L"two");
        EXPECT_FALSE(M::GetConnectionGuids(object, first, second));
        EXPECT_EQ(CAtlString(L"one"), first);
        EXPECT_EQ(CAtlString(L"two"), second);
    }
}

// The nodes are fresh, unconnected and no controller hosts, so the types alone decide. Order
// matters: a graph table may lead to a 2D graph but not the reverse, while an equation and a graph
// may be joined either way round.
TEST(ConnectionsTest, CanConnectFollowsTheTypeTable)
{
    struct Case {
        ANNOTATION_TYPE first;
        ANNOTATION_TYPE second;
        bool allowed;
    };
    const Case cases[] = {
        { ANNOTATION_GRAPHTABLE, ANNOTATION_2DGRAPH, true },
        { ANNOTATION_EQUATION, ANNOTATION_2DGRAPH, true },
        { ANNOTATION_2DGRAPH, ANNOTATION_EQUATION, true },
        { ANNOTATION_2DGRAPH, ANNOTATION_GRAPHTABLE, false },
        { ANNOTATION_2DGRAPH, ANNOTATION_2DGRAPH, false },
        { ANNOTATION_EQUATION, ANNOTATION_EQUATION, false },
        { ANNOTATION_TABLE, ANNOTATION_2DGRAPH, false },
    };
    for (const Case& c : cases) {
        auto a = MakeNode(c.first);
        auto b = MakeNode(c.second);
        EXPECT_EQ(c.allowed, M::CanConnect(a.get(), b.get())) << c.first << " -> " << c.second;
    }
}

TEST(ConnectionsTest, ConnectedPairsFullSinksAndControllersRefuse)
{
    LinkMaker maker;
    auto equation = MakeNode(ANNOTATION_EQUATION);
    auto graph = MakeNode(ANNOTATION_2DGRAPH);
    CComPtr<IAnnotation4Base> link = M::Connect(equation.get(), graph.get());
    ASSERT_NE(nullptr, link.p);
    EXPECT_TRUE(M::IsConnectedTo(equation.get(), graph.get()));
    // The type pair is allowed by the table, so this refusal comes from the existing connection.
    EXPECT_FALSE(M::CanConnect(equation.get(), graph.get()));

    // A graph with two partners takes no third.
    auto full = MakeNode(ANNOTATION_2DGRAPH);
    auto t1 = MakeNode(ANNOTATION_GRAPHTABLE);
    auto t2 = MakeNode(ANNOTATION_GRAPHTABLE);
    auto t3 = MakeNode(ANNOTATION_GRAPHTABLE);
    CComPtr<IAnnotation4Base> l1 = M::Connect(t1.get(), full.get());
    CComPtr<IAnnotation4Base> l2 = M::Connect(t2.get(), full.get());
    EXPECT_FALSE(M::CanConnect(t3.get(), full.get()));

    // A controller host without a controller refuses in either role.
    auto host = MakeNode(ANNOTATION_2DGRAPH, true);
    auto source = MakeNode(ANNOTATION_EQUATION, true);
    auto plainSource = MakeNode(ANNOTATION_EQUATION);
    EXPECT_FALSE(M::CanConnect(plainSource.get(), host.get()));
    // Graph to equation is a permitted order, and the equation is no host, so what refuses is the
    // graph's missing controller.
    EXPECT_FALSE(M::CanConnect(host.get(), plainSource.get()));
    M::SetMathController(host.get(), boost::shared_ptr<IAnnotationMathController>(new Controller(true)));
    EXPECT_TRUE(M::IsMathControllerHost(host.get()));
    EXPECT_TRUE(M::GetMathController(host.get()));
    EXPECT_TRUE(M::CanConnect(plainSource.get(), host.get()));
    M::SetMathController(source.get(), boost::shared_ptr<IAnnotationMathController>(new Controller(false)));
    // The graph's controller still agrees; one refusing side is enough.
    EXPECT_FALSE(M::CanConnect(source.get(), host.get()));

    CAnnotationArray scratch;
    // Passing the connector itself disconnects it, which breaks the mutual references between
    // links and nodes so that they can be freed.
    for (auto* l : { &link, &l1, &l2 })
        M::DisconnectAll(*l, scratch);
}

// Compares the form that makes a connector with the one that is given a connector. The first
// accepts a plain object as the second end, the other insists that both ends are end points.
TEST(ConnectionsTest, BothConnectForms)
{
    auto a = MakeNode(ANNOTATION_EQUATION);
    auto b = MakeNode(ANNOTATION_2DGRAPH);
    auto plain = MakeBox();
    {
        // Without a registered connector nothing is made.
        EXPECT_EQ(nullptr, M::Connect(a.get(), b.get()).p);
    }
    LinkMaker maker;
    // A second that is no end point is still connected from the first.
    CComPtr<IAnnotation4Base> toPlain = M::Connect(a.get(), plain.get());
    ASSERT_NE(nullptr, toPlain.p);
    EXPECT_EQ(plain.get(), static_cast<Link*>(toPlain.p)->m_sink.p);
    EXPECT_TRUE(M::IsConnected(a.get()));
    CAnnotationArray scratch;
    M::DisconnectAll(toPlain, scratch);
    EXPECT_FALSE(M::IsConnected(a.get()));

    BoxPtr<Link> link(new Link);
    auto notLink = MakeBox(ANNOTATION_RASTERIMAGE);
    EXPECT_FALSE(M::Connect(notLink.get(), a.get(), b.get()));
    // The same pair worked in the two-argument form above; here the plain sink makes the call
    // fail.
    EXPECT_FALSE(M::Connect(link.get(), a.get(), plain.get()));
    EXPECT_TRUE(M::Connect(link.get(), a.get(), b.get()));
    BoxPtr<Link> again(new Link);
    // Graph to equation is allowed by type, but the two are already joined by the first link, and
    // a connection counts in both directions.
    EXPECT_FALSE(M::Connect(again.get(), b.get(), a.get()));

    CAtlString first, second;
    EXPECT_TRUE(M::GetConnectionGuids(link.get(), first, second));
    EXPECT_EQ(CAtlString(L"source"), first);
    CComPtr<IAnnotation4Base> removed = M::Disconnect(a.get(), b.get());
    // Disconnect hands back the connector it took out; with none left, the second call below
    // returns null.
    EXPECT_EQ(static_cast<IAnnotation4Base*>(link.get()), removed.p);
    EXPECT_FALSE(M::IsConnectedTo(a.get(), b.get()));
    EXPECT_EQ(nullptr, M::Disconnect(a.get(), b.get()).p);
}

TEST(ConnectionsTest, DisconnectAllListsAndDisconnectsEveryConnector)
{
    LinkMaker maker;
    auto graph = MakeNode(ANNOTATION_2DGRAPH);
    std::vector<BoxPtr<Node>> sources;
    // These references keep the links alive after they are disconnected, so their counters can
    // still be read.
    std::vector<CComPtr<IAnnotation4Base>> links;
    for (int i = 0; i < 3; ++i) {
        sources.push_back(MakeNode(ANNOTATION_EQUATION));
        links.push_back(M::Connect(sources.back().get(), graph.get()));
    }
    CAnnotationArray connectors;
    M::DisconnectAll(graph.get(), connectors);
    // Each disconnect removes an entry from the graph's own list, yet all three links must be
    // reported, in the order they were connected, and each disconnected exactly once.
    ASSERT_EQ(3u, connectors.GetCount());
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(links[i].p, connectors[i].p);
        EXPECT_EQ(1, static_cast<Link*>(links[i].p)->m_disconnects);
    }
    EXPECT_FALSE(M::IsConnected(graph.get()));

    CAnnotationArray untouched;
    auto plain = MakeBox();
    M::DisconnectAll(plain.get(), untouched);
    EXPECT_EQ(0u, untouched.GetCount());
}

// Follows data from three graph tables into one graph. The sources hold tag 1, nothing and tag 3,
// so the graph receives two sets and ends with 3.
TEST(ConnectionsTest, DataIsPulledSentAndKeptFromEquations)
{
    LinkMaker maker;
    auto graph = MakeNode(ANNOTATION_2DGRAPH);
    auto first = MakeNode(ANNOTATION_GRAPHTABLE);
    auto empty = MakeNode(ANNOTATION_GRAPHTABLE);
    auto last = MakeNode(ANNOTATION_GRAPHTABLE);
    first->m_data.reset(new DataSet(1));
    last->m_data.reset(new DataSet(3));
    std::vector<CComPtr<IAnnotation4Base>> links;
    for (Node* source : { first.get(), empty.get(), last.get() })
        links.push_back(M::Connect(source, graph.get()));

    M::GetDataFromConnections(graph.get());
    // Every partner was asked for the graph's data; the empty answer was
    // not passed on, the last one wins.
    EXPECT_EQ(std::vector<IAnnotation4Base*>(1, graph.get()), empty->m_askedBy);
    ASSERT_EQ(2u, graph->m_received.size());
    EXPECT_EQ(3, static_cast<DataSet&>(*graph->m_received.back()).m_tag);

    M::DistributeDataToConnections(first.get(), true);
    EXPECT_EQ(std::vector<bool>(1, true), first->m_sent);

    boost::shared_ptr<IMathDataSet> data;
    M::GetDataFromEndPoint(last.get(), data);
    ASSERT_TRUE(data);
    EXPECT_EQ(3, static_cast<DataSet&>(*data).m_tag);
    // Asking an end point directly passes no requester, unlike the pull through connections, which
    // names the graph.
    EXPECT_EQ(nullptr, last->m_askedBy.back());

    auto equation = MakeNode(ANNOTATION_EQUATION);
    equation->m_data.reset(new DataSet(9));
    M::GetDataFromEndPoint(equation.get(), data);
    // The equation does hold data, tag 9, but it is not handed over, and the set fetched before
    // stays in place.
    EXPECT_EQ(3, static_cast<DataSet&>(*data).m_tag);

    CAnnotationArray scratch;
    for (auto& l : links)
        M::DisconnectAll(l, scratch);
}
