/*
 * Turns pen-tray events into XML messages for the Flash content known by m_flashId. A command from
 * the content carries a subscription, which onEvent passes to the library component; OnSubscribe
 * registers a listener for the named event and keeps its id in the member for that event, and
 * OnUnsubscribe releases it. When the tray raises an event, its handler checks the Flash id and
 * sendToolMessage builds and sends the message.
 */
#include "PenTrayEvent.h"

#include "CComPtr.h"
#include "CFlashFamilyCommand.h"
#include "ContentAnswer.h"
#include "FlashEventNames.h"
#include "IORVANXMLWriter.h"
#include "IPenTrayLibComponent.h"
#include "PenMessages.h"

#include <tinyxml.h>

CPenTrayEvent::CPenTrayEvent(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
    const CAtlString& version)
    : IFlashEvent(flashId, objectName, variableName, version)
{
    addListeners();
}

void CPenTrayEvent::init(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
    const CAtlString& version)
{
    // Comes before addListeners because the hooked handlers compare incoming ids with the
    // registration.
    setRegistration(flashId, objectName, variableName, version);
    addListeners();
}

// The hooks hold this, so they must not outlive the object. The tray listeners are not added here;
// they wait until the content subscribes.
void CPenTrayEvent::addListeners()
{
    const CGenPtr<IPenTrayLibComponent> library(UUID_IPenTrayLibComponent);
    hookSubscriptions(library, this, &CPenTrayEvent::OnSubscribe, &CPenTrayEvent::OnUnsubscribe);
    hookFSCommand(
        [this](int flashId, CAtlString command, CAtlString text) { onEvent(flashId, command, text); });
}

void CPenTrayEvent::onEvent(const int& flashId, const CAtlString& command, const CAtlString& text)
{
    if (!isAddressedTo(flashId, command))
        return;
    // Subscriptions are its only commands.
    const CFlashFamilyCommand<IPenTrayLibComponent> request(UUID_IPenTrayLibComponent, text);
    // Subscribes under the object's own id. The result is not needed, as no other command follows.
    request.passSubscription(m_flashId);
}

void CPenTrayEvent::OnSubscribe(const int& flashId, const CAtlString& eventName)
{
    if (flashId != m_flashId)
        return;
    const CGenPtr<IPenTrayLibComponent> library(UUID_IPenTrayLibComponent);
    // Without the component there is nothing to register with, and the stored listener ids stay as
    // they are.
    if (!library.IsBound())
        return;
    // A subscription that stands is kept: one listener per event.
    if (PenMessages::namesEvent(eventName, PENTRAY_PENSELECT_EVENT)) {
        // The lambda leads to onPenSelect, which checks the flashId raised with the event, not the
        // one that came with the subscription.
        addSubscriptionOnce(
            library, &IPenTrayLibComponent::addOnPenSelectListener,
            &IPenTrayLibComponent::removeOnPenSelectListener,
            [this](int flashId, CRGBColour stroke, int thickness, CRGBColour fill, int opacity,
                CBoardIDData ids) { onPenSelect(flashId, stroke, thickness, fill, opacity, ids); },
            m_penSelectId);
    } else if (PenMessages::namesEvent(eventName, PENTRAY_NOTOOL_EVENT)) {
        addSubscriptionOnce(
            library, &IPenTrayLibComponent::addOnNoToolListener,
            &IPenTrayLibComponent::removeOnNoToolListener,
            [this](int flashId, CBoardIDData ids) { onNoTool(flashId, ids); }, m_noToolId);
    } else if (PenMessages::namesEvent(eventName, PENTRAY_ERASER_EVENT)) {
        addSubscriptionOnce(
            library, &IPenTrayLibComponent::addOnEraserListener,
            &IPenTrayLibComponent::removeOnEraserListener,
            [this](int flashId, CBoardIDData ids) { onEraser(flashId, ids); }, m_eraserId);
    }
}

// Undoes OnSubscribe for one named event. The other two subscriptions stand, and an unknown name
// changes nothing.
void CPenTrayEvent::OnUnsubscribe(const int& flashId, const CAtlString& eventName)
{
    if (flashId != m_flashId)
        return;
    const CGenPtr<IPenTrayLibComponent> library(UUID_IPenTrayLibComponent);
    // The pointer is borrowed, so library has to stay in scope until the release calls are done.
    IPenTrayLibComponent* component = library.get();
    if (!component)
        return;
    using Lib = IPenTrayLibComponent;
    if (PenMessages::namesEvent(eventName, PENTRAY_PENSELECT_EVENT))
        releaseSubscription(*component, &Lib::removeOnPenSelectListener, m_penSelectId, NotSubscribed);
    else if (PenMessages::namesEvent(eventName, PENTRAY_ERASER_EVENT))
        releaseSubscription(*component, &Lib::removeOnEraserListener, m_eraserId, NotSubscribed);
    else if (PenMessages::namesEvent(eventName, PENTRAY_NOTOOL_EVENT))
        releaseSubscription(*component, &Lib::removeOnNoToolListener, m_noToolId, NotSubscribed);
}

void CPenTrayEvent::onPenSelect(const int& flashId, const CRGBColour& stroke, const int& thickness,
    const CRGBColour& fill, const int& opacity, const CBoardIDData& ids)
{
    // Passing the addresses of the colours works because the message is built and sent before this
    // call returns.
    if (flashId == m_flashId)
        sendToolMessage(PENTRAY_PENSELECT_EVENT, ids, &stroke, thickness, &fill, opacity);
}

void CPenTrayEvent::onEraser(const int& flashId, const CBoardIDData& ids)
{
    if (flashId == m_flashId)
        sendToolMessage(PENTRAY_ERASER_EVENT, ids);
}

void CPenTrayEvent::onNoTool(const int& flashId, const CBoardIDData& ids)
{
    if (flashId == m_flashId)
        sendToolMessage(PENTRAY_NOTOOL_EVENT, ids);
}

// Writes one element named after the event: the board ids first, then stroke and fill if given.
// With thickness 4 and opacity 80, stroke holds the colour and a thickness of 4, and fill holds
// the colour and an opacity of 80.
void CPenTrayEvent::sendToolMessage(const CAtlStringA& eventName, const CBoardIDData& ids,
    const CRGBColour* stroke, int thickness, const CRGBColour* fill, int opacity)
{
    const CComPtr<IORVANXMLWriter> writer = ContentAnswer::start(eventName);
    if (!writer)
        return;
    PenMessages::writeBoardIDs(*writer, ids);
    // Both colours are needed: if either is null, thickness and opacity are left out too.
    if (stroke && fill) {
        writer->startElement("stroke");
        PenMessages::writeColour(*writer, *stroke);
        writer->WriteEscapedSimpleTextElement("thickness", PenMessages::decimal(thickness));
        writer->endElement("stroke");
        writer->startElement("fill");
        PenMessages::writeColour(*writer, *fill);
        writer->WriteEscapedSimpleTextElement("opacity", PenMessages::decimal(opacity));
        writer->endElement("fill");
    }
    // Closes the element that ContentAnswer::start opened; this has to come before the output is
    // read, or the message would be incomplete.
    writer->endElement(eventName);
    sendToContent(writer->get_output());
}
