// The scripting family: its component, and which content commands reach the
// host's scripting service, with the host's feature switch on and off.

#include "COrvanFeatureEnabler.h"
#include "CaseName.h"
#include "FamilyTestSupport.h"
#include "RecordingScriptService.h"
#include "ScriptingEventManager.h"

#include <boost/any.hpp>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Sends content commands through the hub and checks which calls arrive at a recording script
// service. A command gets there when an event matches its flash id and object name, the feature
// switch is on, the family component exists and the service is in the registry; the tests take
// these away one at a time. The switch lives in a process-wide object, so the fixture sets it
// before and after each test. One table of commands runs twice, with the switch on and with it
// off.
void setScripting(bool on)
{
    COrvanFeatureEnabler::Instance()->SetEnabled(CScriptingEvent::FeatureSwitch, on, boost::any());
}

class ScriptingFamily : public ::testing::Test {
protected:
    void SetUp() override { setScripting(true); }
    void TearDown() override { setScripting(false); }

    CProbeHub hub;
    // Held by pointer so that a test can destroy the manager, and the family component with it,
    // while the hub and the service live on.
    std::unique_ptr<CScriptingEventManager> manager = std::make_unique<CScriptingEventManager>();
    std::unique_ptr<CRecordingScriptService> service = std::make_unique<CRecordingScriptService>();
};

TEST_F(ScriptingFamily, ComponentHasOneInterface)
{
    IGeneric* component = manager->getComponent().get();
    ASSERT_EQ(2, component->countSupportedInterfaces());
    // Room for the two entries asserted above. The count starts at 0, so the 2 checked below has
    // to come from getGUIDs.
    CGUIDHolder holders[2];
    int count = 0;
    component->getGUIDs(count, holders);
    ASSERT_EQ(2, count);
    EXPECT_EQ(CAtlString(UUID_IGeneric), holders[0].getGUID());
    EXPECT_EQ(CAtlString(UUID_IScriptingComponent), holders[1].getGUID());
    EXPECT_EQ(CAtlString(L"iscriptinglibcomponents"), holders[1].getName());
    EXPECT_EQ(component, ServiceBroker::GetInstance()->getComponent(UUID_IScriptingComponent));
}

// Evaluate and LoadScript reach their listeners, never an event object.
TEST_F(ScriptingFamily, DelegatesReachTheirListenersOnly)
{
    manager->registerEvent(1, L"runner", L"out", L"1.0");
    familytest::AnswerLog log(hub);
    std::vector<std::string> heard;
    CScriptingComponent& family = *manager->getComponent();
    const int first = family.addEvaluateListener(
        [&heard](CAtlString s) { heard.push_back("eval " + familytest::utf8(s)); });
    family.addLoadScriptListener([&heard](CAtlString s) { heard.push_back("load " + familytest::utf8(s)); });
    family.Evaluate(L"a()");
    family.LoadScript(L"b()");
    // Blocks the Evaluate listener by the id it got when added, so c() is missing from heard while
    // a() stays.
    family.blockEvaluate(first);
    family.Evaluate(L"c()");
    EXPECT_EQ((std::vector<std::string> { "eval a()", "load b()" }), heard);
    // An event is registered and the switch is on, yet calling the family directly must not run a
    // script.
    EXPECT_TRUE(service->calls.empty());
    EXPECT_TRUE(log.answers.empty());
}

struct ScriptCase {
    const char* what;
    int flashId;
    const wchar_t* object;
    const char* text;
    std::vector<std::string> calls;
};

void PrintTo(const ScriptCase& c, std::ostream* out)
{
    *out << c.what;
}

