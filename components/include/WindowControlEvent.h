#pragma once

// One "WindowListener" registration of content in the window-control
// family. Its requests (root name in any letter case, children by exact
// name), each passed to the host's listeners with the flash id:
//
//     <onMove><x>10</x><y>20</y></onMove>          integers: strtol base 10,
//     <onSetSize><width>..</width><height>..</height></onSetSize>   saturated
//     <onProtected><x/><y/><width/><height/><protected>true</protected></onProtected>
//     <onTransparentColor><r/><g/><b/><clickthrough/></onTransparentColor>
//     <onTransparent><transparent/><clickthrough/></onTransparent>
//     <showTitleBar>true</showTitleBar>            flags: "true" in any case
//     <setTitle>Text</setTitle>                    (also showOptions, showBorder,
//     <setNoScale>true</setNoScale>                 onFullScreen, iconify)
//     <onClose/> and the other requests without values
//     <OnSubscribe>onEnter</OnSubscribe>           onEnter, onLeave, onSelected,
//     <OnUnsubscribe>onEnter</OnUnsubscribe>        onUnselected
//
// Subscriptions travel through the family's delegates and act for the
// event objects of their own flash id only. The desktop bounds and the zoom
// ratio are always heard; the four page-object events while subscribed
// (a subscription adds a listener unless one stands: one per event). Each reaches
// the content of its flash id as one message in its variable:
//
//     <sendDesktopBounds><id>22</id><desktop><x>0.0000</x><y>..</y><width>..</width>
//       <height>..</height></desktop><movie><left>..</left><top>..</top><right>..</right>
//       <bottom>..</bottom></movie></sendDesktopBounds>
//     <sendZoomRatio><id>32</id><zoomratio>1.500000</zoomratio></sendZoomRatio>
//     <onEnter><id>23</id></onEnter>   onLeave 24, onSelected 29, onUnselected 29
//
// (one line, numbers in the C locale).

#include "IFlashEvent.h"
#include "RectF.h"

class CWindowControlEvent : public IFlashEvent {
public:
    // What a listener id holds while its listener is not there.
    static constexpr int NotSubscribed = -99;

    CWindowControlEvent(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
        const CAtlString& version);
    // The two-step form: nothing is hooked until init.
    CWindowControlEvent();
    // Takes the registration, forgets the six listener ids and hooks.
    void init(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
        const CAtlString& version);
    ~CWindowControlEvent() override;

    using IFlashEvent::onEvent;
    void addListeners();
    // Removes every listener this object added that is still there: the
    // hub's, the subscriptions' and the host events'. The ids go back to
    // NotSubscribed.
    void removeListeners();

    // The hub's command listener.
    void onEvent(const int& flashId, const CAtlString& command, const CAtlString& text);
    // The subscription delegates' listeners.
    void OnSubscribe(const int& flashId, const CAtlString& eventName);
    void OnUnsubscribe(const int& flashId, const CAtlString& eventName);

    // Host events; each answers the content of this flash id.
    void sendDesktopBounds(const int& flashId, const RectF& desktop, const RectF& movie);
    void sendZoomRatio(const int& flashId, const float& ratio);
    void onEnter(const int& flashId);
    void onLeave(const int& flashId);
    void onSelected(const int& flashId);
    void onUnselected(const int& flashId);

    // NotSubscribed, or the id of this event object's listener.
    int GetDesktopBoundsListenerID() const { return m_nDesktopBoundsListener; }
    int GetZoomRatioListenerID() const { return m_nZoomRatioListener; }
    int GetEnterListenerID() const { return m_nEnterListener; }
    int GetLeaveListenerID() const { return m_nLeaveListener; }
    int GetSelectedListenerID() const { return m_nSelectedListener; }
    int GetUnselectedListenerID() const { return m_nUnselectedListener; }

private:
    // "<root><id>id</id></root>" to the content.
    void sendIdMessage(const CAtlStringA& root, const char* id);

    int m_nDesktopBoundsListener = NotSubscribed;
    int m_nZoomRatioListener = NotSubscribed;
    int m_nEnterListener = NotSubscribed;
    int m_nLeaveListener = NotSubscribed;
    int m_nSelectedListener = NotSubscribed;
    int m_nUnselectedListener = NotSubscribed;
};
