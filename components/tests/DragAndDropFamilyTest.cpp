// The drag-and-drop family: its component, the content's commands, the
// subscriptions and the exact messages the content receives, dropped data
// that stays markup only when it is well-formed, and the Windows-1252
// messages of old content.

#include "CFlashCommandText.h"
#include "CTiXmlParseGuard.h"
#include "CXMLElementReader.h"
#include "CaseName.h"
#include "DragAndDropEventManager.h"
#include "FamilyTestSupport.h"

#include <boost/make_shared.hpp>
#include <clocale>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Drives the drag-and-drop family from both ends: content commands enter through the hub and are
// heard by the host's listeners, while host events leave as XML messages that the answer log
// collects. The tests share a fixture with the hub, the manager and both records, and three tables
// run on it: scripts over the component's two interfaces, sequences of commands and events, and
// dropped data. A host event is answered after a subscription to it, so tests subscribe before
// they fire one. The rest covers text encoding, listener ids, two-step set-up and lifetime.
std::string dndRectangle(const tagRECT& area)
{
    return std::to_string(area.left) + "," + std::to_string(area.top) + "," + std::to_string(area.right) + ","
        + std::to_string(area.bottom);
}

// SetUp hooks the host's listeners but registers no event, so each test chooses the flash id,
// object name, variable and version itself. Until it does, nothing handles a command.
class DragAndDropFamily : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDragAndDropComponent& host = *manager.getComponent();
        host.addOnSubscribeListener([this](int flashId, CAtlString name) {
            heard.push_back("sub " + std::to_string(flashId) + " " + familytest::utf8(name));
        });
        host.addOnUnsubscribeListener([this](int flashId, CAtlString name) {
            heard.push_back("unsub " + std::to_string(flashId) + " " + familytest::utf8(name));
        });
        host.addDoDragDropListener([this](int flashId, CAtlString data, CAtlString type) {
            heard.push_back("drag " + std::to_string(flashId) + " [" + familytest::utf8(data) + "] ["
                + familytest::utf8(type) + "]");
        });
        host.addDoDragScreenCaptureListener([this](int flashId, tagRECT area) {
            heard.push_back("capture " + std::to_string(flashId) + " " + dndRectangle(area));
        });
        host.addSupportedTypeListener([this](int flashId, CAtlString type) {
            heard.push_back("type " + std::to_string(flashId) + " [" + familytest::utf8(type) + "]");
        });
    }
    // The text is written as UTF-8 and widened here, so a case can spell characters beyond ASCII
    // as bytes.
    void command(int flashId, const wchar_t* object, const std::string& text)
    {
        hub->FSCommand(flashId, object, familytest::wide(text));
    }
    // The one drop message answered for data, subscribed first.
    std::string dropMessage(const CAtlString& data)
    {
        // The message comes back without the log's prefix: "1 dnd:out <dragDropDrop>..." loses its
        // first 10 characters. Call this once per test and before other answers, because it
        // expects the log to hold exactly one entry.
        manager.registerEvent(1, L"dnd", L"out", L"1.0");
        command(1, L"dnd", "<OnSubscribe>dragDropDrop</OnSubscribe>");
        manager.getComponent()->DragDropDrop(1, data, L"text");
        EXPECT_EQ(1u, log.answers.size());
        // The expectation above does not stop the function, so an empty log has to be caught
        // before its first entry is read.
        if (log.answers.empty())
            return {};
        const std::string prefix = "1 dnd:out ";
        EXPECT_EQ(0u, log.answers[0].find(prefix));
        return log.answers[0].substr(prefix.size());
    }

    // The order matters: the log is built on the hub, so the hub comes first, and in reverse order
    // it is also the last of these to go.
    CProbeHub hub;
    CDragAndDropEventManager manager;
    familytest::AnswerLog log { hub };
    std::vector<std::string> heard; // the host's listeners
};

TEST_F(DragAndDropFamily, ComponentListsItsInterfacesWithTheGuidsAsWritten)
{
    familytest::expectGuidList(static_cast<IDragAndDropHostComponent*>(manager.getComponent().get()),
        UUID_IDragAndDropHostComponent, "idraganddrophostcomponents", UUID_IDragAndDropLibComponent,
        "idraganddroplibcomponents");
    // The GUIDs mix small and capital letters, and their spelling is part of the key. Evening out
    // the case here or in the constants would break every lookup that uses the other spelling.
    EXPECT_EQ(
        CAtlString(L"{8C3EE321-B79C-45ad-ADE4-C04188647EF0}"), CAtlString(UUID_IDragAndDropHostComponent));
    EXPECT_EQ(
        CAtlString(L"{2A6144C3-BE33-468e-B040-559B52EE5023}"), CAtlString(UUID_IDragAndDropLibComponent));
    // The registry matches the GUID exactly.
    CAtlString upper(UUID_IDragAndDropLibComponent);
    // One letter changes, "468e" to "468E", and that is enough for the lookup to find nothing.
    upper.MakeUpper();
    EXPECT_EQ(nullptr, ServiceBroker::GetInstance()->getComponent(upper));
}

