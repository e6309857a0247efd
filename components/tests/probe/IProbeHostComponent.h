/*
 * Declares the calls with which a host fires Tick and manages listeners for Ping and for
 * subscriptions. Each add call returns an int id, and the remove, block and unblock calls of the
 * same event take such an id.
 */
#pragma once

#include "IGenericBase.h"
#include "ProbeDelegates.h"

inline constexpr wchar_t UUID_IProbeHostComponent[] = L"{7E0C51A2-93D4-4b6e-A1F0-3C5D2E8B9A14}";

// The host's side: it fires Tick and listens for Ping.
class IProbeHostComponent : public virtual IGenericBase {
public:
    virtual void OnSubscribe(int flashId, CAtlString name) = 0;
    virtual int addOnSubscribeListener(Probe_namespace::COnSubscribeDelegate::Listener listener) = 0;
    virtual void removeOnSubscribeListener(int id) = 0;
    virtual void blockOnSubscribe(int id) = 0;
    virtual void unblockOnSubscribe(int id) = 0;
    virtual void OnTick(int flashId, float value) = 0;
    virtual int addOnPingListener(Probe_namespace::COnPingDelegate::Listener listener) = 0;
    virtual void removeOnPingListener(int id) = 0;
    virtual void blockOnPing(int id) = 0;
    virtual void unblockOnPing(int id) = 0;
    ~IProbeHostComponent() override = default;
};
