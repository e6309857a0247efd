#pragma once

// The debug-message family's delegates, nested in their holder: alerts,
// traces and warnings of every embedded movie (flash id, message). The
// debug-message event manager is the holder.

#include "CAtlString.h"
#include "CFlashDelegate.h"

class CDebugMessageDelegates {
public:
    // flash id, message
    class COnAlertMessageDelegate : public CFlashDelegate<void(int, CAtlString)> { };
    class COnTraceMessageDelegate : public CFlashDelegate<void(int, CAtlString)> { };
    class COnWarnMessageDelegate : public CFlashDelegate<void(int, CAtlString)> { };

    CDebugMessageDelegates() = default;
    CDebugMessageDelegates(const CDebugMessageDelegates&) = delete;
    CDebugMessageDelegates& operator=(const CDebugMessageDelegates&) = delete;

    COnAlertMessageDelegate OnAlertMessage;
    COnTraceMessageDelegate OnTraceMessage;
    COnWarnMessageDelegate OnWarnMessage;
};
