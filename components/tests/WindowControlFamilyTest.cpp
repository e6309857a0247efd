// The window-control family: its component, each request as the host's
// listeners hear it, the subscriptions by flash id, the exact messages of
// the host events and the unhooking of an event object.

#include "CaseName.h"
#include "CommaGlobalLocale.h"
#include "FamilyTestSupport.h"
#include "WindowControlEventManager.h"

#include <boost/make_shared.hpp>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Fixture that runs the window-control family end to end. A test registers an event object with
// the manager, sends content commands through the probe hub, and reads what the host's listeners
// heard from "heard" and what went back to the content from "log". Host events take the other way:
// they are fired on the manager's component and end up in "log". SetUp hooks one listener for each
// of the 26 requests, so a request without a listener here would leave no trace in "heard", and
// tests on it would see silence.
class WindowControlFamily : public ::testing::Test {
protected:
    // Runs after the members are built and before the test body, so these listeners stand on the
    // component before an event object is registered. The lambdas capture the fixture itself and
    // write into its "heard".
    void SetUp() override
    {
        CWindowControlComponent& host = *manager.getComponent();
        host.addOnSubscribeListener([this](int flashId, CAtlString name) {
            // The brackets keep an empty name visible: a subscription without text is logged as
            // "OnSubscribe 1 []".
            heard.push_back("OnSubscribe " + std::to_string(flashId) + " [" + familytest::utf8(name) + "]");
        });
        host.addOnUnsubscribeListener([this](int flashId, CAtlString name) {
            heard.push_back("OnUnsubscribe " + std::to_string(flashId) + " [" + familytest::utf8(name) + "]");
        });
        host.addonMoveListener([this](int flashId, int x, int y) {
            // Each entry is the listener's name, the flash id and the arguments in call order,
            // parted by single spaces, for example "onMove 1 10 20". The request table compares
            // these texts whole, so a change of format here has to be made there too.
            heard.push_back(
                "onMove " + std::to_string(flashId) + " " + std::to_string(x) + " " + std::to_string(y));
        });
        host.addonDragStartListener(
            [this](int flashId) { heard.push_back("onDragStart " + std::to_string(flashId)); });
        host.addonDragStopListener(
            [this](int flashId) { heard.push_back("onDragStop " + std::to_string(flashId)); });
        host.addonSetSizeListener([this](int flashId, int width, int height) {
            heard.push_back("onSetSize " + std::to_string(flashId) + " " + std::to_string(width) + " "
                + std::to_string(height));
        });
        host.addonDragResizeStartListener(
            [this](int flashId) { heard.push_back("onDragResizeStart " + std::to_string(flashId)); });
        host.addonDragResizeStopListener(
            [this](int flashId) { heard.push_back("onDragResizeStop " + std::to_string(flashId)); });
        host.addshowTitleBarListener([this](int flashId, bool show) {
            // Flags are written as words with their own leading space, giving "showTitleBar 1
            // true".
            heard.push_back("showTitleBar " + std::to_string(flashId) + (show ? " true" : " false"));
        });
        host.addsetTitleListener([this](int flashId, CAtlString title) {
            heard.push_back("setTitle " + std::to_string(flashId) + " [" + familytest::utf8(title) + "]");
        });
        host.addshowOptionsListener([this](int flashId, bool show) {
            heard.push_back("showOptions " + std::to_string(flashId) + (show ? " true" : " false"));
        });
        host.addshowBorderListener([this](int flashId, bool show) {
            heard.push_back("showBorder " + std::to_string(flashId) + (show ? " true" : " false"));
        });
        host.addonCloseListener(
            [this](int flashId) { heard.push_back("onClose " + std::to_string(flashId)); });
        host.addonMinimizeListener(
            [this](int flashId) { heard.push_back("onMinimize " + std::to_string(flashId)); });
        host.addonMaximizeListener(
            [this](int flashId) { heard.push_back("onMaximize " + std::to_string(flashId)); });
        host.addonActivateListener(
            [this](int flashId) { heard.push_back("onActivate " + std::to_string(flashId)); });
        host.addonDeactivateListener(
            [this](int flashId) { heard.push_back("onDeactivate " + std::to_string(flashId)); });
        host.addonNormalListener(
            [this](int flashId) { heard.push_back("onNormal " + std::to_string(flashId)); });
        host.addgetDesktopBoundsListener(
            [this](int flashId) { heard.push_back("getDesktopBounds " + std::to_string(flashId)); });
        host.addgetZoomRatioListener(
            [this](int flashId) { heard.push_back("getZoomRatio " + std::to_string(flashId)); });
        host.addonFullScreenListener([this](int flashId, bool on) {
            heard.push_back("onFullScreen " + std::to_string(flashId) + (on ? " true" : " false"));
        });
        host.addiconifyListener([this](int flashId, bool on) {
            heard.push_back("iconify " + std::to_string(flashId) + (on ? " true" : " false"));
        });
        host.addonTransparentListener([this](int flashId, bool transparent, bool clickThrough) {
            // Two flags follow each other here, transparent first and click-through second, so
            // "onTransparent 1 true false" shows a swap of the two.
            heard.push_back("onTransparent " + std::to_string(flashId) + (transparent ? " true" : " false")
                + (clickThrough ? " true" : " false"));
        });
        host.addonTransparentColorListener([this](int flashId, int r, int g, int b, bool clickThrough) {
            heard.push_back("onTransparentColor " + std::to_string(flashId) + " " + std::to_string(r) + " "
                + std::to_string(g) + " " + std::to_string(b) + (clickThrough ? " true" : " false"));
        });
        host.addonProtectedListener([this](int flashId, int x, int y, int width, int height, bool on) {
            heard.push_back("onProtected " + std::to_string(flashId) + " " + std::to_string(x) + " "
                + std::to_string(y) + " " + std::to_string(width) + " " + std::to_string(height)
                + (on ? " true" : " false"));
        });
        host.addsetScaleModeToNoScaleListener([this](int flashId, bool on) {
            // The logged word is the listener's name. The content asks for this with the root
            // setNoScale; a root named setScaleModeToNoScale is ignored, as the request table
            // shows.
            heard.push_back("setScaleModeToNoScale " + std::to_string(flashId) + (on ? " true" : " false"));
        });
    }
    // Plays the content's part: raises the hub's FSCommand with the flash id, the object name and
    // the XML text. The text is UTF-8 in the tables and is widened here. Whether anything is done
    // with it depends on the event objects hooked to the hub at that moment.
    void command(int flashId, const wchar_t* object, const std::string& text)
    {
        hub->FSCommand(flashId, object, familytest::wide(text));
    }

