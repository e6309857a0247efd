// Event objects through the hub, on the family of the tests: which commands
// they take, how they answer, and that none of their listeners outlives them.

#include "CaseName.h"
#include "CommaGlobalLocale.h"
#include "PathNameFunctions.h"
#include "ProbeEventManager.h"
#include "ProbeHub.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

std::string narrow(const CAtlString& text)
{
    return CAtlStringA(MakeUTF8StringFromUnicodeString(text)).GetString();
}

// What the host hears: Ping requests and the variables set on the content.
class Host {
public:
    // Both listeners keep a pointer to this Host, so it must neither be moved nor destroyed while
    // the hub or the manager can still fire. Pings are noted as "1:a", answers as "4 probe:out"
    // followed by the XML.
    void listenTo(CProbeHub& hub, CProbeEventManager& manager)
    {
        manager.getComponent()->addOnPingListener([this](int flashId, CAtlString text) {
            pings.push_back(std::to_string(flashId) + ":" + narrow(text));
        });
        hub->addSetVariableListener([this](int flashId, CAtlString variable, CAtlString value) {
            answers.push_back(std::to_string(flashId) + " " + narrow(variable) + " " + narrow(value));
        });
    }
    std::vector<std::string> pings;
    std::vector<std::string> answers;
};

class FlashEventObject : public ::testing::Test {
protected:
    void SetUp() override { host.listenTo(hub, manager); }
    CProbeComponent& family() { return *manager.getComponent(); }

    // The order of the members matters. The hub is built first, because an event object looks for
    // it when it is registered, and it is destroyed after the manager, so the event objects can
    // still take their listeners off it.
    CProbeHub hub;
    CProbeEventManager manager;
    Host host;
};

struct GateCase {
    const char* what;
    int flashId;
    const wchar_t* command;
    const wchar_t* text;
    const char* ping; // "" for none
};

void PrintTo(const GateCase& c, std::ostream* out)
{
    *out << c.what;
}

// The fixture already derives from the gtest Test class, so only the parameter interface is added
// here.
class FlashEventGate : public FlashEventObject, public ::testing::WithParamInterface<GateCase> { };

// One event object is registered for flash id 1 and the name "probe", and each case sends it a
// single command. A case with an empty ping expects silence.
TEST_P(FlashEventGate, TakesOnlyItsOwnCommands)
{
    manager.registerEvent(1, L"probe", L"out", L"1.0");
    const GateCase& c = GetParam();
    hub->FSCommand(c.flashId, c.command, c.text);
    const std::vector<std::string> expected
        = *c.ping ? std::vector<std::string> { c.ping } : std::vector<std::string> {};
    EXPECT_EQ(expected, host.pings) << c.what;
    // A request is only handed on to the host; it must not set a variable on the content by
    // itself.
    EXPECT_TRUE(host.answers.empty()) << c.what;
}

// The name is compared as a whole but in any letter case, so "PRObe" matches while "prob" and
// "probe2" do not. Only the first element at the top level is looked at: two Ping elements give
// one ping, and one nested in Other gives none. Text that does not parse, such as an unterminated
// element, is ignored without an answer.
INSTANTIATE_TEST_SUITE_P(Commands, FlashEventGate,
    ::testing::Values(GateCase { "its own", 1, L"probe", L"<Ping>a</Ping>", "1:a" },
        GateCase { "object name and request word in any case", 1, L"PRObe", L"<ping>a</ping>", "1:a" },
        GateCase { "another flash id", 2, L"probe", L"<Ping>a</Ping>", "" },
        GateCase { "a longer name", 1, L"probe2", L"<Ping>a</Ping>", "" },
        GateCase { "a shorter name", 1, L"prob", L"<Ping>a</Ping>", "" },
        GateCase { "the registration word", 1, L"register", L"<Ping>a</Ping>", "" },
        GateCase { "a word the family lacks", 1, L"probe", L"<Pong>a</Pong>", "" },
        GateCase { "first element only, at the top", 1, L"probe", L"<Ping>a</Ping><Ping>b</Ping>", "1:a" },
        GateCase { "first element only, nested", 1, L"probe", L"<Other><Ping>b</Ping></Other>", "" },
        GateCase { "declaration and comment before it", 1, L"probe",
            L"<?xml version=\"1.0\"?><!-- c --><Ping>a</Ping>", "1:a" },
        GateCase { "white space kept", 1, L"probe", L"<Ping> a b </Ping>", "1: a b " },
        GateCase { "not XML", 1, L"probe", L"Ping", "" }, GateCase { "empty", 1, L"probe", L"", "" },
        GateCase { "unterminated", 1, L"probe", L"<Ping>a", "" }),
    caseName<GateCase>);