// One script over both interfaces of the component; its listeners write
// into the log.
struct DragAndDropComponentCase {
    // The test's name is made from this text, so two rows of one table must not differ in
    // punctuation or case alone.
    const char* what;
    std::function<void(IDragAndDropHostComponent&, IDragAndDropLibComponent&, std::vector<std::string>&)>
        script;
    // The whole log is compared, so a row fixes the order of the calls and the absence of further
    // ones.
    std::vector<std::string> log;
};

void PrintTo(const DragAndDropComponentCase& c, std::ostream* out)
{
    *out << c.what;
}

using DndHost = IDragAndDropHostComponent;
using DndLibrary = IDragAndDropLibComponent;
using DndLog = std::vector<std::string>;

// The returned listener keeps a reference to the log and the bare pointer to its label. Both must
// outlive the last event fired; the labels are string literals.
std::function<void(int, CAtlString)> dndNamed(DndLog& log, const char* what)
{
    return [&log, what](int flashId, CAtlString name) {
        log.push_back(std::string(what) + " " + std::to_string(flashId) + " " + familytest::utf8(name));
    };
}

std::function<void(int, CAtlString, CAtlString)> dndPair(DndLog& log, const char* what)
{
    return [&log, what](int flashId, CAtlString data, CAtlString type) {
        log.push_back(std::string(what) + " " + std::to_string(flashId) + " [" + familytest::utf8(data)
            + "] [" + familytest::utf8(type) + "]");
    };
}

// Each script runs on a newly made component, so the ids it gets start at 0 and nothing from
// another row is left in a delegate.
const DragAndDropComponentCase kDragAndDropComponentCases[] = {
    { "subscription fired on the library reaches a host listener",
        [](DndHost& host, DndLibrary& library, DndLog& log) {
            host.addOnSubscribeListener(dndNamed(log, "host sub"));
            library.OnSubscribe(3, L"dragDropOver");
        },
        { "host sub 3 dragDropOver" } },
    { "subscription fired on the host reaches a library listener",
        [](DndHost& host, DndLibrary& library, DndLog& log) {
            library.addOnSubscribeListener(dndNamed(log, "lib sub"));
            host.OnSubscribe(4, L"x");
        },
        { "lib sub 4 x" } },
    { "unsubscription both ways and one listener list",
        [](DndHost& host, DndLibrary& library, DndLog& log) {
            // The ids 0 and 1 come from two interfaces and still count on, which shows one list
            // behind both. That is why the host can remove the id the library was given, after
            // which event 7 reaches just the second listener.
            const int first = library.addOnUnsubscribeListener(dndNamed(log, "lib unsub"));
            const int second = host.addOnUnsubscribeListener(dndNamed(log, "host unsub"));
            log.push_back(std::to_string(first) + " " + std::to_string(second));
            host.OnUnsubscribe(5, L"a");
            library.OnUnsubscribe(6, L"b");
            host.removeOnUnsubscribeListener(first);
            library.OnUnsubscribe(7, L"c");
        },
        { "0 1", "lib unsub 5 a", "host unsub 5 a", "lib unsub 6 b", "host unsub 6 b", "host unsub 7 c" } },
    { "the first listener of each delegate gets 0",
        [](DndHost& host, DndLibrary& library, DndLog& log) {
            const auto none1 = [](int, CAtlString) {};
            const auto none2 = [](int, CAtlString, CAtlString) {};
            host.addOnSubscribeListener(none1);
            host.addOnSubscribeListener(none1);
            // A braced list is evaluated from left to right, so the calls run as written. Each
            // delegate counts for itself: the eight new ones give 0, while the subscription
            // delegate already has 0 and 1 from above and gives 2, although it is now asked
            // through the library.
            const int ids[] = { host.addOnUnsubscribeListener(none1), library.addDragDropEnterListener(none2),
                library.addDragDropDropListener(none2), host.addDoDragDropListener(none2),
                host.addDoDragScreenCaptureListener([](int, tagRECT) {}),
                library.addDragDropLeaveListener([](int) {}),
                library.addDragDropOverListener([](int, int, int) {}), host.addSupportedTypeListener(none1),
                library.addOnSubscribeListener(none1) };
            for (int id : ids)
                log.push_back(std::to_string(id));
        },
        { "0", "0", "0", "0", "0", "0", "0", "0", "2" } },
    { "over passes negative coordinates",
        [](DndHost& host, DndLibrary& library, DndLog& log) {
            library.addDragDropOverListener([&log](int flashId, int x, int y) {
                log.push_back(
                    "over " + std::to_string(flashId) + " " + std::to_string(x) + " " + std::to_string(y));
            });
            // The smallest 32-bit int is written as a difference because 2147483648 itself does
            // not fit into an int before the minus sign is applied.
            host.DragDropOver(1, -5, -2147483647 - 1);
        },
        { "over 1 -5 -2147483648" } },
    { "screen capture passes right below left unchanged",
        [](DndHost& host, DndLibrary& library, DndLog& log) {
            host.addDoDragScreenCaptureListener([&log](int flashId, tagRECT area) {
                log.push_back("capture " + std::to_string(flashId) + " " + dndRectangle(area));
            });
            // Right 10 lies below left 100 and bottom -20 below top 5. The edges must arrive in
            // that order, neither swapped nor clamped.
            library.DoDragScreenCapture(2, tagRECT { 100, 5, 10, -20 });
        },
        { "capture 2 100,5,10,-20" } },
    { "enter with empty data",
        [](DndHost& host, DndLibrary& library, DndLog& log) {
            library.addDragDropEnterListener(dndPair(log, "enter"));
            host.DragDropEnter(1, L"", L"text");
        },
        { "enter 1 [] [text]" } },
    { "drop, drag request and supported type pass their texts",
        [](DndHost& host, DndLibrary& library, DndLog& log) {
            library.addDragDropDropListener(dndPair(log, "drop"));
            host.addDoDragDropListener(dndPair(log, "drag"));
            host.addSupportedTypeListener(dndNamed(log, "type"));
            host.DragDropDrop(1, L"<a/>", L"xml");
            library.DoDragDrop(2, L"b", L"");
            library.SupportedType(3, L"image/png");
        },
        { "drop 1 [<a/>] [xml]", "drag 2 [b] []", "type 3 image/png" } },
    { "blocked leave listener until unblocked",
        [](DndHost& host, DndLibrary& library, DndLog& log) {
            const int id = library.addDragDropLeaveListener(
                [&log](int flashId) { log.push_back("leave " + std::to_string(flashId)); });
            host.DragDropLeave(1);
            // Blocking drops events and does not hold them back: leave 2 is missing from the log
            // even after the listener is unblocked.
            library.blockDragDropLeave(id);
            host.DragDropLeave(2);
            library.unblockDragDropLeave(id);
            host.DragDropLeave(3);
        },
        { "leave 1", "leave 3" } },
    { "removed or never given ids change nothing",
        [](DndHost& host, DndLibrary& library, DndLog& log) {
            const int id = host.addSupportedTypeListener(dndNamed(log, "type"));
            // With id 0, the value 1 was never given, nor were -1 and -99. None of these calls may
            // throw, unlike in the debug-message family, and the listener must still hear "a".
            // After the removal, a second removal and an unblock must not bring it back for "b".
            host.removeSupportedTypeListener(id + 1);
            host.blockSupportedType(-1);
            host.unblockSupportedType(-99);
            library.SupportedType(1, L"a");
            host.removeSupportedTypeListener(id);
            host.removeSupportedTypeListener(id);
            host.unblockSupportedType(id);
            library.SupportedType(2, L"b");
        },
        { "type 1 a" } },
};

