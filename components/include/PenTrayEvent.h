#pragma once

// One "PenTrayListener" registration of content in the pen-tray family. The
// content subscribes by name to "OnPenSelect", "OnNoTool" and "OnEraser" and
// then gets each such event of its flash id as one message in its variable:
//
//     <OnPenSelect><id>4</id><pid>7</pid><bid>0</bid><tid>2</tid>
//       <stroke><color><r>255</r><g>0</g><b>0</b></color><thickness>3</thickness></stroke>
//       <fill><color><r>0</r><g>128</g><b>255</b></color><opacity>100</opacity></fill>
//     </OnPenSelect>
//
// (one line, no white space); "OnNoTool" and "OnEraser" hold the four
// identifiers only. Its commands: <OnSubscribe>name</OnSubscribe> and
// <OnUnsubscribe>name</OnUnsubscribe>, which travel through the family's
// delegates, so every event object of the flash id acts on them.

#include "CBoardIDData.h"
#include "CRGBColour.h"
#include "IFlashEvent.h"

class CPenTrayEvent : public IFlashEvent {
public:
    // What a listener id holds while its event is not subscribed.
    static constexpr int NotSubscribed = -99;

    CPenTrayEvent(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
        const CAtlString& version);
    // Takes a new registration and hooks again; subscriptions that stand
    // are kept.
    void init(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
        const CAtlString& version);

    using IFlashEvent::onEvent;
    void addListeners();
    // The hub's command listener.
    void onEvent(const int& flashId, const CAtlString& command, const CAtlString& text);
    void OnSubscribe(const int& flashId, const CAtlString& eventName);
    void OnUnsubscribe(const int& flashId, const CAtlString& eventName);

    // Listeners added by a subscription; each answers the content.
    void onPenSelect(const int& flashId, const CRGBColour& stroke, const int& thickness,
        const CRGBColour& fill, const int& opacity, const CBoardIDData& ids);
    void onEraser(const int& flashId, const CBoardIDData& ids);
    void onNoTool(const int& flashId, const CBoardIDData& ids);

    // NotSubscribed, or the id of this event object's listener.
    int GetPenSelectListenerID() const { return m_penSelectId; }
    int GetEraserListenerID() const { return m_eraserId; }
    int GetNoToolListenerID() const { return m_noToolId; }

private:
    // Writes the message named eventName; the pen selection adds its
    // stroke and fill.
    void sendToolMessage(const CAtlStringA& eventName, const CBoardIDData& ids,
        const CRGBColour* stroke = nullptr, int thickness = 0, const CRGBColour* fill = nullptr,
        int opacity = 0);

    int m_penSelectId = NotSubscribed;
    int m_eraserId = NotSubscribed;
    int m_noToolId = NotSubscribed;
};
