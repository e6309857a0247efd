/*
 * Joins the two sides of drag and drop: the library raises what content asks for and the host
 * listens, while the host raises what happens to a drag and the library's event objects listen.
 * Nothing is stored or decided here; a call goes on to the delegate of the same name, with its
 * arguments unchanged. The delegates must be set before listeners are added, since until then
 * adding returns -1 and the other calls do nothing.
 */
#include "DragAndDropComponent.h"

CDragAndDropComponent::CDragAndDropComponent()
{
    // The host and library GUIDs lead to this one object, which is how a call on one side reaches
    // listeners added on the other.
    addInterface(UUID_IGeneric, L"IGeneric");
    addInterface(UUID_IDragAndDropHostComponent, L"idraganddrophostcomponents");
    addInterface(UUID_IDragAndDropLibComponent, L"idraganddroplibcomponents");
}

// The GUID list goes with the base; the delegates are not ours.
CDragAndDropComponent::~CDragAndDropComponent() = default;

void CDragAndDropComponent::OnSubscribe(int flashId, CAtlString eventName)
{
    // Reaches CDragAndDropEvent::onSubscribe, which then adds its own listener for the drag event
    // named.
    if (m_pDelegates)
        m_pDelegates->OnSubscribe(flashId, eventName);
}

int CDragAndDropComponent::addOnSubscribeListener(IDragAndDropHostComponent::SubscribeListener listener)
{
    // Without a flash id given, the listener has to compare the id it is called with if it serves
    // one content.
    return m_pDelegates ? m_pDelegates->OnSubscribe.addEventListener(listener) : -1;
}

int CDragAndDropComponent::addOnSubscribeListenerFor(int flashId, IDragAndDropHostComponent::SubscribeListener listener)
{
    // The flash id goes to the delegate along with the listener. Removal has no such variant: the
    // id returned here goes to removeOnSubscribeListener as well.
    return m_pDelegates ? m_pDelegates->OnSubscribe.addEventListenerFor(flashId, listener) : -1;
}

void CDragAndDropComponent::removeOnSubscribeListener(int id)
{
    // The id is handed on without a check here, unlike in the debug-message family, where an id
    // out of range throws.
    if (m_pDelegates)
        m_pDelegates->OnSubscribe.removeEventListener(id);
}

void CDragAndDropComponent::blockOnSubscribe(int id)
{
    // The listener stays registered here, so its id remains the one to use for unblocking or
    // removal.
    if (m_pDelegates)
        m_pDelegates->OnSubscribe.block(id);
}

void CDragAndDropComponent::unblockOnSubscribe(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnSubscribe.unblock(id);
}

void CDragAndDropComponent::OnUnsubscribe(int flashId, CAtlString eventName)
{
    // The counterpart of OnSubscribe: the event object of that flash id gives up its listener for
    // the event named.
    if (m_pDelegates)
        m_pDelegates->OnUnsubscribe(flashId, eventName);
}

int CDragAndDropComponent::addOnUnsubscribeListener(IDragAndDropHostComponent::UnsubscribeListener listener)
{
    return m_pDelegates ? m_pDelegates->OnUnsubscribe.addEventListener(listener) : -1;
}

int CDragAndDropComponent::addOnUnsubscribeListenerFor(int flashId, IDragAndDropHostComponent::UnsubscribeListener listener)
{
    // Ids of this delegate are separate from those of OnSubscribe, so a caller listening to both
    // has two ids to keep.
    return m_pDelegates ? m_pDelegates->OnUnsubscribe.addEventListenerFor(flashId, listener) : -1;
}

void CDragAndDropComponent::removeOnUnsubscribeListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnUnsubscribe.removeEventListener(id);
}

void CDragAndDropComponent::blockOnUnsubscribe(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnUnsubscribe.block(id);
}

void CDragAndDropComponent::unblockOnUnsubscribe(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnUnsubscribe.unblock(id);
}

void CDragAndDropComponent::DragDropEnter(int flashId, CAtlString data, CAtlString dataType)
{
    // CDragAndDropEvent::onDNDEnter hears this while its content is subscribed to the enter event,
    // and sends the data escaped.
    if (m_pDelegates)
        m_pDelegates->DragDropEnter(flashId, data, dataType);
}

int CDragAndDropComponent::addDragDropEnterListener(IDragAndDropLibComponent::DragDropEnterListener listener)
{
    // Event objects add themselves here when their content subscribes, not when they are built.
    return m_pDelegates ? m_pDelegates->DragDropEnter.addEventListener(listener) : -1;
}

void CDragAndDropComponent::removeDragDropEnterListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->DragDropEnter.removeEventListener(id);
}

void CDragAndDropComponent::blockDragDropEnter(int id)
{
    if (m_pDelegates)
        m_pDelegates->DragDropEnter.block(id);
}

void CDragAndDropComponent::unblockDragDropEnter(int id)
{
    if (m_pDelegates)
        m_pDelegates->DragDropEnter.unblock(id);
}

void CDragAndDropComponent::DragDropDrop(int flashId, CAtlString data, CAtlString dataType)
{
    // Takes the same arguments as DragDropEnter, but the event object treats the data differently:
    // well-formed XML is sent to content as markup.
    if (m_pDelegates)
        m_pDelegates->DragDropDrop(flashId, data, dataType);
}

int CDragAndDropComponent::addDragDropDropListener(IDragAndDropLibComponent::DragDropDropListener listener)
{
    return m_pDelegates ? m_pDelegates->DragDropDrop.addEventListener(listener) : -1;
}

