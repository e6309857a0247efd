// Commands of embedded content through the hub into the family of the tests
// and every family built here: any command word and argument text,
// decoded as UTF-8 or taken as raw 32-bit characters. Only a text that
// parses may reach a family, only for its own registrations; a pen flag is
// true only for "true"; a subscription answers exactly the event it names;
// answers are well-formed (a stored resource list too) and give a text back
// as XML carries it (U+FFFD for a character it cannot); after the managers
// are gone nothing hears the hub.
//
// Input: one byte of switches (flash id, raw characters, scripting on, the
// drag-and-drop content of the old version, the count of recognised texts
// in the high bits), then
// the command word, a NUL and the text.

#include "CFlashCommandText.h"
#include "COrvanFeatureEnabler.h"
#include "CXMLElementReader.h"
#include "DebugMessageEventManager.h"
#include "DragAndDropEventManager.h"
#include "FuzzSupport.h"
#include "IScriptService.h"
#include "InjectionEventManager.h"
#include "LocalizationEventManager.h"
#include "MessageEventManager.h"
#include "PathNameFunctions.h"
#include "PenEventManager.h"
#include "PenTrayEventManager.h"
#include "PersistenceEventManager.h"
#include "ProbeEventManager.h"
#include "ProbeHub.h"
#include "ScriptingEventManager.h"
#include "TextRecognitionEventManager.h"
#include "WindowControlEventManager.h"
#include "libEnhancedFlashController.h"

#include <boost/any.hpp>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string>
#include <tinyxml.h>
#include <vector>

namespace {

// The listener types in the order the controller tries them.
const wchar_t* const kListenerTypes[] = { L"XYListener", L"PenTrayListener", L"RecognitionListener",
    L"InjectorEventListener", L"PersistenceListener", L"ScriptingListener", L"WindowListener",
    L"DragDropListener", L"MessageListener", L"LocalizationListener" };

// The registrations of a controller, one list per listener type.
std::vector<std::vector<const IFlashEvent*>> controllerRegistrations(ClibEnhancedFlashController& controller)
{
    // Slot i must belong to the listener type kListenerTypes[i], because the controller test looks
    // up a type name there and then inspects the slot of the same number. For example, slot 6 is
    // the window-control manager and entry 6 is "WindowListener".
    std::vector<std::vector<const IFlashEvent*>> all(10);
    // A generic lambda, since the managers are of different classes that share just getEventCount
    // and getEvent. The stored pointers are borrowed: they are good only as long as the manager
    // keeps its event.
    const auto add = [&all](size_t type, const auto& manager) {
        for (size_t i = 0; i < manager.getEventCount(); ++i)
            all[type].push_back(manager.getEvent(i).get());
    };
    add(0, controller.GetPenManager());
    add(1, controller.GetPenTrayManager());
    add(2, controller.GetTextRecognitionManager());
    add(3, controller.GetInjectionManager());
    add(4, controller.GetPersistenceManager());
    add(5, controller.GetScriptingManager());
    add(6, controller.GetWindowControlManager());
    add(7, controller.GetDragAndDropManager());
    add(8, controller.GetMessageManager());
    add(9, controller.GetLocalizationManager());
    return all;
}

// Raw 32-bit units: surrogates, values above U+10FFFF and NULs included.
CAtlString rawCharacters(const std::string& bytes)
{
    std::wstring text;
    // Up to three bytes left over at the end are dropped, so 10 input bytes give two characters.
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        // Puts the four bytes together with the lowest first: 41 00 00 00 in hexadecimal gives
        // U+0041. The step through uint8_t is needed where char is signed, as a byte such as E4
        // would otherwise spread its sign bit over the upper bits.
        const uint32_t unit = uint32_t(uint8_t(bytes[i])) | uint32_t(uint8_t(bytes[i + 1])) << 8
            | uint32_t(uint8_t(bytes[i + 2])) << 16 | uint32_t(uint8_t(bytes[i + 3])) << 24;
        text += wchar_t(unit);
    }
    // The explicit length keeps NUL units inside the text; without it the string would end at the
    // first one.
    return CAtlString(text.data(), int(text.size()));
}

CAtlString decoded(const std::string& bytes, bool raw)
{
    if (raw)
        return rawCharacters(bytes);
    // The length is passed along here too, so the conversion does not depend on a terminator.
    return CAtlString(bytes.data(), int(bytes.size()));
}

// What the probe, pen and tray listeners and the hub's variable listener record. The listeners
// hold a reference to it, so it has to outlive the hub and the managers. The answers are shared by
// all the families and are cleared between the sections below, while the other records run on to
// the end.
struct Heard {
    int pings = 0;
    int subscriptions = 0;
    std::vector<std::pair<CAtlString, CAtlString>> answers;
    // The pen families' host side: "word flash-id value" per call.
    std::vector<std::string> pen;
    // Kept apart from the pen record, so that a request heard by the wrong one of the two families
    // shows up as a difference.
    std::vector<std::string> tray;
};

// Turns text into bytes for the records, so that heard and expected calls can be compared as plain
// strings.
std::string utf8(const CAtlString& text)
{
    return MakeUTF8StringFromUnicodeString(text).GetString();
}

// The one answer each pen and pen-tray event may give, as fired below.
const wchar_t* const kPenAnswers[] = {
    L"<OnPenDown><id>1</id><pid>7</pid><bid>0</bid><tid>2</tid><x>1.50000</x><y>2.25000</y><z>0.00000</z>"
    L"<stroke><color><r>255</r><g>0</g><b>0</b></color><thickness>3</thickness></stroke></OnPenDown>",
    L"<OnPenMove><id>2</id><pid>7</pid><bid>0</bid><tid>2</tid><x>1.50000</x><y>2.25000</y><z>0.00000</z>"
    L"</OnPenMove>",
    L"<OnPenUp><id>3</id><pid>7</pid><bid>0</bid><tid>2</tid><x>1.50000</x><y>2.25000</y><z>0.00000</z></"
    L"OnPenUp>",
};
// In the order of kTrayEvents, since the check picks both by the same index. The colours repeat
// the arguments fired below: the stroke is 255, 0, 0 with thickness 3, the fill 0, 128, 255 with
// opacity 100.
const wchar_t* const kTrayAnswers[] = {
    L"<OnPenSelect><id>4</id><pid>7</pid><bid>0</bid><tid>2</tid><stroke><color><r>255</r><g>0</g><b>0</b>"
    L"</color><thickness>3</thickness></stroke><fill><color><r>0</r><g>128</g><b>255</b></color>"
    L"<opacity>100</opacity></fill></OnPenSelect>",
    L"<OnNoTool><id>5</id><pid>7</pid><bid>0</bid><tid>2</tid></OnNoTool>",
    L"<OnEraser><id>6</id><pid>7</pid><bid>0</bid><tid>2</tid></OnEraser>",
};
// The host's scripting service: each call as "execute script" or
// "load script a b c".
class FuzzScriptService : public IScriptService {
public:
    // Registers itself with the process-wide broker. The service is handed to nobody directly, so
    // this is the way the scripting family gets to it.
    FuzzScriptService()
    {
        addInterface(UUID_IGeneric, L"IGeneric");
        addInterface(UUID_IScriptService, L"iscriptservice");
        ServiceBroker::GetInstance()->registerComponent(this);
    }
    HRESULT ExecuteScript(CAtlString script) override
    {
        calls.push_back("execute " + utf8(script));
        return S_OK;
    }
    // The three numbers are written without separators, so a call with three zeros ends in " 000",
    // which is the form the expectation uses.
    HRESULT LoadScriptText(const char* script, int a, int b, int c) override
    {
        calls.push_back(
            "load " + std::string(script) + " " + std::to_string(a) + std::to_string(b) + std::to_string(c));
        return S_OK;
    }
    std::vector<std::string> calls;
};

// A number of a recognition request: the first text child read as strtol
// in base 10, then its low 32 bits.
int requestNumber(TiXmlElement* parent, const char* name)
{
    // A missing parent, a missing child and a child whose first node is not text all lead to 0.
    // Callers may therefore pass a null parent, as the stroke case below does when the request has
    // no stroke element.
    TiXmlElement* element = parent ? parent->FirstChildElement(name) : nullptr;
    TiXmlNode* first = element ? element->FirstChild() : nullptr;
    if (!first || !first->ToText())
        return 0;
    // strtol stops at the first character that does not fit, so "12abc" gives 12 and "abc" gives
    // 0. Where long has 64 bits, the casts keep the low 32: 4294967297 becomes 1.
    return int(uint32_t(uint64_t(std::strtol(first->Value(), nullptr, 10))));
}