    // Declared before the log, which is built on it. Members are destroyed in reverse order, so
    // the log and the manager are gone before the hub is.
    CProbeHub hub;
    // Owns no events at first; a test has to call registerEvent before a command can reach the
    // host.
    CWindowControlEventManager manager;
    // Collects the messages sent back to the content, each as flash id, object name, method name
    // and text, for example "7 win:out <onEnter><id>23</id></onEnter>".
    familytest::AnswerLog log { hub };
    std::vector<std::string> heard; // the host's listeners
};

TEST_F(WindowControlFamily, ComponentListsItsInterfacesWithTheGuidsAsWritten)
{
    // The cast picks the host interface as the path to the base, since the component implements
    // two interfaces and the helper asks for one of them.
    familytest::expectGuidList(static_cast<IWindowControlHostComponent*>(manager.getComponent().get()),
        UUID_IWindowControlHostComponent, "iwindowcontrolhostcomponents", UUID_IWindowControlLibComponent,
        "iwindowcontrollibcomponents");
    // CAtlString's comparison heeds case, so this pins the small letters in "47a4" as well. The
    // registry finds a component by the exact spelling only, so a GUID written in another case
    // would no longer be found.
    EXPECT_EQ(
        CAtlString(L"{0CF474D8-5681-47a4-964C-A884506E8F63}"), CAtlString(UUID_IWindowControlHostComponent));
    EXPECT_EQ(
        CAtlString(L"{25FAE795-1EA3-4584-AA04-27D56B6F511E}"), CAtlString(UUID_IWindowControlLibComponent));
}

// One script over both interfaces of a component of its own; its listeners
// write into the log.
using WinHost = IWindowControlHostComponent;
using WinLibrary = IWindowControlLibComponent;
using WinLog = std::vector<std::string>;

struct WindowControlComponentCase {
    // The row's name, shown when a test fails and used for the generated test name, so it has to
    // tell the rows apart.
    const char* what;
    // Receives both interfaces of the same component and the log that its listeners fill.
    std::function<void(WinHost&, WinLibrary&, WinLog&)> script;
    // The entries the script must leave, in order and with nothing extra.
    WinLog log;
};

// GoogleTest finds this overload through the type's own namespace and prints the row's name
// instead of the raw bytes of the struct.
void PrintTo(const WindowControlComponentCase& c, std::ostream* out)
{
    *out << c.what;
}

// Makes a listener that logs its word and the flash id, such as "second 1". It keeps a reference
// to the log and the bare pointer to the word, so the log has to live as long as the listener can
// be called, and the word should be a literal.
std::function<void(int)> winSays(WinLog& log, const char* what)
{
    return [&log, what](int flashId) { log.push_back(std::string(what) + " " + std::to_string(flashId)); };
}

// Expected log of the id case: thirty times "0", one for each entry of the array "first" in that
// script, then the line with the later ids. A row added to that array needs the number here raised
// as well.
WinLog winFirstIds()
{
    WinLog log(30, "0");
    log.push_back("1 1 2");
    return log;
}