// The tick before the subscription goes unanswered. Afterwards only flash id 4 is answered, not 5,
// although the event was named in another letter case, and 0.5 is written with five decimals.
TEST_F(FlashEventObject, SubscribedEventAnswersThroughTheHub)
{
    manager.registerEvent(4, L"probe", L"out", L"");
    family().OnTick(4, 1.0f);
    EXPECT_TRUE(host.answers.empty());
    hub->FSCommand(4, L"probe", L"<OnSubscribe>TICK</OnSubscribe>");
    family().OnTick(4, 0.5f);
    family().OnTick(5, 0.5f);
    EXPECT_EQ(std::vector<std::string> { "4 probe:out <tick><value>0.50000</value></tick>" }, host.answers);
}

TEST_F(FlashEventObject, NumbersInAnswersIgnoreTheLocale)
{
    // Has to stay alive until the tick below is written, since it is the global locale that could
    // turn the point into a comma.
    CommaGlobalLocale comma;
    if (!comma.available())
        GTEST_SKIP() << "no locale with a decimal comma";
    manager.registerEvent(4, L"probe", L"out", L"");
    // Subscribes at the family directly instead of through a hub command; the event object hears
    // both.
    family().OnSubscribe(4, L"tick");
    family().OnTick(4, 10.0f);
    EXPECT_EQ(std::vector<std::string> { "4 probe:out <tick><value>10.00000</value></tick>" }, host.answers);
}

// The same registration made twice is not merged. Each event object has listeners of its own, so
// every request and every tick is handled once for each of them.
TEST_F(FlashEventObject, TwoRegistrationsAnswerTwice)
{
    manager.registerEvent(1, L"probe", L"out", L"");
    manager.registerEvent(1, L"probe", L"out", L"");
    hub->FSCommand(1, L"probe", L"<Ping>a</Ping>");
    EXPECT_EQ((std::vector<std::string> { "1:a", "1:a" }), host.pings);
    family().OnSubscribe(1, L"tick");
    family().OnTick(1, 2.0f);
    const std::string answer = "1 probe:out <tick><value>2.00000</value></tick>";
    EXPECT_EQ((std::vector<std::string> { answer, answer }), host.answers);
}

TEST_F(FlashEventObject, EverySubscriptionIsKeptAndRemoved)
{
    // Built without registerEvent, so this pointer is the only owner and the reset below really
    // destroys the object.
    auto event = boost::make_shared<CProbeEvent>(1, L"probe", L"out", L"");
    // One listener on the hub for commands and one on the family for subscriptions.
    EXPECT_EQ(2u, event->GetListenerCount());
    for (int i = 0; i < 3; ++i)
        hub->FSCommand(1, L"probe", L"<OnSubscribe>tick</OnSubscribe>");
    // Each subscription adds a listener even when the event is already subscribed: 2 + 3 = 5. One
    // tick is therefore answered three times.
    EXPECT_EQ(5u, event->GetListenerCount());
    family().OnTick(1, 1.0f);
    EXPECT_EQ(3u, host.answers.size());

    // Released alone, as when its manager's array cannot take it.
    event.reset();
    host.answers.clear();
    // Tries all the routes the object was hooked to: a request, a new subscription, and a tick for
    // the three old ones.
    hub->FSCommand(1, L"probe", L"<Ping>a</Ping>");
    hub->FSCommand(1, L"probe", L"<OnSubscribe>tick</OnSubscribe>");
    family().OnTick(1, 1.0f);
    EXPECT_TRUE(host.pings.empty());
    EXPECT_TRUE(host.answers.empty());
}

