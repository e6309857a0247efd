#pragma once

// The scripting family's manager: the delegates, the component (registered
// while the manager lives) and one CScriptingEvent per "ScriptingListener"
// registration.

#include "CFlashEventManager.h"
#include "ScriptingComponent.h"
#include "ScriptingDelegates.h"
#include "ScriptingEvent.h"

class CScriptingEventManager
    : public CFlashEventManager<CScriptingDelegates, CScriptingComponent, CScriptingEvent> { };