// Each script starts with a component of its own, so the first listener of a row gets id 0
// whatever other cases did.
const WindowControlComponentCase kWindowControlComponentCases[] = {
    { "the first listener of every row gets 0 and the second 1",
        [](WinHost& host, WinLibrary& library, WinLog& log) {
            const auto one = [](int) {};
            const auto flag = [](int, bool) {};
            const auto text = [](int, CAtlString) {};
            const auto pair = [](int, int, int) {};
            // These three ids are dropped on purpose. OnSubscribe now has one listener and onClose
            // two, which sets up the last line of this script.
            host.addOnSubscribeListener(text);
            host.addonCloseListener(one);
            host.addonCloseListener(one);
            // Each call adds the first listener to a row of its own, so all must return 0. An id
            // counter shared between rows would show up as 0, 1, 2 and so on.
            const int first[] = { library.addOnUnsubscribeListener(text),
                library.addsendDesktopBoundsListener([](int, RectF, RectF) {}),
                library.addsendZoomRatioListener([](int, float) {}), library.addonEnterListener(one),
                library.addonLeaveListener(one), library.addonSelectedListener(one),
                library.addonUnselectedListener(one), host.addonMoveListener(pair),
                host.addonDragStartListener(one), host.addonDragStopListener(one),
                host.addonSetSizeListener(pair), host.addonDragResizeStartListener(one),
                host.addonDragResizeStopListener(one), host.addshowTitleBarListener(flag),
                host.addsetTitleListener(text), host.addshowOptionsListener(flag),
                host.addshowBorderListener(flag), host.addonMinimizeListener(one),
                host.addonMaximizeListener(one), host.addonActivateListener(one),
                host.addonDeactivateListener(one), host.addonNormalListener(one),
                host.addgetDesktopBoundsListener(one), host.addgetZoomRatioListener(one),
                host.addonFullScreenListener(flag), host.addiconifyListener(flag),
                host.addonTransparentListener([](int, bool, bool) {}),
                host.addonTransparentColorListener([](int, int, int, int, bool) {}),
                host.addonProtectedListener([](int, int, int, int, int, bool) {}),
                host.addsetScaleModeToNoScaleListener(flag) };
            for (int id : first)
                log.push_back(std::to_string(id));
            // OnSubscribe had one listener, so the next id is 1; onMove got its 0 in the array
            // above, so 1 again; onClose had two, so 2. That makes "1 1 2". The three calls touch
            // different rows, so the order in which they are evaluated does not matter.
            log.push_back(std::to_string(library.addOnSubscribeListener(text)) + " "
                + std::to_string(host.addonMoveListener(pair)) + " "
                + std::to_string(host.addonCloseListener(one)));
        },
        winFirstIds() },
    { "a request on the library reaches a host listener",
        [](WinHost& host, WinLibrary& library, WinLog& log) {
            host.addonMoveListener([&log](int flashId, int x, int y) {
                log.push_back(
                    "move " + std::to_string(flashId) + " " + std::to_string(x) + " " + std::to_string(y));
            });
            // The negative x shows that the sign survives the way from one interface to the other.
            library.onMove(3, -10, 20);
        },
        { "move 3 -10 20" } },
    { "a host event on the host reaches a library listener",
        [](WinHost& host, WinLibrary& library, WinLog& log) {
            library.addsendZoomRatioListener([&log](int flashId, float ratio) {
                // std::to_string writes a float with six decimals, hence "1.500000" in the
                // expected log.
                log.push_back("zoom " + std::to_string(flashId) + " " + std::to_string(ratio));
            });
            library.addsendDesktopBoundsListener([&log](int flashId, RectF desktop, RectF movie) {
                // Takes one field from each rectangle, the desktop's width and the movie's x, so
                // the two rectangles passed in the wrong order would be noticed.
                log.push_back("bounds " + std::to_string(flashId) + " " + std::to_string(desktop.Width) + " "
                    + std::to_string(movie.X));
            });
            host.sendZoomRatio(4, 1.5f);
            host.sendDesktopBounds(5, RectF(0, 0, 800, 600), RectF(-3, 1, 2, 2));
        },
        { "zoom 4 1.500000", "bounds 5 800.000000 -3.000000" } },
    { "subscriptions through either interface reach one list in order of adding",
        [](WinHost& host, WinLibrary& library, WinLog& log) {
            // Builds a listener that puts its own label first, so that the log shows who was
            // called and in what order. The inner lambda refers to the case's log, not to a copy.
            const auto say = [&log](const char* who) {
                return [&log, who](int flashId, CAtlString name) {
                    log.push_back(
                        std::string(who) + " " + std::to_string(flashId) + " " + familytest::utf8(name));
                };
            };
            // The host adds first for OnSubscribe and the library first for OnUnsubscribe. The
            // expected calls follow the order of adding in both, so neither interface has
            // precedence over the other.
            host.addOnSubscribeListener(say("host sub"));
            library.addOnSubscribeListener(say("lib sub"));
            library.addOnUnsubscribeListener(say("lib unsub"));
            host.addOnUnsubscribeListener(say("host unsub"));
            library.OnSubscribe(1, L"onEnter");
            host.OnSubscribe(2, L"x");
            host.OnUnsubscribe(3, L"onLeave");
            library.OnUnsubscribe(4, L"y");
        },
        { "host sub 1 onEnter", "lib sub 1 onEnter", "host sub 2 x", "lib sub 2 x", "lib unsub 3 onLeave",
            "host unsub 3 onLeave", "lib unsub 4 y", "host unsub 4 y" } },
    { "a blocked close listener is skipped until unblocked",
        [](WinHost& host, WinLibrary& library, WinLog& log) {
            const int first = host.addonCloseListener(winSays(log, "first"));
            host.addonCloseListener(winSays(log, "second"));
            // Only the blocked id is silenced: the first call yields "second 1" alone. After
            // unblocking the listener is back in its old place, ahead of the second, giving "first
            // 2" and then "second 2".
            host.blockonClose(first);
            library.onClose(1);
            host.unblockonClose(first);
            library.onClose(2);
        },
        { "second 1", "first 2", "second 2" } },
    { "an empty title still calls",
        [](WinHost& host, WinLibrary& library, WinLog& log) {
            host.addsetTitleListener([&log](int flashId, CAtlString title) {
                log.push_back("title " + std::to_string(flashId) + " [" + familytest::utf8(title) + "]");
            });
            library.setTitle(1, L"");
        },
        { "title 1 []" } },
    { "the zoom ratio request carries the flash id alone",
        [](WinHost& host, WinLibrary& library, WinLog& log) {
            host.addgetZoomRatioListener(winSays(log, "zoom?"));
            library.getZoomRatio(9);
        },
        { "zoom? 9" } },
    { "a request of one movie reaches the listeners of every movie",
        [](WinHost& host, WinLibrary& library, WinLog& log) {
            // The component does not filter by flash id. Both listeners hear the request of movie
            // 7, the first logs "movie 7" and the second "other", so a listener that cares about
            // one movie has to compare the id itself.
            host.addonMinimizeListener(
                [&log](int flashId) { log.push_back(flashId == 7 ? "movie 7" : "other"); });
            host.addonMinimizeListener(
                [&log](int flashId) { log.push_back(flashId == 8 ? "movie 8" : "other"); });
            library.onMinimize(7);
        },
        { "movie 7", "other" } },
    { "removed, unknown and negative ids change nothing",
        [](WinHost& host, WinLibrary& library, WinLog& log) {
            const int id = host.addonNormalListener(winSays(log, "normal"));
            // The listener has id 0, so id + 1 names nobody, and neither does -99 in the next
            // line. The request that follows must still be heard.
            host.removeonNormalListener(id + 1);
            host.blockonNormal(-99);
            library.onNormal(1);
            host.removeonNormalListener(id);
            // Removing a second time and unblocking a removed id must both be harmless; in
            // particular, unblocking must not bring the listener back for the last request.
            host.removeonNormalListener(id);
            host.unblockonNormal(id);
            library.onNormal(2);
        },
        { "normal 1" } },
    { "the registry finds the component by the exact GUIDs only",
        [](WinHost& host, WinLibrary&, WinLog& log) {
            IServiceBroker* registry = ServiceBroker::GetInstance();
            // The lowered spellings are copies; MakeLower changes the string in place and must not
            // touch the constants.
            CAtlString lowerHost(UUID_IWindowControlHostComponent);
            lowerHost.MakeLower();
            // The library GUID has capitals only: its other case is lower.
            CAtlString lowerLibrary(UUID_IWindowControlLibComponent);
            lowerLibrary.MakeLower();
            // The registry's answer is compared as an IGeneric pointer. With more than one base
            // class the address can differ between interfaces, so the cast comes before the
            // comparison.
            IGeneric* self = static_cast<IGeneric*>(&host);
            log.push_back(registry->getComponent(UUID_IWindowControlHostComponent) == self ? "host" : "-");
            log.push_back(registry->getComponent(UUID_IWindowControlLibComponent) == self ? "lib" : "-");
            log.push_back(registry->getComponent(lowerHost) ? "lower found" : "lower not found");
            log.push_back(registry->getComponent(lowerLibrary) ? "lower found" : "lower not found");
            // The base interface's own GUID is no key for the lookup: it yields null although the
            // component does implement it.
            log.push_back(registry->getComponent(UUID_IGeneric) ? "null found" : "null not found");
            log.push_back(std::to_string(self->countSupportedInterfaces()));
        },
        { "host", "lib", "lower not found", "lower not found", "null not found", "3" } },
};

