/*
 * Binds the probe delegates, component and event to the shared event manager template.
 */
#pragma once

#include "CFlashEventManager.h"
#include "ProbeComponent.h"
#include "ProbeDelegates.h"
#include "ProbeEvent.h"

class CProbeEventManager : public CFlashEventManager<CProbeDelegates, CProbeComponent, CProbeEvent> { };
