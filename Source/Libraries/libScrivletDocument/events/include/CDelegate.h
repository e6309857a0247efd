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

class CDelegate0 : public IDelegate0 {
public:
    CDelegate0();
    ~CDelegate0() override;

    void operator()() override;
    void operator-=(int index) override;
    void removeEventListener(int index) override;
    int getLastConnection() const override;
    void block(int index) override;
    void unblock(int index) override;
    void blockAll() override;
    void unblockAll() override;
    void operator+=(Listener listener) override;
    int addEventListener(Listener listener, ListenerPriority::PriorityValue priority) override;

private:
    CNumberedSignal<void()> m_listeners;
};

template <class A1> class CDelegate1 : public IDelegate1<A1> {
public:
    using typename IDelegate1<A1>::Listener;

    void operator()(A1 a1) override { m_listeners(std::forward<A1>(a1)); }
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
        return m_listeners.add(listener, int(priority));
    }

private:
    CNumberedSignal<void(A1)> m_listeners;
};

template <class A1, class A2> class CDelegate2 : public IDelegate2<A1, A2> {
public:
    using typename IDelegate2<A1, A2>::Listener;

    void operator()(A1 a1, A2 a2) override { m_listeners(std::forward<A1>(a1), std::forward<A2>(a2)); }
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
        return m_listeners.add(listener, int(priority));
    }

private:
    CNumberedSignal<void(A1, A2)> m_listeners;
};

template <class A1, class A2, class A3> class CDelegate3 : public IDelegate3<A1, A2, A3> {
public:
    using typename IDelegate3<A1, A2, A3>::Listener;

    void operator()(A1 a1, A2 a2, A3 a3) override
    {
        m_listeners(std::forward<A1>(a1), std::forward<A2>(a2), std::forward<A3>(a3));
    }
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
        return m_listeners.add(listener, int(priority));
    }

private:
    CNumberedSignal<void(A1, A2, A3)> m_listeners;
};

template <class A1, class A2, class A3, class A4> class CDelegate4 : public IDelegate4<A1, A2, A3, A4> {
public:
    using typename IDelegate4<A1, A2, A3, A4>::Listener;

    void operator()(A1 a1, A2 a2, A3 a3, A4 a4) override
    {
        m_listeners(std::forward<A1>(a1), std::forward<A2>(a2), std::forward<A3>(a3), std::forward<A4>(a4));
    }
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
        return m_listeners.add(listener, int(priority));
    }

private:
    CNumberedSignal<void(A1, A2, A3, A4)> m_listeners;
};

template <class A1, class A2, class A3, class A4, class A5>
class CDelegate5 : public IDelegate5<A1, A2, A3, A4, A5> {
public:
    using typename IDelegate5<A1, A2, A3, A4, A5>::Listener;

    void operator()(A1 a1, A2 a2, A3 a3, A4 a4, A5 a5) override
    {
        m_listeners(std::forward<A1>(a1), std::forward<A2>(a2), std::forward<A3>(a3), std::forward<A4>(a4),
            std::forward<A5>(a5));
    }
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
        return m_listeners.add(listener, int(priority));
    }

private:
    CNumberedSignal<void(A1, A2, A3, A4, A5)> m_listeners;
};

template <class A1, class A2, class A3, class A4, class A5, class A6>
class CDelegate6 : public IDelegate6<A1, A2, A3, A4, A5, A6> {
public:
    using typename IDelegate6<A1, A2, A3, A4, A5, A6>::Listener;

    void operator()(A1 a1, A2 a2, A3 a3, A4 a4, A5 a5, A6 a6) override
    {
        m_listeners(std::forward<A1>(a1), std::forward<A2>(a2), std::forward<A3>(a3), std::forward<A4>(a4),
            std::forward<A5>(a5), std::forward<A6>(a6));
    }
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
        return m_listeners.add(listener, int(priority));
    }

private:
    CNumberedSignal<void(A1, A2, A3, A4, A5, A6)> m_listeners;
};

template <class A1, class A2, class A3, class A4, class A5, class A6, class A7>
class CDelegate7 : public IDelegate7<A1, A2, A3, A4, A5, A6, A7> {
public:
    using typename IDelegate7<A1, A2, A3, A4, A5, A6, A7>::Listener;

    void operator()(A1 a1, A2 a2, A3 a3, A4 a4, A5 a5, A6 a6, A7 a7) override
    {
        m_listeners(std::forward<A1>(a1), std::forward<A2>(a2), std::forward<A3>(a3), std::forward<A4>(a4),
            std::forward<A5>(a5), std::forward<A6>(a6), std::forward<A7>(a7));
    }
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
        return m_listeners.add(listener, int(priority));
    }

private:
    CNumberedSignal<void(A1, A2, A3, A4, A5, A6, A7)> m_listeners;
};