class WindowControlComponentTable : public ::testing::TestWithParam<WindowControlComponentCase> { };

TEST_P(WindowControlComponentTable, Forwards)
{
    // Has to come first: its component is what the lookup by library GUID in the next line finds.
    // It also gives each row fresh listener lists.
    CWindowControlEventManager own;
    const CGenPtr<IWindowControlLibComponent> library(UUID_IWindowControlLibComponent);
    // Stops the test here on a failed lookup, because the pointer is dereferenced below.
    ASSERT_NE(nullptr, library.get());
    WinLog log;
    GetParam().script(*own.getComponent(), *library.get(), log);
    EXPECT_EQ(GetParam().log, log);
}

// One test per row, named by caseName from the row.
INSTANTIATE_TEST_SUITE_P(Table, WindowControlComponentTable,
    ::testing::ValuesIn(kWindowControlComponentCases), caseName<WindowControlComponentCase>);

// One content command to the registration (1, "win", "out") and what the
// host's listeners hear.
struct WindowControlRequestCase {
    const char* what;
    // The command as the content sends it. The root is matched in any case, so ONMOVE works, but
    // child elements need the exact name: X is not x, and clickThrough is not clickthrough. A
    // missing child counts as 0 or false.
    const char* text;
    // Empty where the command has to be ignored: a wrong flash id or object name, text that is not
    // XML, or a root that is no request.
    std::vector<std::string> heard;
    // The defaults of this field and the next match the registration made by the test, so a row
    // names them only to address something else. They have to stay last, since the rows fill the
    // fields by position.
    int flashId = 1;
    const wchar_t* object = L"win";
};

void PrintTo(const WindowControlRequestCase& c, std::ostream* out)
{
    *out << c.what;
}

// Has to stand above the table that copies it, because globals of one source file are initialised
// in the order they are written.
const std::vector<std::string> kWinNothing;

// Numbers are read up to the first character that does not fit, so 12abc gives 12 and abc gives 0.
// The value then keeps its low 32 bits: 4294967297 is two to the 32 plus one and gives 1. Beyond
// 64 bits the value first sticks at the limit; the largest one has all low bits set and gives -1,
// the smallest has none and gives 0. A flag is true only for the bare word "true" in any case; a
// leading space, "yes" or "1" make it false.
const WindowControlRequestCase kWindowControlRequestCases[] = {
    { "move", "<onMove><x>10</x><y>20</y></onMove>", { "onMove 1 10 20" } },
    { "root ONMOVE in capitals", "<ONMOVE><x>1</x><y>2</y></ONMOVE>", { "onMove 1 1 2" } },
    { "object name in other case", "<onMove/>", { "onMove 1 0 0" }, 1, L"WIN" },
    { "another flash id", "<onMove/>", kWinNothing, 2 },
    { "another object name", "<onMove/>", kWinNothing, 1, L"window" },
    { "a child X is not found", "<onMove><X>3</X><y>4</y></onMove>", { "onMove 1 0 4" } },
    { "only y of 5", "<onMove><y>5</y></onMove>", { "onMove 1 0 5" } },
    { "x of 12abc", "<onMove><x>12abc</x></onMove>", { "onMove 1 12 0" } },
    { "x of abc", "<onMove><x>abc</x></onMove>", { "onMove 1 0 0" } },
    { "x of minus 7", "<onMove><x>-7</x></onMove>", { "onMove 1 -7 0" } },
    { "x of two to the 32 plus one", "<onMove><x>4294967297</x></onMove>", { "onMove 1 1 0" } },
    { "x beyond 64 bits", "<onMove><x>99999999999999999999</x><y>-99999999999999999999</y></onMove>",
        { "onMove 1 -1 0" } },
    { "x starting with an element", "<onMove><x><b/>5</x></onMove>", { "onMove 1 0 0" } },
    { "title bar TRUE", "<showTitleBar>TRUE</showTitleBar>", { "showTitleBar 1 true" } },
    { "title bar yes", "<showTitleBar>yes</showTitleBar>", { "showTitleBar 1 false" } },
    { "title bar 1", "<showTitleBar>1</showTitleBar>", { "showTitleBar 1 false" } },
    { "title bar with a space before true", "<showTitleBar> true</showTitleBar>",
        { "showTitleBar 1 false" } },
    { "title bar without text", "<showTitleBar/>", { "showTitleBar 1 false" } },
    { "empty title", "<setTitle/>", { "setTitle 1 []" } },
    { "title beyond ASCII",
        "<setTitle>Gr\xC3\xBC\xC3\x9F"
        "e \xE5\x9B\xBE &amp; \xF0\x9F\x98\x80</setTitle>",
        { "setTitle 1 [Gr\xC3\xBC\xC3\x9F"
          "e \xE5\x9B\xBE & \xF0\x9F\x98\x80]" } },
    { "only r of 255", "<onTransparentColor><r>255</r></onTransparentColor>",
        { "onTransparentColor 1 255 0 0 false" } },
    { "transparent colour",
        "<onTransparentColor><r>1</r><g>2</g><b>3</b><clickthrough>True</clickthrough></onTransparentColor>",
        { "onTransparentColor 1 1 2 3 true" } },
    { "not XML", "onMove", kWinNothing },
    { "a sendZoomRatio root", "<sendZoomRatio><zoomratio>2</zoomratio></sendZoomRatio>", kWinNothing },
    { "the other host-event roots", "<sendDesktopBounds/>", kWinNothing },
    { "onEnter as a root", "<onEnter/>", kWinNothing },
    { "onLeave as a root", "<onLeave/>", kWinNothing },
    { "onSelected as a root", "<onSelected/>", kWinNothing },
    { "onUnselected as a root", "<onUnselected/>", kWinNothing },
    { "setScaleModeToNoScale as a root", "<setScaleModeToNoScale>true</setScaleModeToNoScale>", kWinNothing },
    { "drag start", "<onDragStart/>", { "onDragStart 1" } },
    { "drag stop", "<ondragstop>x</ondragstop>", { "onDragStop 1" } },
    { "set size", "<onSetSize><width>300</width><height>-2</height></onSetSize>", { "onSetSize 1 300 -2" } },
    { "drag resize start", "<onDragResizeStart/>", { "onDragResizeStart 1" } },
    { "drag resize stop", "<onDragResizeStop/>", { "onDragResizeStop 1" } },
    { "options", "<showOptions>true</showOptions>", { "showOptions 1 true" } },
    { "border", "<showBorder>false</showBorder>", { "showBorder 1 false" } },
    { "close", "<onClose/>", { "onClose 1" } },
    { "minimise", "<onMinimize/>", { "onMinimize 1" } },
    { "maximise", "<onMaximize/>", { "onMaximize 1" } },
    { "activate", "<onActivate/>", { "onActivate 1" } },
    { "deactivate", "<onDeactivate/>", { "onDeactivate 1" } },
    { "full screen", "<onFullScreen>tRuE</onFullScreen>", { "onFullScreen 1 true" } },
    { "iconify", "<iconify>true</iconify>", { "iconify 1 true" } },
    { "normal", "<onNormal/>", { "onNormal 1" } },
    { "transparent",
        "<onTransparent><transparent>true</transparent><clickthrough>false</clickthrough></onTransparent>",
        { "onTransparent 1 true false" } },
    { "click-through with a capital", "<onTransparent><clickThrough>true</clickThrough></onTransparent>",
        { "onTransparent 1 false false" } },
    { "desktop bounds asked", "<getDesktopBounds/>", { "getDesktopBounds 1" } },
    { "zoom ratio asked", "<getZoomRatio/>", { "getZoomRatio 1" } },
    { "protected",
        "<onProtected><x>1</x><y>2</y><width>3</width><height>4</height><protected>true</protected></"
        "onProtected>",
        { "onProtected 1 1 2 3 4 true" } },
    { "subscribe", "<OnSubscribe>anything</OnSubscribe>", { "OnSubscribe 1 [anything]" } },
    { "unsubscribe", "<onunsubscribe/>", { "OnUnsubscribe 1 []" } },
    { "no scale", "<setNoScale>true</setNoScale>", { "setScaleModeToNoScale 1 true" } },
    { "no scale in other case", "<SETNOSCALE>no</SETNOSCALE>", { "setScaleModeToNoScale 1 false" } },
};