// Expected calls have the recorder's form. An empty script is still a call, shown as execute and a
// trailing blank. The script ends at the first comment or child element, so second is lost and
// first remains. Blanks are kept: go() with one on each side shows two blanks after execute, one
// of them the recorder's. Load calls carry three zeros. Root names match in either case, but
// evaluate is no command, although the component has a method of that name.
const ScriptCase kScripts[] = {
    { "execute", 1, L"runner", "<execute>go(1)</execute>", { "execute go(1)" } },
    { "upper case root", 1, L"runner", "<EXECUTE>go()</EXECUTE>", { "execute go()" } },
    { "object name in other case", 1, L"RUNNER", "<execute>go()</execute>", { "execute go()" } },
    { "empty element", 1, L"runner", "<execute/>", { "execute " } },
    { "element first", 1, L"runner", "<execute><b>x</b>go()</execute>", { "execute " } },
    { "CDATA markup", 1, L"runner", "<execute><![CDATA[if (a < b && c) f();]]></execute>",
        { "execute if (a < b && c) f();" } },
    { "escaped markup", 1, L"runner", "<execute>a &lt; b &amp;&amp; c</execute>", { "execute a < b && c" } },
    { "comment inside", 1, L"runner", "<execute>first<!-- note -->second</execute>", { "execute first" } },
    { "child element inside", 1, L"runner", "<execute>first<b/>second</execute>", { "execute first" } },
    { "white space kept", 1, L"runner", "<execute> go() </execute>", { "execute  go() " } },
    { "load script", 1, L"runner", "<loadscript>var a = 1;</loadscript>", { "load var a = 1; 0 0 0" } },
    { "load script in other case", 1, L"runner", "<LoadScript>x</LoadScript>", { "load x 0 0 0" } },
    { "load script beyond ASCII", 1, L"runner",
        "<loadscript>s = \"Gr\xC3\xBC\xC3\x9F\x65 \xE2\x9C\x93\";</loadscript>",
        { "load s = \"Gr\xC3\xBC\xC3\x9F\x65 \xE2\x9C\x93\"; 0 0 0" } },
    { "execute beyond ASCII", 1, L"runner", "<execute>\xE2\x9C\x93</execute>", { "execute \xE2\x9C\x93" } },
    { "another root", 1, L"runner", "<evaluate>go()</evaluate>", {} },
    { "another object name", 1, L"walker", "<execute>go()</execute>", {} },
    { "another flash id", 2, L"runner", "<execute>go()</execute>", {} },
    { "not XML", 1, L"runner", "execute", {} },
};

class ScriptTable : public ScriptingFamily, public ::testing::WithParamInterface<ScriptCase> { };

TEST_P(ScriptTable, ReachesTheServiceWhenScriptingIsOn)
{
    const ScriptCase& c = GetParam();
    manager->registerEvent(1, L"runner", L"out", L"1.0");
    familytest::AnswerLog log(hub);
    hub->FSCommand(c.flashId, c.object, familytest::wide(c.text));
    EXPECT_EQ(c.calls, service->calls);
    EXPECT_TRUE(log.answers.empty());
}

TEST_P(ScriptTable, ReachesNoServiceWhenScriptingIsOff)
{
    const ScriptCase& c = GetParam();
    // Reverses what SetUp did, before the event exists. Rows that reach the service in the test
    // above must now reach nothing.
    setScripting(false);
    manager->registerEvent(1, L"runner", L"out", L"1.0");
    hub->FSCommand(c.flashId, c.object, familytest::wide(c.text));
    EXPECT_TRUE(service->calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, ScriptTable, ::testing::ValuesIn(kScripts), caseName<ScriptCase>);

TEST_F(ScriptingFamily, ServiceMissingDropsTheCommand)
{
    manager->registerEvent(1, L"runner", L"out", L"1.0");
    // Takes the recorder out of the registry but keeps it alive, so its call list can still be
    // read at the end.
    ServiceBroker::GetInstance()->unregisterComponent(service.get());
    hub->FSCommand(1, L"runner", L"<execute>go()</execute>");
    hub->FSCommand(1, L"runner", L"<loadscript>go()</loadscript>");
    EXPECT_TRUE(service->calls.empty());
}

// Without the family component the service is not called, though present.
TEST_F(ScriptingFamily, ComponentMissingDropsTheCommand)
{
    // Built directly instead of through the manager, so it is still there when the commands arrive
    // after the reset below.
    CScriptingEvent event(1, L"runner", L"out", L"1.0");
    manager.reset();
    hub->FSCommand(1, L"runner", L"<execute>go()</execute>");
    hub->FSCommand(1, L"runner", L"<loadscript>go()</loadscript>");
    EXPECT_TRUE(service->calls.empty());
}

TEST_F(ScriptingFamily, TwoRegistrationsOfOneNameCallTheServiceTwice)
{
    manager->registerEvent(1, L"runner", L"out", L"1.0");
    manager->registerEvent(1, L"runner", L"out", L"1.0");
    // An event with another object name must not add a call: two registrations of runner, two
    // calls.
    manager->registerEvent(1, L"walker", L"out", L"1.0");
    hub->FSCommand(1, L"runner", L"<execute>go()</execute>");
    EXPECT_EQ((std::vector<std::string> { "execute go()", "execute go()" }), service->calls);
}

TEST_F(ScriptingFamily, TwoStepFormHooksOnlyAtInit)
{
    CScriptingEvent event;
    EXPECT_EQ(0u, event.GetListenerCount());
    event.init(1, L"runner", L"out", L"1.0");
    EXPECT_EQ(1u, event.GetListenerCount());
    hub->FSCommand(1, L"runner", L"<execute>go()</execute>");
    EXPECT_EQ(std::vector<std::string> { "execute go()" }, service->calls);
}

} // namespace
