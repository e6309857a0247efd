#pragma once

#include "IFlashEvent.h"

// One registration in the probe family. Commands: <OnSubscribe>tick</...>
// adds a Tick listener (one more per subscription); <Ping>text</Ping> fires
// the library's Ping. Each Tick of its flash id is answered with
// <tick><value>%.5f</value></tick>.
class CProbeEvent : public IFlashEvent {
public:
    CProbeEvent(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
        const CAtlString& version);

    using IFlashEvent::onEvent;
    void addListeners();
    void onEvent(const int& flashId, const CAtlString& command, const CAtlString& text);
    void onSubscribe(const int& flashId, const CAtlString& name);
    void onTick(const int& flashId, const float& value);
};