// Takes the parameter through WithParamInterface rather than TestWithParam, because the fixture
// already derives from ::testing::Test and a second copy of that base would make it ambiguous.
class WindowControlRequestTable : public WindowControlFamily,
                                  public ::testing::WithParamInterface<WindowControlRequestCase> { };

// Follows one command from the hub through the registered event object to the component and on to
// the fixture's listeners.
TEST_P(WindowControlRequestTable, ReachesTheHost)
{
    const WindowControlRequestCase& c = GetParam();
    manager.registerEvent(1, L"win", L"out", L"1.0");
    command(c.flashId, c.object, c.text);
    EXPECT_EQ(c.heard, heard);
    // Requests go one way. Even getZoomRatio and getDesktopBounds send nothing back by themselves;
    // an answer goes out only when the host calls sendZoomRatio or sendDesktopBounds.
    EXPECT_TRUE(log.answers.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, WindowControlRequestTable, ::testing::ValuesIn(kWindowControlRequestCases),
    caseName<WindowControlRequestCase>);

// Each of the 26 request words, sent once to two registrations of the
// same flash id and object name, is carried out twice.
TEST_F(WindowControlFamily, TwoRegistrationsDoEachRequestTwice)
{
    manager.registerEvent(1, L"win", L"out", L"1.0");
    // Differs from the first only in the method name, which plays no part in matching a command.
    // Both objects therefore accept it and both pass it to the one component.
    manager.registerEvent(1, L"win", L"other", L"1.0");
    const char* const words[] = { "onMove", "onDragStart", "onDragStop", "onSetSize", "onDragResizeStart",
        "onDragResizeStop", "showTitleBar", "setTitle", "showOptions", "showBorder", "onClose", "onMinimize",
        "onMaximize", "onActivate", "onDeactivate", "onFullScreen", "iconify", "onNormal", "onTransparent",
        "getDesktopBounds", "getZoomRatio", "onTransparentColor", "onProtected", "OnSubscribe",
        "OnUnsubscribe", "setNoScale" };
    for (const char* word : words) {
        // Drops the two entries of the previous word; otherwise the size check would count them
        // too.
        heard.clear();
        // An empty element is enough: missing arguments are read as zeros, false or empty text,
        // the same for both registrations.
        command(1, L"win", std::string("<") + word + "/>");
        // ASSERT rather than EXPECT, because the next line reads both entries.
        ASSERT_EQ(2u, heard.size()) << word;
        EXPECT_EQ(heard[0], heard[1]) << word;
    }
}

// One step: a content command (to "win7" of flash id 7 or "win8" of 8) or
// a host event.
struct WindowControlStep {
    // Command goes through the hub as content would send it; the others are calls on the
    // component, as a host makes them.
    enum Kind { Command, Enter, Leave, Selected, Unselected } kind;
    // For a command this also picks the object name: 7 goes to "win7", any other id to "win8".
    int flashId;
    // Needed for a Command step, where a std::string is built from it and null is not allowed. The
    // host events do not read it and leave it null.
    const char* text = nullptr;
};

struct WindowControlSubscriptionCase {
    const char* what;
    // Carried out in order on the same two registrations, so later steps see the subscriptions
    // made by earlier ones.
    std::vector<WindowControlStep> steps;
    // All messages sent over all the steps, in order; empty where no registration may answer.
    std::vector<std::string> answers;
};

void PrintTo(const WindowControlSubscriptionCase& c, std::ostream* out)
{
    *out << c.what;
}

using W = WindowControlStep;

// Writes an expected message as the log records it. Flash id 7 with root onEnter and id 23 gives
// "7 win7:out <onEnter><id>23</id></onEnter>". The object name is derived from the flash id, which
// fits the two registrations of the table's test.
std::string winAnswer(int flashId, const std::string& root, const char* id)
{
    return std::to_string(flashId) + " win" + std::to_string(flashId) + ":out <" + root + "><id>" + id
        + "</id></" + root + ">";
}

// Names are accepted in any case, yet the message keeps the fixed spelling: subscribing to onenter
// is answered with an onEnter root. onSelected and onUnselected carry the same number 29 in their
// messages but are separate subscriptions, so ending one must leave the other. Since the component
// passes a subscription request to the listeners of every movie, the rows with movies 7 and 8
// check that each event object reacts to its own flash id alone.
const WindowControlSubscriptionCase kWindowControlSubscriptionCases[] = {
    { "subscribed then entered", { { W::Command, 7, "<OnSubscribe>onEnter</OnSubscribe>" }, { W::Enter, 7 } },
        { winAnswer(7, "onEnter", "23") } },
    { "name in small letters", { { W::Command, 7, "<OnSubscribe>onenter</OnSubscribe>" }, { W::Enter, 7 } },
        { winAnswer(7, "onEnter", "23") } },
    { "sendZoomRatio as a name subscribes nothing",
        { { W::Command, 7, "<OnSubscribe>sendZoomRatio</OnSubscribe>" }, { W::Enter, 7 }, { W::Leave, 7 },
            { W::Selected, 7 }, { W::Unselected, 7 } },
        {} },
    { "not subscribed sends nothing",
        { { W::Enter, 7 }, { W::Leave, 7 }, { W::Selected, 7 }, { W::Unselected, 7 } }, {} },
    { "unsubscribing what is not subscribed",
        { { W::Command, 7, "<OnUnsubscribe>onLeave</OnUnsubscribe>" }, { W::Leave, 7 } }, {} },
    { "unsubscribing onUnselected leaves onSelected",
        { { W::Command, 7, "<OnSubscribe>onSelected</OnSubscribe>" },
            { W::Command, 7, "<OnSubscribe>onUnselected</OnSubscribe>" },
            { W::Command, 7, "<OnUnsubscribe>onUnselected</OnUnsubscribe>" }, { W::Selected, 7 },
            { W::Unselected, 7 } },
        { winAnswer(7, "onSelected", "29") } },
    { "subscribed twice sends once and one unsubscription ends it",
        { { W::Command, 7, "<OnSubscribe>onLeave</OnSubscribe>" },
            { W::Command, 7, "<OnSubscribe>onLeave</OnSubscribe>" }, { W::Leave, 7 },
            { W::Command, 7, "<OnUnsubscribe>onLeave</OnUnsubscribe>" }, { W::Leave, 7 } },
        { winAnswer(7, "onLeave", "24") } },
    { "another movie's subscription leaves this one unsubscribed",
        { { W::Command, 8, "<OnSubscribe>onEnter</OnSubscribe>" }, { W::Enter, 7 }, { W::Enter, 8 } },
        { winAnswer(8, "onEnter", "23") } },
    { "another movie's unsubscription leaves this one subscribed",
        { { W::Command, 7, "<OnSubscribe>onEnter</OnSubscribe>" },
            { W::Command, 8, "<OnSubscribe>onEnter</OnSubscribe>" },
            { W::Command, 8, "<OnUnsubscribe>onEnter</OnUnsubscribe>" }, { W::Enter, 7 }, { W::Enter, 8 } },
        { winAnswer(7, "onEnter", "23") } },
    { "a host event for 7 is sent by 7 only",
        { { W::Command, 7, "<OnSubscribe>onSelected</OnSubscribe>" },
            { W::Command, 8, "<OnSubscribe>onSelected</OnSubscribe>" }, { W::Selected, 7 } },
        { winAnswer(7, "onSelected", "29") } },
    { "a host event for another flash id",
        { { W::Command, 7, "<OnSubscribe>onEnter</OnSubscribe>" }, { W::Enter, 9 } }, {} },
};

// Adds the row to the family fixture; the listeners from SetUp are there as well, but this table
// judges by the answers alone.
class WindowControlSubscriptionTable : public WindowControlFamily,
                                       public ::testing::WithParamInterface<WindowControlSubscriptionCase> {
};

TEST_P(WindowControlSubscriptionTable, DecidesWhoHearsTheEvent)
{
    // Both objects hang on the same hub and the same component, so each one hears what is meant
    // for the other and has to sort it out by flash id.
    manager.registerEvent(7, L"win7", L"out", L"1.0");
    manager.registerEvent(8, L"win8", L"out", L"1.0");
    CWindowControlComponent& host = *manager.getComponent();
    for (const WindowControlStep& step : GetParam().steps) {
        switch (step.kind) {
        case W::Command:
            command(step.flashId, step.flashId == 7 ? L"win7" : L"win8", step.text);
            break;
        case W::Enter:
            // Fired once on the shared component; whether a message follows is up to the event
            // object's subscription and flash id.
            host.onEnter(step.flashId);
            break;
        case W::Leave:
            host.onLeave(step.flashId);
            break;
        case W::Selected:
            host.onSelected(step.flashId);
            break;
        case W::Unselected:
            host.onUnselected(step.flashId);
            break;
        }
    }
    // Compares the whole list, so a message too many fails just like a missing one.
    EXPECT_EQ(GetParam().answers, log.answers);
}

INSTANTIATE_TEST_SUITE_P(Table, WindowControlSubscriptionTable,
    ::testing::ValuesIn(kWindowControlSubscriptionCases), caseName<WindowControlSubscriptionCase>);

// The host events as exact texts, the same under a decimal-comma locale.
class WindowControlHostEvents : public WindowControlFamily, public ::testing::WithParamInterface<bool> {
protected:
    // Registers movie 7, subscribes it to the four events that need it and fires all six host
    // events, first for 7 and then for 8. Returns the messages in the order sent.
    std::vector<std::string> fireAll()
    {
        manager.registerEvent(7, L"win", L"out", L"1.0");
        // Only these four wait for a subscription. The desktop bounds and the zoom ratio are sent
        // to a registered object without one.
        command(7, L"win", "<OnSubscribe>onEnter</OnSubscribe>");
        command(7, L"win", "<OnSubscribe>onLeave</OnSubscribe>");
        command(7, L"win", "<OnSubscribe>onSelected</OnSubscribe>");
        command(7, L"win", "<OnSubscribe>onUnselected</OnSubscribe>");
        CWindowControlComponent& host = *manager.getComponent();
        // The desktop goes out as position and size, the movie as edges: right is 10 + 300 = 310
        // and bottom is 20 + 200 = 220.
        host.sendDesktopBounds(7, RectF(0, 0, 1920, 1080), RectF(10, 20, 300, 200));
        host.sendZoomRatio(7, 1.5f);
        host.onEnter(7);
        host.onLeave(7);
        host.onSelected(7);
        host.onUnselected(7);
        // Another flash id: nothing.
        host.sendDesktopBounds(8, RectF(), RectF());
        // No object is registered for flash id 8. These calls come last, so a message sent by
        // mistake would lengthen the returned list and fail the comparison.
        host.sendZoomRatio(8, 2.0f);
        host.onEnter(8);
        host.onLeave(8);
        host.onSelected(8);
        host.onUnselected(8);
        return log.answers;
    }
};

TEST_P(WindowControlHostEvents, ExactTexts)
{
    // Declared outside the if so that the locale object is still alive when fireAll formats its
    // numbers at the end of the test.
    std::unique_ptr<CommaGlobalLocale> comma;
    if (GetParam()) {
        comma = std::make_unique<CommaGlobalLocale>();
        // Skips instead of passing: without such a locale the run would only repeat the plain case
        // and prove nothing about the decimal point.
        if (!comma->available())
            GTEST_SKIP() << "no decimal-comma locale here";
    }
    // Bounds are written with four decimals and the zoom ratio with six, with a point in either
    // locale. The last two messages share the number 29 and differ in the root alone.
    const std::vector<std::string> expected {
        "7 win:out <sendDesktopBounds><id>22</id><desktop><x>0.0000</x><y>0.0000</y><width>1920.0000</width>"
        "<height>1080.0000</height></desktop><movie><left>10.0000</left><top>20.0000</top><right>310.0000</"
        "right>"
        "<bottom>220.0000</bottom></movie></sendDesktopBounds>",
        "7 win:out <sendZoomRatio><id>32</id><zoomratio>1.500000</zoomratio></sendZoomRatio>",
        "7 win:out <onEnter><id>23</id></onEnter>",
        "7 win:out <onLeave><id>24</id></onLeave>",
        "7 win:out <onSelected><id>29</id></onSelected>",
        "7 win:out <onUnselected><id>29</id></onUnselected>",
    };
    // fireAll runs here, after the locale has been set up, so both the reading of commands and the
    // writing of messages happen under it.
    EXPECT_EQ(expected, fireAll());
}

// False keeps the locale the program runs with, true switches to the decimal comma; the names tell
// the two runs apart in the test report.
INSTANTIATE_TEST_SUITE_P(Locales, WindowControlHostEvents, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "DecimalComma" : "C"; });

