/*
 * Connects one piece of Flash content, known by its flash id, with the window control component,
 * in both directions. A command from content arrives in onEvent, which passes it on as a
 * subscription or looks it up in a table of request words; the matching entry reads its arguments
 * from the XML and calls the component. The other way, listeners on the component call back into
 * this object, which writes a small XML message and sends it to content. Bounds and zoom listeners
 * are added by init, the enter, leave, selected and unselected ones when content subscribes. The
 * members keep the listener ids, NotSubscribed standing for none.
 */
#include "WindowControlEvent.h"

#include "CComPtr.h"
#include "CFlashFamilyCommand.h"
#include "CXMLElementReader.h"
#include "ContentAnswer.h"
#include "ContentNumber.h"
#include "FlashEventNames.h"
#include "IORVANXMLWriter.h"
#include "IWindowControlLibComponent.h"

#include <tinyxml.h>

namespace {

// An integer child by exact name: its leading text as strtol reads it, 0
// when the child or its text is missing.
int windowControlNumber(TiXmlElement* root, const char* name)
{
    // A text of 12.7 gives 12 and abc gives 0, so the component cannot tell a missing coordinate
    // from a real zero.
    return ContentNumber::read(CXMLElementReader::GetNamedChildNode(root, name));
}

// A flag: the element's own text is "true" in any letter case, nothing
// trimmed; false without element or text.
bool windowControlFlag(TiXmlElement* element)
{
    CAtlStringA text;
    // The null test has to come first: windowControlChildFlag hands over whatever the lookup
    // found, which is null when the child is missing.
    if (!element || CXMLElementReader::GetElementValue(element, text) != S_OK)
        return false;
    // TRUE and True count as true; 1, yes or a true with a blank before it count as false.
    return text.CompareNoCase("true") == 0;
}

// Requests with a single flag carry it as the text of the root itself; those with several
// arguments give each its own child, which is read here.
bool windowControlChildFlag(TiXmlElement* root, const char* name)
{
    return windowControlFlag(CXMLElementReader::GetNamedChildNode(root, name));
}

CAtlString windowControlText(TiXmlElement* root)
{
    // The result of the read is not looked at. Without text the string stays empty as constructed,
    // so a title request with no text still reaches setTitle, with an empty title.
    CAtlString text;
    CXMLElementReader::GetElementValueW(root, text);
    return text;
}

// One request word and what it calls.
struct WindowControlRequest {
    // Held by address, so the table reads no string while static objects are being set up; the
    // word is looked at only when onEvent compares it.
    const CAtlStringA* word;
    // A plain function pointer, so the lambdas in the table must capture nothing; all they use
    // comes in through the three arguments.
    void (*call)(IWindowControlLibComponent& component, int flashId, TiXmlElement* root);
};

using WindowControlLib = IWindowControlLibComponent;

// In this order: the first word that matches is taken.
const WindowControlRequest kWindowControlRequests[] = {
    { &WIN_ONMOVE,
        [](WindowControlLib& c, int id, TiXmlElement* r) {
            c.onMove(id, windowControlNumber(r, "x"), windowControlNumber(r, "y"));
        } },
    { &WIN_ONDRAGSTART, [](WindowControlLib& c, int id, TiXmlElement*) { c.onDragStart(id); } },
    { &WIN_ONDRAGSTOP, [](WindowControlLib& c, int id, TiXmlElement*) { c.onDragStop(id); } },
    { &WIN_ONSETSIZE,
        [](WindowControlLib& c, int id, TiXmlElement* r) {
            c.onSetSize(id, windowControlNumber(r, "width"), windowControlNumber(r, "height"));
        } },
    { &WIN_ONDRAGRESIZESTART, [](WindowControlLib& c, int id, TiXmlElement*) { c.onDragResizeStart(id); } },
    { &WIN_ONDRAGRESIZESTOP, [](WindowControlLib& c, int id, TiXmlElement*) { c.onDragResizeStop(id); } },
    { &WIN_SHOWTITLEBAR,
        [](WindowControlLib& c, int id, TiXmlElement* r) { c.showTitleBar(id, windowControlFlag(r)); } },
    { &WIN_SETTITLE,
        [](WindowControlLib& c, int id, TiXmlElement* r) { c.setTitle(id, windowControlText(r)); } },
    { &WIN_SHOWOPTIONS,
        [](WindowControlLib& c, int id, TiXmlElement* r) { c.showOptions(id, windowControlFlag(r)); } },
    { &WIN_SHOWBORDER,
        [](WindowControlLib& c, int id, TiXmlElement* r) { c.showBorder(id, windowControlFlag(r)); } },
    { &WIN_ONCLOSE, [](WindowControlLib& c, int id, TiXmlElement*) { c.onClose(id); } },
    { &WIN_ONMINIMIZE, [](WindowControlLib& c, int id, TiXmlElement*) { c.onMinimize(id); } },
    { &WIN_ONMAXIMIZE, [](WindowControlLib& c, int id, TiXmlElement*) { c.onMaximize(id); } },
    { &WIN_ONACTIVATE, [](WindowControlLib& c, int id, TiXmlElement*) { c.onActivate(id); } },
    { &WIN_ONDEACTIVATE, [](WindowControlLib& c, int id, TiXmlElement*) { c.onDeactivate(id); } },
    { &WIN_ONFULLSCREEN,
        [](WindowControlLib& c, int id, TiXmlElement* r) { c.onFullScreen(id, windowControlFlag(r)); } },
    { &WIN_ICONIFY,
        [](WindowControlLib& c, int id, TiXmlElement* r) { c.iconify(id, windowControlFlag(r)); } },
    { &WIN_ONNORMAL, [](WindowControlLib& c, int id, TiXmlElement*) { c.onNormal(id); } },
    { &WIN_ONTRANSPARENT,
        [](WindowControlLib& c, int id, TiXmlElement* r) {
            // Two independent flags, each false when its child is missing: a request with nothing
            // but transparent set to true calls onTransparent(id, true, false).
            c.onTransparent(
                id, windowControlChildFlag(r, "transparent"), windowControlChildFlag(r, "clickthrough"));
        } },
    { &WIN_GETDESKTOPBOUNDS, [](WindowControlLib& c, int id, TiXmlElement*) { c.getDesktopBounds(id); } },
    { &WIN_GETZOOMRATIO, [](WindowControlLib& c, int id, TiXmlElement*) { c.getZoomRatio(id); } },
    { &WIN_ONTRANSPARENTCOLOR,
        [](WindowControlLib& c, int id, TiXmlElement* r) {
            // Each child is looked up by name, so their order in the request does not matter.
            c.onTransparentColor(id, windowControlNumber(r, "r"), windowControlNumber(r, "g"),
                windowControlNumber(r, "b"), windowControlChildFlag(r, "clickthrough"));
        } },
    { &WIN_ONPROTECTED,
        [](WindowControlLib& c, int id, TiXmlElement* r) {
            // The rectangle is passed as position and size, not as corners. Without a protected
            // child the last argument is false, while the numbers are still passed on.
            c.onProtected(id, windowControlNumber(r, "x"), windowControlNumber(r, "y"),
                windowControlNumber(r, "width"), windowControlNumber(r, "height"),
                windowControlChildFlag(r, "protected"));
        } },
    { &WIN_SCALEMODE,
        [](WindowControlLib& c, int id, TiXmlElement* r) {
            // The text true arrives as setScaleModeToNoScale(id, true); any other text, or none,
            // arrives as false and is still a call.
            c.setScaleModeToNoScale(id, windowControlFlag(r));
        } },
};

// "%.4f" of the float widened to double, in the C locale.
CAtlStringA windowControlBound(float value)
{
    CAtlStringA text;
    // There are four decimals even for whole numbers: 12 gives 12.0000. A float 0.1 gives 0.1000,
    // since widening it shows a difference only from the ninth decimal on.
    text.Format("%.4f", double(value));
    return text;
}

// Writes a complete child, opened and closed, so that calls can follow one another under an open
// parent without upsetting the nesting.
void windowControlElement(IORVANXMLWriter& writer, const char* name, const CAtlStringA& number)
{
    writer.startElement(name);
    writer.WriteElementContents(number);
    writer.endElement(name);
}

} // namespace

