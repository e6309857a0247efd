/*
 * Sends pen down, move and up events with their position to the Flash content as XML. Commands of
 * the content arrive in onEvent, which passes a subscription on or sets one of two flags on the
 * library component. OnSubscribe and OnUnsubscribe add and release the listeners, which lead to
 * OnXYDown, OnXYMove and OnXYUp. These three share m_attributes: each clears it, OnXYDown adds the
 * stroke, and CreateXYEvent adds the coordinates and sends the message.
 */
#include "PenXYEvent.h"

#include "CComPtr.h"
#include "CFlashFamilyCommand.h"
#include "CXMLElementReader.h"
#include "ContentAnswer.h"
#include "FlashEventNames.h"
#include "IORVANXMLWriter.h"
#include "IPenLibComponent.h"
#include "PenMessages.h"

#include <tinyxml.h>

namespace {

// Pen positions: "%.5f" of the float widened to double.
CAtlString penCoordinate(float value)
{
    CAtlString text;
    // The number of decimals is fixed and the last one is rounded: 0.5 gives 0.50000 and 12.345678
    // gives 12.34568.
    text.Format(L"%.5f", double(value));
    return text;
}

// The flags of the content: true only for "true" in any letter case.
bool penFlag(const CAtlStringA& text)
{
    // Nothing is trimmed or converted, so "1", "yes" and "true" with a leading blank all count as
    // false.
    return text.CompareNoCase("true") == 0;
}

} // namespace

CPenXYEvent::CPenXYEvent(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
    const CAtlString& version)
    : IFlashEvent(flashId, objectName, variableName, version)
{
    addListeners();
}

// Hooks nothing up; init has to follow before the object reacts to commands or pen events.
CPenXYEvent::CPenXYEvent() = default;

void CPenXYEvent::init(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
    const CAtlString& version)
{
    // The registration goes first, since the handlers hooked next test ids against it.
    setRegistration(flashId, objectName, variableName, version);
    addListeners();
}

// Hooks only subscriptions and commands. The pen listeners are added later, one by one, as the
// content asks for them.
void CPenXYEvent::addListeners()
{
    const CGenPtr<IPenLibComponent> library(UUID_IPenLibComponent);
    hookSubscriptions(library, this, &CPenXYEvent::OnSubscribe, &CPenXYEvent::OnUnsubscribe);
    hookFSCommand(
        [this](int flashId, CAtlString command, CAtlString text) { onEvent(flashId, command, text); });
}

void CPenXYEvent::onEvent(const int& flashId, const CAtlString& command, const CAtlString& text)
{
    if (!isAddressedTo(flashId, command))
        return;
    const CFlashFamilyCommand<IPenLibComponent> request(UUID_IPenLibComponent, text);
    // A true result means the text was a subscription and is dealt with, so it is not tried as a
    // flag.
    if (request.passSubscription(m_flashId))
        return;
    // The two flags: without text, nothing.
    IPenLibComponent* component = request.component();
    // An element whose value cannot be read changes nothing, while one holding any text other than
    // "true" sets its flag to false.
    CAtlStringA value;
    if (!component || CXMLElementReader::GetElementValue(request.root(), value) != S_OK)
        return;
    // The flag is set for this object's own Flash id. A tag that is neither of the two is ignored.
    if (request.is(CONSUME_TAG))
        component->EventConsumed(m_flashId, penFlag(value));
    else if (request.is(SMOOTHINK_TAG))
        component->OnSmoothInk(m_flashId, penFlag(value));
}

void CPenXYEvent::OnSubscribe(const int& flashId, const CAtlString& eventName)
{
    if (flashId != m_flashId)
        return;
    const CGenPtr<IPenLibComponent> library(UUID_IPenLibComponent);
    if (!library.IsBound())
        return;
    // A subscription that stands is kept: one listener per event.
    if (PenMessages::namesEvent(eventName, PEN_DOWN_EVENT)) {
        // Pen down alone brings a colour and a thickness, hence the longer argument list than for
        // move and up.
        addSubscriptionOnce(
            library, &IPenLibComponent::addOnPenDownListener, &IPenLibComponent::removeOnPenDownListener,
            [this](int flashId, float x, float y, float z, CRGBColour colour, int thickness,
                CBoardIDData ids) { OnXYDown(flashId, x, y, z, colour, thickness, ids); },
            m_penDownId);
    } else if (PenMessages::namesEvent(eventName, PEN_MOVE_EVENT)) {
        addSubscriptionOnce(
            library, &IPenLibComponent::addOnPenMoveListener, &IPenLibComponent::removeOnPenMoveListener,
            [this](int flashId, float x, float y, float z, CBoardIDData ids) {
                OnXYMove(flashId, x, y, z, ids);
            },
            m_penMoveId);
    } else if (PenMessages::namesEvent(eventName, PEN_UP_EVENT)) {
        addSubscriptionOnce(
            library, &IPenLibComponent::addOnPenUpListener, &IPenLibComponent::removeOnPenUpListener,
            [this](
                int flashId, float x, float y, float z, CBoardIDData ids) { OnXYUp(flashId, x, y, z, ids); },
            m_penUpId);
    }
}

