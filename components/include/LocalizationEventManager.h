#pragma once

// The localisation family's manager: the delegates, the component
// (registered while the manager lives) and one CLocalizationEvent per
// "LocalizationListener" registration.

#include "CFlashEventManager.h"
#include "LocalizationComponent.h"
#include "LocalizationDelegates.h"
#include "LocalizationEvent.h"

class CLocalizationEventManager
    : public CFlashEventManager<CLocalizationDelegates, CLocalizationComponent, CLocalizationEvent> { };
