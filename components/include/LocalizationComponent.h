#pragma once

// The localisation family's component: both interfaces on one GUID list,
// every operation passed straight to the delegate holder (the localisation
// event manager) set with setDelegates. Without a holder, firing does
// nothing and adding gives -1. The library interface is inherited
// privately: only the registry reaches it.

#include "ILocalizationHostComponent.h"
#include "ILocalizationLibComponent.h"

class CLocalizationComponent : public ILocalizationHostComponent, private ILocalizationLibComponent {
public:
    CLocalizationComponent();
    ~CLocalizationComponent() override;

    // Not owned; it must outlive the component or be taken away first.
    void setDelegates(CLocalizationDelegates* delegates) { m_pDelegates = delegates; }

    // On both interfaces, one delegate.
    void OnSubscribe(int flashId, CAtlString eventName) override;
    int addOnSubscribeListener(ILocalizationHostComponent::SubscribeListener listener) override;
    int addOnSubscribeListenerFor(
        int flashId, ILocalizationHostComponent::SubscribeListener listener) override;
    void removeOnSubscribeListener(int id) override;
    void blockOnSubscribe(int id) override;
    void unblockOnSubscribe(int id) override;

    void OnLanguageChanged(int flashId, CAtlString locale) override;
    int addOnGetCurrentLanguageListener(GetCurrentLanguageListener listener) override;
    void removeOnGetCurrentLanguageListener(int id) override;
    void blockOnGetCurrentLanguage(int id) override;
    void unblockOnGetCurrentLanguage(int id) override;

private:
    int addOnLanguageChangedListener(LanguageChangedListener listener) override;
    void removeOnLanguageChangedListener(int id) override;
    void blockOnLanguageChanged(int id) override;
    void unblockOnLanguageChanged(int id) override;
    void OnGetCurrentLanguage(int flashId) override;

    CLocalizationDelegates* m_pDelegates = nullptr;
};
