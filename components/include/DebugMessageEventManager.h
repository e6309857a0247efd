#pragma once

// The debug-message family's manager: the delegates, the component
// (registered while the manager lives) and the event object, made by
// registerEvent() once the hub is registered.

#include "CFlashEventManager.h"
#include "DebugMessageComponent.h"
#include "DebugMessageDelegates.h"
#include "DebugMessageEvent.h"

#include <boost/make_shared.hpp>

class CDebugMessageEventManager
    : public CFlashEventManager<CDebugMessageDelegates, CDebugMessageComponent, CDebugMessageEvent> {
public:
    // The controller calls it once; each call adds one more event object.
    void registerEvent()
    {
        storeEvent([] { return boost::make_shared<CDebugMessageEvent>(); });
    }
};
