#pragma once

// The persistence family's delegates: the host's three events to the
// content (a stored state given back, write your state, restore the
// initial one) and the states the content sends. The persistence event
// manager is the holder.

#include "CAtlString.h"
#include "CFlashDelegate.h"

namespace Persistence_namespace {

// flash id, state, resources
class CSetStateDelegate : public CFlashDelegate<void(int, CAtlString, CAtlString)> { };
// flash id
class COnRestoreInitialDelegate : public CFlashDelegate<void(int)> { };
class COnWriteStateDelegate : public CFlashDelegate<void(int)> { };
// flash id, state, resources
class COnSetStateDelegate : public CFlashDelegate<void(int, CAtlString, CAtlString)> { };

} // namespace Persistence_namespace

class CPersistenceDelegates {
public:
    CPersistenceDelegates() = default;
    CPersistenceDelegates(const CPersistenceDelegates&) = delete;
    CPersistenceDelegates& operator=(const CPersistenceDelegates&) = delete;

    Persistence_namespace::CSetStateDelegate SetState;
    Persistence_namespace::COnRestoreInitialDelegate OnRestoreInitial;
    Persistence_namespace::COnWriteStateDelegate OnWriteState;
    Persistence_namespace::COnSetStateDelegate OnSetState;
};
