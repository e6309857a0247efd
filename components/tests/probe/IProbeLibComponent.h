#pragma once

#include "IGenericBase.h"
#include "ProbeDelegates.h"

inline constexpr wchar_t UUID_IProbeLibComponent[] = L"{2C9D7F30-6A1B-4e85-B4C2-D07E15F3A869}";

// The event objects' side: they fire Ping and listen for Tick.
class IProbeLibComponent : public virtual IGenericBase {
public:
    virtual void OnSubscribe(int flashId, CAtlString name) = 0;
    virtual int addOnSubscribeListener(Probe_namespace::COnSubscribeDelegate::Listener listener) = 0;
    // An event object's listener, for the subscriptions of its movie only.
    virtual int addOnSubscribeListenerFor(
        int flashId, Probe_namespace::COnSubscribeDelegate::Listener listener)
        = 0;
    virtual void removeOnSubscribeListener(int id) = 0;
    virtual void blockOnSubscribe(int id) = 0;
    virtual void unblockOnSubscribe(int id) = 0;
    virtual int addOnTickListener(Probe_namespace::COnTickDelegate::Listener listener) = 0;
    virtual void removeOnTickListener(int id) = 0;
    virtual void blockOnTick(int id) = 0;
    virtual void unblockOnTick(int id) = 0;
    virtual void OnPing(int flashId, CAtlString text) = 0;
    ~IProbeLibComponent() override = default;
};
