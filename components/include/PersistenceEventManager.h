#pragma once

// The persistence family's manager: the delegates, the component
// (registered while the manager lives) and one CPersistenceEvent per
// "PersistenceListener" registration.

#include "CFlashEventManager.h"
#include "PersistenceComponent.h"
#include "PersistenceDelegates.h"
#include "PersistenceEvent.h"

class CPersistenceEventManager
    : public CFlashEventManager<CPersistenceDelegates, CPersistenceComponent, CPersistenceEvent> { };