// Right and bottom are summed in single precision: 0.1f + 0.2f is
// 0.3000000119, where double sums give 0.30000000447.
TEST_F(WindowControlFamily, MovieEdgesAreFloatSums)
{
    manager.registerEvent(1, L"win", L"out", L"1.0");
    // 16777216 is two to the 24, from where on a float can no longer hold every whole number.
    // Adding 1 rounds back to 16777216, while a sum in double would print 16777217. The bottom
    // edge, -0.5 + 0.25 = -0.25, is exact and checks the sign.
    manager.getComponent()->sendDesktopBounds(1, RectF(), RectF(16777216.0f, -0.5f, 1.0f, 0.25f));
    // Ensures that the entry read below exists. The message comes without a subscription, as
    // bounds do not need one.
    ASSERT_EQ(1u, log.answers.size());
    EXPECT_NE(std::string::npos,
        log.answers[0].find("<left>16777216.0000</left><top>-0.5000</top><right>16777216.0000</right>"
                            "<bottom>-0.2500</bottom>"))
        << log.answers[0];
}

TEST_F(WindowControlFamily, ListenerIdsFollowHookingAndSubscriptions)
{
    manager.registerEvent(1, L"win", L"out", L"1.0");
    CWindowControlEvent& event = *manager.getEvent(0);
    // Both ids are 0 because the object is the first to listen in these two rows; SetUp adds no
    // listener to them.
    EXPECT_EQ(0, event.GetDesktopBoundsListenerID());
    EXPECT_EQ(0, event.GetZoomRatioListenerID());
    // -99 marks a listener that is not hooked. These four are added only when the content
    // subscribes, so they start out this way.
    for (int id : { event.GetEnterListenerID(), event.GetLeaveListenerID(), event.GetSelectedListenerID(),
             event.GetUnselectedListenerID() })
        EXPECT_EQ(-99, id);
    // One listener on the hub, which is the count left when no component can be found, and four on
    // the component.
    EXPECT_EQ(5u, event.GetListenerCount());
    // A subscription that stands is kept: content cannot grow the list.
    for (int i = 0; i < 3; ++i)
        command(
            1, L"win", i % 2 ? "<OnSubscribe>ONENTER</OnSubscribe>" : "<OnSubscribe>onEnter</OnSubscribe>");
    // Still the id of the first subscription: the second and third, one of them in capitals,
    // neither replaced nor added a listener.
    EXPECT_EQ(0, event.GetEnterListenerID());
    // The five from hooking plus a single one for onEnter, in spite of three requests.
    EXPECT_EQ(6u, event.GetListenerCount());
    command(1, L"win", "<OnUnsubscribe>onEnter</OnUnsubscribe>");
    EXPECT_EQ(-99, event.GetEnterListenerID());
    command(1, L"win", "<OnSubscribe>onEnter</OnSubscribe>");
    // Seven and not six: ending a subscription resets its id but leaves its entry in the count,
    // and subscribing anew adds another.
    EXPECT_EQ(7u, event.GetListenerCount());
}

