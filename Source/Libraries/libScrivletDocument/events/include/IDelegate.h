#pragma once

// The interfaces of the lesson events, one per number of arguments. An event
// calls its listeners synchronously on the firer's thread; every listener
// added gets an index, counted from 0 and never reused, that later removes,
// blocks or unblocks exactly that listener. A removed or blocked listener is
// skipped and keeps its place.
//
// The listener function takes the event's arguments as the instantiation
// declares them: a by-value argument reaches each listener as its own copy;
// a reference or pointer argument is the firer's object, so a listener can
// hand a result back through a non-const one.

#include "ListenerPriority.h"

#include <boost/function.hpp>

class IDelegate0 {
public:
    using Listener = boost::function<void()>;

    IDelegate0() = default;
    IDelegate0(const IDelegate0&) = delete;
    IDelegate0& operator=(const IDelegate0&) = delete;

    virtual void operator()() = 0;
    virtual ~IDelegate0();
    virtual void operator-=(int index) = 0;
    virtual void removeEventListener(int index) = 0;
    virtual int getLastConnection() const = 0;
    virtual void block(int index) = 0;
    virtual void unblock(int index) = 0;
    virtual void blockAll() = 0;
    virtual void unblockAll() = 0;
    virtual void operator+=(Listener listener) = 0;
    virtual int addEventListener(Listener listener, ListenerPriority::PriorityValue priority) = 0;
};

template <class A1> class IDelegate1 {
public:
    using Listener = boost::function<void(A1)>;

    IDelegate1() = default;
    IDelegate1(const IDelegate1&) = delete;
    IDelegate1& operator=(const IDelegate1&) = delete;

    virtual void operator()(A1 a1) = 0;
    virtual ~IDelegate1() = default;
    virtual void operator-=(int index) = 0;
    virtual void removeEventListener(int index) = 0;
    virtual int getLastConnection() const = 0;
    virtual void block(int index) = 0;
    virtual void unblock(int index) = 0;
    virtual void blockAll() = 0;
    virtual void unblockAll() = 0;
    virtual void operator+=(Listener listener) = 0;
    virtual int addEventListener(Listener listener, ListenerPriority::PriorityValue priority) = 0;
};

template <class A1, class A2> class IDelegate2 {
public:
    using Listener = boost::function<void(A1, A2)>;

    IDelegate2() = default;
    IDelegate2(const IDelegate2&) = delete;
    IDelegate2& operator=(const IDelegate2&) = delete;

    virtual void operator()(A1 a1, A2 a2) = 0;
    virtual ~IDelegate2() = default;
    virtual void operator-=(int index) = 0;
    virtual void removeEventListener(int index) = 0;
    virtual int getLastConnection() const = 0;
    virtual void block(int index) = 0;
    virtual void unblock(int index) = 0;
    virtual void blockAll() = 0;
    virtual void unblockAll() = 0;
    virtual void operator+=(Listener listener) = 0;
    virtual int addEventListener(Listener listener, ListenerPriority::PriorityValue priority) = 0;
};

template <class A1, class A2, class A3> class IDelegate3 {
public:
    using Listener = boost::function<void(A1, A2, A3)>;

    IDelegate3() = default;
    IDelegate3(const IDelegate3&) = delete;
    IDelegate3& operator=(const IDelegate3&) = delete;

    virtual void operator()(A1 a1, A2 a2, A3 a3) = 0;
    virtual ~IDelegate3() = default;
    virtual void operator-=(int index) = 0;
    virtual void removeEventListener(int index) = 0;
    virtual int getLastConnection() const = 0;
    virtual void block(int index) = 0;
    virtual void unblock(int index) = 0;
    virtual void blockAll() = 0;
    virtual void unblockAll() = 0;
    virtual void operator+=(Listener listener) = 0;
    virtual int addEventListener(Listener listener, ListenerPriority::PriorityValue priority) = 0;
};

template <class A1, class A2, class A3, class A4> class IDelegate4 {
public:
    using Listener = boost::function<void(A1, A2, A3, A4)>;

    IDelegate4() = default;
    IDelegate4(const IDelegate4&) = delete;
    IDelegate4& operator=(const IDelegate4&) = delete;

    virtual void operator()(A1 a1, A2 a2, A3 a3, A4 a4) = 0;
    virtual ~IDelegate4() = default;
    virtual void operator-=(int index) = 0;
    virtual void removeEventListener(int index) = 0;
    virtual int getLastConnection() const = 0;
    virtual void block(int index) = 0;
    virtual void unblock(int index) = 0;
    virtual void blockAll() = 0;
    virtual void unblockAll() = 0;
    virtual void operator+=(Listener listener) = 0;
    virtual int addEventListener(Listener listener, ListenerPriority::PriorityValue priority) = 0;
};

template <class A1, class A2, class A3, class A4, class A5> class IDelegate5 {
public:
    using Listener = boost::function<void(A1, A2, A3, A4, A5)>;

    IDelegate5() = default;
    IDelegate5(const IDelegate5&) = delete;
    IDelegate5& operator=(const IDelegate5&) = delete;

    virtual void operator()(A1 a1, A2 a2, A3 a3, A4 a4, A5 a5) = 0;
    virtual ~IDelegate5() = default;
    virtual void operator-=(int index) = 0;
    virtual void removeEventListener(int index) = 0;
    virtual int getLastConnection() const = 0;
    virtual void block(int index) = 0;
    virtual void unblock(int index) = 0;
    virtual void blockAll() = 0;
    virtual void unblockAll() = 0;
    virtual void operator+=(Listener listener) = 0;
    virtual int addEventListener(Listener listener, ListenerPriority::PriorityValue priority) = 0;
};

template <class A1, class A2, class A3, class A4, class A5, class A6> class IDelegate6 {
public:
    using Listener = boost::function<void(A1, A2, A3, A4, A5, A6)>;

    IDelegate6() = default;
    IDelegate6(const IDelegate6&) = delete;
    IDelegate6& operator=(const IDelegate6&) = delete;

    virtual void operator()(A1 a1, A2 a2, A3 a3, A4 a4, A5 a5, A6 a6) = 0;
    virtual ~IDelegate6() = default;
    virtual void operator-=(int index) = 0;
    virtual void removeEventListener(int index) = 0;
    virtual int getLastConnection() const = 0;
    virtual void block(int index) = 0;
    virtual void unblock(int index) = 0;
    virtual void blockAll() = 0;
    virtual void unblockAll() = 0;
    virtual void operator+=(Listener listener) = 0;
    virtual int addEventListener(Listener listener, ListenerPriority::PriorityValue priority) = 0;
};

template <class A1, class A2, class A3, class A4, class A5, class A6, class A7> class IDelegate7 {
public:
    using Listener = boost::function<void(A1, A2, A3, A4, A5, A6, A7)>;

    IDelegate7() = default;
    IDelegate7(const IDelegate7&) = delete;
    IDelegate7& operator=(const IDelegate7&) = delete;

    virtual void operator()(A1 a1, A2 a2, A3 a3, A4 a4, A5 a5, A6 a6, A7 a7) = 0;
    virtual ~IDelegate7() = default;
    virtual void operator-=(int index) = 0;
    virtual void removeEventListener(int index) = 0;
    virtual int getLastConnection() const = 0;
    virtual void block(int index) = 0;
    virtual void unblock(int index) = 0;
    virtual void blockAll() = 0;
    virtual void unblockAll() = 0;
    virtual void operator+=(Listener listener) = 0;
    virtual int addEventListener(Listener listener, ListenerPriority::PriorityValue priority) = 0;
};
