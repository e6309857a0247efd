#include "CEnhancedFlashContainer.h"
#include "EnhancedFlashContainerTestObjects.h"

#include "CGenPtr.h"
#include "Color.h"
#include "CommaLocale.h"
#include "GXBitmap.h"
#include "IFlashCommunicationComponent.h"
#include "IWindowControlHostComponent.h"
#include "ServiceBroker.h"
#include "libEnhancedFlash.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The families live for the process; every test takes flash ids of its own
// so that registrations of earlier tests do not answer.
class CEnhancedFlashContainerFamilies : public ::testing::Test {
protected:
    // Runs once for the whole suite and has no counterpart that undoes it, so a test that takes a
    // component out of the registry has to put it back.
    static void SetUpTestSuite() { EnhancedFlash::Initialize(); }

    void SetUp() override
    {
        // Being static, the counter also moves on when a test calls SetUp again itself. The ids
        // run 1000, 1010, 1020, which leaves id + 1 and id + 2 free for tests that need a second
        // flash or a foreign id.
        static int next = 1000;
        id = next;
        next += 10;
        owner = std::make_unique<RecordingFlashOwner>(id);
        // The container is built on a raw pointer, so the owner has to exist first.
        container = std::make_unique<RecordingEnhancedContainer>(owner.get());
        container->addFlashListeners();
    }
    void TearDown() override
    {
        // Detach comes before destruction. The owner is left alone here: the next SetUp replaces
        // it when no container points to it any more.
        container->removeFlashListeners();
        container.reset();
    }

    // A registration of the content: its answers go to "<object>:v".
    void Register(const char* object, const char* type, const char* command = "register")
    {
        // The names are pasted in without escaping, so they must hold no markup characters.
        // Register("pen", "XYListener") makes the answers arrive under "pen:v".
        const std::string text = std::string("<a><object>") + object + "</object><type>" + type
            + "</type><variable>v</variable></a>";
        container->FSCommandHandler(CAtlStringA(command), CAtlStringA(text.c_str()));
    }
    void Content(const char* object, const char* text)
    {
        // The object's name travels as the command itself, so the request finds its target only if
        // that name was registered before.
        container->FSCommandHandler(CAtlStringA(object), CAtlStringA(text));
    }
    // The values the content received in one variable.
    std::vector<std::wstring> Received(const std::wstring& variable) const
    {
        // Order and duplicates are kept, so tests can count deliveries as well as read them.
        std::vector<std::wstring> values;
        for (const auto& entry : container->sent)
            if (entry.first == variable)
                values.push_back(entry.second);
        return values;
    }
    // An empty result can mean that nothing arrived or that the last value was empty; use Received
    // where the difference matters.
    std::wstring Last(const std::wstring& variable) const
    {
        const std::vector<std::wstring> values = Received(variable);
        return values.empty() ? std::wstring() : values.back();
    }

    int id = 0;
    // Declared before the container so that it is destroyed after it, since members go in reverse
    // order.
    std::unique_ptr<RecordingFlashOwner> owner;
    std::unique_ptr<RecordingEnhancedContainer> container;
};

// A listener on the hub's commands, removed whatever the test's outcome.
class EnhancedFlashHubEar {
public:
    // The CGenPtr is a temporary that is gone once m_hub is set, so the raw pointer relies on
    // something else keeping the hub alive.
    EnhancedFlashHubEar()
        : m_hub(CGenPtr<IFlashCommunicationComponent>(UUID_IFlashCommunicationComponent).get())
    {
        // The flash id is ignored, so commands of any flash are heard. The lambda holds this,
        // which means the object must stay where it was built. Without a hub nothing is recorded
        // and the tests' expectations on heard fail.
        if (m_hub)
            m_id = m_hub->addFSCommandListener([this](int, CAtlString command, CAtlString arguments) {
                // Each command adds two entries, its name and then its arguments, so one command
                // makes a size of 2.
                heard.emplace_back(command.GetString());
                heard.emplace_back(arguments.GetString());
            });
    }
    ~EnhancedFlashHubEar()
    {
        // Without this the hub would keep a callback into a destroyed object.
        if (m_hub)
            m_hub->removeFSCommandListener(m_id);
    }
    std::vector<std::wstring> heard;

private:
    IFlashCommunicationComponent* m_hub;
    int m_id = -1;
};