// removeListeners takes away every listener the object added, the hub's
// and the subscriptions' included: afterwards nothing reaches it.
TEST_F(WindowControlFamily, RemoveListenersUnhooksEverything)
{
    manager.registerEvent(1, L"win", L"out", L"1.0");
    // A reference to the object the manager holds, so it stays valid while the object is unhooked
    // and hooked again below.
    CWindowControlEvent& event = *manager.getEvent(0);
    command(1, L"win", "<OnSubscribe>onLeave</OnSubscribe>");
    command(1, L"win", "<OnSubscribe>onLeave</OnSubscribe>");
    // Called directly while the object itself lives on, so the checks below concern the hooks and
    // not the object's end.
    event.removeListeners();
    EXPECT_EQ(0u, event.GetListenerCount());
    for (int id :
        { event.GetDesktopBoundsListenerID(), event.GetZoomRatioListenerID(), event.GetEnterListenerID(),
            event.GetLeaveListenerID(), event.GetSelectedListenerID(), event.GetUnselectedListenerID() })
        EXPECT_EQ(-99, id);
    // Clears the two OnSubscribe entries that the commands above left with the host's listener.
    heard.clear();
    CWindowControlComponent& host = *manager.getComponent();
    host.onLeave(1);
    host.sendZoomRatio(1, 1.0f);
    host.sendDesktopBounds(1, RectF(), RectF());
    // Called on the component itself, past the hub. The fixture's own listener hears it, but the
    // unhooked object must not subscribe again, so the onEnter that follows stays unanswered.
    host.OnSubscribe(1, L"onEnter");
    host.onEnter(1);
    // Tests the hub's side: with that hook gone the command does not reach the host.
    command(1, L"win", "<onClose/>");
    EXPECT_TRUE(log.answers.empty());
    // The one entry comes from the direct OnSubscribe call; an onClose here would mean that the
    // hub hook had survived.
    EXPECT_EQ(std::vector<std::string> { "OnSubscribe 1 [onEnter]" }, heard);
    // Hooked again, it works as before.
    event.addListeners();
    // Goes through the hub hook and the next line through a component hook, so both kinds are
    // shown to be back.
    command(1, L"win", "<onClose/>");
    host.sendZoomRatio(1, 2.0f);
    // The OnSubscribe entry from before and the new onClose; "heard" was not cleared in between.
    EXPECT_EQ(2u, heard.size());
    // The log was empty until now, so this one message is the zoom ratio of 2.
    EXPECT_EQ(1u, log.answers.size());
}