// A number of an injection request: the leading text of the child name read
// as strtol in base 10, then its low 32 bits.
int injectionValue(TiXmlElement* parent, const char* name)
{
    // Unlike requestNumber, this goes through the element reader, as the injection family has its
    // own way of finding a value. The two helpers should not be merged, since they can differ on
    // which text of an element counts.
    CAtlStringA text;
    if (CXMLElementReader::GetElementValue(CXMLElementReader::GetNamedChildNode(parent, name), text) != S_OK)
        return 0;
    return int(uint32_t(uint64_t(std::strtol(text, nullptr, 10))));
}

// The text of the first node after the child "id" of a message's root; false
// when the message does not parse or that text is split.
bool textAfterId(const CAtlString& message, CAtlString& text)
{
    // The nodes belong to this local document, which is why the text is copied out before
    // returning instead of handing back a node.
    TiXmlDocument document;
    TiXmlElement* root = CFlashCommandText::Parse(message, document);
    TiXmlElement* id = root ? root->FirstChildElement("id") : nullptr;
    if (!id)
        return false;
    // Nothing after the id counts as an empty message, and the function still succeeds with an
    // empty text.
    TiXmlNode* node = id->NextSibling();
    // The text has to be one text node and the last one under the root. If markup in a message
    // were not escaped, "a<b/>c" would arrive as text, element, text, and this test would report
    // it as split.
    if (node && (!node->ToText() || node->NextSibling()))
        return false;
    text = node ? MakeWideStringFromUTF8String(node->Value()) : CAtlString();
    return true;
}

// The position in this list selects the matching entry of kPenAnswers, so the two lists must stay
// in step.
const wchar_t* const kPenEvents[] = { L"OnPenDown", L"OnPenMove", L"OnPenUp" };
// Pairs with kTrayAnswers by position in the same way.
const wchar_t* const kTrayEvents[] = { L"OnPenSelect", L"OnNoTool", L"OnEraser" };

// The window-control requests in the order they are tried: the word, the
// operation and its values: "i:name" an integer child, "f:name" a flag
// child, "F" the root's flag, "T" the root's text.
struct WindowRequest {
    // Compared with the root name of the request without regard to case.
    const char* word;
    // The name the listener reports. It equals the word except for setNoScale, which is reported
    // as setScaleModeToNoScale.
    const char* operation;
    // Listed in the order of the listener's parameters, because the values are joined in this
    // order and compared as one string.
    std::vector<std::string> values;
};
// The first matching entry decides and the search ends there, so the order would matter if a word
// were entered twice.
const WindowRequest kWindowRequests[] = {
    { "onMove", "onMove", { "i:x", "i:y" } },
    { "onDragStart", "onDragStart", {} },
    { "onDragStop", "onDragStop", {} },
    { "onSetSize", "onSetSize", { "i:width", "i:height" } },
    { "onDragResizeStart", "onDragResizeStart", {} },
    { "onDragResizeStop", "onDragResizeStop", {} },
    { "showTitleBar", "showTitleBar", { "F" } },
    { "setTitle", "setTitle", { "T" } },
    { "showOptions", "showOptions", { "F" } },
    { "showBorder", "showBorder", { "F" } },
    { "onClose", "onClose", {} },
    { "onMinimize", "onMinimize", {} },
    { "onMaximize", "onMaximize", {} },
    { "onActivate", "onActivate", {} },
    { "onDeactivate", "onDeactivate", {} },
    { "onFullScreen", "onFullScreen", { "F" } },
    { "iconify", "iconify", { "F" } },
    { "onNormal", "onNormal", {} },
    { "onTransparent", "onTransparent", { "f:transparent", "f:clickthrough" } },
    { "getDesktopBounds", "getDesktopBounds", {} },
    { "getZoomRatio", "getZoomRatio", {} },
    { "onTransparentColor", "onTransparentColor", { "i:r", "i:g", "i:b", "f:clickthrough" } },
    { "onProtected", "onProtected", { "i:x", "i:y", "i:width", "i:height", "f:protected" } },
    { "OnSubscribe", "OnSubscribe", { "T" } },
    { "OnUnsubscribe", "OnUnsubscribe", { "T" } },
    { "setNoScale", "setScaleModeToNoScale", { "F" } },
};

// A window-control flag: the element's leading text is "true" in any case.
bool windowFlag(TiXmlElement* element)
{
    // A null element, an element without a readable value and any value but "true" all count as
    // false, so a missing flag child needs no case of its own.
    CAtlStringA text;
    return element && CXMLElementReader::GetElementValue(element, text) == S_OK
        && text.CompareNoCase("true") == 0;
}

