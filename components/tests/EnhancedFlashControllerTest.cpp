// The controller: what it builds and registers, the "register" command, one
// command and one host event of each family end to end, the order of the
// hub's listeners and the teardown. Controllers are built and destroyed
// once per test: components leave the registry with them.

#include "COrvanFeatureEnabler.h"
#include "CaseName.h"
#include "FamilyTestSupport.h"
#include "RecordingScriptService.h"
#include "libEnhancedFlashController.h"

#include <boost/any.hpp>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Each test gets its own controller, and whatever that controller sends back to a movie through
// the hub's SetVariable is collected in answers. The tests therefore work from the outside: a
// command goes in through the hub, and the result is read from the managers, from the host
// components or from answers.
class EnhancedFlashController : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Built here and not in a constructor, so that a test can call SetUp again after
        // destroying the first controller, as the teardown test does.
        controller = std::make_unique<ClibEnhancedFlashController>();
        // The listener hangs on this controller's hub and goes with it, so a newly built
        // controller needs a new one.
        controller->GetHub()->addSetVariableListener(
            [this](int flashId, CAtlString variable, CAtlString value) {
                // The variable already holds object and variable name joined by a colon, so a line
                // reads like "3 obj:var <OnWriteState/>".
                answers.push_back(std::to_string(flashId) + " " + familytest::utf8(variable) + " "
                    + familytest::utf8(value));
            });
    }
    // Sends a command through the hub, so the controller's own listener and all registered event
    // objects get to see it, in the hub's order. The word is either a command of the controller,
    // such as "register", or the object name of an event object.
    void command(int flashId, const wchar_t* word, const std::string& text)
    {
        controller->GetHub()->FSCommand(flashId, word, familytest::wide(text));
    }
    // With the defaults the event object is reached by the command word "obj" and answers to
    // "obj:var". The arguments go into the XML unescaped, so they must not contain markup
    // characters.
    void registration(int flashId, const char* type, const char* object = "obj", const char* variable = "var")
    {
        command(flashId, L"register",
            std::string("<reg version=\"2.1\"><object>") + object + "</object><type>" + type
                + "</type><variable>" + variable + "</variable></reg>");
    }
    // Every registration of every family: "family flash-id object variable
    // version".
    std::vector<std::string> registrations()
    {
        // The order is that of the add calls below, then the index within a family. It is not the
        // order of registration across families, which matters when a test registers several types
        // and compares the whole list.
        std::vector<std::string> all;
        // A generic lambda, since each manager is a type of its own; a manager only has to offer
        // getEventCount and getEvent.
        const auto add = [&all](const char* family, const auto& manager) {
            for (size_t i = 0; i < manager.getEventCount(); ++i) {
                const IFlashEvent& event = *manager.getEvent(i);
                // Empty fields keep their separating spaces. An event with the object "kept" and
                // neither variable nor version gives "message 5 kept  " with two spaces at the
                // end, and one with all three empty ends in three spaces.
                all.push_back(std::string(family) + " " + std::to_string(event.GetFlashID()) + " "
                    + familytest::utf8(event.GetObjectName()) + " "
                    + familytest::utf8(event.GetVariableName()) + " " + familytest::utf8(event.GetVersion()));
            }
        };
        ClibEnhancedFlashController& c = *controller;
        // The debug-message manager is left out on purpose of the list: its event object stands
        // from the start, and with it the list of a fresh controller could not be empty.
        add("persistence", c.GetPersistenceManager());
        add("pen", c.GetPenManager());
        add("pentray", c.GetPenTrayManager());
        add("recognition", c.GetTextRecognitionManager());
        add("injection", c.GetInjectionManager());
        add("scripting", c.GetScriptingManager());
        add("window", c.GetWindowControlManager());
        add("draganddrop", c.GetDragAndDropManager());
        add("message", c.GetMessageManager());
        add("localization", c.GetLocalizationManager());
        return all;
    }

    // Held by pointer so that a test can destroy the controller in its middle and look at what
    // remains.
    std::unique_ptr<ClibEnhancedFlashController> controller;
    std::vector<std::string> answers; // "flash-id variable value"
};

