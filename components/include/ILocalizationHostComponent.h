#pragma once

// The localisation family's host side: the host reports locale changes and
// may listen for subscriptions and for the content's language requests.

#include "IGenericBase.h"
#include "LocalizationDelegates.h"

inline constexpr wchar_t UUID_ILocalizationHostComponent[] = L"{BF45BED1-ADE1-453a-9A15-2C44028909CE}";

class ILocalizationHostComponent : public virtual IGenericBase {
public:
    using SubscribeListener = Localization_namespace::COnSubscribeDelegate::Listener;
    using GetCurrentLanguageListener = Localization_namespace::COnGetCurrentLanguageDelegate::Listener;

    // The same subscription delegate as on the library side.
    virtual void OnSubscribe(int flashId, CAtlString eventName) = 0;
    virtual int addOnSubscribeListener(SubscribeListener listener) = 0;
    virtual void removeOnSubscribeListener(int id) = 0;
    virtual void blockOnSubscribe(int id) = 0;
    virtual void unblockOnSubscribe(int id) = 0;

    // The content flashId now runs in locale.
    virtual void OnLanguageChanged(int flashId, CAtlString locale) = 0;

    virtual int addOnGetCurrentLanguageListener(GetCurrentLanguageListener listener) = 0;
    virtual void removeOnGetCurrentLanguageListener(int id) = 0;
    virtual void blockOnGetCurrentLanguage(int id) = 0;
    virtual void unblockOnGetCurrentLanguage(int id) = 0;

    ~ILocalizationHostComponent() override = default;
};