// What the host's listeners hear of a window-control request.
std::string windowExpected(TiXmlElement* request, const CAtlStringA& word, int flashId)
{
    // Builds the same string that the listeners produce with say. For flash id 2, a request onMove
    // whose children x and y hold 3 and -4 gives "onMove 2 3 -4".
    for (const WindowRequest& candidate : kWindowRequests) {
        if (word.CompareNoCase(candidate.word) != 0)
            continue;
        std::string heard = std::string(candidate.operation) + " " + std::to_string(flashId);
        for (const std::string& value : candidate.values) {
            if (value[0] == 'i') {
                // The + 2 skips the "i:" in front of the child's name, and the flag case below
                // skips "f:" likewise.
                heard += " " + std::to_string(requestNumber(request, value.c_str() + 2));
            } else if (value[0] == 'f') {
                heard += windowFlag(request->FirstChildElement(value.c_str() + 2)) ? " true" : " false";
            } else if (value[0] == 'F') {
                heard += windowFlag(request) ? " true" : " false";
            } else {
                // The brackets make an empty text visible: a title without text is reported as "
                // []" and so differs from a call without a value.
                CAtlString text;
                CXMLElementReader::GetElementValueW(request, text);
                heard += " [" + utf8(text) + "]";
            }
        }
        // A known word never gives an empty string, since the result starts with the operation.
        // The empty result after the loop can therefore stand for an unknown word.
        return heard;
    }
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // At least the switch byte is needed, as it is read before the rest is split.
    if (size < 1)
        return 0;
    // The low four bits are separate switches and the high four give a count. For example, 0D in
    // hexadecimal means flash id 2, decoded text, scripting on, old drag content and a count of 0.
    const uint8_t switches = data[0];
    const int flashId = 1 + (switches & 1);
    const bool raw = switches & 2;
    const std::vector<std::string> parts = mosaiq::fuzz::SplitAtNul(data + 1, size - 1, 2);
    const CAtlString command = decoded(parts[0], raw);
    const CAtlString text = decoded(parts[1], raw);

    // What a family may read of this text.
    TiXmlDocument document;
    // The request points into the document, which therefore has to live to the end of this
    // function. It is null when the text does not parse, and the expectations of most families
    // start from that.
    TiXmlElement* request = CFlashCommandText::Parse(text, document);
    // Stays empty without a request. Later comparisons with a word then fail by themselves, even
    // where the request is not tested again.
    CAtlStringA word;
    if (request)
        CXMLElementReader::GetNodeName(request, word);
    // A registration is addressed by flash id and command together. The right command with the
    // other id must stay unheard, for example "probe" sent with id 2.
    const bool forProbe = flashId == 1 && command.CompareNoCase(L"probe") == 0;
    const bool forSilent = flashId == 2 && command.CompareNoCase(L"silent") == 0;
    // Says nothing about whether the text parses, unlike the pen and tray conditions below it.
    // That is why the first check after the command tests the request separately.
    const bool addressed = forProbe || forSilent;
    const bool forPen = request && flashId == 1 && command.CompareNoCase(L"pen") == 0;
    const bool forTray = request && flashId == 2 && command.CompareNoCase(L"tray") == 0;
    // The leading text of the request, read as the families read it.
    CAtlStringA flagText;
    // Separates a flag request without text, which is expected to go unheard, from one whose text
    // is something other than "true", which is heard as false.
    const bool hasText = request && CXMLElementReader::GetElementValue(request, flagText) == S_OK;
    // The same leading text as wide characters. It serves as the event name of a subscription and
    // further down as message, script, language event and recognised text.
    CAtlString eventName;
    if (request)
        CXMLElementReader::GetElementValueW(request, eventName);

    // Declared before the hub and the managers, so that it is destroyed after them; their
    // listeners write into it by reference.
    Heard heard;
    CProbeHub hub;
    auto manager = std::make_unique<CProbeEventManager>();
    // The same registration is made twice on purpose: both are kept, so one ping is heard twice,
    // as the count below expects.
    manager->registerEvent(1, L"probe", L"out", L"1.0");
    manager->registerEvent(1, L"probe", L"out", L"1.0");
    // A registration with an empty variable name. Its answers are still addressed, with nothing
    // after the colon: "silent:".
    manager->registerEvent(2, L"silent", L"", L"");
    manager->getComponent()->addOnPingListener([&heard](int id, CAtlString) {
        FUZZ_CHECK(id == 1 || id == 2);
        ++heard.pings;
    });
    manager->getComponent()->addOnSubscribeListener([&heard](int, CAtlString) { ++heard.subscriptions; });
    // This one listener collects the answers of all families that share the hub, so an answer from
    // a family that should have stayed quiet spoils the comparison of another.
    hub->addSetVariableListener([&heard](int, CAtlString variable, CAtlString value) {
        heard.answers.emplace_back(variable, value);
    });

    auto pens = std::make_unique<CPenEventManager>();
    pens->registerEvent(1, L"pen", L"ink", L"1.0");
    // A reference into the manager. It must not be used after pens.reset() near the end, and the
    // same goes for the component references of the other families.
    CPenComponent& pen = *pens->getComponent();
    pen.addEventConsumedListener([&heard](int id, bool consumed) {
        heard.pen.push_back("consumed " + std::to_string(id) + (consumed ? " true" : " false"));
    });
    pen.addOnSmoothInkListener([&heard](int id, bool smooth) {
        heard.pen.push_back("smooth " + std::to_string(id) + (smooth ? " true" : " false"));
    });
    pen.addOnSubscribeListener([&heard](int id, CAtlString name) {
        heard.pen.push_back("sub " + std::to_string(id) + " " + utf8(name));
    });
    pen.addOnUnsubscribeListener([&heard](int id, CAtlString name) {
        heard.pen.push_back("unsub " + std::to_string(id) + " " + utf8(name));
    });
    auto trays = std::make_unique<CPenTrayEventManager>();
    // The tray family sits on flash id 2 and the pen family on id 1, so each run also shows that a
    // command does not cross over to the other id.
    trays->registerEvent(2, L"tray", L"tool", L"1.0");
    CPenTrayComponent& tray = *trays->getComponent();
    tray.addOnSubscribeListener([&heard](int id, CAtlString name) {
        heard.tray.push_back("sub " + std::to_string(id) + " " + utf8(name));
    });
    tray.addOnUnsubscribeListener([&heard](int id, CAtlString name) {
        heard.tray.push_back("unsub " + std::to_string(id) + " " + utf8(name));
    });

    auto languages = std::make_unique<CLocalizationEventManager>();
    languages->registerEvent(1, L"lang", L"loc", L"1.0");
    // This family and those after it record into lists of their own, since they have no place in
    // Heard.
    std::vector<std::string> languageHeard;
    languages->getComponent()->addOnSubscribeListener([&languageHeard](int id, CAtlString name) {
        languageHeard.push_back("sub " + std::to_string(id) + " " + utf8(name));
    });
    languages->getComponent()->addOnGetCurrentLanguageListener(
        [&languageHeard](int id) { languageHeard.push_back("get " + std::to_string(id)); });
    auto messages = std::make_unique<CMessageEventManager>();
    messages->registerEvent(2, L"msg", L"box", L"1.0");
    std::vector<std::string> messageHeard;
    messages->getComponent()->addonSendFlashMessageListener([&messageHeard](int id, CAtlString message) {
        messageHeard.push_back(std::to_string(id) + " " + utf8(message));
    });

    auto keepers = std::make_unique<CPersistenceEventManager>();
    keepers->registerEvent(1, L"keep", L"state", L"1.0");
    // Kept as wide strings rather than UTF-8, because the state and the resource list are compared
    // directly with what the readers return.
    std::vector<std::pair<CAtlString, CAtlString>> statesHeard;
    keepers->getComponent()->addOnSetStateListener(
        [&statesHeard](int id, CAtlString state, CAtlString resources) {
            FUZZ_CHECK(id == 1);
            statesHeard.emplace_back(state, resources);
        });
    // The switch lives in a process-wide object, so it is set on every run. Left out, the value of
    // the previous input would still be in force and results would depend on the order of inputs.
    const bool scripting = switches & 4;
    COrvanFeatureEnabler::Instance()->SetEnabled(CScriptingEvent::FeatureSwitch, scripting, boost::any());
    auto scripts = std::make_unique<CScriptingEventManager>();
    scripts->registerEvent(2, L"script", L"", L"1.0");
    // Has to exist before the command is fired, as its constructor puts it into the broker.
    FuzzScriptService service;

    auto recognisers = std::make_unique<CTextRecognitionEventManager>();
    recognisers->registerEvent(1, L"reco", L"words", L"1.0");
    std::vector<std::string> recognitionHeard;
    CTextRecognitionComponent& recogniser = *recognisers->getComponent();
    // Shared by the listeners and by the expectation, so both sides write the same form:
    // pair("open", 1, 18) gives "open 1 18".
    const auto pair = [](const char* what, int a, int b) {
        return std::string(what) + " " + std::to_string(a) + " " + std::to_string(b);
    };
    recogniser.addOpenSessionListener(
        [&](int id, int timestamp) { recognitionHeard.push_back(pair("open", id, timestamp)); });
    // The count and the points are recorded separately, because the count is a number the content
    // states and need not agree with the points it sends.
    recogniser.addAddStrokeListener([&](int id, int timestamp, int count, CAtlString points) {
        recognitionHeard.push_back(
            pair("stroke", id, timestamp) + " " + std::to_string(count) + " " + utf8(points));
    });
    recogniser.addGetTextListener(
        [&](int id, int timestamp) { recognitionHeard.push_back(pair("text", id, timestamp)); });
    recogniser.addGetTextOptionsListener(
        [&](int id, int timestamp) { recognitionHeard.push_back(pair("options", id, timestamp)); });
    // This call carries no timestamp, so the flash id alone is recorded even if the request
    // contains one.
    recogniser.addStatelessRecognizeListener(
        [&](int id) { recognitionHeard.push_back("stateless " + std::to_string(id)); });

    auto injectors = std::make_unique<CInjectionEventManager>();
    injectors->registerEvent(2, L"inj", L"", L"1.0");
    std::vector<std::string> injectionHeard;
    CInjectionComponent& injector = *injectors->getComponent();
    // Joins flash id and position, again for both sides: place(2, 5, 6) gives "2 5 6".
    const auto place = [](int id, int x, int y) {
        return std::to_string(id) + " " + std::to_string(x) + " " + std::to_string(y);
    };
    injector.addInjectTextListener([&](int id, int x, int y, CAtlString injected) {
        injectionHeard.push_back("text " + place(id, x, y) + " " + utf8(injected));
    });
    injector.addInjectXMLListener([&](int id, int x, int y, CAtlString type, CAtlString xml) {
        injectionHeard.push_back("xml " + place(id, x, y) + " " + utf8(type) + "|" + utf8(xml));
    });
    // The edges are recorded as left, top, right, bottom, the order in which the expectation reads
    // the attributes.
    injector.addInjectScreenCaptureListener([&](int id, int x, int y, tagRECT area) {
        injectionHeard.push_back("capture " + place(id, x, y) + " " + std::to_string(area.left) + ","
            + std::to_string(area.top) + "," + std::to_string(area.right) + ","
            + std::to_string(area.bottom));
    });
    auto debugMessages = std::make_unique<CDebugMessageEventManager>();
    // Registered without flash id, object or variable: this family is not bound to one content.
    // The expectation further down therefore uses whichever flash id the input chose.
    debugMessages->registerEvent();
    // The message is kept as a wide string and not converted, so that even raw units that are no
    // valid characters can be compared one by one.
    std::vector<std::pair<std::string, CAtlString>> debugHeard;
    CDebugMessageComponent& debug = *debugMessages->getComponent();
    debug.addOnAlertMessageListener(
        [&](int id, CAtlString message) { debugHeard.emplace_back("alert " + std::to_string(id), message); });
    debug.addOnTraceMessageListener(
        [&](int id, CAtlString message) { debugHeard.emplace_back("trace " + std::to_string(id), message); });
    debug.addOnWarnMessageListener(
        [&](int id, CAtlString message) { debugHeard.emplace_back("warn " + std::to_string(id), message); });

    // Decides the version text of the registration and, much later, whether the data of a drag
    // message is compared at all.
    const bool oldDragContent = switches & 8;
    auto draggers = std::make_unique<CDragAndDropEventManager>();
    draggers->registerEvent(1, L"dnd", L"dd", oldDragContent ? L"@currentversion@" : L"1.0");
    std::vector<std::string> dragHeard;
    CDragAndDropComponent& dragger = *draggers->getComponent();
    dragger.addOnSubscribeListener([&](int id, CAtlString name) {
        dragHeard.push_back("sub " + std::to_string(id) + " " + utf8(name));
    });
    dragger.addOnUnsubscribeListener([&](int id, CAtlString name) {
        dragHeard.push_back("unsub " + std::to_string(id) + " " + utf8(name));
    });
    // Data and type are joined with a bar, in the same form the expectation builds.
    dragger.addDoDragDropListener([&](int id, CAtlString data, CAtlString type) {
        dragHeard.push_back("drag " + std::to_string(id) + " " + utf8(data) + "|" + utf8(type));
    });
    dragger.addDoDragScreenCaptureListener([&](int id, tagRECT area) {
        dragHeard.push_back("capture " + std::to_string(id) + " " + std::to_string(area.left) + ","
            + std::to_string(area.top) + "," + std::to_string(area.right) + ","
            + std::to_string(area.bottom));
    });
    dragger.addSupportedTypeListener([&](int id, CAtlString type) {
        dragHeard.push_back("type " + std::to_string(id) + " " + utf8(type));
    });

    auto windows = std::make_unique<CWindowControlEventManager>();
    windows->registerEvent(2, L"win", L"w", L"1.0");
    std::vector<std::string> windowHeard;
    CWindowControlComponent& window = *windows->getComponent();
    {
        // The record is captured by reference, but the listeners below copy this helper and the
        // three after it through [=]. They can thus outlive the block, while windowHeard itself
        // has to stay alive.
        const auto say = [&windowHeard](const char* operation, int id, const std::string& values) {
            windowHeard.push_back(std::string(operation) + " " + std::to_string(id) + values);
        };
        // Each value brings its own leading blank, so values are simply appended, and a call
        // without values ends right after the flash id, as in "onClose 2".
        const auto number = [](int value) { return " " + std::to_string(value); };
        const auto flag = [](bool value) { return std::string(value ? " true" : " false"); };
        const auto textValue = [](const CAtlString& value) { return " [" + utf8(value) + "]"; };
        window.addonMoveListener([=](int id, int x, int y) { say("onMove", id, number(x) + number(y)); });
        window.addonDragStartListener([=](int id) { say("onDragStart", id, ""); });
        window.addonDragStopListener([=](int id) { say("onDragStop", id, ""); });
        window.addonSetSizeListener(
            [=](int id, int w, int h) { say("onSetSize", id, number(w) + number(h)); });
        window.addonDragResizeStartListener([=](int id) { say("onDragResizeStart", id, ""); });
        window.addonDragResizeStopListener([=](int id) { say("onDragResizeStop", id, ""); });
        window.addshowTitleBarListener([=](int id, bool on) { say("showTitleBar", id, flag(on)); });
        window.addsetTitleListener([=](int id, CAtlString title) { say("setTitle", id, textValue(title)); });
        window.addshowOptionsListener([=](int id, bool on) { say("showOptions", id, flag(on)); });
        window.addshowBorderListener([=](int id, bool on) { say("showBorder", id, flag(on)); });
        window.addonCloseListener([=](int id) { say("onClose", id, ""); });
        window.addonMinimizeListener([=](int id) { say("onMinimize", id, ""); });
        window.addonMaximizeListener([=](int id) { say("onMaximize", id, ""); });
        window.addonActivateListener([=](int id) { say("onActivate", id, ""); });
        window.addonDeactivateListener([=](int id) { say("onDeactivate", id, ""); });
        window.addonFullScreenListener([=](int id, bool on) { say("onFullScreen", id, flag(on)); });
        window.addiconifyListener([=](int id, bool on) { say("iconify", id, flag(on)); });
        window.addonNormalListener([=](int id) { say("onNormal", id, ""); });
        // Two flags of the same type follow each other here. Their order, transparent before
        // clickthrough, is the one of the table above.
        window.addonTransparentListener([=](int id, bool transparent, bool through) {
            say("onTransparent", id, flag(transparent) + flag(through));
        });
        window.addgetDesktopBoundsListener([=](int id) { say("getDesktopBounds", id, ""); });
        window.addgetZoomRatioListener([=](int id) { say("getZoomRatio", id, ""); });
        window.addonTransparentColorListener([=](int id, int r, int g, int b, bool through) {
            say("onTransparentColor", id, number(r) + number(g) + number(b) + flag(through));
        });
        window.addonProtectedListener([=](int id, int x, int y, int w, int h, bool on) {
            say("onProtected", id, number(x) + number(y) + number(w) + number(h) + flag(on));
        });
        window.addOnSubscribeListener(
            [=](int id, CAtlString name) { say("OnSubscribe", id, textValue(name)); });
        window.addOnUnsubscribeListener(
            [=](int id, CAtlString name) { say("OnUnsubscribe", id, textValue(name)); });
        // Recorded under the operation name, not under the word setNoScale that the content sends.
        window.addsetScaleModeToNoScaleListener(
            [=](int id, bool on) { say("setScaleModeToNoScale", id, flag(on)); });
    }

    // The single command of this run. The listeners have recorded everything by the time it
    // returns, and the blocks that follow work out family by family what should be there.
    hub->FSCommand(flashId, command, text);
    if (!request || !addressed) {
        FUZZ_CHECK(heard.pings == 0);
        FUZZ_CHECK(heard.subscriptions == 0);
    } else {
        // The probe command meets two registrations and the silent command one, and each
        // registration reports for itself. One ping to the probe thus counts 2.
        const int registrations = forProbe ? 2 : 1;
        const bool ping = word.CompareNoCase("Ping") == 0;
        const bool subscribe = word.CompareNoCase("OnSubscribe") == 0;
        // A request has one root word, so at most one of the two counts can differ from 0.
        FUZZ_CHECK(heard.pings == (ping ? registrations : 0));
        FUZZ_CHECK(heard.subscriptions == (subscribe ? registrations : 0));
    }

    // The pen families hear only their own, and only words they know.
    std::vector<std::string> penExpected;
    std::vector<std::string> trayExpected;
    const std::string id = std::to_string(flashId);
    // Both families understand subscriptions, and just the pen family understands the two flags.
    // For the pen command with id 1, an EventConsumed element holding "TRUE" gives "consumed 1
    // true"; with "yes" it gives "consumed 1 false"; without text nothing is expected.
    if (forPen || forTray) {
        std::vector<std::string>& expected = forPen ? penExpected : trayExpected;
        if (word.CompareNoCase("OnSubscribe") == 0)
            expected.push_back("sub " + id + " " + utf8(eventName));
        else if (word.CompareNoCase("OnUnsubscribe") == 0)
            expected.push_back("unsub " + id + " " + utf8(eventName));
        else if (forPen && hasText && word.CompareNoCase("EventConsumed") == 0)
            expected.push_back("consumed " + id + (flagText.CompareNoCase("true") == 0 ? " true" : " false"));
        else if (forPen && hasText && word.CompareNoCase("OnSmoothInk") == 0)
            expected.push_back("smooth " + id + (flagText.CompareNoCase("true") == 0 ? " true" : " false"));
    }
    // Whole lists are compared, so a missing call, a doubled call and a call in the wrong family
    // all fail. For a command meant for another family both lists must be empty.
    FUZZ_CHECK(heard.pen == penExpected);
    FUZZ_CHECK(heard.tray == trayExpected);

    // Localisation: a subscription or a language request, nothing answered.
    const bool forLanguage = request && flashId == 1 && command.CompareNoCase(L"lang") == 0;
    // A subscription is expected to be reported even with an empty or unknown event name; whether
    // the name matters shows later, when the language changes.
    std::vector<std::string> languageExpected;
    if (forLanguage && word.CompareNoCase("OnSubscribe") == 0)
        languageExpected.push_back("sub 1 " + utf8(eventName));
    else if (forLanguage && word.CompareNoCase("GetCurrentLanguage") == 0)
        languageExpected.push_back("get 1");
    FUZZ_CHECK(languageHeard == languageExpected);
    // Messages: the first text of the element, as the reader takes it.
    const bool forMessage = request && flashId == 2 && command.CompareNoCase(L"msg") == 0;
    // Reported even if the element is empty, in which case the entry is "2 " with nothing after
    // the blank.
    std::vector<std::string> messageExpected;
    if (forMessage && word.CompareNoCase("onSendFlashMessage") == 0)
        messageExpected.push_back("2 " + utf8(eventName));
    FUZZ_CHECK(messageHeard == messageExpected);
    // Persistence: the state as the reader takes it and the resource list,
    // which is well-formed.
    const bool forKeeper = request && flashId == 1 && command.CompareNoCase(L"keep") == 0
        && word.CompareNoCase("OnSetState") == 0;
    // The size is checked first, because the next block reads entry 0.
    FUZZ_CHECK(statesHeard.size() == (forKeeper ? 1u : 0u));
    if (forKeeper) {
        FUZZ_CHECK(statesHeard[0].first == eventName);
        const CAtlString resources = statesHeard[0].second;
        // The list delivered has to equal the one worked out again from the same text, so the
        // result must not depend on anything but the text.
        FUZZ_CHECK(resources == CPersistenceEvent::GetResourceXML(text));
        TiXmlDocument list;
        // The list may hold several elements side by side and so has no root of its own. The added
        // list element supplies one for the parser, and an empty list needs no test.
        FUZZ_CHECK(resources.IsEmpty()
            || CFlashCommandText::Parse(L"<list>" + resources + L"</list>", list) != nullptr);
    }
    // Scripting: only while the host switch is on, the first text as sent.
    const bool forScript = scripting && request && flashId == 2 && command.CompareNoCase(L"script") == 0;
    std::vector<std::string> scriptExpected;
    if (forScript && word.CompareNoCase("execute") == 0)
        scriptExpected.push_back("execute " + utf8(eventName));
    else if (forScript && word.CompareNoCase("loadscript") == 0)
        scriptExpected.push_back("load " + utf8(eventName) + " 000");
    FUZZ_CHECK(service.calls == scriptExpected);
    // Text recognition: the first name of the list that matches, numbers
    // and points as the content wrote them.
    const bool forRecogniser = request && flashId == 1 && command.CompareNoCase(L"reco") == 0;
    std::vector<std::string> recognitionExpected;
    if (forRecogniser) {
        // Read for all recognition words but left out of the stateless entry, which has no
        // timestamp.
        const int timestamp = requestNumber(request, "timestamp");
        if (word.CompareNoCase("OpenSession") == 0) {
            recognitionExpected.push_back(pair("open", 1, timestamp));
        } else if (word.CompareNoCase("AddStroke") == 0) {
            // A request without a stroke is still reported. An empty AddStroke gives timestamp 0,
            // count 0 and no points, hence "stroke 1 0 0 " with a blank at the end.
            TiXmlElement* stroke = request->FirstChildElement("stroke");
            CAtlString points;
            if (stroke && stroke->FirstChildElement("points"))
                CXMLElementReader::GetElementValueW(stroke->FirstChildElement("points"), points);
            recognitionExpected.push_back(pair("stroke", 1, timestamp) + " "
                + std::to_string(requestNumber(stroke, "numberofpoints")) + " " + utf8(points));
        } else if (word.CompareNoCase("GetText") == 0) {
            recognitionExpected.push_back(pair("text", 1, timestamp));
        } else if (word.CompareNoCase("GetTextOptions") == 0) {
            recognitionExpected.push_back(pair("options", 1, timestamp));
        } else if (word.CompareNoCase("StatelessRecognize") == 0) {
            recognitionExpected.push_back("stateless 1");
        }
    }
    FUZZ_CHECK(recognitionHeard == recognitionExpected);
    // Injection: exact child and attribute names, numbers as strtol.
    const bool forInjector = request && flashId == 2 && command.CompareNoCase(L"inj") == 0;
    std::vector<std::string> injectionExpected;
    if (forInjector) {
        // Worked out before the word is known, since all three injections carry a position;
        // missing coordinates count as 0.
        const std::string at = place(2, injectionValue(request, "x"), injectionValue(request, "y"));
        TiXmlElement* textElement = request->FirstChildElement("text");
        TiXmlElement* xmlElement = request->FirstChildElement("xmltext");
        CAtlString payload;
        // Without the text child nothing is reported, and the XML case likewise needs its xmltext
        // child. The screen capture has no such condition.
        if (word.CompareNoCase("OnInjectText") == 0 && textElement) {
            CXMLElementReader::GetElementValueW(textElement, payload);
            injectionExpected.push_back("text " + at + " " + utf8(payload));
        } else if (word.CompareNoCase("OnInjectXML") == 0 && xmlElement) {
            CXMLElementReader::GetElementValueW(xmlElement, payload);
            // A missing type attribute counts as an empty type. With x 5, y 6, type "a" and the
            // text "b", the entry is "xml 2 5 6 a|b".
            const char* type = xmlElement->Attribute("type");
            injectionExpected.push_back(
                "xml " + at + " " + std::string(type ? type : "") + "|" + utf8(payload));
        } else if (word.CompareNoCase("OnInjectScreenCapture") == 0) {
            TiXmlElement* area = request->FirstChildElement("capturearea");
            std::string edges;
            // A missing area and a missing edge both count as 0: without capturearea the result is
            // "0,0,0,0", and an area with only left 1 and right 9 gives "1,0,9,0".
            for (const char* edge : { "left", "top", "right", "bottom" }) {
                const char* value = area ? area->Attribute(edge) : nullptr;
                // The comma depends on edges still being empty, which holds for the first edge
                // alone, since to_string always adds at least one digit.
                edges += (edges.empty() ? "" : ",")
                    + std::to_string(value ? int(uint32_t(uint64_t(std::strtol(value, nullptr, 10)))) : 0);
            }
            injectionExpected.push_back("capture " + at + " " + edges);
        }
    }
    FUZZ_CHECK(injectionHeard == injectionExpected);
    // Debug messages: any movie, the command word alone, the text unchanged.
    std::vector<std::pair<std::string, CAtlString>> debugExpected;
    // No request is needed here: a text that is not XML is passed on as well. The command can
    // equal one of the three words at most, so the order of this loop has no effect on the result.
    for (const char* kind : { "warn", "trace", "alert" }) {
        if (command.CompareNoCase(CAtlString(kind)) == 0)
            debugExpected.emplace_back(std::string(kind) + " " + std::to_string(flashId), text);
    }
    FUZZ_CHECK(debugHeard == debugExpected);
    // Drag and drop: root words in any case, children and attributes exact.
    const bool forDragger = request && flashId == 1 && command.CompareNoCase(L"dnd") == 0;
    std::vector<std::string> dragExpected;
    if (forDragger) {
        // The flash id is written as a plain 1 in these entries, because the condition above has
        // already fixed it.
        if (word.CompareNoCase("OnSubscribe") == 0) {
            dragExpected.push_back("sub 1 " + utf8(eventName));
        } else if (word.CompareNoCase("OnUnsubscribe") == 0) {
            dragExpected.push_back("unsub 1 " + utf8(eventName));
        } else if (word.CompareNoCase("doDragScreenCapture") == 0) {
            TiXmlElement* area = request->FirstChildElement("capturearea");
            // The same rules as for the injection capture: missing edges count as 0 and the values
            // are read in base 10.
            std::string edges;
            for (const char* edge : { "left", "top", "right", "bottom" }) {
                const char* value = area ? area->Attribute(edge) : nullptr;
                edges += (edges.empty() ? "" : ",")
                    + std::to_string(value ? int(uint32_t(uint64_t(std::strtol(value, nullptr, 10)))) : 0);
            }
            dragExpected.push_back("capture 1 " + edges);
        } else if (word.CompareNoCase("SupportedType") == 0) {
            dragExpected.push_back("type 1 " + utf8(eventName));
        } else if (word.CompareNoCase("doDragDrop") == 0) {
            TiXmlElement* dataElement = request->FirstChildElement("data");
            TiXmlElement* typeElement = request->FirstChildElement("dataType");
            // A drag needs both children. With one of them missing nothing is expected, while an
            // empty child is enough and gives an empty part beside the bar.
            if (dataElement && typeElement) {
                CAtlString dragged;
                CAtlString type;
                CXMLElementReader::GetElementValueW(dataElement, dragged);
                CXMLElementReader::GetElementValueW(typeElement, type);
                dragExpected.push_back("drag 1 " + utf8(dragged) + "|" + utf8(type));
            }
        }
    }
    FUZZ_CHECK(dragHeard == dragExpected);
    // Window control: the first word of the table, values by its rules.
    const bool forWindow = request && flashId == 2 && command.CompareNoCase(L"win") == 0;
    std::vector<std::string> windowExpectedHeard;
    if (forWindow) {
        const std::string expected = windowExpected(request, word, 2);
        // An empty string means that the word is not in the table, so nothing may have been heard.
        if (!expected.empty())
            windowExpectedHeard.push_back(expected);
    }
    FUZZ_CHECK(windowHeard == windowExpectedHeard);

    // Answers to a host event: well-formed, to the registration's variable.
    manager->getComponent()->OnTick(flashId, 1.5f);
    // Checks each answer there is without fixing their number. The probe object has two
    // registrations, so the same tick may appear more than once.
    for (const auto& answer : heard.answers) {
        // The address is the object name, a colon and the variable name of the registration for
        // this flash id.
        FUZZ_CHECK(answer.first == (flashId == 1 ? L"probe:out" : L"silent:"));
        TiXmlDocument parsed;
        TiXmlElement* root = CFlashCommandText::Parse(answer.second, parsed);
        FUZZ_CHECK(root && CAtlStringA(root->Value()) == "tick");
        // The value 1.5 has to appear with five decimals, independent of how the host formats
        // numbers elsewhere.
        FUZZ_CHECK(answer.second == L"<tick><value>1.50000</value></tick>");
    }

    // Pen and tool events answer exactly the event the command subscribed.
    heard.answers.clear();
    // The four arguments come back in the message as id, pid, bid and tid, here 1, 7, 0 and 2. The
    // calls below number themselves 1 to 6, so an answer can be traced to the call that caused it.
    const CBoardIDData ids(1, 7, 0, 2);
    // All six events are fired for either flash id and whether or not there is a subscription;
    // keeping quiet is part of what is tested.
    pen.OnPenDown(flashId, 1.5f, 2.25f, 0.0f, CRGBColour(255, 0, 0), 3, ids);
    pen.OnPenMove(flashId, 1.5f, 2.25f, 0.0f, CBoardIDData(2, 7, 0, 2));
    pen.OnPenUp(flashId, 1.5f, 2.25f, 0.0f, CBoardIDData(3, 7, 0, 2));
    tray.OnPenSelect(
        flashId, CRGBColour(255, 0, 0), 3, CRGBColour(0, 128, 255), 100, CBoardIDData(4, 7, 0, 2));
    tray.OnNoTool(flashId, CBoardIDData(5, 7, 0, 2));
    tray.OnEraser(flashId, CBoardIDData(6, 7, 0, 2));
    std::vector<std::pair<CAtlString, CAtlString>> expectedAnswers;
    // One subscription names one event. If the pen command subscribed "onpenmove", case is ignored
    // and kPenAnswers[1] alone is expected, although down and up were fired as well.
    if (word.CompareNoCase("OnSubscribe") == 0) {
        for (int i = 0; i < 3; ++i) {
            if (forPen && eventName.CompareNoCase(kPenEvents[i]) == 0)
                expectedAnswers.emplace_back(L"pen:ink", kPenAnswers[i]);
            if (forTray && eventName.CompareNoCase(kTrayEvents[i]) == 0)
                expectedAnswers.emplace_back(L"tray:tool", kTrayAnswers[i]);
        }
    }
    // Compares address, text, number and order together.
    FUZZ_CHECK(heard.answers == expectedAnswers);

    // A language change reaches a subscribed content only.
    heard.answers.clear();
    languages->getComponent()->OnLanguageChanged(flashId, L"de-DE");
    // Three things must agree: the language command with id 1, the subscription word and the event
    // name. Being registered is not enough for this event.
    const bool subscribed = forLanguage && word.CompareNoCase("OnSubscribe") == 0
        && eventName.CompareNoCase(L"languageChanged") == 0;
    FUZZ_CHECK(heard.answers.size() == (subscribed ? 1u : 0u));
    for (const auto& answer : heard.answers)
        FUZZ_CHECK(answer.first == L"lang:loc"
            && answer.second == L"<languageChanged><id>35</id><locale>de-DE</locale></languageChanged>");

    // The command text as a host message: one well-formed message that
    // reads back whole, for a text the content could have sent.
    heard.answers.clear();
    messages->getComponent()->onSendHostMessage(flashId, text);
    // No subscription is needed for a host message; the registration for flash id 2 is enough.
    // With id 1 there must be no answer at all.
    FUZZ_CHECK(heard.answers.size() == (flashId == 2 ? 1u : 0u));
    // Texts with a carriage return are left out, because XML line-end handling turns it into a
    // line feed and the text would not read back unchanged.
    if (request && !heard.answers.empty() && text.Find(L'\r') < 0) {
        CAtlString readBack;
        FUZZ_CHECK(heard.answers[0].first == L"msg:box");
        FUZZ_CHECK(
            textAfterId(heard.answers[0].second, readBack) && readBack == mosaiq::fuzz::AsXmlCarries(text));
    }

    // The command text as a stored state given back: it reads back whole.
    heard.answers.clear();
    keepers->getComponent()->SetState(flashId, text, L"");
    // Like the host message, a stored state goes out without a subscription, here to the
    // registration for flash id 1.
    FUZZ_CHECK(heard.answers.size() == (flashId == 1 ? 1u : 0u));
    if (request && !heard.answers.empty() && text.Find(L'\r') < 0) {
        FUZZ_CHECK(heard.answers[0].first == L"keep:state");
        TiXmlDocument stateDocument;
        TiXmlElement* root = CFlashCommandText::Parse(heard.answers[0].second, stateDocument);
        FUZZ_CHECK(root && CAtlStringA(root->Value()) == "OnSetState");
        TiXmlNode* node = root->FirstChild();
        // One text node without siblings means that the markup in the state was escaped. A state
        // such as "<a>b</a>" must come back as text and must not turn into an element.
        FUZZ_CHECK(node && node->ToText() && !node->NextSibling());
        FUZZ_CHECK(MakeWideStringFromUTF8String(node->Value()) == mosaiq::fuzz::AsXmlCarries(text));
    }

    // The command text as a stored resource list: the message stays one
    // well-formed element, its list empty elements only.
    heard.answers.clear();
    // The roles are swapped: the state is a fixed "s" and the fuzzed text is the resource list. It
    // is used even when it did not parse as a request.
    keepers->getComponent()->SetState(flashId, L"s", text);
    FUZZ_CHECK(heard.answers.size() == (flashId == 1 ? 1u : 0u));
    if (!heard.answers.empty()) {
        TiXmlDocument listDocument;
        TiXmlElement* root = CFlashCommandText::Parse(heard.answers[0].second, listDocument);
        // No node may follow the root, so a text that tries to close the element early must not
        // leave anything behind it.
        FUZZ_CHECK(root && CAtlStringA(root->Value()) == "OnSetState" && !root->NextSibling());
        // The elements of the list may carry attributes but no content. The state's own text is
        // not an element and is skipped by this loop.
        for (TiXmlElement* element = root->FirstChildElement(); element;
             element = element->NextSiblingElement())
            FUZZ_CHECK(!element->FirstChild());
    }

    // Recognition answers carrying the element's text: well-formed, read
    // back whole; a count of 0 reads no text.
    heard.answers.clear();
    // Two entries are enough for the largest count: the high four bits modulo 3 give 0, 1 or 2.
    // For example, 50 in hexadecimal gives 5, and 5 modulo 3 is 2.
    CAtlString texts[2] = { eventName, L"b" };
    recogniser.onRecognizedText(flashId, 18, 4, int(switches >> 4) % 3, texts);
    recogniser.onRecognizedTextOptions(flashId, 19, 4, int(switches >> 4) % 3, texts);
    // One answer for the text and one for the options, both without a subscription.
    FUZZ_CHECK(heard.answers.size() == (flashId == 1 ? 2u : 0u));
    for (const auto& answer : heard.answers) {
        FUZZ_CHECK(answer.first == L"reco:words");
        TiXmlDocument answerDocument;
        TiXmlElement* root = CFlashCommandText::Parse(answer.second, answerDocument);
        TiXmlElement* results = root ? root->FirstChildElement("results") : nullptr;
        FUZZ_CHECK(results);
        TiXmlElement* result = results->FirstChildElement("result");
        const bool textAnswer = CAtlStringA(root->Value()) == "OnRecognizedText";
        const int count = int(switches >> 4) % 3;
        // The two answers differ at a count of 0: the text answer still has its result element,
        // while the options answer has none.
        FUZZ_CHECK((result != nullptr) == (textAnswer || count > 0));
        // TinyXML drops text of white space alone: nothing to compare then.
        bool blank = true;
        // wcschr also finds the terminating NUL of its list, so the character itself is tested
        // too; otherwise a NUL would pass as white space. An empty name counts as blank.
        for (int i = 0; i < eventName.GetLength(); ++i)
            blank = blank && std::wcschr(L" \t\n\r", eventName[i]) && eventName[i];
        // The text answer needs a count above 0, as its result element is there even without text.
        // For the options answer the element's presence already implies that. Just the first
        // result is compared, which holds the event name.
        if (result && (textAnswer ? count > 0 : true) && !blank && eventName.Find(L'\r') < 0) {
            CAtlString readBack;
            CXMLElementReader::GetElementValueW(result, readBack);
            FUZZ_CHECK(readBack == mosaiq::fuzz::AsXmlCarries(eventName));
        }
    }

    // Drag events with the command text as data answer exactly the event
    // the command subscribed, in well-formed messages; escaped data reads
    // back whole.
    heard.answers.clear();
    // The type contains a character outside ASCII, so its way through the message is tested apart
    // from the fuzzed data.
    dragger.DragDropEnter(flashId, text, L"t\u00E4");
    dragger.DragDropOver(flashId, 3, -4);
    dragger.DragDropLeave(flashId);
    dragger.DragDropDrop(flashId, text, L"t\u00E4");
    const wchar_t* const dragEvents[]
        = { L"dragDropEnter", L"dragDropOver", L"dragDropLeave", L"dragDropDrop" };
    // Filled in the order in which the events are fired, so entry i belongs to answer i. A
    // subscription names one event, so the list holds one name at most.
    std::vector<CAtlString> dragRoots;
    if (forDragger && word.CompareNoCase("OnSubscribe") == 0) {
        for (const wchar_t* event : dragEvents) {
            if (eventName.CompareNoCase(event) == 0)
                dragRoots.push_back(event);
        }
    }
    FUZZ_CHECK(heard.answers.size() == dragRoots.size());
    // The sizes were just compared; the second bound keeps both index accesses within range on its
    // own.
    for (size_t i = 0; i < heard.answers.size() && i < dragRoots.size(); ++i) {
        const CAtlString& message = heard.answers[i].second;
        FUZZ_CHECK(heard.answers[i].first == L"dnd:dd");
        // The two messages without data have a fixed text and are compared whole. The negative y
        // shows that the sign is kept.
        if (dragRoots[i] == L"dragDropOver") {
            FUZZ_CHECK(message == L"<dragDropOver><id>28</id><x>3</x><y>-4</y></dragDropOver>");
            continue;
        }
        if (dragRoots[i] == L"dragDropLeave") {
            FUZZ_CHECK(message == L"<dragDropLeave><id>26</id></dragDropLeave>");
            continue;
        }
        // The command parsed, so its text is one the content could send.
        TiXmlDocument answerDocument;
        TiXmlElement* root = CFlashCommandText::Parse(message, answerDocument);
        FUZZ_CHECK(root && MakeWideStringFromUTF8String(root->Value()) == dragRoots[i]);
        TiXmlElement* id = root->FirstChildElement("id");
        // Over and leave are dealt with above, so what is left here is either the drop with 27 or
        // the enter with 25.
        FUZZ_CHECK(id && id->GetText()
            && std::string(id->GetText()) == (dragRoots[i] == L"dragDropDrop" ? "27" : "25"));
        TiXmlElement* dataElement = root->FirstChildElement("data");
        // There must be exactly one data element, and the type must be the last element. Data that
        // managed to close its element early would add siblings and fail here.
        FUZZ_CHECK(dataElement && !dataElement->NextSiblingElement("data"));
        TiXmlElement* typeElement = root->FirstChildElement("dataType");
        FUZZ_CHECK(typeElement && !typeElement->NextSiblingElement());
        CAtlString type;
        CXMLElementReader::GetElementValueW(typeElement, type);
        // Below U+0100 the low byte read as Windows-1252 is the character.
        FUZZ_CHECK(type == L"t\u00E4");
        // A drop whose text is itself well-formed content is exempt from the comparison below,
        // which expects plain text. The enter event has no such exemption, even for the same text.
        const bool markup = dragRoots[i] == L"dragDropDrop" && CDragAndDropEvent::IsWellFormedContent(text);
        if (!oldDragContent && !markup && text.Find(L'\r') < 0) {
            CAtlString readBack;
            TiXmlNode* first = dataElement->FirstChild();
            // No node at all is allowed, as for empty data. Otherwise the data has to be a single
            // text node, so markup inside it has been escaped.
            FUZZ_CHECK(!first || (first->ToText() && !first->NextSibling()));
            CXMLElementReader::GetElementValueW(dataElement, readBack);
            // The same test as for the recognised text: data made of white space alone is lost in
            // parsing and cannot be compared.
            bool blank = true;
            for (int c = 0; c < text.GetLength(); ++c)
                blank = blank && std::wcschr(L" \t\n\r", text[c]) && text[c];
            FUZZ_CHECK(blank || readBack == mosaiq::fuzz::AsXmlCarries(text));
        }
    }

    // Window events: bounds and zoom always, the page-object events as
    // subscribed, each an exact text, for flash id 2 only.
    heard.answers.clear();
    // The second rectangle is given as position and size but sent as edges: 10 + 300 gives right
    // 310 and 20 + 200 gives bottom 220.
    window.sendDesktopBounds(flashId, RectF(0, 0, 1920, 1080), RectF(10, 20, 300, 200));
    window.sendZoomRatio(flashId, 1.5f);
    window.onEnter(flashId);
    window.onLeave(flashId);
    window.onSelected(flashId);
    window.onUnselected(flashId);
    std::vector<std::pair<CAtlString, CAtlString>> windowAnswers;
    // With flash id 1 the list stays empty, so the same six calls must then give no answers.
    if (flashId == 2) {
        windowAnswers.emplace_back(L"win:w",
            L"<sendDesktopBounds><id>22</id><desktop><x>0.0000</x><y>0.0000</y><width>1920.0000</width>"
            L"<height>1080.0000</height></desktop><movie><left>10.0000</left><top>20.0000</top>"
            L"<right>310.0000</right><bottom>220.0000</bottom></movie></sendDesktopBounds>");
        windowAnswers.emplace_back(
            L"win:w", L"<sendZoomRatio><id>32</id><zoomratio>1.500000</zoomratio></sendZoomRatio>");
        // Selected and unselected share the number 29, so the two messages are told apart by their
        // root name.
        const wchar_t* const pageEvents[][2] = { { L"onEnter", L"23" }, { L"onLeave", L"24" },
            { L"onSelected", L"29" }, { L"onUnselected", L"29" } };
        for (const auto& event : pageEvents) {
            // Adds one entry at most. After a subscription to onLeave, three answers are expected
            // in this order: bounds, zoom and onLeave.
            if (forWindow && word.CompareNoCase("OnSubscribe") == 0 && eventName.CompareNoCase(event[0]) == 0)
                windowAnswers.emplace_back(L"win:w",
                    CAtlString(L"<") + event[0] + L"><id>" + event[1] + L"</id></" + event[0] + L">");
        }
    }
    FUZZ_CHECK(heard.answers == windowAnswers);

    // The event objects leave with their managers; the hub fires on.
    manager.reset();
    // From here on, the component references taken above must not be used. The hub stays alive,
    // and it is the hub that has to forget the registrations.
    pens.reset();
    trays.reset();
    languages.reset();
    messages.reset();
    keepers.reset();
    scripts.reset();
    recognisers.reset();
    injectors.reset();
    debugMessages.reset();
    draggers.reset();
    windows.reset();
    // Taken after the managers are gone, so the checks below see whatever the following commands
    // add.
    const size_t answers = heard.answers.size();
    const int pings = heard.pings;
    // Repeats the fuzzed command first, and then sends each family a command that its registration
    // would have reported or answered, with the matching flash id.
    hub->FSCommand(flashId, command, text);
    hub->FSCommand(1, L"probe", L"<OnSubscribe>tick</OnSubscribe>");
    hub->FSCommand(1, L"pen", L"<EventConsumed>true</EventConsumed>");
    hub->FSCommand(2, L"tray", L"<OnSubscribe>OnEraser</OnSubscribe>");
    hub->FSCommand(1, L"lang", L"<GetCurrentLanguage/>");
    hub->FSCommand(2, L"msg", L"<onSendFlashMessage>x</onSendFlashMessage>");
    hub->FSCommand(1, L"keep", L"<OnSetState>x</OnSetState>");
    hub->FSCommand(2, L"script", L"<execute>x</execute>");
    hub->FSCommand(1, L"reco", L"<GetText/>");
    hub->FSCommand(2, L"inj", L"<OnInjectScreenCapture/>");
    hub->FSCommand(1, L"trace", L"x");
    hub->FSCommand(1, L"dnd", L"<SupportedType>x</SupportedType>");
    hub->FSCommand(2, L"win", L"<onClose/>");
    // The earlier expectations are used again unchanged: a single further call in one of the lists
    // makes the comparison fail.
    FUZZ_CHECK(heard.pings == pings && heard.answers.size() == answers);
    FUZZ_CHECK(heard.pen == penExpected && heard.tray == trayExpected);
    FUZZ_CHECK(languageHeard == languageExpected && messageHeard == messageExpected);
    FUZZ_CHECK(statesHeard.size() == (forKeeper ? 1u : 0u) && service.calls == scriptExpected);
    FUZZ_CHECK(recognitionHeard == recognitionExpected);
    FUZZ_CHECK(injectionHeard == injectionExpected && debugHeard == debugExpected);
    FUZZ_CHECK(dragHeard == dragExpected && windowHeard == windowExpectedHeard);

    // A whole controller: a registration of every family for flash ids 1
    // and 2, the text as a registration of its own, the command, and host
    // events of every family; every answer is well-formed, and the
    // controller leaves nothing in the registry.
    {
        // Built after the separate managers have been removed, with a hub of its own, so the
        // answers collected above are not mixed with these.
        auto controller = std::make_unique<ClibEnhancedFlashController>();
        CFlashCommunicationComponent& controllerHub = *controller->GetHub();
        std::vector<CAtlString> controllerAnswers;
        controllerHub.addSetVariableListener(
            [&controllerAnswers](int, CAtlString, CAtlString value) { controllerAnswers.push_back(value); });
        // Types with an even index go to flash id 1 and those with an odd index to id 2, five
        // each. The pen type has index 0 and id 1, the tray type index 1 and id 2.
        for (int i = 0; i < 10; ++i) {
            CAtlString registration;
            registration.Format(
                L"<r version=\"1\"><object>o%d</object><type>%ls</type><variable>v</variable></r>", i,
                kListenerTypes[i]);
            controllerHub.FSCommand(1 + i % 2, L"register", registration);
        }
        // One entry per slot shows that each type name led to its own manager. It is also the
        // starting point for the count after the fuzzed registration.
        std::vector<std::vector<const IFlashEvent*>> before = controllerRegistrations(*controller);
        for (const auto& family : before)
            FUZZ_CHECK(family.size() == 1);

        // The registration as the controller reads it.
        int expectedType = -1;
        // These four stay empty unless the text supplies them, and the comparison with the new
        // registration relies on that. Without a known type, expectedType stays at -1 and no slot
        // may grow.
        CAtlString object;
        CAtlString type;
        CAtlString variable;
        CAtlString version;
        if (request) {
            CXMLElementReader::GetTextAttributeFromNodeW(request, "version", version, CAtlString());
            for (TiXmlElement* child = request->FirstChildElement(); child;
                 child = child->NextSiblingElement()) {
                // Child names are compared without regard to case, which is why the children are
                // walked through one by one instead of being looked up by name.
                const CAtlStringA name(child->Value());
                if (name.CompareNoCase("object") == 0)
                    CXMLElementReader::GetElementValueW(child, object);
                else if (name.CompareNoCase("type") == 0)
                    CXMLElementReader::GetElementValueW(child, type);
                else if (name.CompareNoCase("variable") == 0)
                    CXMLElementReader::GetElementValueW(child, variable);
            }
            // Stops at the first listener type that matches, again ignoring case.
            for (int i = 0; i < 10 && expectedType < 0; ++i) {
                if (type.CompareNoCase(kListenerTypes[i]) == 0)
                    expectedType = i;
            }
        }
        // Written with a capital here and in lower case above; both spellings have to work.
        controllerHub.FSCommand(flashId, L"Register", text);
        const std::vector<std::vector<const IFlashEvent*>> after = controllerRegistrations(*controller);
        for (int i = 0; i < 10; ++i) {
            // The slot of the type read from the text grows to two and the others stay at one. For
            // a text that is no usable registration all ten stay at one.
            FUZZ_CHECK(after[i].size() == (i == expectedType ? 2u : 1u));
            if (i == expectedType) {
                // New registrations are appended, so index 1 is the one just made and index 0 the
                // one from the loop above.
                const IFlashEvent& added = *after[i][1];
                FUZZ_CHECK(added.GetFlashID() == flashId && added.GetObjectName() == object
                    && added.GetVariableName() == variable && added.GetVersion() == version);
            }
        }

        // The registrations are not counted again after this, because the fuzzed command may
        // itself be a registration.
        controllerHub.FSCommand(flashId, command, text);
        // Both ids are used because the registrations are spread over them. The fixed texts
        // contain "<", "]]>" and "&", which have to be escaped for the answers to parse.
        for (int id = 1; id <= 2; ++id) {
            const CBoardIDData ids(1, 7, 0, 2);
            controller->GetPenManager().getComponent()->OnPenUp(id, 1.0f, 2.0f, 0.0f, ids);
            controller->GetPenTrayManager().getComponent()->OnEraser(id, ids);
            CAtlString texts[] = { L"a<b" };
            controller->GetTextRecognitionManager().getComponent()->onRecognizedTextOptions(
                id, 1, 2, 1, texts);
            controller->GetPersistenceManager().getComponent()->SetState(id, L"s]]>", L"");
            controller->GetWindowControlManager().getComponent()->sendZoomRatio(id, 0.5f);
            controller->GetWindowControlManager().getComponent()->onEnter(id);
            controller->GetDragAndDropManager().getComponent()->DragDropDrop(id, L"a & b", L"t");
            controller->GetMessageManager().getComponent()->onSendHostMessage(id, L"m");
            controller->GetLocalizationManager().getComponent()->OnLanguageChanged(id, L"de");
        }
        // Asks for well-formedness and nothing more. How many answers arrive depends on the fuzzed
        // registration and on subscriptions made by the command.
        for (const CAtlString& answer : controllerAnswers) {
            TiXmlDocument answerDocument;
            FUZZ_CHECK(CFlashCommandText::Parse(answer, answerDocument) != nullptr);
        }
        // Has to come before the registry is asked, as the components are expected there for as
        // long as the controller lives. The hub reference ends with it.
        controller.reset();
        IServiceBroker* registry = ServiceBroker::GetInstance();
        // Each lookup has to come back empty. A component left behind would still be in the
        // process-wide registry when the next input is run.
        FUZZ_CHECK(!registry->getComponent(UUID_IFlashCommunicationComponent));
        FUZZ_CHECK(!registry->getComponent(UUID_IPenLibComponent)
            && !registry->getComponent(UUID_IWindowControlLibComponent));
        FUZZ_CHECK(!registry->getComponent(UUID_IDragAndDropHostComponent)
            && !registry->getComponent(UUID_IDebugMessageLibComponent));
    }
    return 0;
}
