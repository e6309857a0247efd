/*
 * Relays text recognition traffic through one object that is listed under a host and a library
 * interface GUID. Requests such as AddStroke and GetText go one way, and the results,
 * onRecognizedText and onRecognizedTextOptions, come the other. Behind each stands an event object
 * in m_pDelegates with its own listeners. CTextRecognitionEvent works on the library side: it
 * raises the requests and listens for the results. No strokes or texts are stored here, and while
 * m_pDelegates is null, raises are lost and adds answer -1.
 */
#include "TextRecognitionComponent.h"

CTextRecognitionComponent::CTextRecognitionComponent()
{
    // All three GUIDs stand for this one object. CServiceBroker::registerComponent reads the list
    // when a component registers, so it has to be complete by then.
    addInterface(UUID_IGeneric, L"IGeneric");
    addInterface(UUID_ITextRecognitionHostComponent, L"itextrecognitionhostcomponents");
    addInterface(UUID_ITextRecognitionLibComponent, L"itextrecognitionlibcomponents");
}

// The GUID list goes with the base; the delegates are not ours.
CTextRecognitionComponent::~CTextRecognitionComponent() = default;

// texts is a bare array of count strings. Pointer and count are passed on unchecked, so a listener
// must cope with a null array, as CTextRecognitionEvent does.
void CTextRecognitionComponent::onRecognizedText(
    int flashId, int id, int timestamp, int count, CAtlString* texts)
{
    if (m_pDelegates)
        m_pDelegates->onRecognizedText(flashId, id, timestamp, count, texts);
}

int CTextRecognitionComponent::addonRecognizedTextListener(OnRecognizedTextListener listener)
{
    // Without delegates the listener is dropped, not queued; a caller who gets -1 has to add it
    // again once they exist.
    return m_pDelegates ? m_pDelegates->onRecognizedText.addEventListener(listener) : -1;
}

void CTextRecognitionComponent::removeonRecognizedTextListener(int id)
{
    // The id must come from addonRecognizedTextListener, as it is handed to this event alone.
    if (m_pDelegates)
        m_pDelegates->onRecognizedText.removeEventListener(id);
}

void CTextRecognitionComponent::blockonRecognizedText(int id)
{
    if (m_pDelegates)
        m_pDelegates->onRecognizedText.block(id);
}

void CTextRecognitionComponent::unblockonRecognizedText(int id)
{
    if (m_pDelegates)
        m_pDelegates->onRecognizedText.unblock(id);
}

// Takes the same arguments as onRecognizedText but is a separate event: CTextRecognitionEvent
// reports the whole array for this one and only the first string for the other.
void CTextRecognitionComponent::onRecognizedTextOptions(
    int flashId, int id, int timestamp, int count, CAtlString* texts)
{
    if (m_pDelegates)
        m_pDelegates->onRecognizedTextOptions(flashId, id, timestamp, count, texts);
}

int CTextRecognitionComponent::addonRecognizedTextOptionsListener(OnRecognizedTextOptionsListener listener)
{
    return m_pDelegates ? m_pDelegates->onRecognizedTextOptions.addEventListener(listener) : -1;
}

void CTextRecognitionComponent::removeonRecognizedTextOptionsListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->onRecognizedTextOptions.removeEventListener(id);
}

void CTextRecognitionComponent::blockonRecognizedTextOptions(int id)
{
    if (m_pDelegates)
        m_pDelegates->onRecognizedTextOptions.block(id);
}

void CTextRecognitionComponent::unblockonRecognizedTextOptions(int id)
{
    if (m_pDelegates)
        m_pDelegates->onRecognizedTextOptions.unblock(id);
}

// Carries no timestamp, unlike the other requests; flashId is all that tells listeners whose
// request it is.
void CTextRecognitionComponent::StatelessRecognize(int flashId)
{
    if (m_pDelegates)
        m_pDelegates->StatelessRecognize(flashId);
}

int CTextRecognitionComponent::addStatelessRecognizeListener(StatelessRecognizeListener listener)
{
    return m_pDelegates ? m_pDelegates->StatelessRecognize.addEventListener(listener) : -1;
}