CWindowControlEvent::CWindowControlEvent(const int& flashId, const CAtlString& objectName,
    const CAtlString& variableName, const CAtlString& version)
    : IFlashEvent()
{
    // Hooks the listeners at once, so callbacks can arrive from here on.
    init(flashId, objectName, variableName, version);
}

// Adds no listeners; an object built this way has to be given its registration through init.
CWindowControlEvent::CWindowControlEvent() = default;

CWindowControlEvent::~CWindowControlEvent()
{
    // Done here, while the members still exist, because the listeners' lambdas hold a bare this
    // pointer.
    removeListeners();
}

void CWindowControlEvent::init(const int& flashId, const CAtlString& objectName,
    const CAtlString& variableName, const CAtlString& version)
{
    // The registration comes before the listeners, since the handlers compare incoming flash ids
    // with m_flashId.
    setRegistration(flashId, objectName, variableName, version);
    // All ids are cleared before addListeners, which writes the bounds and zoom ids only on
    // success and the other four not at all.
    m_nDesktopBoundsListener = NotSubscribed;
    m_nZoomRatioListener = NotSubscribed;
    m_nEnterListener = NotSubscribed;
    m_nLeaveListener = NotSubscribed;
    m_nSelectedListener = NotSubscribed;
    m_nUnselectedListener = NotSubscribed;
    addListeners();
}

