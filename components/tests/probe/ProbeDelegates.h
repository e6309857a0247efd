#pragma once

// A family of the tests only, built like every family: a subscription, one
// request of the content (Ping: flash id, text) and one host event (Tick:
// flash id, value) that subscribed event objects answer.

#include "CAtlString.h"
#include "CFlashDelegate.h"
#include "CFlashSubscriptionDelegate.h"

namespace Probe_namespace {

class COnSubscribeDelegate : public CFlashSubscriptionDelegate { };
class COnPingDelegate : public CFlashDelegate<void(int, CAtlString)> { };
class COnTickDelegate : public CFlashDelegate<void(int, float)> { };

} // namespace Probe_namespace

class CProbeDelegates {
public:
    CProbeDelegates() = default;
    CProbeDelegates(const CProbeDelegates&) = delete;
    CProbeDelegates& operator=(const CProbeDelegates&) = delete;

    Probe_namespace::COnSubscribeDelegate OnSubscribe;
    Probe_namespace::COnPingDelegate OnPing;
    Probe_namespace::COnTickDelegate OnTick;
};
