// The pen and pen-tray families: their components, the content's commands,
// the subscriptions and the exact messages the content receives.

#include "CaseName.h"
#include "CommaGlobalLocale.h"
#include "PathNameFunctions.h"
#include "PenEventManager.h"
#include "PenTrayEventManager.h"
#include "ProbeHub.h"

#include <boost/make_shared.hpp>
#include <cctype>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The text goes through UTF-8 so that it can be compared with plain string literals. The temporary
// CAtlStringA lives until the return value has copied its characters, and the copy stops at the
// first null character.
std::string narrow(const CAtlString& text)
{
    return CAtlStringA(MakeUTF8StringFromUnicodeString(text)).GetString();
}

// Replaces every occurrence of from, left to right. The argument from must not be empty, because
// find would then match at each position and the loop would not end.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, so a replacement that itself contains from is
    // not expanded again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Works byte by byte, which is enough for the plain ASCII event names passed to it.
std::string lower(std::string text)
{
    // std::tolower is undefined for negative values other than EOF, and a char may be signed,
    // hence the cast to unsigned char first.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Selects the manager and component in the fixture's helpers. They test only for Pen, so any other
// value is handled as the pen tray.
enum FamilyKind { Pen, PenTray };

// What a test needs to know of a family.
struct Family {
    const char* what;
    FamilyKind kind;
    // Expected as the second entry of the component's GUID list, behind IGeneric and before the
    // library interface.
    const wchar_t* hostGuid;
    // Compared exactly with the name the component reports, so the small letters matter.
    const char* hostName;
    const wchar_t* libraryGuid;
    const char* libraryName;
    // The three events, in subscription order.
    const char* events[3];
    // An event of the other family.
    const char* foreignEvent;
};

// A position in events is also the index that fire() takes: 0 fires OnPenDown, 1 OnPenMove and 2
// OnPenUp. Reordering the names without changing fire() would make tests subscribe to one event
// and fire another.
const Family kPen { "pen", Pen, UUID_IPenHostComponent, "ipenhostcomponents", UUID_IPenLibComponent,
    "ipenlibcomponents", { "OnPenDown", "OnPenMove", "OnPenUp" }, "OnPenSelect" };
// Index 1 is OnNoTool and index 2 is OnEraser, the order in which fire() branches. The foreign
// event of each family is the first event of the other.
const Family kPenTray { "pen tray", PenTray, UUID_IPenTrayHostComponent, "ipentrayhostcomponents",
    UUID_IPenTrayLibComponent, "ipentraylibcomponents", { "OnPenSelect", "OnNoTool", "OnEraser" },
    "OnPenDown" };

// GoogleTest finds this overload by argument-dependent lookup and prints the short name instead of
// the bytes of the struct. It has to stay in the namespace of Family.
void PrintTo(const Family& family, std::ostream* out)
{
    *out << family.what;
}

// Carries a test's whole round trip: command() plays the content and speaks to the hub, fire()
// plays the host and calls the component, and whatever is sent back to the content collects in
// answers. GoogleTest builds a new fixture object for each test, so registrations and answers do
// not carry over.
class PenFamilies : public ::testing::Test {
protected:
    // A derived fixture that overrides this must call it, or answers stays empty whatever the
    // content is sent.
    void SetUp() override
    {
        // Records each variable set through the hub as one string, for example "1 scribble:out
        // <OnPenUp>...". The tests split these strings at the spaces or compare them whole.
        hub->addSetVariableListener([this](int flashId, CAtlString variable, CAtlString value) {
            answers.push_back(std::to_string(flashId) + " " + narrow(variable) + " " + narrow(value));
        });
    }

    // Reaches IGeneric by way of the host interface. ComponentListsItsInterfaces compares this
    // very address with the one the registry returns, so keep the path. The caller does not own
    // the pointer.
    IGeneric* component(const Family& family)
    {
        if (family.kind == Pen)
            return static_cast<IPenHostComponent*>(pens.getComponent().get());
        return static_cast<IPenTrayHostComponent*>(trays.getComponent().get());
    }

    // Passes a fixed version, which the tests using this helper do not look at. Tests that care
    // about the version call the manager or the event directly.
    void registerEvent(const Family& family, int flashId, const wchar_t* object, const wchar_t* variable)
    {
        if (family.kind == Pen)
            pens.registerEvent(flashId, object, variable, L"1.0");
        else
            trays.registerEvent(flashId, object, variable, L"1.0");
    }

    // The family's event number index, as the host fires it.
    void fire(const Family& family, int index, int flashId)
    {
        // The first identifier is the index plus one, so the three events of a family carry 1, 2
        // and 3. The other identifiers are the same for all of them.
        const CBoardIDData ids(index + 1, 7, 0, 2);
        if (family.kind == Pen) {
            CPenComponent& pen = *pens.getComponent();
            // The last branch takes whatever is neither 0 nor 1, so callers must keep the index
            // between 0 and 2.
            if (index == 0)
                pen.OnPenDown(flashId, 1.0f, 2.0f, 0.0f, CRGBColour(1, 2, 3), 4, ids);
            else if (index == 1)
                pen.OnPenMove(flashId, 1.0f, 2.0f, 0.0f, ids);
            else
                pen.OnPenUp(flashId, 1.0f, 2.0f, 0.0f, ids);
        } else {
            CPenTrayComponent& tray = *trays.getComponent();
            if (index == 0)
                tray.OnPenSelect(flashId, CRGBColour(1, 2, 3), 4, CRGBColour(5, 6, 7), 8, ids);
            else if (index == 1)
                tray.OnNoTool(flashId, ids);
            else
                tray.OnEraser(flashId, ids);
        }
    }

    // Calls the component directly, with no command text and no object name, unlike command(),
    // which goes through the hub and has its text parsed.
    void hostSubscribe(const Family& family, int flashId, const wchar_t* eventName)
    {
        if (family.kind == Pen)
            pens.getComponent()->OnSubscribe(flashId, eventName);
        else
            trays.getComponent()->OnSubscribe(flashId, eventName);
    }

    // Sends text as if the movie with this flash id had issued it. The text is read as UTF-8 and
    // widened, so callers can build it from ordinary strings.
    void command(int flashId, const wchar_t* object, const std::string& text)
    {
        hub->FSCommand(flashId, object, MakeWideStringFromUTF8String(text.c_str()));
    }

    // Declared before the managers, so it is constructed before them and destroyed after them.
    CProbeHub hub;
    CPenEventManager pens;
    CPenTrayEventManager trays;
    std::vector<std::string> answers; // "flash-id variable value"
};

// Runs each test body once per family. The bodies reach the right manager through the fixture's
// helpers or by branching on the kind.
class PenFamily : public PenFamilies, public ::testing::WithParamInterface<Family> { };

// GoogleTest allows only letters, digits and underscores in such a name, so the description "pen
// tray" with its space cannot be used here.
std::string familyName(const ::testing::TestParamInfo<Family>& info)
{
    return info.param.kind == Pen ? "Pen" : "PenTray";
}

// Both interfaces on one GUID list, found in the registry under each.
TEST_P(PenFamily, ComponentListsItsInterfaces)
{
    const Family& family = GetParam();
    IGeneric* found = component(family);
    // Asserted before getGUIDs is called, because the array below has room for exactly three
    // entries and count goes in as 0, which tells the callee nothing about that size.
    ASSERT_EQ(3, found->countSupportedInterfaces());
    CGUIDHolder holders[3];
    int count = 0;
    found->getGUIDs(count, holders);
    ASSERT_EQ(3, count);
    // The order is part of the expectation: IGeneric first, then the host interface, then the
    // library interface. IGeneric keeps its capitals while the other two names are in small
    // letters.
    EXPECT_EQ(CAtlString(UUID_IGeneric), holders[0].getGUID());
    EXPECT_EQ(CAtlString(L"IGeneric"), holders[0].getName());
    EXPECT_EQ(CAtlString(family.hostGuid), holders[1].getGUID());
    EXPECT_EQ(CAtlString(family.hostName), holders[1].getName());
    EXPECT_EQ(CAtlString(family.libraryGuid), holders[2].getGUID());
    EXPECT_EQ(CAtlString(family.libraryName), holders[2].getName());

    // Either GUID must lead to the same object, not to two objects that behave alike, so the
    // pointers themselves are compared.
    IServiceBroker* registry = ServiceBroker::GetInstance();
    EXPECT_EQ(found, registry->getComponent(family.hostGuid));
    EXPECT_EQ(found, registry->getComponent(family.libraryGuid));
    // The registry matches exactly, the component in any letter case.
    CAtlString lowerGuid(family.libraryGuid);
    // The GUID needs at least one capital letter for this check. Without one the lowered copy
    // would equal the registered GUID and the registry would find it.
    lowerGuid.MakeLower();
    EXPECT_EQ(nullptr, registry->getComponent(lowerGuid));
    EXPECT_EQ(found, found->queryInterface(lowerGuid));
}

// Subscribing and unsubscribing through either interface is one delegate each.
template <class Host, class Library> void expectSharedSubscriptionDelegates(Host* host, Library* library)
{
    // A fatal assertion only returns from the function it stands in, which must be void. The
    // callers do nothing after this call, so nothing runs on with a null pointer.
    ASSERT_TRUE(host && library);
    // The listeners hold a reference to this local vector and stay attached to the component, so
    // nothing may fire these subscriptions once the function has returned.
    std::vector<std::string> heard;
    const int first = library->addOnSubscribeListener([&heard](int flashId, CAtlString name) {
        heard.push_back("lib sub " + std::to_string(flashId) + narrow(name));
    });
    const int second = host->addOnSubscribeListener([&heard](int flashId, CAtlString name) {
        heard.push_back("host sub " + std::to_string(flashId) + narrow(name));
    });
    // Consecutive ids show that both interfaces draw on one counter. Separate delegates would each
    // count for themselves.
    EXPECT_EQ(first + 1, second);
    const int third = host->addOnUnsubscribeListener([&heard](int flashId, CAtlString name) {
        heard.push_back("host unsub " + std::to_string(flashId) + narrow(name));
    });
    const int fourth = library->addOnUnsubscribeListener([&heard](int flashId, CAtlString name) {
        heard.push_back("lib unsub " + std::to_string(flashId) + narrow(name));
    });
    // The unsubscribe listeners are added in the opposite order, host first, so the expected list
    // below also shows that listeners are called in the order they were added, not by interface.
    EXPECT_EQ(third + 1, fourth);

    // Each call through either interface must reach both listeners, so these four calls give the
    // first eight entries of the expected list.
    host->OnSubscribe(3, L"a");
    library->OnSubscribe(4, L"b");
    host->OnUnsubscribe(5, L"c");
    library->OnUnsubscribe(6, L"d");
    // The listener was added through the host and is blocked through the library. The next
    // subscription is therefore heard only as "lib sub 7e".
    library->blockOnSubscribe(second);
    library->OnSubscribe(7, L"e");
    // Removal through the host leaves only the library's listener, so the last call gives "lib
    // unsub 8f" alone.
    host->removeOnUnsubscribeListener(third);
    host->OnUnsubscribe(8, L"f");
    EXPECT_EQ(
        (std::vector<std::string> { "lib sub 3a", "host sub 3a", "lib sub 4b", "host sub 4b", "host unsub 5c",
            "lib unsub 5c", "host unsub 6d", "lib unsub 6d", "lib sub 7e", "lib unsub 8f" }),
        heard);
}

TEST_P(PenFamily, SubscriptionsOnBothInterfacesReachOneDelegate)
{
    if (GetParam().kind == Pen) {
        // Obtained from the GUID alone, as a user of the library interface would do it, while the
        // host pointer comes from the manager.
        const CGenPtr<IPenLibComponent> library(UUID_IPenLibComponent);
        expectSharedSubscriptionDelegates<IPenHostComponent, IPenLibComponent>(
            pens.getComponent().get(), library.get());
    } else {
        const CGenPtr<IPenTrayLibComponent> library(UUID_IPenTrayLibComponent);
        expectSharedSubscriptionDelegates<IPenTrayHostComponent, IPenTrayLibComponent>(
            trays.getComponent().get(), library.get());
    }
}

// A subscription made by the host names no object, yet the registered movie must hear the event
// just as after its own command.
TEST_P(PenFamily, HostSubscriptionActsLikeTheContents)
{
    const Family& family = GetParam();
    registerEvent(family, 1, L"scribble", L"out");
    const std::string name = family.events[1];
    hostSubscribe(family, 1, MakeWideStringFromUTF8String(name.c_str()));
    fire(family, 1, 1);
    // Must be fatal, since the next line reads the first element.
    ASSERT_EQ(1u, answers.size());
    // A position of 0 means that the answer starts with this text, such as "1 scribble:out
    // <OnPenMove>". The rest of the message is left to the PenFamilyMessages tests.
    EXPECT_EQ(0u, answers[0].find("1 scribble:out <" + name + ">")) << answers[0];
}

TEST_P(PenFamily, SubscribeWithoutTextStillReachesItsListeners)
{
    const Family& family = GetParam();
    registerEvent(family, 1, L"scribble", L"out");
    std::vector<std::string> heard;
    const auto listener = [&heard](int flashId, CAtlString name) {
        heard.push_back(std::to_string(flashId) + ":" + narrow(name));
    };
    if (family.kind == Pen)
        pens.getComponent()->addOnSubscribeListener(listener);
    else
        trays.getComponent()->addOnSubscribeListener(listener);
    // The self-closed element and the empty one must act alike: the listener is called with an
    // empty name, recorded as "1:".
    command(1, L"scribble", "<OnSubscribe/>");
    command(1, L"scribble", "<OnSubscribe></OnSubscribe>");
    EXPECT_EQ((std::vector<std::string> { "1:", "1:" }), heard);
    // All three events are fired, so an empty name taken as a subscription to any of them would
    // show up in answers.
    for (int index = 0; index < 3; ++index)
        fire(family, index, 1);
    EXPECT_TRUE(answers.empty());
}

// An event object released alone, as when its manager cannot store it,
// leaves no listener behind, subscribed or not.
TEST_P(PenFamily, ReleasedEventObjectHearsNothing)
{
    const Family& family = GetParam();
    {
        // Lives only in this block and is held by no manager, so the closing brace destroys it
        // together with its subscriptions.
        boost::shared_ptr<IFlashEvent> event;
        if (family.kind == Pen)
            event = boost::make_shared<CPenXYEvent>(1, L"scribble", L"out", L"");
        else
            event = boost::make_shared<CPenTrayEvent>(1, L"scribble", L"out", L"");
        const std::string name = family.events[0];
        command(1, L"scribble", "<OnSubscribe>" + name + "</OnSubscribe>");
        // Shows that the object really was hooked up, with one event subscribed, before it is
        // released. Otherwise the silence afterwards would prove nothing.
        EXPECT_EQ(4u, event->GetListenerCount());
    }
    fire(family, 0, 1);
    // The first shot covers an event listener left behind. This command and the second shot cover
    // a left-over command listener, which would subscribe again.
    command(1, L"scribble", std::string("<OnSubscribe>") + family.events[0] + "</OnSubscribe>");
    fire(family, 0, 1);
    EXPECT_TRUE(answers.empty());
}

// Registrations of one object repeated: each passes a command's
// subscription on (the host hears every pass), and every registration of
// the movie hears its event once.
TEST_P(PenFamily, RepeatedRegistrationsTakeACommandsSubscriptionOnce)
{
    const Family& family = GetParam();
    // Three identical registrations, one with another object name on the same flash id and one on
    // another flash id. They separate matching by object name, which commands use, from matching
    // by flash id, which events use.
    for (int i = 0; i < 3; ++i)
        registerEvent(family, 1, L"scribble", L"out");
    registerEvent(family, 1, L"other", L"two");
    registerEvent(family, 2, L"scribble", L"elsewhere");
    std::vector<std::string> heard;
    const auto subscribed = [&heard](int flashId, CAtlString name) {
        heard.push_back("sub " + std::to_string(flashId) + ":" + narrow(name));
    };
    const auto unsubscribed = [&heard](int flashId, CAtlString name) {
        heard.push_back("unsub " + std::to_string(flashId) + ":" + narrow(name));
    };
    if (family.kind == Pen) {
        pens.getComponent()->addOnSubscribeListener(subscribed);
        pens.getComponent()->addOnUnsubscribeListener(unsubscribed);
    } else {
        trays.getComponent()->addOnSubscribeListener(subscribed);
        trays.getComponent()->addOnUnsubscribeListener(unsubscribed);
    }
    const std::string name = family.events[0];
    command(1, L"SCRIBBLE", "<OnSubscribe>" + name + "</OnSubscribe>");
    // Three entries, one from each registration of scribble. The registration named other and the
    // one on flash id 2 do not pass the command on.
    EXPECT_EQ(std::vector<std::string>(3, "sub 1:" + name), heard);
    fire(family, 0, 1);
    std::vector<std::string> variables;
    // The search for the space starts at 2, behind the one that follows a one-digit flash id, so
    // "1 scribble:out <OnPenDown>..." is cut to "1 scribble:out".
    for (const std::string& answer : answers)
        variables.push_back(answer.substr(0, answer.find(' ', 2)));
    // The registration other:two hears the event though the command named scribble, because the
    // subscription counts for the whole flash id. The three passes of the command still give each
    // registration one message, not three.
    EXPECT_EQ(
        (std::vector<std::string> { "1 scribble:out", "1 scribble:out", "1 scribble:out", "1 other:two" }),
        variables);

    heard.clear();
    answers.clear();
    // One command undoes the subscription for all registrations of the flash id, other:two
    // included, so the next shot is heard by nobody.
    command(1, L"scribble", "<OnUnsubscribe>" + name + "</OnUnsubscribe>");
    EXPECT_EQ(std::vector<std::string>(3, "unsub 1:" + name), heard);
    fire(family, 0, 1);
    EXPECT_TRUE(answers.empty());
    // Each command anew.
    command(1, L"scribble", "<OnSubscribe>" + name + "</OnSubscribe>");
    // Four answers again, three from scribble and one from other:two, so the subscription can be
    // taken anew after it was dropped.
    fire(family, 0, 1);
    EXPECT_EQ(4u, answers.size());
}

INSTANTIATE_TEST_SUITE_P(Families, PenFamily, ::testing::Values(kPen, kPenTray), familyName);

// One content command: flash id, object name and text, where {E} stands for
// the family's first event, {F} for its second, {X} for an event of the
// other family.
struct Step {
    int flashId;
    const wchar_t* object;
    // Also takes {e}, the first event in small letters, and {E-2}, the first event without its
    // first two letters. DecidesWhoHearsTheEvent fills them in.
    const char* text;
};

struct SubscriptionCase {
    const char* what;
    std::vector<Step> steps;
    // Whether doodle:other is registered beside scribble:out (flash id 1).
    bool doodle;
    // The flash id of the host's event that follows.
    int eventFlashId;
    // The variables that hear the event, in registration order.
    std::vector<std::string> heard;
};

// Used for the second half of the tuple parameter too, since GoogleTest prints a tuple element by
// element.
void PrintTo(const SubscriptionCase& c, std::ostream* out)
{
    *out << c.what;
}

// Must stay above kSubscriptions, which copies it: objects at namespace scope in one file are
// initialised in the order of their definitions.
const std::vector<std::string> kScribble { "scribble:out" };
const std::vector<std::string> kNobody {};

// In each row the steps run in order, then the family's first event is fired. Names match in any
// letter case but are not trimmed or completed. Subscriptions are not counted: two followed by one
// unsubscription leave nobody listening, and an unsubscription sent too early does not cancel a
// later subscription. In the row with two registrations the command names only doodle, yet
// scribble hears the event as well, and comes first because it was registered first.
const SubscriptionCase kSubscriptions[] = {
    { "exact name", { { 1, L"scribble", "<OnSubscribe>{E}</OnSubscribe>" } }, false, 1, kScribble },
    { "name in small letters", { { 1, L"scribble", "<OnSubscribe>{e}</OnSubscribe>" } }, false, 1,
        kScribble },
    { "name with a leading space", { { 1, L"scribble", "<OnSubscribe> {E}</OnSubscribe>" } }, false, 1,
        kNobody },
    { "name with a trailing space", { { 1, L"scribble", "<OnSubscribe>{E} </OnSubscribe>" } }, false, 1,
        kNobody },
    { "name less its first two letters", { { 1, L"scribble", "<OnSubscribe>{E-2}</OnSubscribe>" } }, false, 1,
        kNobody },
    { "command words and object name in any case", { { 1, L"SCRIBBLE", "<ONSUBSCRIBE>{E}</ONSUBSCRIBE>" } },
        false, 1, kScribble },
    { "subscribed twice",
        { { 1, L"scribble", "<OnSubscribe>{E}</OnSubscribe>" },
            { 1, L"scribble", "<OnSubscribe>{E}</OnSubscribe>" } },
        false, 1, kScribble },
    { "subscribed twice and unsubscribed once",
        { { 1, L"scribble", "<OnSubscribe>{E}</OnSubscribe>" },
            { 1, L"scribble", "<OnSubscribe>{E}</OnSubscribe>" },
            { 1, L"scribble", "<OnUnsubscribe>{E}</OnUnsubscribe>" } },
        false, 1, kNobody },
    { "unsubscribed before any subscription",
        { { 1, L"scribble", "<OnUnsubscribe>{E}</OnUnsubscribe>" },
            { 1, L"scribble", "<OnSubscribe>{E}</OnSubscribe>" } },
        false, 1, kScribble },
    { "unsubscribed from another event",
        { { 1, L"scribble", "<OnSubscribe>{E}</OnSubscribe>" },
            { 1, L"scribble", "<OnSubscribe>{F}</OnSubscribe>" },
            { 1, L"scribble", "<OnUnsubscribe>{F}</OnUnsubscribe>" } },
        false, 1, kScribble },
    { "command of another flash id", { { 2, L"scribble", "<OnSubscribe>{E}</OnSubscribe>" } }, false, 1,
        kNobody },
    { "event of another flash id", { { 1, L"scribble", "<OnSubscribe>{E}</OnSubscribe>" } }, false, 2,
        kNobody },
    { "another object name", { { 1, L"doodle", "<OnSubscribe>{E}</OnSubscribe>" } }, false, 1, kNobody },
    { "two registrations of one flash id, one command",
        { { 1, L"doodle", "<OnSubscribe>{E}</OnSubscribe>" } }, true, 1, { "scribble:out", "doodle:other" } },
    { "unknown command word", { { 1, L"scribble", "<Subscribe>{E}</Subscribe>" } }, false, 1, kNobody },
    { "event of the other family", { { 1, L"scribble", "<OnSubscribe>{X}</OnSubscribe>" } }, false, 1,
        kNobody },
    { "name in an attribute", { { 1, L"scribble", "<OnSubscribe name=\"{E}\"/>" } }, false, 1, kNobody },
    { "text that does not parse", { { 1, L"scribble", "<OnSubscribe>{E}" } }, false, 1, kNobody },
};

// The parameter pairs a family with a row of the table, so a row is written once and holds for
// both families.
class PenSubscription : public PenFamilies,
                        public ::testing::WithParamInterface<std::tuple<Family, SubscriptionCase>> { };

TEST_P(PenSubscription, DecidesWhoHearsTheEvent)
{
    const Family& family = std::get<0>(GetParam());
    const SubscriptionCase& c = std::get<1>(GetParam());
    registerEvent(family, 1, L"scribble", L"out");
    if (c.doodle)
        registerEvent(family, 1, L"doodle", L"other");
    const std::string event = family.events[0];
    for (const Step& step : c.steps) {
        std::string text = step.text;
        // For OnPenDown this gives "PenDown". The placeholder does not clash with {E}, whose
        // closing brace follows the letter directly, so the order of these replacements is free.
        text = replaced(text, "{E-2}", event.substr(2));
        text = replaced(text, "{E}", event);
        // Turns OnPenDown into "onpendown", which must still match.
        text = replaced(text, "{e}", lower(event));
        text = replaced(text, "{F}", family.events[1]);
        text = replaced(text, "{X}", family.foreignEvent);
        command(step.flashId, step.object, text);
    }
    fire(family, 0, c.eventFlashId);
    std::vector<std::string> heard;
    for (const std::string& answer : answers) {
        // For "1 scribble:out <OnPenDown>..." the variable starts at 2 and the next space is at
        // 14, so 12 characters are taken, "scribble:out".
        const size_t variable = answer.find(' ') + 1;
        const size_t value = answer.find(' ', variable);
        heard.push_back(answer.substr(variable, value - variable));
        // The two extra characters are the angle brackets: for OnPenDown, 9 + 2 = 11 characters
        // from behind the space are compared.
        EXPECT_EQ("<" + event + ">", answer.substr(value + 1, event.size() + 2));
    }
    // Compares whole vectors, so an additional, repeated or misplaced message fails as well as a
    // lacking one.
    EXPECT_EQ(c.heard, heard);
}

INSTANTIATE_TEST_SUITE_P(Table, PenSubscription,
    ::testing::Combine(::testing::Values(kPen, kPenTray), ::testing::ValuesIn(kSubscriptions)),
    [](const ::testing::TestParamInfo<std::tuple<Family, SubscriptionCase>>& info) {
        const SubscriptionCase& c = std::get<1>(info.param);
        // caseName is given the parameter info of a plain case, so the case is taken out of the
        // tuple and wrapped again with the same index.
        const ::testing::TestParamInfo<SubscriptionCase> caseInfo(c, info.index);
        // The prefix keeps the names of the two families apart, since each row appears once for
        // either of them.
        return (std::get<0>(info.param).kind == Pen ? "Pen_" : "PenTray_") + caseName(caseInfo);
    });

// A listener id holds the delegate's id while subscribed, -99 otherwise;
// ids are not reused, so a second subscription gets a new one.
TEST_F(PenFamilies, ListenerIdsFollowTheSubscriptions)
{
    pens.registerEvent(1, L"scribble", L"out", L"");
    trays.registerEvent(1, L"tray", L"tool", L"");
    // The first registered event has index 0. These references show the ids changing in place as
    // the commands arrive.
    const CPenXYEvent& pen = *pens.getEvent(0);
    const CPenTrayEvent& tray = *trays.getEvent(0);
    for (int id : { pen.GetPenDownListenerID(), pen.GetPenMoveListenerID(), pen.GetPenUpListenerID(),
             tray.GetPenSelectListenerID(), tray.GetEraserListenerID(), tray.GetNoToolListenerID() })
        EXPECT_EQ(-99, id);

    command(1, L"scribble", "<OnSubscribe>OnPenMove</OnSubscribe>");
    command(1, L"tray", "<OnSubscribe>OnEraser</OnSubscribe>");
    // Both are 0 because each event has a delegate that counts for itself, and this is the first
    // listener of each.
    EXPECT_EQ(0, pen.GetPenMoveListenerID());
    EXPECT_EQ(0, tray.GetEraserListenerID());
    command(1, L"scribble", "<OnUnsubscribe>OnPenMove</OnUnsubscribe>");
    command(1, L"tray", "<OnUnsubscribe>OnEraser</OnUnsubscribe>");
    EXPECT_EQ(-99, pen.GetPenMoveListenerID());
    EXPECT_EQ(-99, tray.GetEraserListenerID());
    command(1, L"scribble", "<OnSubscribe>OnPenMove</OnSubscribe>");
    command(1, L"tray", "<OnSubscribe>OnEraser</OnSubscribe>");
    // The new id is 1, not 0 again, though the first listener is gone. An old id therefore cannot
    // end up naming a later subscription.
    EXPECT_EQ(1, pen.GetPenMoveListenerID());
    EXPECT_EQ(1, tray.GetEraserListenerID());
    // The events that no command named must still be unsubscribed.
    EXPECT_EQ(-99, pen.GetPenDownListenerID());
    EXPECT_EQ(-99, tray.GetNoToolListenerID());
}

// The messages as the content receives them, byte for byte.
class PenFamilyMessages : public PenFamilies {
protected:
    void SetUp() override
    {
        // Needed first, because it attaches the recorder that fills answers.
        PenFamilies::SetUp();
        pens.registerEvent(1, L"scribble", L"out", L"");
        trays.registerEvent(1, L"tray", L"tool", L"");
        // Every event of both families is subscribed, so a test only has to fire. The tests
        // compare answers from its first entry, which relies on these commands sending nothing
        // back.
        for (const char* name : { "OnPenDown", "OnPenMove", "OnPenUp" })
            command(1, L"scribble", std::string("<OnSubscribe>") + name + "</OnSubscribe>");
        for (const char* name : { "OnPenSelect", "OnNoTool", "OnEraser" })
            command(1, L"tray", std::string("<OnSubscribe>") + name + "</OnSubscribe>");
    }

    // A red pen of thickness 3 down at (10, 20.5), moved to (11.25, -0.5) and
    // lifted there.
    void stroke()
    {
        // Only OnPenDown is given a colour and a thickness. The coordinates are exact in binary,
        // so their five decimals involve no rounding.
        CPenComponent& pen = *pens.getComponent();
        pen.OnPenDown(1, 10.0f, 20.5f, 0.0f, CRGBColour(255, 0, 0), 3, CBoardIDData(1, 7, 0, 2));
        pen.OnPenMove(1, 11.25f, -0.5f, 0.0f, CBoardIDData(2, 7, 0, 2));
        pen.OnPenUp(1, 11.25f, -0.5f, 0.0f, CBoardIDData(3, 7, 0, 2));
    }
};

// One entry per message, in firing order. The adjacent literals within an entry are joined by the
// compiler, so a dropped comma between entries would silently merge two messages.
const std::vector<std::string> kStroke {
    "1 scribble:out <OnPenDown><id>1</id><pid>7</pid><bid>0</bid><tid>2</tid><x>10.00000</x><y>20.50000</y>"
    "<z>0.00000</z><stroke><color><r>255</r><g>0</g><b>0</b></color><thickness>3</thickness></stroke>"
    "</OnPenDown>",
    "1 scribble:out <OnPenMove><id>2</id><pid>7</pid><bid>0</bid><tid>2</tid><x>11.25000</x><y>-0.50000</y>"
    "<z>0.00000</z></OnPenMove>",
    "1 scribble:out <OnPenUp><id>3</id><pid>7</pid><bid>0</bid><tid>2</tid><x>11.25000</x><y>-0.50000</y>"
    "<z>0.00000</z></OnPenUp>",
};

TEST_F(PenFamilyMessages, PenStroke)
{
    stroke();
    EXPECT_EQ(kStroke, answers);
}

TEST_F(PenFamilyMessages, PenStrokeUnderADecimalComma)
{
    // A named object, so that it is still alive while the stroke is sent. The coordinates must
    // keep their decimal point even then, hence the same expected text as in PenStroke.
    CommaGlobalLocale comma;
    // A machine without such a locale cannot run the check, so the test is skipped there instead
    // of failing.
    if (!comma.available())
        GTEST_SKIP() << "no locale with a decimal comma";
    stroke();
    EXPECT_EQ(kStroke, answers);
}

TEST_F(PenFamilyMessages, ToolChanges)
{
    CPenTrayComponent& tray = *trays.getComponent();
    tray.OnPenSelect(1, CRGBColour(255, 0, 0), 3, CRGBColour(0, 128, 255), 100, CBoardIDData(4, 7, 0, 2));
    // Fired before OnNoTool although its identifier is higher, so the expected order follows the
    // calls and not the identifiers.
    tray.OnEraser(1, CBoardIDData(6, 7, 0, 1));
    tray.OnNoTool(1, CBoardIDData(5, 7, 0, 1));
    EXPECT_EQ(
        (std::vector<std::string> {
            "1 tray:tool <OnPenSelect><id>4</id><pid>7</pid><bid>0</bid><tid>2</tid><stroke><color><r>255</r>"
            "<g>0</g><b>0</b></color><thickness>3</thickness></stroke><fill><color><r>0</r><g>128</g>"
            "<b>255</b></color><opacity>100</opacity></fill></OnPenSelect>",
            "1 tray:tool <OnEraser><id>6</id><pid>7</pid><bid>0</bid><tid>1</tid></OnEraser>",
            "1 tray:tool <OnNoTool><id>5</id><pid>7</pid><bid>0</bid><tid>1</tid></OnNoTool>",
        }),
        answers);
}

TEST_F(PenFamilyMessages, NegativeNumbersAndColoursAsGiven)
{
    // Colour parts below 0 or above 255 and a negative thickness must arrive as they are, neither
    // clamped nor wrapped to a byte: 256 stays 256 and does not become 0.
    pens.getComponent()->OnPenDown(
        1, 0.0f, 0.0f, 0.0f, CRGBColour(-1, 256, 70000), -1, CBoardIDData(1, 7, 0, 2));
    trays.getComponent()->OnPenSelect(
        1, CRGBColour(0, 0, 0), -1, CRGBColour(-5, 0, 0), -100, CBoardIDData(4, 7, 0, 2));
    ASSERT_EQ(2u, answers.size());
    // Only the part with the numbers in question is looked for; the complete messages are compared
    // in PenStroke and ToolChanges.
    EXPECT_NE(std::string::npos,
        answers[0].find(
            "<stroke><color><r>-1</r><g>256</g><b>70000</b></color><thickness>-1</thickness></stroke>"))
        << answers[0];
    EXPECT_NE(std::string::npos,
        answers[1].find("<thickness>-1</thickness></stroke><fill><color><r>-5</r><g>0</g><b>0</b></color>"
                        "<opacity>-100</opacity></fill>"))
        << answers[1];
}

TEST_F(PenFamilyMessages, IdentifiersInFull64Bits)
{
    // The lower 32 bits of this number, 1099511627776, are all zero, so a cut to 32 bits anywhere
    // on the way would show as 0.
    const int64_t big = int64_t(1) << 40;
    // The smallest 64-bit value has no positive counterpart, so formatting that negates the number
    // first would overflow on it.
    const CBoardIDData ids(3, big, -big, std::numeric_limits<int64_t>::min());
    pens.getComponent()->OnPenUp(1, 0.0f, 0.0f, 0.0f, ids);
    trays.getComponent()->OnEraser(1, ids);
    const std::string expected
        = "<id>3</id><pid>1099511627776</pid><bid>-1099511627776</bid><tid>-9223372036854775808</tid>";
    EXPECT_EQ((std::vector<std::string> { "1 scribble:out <OnPenUp>" + expected
                      + "<x>0.00000</x><y>0.00000</y><z>0.00000</z></OnPenUp>",
                  "1 tray:tool <OnEraser>" + expected + "</OnEraser>" }),
        answers);
}

// What the host side receives is what the host sent.
TEST_F(PenFamilies, RecordsArePassedOnUnchanged)
{
    // The extreme values of both types would reveal a narrowing or a change of sign between the
    // host's call and the listener.
    const CRGBColour colour(std::numeric_limits<int32_t>::min(), -1, std::numeric_limits<int32_t>::max());
    const CBoardIDData ids(
        std::numeric_limits<int64_t>::max(), -1, int64_t(1) << 40, std::numeric_limits<int64_t>::min());
    // The expectations stand inside the listeners and would pass unnoticed if no listener were
    // called. The final count of 2 rules that out.
    int heard = 0;
    const CGenPtr<IPenLibComponent> pen(UUID_IPenLibComponent);
    pen->addOnPenDownListener(
        [&](int flashId, float x, float y, float z, CRGBColour c, int thickness, CBoardIDData i) {
            EXPECT_EQ(9, flashId);
            EXPECT_EQ(1.5f, x);
            EXPECT_EQ(-2.5f, y);
            EXPECT_EQ(0.25f, z);
            EXPECT_EQ(colour, c);
            EXPECT_EQ(-3, thickness);
            EXPECT_EQ(ids, i);
            ++heard;
        });
    const CGenPtr<IPenTrayLibComponent> tray(UUID_IPenTrayLibComponent);
    tray->addOnPenSelectListener(
        [&](int flashId, CRGBColour stroke, int thickness, CRGBColour fill, int opacity, CBoardIDData i) {
            EXPECT_EQ(9, flashId);
            EXPECT_EQ(colour, stroke);
            EXPECT_EQ(-3, thickness);
            EXPECT_EQ(CRGBColour(1, 2, 3), fill);
            EXPECT_EQ(42, opacity);
            EXPECT_EQ(ids, i);
            ++heard;
        });
    // No movie is registered for flash id 9. Listeners on the library interface hear the event all
    // the same.
    pens.getComponent()->OnPenDown(9, 1.5f, -2.5f, 0.25f, colour, -3, ids);
    trays.getComponent()->OnPenSelect(9, colour, -3, CRGBColour(1, 2, 3), 42, ids);
    EXPECT_EQ(2, heard);
}

// What the content says about the pen input: a flag is true only for
// "true" in any letter case; without text nothing is called.
struct FlagCase {
    const char* what;
    // The flash id the command is sent under. The registration in the test is always for 1, so
    // another value must reach no listener.
    int flashId;
    const char* text;
    const char* heard; // "" for none
};

void PrintTo(const FlagCase& c, std::ostream* out)
{
    *out << c.what;
}

class PenFlags : public PenFamilies, public ::testing::WithParamInterface<FlagCase> { };

TEST_P(PenFlags, ReachTheHost)
{
    const FlagCase& c = GetParam();
    pens.registerEvent(1, L"scribble", L"out", L"");
    // Both listeners write to one list, so a flag delivered to the wrong one, or to both, is
    // noticed.
    std::vector<std::string> heard;
    pens.getComponent()->addEventConsumedListener([&heard](int flashId, bool consumed) {
        heard.push_back("consumed " + std::to_string(flashId) + (consumed ? " true" : " false"));
    });
    pens.getComponent()->addOnSmoothInkListener([&heard](int flashId, bool smooth) {
        heard.push_back("smooth " + std::to_string(flashId) + (smooth ? " true" : " false"));
    });
    command(c.flashId, L"scribble", c.text);
    // Tests the first character: an empty string gives an empty list, not a list holding one empty
    // entry.
    const std::vector<std::string> expected
        = *c.heard ? std::vector<std::string> { c.heard } : std::vector<std::string> {};
    EXPECT_EQ(expected, heard);
    EXPECT_TRUE(answers.empty());
}

// Texts such as "1", "yes" or "true" with a space behind it are not ignored: the listener is
// called with false. In the row with a nested element the word true belongs to the inner element,
// so the flag has no text of its own and nothing is called.
INSTANTIATE_TEST_SUITE_P(Commands, PenFlags,
    ::testing::Values(
        FlagCase { "consumed TRUE", 1, "<EventConsumed>TRUE</EventConsumed>", "consumed 1 true" },
        FlagCase { "consumed true", 1, "<EventConsumed>true</EventConsumed>", "consumed 1 true" },
        FlagCase { "consumed 1", 1, "<EventConsumed>1</EventConsumed>", "consumed 1 false" },
        FlagCase { "consumed yes", 1, "<EventConsumed>yes</EventConsumed>", "consumed 1 false" },
        FlagCase { "consumed with a space", 1, "<EventConsumed>true </EventConsumed>", "consumed 1 false" },
        FlagCase { "consumed empty", 1, "<EventConsumed></EventConsumed>", "" },
        FlagCase { "consumed closed at once", 1, "<EventConsumed/>", "" },
        FlagCase { "consumed with an element", 1, "<EventConsumed><v>true</v></EventConsumed>", "" },
        FlagCase { "consumed in small letters", 1, "<eventconsumed>True</eventconsumed>", "consumed 1 true" },
        FlagCase { "consumed for another flash id", 2, "<EventConsumed>true</EventConsumed>", "" },
        FlagCase { "smooth ink TRUE", 1, "<OnSmoothInk>TRUE</OnSmoothInk>", "smooth 1 true" },
        FlagCase { "smooth ink 1", 1, "<OnSmoothInk>1</OnSmoothInk>", "smooth 1 false" },
        FlagCase { "smooth ink yes", 1, "<OnSmoothInk>yes</OnSmoothInk>", "smooth 1 false" },
        FlagCase { "smooth ink empty", 1, "<OnSmoothInk></OnSmoothInk>", "" },
        FlagCase { "smooth ink closed at once", 1, "<OnSmoothInk/>", "" },
        FlagCase { "pen tray has no flags", 1, "<OnNoTool>true</OnNoTool>", "" }),
    caseName<FlagCase>);

// The two-step pen event hooks nothing until init.
TEST_F(PenFamilies, PenEventBuiltInTwoSteps)
{
    CPenXYEvent event;
    EXPECT_EQ(0u, event.GetListenerCount());
    // Sent before init and therefore lost. The id of -99 after init shows that the command is not
    // made up for later.
    command(1, L"late", "<OnSubscribe>OnPenUp</OnSubscribe>");
    event.init(1, L"late", L"out", L"2.0");
    EXPECT_EQ(CAtlString(L"2.0"), event.GetVersion());
    EXPECT_EQ(-99, event.GetPenUpListenerID());
    // The same command now takes effect, so the single answer below is owed to this one alone.
    command(1, L"late", "<OnSubscribe>OnPenUp</OnSubscribe>");
    pens.getComponent()->OnPenUp(1, 1.0f, 1.0f, 0.0f, CBoardIDData(3, 0, 0, 0));
    ASSERT_EQ(1u, answers.size());
    EXPECT_EQ(0u, answers[0].find("1 late:out <OnPenUp>")) << answers[0];
}

// A pen-tray event told a new registration keeps its subscriptions.
TEST_F(PenFamilies, PenTrayInitKeepsSubscriptions)
{
    trays.registerEvent(1, L"tray", L"tool", L"");
    command(1, L"tray", "<OnSubscribe>OnEraser</OnSubscribe>");
    CPenTrayEvent& event = *trays.getEvent(0);
    const int eraser = event.GetEraserListenerID();
    // Rules out -99, with which the comparison after init would also hold for an event that was
    // never subscribed.
    ASSERT_GE(eraser, 0);
    // Changes only the variable, from tool to moved. The subscription must keep its id and is not
    // taken a second time.
    event.init(1, L"tray", L"moved", L"");
    EXPECT_EQ(eraser, event.GetEraserListenerID());
    trays.getComponent()->OnEraser(1, CBoardIDData(6, 0, 0, 0));
    // Exactly one message, under the new variable: nothing more goes to tray:tool, and the event
    // is not sent twice.
    EXPECT_EQ((std::vector<std::string> {
                  "1 tray:moved <OnEraser><id>6</id><pid>0</pid><bid>0</bid><tid>0</tid></OnEraser>" }),
        answers);
}

} // namespace
