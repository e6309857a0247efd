// The localisation family: its component, the content's commands, the
// subscription and the exact message the content receives.

#include "CaseName.h"
#include "FamilyTestSupport.h"
#include "LocalizationEventManager.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Follows a language subscription from the content's command to the message the content gets back.
// An event object passes OnSubscribe on to the component, hears that subscription itself, adds a
// listener for language changes and answers each later change with a piece of XML. The fixture
// collects those answers and the content's requests for the current language. A table plays short
// sequences of steps, in which order matters because a change made before the subscription is
// lost. The other tests count listeners and ids, set up an event by hand, release one, and let
// several registrations share a command.
class LocalizationFamily : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The listener only notes the flash id and sends nothing back, so a language request
        // leaves an entry in requests and none in the answer log.
        manager.getComponent()->addOnGetCurrentLanguageListener(
            [this](int flashId) { requests.push_back(flashId); });
    }
    // Raises the command at the hub, where it is open to all event objects. Each of them decides
    // by flash id and object name whether it is meant.
    void command(int flashId, const wchar_t* object, const std::string& text)
    {
        hub->FSCommand(flashId, object, familytest::wide(text));
    }

    CProbeHub hub;
    CLocalizationEventManager manager;
    // Built from the hub, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    familytest::AnswerLog log { hub };
    std::vector<int> requests; // flash ids of "GetCurrentLanguage"
};

// The expected answer for flash id 1, where the target is object and variable joined by a colon,
// such as scribble:out. The locale goes in as it stands, so this suits only locales without markup
// characters.
std::string changed(const std::string& target, const std::string& locale)
{
    return "1 " + target + " <languageChanged><id>35</id><locale>" + locale + "</locale></languageChanged>";
}

TEST_F(LocalizationFamily, ComponentListsItsInterfaces)
{
    familytest::expectGuidList(static_cast<ILocalizationHostComponent*>(manager.getComponent().get()),
        UUID_ILocalizationHostComponent, "ilocalizationhostcomponents", UUID_ILocalizationLibComponent,
        "ilocalizationlibcomponents");
}

// The five subscription operations of both interfaces reach one delegate.
TEST_F(LocalizationFamily, SubscriptionsOnBothInterfacesReachOneDelegate)
{
    ILocalizationHostComponent* host = manager.getComponent().get();
    // The library interface is fetched by its GUID and not taken from the manager. The ids and
    // entries below fit together only if both interfaces belong to one component.
    const CGenPtr<ILocalizationLibComponent> accessor(UUID_ILocalizationLibComponent);
    ILocalizationLibComponent* library = accessor.get();
    ASSERT_NE(nullptr, library);
    std::vector<std::string> heard;
    const int first = library->addOnSubscribeListener([&heard](int flashId, CAtlString name) {
        heard.push_back("lib " + std::to_string(flashId) + familytest::utf8(name));
    });
    const int second = host->addOnSubscribeListener([&heard](int flashId, CAtlString name) {
        heard.push_back("host " + std::to_string(flashId) + familytest::utf8(name));
    });
    // Both listeners draw their ids from one counter, so the one added through the host interface
    // follows directly on the one added through the library.
    EXPECT_EQ(first + 1, second);
    host->OnSubscribe(3, L"a");
    library->OnSubscribe(4, L"b");
    // The listener was added through the host interface and is blocked through the other one.
    // While it is blocked, 5c reaches the library's listener alone.
    library->blockOnSubscribe(second);
    host->OnSubscribe(5, L"c");
    host->unblockOnSubscribe(second);
    // From here on only the host's listener is left, unblocked one line earlier, so 6d appears
    // once.
    library->removeOnSubscribeListener(first);
    library->OnSubscribe(6, L"d");
    EXPECT_EQ(
        (std::vector<std::string> { "lib 3a", "host 3a", "lib 4b", "host 4b", "lib 5c", "host 6d" }), heard);
}

// One step of a case: a content command, a locale change of the host or a
// subscription made by the host.
struct LocalizationStep {
    // Command goes through the hub as XML. The other two kinds call the component directly, so
    // they need no object name and leave it null.
    enum Kind { Command, Change, HostSubscribe } kind;
    int flashId;
    const wchar_t* object; // a command's object name
    const char* text; // the command text, the locale or the event name
};

// The steps run in order, but answers and requests are compared only after the last one. A failing
// case therefore does not tell which step went wrong.
struct LocalizationCase {
    const char* what;
    bool doodle; // doodle:other registered beside scribble:out, both flash id 1
    std::vector<LocalizationStep> steps;
    std::vector<std::string> answers;
    std::vector<int> requests;
};

void PrintTo(const LocalizationCase& c, std::ostream* out)
{
    *out << c.what;
}

using S = LocalizationStep;
// Used by the rows that need a working subscription; rows that test the spelling carry their own
// text.
const char kSubscribe[] = "<OnSubscribe>languageChanged</OnSubscribe>";

