#pragma once

// The one event object of the debug-message family: it hears every command
// of every embedded movie, without a registration, and passes those whose
// command word is "alert", "trace" or "warn" (any letter case) to the
// host's listeners with the sender's flash id and the text as sent. The
// text is plain, never parsed; one larger than CFlashCommandText::MaxBytes
// in UTF-8 is dropped, as every content command is.

#include "IFlashEvent.h"

class CDebugMessageEvent : public IFlashEvent {
public:
    // Hooks to the hub at once.
    CDebugMessageEvent();

    using IFlashEvent::onEvent;
    void addListeners();
    // The hub's command listener: no gate.
    void onEvent(const int& flashId, const CAtlString& command, const CAtlString& text);
};
