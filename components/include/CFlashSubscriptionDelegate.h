#pragma once

// The delegate of a family's subscriptions (flash id, event name). Beside
// the listeners of every subscription (the host's), each event object
// listens for its own movie only, so that a subscription costs what the
// registrations of its movie cost. Every registration a content command is
// addressed to passes the command's subscription on, and every event object
// of the movie hears each pass: within one command (CFlashCommandScope) the
// event objects hear a subscription once, and its repeats reach only the
// listeners of every subscription, which hear each pass as before.
//
//     class COnSubscribeDelegate : public CFlashSubscriptionDelegate { };

#include "CAtlString.h"
#include "CFlashCommandScope.h"
#include "CFlashDelegate.h"

#include <cstdint>

class CFlashSubscriptionDelegate : public CFlashDelegate<void(int, CAtlString)> {
public:
    // A listener of the subscriptions of flashId only; -1 without memory.
    int addEventListenerFor(int flashId, const Listener& listener)
    {
        return addRoutedEventListener(listener, route(flashId));
    }

    void operator()(int flashId, CAtlString eventName)
    {
        if (CFlashCommandScope::FirstPass(this, flashId, eventName))
            fireRoute(route(flashId), flashId, eventName);
        else
            CFlashDelegate::operator()(flashId, eventName);
    }

private:
    static std::uint64_t route(int flashId) { return std::uint64_t(unsigned(flashId)) + 1; }
};