// The event name may differ in letter case but in nothing else: a missing last letter or a blank
// at the end subscribes to nothing. Two subscriptions give two answers to one change, and
// OnUnsubscribe takes none of them back. In the row with two registrations the command names
// doodle, yet scribble:out is answered as well, because the component's subscription carries only
// the flash id and the event name, not the object.
const LocalizationCase kLocalizationCases[] = {
    { "subscribed then changed", false,
        { { S::Command, 1, L"scribble", kSubscribe }, { S::Change, 1, nullptr, "de-DE" } },
        { changed("scribble:out", "de-DE") }, {} },
    { "object name and words in other letter case", false,
        { { S::Command, 1, L"SCRIBBLE", "<onsubscribe>LANGUAGECHANGED</onsubscribe>" },
            { S::Change, 1, nullptr, "fr" } },
        { changed("scribble:out", "fr") }, {} },
    { "command of another flash id", false,
        { { S::Command, 2, L"scribble", kSubscribe }, { S::Change, 1, nullptr, "fr" } }, {}, {} },
    { "change of another flash id", false,
        { { S::Command, 1, L"scribble", kSubscribe }, { S::Change, 2, nullptr, "fr" } }, {}, {} },
    { "another object name", false,
        { { S::Command, 1, L"doodle", kSubscribe }, { S::Change, 1, nullptr, "fr" } }, {}, {} },
    { "another event name", false,
        { { S::Command, 1, L"scribble", "<OnSubscribe>languageChange</OnSubscribe>" },
            { S::Change, 1, nullptr, "fr" } },
        {}, {} },
    { "empty event name", false,
        { { S::Command, 1, L"scribble", "<OnSubscribe/>" }, { S::Change, 1, nullptr, "fr" } }, {}, {} },
    { "event name with a space", false,
        { { S::Command, 1, L"scribble", "<OnSubscribe>languageChanged </OnSubscribe>" },
            { S::Change, 1, nullptr, "fr" } },
        {}, {} },
    { "subscribed twice", false,
        { { S::Command, 1, L"scribble", kSubscribe }, { S::Command, 1, L"scribble", kSubscribe },
            { S::Change, 1, nullptr, "fr" } },
        { changed("scribble:out", "fr"), changed("scribble:out", "fr") }, {} },
    { "change before subscribing", false,
        { { S::Change, 1, nullptr, "fr" }, { S::Command, 1, L"scribble", kSubscribe } }, {}, {} },
    { "language request alone", false, { { S::Command, 1, L"scribble", "<GetCurrentLanguage/>" } }, {},
        { 1 } },
    { "language request in other case with content", false,
        { { S::Command, 1, L"Scribble", "<getcurrentLANGUAGE>now<x/></getcurrentLANGUAGE>" } }, {}, { 1 } },
    { "language request of another flash id", false,
        { { S::Command, 2, L"scribble", "<GetCurrentLanguage/>" } }, {}, {} },
    { "unsubscribe ignored", false,
        { { S::Command, 1, L"scribble", kSubscribe },
            { S::Command, 1, L"scribble", "<OnUnsubscribe>languageChanged</OnUnsubscribe>" },
            { S::Change, 1, nullptr, "fr" } },
        { changed("scribble:out", "fr") }, {} },
    { "empty locale", false, { { S::Command, 1, L"scribble", kSubscribe }, { S::Change, 1, nullptr, "" } },
        { changed("scribble:out", "") }, {} },
    { "locale beyond ASCII", false,
        { { S::Command, 1, L"scribble", kSubscribe },
            { S::Change, 1, nullptr, "zh-\xE5\x8F\xB0\xE7\x81\xA3" } },
        { changed("scribble:out", "zh-\xE5\x8F\xB0\xE7\x81\xA3") }, {} },
    { "two registrations of one flash id", true,
        { { S::Command, 1, L"doodle", kSubscribe }, { S::Change, 1, nullptr, "nl" } },
        { changed("scribble:out", "nl"), changed("doodle:other", "nl") }, {} },
    { "subscribed by the host", false,
        { { S::HostSubscribe, 1, nullptr, "languageChanged" }, { S::Change, 1, nullptr, "it" } },
        { changed("scribble:out", "it") }, {} },
    { "text that does not parse", false,
        { { S::Command, 1, L"scribble", "<OnSubscribe>languageChanged" }, { S::Change, 1, nullptr, "fr" } },
        {}, {} },
};

class LocalizationTable : public LocalizationFamily,
                          public ::testing::WithParamInterface<LocalizationCase> { };