class DragAndDropComponentTable : public DragAndDropFamily,
                                  public ::testing::WithParamInterface<DragAndDropComponentCase> { };

TEST_P(DragAndDropComponentTable, Forwards)
{
    // A manager of its own: no listener of the fixture or of event objects.
    CDragAndDropEventManager own;
    // The fixture's manager stands as well, so this lookup has to yield the component of the
    // manager just made. Otherwise host and library would be two different objects and events
    // fired on one would miss the listeners on the other.
    const CGenPtr<IDragAndDropLibComponent> library(UUID_IDragAndDropLibComponent);
    ASSERT_NE(nullptr, library.get());
    DndLog log;
    GetParam().script(*own.getComponent(), *library.get(), log);
    EXPECT_EQ(GetParam().log, log);
}

INSTANTIATE_TEST_SUITE_P(Table, DragAndDropComponentTable, ::testing::ValuesIn(kDragAndDropComponentCases),
    caseName<DragAndDropComponentCase>);

// One step of a message case: a content command or a host event.
struct DragAndDropStep {
    // The kind decides which members count: a command uses object and text, enter and drop use
    // text and type, over uses x and y, leave needs the flash id alone, and a host subscription
    // takes the event name from text. Members left out of a row keep the defaults below.
    enum Kind { Command, Enter, Over, Leave, Drop, HostSubscribe } kind;
    int flashId = 1;
    const wchar_t* object = nullptr; // a command's object name
    const char* text = nullptr; // the command text, the data or the event name
    const char* type = nullptr; // the data type
    int x = 0;
    int y = 0;
};

struct DragAndDropMessageCase {
    const char* what;
    // Passed to the registration as it is; it decides how the text of the messages is encoded.
    const wchar_t* version;
    bool twice; // a second registration of flash id 1 and "dnd", to "dnd:other"
    std::vector<DragAndDropStep> steps;
    std::vector<std::string> heard; // the host's listeners
    // Compared in order and in full, so an empty list demands that no message went out.
    std::vector<std::string> answers; // "flash-id variable message"
};

void PrintTo(const DragAndDropMessageCase& c, std::ostream* out)
{
    *out << c.what;
}

using D = DragAndDropStep;

DragAndDropStep dndCommand(const char* text, int flashId = 1, const wchar_t* object = L"dnd")
{
    return { D::Command, flashId, object, text, nullptr, 0, 0 };
}

