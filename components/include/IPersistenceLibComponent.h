/*
 * States travel in both directions under nearly equal names. A state the host gives back arrives
 * at listeners added with addSetStateListener, while OnSetState sends the content's own state out
 * to the host's listeners. The write and restore requests arrive through listeners of their own.
 */
#pragma once

// The persistence family's library side: event objects hear the host's
// three events and pass the content's states on. Reached only through the
// registry.

#include "IGenericBase.h"
#include "PersistenceDelegates.h"

// The registry key is case-sensitive, so the lower-case c in 445c must be kept.
inline constexpr wchar_t UUID_IPersistenceLibComponent[] = L"{011C8B5C-C8FC-445c-895B-3CA9C58B3614}";

class IPersistenceLibComponent : public virtual IGenericBase {
public:
    using SetStateListener = Persistence_namespace::CSetStateDelegate::Listener;
    using RestoreInitialListener = Persistence_namespace::COnRestoreInitialDelegate::Listener;
    using WriteStateListener = Persistence_namespace::COnWriteStateDelegate::Listener;

    virtual int addSetStateListener(SetStateListener listener) = 0;
    virtual void removeSetStateListener(int id) = 0;
    virtual void blockSetState(int id) = 0;
    virtual void unblockSetState(int id) = 0;
    virtual int addOnRestoreInitialListener(RestoreInitialListener listener) = 0;
    virtual void removeOnRestoreInitialListener(int id) = 0;
    virtual void blockOnRestoreInitial(int id) = 0;
    virtual void unblockOnRestoreInitial(int id) = 0;
    virtual int addOnWriteStateListener(WriteStateListener listener) = 0;
    virtual void removeOnWriteStateListener(int id) = 0;
    virtual void blockOnWriteState(int id) = 0;
    virtual void unblockOnWriteState(int id) = 0;
    // This is also the way to answer a write request, as that event has no return path of its own.
    // State and resources are both strings, so swapping them compiles.
    virtual void OnSetState(int flashId, CAtlString state, CAtlString resources) = 0;

    ~IPersistenceLibComponent() override = default;
};
