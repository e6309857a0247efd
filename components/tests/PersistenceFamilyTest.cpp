// The persistence family: its component, the content's states with their
// resources, the host's events as exact messages and the state round trip.

#include "CaseName.h"
#include "FamilyTestSupport.h"
#include "PersistenceEventManager.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <tinyxml.h>
#include <vector>

namespace {

// Drives the persistence family from both ends and compares the results with exact strings.
// Commands sent through the hub, as the content sends them, end up in the states list, which a
// listener on the family fills. Calls on the component go the other way, through the events to the
// answer log. An event must be registered or initialised before traffic in either direction passes
// through it. The round-trip tests join both ways: what the listener received is handed back and
// parsed again. The string below is the namespace declaration expected in each resource the host
// receives.
const std::string kXlink = " xmlns:xlink=\"http://www.w3.org/1999/xlink\"";

class PersistenceFamily : public ::testing::Test {
protected:
    // Hooks the recorder before a test registers its events. It listens to OnSetState, the
    // content's direction, so it takes no id from the SetState listeners, whose ids one test
    // expects to start at 0.
    void SetUp() override
    {
        manager.getComponent()->addOnSetStateListener(
            [this](int flashId, CAtlString state, CAtlString resources) {
                states.push_back(std::to_string(flashId) + "|" + familytest::utf8(state) + "|"
                    + familytest::utf8(resources));
            });
    }

