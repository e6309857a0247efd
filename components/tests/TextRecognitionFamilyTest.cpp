// The text-recognition family: its component, the content's requests as the
// host hears them and the answers as exact messages.

#include "CaseName.h"
#include "CommaGlobalLocale.h"
#include "FamilyTestSupport.h"
#include "TextRecognitionEventManager.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Checks an exchange of requests and answers in both directions. Requests written as XML go
// through the hub to a registered event, and listeners on the component turn each into one line in
// requests. Answers start as calls on the component and end in the log as XML text that must match
// to the letter. Requests are matched by flash id and object name, answers by flash id. An event
// has to be registered or initialised before either way works; one test then removes the hub to
// show that the component's own listeners still hear the answers.
class TextRecognitionFamily : public ::testing::Test {
protected:
    // One listener for each request kind, writing a word and its arguments: stroke 1 3 2
    // [10,20,30,40] is flash id 1, timestamp 3, a count of 2 and the points as text. The brackets
    // make empty points visible.
    void SetUp() override
    {
        CTextRecognitionComponent& host = *manager.getComponent();
        host.addOpenSessionListener([this](int flashId, int timestamp) {
            requests.push_back("open " + std::to_string(flashId) + " " + std::to_string(timestamp));
        });
        host.addAddStrokeListener([this](int flashId, int timestamp, int count, CAtlString points) {
            requests.push_back("stroke " + std::to_string(flashId) + " " + std::to_string(timestamp) + " "
                + std::to_string(count) + " [" + familytest::utf8(points) + "]");
        });
        host.addGetTextListener([this](int flashId, int timestamp) {
            requests.push_back("text " + std::to_string(flashId) + " " + std::to_string(timestamp));
        });
        host.addGetTextOptionsListener([this](int flashId, int timestamp) {
            requests.push_back("options " + std::to_string(flashId) + " " + std::to_string(timestamp));
        });
        host.addStatelessRecognizeListener(
            [this](int flashId) { requests.push_back("stateless " + std::to_string(flashId)); });
    }

    // A pointer, unlike the manager, because one test destroys the hub midway. It is declared
    // first since the log is built on it.
    std::unique_ptr<CProbeHub> hub = std::make_unique<CProbeHub>();
    CTextRecognitionEventManager manager;
    familytest::AnswerLog log { *hub };
    std::vector<std::string> requests;
};

TEST_F(TextRecognitionFamily, ComponentListsItsInterfaces)
{
    familytest::expectGuidList(static_cast<ITextRecognitionHostComponent*>(manager.getComponent().get()),
        UUID_ITextRecognitionHostComponent, "itextrecognitionhostcomponents",
        UUID_ITextRecognitionLibComponent, "itextrecognitionlibcomponents");
}

struct RequestCase {
    const char* what;
    int flashId;
    const wchar_t* object;
    const char* text;
    std::vector<std::string> requests;
};

void PrintTo(const RequestCase& c, std::ostream* out)
{
    *out << c.what;
}

