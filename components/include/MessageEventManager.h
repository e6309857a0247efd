#pragma once

// The message family's manager: the delegates, the component (registered
// while the manager lives) and one CMessageEvent per "MessageListener"
// registration.

#include "CFlashEventManager.h"
#include "MessageComponent.h"
#include "MessageDelegates.h"
#include "MessageEvent.h"

class CMessageEventManager : public CFlashEventManager<CMessageDelegates, CMessageComponent, CMessageEvent> {
};
