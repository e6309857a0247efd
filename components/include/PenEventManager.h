#pragma once

// The pen family's manager: the delegates, the component (registered while
// the manager lives) and one CPenXYEvent per "XYListener" registration.

#include "CFlashEventManager.h"
#include "PenComponent.h"
#include "PenDelegates.h"
#include "PenXYEvent.h"

class CPenEventManager : public CFlashEventManager<CPenDelegates, CPenComponent, CPenXYEvent> { };
