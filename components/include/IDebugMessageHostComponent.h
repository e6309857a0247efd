#pragma once

// The debug-message family's host side: the host listens to the alerts,
// traces and warnings of the embedded movies. An index outside the
// listeners ever added throws std::exception from remove, block and
// unblock, unlike the other families.

#include "DebugMessageDelegates.h"
#include "IGenericBase.h"

inline constexpr wchar_t UUID_IDebugMessageHostComponent[] = L"{DC4D5F2F-2B84-416d-806B-BA68E05A25FC}";

class IDebugMessageHostComponent : public virtual IGenericBase {
public:
    using AlertMessageListener = CDebugMessageDelegates::COnAlertMessageDelegate::Listener;
    using TraceMessageListener = CDebugMessageDelegates::COnTraceMessageDelegate::Listener;
    using WarnMessageListener = CDebugMessageDelegates::COnWarnMessageDelegate::Listener;

    virtual int addOnAlertMessageListener(AlertMessageListener listener) = 0;
    virtual void removeOnAlertMessageListener(int id) = 0;
    virtual void blockOnAlertMessage(int id) = 0;
    virtual void unblockOnAlertMessage(int id) = 0;
    virtual int addOnTraceMessageListener(TraceMessageListener listener) = 0;
    virtual void removeOnTraceMessageListener(int id) = 0;
    virtual void blockOnTraceMessage(int id) = 0;
    virtual void unblockOnTraceMessage(int id) = 0;
    virtual int addOnWarnMessageListener(WarnMessageListener listener) = 0;
    virtual void removeOnWarnMessageListener(int id) = 0;
    virtual void blockOnWarnMessage(int id) = 0;
    virtual void unblockOnWarnMessage(int id) = 0;

    ~IDebugMessageHostComponent() override = default;
};
