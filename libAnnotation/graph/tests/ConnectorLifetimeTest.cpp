/*
 * Counts destructor calls to check that connectors and their ends are freed when, and not before,
 * their last reference goes. Connected ends and connector hold each other, so Disconnect is what
 * breaks the circle, and it must also work when those are the last references to the connector.
 * The counters keep running across tests, so each check compares with a value taken at its start.
 * The last test checks that a refused Connect changes neither the connector nor the valid end.
 */
#include "AnnotationFactory.h"
#include "CAnnotationArray.h"
#include "CAnnotationManipulator.h"
#include "GraphTestObjects.h"

#include <gtest/gtest.h>

namespace {

int g_connectorsDestroyed = 0;

class CountedConnector : public CoAnnotationConnection {
public:
    CountedConnector()
        : CoAnnotationConnection(nullptr)
    {
    }
    ~CountedConnector() override { ++g_connectorsDestroyed; }
};

CComPtr<IAnnotation4Base> MakeCountedConnector(ITempFileManager*)
{
    CComPtr<IAnnotation4Base> made;
    // Attach takes over the reference the new object is born with. Assigning the pointer would add
    // a second one, and the connector would never reach zero.
    made.Attach(static_cast<IAnnotation4Base*>(new CountedConnector));
    return made;
}

} // namespace

TEST(ConnectorLifetimeTest, DisconnectAndTheLastReleasesFreeEverything)
{
    const int boxesBefore = TestBox::Destroyed();
    const int connectorsBefore = g_connectorsDestroyed;
    {
        auto source = NewEndPoint(ANNOTATION_EQUATION);
        auto sink = NewEndPoint();
        Owned<CountedConnector> connector(new CountedConnector);
        connector->Connect(source, sink);
        connector->Enable();
        connector->Disconnect();
        // AddRef returns the raised count, so one less is the count before the call: the local
        // handle alone. The Release below gives the probe's reference back.
        EXPECT_EQ(1u, connector->AddRef() - 1);
        connector->Release();
    }
    EXPECT_EQ(boxesBefore + 2, TestBox::Destroyed());
    EXPECT_EQ(connectorsBefore + 1, g_connectorsDestroyed);
}

TEST(ConnectorLifetimeTest, AConnectorHeldOnlyByItsEndsSurvivesItsOwnDisconnect)
{
    const int boxesBefore = TestBox::Destroyed();
    const int connectorsBefore = g_connectorsDestroyed;
    // Makes the toolbox build counted connectors, so that their destruction can be seen from here.
    RegisterAnnotationMaker(ANNOTATION_CONNECTION, &MakeCountedConnector);
    {
        auto source = NewEndPoint(ANNOTATION_EQUATION);
        auto sink = NewEndPoint();
        // Holds no reference, since one would keep the connector alive and defeat the test. It
        // dangles once Disconnect returns.
        IAnnotationConnection* borrowed = nullptr;
        {
            CComPtr<IAnnotation4Base> made = CAnnotationManipulator::Connect(source, sink);
            ASSERT_NE(nullptr, made.p);
            CAnnotationManipulator::EnableConnection(made);
            borrowed = CoAnnotationConnection::MakeConnection(made);
        }
        // Only the two ends hold it now; the second release inside
        // Disconnect is its last.
        EXPECT_EQ(connectorsBefore, g_connectorsDestroyed);
        borrowed->Disconnect();
        EXPECT_EQ(connectorsBefore + 1, g_connectorsDestroyed);
        EXPECT_FALSE(CAnnotationManipulator::IsConnected(source));
    }
    EXPECT_EQ(boxesBefore + 2, TestBox::Destroyed());

    // The same through the toolbox, which lists the connectors it drops.
    {
        auto graph = NewEndPoint();
        auto e1 = NewEndPoint(ANNOTATION_EQUATION);
        auto e2 = NewEndPoint(ANNOTATION_EQUATION);
        // The pointer returned by Connect is a temporary that dies with the statement, leaving the
        // connectors to their ends.
        for (TestEndPoint* e : { e1.get(), e2.get() })
            CAnnotationManipulator::EnableConnection(CAnnotationManipulator::Connect(e, graph));
        CAnnotationArray dropped;
        CAnnotationManipulator::DisconnectAll(graph, dropped);
        EXPECT_EQ(2u, dropped.GetCount());
        // Still the one from the block above: the array holds a reference to each dropped
        // connector until RemoveAll, which brings the total to 1 + 2 = 3.
        EXPECT_EQ(connectorsBefore + 1, g_connectorsDestroyed);
        dropped.RemoveAll();
        EXPECT_EQ(connectorsBefore + 3, g_connectorsDestroyed);
    }
    EXPECT_EQ(boxesBefore + 5, TestBox::Destroyed());
    // The maker is global, so it is taken out again or later tests would get counted connectors.
    RegisterAnnotationMaker(ANNOTATION_CONNECTION, nullptr);
}

TEST(ConnectorLifetimeTest, RefusedEndsAreLeftUntouched)
{
    auto end = NewEndPoint(ANNOTATION_EQUATION);
    Owned<TestBox> plain(new TestBox);
    auto connector = NewConnector();
    struct Case {
        const char* name;
        IAnnotation4Base* source;
        IAnnotation4Base* sink;
    };
    const Case cases[] = {
        { "no source", nullptr, end },
        { "source without the face", plain, end },
        { "sink without the face", end, plain },
        { "neither", plain, plain },
    };
    // One connector serves every row, so anything left behind by a refusal would show up in the
    // next.
    for (const Case& c : cases) {
        EXPECT_EQ(E_INVALIDARG, connector->Connect(c.source, c.sink)) << c.name;
        EXPECT_EQ(E_INVALIDARG, connector->Connect(c.source, CAtlString(L"a"), c.sink, CAtlString(L"b")))
            << c.name;
        CAnnotationArray ends;
        connector->GetEndPoints(ends, true);
        EXPECT_EQ(0u, ends.GetCount()) << c.name;
        // The valid end must not be listed or told of a GUID when its partner is refused, so both
        // ends are checked before either is changed.
        EXPECT_EQ(0u, end->ListedConnections()) << c.name;
        EXPECT_TRUE(end->m_guidChanges.empty()) << c.name;
    }
    // Still usable afterwards.
    EXPECT_EQ(S_OK, connector->Connect(end, nullptr));
    EXPECT_EQ(1u, end->ListedConnections());
    connector->Disconnect();
}
