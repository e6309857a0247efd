/*
 * Relays localization events between the library side and the host side: subscriptions, language
 * changes and requests for the current language. Each event has a delegate of its own, and the
 * methods only pass arguments through without storing a language or a subscription. Subscriptions
 * can also be listened to for a single content id. As long as no delegates are set, events are
 * lost, adding a listener returns -1 and the rest does nothing.
 */
#include "LocalizationComponent.h"

// Registers the host and the library interface on the same object, which lets a call made through
// one reach listeners added through the other.
CLocalizationComponent::CLocalizationComponent()
{
    addInterface(UUID_IGeneric, L"IGeneric");
    addInterface(UUID_ILocalizationHostComponent, L"ilocalizationhostcomponents");
    addInterface(UUID_ILocalizationLibComponent, L"ilocalizationlibcomponents");
}

// The GUID list goes with the base; the delegates are not ours.
CLocalizationComponent::~CLocalizationComponent() = default;

// Only announces the subscription. The name is not checked here; a listener such as
// CLocalizationEvent::onSubscribe decides whether it knows it.
void CLocalizationComponent::OnSubscribe(int flashId, CAtlString eventName)
{
    if (m_pDelegates)
        m_pDelegates->OnSubscribe(flashId, eventName);
}

int CLocalizationComponent::addOnSubscribeListener(ILocalizationHostComponent::SubscribeListener listener)
{
    return m_pDelegates ? m_pDelegates->OnSubscribe.addEventListener(listener) : -1;
}

// Hands flashId to the delegate along with the listener. The id returned is removed, blocked and
// unblocked through the same calls as one from addOnSubscribeListener.
int CLocalizationComponent::addOnSubscribeListenerFor(
    int flashId, ILocalizationHostComponent::SubscribeListener listener)
{
    return m_pDelegates ? m_pDelegates->OnSubscribe.addEventListenerFor(flashId, listener) : -1;
}

void CLocalizationComponent::removeOnSubscribeListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnSubscribe.removeEventListener(id);
}

void CLocalizationComponent::blockOnSubscribe(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnSubscribe.block(id);
}

void CLocalizationComponent::unblockOnSubscribe(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnSubscribe.unblock(id);
}

// The delegate is called LanguageChanged, without the prefix that the methods carry. The locale is
// not remembered, so code that needs it later has to keep it or ask again.
void CLocalizationComponent::OnLanguageChanged(int flashId, CAtlString locale)
{
    if (m_pDelegates)
        m_pDelegates->LanguageChanged(flashId, locale);
}

// Takes no content id, so a listener that serves one content must compare flashId itself.
int CLocalizationComponent::addOnLanguageChangedListener(LanguageChangedListener listener)
{
    return m_pDelegates ? m_pDelegates->LanguageChanged.addEventListener(listener) : -1;
}

void CLocalizationComponent::removeOnLanguageChangedListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->LanguageChanged.removeEventListener(id);
}

void CLocalizationComponent::blockOnLanguageChanged(int id)
{
    if (m_pDelegates)
        m_pDelegates->LanguageChanged.block(id);
}

void CLocalizationComponent::unblockOnLanguageChanged(int id)
{
    if (m_pDelegates)
        m_pDelegates->LanguageChanged.unblock(id);
}

// Returns nothing: it is a request to the listeners, and any answer has to come back through a
// separate call such as OnLanguageChanged.
void CLocalizationComponent::OnGetCurrentLanguage(int flashId)
{
    if (m_pDelegates)
        m_pDelegates->OnGetCurrentLanguage(flashId);
}

int CLocalizationComponent::addOnGetCurrentLanguageListener(GetCurrentLanguageListener listener)
{
    return m_pDelegates ? m_pDelegates->OnGetCurrentLanguage.addEventListener(listener) : -1;
}

// Takes the id that addOnGetCurrentLanguageListener returned, not a content id.
void CLocalizationComponent::removeOnGetCurrentLanguageListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnGetCurrentLanguage.removeEventListener(id);
}

void CLocalizationComponent::blockOnGetCurrentLanguage(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnGetCurrentLanguage.block(id);
}

void CLocalizationComponent::unblockOnGetCurrentLanguage(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnGetCurrentLanguage.unblock(id);
}
