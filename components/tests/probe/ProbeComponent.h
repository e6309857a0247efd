/*
 * Joins the host side and the library side of the probe events in one object, so that both work on
 * the same delegates. The owner has to call setDelegates with an object that outlives its use
 * here, because only the pointer is kept.
 */
#pragma once

#include "IProbeHostComponent.h"
#include "IProbeLibComponent.h"

// The library interface is inherited privately, as in every family: only
// the registry reaches it.
class CProbeComponent : public IProbeHostComponent, private IProbeLibComponent {
public:
    CProbeComponent();

    // Null is accepted and turns the forwarding off again.
    void setDelegates(CProbeDelegates* delegates) { m_pDelegates = delegates; }

    // One override serves both interfaces, since each declares this call with the same signature.
    void OnSubscribe(int flashId, CAtlString name) override;
    int addOnSubscribeListener(Probe_namespace::COnSubscribeDelegate::Listener listener) override;
    int addOnSubscribeListenerFor(
        int flashId, Probe_namespace::COnSubscribeDelegate::Listener listener) override;
    void removeOnSubscribeListener(int id) override;
    void blockOnSubscribe(int id) override;
    void unblockOnSubscribe(int id) override;
    void OnTick(int flashId, float value) override;
    int addOnPingListener(Probe_namespace::COnPingDelegate::Listener listener) override;
    void removeOnPingListener(int id) override;
    void blockOnPing(int id) override;
    void unblockOnPing(int id) override;

private:
    // Private here, yet callable through an IProbeLibComponent pointer, where these calls are
    // public.
    int addOnTickListener(Probe_namespace::COnTickDelegate::Listener listener) override;
    void removeOnTickListener(int id) override;
    void blockOnTick(int id) override;
    void unblockOnTick(int id) override;
    void OnPing(int flashId, CAtlString text) override;

    CProbeDelegates* m_pDelegates = nullptr;
};
