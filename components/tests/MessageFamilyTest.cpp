// The message family: its component, the content's messages to the host and
// the host's messages as the content receives and reads them.

#include "CaseName.h"
#include "FamilyTestSupport.h"
#include "MessageEventManager.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Tests plain messages in both directions. What the content sends enters as a hub command, is read
// by an event object and arrives at a listener that fills heard; what the host sends enters at the
// component and ends up in the answer log as XML. One table covers each direction, and the second
// also parses the XML again to see that the message survives. The remaining tests count deliveries
// when several registrations match and show that an event without init neither hears nor sends.
class MessageFamily : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The flash id and colon are written even for an empty message. "1:" thus means that an
        // empty message arrived, while no entry means that none did.
        manager.getComponent()->addonSendFlashMessageListener([this](int flashId, CAtlString message) {
            heard.push_back(std::to_string(flashId) + ":" + familytest::utf8(message));
        });
    }

    // Must stay ahead of the manager and the log: the log is built from the hub, and the hub is
    // destroyed last.
    CProbeHub hub;
    CMessageEventManager manager;
    familytest::AnswerLog log { hub };
    std::vector<std::string> heard; // "flash-id:message" per content message
};

TEST_F(MessageFamily, ComponentListsItsInterfaces)
{
    familytest::expectGuidList(static_cast<IMessageHostComponent*>(manager.getComponent().get()),
        UUID_IMessageHostComponent, "imessagehostcomponents", UUID_IMessageLibComponent,
        "imessagelibcomponents");
}

struct FlashMessageCase {
    const char* what;
    int flashId;
    const wchar_t* object;
    const char* text;
    std::vector<std::string> heard;
};

void PrintTo(const FlashMessageCase& c, std::ostream* out)
{
    *out << c.what;
}

// The message is the text at the very start of the root element. Text before a child counts and
// text after it does not, so "first", an element, "second" gives "first", and an element in front
// gives an empty message. White space is kept as it is. In the row beyond ASCII the letter e is
// written as \x65, because a plain e would be read as a further digit of the escape before it.
const FlashMessageCase kFlashMessages[] = {
    { "plain text", 1, L"panel", "<onSendFlashMessage>hello</onSendFlashMessage>", { "1:hello" } },
    { "root in capitals", 1, L"panel", "<ONSENDFLASHMESSAGE>hi</ONSENDFLASHMESSAGE>", { "1:hi" } },
    { "object name in other case", 1, L"PANEL", "<onSendFlashMessage>hi</onSendFlashMessage>", { "1:hi" } },
    { "host message word as command", 1, L"panel", "<onSendHostMessage>x</onSendHostMessage>", {} },
    { "no text", 1, L"panel", "<onSendFlashMessage/>", { "1:" } },
    { "entity", 1, L"panel", "<onSendFlashMessage>a &amp; b</onSendFlashMessage>", { "1:a & b" } },
    { "CDATA", 1, L"panel", "<onSendFlashMessage><![CDATA[a & b]]></onSendFlashMessage>", { "1:a & b" } },
    { "markup in CDATA", 1, L"panel", "<onSendFlashMessage><![CDATA[<x a=\"1\"/>]]></onSendFlashMessage>",
        { "1:<x a=\"1\"/>" } },
    { "text then element then text", 1, L"panel", "<onSendFlashMessage>first<b/>second</onSendFlashMessage>",
        { "1:first" } },
    { "element first", 1, L"panel", "<onSendFlashMessage><b>x</b>after</onSendFlashMessage>", { "1:" } },
    { "white space kept", 1, L"panel", "<onSendFlashMessage>  two  spaces </onSendFlashMessage>",
        { "1:  two  spaces " } },
    { "text beyond ASCII", 1, L"panel",
        "<onSendFlashMessage>Gr\xC3\xBC\xC3\x9F\x65 \xE2\x9C\x93</onSendFlashMessage>",
        { "1:Gr\xC3\xBC\xC3\x9F\x65 \xE2\x9C\x93" } },
    { "another object name", 1, L"board", "<onSendFlashMessage>hi</onSendFlashMessage>", {} },
    { "another flash id", 2, L"panel", "<onSendFlashMessage>hi</onSendFlashMessage>", {} },
    { "not XML", 1, L"panel", "onSendFlashMessage", {} },
};

class FlashMessageTable : public MessageFamily, public ::testing::WithParamInterface<FlashMessageCase> { };

