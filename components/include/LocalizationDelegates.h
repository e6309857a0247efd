#pragma once

// The localisation family's delegates: subscriptions (either interface),
// the content's request for the current language (host listeners only) and
// the host's locale changes (subscribed event objects). The localisation
// event manager is the holder.

#include "CAtlString.h"
#include "CFlashDelegate.h"
#include "CFlashSubscriptionDelegate.h"

namespace Localization_namespace {

// flash id, event name
class COnSubscribeDelegate : public CFlashSubscriptionDelegate { };
// flash id
class COnGetCurrentLanguageDelegate : public CFlashDelegate<void(int)> { };
// flash id, locale
class CLanguageChangedDelegate : public CFlashDelegate<void(int, CAtlString)> { };

} // namespace Localization_namespace

class CLocalizationDelegates {
public:
    CLocalizationDelegates() = default;
    CLocalizationDelegates(const CLocalizationDelegates&) = delete;
    CLocalizationDelegates& operator=(const CLocalizationDelegates&) = delete;

    Localization_namespace::COnSubscribeDelegate OnSubscribe;
    Localization_namespace::COnGetCurrentLanguageDelegate OnGetCurrentLanguage;
    Localization_namespace::CLanguageChangedDelegate LanguageChanged;
};