bool Contains(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

TEST_F(CEnhancedFlashContainerFamilies, AnnouncesTheHostAndItsVersion)
{
    container->InitializeEnhancedFlash();
    const std::vector<std::pair<std::wstring, std::wstring>> expected {
        { L"EnhancedFlashAwareHost", L"true" }, { L"EnhancedFlashAwareHostLibraryVersion", L"1.0.1" }
    };
    // Comparing the whole list checks the order too, and fails on any extra variable.
    EXPECT_EQ(expected, container->sent);
}

TEST_F(CEnhancedFlashContainerFamilies, CommandsReachTheHubAndOnlyRegisterSendsTheState)
{
    EnhancedFlashHubEar ear;
    // An ordinary command passes to the hub unchanged and causes no answer to the content.
    container->FSCommandHandler(CAtlStringA("FlashInitialized"), CAtlStringA("<x/>"));
    EXPECT_EQ((std::vector<std::wstring> { L"FlashInitialized", L"<x/>" }), ear.heard);
    EXPECT_TRUE(container->sent.empty());

    // No state yet: the registration is made, nothing is sent.
    Register("PersistenceDispatch", "PersistenceListener");
    EXPECT_TRUE(Received(L"PersistenceDispatch:v").empty());

    // From here on there is a state to send, so silence after the next two registrations comes
    // from their wording and not from an empty state.
    owner->restoreState = L"page-3";
    Register("keeper", "PersistenceListener"); // arguments without the word
    Register("PersistenceDispatch", "PersistenceListener", "Register"); // capital R
    EXPECT_TRUE(Received(L"PersistenceDispatch:v").empty());
    // The hub registers in any case, so two event objects now hear the state.
    Register("PersistenceDispatch", "PersistenceListener", "xregisterx");
    // The state goes out for "xregisterx" but not for "Register": the word is looked for in lower
    // case, anywhere in the command. The check for emptiness has to precede the loop, which would
    // pass on an empty list.
    const std::vector<std::wstring> values = Received(L"PersistenceDispatch:v");
    ASSERT_FALSE(values.empty());
    for (const std::wstring& value : values)
        EXPECT_TRUE(Contains(value, L"page-3"));
}

TEST_F(CEnhancedFlashContainerFamilies, StateGoesAfterTheRegistrationItNeeds)
{
    // The state can reach the object only once the hub knows it, so a value arriving at all shows
    // that the registration was handled first. The markup in the state must come through as CDATA
    // text.
    owner->restoreState = L"<b>saved</b>";
    Register("PersistenceDispatch", "PersistenceListener");
    const std::vector<std::wstring> values = Received(L"PersistenceDispatch:v");
    ASSERT_EQ(1u, values.size());
    EXPECT_TRUE(Contains(values[0], L"<![CDATA[<b>saved</b>]]>")) << values[0];
}

TEST_F(CEnhancedFlashContainerFamilies, PersistenceForTheOwnIdOnly)
{
    // A second container listens on the same hub under the neighbouring id; state stored by the
    // first flash must not reach this owner.
    RecordingFlashOwner otherOwner(id + 1);
    RecordingEnhancedContainer other(&otherOwner);
    other.addFlashListeners();

    Register("keeper", "PersistenceListener");
    Content("keeper", "<OnSetState>level 2</OnSetState>");
    ASSERT_EQ(1u, owner->stored.size());
    EXPECT_EQ(L"level 2", owner->stored[0].first);
    EXPECT_TRUE(otherOwner.stored.empty());

    container->OnWriteState();
    EXPECT_TRUE(Contains(Last(L"keeper:v"), L"OnWriteState")) << Last(L"keeper:v");

    EXPECT_TRUE(container->SetPersistanceData() == false); // nothing stored with the owner
    owner->restoreState = L"again";
    EXPECT_TRUE(container->SetPersistanceData());
    EXPECT_TRUE(Contains(Last(L"keeper:v"), L"again"));

    // restoreState still holds "again" here, so the failures below come from the lost owner and
    // not from a missing state.
    container->SetParentInvalid();
    EXPECT_EQ(-1, container->GetEnhancedFlashID());
    EXPECT_EQ(0, container->StorePersistanceData(CAtlString(L"x"), CAtlString(L"")));
    EXPECT_FALSE(container->SetPersistanceData());
    EXPECT_FALSE(container->HandleInitialPersistenceState(CAtlStringA("")));
    other.removeFlashListeners();
}

TEST_F(CEnhancedFlashContainerFamilies, TransparentColourKeysOnlyThatColour)
{
    // A colour meant for another id changes nothing: the key stays at its white default and the
    // container stays opaque.
    container->OnWndTransparentColor(id + 1, 1, 2, 3, false);
    EXPECT_FALSE(container->isTransparent());
    EXPECT_EQ(0xFFFFFFu, container->GetTransparencyColor());

    Register("win", "WindowListener");
    Content("win", "<onTransparentColor><r>255</r><g>0</g><b>0</b></onTransparentColor>");
    EXPECT_TRUE(container->isTransparent());
    // Red sits in the low byte of the key, whereas the pixel values below carry it above green and
    // blue. The two layouts must be converted before they are compared.
    EXPECT_EQ(0x0000FFu, container->GetTransparencyColor());

    EXPECT_FALSE(container->IsPixelTransparent(PointF(0, 0))); // no snapshot
    container->snapshot = boost::shared_ptr<GXBitmap>(new GXBitmap(4, 1));
    // Opaque red, opaque blue, half-transparent red and a red one step darker. Only the first
    // matches, so alpha counts and there is no tolerance. The blue pixel would match if the
    // channel order were mixed up.
    const uint32_t pixels[] = { 0xFFFF0000u, 0xFF0000FFu, 0x80FF0000u, 0xFFFE0000u };
    for (int x = 0; x < 4; ++x)
        container->snapshot->SetPixel(x, 0, Color(pixels[x]));
    // Coordinates are cut down, not rounded: 0.9 belongs to pixel 0, while rounding would pick the
    // blue pixel 1.
    EXPECT_TRUE(container->IsPixelTransparent(PointF(0.9f, 0.2f)));
    // 1 to 3 are the other pixels, 9 and -1 lie outside the four-pixel bitmap, and 1e30 does not
    // fit an int, for which a plain cast is undefined.
    for (float x : { 1.0f, 2.0f, 3.0f, 9.0f, -1.0f, 1e30f })
        EXPECT_FALSE(container->IsPixelTransparent(PointF(x, 0))) << x;

    Content("win", "<setNoScale><flag>true</flag></setNoScale>");
    container->onWndSetScaleMode(id + 1, false);
    container->onWndSetScaleMode(id, true);
    EXPECT_TRUE(container->IsScaleModeSetToNoScale());
}

TEST_F(CEnhancedFlashContainerFamilies, ListenersAttachWithoutTheWindowFamily)
{
    // The bare container below shares this owner and its id. With both attached the state would be
    // stored twice and the count of 1 would fail.
    container->removeFlashListeners();
    IServiceBroker* registry = ServiceBroker::GetInstance();
    IGeneric* window = registry->getComponent(CAtlString(UUID_IWindowControlHostComponent));
    ASSERT_NE(nullptr, window);
    registry->unregisterComponent(window);

    RecordingEnhancedContainer bare(owner.get());
    bare.addFlashListeners();
    // Put back right after the attach and before the checks, because later tests of the suite need
    // the component.
    registry->registerComponent(window);

    // The hub's and the persistence listeners are there.
    bare.FSCommandHandler(CAtlStringA("register"),
        CAtlStringA("<a><object>keeper</object><type>PersistenceListener</type><variable>v</variable></a>"));
    bare.FSCommandHandler(CAtlStringA("keeper"), CAtlStringA("<OnSetState>s</OnSetState>"));
    EXPECT_EQ(1u, owner->stored.size());
    bare.OnWriteState();
    EXPECT_FALSE(bare.sent.empty());
    bare.removeFlashListeners();
    // Attached again so that TearDown finds the container as SetUp left it.
    container->addFlashListeners();
}

// One host event, the object its content registered and what it must hear.
struct EnhancedFlashEventCase {
    const char* name;
    const char* object;
    const char* type;
    const char* subscribe; // null: no subscription
    // A plain function pointer, so the lambdas can capture nothing. The id is passed in when the
    // event fires because each case runs under a new one.
    void (*fire)(CEnhancedFlashContainer&, int id);
    std::vector<std::wstring> parts; // empty: nothing may arrive
};

TEST_F(CEnhancedFlashContainerFamilies, HostEventsReachTheContent)
{
    // The trailing numbers 7, 8, 9 of the pen calls must return as tid, pid and bid. The no-tool
    // and eraser calls take no tid and report 0 and 1 instead. Cases without a subscription show
    // events that need the registration alone.
    const std::vector<EnhancedFlashEventCase> cases {
        { "pen down", "pen", "XYListener", "<OnSubscribe>OnPenDown</OnSubscribe>",
            [](CEnhancedFlashContainer& c, int) {
                c.OnPenDown(PointF(12.5f, 40), L"255", L"0", L"0", L"3", 7, 8, 9);
            },
            { L"<id>1</id>", L"<pid>8</pid>", L"<bid>9</bid>", L"<tid>7</tid>", L"12.5", L"40", L"255" } },
        { "pen move", "pen", "XYListener", "<OnSubscribe>OnPenMove</OnSubscribe>",
            [](CEnhancedFlashContainer& c, int) { c.OnPenMove(PointF(1, 2), 7, 8, 9); },
            { L"<id>2</id>", L"<tid>7</tid>" } },
        { "pen up", "pen", "XYListener", "<OnSubscribe>OnPenUp</OnSubscribe>",
            [](CEnhancedFlashContainer& c, int) { c.OnPenUp(PointF(1, 2), 7, 8, 9); },
            { L"<id>3</id>", L"<pid>8</pid>" } },
        { "tray colour", "tray", "PenTrayListener", "<OnSubscribe>OnPenSelect</OnSubscribe>",
            [](CEnhancedFlashContainer& c, int) {
                // Colours arrive as text and are read as C integers, so "0x1F" must reach the
                // content as 31.
                c.OnPenSelect(L"0x1F", L"abc", L"010", L"2", L"50", 7, 8, 9);
            },
            { L"<id>4</id>", L"31", L"<tid>7</tid>" } },
        { "no tool", "tray", "PenTrayListener", "<OnSubscribe>OnNoTool</OnSubscribe>",
            [](CEnhancedFlashContainer& c, int) { c.OnFlashNoTool(8, 9); },
            { L"<id>5</id>", L"<tid>0</tid>", L"<pid>8</pid>", L"<bid>9</bid>" } },
        { "eraser", "tray", "PenTrayListener", "<OnSubscribe>OnEraser</OnSubscribe>",
            [](CEnhancedFlashContainer& c, int) { c.OnFlashEraser(8, 9); },
            { L"<id>6</id>", L"<tid>1</tid>" } },
        { "bounds", "win", "WindowListener", nullptr,
            [](CEnhancedFlashContainer& c, int id) {
                c.OnSendDesktopBounds(id, RectF(1, 2, 3, 4), RectF(5, 6, 7, 8));
            },
            { L"sendDesktopBounds" } },
        { "bounds of another id", "win", "WindowListener", nullptr,
            [](CEnhancedFlashContainer& c, int id) { c.OnSendDesktopBounds(id + 1, RectF(), RectF()); }, {} },
        { "zoom", "win", "WindowListener", nullptr,
            [](CEnhancedFlashContainer& c, int id) { c.OnSendZoomRatio(id, 1.5f); }, { L"sendZoomRatio" } },
        { "zoom of another id", "win", "WindowListener", nullptr,
            [](CEnhancedFlashContainer& c, int id) { c.OnSendZoomRatio(id + 1, 1.5f); }, {} },
        { "enter", "win", "WindowListener", "<OnSubscribe>onEnter</OnSubscribe>",
            [](CEnhancedFlashContainer& c, int) { c.OnEnter(); }, { L"onEnter" } },
        { "leave", "win", "WindowListener", "<OnSubscribe>onLeave</OnSubscribe>",
            [](CEnhancedFlashContainer& c, int) { c.OnLeave(); }, { L"onLeave" } },
        { "selected", "win", "WindowListener", "<OnSubscribe>onSelected</OnSubscribe>",
            [](CEnhancedFlashContainer& c, int) { c.OnSelected(); }, { L"onSelected" } },
        { "unselected", "win", "WindowListener", "<OnSubscribe>onUnselected</OnSubscribe>",
            [](CEnhancedFlashContainer& c, int) { c.OnUnselected(); }, { L"onUnselected" } },
        { "host message", "msg", "MessageListener", nullptr,
            [](CEnhancedFlashContainer& c, int) { c.OnSendHostMessage(CAtlString(L"<b>hi</b>")); },
            { L"<![CDATA[<b>hi</b>]]>" } },
    };
    for (const EnhancedFlashEventCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh container and id, so objects registered by an earlier case cannot
        // answer. SetUp follows at once, which leaves a live container for the fixture's own
        // TearDown even if an assertion ends the test early.
        TearDown();
        SetUp();
        Register(c.object, c.type);
        if (c.subscribe)
            Content(c.object, c.subscribe);
        // Drops whatever the registration and subscription caused, so that the count below covers
        // the fired event alone.
        container->sent.clear();
        container->blockFlashListeners(); // does nothing
        c.fire(*container, id);
        const std::wstring variable = std::wstring(CAtlString(c.object).GetString()) + L":v";
        const std::vector<std::wstring> values = Received(variable);
        if (c.parts.empty()) {
            EXPECT_TRUE(values.empty());
            continue;
        }
        // Exactly one delivery is expected; the assertion also guards the access to values[0].
        ASSERT_EQ(1u, values.size());
        for (const std::wstring& part : c.parts)
            EXPECT_TRUE(Contains(values[0], part)) << "missing " << std::string(part.begin(), part.end());
    }
}

TEST_F(CEnhancedFlashContainerFamilies, PenEventsNeedTheOwner)
{
    // Registered and subscribed first, so the later silence can be put down to the lost owner and
    // not to a missing subscription.
    Register("pen", "XYListener");
    Content("pen", "<OnSubscribe>OnPenDown</OnSubscribe>");
    Register("msg", "MessageListener");
    container->sent.clear();
    container->SetParentInvalid();
    container->OnPenDown(PointF(1, 1), L"1", L"1", L"1", L"1", 1, 1, 1);
    container->OnFlashEraser(1, 1);
    EXPECT_TRUE(Received(L"pen:v").empty());
    EXPECT_FALSE(container->isTransparent());
    owner->transparent = true;
    EXPECT_FALSE(container->isTransparent()); // the owner is forgotten
}

TEST(CEnhancedFlashContainerPoints, ListsAsTheContentSendsThem)
{
    struct Case {
        const wchar_t* text;
        std::vector<std::pair<float, float>> points;
    };
    // Empty pieces between commas are skipped, and a last number without a partner is dropped.
    // Text that is no number, or no finite float, still counts as 0 and so keeps the pairing:
    // "nan,inf,1e99,-5" gives (0,0) and (0,-5). Trailing letters are ignored, as in "1.5x".
    const std::vector<Case> cases {
        { L"10,20,30,40", { { 10, 20 }, { 30, 40 } } },
        { L",10,,20,", { { 10, 20 } } },
        { L"10", {} },
        { L"10,20,30", { { 10, 20 } } },
        { L"", {} },
        { L"nan,inf,1e99,-5", { { 0, 0 }, { 0, -5 } } },
        { L" 1.5x,abc,7,8", { { 1.5f, 0 }, { 7, 8 } } },
    };
    for (const Case& c : cases) {
        CAtlArray<PointF> points;
        CEnhancedFlashContainer::getPointsFromString(points, CAtlString(c.text), 99);
        std::vector<std::pair<float, float>> got;
        for (size_t i = 0; i < points.GetCount(); ++i)
            got.emplace_back(points[i].X, points[i].Y);
        EXPECT_EQ(c.points, got) << std::string(c.text, c.text + wcslen(c.text));
    }
}

TEST(CEnhancedFlashContainerPoints, DecimalPointsInACommaLocale)
{
    // With a decimal comma in force, the C library's number parsing would stop at the dot and read
    // 12.5 as 12. The comma must go on separating numbers, so the text is still one point.
    CommaLocale comma;
    if (!comma.available())
        GTEST_SKIP() << "no locale with a decimal comma";
    CAtlArray<PointF> points;
    CEnhancedFlashContainer::getPointsFromString(points, CAtlString(L"12.5,40.25"), 0);
    ASSERT_EQ(1u, points.GetCount());
    EXPECT_EQ(12.5f, points[0].X);
    EXPECT_EQ(40.25f, points[0].Y);
}

TEST(CEnhancedFlashContainerPoints, NumberTextsReadLikeTheCLibrary)
{
    // The prefix picks the base, so "010" is octal 8. Reading stops at the first character that
    // does not fit, no digits give 0, and a value too large is held at the largest 32-bit int.
    const std::vector<std::pair<const wchar_t*, int>> cases { { L"0x1F", 31 }, { L"abc", 0 },
        { L" -12px", -12 }, { L"010", 8 }, { L"99999999999999999999", 2147483647 }, { L"", 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, CEnhancedFlashContainer::ReadIntText(CAtlString(c.first)));
}

TEST_F(CEnhancedFlashContainerFamilies, HandwritingSessionsAndAnswers)
{
    Register("ink", "RecognitionListener");
    // A stroke before any session: no recogniser, nothing happens.
    Content("ink", "<AddStroke><stroke><points>1,2</points></stroke></AddStroke>");
    EXPECT_EQ(0, container->creations);

    // Makes the next creation fail. The attempt is still counted, which is why creations stands at
    // 2 after the second OpenSession.
    container->failCreations = 1;
    Content("ink", "<OpenSession><timestamp>5</timestamp></OpenSession>");
    EXPECT_EQ(nullptr, container->recognizer);
    Content("ink", "<GetText><timestamp>5</timestamp></GetText>");
    EXPECT_TRUE(Received(L"ink:v").empty()); // no recogniser, no answer

    // Has to be set before the session opens, as the recogniser is created then.
    container->nextAnswers = { L"O", L"I", L"q", L"go", L"i", L"G", L"o", L"g" };
    Content("ink", "<OpenSession><timestamp>5</timestamp></OpenSession>");
    ASSERT_NE(nullptr, container->recognizer);
    EXPECT_EQ(2, container->creations);
    Content("ink", "<AddStroke><stroke><points>10,20,30,40</points></stroke></AddStroke>");
    // A lone number makes no point, yet the stroke is still passed on, as an empty one.
    Content("ink", "<AddStroke><stroke><points>10</points></stroke></AddStroke>");
    const std::vector<std::vector<std::pair<float, float>>> strokes { { { 10, 20 }, { 30, 40 } }, {} };
    EXPECT_EQ(strokes, container->recognizer->strokes);

    // GetText returns the first candidate only.
    Content("ink", "<GetText><timestamp>6</timestamp></GetText>");
    EXPECT_TRUE(Contains(Last(L"ink:v"), L"<result>O</result>")) << Last(L"ink:v");

    container->SetNumericHandwriting(true);
    Content("ink", "<GetText><timestamp>6</timestamp></GetText>");
    EXPECT_TRUE(Contains(Last(L"ink:v"), L"<result>O</result>")); // the text answer stays
    Content("ink", "<GetTextOptions><timestamp>7</timestamp></GetTextOptions>");
    const std::wstring options = Last(L"ink:v");
    for (const wchar_t* part : { L"<length>8</length>",
             L"<result>0</result><result>1</result><result>9</result>"
             L"<result>go</result><result>i</result><result>G</result>"
             L"<result>0</result><result>9</result>" })
        EXPECT_TRUE(Contains(options, part)) << std::string(options.begin(), options.end());

    // One open, then a pair of answers and close for each of the three requests so far. Strokes
    // are recorded separately and do not show up here.
    const std::vector<std::wstring> calls { L"open", L"answers", L"close", L"answers", L"close", L"answers",
        L"close" };
    EXPECT_EQ(calls, container->recognizer->calls);

    container->recognizer->answers.clear();
    Content("ink", "<GetTextOptions><timestamp>8</timestamp></GetTextOptions>");
    EXPECT_TRUE(Contains(Last(L"ink:v"), L"<length>0</length>")) << Last(L"ink:v");
    // Another id's requests are not the container's.
    container->OnTextOpenSession(id + 1, 0);
    // The two extra calls are the answers and close of the last request. Had the foreign id been
    // accepted, an open would make it three.
    EXPECT_EQ(calls.size() + 2, container->recognizer->calls.size());
}

TEST_F(CEnhancedFlashContainerFamilies, ADestroyedContainerHearsNothing)
{
    RecordingFlashOwner otherOwner(id + 2);
    auto other = std::make_unique<RecordingEnhancedContainer>(&otherOwner);
    other->addFlashListeners();
    other.reset(); // never detached by its owner
    auto* hub = CGenPtr<IFlashCommunicationComponent>(UUID_IFlashCommunicationComponent).get();
    ASSERT_NE(nullptr, hub);
    // Had the destroyed container stayed registered, this would call into freed memory. The second
    // call shows that the living one still hears its own id, and the count of 1 that it did not
    // hear the other's.
    hub->SetVariable(id + 2, CAtlString(L"x"), CAtlString(L"y"));
    hub->SetVariable(id, CAtlString(L"x"), CAtlString(L"y"));
    EXPECT_EQ(1u, container->sent.size());
}

TEST_F(CEnhancedFlashContainerFamilies, CommandTextsThatAreNoUtf8)
{
    EnhancedFlashHubEar ear;
    // The literal is split because a hex escape takes in every hex digit that follows, and b is
    // one. Each of the two invalid bytes becomes its own replacement character; the lone C3 starts
    // a two-byte sequence that never ends and becomes one.
    container->FSCommandHandler(CAtlStringA("a\xff\xfe"
                                            "b"),
        CAtlStringA("\xc3"));
    ASSERT_EQ(2u, ear.heard.size());
    EXPECT_EQ(std::wstring(L"a\uFFFD\uFFFDb"), ear.heard[0]);
    EXPECT_EQ(std::wstring(L"\uFFFD"), ear.heard[1]);
}

} // namespace