TEST_P(FlashMessageTable, ReachesTheHost)
{
    const FlashMessageCase& c = GetParam();
    manager.registerEvent(1, L"panel", L"inbox", L"1.0");
    hub->FSCommand(c.flashId, c.object, familytest::wide(c.text));
    EXPECT_EQ(c.heard, heard);
    // A message from the content goes to the host only; nothing is sent back as an echo.
    EXPECT_TRUE(log.answers.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, FlashMessageTable, ::testing::ValuesIn(kFlashMessages), caseName<FlashMessageCase>);

// Even fully equal registrations stay separate event objects, and each passes the message on.
TEST_F(MessageFamily, SecondRegistrationPassesEachMessageTwice)
{
    manager.registerEvent(1, L"panel", L"inbox", L"1.0");
    manager.registerEvent(1, L"panel", L"inbox", L"1.0");
    hub->FSCommand(1, L"panel", L"<onSendFlashMessage>hi</onSendFlashMessage>");
    EXPECT_EQ((std::vector<std::string> { "1:hi", "1:hi" }), heard);
}

// The message goes in at the component and is also what must come out when the XML is read again.
// The field sent holds the XML alone, without the address in front.
struct HostMessageCase {
    const char* what;
    const char* message;
    const char* sent; // the variable's value
};

void PrintTo(const HostMessageCase& c, std::ostream* out)
{
    *out << c.what;
}

// A message normally travels in a CDATA section, where markup characters stay as they are. If it
// contains the sequence that ends a section, the whole message is sent as escaped text instead,
// quotation marks included. Either form must read back as the same message.
const HostMessageCase kHostMessages[] = {
    { "plain text", "hello world",
        "<onSendHostMessage><id>31</id><![CDATA[hello world]]></onSendHostMessage>" },
    { "markup characters", "a<b & c>",
        "<onSendHostMessage><id>31</id><![CDATA[a<b & c>]]></onSendHostMessage>" },
    { "empty", "", "<onSendHostMessage><id>31</id><![CDATA[]]></onSendHostMessage>" },
    { "text beyond ASCII", "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x9C\x93",
        "<onSendHostMessage><id>31</id><![CDATA[Gr\xC3\xBC\xC3\x9F\x65 \xE2\x9C\x93]]></onSendHostMessage>" },
    // A section end inside would cut the section short.
    { "section end inside", "a]]>b", "<onSendHostMessage><id>31</id>a]]&gt;b</onSendHostMessage>" },
    { "section end with markup", "<x>]]></x> & \"q\"",
        "<onSendHostMessage><id>31</id>&lt;x&gt;]]&gt;&lt;/x&gt; &amp; &quot;q&quot;</onSendHostMessage>" },
};

class HostMessageTable : public MessageFamily, public ::testing::WithParamInterface<HostMessageCase> { };

TEST_P(HostMessageTable, ReachesTheContentAndReadsBack)
{
    const HostMessageCase& c = GetParam();
    manager.registerEvent(1, L"panel", L"inbox", L"1.0");
    manager.getComponent()->onSendHostMessage(1, familytest::wide(c.message));
    // An assertion that stops the test, because the lines below read the first answer and there
    // must be one.
    ASSERT_EQ(1u, log.answers.size());
    const std::string prefix = "1 panel:inbox ";
    // Position 0 means that the answer starts with the address, so cutting off the length of the
    // prefix leaves exactly the XML.
    ASSERT_EQ(0u, log.answers[0].find(prefix));
    const std::string sent = log.answers[0].substr(prefix.size());
    EXPECT_EQ(c.sent, sent);
    EXPECT_EQ(c.message, familytest::textAfter(sent, "id"));
    const auto document = boost::make_shared<TiXmlDocument>();
    // Stops here if the text does not parse, since the next line follows the root element without
    // a check.
    ASSERT_EQ(S_OK, TiXmlHelper::InitializeTiXmlDocumentFromText(document, sent.c_str()));
    EXPECT_STREQ("31", document->RootElement()->FirstChildElement("id")->GetText());
    EXPECT_TRUE(heard.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostMessageTable, ::testing::ValuesIn(kHostMessages), caseName<HostMessageCase>);

// One message per event object of that flash id, each in its own variable.
TEST_F(MessageFamily, HostMessageGoesToEachRegistrationOfItsFlashId)
{
    // The second registration has flash id 2 and gets nothing. The two answers come in the order
    // of registration, panel before board.
    manager.registerEvent(1, L"panel", L"inbox", L"1.0");
    manager.registerEvent(2, L"panel", L"inbox", L"1.0");
    manager.registerEvent(1, L"board", L"mail", L"1.0");
    manager.getComponent()->onSendHostMessage(1, L"x");
    EXPECT_EQ((std::vector<std::string> {
                  "1 panel:inbox <onSendHostMessage><id>31</id><![CDATA[x]]></onSendHostMessage>",
                  "1 board:mail <onSendHostMessage><id>31</id><![CDATA[x]]></onSendHostMessage>" }),
        log.answers);
}

TEST_F(MessageFamily, TwoStepFormHooksOnlyAtInit)
{
    CMessageEvent event;
    EXPECT_EQ(0u, event.GetListenerCount());
    // With no event hooked the message is dropped, not stored. The count of one at the end
    // confirms that it does not turn up after init.
    manager.getComponent()->onSendHostMessage(1, L"x");
    EXPECT_TRUE(log.answers.empty());
    event.init(1, L"panel", L"inbox", L"1.0");
    // One listener for the hub's commands and one for the component's host messages.
    EXPECT_EQ(2u, event.GetListenerCount());
    hub->FSCommand(1, L"panel", L"<onSendFlashMessage>hi</onSendFlashMessage>");
    manager.getComponent()->onSendHostMessage(1, L"x");
    EXPECT_EQ(std::vector<std::string> { "1:hi" }, heard);
    EXPECT_EQ(1u, log.answers.size());
}

} // namespace
