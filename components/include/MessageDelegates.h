#pragma once

// The message family's delegates: free text from the host to the content
// and from the content to the host. The message event manager is the
// holder.

#include "CAtlString.h"
#include "CFlashDelegate.h"

namespace Message_namespace {

// flash id, message
class ConSendHostMessageDelegate : public CFlashDelegate<void(int, CAtlString)> { };
class ConSendFlashMessageDelegate : public CFlashDelegate<void(int, CAtlString)> { };

} // namespace Message_namespace

class CMessageDelegates {
public:
    CMessageDelegates() = default;
    CMessageDelegates(const CMessageDelegates&) = delete;
    CMessageDelegates& operator=(const CMessageDelegates&) = delete;

    Message_namespace::ConSendHostMessageDelegate onSendHostMessage;
    Message_namespace::ConSendFlashMessageDelegate onSendFlashMessage;
};