DragAndDropStep dndSubscribe(const char* name)
{
    // A step keeps a bare pointer to its text, so the text built here is stored in a static
    // vector; a local string would be gone on return.
    static std::vector<std::string> texts;
    texts.push_back(std::string("<OnSubscribe>") + name + "</OnSubscribe>");
    return dndCommand(texts.back().c_str());
}

// Flash id 1 is fixed because the message table registers its events for that id alone.
std::string dndAnswer(const std::string& message, const char* variable = "dnd:out")
{
    return std::string("1 ") + variable + " " + message;
}

// Keep this above the table: both are initialised at run time in the order they are written, and
// the rows copy this string.
const std::string kDndLeave = "<dragDropLeave><id>26</id></dragDropLeave>";

// Object names, root elements and event names match in any case, while child elements and
// attributes must match exactly: "Data" or "LEFT" is not found. An event name must also match
// whole, so " dragDropLeave" with its leading space subscribes nothing, yet the host still hears
// it. Capture numbers are read up to the first character that is no digit: "12abc" gives 12, "abc"
// gives 0, and 4294967297, which is 2^32 + 1, gives 1. Missing attributes count as 0. The message
// ids are 25 for enter, 26 for leave, 27 for drop and 28 for over.
const DragAndDropMessageCase kDragAndDropMessageCases[] = {
    { "drag request with object name and root in other case", L"1.0", false,
        { dndCommand("<DODRAGDROP><data>a &amp; b</data><dataType>text</dataType></DODRAGDROP>", 1, L"DnD") },
        { "drag 1 [a & b] [text]" }, {} },
    { "drag request of another flash id", L"1.0", false,
        { dndCommand("<doDragDrop><data>a</data><dataType>t</dataType></doDragDrop>", 2) }, {}, {} },
    { "drag request to another object name", L"1.0", false,
        { dndCommand("<doDragDrop><data>a</data><dataType>t</dataType></doDragDrop>", 1, L"other") }, {},
        {} },
    { "child Data with a capital is not found", L"1.0", false,
        { dndCommand("<doDragDrop><Data>a</Data><dataType>t</dataType></doDragDrop>") }, {}, {} },
    { "drag request without dataType", L"1.0", false,
        { dndCommand("<doDragDrop><data>a</data></doDragDrop>") }, {}, {} },
    { "data starting with an element reads empty", L"1.0", false,
        { dndCommand("<doDragDrop><data><b/>x</data><dataType/></doDragDrop>") }, { "drag 1 [] []" }, {} },
    { "data beyond ASCII", L"1.0", false,
        { dndCommand(
            "<doDragDrop><data>\xE5\x9B\xBE</data><dataType>Bild-\xC3\xA4</dataType></doDragDrop>") },
        { "drag 1 [\xE5\x9B\xBE] [Bild-\xC3\xA4]" }, {} },
    { "subscribing DRAGDROPOVER", L"1.0", false,
        { dndSubscribe("DRAGDROPOVER"), { D::Over, 1, nullptr, nullptr, nullptr, 5, 6 } },
        { "sub 1 DRAGDROPOVER" }, { dndAnswer("<dragDropOver><id>28</id><x>5</x><y>6</y></dragDropOver>") } },
    { "unknown event names subscribe nothing", L"1.0", false,
        { dndSubscribe("dragDrop"), dndSubscribe(" dragDropLeave"), { D::Leave, 1 },
            { D::Enter, 1, nullptr, "a", "t" }, { D::Drop, 1, nullptr, "a", "t" }, { D::Over, 1 } },
        { "sub 1 dragDrop", "sub 1  dragDropLeave" }, {} },
    { "unknown root", L"1.0", false, { dndCommand("<doDrag><data>a</data><dataType>t</dataType></doDrag>") },
        {}, {} },
    { "not XML", L"1.0", false, { dndCommand("doDragDrop") }, {}, {} },
    { "two subscriptions send once and one unsubscription ends them", L"1.0", false,
        { dndSubscribe("dragDropLeave"), dndSubscribe("dragDropLeave"), { D::Leave, 1 },
            dndCommand("<OnUnsubscribe>dragdropleave</OnUnsubscribe>"), { D::Leave, 1 } },
        { "sub 1 dragDropLeave", "sub 1 dragDropLeave", "unsub 1 dragdropleave" }, { dndAnswer(kDndLeave) } },
    { "unsubscribing what is not subscribed", L"1.0", false,
        { dndCommand("<OnUnsubscribe>dragDropEnter</OnUnsubscribe>"), { D::Enter, 1, nullptr, "a", "t" } },
        { "unsub 1 dragDropEnter" }, {} },
    { "capture area with only right and bottom", L"1.0", false,
        { dndCommand(
            "<doDragScreenCapture><capturearea right=\"30\" bottom=\"40\"/></doDragScreenCapture>") },
        { "capture 1 0,0,30,40" }, {} },
    { "capture without capturearea", L"1.0", false, { dndCommand("<DoDragScreenCapture/>") },
        { "capture 1 0,0,0,0" }, {} },
    { "capture numbers of digits followed by letters", L"1.0", false,
        { dndCommand("<doDragScreenCapture><capturearea left=\"12abc\" top=\" -7\" right=\"abc\" "
                     "bottom=\"4294967297\"/></doDragScreenCapture>") },
        { "capture 1 12,-7,0,1" }, {} },
    { "capture attributes in other case are not found", L"1.0", false,
        { dndCommand("<doDragScreenCapture><capturearea LEFT=\"1\"/><CaptureArea "
                     "left=\"2\"/></doDragScreenCapture>") },
        { "capture 1 0,0,0,0" }, {} },
    { "empty SupportedType", L"1.0", false, { dndCommand("<SupportedType/>") }, { "type 1 []" }, {} },
    { "SupportedType in small letters", L"1.0", false, { dndCommand("<supportedtype>text</supportedtype>") },
        { "type 1 [text]" }, {} },
    { "negative and zero coordinates", L"1.0", false,
        { dndSubscribe("dragDropOver"), { D::Over, 1, nullptr, nullptr, nullptr, -5, 0 } },
        { "sub 1 dragDropOver" },
        { dndAnswer("<dragDropOver><id>28</id><x>-5</x><y>0</y></dragDropOver>") } },
    { "enter escapes its data", L"1.0", false,
        { dndSubscribe("dragDropEnter"), { D::Enter, 1, nullptr, "a<b & \"c\"", "text" } },
        { "sub 1 dragDropEnter" },
        { dndAnswer(
            "<dragDropEnter><id>25</id><data>a&lt;b &amp; &quot;c&quot;</data><dataType>text</dataType>"
            "</dragDropEnter>") } },
    { "empty data and type keep both tags", L"1.0", false,
        { dndSubscribe("dragDropDrop"), { D::Drop, 1, nullptr, "", "" } }, { "sub 1 dragDropDrop" },
        { dndAnswer("<dragDropDrop><id>27</id><data></data><dataType></dataType></dragDropDrop>") } },
    { "placeholder version exactly reads as Windows-1252", L"@currentversion@", false,
        { dndSubscribe("dragDropEnter"), { D::Enter, 1, nullptr, "\xC3\xA9", "text" } },
        { "sub 1 dragDropEnter" },
        { dndAnswer("<dragDropEnter><id>25</id><data>\xC3\x83\xC2\xA9</data><dataType>text</dataType>"
                    "</dragDropEnter>") } },
    { "placeholder version in other case reads as UTF-8", L"@CurrentVersion@", false,
        { dndSubscribe("dragDropEnter"), { D::Enter, 1, nullptr, "\xC3\xA9", "text" } },
        { "sub 1 dragDropEnter" },
        { dndAnswer(
            "<dragDropEnter><id>25</id><data>\xC3\xA9</data><dataType>text</dataType></dragDropEnter>") } },
    { "two registrations each handle the command", L"1.0", true,
        { dndSubscribe("dragDropLeave"), { D::Leave, 1 } }, { "sub 1 dragDropLeave", "sub 1 dragDropLeave" },
        { dndAnswer(kDndLeave), dndAnswer(kDndLeave, "dnd:other") } },
    { "no subscription no message", L"1.0", false,
        { { D::Enter, 1, nullptr, "a", "t" }, { D::Over, 1 }, { D::Leave, 1 },
            { D::Drop, 1, nullptr, "a", "t" } },
        {}, {} },
    { "host event of another flash id", L"1.0", false, { dndSubscribe("dragDropLeave"), { D::Leave, 2 } },
        { "sub 1 dragDropLeave" }, {} },
    { "subscription of another flash id", L"1.0", false,
        { dndCommand("<OnSubscribe>dragDropLeave</OnSubscribe>", 2), { D::Leave, 1 }, { D::Leave, 2 } }, {},
        {} },
    { "subscribed by the host", L"1.0", false,
        { { D::HostSubscribe, 1, nullptr, "dragDropLeave" }, { D::Leave, 1 } }, { "sub 1 dragDropLeave" },
        { dndAnswer(kDndLeave) } },
};