void CWindowControlEvent::addListeners()
{
    // Hooked before the component is looked up, so commands reach onEvent even if the component is
    // not there at this moment.
    hookFSCommand(
        [this](int flashId, CAtlString command, CAtlString text) { onEvent(flashId, command, text); });
    const CGenPtr<IWindowControlLibComponent> library(UUID_IWindowControlLibComponent);
    if (!library.IsBound())
        return;
    // These two handlers add and remove the four listeners that content asks for; the two added
    // below do not wait for a subscription.
    hookSubscriptions(library, this, &CWindowControlEvent::OnSubscribe, &CWindowControlEvent::OnUnsubscribe);
    const int bounds = addListener(library, &IWindowControlLibComponent::addsendDesktopBoundsListener,
        &IWindowControlLibComponent::removesendDesktopBoundsListener,
        [this](int flashId, RectF desktop, RectF movie) { sendDesktopBounds(flashId, desktop, movie); });
    // Only an id from zero up is kept; after a negative result the member stays at NotSubscribed.
    if (bounds >= 0)
        m_nDesktopBoundsListener = bounds;
    const int zoom = addListener(library, &IWindowControlLibComponent::addsendZoomRatioListener,
        &IWindowControlLibComponent::removesendZoomRatioListener,
        [this](int flashId, float ratio) { sendZoomRatio(flashId, ratio); });
    if (zoom >= 0)
        m_nZoomRatioListener = zoom;
}

void CWindowControlEvent::removeListeners()
{
    // Every listener kept since hooking: nothing may call this object once
    // it is gone.
    removeAddedListeners();
    // The ids go together with the listeners, or a later subscription would be taken for one that
    // still stands.
    m_nDesktopBoundsListener = NotSubscribed;
    m_nZoomRatioListener = NotSubscribed;
    m_nEnterListener = NotSubscribed;
    m_nLeaveListener = NotSubscribed;
    m_nSelectedListener = NotSubscribed;
    m_nUnselectedListener = NotSubscribed;
}

