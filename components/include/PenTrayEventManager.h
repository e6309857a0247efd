#pragma once

// The pen-tray family's manager: the delegates, the component (registered
// while the manager lives) and one CPenTrayEvent per "PenTrayListener"
// registration.

#include "CFlashEventManager.h"
#include "PenTrayComponent.h"
#include "PenTrayDelegates.h"
#include "PenTrayEvent.h"

class CPenTrayEventManager : public CFlashEventManager<CPenTrayDelegates, CPenTrayComponent, CPenTrayEvent> {
};
