// The injection family: its component, and each request as the host's
// listeners hear it.

#include "CaseName.h"
#include "CommaGlobalLocale.h"
#include "FamilyTestSupport.h"
#include "InjectionEventManager.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Drives the injection requests from end to end: the probe hub raises a command, an event object
// made by registerEvent reads its XML, and three listeners on the host component write down what
// they hear. The fixture holds the hub, the manager and the list of entries, so a test registers,
// raises commands and compares the list. A table varies the command text and its target; the
// separate tests cover double registration, a component taken out of the registry, the process
// locale and an event set up by hand. A command raised before registration or init is lost, so
// that step has to come first.
class InjectionFamily : public ::testing::Test {
protected:
    void SetUp() override
    {
        CInjectionComponent& host = *manager.getComponent();
        host.addInjectTextListener([this](int flashId, int x, int y, CAtlString text) {
            heard.push_back("text " + place(flashId, x, y) + " [" + familytest::utf8(text) + "]");
        });
        host.addInjectXMLListener([this](int flashId, int x, int y, CAtlString type, CAtlString xml) {
            heard.push_back("xml " + place(flashId, x, y) + " [" + familytest::utf8(type) + "] ["
                + familytest::utf8(xml) + "]");
        });
        host.addInjectScreenCaptureListener([this](int flashId, int x, int y, tagRECT area) {
            // The edges are written as left, top, right, bottom. A capturearea of left 1, top 2,
            // right 300, bottom 400 therefore ends the entry with 1,2,300,400.
            heard.push_back("capture " + place(flashId, x, y) + " " + std::to_string(area.left) + ","
                + std::to_string(area.top) + "," + std::to_string(area.right) + ","
                + std::to_string(area.bottom));
        });
    }
    // Gives the common head of the entries: flash id 1 at 10, 20 becomes "1 10 20".
    static std::string place(int flashId, int x, int y)
    {
        return std::to_string(flashId) + " " + std::to_string(x) + " " + std::to_string(y);
    }

    // Members are built in this order and destroyed in reverse, so the hub is there before the
    // manager and is still there when the manager goes.
    CProbeHub hub;
    CInjectionEventManager manager;
    std::vector<std::string> heard;
};

TEST_F(InjectionFamily, ComponentListsItsInterfacesWithTheGuidsAsWritten)
{
    familytest::expectGuidList(static_cast<IInjectionHostComponent*>(manager.getComponent().get()),
        UUID_IInjectionHostComponent, "iinjectionhostcomponents", UUID_IInjectionLibComponent,
        "iinjectionlibcomponents");
    // This comparison minds letter case, so the small b in 4b21 counts. The registry finds
    // components by the exact GUID string, and another spelling of the same GUID would no longer
    // match.
    EXPECT_EQ(
        CAtlString(L"{C5632529-1933-4077-BB3D-260BAEB2AD4A}"), CAtlString(UUID_IInjectionHostComponent));
    EXPECT_EQ(CAtlString(L"{9B2B25CB-4AFE-4b21-850D-1F480CC6AE10}"), CAtlString(UUID_IInjectionLibComponent));
}

