#pragma once

// One "LocalizationListener" registration of content in the localisation
// family. Its commands:
//
//     <OnSubscribe>languageChanged</OnSubscribe>
//     <GetCurrentLanguage/>
//
// The subscription travels through the family's delegate, so every event
// object of the flash id subscribes, and each accepted one adds one more
// listener: there is no unsubscribing. From then on each locale change of
// the flash id reaches the content as
//
//     <languageChanged><id>35</id><locale>de-DE</locale></languageChanged>
//
// "GetCurrentLanguage" reaches the host's listeners only; the content learns
// its language through the next change.

#include "IFlashEvent.h"

class CLocalizationEvent : public IFlashEvent {
public:
    // What the listener id holds before the first subscription.
    static constexpr int NotSubscribed = -99;

    CLocalizationEvent(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
        const CAtlString& version);
    // The two-step form: nothing is hooked until init.
    CLocalizationEvent();
    void init(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
        const CAtlString& version);

    using IFlashEvent::onEvent;
    void addListeners();
    // The hub's command listener.
    void onEvent(const int& flashId, const CAtlString& command, const CAtlString& text);
    // The subscription delegate's listener.
    void onSubscribe(const int& flashId, const CAtlString& eventName);
    // Added by each subscription; answers the content.
    void onLanguageChanged(const int& flashId, const CAtlString& locale);

    // NotSubscribed, or the id of the listener the last subscription added.
    int GetLanguageChangedListenerID() const { return m_languageChangedId; }

private:
    int m_languageChangedId = NotSubscribed;
};