    CProbeHub hub;
    CPersistenceEventManager manager;
    familytest::AnswerLog log { hub };
    std::vector<std::string> states; // "flash-id|state|resources"
};

TEST_F(PersistenceFamily, ComponentListsItsInterfaces)
{
    familytest::expectGuidList(static_cast<IPersistenceHostComponent*>(manager.getComponent().get()),
        UUID_IPersistenceHostComponent, "ipersistencehostcomponents", UUID_IPersistenceLibComponent,
        "ipersistencelibcomponents");
}

// Three listeners on the family in order, then the hub; ids start at 0.
TEST_F(PersistenceFamily, EventObjectsKeepTheirListenerIds)
{
    // The same values twice are no error: each call makes a separate event with its own index, and
    // each listener kind counts its own ids, so the second event has id 1 in all three.
    manager.registerEvent(1, L"keeper", L"state", L"1.0");
    manager.registerEvent(1, L"keeper", L"state", L"1.0");
    const CPersistenceEvent& first = *manager.getEvent(0);
    const CPersistenceEvent& second = *manager.getEvent(1);
    EXPECT_EQ(0, first.GetSetStateListenerID());
    EXPECT_EQ(0, first.GetRestoreInitialListenerID());
    EXPECT_EQ(0, first.GetWriteStateListenerID());
    EXPECT_EQ(1, second.GetSetStateListenerID());
    EXPECT_EQ(1, second.GetRestoreInitialListenerID());
    EXPECT_EQ(1, second.GetWriteStateListenerID());
    EXPECT_EQ(4u, first.GetListenerCount());
}

// One command and what the host must hear from it. An empty states list demands that nothing is
// reported, while the single entry 1|| is a report with an empty state and no resources.
struct StateCommandCase {
    const char* what;
    int flashId;
    const wchar_t* object;
    const char* text;
    std::vector<std::string> states;
};

void PrintTo(const StateCommandCase& c, std::ostream* out)
{
    *out << c.what;
}

// Rows fix how a state and its resources are read. Text behind a resource is not the state: the
// entry for late has an empty one. Blanks around s are kept, but blanks alone give an empty state.
// Each resource is written anew with id, type and xlink:href in that order; a missing one becomes
// an empty value, while size, inner text and children are dropped. Quotes and apostrophes in
// values come out escaped. The rows use kXlink, which must stay defined above them, since such
// objects are initialised in order of definition within a file.
const StateCommandCase kStateCommands[] = {
    { "state alone", 1, L"keeper", "<OnSetState>page=3</OnSetState>", { "1|page=3|" } },
    { "object name and root in other case", 1, L"KEEPER", "<onsetstate>x</onsetstate>", { "1|x|" } },
    { "another flash id", 2, L"keeper", "<OnSetState>x</OnSetState>", {} },
    { "another object name", 1, L"other", "<OnSetState>x</OnSetState>", {} },
    { "empty element", 1, L"keeper", "<OnSetState/>", { "1||" } },
    { "state and a resource", 1, L"keeper",
        "<OnSetState>s<resource id=\"r1\" type=\"image\" xlink:href=\"a.png\"/></OnSetState>",
        { "1|s|<resource" + kXlink + " id=\"r1\" type=\"image\" xlink:href=\"a.png\"/>" } },
    { "resource first then text", 1, L"keeper", "<OnSetState><resource id=\"r\"/>late</OnSetState>",
        { "1||<resource" + kXlink + " id=\"r\" type=\"\" xlink:href=\"\"/>" } },
    { "resource in capitals", 1, L"keeper",
        "<OnSetState>s<RESOURCE id=\"R\" type=\"t\" xlink:href=\"h\"/></OnSetState>",
        { "1|s|<resource" + kXlink + " id=\"R\" type=\"t\" xlink:href=\"h\"/>" } },
    { "other children and attributes dropped", 1, L"keeper",
        "<OnSetState>s<note id=\"n\"/><resource id=\"1\" size=\"9\" type=\"t\" "
        "xlink:href=\"h\">text<x/></resource>"
        "<resources id=\"2\"/></OnSetState>",
        { "1|s|<resource" + kXlink + " id=\"1\" type=\"t\" xlink:href=\"h\"/>" } },
    { "resource values escaped", 1, L"keeper",
        "<OnSetState><resource id=\"a&amp;b\" type=\"&lt;t&gt;\" "
        "xlink:href=\"x?a=1&amp;b='2'&quot;\"/></OnSetState>",
        { "1||<resource" + kXlink
            + " id=\"a&amp;b\" type=\"&lt;t&gt;\" xlink:href=\"x?a=1&amp;b=&apos;2&apos;&quot;\"/>" } },
    { "escaped markup in the state", 1, L"keeper", "<OnSetState>a &lt;b&gt; &amp; c</OnSetState>",
        { "1|a <b> & c|" } },
    { "markup in CDATA", 1, L"keeper", "<OnSetState><![CDATA[<s a=\"1\"/> & x]]></OnSetState>",
        { "1|<s a=\"1\"/> & x|" } },
    { "white space around the state", 1, L"keeper", "<OnSetState>  s  </OnSetState>", { "1|  s  |" } },
    { "white space alone", 1, L"keeper", "<OnSetState>   </OnSetState>", { "1||" } },
    { "write state from the content", 1, L"keeper", "<OnWriteState/>", {} },
    { "restore initial from the content", 1, L"keeper", "<OnRestoreInitial/>", {} },
    { "not XML", 1, L"keeper", "OnSetState", {} },
};

class StateCommandTable : public PersistenceFamily,
                          public ::testing::WithParamInterface<StateCommandCase> { };

TEST_P(StateCommandTable, ReachesTheHost)
{
    const StateCommandCase& c = GetParam();
    manager.registerEvent(1, L"keeper", L"state", L"1.0");
    hub->FSCommand(c.flashId, c.object, familytest::wide(c.text));
    EXPECT_EQ(c.states, states);
    EXPECT_TRUE(log.answers.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, StateCommandTable, ::testing::ValuesIn(kStateCommands), caseName<StateCommandCase>);

TEST_F(PersistenceFamily, HostEventsAreExactMessages)
{
    manager.registerEvent(1, L"keeper", L"state", L"1.0");
    manager.registerEvent(1, L"second", L"box", L"1.0");
    // Two events share flash id 1 and this one has flash id 2, so a call for flash id 1 yields two
    // messages in order of registration and this event stays silent.
    manager.registerEvent(2, L"keeper", L"state", L"1.0");
    CPersistenceComponent& family = *manager.getComponent();
    family.SetState(1, L"s", L"<resource id=\"1\"/>");
    family.SetState(1, L"", L"");
    family.OnWriteState(1);
    family.OnRestoreInitial(1);
    // No event has flash id 3, so this adds nothing: the eight messages come from the four calls
    // for flash id 1.
    family.OnWriteState(3);
    EXPECT_EQ((std::vector<std::string> {
                  "1 keeper:state <OnSetState><![CDATA[s]]><resource id=\"1\"/></OnSetState>",
                  "1 second:box <OnSetState><![CDATA[s]]><resource id=\"1\"/></OnSetState>",
                  "1 keeper:state <OnSetState><![CDATA[]]></OnSetState>",
                  "1 second:box <OnSetState><![CDATA[]]></OnSetState>",
                  "1 keeper:state <OnWriteState/>",
                  "1 second:box <OnWriteState/>",
                  "1 keeper:state <OnRestoreInitial/>",
                  "1 second:box <OnRestoreInitial/>",
              }),
        log.answers);
    EXPECT_TRUE(states.empty());
}

// The host's resource text comes from a stored lesson: it reaches the content
// as elements only, never as markup that ends the message early. Text that
// is not well-formed XML gives no list.
TEST_F(PersistenceFamily, HostResourcesAreWellFormedElementsOnly)
{
    manager.registerEvent(1, L"keeper", L"state", L"1.0");
    // One malformed part costs the whole list: resource 1 followed by a stray closing tag gives no
    // element at all, not resource 1 alone. A well-formed resource with text and a child keeps
    // just its attributes, still escaped.
    const struct {
        const wchar_t* resources;
        const char* list; // as the message holds it
    } cases[] = {
        { L"<resource id=\"1\"/><resource id=\"2\" type=\"t\"/>",
            "<resource id=\"1\"/><resource id=\"2\" type=\"t\"/>" },
        { L"</OnSetState><OnWriteState/>", "" },
        { L"<resource id=\"1\"/></list><evil/>", "" },
        { L"<resource id=\"1\"", "" },
        { L"<resource id=\"a&amp;b\" type=\"&lt;t&gt;\">text<child/></resource>",
            "<resource id=\"a&amp;b\" type=\"&lt;t&gt;\"/>" },
        { L"loose <text> & more", "" },
        { L"<![CDATA[]]></OnSetState>]]>", "" },
    };
    for (const auto& c : cases) {
        // The log grows across passes; without this the count of one below would fail on the
        // second row.
        log.answers.clear();
        manager.getComponent()->SetState(1, L"s", c.resources);
        ASSERT_EQ(1u, log.answers.size()) << familytest::utf8(c.resources);
        const std::string message = log.answers[0].substr(std::string("1 keeper:state ").size());
        EXPECT_EQ("<OnSetState><![CDATA[s]]>" + std::string(c.list) + "</OnSetState>", message)
            << familytest::utf8(c.resources);
        TiXmlDocument document;
        document.Parse(message.c_str());
        EXPECT_FALSE(document.Error()) << message;
        ASSERT_NE(nullptr, document.RootElement());
        // TinyXML accepts several top-level nodes without an error, so the missing sibling is what
        // proves that the message is one single element.
        EXPECT_EQ(nullptr, document.RootElement()->NextSibling()) << message;
    }
}

struct RoundTripCase {
    const char* what;
    const char* state;
    const char* sent; // the state as the content writes it in its command
    const char* message; // the state as the host's message holds it
};

void PrintTo(const RoundTripCase& c, std::ostream* out)
{
    *out << c.what;
}

// The section end row is the special case: the content sends the state as two CDATA sections,
// which must be read as one state, and the message carries it as escaped text without CDATA. One
// section can't hold its own end mark, and two would give the reader two nodes where the test
// expects one. In the UTF-8 row the letter e is written \x65, because a plain e after \x9F would
// be taken as another hex digit.
const RoundTripCase kRoundTrips[] = {
    { "markup characters", "a<b> & \"c\"", "a&lt;b&gt; &amp; \"c\"", "<![CDATA[a<b> & \"c\"]]>" },
    { "beyond ASCII", "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x9C\x93", "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x9C\x93",
        "<![CDATA[Gr\xC3\xBC\xC3\x9F\x65 \xE2\x9C\x93]]>" },
    { "section end", "a]]>b", "<![CDATA[a]]]]><![CDATA[>b]]>", "a]]&gt;b" },
    { "surrounding white space", "  s \t", "  s \t", "<![CDATA[  s \t]]>" },
    { "empty", "", "", "<![CDATA[]]>" },
};

class StateRoundTrip : public PersistenceFamily, public ::testing::WithParamInterface<RoundTripCase> { };

// Content, host listener, SetState and back: the content reads its own state.
TEST_P(StateRoundTrip, GivesTheContentItsStateBack)
{
    const RoundTripCase& c = GetParam();
    manager.registerEvent(1, L"keeper", L"state", L"1.0");
    CAtlString keptState;
    CAtlString keptResources;
    // A second listener beside the fixture's, acting as a host that stores what it hears. It holds
    // references to locals, so no command may be sent once the body has ended.
    manager.getComponent()->addOnSetStateListener([&](int, CAtlString state, CAtlString resources) {
        keptState = state;
        keptResources = resources;
    });
    const std::string resource = "<resource id=\"r\" type=\"image\" xlink:href=\"p&amp;q.png\"/>";
    hub->FSCommand(
        1, L"keeper", familytest::wide(std::string("<OnSetState>") + c.sent + resource + "</OnSetState>"));
    ASSERT_EQ(1u, states.size());
    EXPECT_EQ(c.state, familytest::utf8(keptState));
    manager.getComponent()->SetState(1, keptState, keptResources);
    ASSERT_EQ(1u, log.answers.size());
    const std::string prefix = "1 keeper:state ";
    ASSERT_EQ(0u, log.answers[0].find(prefix));
    const std::string message = log.answers[0].substr(prefix.size());
    // The resource has been through the listener, so it now carries the namespace declaration that
    // the sent one lacked.
    const std::string kept = "<resource" + kXlink + " id=\"r\" type=\"image\" xlink:href=\"p&amp;q.png\"/>";
    EXPECT_EQ("<OnSetState>" + std::string(c.message) + kept + "</OnSetState>", message);

    // Read back: one text node first (none for an empty state), then the resource.
    const auto document = boost::make_shared<TiXmlDocument>();
    ASSERT_EQ(S_OK, TiXmlHelper::InitializeTiXmlDocumentFromText(document, message.c_str()));
    TiXmlNode* first = document->RootElement()->FirstChild();
    ASSERT_NE(nullptr, first);
    std::string readBack;
    TiXmlNode* next = first;
    // With an empty state the resource is the first child, so readBack stays empty and next
    // already points at the resource.
    if (first->ToText()) {
        readBack = first->Value();
        next = first->NextSibling();
    }
    EXPECT_EQ(c.state, readBack);
    ASSERT_NE(nullptr, next);
    ASSERT_NE(nullptr, next->ToElement());
    EXPECT_STREQ("p&q.png", next->ToElement()->Attribute("xlink:href"));
}

INSTANTIATE_TEST_SUITE_P(Table, StateRoundTrip, ::testing::ValuesIn(kRoundTrips), caseName<RoundTripCase>);

TEST_F(PersistenceFamily, TwoStepFormHooksOnlyAtInit)
{
    CPersistenceEvent event;
    EXPECT_EQ(0u, event.GetListenerCount());
    // Comes before init, so it must leave no trace: the log expected below has one message for two
    // calls.
    manager.getComponent()->OnWriteState(1);
    event.init(1, L"keeper", L"state", L"1.0");
    EXPECT_EQ(4u, event.GetListenerCount());
    manager.getComponent()->OnWriteState(1);
    hub->FSCommand(1, L"keeper", L"<OnSetState>s</OnSetState>");
    EXPECT_EQ(std::vector<std::string> { "1 keeper:state <OnWriteState/>" }, log.answers);
    EXPECT_EQ(std::vector<std::string> { "1|s|" }, states);
}

} // namespace