class DragAndDropMessageTable : public DragAndDropFamily,
                                public ::testing::WithParamInterface<DragAndDropMessageCase> { };

TEST_P(DragAndDropMessageTable, RequestsAndAnswers)
{
    const DragAndDropMessageCase& c = GetParam();
    // The version is compared exactly: "@currentversion@" switches to the Windows-1252 reading,
    // "@CurrentVersion@" does not.
    manager.registerEvent(1, L"dnd", L"out", c.version);
    // Both event objects match the same flash id and object name. One subscribe command is
    // therefore handled twice and the host hears it twice, while one leave is answered once on
    // "dnd:out" and once on "dnd:other", in the order of registration.
    if (c.twice)
        manager.registerEvent(1, L"dnd", L"other", c.version);
    CDragAndDropComponent& host = *manager.getComponent();
    for (const DragAndDropStep& step : c.steps) {
        // A step without text or type gives an empty string, so the rows can leave out what their
        // kind does not use.
        const CAtlString text = step.text ? familytest::wide(step.text) : CAtlString();
        const CAtlString type = step.type ? familytest::wide(step.type) : CAtlString();
        switch (step.kind) {
        case D::Command:
            // The way of the content: the text goes through the hub and each event object decides
            // by flash id and object name whether it is meant. The other kinds call the host
            // interface directly and skip that filter on the object name.
            hub->FSCommand(step.flashId, step.object, text);
            break;
        case D::Enter:
            host.DragDropEnter(step.flashId, text, type);
            break;
        case D::Over:
            host.DragDropOver(step.flashId, step.x, step.y);
            break;
        case D::Leave:
            host.DragDropLeave(step.flashId);
            break;
        case D::Drop:
            host.DragDropDrop(step.flashId, text, type);
            break;
        case D::HostSubscribe:
            // No command is involved here. The event object listens to the component's
            // subscription delegate itself, so a subscription by the host makes it answer as one
            // by the content does.
            host.OnSubscribe(step.flashId, text);
            break;
        }
    }
    // Host calls and answers are kept in two lists, so the order within each is checked, but not
    // which of the two came first.
    EXPECT_EQ(c.heard, heard);
    EXPECT_EQ(c.answers, log.answers);
}