// Numbers are read leniently: a leading blank and a sign are accepted, 12ab gives 12, and missing
// or unreadable text gives 0. Large values are cut to their low 32 bits: 4294967297 is 2^32 + 1
// and gives 1. Beyond 64 bits the value stops at the limit, so the largest, with its low 32 bits
// all set, gives -1 and the smallest gives 0. Root names match in either case but child names
// don't, so TIMESTAMP counts as missing. The point count is reported as sent, even when it
// disagrees with the points.
const RequestCase kRequests[] = {
    { "open session", 1, L"ink", "<OpenSession><timestamp>7</timestamp></OpenSession>", { "open 1 7" } },
    { "object name in other case", 1, L"INK", "<OpenSession><timestamp>7</timestamp></OpenSession>",
        { "open 1 7" } },
    { "another flash id", 2, L"ink", "<OpenSession><timestamp>7</timestamp></OpenSession>", {} },
    { "another object name", 1, L"pen", "<OpenSession><timestamp>7</timestamp></OpenSession>", {} },
    { "root in small letters", 1, L"ink", "<opensession><timestamp>7</timestamp></opensession>",
        { "open 1 7" } },
    { "close session", 1, L"ink", "<CloseSession><timestamp>7</timestamp></CloseSession>", {} },
    { "name with a space", 1, L"ink", "<Open Session=\"1\"><timestamp>7</timestamp></Open>", {} },
    { "timestamp missing", 1, L"ink", "<OpenSession/>", { "open 1 0" } },
    { "timestamp in capitals", 1, L"ink", "<OpenSession><TIMESTAMP>7</TIMESTAMP></OpenSession>",
        { "open 1 0" } },
    { "timestamp empty", 1, L"ink", "<OpenSession><timestamp/></OpenSession>", { "open 1 0" } },
    { "timestamp 12 followed by letters", 1, L"ink", "<GetText><timestamp>12ab</timestamp></GetText>",
        { "text 1 12" } },
    { "timestamp space and minus five", 1, L"ink", "<GetText><timestamp> -5</timestamp></GetText>",
        { "text 1 -5" } },
    { "timestamp letters alone", 1, L"ink", "<GetText><timestamp>ab</timestamp></GetText>", { "text 1 0" } },
    { "timestamp two to the 32 plus one", 1, L"ink", "<GetText><timestamp>4294967297</timestamp></GetText>",
        { "text 1 1" } },
    { "timestamp beyond 64 bits", 1, L"ink",
        "<GetTextOptions><timestamp>99999999999999999999999</timestamp></GetTextOptions>",
        { "options 1 -1" } },
    { "timestamp below 64 bits", 1, L"ink",
        "<GetTextOptions><timestamp>-99999999999999999999999</timestamp></GetTextOptions>",
        { "options 1 0" } },
    { "timestamp in CDATA", 1, L"ink", "<GetText><timestamp><![CDATA[33]]></timestamp></GetText>",
        { "text 1 33" } },
    { "timestamp after an element", 1, L"ink", "<GetText><timestamp><b/>33</timestamp></GetText>",
        { "text 1 0" } },
    { "stroke", 1, L"ink",
        "<AddStroke><timestamp>3</timestamp><stroke><numberofpoints>2</numberofpoints>"
        "<points>10,20,30,40</points></stroke></AddStroke>",
        { "stroke 1 3 2 [10,20,30,40]" } },
    { "stroke missing", 1, L"ink", "<AddStroke><timestamp>3</timestamp></AddStroke>", { "stroke 1 3 0 []" } },
    { "points as CDATA", 1, L"ink",
        "<AddStroke><stroke><points><![CDATA[1, 2 ;x<y]]></points></stroke></AddStroke>",
        { "stroke 1 0 0 [1, 2 ;x<y]" } },
    { "points beyond ASCII", 1, L"ink",
        "<AddStroke><stroke><points>\xE2\x9C\x93</points><numberofpoints>9</numberofpoints></stroke></"
        "AddStroke>",
        { "stroke 1 0 9 [\xE2\x9C\x93]" } },
    { "stroke children outside the stroke ignored", 1, L"ink",
        "<AddStroke><numberofpoints>4</numberofpoints><points>1,2</points></AddStroke>",
        { "stroke 1 0 0 []" } },
    { "get text options", 1, L"ink", "<GetTextOptions><timestamp>8</timestamp></GetTextOptions>",
        { "options 1 8" } },
    { "stateless recognize with content", 1, L"ink",
        "<StatelessRecognize><timestamp>8</timestamp><stroke/>text</StatelessRecognize>", { "stateless 1" } },
    { "not XML", 1, L"ink", "OpenSession", {} },
};

class RequestTable : public TextRecognitionFamily, public ::testing::WithParamInterface<RequestCase> { };

