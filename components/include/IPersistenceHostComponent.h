#pragma once

// The persistence family's host side: the host gives a stored state back,
// asks the content to write its state or to restore its initial one, and
// listens for the states the content sends.

#include "IGenericBase.h"
#include "PersistenceDelegates.h"

inline constexpr wchar_t UUID_IPersistenceHostComponent[] = L"{96F541E6-92E1-4fb7-8D66-810D02C95BC0}";

class IPersistenceHostComponent : public virtual IGenericBase {
public:
    using OnSetStateListener = Persistence_namespace::COnSetStateDelegate::Listener;

    virtual void SetState(int flashId, CAtlString state, CAtlString resources) = 0;
    virtual void OnRestoreInitial(int flashId) = 0;
    virtual void OnWriteState(int flashId) = 0;
    virtual int addOnSetStateListener(OnSetStateListener listener) = 0;
    virtual void removeOnSetStateListener(int id) = 0;
    virtual void blockOnSetState(int id) = 0;
    virtual void unblockOnSetState(int id) = 0;

    ~IPersistenceHostComponent() override = default;
};
