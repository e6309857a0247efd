#pragma once

// The injection family's manager: the delegates, the component (registered
// while the manager lives) and one CInjectionEvent per
// "InjectorEventListener" registration.

#include "CFlashEventManager.h"
#include "InjectionComponent.h"
#include "InjectionDelegates.h"
#include "InjectionEvent.h"

class CInjectionEventManager
    : public CFlashEventManager<CInjectionDelegates, CInjectionComponent, CInjectionEvent> { };