// One command and the entries it must leave behind. An empty list means that the command reaches
// no listener.
struct InjectionCase {
    const char* what;
    int flashId;
    const wchar_t* object;
    const char* text;
    std::vector<std::string> heard;
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay beside
// InjectionCase. Without it a failure would show the bytes of the struct.
void PrintTo(const InjectionCase& c, std::ostream* out)
{
    *out << c.what;
}

// Object and root names match in any letter case, child names do not: a capital X is passed over
// and x stays 0. A missing text or xmltext drops the request, while missing coordinates or a
// missing capturearea count as 0. Numbers are read up to the first character that does not fit, so
// 12px gives 12. Large ones behave like a 64-bit read that stops at its limits and keeps the low
// 32 bits: two to the 32 plus one gives 1, two to the 70 gives -1 and its negative gives 0.
const InjectionCase kInjections[] = {
    { "text", 1, L"inject", "<OnInjectText><x>10</x><y>20</y><text>Hello</text></OnInjectText>",
        { "text 1 10 20 [Hello]" } },
    { "root in small letters", 1, L"inject", "<oninjecttext><x>1</x><text>a</text></oninjecttext>",
        { "text 1 1 0 [a]" } },
    { "object name in other case", 1, L"INJECT", "<OnInjectText><text>a</text></OnInjectText>",
        { "text 1 0 0 [a]" } },
    { "a capital X", 1, L"inject", "<OnInjectText><X>5</X><y>6</y><text>a</text></OnInjectText>",
        { "text 1 0 6 [a]" } },
    { "no text element", 1, L"inject", "<OnInjectText><x>1</x></OnInjectText>", {} },
    { "an empty text element", 1, L"inject", "<OnInjectText><text/></OnInjectText>", { "text 1 0 0 []" } },
    { "text beyond ASCII", 1, L"inject", "<OnInjectText><text>\xE2\x9C\x93 &amp;</text></OnInjectText>",
        { "text 1 0 0 [\xE2\x9C\x93 &]" } },
    { "x of 12 followed by letters", 1, L"inject", "<OnInjectText><x>12px</x><text>a</text></OnInjectText>",
        { "text 1 12 0 [a]" } },
    { "x without digits", 1, L"inject", "<OnInjectText><x>left</x><text>a</text></OnInjectText>",
        { "text 1 0 0 [a]" } },
    { "x of a blank and minus five", 1, L"inject", "<OnInjectText><x> -5</x><text>a</text></OnInjectText>",
        { "text 1 -5 0 [a]" } },
    { "x of two to the 32 plus one", 1, L"inject",
        "<OnInjectText><x>4294967297</x><text>a</text></OnInjectText>", { "text 1 1 0 [a]" } },
    { "x of two to the 70", 1, L"inject",
        "<OnInjectText><x>1180591620717411303424</x><y>-1180591620717411303424</y><text>a</text></"
        "OnInjectText>",
        { "text 1 -1 0 [a]" } },
    { "xml", 1, L"inject",
        "<OnInjectXML><x>3</x><y>4</y><xmltext type=\"mathml\">&lt;math/&gt;</xmltext></OnInjectXML>",
        { "xml 1 3 4 [mathml] [<math/>]" } },
    { "xml in CDATA", 1, L"inject",
        "<OnInjectXML><xmltext type=\"t\"><![CDATA[<a b=\"1\"/>]]></xmltext></OnInjectXML>",
        { "xml 1 0 0 [t] [<a b=\"1\"/>]" } },
    { "xml with child elements", 1, L"inject",
        "<OnInjectXML><xmltext type=\"t\"><a/>b</xmltext></OnInjectXML>", { "xml 1 0 0 [t] []" } },
    { "xml without type", 1, L"inject", "<OnInjectXML><xmltext>x</xmltext></OnInjectXML>",
        { "xml 1 0 0 [] [x]" } },
    { "no xmltext element", 1, L"inject", "<OnInjectXML><text>x</text></OnInjectXML>", {} },
    { "capture", 1, L"inject",
        "<OnInjectScreenCapture><x>7</x><y>8</y><capturearea left=\"1\" top=\"2\" right=\"300\" "
        "bottom=\"400\"/>"
        "</OnInjectScreenCapture>",
        { "capture 1 7 8 1,2,300,400" } },
    { "no capturearea", 1, L"inject", "<OnInjectScreenCapture/>", { "capture 1 0 0 0,0,0,0" } },
    { "only right and bottom", 1, L"inject",
        "<OnInjectScreenCapture><capturearea right=\" 30x\" bottom=\"-4\"/></OnInjectScreenCapture>",
        { "capture 1 0 0 0,0,30,-4" } },
    { "not XML", 1, L"inject", "OnInjectText", {} },
    { "another root", 1, L"inject", "<OnInjectImage><text>a</text></OnInjectImage>", {} },
    { "another object name", 1, L"other", "<OnInjectText><text>a</text></OnInjectText>", {} },
    { "another flash id", 2, L"inject", "<OnInjectText><text>a</text></OnInjectText>", {} },
};

class InjectionTable : public InjectionFamily, public ::testing::WithParamInterface<InjectionCase> { };

TEST_P(InjectionTable, ReachesTheHost)
{
    const InjectionCase& c = GetParam();
    // The registration is the same for each case, so the rows with flash id 2 or object "other"
    // show that a command for another target is dropped.
    manager.registerEvent(1, L"inject", L"out", L"1.0");
    hub->FSCommand(c.flashId, c.object, familytest::wide(c.text));
    // Comparing whole lists also checks the number of entries, so a request delivered twice fails.
    EXPECT_EQ(c.heard, heard);
}

INSTANTIATE_TEST_SUITE_P(Table, InjectionTable, ::testing::ValuesIn(kInjections), caseName<InjectionCase>);

// Equal registrations are not merged. Each event object hears the command for itself, so one
// command gives two entries.
TEST_F(InjectionFamily, TwoRegistrationsGiveTwoRequests)
{
    manager.registerEvent(1, L"inject", L"out", L"1.0");
    manager.registerEvent(1, L"inject", L"out", L"1.0");
    hub->FSCommand(1, L"inject", L"<OnInjectScreenCapture/>");
    EXPECT_EQ((std::vector<std::string> { "capture 1 0 0 0,0,0,0", "capture 1 0 0 0,0,0,0" }), heard);
}

// With no component under the library GUID a matching command changes
// nothing.
TEST_F(InjectionFamily, NoComponentUnderTheLibraryGuidChangesNothing)
{
    manager.registerEvent(1, L"inject", L"out", L"1.0");
    // Only the registry entry goes; the component and its listeners live on in the manager. The
    // silence that follows shows that requests find the component through the registry.
    ServiceBroker::GetInstance()->unregisterComponent(manager.getComponent().get());
    hub->FSCommand(1, L"inject", L"<OnInjectText><text>a</text></OnInjectText>");
    hub->FSCommand(1, L"inject", L"<OnInjectScreenCapture/>");
    EXPECT_TRUE(heard.empty());
}

TEST_F(InjectionFamily, NumbersIgnoreTheProcessLocale)
{
    // The object needs a name to last until the end of the test; an unnamed temporary would be
    // gone at the end of its own statement.
    const CommaGlobalLocale comma;
    if (!comma.available())
        GTEST_SKIP() << "no decimal-comma locale here";
    manager.registerEvent(1, L"inject", L"out", L"1.0");
    hub->FSCommand(1, L"inject",
        L"<OnInjectScreenCapture><x>1234567</x><y>1,5</y><capturearea "
        L"left=\"-2.5\"/></OnInjectScreenCapture>");
    // Reading stops at the comma in 1,5 and at the point in -2.5, which leaves 1 and -2. The three
    // edges that are not given stay 0.
    EXPECT_EQ(std::vector<std::string> { "capture 1 1234567 1 -2,0,0,0" }, heard);
}

TEST_F(InjectionFamily, TwoStepFormHooksOnlyAtInit)
{
    CInjectionEvent event;
    EXPECT_EQ(0u, event.GetListenerCount());
    // The event has no listener yet, so this command is lost and not kept for later. The single
    // entry at the end belongs to the command after init.
    hub->FSCommand(1, L"inject", L"<OnInjectScreenCapture/>");
    event.init(1, L"inject", L"out", L"1.0");
    EXPECT_EQ(1u, event.GetListenerCount());
    hub->FSCommand(1, L"inject", L"<OnInjectScreenCapture/>");
    EXPECT_EQ(std::vector<std::string> { "capture 1 0 0 0,0,0,0" }, heard);
}

} // namespace
