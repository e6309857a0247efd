#pragma once

// The base of every event object: one registration of embedded content
// (flash id, object name, variable name, version) in one family. An event
// object hooks itself to the hub and to its family's library interface when
// it is built, acts on the content's commands sent to its object name and
// flash id, and answers host events by setting its variable on the content:
//
//     CProbeEvent(...) : IFlashEvent(flashId, objectName, variableName, version) { addListeners(); }
//     void addListeners() { hookFSCommand(boost::bind(&CProbeEvent::onEvent, this, _1, _2, _3)); ... }
//     void onEvent(const int& flashId, const CAtlString& command, const CAtlString& text)
//     {
//         if (!isAddressedTo(flashId, command)) return;
//         const CFlashFamilyCommand<IProbeLibComponent> request(UUID_IProbeLibComponent, text);
//         if (request.passSubscribe(m_flashId)) return;
//         ...
//     }
//
// Every listener added through addListener, tryAddListener or hookFSCommand
// is kept and removed again when the event object is destroyed, so it may be
// released alone, whatever lives on.

#include "CAtlMap.h"
#include "CAtlString.h"
#include "CGenPtr.h"
#include "IFlashCommunicationComponent.h"

#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

class IORVANXMLWriter;

class IFlashEvent {
public:
    // Empty: for event objects told their registration later, through the
    // fields below.
    IFlashEvent();
    IFlashEvent(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
        const CAtlString& version);
    // Removes every listener it added that is still there.
    virtual ~IFlashEvent();
    IFlashEvent(const IFlashEvent&) = delete;
    IFlashEvent& operator=(const IFlashEvent&) = delete;

    // Does nothing; event objects take commands through their own onEvent.
    virtual void onEvent(CAtlString);

    // Each entry of the attribute map as an element named by its key holding
    // its value (UTF-8, not escaped: the values are numbers the host forms),
    // in the map's order: bucket by bucket, the newest first in each.
    void toXML(IORVANXMLWriter* writer);
    // The variable every answer sets: "object:variable".
    CAtlString GetSVCmd() const;
    // "id", "pid" and "bid" of the attribute map, in decimal.
    void SetBoardIDs(int id, int pid, int bid);

    int GetFlashID() const { return m_flashId; }
    const CAtlString& GetObjectName() const { return m_objectName; }
    const CAtlString& GetVariableName() const { return m_variableName; }
    const CAtlString& GetVersion() const { return m_version; }
    // The listeners this event object has added, and removes when destroyed
    // unless their component is gone.
    size_t GetListenerCount() const { return m_kept.size(); }

protected:
    // Takes a registration told later (the two-step form); hooks nothing.
    void setRegistration(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
        const CAtlString& version);

    // A command for this registration: the command word is the object name
    // in any letter case and the flash id is this one's.
    bool isAddressedTo(int flashId, const CAtlString& command) const;

    // Adds listener with add on the component standing under accessor's GUID
    // now, and keeps its id for remove; returns the id, or -1 when no
    // component stands there. Throws std::bad_alloc, with nothing left
    // connected, when the component is there but the listener could not be
    // added: a registration then fails as a whole.
    template <class T, class Listener, class AddResult, class RemoveResult>
    int addListener(const CGenPtr<T>& accessor, AddResult (T::*add)(Listener), RemoveResult (T::*remove)(int),
        const typename std::common_type<Listener>::type& listener);
    // The same with an add that takes this registration's flash id first,
    // for a listener of that movie only.
    template <class T, class Listener, class AddResult, class RemoveResult>
    int addListenerFor(const CGenPtr<T>& accessor, AddResult (T::*add)(int, Listener),
        RemoveResult (T::*remove)(int), const typename std::common_type<Listener>::type& listener);
    // The same for listeners added later, while a delegate fires (a
    // subscription): -1 also when the listener could not be added.
    template <class T, class Listener, class AddResult, class RemoveResult>
    int tryAddListener(const CGenPtr<T>& accessor, AddResult (T::*add)(Listener),
        RemoveResult (T::*remove)(int), const typename std::common_type<Listener>::type& listener) noexcept;

    // Hears the family's subscription delegates ("OnSubscribe" and
    // "OnUnsubscribe" of library T) for this registration's flash id with
    // event's two methods, as addListener (set the registration first).
    template <class T, class Event>
    void hookSubscriptions(const CGenPtr<T>& library, Event* event,
        void (Event::*onSubscribe)(const int&, const CAtlString&),
        void (Event::*onUnsubscribe)(const int&, const CAtlString&));
    // A subscription's listener, as tryAddListener; when it was added its
    // id replaces id (the newest is kept), else id stays.
    template <class T, class Listener, class AddResult, class RemoveResult>
    void addSubscription(const CGenPtr<T>& library, AddResult (T::*add)(Listener),
        RemoveResult (T::*remove)(int), const typename std::common_type<Listener>::type& listener,
        int& id) noexcept;
    // The same, unless a listener stands already (id 0 or more): one
    // listener per event and subscriber however often content subscribes,
    // so that one unsubscription ends it.
    template <class T, class Listener, class AddResult, class RemoveResult>
    void addSubscriptionOnce(const CGenPtr<T>& library, AddResult (T::*add)(Listener),
        RemoveResult (T::*remove)(int), const typename std::common_type<Listener>::type& listener,
        int& id) noexcept;
    // Removes the subscription listener id (when there is one) with remove
    // and sets id to notSubscribed.
    template <class T>
    static void releaseSubscription(T& component, void (T::*remove)(int), int& id, int notSubscribed);