void CTextRecognitionComponent::removeStatelessRecognizeListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->StatelessRecognize.removeEventListener(id);
}

void CTextRecognitionComponent::blockStatelessRecognize(int id)
{
    if (m_pDelegates)
        m_pDelegates->StatelessRecognize.block(id);
}

void CTextRecognitionComponent::unblockStatelessRecognize(int id)
{
    if (m_pDelegates)
        m_pDelegates->StatelessRecognize.unblock(id);
}

// points stays one string here. It is neither parsed nor compared with pointCount, so listeners
// must not take the two to agree.
void CTextRecognitionComponent::AddStroke(int flashId, int timestamp, int pointCount, CAtlString points)
{
    if (m_pDelegates)
        m_pDelegates->AddStroke(flashId, timestamp, pointCount, points);
}

int CTextRecognitionComponent::addAddStrokeListener(AddStrokeListener listener)
{
    return m_pDelegates ? m_pDelegates->AddStroke.addEventListener(listener) : -1;
}

void CTextRecognitionComponent::removeAddStrokeListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->AddStroke.removeEventListener(id);
}

void CTextRecognitionComponent::blockAddStroke(int id)
{
    if (m_pDelegates)
        m_pDelegates->AddStroke.block(id);
}

void CTextRecognitionComponent::unblockAddStroke(int id)
{
    if (m_pDelegates)
        m_pDelegates->AddStroke.unblock(id);
}

// The method is void, so text can come back only through another event, such as onRecognizedText.
void CTextRecognitionComponent::GetText(int flashId, int timestamp)
{
    if (m_pDelegates)
        m_pDelegates->GetText(flashId, timestamp);
}

int CTextRecognitionComponent::addGetTextListener(GetTextListener listener)
{
    return m_pDelegates ? m_pDelegates->GetText.addEventListener(listener) : -1;
}

void CTextRecognitionComponent::removeGetTextListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->GetText.removeEventListener(id);
}

void CTextRecognitionComponent::blockGetText(int id)
{
    if (m_pDelegates)
        m_pDelegates->GetText.block(id);
}

void CTextRecognitionComponent::unblockGetText(int id)
{
    if (m_pDelegates)
        m_pDelegates->GetText.unblock(id);
}

// Differs from GetText only in the event raised; listeners tell the two apart by where they
// registered.
void CTextRecognitionComponent::GetTextOptions(int flashId, int timestamp)
{
    if (m_pDelegates)
        m_pDelegates->GetTextOptions(flashId, timestamp);
}

int CTextRecognitionComponent::addGetTextOptionsListener(GetTextOptionsListener listener)
{
    return m_pDelegates ? m_pDelegates->GetTextOptions.addEventListener(listener) : -1;
}

void CTextRecognitionComponent::removeGetTextOptionsListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->GetTextOptions.removeEventListener(id);
}

void CTextRecognitionComponent::blockGetTextOptions(int id)
{
    if (m_pDelegates)
        m_pDelegates->GetTextOptions.block(id);
}

void CTextRecognitionComponent::unblockGetTextOptions(int id)
{
    if (m_pDelegates)
        m_pDelegates->GetTextOptions.unblock(id);
}

// No session is recorded here, so AddStroke and GetText are passed on just the same when
// OpenSession was never called.
void CTextRecognitionComponent::OpenSession(int flashId, int timestamp)
{
    if (m_pDelegates)
        m_pDelegates->OpenSession(flashId, timestamp);
}

int CTextRecognitionComponent::addOpenSessionListener(OpenSessionListener listener)
{
    return m_pDelegates ? m_pDelegates->OpenSession.addEventListener(listener) : -1;
}

// Ends one listener's registration; it closes no session.
void CTextRecognitionComponent::removeOpenSessionListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->OpenSession.removeEventListener(id);
}

void CTextRecognitionComponent::blockOpenSession(int id)
{
    if (m_pDelegates)
        m_pDelegates->OpenSession.block(id);
}

void CTextRecognitionComponent::unblockOpenSession(int id)
{
    if (m_pDelegates)
        m_pDelegates->OpenSession.unblock(id);
}