TEST_P(LocalizationTable, DecidesWhatTheContentIsSent)
{
    const LocalizationCase& c = GetParam();
    // Registered before doodle, which is why scribble:out comes first in the row that expects two
    // answers.
    manager.registerEvent(1, L"scribble", L"out", L"1.0");
    if (c.doodle)
        manager.registerEvent(1, L"doodle", L"other", L"1.0");
    for (const LocalizationStep& step : c.steps) {
        // Only this branch may read step.object, which is null in the other kinds of step.
        if (step.kind == S::Command)
            command(step.flashId, step.object, step.text);
        else if (step.kind == S::Change)
            manager.getComponent()->OnLanguageChanged(step.flashId, familytest::wide(step.text));
        else
            manager.getComponent()->OnSubscribe(step.flashId, familytest::wide(step.text));
    }
    // Both lists are compared in each case, so an unexpected language request fails a subscription
    // row and the other way round.
    EXPECT_EQ(c.answers, log.answers);
    EXPECT_EQ(c.requests, requests);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LocalizationTable, ::testing::ValuesIn(kLocalizationCases), caseName<LocalizationCase>);

// The listener id follows the latest subscription; ids are never reused.
TEST_F(LocalizationFamily, EachSubscriptionAddsAListener)
{
    manager.registerEvent(1, L"scribble", L"out", L"1.0");
    const CLocalizationEvent& event = *manager.getEvent(0);
    // Id 0 belongs to a real subscription, as the next check but two shows, so callers have to
    // compare with NotSubscribed and not with 0.
    EXPECT_EQ(CLocalizationEvent::NotSubscribed, event.GetLanguageChangedListenerID());
    // One listener for the hub's commands and one for the component's subscriptions; the language
    // listener comes only with a subscription.
    EXPECT_EQ(2u, event.GetListenerCount());
    command(1, L"scribble", kSubscribe);
    EXPECT_EQ(0, event.GetLanguageChangedListenerID());
    command(1, L"scribble", kSubscribe);
    EXPECT_EQ(1, event.GetLanguageChangedListenerID());
    // Two listeners from the registration and one for each of the two commands. The getter names
    // only the latest id, while the earlier listener goes on hearing changes.
    EXPECT_EQ(4u, event.GetListenerCount());
}

TEST_F(LocalizationFamily, TwoStepFormHooksOnlyAtInit)
{
    CLocalizationEvent event;
    EXPECT_EQ(0u, event.GetListenerCount());
    // Neither the command nor the change is kept for the event, which hears nothing before init.
    // The single answer at the end comes from the second pair.
    command(1, L"scribble", kSubscribe);
    manager.getComponent()->OnLanguageChanged(1, L"fr");
    EXPECT_TRUE(log.answers.empty());
    event.init(1, L"scribble", L"out", L"1.0");
    EXPECT_EQ(2u, event.GetListenerCount());
    command(1, L"scribble", kSubscribe);
    manager.getComponent()->OnLanguageChanged(1, L"fr");
    EXPECT_EQ(std::vector<std::string> { changed("scribble:out", "fr") }, log.answers);
}

// A subscribed event object released alone leaves no listener behind.
TEST_F(LocalizationFamily, ReleasedEventObjectHearsNothing)
{
    {
        // This constructor hooks the event at once, unlike the default one, which waits for init.
        // The inner block holds the only pointer to the event, so leaving it destroys the object.
        const auto event = boost::make_shared<CLocalizationEvent>(1, L"scribble", L"out", L"");
        command(1, L"scribble", kSubscribe);
        // The two listeners of a fresh event and one for the subscription just made.
        EXPECT_EQ(3u, event->GetListenerCount());
    }
    command(1, L"scribble", kSubscribe);
    manager.getComponent()->OnLanguageChanged(1, L"fr");
    EXPECT_TRUE(log.answers.empty());
}

// One subscription command to three registrations of one object: each
// passes it on (the host hears three), and each registration takes it once,
// so every language change reaches each of them once, not once per pair.
TEST_F(LocalizationFamily, RepeatedRegistrationsTakeACommandsSubscriptionOnce)
{
    // All three share flash id and object and differ only in the variable, so a single command
    // addresses each of them.
    manager.registerEvent(1, L"scribble", L"out", L"1.0");
    manager.registerEvent(1, L"scribble", L"again", L"1.0");
    manager.registerEvent(1, L"scribble", L"third", L"1.0");
    int passed = 0;
    manager.getComponent()->addOnSubscribeListener([&passed](int, CAtlString) { ++passed; });
    command(1, L"scribble", kSubscribe);
    // Each of the three events passes the command on and each hears all three calls. Taking every
    // call would make nine subscriptions and nine answers; one for each event makes the three
    // expected below.
    EXPECT_EQ(3, passed);
    manager.getComponent()->OnLanguageChanged(1, L"fr");
    EXPECT_EQ((std::vector<std::string> { changed("scribble:out", "fr"), changed("scribble:again", "fr"),
                  changed("scribble:third", "fr") }),
        log.answers);
    // Each command subscribes anew.
    log.answers.clear();
    command(1, L"scribble", kSubscribe);
    manager.getComponent()->OnLanguageChanged(1, L"de");
    // The log was emptied before, so this counts the second change alone: three events with two
    // subscriptions each give six answers.
    EXPECT_EQ(6u, log.answers.size());
}

} // namespace