// The hub and both interfaces of every family are in the registry, each
// under its GUID, and the debug-message event object stands.
TEST_F(EnhancedFlashController, RegistersTheHubAndEveryFamily)
{
    IServiceBroker* registry = ServiceBroker::GetInstance();
    // The cast to IGeneric makes both sides pointers to the same base, so this checks identity:
    // the registry must hand out this controller's hub, not just some hub.
    EXPECT_EQ(static_cast<IGeneric*>(controller->GetHub()),
        registry->getComponent(UUID_IFlashCommunicationComponent));
    // Scripting appears with a single GUID, while the other ten families, debug messages included,
    // have one for the host side and one for the library side. A family added to the controller
    // belongs in this list and in the one of the teardown test.
    const wchar_t* const guids[] = { UUID_IPersistenceHostComponent, UUID_IPersistenceLibComponent,
        UUID_IPenHostComponent, UUID_IPenLibComponent, UUID_IPenTrayHostComponent, UUID_IPenTrayLibComponent,
        UUID_ITextRecognitionHostComponent, UUID_ITextRecognitionLibComponent, UUID_IInjectionHostComponent,
        UUID_IInjectionLibComponent, UUID_IScriptingComponent, UUID_IWindowControlHostComponent,
        UUID_IWindowControlLibComponent, UUID_IDragAndDropHostComponent, UUID_IDragAndDropLibComponent,
        UUID_IMessageHostComponent, UUID_IMessageLibComponent, UUID_ILocalizationHostComponent,
        UUID_ILocalizationLibComponent, UUID_IDebugMessageHostComponent, UUID_IDebugMessageLibComponent };
    // The GUID is streamed into the message because the loop would otherwise not tell which
    // component is missing.
    for (const wchar_t* guid : guids)
        EXPECT_NE(nullptr, registry->getComponent(guid)) << familytest::utf8(guid);
    // No command has been sent yet, so the controller itself must have made this event object.
    EXPECT_EQ(1u, controller->GetDebugMessageManager().getEventCount());
    EXPECT_TRUE(registrations().empty());
}

// One or more commands and the registrations they leave.
struct EnhancedFlashRegisterCase {
    // Names the case in test output.
    const char* what;
    // Sent in this order to one and the same controller, so a later command meets the
    // registrations of the earlier ones.
    std::vector<std::pair<const wchar_t*, const char*>> commands; // word, text; flash id 5
    // Compared as a whole with registrations(): duplicates count, and entries must stand in the
    // family order used there.
    std::vector<std::string> registrations;
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const EnhancedFlashRegisterCase& c, std::ostream* out)
{
    *out << c.what;
}

// Shared by three cases: accepted once, ignored under another command word, and accepted twice
// when sent twice.
const char kPenRegistration[]
    = "<reg "
      "version=\"1.0\"><object>scribble</object><type>XYListener</type><variable>feedback</variable></reg>";