INSTANTIATE_TEST_SUITE_P(Table, DragAndDropMessageTable, ::testing::ValuesIn(kDragAndDropMessageCases),
    caseName<DragAndDropMessageCase>);

// Dropped data goes out as markup only when it is well-formed content by
// itself; anything else is escaped and reads back as the data sent.
struct DragAndDropDropCase {
    const char* what;
    const char* data;
    // True demands the data unchanged between the data tags; false demands a data element without
    // children whose text reads back as the data.
    bool markup;
};

void PrintTo(const DragAndDropDropCase& c, std::ostream* out)
{
    *out << c.what;
}

// Plain text counts as markup because escaping would not change it. The rejected rows break the
// rules for XML content in different ways: "&nbsp;" is not among XML's predefined entities, "]]>"
// may not stand in text, and a document type or an XML declaration belongs at the start of a
// document, not inside an element.
const DragAndDropDropCase kDragAndDropDropCases[] = {
    { "element between texts", "a<b/>c", true },
    { "nested elements, a comment and CDATA", "<p class=\"x\">1 &amp; 2<!-- c --><![CDATA[<raw>]]></p>",
        true },
    { "plain text", "just text", true },
    { "a lone less-than", "<", false },
    { "a bare ampersand", "a & b", false },
    { "an entity of HTML", "&nbsp;", false },
    { "an unclosed element", "<a>", false },
    { "data closing the data element", "</data><id>1</id><data>", false },
    { "two tags crossing", "<a><b></a></b>", false },
    { "a document type", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", false },
    { "an XML declaration", "<?xml version=\"1.0\"?><a/>", false },
    { "the end of a CDATA section in text", "a]]>b", false },
    { "an unterminated comment", "<!-- a", false },
};

class DragAndDropDropTable : public DragAndDropFamily,
                             public ::testing::WithParamInterface<DragAndDropDropCase> { };

TEST_P(DragAndDropDropTable, MarkupOnlyWhenWellFormed)
{
    const DragAndDropDropCase& c = GetParam();
    const std::string message = dropMessage(familytest::wide(c.data));
    const auto document = boost::make_shared<TiXmlDocument>();
    // The complete message has to parse in both cases; a row whose data broke the message open
    // would already stop here.
    ASSERT_TRUE(SUCCEEDED(TiXmlHelper::InitializeTiXmlDocumentFromText(document, message.c_str())))
        << message;
    TiXmlElement* root = document->RootElement();
    ASSERT_NE(nullptr, root);
    EXPECT_STREQ("dragDropDrop", root->Value());
    CAtlStringA id;
    CXMLElementReader::GetElementValue(CXMLElementReader::GetNamedChildNode(root, "id"), id);
    EXPECT_EQ(CAtlStringA("27"), id) << message;
    TiXmlElement* data = CXMLElementReader::GetNamedChildNode(root, "data");
    ASSERT_NE(nullptr, data) << message;
    // Data that closes its own element is caught here. Put in unescaped, "</data><id>1</id><data>"
    // would balance with the surrounding tags and still parse, but it would leave two data
    // elements side by side.
    EXPECT_EQ(nullptr, data->NextSiblingElement("data")) << message;
    if (c.markup) {
        // The search covers the enclosing tags and the data byte for byte, so comments, CDATA and
        // quotes must not be rewritten on the way.
        EXPECT_NE(std::string::npos, message.find(std::string("<data>") + c.data + "</data>")) << message;
    } else {
        // Escaped data is nothing but text for the parser. The entities are resolved on reading,
        // so "a & b" travels as "a &amp; b" and comes back as it was sent.
        EXPECT_EQ(nullptr, data->FirstChildElement()) << message;
        CAtlString readBack;
        CXMLElementReader::GetElementValueW(data, readBack);
        EXPECT_EQ(std::string(c.data), familytest::utf8(readBack)) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DragAndDropDropTable, ::testing::ValuesIn(kDragAndDropDropCases), caseName<DragAndDropDropCase>);

TEST_F(DragAndDropFamily, DroppedElementStaysAChildOfData)
{
    const std::string message = dropMessage(L"a<b/>c");
    EXPECT_EQ(
        "<dragDropDrop><id>27</id><data>a<b/>c</data><dataType>text</dataType></dragDropDrop>", message);
    const auto document = boost::make_shared<TiXmlDocument>();
    ASSERT_TRUE(SUCCEEDED(TiXmlHelper::InitializeTiXmlDocumentFromText(document, message.c_str())));
    TiXmlElement* data = document->RootElement()->FirstChildElement("data");
    ASSERT_NE(nullptr, data);
    ASSERT_NE(nullptr, data->FirstChildElement("b"));
    // The text "c" that follows is skipped by this call, so null means that no second element came
    // after b.
    EXPECT_EQ(nullptr, data->FirstChildElement("b")->NextSiblingElement());
}

// Nesting the content's reader could not take, and data beyond the command
// limit, which is not checked at all, go out escaped.
TEST_F(DragAndDropFamily, DeepOrHugeDataIsNotMarkup)
{
    // Builds the opening tags first and then as many closing ones: two levels give
    // "<a><a></a></a>".
    const auto nested = [](int levels) {
        std::wstring text;
        for (int i = 0; i < levels; ++i)
            text += L"<a>";
        for (int i = 0; i < levels; ++i)
            text += L"</a>";
        return CAtlString(text.c_str());
    };
    // The message's root and "data" take two levels of the reader's limit.
    const int deepest = CTiXmlParseGuard::MaxNestingDepth - 2;
    EXPECT_FALSE(CDragAndDropEvent::IsWellFormedContent(nested(deepest + 1)));
    const std::string message = dropMessage(nested(deepest));
    // Comparing the start is enough to tell markup from escaped text, which would begin with
    // "&lt;a". The failure output is cut to 80 characters because the message is long.
    EXPECT_EQ(0u, message.find("<dragDropDrop><id>27</id><data><a><a>")) << message.substr(0, 80);
    TiXmlDocument document;
    // The finished message goes through the parser for content commands, which shows that the
    // deepest accepted data can still be read with its two outer levels.
    EXPECT_NE(nullptr, CFlashCommandText::Parse(familytest::wide(message), document));

    std::wstring huge;
    // Each element adds four bytes, so the loop ends at the largest multiple of four within the
    // cap. With a cap of 10 that would be 8 bytes, which pass, and the element added below makes
    // 12, which do not.
    while (huge.size() + 4 <= CFlashCommandText::MaxBytes)
        huge += L"<b/>";
    EXPECT_TRUE(CDragAndDropEvent::IsWellFormedContent(CAtlString(huge.c_str())));
    huge += L"<b/>";
    EXPECT_FALSE(CDragAndDropEvent::IsWellFormedContent(CAtlString(huge.c_str())));
}

// Old content reads the data as Windows-1252 whatever the process locale;
// the data type keeps its low bytes for it and is UTF-8 for everyone else.
TEST_F(DragAndDropFamily, QuickFixMessagesAreWindows1252InEveryLocale)
{
    // Two flash ids keep the events apart: each drop below is answered by one of them, so both
    // encodings can be compared for the same input.
    manager.registerEvent(1, L"old", L"v", CDragAndDropEvent::QuickFixVersion);
    manager.registerEvent(2, L"new", L"v", L"2.0");
    EXPECT_TRUE(manager.getEvent(0)->IsQuickFixForMessage());
    EXPECT_FALSE(manager.getEvent(1)->IsQuickFixForMessage());
    command(1, L"old", "<OnSubscribe>dragDropDrop</OnSubscribe>");
    command(2, L"new", "<OnSubscribe>dragDropDrop</OnSubscribe>");
    // Copied into a string at once, because a later setlocale call may overwrite the buffer that
    // the returned pointer refers to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : { "C", "C.UTF-8" }) {
        SCOPED_TRACE(locale);
        ASSERT_NE(nullptr, std::setlocale(LC_ALL, locale));
        // The subscriptions stay in force from round to round; the answers are cleared so that
        // each locale is compared with the same two messages.
        log.answers.clear();
        // The letter is C3 A9 in UTF-8. Old content takes these as two Windows-1252 characters,
        // and each is encoded again: C3 becomes C3 83 and A9 becomes C2 A9. Event 2 gets C3 A9
        // unchanged.
        manager.getComponent()->DragDropDrop(1, L"\u00E9", L"Bild-\u00E4\u56FE");
        manager.getComponent()->DragDropDrop(2, L"\u00E9", L"Bild-\u00E4\u56FE");
        // The type's last character keeps only its low byte, 0xFE: "þ".
        EXPECT_EQ((std::vector<std::string> { "1 old:v <dragDropDrop><id>27</id><data>\xC3\x83\xC2\xA9</data>"
                                              "<dataType>Bild-\xC3\xA4\xC3\xBE</dataType></dragDropDrop>",
                      "2 new:v <dragDropDrop><id>27</id><data>\xC3\xA9</data>"
                      "<dataType>Bild-\xC3\xA4\xE5\x9B\xBE</dataType></dragDropDrop>" }),
            log.answers);
    }
    std::setlocale(LC_ALL, previous.c_str());
    // Markup in the type is escaped; a low byte XML cannot carry is "?".
    log.answers.clear();
    // The low byte of U+0101 is 01, a control character that XML 1.0 does not allow, so "?" takes
    // its place while the characters before it are escaped as usual.
    manager.getComponent()->DragDropDrop(1, L"", L"a<b&\u0101");
    ASSERT_EQ(1u, log.answers.size());
    EXPECT_NE(std::string::npos, log.answers[0].find("<dataType>a&lt;b&amp;?</dataType>")) << log.answers[0];
}

// A listener id holds the subscription's one listener, -99 otherwise.
TEST_F(DragAndDropFamily, ListenerIdsFollowTheSubscriptions)
{
    manager.registerEvent(1, L"dnd", L"out", L"1.0");
    const CDragAndDropEvent& event = *manager.getEvent(0);
    // An id of 0 is a real listener, so "none" needs a value outside the ids given; code that
    // tests for a subscription must compare with -99, not with 0.
    for (int id : { event.GetDragDropOverListenerID(), event.GetDragDropEnterListenerID(),
             event.GetDragDropLeaveListenerID(), event.GetDragDropDropListenerID() })
        EXPECT_EQ(-99, id);
    // These three are there from the registration on, before any subscription by the content.
    EXPECT_EQ(3u, event.GetListenerCount());
    // The second subscription to the same event adds no listener, so the count goes from 3 to 4
    // for enter, stays there, and reaches 5 with drop.
    command(1, L"dnd", "<OnSubscribe>dragDropEnter</OnSubscribe>");
    command(1, L"dnd", "<OnSubscribe>dragDropEnter</OnSubscribe>");
    command(1, L"dnd", "<OnSubscribe>dragDropDrop</OnSubscribe>");
    EXPECT_EQ(0, event.GetDragDropEnterListenerID());
    EXPECT_EQ(0, event.GetDragDropDropListenerID());
    EXPECT_EQ(5u, event.GetListenerCount());
    // A single unsubscription undoes both subscriptions to enter, because they share one listener.
    command(1, L"dnd", "<OnUnsubscribe>dragDropEnter</OnUnsubscribe>");
    EXPECT_EQ(-99, event.GetDragDropEnterListenerID());
    EXPECT_EQ(-99, event.GetDragDropOverListenerID());
}

TEST_F(DragAndDropFamily, TwoStepFormHooksOnlyAtInit)
{
    // The default constructor leaves the object without flash id, name and listeners. A command
    // sent before init finds nobody, so "a" must be missing from what the host heard.
    CDragAndDropEvent event;
    EXPECT_EQ(0u, event.GetListenerCount());
    EXPECT_EQ(-99, event.GetDragDropLeaveListenerID());
    command(1, L"dnd", "<SupportedType>a</SupportedType>");
    // Hooks the same three listeners as a registration does and takes the version with it, so the
    // encoding is settled from here on.
    event.init(1, L"dnd", L"out", L"@currentversion@");
    EXPECT_EQ(3u, event.GetListenerCount());
    EXPECT_TRUE(event.IsQuickFixForMessage());
    command(1, L"dnd", "<SupportedType>b</SupportedType>");
    EXPECT_EQ(std::vector<std::string> { "type 1 [b]" }, heard);
}

// An event object released alone leaves no listener behind.
TEST_F(DragAndDropFamily, ReleasedEventObjectHearsNothing)
{
    {
        // Made outside the manager, so this pointer is the sole owner and the end of the block
        // destroys the object. Its count of 4 is the three basic listeners plus the one for the
        // leave subscription.
        const auto event = boost::make_shared<CDragAndDropEvent>(1, L"dnd", L"out", L"1.0");
        command(1, L"dnd", "<OnSubscribe>dragDropLeave</OnSubscribe>");
        EXPECT_EQ(4u, event->GetListenerCount());
    }
    // The manager has no event of its own here, so any answer or "type" line could come just from
    // a listener the destroyed object left behind. The one line heard dates from inside the block.
    manager.getComponent()->DragDropLeave(1);
    command(1, L"dnd", "<SupportedType>a</SupportedType>");
    EXPECT_TRUE(log.answers.empty());
    EXPECT_EQ(std::vector<std::string> { "sub 1 dragDropLeave" }, heard);
}

// With no component under the library GUID a matching command changes
// nothing.
TEST_F(DragAndDropFamily, NoComponentUnderTheLibraryGuidChangesNothing)
{
    manager.registerEvent(1, L"dnd", L"out", L"1.0");
    // Done after the registration, so the event object exists and both commands match it; what
    // fails is the lookup of the component. With it in place the host would have heard "type 1
    // [a]" and "capture 1 0,0,0,0".
    ServiceBroker::GetInstance()->unregisterComponent(manager.getComponent().get());
    command(1, L"dnd", "<SupportedType>a</SupportedType>");
    command(1, L"dnd", "<doDragScreenCapture/>");
    EXPECT_TRUE(heard.empty());
}

} // namespace