void CWindowControlEvent::onEvent(const int& flashId, const CAtlString& command, const CAtlString& text)
{
    // Tested before the request is built from the text, so commands meant for others cost no
    // further work.
    if (!isAddressedTo(flashId, command))
        return;
    // UTF-8, so that titles beyond ASCII arrive unchanged.
    const CFlashFamilyCommand<IWindowControlLibComponent> request(UUID_IWindowControlLibComponent, text);
    // Subscriptions come first: what is taken here is finished and is not compared with the
    // request words.
    if (request.passSubscription(flashId))
        return;
    // A word that matches no entry runs off the end of the table and causes no call.
    for (const WindowControlRequest& candidate : kWindowControlRequests) {
        if (!request.is(*candidate.word))
            continue;
        // The component is asked for only after a match; if there is none, a known request is
        // dropped without an answer.
        if (IWindowControlLibComponent* component = request.component())
            candidate.call(*component, flashId, request.root());
        // Leaves at the first match even if no component took the call, so one request makes at
        // most one call.
        return;
    }
}

void CWindowControlEvent::OnSubscribe(const int& flashId, const CAtlString& eventName)
{
    // Only the content of this flash id subscribes this object.
    if (flashId != m_flashId)
        return;
    const CGenPtr<IWindowControlLibComponent> library(UUID_IWindowControlLibComponent);
    if (!library.IsBound())
        return;
    using Lib = IWindowControlLibComponent;
    // A subscription that stands is kept: one listener per event.
    if (eventName.CompareNoCase(CAtlString(WIN_ONENTER)) == 0) {
        // Adder, remover, handler and member must all belong to the same event. The four removers
        // share one signature, so a mixed-up one would still compile. The component passes a flash
        // id with the event, and onEnter tests it again.
        addSubscriptionOnce(
            library, &Lib::addonEnterListener, &Lib::removeonEnterListener,
            [this](int flashId) { onEnter(flashId); }, m_nEnterListener);
    } else if (eventName.CompareNoCase(CAtlString(WIN_ONLEAVE)) == 0) {
        addSubscriptionOnce(
            library, &Lib::addonLeaveListener, &Lib::removeonLeaveListener,
            [this](int flashId) { onLeave(flashId); }, m_nLeaveListener);
    } else if (eventName.CompareNoCase(CAtlString(WIN_ONSELECTED)) == 0) {
        addSubscriptionOnce(
            library, &Lib::addonSelectedListener, &Lib::removeonSelectedListener,
            [this](int flashId) { onSelected(flashId); }, m_nSelectedListener);
    } else if (eventName.CompareNoCase(CAtlString(WIN_ONUNSELECTED)) == 0) {
        // Any other event name falls through all four branches and changes nothing.
        addSubscriptionOnce(
            library, &Lib::addonUnselectedListener, &Lib::removeonUnselectedListener,
            [this](int flashId) { onUnselected(flashId); }, m_nUnselectedListener);
    }
}

void CWindowControlEvent::OnUnsubscribe(const int& flashId, const CAtlString& eventName)
{
    if (flashId != m_flashId)
        return;
    const CGenPtr<IWindowControlLibComponent> library(UUID_IWindowControlLibComponent);
    IWindowControlLibComponent* component = library.get();
    if (!component)
        return;
    // Both are set together in each branch, so a non-null kept also vouches for remove; both stay
    // null for an unknown event name.
    int* kept = nullptr;
    void (IWindowControlLibComponent::*remove)(int) = nullptr;
    if (eventName.CompareNoCase(CAtlString(WIN_ONENTER)) == 0) {
        // The address of the member, not a copy of the id, so that the release can write
        // NotSubscribed back into it.
        kept = &m_nEnterListener;
        remove = &IWindowControlLibComponent::removeonEnterListener;
    } else if (eventName.CompareNoCase(CAtlString(WIN_ONLEAVE)) == 0) {
        kept = &m_nLeaveListener;
        remove = &IWindowControlLibComponent::removeonLeaveListener;
    } else if (eventName.CompareNoCase(CAtlString(WIN_ONSELECTED)) == 0) {
        kept = &m_nSelectedListener;
        remove = &IWindowControlLibComponent::removeonSelectedListener;
    } else if (eventName.CompareNoCase(CAtlString(WIN_ONUNSELECTED)) == 0) {
        kept = &m_nUnselectedListener;
        remove = &IWindowControlLibComponent::removeonUnselectedListener;
    }
    if (kept)
        releaseSubscription(*component, remove, *kept, NotSubscribed);
}