// The cases fix how a registration is read. Command word, child names and type match in any case
// but only as a whole: "registration" and " XYListener" do nothing. The root element may have any
// name; the version is its attribute, while the type counts only as a child. Children may come in
// any order, and a later one with text replaces an earlier one: "first" then "second" leaves
// "pentray 5 second v ", whose last space precedes the empty version. Malformed text and unknown
// types are dropped without an event object.
const EnhancedFlashRegisterCase kEnhancedFlashRegisterCases[] = {
    { "pen", { { L"register", kPenRegistration } }, { "pen 5 scribble feedback 1.0" } },
    { "Register with a capital and xylistener",
        { { L"Register",
            "<a version=\"1.0\"><object>s</object><type>xylistener</type><variable>v</variable></a>" } },
        { "pen 5 s v 1.0" } },
    { "children in the order variable, type, object",
        { { L"REGISTER",
            "<a version=\"1.0\"><variable>v</variable><type>XYListener</type><object>s</object></a>" } },
        { "pen 5 s v 1.0" } },
    { "child names in any case, the last of a name winning",
        { { L"register",
            "<a><OBJECT>first</OBJECT><Type>PenTrayListener</Type><object>second</object><VARIABLE>v</"
            "VARIABLE>"
            "<other>x</other></a>" } },
        { "pentray 5 second v " } },
    { "an element without text leaves the value",
        { { L"register",
            "<a><object>kept</object><object/><object><b/></object><type>MessageListener</type></a>" } },
        { "message 5 kept  " } },
    { "texts beyond ASCII",
        { { L"register",
            "<a version=\"\xC3\xA9\"><object>\xE5\x9B\xBE</object><type>WindowListener</type></a>" } },
        { "window 5 \xE5\x9B\xBE  \xC3\xA9" } },
    { "DebugListener registers nothing",
        { { L"register", "<a><object>o</object><type>DebugListener</type><variable>v</variable></a>" } },
        {} },
    { "an empty type registers nothing",
        { { L"register", "<a><object>o</object><type/><variable>v</variable></a>" } }, {} },
    { "a type with a space registers nothing",
        { { L"register", "<a><object>o</object><type> XYListener</type></a>" } }, {} },
    { "a type as an attribute registers nothing",
        { { L"register", "<a type=\"XYListener\"><object>o</object></a>" } }, {} },
    { "not XML", { { L"register", "XYListener" } }, {} },
    { "no root element", { { L"register", "<!-- <a><type>XYListener</type></a> -->" } }, {} },
    { "another command word", { { L"registration", kPenRegistration } }, {} },
    { "two identical registrations", { { L"register", kPenRegistration }, { L"register", kPenRegistration } },
        { "pen 5 scribble feedback 1.0", "pen 5 scribble feedback 1.0" } },
    { "every listener type",
        { { L"register", "<a><type>persistencelistener</type></a>" },
            { L"register", "<a><type>XYLISTENER</type></a>" },
            { L"register", "<a><type>PenTrayListener</type></a>" },
            { L"register", "<a><type>RecognitionListener</type></a>" },
            { L"register", "<a><type>InjectorEventListener</type></a>" },
            { L"register", "<a><type>ScriptingListener</type></a>" },
            { L"register", "<a><type>WindowListener</type></a>" },
            { L"register", "<a><type>DragDropListener</type></a>" },
            { L"register", "<a><type>MessageListener</type></a>" },
            { L"register", "<a><type>LocalizationListener</type></a>" } },
        { "persistence 5   ", "pen 5   ", "pentray 5   ", "recognition 5   ", "injection 5   ",
            "scripting 5   ", "window 5   ", "draganddrop 5   ", "message 5   ", "localization 5   " } },
};

// A class of its own because googletest does not allow TEST_F and TEST_P in one suite.
// WithParamInterface suffices, as the base fixture already derives from Test.
class EnhancedFlashRegisterTable : public EnhancedFlashController,
                                   public ::testing::WithParamInterface<EnhancedFlashRegisterCase> { };

TEST_P(EnhancedFlashRegisterTable, Registers)
{
    for (const auto& c : GetParam().commands)
        command(5, c.first, c.second);
    EXPECT_EQ(GetParam().registrations, registrations());
    // Registering is silent: neither success nor rejection is reported to the movie.
    EXPECT_TRUE(answers.empty());
}

// The last argument supplies the test names in place of the bare index; googletest demands that
// they be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Table, EnhancedFlashRegisterTable, ::testing::ValuesIn(kEnhancedFlashRegisterCases),
    caseName<EnhancedFlashRegisterCase>);