// Names are matched as in OnSubscribe, so a listener added under one spelling of upper and lower
// case is released under another.
void CPenXYEvent::OnUnsubscribe(const int& flashId, const CAtlString& eventName)
{
    if (flashId != m_flashId)
        return;
    const CGenPtr<IPenLibComponent> library(UUID_IPenLibComponent);
    IPenLibComponent* component = library.get();
    if (!component)
        return;
    using Lib = IPenLibComponent;
    if (PenMessages::namesEvent(eventName, PEN_DOWN_EVENT))
        releaseSubscription(*component, &Lib::removeOnPenDownListener, m_penDownId, NotSubscribed);
    else if (PenMessages::namesEvent(eventName, PEN_MOVE_EVENT))
        releaseSubscription(*component, &Lib::removeOnPenMoveListener, m_penMoveId, NotSubscribed);
    else if (PenMessages::namesEvent(eventName, PEN_UP_EVENT))
        releaseSubscription(*component, &Lib::removeOnPenUpListener, m_penUpId, NotSubscribed);
}

// Builds the inside of the stroke in a writer of its own and stores the text in m_attributes, so
// that CreateXYEvent can treat all three events alike.
void CPenXYEvent::OnXYDown(const int& flashId, const float& x, const float& y, const float& z,
    const CRGBColour& colour, const int& thickness, const CBoardIDData& ids)
{
    if (flashId != m_flashId)
        return;
    m_attributes.RemoveAll();
    CComPtr<IORVANXMLWriter> writer;
    // If there is no writer, the whole down message is dropped, rather than sent without its
    // stroke.
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer)) || !writer)
        return;
    PenMessages::writeColour(*writer, colour);
    writer->WriteEscapedSimpleTextElement("thickness", PenMessages::decimal(thickness));
    // Written unescaped by toXML: it becomes the message's "stroke" child.
    m_attributes.SetAt(L"stroke", CAtlString(writer->get_output()));
    CreateXYEvent(PEN_DOWN_EVENT, x, y, z, ids);
}

void CPenXYEvent::OnXYMove(
    const int& flashId, const float& x, const float& y, const float& z, const CBoardIDData& ids)
{
    if (flashId != m_flashId)
        return;
    // Without this, the stroke stored by the last OnXYDown would go out with the move as well.
    m_attributes.RemoveAll();
    CreateXYEvent(PEN_MOVE_EVENT, x, y, z, ids);
}

void CPenXYEvent::OnXYUp(
    const int& flashId, const float& x, const float& y, const float& z, const CBoardIDData& ids)
{
    if (flashId != m_flashId)
        return;
    // Clears the stroke for the same reason as OnXYMove; an up event has only position and ids.
    m_attributes.RemoveAll();
    CreateXYEvent(PEN_UP_EVENT, x, y, z, ids);
}

// Expects the caller to have cleared m_attributes and to have added at most the stroke. For x 1.5,
// y 2 and z 0 the map gets 1.50000, 2.00000 and 0.00000.
void CPenXYEvent::CreateXYEvent(
    const CAtlStringA& eventName, const float& x, const float& y, const float& z, const CBoardIDData& ids)
{
    m_attributes.SetAt(L"x", penCoordinate(x));
    m_attributes.SetAt(L"y", penCoordinate(y));
    m_attributes.SetAt(L"z", penCoordinate(z));
    // On failure the coordinates stay in the map, which does no harm because the next handler
    // clears it before use.
    const CComPtr<IORVANXMLWriter> writer = ContentAnswer::start(eventName);
    if (!writer)
        return;
    PenMessages::writeBoardIDs(*writer, ids);
    // x, y, z, then stroke: the map's bucket order for these keys.
    toXML(writer);
    // The event element has to be closed after the ids and attributes and before the output is
    // read.
    writer->endElement(eventName);
    sendToContent(writer->get_output());
}