// An event object released alone, subscribed and all, leaves nothing
// behind.
TEST_F(WindowControlFamily, ReleasedEventObjectHearsNothing)
{
    {
        // Built outside the manager's list, yet it hooks itself in the constructor and finds the
        // component that the fixture's manager provides. The inner block is its whole life.
        const auto event = boost::make_shared<CWindowControlEvent>(1, L"win", L"out", L"1.0");
        // Subscribing adds a further listener on the component, beyond those from construction,
        // which must go with the object too.
        command(1, L"win", "<OnSubscribe>onSelected</OnSubscribe>");
        command(1, L"win", "<OnSubscribe>onSelected</OnSubscribe>");
    }
    // The subscriptions were heard by the host while the object lived; dropping them leaves room
    // for an exact check for silence.
    heard.clear();
    CWindowControlComponent& host = *manager.getComponent();
    host.onSelected(1);
    host.sendZoomRatio(1, 1.0f);
    // Nobody is hooked to the hub for this object name any more, so the host's onClose listener
    // must stay quiet.
    command(1, L"win", "<onClose/>");
    EXPECT_TRUE(log.answers.empty());
    EXPECT_TRUE(heard.empty());
}

TEST_F(WindowControlFamily, TwoStepFormHooksOnlyAtInit)
{
    // The default constructor hooks nothing, neither hub nor component, so the first onClose below
    // is lost.
    CWindowControlEvent event;
    EXPECT_EQ(0u, event.GetListenerCount());
    EXPECT_EQ(-99, event.GetZoomRatioListenerID());
    command(1, L"win", "<onClose/>");
    // From here on the object matches flash id 1 and "win", with the same five listeners as one
    // built with the four arguments.
    event.init(1, L"win", L"out", L"1.0");
    EXPECT_EQ(5u, event.GetListenerCount());
    command(1, L"win", "<onClose/>");
    // Exactly one entry: the command sent before init is not made up for afterwards.
    EXPECT_EQ(std::vector<std::string> { "onClose 1" }, heard);
}

// Without the component under the library GUID the object hooks only the
// hub and a matching command changes nothing.
TEST_F(WindowControlFamily, NoComponentUnderTheLibraryGuid)
{
    // Has to come before registerEvent, since the object looks the component up when it hooks
    // itself. The manager still holds the component; only the lookup by GUID fails.
    ServiceBroker::GetInstance()->unregisterComponent(manager.getComponent().get());
    manager.registerEvent(1, L"win", L"out", L"1.0");
    // The hub's listener alone, in place of the usual five.
    EXPECT_EQ(1u, manager.getEvent(0)->GetListenerCount());
    EXPECT_EQ(-99, manager.getEvent(0)->GetDesktopBoundsListenerID());
    command(1, L"win", "<onClose/>");
    // The fixture's listeners still sit on the component, so the silence shows that the object,
    // although it hears the command on the hub, has nothing to pass it to.
    EXPECT_TRUE(heard.empty());
}

} // namespace