TEST_F(EnhancedFlashController, WindowControlRegistrationCarriesTheCommandsFlashId)
{
    // A negative id shows that the flash id is carried as a signed number all the way from the
    // command to the answer.
    command(-42, L"register", "<a><object>w</object><type>WindowListener</type><variable>v</variable></a>");
    ASSERT_EQ(1u, controller->GetWindowControlManager().getEventCount());
    EXPECT_EQ(-42, controller->GetWindowControlManager().getEvent(0)->GetFlashID());
    // Not subscribed yet, so this call must produce no answer. The same call after the
    // subscription must produce one.
    controller->GetWindowControlManager().getComponent()->onSelected(-42);
    command(-42, L"w", "<OnSubscribe>onSelected</OnSubscribe>");
    controller->GetWindowControlManager().getComponent()->onSelected(-42);
    // Two calls of onSelected but a single answer: comparing the whole vector proves that the
    // first was held back.
    EXPECT_EQ(std::vector<std::string> { "-42 w:v <onSelected><id>29</id></onSelected>" }, answers);
}

// Without "object" or "variable" a registration stands all the same; its
// answers go to ":variable" or "object:".
TEST_F(EnhancedFlashController, RegistrationWithoutObjectOrVariable)
{
    // Two movies, each lacking a different part, so that the flash id alone tells the two answers
    // apart.
    command(1, L"register", "<a><type>MessageListener</type><variable>var</variable></a>");
    command(2, L"register", "<a><object>obj</object><type>MessageListener</type></a>");
    CMessageComponent& host = *controller->GetMessageManager().getComponent();
    host.onSendHostMessage(1, L"a");
    host.onSendHostMessage(2, L"b");
    // An assertion that ends the test, since the lines below index into the vector.
    ASSERT_EQ(2u, answers.size());
    // Finding the text at position 0 is a prefix test; the rest of the answer is left open here.
    EXPECT_EQ(0u, answers[0].find("1 :var <onSendHostMessage>")) << answers[0];
    EXPECT_EQ(0u, answers[1].find("2 obj: <onSendHostMessage>")) << answers[1];
    // The object name is empty: only an empty command word reaches it.
    std::vector<std::string> heard;
    host.addonSendFlashMessageListener([&heard](int flashId, CAtlString text) {
        heard.push_back(std::to_string(flashId) + familytest::utf8(text));
    });
    // The empty word equals the empty object name of movie 1, so this one arrives.
    command(1, L"", "<onSendFlashMessage>x</onSendFlashMessage>");
    // The word "obj" is the object name of movie 2, but the command comes from movie 1. Word and
    // flash id must both fit, so nobody hears it and only "1x" is recorded.
    command(1, L"obj", "<onSendFlashMessage>y</onSendFlashMessage>");
    EXPECT_EQ(std::vector<std::string> { "1x" }, heard);
}

// One family end to end: its registration, its commands and what the host
// hears of them, then one host event and the answer's start.
struct EnhancedFlashFamilyCase {
    const char* what;
    const char* type;
    // Sent in order; a subscription needed by the host event has to be among them.
    std::vector<const char*> commands; // to object "obj" of flash id 3
    // Attaches the host's listeners before any command is sent. Null for scripting, whose effect
    // is read from the script service instead.
    std::function<void(ClibEnhancedFlashController&, std::vector<std::string>&)> listen;
    std::vector<std::string> heard;
    std::function<void(ClibEnhancedFlashController&)> hostEvent; // null: the family has none
    // Begins with the flash id and "obj:var", so the addressee is checked as well as the message.
    // Null exactly where hostEvent is null.
    const char* answer; // the start of the one answer
};

void PrintTo(const EnhancedFlashFamilyCase& c, std::ostream* out)
{
    *out << c.what;
}

using EfController = ClibEnhancedFlashController;
using EfHeard = std::vector<std::string>;

// Builds the lines for heard. The rest must bring its own leading space: "consumed", 3 and " true"
// give "consumed 3 true".
std::string efSays(const char* what, int flashId, const std::string& rest = "")
{
    return std::string(what) + " " + std::to_string(flashId) + rest;
}

