#pragma once

// The debug-message family's library side: the event object passes the
// movies' messages on. Reached only through the registry.

#include "CAtlString.h"
#include "IGenericBase.h"

inline constexpr wchar_t UUID_IDebugMessageLibComponent[] = L"{0FEDF6CF-3B01-4727-BB11-E6D7A83385A0}";

class IDebugMessageLibComponent : public virtual IGenericBase {
public:
    virtual void OnAlertMessage(int flashId, CAtlString message) = 0;
    virtual void OnTraceMessage(int flashId, CAtlString message) = 0;
    virtual void OnWarnMessage(int flashId, CAtlString message) = 0;

    ~IDebugMessageLibComponent() override = default;
};