TEST(FlashEventObjectOrder, EventBuiltBeforeTheHubHearsNothing)
{
    // Built before the hub on purpose. The event object looks for the hub only while it is built,
    // so a hub that arrives later never gets its command listener.
    CProbeEventManager manager;
    manager.registerEvent(1, L"probe", L"out", L"");
    CProbeHub hub;
    Host host;
    host.listenTo(hub, manager);
    hub->FSCommand(1, L"probe", L"<Ping>a</Ping>");
    EXPECT_TRUE(host.pings.empty());
    // The family was there: its subscription listener was added.
    EXPECT_EQ(1u, manager.getEvent(0)->GetListenerCount());
}

TEST(FlashEventObjectOrder, EventBuiltBeforeItsFamilyPassesRequestsButNeverSubscribes)
{
    CProbeHub hub;
    auto event = boost::make_shared<CProbeEvent>(1, L"probe", L"out", L"");
    // Just the command listener on the hub, because the manager that brings the family does not
    // exist yet.
    EXPECT_EQ(1u, event->GetListenerCount());
    CProbeEventManager manager;
    Host host;
    host.listenTo(hub, manager);
    // Requests look the family up when they come.
    hub->FSCommand(1, L"probe", L"<Ping>a</Ping>");
    EXPECT_EQ((std::vector<std::string> { "1:a" }), host.pings);
    // Its subscription listener was never added.
    hub->FSCommand(1, L"probe", L"<OnSubscribe>tick</OnSubscribe>");
    manager.getComponent()->OnTick(1, 1.0f);
    EXPECT_TRUE(host.answers.empty());
}

TEST(FlashEventObjectOrder, ManagerDestroyedWhileTheHubStillFires)
{
    CProbeHub hub;
    int answers = 0;
    hub->addSetVariableListener([&answers](int, CAtlString, CAtlString) { ++answers; });
    {
        CProbeEventManager manager;
        manager.registerEvent(1, L"probe", L"out", L"");
        manager.registerEvent(2, L"probe", L"out", L"");
        hub->FSCommand(1, L"probe", L"<OnSubscribe>tick</OnSubscribe>");
        manager.getComponent()->OnTick(1, 1.0f);
        // Stops the test if the subscription did not work, because the unchanged count checked
        // below would then prove nothing.
        ASSERT_EQ(1, answers);
    }
    // Each event object took its command listener off the hub.
    hub->FSCommand(1, L"probe", L"<Ping>a</Ping>");
    hub->FSCommand(2, L"probe", L"<OnSubscribe>tick</OnSubscribe>");
    EXPECT_EQ(1, answers);
    // The family component has left the registry together with its manager, so later lookups do
    // not find a dead object.
    EXPECT_EQ(nullptr, ServiceBroker::GetInstance()->getComponent(UUID_IProbeLibComponent));
}

TEST(FlashEventObjectOrder, HubDestroyedBeforeTheManager)
{
    // Held by pointer so that it can go before the manager. The event object is then destroyed
    // without its hub at the end of the test, the reverse of the fixture's order.
    auto hub = std::make_unique<CProbeHub>();
    CProbeEventManager manager;
    manager.registerEvent(1, L"probe", L"out", L"");
    (*hub)->FSCommand(1, L"probe", L"<OnSubscribe>tick</OnSubscribe>");
    hub.reset();
    // The answer finds no hub and is dropped.
    manager.getComponent()->OnTick(1, 1.0f);
    EXPECT_EQ(nullptr, ServiceBroker::GetInstance()->getComponent(UUID_IFlashCommunicationComponent));
}

TEST(FlashEventObjectOrder, SecondSetOfManagers)
{
    CProbeHub hub;
    auto first = std::make_unique<CProbeEventManager>();
    first->registerEvent(1, L"probe", L"out", L"");
    // Two managers of the same family are alive at once. Destroying the first must not take the
    // second one's component out of the registry, or the ping below would find no family.
    CProbeEventManager second;
    Host host;
    host.listenTo(hub, second);
    second.registerEvent(1, L"probe", L"out", L"");
    first.reset();
    hub->FSCommand(1, L"probe", L"<Ping>a</Ping>");
    // A single ping shows that the first manager's event object has left the hub and that the
    // second one's still works.
    EXPECT_EQ((std::vector<std::string> { "1:a" }), host.pings);
    second.getComponent()->OnSubscribe(1, L"tick");
    second.getComponent()->OnTick(1, 3.0f);
    EXPECT_EQ(1u, host.answers.size());
}

} // namespace