// One row per listener type. Pen, pen tray, drag and drop and localisation subscribe first,
// because their host event is sent only to subscribers; the remaining host events are answered
// without a subscription. That includes sendZoomRatio of window control, although onSelected of
// the same family does need one.
const EnhancedFlashFamilyCase kEnhancedFlashFamilyCases[] = {
    { "pen", "XYListener", { "<EventConsumed>TRUE</EventConsumed>", "<OnSubscribe>OnPenUp</OnSubscribe>" },
        [](EfController& c, EfHeard& heard) {
            // Only this listener is attached, so the subscription in the same row leaves no line
            // in heard.
            c.GetPenManager().getComponent()->addEventConsumedListener([&heard](int flashId, bool consumed) {
                heard.push_back(efSays("consumed", flashId, consumed ? " true" : " false"));
            });
        },
        { "consumed 3 true" },
        [](EfController& c) {
            c.GetPenManager().getComponent()->OnPenUp(3, 1.0f, 2.0f, 0.0f, CBoardIDData(3, 7, 0, 2));
        },
        "3 obj:var <OnPenUp><id>3</id><pid>7</pid>" },
    { "pen tray", "PenTrayListener", { "<OnSubscribe>OnEraser</OnSubscribe>" },
        [](EfController& c, EfHeard& heard) {
            // Here the subscription itself is what the host hears, with the event name as the
            // movie wrote it.
            c.GetPenTrayManager().getComponent()->addOnSubscribeListener(
                [&heard](int flashId, CAtlString name) {
                    heard.push_back(efSays("sub", flashId, " " + familytest::utf8(name)));
                });
        },
        { "sub 3 OnEraser" },
        [](EfController& c) { c.GetPenTrayManager().getComponent()->OnEraser(3, CBoardIDData(6, 7, 0, 2)); },
        "3 obj:var <OnEraser><id>6</id>" },
    { "text recognition", "RecognitionListener", { "<GetText><timestamp>5</timestamp></GetText>" },
        [](EfController& c, EfHeard& heard) {
            c.GetTextRecognitionManager().getComponent()->addGetTextListener(
                [&heard](int flashId, int timestamp) {
                    heard.push_back(efSays("text", flashId, " " + std::to_string(timestamp)));
                });
        },
        { "text 3 5" },
        [](EfController& c) {
            CAtlString texts[] = { L"word" };
            c.GetTextRecognitionManager().getComponent()->onRecognizedText(3, 1, 5, 1, texts);
        },
        "3 obj:var <OnRecognizedText>" },
    { "injection", "InjectorEventListener",
        { "<OnInjectText><x>1</x><y>2</y><text>hi</text></OnInjectText>" },
        [](EfController& c, EfHeard& heard) {
            c.GetInjectionManager().getComponent()->addInjectTextListener(
                [&heard](int flashId, int x, int y, CAtlString text) {
                    // Both coordinates are checked through their sum, with the text directly
                    // behind it: 1 and 2 and "hi" give "3hi".
                    heard.push_back(
                        efSays("inject", flashId, " " + std::to_string(x + y) + familytest::utf8(text)));
                });
        },
        { "inject 3 3hi" }, nullptr, nullptr },
    { "persistence", "PersistenceListener", { "<OnSetState>s</OnSetState>" },
        [](EfController& c, EfHeard& heard) {
            // The third argument is left unnamed and does not enter the comparison.
            c.GetPersistenceManager().getComponent()->addOnSetStateListener(
                [&heard](int flashId, CAtlString state, CAtlString) {
                    heard.push_back(efSays("state", flashId, " " + familytest::utf8(state)));
                });
        },
        { "state 3 s" }, [](EfController& c) { c.GetPersistenceManager().getComponent()->OnWriteState(3); },
        "3 obj:var <OnWriteState/>" },
    { "scripting", "ScriptingListener", { "<execute>go()</execute>" }, nullptr, { "execute go()" }, nullptr,
        nullptr },
    { "window control", "WindowListener", { "<onClose/>" },
        [](EfController& c, EfHeard& heard) {
            c.GetWindowControlManager().getComponent()->addonCloseListener(
                [&heard](int flashId) { heard.push_back(efSays("close", flashId)); });
        },
        { "close 3" },
        [](EfController& c) { c.GetWindowControlManager().getComponent()->sendZoomRatio(3, 1.5f); },
        "3 obj:var <sendZoomRatio><id>32</id><zoomratio>1.500000</zoomratio>" },
    { "drag and drop", "DragDropListener",
        { "<SupportedType>text</SupportedType>", "<OnSubscribe>dragDropLeave</OnSubscribe>" },
        [](EfController& c, EfHeard& heard) {
            c.GetDragAndDropManager().getComponent()->addSupportedTypeListener(
                [&heard](int flashId, CAtlString type) {
                    heard.push_back(efSays("type", flashId, " " + familytest::utf8(type)));
                });
        },
        { "type 3 text" },
        [](EfController& c) { c.GetDragAndDropManager().getComponent()->DragDropLeave(3); },
        "3 obj:var <dragDropLeave><id>26</id></dragDropLeave>" },
    { "message", "MessageListener", { "<onSendFlashMessage>hi</onSendFlashMessage>" },
        [](EfController& c, EfHeard& heard) {
            c.GetMessageManager().getComponent()->addonSendFlashMessageListener(
                [&heard](int flashId, CAtlString text) {
                    heard.push_back(efSays("message", flashId, " " + familytest::utf8(text)));
                });
        },
        { "message 3 hi" },
        [](EfController& c) { c.GetMessageManager().getComponent()->onSendHostMessage(3, L"x"); },
        "3 obj:var <onSendHostMessage><id>31</id>" },
    { "localisation", "LocalizationListener",
        { "<GetCurrentLanguage/>", "<OnSubscribe>languageChanged</OnSubscribe>" },
        [](EfController& c, EfHeard& heard) {
            c.GetLocalizationManager().getComponent()->addOnGetCurrentLanguageListener(
                [&heard](int flashId) { heard.push_back(efSays("language", flashId)); });
        },
        { "language 3" },
        [](EfController& c) { c.GetLocalizationManager().getComponent()->OnLanguageChanged(3, L"de"); },
        "3 obj:var <languageChanged><id>35</id><locale>de</locale></languageChanged>" },
};