TEST_P(RequestTable, ReachesTheHost)
{
    const RequestCase& c = GetParam();
    manager.registerEvent(1, L"ink", L"answer", L"1.0");
    (*hub)->FSCommand(c.flashId, c.object, familytest::wide(c.text));
    EXPECT_EQ(c.requests, requests);
    EXPECT_TRUE(log.answers.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, RequestTable, ::testing::ValuesIn(kRequests), caseName<RequestCase>);

struct AnswerCase {
    const char* what;
    bool options; // onRecognizedTextOptions, else onRecognizedText
    // Passed to the component as it stands; it may disagree with the number of texts, and several
    // rows depend on that.
    int count;
    std::vector<std::string> texts; // none: a null array
    const char* sent;
};

void PrintTo(const AnswerCase& c, std::ostream* out)
{
    *out << c.what;
}

// The two answer kinds treat count differently. With options, count is written as the length and
// sets how many results follow: 1 with two texts gives one result, and -2 is written as -2 with no
// results. A null array turns the length into 0 even when count is 3. Plain text reports a length
// of 1 with one result: the first text when count is above zero, or an empty result when count is
// 0 or the array is null. Markup characters are escaped, both kinds of quote included in plain
// text.
const AnswerCase kAnswers[] = {
    { "options with three texts", true, 3, { "a", "b<c", "" },
        "<OnRecognizedTextOptions><id>19</id><timestamp>8</timestamp><results><length>3</length>"
        "<result>a</result><result>b&lt;c</result><result></result></results></OnRecognizedTextOptions>" },
    { "options with fewer than the array", true, 1, { "a", "b" },
        "<OnRecognizedTextOptions><id>19</id><timestamp>8</timestamp><results><length>1</length>"
        "<result>a</result></results></OnRecognizedTextOptions>" },
    { "options count zero", true, 0, { "a" },
        "<OnRecognizedTextOptions><id>19</id><timestamp>8</timestamp><results><length>0</length></results>"
        "</OnRecognizedTextOptions>" },
    { "options count below zero", true, -2, { "a" },
        "<OnRecognizedTextOptions><id>19</id><timestamp>8</timestamp><results><length>-2</length></results>"
        "</OnRecognizedTextOptions>" },
    { "options without an array", true, 3, {},
        "<OnRecognizedTextOptions><id>19</id><timestamp>8</timestamp><results><length>0</length></results>"
        "</OnRecognizedTextOptions>" },
    { "text with three texts", false, 3, { "first", "second", "third" },
        "<OnRecognizedText><id>19</id><timestamp>8</timestamp><results><length>1</length>"
        "<result>first</result></results></OnRecognizedText>" },
    { "text count zero", false, 0, { "never read" },
        "<OnRecognizedText><id>19</id><timestamp>8</timestamp><results><length>1</length>"
        "<result></result></results></OnRecognizedText>" },
    { "text without an array", false, 2, {},
        "<OnRecognizedText><id>19</id><timestamp>8</timestamp><results><length>1</length>"
        "<result></result></results></OnRecognizedText>" },
    { "text with markup", false, 1, { "\"x\" & 'y' <z>" },
        "<OnRecognizedText><id>19</id><timestamp>8</timestamp><results><length>1</length>"
        "<result>&quot;x&quot; &amp; &apos;y&apos; &lt;z&gt;</result></results></OnRecognizedText>" },
    { "text beyond ASCII", false, 1, { "Stra\xC3\x9F\x65 \xE4\xB8\xAD" },
        "<OnRecognizedText><id>19</id><timestamp>8</timestamp><results><length>1</length>"
        "<result>Stra\xC3\x9F\x65 \xE4\xB8\xAD</result></results></OnRecognizedText>" },
};

class AnswerTable : public TextRecognitionFamily, public ::testing::WithParamInterface<AnswerCase> { };

TEST_P(AnswerTable, IsSentAsExactText)
{
    const AnswerCase& c = GetParam();
    manager.registerEvent(1, L"ink", L"answer", L"1.0");
    // Owns the strings while the component reads them through a bare pointer, so it must live
    // until the calls below return.
    std::vector<CAtlString> texts;
    for (const std::string& text : c.texts)
        texts.push_back(familytest::wide(text));
    // Taken after the loop, because push_back can move the elements. An empty vector is turned
    // into null explicitly, since data() need not return null for one.
    CAtlString* array = texts.empty() ? nullptr : texts.data();
    // Flash id 1, id 19 and timestamp 8 are the same for each row and match the numbers in the
    // expected texts.
    if (c.options)
        manager.getComponent()->onRecognizedTextOptions(1, 19, 8, c.count, array);
    else
        manager.getComponent()->onRecognizedText(1, 19, 8, c.count, array);
    EXPECT_EQ(std::vector<std::string> { std::string("1 ink:answer ") + c.sent }, log.answers);
}

INSTANTIATE_TEST_SUITE_P(Table, AnswerTable, ::testing::ValuesIn(kAnswers), caseName<AnswerCase>);

TEST_F(TextRecognitionFamily, EachRegistrationOfTheFlashIdIsAnswered)
{
    manager.registerEvent(1, L"ink", L"answer", L"1.0");
    manager.registerEvent(1, L"board", L"words", L"1.0");
    // Same names as the first registration but another flash id. It must get no answer, which
    // shows that answers go by flash id and not by object name.
    manager.registerEvent(2, L"ink", L"answer", L"1.0");
    CAtlString text(L"hi");
    // Both events with flash id 1 answer, in order of registration, and the id 18 is passed
    // through to the message.
    manager.getComponent()->onRecognizedText(1, 18, 4, 1, &text);
    const std::string sent
        = "<OnRecognizedText><id>18</id><timestamp>4</timestamp><results><length>1</length>"
          "<result>hi</result></results></OnRecognizedText>";
    EXPECT_EQ((std::vector<std::string> { "1 ink:answer " + sent, "1 board:words " + sent }), log.answers);
}

// Without the hub the answers go nowhere; the delegates still reach their
// other listeners.
TEST_F(TextRecognitionFamily, AnswersAreDroppedWithoutTheHub)
{
    manager.registerEvent(1, L"ink", L"answer", L"1.0");
    // Looks the family up by interface id instead of asking the manager. Listeners added here must
    // hear calls made on the manager's component, so both ways have to lead to one object.
    const CGenPtr<ITextRecognitionLibComponent> library(UUID_ITextRecognitionLibComponent);
    ASSERT_NE(nullptr, library.get());
    std::vector<std::string> heard;
    library->addonRecognizedTextListener([&heard](int flashId, int, int, int count, CAtlString*) {
        heard.push_back("text " + std::to_string(flashId) + " " + std::to_string(count));
    });
    library->addonRecognizedTextOptionsListener([&heard](int flashId, int, int, int count, CAtlString*) {
        heard.push_back("options " + std::to_string(flashId) + " " + std::to_string(count));
    });
    // Comes after the registration on purpose: the event is set up with a live hub and then loses
    // it, and both calls below must still reach the listeners.
    hub.reset();
    CAtlString text(L"hi");
    manager.getComponent()->onRecognizedText(1, 18, 4, 1, &text);
    manager.getComponent()->onRecognizedTextOptions(1, 19, 4, 1, &text);
    EXPECT_EQ((std::vector<std::string> { "text 1 1", "options 1 1" }), heard);
    EXPECT_TRUE(log.answers.empty());
}

// Numbers in and out are the same under a decimal-comma locale.
TEST_F(TextRecognitionFamily, NumbersIgnoreTheProcessLocale)
{
    const CommaGlobalLocale comma;
    // Without such a locale the checks would pass without testing anything, so the test is skipped
    // instead.
    if (!comma.available())
        GTEST_SKIP() << "no decimal-comma locale here";
    manager.registerEvent(1, L"ink", L"answer", L"1.0");
    (*hub)->FSCommand(1, L"ink", L"<GetText><timestamp>-1234567</timestamp></GetText>");
    CAtlString text(L"x");
    // Seven digits are enough for a locale's digit grouping to show if one were applied, as in
    // 1.234.567.
    manager.getComponent()->onRecognizedTextOptions(1, 1234567, -1234567, 1, &text);
    EXPECT_EQ(std::vector<std::string> { "text 1 -1234567" }, requests);
    EXPECT_EQ(
        std::vector<std::string> { "1 ink:answer <OnRecognizedTextOptions><id>1234567</id><timestamp>-1234567"
                                   "</timestamp><results><length>1</length><result>x</result></results>"
                                   "</OnRecognizedTextOptions>" },
        log.answers);
}

TEST_F(TextRecognitionFamily, TwoStepFormHooksOnlyAtInit)
{
    CTextRecognitionEvent event;
    EXPECT_EQ(0u, event.GetListenerCount());
    event.init(1, L"ink", L"answer", L"1.0");
    // One init hooks both directions: the request below reaches the host's listener and the answer
    // reaches the log through this single event.
    EXPECT_EQ(3u, event.GetListenerCount());
    (*hub)->FSCommand(1, L"ink", L"<GetText><timestamp>5</timestamp></GetText>");
    CAtlString text(L"x");
    manager.getComponent()->onRecognizedTextOptions(1, 19, 5, 1, &text);
    EXPECT_EQ(std::vector<std::string> { "text 1 5" }, requests);
    EXPECT_EQ(1u, log.answers.size());
}

} // namespace
