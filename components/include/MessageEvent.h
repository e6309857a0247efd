#pragma once

// One "MessageListener" registration of content in the message family. No
// subscription: from its construction on, the content's
//
//     <onSendFlashMessage>text</onSendFlashMessage>
//
// reaches the host's listeners with the first text of the element (plain or
// CDATA), and each host message for the flash id reaches the content as
//
//     <onSendHostMessage><id>31</id><![CDATA[text]]></onSendHostMessage>
//
// A message holding "]]>" cannot stand in a CDATA section: it goes out as
// escaped element text instead, which reads back as the same text.

#include "IFlashEvent.h"

class CMessageEvent : public IFlashEvent {
public:
    CMessageEvent(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
        const CAtlString& version);
    // The two-step form: nothing is hooked until init.
    CMessageEvent();
    void init(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
        const CAtlString& version);

    using IFlashEvent::onEvent;
    void addListeners();
    // The hub's command listener.
    void onEvent(const int& flashId, const CAtlString& command, const CAtlString& text);
    // The host-message delegate's listener; answers the content.
    void onSendHostMessage(const int& flashId, const CAtlString& message);
};
