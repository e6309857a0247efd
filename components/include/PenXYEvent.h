#pragma once

// One "XYListener" registration of content in the pen family. The content
// subscribes by name to "OnPenDown", "OnPenMove" and "OnPenUp" and then gets
// each such event of its flash id as one message in its variable:
//
//     <OnPenDown><id>1</id><pid>7</pid><bid>0</bid><tid>2</tid>
//       <x>10.00000</x><y>20.50000</y><z>0.00000</z>
//       <stroke><color><r>255</r><g>0</g><b>0</b></color><thickness>3</thickness></stroke>
//     </OnPenDown>
//
// (one line, no white space; "stroke" on a pen down only). Its commands:
// <OnSubscribe>name</OnSubscribe>, <OnUnsubscribe>name</OnUnsubscribe>,
// <EventConsumed>true</EventConsumed> and <OnSmoothInk>true</OnSmoothInk>
// (true only for "true" in any letter case; without text, nothing). The
// subscriptions travel through the family's delegates, so every event
// object of the flash id acts on them, whichever object name was addressed.

#include "CAtlStringA.h"
#include "CBoardIDData.h"
#include "CRGBColour.h"
#include "IFlashEvent.h"

class CPenXYEvent : public IFlashEvent {
public:
    // What a listener id holds while its event is not subscribed.
    static constexpr int NotSubscribed = -99;

    CPenXYEvent(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
        const CAtlString& version);
    // The two-step form: nothing is hooked until init.
    CPenXYEvent();
    void init(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
        const CAtlString& version);

    using IFlashEvent::onEvent;
    void addListeners();
    // The hub's command listener.
    void onEvent(const int& flashId, const CAtlString& command, const CAtlString& text);
    void OnSubscribe(const int& flashId, const CAtlString& eventName);
    void OnUnsubscribe(const int& flashId, const CAtlString& eventName);

    // Listeners added by a subscription; each answers the content.
    void OnXYDown(const int& flashId, const float& x, const float& y, const float& z,
        const CRGBColour& colour, const int& thickness, const CBoardIDData& ids);
    void OnXYMove(
        const int& flashId, const float& x, const float& y, const float& z, const CBoardIDData& ids);
    void OnXYUp(const int& flashId, const float& x, const float& y, const float& z, const CBoardIDData& ids);
    // Writes one pen message named eventName and sends it.
    void CreateXYEvent(const CAtlStringA& eventName, const float& x, const float& y, const float& z,
        const CBoardIDData& ids);

    // NotSubscribed, or the id of this event object's listener.
    int GetPenDownListenerID() const { return m_penDownId; }
    int GetPenMoveListenerID() const { return m_penMoveId; }
    int GetPenUpListenerID() const { return m_penUpId; }

private:
    int m_penDownId = NotSubscribed;
    int m_penMoveId = NotSubscribed;
    int m_penUpId = NotSubscribed;
};
