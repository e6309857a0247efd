#pragma once

// The message family's library side: event objects listen to the host's
// messages and pass the content's on. Reached only through the registry.

#include "IGenericBase.h"
#include "MessageDelegates.h"

inline constexpr wchar_t UUID_IMessageLibComponent[] = L"{81FA1DF5-5079-4189-A913-FD67981DA6B0}";

class IMessageLibComponent : public virtual IGenericBase {
public:
    using HostMessageListener = Message_namespace::ConSendHostMessageDelegate::Listener;

    virtual int addonSendHostMessageListener(HostMessageListener listener) = 0;
    virtual void removeonSendHostMessageListener(int id) = 0;
    virtual void blockonSendHostMessage(int id) = 0;
    virtual void unblockonSendHostMessage(int id) = 0;
    virtual void onSendFlashMessage(int flashId, CAtlString message) = 0;

    ~IMessageLibComponent() override = default;
};
