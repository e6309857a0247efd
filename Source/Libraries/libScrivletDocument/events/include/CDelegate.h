#pragma once

// The lesson events: the implementations of IDelegate0 to IDelegate7 over a
// numbered signal. Listeners run in ascending priority, then in the order of
// adding. An index outside 0 to getLastConnection() is ignored. A listener
// added while the event fires is first called by the next firing. A listener
// that throws ends the firing and the exception reaches the firer.
//
// A delegate is not copied; it lives as a member of the object that fires
// it, and its destruction disconnects every listener before any of their
// function objects is released.

#include "CNumberedSignal.h"
#include "IDelegate.h"

#include <utility>

// The one implementation of the numbered-listener operations; CDelegate0 to
// CDelegate7 only name it for their interface.
template <class Interface, class... Args> class CDelegateOf : public Interface {
public:
    using typename Interface::Listener;

    void operator()(Args... args) override { m_listeners(std::forward<Args>(args)...); }
    void operator-=(int index) override { this->removeEventListener(index); }
    void removeEventListener(int index) override { m_listeners.remove(index); }
    int getLastConnection() const override { return m_listeners.lastIndex(); }
    void block(int index) override { m_listeners.block(index); }
    void unblock(int index) override { m_listeners.unblock(index); }
    void blockAll() override { m_listeners.blockAll(); }
    void unblockAll() override { m_listeners.unblockAll(); }
    void operator+=(Listener listener) override
    {
        this->addEventListener(std::move(listener), ListenerPriority::PRIORITY_DEFAULT);
    }
    int addEventListener(Listener listener, ListenerPriority::PriorityValue priority) override
    {
        return m_listeners.add(std::move(listener), int(priority));
    }

private:
    CNumberedSignal<void(Args...)> m_listeners;
};

class CDelegate0 : public CDelegateOf<IDelegate0> { };

template <class A1> class CDelegate1 : public CDelegateOf<IDelegate1<A1>, A1> {
};

template <class A1, class A2> class CDelegate2 : public CDelegateOf<IDelegate2<A1, A2>, A1, A2> {
};

template <class A1, class A2, class A3>
class CDelegate3 : public CDelegateOf<IDelegate3<A1, A2, A3>, A1, A2, A3> {
};

template <class A1, class A2, class A3, class A4>
class CDelegate4 : public CDelegateOf<IDelegate4<A1, A2, A3, A4>, A1, A2, A3, A4> {
};

template <class A1, class A2, class A3, class A4, class A5>
class CDelegate5 : public CDelegateOf<IDelegate5<A1, A2, A3, A4, A5>, A1, A2, A3, A4, A5> {
};

template <class A1, class A2, class A3, class A4, class A5, class A6>
class CDelegate6 : public CDelegateOf<IDelegate6<A1, A2, A3, A4, A5, A6>, A1, A2, A3, A4, A5, A6> {
};

template <class A1, class A2, class A3, class A4, class A5, class A6, class A7>
class CDelegate7 : public CDelegateOf<IDelegate7<A1, A2, A3, A4, A5, A6, A7>, A1, A2, A3, A4, A5, A6, A7> {
};
