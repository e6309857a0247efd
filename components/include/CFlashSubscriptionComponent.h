#pragma once

// What every family component with content subscriptions does alike: it
// carries the family's host interface publicly and its library interface
// only for itself and the family's component (only the registry reaches
// that), holds the family's delegates
// (set with setDelegates, not owned; it must outlive the component or be
// taken away first) and passes the subscription operations, on both
// interfaces, straight to the OnSubscribe and OnUnsubscribe delegates.
// Without delegates, firing does nothing and adding gives -1.
//
//     class CPenComponent
//         : public CFlashSubscriptionComponent<IPenHostComponent, IPenLibComponent, CPenDelegates> { ... };

#include "CAtlString.h"
#include "CFlashSubscriptionDelegate.h"

template <class Host, class Lib, class Delegates>
class CFlashSubscriptionComponent : public Host, protected Lib {
public:
    using SubscriptionListener = CFlashSubscriptionDelegate::Listener;

    void setDelegates(Delegates* delegates) { m_pDelegates = delegates; }

    void OnSubscribe(int flashId, CAtlString eventName) override
    {
        if (m_pDelegates)
            m_pDelegates->OnSubscribe(flashId, eventName);
    }
    int addOnSubscribeListener(SubscriptionListener listener) override
    {
        return m_pDelegates ? m_pDelegates->OnSubscribe.addEventListener(listener) : -1;
    }
    int addOnSubscribeListenerFor(int flashId, SubscriptionListener listener) override
    {
        return m_pDelegates ? m_pDelegates->OnSubscribe.addEventListenerFor(flashId, listener) : -1;
    }
    void removeOnSubscribeListener(int id) override
    {
        if (m_pDelegates)
            m_pDelegates->OnSubscribe.removeEventListener(id);
    }
    void blockOnSubscribe(int id) override
    {
        if (m_pDelegates)
            m_pDelegates->OnSubscribe.block(id);
    }
    void unblockOnSubscribe(int id) override
    {
        if (m_pDelegates)
            m_pDelegates->OnSubscribe.unblock(id);
    }

    void OnUnsubscribe(int flashId, CAtlString eventName) override
    {
        if (m_pDelegates)
            m_pDelegates->OnUnsubscribe(flashId, eventName);
    }
    int addOnUnsubscribeListener(SubscriptionListener listener) override
    {
        return m_pDelegates ? m_pDelegates->OnUnsubscribe.addEventListener(listener) : -1;
    }
    int addOnUnsubscribeListenerFor(int flashId, SubscriptionListener listener) override
    {
        return m_pDelegates ? m_pDelegates->OnUnsubscribe.addEventListenerFor(flashId, listener) : -1;
    }
    void removeOnUnsubscribeListener(int id) override
    {
        if (m_pDelegates)
            m_pDelegates->OnUnsubscribe.removeEventListener(id);
    }
    void blockOnUnsubscribe(int id) override
    {
        if (m_pDelegates)
            m_pDelegates->OnUnsubscribe.block(id);
    }
    void unblockOnUnsubscribe(int id) override
    {
        if (m_pDelegates)
            m_pDelegates->OnUnsubscribe.unblock(id);
    }

protected:
    Delegates* m_pDelegates = nullptr;
};
