#pragma once

// The localisation family's library side: event objects pass the content's
// commands on and listen for locale changes. Reached only through the
// registry.

#include "IGenericBase.h"
#include "LocalizationDelegates.h"

inline constexpr wchar_t UUID_ILocalizationLibComponent[] = L"{CEA2FE1A-75E8-4d29-9FAD-C19B27902753}";

class ILocalizationLibComponent : public virtual IGenericBase {
public:
    using SubscribeListener = Localization_namespace::COnSubscribeDelegate::Listener;
    using LanguageChangedListener = Localization_namespace::CLanguageChangedDelegate::Listener;

    // The same subscription delegate as on the host side.
    virtual void OnSubscribe(int flashId, CAtlString eventName) = 0;
    virtual int addOnSubscribeListener(SubscribeListener listener) = 0;
    // An event object's listener, for the subscriptions of its movie only.
    virtual int addOnSubscribeListenerFor(int flashId, SubscribeListener listener) = 0;
    virtual void removeOnSubscribeListener(int id) = 0;
    virtual void blockOnSubscribe(int id) = 0;
    virtual void unblockOnSubscribe(int id) = 0;

    virtual int addOnLanguageChangedListener(LanguageChangedListener listener) = 0;
    virtual void removeOnLanguageChangedListener(int id) = 0;
    virtual void blockOnLanguageChanged(int id) = 0;
    virtual void unblockOnLanguageChanged(int id) = 0;

    // The content flashId asks for its language; only host listeners hear it.
    virtual void OnGetCurrentLanguage(int flashId) = 0;

    ~ILocalizationLibComponent() override = default;
};