void CDragAndDropComponent::removeDragDropDropListener(int id)
{
    // Takes an id from addDragDropDropListener; one from the enter event would mean another
    // listener or none.
    if (m_pDelegates)
        m_pDelegates->DragDropDrop.removeEventListener(id);
}

void CDragAndDropComponent::blockDragDropDrop(int id)
{
    if (m_pDelegates)
        m_pDelegates->DragDropDrop.block(id);
}

void CDragAndDropComponent::unblockDragDropDrop(int id)
{
    if (m_pDelegates)
        m_pDelegates->DragDropDrop.unblock(id);
}

void CDragAndDropComponent::DoDragDrop(int flashId, CAtlString data, CAtlString dataType)
{
    // Runs from content to host: the event object calls it once a request has both its data and
    // its type element.
    if (m_pDelegates)
        m_pDelegates->DoDragDrop(flashId, data, dataType);
}

int CDragAndDropComponent::addDoDragDropListener(IDragAndDropHostComponent::DoDragDropListener listener)
{
    // A host that adds no listener here leaves content's drag requests without effect.
    return m_pDelegates ? m_pDelegates->DoDragDrop.addEventListener(listener) : -1;
}

void CDragAndDropComponent::removeDoDragDropListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->DoDragDrop.removeEventListener(id);
}

void CDragAndDropComponent::blockDoDragDrop(int id)
{
    if (m_pDelegates)
        m_pDelegates->DoDragDrop.block(id);
}

void CDragAndDropComponent::unblockDoDragDrop(int id)
{
    if (m_pDelegates)
        m_pDelegates->DoDragDrop.unblock(id);
}

void CDragAndDropComponent::DoDragScreenCapture(int flashId, tagRECT area)
{
    // The rectangle comes from attributes of the request, where a missing edge is 0, so listeners
    // must expect empty or reversed areas.
    if (m_pDelegates)
        m_pDelegates->DoDragScreenCapture(flashId, area);
}

int CDragAndDropComponent::addDoDragScreenCaptureListener(
    IDragAndDropHostComponent::DoDragScreenCaptureListener listener)
{
    // As with the other events, -1 means there were no delegates and the listener will not be
    // called.
    return m_pDelegates ? m_pDelegates->DoDragScreenCapture.addEventListener(listener) : -1;
}

void CDragAndDropComponent::removeDoDragScreenCaptureListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->DoDragScreenCapture.removeEventListener(id);
}

void CDragAndDropComponent::blockDoDragScreenCapture(int id)
{
    if (m_pDelegates)
        m_pDelegates->DoDragScreenCapture.block(id);
}

void CDragAndDropComponent::unblockDoDragScreenCapture(int id)
{
    if (m_pDelegates)
        m_pDelegates->DoDragScreenCapture.unblock(id);
}

void CDragAndDropComponent::DragDropLeave(int flashId)
{
    // Carries the flash id alone; a listener that needs the data must have kept it from
    // DragDropEnter.
    if (m_pDelegates)
        m_pDelegates->DragDropLeave(flashId);
}

int CDragAndDropComponent::addDragDropLeaveListener(IDragAndDropLibComponent::DragDropLeaveListener listener)
{
    return m_pDelegates ? m_pDelegates->DragDropLeave.addEventListener(listener) : -1;
}

void CDragAndDropComponent::removeDragDropLeaveListener(int id)
{
    // The event object calls this when its content unsubscribes from the leave event.
    if (m_pDelegates)
        m_pDelegates->DragDropLeave.removeEventListener(id);
}

void CDragAndDropComponent::blockDragDropLeave(int id)
{
    if (m_pDelegates)
        m_pDelegates->DragDropLeave.block(id);
}

void CDragAndDropComponent::unblockDragDropLeave(int id)
{
    if (m_pDelegates)
        m_pDelegates->DragDropLeave.unblock(id);
}

void CDragAndDropComponent::DragDropOver(int flashId, int x, int y)
{
    // The position is passed on as given, without scaling or clipping.
    if (m_pDelegates)
        m_pDelegates->DragDropOver(flashId, x, y);
}

int CDragAndDropComponent::addDragDropOverListener(IDragAndDropLibComponent::DragDropOverListener listener)
{
    // Listeners receive plain integers, which the event object turns into decimal text.
    return m_pDelegates ? m_pDelegates->DragDropOver.addEventListener(listener) : -1;
}

void CDragAndDropComponent::removeDragDropOverListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->DragDropOver.removeEventListener(id);
}

void CDragAndDropComponent::blockDragDropOver(int id)
{
    if (m_pDelegates)
        m_pDelegates->DragDropOver.block(id);
}

void CDragAndDropComponent::unblockDragDropOver(int id)
{
    if (m_pDelegates)
        m_pDelegates->DragDropOver.unblock(id);
}

void CDragAndDropComponent::SupportedType(int flashId, CAtlString dataType)
{
    // Passes on the request's text as one string; it is neither split nor compared with known
    // types here.
    if (m_pDelegates)
        m_pDelegates->SupportedType(flashId, dataType);
}

int CDragAndDropComponent::addSupportedTypeListener(IDragAndDropHostComponent::SupportedTypeListener listener)
{
    // The host has to listen before content announces its types, because nothing is kept here for
    // later listeners.
    return m_pDelegates ? m_pDelegates->SupportedType.addEventListener(listener) : -1;
}

void CDragAndDropComponent::removeSupportedTypeListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->SupportedType.removeEventListener(id);
}

void CDragAndDropComponent::blockSupportedType(int id)
{
    if (m_pDelegates)
        m_pDelegates->SupportedType.block(id);
}

void CDragAndDropComponent::unblockSupportedType(int id)
{
    if (m_pDelegates)
        m_pDelegates->SupportedType.unblock(id);
}