void CWindowControlEvent::sendDesktopBounds(const int& flashId, const RectF& desktop, const RectF& movie)
{
    if (flashId != m_flashId)
        return;
    // Opens the root element, which stays open until the matching endElement below; without a
    // writer nothing is sent.
    const CComPtr<IORVANXMLWriter> writer = ContentAnswer::start(WIN_SENDDESKTOPBOUNDS, "22");
    if (!writer)
        return;
    // The desktop is described by position and size, the movie further down by its four edges.
    writer->startElement("desktop");
    windowControlElement(*writer, "x", windowControlBound(desktop.X));
    windowControlElement(*writer, "y", windowControlBound(desktop.Y));
    windowControlElement(*writer, "width", windowControlBound(desktop.Width));
    windowControlElement(*writer, "height", windowControlBound(desktop.Height));
    writer->endElement("desktop");
    // Right and bottom are summed as floats, then widened.
    const float right = movie.X + movie.Width;
    // A movie with Y 100.5 and Height 200 goes out with top 100.5000 and bottom 300.5000.
    const float bottom = movie.Y + movie.Height;
    writer->startElement("movie");
    windowControlElement(*writer, "left", windowControlBound(movie.X));
    windowControlElement(*writer, "top", windowControlBound(movie.Y));
    windowControlElement(*writer, "right", windowControlBound(right));
    windowControlElement(*writer, "bottom", windowControlBound(bottom));
    writer->endElement("movie");
    // The root is closed last, after both children, and before the output is taken.
    writer->endElement(WIN_SENDDESKTOPBOUNDS);
    sendToContent(writer->get_output());
}

void CWindowControlEvent::sendZoomRatio(const int& flashId, const float& ratio)
{
    if (flashId != m_flashId)
        return;
    CAtlStringA number;
    // Six decimals here, not the four of the bounds: a ratio of 1.25 goes out as 1.250000.
    number.Format("%f", double(ratio));
    const CComPtr<IORVANXMLWriter> writer = ContentAnswer::start(WIN_SENDZOOMRATIO, "32");
    if (!writer)
        return;
    windowControlElement(*writer, "zoomratio", number);
    writer->endElement(WIN_SENDZOOMRATIO);
    sendToContent(writer->get_output());
}

void CWindowControlEvent::onEnter(const int& flashId)
{
    if (flashId == m_flashId)
        sendIdMessage(WIN_ONENTER, "23");
}

void CWindowControlEvent::onLeave(const int& flashId)
{
    if (flashId == m_flashId)
        sendIdMessage(WIN_ONLEAVE, "24");
}

void CWindowControlEvent::onSelected(const int& flashId)
{
    if (flashId == m_flashId)
        sendIdMessage(WIN_ONSELECTED, "29");
}

// The same number as the selection: content tells them apart by the root.
void CWindowControlEvent::onUnselected(const int& flashId)
{
    if (flashId == m_flashId)
        sendIdMessage(WIN_ONUNSELECTED, "29");
}

// Sends a message that is a root element without children; the event is told by the root and the
// number alone.
void CWindowControlEvent::sendIdMessage(const CAtlStringA& root, const char* id)
{
    const CComPtr<IORVANXMLWriter> writer = ContentAnswer::start(root, id);
    if (!writer)
        return;
    // Must name the same root that start opened, or the element would not be closed properly.
    writer->endElement(root);
    sendToContent(writer->get_output());
}
