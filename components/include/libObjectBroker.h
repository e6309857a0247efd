#pragma once

// The component registry's face: components describe themselves by GUID
// strings (IGeneric, IGenericBase, CGUIDHolder), are entered into the
// process's registry (ServiceBroker::GetInstance) and are reached through
// CGenPtr.

#include "CGUIDHolder.h"
#include "CGenPtr.h"
#include "IGeneric.h"
#include "IGenericBase.h"
#include "IServiceBroker.h"
#include "ServiceBroker.h"
#include "ServiceManager.h"
