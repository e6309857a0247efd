#pragma once

// The window-control family's manager: the delegates, the component
// (registered while the manager lives) and one CWindowControlEvent per
// "WindowListener" registration.

#include "CFlashEventManager.h"
#include "WindowControlComponent.h"
#include "WindowControlDelegates.h"
#include "WindowControlEvent.h"

class CWindowControlEventManager
    : public CFlashEventManager<CWindowControlDelegates, CWindowControlComponent, CWindowControlEvent> { };