class EnhancedFlashFamilyTable : public EnhancedFlashController,
                                 public ::testing::WithParamInterface<EnhancedFlashFamilyCase> { };

TEST_P(EnhancedFlashFamilyTable, EndToEnd)
{
    const EnhancedFlashFamilyCase& c = GetParam();
    // The scripting family runs content scripts only when the host says so.
    COrvanFeatureEnabler::Instance()->SetEnabled(CScriptingEvent::FeatureSwitch, true, boost::any());
    // Has to exist before the commands are sent, since it records the script calls they cause.
    CRecordingScriptService service;
    EfHeard heard;
    if (c.listen)
        c.listen(*controller, heard);
    registration(3, c.type);
    // Without exactly one event object the checks below would say nothing about the family, so the
    // test stops here.
    ASSERT_EQ(1u, registrations().size());
    // Each command goes out twice, from movie 3 and from movie 4. If the flash id were ignored,
    // heard would get an extra line.
    for (const char* text : c.commands) {
        command(3, L"obj", text);
        // Another movie's command reaches no one.
        command(4, L"obj", text);
    }
    // A row without a listener is judged by the script service, which must have recorded "execute
    // go()"; all others are judged by what their listener heard.
    EXPECT_EQ(c.heard, c.listen ? heard : service.calls);
    // Commands and subscriptions cause no answer by themselves, so the one answer counted below
    // can only come from the host event.
    EXPECT_TRUE(answers.empty());
    // Injection and scripting have no host event and end here.
    if (c.hostEvent) {
        c.hostEvent(*controller);
        ASSERT_EQ(1u, answers.size());
        EXPECT_EQ(0u, answers[0].find(c.answer)) << answers[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EnhancedFlashFamilyTable, ::testing::ValuesIn(kEnhancedFlashFamilyCases),
    caseName<EnhancedFlashFamilyCase>);

TEST_F(EnhancedFlashController, DebugMessagesNeedNoRegistration)
{
    std::vector<std::string> heard;
    controller->GetDebugMessageManager().getComponent()->addOnWarnMessageListener(
        [&heard](int flashId, CAtlString text) {
            heard.push_back(efSays("warn", flashId, " " + familytest::utf8(text)));
        });
    // Flash id 9 has registered nothing. The command word alone selects the kind of message, in
    // capitals here, and the text is passed on as it is, not parsed as XML: "<now>" would not be
    // well-formed.
    command(9, L"WARN", "careful <now>");
    EXPECT_EQ(std::vector<std::string> { "warn 9 careful <now>" }, heard);
}

// The controller's listener is the hub's first, the debug-message event
// the second, family event objects follow in the order of registration:
// blocking an id silences exactly that one.
TEST_F(EnhancedFlashController, HubListenerOrder)
{
    CFlashCommunicationDelegates& hub = controller->GetHubDelegates();
    // Connections are numbered from 0, so a last index of 1 means two listeners: the controller at
    // 0 and the debug-message event at 1.
    EXPECT_EQ(1, hub.FSCommand.getLastConnection());
    std::vector<std::string> heard;
    controller->GetDebugMessageManager().getComponent()->addOnTraceMessageListener(
        [&heard](int, CAtlString text) { heard.push_back("trace " + familytest::utf8(text)); });
    controller->GetInjectionManager().getComponent()->addInjectTextListener(
        [&heard](int, int, int, CAtlString text) { heard.push_back("inject " + familytest::utf8(text)); });
    registration(1, "InjectorEventListener", "first");
    registration(1, "InjectorEventListener", "second");
    // The two registrations took the indices 2 for "first" and 3 for "second".
    EXPECT_EQ(3, hub.FSCommand.getLastConnection());

    // Silences "first" only: "inject 1" must be missing from heard while "inject 2" arrives.
    hub.FSCommand.block(2);
    command(1, L"first", "<OnInjectText><text>1</text></OnInjectText>");
    command(1, L"second", "<OnInjectText><text>2</text></OnInjectText>");
    // With the debug-message event blocked the trace "3" is lost. After unblocking, "4" is heard,
    // so blocking suspends a connection without removing it.
    hub.FSCommand.block(1);
    command(1, L"trace", "3");
    hub.FSCommand.unblock(1);
    command(1, L"trace", "4");
    // Index 0 is the controller itself, so the registration of "third" finds no one to act on it
    // and the count stays at 2.
    hub.FSCommand.block(0);
    registration(1, "InjectorEventListener", "third");
    EXPECT_EQ(2u, controller->GetInjectionManager().getEventCount());
    EXPECT_EQ((std::vector<std::string> { "inject 2", "trace 4" }), heard);
}

// An event object registered under the object name "register" hears the
// registration commands too, after the controller has acted on them.
TEST_F(EnhancedFlashController, EventObjectNamedRegisterHearsRegistrations)
{
    std::vector<std::string> heard;
    controller->GetInjectionManager().getComponent()->addInjectTextListener(
        [&heard](int flashId, int, int, CAtlString text) {
            heard.push_back(efSays("inject", flashId, " " + familytest::utf8(text)));
        });
    // The object name is also the word the event object listens for, so from now on it shares the
    // word "register" with the controller.
    registration(1, "InjectorEventListener", "register");
    // One text serves two readers. The controller takes object and type from the children and
    // ignores the root's name; the injection event goes by the root OnInjectText and takes the
    // text "t".
    command(1, L"Register",
        "<OnInjectText><object>o</object><type>MessageListener</type><text>t</text></OnInjectText>");
    EXPECT_EQ(std::vector<std::string> { "inject 1 t" }, heard);
    // The event object that listens along must not keep the controller from registering the
    // message listener.
    EXPECT_EQ(1u, controller->GetMessageManager().getEventCount());
}

// A controller with registrations everywhere, destroyed: nothing of it is
// found any more, and the next controller works.
TEST_F(EnhancedFlashController, TeardownLeavesNothingBehind)
{
    for (const char* type : { "PersistenceListener", "XYListener", "PenTrayListener", "RecognitionListener",
             "InjectorEventListener", "ScriptingListener", "WindowListener", "DragDropListener",
             "MessageListener", "LocalizationListener" })
        registration(1, type);
    // All ten event objects share the word "obj", so each subscription is offered to all of them.
    // The point is to destroy the controller while subscriptions are in force.
    for (const char* subscription : { "OnPenDown", "OnEraser", "onEnter", "dragDropDrop", "languageChanged" })
        command(1, L"obj", std::string("<OnSubscribe>") + subscription + "</OnSubscribe>");
    // Makes sure that there is something to tear down; subscribing adds no event objects.
    ASSERT_EQ(10u, registrations().size());
    // From here until SetUp the pointer is null, so the helpers of the fixture must not be called.
    controller.reset();

    IServiceBroker* registry = ServiceBroker::GetInstance();
    // The same GUIDs as in the registration test plus that of the hub, which is compared
    // separately there.
    const wchar_t* const guids[] = { UUID_IFlashCommunicationComponent, UUID_IPersistenceHostComponent,
        UUID_IPersistenceLibComponent, UUID_IPenHostComponent, UUID_IPenLibComponent,
        UUID_IPenTrayHostComponent, UUID_IPenTrayLibComponent, UUID_ITextRecognitionHostComponent,
        UUID_ITextRecognitionLibComponent, UUID_IInjectionHostComponent, UUID_IInjectionLibComponent,
        UUID_IScriptingComponent, UUID_IWindowControlHostComponent, UUID_IWindowControlLibComponent,
        UUID_IDragAndDropHostComponent, UUID_IDragAndDropLibComponent, UUID_IMessageHostComponent,
        UUID_IMessageLibComponent, UUID_ILocalizationHostComponent, UUID_ILocalizationLibComponent,
        UUID_IDebugMessageHostComponent, UUID_IDebugMessageLibComponent };
    for (const wchar_t* guid : guids)
        EXPECT_EQ(nullptr, registry->getComponent(guid)) << familytest::utf8(guid);
    // The same question asked through the smart pointer that looks a component up by its GUID: it
    // must come out empty and not hold a destroyed object.
    EXPECT_EQ(nullptr, CGenPtr<IPenHostComponent>(UUID_IPenHostComponent).get());
    EXPECT_EQ(nullptr, CGenPtr<IWindowControlHostComponent>(UUID_IWindowControlHostComponent).get());
    EXPECT_EQ(nullptr, CGenPtr<IDragAndDropHostComponent>(UUID_IDragAndDropHostComponent).get());
    EXPECT_EQ(nullptr, CGenPtr<IFlashCommunicationComponent>(UUID_IFlashCommunicationComponent).get());

    // Builds the second controller and attaches the answer listener to its new hub.
    SetUp();
    // The vector belongs to the fixture and outlives the first controller, so its old content has
    // to go before the comparison below.
    answers.clear();
    registration(1, "DragDropListener");
    command(1, L"obj", "<OnSubscribe>dragDropLeave</OnSubscribe>");
    controller->GetDragAndDropManager().getComponent()->DragDropLeave(1);
    // A single answer shows that the new controller works and that no subscription of the old one
    // answers a second time.
    EXPECT_EQ(std::vector<std::string> { "1 obj:var <dragDropLeave><id>26</id></dragDropLeave>" }, answers);
}

} // namespace
