#pragma once

// The event manager of one family: it is the family's delegate holder, owns
// the family component (entered into the registry while the manager lives)
// and one event object per registration of content.
//
//     class CProbeEventManager
//         : public CFlashEventManager<CProbeDelegates, CProbeComponent, CProbeEvent> { };
//
// Component needs a default constructor and setDelegates(Delegates*); Event
// a constructor taking (const int&, const CAtlString&, const CAtlString&,
// const CAtlString&): flash id, object name, variable name, version.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "ServiceBroker.h"

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <new>

template <class Delegates, class Component, class Event> class CFlashEventManager : public Delegates {
public:
    CFlashEventManager()
        : m_component(boost::make_shared<Component>())
    {
        m_component->setDelegates(this);
        ServiceBroker::GetInstance()->registerComponent(static_cast<IGeneric*>(m_component.get()));
    }

    // The event objects first, while the component and the delegates they
    // listen to still stand; then the component, which leaves the registry;
    // the delegates last, as the base.
    ~CFlashEventManager()
    {
        m_events.RemoveAll();
        m_component.reset();
    }

    CFlashEventManager(const CFlashEventManager&) = delete;
    CFlashEventManager& operator=(const CFlashEventManager&) = delete;

    // One more event object, hooked at once. Nothing is compared with
    // earlier registrations. Without memory for it the registration is
    // dropped, and the event object, released at once, unhooks itself.
    void registerEvent(int flashId, CAtlString objectName, CAtlString variableName, CAtlString version)
    {
        storeEvent([&] { return boost::make_shared<Event>(flashId, objectName, variableName, version); });
    }

    size_t getEventCount() const { return m_events.GetCount(); }
    const boost::shared_ptr<Event>& getEvent(size_t index) const { return m_events[index]; }
    const boost::shared_ptr<Component>& getComponent() const { return m_component; }

protected:
    // Keeps the event object make() returns, as registerEvent does; for a
    // family whose event objects are made another way.
    template <class Make> void storeEvent(const Make& make)
    {
        try {
            const boost::shared_ptr<Event> event = make();
            m_events.Add(event);
        } catch (const std::bad_alloc&) {
        }
    }

private:
    boost::shared_ptr<Component> m_component;
    CAtlArray<boost::shared_ptr<Event>> m_events;
};