    // Removes every listener added through the helpers above whose
    // component still lives, and forgets them all.
    void removeAddedListeners();

    // Adds the command listener to the hub, when there is one, as
    // addListener: it hears the commands of this registration's flash id
    // sent to its object name (set the registration first), in any letter
    // case; isAddressedTo still holds for each.
    int hookFSCommand(const IFlashCommunicationComponent::FSCommandListener& listener);
    // The same for a listener of every command of every content.
    int hookEveryFSCommand(const IFlashCommunicationComponent::FSCommandListener& listener);

    // Sets this registration's variable (GetSVCmd) to message through the
    // hub; dropped when no hub is registered.
    void sendToContent(const CAtlStringA& message) const;
    // The same for a message already widened.
    void sendTextToContent(const CAtlString& message) const;

    CAtlMap<CAtlString, CAtlString> m_attributes;
    CAtlString m_objectName;
    CAtlString m_variableName;
    CAtlString m_version;
    int m_flashId = 0;

private:
    // Adds a listener through add (which answers its id, or below 0) and
    // keeps it for remove on component; throws as addListener.
    template <class T, class RemoveResult, class Add>
    int keepListener(T& component, RemoveResult (T::*remove)(int), const Add& add);

    struct KeptListener {
        std::weak_ptr<const void> life; // the component's
        std::function<void(int)> remove;
        int id;
    };
    std::vector<KeptListener> m_kept;
};

template <class T, class Listener, class AddResult, class RemoveResult>
int IFlashEvent::addListener(const CGenPtr<T>& accessor, AddResult (T::*add)(Listener),
    RemoveResult (T::*remove)(int), const typename std::common_type<Listener>::type& listener)
{
    T* component = accessor.get();
    if (!component)
        return -1;
    return keepListener(*component, remove, [&] { return (component->*add)(listener); });
}

template <class T, class Listener, class AddResult, class RemoveResult>
int IFlashEvent::addListenerFor(const CGenPtr<T>& accessor, AddResult (T::*add)(int, Listener),
    RemoveResult (T::*remove)(int), const typename std::common_type<Listener>::type& listener)
{
    T* component = accessor.get();
    if (!component)
        return -1;
    return keepListener(*component, remove, [&] { return (component->*add)(m_flashId, listener); });
}

template <class T, class RemoveResult, class Add>
int IFlashEvent::keepListener(T& component, RemoveResult (T::*remove)(int), const Add& add)
{
    // Everything that allocates comes before the listener is added, so a
    // listener once added is always kept.
    T* const kept_on = &component;
    KeptListener kept { component.lifeToken(), [kept_on, remove](int id) { (kept_on->*remove)(id); }, -1 };
    if (m_kept.size() == m_kept.capacity())
        m_kept.reserve(m_kept.empty() ? 4 : m_kept.size() * 2);
    kept.id = add();
    if (kept.id < 0)
        throw std::bad_alloc();
    const int id = kept.id;
    m_kept.push_back(std::move(kept));
    return id;
}

template <class T, class Listener, class AddResult, class RemoveResult>
int IFlashEvent::tryAddListener(const CGenPtr<T>& accessor, AddResult (T::*add)(Listener),
    RemoveResult (T::*remove)(int), const typename std::common_type<Listener>::type& listener) noexcept
{
    try {
        return addListener(accessor, add, remove, listener);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

template <class T, class Event>
void IFlashEvent::hookSubscriptions(const CGenPtr<T>& library, Event* event,
    void (Event::*onSubscribe)(const int&, const CAtlString&),
    void (Event::*onUnsubscribe)(const int&, const CAtlString&))
{
    addListenerFor(library, &T::addOnSubscribeListenerFor, &T::removeOnSubscribeListener,
        [event, onSubscribe](
            int flashId, CAtlString eventName) { (event->*onSubscribe)(flashId, eventName); });
    addListenerFor(library, &T::addOnUnsubscribeListenerFor, &T::removeOnUnsubscribeListener,
        [event, onUnsubscribe](
            int flashId, CAtlString eventName) { (event->*onUnsubscribe)(flashId, eventName); });
}

template <class T, class Listener, class AddResult, class RemoveResult>
void IFlashEvent::addSubscription(const CGenPtr<T>& library, AddResult (T::*add)(Listener),
    RemoveResult (T::*remove)(int), const typename std::common_type<Listener>::type& listener,
    int& id) noexcept
{
    const int added = tryAddListener(library, add, remove, listener);
    if (added >= 0)
        id = added;
}

template <class T, class Listener, class AddResult, class RemoveResult>
void IFlashEvent::addSubscriptionOnce(const CGenPtr<T>& library, AddResult (T::*add)(Listener),
    RemoveResult (T::*remove)(int), const typename std::common_type<Listener>::type& listener,
    int& id) noexcept
{
    if (id < 0)
        addSubscription(library, add, remove, listener, id);
}

template <class T>
void IFlashEvent::releaseSubscription(T& component, void (T::*remove)(int), int& id, int notSubscribed)
{
    if (id < 0)
        return;
    (component.*remove)(id);
    id = notSubscribed;
}
