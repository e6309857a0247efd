#pragma once

// The message family's host side: the host sends messages to the content
// and listens to the content's.

#include "IGenericBase.h"
#include "MessageDelegates.h"

inline constexpr wchar_t UUID_IMessageHostComponent[] = L"{3CE6F500-DCE2-46dd-B047-5DDF6E137DC5}";

class IMessageHostComponent : public virtual IGenericBase {
public:
    using FlashMessageListener = Message_namespace::ConSendFlashMessageDelegate::Listener;

    // Every event object of flashId writes message to its content.
    virtual void onSendHostMessage(int flashId, CAtlString message) = 0;
    // Each listener hears every content's messages and keeps its own.
    virtual int addonSendFlashMessageListener(FlashMessageListener listener) = 0;
    virtual void removeonSendFlashMessageListener(int id) = 0;
    virtual void blockonSendFlashMessage(int id) = 0;
    virtual void unblockonSendFlashMessage(int id) = 0;

    ~IMessageHostComponent() override = default;
};
